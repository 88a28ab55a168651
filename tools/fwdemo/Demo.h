#pragma once
// The framework review program: a quote list and a chart in a splitter, with the frame's tool
// bar, dialog bar, status bar (one owner-drawn pane) and menu. Main.cpp runs it as a program;
// the platform tests run it offscreen (tests/platform/FwDemoTest.cpp).
#include <vector>

#include "platform/afx/App.h"
#include "platform/afx/DialogBar.h"
#include "platform/afx/DocTemplate.h"
#include "platform/afx/ScrollView.h"
#include "platform/afx/SplitterWnd.h"
#include "platform/afx/StatusBar.h"
#include "platform/afx/ToolBar.h"

namespace fwdemo {

// Resource ids and commands of the program.
enum : UINT {
    kIdFrame = 700,        // menu, accelerators, tool bar, title string, icon
    kIdContextMenu = 701,  // the chart's context menu
    kIdDialogBar = 702,    // the dialog bar's template

    kCmdGrid = 0x8201,      // grid lines on or off (document)
    kCmdZoom1 = 0x8202,     // candle width 1 to 3 (document, a radio range)
    kCmdZoom3 = 0x8204,
    kCmdNextSymbol = 0x8205,  // the next row of the list (document)
    kCmdAbout = 0x8206,

    kIdcCode = 1001,   // dialog bar: the code edit
    kIdcQuery = 1002,  // dialog bar: the query button
    kIdcPeriod = 1003, // dialog bar: the period combo box
    kIdcLabel = 1004,

    kPaneIndex = 0x8280,  // the status bar's owner-drawn pane
    kPaneClock = 0x8281,
};

// Registers the program's menus, accelerators, tool bar, icon, strings and dialog bar template.
void RegisterDemoResources();

struct Candle {
    double open, high, low, close;
};

struct Quote {
    const char* code;
    const char* name;  // GBK
    std::vector<Candle> candles;
};

class CDemoDoc : public CDocument {
    DECLARE_DYNCREATE(CDemoDoc)
public:
    CDemoDoc();
    BOOL OnNewDocument() override;

    std::vector<Quote> m_quotes;
    int m_nSelected { 0 };
    BOOL m_bGrid { TRUE };
    int m_nZoom { 2 };  // 1..3

    void Select(int index, CView* pSender);
    const Quote& Selected() const { return m_quotes[(size_t)m_nSelected]; }

    afx_msg void OnGrid();
    afx_msg void OnUpdateGrid(CCmdUI* pCmdUI);
    afx_msg void OnZoom(UINT nID);
    afx_msg void OnUpdateZoom(CCmdUI* pCmdUI);
    afx_msg void OnNextSymbol();
    DECLARE_MESSAGE_MAP()
};

// The quote list: one row per instrument; a click selects the row for the chart.
class CQuoteView : public CView {
    DECLARE_DYNCREATE(CQuoteView)
public:
    CDemoDoc* GetDocument() const { return static_cast<CDemoDoc*>(m_pDocument); }
    void OnDraw(CDC* pDC) override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    static constexpr int kRowHeight = 20;
    static constexpr int kHeaderHeight = 24;
    DECLARE_MESSAGE_MAP()
};

// The chart: candles of the selected instrument, wider than the pane, so it scrolls.
class CChartView : public CScrollView {
    DECLARE_DYNCREATE(CChartView)
public:
    CDemoDoc* GetDocument() const { return static_cast<CDemoDoc*>(m_pDocument); }
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnContextMenu(CWnd* pWnd, CPoint pos) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    int m_nInitialUpdates { 0 };
    static constexpr int kChartHeight = 520;
    int CandleStep() const;
    DECLARE_MESSAGE_MAP()
};

class CDemoStatusBar : public CStatusBar {
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    int m_nDrawItemCalls { 0 };
};

class CDemoFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CDemoFrame)
public:
    int OnCreate(LPCREATESTRUCT lpcs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void OnTimer(UINT_PTR nIDEvent) override;

    afx_msg void OnQuery();
    afx_msg void OnUpdateQuery(CCmdUI* pCmdUI);
    afx_msg void OnAbout();

    CSplitterWnd m_wndSplitter;
    CToolBar m_wndToolBar;
    CDemoStatusBar m_wndStatusBar;
    CDialogBar m_wndDialogBar;
    BOOL m_bDialogBar { FALSE };  // the dialog bar was made
    static constexpr UINT_PTR kTimerReview = 2;
    int m_nReview { 0 };  // 1 context menu, 2 print preview, 3 the View menu (review aids)
    DECLARE_MESSAGE_MAP()
};

class CDemoApp : public CWinApp {
public:
    CDemoApp() : CWinApp("FwDemo") {}
    BOOL InitInstance() override;
    DECLARE_MESSAGE_MAP()
};

}  // namespace fwdemo

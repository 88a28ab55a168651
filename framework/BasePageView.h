#pragma once
// The base of every page of the main window: a scroll view that holds the page's descriptor,
// a pane grid, an owned list of draw objects painted in list order into an off-screen bitmap
// and hit in reverse order, and the request sequence with which the objects recognise the
// replies to the page's own requests.
#include <vector>

#include "framework/DrawObj.h"
#include "framework/PaneGrid.h"
#include "market/AppMessages.h"
#include "market/PageDescriptor.h"
#include "market/RequestHeader.h"
#include "platform/afx/ScrollView.h"
#include "platform/core/Clock.h"
#include "platform/core/Collections.h"
#include "platform/gdi/Gdi.h"

class CDrawTable;
class IChartMarkers;
class IDrawingPane;
class IKLineChartInput;
struct LOGFONT;
class CVmSplitWnd;
class CFont;

// Hit-test flags the view passes to its draw objects.
enum : UINT {
    HIT_SELECTED = 0x01,     // a non-zero low byte: the object is selected, handles count
    HIT_PRESS = 0x20,
    HIT_DBLCLK = 0x80,
    HIT_CHART_PANE = 0xD7,   // looking for the chart pane under a point
};

// Drag modes of the mouse.
enum {
    DRAG_NONE = 0,
    DRAG_BAND = 1,          // rubber-band selection
    DRAG_MOVE = 2,          // the selected objects
    DRAG_RESIZE = 3,        // the single selected object by a handle
    DRAG_SEPARATOR = 4,     // of the pane grid
    DRAG_RANGE = 5,         // left-button range on a chart page
    DRAG_RANGE_RIGHT = 6,   // right-button range on a chart page
    DRAG_DRAWING = 7,       // a whole user drawing
    DRAG_DRAWING_POINT = 8, // one point of a user drawing
    DRAG_COLUMN = 9,        // a column header of a font-scaled quote table
    DRAG_ROW = 10,          // a row of a quote list by its first column
};

// The pane whose user drawing is being moved; cleared when a view comes or goes.
extern IDrawingPane* g_DrawingPane;
// The user drawings of the chart pages, shared by every view.
extern IDrawingPane* g_ToolPane;         // pane that took the press of the active drawing tool
extern int g_DrawingIndex;              // the drawing the last press picked
extern int g_DrawingPoint;              // its point; DRAWING_WHOLE the whole drawing
extern POINT g_DrawingPressPoint;       // client point of that press
extern BYTE g_DrawingsHidden;           // command 32942
extern int g_DragColumn;                // of a header drag
extern int g_DragRow;                   // of a quote-list row drag
extern BYTE g_IndicatorOverlay;         // the indicator overlay switch (command 33096)
constexpr int DRAWING_WHOLE = 8888;

// True when the object's class or one of its bases has the name: the framework knows the
// page classes above it only by name.
bool IsKindOfName(const CObject* pObj, const char* pszClass);
// False for a stock index (its market byte below '0' with category 0), which has no ticks.
bool IsTickCapableKey(const InstrumentKey& key);
// Printed pages show 1.5 screen inches per printed inch.
extern const double g_PrintScale;
// The screen's logical pixels per inch (x and y), kept by the main frame at start-up.
extern SIZE g_ScreenPixelsPerInch;

class CBasePageView : public CScrollView {
    DECLARE_DYNCREATE(CBasePageView)
public:
    CBasePageView();
    ~CBasePageView() override;

    PageDescriptor m_Page {};         // what the page shows (a copy)
    int16_t m_nReqSeq { 0 };          // sequence number of the page's last request
    int16_t m_nPageValue { 0 };       // for the pages
    BYTE m_bLayoutFrozen { 0 };
    BYTE* m_pLayoutBlock { nullptr }; // the saved chart-row record the rows take fractions from
    int m_nLayoutBlockSize { 0 };     // its size in bytes: fractions beyond it are not read
    int16_t m_nLayoutIndex { -1 };
    BYTE m_nLayoutMatch { 0 };
    BYTE m_bPageFailed { 0 };         // the page's instrument or data cannot be shown
    BOOL m_bActive { FALSE };         // the frame's active view; the mouse is ignored otherwise
    CString m_strTitle;               // for the frame caption
    int m_nDragMode { DRAG_NONE };
    int m_nHitCode { 0 };             // of a draw object or a separator
    UINT m_nPressFlags { 0 };         // MK_ flags of the last left press
    CPoint m_ptPress;                 // client point of the last press
    CPoint m_ptLast;                  // last client point of the drag
    CPoint m_ptLastLogical;
    CPoint m_ptHeaderMenu;            // logical point of the column-header menu
    CRect m_rcSeparator;              // found by the last separator hit test
    CPaneGrid m_Grid;                 // columns, rows and panes
    CRect m_rcZoom;                   // chart pages: client rectangle of an enlarged row
    std::vector<PaneRecord> m_ZoomRows;
    CList<CDrawObj*, CDrawObj*> m_DrawList;   // owned; head drawn first, tail hit first
    CList<CDrawObj*, CDrawObj*> m_Selection;  // not owned
    BYTE m_nMenuKind { 0 };           // picks the context menu
    int m_nDrawTool { 0 };            // command id of the active drawing tool, 0 none
    BOOL m_bToolBusy { FALSE };       // tool state: 0 idle, 1 first point, 2 second, 3 and 4 third
    CVmSplitWnd* m_pSplitWnd { nullptr };  // the splitter pane that holds the view
    int m_nSideWidth { 0 };           // width of the right-hand side column when shown
    const DWORD m_nRequesterId;       // this view in request headers

    // Class-library operations.
    void Serialize(CArchive& ar) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL IsSelected(const CObject* pDocItem) const override;
    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView) override;

    // The pages' operations, with what the base does.
    virtual CodeItem* GetCurrentCode();                 // null
    virtual void OnPageFontChanged(CFont* pFont);       // nothing
    virtual void DrawBackground(CDC* pDC);              // nothing
    virtual void ExpireHighlights(CTime now);           // the tables' one-second tick
    virtual void OnFormulaChanged(const char* pszName); // nothing
    virtual void Redraw();                              // repaints the whole view
    virtual void OnWheel(UINT nFlags, short zDelta, int x, int y);
    virtual int HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags);  // offers the key to the objects
    virtual int SelectTradeContract(BYTE nSelector);    // 0
    virtual int IsTradableCode();                       // 0
    virtual void SetPeriod(int nPeriod);                // nothing
    virtual void SaveColumnSet();
    virtual void SaveColumnSetAs();
    virtual void EditColumnSet();
    virtual void OnSizeChanged(int cx, int cy, int nFlag);  // after the grid was recalculated
    virtual void RequestData();                          // builds and sends the page's requests
    virtual int Layout();                                // places the objects; 0 refuses the sizes
    // What the input asks of the page's own parts.
    virtual IKLineChartInput* PageChart() const;         // the K-line chart of a chart page: null
    virtual IChartMarkers* MarkerChart() const;          // the chart whose marks take the mouse: null
    virtual void SetVisibleRows(int nRows);              // a list page's rows per screen: nothing
    virtual void MoveListRow(int nFrom, int nTo);        // a row of a list page dragged: nothing
    virtual void SelectList(CDrawObj* pFocused, CDrawObj* pClicked);  // another table clicked: nothing

    void SetPageDescriptor(const PageDescriptor* pd);
    void GetLogicalClientRect(RECT* pRect);
    void ClientToLogical(POINT* pPoint);
    void LogicalToClient(POINT* pPoint);
    void ClientRectToLogical(RECT* pRect);
    void LogicalRectToClient(RECT* pRect);  // normalised
    int ScrollToShow(int x1, int y1, int x2, int y2);
    void UpdateFrameTitle();
    void SetTechPageTitle();

    // The draw list and the selection.
    void AddDrawObject(CDrawObj* pObj);     // at the tail: drawn last, hit first
    void InsertDrawObject(CDrawObj* pObj);  // at the head: drawn first
    void RemoveDrawObject(CDrawObj* pObj);  // not deleted
    void SelectDrawObj(CDrawObj* pObj, BOOL bAdd);
    void Deselect(CDrawObj* pObj, BOOL bInvalidate);
    void SelectWithinRect(RECT rcClient, BOOL bAdd);
    void InvalidateObject(CDrawObj* pObj);
    void RedrawObject(void* pObj);
    void DrawObjects(CDC* pDC, const RECT* pClip);
    CDrawObj* ObjectAt(POINT ptLogical);
    CDrawObj* ChartPaneAt(POINT ptLogical);

    // Requests and replies.
    // Takes the next sequence number of the program for this page's request.
    uint16_t NextRequestSeq();
    // Sends a request through the main frame, this view as the requester.
    void SendRequest(void* pRequest, int nLength);
    // For a page that asks the station nothing that brings the instrument's quote (a chart drawn
    // from its local history alone): the instrument joins the subscribed contracts, whose quotes
    // the frame then asks for, so that the page still follows the market.
    void KeepQuotePushed(const CodeItem& code);
    // The echoed header when the record is a complete reply of that type to this page's last
    // request, else null.
    const RequestHeader* MatchReply(const VMNotify* pNotify, WORD nType) const;
    // The same for a reply of any type.
    const RequestHeader* MatchReplySeq(const VMNotify* pNotify) const;

    // The pane grid.
    int SetPaneLayout(int nColumns, int nRows, const PaneRecord* pColumns, const PaneRecord* pRows,
                      const PaneSpan* pSpans);
    int CreatePaneLayout(int nRows, int nUnused, BOOL bSidePanel);
    int AddPaneColumns(int n);
    int InitChartRows(BOOL bSaved);
    void ClearPaneLayout();
    void RecalcPaneLayout();
    CPoint GetPaneOffset(int nColumn, int nRow) const;
    void GetPaneRect(int nColumn, int nRow, RECT* pRect) const;
    void ApplySidePanelWidth(PaneRecord* pColumn, BOOL bEnabled);
    void UpdateSidePanel();
    int HitTestSeparator(int x, int y);
    void MoveSeparator(int nIndex, int nDelta);
    void DrawSeparators(CDC* pDC, const RECT* pClip);

    int GetVisibleLineCount(int x1, int y1, int x2, int y2);
    CFont* GetPageFont();
    void ApplyGridLines(BOOL bRedraw);

    // Asks the frame for the page of the period command for the same instrument.
    void RequestRelatedPage(UINT nID);
    void ChangePageFontSize(BOOL bLarger);

    // ---- Input, messages and commands (BasePageViewInput.cpp).
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    afx_msg LRESULT OnLinkNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnQuotesUpdated(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPageFont();
    afx_msg void OnFontLarger();
    afx_msg void OnFontSmaller();
    afx_msg void OnToggleSidePanel();
    afx_msg void OnToggleLinked();
    afx_msg void OnUpdateToggleLinked(CCmdUI* pCmdUI);
    afx_msg void OnFilePrintPreview();
    afx_msg void OnPeriod(UINT nID);
    afx_msg void OnUpdatePeriod(CCmdUI* pCmdUI);
    afx_msg void OnContinuousChart(UINT nID);
    afx_msg void OnUpdateContinuousChart(CCmdUI* pCmdUI);
    afx_msg void OnIndicatorCommand(UINT nID);
    afx_msg void OnUpdateIndicatorCommand(CCmdUI* pCmdUI);
    afx_msg void OnPriceAdjust(UINT nID);
    afx_msg void OnUpdatePriceAdjust(CCmdUI* pCmdUI);
    afx_msg void OnDrawingTool(UINT nID);
    afx_msg void OnUpdateDrawingTool(CCmdUI* pCmdUI);
    afx_msg void OnKeyCommand(UINT nID);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    DECLARE_MESSAGE_MAP()

private:
    int BackgroundColorId() const;
    void InvalidateSeparators();
    CRect DraggedSeparatorRect(CPoint point) const;
    // The input's inner steps.
    void DrawBand(CPoint from, CPoint to);  // a focus rectangle, normalised; nothing when degenerate
    CDrawObj* SingleSelection() const;      // the one selected object, else null
    IDrawingPane* ChartPaneUnder(POINT ptLogical);
    CDrawObj* FirstObjectOfKind(BYTE nKindBit, BYTE nKindEqual) const;
    // The column and row of a table's cell hit (cell + 1); false for an object that is no table.
    static bool CellOfHit(CDrawObj* pObj, int nHit, int* pColumn, int* pRow);
    int MarkerMouseMove(CPoint point);      // 1 when a chart's marker took the move
    void MarkerDblClk(CPoint point);
    void ShowContextMenu(CPoint point);
    void SendKeyToFrame(UINT nChar);
    CFont* ApplyPageFont(const LOGFONT& lf);  // the pane's page font made from it
    // A report page's quote table (its first object) takes the font and measures itself again.
    CDrawTable* GiveFontToTable(CFont* pFont);
};

#pragma once
// Stand-ins for the chart objects of the technical-analysis pages, until that subsystem
// provides them: the calls the page view routes to a chart pane and a K-line chart, each
// answering "nothing done".
#include <list>
#include <memory>

#include "framework/DrawChartBase.h"
#include "platform/dialogs/Dialog.h"

class CWnd;

// An indicator object of a chart pane, as the shell's dialogs see it: its name and its
// parameter dialog.
class CTechAnalysisObj : public CObject {
    DECLARE_DYNAMIC(CTechAnalysisObj)
public:
    char m_szName[32] {};  // NUL-terminated

    // Opens the indicator's parameter dialog: 0 nothing changed, 1 changed, 2 changed without
    // recalculation.
    virtual int EditParams(CWnd* pParent);
};

// An indicator pane of a K-line chart (kind 1); holds the user drawings.
class CChartPane : public CDrawChartBase {
    DECLARE_DYNAMIC(CChartPane)
public:
    CChartPane(const RECT& rect, const RECT& margins);

    // Any non-zero low byte of flags asks whether the point lies in the pane (1) or not (0).
    int HitTest(int x, int y, CBasePageView* pView, UINT nFlags) override;
    // The drawing near the point and *pPoint its point (8888 the whole drawing), or -1.
    int HitTestDrawing(int x, int y, int* pPoint);
    // Below 0 when nothing could be selected; index -1 clears the selection.
    int SelectDrawing(int x, int y, int nIndex, int nPoint, CBasePageView* pView);
    void DragDrawing(int x, int y, CBasePageView* pView);
    void CommitDrawing(CBasePageView* pView, UINT nFlags);
    int DeleteSelectedDrawing(CBasePageView* pView);  // 1 when one was deleted

    // The pane's indicators in drawing order; the pane owns them.
    std::list<std::unique_ptr<CTechAnalysisObj>> m_Indicators;
    bool HoldsIndicator(const CTechAnalysisObj* pObj) const;
};

// The K-line chart object (kind 4).
class CDrawKLineChart : public CDrawObj {
    DECLARE_DYNAMIC(CDrawKLineChart)
public:
    explicit CDrawKLineChart(const RECT& rect);

    BYTE m_nAdjustMode { 0 };  // 0 none, 1 forward, 2 backward, 4 advanced

    virtual void OnCommand(UINT nID, CBasePageView* pView);
    virtual void SetAdjustMode(BYTE nMode, CBasePageView* pView);
    virtual void SelectRange(int x1, int y1, int x2, int y2, CBasePageView* pView, BOOL bZoom);
    virtual int OnMarkerMouseMove(int x, int y, CBasePageView* pView);  // 1 when handled
    virtual void OnMarkerDblClk(int x, int y, CBasePageView* pView);
};

// The drawing-tool settings (dialog 283): which tools stay active after a figure is finished.
// Until the dialog is built it answers a cancel without showing.
class CDrawToolSetDlg : public CDialog {
public:
    explicit CDrawToolSetDlg(CWnd* pParent = nullptr) : CDialog(283, pParent) {}
    INT_PTR DoModal() override { return IDCANCEL; }
};

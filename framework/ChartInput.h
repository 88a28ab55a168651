#pragma once
// What the page view's input asks of the charts on its page. The technical analysis's K-line
// chart and panes and the minute charts implement these, so the view drives them without
// knowing their classes.
#include "platform/core/Types.h"

class CBasePageView;

// A chart whose marks (information and ex-rights icons) answer the mouse.
class IChartMarkers {
public:
    virtual ~IChartMarkers() = default;
    virtual int OnMarkerMouseMove(int x, int y, CBasePageView* pView) = 0;  // 1 when handled
    virtual void OnMarkerDblClk(int x, int y, CBasePageView* pView) = 0;
};

// A K-line chart: its indicator commands, price adjustment and range selection.
class IKLineChartInput : public IChartMarkers {
public:
    virtual void OnCommand(UINT nID, CBasePageView* pView) = 0;
    virtual void SetAdjustMode(BYTE nMode, CBasePageView* pView) = 0;
    virtual BYTE AdjustMode() const = 0;  // 0 none, 1 forward, 2 backward, 4 advanced
    virtual void SelectRange(int x1, int y1, int x2, int y2, CBasePageView* pView, BOOL bZoom) = 0;
};

// A chart pane that holds user drawings and takes the drawing tools.
class IDrawingPane {
public:
    virtual ~IDrawingPane() = default;
    virtual int OnToolMouse(int x, int y, CBasePageView* pView, UINT nEvent) = 0;
    // The drawing under the point and which of its points (DRAWING_WHOLE the line), -1 none.
    virtual int HitTestDrawing(int x, int y, int* pPoint) = 0;
    virtual int SelectDrawing(int x, int y, int nIndex, int nPoint, CBasePageView* pView) = 0;
    virtual void DragDrawing(int x, int y, CBasePageView* pView) = 0;
    virtual void CommitDrawing(CBasePageView* pView, UINT nFlags) = 0;
    virtual int DeleteSelectedDrawing(CBasePageView* pView) = 0;  // 1 when one was deleted
};

// The input half of the page view: the mouse with its drag modes, double clicks and context
// menus, keys and the wheel, the focus, the server replies and quote changes every draw object
// hears, and the commands of the view's message map.
#include <cstdlib>

#include "framework/BasePageView.h"
#include "framework/ChartInput.h"
#include "framework/DrawTable.h"
#include "framework/FrameServices.h"
#include "framework/TipWindow.h"
#include "market/AppPaths.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/IniFile.h"
#include "market/InstrumentLookup.h"
#include "market/SysControl.h"
#include "market/TradeState.h"
#include "platform/afx/App.h"
#include "platform/afx/FrameIds.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/DC.h"
#include "platform/wm/CmdUI.h"
#include "platform/wm/Cursor.h"
#include "platform/wm/Menu.h"

// Turns the window messages of a page into calls on its draw objects, chart panes and pane grid. A
// left press captures the mouse and settles on a drag mode, moves act on that mode and the release
// completes it, so m_nDragMode, m_nHitCode, m_ptPress and m_ptLast carry the gesture from one
// handler to the next. Hit tests take logical points, while bands, tips and markers work in client
// points. Keys go to the selected objects, then to the others, and to the frame when none takes
// them. Drawing and table drags keep their state in the globals below, which all views share.
IDrawingPane* g_ToolPane = nullptr;
// Minus one in the index or the point means that no drawing was hit; OnLButtonDown starts a
// drawing drag only when both differ from it.
int g_DrawingIndex = -1;
int g_DrawingPoint = -1;
POINT g_DrawingPressPoint = {0, 0};
BYTE g_DrawingsHidden = 0;
int g_DragColumn = 0;
int g_DragRow = 0;
BYTE g_IndicatorOverlay = 0;

// The range handlers find their choice by subtracting a base from the command id, so ids and bases
// must change together: 32961 to 32968 less 32960 give selectors 1 to 8 in OnContinuousChart, and
// 32977 gives period 0 in OnPeriod.
BEGIN_MESSAGE_MAP(CBasePageView, CScrollView)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_SIZE()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_SYSKEYDOWN()
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
    ON_WM_SETFOCUS()
    ON_WM_CREATE()
    ON_COMMAND(33139, &CBasePageView::OnPageFont)
    ON_COMMAND(33165, &CBasePageView::OnFontLarger)
    ON_COMMAND(33166, &CBasePageView::OnFontSmaller)
    ON_COMMAND(33171, &CBasePageView::SaveColumnSet)
    ON_COMMAND(33174, &CBasePageView::EditColumnSet)
    ON_COMMAND(33172, &CBasePageView::SaveColumnSetAs)
    ON_WM_RBUTTONUP()
    ON_COMMAND(35003, &CBasePageView::OnToggleSidePanel)
    ON_COMMAND(35361, &CBasePageView::OnToggleLinked)
    ON_UPDATE_COMMAND_UI(35361, &CBasePageView::OnUpdateToggleLinked)
    ON_REGISTERED_MESSAGE(g_WmLinkNotify, &CBasePageView::OnLinkNotify)
    ON_MESSAGE(WM_QUOTES_UPDATED, &CBasePageView::OnQuotesUpdated)
    ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CBasePageView::OnFilePrintPreview)
    ON_COMMAND_RANGE(32977, 32991, &CBasePageView::OnPeriod)
    ON_UPDATE_COMMAND_UI_RANGE(32977, 32991, &CBasePageView::OnUpdatePeriod)
    ON_COMMAND_RANGE(32961, 32968, &CBasePageView::OnContinuousChart)
    ON_UPDATE_COMMAND_UI_RANGE(32961, 32968, &CBasePageView::OnUpdateContinuousChart)
    ON_COMMAND_RANGE(33008, 33100, &CBasePageView::OnIndicatorCommand)
    ON_UPDATE_COMMAND_UI_RANGE(33008, 33097, &CBasePageView::OnUpdateIndicatorCommand)
    ON_COMMAND_RANGE(35006, 35299, &CBasePageView::OnIndicatorCommand)
    ON_COMMAND_RANGE(33193, 33196, &CBasePageView::OnPriceAdjust)
    ON_UPDATE_COMMAND_UI_RANGE(33193, 33196, &CBasePageView::OnUpdatePriceAdjust)
    ON_COMMAND_RANGE(32920, 32943, &CBasePageView::OnDrawingTool)
    ON_UPDATE_COMMAND_UI_RANGE(32920, 32942, &CBasePageView::OnUpdateDrawingTool)
    ON_COMMAND_RANGE(32902, 32909, &CBasePageView::OnKeyCommand)
END_MESSAGE_MAP()

namespace {

// Keys that the page sends on to the frame carry this in lParam, so the frame knows them.
constexpr LPARAM kKeyFromPage = (LPARAM)(DWORD)0xFFFF0000u;
// The sum has to exceed this: a drag of 3 across and 2 down gives 5 and still counts as a click, 4
// and 2 give 6 and select a range.
constexpr int kRangeMinimum = 5;      // |dx| + |dy| of a chart range, client pixels
constexpr int kCellHitMax = 0xFFFFF;  // table hits 1 to this are a cell + 1
constexpr UINT kToolEraseAll = 32941;
constexpr int kPageFontBase = 0x10000;  // + pane id
// The page font's height steps within these (pixels).
constexpr int kFontHeightLargest = 40;
constexpr int kFontHeightSmallest = 9;

// A null instance loads one of the shared system cursors, which must not be destroyed, so nothing
// is kept or freed here.
void SetShapeCursor(LPCTSTR shape) { ::SetCursor(::LoadCursor(nullptr, shape)); }

bool TipShown() { return g_pTipWindow && g_pTipWindow->GetSafeHwnd() && g_pTipWindow->IsWindowVisible(); }

// The sign is tested first because a negative result has its high bits set and could match the
// header flag by accident.
bool IsHeaderHit(int hit) { return hit > 0 && (hit & TABLE_HIT_HEADER); }
// Zero is left for "nothing hit", which is why cells are numbered from 1: hit 1 is cell 0.
bool IsCellHit(int hit) { return hit >= 1 && hit <= kCellHitMax; }

// The context menu resource of the page's menu kind.
UINT MenuOfKind(BYTE nKind) {
    // Kinds 3 and 4 share menu 253, the one to which ShowContextMenu adds the list of user blocks.
    switch (nKind) {
    case 1: return 209;
    case 2: return 238;
    case 3: case 4: return 253;
    case 5: return 303;
    case 6: return 323;
    case 7: return 322;
    case 24: return 351;
    case 25: return 353;
    default: return 120;
    }
}

}  // namespace

bool IsTickCapableKey(const InstrumentKey& key) {
    // The low four bits are the category: 0x10 is below '0' (0x30) and has category 0, so the
    // answer is false; 0x11 has category 1 and '0' itself is not below the limit, so both give
    // true.
    return !(key.market < '0' && (key.market & 0x0F) == 0);
}

// ---- small steps ----------------------------------------------------------------------------

CDrawObj* CBasePageView::SingleSelection() const {
    // An empty selection and a multiple one both give null, so callers treat a group like no
    // selection.
    return m_Selection.GetCount() == 1 ? m_Selection.GetHead() : nullptr;
}

IDrawingPane* CBasePageView::ChartPaneUnder(POINT ptLogical) {
    // The cast crosses from the draw object to the interface; no pane under the point and a pane
    // without the interface both end as null.
    return dynamic_cast<IDrawingPane*>(ChartPaneAt(ptLogical));
}

// These defaults leave a plain page without chart or list behaviour; the callers test the two
// pointers for null before use.
IKLineChartInput* CBasePageView::PageChart() const { return nullptr; }
IChartMarkers* CBasePageView::MarkerChart() const { return nullptr; }
void CBasePageView::SetVisibleRows(int) {}
void CBasePageView::MoveListRow(int, int) {}
void CBasePageView::SelectList(CDrawObj*, CDrawObj*) {}

// The outputs are written only on success, so callers preset them. The hit is reduced by one
// before it is split, and a negative column from the split is refused.
bool CBasePageView::CellOfHit(CDrawObj* pObj, int nHit, int* pColumn, int* pRow) {
    auto* pTable = DYNAMIC_DOWNCAST(CDrawTable, pObj);
    if (!pTable || !IsCellHit(nHit)) return false;
    const CPoint cell = pTable->SplitCellIndex(nHit - 1);
    if (cell.x < 0) return false;
    *pColumn = cell.x;
    *pRow = cell.y;
    return true;
}

// Searches in painting order and accepts either a shared kind bit or an exact kind. Zero for
// nKindEqual switches the second test off, as the price adjustment commands do to find a K-line
// chart only.
CDrawObj* CBasePageView::FirstObjectOfKind(BYTE nKindBit, BYTE nKindEqual) const {
    for (POSITION pos = m_DrawList.GetHeadPosition(); pos;) {
        CDrawObj* pObj = m_DrawList.GetNext(pos);
        if ((pObj->m_nKind & nKindBit) || (nKindEqual && pObj->m_nKind == nKindEqual)) return pObj;
    }
    return nullptr;
}

// DrawFocusRect inverts pixels, so drawing the same rectangle a second time erases it, and every
// band drawn must be drawn once more with the same corners. An empty band is skipped both times,
// which keeps the pairs matched. The device context is left unprepared because the corners are
// client points.
void CBasePageView::DrawBand(CPoint from, CPoint to) {
    CRect band(from, to);
    band.NormalizeRect();
    if (band.IsRectEmpty()) return;
    CClientDC dc(this);
    dc.DrawFocusRect(band);
}

// The chart pages, the composite stock page and the index and lead pages name their chart.
int CBasePageView::MarkerMouseMove(CPoint point) {
    IChartMarkers* pChart = MarkerChart();
    // Zero, also given when the page has no marker chart, lets OnMouseMove carry on with its later
    // steps.
    return pChart ? pChart->OnMarkerMouseMove(point.x, point.y, this) : 0;
}

void CBasePageView::MarkerDblClk(CPoint point) {
    if (IChartMarkers* pChart = MarkerChart()) pChart->OnMarkerDblClk(point.x, point.y, this);
}

// The offset is measured from the press against the unmoved m_rcSeparator, so steps do not add up
// errors: with the press at y 200 and the mouse at 215, a row separator is shown 15 lower. Rows
// shift only vertically, columns only horizontally.
CRect CBasePageView::DraggedSeparatorRect(CPoint point) const {
    CRect r = m_rcSeparator;
    if (m_nHitCode >= SEPARATOR_ROW_BASE) {
        r.OffsetRect(0, point.y - m_ptPress.y);
    } else {
        r.OffsetRect(point.x - m_ptPress.x, 0);
    }
    return r;
}

// ---- the left button ------------------------------------------------------------------------

void CBasePageView::OnLButtonDown(UINT nFlags, CPoint point) {
    // 1, 2.
    if (!m_bActive) return;
    CPoint logical = point;
    ClientToLogical(&logical);
    // With the capture the moves and the release come here even when the mouse leaves the window.
    // OnLButtonUp ignores a release without it, so each path of the release has to give it back or
    // keep it on purpose.
    SetCapture();
    m_nPressFlags = nFlags;
    m_ptPress = m_ptLast = point;
    m_ptLastLogical = logical;
    m_nDragMode = DRAG_NONE;

    // 3. The release frees the capture.
    if (TipShown()) return;

    // 4.
    if (!m_nDrawTool) {
        // A separator wins over any object below it, but only while no drawing tool is active. The
        // hit test also leaves the rectangle in m_rcSeparator, which is drawn here for the first
        // time and erased by the next move or by the release.
        if (int hit = HitTestSeparator(logical.x, logical.y)) {
            m_nHitCode = hit;
            CClientDC dc(this);
            OnPrepareDC(&dc, nullptr);
            dc.DrawFocusRect(m_rcSeparator);
            m_nDragMode = DRAG_SEPARATOR;
            return;
        }
    }

    // 5, 6. A table remembers the row the press came down on: a double-click trades only there.
    CDrawObj* pObj = ObjectAt(logical);
    if (auto* pTable = DYNAMIC_DOWNCAST(CDrawTable, pObj)) pTable->NotePress(logical.x, logical.y);
    // Only an object that was already the single selection before this press can start a column,
    // row or handle drag here; the first press on an object merely selects it further down.
    if (CDrawObj* pSelected = SingleSelection(); pSelected && pObj) {
        if (pObj == pSelected) {
            const int hit = pObj->HitTest(logical.x, logical.y, this, HIT_SELECTED | HIT_PRESS);
            m_nHitCode = hit;
            if (pObj->m_bFontScaled && IsHeaderHit(hit)) {
                m_nDragMode = DRAG_COLUMN;
                // Removing the flag leaves the plain column number, which the release compares
                // with the column it is dropped on.
                g_DragColumn = hit & ~TABLE_HIT_HEADER;
                SetShapeCursor(IDC_SIZEWE);
                return;
            }
            if (pObj->m_bFontScaled && IsCellHit(hit)) {
                int column = 0, row = 0;
                // Only the first column of a report page starts a row drag. A press in another
                // cell returns with DRAG_NONE, so the table itself is not dragged and no band
                // begins.
                if (CellOfHit(pObj, hit, &column, &row) && column == 0 && IsKindOfName(this, "CReportPageView")) {
                    m_nDragMode = DRAG_ROW;
                    g_DragRow = row;
                    SetShapeCursor(IDC_SIZENS);
                }
                return;
            }
            // Provisional: a chart pane under the point still turns this into a drawing drag or a
            // range below.
            if (hit) m_nDragMode = DRAG_RESIZE;
        } else {
            // The page hears of the change while the old object is still the selected one.
            SelectList(pSelected, pObj);
        }
    }

    // 7, 8.
    g_DrawingPane = nullptr;
    IDrawingPane* pPane = ChartPaneUnder(logical);
    if (pPane) {
        if (m_nDrawTool) {
            // Remembered so that the moves and the release reach the tool only over the pane that
            // took the press. A non-zero answer from the pane ends the press here.
            g_ToolPane = pPane;
            if (pPane->OnToolMouse(logical.x, logical.y, this, nFlags)) return;
        } else {
            const int index = pPane->HitTestDrawing(logical.x, logical.y, &g_DrawingPoint);
            if (index != -1 && g_DrawingPoint != -1) {
                // A negative result ends the press without a drag. A result of 1 with a single
                // point drags that point; anything else, or DRAWING_WHOLE, drags the whole figure.
                const int r = pPane->SelectDrawing(logical.x, logical.y, index, g_DrawingPoint, this);
                if (r < 0) return;
                g_DrawingPane = pPane;
                if (r == 1 && g_DrawingPoint != DRAWING_WHOLE) {
                    m_nDragMode = DRAG_DRAWING_POINT;
                    ::SetCursor(g_hCursor136);
                } else {
                    m_nDragMode = DRAG_DRAWING;
                    SetShapeCursor(IDC_SIZEALL);
                }
                g_DrawingIndex = index;
                // The release compares its point with this one, so a click that moved nothing
                // commits nothing.
                g_DrawingPressPoint = point;
                return;
            }
            // A press that missed is still reported, with -1 for both drawing and point.
            pPane->SelectDrawing(logical.x, logical.y, -1, -1, this);
        }
    }

    // 9.
    if (m_nDragMode == DRAG_NONE && pObj) {
        m_nDragMode = DRAG_MOVE;
        // An object that is already selected is left alone, so pressing one member of a group
        // keeps the group together for the move. Shift adds a new object to the selection.
        if (!IsSelected(pObj)) SelectDrawObj(pObj, (nFlags & MK_SHIFT) != 0);
        if (int hit = pObj->HitTest(logical.x, logical.y, this, HIT_SELECTED)) {
            m_nHitCode = hit;
            m_nDragMode = DRAG_RESIZE;
        }
    }

    // 10. A press on a chart pane selects a range instead.
    if (pPane && !m_nDrawTool) {
        // Replaces the move or resize mode set just above, though the selection made there stays.
        // With both points equal the first band is empty, so the first erase in OnMouseMove draws
        // nothing.
        m_ptPress = m_ptLast = point;
        m_nDragMode = DRAG_RANGE;
        return;
    }

    // 11.
    if (m_nDragMode == DRAG_NONE) {
        // DRAG_NONE at this point means that no object lies under the mouse. With Shift this call
        // is left out, and the release passes the Shift state on to SelectWithinRect as well.
        if (!(nFlags & MK_SHIFT)) SelectDrawObj(nullptr, FALSE);
        m_nDragMode = DRAG_BAND;
    }
}

// The order of the steps decides who gets the move: modes that own the mouse return first, then
// the range band, the drawing tool, user drawings, chart markers and the selected objects. Cursor
// feedback for an idle mouse comes last.
void CBasePageView::OnMouseMove(UINT nFlags, CPoint point) {
    // 1.
    if (!m_bActive) return;
    CRect client;
    GetClientRect(client);
    // Points outside the client area are dropped even during a capture, so a band or separator
    // stops at its last inside position. m_ptLast then still names what is on the screen, which is
    // what the release erases.
    if (!client.PtInRect(point)) return;
    CPoint logical = point;
    ClientToLogical(&logical);
    const bool bCapture = GetCapture() == this;

    // 2.
    if (bCapture) {
        if (m_nDragMode == DRAG_BAND) {
            // The old band is erased before the new one is drawn, and m_ptLast must follow at
            // once, or the next erase would miss and leave a trace.
            DrawBand(m_ptPress, m_ptLast);
            DrawBand(m_ptPress, point);
            m_ptLast = point;
            return;
        }
        if (m_nDragMode == DRAG_SEPARATOR) {
            CClientDC dc(this);
            // The context is prepared as in OnLButtonDown, so that this rectangle covers exactly
            // the one drawn there and erases it.
            OnPrepareDC(&dc, nullptr);
            dc.DrawFocusRect(DraggedSeparatorRect(m_ptLast));
            dc.DrawFocusRect(DraggedSeparatorRect(point));
            m_ptLast = point;
            return;
        }
        // Column and row drags show no feedback on the way; the release finds the target with its
        // own hit test.
        if (m_nDragMode == DRAG_COLUMN || m_nDragMode == DRAG_ROW) return;
    }

    // 3.
    if (CDrawObj* pSelected = SingleSelection(); pSelected && pSelected->m_bTrack && ObjectAt(logical) == pSelected)
        m_nHitCode = pSelected->HitTest(logical.x, logical.y, this, HIT_SELECTED);

    // 4. The chart range band follows the mouse until its release.
    if (m_nDragMode == DRAG_RANGE || m_nDragMode == DRAG_RANGE_RIGHT) {
        // The mode alone is tested, without the capture, because OnRButtonDown takes none itself
        // for the right-button range.
        DrawBand(m_ptPress, m_ptLast);
        DrawBand(m_ptPress, point);
        m_ptLast = point;
        return;
    }

    // 5.
    IDrawingPane* pPane = ChartPaneUnder(logical);
    if (m_nDrawTool) {
        HCURSOR hTool = m_nDrawTool == (int)kToolEraseAll ? g_hCursor287 : g_hCursor282;
        // A busy tool keeps the cursor it has, except over its own pane, where the tool cursor is
        // set again.
        if (!m_bToolBusy) ::SetCursor(hTool);
        if (pPane && pPane == g_ToolPane) {
            ::SetCursor(hTool);
            // The press passes nFlags as it is, a move adds 0x0400 and the release adds 0x02, so
            // the three calls differ in their flags.
            pPane->OnToolMouse(logical.x, logical.y, this, nFlags | 0x0400);
        }
        return;
    }
    if (nFlags & MK_LBUTTON) {
        // Only the pane that took the press gets the drag. Over another pane the move falls
        // through, and the loop over the selection below moves nothing in these two modes.
        if (pPane && pPane == g_DrawingPane && (m_nDragMode == DRAG_DRAWING || m_nDragMode == DRAG_DRAWING_POINT)) {
            pPane->DragDrawing(logical.x, logical.y, this);
            return;
        }
    } else if (pPane) {
        int nPoint = -1;
        // With no left button down the drawing is only hovered: the cursor tells a whole figure
        // from a single point. A held right button skips this.
        if (pPane->HitTestDrawing(logical.x, logical.y, &nPoint) != -1 && !(nFlags & MK_RBUTTON)) {
            if (nPoint == DRAWING_WHOLE) SetShapeCursor(IDC_SIZEALL);
            else ::SetCursor(g_hCursor136);
            return;
        }
    }

    // 6.
    if (!g_pMainFrame || !g_pMainFrame->InfoViewShown()) {
        // A marker that takes the move ends it here and keeps its tip; a move that no marker takes
        // hides the tip. While the frame shows its info view, both are left out.
        if (MarkerMouseMove(point)) return;
        if (TipShown()) g_pTipWindow->HideTip();
    }

    // 7.
    if (bCapture) {
        // One step for the whole group: from logical (100, 50) to (104, 47) every movable object
        // shifts by (4, -3). m_ptLastLogical is advanced only after the loop, so all objects get
        // the same step.
        const CSize delta = logical - m_ptLastLogical;
        for (POSITION pos = m_Selection.GetHeadPosition(); pos;) {
            CDrawObj* pObj = m_Selection.GetNext(pos);
            if (m_nDragMode == DRAG_MOVE) {
                if (!(pObj->m_wFlags & DRAWOBJ_MOVABLE)) continue;
                CRect rect = pObj->m_rcPosition;
                rect.OffsetRect(delta);
                pObj->MoveTo(rect, this);
            } else if (m_nDragMode == DRAG_RESIZE && m_nHitCode && (pObj->m_wFlags & DRAWOBJ_RESIZABLE)) {
                // A handle follows the absolute point rather than the step, and objects without
                // the resizable flag are passed over.
                pObj->MoveHandleTo(m_nHitCode, logical.x, logical.y, this);
            }
        }
        m_ptLastLogical = logical;
        m_ptLast = point;
        HCURSOR hCursor = nullptr;
        // The cursor is asked of the first selected object. If it names none during a resize, the
        // current cursor stays.
        if (m_nDragMode == DRAG_RESIZE && !m_Selection.IsEmpty()) hCursor = m_Selection.GetHead()->GetHandleCursor(m_nHitCode);
        if (hCursor) ::SetCursor(hCursor);
        else if (m_nDragMode != DRAG_RESIZE) SetShapeCursor(IDC_ARROW);
        return;
    }

    // 8.
    if (int hit = HitTestSeparator(logical.x, logical.y)) {
        m_nHitCode = hit;
        if (!m_nDrawTool) SetShapeCursor(hit >= SEPARATOR_ROW_BASE ? IDC_SIZENS : IDC_SIZEWE);
        return;
    }
    if (CDrawObj* pSelected = SingleSelection()) {
        if (int hit = pSelected->HitTest(logical.x, logical.y, this, 0)) {
            if (HCURSOR hCursor = pSelected->GetHandleCursor(hit)) ::SetCursor(hCursor);
            return;
        }
    }
    m_ptLast = point;
    SetShapeCursor(IDC_ARROW);
}

void CBasePageView::OnLButtonUp(UINT nFlags, CPoint point) {
    // A release without the capture belongs to a press made elsewhere, or to the second click of a
    // double-click, and is ignored.
    if (!m_bActive || GetCapture() != this) return;
    CPoint logical = point;
    ClientToLogical(&logical);

    if (m_nDragMode == DRAG_RANGE) {
        DrawBand(m_ptPress, m_ptLast);
        // The mode and the capture are given back before the chart is called, so whatever
        // SelectRange opens finds the mouse free. Its last argument is 1 for a left-button range
        // and 0 for a right-button one.
        m_nDragMode = DRAG_NONE;
        ReleaseCapture();
        if (std::abs(point.x - m_ptPress.x) + std::abs(point.y - m_ptPress.y) > kRangeMinimum) {
            if (IKLineChartInput* pChart = PageChart()) pChart->SelectRange(m_ptPress.x, m_ptPress.y, point.x, point.y, this, 1);
        }
        return;
    }
    if (m_nDrawTool) {
        IDrawingPane* pPane = ChartPaneUnder(logical);
        // Released over another pane or outside the charts, the tool gets no call and the code
        // goes on to the drag modes below.
        if (pPane && pPane == g_ToolPane) {
            pPane->OnToolMouse(logical.x, logical.y, this, nFlags | 0x02);
            // A tool placing a figure keeps the mouse until the figure is done.
            if (m_nDrawTool && m_bToolBusy) return;
            ReleaseCapture();
            return;
        }
    }
    if (m_nDragMode == DRAG_DRAWING || m_nDragMode == DRAG_DRAWING_POINT) {
        m_nDragMode = DRAG_NONE;
        SetShapeCursor(IDC_ARROW);
        if (g_DrawingPane && (point.x != g_DrawingPressPoint.x || point.y != g_DrawingPressPoint.y))
            g_DrawingPane->CommitDrawing(this, nFlags | 0x02);
        ReleaseCapture();
        return;
    }
    if (m_nDragMode == DRAG_BAND) {
        DrawBand(m_ptPress, m_ptLast);
        // The band ends at m_ptLast, the last corner drawn, rather than at the release point,
        // which may lie outside the window. The corners stay in client points, as SelectWithinRect
        // expects.
        CRect band(m_ptPress, m_ptLast);
        band.NormalizeRect();
        SelectWithinRect(band, (nFlags & MK_SHIFT) != 0);
    } else if (m_nDragMode == DRAG_SEPARATOR) {
        {
            // The inner block frees the device context before MoveSeparator changes the layout.
            CClientDC dc(this);
            OnPrepareDC(&dc, nullptr);
            dc.DrawFocusRect(DraggedSeparatorRect(m_ptLast));
        }
        // The separator lands where its rectangle was last shown: a press at x 300 and a last
        // point at 260 give a shift of -40.
        MoveSeparator(m_nHitCode, m_nHitCode >= SEPARATOR_ROW_BASE ? m_ptLast.y - m_ptPress.y
                                                                    : m_ptLast.x - m_ptPress.x);
    } else if (m_nDragMode == DRAG_COLUMN) {
        // Mode and capture are cleared first because the popup menu below runs its own mouse loop.
        // A drop outside the header then simply ends the drag.
        m_nDragMode = DRAG_NONE;
        ReleaseCapture();
        CDrawObj* pTable = m_Selection.IsEmpty() ? nullptr : m_Selection.GetHead();
        const int hit = pTable ? pTable->HitTest(logical.x, logical.y, this, HIT_SELECTED) : 0;
        if (!IsHeaderHit(hit)) return;
        const int column = hit & ~TABLE_HIT_HEADER;
        if (column == g_DragColumn) {
            // Dropped where it was picked up: the header's own menu.
            m_ptHeaderMenu = logical;
            CMenu menu;
            if (!menu.LoadMenu(254)) return;
            CPoint screen = point;
            ClientToScreen(&screen);
            if (CMenu* pPopup = menu.GetSubMenu(0)) pPopup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, AfxGetMainWnd());
        } else if (column != 0 && g_DragColumn != 0) {
            // Column 0 stays in place: it can be neither dragged nor used as a target. Dragging
            // column 3 onto column 5 calls MoveColumn(3, 5).
            pTable->MoveColumn(g_DragColumn, column, this);
        }
        return;
    } else if (m_nDragMode == DRAG_ROW) {
        m_nDragMode = DRAG_NONE;
        ReleaseCapture();
        CDrawObj* pTable = m_Selection.IsEmpty() ? nullptr : m_Selection.GetHead();
        const int hit = pTable ? pTable->HitTest(logical.x, logical.y, this, HIT_SELECTED) : 0;
        int column = 0, row = 0;
        if (IsCellHit(hit) && CellOfHit(pTable, hit, &column, &row)) {
            // The drop may be in any column, as only the row counts. A drop on the starting row is
            // passed on too, with both numbers equal.
            MoveListRow(g_DragRow, row);
        }
        return;
    }
    // Band, separator, move and resize leave m_nDragMode set. OnMouseMove acts on these only under
    // the capture, and the next press resets the mode.
    ReleaseCapture();
}

// Windows sends this message in place of the second press, so OnLButtonDown has not run for it and
// no new capture was taken.
void CBasePageView::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (!m_bActive) return;
    CPoint logical = point;
    ClientToLogical(&logical);
    if (TipShown()) {
        MarkerDblClk(point);
        // The pointer is tested again because the marker's handler has run since TipShown looked
        // at it.
        if (g_pTipWindow) g_pTipWindow->HideTip();
        return;
    }
    if (!m_nDrawTool) {
        if (IDrawingPane* pPane = ChartPaneUnder(logical)) {
            int nPoint = -1;
            if (pPane->HitTestDrawing(logical.x, logical.y, &nPoint) != -1 && nPoint != -1) {
                pPane->CommitDrawing(this, 0x200);
                m_nDragMode = DRAG_NONE;
                return;
            }
        }
    }
    if (CDrawObj* pSelected = SingleSelection()) {
        // The hit code sorts the action: the trade flag is removed and the rest goes to
        // OnTradeDblClk, a header hit does nothing, and any other value, zero included, goes to
        // OnDblClk.
        const int hit = pSelected->HitTest(logical.x, logical.y, this, HIT_SELECTED | HIT_DBLCLK);
        m_nHitCode = hit;
        // The object may switch the page: nothing of this view is touched afterwards.
        if (hit & TABLE_HIT_TRADE) pSelected->OnTradeDblClk(hit & ~TABLE_HIT_TRADE, this);
        else if (!(hit & TABLE_HIT_HEADER)) pSelected->OnDblClk(hit, this);
        return;
    }
    CScrollView::OnLButtonDblClk(nFlags, point);
}

// ---- the right button -----------------------------------------------------------------------

void CBasePageView::OnRButtonDown(UINT nFlags, CPoint point) {
    CScrollView::OnRButtonDown(nFlags, point);
    if (!m_bActive || (!IsKindOfName(this, "CTechAnalisysPageView") && !IsKindOfName(this, "CQhTechCompView")))
        return;
    // Only the two chart page classes get this far. Other pages keep their drag mode, so their
    // release goes straight to the tool check and the menu.
    m_ptPress = m_ptLast = point;
    m_nDragMode = DRAG_RANGE_RIGHT;
}

void CBasePageView::OnRButtonUp(UINT nFlags, CPoint point) {
    if (!m_bActive) return;
    // 1. A right-button range opens the range statistics of the K-line chart.
    if (m_nDragMode == DRAG_RANGE_RIGHT) {
        // Erases the last band before anything opens. A drag that is too short falls through and
        // acts as a plain right click.
        DrawBand(m_ptPress, m_ptLast);
        m_nDragMode = DRAG_NONE;
        if (std::abs(point.x - m_ptPress.x) + std::abs(point.y - m_ptPress.y) > kRangeMinimum) {
            if (IKLineChartInput* pChart = PageChart()) pChart->SelectRange(m_ptPress.x, m_ptPress.y, point.x, point.y, this, 0);
            return;
        }
    }
    // 2.
    if (m_nDrawTool) {
        // With a tool active the right click only puts the tool away; the context menu needs
        // another click.
        m_nDrawTool = 0;
        m_bToolBusy = FALSE;
        return;
    }
    // 3.
    ShowContextMenu(point);
    CScrollView::OnRButtonUp(nFlags, point);
}

void CBasePageView::ShowContextMenu(CPoint point) {
    CPoint logical = point;
    ClientToLogical(&logical);
    UINT nMenu = 0;
    if (CDrawObj* pSelected = SingleSelection()) {
        m_nHitCode = pSelected->HitTest(logical.x, logical.y, this, HIT_SELECTED);
        // Only the header of the single selected object brings up the column menu 254. Its point
        // is kept in m_ptHeaderMenu, as for the header click in OnLButtonUp.
        if (IsHeaderHit(m_nHitCode)) {
            m_ptHeaderMenu = logical;
            nMenu = 254;
        }
    } else if (CDrawObj* pObj = ObjectAt(logical)) {
        m_nHitCode = pObj->HitTest(logical.x, logical.y, this, pObj->m_bTrack ? HIT_SELECTED : HIT_PRESS);
    }
    if (!nMenu) nMenu = MenuOfKind(m_nMenuKind);

    CMenu menu;
    if (!menu.LoadMenu(nMenu)) return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup) return;
    CMenu blocks;
    if (nMenu == 253 && blocks.CreatePopupMenu()) {
        // One entry per user block after the main one.
        CStringArray names;
        ReadIniSectionKeys("UserBlock", names, g_BlkAttrCfgPath);
        // Starts at 1 to leave out the main block, and the id carries the position in the list:
        // names[1] gets 33800 and names[3] gets 33802.
        for (int i = 1; i < names.GetSize(); ++i) blocks.AppendMenu(MF_STRING, 33799 + i, names[i]);
        pPopup->InsertMenu(3, MF_BYPOSITION | MF_POPUP, (UINT_PTR)blocks.GetSafeHmenu(), "加入自选板");
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    // The main window owns the popup, so the chosen command is sent there and not directly to this
    // view.
    pPopup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, AfxGetMainWnd());
}

// ---- keys, the wheel and the focus ----------------------------------------------------------

void CBasePageView::SendKeyToFrame(UINT nChar) {
    // SendMessage returns only after the frame has handled the key, by which time this view may
    // have been replaced; callers therefore make this their last step.
    if (CWnd* pFrame = AfxGetMainWnd()) pFrame->SendMessage(WM_KEYDOWN, nChar, kKeyFromPage);
}

int CBasePageView::HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
    for (POSITION pos = m_Selection.GetHeadPosition(); pos;) {
        // The position advances before the object is called, and the first non-zero answer stops
        // the search.
        if (int r = m_Selection.GetNext(pos)->OnKeyDown(nChar, nRepCnt, nFlags, this)) return r;
    }
    // A selected object that declined the key is not asked again.
    for (POSITION pos = m_DrawList.GetHeadPosition(); pos;) {
        CDrawObj* pObj = m_DrawList.GetNext(pos);
        if (IsSelected(pObj)) continue;
        if (int r = pObj->OnKeyDown(nChar, nRepCnt, nFlags, this)) return r;
    }
    return 0;
}

void CBasePageView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (HandleKey(nChar, nRepCnt, nFlags)) return;
    // Delete reaches a user drawing only after every object has declined it, and goes on to the
    // frame when the pane deletes nothing.
    if (nChar == VK_DELETE && g_DrawingPane && g_DrawingPane->DeleteSelectedDrawing(this)) return;
    // The frame may replace this view: nothing of it is touched afterwards.
    SendKeyToFrame(nChar);
}

void CBasePageView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    UNUSED_ALWAYS(nRepCnt);
    UNUSED_ALWAYS(nFlags);
    // Characters are not offered to the objects. The lParam carries only the page mark, so the
    // repeat count is dropped.
    if (CWnd* pFrame = AfxGetMainWnd()) pFrame->SendMessage(WM_CHAR, nChar, kKeyFromPage);
}

void CBasePageView::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Windows delivers F10 as a system key because it opens the menu. Here it takes the same path
    // as ordinary keys and the base class does not see it.
    if (nChar != VK_F10) {
        CScrollView::OnSysKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    if (HandleKey(nChar, nRepCnt, nFlags)) return;
    SendKeyToFrame(VK_F10);
}

BOOL CBasePageView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    OnWheel(nFlags, zDelta, pt.x, pt.y);
    return CScrollView::OnMouseWheel(nFlags, zDelta, pt);
}

void CBasePageView::OnWheel(UINT nFlags, short zDelta, int x, int y) {
    UNUSED_ALWAYS(nFlags);
    UNUSED_ALWAYS(x);
    UNUSED_ALWAYS(y);
    // One notch is 120 units. A delta of -360 posts a single VK_DOWN with lParam 0xFFFF0003, where
    // the low word is the repeat count of 3; ten notches are cut to 5. Less than a notch is
    // dropped and not saved up.
    const int notches = std::abs((int)zDelta) / 120;
    if (notches < 1) return;
    const LPARAM lParam = (LPARAM)(DWORD)(0xFFFF0000u | (DWORD)(notches > 5 ? 5 : notches));
    PostMessage(WM_KEYDOWN, zDelta > 0 ? VK_UP : VK_DOWN, lParam);
}

void CBasePageView::OnSetFocus(CWnd* pOldWnd) {
    CScrollView::OnSetFocus(pOldWnd);
    UpdateFrameTitle();
    if (!g_TradeBarFocused) return;
    // Cleared before the notice goes out, so the trade bar is told once for each time it had the
    // focus.
    g_TradeBarFocused = 0;
    // The trade bar gives up its keys to the page.
    if (g_TradeLoggedIn == 1 && g_pMainFrame) g_pMainFrame->PostToTradeBar(WM_TRADE_EVENT, 0xFF0C, 0);
}

// ---- what every draw object hears -----------------------------------------------------------

LRESULT CBasePageView::OnLinkNotify(WPARAM wParam, LPARAM lParam) {
    UNUSED_ALWAYS(wParam);
    // All objects receive every reply, whichever page asked for it; telling their own apart is
    // left to them.
    VMNotify* pNotify = reinterpret_cast<VMNotify*>(lParam);
    // The next node is taken first: an object may remove itself.
    for (POSITION pos = m_DrawList.GetHeadPosition(); pos;) m_DrawList.GetNext(pos)->OnLinkNotify(pNotify, this);
    return 0;
}

LRESULT CBasePageView::OnQuotesUpdated(WPARAM wParam, LPARAM lParam) {
    UNUSED_ALWAYS(wParam);
    for (POSITION pos = m_DrawList.GetHeadPosition(); pos;) {
        CDrawObj* pObj = m_DrawList.GetNext(pos);
        // With lParam 1 the objects marked DRAWOBJ_NO_PARTIAL are passed over; with any other
        // value all are refreshed.
        if (lParam == 1 && (pObj->m_wFlags & DRAWOBJ_NO_PARTIAL)) continue;
        pObj->Refresh(this);
    }
    return 0;
}

// ---- commands -------------------------------------------------------------------------------

void CBasePageView::OnKeyCommand(UINT nID) {
    if (nID == 32902) {
        SendKeyToFrame(VK_ESCAPE);
        return;
    }
    static const UINT kKeys[] = {VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_F5, VK_F8, VK_F10};
    // The index is unsigned, so an id below 32903 wraps to a huge number and fails the range test.
    // Id 32903 gives VK_PRIOR and 32909 gives VK_F10, so the order of the table is fixed by the
    // ids.
    const UINT index = nID - 32903;
    if (index >= sizeof kKeys / sizeof kKeys[0]) return;
    // Unlike Escape, these keys go to the window with the focus, as if typed there, and to this
    // view only when there is none.
    CWnd* pTarget = GetFocus();
    if (!pTarget) pTarget = this;
    pTarget->SendMessage(WM_KEYDOWN, kKeys[index], kKeyFromPage);
}

void CBasePageView::OnContinuousChart(UINT nID) {
    // The frame opens the chart the page prepared.
    if (SelectTradeContract((BYTE)(nID - 32960))) SendKeyToFrame(VK_RETURN);
}

// The base IsTradableCode gives 0, so these commands are grey unless a page overrides it.
void CBasePageView::OnUpdateContinuousChart(CCmdUI* pCmdUI) { pCmdUI->Enable(IsTradableCode() ? TRUE : FALSE); }

void CBasePageView::OnDrawingTool(UINT nID) {
    if (nID == 32920) {
        m_nDrawTool = 0;
        m_bToolBusy = FALSE;
    } else if (nID == 32942) {
        // Hiding the drawings also drops the active tool, and while they are hidden no new one can
        // be picked.
        g_DrawingsHidden = g_DrawingsHidden ? 0 : 1;
        if (g_DrawingsHidden) {
            m_nDrawTool = 0;
            m_bToolBusy = FALSE;
        }
        InvalidateRect(nullptr, TRUE);
    } else if (nID == 32943) {
        if (g_pMainFrame) g_pMainFrame->ShowDrawToolSettings();
    } else if (g_DrawingsHidden) {
        AfxMessageBox("请先取消隐藏,再选择画线工具!", MB_OK);
    } else if (!m_nDrawTool || !m_bToolBusy) {
        // A finished one-click figure leaves its state behind with no tool: that blocks nothing.
        m_nDrawTool = (int)nID;
        m_bToolBusy = FALSE;
    }
}

void CBasePageView::OnUpdateDrawingTool(CCmdUI* pCmdUI) {
    if (pCmdUI->m_nID == 32942) pCmdUI->SetCheck(g_DrawingsHidden ? 1 : 0);
    else pCmdUI->SetCheck(m_nDrawTool == (int)pCmdUI->m_nID ? 1 : 0);
}

void CBasePageView::RequestRelatedPage(UINT nID) {
    if (CWnd* pFrame = AfxGetMainWnd()) pFrame->SendMessage(WM_SWITCH_RELATED_PAGE, 0, nID);
}

void CBasePageView::OnPeriod(UINT nID) {
    // Stored before the page is looked at, so even a page that ignores the command changes the
    // shared period and the menu check that follows it.
    g_AnalysisPeriod = (int)(nID - 32977);
    const bool bTech = IsKindOfName(this, "CTechAnalisysPageView");
    const bool bComp = IsKindOfName(this, "CQhTechCompView");
    const bool bRelated = IsKindOfName(this, "CStockAnalisysPageView") || IsKindOfName(this, "CDaPanPageView")
                          || IsKindOfName(this, "CDaPanADMPageView") || IsKindOfName(this, "CLeadPageView");
    if (!bTech && !bComp && !bRelated) return;
    if (nID == 32977 || nID == 32978) {
        if (bComp) return;
        // Period 0 needs tick data, so it is refused for a key that has none.
        if (nID == 32977 && !IsTickCapableKey(m_Page.code.key)) return;
        RequestRelatedPage(nID);
        return;
    }
    // The K-line periods: pages that are no K-line chart open the chart of the instrument.
    if (bRelated || IsKindOfName(this, "CQhTickPageView") || IsKindOfName(this, "CTechZoushiView")) {
        RequestRelatedPage(nID);
        return;
    }
    const int period = (int)(nID - 32977);
    // The upper half of subId carries the length of a flexible period and the lower half is kept:
    // with period 4 and a g_FlexPeriods[0] of 7, 0x00000012 becomes 0x00070012. It must be in
    // place before SetPeriod runs.
    if (period == 4 || period == 15) m_Page.subId = (m_Page.subId & 0xFFFF) | ((uint32_t)g_FlexPeriods[period == 4 ? 0 : 1] << 16);
    SetPeriod(period);
}

void CBasePageView::OnUpdatePeriod(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck((int)(pCmdUI->m_nID - 32977) == g_AnalysisPeriod ? 1 : 0);
}

void CBasePageView::OnIndicatorCommand(UINT nID) {
    if (!IsKindOfName(this, "CTechAnalisysPageView") && !IsKindOfName(this, "CQhTechCompView")) return;
    if (auto* pChart = dynamic_cast<IKLineChartInput*>(FirstObjectOfKind(DRAWKIND_KLINE, DRAWKIND_TICK_CHART)))
        pChart->OnCommand(nID, this);
}

void CBasePageView::OnUpdateIndicatorCommand(CCmdUI* pCmdUI) {
    if (pCmdUI->m_nID == 33096) pCmdUI->SetCheck(g_IndicatorOverlay ? 1 : 0);
}

void CBasePageView::OnPriceAdjust(UINT nID) {
    // Indexed by the id less 33193, so 33196 gives mode 4. OnUpdatePriceAdjust maps the modes back
    // and has to match this table.
    static const BYTE kModes[] = {0, 1, 2, 4};
    if (auto* pChart = dynamic_cast<IKLineChartInput*>(FirstObjectOfKind(DRAWKIND_KLINE, 0)))
        pChart->SetAdjustMode(kModes[nID - 33193], this);
}

void CBasePageView::OnUpdatePriceAdjust(CCmdUI* pCmdUI) {
    auto* pChart = dynamic_cast<IKLineChartInput*>(FirstObjectOfKind(DRAWKIND_KLINE, 0));
    if (!pChart) {
        pCmdUI->SetCheck(0);
        return;
    }
    // The first entry stands for mode 0 and for any mode not listed below, so one of the four is
    // checked whenever there is a K-line chart.
    UINT nChecked = 33193;
    if (pChart->AdjustMode() == 1) nChecked = 33194;
    else if (pChart->AdjustMode() == 2) nChecked = 33195;
    else if (pChart->AdjustMode() == 4) nChecked = 33196;
    pCmdUI->SetCheck(pCmdUI->m_nID == nChecked ? 1 : 0);
}

void CBasePageView::OnToggleSidePanel() {
    if (m_Grid.m_Columns.size() != 2 || IsKindOfName(this, "CQhTechCompView")) return;
    const int width = m_Grid.m_Columns[1].size;
    if (width != 0) {
        // The width is saved before the column is closed, as it is the only record for reopening
        // it: a column of 180 is closed by a shift of +180 and comes back with -180. Size 0 is
        // read as hidden.
        m_nSideWidth = width;
        MoveSeparator(1, width);
        m_Page.viewOption = SIDE_PANEL_HIDDEN;
    } else {
        MoveSeparator(1, -m_nSideWidth);
        m_Page.viewOption = SIDE_PANEL_SHOWN;
    }
    UpdateSidePanel();
}

void CBasePageView::OnToggleLinked() {
    // The flag is inverse: set, it takes the page out of the link. With linking off as a whole,
    // the command changes nothing.
    if (g_WindowLink) m_Page.flags ^= PAGE_NOT_LINKED;
}

void CBasePageView::OnUpdateToggleLinked(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(g_WindowLink && !(m_Page.flags & PAGE_NOT_LINKED) ? 1 : 0);
}

void CBasePageView::OnFilePrintPreview() {
    if (g_pMainFrame) g_pMainFrame->SetPrintPreviewMode(1);
    CView::OnFilePrintPreview();
}

// ---- the page font --------------------------------------------------------------------------

CFont* CBasePageView::ApplyPageFont(const LOGFONT& lf) {
    const int paneId = g_pMainFrame && m_pSplitWnd ? g_pMainFrame->GetPaneId(m_pSplitWnd) : 0;
    const int fontId = kPageFontBase + paneId;
    // The pane's own font object is made anew in place: tables keep pointing at it.
    if (CFont* pFont = ::GetFont(fontId)) {
        // The old handle must go before the object can take a new font. Tables are given the HFONT
        // itself, so they need the new handle afterwards, which GiveFontToTable passes on.
        pFont->DeleteObject();
        pFont->CreateFontIndirect(&lf);
        return pFont;
    }
    auto* pFont = new CFont;
    pFont->CreateFontIndirect(&lf);
    // Registered under the pane's id, so the next change finds it and takes the branch above. The
    // object lives on and must not be deleted here.
    g_SysControl.SetFont(fontId, pFont);
    return pFont;
}

void CBasePageView::OnPageFont() {
    LOGFONT lf {};
    if (CFont* pCurrent = GetPageFont()) pCurrent->GetLogFont(&lf);
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, nullptr, this);
    if (dlg.DoModal() != IDOK) return;
    CFont* pFont = ApplyPageFont(dlg.m_lf);
    // A page that is no report does its own work in OnPageFontChanged; a report page goes on to
    // refit its table and repaint.
    if (IsNonReportPage(&m_Page)) {
        OnPageFontChanged(pFont);
        return;
    }
    if (!GiveFontToTable(pFont)) return;
    Layout();
    InvalidateRect(nullptr, TRUE);
}

CDrawTable* CBasePageView::GiveFontToTable(CFont* pFont) {
    // Only the head of the draw list is looked at. An empty list or another kind of object gives
    // null, and the callers then stop before any layout.
    auto* pTable = m_DrawList.IsEmpty() ? nullptr : DYNAMIC_DOWNCAST(CDrawTable, m_DrawList.GetHead());
    if (!pTable) return nullptr;
    pTable->SetFont((HFONT)pFont->GetSafeHandle());
    pTable->AutoSize(this);
    return pTable;
}

void CBasePageView::OnFontLarger() { ChangePageFontSize(TRUE); }
void CBasePageView::OnFontSmaller() { ChangePageFontSize(FALSE); }

void CBasePageView::ChangePageFontSize(BOOL bLarger) {
    const bool bReport = !IsNonReportPage(&m_Page);
    if (!bReport && m_Page.pageId != 144) return;
    LOGFONT lf {};
    CFont* pCurrent = GetPageFont();
    if (!pCurrent || !pCurrent->GetLogFont(&lf)) return;
    // A negative height measures the characters and a positive one the whole cell. Forcing the
    // sign lets one step serve both: from -16, larger gives -17 and smaller gives -15.
    if (lf.lfHeight > 0) lf.lfHeight = -lf.lfHeight;
    if (bLarger && lf.lfHeight >= -kFontHeightLargest) --lf.lfHeight;
    else if (!bLarger && lf.lfHeight < -kFontHeightSmallest) ++lf.lfHeight;
    else return;
    CFont* pFont = ApplyPageFont(lf);
    if (!bReport) {
        OnPageFontChanged(pFont);
        return;
    }
    CDrawTable* pTable = GiveFontToTable(pFont);
    if (!pTable) return;
    CRect rect;
    GetLogicalClientRect(rect);
    // Counted only after the table has its new font. The table, the page and the layout must all
    // work with the same number of rows, so it is handed on before RecalcLayout.
    const int rows = GetVisibleLineCount(rect.left, rect.top, rect.right, rect.bottom);
    pTable->m_nRowsPerPage = rows;
    SetVisibleRows(rows);
    pTable->RecalcLayout(rect);
    InvalidateRect(nullptr, TRUE);
}

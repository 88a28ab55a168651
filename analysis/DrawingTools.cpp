// The user drawing tools of a chart pane: placing figures with the mouse (XOR rubber band),
// drawing the stored ones anchored to bars and values, hit tests, selection, moving, deleting
// and text notes.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/ChartPane.h"
#include "analysis/DrawToolDialogs.h"
#include "analysis/GdiScope.h"
#include "analysis/TechAnalisysPageView.h"
#include "framework/BasePageView.h"
#include "framework/ChartPrimitives.h"
#include "framework/ValueText.h"
#include "market/FrameSettings.h"
#include "market/KLineBar.h"
#include "market/SysControl.h"
#include "platform/afx/App.h"
#include "platform/gdi/DC.h"
#include "platform/wm/Cursor.h"

// Client points of the figure being placed, one array shared by the panes; g_ToolPane tells whose
// they are. OnToolMouse fills it, DrawUserDrawings repaints from it and CreateDrawingFromPoints
// turns it into a record.
POINT g_ToolPoints[3] = {};

namespace {

// Paired by index with kGoldenTexts, so both must keep the same order. DrawToolFigure also picks a
// level's colour by comparing with these exact float values.
constexpr float kGoldenRatios[] = { 0.382f, 0.618f, 0.191f, 0.808f, 0.5f };
constexpr const char* kGoldenTexts[] = { " 0.382", " 0.618", " 0.191", " 0.808", " 0.5" };

// The cycle tool takes two points as well but is left out, since OnToolMouse snaps it to bars and
// tests its width.
bool IsTwoPointTool(int t) {
    return (t >= TOOL_SEGMENT && t <= TOOL_RECTANGLE) || (t >= TOOL_GOLDEN && t <= TOOL_SPEED)
           || (t >= TOOL_ELLIPSE && t <= TOOL_GOLDEN_VERTICAL);
}
bool IsThreePointTool(int t) { return t == TOOL_PARALLEL || t == TOOL_CHANNEL; }
// Ids from the segment to the vertical line: the figures whose points can be grabbed one by one.
// Rise and fall marks and notes lie above the range and are taken as a whole.
bool IsLineTool(int t) { return t >= TOOL_SEGMENT && t < TOOL_RISE_MARK; }
bool SnapsToBars(int t) { return t == TOOL_CYCLE || t == TOOL_FIBONACCI; }

// The tool's pen, brush and XOR mode on a DC clipped to the plot, for the life of the scope.
// The brush is the null one: under XOR a brush of the background colour would leave the inside
// of an ellipse as it is on a dark background but invert it on a light one.
class CXorScope {
public:
    // Under R2_XORPEN a figure drawn twice with the same points restores the pixels beneath, which
    // is how the rubber band is erased without a repaint.
    CXorScope(CDC* pDC, const CRect& inner)
        : m_pDC(pDC), m_nSaved(pDC->SaveDC()), m_pen(PS_SOLID, 1, GetColor(134)) {
        pDC->IntersectClipRect(inner);
        pDC->SelectObject(&m_pen);
        pDC->SelectStockObject(NULL_BRUSH);
        pDC->SetROP2(R2_XORPEN);
    }
    // The destructor body runs before the members die, so RestoreDC takes m_pen off the DC before
    // the pen is deleted.
    ~CXorScope() { m_pDC->RestoreDC(m_nSaved); }
    CXorScope(const CXorScope&) = delete;
    CXorScope& operator=(const CXorScope&) = delete;

private:
    CDC* m_pDC;
    int m_nSaved;
    CPen m_pen;
};

void Line(CDC* pDC, int x1, int y1, int x2, int y2) {
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

// The part of the line p + t (q - p), t in [tMin, tMax], inside the rectangle (Liang-Barsky).
void ClippedLine(CDC* pDC, const CRect& r, POINT p, POINT q, double tMin, double tMax) {
    const double dx = q.x - p.x, dy = q.y - p.y;
    if (dx == 0 && dy == 0) return;
    // Each row is { a, b } for one side, and the inside is where t * a <= b. With left = 0, p.x =
    // -10 and dx = 20 the first row is { -20, -10 }: t = 0.5, the point where x reaches 0. The - 1
    // makes the last column and row the inner limit.
    const double edges[4][2] = { { -dx, p.x - (double)r.left }, { dx, (double)r.right - 1 - p.x },
                                 { -dy, p.y - (double)r.top }, { dy, (double)r.bottom - 1 - p.y } };
    for (const auto& e : edges) {
        // The line runs parallel to this side: it is either wholly outside it, or the side sets no
        // limit and must not be divided by.
        if (e[0] == 0) {
            if (e[1] < 0) return;
            continue;
        }
        const double t = e[1] / e[0];
        // A negative a means the line enters across this side and raises the start; a positive one
        // means it leaves and lowers the end.
        if (e[0] < 0) tMin = std::max(tMin, t);
        else tMax = std::min(tMax, t);
    }
    if (tMin > tMax) return;
    Line(pDC, (int)std::lround(p.x + tMin * dx), (int)std::lround(p.y + tMin * dy), (int)std::lround(p.x + tMax * dx),
         (int)std::lround(p.y + tMax * dy));
}

// Stands for no limit on t. As p and q differ, at least one pair of opposite sides puts real
// bounds in its place before any coordinate is computed.
constexpr double kEndless = 1e9;

void FullLine(CDC* pDC, const CRect& r, POINT p, POINT q) { ClippedLine(pDC, r, p, q, -kEndless, kEndless); }
void Ray(CDC* pDC, const CRect& r, POINT p, POINT q) { ClippedLine(pDC, r, p, q, 0, kEndless); }

void Outline(CDC* pDC, POINT a, POINT b) {
    DrawRectOutline(pDC, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
}

// Distance of (x, y) from the line through p and q measured vertically; vertical lines by x.
bool NearLine(int x, int y, POINT p, POINT q) {
    // Tested first because the slope below divides by q.x - p.x.
    if (p.x == q.x) return std::abs(x - p.x) < 2;
    const double yl = p.y + (double)(x - p.x) * (q.y - p.y) / (q.x - p.x);
    return std::fabs(y - yl) < 2;
}

// The box of the two points, grown by 2 pixels, bounds the hit; NearLine alone would also answer
// beyond the ends. For a vertical segment the box is already the whole test.
bool NearSegment(int x, int y, POINT p, POINT q) {
    if (x < std::min(p.x, q.x) - 2 || x > std::max(p.x, q.x) + 2 || y < std::min(p.y, q.y) - 2
        || y > std::max(p.y, q.y) + 2)
        return false;
    return p.x == q.x || NearLine(x, y, p, q);
}

// Beyond p only: not more than 2 pixels behind p in the direction of q.
bool NearRay(int x, int y, POINT p, POINT q) {
    // The signs turn the distance from p into a distance along the ray. With q left of p, sx is
    // -1, so x = p.x + 3 gives -3 and is refused, while p.x + 2 still passes.
    const int sx = q.x > p.x ? 1 : q.x < p.x ? -1 : 0;
    const int sy = q.y > p.y ? 1 : q.y < p.y ? -1 : 0;
    if (sx && (x - p.x) * sx < -2) return false;
    if (sy && (y - p.y) * sy < -2) return false;
    return NearLine(x, y, p, q);
}

// Carries the step p0 to p1 over to another point; that point and the result define the parallel
// line through it.
POINT Parallel(POINT p0, POINT p1, POINT through) { return POINT { through.x + p1.x - p0.x, through.y + p1.y - p0.y }; }

void RedrawPane(CChartPane* pPane, CBasePageView* pView) {
    if (!pView) return;
    pPane->Invalidate(pView);
    pView->RedrawObject(pPane);
}

// Tool 0 means nothing is being placed. The state left behind is 1 after tools that a single press
// finishes, notes included, and 0 after the others and after erasing.
void EndTool(CBasePageView* pView, int nState) {
    pView->m_nDrawTool = 0;
    pView->m_bToolBusy = nState;
}

}  // namespace

// ---- coordinates ----

int CChartPane::ScreenXToBar(int x, int y, int16_t* pOffset) const {
    UNUSED_ALWAYS(y);
    // Written as !(> 0) so that a NaN spacing is refused too, before it is used as a divisor.
    if (!(m_fSpacing > 0) || !m_pBars || m_nPointCount <= 0 || m_XPositions.empty()) return -1;
    const float x0 = m_XPositions[0];
    // With x0 = 4, spacing 8, first bar 100 and x = 30, 26 / 8 cuts to 3: bar 103, whose position
    // is 28, so the offset is 2. Beyond the loaded bars the end bar is taken and the offset
    // carries the remaining distance.
    const int bar = std::clamp((int)((x - x0) / m_fSpacing) + m_nFirstBar, 0, m_nPointCount - 1);
    if (pOffset) *pOffset = (int16_t)(x - (int)((bar - m_nFirstBar) * m_fSpacing + x0));
    return bar;
}

int CChartPane::ScreenToStored(POINT pt, DrawingPoint* pOut, const DrawingBytes& record) {
    // Turns a client point into time, value and offset. A result of 0 leaves *pOut untouched, so
    // callers must test it before storing the point.
    if (m_bDrawingsOn != 1) return 0;
    int16_t offset = 0;
    const int bar = ScreenXToBar(pt.x, pt.y, &offset);
    if (bar < 0) return 0;
    float fOffset = offset;
    // Ticks share their second: the point is kept against the first tick of its time.
    if (DYNAMIC_DOWNCAST(CQhTickPageView, m_pView)) {
        // StoredToScreen finds the first bar of a time, so every tick stepped back adds one
        // spacing to the offset. The third tick of a second at spacing 4 with offset 1 is stored
        // as 9 from the first tick.
        for (int i = bar - 1; i >= 0 && m_pBars[i].time == m_pBars[bar].time; --i) fOffset += m_fSpacing;
    }
    const float stored = RecordSpacing(record);
    // Offsets are held at the record's spacing and StoredToScreen scales them back: 6 pixels at
    // spacing 8 in a record of spacing 4 become 3, and 3 * 8 / 4 gives 6 again.
    if (stored > 0 && stored != m_fSpacing) fOffset = fOffset * stored / m_fSpacing;
    pOut->time = m_pBars[bar].time;
    // Clamped before the cast, because converting a float outside the int16_t range is undefined.
    pOut->offset = (int16_t)std::clamp<float>(fOffset, INT16_MIN, INT16_MAX);
    // A flipped pane reads its values from the top, as it draws them.
    pOut->value = YToValue(pt.y, m_nFlip ? TRUE : FALSE);
    return 1;
}

int CChartPane::StoredToScreen(POINT* pOut, const DrawingPoint& point, float storedSpacing) const {
    if (m_bDrawingsOn != 1 || !m_pBars || m_nPointCount <= 0 || m_XPositions.empty()) return 0;
    // A point outside the loaded time span has no position; callers then leave the drawing out but
    // keep its record.
    if (point.time < m_pBars[0].time || point.time > m_pBars[m_nPointCount - 1].time) return 0;
    int bar = 0;
    while (bar < m_nPointCount && m_pBars[bar].time != point.time) ++bar;
    // The time lies within the span but no bar has it, as may happen on another period. The point
    // is refused rather than moved to a neighbouring bar.
    if (bar == m_nPointCount) return 0;
    const float scale = storedSpacing > 0 ? m_fSpacing / storedSpacing : 1.0f;
    // The inverse of ScreenXToBar. The bar may be scrolled out of view, so x can lie far outside
    // the plot and drawing relies on the clipping.
    pOut->x = (int)((bar - m_nFirstBar) * m_fSpacing + point.offset * scale + m_XPositions[0]);
    pOut->y = ValueToYUnclamped(point.value, m_nFlip ? TRUE : FALSE);
    return 1;
}

void CChartPane::SnapToBar(POINT* pt) const {
    const int bar = ScreenXToBar(pt->x, pt->y, nullptr);
    if (bar < 0) return;
    // Keeps y and drops the pixel offset. When no bar is found the point stays as it was.
    pt->x = (int)((bar - m_nFirstBar) * m_fSpacing + m_XPositions[0]);
}

POINT CChartPane::ChannelMirror(const POINT* pts) {
    const POINT p0 = pts[0], p1 = pts[1], p2 = pts[2];
    // A level base line has no single x for a given y, so the third point is mirrored vertically
    // instead.
    if (p0.y == p1.y) return POINT { p2.x, 2 * p0.y - p2.y };
    // xl is where the base line crosses the height of p2, and the mirror point lies as far on its
    // other side. Base (0,0)-(10,10) with p2 (30,20) gives xl = 20 and the point (10,20).
    const double xl = (double)(p1.x - p0.x) * (p2.y - p0.y) / (double)(p1.y - p0.y) + p0.x;
    return POINT { (int)std::trunc(2 * xl - p2.x), p2.y };
}

// ---- figures ----

void CChartPane::DrawToolFigure(CDC* pDC, const POINT* pts, int nTool, int nState) {
    // Serves both the rubber band and the stored drawings, with the caller's pen, raster mode and
    // clipping. nState tells how many points count: 2 means the first two, 3 and more the third as
    // well; stored drawings pass 10.
    const CRect& r = m_rcInner;
    const POINT p0 = pts[0], p1 = pts[1];
    const int n = ToolPointCount(nTool);
    // Figures of two or more points need the second one; single-point figures are drawn in any
    // state.
    if (n >= 2 && nState < 2) return;
    auto vertical = [&](int x, int top, int bottom) { Line(pDC, x, top, x, bottom); };
    switch (nTool) {
    case TOOL_SEGMENT:
        Line(pDC, p0.x, p0.y, p1.x, p1.y);
        break;
    case TOOL_LINE:
        FullLine(pDC, r, p0, p1);
        break;
    case TOOL_RAY:
        Ray(pDC, r, p0, p1);
        break;
    case TOOL_RECTANGLE:
        Outline(pDC, p0, p1);
        break;
    case TOOL_PARALLEL:
    case TOOL_CHANNEL:
        FullLine(pDC, r, p0, p1);
        if (nState >= 3) {
            FullLine(pDC, r, pts[2], Parallel(p0, p1, pts[2]));
            if (nTool == TOOL_CHANNEL) {
                const POINT m = ChannelMirror(pts);
                FullLine(pDC, r, m, Parallel(p0, p1, m));
            }
        }
        break;
    case TOOL_GOLDEN:
    case TOOL_GOLDEN_VERTICAL: {
        const bool across = nTool == TOOL_GOLDEN;
        // Levels are measured from the smaller coordinate whichever way the drag went. Points at y
        // 300 and 100 give a = 100 and d = 200, so 0.382 lies at 176 and 0.618 at 223.
        const int a = across ? std::min(p0.y, p1.y) : std::min(p0.x, p1.x);
        const int d = across ? std::abs(p1.y - p0.y) : std::abs(p1.x - p0.x);
        auto level = [&](int at, int colour) {
            CPen pen(PS_SOLID, 1, GetColor(colour));
            CSelected<CPen> keep(pDC, &pen);
            if (across) Line(pDC, r.left, at, r.right, at);
            else vertical(at, r.top, r.bottom);
        };
        level(across ? p0.y : p0.x, 134);
        level(across ? p1.y : p1.x, 134);
        // The exact float comparison holds because the ratios come from the same literals in
        // kGoldenRatios.
        for (float ratio : kGoldenRatios) level(a + (int)(ratio * d), ratio == 0.382f || ratio == 0.618f ? 135 : 136);
        break;
    }
    case TOOL_GANN:
    case TOOL_SPEED: {
        Outline(pDC, p0, p1);
        Ray(pDC, r, p0, p1);
        static constexpr double kGann[] = { 1.0 / 8, 1.0 / 4, 1.0 / 3, 1.0 / 2 };
        static constexpr double kSpeed[] = { 1.0 / 3, 2.0 / 3 };
        const bool gann = nTool == TOOL_GANN;
        const double* f = gann ? kGann : kSpeed;
        for (int i = 0; i < (gann ? 4 : 2); ++i) {
            // The fan rays pass through points at these fractions of the box's far vertical side;
            // the Gann fan adds those on the far horizontal side. In an 80 by 80 box 1/4 gives the
            // slopes 1/4 and 4.
            Ray(pDC, r, p0, POINT { p1.x, p0.y + (int)(f[i] * (p1.y - p0.y)) });
            if (gann) Ray(pDC, r, p0, POINT { p0.x + (int)(f[i] * (p1.x - p0.x)), p1.y });
        }
        break;
    }
    case TOOL_ELLIPSE:
        // GDI leaves out the right and bottom edge of the bounding box, hence the + 1. The min and
        // max allow a drag in any direction.
        pDC->Ellipse(std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x) + 1, std::max(p0.y, p1.y) + 1);
        break;
    case TOOL_GOLDEN_CIRCLES: {
        const double radius = std::hypot(p1.x - p0.x, p1.y - p0.y);
        for (double f : { 1.0, 0.382, 0.618 }) {
            const int rr = (int)(radius * f);
            // Near the centre the scaled radius cuts to 0, and such a circle is skipped.
            if (rr > 0) pDC->Ellipse(p0.x - rr, p0.y - rr, p0.x + rr + 1, p0.y + rr + 1);
        }
        // LineTo leaves out its end point, so this marks the centre with a single pixel.
        Line(pDC, p0.x, p0.y, p0.x + 1, p0.y);
        break;
    }
    case TOOL_CYCLE: {
        const int step = p1.x - p0.x;
        // Same width test as shown() in OnToolMouse, and the two must agree or the band is erased
        // when it was never drawn. The check for 0 keeps the loop below from standing still when
        // the spacing is 0.
        if (!(std::abs(step) >= m_fSpacing) || step == 0) break;
        // The lines before the plot's left edge (or after its right one, going left) are not
        // drawn: the first one on it may lie many steps from p0.
        int x = p0.x;
        // Rounds the skipped distance up to whole steps: left 100, x 10 and step 40 give (90 + 39)
        // / 40 = 3 steps, so x becomes 130.
        if (step > 0 && x < r.left) x += (r.left - x + step - 1) / step * step;
        // Here x must end strictly below the right edge: right 500, x 530 and step -40 give 70 /
        // 40 = 1 step, so x becomes 490. At x = 500 one step is taken as well.
        if (step < 0 && x >= r.right) x -= (x - r.right - step) / -step * -step;
        for (; x >= r.left && x < r.right; x += step) vertical(x, r.top + 2, r.bottom - 2);
        break;
    }
    case TOOL_FIBONACCI: {
        vertical(p0.x, r.top + 2, r.bottom - 2);
        // Without a positive spacing x would never reach the right edge and the loop would not
        // end.
        if (!(m_fSpacing > 0)) break;
        // Positions 1, 2, 4, 7, 12, 20 ...: the steps run 1, 1, 2, 3, 5, 8 bars.
        for (int pos = 0, step = 1, next = 1;;) {
            pos += step;
            const int x = p0.x + (int)(pos * m_fSpacing);
            if (x >= r.right) break;
            vertical(x, r.top + 2, r.bottom - 2);
            const int after = step + next;
            step = next;
            next = after;
        }
        break;
    }
    case TOOL_HORIZONTAL:
        Line(pDC, r.left, p0.y, r.right, p0.y);
        break;
    case TOOL_VERTICAL:
        vertical(p0.x, r.top, r.bottom);
        break;
    default:
        break;
    }
}

// ---- stored drawings ----

void CChartPane::DrawUserDrawings(CDC* pDC) {
    if (m_bDrawingsOn != 1 || !m_pView || !m_pBars || m_nPointCount <= 0 || g_DrawingsHidden) return;
    // A repaint wipes the rubber band, so it is put back here. Otherwise the next mouse move,
    // drawing the old band to erase it, would leave it on screen.
    const bool placing = m_pView->m_nDrawTool && m_pView->m_bToolBusy >= 2 && g_ToolPane == this;
    if (!placing && m_Drawings.empty()) return;
    CXorScope xorScope(pDC, m_rcInner);
    // Until the third point moves, only the base line is on screen.
    const int state = m_pView->m_bToolBusy;
    if (placing) DrawToolFigure(pDC, g_ToolPoints, m_pView->m_nDrawTool, state == 3 ? 2 : state);
    DrawDrawings(pDC);
}

namespace {

// The screen points of a record; false when one lies outside the loaded bars.
bool RecordToScreen(const CChartPane* pPane, const DrawingBytes& r, POINT* pts) {
    // A count of 0 marks a tool id without a figure; the record is then skipped by drawing, hit
    // test and selection alike.
    const int n = RecordTool(r) == TOOL_TEXT ? 1 : ToolPointCount(RecordTool(r));
    if (n <= 0) return false;
    for (int i = 0; i < n; ++i)
        if (!pPane->StoredToScreen(&pts[i], GetDrawingPoint(r, i), RecordSpacing(r))) return false;
    return true;
}

HICON MarkIcon(int nTool) {
    return ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nTool == TOOL_RISE_MARK ? 286 : 287));
}

}  // namespace

void CChartPane::DrawDrawings(CDC* pDC) {
    for (size_t k = 0; k < m_Drawings.size(); ++k) {
        // Not const: drawing a note writes its measured size back into the record.
        DrawingBytes& r = m_Drawings[k];
        const int tool = RecordTool(r);
        POINT pts[3] {};
        if (!RecordToScreen(this, r, pts)) continue;
        // Any state from 3 up gives the complete figure; a stored record has its full set of
        // points.
        DrawToolFigure(pDC, pts, tool, 10);
        if (tool == TOOL_GOLDEN) {
            const int nMode = pDC->SetBkMode(TRANSPARENT);
            const COLORREF crOld = pDC->SetTextColor(GetColor(21));
            CSelected<CFont> font(pDC, GetFont(21));
            const float a = GetDrawingPoint(r, 0).value, b = GetDrawingPoint(r, 1).value;
            char text[64];
            FormatDoubleText(a, (int16_t)m_nDecimals, text);
            pDC->TextOut(m_rcInner.left, pts[0].y - 12, text);
            FormatDoubleText(b, (int16_t)m_nDecimals, text);
            pDC->TextOut(m_rcInner.left, pts[1].y - 12, text);
            for (int i = 0; i < 5; ++i) {
                // Value and height are both taken from the first point towards the second, so each
                // text fits its place in either drag direction. With a = 10 and b = 20 the first
                // label reads 13.82, and - 12 lifts it above its level.
                FormatDoubleText(a + kGoldenRatios[i] * (b - a), (int16_t)m_nDecimals, text);
                const CString label = CString(text) + kGoldenTexts[i];
                pDC->TextOut(m_rcInner.left, pts[0].y + (int)(kGoldenRatios[i] * (pts[1].y - pts[0].y)) - 12, label);
            }
            pDC->SetTextColor(crOld);
            pDC->SetBkMode(nMode);
        } else if (tool == TOOL_RISE_MARK || tool == TOOL_FALL_MARK) {
            if (HICON hIcon = MarkIcon(tool)) pDC->DrawIcon(pts[0].x - 4, pts[0].y, hIcon);
        } else if (tool == TOOL_TEXT) {
            CFont font;
            font.CreateFont(RecordField<int32_t>(r, NOTE_HEIGHT), 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0,
                            0, 0, "宋体");
            CSelected<CFont> keep(pDC, &font);
            const int nMode = pDC->SetBkMode(TRANSPARENT);
            const COLORREF crOld = pDC->SetTextColor((COLORREF)RecordField<int32_t>(r, NOTE_COLOUR));
            const char* text = NoteText(r);
            pDC->TextOut(pts[0].x, pts[0].y, text, (int)std::strlen(text));
            // The size depends on the font and the DC, so it is measured at each drawing and kept
            // in the record. DrawSelectionMarks just below and HitTestDrawing later use it as the
            // note's box.
            const CSize size = pDC->GetTextExtent(text, (int)std::strlen(text));
            SetRecordField<int32_t>(r, NOTE_WIDTH, size.cx);
            SetRecordField<int32_t>(r, NOTE_TEXT_HEIGHT, size.cy);
            pDC->SetTextColor(crOld);
            pDC->SetBkMode(nMode);
        }
        if ((int)k == m_nSelectedDrawing) DrawSelectionMarks(pDC, r, pts);
    }
}

void CChartPane::DrawSelectionMarks(CDC* pDC, const DrawingBytes& r, const POINT* pts) {
    // XORed over a pixel of colour 1 this pen gives colour 17, and over colour 17 it gives colour
    // 1. The mask keeps only the three colour bytes.
    CPen pen(PS_SOLID, 1, (GetColor(17) ^ GetColor(1)) & 0xFFFFFF);
    CSelected<CPen> keep(pDC, &pen);
    const int nRop = pDC->SetROP2(R2_XORPEN);
    const int tool = RecordTool(r);
    const int x = pts[0].x, y = pts[0].y;
    if (tool == TOOL_RISE_MARK || tool == TOOL_FALL_MARK) {
        DrawRectOutline(pDC, x - 5, y - 1, x + 5, y + 13);
    } else if (tool == TOOL_TEXT) {
        DrawRectOutline(pDC, x - 1, y - 1, x - 1 + RecordField<int32_t>(r, NOTE_WIDTH),
                        y - 1 + RecordField<int32_t>(r, NOTE_TEXT_HEIGHT));
    } else {
        if (tool == TOOL_ELLIPSE) {
            // The two points may be opposite corners in any order, so the frame is normalized
            // before it is drawn.
            CRect frame(pts[0], pts[1]);
            frame.NormalizeRect();
            pDC->DrawFocusRect(frame);
        }
        // Five vertical strokes make a handle 5 pixels wide and 4 high on each point, as LineTo
        // leaves out the last row.
        for (int k = 0; k < ToolPointCount(tool); ++k)
            for (int i = 0; i < 5; ++i) Line(pDC, pts[k].x - 2 + i, pts[k].y - 2, pts[k].x - 2 + i, pts[k].y + 2);
    }
    pDC->SetROP2(nRop);
}

// ---- placing a figure ----

int CChartPane::OnToolMouse(int x, int y, CBasePageView* pView, UINT nEvent) {
    if (!pView || !m_rcInner.PtInRect(CPoint(x, y)) || !m_pBars || m_nPointCount <= 0) return 0;
    const int tool = pView->m_nDrawTool;
    // Placing runs through these states: 0 idle, 1 first point down, 2 second point dragged, 3
    // base line released and waiting for the third point, 4 third point shown. The state lives in
    // the view, so it outlasts the single event.
    int& state = pView->m_bToolBusy;
    // Bit 0x0400 marks a move, whose low bits are the MK_ button flags. Without it bit 0x02 means
    // a release, and anything else counts as a press.
    const bool move = (nEvent & 0x0400) != 0;
    const bool release = !move && (nEvent & 0x02);
    const bool press = !move && !release;
    POINT pt { x, y };

    if (tool == TOOL_ERASE_ALL) {
        if (!press) return 0;
        m_Drawings.clear();
        // The selection is an index into the list just emptied.
        m_nSelectedDrawing = -1;
        EndTool(pView, 0);
        RedrawPane(this, pView);
        return 1;
    }

    if (tool == TOOL_TEXT) {
        if (!press || state > 1) return 1;
        // The tool ends before the dialog runs its own message loop, so cancelling or leaving the
        // text empty ends it too.
        EndTool(pView, 1);
        CDrawTextNoteDlg dlg("", pView);
        if (dlg.DoModal() != IDOK || dlg.m_strText.IsEmpty()) return 1;
        // ScreenToStored scales the offset to a record's spacing, but the note does not exist yet.
        // This stand-by record carries the present spacing, so the offset stays in present pixels.
        DrawingBytes probe = AllocDrawingRecord(TOOL_TEXT, 1);
        SetRecordField<float>(probe, 4, m_fSpacing);
        DrawingPoint stored;
        if (!ScreenToStored(pt, &stored, probe)) return 1;
        m_Drawings.push_back(MakeTextNote(stored, m_fSpacing, dlg.m_nFontHeight, dlg.m_crText, dlg.m_strText));
        RedrawPane(this, pView);
        return 1;
    }

    CClientDC dc(pView);
    pView->OnPrepareDC(&dc, nullptr);
    CXorScope xorScope(&dc, m_rcInner);

    if (IsTwoPointTool(tool) || IsThreePointTool(tool) || tool == TOOL_CYCLE) {
        const bool cycle = tool == TOOL_CYCLE;
        // Tells whether a band is on screen for the current points. Every erasing draw must match
        // an earlier draw, because under XOR an unmatched one paints the figure instead.
        auto shown = [&](int s) {
            return s >= 2 && (!cycle || std::abs(g_ToolPoints[1].x - g_ToolPoints[0].x) >= m_fSpacing);
        };
        if (cycle) SnapToBar(&pt);
        if (state >= 3) {  // the third point follows every event; a press puts it down
            if (release) return 1;
            // Only state 4 has drawn a figure with a third point, so only then is one drawn again
            // with the old point before it changes.
            if (state == 4) DrawToolFigure(&dc, g_ToolPoints, tool, 4);
            g_ToolPoints[2] = pt;
            if (move) {
                state = 4;
                DrawToolFigure(&dc, g_ToolPoints, tool, 4);
                return 1;
            }
            // The record is made before EndTool, which clears the tool id that
            // CreateDrawingFromPoints reads.
            CreateDrawingFromPoints(pView);
            EndTool(pView, 0);
            return 1;
        }
        if (press) {
            // Both points start equal, so the second one is defined before the first move.
            g_ToolPoints[0] = g_ToolPoints[1] = pt;
            state = 1;
            return 1;
        }
        if (move) {
            if (!(nEvent & MK_LBUTTON) || state < 1) return 0;
            // The order matters: erase with the old second point, store the new one, then draw. A
            // cycle narrower than one bar has no band, so both draws are skipped for it.
            if (shown(state)) DrawToolFigure(&dc, g_ToolPoints, tool, 2);
            g_ToolPoints[1] = pt;
            if (!cycle || shown(2)) state = 2;
            if (shown(state)) DrawToolFigure(&dc, g_ToolPoints, tool, 2);
            return 1;
        }
        // A cycle drag shorter than one bar never showed its figure; it ends the tool all the same.
        if (state != 2 && !(cycle && state == 1)) return 1;
        // The release fixes only the base line; the third point follows the mouse from here and a
        // later press puts it down.
        if (IsThreePointTool(tool)) {
            state = 3;
            return 1;
        }
        if (shown(state)) {
            DrawToolFigure(&dc, g_ToolPoints, tool, 2);
            CreateDrawingFromPoints(pView);
        }
        // With its bit set the tool stays chosen and the next press starts a new figure. A cycle
        // always ends the tool.
        if (!cycle && ((uint32_t)g_ToolDrawing & ToolContinuousBit(tool))) state = 0;
        else EndTool(pView, 0);
        return 1;
    }

    if (!press || state > 1) return tool == TOOL_POLYLINE ? 0 : 1;
    switch (tool) {
    case TOOL_FIBONACCI:
    case TOOL_HORIZONTAL:
    case TOOL_VERTICAL:
    case TOOL_RISE_MARK:
    case TOOL_FALL_MARK:
        if (tool == TOOL_FIBONACCI) SnapToBar(&pt);
        g_ToolPoints[0] = pt;
        CreateDrawingFromPoints(pView);
        // Among the single-press figures only the rise and fall marks can stay active; the others
        // end after one.
        if ((tool == TOOL_RISE_MARK || tool == TOOL_FALL_MARK) && ((uint32_t)g_ToolDrawing & ToolContinuousBit(tool)))
            state = 0;
        else EndTool(pView, 1);
        return 1;
    default:
        return 0;
    }
}

void CChartPane::CreateDrawingFromPoints(CBasePageView* pView) {
    const int tool = pView->m_nDrawTool;
    const int n = ToolPointCount(tool);
    if (n <= 0) return;
    DrawingBytes r = AllocDrawingRecord(tool, n);
    // Set before the loop because ScreenToStored reads the spacing from r; as it equals the
    // present one, the offsets are not scaled.
    SetRecordField<float>(r, 4, m_fSpacing);
    for (int i = 0; i < n; ++i) {
        DrawingPoint stored;
        // One point that cannot be stored drops the whole figure, so no partly filled record
        // enters the list.
        if (!ScreenToStored(g_ToolPoints[i], &stored, r)) return;
        // A cycle's points belong to bars, so any leftover pixel offset is dropped.
        if (tool == TOOL_CYCLE) stored.offset = 0;
        SetDrawingPoint(r, i, stored);
    }
    m_Drawings.push_back(std::move(r));
    RedrawPane(this, pView);
}

// ---- selecting, moving, deleting ----

int CChartPane::HitTestDrawing(int x, int y, int* pPoint) {
    // Returns the index of the drawing hit or -1. *pPoint becomes a point number when a handle of
    // the selected drawing is hit, DRAWING_WHOLE for a hit on a figure, and -1 otherwise.
    if (pPoint) *pPoint = -1;
    if (!m_rcInner.PtInRect(CPoint(x, y)) || !m_pBars || m_nPointCount <= 0) return -1;
    // The handles of the selected drawing come first, so they can be grabbed even where another
    // drawing crosses them.
    if (m_nSelectedDrawing >= 0 && m_nSelectedDrawing < (int)m_Drawings.size() && IsLineTool(m_nSelectedTool)) {
        for (int i = 0; i < ToolPointCount(m_nSelectedTool); ++i) {
            if (std::abs(x - m_SelectedPoints[i].x) < 2 && std::abs(y - m_SelectedPoints[i].y) < 2) {
                if (pPoint) *pPoint = i;
                return m_nSelectedDrawing;
            }
        }
    }
    // Where drawings overlap, the one earliest in the list is taken.
    for (int k = 0; k < (int)m_Drawings.size(); ++k) {
        const DrawingBytes& r = m_Drawings[(size_t)k];
        POINT p[3] {};
        if (!RecordToScreen(this, r, p)) continue;
        bool hit = false;
        switch (RecordTool(r)) {
        case TOOL_SEGMENT:
        case TOOL_RECTANGLE:
        case TOOL_ELLIPSE:
            // The test follows the straight line between the two points, so a rectangle or an
            // ellipse is picked on that diagonal.
            hit = NearSegment(x, y, p[0], p[1]);
            break;
        case TOOL_LINE:
            hit = NearLine(x, y, p[0], p[1]);
            break;
        case TOOL_HORIZONTAL:
            hit = std::abs(y - p[0].y) < 2;
            break;
        case TOOL_VERTICAL:
        case TOOL_FIBONACCI:
            hit = std::abs(x - p[0].x) < 2;
            break;
        case TOOL_RAY:
        case TOOL_GANN:
        case TOOL_SPEED:
            hit = NearRay(x, y, p[0], p[1]);
            break;
        case TOOL_PARALLEL:
        case TOOL_CHANNEL:
            hit = NearLine(x, y, p[0], p[1]) || NearLine(x, y, p[2], Parallel(p[0], p[1], p[2]));
            break;
        case TOOL_GOLDEN:
            hit = std::abs(y - p[0].y) < 2 || std::abs(y - p[1].y) < 2;
            break;
        case TOOL_GOLDEN_VERTICAL:
        case TOOL_CYCLE:
            hit = std::abs(x - p[0].x) < 2 || std::abs(x - p[1].x) < 2;
            break;
        case TOOL_GOLDEN_CIRCLES: {
            const double radius = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
            // Picked at the centre mark or within 2 pixels of the outer circle, the one through
            // the second point.
            hit = (std::abs(x - p[0].x) < 2 && std::abs(y - p[0].y) < 2)
                  || std::fabs(std::hypot(x - p[0].x, y - p[0].y) - radius) < 2;
            break;
        }
        case TOOL_RISE_MARK:
        case TOOL_FALL_MARK:
            // The box of the mark's icon, which DrawDrawings places 4 pixels left of the point and
            // level with its top.
            hit = x >= p[0].x - 4 && x <= p[0].x + 5 && y >= p[0].y && y <= p[0].y + 12;
            break;
        case TOOL_TEXT:
            // The width and height are those saved when the note was last drawn.
            hit = x >= p[0].x && x < p[0].x + RecordField<int32_t>(r, NOTE_WIDTH) && y >= p[0].y
                  && y < p[0].y + RecordField<int32_t>(r, NOTE_TEXT_HEIGHT);
            break;
        default:
            break;
        }
        if (hit) {
            if (pPoint) *pPoint = DRAWING_WHOLE;
            return k;
        }
    }
    return -1;
}

int CChartPane::SelectDrawing(int x, int y, int nIndex, int nPoint, CBasePageView* pView) {
    const int previous = m_nSelectedDrawing;
    // Cleared first, so an index of -1 or a drawing that cannot be shown removes the selection.
    // The result is 1 when the same drawing was selected before, 0 for a newly selected one and -1
    // for none.
    m_nSelectedDrawing = -1;
    int result = -1;
    if (nIndex >= 0 && nIndex < (int)m_Drawings.size()) {
        const DrawingBytes& r = m_Drawings[(size_t)nIndex];
        const int tool = RecordTool(r);
        const int n = tool == TOOL_TEXT ? 1 : ToolPointCount(tool);
        POINT pts[3] {};
        if ((nPoint == DRAWING_WHOLE || (nPoint >= 0 && nPoint < n)) && RecordToScreen(this, r, pts)) {
            POINT mouse { x, y };
            if (SnapsToBars(tool)) SnapToBar(&mouse);
            // Dragging works on these copies rather than on points recomputed from the record, so
            // rounding does not add up over many small moves.
            std::copy(pts, pts + 3, m_SelectedPoints);
            m_nSelectedDrawing = nIndex;
            m_nSelectedTool = tool;
            m_nSelectedPoint = nPoint;
            m_ptDrawingMouse = mouse;
            result = nIndex == previous ? 1 : 0;
        }
    }
    if (m_nSelectedDrawing != previous) RedrawPane(this, pView);
    return result;
}

void CChartPane::DragDrawing(int x, int y, CBasePageView* pView) {
    if (m_nSelectedDrawing < 0 || m_nSelectedDrawing >= (int)m_Drawings.size()) {
        m_nSelectedDrawing = -1;
        return;
    }
    POINT mouse { x, y };
    // Both ends of the move are snapped for these tools, so dx stays 0 until the mouse reaches
    // another bar.
    if (SnapsToBars(m_nSelectedTool)) SnapToBar(&mouse);
    const int dx = mouse.x - m_ptDrawingMouse.x, dy = mouse.y - m_ptDrawingMouse.y;
    if (!dx && !dy) return;
    const int n = m_nSelectedTool == TOOL_TEXT ? 1 : ToolPointCount(m_nSelectedTool);
    // A whole drawing moves with all its points, a grabbed handle moves only its own.
    const int first = m_nSelectedPoint == DRAWING_WHOLE ? 0 : m_nSelectedPoint;
    const int last = m_nSelectedPoint == DRAWING_WHOLE ? n - 1 : m_nSelectedPoint;
    if (first < 0 || last >= n || m_XPositions.empty()) return;
    // No point may pass left of the first bar.
    const float xBar0 = m_XPositions[0] - m_nFirstBar * m_fSpacing;
    // Each point is checked before any is moved, so a refused drag never bends the figure. The
    // stored mouse position stays too, and the next move is measured from the last accepted one.
    for (int i = first; i <= last; ++i)
        if (m_SelectedPoints[i].x + dx < xBar0) return;
    for (int i = first; i <= last; ++i) {
        m_SelectedPoints[i].x += dx;
        m_SelectedPoints[i].y += dy;
    }
    m_ptDrawingMouse = mouse;
    // The flag 2 lacks bit 0x200, so the moved points are stored and no text dialog opens.
    CommitDrawing(pView, 2);
}

void CChartPane::CommitDrawing(CBasePageView* pView, UINT nFlags) {
    if (m_nSelectedDrawing < 0 || m_nSelectedDrawing >= (int)m_Drawings.size()) return;
    DrawingBytes& r = m_Drawings[(size_t)m_nSelectedDrawing];
    const int tool = RecordTool(r);
    // Bit 0x200 asks for the text of a note to be edited; other drawings ignore it.
    if (nFlags & 0x200) {
        if (tool != TOOL_TEXT) return;
        CDrawTextNoteDlg dlg(NoteText(r), pView);
        dlg.m_nFontHeight = RecordField<int32_t>(r, NOTE_HEIGHT);
        dlg.m_crText = (COLORREF)RecordField<int32_t>(r, NOTE_COLOUR);
        if (dlg.DoModal() != IDOK || dlg.m_strText.IsEmpty()) return;
        // Looked up again because messages handled while the dialog was open may have changed the
        // list, which would leave r dangling.
        DrawingBytes& note = m_Drawings[(size_t)m_nSelectedDrawing];
        // The text sets the record's length, so a new record replaces the old one; the anchor
        // point and its spacing are carried over, which keeps the note in place.
        note = MakeTextNote(GetDrawingPoint(note, 0), RecordSpacing(note), dlg.m_nFontHeight, dlg.m_crText,
                            dlg.m_strText);
        RedrawPane(this, pView);
        return;
    }
    const int n = tool == TOOL_TEXT ? 1 : ToolPointCount(tool);
    for (int i = 0; i < n; ++i) {
        DrawingPoint stored;
        // A point that cannot be converted keeps its stored value.
        if (!ScreenToStored(m_SelectedPoints[i], &stored, r)) continue;
        if (tool == TOOL_CYCLE) stored.offset = 0;
        SetDrawingPoint(r, i, stored);
    }
    SetRecordField<float>(r, 4, m_fSpacing);
    RedrawPane(this, pView);
}

int CChartPane::DeleteSelectedDrawing(CBasePageView* pView) {
    if (m_nSelectedDrawing < 0 || m_nSelectedDrawing >= (int)m_Drawings.size()) return 0;
    m_Drawings.erase(m_Drawings.begin() + m_nSelectedDrawing);
    // Later drawings have moved down one index, so the old number would now select a different
    // one.
    m_nSelectedDrawing = -1;
    RedrawPane(this, pView);
    return 1;
}

/*
 * Lays out and draws the common ground of a chart pane: grid, axis labels, bars and line series.
 * RecalcLayout turns the inner rectangle, the point count and the row settings into pixel
 * positions, and hit testing and drawing read those arrays, so the layout has to be renewed
 * whenever one of its inputs changes. Points run left to right; row lines run from the bottom up,
 * so that values grow with the row index. The drawing methods leave early when the clip misses the
 * plot and put back the pens and fonts they select.
 */
#include "framework/DrawChartBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/ChartPrimitives.h"
#include "framework/ValueText.h"
#include "market/SysControl.h"
#include "platform/gdi/DC.h"

IMPLEMENT_DYNAMIC(CDrawChartBase, CDrawObj)

namespace {

// The registry font of the axis labels, selected while it lives.
class CLabelFont {
public:
    // The font stays selected until the destructor puts the old one back, so the object must end
    // before the device context does. When the registry has no font, the context is left as it
    // was.
    explicit CLabelFont(CDC* pDC) : m_pDC(pDC) {
        m_pFont = GetFont(20);
        if (m_pFont) m_pOld = pDC->SelectObject(m_pFont);
    }
    ~CLabelFont() {
        if (m_pOld) m_pDC->SelectObject(m_pOld);
    }
    CLabelFont(const CLabelFont&) = delete;
    CLabelFont& operator=(const CLabelFont&) = delete;
    // Null when there is no label font or no underlined form of it; the callers then draw with the
    // plain font.
    HFONT Underlined() const {
        CFont* p = m_pFont ? GetUnderlineFont((HFONT)*m_pFont) : nullptr;
        return p ? (HFONT)*p : nullptr;
    }

private:
    CDC* m_pDC;
    CFont* m_pFont { nullptr };
    CFont* m_pOld { nullptr };
};

// No clip means that everything is to be drawn. An area of no width or height meets no clip.
bool Meets(const RECT& a, const RECT* pClip) {
    if (!pClip) return true;
    CRect both;
    return both.IntersectRect(&a, pClip) != 0;
}

// Zero or less gives 1. The growth stops at 100000000, which keeps the product inside an int.
int Pow10(int n) {
    int p = 1;
    while (n-- > 0 && p < 1000000000 / 10) p *= 10;
    return p;
}

}  // namespace

CDrawChartBase::CDrawChartBase(const RECT& rect, const RECT& margins, BOOL bNoLayout)
    : CDrawObj(rect), m_rcMargins(margins) {
    m_wFlags |= DRAWOBJ_NO_RECT_HIT;
    // The inner rectangle has to be set before the layout, which reads it. With bNoLayout the
    // arrays wait for a later SetPointCount or MoveTo.
    SetInnerRect(rect);
    if (!bNoLayout) RecalcLayout();
}

CDrawChartBase::~CDrawChartBase() = default;

// Takes the margins off the outer rectangle: 0 to 400 with margins of 50 and 40 leaves 50 to 360.
// When the right or bottom edge comes out negative, that axis collapses to zero size.
void CDrawChartBase::SetInnerRect(const RECT& rect) {
    m_rcInner.left = rect.left + m_rcMargins.left;
    m_rcInner.right = rect.right - m_rcMargins.right;
    if (m_rcInner.right < 0) m_rcInner.left = m_rcInner.right = 0;
    m_rcInner.top = rect.top + m_rcMargins.top;
    m_rcInner.bottom = rect.bottom - m_rcMargins.bottom;
    if (m_rcInner.bottom < 0) m_rcInner.top = m_rcInner.bottom = 0;
}

// The position arrays hold absolute pixels, so a move without a new layout would leave grid and
// series at the old place.
int CDrawChartBase::MoveTo(const RECT* pRect, CBasePageView* pView) {
    const int moved = CDrawObj::MoveTo(pRect, pView);
    if (moved) {
        SetInnerRect(*pRect);
        RecalcLayout();
    }
    return moved;
}

void CDrawChartBase::SetPointCount(int n) {
    m_nPointCount = n;
    RecalcLayout();
}

// A linear reading of the range: with 100 to 200 over 200 pixels, a point 50 pixels above the
// bottom is 125. With bFromTop the distance counts from the upper edge, so values grow downwards.
// An empty range gives 0, and a y outside the plot is extrapolated, not clamped.
float CDrawChartBase::YToValue(int y, BOOL bFromTop) {
    if (m_fRangeMax <= m_fRangeMin) return 0;
    const int height = m_rcInner.bottom - m_rcInner.top;
    // A collapsed plot has one value left: its minimum.
    if (height == 0) return m_fRangeMin;
    const int d = bFromTop ? y - m_rcInner.top : m_rcInner.bottom - y;
    return (float)(m_fRangeMin + (double)(m_fRangeMax - m_fRangeMin) * d / height);
}

void CDrawChartBase::DrawCursorHLine(CDC* pDC, int y, char* pszValue, int nSize, BOOL bFromTop) {
    // The text is emptied first, so a cursor outside the plot or a range without height leaves an
    // empty string and not the last value. Either pDC or pszValue may be null, to get just the
    // text or just the line.
    if (pszValue && nSize > 0) pszValue[0] = '\0';
    if (y < m_rcInner.top || y >= m_rcInner.bottom) return;
    if (pDC) {
        pDC->MoveTo(m_rcInner.left, y);
        pDC->LineTo(m_rcInner.right, y);
    }
    if (!pszValue || nSize <= 0 || m_fRangeMax <= m_fRangeMin) return;
    const double value = YToValue(y, bFromTop);
    // A divisor of 0 means undivided. With divisor 100 and two decimals, 12345 is written as
    // 123.45.
    std::snprintf(pszValue, (size_t)nSize, "%.*f", std::clamp(m_nDecimals, 0, 20),
                  m_nValueDivisor ? value / m_nValueDivisor : value);
}

void CDrawChartBase::RecalcLayout() {
    // Without points nothing is rebuilt, and the arrays keep what an earlier layout put there.
    if (m_nPointCount <= 0) return;
    m_ColumnLines.clear();
    m_XPositions.assign((size_t)m_nPointCount, 0.0f);
    // One point stands alone at the left; more spread over the inner width.
    const double step = m_nPointCount > 1 ? (double)(m_rcInner.Width() - 2) / (m_nPointCount - 1) : 0.0;
    // The points start one pixel inside the left edge and, because the step is taken from the
    // width less 2, end one pixel inside the right. From 0 to 302 with four points the step is
    // 100, giving 1, 101, 201 and 301.
    double x = m_rcInner.left + 1;
    for (float& position : m_XPositions) {
        position = (float)x;
        if (position >= (float)m_rcInner.right) position = (float)(m_rcInner.right - 1);
        x += step;
    }

    // A line every 30 points; a chart of fewer points still has its two edges.
    m_nColumnLineCount = std::max(1, m_nPointCount / 30);
    // One entry more than the count, for the right edge. 95 points give a count of 3 and four
    // lines: the left edge, points 30 and 60, and the right edge. The index 30 * j stays below the
    // point count because j stays below the count.
    m_ColumnLines.assign((size_t)m_nColumnLineCount + 1, 0);
    m_ColumnLines[0] = m_rcInner.left;
    for (int j = 1; j < m_nColumnLineCount; ++j) m_ColumnLines[(size_t)j] = (int)m_XPositions[(size_t)(30 * j)];
    m_ColumnLines[(size_t)m_nColumnLineCount] = m_rcInner.right;

    const int height = m_rcInner.Height();
    // Either the number of rows is given and their height follows, or the height is given and the
    // number follows. A plot 205 high with rows of 50 gets 4 rows.
    if (m_nFixedRows > 0) {
        m_nRows = m_nFixedRows;
        m_nRowHeight = height / m_nRows;
    } else {
        m_nRows = m_nRowHeight > 0 ? height / m_nRowHeight : 0;
    }
    // This mode needs an even number of rows so that one line falls exactly in the middle: 5 rows
    // become 4. A single row becomes none, which ends the layout below.
    if (m_nGridMode == 2 && (m_nRows & 1)) {
        --m_nRows;
        if (m_nRows > 0 && m_nFixedRows) m_nRowHeight = height / m_nRows;
    }
    if (m_nRows <= 0) return;  // the old row lines stay
    m_RowLines.assign((size_t)m_nRows + 1, 0);
    m_RowLines[0] = m_rcInner.bottom;
    // The step is fractional so that the remainder is spread over the rows. For 205 pixels and 4
    // rows it is 51.25, and with the bottom at 205 the inner lines fall at 154, 103 and 51.
    const float rowStep = (float)height / (float)m_nRows;
    float y = (float)m_rcInner.bottom;
    for (int k = 1; k < m_nRows; ++k) {
        y -= rowStep;
        m_RowLines[(size_t)k] = (int)(y + 0.5f);
    }
    m_RowLines[(size_t)m_nRows] = m_rcInner.top;
}

int CDrawChartBase::HitTest(int x, int y, CBasePageView* pView, UINT nFlags) {
    UNUSED_ALWAYS(pView);
    // Answers the point's index plus one, since 0 means no hit. A point owns the pixels after its
    // left neighbour up to and including its own: with points at 1, 101 and 201, x = 50 and x =
    // 101 both answer 2, and x = 102 answers 3.
    if ((nFlags & 0xFF) == 0 || m_XPositions.empty()) return 0;
    const CPoint pt(x, y);
    CRect r = m_rcInner;
    for (size_t i = 0; i < m_XPositions.size(); ++i) {
        r.right = (int)(m_XPositions[i] + 1);
        if (r.PtInRect(pt)) return (int)i + 1;
        r.left = (int)m_XPositions[i];
    }
    return 0;
}

// Takes an index from 0, so an answer of HitTest has to be lowered by one first. Out of range
// gives -1.
int CDrawChartBase::GetPointX(int i) const {
    if (i < 0 || i >= (int)m_XPositions.size()) return -1;
    return (int)m_XPositions[(size_t)i];
}

int CDrawChartBase::GetGridX(int i) const {
    // An index equal to the line count is valid: it is the right edge.
    if (i < 0 || i > m_nColumnLineCount || i >= (int)m_ColumnLines.size()) return -1;
    return m_ColumnLines[(size_t)i];
}

// The two indices may come in either order and are pulled into range. The result reaches one pixel
// beyond each outer point but stays inside the plot; without positions it is the whole plot.
void CDrawChartBase::GetColumnRect(int a, int b, RECT* pRect) const {
    CRect r = m_rcInner;
    if (!m_XPositions.empty()) {
        const int last = (int)m_XPositions.size() - 1;
        const int low = std::clamp(std::min(a, b), 0, last), high = std::clamp(std::max(a, b), 0, last);
        r.left = std::max((int)(m_XPositions[(size_t)low] - 1), (int)m_rcInner.left);
        r.right = std::min((int)(m_XPositions[(size_t)high] + 1), (int)m_rcInner.right);
    }
    *pRect = r;
}

// Answers the range the rows really span and writes the value of one row. A step below 1 is raised
// to 1 and the range grows to match: 3 over 6 rows becomes step 1 and range 6, while 600 over 6
// rows stays 600 with step 100. Without rows pStep is not written, so the caller must have set it.
int CDrawChartBase::GetRowScale(int nRange, double* pStep) const {
    if (m_nRows <= 0) return nRange;
    *pStep = (double)nRange / m_nRows;
    if (*pStep < 1.0) {
        *pStep = 1.0;
        return (int)(m_nRows + 0.5);
    }
    return nRange;
}

int CDrawChartBase::MaxDeviation(const int* values, int nStart, int nEnd, int nBase, int nInitial) {
    // Done in 64 bits because the difference of two ints can overflow one; the answer is capped at
    // the largest int. Values 95 and 108 around 100 with an initial 5 give 8. nEnd is excluded.
    int64_t most = nInitial;
    for (int i = nStart; i < nEnd; ++i) most = std::max<int64_t>(most, std::llabs((int64_t)values[i] - nBase));
    return (int)std::min<int64_t>(most, INT32_MAX);
}

// Entries at or above CHART_NO_VALUE are gaps and count for neither end. pMin is read as well as
// written, so the caller must give it a starting value; initialMax does the same for the maximum.
float MaxOfFloatSeries(const float* values, int nStart, int nEnd, float initialMax, float* pMin) {
    float most = initialMax;
    for (int i = nStart; i < nEnd; ++i) {
        if (values[i] >= CHART_NO_VALUE) continue;
        most = std::max(most, values[i]);
        if (values[i] < *pMin) *pMin = values[i];
    }
    return most;
}

// As the float form, but without a gap mark. Each value becomes a float first, so integers above
// 16777216 may be rounded.
float MaxOfIntSeries(const int* values, int nStart, int nEnd, float initialMax, float* pMin) {
    float most = initialMax;
    for (int i = nStart; i < nEnd; ++i) {
        const float v = (float)values[i];
        most = std::max(most, v);
        if (v < *pMin) *pMin = v;
    }
    return most;
}

// ---- drawing ----

void CDrawChartBase::DrawRowLine(CDC* pDC, COLORREF colour, int y, bool bDotted, int nStep) {
    // The dotted form is given its colour, while the solid one uses the pen already in the device
    // context, so the caller has to select a pen of that colour first.
    if (bDotted) {
        PlotDottedHLine(pDC, colour, m_rcInner.left + 2, y, m_rcInner.right - 1, nStep);
    } else {
        pDC->MoveTo(m_rcInner.left, y);
        pDC->LineTo(m_rcInner.right, y);
    }
}

bool CDrawChartBase::InnerMeets(const RECT* pClip) const { return Meets(m_rcInner, pClip); }

int CDrawChartBase::PlotHeight(double fraction) const {
    // The limit is applied before the cast, since a double too large for an int has no defined
    // result. It lies one pixel beyond the plot height, so the callers still see an overshoot: at
    // height 200, a fraction of 0.25 gives 50 and 1000 gives 201. The comparison of h with itself
    // fails only for NaN, which becomes 0.
    const double h = m_rcInner.Height() * fraction + 0.5, limit = std::abs(m_rcInner.Height()) + 1.0;
    return h == h ? (int)std::clamp(h, -limit, limit) : 0;
}

int CDrawChartBase::ValueY(double value, double base, double top) const {
    const int y = m_rcInner.bottom - PlotHeight((value - base) / (top - base));
    // Keeps the line's thickness inside the plot. The inner max holds the upper bound at or above
    // the lower one in a very flat plot, as std::clamp requires.
    return std::clamp(y, (int)m_rcInner.top + m_nLineWidth, std::max((int)m_rcInner.top + m_nLineWidth,
                                                                      (int)m_rcInner.bottom - m_nLineWidth));
}

bool CDrawChartBase::BarTouches(int i, int nWidth, const RECT* pClip) const {
    if (!pClip) return true;
    // Counts the full pen width on both sides although a pen covers about half of it on each, so a
    // bar at the edge of the clip is drawn rather than missed. The index must be valid.
    const int x = (int)m_XPositions[(size_t)i];
    return x + nWidth >= pClip->left && x - nWidth < pClip->right;
}

void CDrawChartBase::DrawVerticalGrid(CDC* pDC) {
    const COLORREF colour = GetColor(38);
    CPen pen(PS_SOLID, m_nLineWidth, colour);
    CPen* pOld = pDC->SelectObject(&pen);
    for (size_t j = 0; j < m_ColumnLines.size(); ++j) {
        const int x = m_ColumnLines[j];
        // Even lines are solid and odd ones dotted, so with a line every 30 points the one at 30
        // is dotted and the one at 60 solid. LineTo leaves out its end point, hence the extra
        // pixel at the bottom.
        if (j % 2 == 0) {
            pDC->MoveTo(x, m_rcInner.top);
            pDC->LineTo(x, m_rcInner.bottom + 1);
        } else {
            PlotDottedVLine(pDC, colour, x, m_rcInner.top, m_rcInner.bottom);
        }
    }
    pDC->SelectObject(pOld);
}

// With the pane's top at 5, a label 14 high on a line at 10 would start at 3 and is moved to 5. In
// a pane lower than the text, the top edge wins.
int CDrawChartBase::LabelTop(int y, int nHeight) const {
    // Centred on its line, but inside the pane: the end labels of stacked panes would overlap.
    const int top = y - nHeight / 2;
    return std::max<int>(m_rcPosition.top, std::min<int>(top, m_rcPosition.bottom - nHeight));
}

// Both plot edges must be at least the keep-out distance away. At 0, lines on the edges themselves
// pass too.
bool CDrawChartBase::LabelClear(int y) const {
    return y - m_rcInner.top >= m_nLabelKeepOut && m_rcInner.bottom - y >= m_nLabelKeepOut;
}

void CDrawChartBase::LeftLabel(CDC* pDC, const char* text, int y) {
    if (!LabelClear(y)) return;
    const CSize size = pDC->GetTextExtent(text, (int)std::strlen(text));
    // The text ends two pixels left of the plot; one wider than the margin runs out of the
    // rectangle instead of being cut. Font, colour and background mode are the caller's.
    const int top = LabelTop(y, size.cy);
    CRect r(m_rcPosition.left, top, m_rcInner.left - 2, top + size.cy);
    pDC->DrawText(text, (int)std::strlen(text), r, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

void CDrawChartBase::DrawGrid(CDC* pDC, const RECT* pClip, int nBase, double step, int nDivisor, int nFractionDigits,
                              COLORREF crText, BOOL bSigned) {
    // The loops below read m_RowLines up to and including index m_nRows, so the array has to hold
    // one entry more than there are rows.
    if (!InnerMeets(pClip) || m_nRows <= 0 || m_nPointCount <= 0 || (int)m_RowLines.size() <= m_nRows) return;
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    {
        CPen pen(PS_SOLID, m_nLineWidth, GetColor(37));
        CPen* pOld = pDC->SelectObject(&pen);
        for (int k = 0; k <= m_nRows; ++k) {
            pDC->MoveTo(m_rcInner.left, m_RowLines[(size_t)k]);
            pDC->LineTo(m_rcInner.right, m_RowLines[(size_t)k]);
        }
        // A pen must be out of the device context before it is destroyed, which happens at the end
        // of this block.
        pDC->SelectObject(pOld);
    }
    DrawVerticalGrid(pDC);

    // The label strip is tested against the clip on its own. Whole-number labels also need a step
    // of at least 1, since a smaller one would repeat the same number on neighbouring lines.
    CRect area = m_rcPosition;
    area.right = m_rcInner.left;
    // A divisor of 0 has no labels to write.
    if (Meets(area, pClip) && step > 0 && nDivisor > 0 && (step >= 1 || nFractionDigits)) {
        CLabelFont font(pDC);
        const HFONT hUnderline = font.Underlined();
        const COLORREF crOld = pDC->SetTextColor(crText);
        // Only the inner lines are labelled, so the value starts one step above the base. It
        // advances in the loop header, which keeps it in step with the lines when a label is
        // skipped.
        double v = nBase + step;
        for (int k = 1; k < m_nRows; ++k, v += step) {
            const int t = (int)(v + 0.5);
            const int y = m_RowLines[(size_t)k];
            char text[48];
            if (!nFractionDigits) {
                if (t < 0) continue;
                std::snprintf(text, sizeof text, bSigned ? "%+d" : "%d", t / nDivisor);
                LeftLabel(pDC, text, y);
                continue;
            }
            if (t / nDivisor < 0) continue;
            const int digits = std::min(nFractionDigits, 9);
            const int p = Pow10(digits);
            const int rest = std::abs(t % nDivisor);
            // Scales the remainder to the wanted number of digits. With two digits, a remainder of
            // 5 from divisor 10 becomes 50, and 125 from divisor 1000 becomes 12.
            const int fraction = nDivisor < p ? rest * (p / nDivisor) : rest / (nDivisor / p);
            char part[24];
            std::snprintf(part, sizeof part, "%0*d", digits, fraction);
            CFont* pOld = hUnderline ? pDC->SelectObject(CFont::FromHandle(hUnderline)) : nullptr;
            const CSize fractionSize = pDC->GetTextExtent(part, (int)std::strlen(part));
            // The fraction is placed first because the whole part is set against its left side,
            // one pixel away. No decimal point is written: 1050 with divisor 100 shows as 10
            // followed by a 50, underlined when that font exists.
            const int fractionLeft = m_rcInner.left - 2 - fractionSize.cx;
            pDC->TextOut(fractionLeft, LabelTop(y, fractionSize.cy), part, (int)std::strlen(part));
            if (pOld) pDC->SelectObject(pOld);
            std::snprintf(text, sizeof text, bSigned ? "%+d" : "%d", t / nDivisor);
            const CSize wholeSize = pDC->GetTextExtent(text, (int)std::strlen(text));
            pDC->TextOut(fractionLeft - 1 - wholeSize.cx, LabelTop(y, wholeSize.cy), text, (int)std::strlen(text));
        }
        pDC->SetTextColor(crOld);
    }
    pDC->SetBkMode(nOldMode);
}

void CDrawChartBase::DrawAxisLabelsFloat(CDC* pDC, const RECT* pClip, float base, double step, int nDivisor,
                                         int nDecimals, int nFlags, int nRightDecimals, float rightBase,
                                         double rightStep) {
    if (!InnerMeets(pClip) || m_nRows <= 0 || m_nPointCount <= 0 || (int)m_RowLines.size() <= m_nRows) return;
    int first = 0, last = m_nRows;
    double value = base, rightValue = rightBase;
    auto skipFirst = [&] {
        first = 1;
        value += step;
        rightValue += rightStep;
    };
    // Without 0x40, the bit 0x08 keeps the bottom line and 0x10 the top one; with 0x40 the two
    // bits change places. An edge line whose bit is missing gets neither line nor label.
    if (!(nFlags & 0x40)) {
        if (!(nFlags & 0x08)) skipFirst();
        if (!(nFlags & 0x10)) last = m_nRows - 1;
    } else {
        if (!(nFlags & 0x08)) last = m_nRows - 1;
        if (!(nFlags & 0x10)) skipFirst();
    }

    const COLORREF grid = GetColor(37);
    {
        CPen pen(PS_SOLID, m_nLineWidth, grid);
        CPen* pOld = pDC->SelectObject(&pen);
        for (int k = first; k <= last; ++k) {
            DrawRowLine(pDC, grid, m_RowLines[(size_t)k], (nFlags & 0x02) != 0, 2);
        }
        pDC->SelectObject(pOld);
    }

    const bool rightAxis = nRightDecimals != -1;
    CRect leftArea = m_rcPosition, rightArea = m_rcPosition;
    leftArea.right = m_rcInner.left;
    rightArea.left = m_rcInner.right + 1;
    // The row lines are already drawn here; only the labels are left out when their strips lie
    // outside the clip or a step is zero.
    if (!(Meets(leftArea, pClip) || (rightAxis && Meets(rightArea, pClip)))) return;
    if (step == 0 || (rightAxis && rightStep == 0)) return;

    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CLabelFont font(pDC);
    const HFONT hSecond = (nFlags & 0x01) ? font.Underlined() : nullptr;
    const COLORREF crOld = pDC->SetTextColor(GetColor(80));
    // With divisor 0, a step of 0.005 and no decimals asked for, this gives 2 and the loop below
    // raises it to 3, because 0.005 * 100 is still under 1.
    if (nDecimals == 0 && std::fabs(step) < 1) nDecimals = 2;
    // Enough places for one row to show: neighbouring labels never read the same.
    const double shownStep = std::fabs(nDivisor ? step / nDivisor : step);
    while (nDecimals < 6 && shownStep > 0 && shownStep * std::pow(10.0, nDecimals) < 1 - 1e-9) ++nDecimals;
    const int decimals = std::clamp(nDecimals, 0, 20);
    const int rightDecimals = std::clamp(nRightDecimals, 0, 20);
    const COLORREF leftColour = rightAxis ? GetColor(49) : m_nLabelColourMode == 3 ? GetColor(67) : GetColor(80);
    for (int k = first; k <= last; ++k, value += step, rightValue += rightStep) {
        const int y = m_RowLines[(size_t)k];
        char text[64];
        FormatAxisLabel(nDivisor ? value / nDivisor : value, decimals, (nFlags & 0x04) != 0, text, sizeof text);
        const CSize size = pDC->GetTextExtent(text, (int)std::strlen(text));
        const int top = LabelTop(y, size.cy);
        CRect band(m_rcPosition.left, top - 1, m_rcInner.left, top + size.cy + 1);
        pDC->SetTextColor(leftColour);
        // The keep-out distance applies to this left label; the right one below is written without
        // that test.
        if (LabelClear(y)) DrawNumberText(pDC, text, -1, band, DT_RIGHT | DT_SINGLELINE | DT_VCENTER, hSecond);
        if (rightAxis) {
            // The right value is not divided by nDivisor. It reuses the text buffer and the height
            // measured for the left label, so both sit level on the line.
            FormatAxisLabel(rightValue, rightDecimals, (nFlags & 0x04) != 0, text, sizeof text);
            CRect right(m_rcInner.right + 1, top - 1, m_rcPosition.right, top + size.cy + 1);
            pDC->SetTextColor(GetColor(144));
            pDC->DrawText(text, (int)std::strlen(text), right, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
}

void CDrawChartBase::DrawAxisLabelsPercent(CDC* pDC, const RECT* pClip, int nBase, double step, int nDivisor,
                                           int nDecimals, COLORREF crAbove, COLORREF crMiddle, COLORREF crBelow,
                                           BOOL bSigned, BOOL bPercent) {
    if (!InnerMeets(pClip) || m_nRows <= 0 || m_nPointCount <= 0 || (int)m_RowLines.size() <= m_nRows) return;
    const int middle = (m_nRows + 1) / 2;
    {
        CPen pen(PS_SOLID, m_nLineWidth, GetColor(37));
        CPen* pOld = pDC->SelectObject(&pen);
        for (int k = 0; k <= m_nRows; ++k) {
            const int y = m_RowLines[(size_t)k];
            for (int d : { 0, -m_nLineWidth, m_nLineWidth }) {
                // The middle line is drawn three times, side by side, to stand out; the others
                // once.
                if (d && k != middle) continue;
                pDC->MoveTo(m_rcInner.left, y + d);
                pDC->LineTo(m_rcInner.right, y + d);
            }
        }
        pDC->SelectObject(pOld);
    }
    DrawVerticalGrid(pDC);

    CRect leftArea = m_rcPosition, rightArea = m_rcPosition;
    leftArea.right = m_rcInner.left;
    rightArea.left = m_rcInner.right;
    // The percentages divide by nBase and the labels by nDivisor, so both must be positive;
    // otherwise the grid stands alone.
    if (!(Meets(leftArea, pClip) || (bPercent && Meets(rightArea, pClip))) || nBase <= 0 || nDivisor <= 0) return;
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CLabelFont font(pDC);
    const COLORREF crOld = pDC->GetTextColor();
    // Starts half the rows below the base, so that with an even number of rows the middle line is
    // the base itself. Base 1000, step 10 and 4 rows give 980, 990, 1000, 1010 and 1020.
    double v = nBase - m_nRows * step * 0.5;
    for (int k = 0; k <= m_nRows; ++k, v += step) {
        const int y = m_RowLines[(size_t)k];
        pDC->SetTextColor(k < middle ? crBelow : k == middle ? crMiddle : crAbove);
        char text[64];
        if (nDecimals > 0)
            FormatAxisLabel(v / nDivisor, nDecimals, bSigned != 0, text, sizeof text);
        else
            std::snprintf(text, sizeof text, bSigned ? "%+d" : "%d", (int)(v + 0.5) / nDivisor);
        const size_t length = std::strlen(text);
        if (length >= 1 && length <= 15) LeftLabel(pDC, text, y);
        if (!bPercent) continue;
        // The distance from the base has no sign, the colour tells the side: both 980 and 1020
        // around 1000 read 2.00%. The middle line reads 0.00 without the percent sign.
        std::snprintf(text, sizeof text, k == middle ? "%.2f" : "%.2f%%", std::fabs((v - nBase) / nBase) * 100);
        const CSize size = pDC->GetTextExtent(text, (int)std::strlen(text));
        pDC->TextOut(m_rcInner.right + 2, LabelTop(y, size.cy), text, (int)std::strlen(text));
    }
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
}

void CDrawChartBase::DrawUpDownBars(CDC* pDC, const RECT* pClip, int nWidth, const int* values, const int* prices,
                                    int nTop, int nBase, int nCount) {
    // A zero range has no heights to draw.
    if (!values || !prices || !InnerMeets(pClip) || nTop == nBase) return;
    CPen rise(PS_SOLID, nWidth, GetColor(55)), fall(PS_SOLID, nWidth, GetColor(56));
    CPen* pOld = pDC->SelectObject(&rise);
    // The caller's count may be larger than the laid-out points; the smaller of the two bounds the
    // loop.
    const int count = std::min(nCount, (int)m_XPositions.size());
    const int bottom = m_rcInner.bottom - m_nLineWidth;
    for (int i = 0; i < count; ++i) {
        if (!BarTouches(i, nWidth, pClip) || values[i] == nBase) continue;
        if (i > 0 && prices[i] != prices[i - 1]) pDC->SelectObject(prices[i] > prices[i - 1] ? &rise : &fall);
        const int x = (int)m_XPositions[(size_t)i];
        // The values become doubles before the subtraction, which could overflow an int. In a plot
        // 200 high with a range of 0 to 400, a value of 100 stands 50 pixels tall.
        int y = m_rcInner.bottom - PlotHeight(((double)values[i] - nBase) / ((double)nTop - nBase));
        if (y <= m_rcInner.top) y = m_rcInner.top + m_nLineWidth;
        pDC->MoveTo(x, bottom);
        // The end lies at least one pixel above the start, so a value that rounds to no height, or
        // falls below the base, still leaves a mark.
        pDC->LineTo(x, std::min(bottom, y) - 1);
    }
    pDC->SelectObject(pOld);
}

void CDrawChartBase::DrawTwoColorBars(CDC* pDC, const RECT* pClip, int nWidth, COLORREF crPositive,
                                      COLORREF crNegative, const int* values, int nFullScale, int nBaseY, int nCount) {
    if (!values || !InnerMeets(pClip) || nFullScale == 0) return;
    CPen positive(PS_SOLID, nWidth, crPositive), negative(PS_SOLID, nWidth, crNegative);
    CPen* pOld = pDC->SelectObject(&positive);
    const int count = std::min(nCount, (int)m_XPositions.size());
    // The max keeps the bounds in order for std::clamp when the plot is lower than two line
    // widths.
    const int top = m_rcInner.top + m_nLineWidth, bottom = std::max(top, (int)m_rcInner.bottom - m_nLineWidth);
    for (int i = 0; i < count; ++i) {
        if (!BarTouches(i, nWidth, pClip) || values[i] == 0) continue;
        const int x = (int)m_XPositions[(size_t)i];
        // nFullScale stands for the whole plot height, measured from nBaseY and not from the
        // bottom: at height 200, 50 of 200 reaches 50 pixels up and -50 as far down.
        const int y = std::clamp(nBaseY - PlotHeight((double)values[i] / nFullScale), top, bottom);
        pDC->SelectObject(values[i] > 0 ? &positive : &negative);
        pDC->MoveTo(x, nBaseY);
        // LineTo stops short of its end point, so the end is set one pixel further in the bar's
        // direction.
        pDC->LineTo(x, values[i] > 0 ? y - 1 : y + 1);
    }
    pDC->SelectObject(pOld);
}

void CDrawChartBase::DrawLineSeries(CDC* pDC, const RECT* pClip, int nWidth, COLORREF crColour, const int* values,
                                    int nTop, int nBase, int nCount) {
    if (!values || !InnerMeets(pClip) || nTop == nBase) return;
    // A width of 0 or less asks for a dotted line, which plain GDI pens draw only at a width of
    // one.
    CPen pen(nWidth <= 0 ? PS_DOT : PS_SOLID, nWidth <= 0 ? 1 : nWidth, crColour);
    CPen* pOld = pDC->SelectObject(&pen);
    const int count = std::min(nCount, (int)m_XPositions.size());
    // Segments that cross either edge of the clip are drawn, so a partial repaint joins up.
    bool havePrevious = false, previousInside = false;
    CPoint previous;
    for (int i = 0; i < count; ++i) {
        const CPoint p((int)m_XPositions[(size_t)i], ValueY(values[i], nBase, nTop));
        const bool inside = !pClip || (p.x >= pClip->left && p.x < pClip->right);
        if (havePrevious && (inside || previousInside)) {
            pDC->MoveTo(previous);
            pDC->LineTo(p);
        }
        // LineTo leaves out the last pixel of a segment, so each point is set by itself. This also
        // makes a series of one point visible.
        if (inside) pDC->SetPixel(p, crColour);
        previous = p;
        previousInside = inside;
        havePrevious = true;
    }
    pDC->SelectObject(pOld);
}

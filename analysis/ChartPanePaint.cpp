// The painting of a chart pane: frame, title line, value axes, K-lines and the primitives the
// indicators draw with.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/ChartPane.h"
#include "analysis/DrawToolDialogs.h"
#include "analysis/GdiScope.h"
#include "analysis/KLineChart.h"
#include "analysis/TechObjFormer.h"
#include "formula/CompiledFormula.h"
#include "framework/ChartPrimitives.h"
#include "framework/ValueText.h"
#include "market/BarFiles.h"
#include "market/SysControl.h"
#include "platform/afx/App.h"
#include "platform/gdi/DC.h"
#include "platform/wm/Cursor.h"

namespace {

// Stands in for both the rise and the fall colour when DrawKLines is told to draw in blue, so the
// two directions then differ by hollow or filled body and no longer by colour.
constexpr COLORREF kPureBlue = RGB(0, 0, 255);
// Dot kinds of the formula draw styles.
constexpr int DRAW_CROSSDOT_KIND = 3, DRAW_CIRCLEDOT_KIND = 4, DRAW_POINTDOT_KIND = 5;

// std::lround's answer without the library call, which costs more than a point of a line: the
// whole part and the fraction are exact below 2^52; anything else goes to the library.
long RoundHalfAway(double d) {
    // Written as a negated comparison so that NaN, for which the comparison is false, goes to the
    // library together with the large values.
    if (!(std::fabs(d) < 0x1p52)) return std::lround(d);
    const long whole = (long)d;
    const double fraction = d - (double)whole;
    // The cast cuts toward zero, so the fraction carries the sign of d and the two comparisons
    // push away from zero. 2.5 gives 2 + 1 = 3, -2.5 gives -2 - 1 = -3, and 2.4 stays 2.
    return whole + (fraction >= 0.5) - (fraction <= -0.5);
}

// A line's value that has a place on the plot: not the missing value, nor one that is no number.
bool HasPlace(float v) { return v < CHART_NO_VALUE; }

// Bodies of the width drawn by Rectangle with a one-pixel pen: one under three device pixels
// wide is all pen, so the brush need not be selected for it.
bool PenPaintsBodies(CDC* pDC, int nBodyWidth) { return pDC->GetMapMode() == MM_TEXT && nBodyWidth <= 2; }

// A pen of the width, dotted one pixel wide below width 1.
int PenStyle(int nWidth) { return nWidth < 1 ? PS_DOT : PS_SOLID; }
// GDI draws the dotted style only with pens one pixel wide, so PenWidth answers 1 for the same
// widths for which PenStyle answers PS_DOT. The two have to be used as a pair.
int PenWidth(int nWidth) { return nWidth < 1 ? 1 : nWidth; }

// The pen and brush of a run of bars, selected only when a bar needs another one: a selection
// looks the object up in the GDI table each time. They go by handle, as the object they replace
// is not wanted back (a wrapper for it would be another look).
class PenAndBrush {
public:
    // Records the pen and brush but selects nothing: the caller must already have selected these
    // same objects. Otherwise the first bar that asks for one of them would be painted with
    // whatever the DC holds.
    PenAndBrush(CDC* pDC, CPen* pPen, CBrush* pBrush) : m_pDC(pDC), m_pPen(pPen), m_pBrush(pBrush) {}
    // A null argument leaves that object as it is. Nothing is put back at the end, so the caller
    // restores the old pen and brush itself, before its own GDI objects are destroyed.
    void operator()(CPen* pPen, CBrush* pBrush) {
        if (pPen && pPen != m_pPen) m_pDC->SelectObject((m_pPen = pPen)->m_hObject);
        if (pBrush && pBrush != m_pBrush) m_pDC->SelectObject((m_pBrush = pBrush)->m_hObject);
    }

private:
    CDC* m_pDC;
    // The two pointers mirror what the DC has selected. A direct SelectObject between two calls
    // makes them stale, and the next call may then wrongly skip its selection.
    CPen* m_pPen;
    CBrush* m_pBrush;
};


}  // namespace

// Gives the darker colour used for overlay K-lines. Pure red and pure green drop to 95; any other
// colour loses 128 of its blue, stopping at 0, so blue 255 becomes 127 while a colour without
// blue, such as yellow, comes back unchanged.
COLORREF DimColor(COLORREF colour) {
    if (colour == RGB(255, 0, 0)) return RGB(95, 0, 0);
    if (colour == RGB(0, 255, 0)) return RGB(0, 95, 0);
    const int blue = std::max(0, (int)GetBValue(colour) - 128);
    return RGB(GetRValue(colour), GetGValue(colour), blue);
}

// Paints from back to front: frame and titles, grid and axis labels, overlay K-lines, main
// K-lines, indicators, user drawings, marker icons, second scale. What comes later covers what
// came earlier, so moving a step changes what stays visible. The early returns in the axis part
// end the whole painting and leave just frame and titles.
void CChartPane::Draw(CDC* pDC, const RECT* pClip) {
    if (m_rcPosition.IsRectEmpty()) return;
    DrawFrame(pDC, pClip, 0);
    DrawTitles(pDC, pClip);
    // Bars that really exist from the first visible one on: with room for 100, 250 bars loaded and
    // the first at 200, n is 50. It is 0 when the first bar lies past the data, and the K-line
    // painters refuse a count below 1.
    const int n = std::max(0, std::min(m_nVisible, m_nPointCount - m_nFirstBar));

    // The open-interest range of a volume pane takes the ends of the left margin.
    m_nLabelKeepOut = 0;
    if (ShowsSecondScale()) {
        CSelected<CFont> font(pDC, GetFont(22));
        // Two text heights in the font DrawSecondScale writes with, one for each of its two
        // labels. The reset to 0 above keeps a pane without that scale from holding on to an
        // earlier value.
        m_nLabelKeepOut = 2 * pDC->GetTextExtent("0", 1).cy;
    }

    // The first indicator decides the axis.
    if (!m_Indicators.empty()) {
        CTechAnalysisObj* pFirst = m_Indicators.front().get();
        uint32_t flags = pFirst->m_nPaneStyle;
        if (flags == PANE_STYLE_NOTHING) return;
        // The flip is added to the local copy, so the indicator's own style stays as it was.
        if (m_nFlip) flags |= PANE_STYLE_FLIPPED;
        if (!(flags & PANE_STYLE_NO_SCALE)) {
            // Without a range or rows no value can be given a height, so the painting stops here,
            // K-lines and indicators included. A pane styled without a scale bypasses this test.
            if (RangeEmpty() || m_nRows <= 0) return;
            // The order of the cases matters: the intraday price axis wins over everything, then
            // the formula's own levels, then the rounded steps. The last two label just the left
            // margin, so a pane with an overlay falls through to the plain axis, which also takes
            // values for the right side.
            if (HasSessions() && m_bIntradayPrice) {
                DrawIntradayAxis(pDC, pClip, m_fRefPrice, ((double)m_fRangeMax - m_fRangeMin) / m_nRows, m_nDecimals,
                                 GetColor(16), GetColor(17), GetColor(18), 0, TRUE);
            } else if (m_nCustomAxis && !m_pOverlay) {
                DrawLevelAxis(pDC, pClip, flags);
            } else if (m_bAutoRows && !m_pOverlay) {
                DrawNiceAxis(pDC, pClip, flags);
            } else {
                // A count of -1 with zero minimum and step is what the label painter receives when
                // there is no overlay.
                int rightDecimals = -1;
                float rightMin = 0;
                double rightStep = 0;
                if (m_pOverlay) {
                    CTechObjFormer* f = AsFormula(m_pOverlay);
                    rightDecimals = f ? f->m_nDecimals : m_nDecimals;
                    rightMin = m_fOverlayMin;
                    // The overlay's range is cut into the same rows as the main one, so both
                    // margins share the grid lines: an overlay from 10 to 30 over 8 rows steps by
                    // 2.5.
                    rightStep = ((double)m_fOverlayMax - m_fOverlayMin) / m_nRows;
                }
                DrawAxisLabelsFloat(pDC, pClip, m_fRangeMin, m_dRowValue, m_nValueDivisor, m_nDecimals, (int)flags,
                                    rightDecimals, rightMin, rightStep);
                if (HasSessions() && m_pChart->m_nDaysLoaded) {
                    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
                    DrawTradingHourLines(pDC, pClip, GetColor(37));
                    pDC->SetBkMode(nOldMode);
                }
            }
        }
    }

    BYTE style = m_nStyleByIndicator;
    // The style chosen by command replaces the indicator's style only where that is a K-line style
    // other than the tower. A pane that shows no K-lines therefore does not gain any from the
    // command.
    if (m_nStyleByCommand && style != 0 && style != KLINE_TOWER) style = m_nStyleByCommand;

    // The overlay goes first so that the pane's own K-lines lie on top of it.
    if (m_pOverlay && (m_pOverlay->m_nOverlayKind == KLINE_CANDLES || m_pOverlay->m_nOverlayKind == KLINE_OHLC)) {
        CTechObjFormer* f = AsFormula(m_pOverlay);
        // The style byte carries the leg in the bits of KSTYLE_LEG_MASK and the overlay and blue
        // flags beside it; DrawKLines takes it apart again.
        BYTE s = (BYTE)((f ? f->m_nDefaultLeg : 0) | KSTYLE_OVERLAY);
        if (f && f->m_bExtraFlag) s |= KSTYLE_BLUE;
        if (m_pOverlay->m_nOverlayKind == KLINE_CANDLES) {
            DrawCandles(pDC, pClip, m_nFirstBar, n, s);
        } else {
            DrawOhlcBars(pDC, pClip, m_nFirstBar, n, s);
        }
    }

    if (style == KLINE_CANDLES || style == KLINE_OHLC) {
        if (m_pChart && m_pChart->m_nChartKind == 6) {
            // In a chart of this kind the pane's style decides merely that K-lines are drawn. Each
            // leg then picks candles or OHLC bars by its own kind, with candles for anything that
            // is not OHLC.
            for (CTechAnalysisObj* k : m_pSpreadK) {
                if (!k) continue;
                CTechObjFormer* f = AsFormula(k);
                BYTE s = f ? f->m_nDefaultLeg : 0;
                if (f && f->m_bExtraFlag) s |= KSTYLE_BLUE;
                if (k->m_nOverlayKind == KLINE_OHLC) {
                    DrawOhlcBars(pDC, pClip, m_nFirstBar, n, s);
                } else {
                    DrawCandles(pDC, pClip, m_nFirstBar, n, s);
                }
            }
        } else {
            if (style == KLINE_CANDLES) {
                DrawCandles(pDC, pClip, m_nFirstBar, n, 0);
            } else {
                DrawOhlcBars(pDC, pClip, m_nFirstBar, n, 0);
            }
            if (m_nPaneIndex == 0 && !(m_pChart && m_pChart->m_nChartKind == 2))
                DrawHighLowMarks(pDC, pClip, m_nFirstBar, n);
        }
    }

    for (const auto& p : m_Indicators) {
        // Set before the call so that code reached from the indicator's Draw can tell which
        // indicator is painting.
        m_pCurrent = p.get();
        p->Draw(pDC, this, pClip, m_nFirstBar, n);
    }
    DrawUserDrawings(pDC);
    if (m_nPaneIndex == 0) DrawMarkerIcons(pDC, m_nFirstBar, n);
    // DrawVolumeBars sets the two ends of this range while it paints, so the labels have to wait
    // until the indicators are done.
    if (ShowsSecondScale()) DrawSecondScale(pDC, pClip, m_fSecondMin, m_fSecondMax, GetColor(66));
}

bool CChartPane::ShowsSecondScale() const {
    // The same flag bit makes DrawVolumeBars work out the second range and draw its line; the
    // indicator with id 5001 must be present as well before labels are written for it.
    if (!(m_nChartFlags & 2)) return false;
    return std::any_of(m_Indicators.begin(), m_Indicators.end(), [](const auto& p) { return p->m_nId == 5001; });
}

// Works on day bars of an ordinary bar chart and returns early when there are neither ex-rights
// records nor marks. Ex-rights icons stand in a strip at the bottom of the plot, the others at its
// top.
void CChartPane::DrawMarkerIcons(CDC* pDC, int nFirst, int nCount) {
    CDrawKLineChart* pChart = m_pChart;
    if (!pChart || pChart->m_nChartKind != CHART_KIND_BARS || pChart->m_nPeriod != CHART_PERIOD_DAY) return;
    ChartStockData& data = pChart->m_StockData;
    if (data.exRights.records.empty() && data.marks.items.empty()) return;
    const std::vector<MarkerIcon> icons = CollectMarkerIcons(data, pChart->m_pBars, pChart->m_nBarCount, nFirst, nCount);
    if (icons.empty()) return;
    // LoadIcon hands out shared icons, which must not be destroyed, so there is no matching
    // clean-up. If one of the two fails to load, the other kind is still drawn.
    HICON hExRights = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(292));
    HICON hInfo = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(293));
    for (const MarkerIcon& icon : icons) {
        const int x = GetBarX(icon.bar);
        // GetBarX answers a negative x for a bar that has no place on the plot; the painters here
        // test for that before drawing.
        if (x < 0) continue;
        if (icon.strip == MARKER_STRIP_EXRIGHTS) {
            if (hExRights) pDC->DrawIcon(x - 3, m_rcInner.bottom - MARKER_STRIP_HEIGHT, hExRights);
        } else if (hInfo) {
            pDC->DrawIcon(x - 3, m_rcInner.top + 1, hInfo);
        }
    }
}

// Mode 1 draws the frame in colour 1, the colour the title line is filled with, and so wipes the
// frame away. Mode 0 uses colour 4 for the selected pane, and the remaining cases use colour 96.
void CChartPane::DrawFrame(CDC* pDC, const RECT* pClip, BYTE nMode) {
    UNUSED_ALWAYS(pClip);
    const bool active = m_pChart && m_pChart->m_pSelectedPane == this;
    COLORREF colour = GetColor(96);
    if (nMode == 1) {
        colour = GetColor(1);
    } else if (nMode == 0 && active) {
        colour = GetColor(4);
    }
    CPen pen(PS_SOLID, m_nLineWidth, colour);
    // Declared after the pen, so it leaves scope first and the pen is no longer selected when it
    // is deleted. The other uses of this class depend on the same order.
    CSelected<CPen> sel(pDC, &pen);
    // The top edge is left out for an unselected lower pane in mode 0. Modes 1 and 2 include it
    // whatever the pane, so that wiping reaches the edge a selected pane had.
    if (m_nPaneIndex == 0 || active || nMode == 1 || nMode == 2) {
        pDC->MoveTo(m_rcInner.left, m_rcPosition.top);
        pDC->LineTo(m_rcInner.right, m_rcPosition.top);
    }
    // The bottom edge lies at the bottom of the plot, while the two side lines run on to the
    // bottom of the whole pane, past the plot.
    pDC->MoveTo(m_rcInner.left, m_rcInner.bottom);
    pDC->LineTo(m_rcInner.right, m_rcInner.bottom);
    pDC->MoveTo(m_rcInner.left, m_rcPosition.top);
    pDC->LineTo(m_rcInner.left, m_rcPosition.bottom);
    pDC->MoveTo(m_rcInner.right, m_rcPosition.top);
    pDC->LineTo(m_rcInner.right, m_rcPosition.bottom);
}

void CChartPane::DrawTitles(CDC* pDC, const RECT* pClip) {
    UNUSED_ALWAYS(pClip);
    if (m_rcMargins.top == 0 || m_nPointCount <= 0 || m_rcTitle.IsRectEmpty()) return;
    pDC->FillSolidRect(&m_rcTitle, GetColor(1));
    const int nOldMode = pDC->SetBkMode(OPAQUE);
    CSelected<CFont> font(pDC, GetFont(22));
    CRect line = m_rcTitle;
    if (m_nTitleIcons) {
        // Room for the formula-type icons before the first title.
        line.left -= 8;
        // With one icon the title moves right by -8 + 12 + 2 = 6 pixels, with both by 18.
        if (m_nTitleIcons & 1) line.left += 12;
        if (m_nTitleIcons & 2) line.left += 12;
        line.left += 2;
    }
    const int lineHeight = m_rcTitle.Height() + 6;
    // The titles show the values of the bar under the cursor while the cursor is shown, and
    // otherwise those of the last loaded bar, which need not be on screen.
    const int bar = (m_pChart && m_pChart->m_bCursorShown && m_nCursorBar >= 0) ? m_nCursorBar : m_nPointCount - 1;
    int row = -1;
    for (const auto& p : m_Indicators) {
        CTechAnalysisObj* pObj = p.get();
        // An indicator without lines takes up no title row, so the rows below it move up.
        if (pObj->m_nLineCount <= 0) continue;
        if (m_bFormulaBound) {
            CTechObjFormer* f = AsFormula(pObj);
            if (f && (f->m_nFormulaType == 1 || f->m_nFormulaType == 2 || f->m_nFormulaType == 6)) continue;
        }
        CRect r = line;
        if (pObj == m_pOverlay) {
            // The overlay's title shares the row of the title before it, starting at the middle.
            // The max covers an overlay that comes first in the list, when row is still -1.
            r.OffsetRect(0, std::max(row, 0) * lineHeight);
            r.left = (r.left + r.right) / 2;
        } else {
            ++row;
            r.OffsetRect(0, row * lineHeight);
        }
        pObj->DrawTitle(pDC, &r, bar, m_nValueDivisor, m_nDecimals);
    }
    pDC->SetBkMode(nOldMode);
}

// Writes one axis value right-aligned in the left margin, ending two pixels before the plot. The
// axis painters pass the row's own y, and LabelTop turns it into a text position. A label whose
// place is not clear is dropped, while its grid line stays.
void CChartPane::MarginLabel(CDC* pDC, const char* text, int y, HFONT hUnderline) {
    if (!LabelClear(y)) return;
    const CSize size = pDC->GetTextExtent(text, (int)std::strlen(text));
    const int top = LabelTop(y, size.cy);
    CRect band(m_rcPosition.left, top - 1, m_rcInner.left - 2, top + size.cy + 1);
    DrawNumberText(pDC, text, -1, band, DT_RIGHT | DT_SINGLELINE | DT_VCENTER, hUnderline);
}

// Replaces the even division of the range by a rounded step, draws the grid lines at its multiples
// and then labels them. With a range of 0 to 100, 5 rows and no decimals the raw step 20 becomes
// 50; the multiple 0 is skipped for lying on the bottom and 100 for lying on the top, which leaves
// one line at 50.
void CChartPane::DrawNiceAxis(CDC* pDC, const RECT* pClip, uint32_t nFlags) {
    const double span = (double)m_fRangeMax - m_fRangeMin;
    if (!(span > 0) || m_rcInner.Height() <= 0) return;
    int decimals = std::clamp<int>(m_nDecimals, 0, 9);
    // A range this narrow would give several rows the same label if written without decimals.
    if (span <= 2.0 && decimals == 0) decimals = 2;
    int rows = m_nRows ? m_nRows : 2;
    double step = span / rows;
    const double scale = std::pow(10.0, decimals);
    // The step counted in units of the last shown decimal, cut to a whole number. With 2 decimals
    // a step of 0.015 gives 1, too small to round, so the step becomes one unit, 0.01.
    const long long q = (long long)(step * scale);
    bool rounded = false;
    if (rows > 1) {
        rounded = true;
        if (q < 2) {
            step = 1 / scale;
        } else {
            // Splits q into its leading digit and a power of ten: 250 gives e = 2, p = 100 and
            // lead = 2. As q is at least 2 here, the logarithm is positive and p is at least 1.
            const int e = (int)std::log10((double)q);
            long long p = (long long)std::pow(10.0, e);
            const long long lead = q / p;
            double m = (double)lead;
            if (lead <= 1) {
                m = 1;
            } else if (lead <= 3) {
                // 2 and 3 go to 2.5 when there are few rows and otherwise to 5, which widens the
                // step and thins out the lines. With q = 250, 2 decimals and 3 rows the step is
                // 2.5 * 100 / 100 = 2.5.
                m = rows <= 3 ? 2.5 : 5;
            } else if (lead <= 7) {
                m = 5;
            } else if (lead <= 9) {
                m = 1;
                // 8 and 9 round up to the next power of ten, so a raw step of 8 becomes 10.
                p *= 10;
            }
            const double s = m * p / scale;
            if (s != 0) step = s;
        }
        rows = (int)(span / step);
        if (rows == 0) rows = 2;
    }
    if (!(step > 0)) return;

    double start = m_fRangeMin;
    // For a positive minimum, adding a step before rounding down yields the first multiple above
    // it: minimum 12 with step 5 gives 17, then 15. For zero or below, the rounding lands on or
    // under the minimum, and the next test moves it up.
    if (m_fRangeMin > 0) start += step;
    if (rounded) start = std::floor(start / step) * step;
    // Drops a first line that is both under a third of a step from the minimum and within 12
    // pixels of the bottom. In an unflipped pane with minimum -7 and step 5, the start of -10 lies
    // below the plot and moves on to -5.
    if (start - m_fRangeMin < step / 3 && m_rcInner.bottom - ValueToYUnclamped((float)start, m_nFlip) < 12)
        start += step;

    const COLORREF grid = GetColor(37);
    std::vector<std::pair<double, int>> lines;
    {
        CPen pen(PS_SOLID, m_nLineWidth, grid);
        CSelected<CPen> sel(pDC, &pen);
        const int nOldMode = pDC->SetBkMode(TRANSPARENT);
        // A line per step inside the plot; the count is bounded by the plot's pixels.
        for (double v = start; v <= m_fRangeMax && (int)lines.size() <= m_rcInner.Height(); v += step) {
            const int y = ValueToYUnclamped((float)v, m_nFlip);
            // The unclamped y is needed here: a value outside the plot must be recognised and
            // dropped, not pulled onto the border.
            if (y <= m_rcInner.top || y >= m_rcInner.bottom) continue;
            // Value and y are kept together so that the labels written later stand exactly at the
            // lines drawn now.
            lines.emplace_back(v, y);
            DrawRowLine(pDC, grid, y, (nFlags & 0x02) != 0, 3);
        }
        pDC->SetBkMode(nOldMode);
    }

    CRect margin(m_rcPosition.left, m_rcPosition.top, m_rcInner.left, m_rcPosition.bottom);
    CRect both;
    // Comes after the grid on purpose: a clip that misses the left margin saves just the labels,
    // as the lines lie in the plot.
    if (pClip && !both.IntersectRect(&margin, pClip)) return;
    CSelected<CFont> font(pDC, GetFont(20));
    CFont* pUnder = (nFlags & 0x01) && GetFont(20) ? GetUnderlineFont((HFONT)*GetFont(20)) : nullptr;
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOld = pDC->SetTextColor(GetColor(80));
    for (const auto& [v, y] : lines) {
        char text[64];
        // A divisor of 0 means that the value is shown as it is. With a divisor of 10000, 250000
        // is labelled as 25.
        FormatAxisLabel(m_nValueDivisor ? v / m_nValueDivisor : v, decimals, (nFlags & 0x04) != 0, text, sizeof text);
        MarginLabel(pDC, text, y, pUnder ? (HFONT)*pUnder : nullptr);
    }
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
}

// Draws the fixed levels stored in the compiled formula, four at most, in place of computed steps.
// It needs a formula indicator and a range, and draws nothing without them.
void CChartPane::DrawLevelAxis(CDC* pDC, const RECT* pClip, uint32_t nFlags) {
    CTechObjFormer* f = AsFormula(m_pCurrent ? m_pCurrent : (m_Indicators.empty() ? nullptr : m_Indicators.front().get()));
    if (!f || !f->m_pFormula || RangeEmpty()) return;
    const double span = (double)m_fRangeMax - m_fRangeMin;
    int decimals = std::clamp<int>(m_nDecimals, 0, 9);
    if (span < 10 && decimals == 0) decimals = 2;
    const int count = std::min<int>(m_nCustomAxis, 4);
    const COLORREF grid = GetColor(37);
    CPen pen(PS_SOLID, m_nLineWidth, grid);
    CSelected<CPen> sel(pDC, &pen);
    CSelected<CFont> font(pDC, GetFont(20));
    CFont* pUnder = (nFlags & 0x01) && GetFont(20) ? GetUnderlineFont((HFONT)*GetFont(20)) : nullptr;
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOld = pDC->SetTextColor(GetColor(80));
    CRect margin(m_rcPosition.left, m_rcPosition.top, m_rcInner.left, m_rcPosition.bottom);
    CRect both;
    // Kept as a flag, unlike the return in DrawNiceAxis, because lines and labels are painted in
    // the same loop here.
    const bool labels = !pClip || both.IntersectRect(&margin, pClip);
    for (int i = 0; i < count; ++i) {
        float v;
        // The float is copied out by its byte offset, so the read does not depend on the field
        // being aligned.
        std::memcpy(&v, reinterpret_cast<const BYTE*>(f->m_pFormula) + offsetof(CompiledFormula, m_fAxisValues) +
                            i * sizeof(float), sizeof v);
        // Levels outside the range are skipped, and so are those in its lowest twentieth, where a
        // label would crowd the bottom: on a range of 0 to 100 a level of 4 is dropped and one of
        // 20 is drawn.
        if (v < m_fRangeMin || v > m_fRangeMax || v - m_fRangeMin < span * 0.05) continue;
        const int y = ValueToYUnclamped(v, m_nFlip);
        DrawRowLine(pDC, grid, y, (nFlags & 0x02) != 0, 3);
        if (!labels) continue;
        char text[64];
        FormatAxisLabel(m_nValueDivisor ? v / m_nValueDivisor : v, decimals, (nFlags & 0x04) != 0, text, sizeof text);
        MarginLabel(pDC, text, y, pUnder ? (HFONT)*pUnder : nullptr);
    }
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
}

void CChartPane::DrawIntradayAxis(CDC* pDC, const RECT* pClip, float ref, double rowValue, int nDecimals,
                                  COLORREF crAbove, COLORREF crAt, COLORREF crBelow, uint32_t nFlags, BOOL bLabels) {
    UNUSED_ALWAYS(nFlags);
    // Rows are counted by their lines, so m_RowLines must hold one entry more than m_nRows; the
    // loops below index it up to and including m_nRows.
    if (m_nRows <= 0 || m_nPointCount <= 0 || (int)m_RowLines.size() <= m_nRows) return;
    const COLORREF grid = GetColor(37);
    // The reference line sits in the middle, with as many rows above as below when the count is
    // even. For ref 100, 8 rows and a row value of 0.5 the labels run from 98 at row 0 over 100 at
    // row 4 to 102 at row 8.
    const int middle = (m_nRows + 1) / 2;
    {
        CPen pen(PS_SOLID, m_nLineWidth, grid);
        CSelected<CPen> sel(pDC, &pen);
        for (int i = 0; i <= m_nRows; ++i) {
            const int y = m_RowLines[(size_t)i];
            if (i == middle) {
                // The reference is set off from the dotted rows by two solid lines, one line width
                // to either side of its y.
                for (int dy : { -m_nLineWidth, m_nLineWidth }) {
                    pDC->MoveTo(m_rcInner.left, y + dy);
                    pDC->LineTo(m_rcInner.right, y + dy);
                }
            } else {
                PlotDottedHLine(pDC, grid, m_rcInner.left + 2, y, m_rcInner.right - 1, 2);
            }
        }
    }
    DrawTradingHourLines(pDC, pClip, grid);
    if (!bLabels) return;
    const int decimals = std::clamp(nDecimals, 0, 9);
    CSelected<CFont> font(pDC, GetFont(20));
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOld = pDC->GetTextColor();
    // In a flipped pane the last row gets no label.
    const int last = m_nFlip ? m_nRows - 1 : m_nRows;
    double value = ref - m_nRows * rowValue / 2;
    for (int i = 0; i <= last; ++i, value += rowValue) {
        const int y = m_RowLines[(size_t)i];
        // The colour follows the row's place relative to the middle and not the computed value, so
        // rounding in the running sum cannot give the middle row a wrong colour.
        pDC->SetTextColor(i < middle ? crBelow : i == middle ? crAt : crAbove);
        char text[64];
        FormatAxisLabel(value, decimals, false, text, sizeof text);
        MarginLabel(pDC, text, y, nullptr);
        // No percentage can be formed on a reference of 0. The price label is already written, and
        // the loop header still advances the value.
        if (ref == 0) continue;
        // One byte less is offered to the formatter so that the percent sign added next still
        // fits. With ref 100 a value of 98 gives -2.00%.
        FormatAxisLabel((value - ref) / ref * 100, 2, false, text, sizeof text - 1);
        std::strcat(text, "%");
        const CSize size = pDC->GetTextExtent(text, (int)std::strlen(text));
        const int top = LabelTop(y, size.cy);
        CRect band(m_rcInner.right + 2, top, m_rcPosition.right, top + size.cy);
        pDC->DrawText(text, -1, &band, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    }
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
}

// Marks the session boundaries inside the plot. With one day loaded the boundaries are solid and
// the extra times dotted; with several days just the start of a day is solid, its inner boundaries
// are dotted and the extra times are left out.
void CChartPane::DrawTradingHourLines(CDC* pDC, const RECT* pClip, COLORREF colour) {
    UNUSED_ALWAYS(pClip);
    if (!HasSessions() || m_pChart->GetBarsPerDay() <= 0) return;
    const TradingSessionRecord& session = *m_pChart->m_pSession;
    CPen pen(PS_SOLID, m_nLineWidth, colour);
    CSelected<CPen> sel(pDC, &pen);
    const int days = std::max<int>(1, m_pChart->m_nDaysLoaded);
    auto solid = [&](int bar) {
        const int x = GetBarX(bar);
        if (x < 0) return;
        pDC->MoveTo(x, m_rcInner.top + 1);
        pDC->LineTo(x, m_rcInner.bottom);
    };
    auto dotted = [&](int bar) {
        const int x = GetBarX(bar);
        if (x >= 0) PlotDottedVLine(pDC, colour, x, m_rcInner.top + 2, m_rcInner.bottom);
    };
    for (int day = 0; day < days; ++day) {
        // Session indexes count from the start of a day, so each day adds its whole length: with
        // 240 bars a day and the fixed first bar 0, the third day starts at 480.
        const int base = m_pChart->m_nFixedFirstBar + day * m_pChart->GetBarsPerDay();
        const int bounds = std::min<int>(session.impCount, 10);
        for (int k = 0; k < bounds; ++k) {
            // The first boundary of the first day is skipped, being the start of the chart itself.
            if (day == 0 && k == 0) continue;
            if (days > 1 && k != 0) {
                dotted(base + session.impIndexes[k]);
            } else {
                solid(base + session.impIndexes[k]);
            }
        }
        if (days == 1)
            for (int k = 0; k < std::min<int>(session.careCount, 7); ++k) dotted(base + session.careIndexes[k]);
    }
}

// ---- K-lines ----

void CChartPane::DrawKLines(CDC* pDC, const RECT* pClip, int nFirst, int nCount, BYTE nStyle, const BYTE* conditions,
                            bool bOhlc) {
    // Shared body of the four K-line painters. The bars asked for must all be loaded, and an
    // overlay needs a range of its own. Null conditions mean that every bar in the span is drawn.
    const bool overlay = (nStyle & KSTYLE_OVERLAY) != 0;
    if (!PlotMeets(pClip) || RangeEmpty() || nFirst < 0 || nCount < 1 || nFirst + nCount > m_nPointCount) return;
    if (m_pChart && m_pChart->m_nChartKind == 2) return;
    if (overlay && !(m_fOverlayMax > m_fOverlayMin)) return;
    COLORREF rise = GetColor(55), fall = GetColor(56);
    // Blue comes either from the style flag or, for the plain style 0, from the second icon bit of
    // the titles. An overlay is dimmed afterwards, so its blue ends as 127.
    if ((nStyle & KSTYLE_BLUE) || (nStyle == 0 && (m_nTitleIcons & 2))) rise = fall = kPureBlue;
    if (overlay) {
        rise = DimColor(rise);
        fall = DimColor(fall);
    }
    int divisor = 1;
    const BYTE leg = nStyle & KSTYLE_LEG_MASK;
    // The leg bits count just for the spread kind of chart; elsewhere leg 0 is read whatever the
    // style says. The call also delivers the divisor that turns stored prices into shown ones.
    const KLineBar* bars = BarsOfLeg(m_pChart && m_pChart->m_nChartKind == 6 ? leg : 0, &divisor);
    if (!bars) return;

    CPen risePen(PS_SOLID, 1, rise), fallPen(PS_SOLID, 1, fall);
    // The hollow brush is not empty but filled with colour 1, so a rising body hides the piece of
    // wick behind it. That is why the wick has to be drawn before the body.
    CBrush hollow(GetColor(1)), fallBrush(fall);
    CPen* pOldPen = pDC->SelectObject(&risePen);
    CBrush* pOldBrush = pDC->SelectObject(&hollow);
    // Told of the same pen and brush that were just selected, as its bookkeeping requires.
    PenAndBrush select(pDC, &risePen, &hollow);
    const bool penBodies = PenPaintsBodies(pDC, m_nBodyWidth);
    // A body one pixel wide stands in its wick's column in the wick's colour: copied over the
    // wick it adds no pixel.
    const bool wickHoldsBody = penBodies && m_nBodyWidth == 1 && pDC->GetROP2() == R2_COPYPEN;
    for (int b = nFirst; b < nFirst + nCount; ++b) {
        // Here b counts loaded bars, while i is the place on screen that indexes both the x
        // positions and the conditions. A span reaching outside the visible part is skipped bar by
        // bar.
        const int i = b - m_nFirstBar;
        if (i < 0 || i >= m_nVisible) continue;
        if (conditions && !conditions[i]) continue;
        const KLineBar& bar = bars[b];
        const int x = (int)m_XPositions[(size_t)i];
        // Rectangle leaves out its right and bottom edges: for x = 100 and width 5 it gets 98 and
        // 103 and paints columns 98 to 102, centred on the wick.
        const int left = x - m_nBodyWidth / 2, right = left + m_nBodyWidth;
        const int yOpen = ValueToY((float)bar.open, (int16_t)divisor, nStyle);
        const int yHigh = ValueToY((float)bar.high, (int16_t)divisor, nStyle);
        const int yLow = ValueToY((float)bar.low, (int16_t)divisor, nStyle);
        const int yClose = ValueToY((float)bar.close, (int16_t)divisor, nStyle);
        // A bar that closes where it opened counts as rising, here as in the volume painters.
        const bool falling = bar.close < bar.open;
        select(falling ? &fallPen : &risePen, nullptr);
        pDC->MoveTo(x, yHigh);
        // LineTo does not paint its end point, so going one further includes the low; a bar whose
        // high equals its low still shows one pixel.
        pDC->LineTo(x, yLow + 1);
        if (bOhlc) {
            pDC->MoveTo(left, yOpen);
            pDC->LineTo(x, yOpen);
            // The wick already fills column x, so the opening tick ends before it and the closing
            // tick starts after it.
            pDC->MoveTo(x + 1, yClose);
            pDC->LineTo(right, yClose);
        } else {
            const int top = std::min(yOpen, yClose), bottom = std::max(yOpen, yClose);
            if (wickHoldsBody && yHigh <= top && bottom <= yLow) continue;
            select(nullptr, penBodies ? nullptr : falling ? &fallBrush : &hollow);
            // The added 1 keeps the lower edge, and it gives a bar with equal open and close a
            // body one pixel high instead of none.
            pDC->Rectangle(left, top, right, bottom + 1);
        }
    }
    // The old objects go back before the local pens and brushes are destroyed, since GDI does not
    // delete an object that is still selected.
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
}

void CChartPane::DrawCandles(CDC* pDC, const RECT* pClip, int nFirst, int nCount, BYTE nStyle) {
    DrawKLines(pDC, pClip, nFirst, nCount, nStyle, nullptr, false);
}

void CChartPane::DrawOhlcBars(CDC* pDC, const RECT* pClip, int nFirst, int nCount, BYTE nStyle) {
    DrawKLines(pDC, pClip, nFirst, nCount, nStyle, nullptr, true);
}

void CChartPane::DrawCandlesWhere(CDC* pDC, const RECT* pClip, const BYTE* conditions, int nCount, BYTE nStyle) {
    // The test is needed because DrawKLines reads null conditions as no condition at all and would
    // draw every bar. The conditions start at the first visible bar, hence m_nFirstBar.
    if (conditions) DrawKLines(pDC, pClip, m_nFirstBar, nCount, nStyle, conditions, false);
}

void CChartPane::DrawOhlcBarsWhere(CDC* pDC, const RECT* pClip, const BYTE* conditions, int nCount, BYTE nStyle) {
    if (conditions) DrawKLines(pDC, pClip, m_nFirstBar, nCount, nStyle, conditions, true);
}

// Finds the extremes in one pass and counts their ties in a second. An extreme reached by several
// bars gets no mark, and neither does a span in which the highest high equals the lowest low.
void CChartPane::DrawHighLowMarks(CDC* pDC, const RECT* pClip, int nFirst, int nCount) {
    if (m_nPaneIndex != 0 || !m_pBars || nCount < 1 || nFirst < 0 || nFirst + nCount > m_nPointCount) return;
    int hi = nFirst, lo = nFirst, hiCount = 0, loCount = 0;
    for (int b = nFirst; b < nFirst + nCount; ++b) {
        if (m_pBars[b].high > m_pBars[hi].high) hi = b;
        if (m_pBars[b].low < m_pBars[lo].low) lo = b;
    }
    for (int b = nFirst; b < nFirst + nCount; ++b) {
        hiCount += m_pBars[b].high == m_pBars[hi].high;
        loCount += m_pBars[b].low == m_pBars[lo].low;
    }
    if (m_pBars[hi].high == m_pBars[lo].low) return;
    int divisor = 1;
    // Called for the divisor alone; the prices themselves are read from m_pBars.
    BarsOfLeg(0, &divisor);
    const int decimals = std::clamp<int>(m_pChart ? m_pChart->m_nPriceDecimals : m_nDecimals, 0, 9);
    char text[64];
    if (hiCount == 1) {
        // A stored high of 12345 with divisor 100 and 2 decimals reads 123.45. The mark is placed
        // by this same divided value, so no divisor is passed on with it.
        const double v = (double)m_pBars[hi].high / divisor;
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        DrawValueMark(pDC, pClip, hi, v, text, TRUE);
    }
    if (loCount == 1) {
        const double v = (double)m_pBars[lo].low / divisor;
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        DrawValueMark(pDC, pClip, lo, v, text, TRUE);
    }
}

void CChartPane::DrawValueMark(CDC* pDC, const RECT* pClip, int nBar, double value, const char* pszText, BOOL bArrow) {
    UNUSED_ALWAYS(pClip);
    TextMark(pDC, nBar, value, pszText, bArrow, GetColor(21));
}

// Writes the text to the right of its bar, with an arrow pointing back at the bar if wanted, and
// turns to the left side when it would cross the right edge of the plot.
void CChartPane::TextMark(CDC* pDC, int nBar, double value, const char* pszText, BOOL bArrow, COLORREF colour) {
    const int x = GetBarX(nBar);
    if (x < 0 || !pszText) return;
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOld = pDC->SetTextColor(colour);
    CSelected<CFont> font(pDC, GetFont(21));
    CString text = bArrow ? CString("←") + pszText : CString(pszText);
    CSize size = pDC->GetTextExtent(text, text.GetLength());
    int left = x + (int)(m_fSpacing / 2) + 1;
    if (left + size.cx > m_rcInner.right) {
        // The arrow changes both direction and end, so the text is measured anew. With the plot
        // ending at 800, x = 780, spacing 10 and a text 60 wide, the first left is 786, which
        // would reach 846, so it moves to 720.
        text = bArrow ? CString(pszText) + "→" : CString(pszText);
        size = pDC->GetTextExtent(text, text.GetLength());
        left = x - size.cx;
    }
    const int y = ValueToY((float)value, 0, 0);
    int top = y - size.cy / 2;
    if (top + size.cy + 1 < m_rcInner.bottom) top += 1;
    pDC->TextOut(left, top, text, text.GetLength());
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
}

void CChartPane::DrawSecondScale(CDC* pDC, const RECT* pClip, float fMin, float fMax, COLORREF colour) {
    if (m_nRows <= 0 || m_nPointCount <= 0 || (int)m_RowLines.size() <= m_nRows) return;
    CRect margin(m_rcPosition.left, m_rcPosition.top, m_rcInner.left, m_rcPosition.bottom);
    CRect both;
    if (pClip && !both.IntersectRect(&margin, pClip)) return;
    CSelected<CFont> font(pDC, GetFont(22));
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOld = pDC->SetTextColor(colour);
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", (double)fMin);
    const int h = pDC->GetTextExtent("0", 1).cy;
    // The first row line carries the minimum and the last one the maximum. With a text height of
    // 12 the lower label spans y0 - 10 to y0 + 2, and the upper one starts 6 below its line.
    const int y0 = m_RowLines.front(), yN = m_RowLines[(size_t)m_nRows];
    CRect low(m_rcPosition.left, y0 - h + 2, m_rcInner.left - 2, y0 + 2);
    pDC->DrawText(text, -1, &low, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    std::snprintf(text, sizeof text, "%.0f", (double)fMax);
    CRect high(m_rcPosition.left, yN + h / 2, m_rcInner.left - 2, yN + h / 2 + h);
    pDC->DrawText(text, -1, &high, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
}

// ---- lines ----

void CChartPane::ScaleFor(const CTechAnalysisObj* pObj, float* pMax, float* pMin) const {
    float fMax = m_fRangeMax, fMin = m_fRangeMin;
    // A null object stands for the second scale; DrawVolumeBars relies on this for its
    // open-interest line. DrawSticks treats null differently and takes the main range.
    if (!pObj) {
        fMax = m_fSecondMax;
        fMin = m_fSecondMin;
    } else if (pObj == m_pOverlay) {
        fMax = m_fOverlayMax;
        fMin = m_fOverlayMin;
    } else if (pObj->m_bOwnScale) {
        fMax = pObj->m_fMax;
        fMin = pObj->m_fMin;
        if (m_bMainPane && RangeSet(fMax, fMin)) {
            // The margin is worked out before either end moves, so both get the same amount: 10 to
            // 20 with 5 percent becomes 9.5 to 20.5.
            const float margin = (fMax - fMin) * m_nMarginPercent * 0.01f;
            fMax += margin;
            fMin -= margin;
        }
    }
    *pMax = fMax;
    *pMin = fMin;
}

// y of a value on a range, kept one border inside the plot; callers check the range first.
int CChartPane::YInRange(double value, float fMax, float fMin) const {
    // With a plot 200 high, range 0 to 50 and value 10, d is 40: the point lies 40 above the
    // bottom, or 40 below the top in a flipped pane.
    const double d = m_rcInner.Height() * (value - fMin) / ((double)fMax - fMin);
    const int y = m_nFlip ? m_rcInner.top + (int)RoundHalfAway(d) : m_rcInner.bottom - (int)RoundHalfAway(d);
    const int lo = m_rcInner.top + m_nLineWidth;
    // The inner max keeps the bounds in order when the plot is shorter than two borders;
    // std::clamp is undefined when the low bound exceeds the high one.
    return std::clamp(y, lo, std::max(lo, (int)m_rcInner.bottom - m_nLineWidth));
}

void CChartPane::DrawSeriesLine(CDC* pDC, const RECT* pClip, CTechAnalysisObj* pObj, int nWidth, COLORREF colour,
                                const float* values, int nCount) {
    float fMax, fMin;
    ScaleFor(pObj, &fMax, &fMin);
    DrawSeriesLineInRange(pDC, pClip, pObj, nWidth, colour, values, nCount, fMax, fMin);
}

void CChartPane::DrawSeriesLineInRange(CDC* pDC, const RECT* pClip, CTechAnalysisObj* pObj, int nWidth,
                                       COLORREF colour, const float* values, int nCount, float fMax, float fMin) {
    UNUSED_ALWAYS(pObj);
    // The negated comparisons also turn away a NaN at either end, and the FLT_MAX tests refuse a
    // range that was never filled.
    if (!values || !PlotMeets(pClip) || !(fMax > fMin) || !(fMax < FLT_MAX) || !(fMin > -FLT_MAX)) return;
    CRect clip = m_rcInner;
    if (pClip) clip.IntersectRect(&clip, pClip);
    const int height = m_rcInner.Height(), border = m_nLineWidth;
    const int lo = m_rcInner.top + border, hi = std::max(lo, (int)m_rcInner.bottom - border);
    // On an intraday price chart the line is cut between days, so that the last price of one day
    // is not joined to the first of the next.
    const bool dayBreaks = HasSessions() && m_bIntradayPrice && m_pChart->GetBarsPerDay() > 0;
    CPen pen(PenStyle(nWidth), PenWidth(nWidth), colour);
    CSelected<CPen> sel(pDC, &pen);
    const int n = std::min(nCount, m_nVisible);
    // A one-pixel solid copy pen paints the same pixels whether a run of joined points goes as
    // one polyline or a segment at a time, and a point's own pixel is its next segment's first:
    // runs go as one call, and only a run's last point (or one whose next segment is no line)
    // is set on its own. The last segment still goes by MoveTo and LineTo, so that the DC is
    // left where it was.
    const bool runs = nWidth == 1 && pDC->GetMapMode() == MM_TEXT && pDC->GetROP2() == R2_COPYPEN;
    std::vector<POINT> run;
    if (runs) run.reserve((size_t)std::max(0, n) + 1);
    auto endRun = [&] {
        if (run.size() >= 2) {
            // For points A to E the polyline covers A to D, then MoveTo and LineTo draw D to E,
            // and the pixel below sets E, which LineTo leaves out. A run of two needs just the
            // last segment.
            if (run.size() > 2) pDC->Polyline(run.data(), (int)run.size() - 1);
            pDC->MoveTo(run[run.size() - 2]);
            pDC->LineTo(run.back());
        }
        if (!run.empty()) pDC->SetPixel(run.back(), colour);
        run.clear();
    };
    bool havePrev = false, prevIn = false;
    CPoint prev;
    for (int i = 0; i < n; ++i) {
        const float v = values[i];
        if (!HasPlace(v)) {
            // A missing value breaks the line. The open run is not flushed here; the next point
            // with a place finds no previous one and ends it before starting its own.
            havePrev = false;
            continue;
        }
        // The same mapping as YInRange, with the height and bounds taken out of the loop.
        const double d = height * ((double)v - fMin) / ((double)fMax - fMin);
        int y = m_nFlip ? m_rcInner.top + (int)RoundHalfAway(d) : m_rcInner.bottom - (int)RoundHalfAway(d);
        y = std::clamp(y, lo, hi);
        const CPoint pt((int)m_XPositions[(size_t)i], y);
        const bool in = pt.x >= clip.left && pt.x < clip.right;
        // True for the first bar of a day: with 240 bars a day and the fixed first bar 0, bar 480
        // starts a new piece of line.
        const bool newDay = dayBreaks && (m_nFirstBar + i - m_pChart->m_nFixedFirstBar) % m_pChart->GetBarsPerDay() == 0;
        // The clip is tested by x alone. A point just outside is still taken when the one before
        // was inside, so the segment that leaves the clip is drawn to its end.
        if (in || (havePrev && prevIn)) {
            if (!runs) {
                if (havePrev && !newDay) {
                    pDC->MoveTo(prev);
                    pDC->LineTo(pt);
                }
                pDC->SetPixel(pt, colour);
            } else if (havePrev && !newDay && !run.empty() && run.back().x == prev.x && run.back().y == prev.y) {
                // A segment that is no line paints nothing: its start is set on its own.
                if (pt == prev) pDC->SetPixel(prev, colour);
                run.push_back(pt);
            } else {
                endRun();
                // Lets a line enter the clip from outside: the previous point was not added to a
                // run when it was passed, so it is added now as the start of the segment.
                if (havePrev && !newDay) run.push_back(prev);
                run.push_back(pt);
            }
        } else if (runs) {
            endRun();
        }
        prev = pt;
        prevIn = in;
        havePrev = true;
    }
    if (runs) endRun();
}

// The levels are placed on the main range, whatever scale the calling indicator uses.
void CChartPane::DrawLevelLines(CDC* pDC, const RECT* pClip, const float* levels, int nCount, COLORREF colour) {
    if (!levels || !PlotMeets(pClip) || RangeEmpty()) return;
    for (int i = 0; i < nCount; ++i) {
        const int y = ValueToY(levels[i], 0, 0);
        PlotDottedHLine(pDC, colour, m_rcInner.left + 2, y, m_rcInner.right - 1, 3);
    }
}

void CChartPane::DrawSticks(CDC* pDC, const RECT* pClip, CTechAnalysisObj* pObj, int nWidth, COLORREF crUp,
                            COLORREF crDown, const float* values, float base, int nCount) {
    if (!values || !PlotMeets(pClip)) return;
    float fMax = m_fRangeMax, fMin = m_fRangeMin;
    if (pObj == m_pOverlay && pObj) {
        fMax = m_fOverlayMax;
        fMin = m_fOverlayMin;
    } else if (pObj && pObj->m_bOwnScale) {
        fMax = pObj->m_fMax;
        fMin = pObj->m_fMin;
    }
    if (!(fMax > fMin) || m_rcInner.Height() <= 0) return;
    const double scale = m_rcInner.Height() / ((double)fMax - fMin);
    auto yOf = [&](double v) {
        const int d = (int)RoundHalfAway((v - fMin) * scale);
        return m_nFlip ? m_rcInner.top + d : m_rcInner.bottom - d;
    };
    // The base is held inside the plot, so sticks still start at an edge when the base value lies
    // outside the range.
    const int y0 = std::clamp(yOf(base), (int)m_rcInner.top, (int)m_rcInner.bottom);
    CPen up(PenStyle(nWidth), PenWidth(nWidth), crUp), down(PenStyle(nWidth), PenWidth(nWidth), crDown);
    CPen* pOld = pDC->SelectObject(&up);
    PenAndBrush select(pDC, &up, nullptr);
    const int n = std::min(nCount, m_nVisible);
    for (int i = 0; i < n; ++i) {
        const float v = values[i];
        // A value of exactly 0 draws nothing, even if the base is another number.
        if (v == 0 || !HasPlace(v)) continue;
        const int x = (int)m_XPositions[(size_t)i];
        const int y = std::clamp(yOf(v), (int)m_rcInner.top, (int)m_rcInner.bottom);
        select(v > base ? &up : &down, nullptr);
        pDC->MoveTo(x, y0);
        // Positive sticks stop one pixel short, negative ones reach one further.
        pDC->LineTo(x, v > base ? y : y + (y > y0 ? 1 : -1));
    }
    pDC->SelectObject(pOld);
}

void CChartPane::DrawVolSticks(CDC* pDC, const RECT* pClip, int nFirst, int nCount, const float* values) {
    if (!values || !m_pBars || !PlotMeets(pClip) || RangeEmpty() || nFirst < 0 || nCount < 1 ||
        nFirst + nCount > m_nPointCount)
        return;
    CPen risePen(PS_SOLID, 1, GetColor(55)), fallPen(PS_SOLID, 1, GetColor(56)), unknownPen(PS_SOLID, 1, GetColor(17));
    CBrush hollow(GetColor(1)), fallBrush(GetColor(56));
    CPen* pOldPen = pDC->SelectObject(&risePen);
    CBrush* pOldBrush = pDC->SelectObject(&hollow);
    PenAndBrush select(pDC, &risePen, &hollow);
    const bool penBodies = PenPaintsBodies(pDC, m_nBodyWidth);
    // Sticks grow from the value 0, not from the range minimum as in DrawVolumeBars, so negative
    // values hang on the other side of the line.
    const int y0 = ValueToY(0, 0, 0);
    for (int k = 0; k < nCount; ++k) {
        const int x = GetBarX(nFirst + k);
        // The values count from nFirst, whereas the bars they take their colour from are read by
        // absolute index.
        if (x < 0 || !HasPlace(values[k])) continue;
        const KLineBar& bar = m_pBars[nFirst + k];
        const bool rising = bar.close >= bar.open;
        select(rising ? &risePen : &fallPen, penBodies ? nullptr : rising ? &hollow : &fallBrush);
        const int left = x - m_nBodyWidth / 2;
        const int y = ValueToY(values[k], 0, 0);
        pDC->Rectangle(left, std::min(y, y0), left + m_nBodyWidth, std::max(y, y0) + 1);
    }
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
}

// Builds the figure from its tip: t is the tip two pixels off the price, u the base of the head
// and w the end of the shaft. A buy at y = 100 with b = 4 has 102, 106 and 110 and points up from
// below; a sell has 98, 94 and 90 and points down from above.
void CChartPane::DrawArrowFigure(CDC* pDC, int x, int y, int b, bool bSell, UINT nFlags) {
    const int h = b / 2;
    const int t = bSell ? y - 2 : y + 2;
    const int u = bSell ? t - b : t + b;
    const int w = bSell ? u - b : u + b;
    // Without flag 0x10 head and shaft are one outline. With it they are two separate shapes, so a
    // line remains between them.
    if (!(nFlags & 0x10)) {
        const POINT pts[7] = { { x, t }, { x + b, u }, { x + h, u }, { x + h, w }, { x - h, w }, { x - h, u },
                               { x - b, u } };
        pDC->Polygon(pts, 7);
        return;
    }
    const POINT head[4] = { { x, t }, { x + b, u }, { x - b, u }, { x, t } };
    pDC->Polygon(head, 4);
    pDC->Rectangle(x - h, std::min(u, w), x + h, std::max(u, w));
}

void CChartPane::DrawSignalArrows(CDC* pDC, const RECT* pClip, const BYTE* conditions, int nCount, UINT nFlags,
                                  BYTE nStyle) {
    if (!conditions || !PlotMeets(pClip) || RangeEmpty()) return;
    const bool spread = m_pChart && m_pChart->m_nChartKind == 6;
    if (spread && (nStyle & KSTYLE_OVERLAY) && !(m_fOverlayMax > m_fOverlayMin)) return;
    int divisor = 1;
    const KLineBar* bars = BarsOfLeg(spread ? (nStyle & KSTYLE_LEG_MASK) : 0, &divisor);
    if (!bars) return;
    const bool sell = (nFlags & 0x02) != 0;
    const COLORREF colour = GetColor(sell ? 56 : 55);
    CPen pen(PS_SOLID, 1, colour);
    // Flag 0x01 fills the arrow with colour 1, which leaves just its outline in the signal colour.
    CBrush fill((nFlags & 0x01) ? GetColor(1) : colour);
    CSelected<CPen> selPen(pDC, &pen);
    CSelected<CBrush> selBrush(pDC, &fill);
    // Arrows grow with the bar spacing but never fall below 4: a spacing of 12 gives 6, and 8 or
    // less gives 4.
    const int b = m_fSpacing > 8.0f ? (int)(m_fSpacing * 0.5f) : 4;
    const int n = std::min({ nCount, m_nVisible, m_nPointCount - m_nFirstBar });
    for (int i = 0; i < n; ++i) {
        if (!conditions[i]) continue;
        const KLineBar& bar = bars[m_nFirstBar + i];
        const int x = (int)m_XPositions[(size_t)i];
        // Sell arrows hang on the high and buy arrows on the low, so the figure stays clear of its
        // own bar.
        const int y = ValueToY((float)(sell ? bar.high : bar.low), (int16_t)divisor, nStyle);
        DrawArrowFigure(pDC, x, y, b, sell, nFlags);
    }
}

void CChartPane::DrawVolumeBars(CDC* pDC, const RECT* pClip, int nFirst, int nCount, BOOL bTick) {
    if (!m_pBars || !PlotMeets(pClip) || RangeEmpty() || nFirst < 0 || nCount < 1 || nFirst + nCount > m_nPointCount)
        return;
    // One pixel below the range minimum, because Rectangle leaves out its bottom edge and the bars
    // should still cover the base row.
    const int yBase = ValueToY(m_fRangeMin, 0, 0) + 1;
    CPen risePen(PS_SOLID, 1, GetColor(55)), fallPen(PS_SOLID, 1, GetColor(56)), unknownPen(PS_SOLID, 1, GetColor(17));
    CBrush hollow(GetColor(1)), fallBrush(GetColor(56));
    CPen* pOldPen = pDC->SelectObject(&risePen);
    CBrush* pOldBrush = pDC->SelectObject(&hollow);
    PenAndBrush select(pDC, &risePen, &hollow);
    for (int bIdx = nFirst; bIdx < nFirst + nCount; ++bIdx) {
        const int x = GetBarX(bIdx);
        if (x < 0) continue;
        const KLineBar& bar = m_pBars[bIdx];
        const int y = ValueToY((float)bar.volume, 0, 0);
        const bool rising = bar.close >= bar.open;
        if (bTick) {
            // The trade's side byte (offset 15 of the tick record): buys in the rise colour,
            // sells in the fall colour.
            const BYTE side = reinterpret_cast<const BYTE*>(&bar)[15];
            pDC->SelectObject(side == 'B' ? &risePen : side == 'S' ? &fallPen : &unknownPen);
            pDC->MoveTo(x, yBase);
            pDC->LineTo(x, y);
            continue;
        }
        const int left = (int)(x - m_nBodyWidth / 2);
        pDC->SelectObject(rising ? &risePen : &fallPen);
        pDC->SelectObject(rising ? &hollow : &fallBrush);
        pDC->Rectangle(left, y, left + m_nBodyWidth, yBase);
    }
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
    // From here on the method also sets the pane's second range, which ScaleFor and
    // DrawSecondScale read, so both ends must be stored before the line is drawn.
    if (!(m_nChartFlags & 2)) return;
    // The open-interest line on its own range, from the bars shown.
    float most = -FLT_MAX, least = FLT_MAX;
    std::vector<float> interest((size_t)nCount);
    for (int k = 0; k < nCount; ++k) {
        interest[(size_t)k] = (float)m_pBars[nFirst + k].openInterest;
        most = std::max(most, interest[(size_t)k]);
        least = std::min(least, interest[(size_t)k]);
    }
    m_fSecondMax = most;
    m_fSecondMin = least;
    // DrawSeriesLine puts the first value at the first visible place, so the line is right only
    // when the span starts there. If the interest is the same on all the bars the range is flat
    // and no line appears.
    if (nFirst == m_nFirstBar) DrawSeriesLine(pDC, pClip, nullptr, 1, GetColor(66), interest.data(), nCount);
}

void CChartPane::DrawTowerLine(CDC* pDC, const RECT* pClip, int nFirst, int nCount, const TowerRecord* records) {
    if (!records || !PlotMeets(pClip) || RangeEmpty() || nFirst < 0 || nCount < 1 || nFirst + nCount > m_nPointCount)
        return;
    CPen risePen(PS_SOLID, 1, GetColor(55)), fallPen(PS_SOLID, 1, GetColor(56)), unknownPen(PS_SOLID, 1, GetColor(17));
    CBrush hollow(GetColor(1)), fallBrush(GetColor(56));
    CPen* pOldPen = pDC->SelectObject(&risePen);
    CBrush* pOldBrush = pDC->SelectObject(&hollow);
    PenAndBrush select(pDC, &risePen, &hollow);
    // Takes the two heights in either order, which a flipped pane needs.
    auto brick = [&](bool rise, int left, int right, int top, int bottom) {
        pDC->SelectObject(rise ? &risePen : &fallPen);
        pDC->SelectObject(rise ? &hollow : &fallBrush);
        pDC->Rectangle(left, std::min(top, bottom), right, std::max(top, bottom));
    };
    for (int bIdx = nFirst; bIdx < nFirst + nCount; ++bIdx) {
        const int x = GetBarX(bIdx);
        if (x < 0) continue;
        TowerRecord r;
        // Copied into a local, so reading the fields does not depend on how the records are
        // aligned.
        std::memcpy(&r, &records[bIdx], sizeof r);
        const int left = (int)(x - m_nBodyWidth / 2), right = left + m_nBodyWidth;
        const int yTop = ValueToY((float)r.top, 0, 0), yBottom = ValueToY((float)r.bottom, 0, 0);
        const int yRev = ValueToY((float)r.reference, 0, 0);
        if (r.flags & 0x01) {
            int b = yBottom + 1;
            // Flag 0x80 splits the brick at the reference. With top 12, bottom 8 and reference 10,
            // the part from 8 to 10 is painted in the fall colours and the part from 10 to 12 in
            // the rise colours; the falling case below divides the same way.
            if (r.flags & 0x80) {
                brick(false, left, right, yRev, b);
                b = yRev + 1;
            }
            brick(true, left, right, yTop, b);
        } else {
            int t = yTop;
            if (r.flags & 0x80) {
                brick(true, left, right, t, yRev);
                t = yRev;
            }
            brick(false, left, right, t, yBottom + 1);
        }
    }
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
}

// ---- the formula drawing functions ----

void CChartPane::DrawDotSeries(CDC* pDC, const RECT* pClip, CTechAnalysisObj* pObj, int nWidth, const float* values,
                               int nCount, const BYTE* letters, int nKind, COLORREF colour) {
    if (!values || !PlotMeets(pClip)) return;
    // Any other kind is drawn as an ordinary line; the rise and fall letters then have no effect.
    if (nKind != DRAW_CROSSDOT_KIND && nKind != DRAW_CIRCLEDOT_KIND && nKind != DRAW_POINTDOT_KIND) {
        DrawSeriesLine(pDC, pClip, pObj, nWidth, colour, values, nCount);
        return;
    }
    float fMax, fMin;
    ScaleFor(pObj, &fMax, &fMin);
    if (!(fMax > fMin) || !RangeSet(fMax, fMin) || m_rcInner.Height() <= 0) return;
    CPen plain(PenStyle(nWidth), PenWidth(nWidth), colour);
    CPen rise(PenStyle(nWidth), PenWidth(nWidth), GetColor(57)), fall(PenStyle(nWidth), PenWidth(nWidth), GetColor(64));
    CSelected<CPen> sel(pDC, &plain);
    CBrush* pOldBrush = pDC->GetCurrentBrush();
    // An empty brush keeps the circles open, so the lines beneath them stay visible.
    pDC->SelectStockObject(NULL_BRUSH);
    const int r = std::max(1, (int)(m_fSpacing / 2));
    const int n = std::min(nCount, m_nVisible);
    for (int i = 0; i < n; ++i) {
        if (!HasPlace(values[i])) continue;
        const int x = (int)m_XPositions[(size_t)i];
        const int y = YInRange(values[i], fMax, fMin);
        COLORREF c = colour;
        // With letters, a nonzero one picks colour 57 and zero picks 64. Without them the plain
        // pen selected above serves the whole series.
        if (letters) {
            c = GetColor(letters[i] ? 57 : 64);
            pDC->SelectObject(letters[i] ? &rise : &fall);
        }
        if (nKind == DRAW_POINTDOT_KIND) {
            pDC->SetPixel(x, y, c);
        } else if (nKind == DRAW_CROSSDOT_KIND) {
            pDC->MoveTo(x - r, y - r);
            // The extra pixel makes up for the end point LineTo omits: for x = 50 and r = 3 the
            // stroke covers 47 to 53, the same on both arms.
            pDC->LineTo(x + r + 1, y + r + 1);
            pDC->MoveTo(x + r, y - r);
            pDC->LineTo(x - r - 1, y + r + 1);
        } else {
            pDC->Ellipse(x - r, y - r, x + r + 1, y + r + 1);
        }
    }
    if (pOldBrush) pDC->SelectObject(pOldBrush);
}

void CChartPane::DrawLineSticks(CDC* pDC, const RECT* pClip, int nWidth, const float* values, float fTop,
                                float fBottom, int nCount, int nFirst) {
    if (!values || !m_pBars || !PlotMeets(pClip) || !(fTop > fBottom) || nFirst < 0) return;
    CPen rise(PenStyle(nWidth), PenWidth(nWidth), GetColor(55)), fall(PenStyle(nWidth), PenWidth(nWidth), GetColor(56));
    CPen* pOld = pDC->SelectObject(&rise);
    // The x positions count from the first visible bar and the bars from nFirst, so sticks and
    // colours match when nFirst is the first visible bar.
    const int n = std::min({ nCount, m_nVisible, m_nPointCount - nFirst });
    for (int i = 0; i < n; ++i) {
        if (!HasPlace(values[i])) continue;
        const KLineBar& bar = m_pBars[nFirst + i];
        pDC->SelectObject(bar.close >= bar.open ? &rise : &fall);
        const int x = (int)m_XPositions[(size_t)i];
        pDC->MoveTo(x, m_rcInner.bottom);
        pDC->LineTo(x, YInRange(values[i], fTop, fBottom));
    }
    pDC->SelectObject(pOld);
}

void CChartPane::DrawTextWhere(CDC* pDC, const RECT* pClip, int nFirst, int nCount, const FormulaDrawRecord* records,
                               const char* pszText, BOOL bArrow, COLORREF colour) {
    if (!records || !pszText || !PlotMeets(pClip) || RangeEmpty()) return;
    // A colour of -1 asks for the default mark colour.
    const COLORREF c = colour == (COLORREF)-1 ? GetColor(21) : colour;
    for (int k = 0; k < nCount; ++k) {
        const FormulaDrawRecord r = records[k];
        if (r.mark) TextMark(pDC, nFirst + k, r.value1, pszText, bArrow, c);
    }
}

void CChartPane::DrawIconWhere(CDC* pDC, const RECT* pClip, int nFirst, int nCount, const FormulaDrawRecord* records,
                               int nIcon) {
    static constexpr UINT kIcons[] = { 286, 287, 342, 343 };
    if (!records || nIcon < 1 || nIcon > 4 || !PlotMeets(pClip) || RangeEmpty()) return;
    // nIcon counts from 1, hence the shift; the range test above keeps it inside the table.
    HICON hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kIcons[nIcon - 1]));
    if (!hIcon) return;
    for (int k = 0; k < nCount; ++k) {
        const FormulaDrawRecord r = records[k];
        const int x = GetBarX(nFirst + k);
        if (r.mark && x >= 0) pDC->DrawIcon(x - 4, ValueToY(r.value1, 0, 0), hIcon);
    }
}

void CChartPane::DrawStickLine(CDC* pDC, const RECT* pClip, COLORREF colour, int nFirst, int nCount,
                               const FormulaDrawRecord* records, int nWidth, int nEmpty) {
    if (!records || !PlotMeets(pClip) || RangeEmpty()) return;
    CPen pen(nEmpty < 0 ? PS_DOT : PS_SOLID, 1, colour);
    // nEmpty of 0 fills the bar with its colour, any other value fills it with colour 1, and a
    // negative one also dots the outline.
    CBrush fill(nEmpty ? GetColor(1) : colour);
    CSelected<CPen> selPen(pDC, &pen);
    CSelected<CBrush> selBrush(pDC, &fill);
    // The bar covers half to either side of the middle column: a width of 6 paints 7 columns, and
    // a width of 1 still paints 3.
    const int half = std::max(1, nWidth / 2);
    for (int k = 0; k < nCount; ++k) {
        const FormulaDrawRecord r = records[k];
        const int x = GetBarX(nFirst + k);
        // The mark must be exactly 0x11 here, while the text, icon and part-line painters accept
        // any nonzero mark.
        if (r.mark != 0x11 || x < 0) continue;
        const int y1 = ValueToY(r.value1, 0, 0), y2 = ValueToY(r.value2, 0, 0);
        pDC->Rectangle(x - half, std::min(y1, y2), x + half + 1, std::max(y1, y2) + 1);
    }
}

void CChartPane::DrawPartLine(CDC* pDC, const RECT* pClip, int nFirst, int nCount, const FormulaDrawRecord* records,
                              int nWidth) {
    if (!records || !PlotMeets(pClip) || RangeEmpty()) return;
    bool havePrev = false;
    CPoint prev;
    for (int k = 0; k < nCount; ++k) {
        const FormulaDrawRecord r = records[k];
        const int x = GetBarX(nFirst + k);
        // An unmarked or unplaced bar breaks the line, so a marked bar standing alone between two
        // gaps paints nothing.
        if (!r.mark || x < 0) {
            havePrev = false;
            continue;
        }
        const CPoint pt(x, ValueToY(r.value1, 0, 0));
        if (havePrev) {
            // A segment takes the colour of the record it ends at, so the pen is made anew for
            // each one.
            CPen pen(PenStyle(nWidth), PenWidth(nWidth), (COLORREF)r.colour);
            CSelected<CPen> sel(pDC, &pen);
            pDC->MoveTo(prev);
            pDC->LineTo(pt);
        }
        prev = pt;
        havePrev = true;
    }
}

// The pane half of the formula indicator: special modes, line colours, value range, drawing in
// each line's style, the title line and the user settings of the chart layout.
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>

#include "analysis/ChartPane.h"
#include "analysis/DrawToolDialogs.h"
#include "analysis/IndicatorParamDialogs.h"
#include "analysis/KLineChart.h"
#include "analysis/TechObjFormer.h"
#include "formula/FormulaIndex.h"
#include "formula/FormulaVocabulary.h"
#include "framework/BasePageView.h"
#include "framework/ValueText.h"
#include "market/FrameSettings.h"
#include "market/SysControl.h"
#include "platform/gdi/DC.h"

// Shared choice between the moving average and the volume-weighted one. SetUpColours copies it
// into a new intraday line's m_bMovingAverage, and EditParams writes it back on OK, so the last
// accepted choice is the start for indicators set up later.
BYTE g_IntradayUseMA = 0;

namespace {

// Skips one leading character and a dot: "A.MACD" gives "MACD", and "MACD" comes back unchanged.
// Testing name[0] first keeps an empty name from being read past its terminator. The result points
// into the argument.
const char* WithoutLeg(const char* name) { return name[0] && name[1] == '.' ? name + 2 : name; }

// FLT_MAX in a series marks a bar without a value.
bool Shown(float v) { return v < FLT_MAX; }

}  // namespace

// ---- line set-up: special modes and colours ----

void CTechObjFormer::SetUpColours(const BYTE* pLayoutEntry) {
    const char* name = WithoutLeg(m_szName);
    // Mode and readout are reset first, so a repeated call does not keep a mode set by an earlier
    // one.
    m_nSpecialMode = FORMER_MODE_GENERAL;
    m_bReadout = 0;
    if (std::strcmp(name, "VOLFS") == 0) {
        m_nSpecialMode = FORMER_MODE_ZERO_CENTRED;
        if (m_pPane) {
            m_pPane->SetTopMargin(0);
            m_pPane->m_nLabelColourMode = 3;
        }
        if (m_nLineCount > 0) m_LineInfo[0].colourIndex = g_SysControl.GetColorIndex(67);
        if (m_nLineCount > 1) m_LineInfo[1].colourIndex = g_SysControl.GetColorIndex(66);
    } else if (std::strcmp(name, "MACD") == 0) {
        m_nSpecialMode = FORMER_MODE_ZERO_CENTRED;
    } else if (m_nLineCount >= 2 && std::strcmp(name, "FenShiTu") == 0) {
        m_nSpecialMode = FORMER_MODE_INTRADAY;
        m_bMovingAverage = g_IntradayUseMA;
        m_bReadout = 1;
        if (m_pPane) m_pPane->m_bIntradayPrice = 1;
    } else if (m_nLineCount >= 2 && std::strcmp(name, "TICK") == 0) {
        m_nSpecialMode = FORMER_MODE_TICK;
    }

    // Visible lines without a colour of their own take the palette's colours in turn. A palette
    // missing from the colour file leaves them on the default colour rather than stopping.
    const int base = g_SysControl.GetColorIndex(m_bAltPalette ? 144 : 49);
    int next = base;
    for (FormulaLineInfo& info : m_LineInfo) {
        // Skipped lines use up no palette entry: with a base of 10, a plain, a hidden and a plain
        // line get 10, nothing and 11.
        if (info.type == LINE_HIDDEN || (info.styleFlags & LINE_STYLE_COLOUR) || info.colourIndex >= 0) continue;
        if (base >= 0) info.colourIndex = (int16_t)next++;
    }
    // The saved block is a count byte followed by that many 4-byte colours. A count of 0 means
    // that no colour was saved.
    if (!pLayoutEntry || !pLayoutEntry[FORMER_LAYOUT_COLOURS]) return;
    // Capped at six, the most SaveLayoutColours writes, so a larger count byte cannot lead the
    // reads past the block.
    const int saved = std::min<int>(pLayoutEntry[FORMER_LAYOUT_COLOURS], 6);
    int k = 0;
    for (int line = 0; line < m_nLineCount && k < saved; ++line) {
        FormulaLineInfo& info = m_LineInfo[(size_t)line];
        // This test must match the one in SaveLayoutColours. Colours are stored by position among
        // the lines that pass it, without line numbers, so a difference would shift them to the
        // wrong lines.
        if (info.type == LINE_HIDDEN || (info.styleFlags & LINE_STYLE_COLOUR)) continue;
        int32_t colour;
        // Copied bytewise because the colours follow a single count byte and need not be aligned.
        // The slot counter moves on even when the colour read is -1.
        std::memcpy(&colour, pLayoutEntry + FORMER_LAYOUT_COLOURS + 1 + 4 * k++, sizeof colour);
        const COLORREF registry = info.colourIndex >= 0 ? g_SysControl.GetColorByIndex(info.colourIndex) : (COLORREF)-1;
        // Both -1 and a colour equal to the palette's leave the line without an override, so it
        // goes on following the palette.
        if (colour != -1 && (COLORREF)colour != registry) info.colour = (COLORREF)colour;
    }
}

// Resolves a colour in three steps: the user's override, then the line's palette entry, then the
// default colour of the palette in use. A line out of range gives 0, which is black.
COLORREF CTechObjFormer::GetLineColour(int line) const {
    if (line < 0 || line >= m_nLineCount || line >= (int)m_LineInfo.size()) return 0;
    const FormulaLineInfo& info = m_LineInfo[(size_t)line];
    if (info.colour != (COLORREF)-1) return info.colour;
    if (info.colourIndex >= 0) return g_SysControl.GetColorByIndex(info.colourIndex);
    return GetColor(m_bAltPalette ? 144 : 49);
}

// The formula holds its visible line count as an ASCII digit. With four lines, '2' gives 2, while
// a zero byte, a non-digit or '9' gives all 4.
int CTechObjFormer::VisibleLineCount() const {
    if (!m_pFormula) return 0;
    const int v = m_pFormula->m_nVisibleLines - '0';
    return m_pFormula->m_nVisibleLines && v >= 0 && v < m_nLineCount ? v : m_nLineCount;
}

// ---- the special calculations ----

// The intraday price line and its average, day by day of the shown days.
void CTechObjFormer::CalculateIntraday(int start, int end) {
    float* price = m_Lines[0].get();
    float* average = m_Lines[1].get();
    if (!price || !average || !m_pBars) return;
    const double x = m_Chart.nPriceDivisor ? m_Chart.nPriceDivisor : 1;
    CDrawKLineChart* pChart = m_pPane ? m_pPane->m_pChart : nullptr;
    // Without loaded days, first equals end: each bar then takes the plain path below, with its
    // close as price and no average, and the day loop is not reached.
    const int first = pChart && pChart->m_nDaysLoaded > 0 ? std::max(0, pChart->m_nFixedFirstBar) : end;
    // If the chart gives no bars per day, the bars from first to end count as one day. The lower
    // bound of 1 keeps the division below valid.
    const int group = pChart && pChart->GetBarsPerDay() > 0 ? pChart->GetBarsPerDay() : std::max(1, end - first);
    for (int i = start; i < std::min(first, end); ++i) {
        price[i] = (float)(m_pBars[i].close / x);
        average[i] = FLT_MAX;
    }
    if (first >= end) return;
    // A day is always computed from its first bar, so its marks and sums are whole.
    int from = std::max(start, first);
    // Rounds down to a day's first bar. With first 100, 240 bars a day and start 400, the work
    // begins at 100 + 300 / 240 * 240 = 340.
    from = first + (from - first) / group * group;
    const int n = FormulaPeriod(m_fCurParams[0]);
    const bool movingAverage = m_bMovingAverage && n >= 2;
    for (int day = from; day < end; day += group) {
        const int stop = std::min(day + group, end);
        // The day's first point is its open, and the search for extremes starts from that open.
        // The first bar's own high and low therefore do not count.
        price[day] = (float)(m_pBars[day].open / x);
        // The price line passes through the day's highest high and lowest low.
        int32_t high = m_pBars[day].open, low = m_pBars[day].open;
        int highBar = -1, lowBar = -1;
        for (int i = day + 1; i < stop; ++i) {
            price[i] = (float)(m_pBars[i].close / x);
            // The last calculated bar keeps its close even when it makes a new high or low, so the
            // line ends at the latest price.
            if (i == end - 1) continue;
            if (m_pBars[i].high > high) {
                high = m_pBars[i].high;
                highBar = i;
            }
            if (m_pBars[i].low < low) {
                low = m_pBars[i].low;
                lowBar = i;
            }
        }
        if (highBar >= 0) price[highBar] = (float)(high / x);
        // Written after the high, so if one bar holds both extremes, its point ends up at the low.
        if (lowBar >= 0) price[lowBar] = (float)(low / x);
        // Element 0 sums price times volume and element 1 sums volume. Both restart with each day,
        // and after the loop they hold the totals of the last day calculated.
        m_dIntradaySums[0] = m_dIntradaySums[1] = 0;
        for (int i = day; i < stop; ++i) {
            m_dIntradaySums[0] += (double)price[i] * m_pBars[i].volume;
            m_dIntradaySums[1] += m_pBars[i].volume;
            // The moving average stays within the day. With n = 5, the day's first four bars get
            // the volume-weighted average instead, and the fifth is the first to get the mean of
            // five points.
            if (movingAverage && i - day >= n - 1) {
                double sum = 0;
                // Averages the drawn price line, including the points just moved to the day's high
                // and low, not the raw closes.
                for (int k = i - n + 1; k <= i; ++k) sum += price[k];
                average[i] = (float)(sum / n);
            } else {
                // While nothing has traded in the day, the average follows the price, which also
                // avoids a division by zero.
                average[i] = m_dIntradaySums[1] > 0 ? (float)(m_dIntradaySums[0] / m_dIntradaySums[1]) : price[i];
            }
        }
    }
}

// Tick price and the day's running average (ask and bid on quote ticks).
void CTechObjFormer::CalculateTicks(int end) {
    float* price = m_Lines[0].get();
    float* average = m_Lines[1].get();
    if (!price || !average || !m_pBars || end <= 0) return;
    const double x = m_Chart.nPriceDivisor ? m_Chart.nPriceDivisor : 1;
    price[0] = average[0] = (float)(m_pBars[0].close / x);
    const bool quotes = (m_nChartFlags & 0x04) != 0;
    double sumPV = 0, sumV = 0;
    struct tm prevDay {};
    for (int i = 0; i < end; ++i) {
        const KLineBar& b = m_pBars[i];
        if (quotes) {
            if (i > 0) {
                price[i] = (float)(b.open / x);
                average[i] = (float)(b.openInterest / x);
            }
            continue;
        }
        struct tm day {};
        platform::LocalTime((time_t)b.time, &day);
        const double p = b.close / x;
        // The sums restart when the local month or day differs from the previous tick's. Two ticks
        // of one day at 10 and 12 with volume 2 each give an average of 44 / 4 = 11.
        if (i == 0 || day.tm_mon != prevDay.tm_mon || day.tm_mday != prevDay.tm_mday) sumPV = sumV = 0;
        prevDay = day;
        // A tick's volume is carried in its high field.
        sumPV += p * b.high;
        sumV += b.high;
        price[i] = (float)p;
        // Ticks without any volume so far in the day show the price itself as average.
        average[i] = sumV > 0 ? (float)(sumPV / sumV) : (float)p;
    }
}

// Gives the raw first two series values of a bar, so pValues needs room for two doubles. The
// second can be FLT_MAX, as it is for intraday bars before the shown days; the caller has to test
// for that.
bool CTechObjFormer::GetReadoutValues(double* pValues, int bar) const {
    if (!pValues || bar < 0 || bar >= m_nLength || m_nLineCount < 2 || !m_Lines[0] || !m_Lines[1]) return false;
    pValues[0] = m_Lines[0][bar];
    pValues[1] = m_Lines[1][bar];
    return true;
}

// ---- range ----

void CTechObjFormer::CalcRange(CChartPane* pPane, int nStart, int nEnd, BOOL bReset) {
    if (!BeginRange(nStart, nEnd, bReset, FLT_MAX)) return;
    // An overlay's own lines count towards the range only when g_AxisWithMA is set. Otherwise the
    // pane's prices alone set it, further down.
    if (!(m_nOverlayKind && !g_AxisWithMA)) {
        for (int line = 0; line < m_nLineCount; ++line) {
            const FormulaLineInfo& info = m_LineInfo[(size_t)line];
            const bool styled = (info.styleFlags & LINE_STYLE_DRAW) != 0;
            if (info.type == LINE_DRAWING) {
                const FormulaDrawRecord* records = GetDrawRecords(line);
                if (!records) continue;
                // A STICKLINE record has two ends that must both fit in the pane. For other
                // drawing functions only value1 counts.
                const bool stick = m_pFormula && m_pFormula->GetNode(m_pFormula->GetStatements()[info.statement].root)
                                                     ->call.func == FUNC_STICKLINE;
                for (int i = nStart; i < nEnd; ++i) {
                    const FormulaDrawRecord r = records[i];
                    if (!r.mark) continue;
                    // Packed fields are read by value.
                    const float v1 = r.value1, v2 = r.value2;
                    m_fMax = std::max(m_fMax, v1);
                    m_fMin = std::min(m_fMin, v1);
                    if (stick) {
                        m_fMax = std::max(m_fMax, v2);
                        m_fMin = std::min(m_fMin, v2);
                    }
                }
                continue;
            }
            if (info.type != 0 || !m_Lines[(size_t)line]) continue;
            // DrawPlainLine draws this style in a range of its own, so its values must not stretch
            // the pane's axis.
            if (styled && info.drawStyle == DRAW_UNCARE_AXIS) continue;
            // Volume sticks stand on zero, so a minimum above 0 is pulled down to 0 before the
            // series is added.
            if (styled && info.drawStyle == DRAW_VOLSTICK && m_fMin > 0) m_fMin = 0;
            m_fMax = MaxOfFloatSeries(m_Lines[(size_t)line].get(), nStart, nEnd, m_fMax, &m_fMin);
        }
    }
    if (m_nOverlayKind && pPane) {
        if (m_Chart.nKind == CHART_KIND_SPREAD) {
            // On a spread chart only the indicator's own leg supplies the prices. A tick chart is
            // left out of both branches, since its bars carry volume in the high field.
            m_fMax = pPane->GetLegPriceRange(nStart, nEnd, m_fMax, &m_fMin, m_nDefaultLeg);
        } else if (m_Chart.nKind != CHART_KIND_TICK) {
            m_fMax = pPane->GetPriceRange(nStart, nEnd, m_fMax, &m_fMin);
        }
    }
    // Brings zero just inside a range that lies wholly on one side of it: 50 to 200 becomes -1 to
    // 200, and -200 to -50 becomes -200 to 1. The -FLT_MAX test leaves a range without values
    // alone.
    if (m_nSpecialMode == FORMER_MODE_ZERO_CENTRED && m_fMax > -FLT_MAX) {
        if (m_fMin > 0) m_fMin = m_fMax * -0.005f;
        if (m_fMax < 0) m_fMax = m_fMin * -0.005f;
    }
    // No value was found, so the marker stays as it is and is not spread like a real flat range.
    if (m_fMax == -FLT_MAX) return;
    SpreadFlatRange(&m_fMax, &m_fMin, 0.995f);
}

// ---- drawing ----

void CTechObjFormer::Draw(CDC* pDC, CChartPane* pPane, const RECT* pClip, int nFirst, int nCount) {
    // The window must lie inside the calculated bars, because the code below offsets series, marks
    // and records by nFirst. Equal limits would leave no height to scale by.
    if (!pPane || !m_pFormula || nCount <= 0 || nFirst < 0 || nFirst + nCount > m_nLength || m_fMax == m_fMin) return;
    if (m_nLevelCount > 0) pPane->DrawLevelLines(pDC, pClip, m_Levels.data(), m_nLevelCount, GetColor(65));
    const int lines = VisibleLineCount();
    for (int line = 0; line < lines; ++line) {
        const FormulaLineInfo& info = m_LineInfo[(size_t)line];
        if (info.type == LINE_DRAWING) {
            DrawDrawingLine(pDC, pPane, pClip, line, nFirst, nCount);
        } else if (info.type == LINE_SIGNAL) {
            if (!(info.styleFlags & LINE_STYLE_SIGNAL) || !GetSignalBytes(line)) continue;
            // Shifted so that index 0 is the first visible bar, as the pane calls below take only
            // a count.
            const BYTE* marks = GetSignalBytes(line) + nFirst;
            // On a signal line the thickness field holds the signal code, not a pen width.
            const int code = info.thickness;
            if (!(code & SIGNAL_KSTAR)) {
                // One byte carries both the leg number and the overlay flag.
                const BYTE style = (BYTE)(m_nDefaultLeg | (pPane->m_pOverlay == this ? KSTYLE_OVERLAY : 0));
                pPane->DrawSignalArrows(pDC, pClip, marks, nCount, (UINT)code, style);
                continue;
            }
            BYTE kind = m_nOverlayKind;
            // A style set by command goes before one set by an indicator, and either replaces the
            // overlay's kind, except on a spread chart.
            const BYTE paneStyle = pPane->m_nStyleByCommand ? pPane->m_nStyleByCommand : pPane->m_nStyleByIndicator;
            if (paneStyle && m_Chart.nKind != CHART_KIND_SPREAD) kind = paneStyle;
            if (kind == KLINE_OHLC) {
                pPane->DrawOhlcBarsWhere(pDC, pClip, marks, nCount, 0);
            } else {
                pPane->DrawCandlesWhere(pDC, pClip, marks, nCount, 0);
            }
        } else if (info.type == 0) {
            // The day's average of a quote-tick intraday chart is not shown.
            if (m_nSpecialMode == FORMER_MODE_INTRADAY && line == 1 && !m_bMovingAverage && (m_nChartFlags & 0x04))
                continue;
            DrawPlainLine(pDC, pPane, pClip, line, nFirst, nCount);
        }
    }
}

// The statement's root is the drawing call itself. Per-bar positions come from the calculated
// records, while text, icon number, stick width and empty flag are read from the call's arguments.
// A call whose arguments are of another kind draws nothing.
void CTechObjFormer::DrawDrawingLine(CDC* pDC, CChartPane* pPane, const RECT* pClip, int line, int nFirst,
                                     int nCount) {
    const FormulaLineInfo& info = m_LineInfo[(size_t)line];
    const FormulaNode* call = m_pFormula->GetNode(m_pFormula->GetStatements()[info.statement].root);
    const FormulaDrawRecord* records = GetDrawRecords(line);
    if (!call || call->kind != FN_CALL || !records) return;
    const FormulaArg* args = m_pFormula->GetArgs();
    // The argument indexes are inclusive, so first 4 and last 8 make five arguments. A negative
    // first means there are none.
    const int count = call->call.first < 0 ? 0 : call->call.last - call->call.first + 1;
    // Gives 0 for an argument that is not there, so the cases below can test kinds without
    // checking the count first.
    auto argKind = [&](int k) { return k < count && args ? args[call->call.first + k].kind : (int16_t)0; };
    const int width = (info.styleFlags & LINE_STYLE_THICK) ? info.thickness : 1;
    switch (call->call.func) {
    case FUNC_DRAWTEXT:
        if (argKind(2) == FN_STRING) {
            const char* text = m_pFormula->GetString(args[call->call.first + 2].leaf.id);
            const bool arrow = (info.styleFlags & LINE_STYLE_DRAW) && info.drawStyle == DRAW_ARROW;
            // Passes the raw override, which is -1 when the user set none, rather than the colour
            // resolved by GetLineColour.
            if (text) pPane->DrawTextWhere(pDC, pClip, nFirst, nCount, records + nFirst, text, arrow, info.colour);
        }
        break;
    case FUNC_DRAWICON:
        if (argKind(2) == FN_NUMBER) {
            int32_t icon = 0;
            if (FormulaInt(EvalArg(call, 2, 0), &icon) && icon >= 1 && icon <= 4)
                pPane->DrawIconWhere(pDC, pClip, nFirst, nCount, records + nFirst, icon);
        }
        break;
    case FUNC_STICKLINE:
        if (count == 5 && argKind(3) == FN_NUMBER && argKind(4) == FN_NUMBER) {
            // A width or an empty flag without a value is the plain stick's.
            int32_t stickWidth = 1, empty = 0;
            FormulaInt(EvalArg(call, 3, 0), &stickWidth);
            FormulaInt(EvalArg(call, 4, 0), &empty);
            // A width of zero or less is drawn as 1.
            stickWidth = std::max(stickWidth, 1);
            pPane->DrawStickLine(pDC, pClip, GetLineColour(line), nFirst, nCount, records + nFirst, stickWidth, empty);
        }
        break;
    case FUNC_PARTLINE:
        pPane->DrawPartLine(pDC, pClip, nFirst, nCount, records + nFirst, width);
        break;
    default:
        break;
    }
}

void CTechObjFormer::DrawPlainLine(CDC* pDC, CChartPane* pPane, const RECT* pClip, int line, int nFirst,
                                   int nCount) {
    const FormulaLineInfo& info = m_LineInfo[(size_t)line];
    const float* values = m_Lines[(size_t)line].get();
    if (!values) return;
    // From here index 0 is the first visible bar. Calls that also need the absolute bar position
    // get nFirst as well.
    values += nFirst;
    const int width = (info.styleFlags & LINE_STYLE_THICK) ? info.thickness : 1;
    const COLORREF colour = GetLineColour(line);
    // The trend is used only if it covers the last visible bar; otherwise a null pointer is
    // passed, so the drawing cannot read past its end.
    const BYTE* trend = info.pSar && (int)info.pSar->m_Trend.size() >= nFirst + nCount
                            ? info.pSar->m_Trend.data() + nFirst
                            : nullptr;
    // -1 stands for a line without a draw style and falls through to the default case.
    const int style = (info.styleFlags & LINE_STYLE_DRAW) ? info.drawStyle : -1;
    switch (style) {
    case DRAW_STICK:
        pPane->DrawSticks(pDC, pClip, this, width, colour, colour, values, 0, nCount);
        return;
    case DRAW_COLORSTICK:
        pPane->DrawSticks(pDC, pClip, this, width, GetColor(57), GetColor(64), values, 0, nCount);
        return;
    case DRAW_VOLSTICK:
        pPane->DrawVolSticks(pDC, pClip, nFirst, nCount, values);
        return;
    case DRAW_CROSSDOT:
    case DRAW_CIRCLEDOT:
    case DRAW_POINTDOT:
        pPane->DrawDotSeries(pDC, pClip, this, width, values, nCount, trend, style, colour);
        return;
    case DRAW_UNCARE_AXIS:
    case DRAW_LINESTICK: {
        float most = -FLT_MAX, least = FLT_MAX;
        most = MaxOfFloatSeries(values, 0, nCount, most, &least);
        // No visible bar has a value, so there is no range to draw in.
        if (most == -FLT_MAX) return;
        if (style == DRAW_LINESTICK) {
            pPane->DrawLineSticks(pDC, pClip, width, values, most, pPane->m_fRangeMin, nCount, nFirst);
            return;
        }
        // Adds a third of the span below the line, which puts it in the upper three quarters of
        // the pane: values 20 to 50 give a bottom of 10. Non-negative values keep the bottom at 0
        // or above, so 5 to 65 gives 0 and not -15.
        float bottom = least - (most - least) * 0.33333334f;
        if (least >= 0) bottom = std::max(bottom, 0.0f);
        pPane->DrawSeriesLineInRange(pDC, pClip, this, width, colour, values, nCount, most, bottom);
        return;
    }
    default:
        break;
    }
    // A line with a pSar result is drawn as separate dots instead of a joined line. The arrow
    // style passes 0 as the dot kind.
    if (info.pSar) {
        pPane->DrawDotSeries(pDC, pClip, this, width, values, nCount, trend, style == DRAW_ARROW ? 0 : DRAW_CIRCLEDOT,
                             colour);
    } else {
        pPane->DrawSeriesLine(pDC, pClip, this, width, colour, values, nCount);
    }
}

// ---- title ----

int CTechObjFormer::DrawTitle(CDC* pDC, const RECT* pRect, int nBar, int nDivisor, int nDecimals) {
    if (!pDC || !pRect) return 0;
    const COLORREF crOld = pDC->SetTextColor(GetColor(41));
    CRect r(*pRect);
    pDC->DrawText(m_szName, -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // Only the name can be shown here. The result 0 tells this apart from 1, where the line values
    // were gone through as well; the old text colour is restored on both ways out.
    if (!m_pFormula || nBar < 0 || nBar >= m_nLength || m_nLineCount <= 0) {
        pDC->SetTextColor(crOld);
        return 0;
    }
    int x = pRect->left + pDC->GetTextExtent(m_szName, (int)std::strlen(m_szName)).cx + 10;
    const int lines = VisibleLineCount();
    char text[96];
    for (int line = 0; line < lines && x < pRect->right; ++line) {
        // A line without text takes no room, so the next one moves up to its place.
        if (!GetTitleText(line, nBar, nDivisor, nDecimals, text, sizeof text)) continue;
        pDC->SetTextColor(GetLineColour(line));
        CRect t(x, pRect->top, pRect->right, pRect->bottom);
        pDC->DrawText(text, -1, &t, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        x += pDC->GetTextExtent(text, (int)std::strlen(text)).cx + 10;
    }
    pDC->SetTextColor(crOld);
    return 1;
}

// Builds "label:value" for one line at one bar. It returns false and leaves pszOut untouched for
// lines that are not plain series, bars without a value, and names that are empty or have 21 or
// more characters.
bool CTechObjFormer::GetTitleText(int line, int nBar, int nDivisor, int nDecimals, char* pszOut, size_t nSize) const {
    if (!m_pFormula || line < 0 || line >= m_nLineCount || nBar < 0 || nBar >= m_nLength) return false;
    const FormulaLineInfo& info = m_LineInfo[(size_t)line];
    if (info.type != 0 || !m_Lines[(size_t)line] || !Shown(m_Lines[(size_t)line][nBar])) return false;
    const char* name = m_pFormula->GetString(m_pFormula->GetStatements()[info.statement].nameOffset);
    if (!name || !*name || std::strlen(name) >= 21) return false;
    char label[48];
    if (m_nSpecialMode == FORMER_MODE_TICK && (m_nChartFlags & 0x04)) {
        // On quote ticks the two lines hold ask and bid, so the formula's own names are replaced.
        std::snprintf(label, sizeof label, "%s", std::strcmp(name, "Price") == 0 ? "Ask" : "Bid");
    } else {
        std::snprintf(label, sizeof label, "%s", name);
        // NAME_k shows the value of parameter k in place of the suffix.
        if (char* bar = std::strchr(label, '_'); bar && bar[1] >= '1' && bar[1] <= '6') {
            const float param = m_fCurParams[bar[1] - '1'];
            // Overwrites the label from the underscore on: with parameter 2 at 10, "MA_2" becomes
            // "MA10". The size passed is what remains of the buffer after that point.
            std::snprintf(bar, sizeof label - (size_t)(bar - label), "%.0f", (double)param);
        }
    }
    char value[48];
    const double v = m_Lines[(size_t)line][nBar];
    // A small negative value reads 0.00, not -0.00.
    FormatAxisLabel(nDivisor ? v / nDivisor : v, std::clamp(nDecimals, 0, 9), false, value, sizeof value);
    std::snprintf(pszOut, nSize, "%s:%s", label, value);
    return true;
}

// ---- parameters and the layout entry ----

int CTechObjFormer::EditParams(CWnd* pParent) {
    if (!m_pFormula) return 0;
    std::vector<COLORREF> colours;
    // Runs parallel to colours: lines[i] is the line that colours[i] belongs to. This is needed
    // because lines without an editable colour are skipped.
    std::vector<int> lines;
    for (int line = 0; line < m_nLineCount; ++line) {
        if (!ListsColour(line)) continue;
        colours.push_back(GetLineColour(line));
        lines.push_back(line);
    }
    FormulaIndexRecord* record = nullptr;
    FindFormulaByName(m_szName[0] && m_szName[1] == '.' ? m_szName + 2 : m_szName, &record);
    std::vector<COLORREF> overrides;
    // The raw overrides are kept, -1 included, because the resolved colours above cannot tell a
    // line that follows the palette from one with a colour of its own.
    for (const FormulaLineInfo& info : m_LineInfo) overrides.push_back(info.colour);

    CIndicatorParamDlg dlg(record, m_pFormula, m_fCurParams, colours.empty() ? nullptr : &colours, &lines, this,
                           pParent);
    // The option starts as the indicator has it, so OK without touching it keeps it.
    if (m_nSpecialMode == FORMER_MODE_INTRADAY) dlg.m_bMovingAverage = m_bMovingAverage;
    if (dlg.DoModal() != IDOK) {
        // The dialog put parameters and colours back; the overrides return exactly as they were.
        for (size_t i = 0; i < overrides.size() && i < m_LineInfo.size(); ++i) m_LineInfo[i].colour = overrides[i];
        return 0;
    }
    // The result is a set of bits: 1 for changed parameters, 2 for changed colours, 3 for both. 0
    // means no such change or a cancelled dialog.
    int result = 0;
    if (dlg.m_bChanged) {
        std::memcpy(m_fCurParams, dlg.m_fCurrent, sizeof m_fCurParams);
        PrepareStatements();
        result = 1;
    }
    for (size_t i = 0; i < colours.size() && i < dlg.m_Colours.size(); ++i) {
        // Only colours that differ from those the dialog started with are set, so untouched lines
        // keep following the palette.
        if (dlg.m_Colours[i] == colours[i]) continue;
        SetColourOverride(lines[i], dlg.m_Colours[i]);
        result |= 2;
    }
    if (m_nSpecialMode == FORMER_MODE_INTRADAY) g_IntradayUseMA = m_bMovingAverage = dlg.m_bMovingAverage ? 1 : 0;
    return result;
}

// Tells whether the user may recolour the line. It is the same condition that SetUpColours and
// SaveLayoutColours apply, and the three must stay alike. The caller has to pass a valid line.
bool CTechObjFormer::ListsColour(int line) const {
    const FormulaLineInfo& info = m_LineInfo[(size_t)line];
    return info.type != LINE_HIDDEN && !(info.styleFlags & LINE_STYLE_COLOUR);
}

// A colour equal to the palette's is no override: the line follows the palette again.
bool CTechObjFormer::SetColourOverride(int line, COLORREF colour) {
    // Returns true only when the stored override really changes, which lets callers skip a redraw.
    if (line < 0 || line >= m_nLineCount || line >= (int)m_LineInfo.size()) return false;
    FormulaLineInfo& info = m_LineInfo[(size_t)line];
    const COLORREF palette = info.colourIndex >= 0 ? g_SysControl.GetColorByIndex(info.colourIndex)
                                                    : GetColor(m_bAltPalette ? 144 : 49);
    const COLORREF next = colour == palette ? (COLORREF)-1 : colour;
    if (next == info.colour) return false;
    info.colour = next;
    return true;
}

void CTechObjFormer::RedrawPane() {
    if (!m_pPane) return;
    m_pPane->Invalidate(m_pPane->m_pView);
    if (m_pPane->m_pView) m_pPane->m_pView->RedrawObject(m_pPane);
}

void CTechObjFormer::ApplyDialogParams(CIndicatorParamDlg* pDlg) {
    if (!pDlg || !m_pFormula) return;
    std::memcpy(m_fCurParams, pDlg->m_fCurrent, sizeof m_fCurParams);
    if (m_nSpecialMode == FORMER_MODE_INTRADAY) m_bMovingAverage = pDlg->m_bMovingAverage ? 1 : 0;
    // Has to follow the copy of the parameters and come before the recalculation, so that the
    // statements are prepared with the new values.
    PrepareStatements();
    // In a pane the recalculation goes through the pane, which also updates the range. An
    // indicator without one calculates all its bars directly.
    if (m_pPane) m_pPane->RecalcRange(TRUE, this, -1);
    else if (m_pBars) Calculate(m_pBars, 0, m_nLength);
    RedrawPane();
}

void CTechObjFormer::ApplyColourChanges(CIndicatorParamDlg* pDlg) {
    if (!pDlg) return;
    bool changed = pDlg->m_bRedrawPane != 0;
    // The dialog's redraw request is taken over and cleared at once, so that it is served a single
    // time.
    pDlg->m_bRedrawPane = 0;
    // SetColourOverride stands left of the ||, so it still runs for the remaining lines after one
    // has changed.
    for (size_t i = 0; i < pDlg->m_Colours.size() && i < pDlg->m_Lines.size(); ++i)
        changed = SetColourOverride(pDlg->m_Lines[i], pDlg->m_Colours[i]) || changed;
    if (changed) RedrawPane();
}

void CTechObjFormer::SaveLayoutEntry(BYTE* pEntry) const {
    if (!pEntry) return;
    // Zeroed counts mean that nothing is saved, so an entry used before cannot bring back old
    // values. The bytes before FORMER_LAYOUT_PARAMS are kept.
    std::memset(pEntry + FORMER_LAYOUT_PARAMS, 0, FORMER_LAYOUT_SIZE - FORMER_LAYOUT_PARAMS);
    if (!m_pFormula) return;
    bool changed = false;
    for (int i = 0; i < m_nParamCount && i < 6; ++i) {
        const float stored = m_pFormula->m_Params[i].current;
        changed = changed || stored != m_fCurParams[i];
    }
    // Parameters equal to the formula's stored ones are not written, so such an indicator takes
    // the formula's values when it is loaded again.
    if (changed) {
        pEntry[FORMER_LAYOUT_PARAMS] = (BYTE)m_nParamCount;
        // All six floats are written whatever the count, and ApplyLayoutEntry reads six back.
        std::memcpy(pEntry + FORMER_LAYOUT_PARAMS + 1, m_fCurParams, sizeof m_fCurParams);
    }
    SaveLayoutColours(pEntry);
}

// Reads nothing of the formula: a reload calls it after the old image is gone.
void CTechObjFormer::SaveLayoutColours(BYTE* pEntry) const {
    int32_t colours[6];
    int count = 0;
    bool overridden = false;
    for (int line = 0; line < m_nLineCount && count < 6; ++line) {
        const FormulaLineInfo& info = m_LineInfo[(size_t)line];
        if (info.type == LINE_HIDDEN || (info.styleFlags & LINE_STYLE_COLOUR)) continue;
        // A line without an override is stored as -1 to hold its position. A plain, a hidden and a
        // red line give a count of 2 with -1 and red.
        colours[count++] = (int32_t)info.colour;
        overridden = overridden || info.colour != (COLORREF)-1;
    }
    if (!overridden) return;
    pEntry[FORMER_LAYOUT_COLOURS] = (BYTE)count;
    std::memcpy(pEntry + FORMER_LAYOUT_COLOURS + 1, colours, sizeof(int32_t) * (size_t)count);
}

void CTechObjFormer::ApplyLayoutEntry(const BYTE* pEntry) {
    // The saved count must equal the formula's parameter count. An entry with another count, or 0
    // for none saved, is ignored.
    if (!pEntry || !m_pFormula || m_nParamCount <= 0 || pEntry[FORMER_LAYOUT_PARAMS] != m_nParamCount) return;
    float saved[6];
    std::memcpy(saved, pEntry + FORMER_LAYOUT_PARAMS + 1, sizeof saved);
    // Equal parameters end here, which spares preparing the statements again.
    if (std::memcmp(saved, m_fCurParams, sizeof saved) == 0) return;
    std::memcpy(m_fCurParams, saved, sizeof saved);
    PrepareStatements();
}

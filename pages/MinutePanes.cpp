/*
 * Draws the panes of a minute chart: price lines around a reference, volume bars with open
 * interest, and indicator lines with a text readout. SetData keeps pointers to the caller's series
 * instead of copies, so those arrays must outlive their use in Draw. It also fits the value scale,
 * then invalidates the whole pane if the scale moved, or just the columns from the first new point
 * if not. RecalcLayout refits the scale to the new row count, and Draw paints from the stored
 * scale. The indicator panes share SetData, TakeRange and Draw in their base class and vary the
 * line and readout steps.
 */
#include "pages/MinutePanes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/BasePageView.h"
#include "market/SysControl.h"
#include "platform/gdi/DC.h"

// The run-time class data made here is what IsKindOf reads in CIndicatorLinePane::Draw to pick out
// the volume ratio pane.
IMPLEMENT_DYNAMIC(CIndexPricePane, CDrawChartBase)
IMPLEMENT_DYNAMIC(CStockPricePane, CDrawChartBase)
IMPLEMENT_DYNAMIC(CVolumePane, CDrawChartBase)
IMPLEMENT_DYNAMIC(CIndicatorLinePane, CDrawChartBase)
IMPLEMENT_DYNAMIC(CAdlPane, CIndicatorLinePane)
IMPLEMENT_DYNAMIC(CLongShortPane, CIndicatorLinePane)
IMPLEMENT_DYNAMIC(CVolumeRatioPane, CIndicatorLinePane)
IMPLEMENT_DYNAMIC(CBuySellPane, CIndicatorLinePane)

namespace {

// Largest |value - reference| over [first, end), points without a price left out.
int64_t Deviation(const int32_t* values, int first, int end, int32_t reference, int64_t initial) {
    // The caller's initial value seeds the maximum, so a batch that starts at a later point can
    // extend an earlier result without rescanning. Subtracting in 64 bits keeps two far-apart
    // 32-bit values from overflowing. A null series gives the seed back unchanged.
    int64_t most = initial;
    if (!values) return most;
    for (int i = std::max(0, first); i < end; ++i) {
        if (values[i] == MINUTE_NO_VALUE) continue;
        most = std::max<int64_t>(most, std::llabs((int64_t)values[i] - reference));
    }
    return most;
}

// The first point of a series that has a price: lines start there.
int FirstValued(const int32_t* values, int count) {
    // Returns count when no point has a price, which callers take as nothing to draw. A null
    // series gives 0.
    int i = 0;
    while (values && i < count && values[i] == MINUTE_NO_VALUE) ++i;
    return i;
}

// Leaves the rectangle of the columns in m_rcInvalid before telling the view. A caller that widens
// m_rcInvalid afterwards has to call InvalidateObject again.
void InvalidateColumns(CDrawChartBase* pPane, int first, int last, CBasePageView* pView) {
    CRect r;
    pPane->GetColumnRect(first, last, &r);
    pPane->m_rcInvalid = r;
    if (pView) pView->InvalidateObject(pPane);
}

// Limits before the cast, because converting a double outside the int range is undefined. The cast
// drops the fraction, so callers that want rounding apply floor(v + 0.5) first.
int32_t ClampToInt(double v) { return (int32_t)std::clamp(v, (double)INT32_MIN + 1, (double)INT32_MAX); }

// A line over the points that have a price, between bottom and top.
void DrawValuedLine(CDrawChartBase* pPane, CDC* pDC, const RECT* pClip, int nWidth, COLORREF colour,
                    const int32_t* values, int32_t top, int32_t bottom, int count) {
    const int start = FirstValued(values, count);
    if (start >= count) return;
    // The base draws from point 0: shift the pane's positions by the skipped points.
    std::vector<float> keep;
    // With start 3, the x position of point 3 moves to element 0 and lines up with values + 3. The
    // full list is copied first and put back after drawing, since the pane's other series still
    // need the unshifted positions. The min keeps the erase inside a list shorter than start.
    if (start > 0) {
        keep = pPane->m_XPositions;
        pPane->m_XPositions.erase(pPane->m_XPositions.begin(),
                                  pPane->m_XPositions.begin() + std::min<size_t>((size_t)start, keep.size()));
    }
    pPane->DrawLineSeries(pDC, pClip, nWidth, colour, values + start, top, bottom, count - start);
    if (start > 0) pPane->m_XPositions = std::move(keep);
}

}  // namespace

// ---- index price ----

CIndexPricePane::CIndexPricePane(const RECT& rect, const RECT& margins, BOOL bPercentLabels)
    : CDrawChartBase(rect, margins, TRUE), m_bPercentLabels(bPercentLabels) {
    m_nGridMode = 2;
    RecalcLayout();
}

// Takes the scale from the first two series. The stored deviation seeds the search, so for a given
// reference the scale widens but does not shrink until an empty update sets it back to 0.
void CIndexPricePane::SetData(const MinutePaneData* pData, CBasePageView* pView) {
    if (!pData || pData->count <= 0 || pData->seriesCount <= 0) {
        m_nCount = 0;
        m_nMaxDeviation = 0;
        m_dHalfSpan = 0;
        std::fill(std::begin(m_pSeries), std::end(m_pSeries), nullptr);
        if (pData) m_nReference = pData->reference;
        Invalidate(pView);
        return;
    }
    m_pSeries[0] = pData->series[0];
    m_pSeries[1] = pData->seriesCount >= 2 ? pData->series[1] : nullptr;
    m_pSeries[2] = pData->seriesCount >= 3 ? pData->series[2] : nullptr;
    const int first = std::clamp(pData->first, 0, pData->count);
    m_nCount = pData->count;
    int64_t deviation = Deviation(m_pSeries[0], first, m_nCount, pData->reference, m_nMaxDeviation);
    deviation = Deviation(m_pSeries[1], first, m_nCount, pData->reference, deviation);
    // Deviation returns the seed when no new point goes beyond the scale. With the same reference
    // too, earlier columns are still right and just the new ones need painting.
    if (deviation == m_nMaxDeviation && pData->reference == m_nReference) {
        InvalidateColumns(this, first, m_nCount - 1, pView);
        return;
    }
    m_nReference = pData->reference;
    const int64_t ref = m_nReference;
    // With a reference of 10000 and a deviation of 123, the remainder is 23, so the span becomes 1
    // + 1 = 2 percent, or 200. A deviation of 100 is exactly 1 percent and stays 100. A zero
    // reference skips the rounding, which would divide by it.
    if (ref > 0 && (deviation * 10000 / ref) % 100 != 0) {
        // Up to the next whole percent of the reference.
        m_dHalfSpan = (double)ref * (double)(deviation * 100 / ref + 1) * 0.01;
        m_nMaxDeviation = ClampToInt(m_dHalfSpan);
    } else {
        m_dHalfSpan = (double)deviation;
        m_nMaxDeviation = ClampToInt((double)deviation);
    }
    m_dRowValue = m_nRows > 0 ? m_dHalfSpan * 2 / m_nRows : 0;
    Invalidate(pView);
}

// A new layout can change the row count, so the same half span is divided again after the base has
// run.
void CIndexPricePane::RecalcLayout() {
    CDrawChartBase::RecalcLayout();
    m_dRowValue = m_nRows > 0 ? m_dHalfSpan * 2 / m_nRows : 0;
}

void CIndexPricePane::Draw(CDC* pDC, const RECT* pClip) {
    if (m_nRows <= 0 || m_nPointCount <= 0) return;
    DrawAxisLabelsPercent(pDC, pClip, m_nReference, m_dRowValue, m_nValueDivisor, m_nDecimals, GetColor(16),
                          GetColor(17), GetColor(18), FALSE, m_bPercentLabels);
    // The axis around the reference is already drawn at this point, so a pane without data still
    // shows its labels.
    if (m_nCount <= 0 || m_dRowValue <= 0) return;
    const double half = m_nRows / 2 * m_dRowValue;
    const int32_t top = ClampToInt(std::floor(m_nReference + half + 0.5));
    const int32_t bottom = ClampToInt(std::floor(m_nReference - half + 0.5));
    m_fRangeMax = (float)top;
    m_fRangeMin = (float)bottom;
    DrawValuedLine(this, pDC, pClip, m_nLineWidth, GetColor(49), m_pSeries[0], top, bottom, m_nCount);
    // These bars grow from the middle row line and are sized by a fixed 200, not by the price
    // range, which is why SetData leaves the third series out of the deviation.
    if (m_pSeries[2] && m_nRows > 0) {
        const int middle = m_RowLines[(size_t)(m_nRows / 2)];
        DrawTwoColorBars(pDC, pClip, m_nBarWidth, GetColor(16), GetColor(18), m_pSeries[2], 200, middle, m_nCount);
    }
    if (m_pSeries[1]) DrawValuedLine(this, pDC, pClip, m_nLineWidth, GetColor(50), m_pSeries[1], top, bottom, m_nCount);
}

// ---- stock price ----

CStockPricePane::CStockPricePane(const RECT& rect, const RECT& margins, BOOL bPercentLabels)
    : CDrawChartBase(rect, margins, TRUE), m_bPercentLabels(bPercentLabels) {
    m_nGridMode = 2;
    RecalcLayout();
}

// The smallest half span that gives each row one full price step. With a step of 10 and 8 rows it
// is 40. Prices without decimals have no minimum.
int32_t CStockPricePane::MinHalfSpan() const {
    if (m_nDecimals <= 0) return 0;
    return ClampToInt(std::floor(PriceStep() * (m_nRows / 2) + 0.5));
}

// The size of the last shown decimal in stored units: a divisor of 1000 with 2 decimals gives 10.
// It is at least 1, as stored prices are whole numbers.
double CStockPricePane::PriceStep() const {
    double step = m_nValueDivisor;
    for (int i = 0; i < m_nDecimals; ++i) step /= 10;
    return std::max(1.0, step);
}

// Sets m_nHalfSpan and m_dRowValue together, and they must keep matching, because SetData compares
// against the first and Draw builds its range from the second. The stored half span is the rounded
// one, not the one passed in.
void CStockPricePane::Rescale(int32_t halfSpan) {
    double row = 0;
    const int64_t range = std::min<int64_t>(2 * (int64_t)halfSpan, INT32_MAX);
    m_nHalfSpan = GetRowScale((int)range, &row) / 2;
    if (m_nRows > 0) {
        // Whole price steps a row: labels written to the price's decimals then all differ.
        const double step = PriceStep();
        // With a step of 10, a row of 12.5 becomes 20, and 8 rows then give a half span of 80. The
        // 1e-9 keeps a row that is already a whole number of steps from going up one more through
        // floating-point error.
        row = std::ceil(row / step - 1e-9) * step;
        m_nHalfSpan = ClampToInt(std::floor(row * (m_nRows / 2) + 0.5));
    }
    m_dRowValue = row;
}

void CStockPricePane::SetData(const MinutePaneData* pData, CBasePageView* pView) {
    // An empty update leaves m_nHalfSpan and m_dRowValue alone, so the axis keeps its old row size
    // around the new reference.
    if (!pData || pData->count <= 0 || pData->seriesCount <= 0) {
        m_nCount = 0;
        m_pSeries[0] = m_pSeries[1] = nullptr;
        if (pData) {
            m_nReference = pData->reference;
            m_pSeries[0] = pData->seriesCount >= 1 ? pData->series[0] : nullptr;
            m_pSeries[1] = pData->seriesCount >= 2 ? pData->series[1] : nullptr;
        }
        Invalidate(pView);
        return;
    }
    m_pSeries[0] = pData->series[0];
    m_pSeries[1] = pData->seriesCount >= 2 ? pData->series[1] : nullptr;
    m_nCount = pData->count;
    const int first = std::clamp(pData->first, 0, m_nCount);
    if (pData->high == 0 && pData->low == 0) {
        // No quote yet: the old scale stays.
        m_nReference = pData->reference;
        Invalidate(pView);
        return;
    }
    int64_t half;
    // With no spread between high and low, the half span comes from the delivered points alone.
    // The old half span is not a seed here, so the scale can become smaller.
    if (pData->high == pData->low) {
        half = Deviation(m_pSeries[0], first, m_nCount, pData->reference, 0);
        half = Deviation(m_pSeries[1], first, m_nCount, pData->reference, half);
    } else {
        // High and low replace a scan of the first series: reference 1000, high 1030 and low 990
        // give max(10, 30) = 30. The second series is still scanned, seeded with the current half
        // span, so in this branch the scale does not shrink.
        half = std::max((int64_t)pData->reference - pData->low, (int64_t)pData->high - pData->reference);
        half = std::max(half, Deviation(m_pSeries[1], first, m_nCount, pData->reference, m_nHalfSpan));
    }
    // The upper limit lets the half span be doubled into a full range without leaving the int
    // range.
    half = std::clamp<int64_t>(half, MinHalfSpan(), INT32_MAX / 2);
    if (half == m_nHalfSpan && pData->reference == m_nReference) {
        InvalidateColumns(this, first, m_nCount - 1, pView);
        return;
    }
    m_nReference = pData->reference;
    Rescale((int32_t)half);
    Invalidate(pView);
}

void CStockPricePane::RecalcLayout() {
    CDrawChartBase::RecalcLayout();
    // A half span of 0 means there is no scale to refit yet. The minimum is applied again because
    // it depends on the row count.
    if (m_nHalfSpan > 0) Rescale(std::max(m_nHalfSpan, MinHalfSpan()));
}

// Uses the range stored by the last Draw, and answers with the bottom edge while there is none.
// For a range of 900 to 1100 and a height of 200, the value 1050 lies 150 pixels above the bottom.
int CStockPricePane::ValueToY(int32_t value) const {
    if (m_fRangeMax <= m_fRangeMin) return m_rcInner.bottom;
    return m_rcInner.bottom - (int)std::floor(m_rcInner.Height() * ((double)value - m_fRangeMin) /
                                                  ((double)m_fRangeMax - m_fRangeMin) + 0.5);
}

void CStockPricePane::Draw(CDC* pDC, const RECT* pClip) {
    if (m_nRows <= 0 || m_nPointCount <= 0) return;
    DrawAxisLabelsPercent(pDC, pClip, m_nReference, m_dRowValue, m_nValueDivisor, m_nDecimals, GetColor(16),
                          GetColor(17), GetColor(18), FALSE, m_bPercentLabels);
    const double half = m_nRows / 2 * m_dRowValue;
    const int32_t top = ClampToInt(std::floor(m_nReference + half + 0.5));
    const int32_t bottom = ClampToInt(std::floor(m_nReference - half + 0.5));
    // Stored before the test for data, so ValueToY also works on a pane that has an axis but no
    // points.
    m_fRangeMax = (float)top;
    m_fRangeMin = (float)bottom;
    if (m_nCount <= 0 || top == bottom) return;
    // The second series goes first so that the price line lies on top where they cross.
    if (m_pSeries[1]) DrawValuedLine(this, pDC, pClip, m_nLineWidth, GetColor(50), m_pSeries[1], top, bottom, m_nCount);
    if (m_pSeries[0]) DrawValuedLine(this, pDC, pClip, m_nLineWidth, GetColor(49), m_pSeries[0], top, bottom, m_nCount);
}

// ---- volume ----

CVolumePane::CVolumePane(const RECT& rect, const RECT& margins) : CDrawChartBase(rect, margins, FALSE) {}

// Turns the raw maximum in m_fRangeMax into a whole number of rows: a row of 12.5 becomes 13, and
// 4 rows then reach 52. The limit is taken in double because INT32_MAX stored in a float is
// 2147483648, one more than an int holds.
void CVolumePane::RoundRange() {
    double row = 0;
    const int range = GetRowScale((int)std::min<double>(m_fRangeMax, INT32_MAX), &row);
    if (m_nRows > 0) {
        // Whole units a row, so the labels stay whole numbers.
        row = std::ceil(row);
        m_fRangeMax = (float)(row * m_nRows);
    } else {
        m_fRangeMax = (float)range;
    }
    m_dRowValue = row;
}

void CVolumePane::SetData(const MinutePaneData* pData, CBasePageView* pView) {
    if (!pData || pData->count <= 0 || pData->seriesCount <= 0) {
        m_nCount = 0;
        m_fRangeMax = m_fRangeMin = 0;
        m_dRowValue = 0;
        m_pVolume = pData && pData->seriesCount >= 1 ? pData->series[0] : nullptr;
        m_pPrice = pData && pData->seriesCount >= 2 ? pData->series[1] : nullptr;
        m_pOpenInterest = pData && pData->seriesCount >= 3 ? pData->series[2] : nullptr;
        Invalidate(pView);
        return;
    }
    m_pVolume = pData->series[0];
    m_pPrice = pData->seriesCount >= 2 ? pData->series[1] : nullptr;
    m_pOpenInterest = pData->seriesCount >= 3 ? pData->series[2] : nullptr;
    m_nCount = pData->count;
    const int first = std::clamp(pData->first, 0, m_nCount);
    bool whole = false;
    // A batch from point 0 starts the maximum afresh, and a later one continues from the stored
    // maximum. m_fDataMax holds the unrounded value, so comparisons do not depend on the rounding
    // of the axis.
    float most = first == 0 ? 0 : m_fDataMax;
    for (int i = first; i < m_nCount; ++i) most = std::max(most, (float)m_pVolume[i]);
    if (most != m_fDataMax || first == 0) {
        // This has to come before RoundRange, which fills m_dRowValue. A 0 here means an empty
        // update cleared the axis, so the whole pane needs painting even if the maximum is the
        // same as before.
        whole = whole || most != m_fDataMax || m_dRowValue == 0;
        m_fDataMax = most;
        m_fRangeMax = most;
        m_fRangeMin = 0;
        RoundRange();
    }
    if (m_pOpenInterest) {
        const float oldMax = m_fInterestMax, oldMin = m_fInterestMin;
        int i = first;
        // Open interest has a range of its own, apart from the volume axis. A full set restarts it
        // at the first valued point, and later batches can just widen it.
        if (first == 0) {
            i = FirstValued(m_pOpenInterest, m_nCount);
            m_fInterestMax = m_fInterestMin = i < m_nCount ? (float)m_pOpenInterest[i] : 0;
        }
        for (; i < m_nCount; ++i) {
            if (m_pOpenInterest[i] == MINUTE_NO_VALUE) continue;
            m_fInterestMax = std::max(m_fInterestMax, (float)m_pOpenInterest[i]);
            m_fInterestMin = std::min(m_fInterestMin, (float)m_pOpenInterest[i]);
        }
        whole = whole || oldMax != m_fInterestMax || oldMin != m_fInterestMin;
    }
    if (whole) Invalidate(pView);
    else InvalidateColumns(this, first, m_nCount - 1, pView);
}

void CVolumePane::RecalcLayout() {
    CDrawChartBase::RecalcLayout();
    // Rounds again from the raw maximum. Starting from the already rounded m_fRangeMax could raise
    // the top at each layout.
    if (m_fDataMax > 0) {
        m_fRangeMax = m_fDataMax;
        RoundRange();
    }
}

void CVolumePane::Draw(CDC* pDC, const RECT* pClip) {
    if (!m_bShown || m_nRows <= 0 || m_nPointCount <= 0) return;
    DrawGrid(pDC, pClip, 0, m_dRowValue, m_nValueDivisor, m_nDecimals, GetColor(9), FALSE);
    if (m_nCount <= 0) return;
    if (m_pVolume && m_pPrice)
        DrawUpDownBars(pDC, pClip, m_nBarWidth, m_pVolume, m_pPrice, ClampToInt(m_fRangeMax), 0, m_nCount);
    // Station volumes near the 32-bit limits give float ranges just outside an int.
    if (m_pOpenInterest && m_fInterestMax > m_fInterestMin)
        DrawValuedLine(this, pDC, pClip, m_nLineWidth, GetColor(66), m_pOpenInterest, ClampToInt(m_fInterestMax),
                       ClampToInt(m_fInterestMin), m_nCount);
}

// ---- indicator lines ----

CIndicatorLinePane::CIndicatorLinePane(const RECT& rect, const RECT& margins, int nTopGap)
    : CDrawChartBase(rect, CRect(margins.left, margins.top + nTopGap, margins.right, margins.bottom), TRUE) {
    // A maximum below the minimum marks an empty range, which RoundRange and Draw test for, so it
    // must be set before the layout call. While this constructor runs, that call reaches this
    // class's own PlaceReadout, not the one of a derived pane.
    m_fRangeMax = -FLT_MAX;
    m_fRangeMin = FLT_MAX;
    RecalcLayout();
}

// Keeps the minimum and raises the maximum to whole rows. For -37 to 52 the range is 89; if the
// row comes back as 22.25 it becomes 23, and 4 rows put the top at 55. The lower limit of 1 gives
// a flat series a range that can be divided by.
void CIndicatorLinePane::RoundRange() {
    if (m_fRangeMax < m_fRangeMin) return;
    double row = 0;
    const double range = std::ceil((double)m_fRangeMax - m_fRangeMin);
    GetRowScale((int)std::min(range, (double)INT32_MAX), &row);
    if (m_nRows > 0) {
        row = std::max(1.0, std::ceil(row));
        m_fRangeMax = (float)(m_fRangeMin + row * m_nRows);
    }
    m_dRowValue = row;
}

void CIndicatorLinePane::SetData(const MinutePaneData* pData, CBasePageView* pView) {
    if (!pData || pData->count <= 0 || pData->seriesCount <= 0) {
        m_nCount = 0;
        m_fRangeMax = -FLT_MAX;
        m_fRangeMin = FLT_MAX;
        m_nReadoutPoint = -1;
        m_pSeries = pData && pData->seriesCount >= 1 ? pData->series[0] : nullptr;
        Invalidate(pView);
        return;
    }
    m_pSeries = pData->series[0];
    m_nCount = pData->count;
    const int first = std::clamp(pData->first, 0, m_nCount);
    // The current range is handed to the search as its start, also when first is 0. An empty
    // update is what clears it.
    float low = m_fRangeMin;
    const float high = MaxOfIntSeries(m_pSeries, first, m_nCount, m_fRangeMax, &low);
    m_nReadoutPoint = m_nCount - 1;
    if (TakeRange(high, low)) {
        Invalidate(pView);
    } else {
        InvalidateColumns(this, first, m_nCount - 1, pView);
        // The readout shows the newest point, so its strip has to be repainted along with the new
        // columns. The second notice is needed because m_rcInvalid changed after InvalidateColumns
        // sent the first.
        m_rcInvalid.UnionRect(&m_rcInvalid, &m_rcReadout);
        if (pView) pView->InvalidateObject(this);
    }
}

// Returns true when the range changed and the whole pane must be repainted. The stored range is
// the rounded one, so new points that stay below the rounded top do not count as a change.
bool CIndicatorLinePane::TakeRange(float high, float low) {
    if (high == m_fRangeMax && low == m_fRangeMin) return false;
    m_fRangeMax = high;
    m_fRangeMin = low;
    RoundRange();
    return true;
}

void CIndicatorLinePane::PlaceReadout() {
    // The strip is 14 pixels high at the very top of the pane. An inner width of 40 or less leaves
    // it empty, and DrawReadout then paints nothing.
    m_rcReadout.SetRect(m_rcInner.left + 10, m_rcPosition.top, m_rcInner.right - 30, m_rcPosition.top + 14);
}

void CIndicatorLinePane::RecalcLayout() {
    CDrawChartBase::RecalcLayout();
    RoundRange();
    PlaceReadout();
}

CString CIndicatorLinePane::ReadoutText() const {
    CString text;
    if (!m_pSeries || m_nReadoutPoint < 0 || m_nReadoutPoint >= m_nCount) return text;
    const int32_t divisor = m_nValueDivisor ? m_nValueDivisor : 1;
    // Integer division drops the fraction toward zero: with a divisor of 100, -150 shows as -1 and
    // -50 as +0.
    text.Format("%+ld", (long)(m_pSeries[m_nReadoutPoint] / divisor));
    return text;
}

void CIndicatorLinePane::DrawReadout(CDC* pDC) {
    if (m_rcReadout.IsRectEmpty()) return;
    // The strip is cleared before the text is tested, so an old readout disappears even when there
    // is no new one.
    pDC->FillSolidRect(m_rcReadout, GetColor(1));
    const CString text = ReadoutText();
    if (text.IsEmpty()) return;
    CFont* pFont = GetFont(22);
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    const int mode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF old = pDC->SetTextColor(GetColor(51));
    pDC->TextOut(m_rcReadout.left, m_rcReadout.top, text, text.GetLength());
    pDC->SetTextColor(old);
    pDC->SetBkMode(mode);
    if (pOld) pDC->SelectObject(pOld);
}

// With a device context the strip is painted at once, without a repaint of the pane; otherwise it
// is queued through the view. A negative point is kept as it is and gives a blank strip.
void CIndicatorLinePane::SetReadout(int nPoint, CBasePageView* pView, CDC* pDC) {
    m_nReadoutPoint = nPoint;
    if (pDC) {
        DrawReadout(pDC);
    } else {
        m_rcInvalid = m_rcReadout;
        if (pView) pView->InvalidateObject(this);
    }
}

void CIndicatorLinePane::DrawFrame(CDC* pDC) {
    CPen rows(PS_SOLID, 1, GetColor(37)), columns(PS_SOLID, 1, GetColor(38));
    CPen* pOld = pDC->SelectObject(&rows);
    // The bottom edge of a rectangle lies just outside it, hence the - 1 to keep the lower line in
    // the pane.
    for (int y : { (int)m_rcPosition.top, (int)m_rcPosition.bottom - 1 }) {
        pDC->MoveTo(m_rcInner.left, y);
        pDC->LineTo(m_rcInner.right, y);
    }
    pDC->SelectObject(&columns);
    for (int x : { (int)m_rcInner.left, (int)m_rcInner.right }) {
        pDC->MoveTo(x, m_rcPosition.top);
        pDC->LineTo(x, m_rcPosition.bottom);
    }
    // The original pen goes back before the two local pens are destroyed, since GDI does not
    // delete a pen that is still selected.
    pDC->SelectObject(pOld);
}

void CIndicatorLinePane::DrawLine(CDC* pDC, const RECT* pClip) {
    DrawLineSeries(pDC, pClip, m_nLineWidth, GetColor(51), m_pSeries, ClampToInt(m_fRangeMax), ClampToInt(m_fRangeMin), m_nCount);
    DrawReadout(pDC);
}

void CIndicatorLinePane::Draw(CDC* pDC, const RECT* pClip) {
    if (m_nRows <= 0 || m_nPointCount <= 0) return;
    DrawFrame(pDC);
    // Ratios are stored in hundredths, so their axis uses a fixed divisor of 100 and 2 decimals,
    // in step with the 0.01 in CVolumeRatioPane::ReadoutText.
    const bool ratio = IsKindOf(RUNTIME_CLASS(CVolumeRatioPane));
    if (m_fRangeMax >= m_fRangeMin)
        DrawAxisLabelsFloat(pDC, pClip, m_fRangeMin, m_dRowValue, ratio ? 100 : m_nValueDivisor,
                            ratio ? 2 : m_nDecimals, 0x04, -1, 0, 0);
    if (m_fRangeMax >= m_fRangeMin) DrawLine(pDC, pClip);
}

void CLongShortPane::DrawLine(CDC* pDC, const RECT* pClip) {
    // Equal limits would make the division for the zero line fail. For a range of -40 to 60 and a
    // height of 100, that line lies 40 pixels above the bottom. It is drawn first so that the
    // series covers it.
    if (m_fRangeMax == m_fRangeMin) return;
    const int y = m_rcInner.bottom -
                  (int)std::floor(m_rcInner.Height() * (0.0 - m_fRangeMin) / ((double)m_fRangeMax - m_fRangeMin) + 0.5);
    CPen zero(PS_SOLID, 1, GetColor(65));
    CPen* pOld = pDC->SelectObject(&zero);
    pDC->MoveTo(m_rcInner.left + m_nLineWidth, y);
    pDC->LineTo(m_rcInner.right - m_nLineWidth + 1, y);
    pDC->SelectObject(pOld);
    CIndicatorLinePane::DrawLine(pDC, pClip);
}

// ---- volume ratio ----

void CVolumeRatioPane::PlaceReadout() {
    m_rcReadout.SetRect(m_rcInner.left + 30, m_rcPosition.top + 1, m_rcInner.right - 1, m_rcPosition.top + 16);
}

CString CVolumeRatioPane::ReadoutText() const {
    CString text;
    if (!m_pSeries || m_nReadoutPoint < 0 || m_nReadoutPoint >= m_nCount) return text;
    text.Format("%+.2f", m_pSeries[m_nReadoutPoint] * 0.01);
    return text;
}

void CVolumeRatioPane::SetReadout(int nPoint, CBasePageView* pView, CDC* pDC) {
    // A pane laid out with no height has no strip to update. A negative point stands for the
    // newest one here, unlike in the base.
    if (m_rcPosition.Height() <= 0) return;
    CIndicatorLinePane::SetReadout(nPoint < 0 ? m_nCount - 1 : nPoint, pView, pDC);
}

float CVolumeRatioPane::ValueAtY(int y) { return YToValue(y, TRUE) * 10; }

void CVolumeRatioPane::DrawLine(CDC* pDC, const RECT* pClip) {
    if (m_nCount <= 0) return;
    CIndicatorLinePane::DrawLine(pDC, pClip);
}

// ---- buy and sell ----

void CBuySellPane::SetPointCount(int n) {
    // Must run before the base call, because the comparison needs the old point count. DrawLine
    // fills this buffer and limits its own loop to the buffer's size.
    if (n != m_nPointCount) m_Diff.assign((size_t)std::max(0, n), 0);
    CIndicatorLinePane::SetPointCount(n);
}

void CBuySellPane::SetData(const MinutePaneData* pData, CBasePageView* pView) {
    if (!pData || pData->count <= 0 || pData->seriesCount < 2) {
        // The base call with null clears m_pSeries, so the pointers are set after it. Fewer than
        // two series count as no data, as the difference needs both.
        CIndicatorLinePane::SetData(nullptr, pView);
        m_pSeries = pData && pData->seriesCount >= 1 ? pData->series[0] : nullptr;
        m_pSell = pData && pData->seriesCount >= 2 ? pData->series[1] : nullptr;
        return;
    }
    m_pSeries = pData->series[0];
    m_pSell = pData->series[1];
    m_nCount = std::min(pData->count, m_nPointCount);
    const int first = std::clamp(pData->first, 0, m_nCount);
    // A full set starts from an empty range, so the scale can shrink here. Both series then go
    // through one shared range, which keeps their lines comparable.
    if (first == 0) {
        m_fRangeMax = -FLT_MAX;
        m_fRangeMin = FLT_MAX;
    }
    float low = m_fRangeMin;
    float high = MaxOfIntSeries(m_pSeries, first, m_nCount, m_fRangeMax, &low);
    high = MaxOfIntSeries(m_pSell, first, m_nCount, high, &low);
    m_nReadoutPoint = m_nCount - 1;
    if (TakeRange(high, low)) Invalidate(pView);
    else InvalidateColumns(this, first, m_nCount - 1, pView);
}

void CBuySellPane::SetReadout(int nPoint, CBasePageView* pView, CDC* pDC) {
    if (m_rcPosition.Height() <= 0) return;
    // Sets the point itself instead of calling the base, whose SetReadout paints a single text in
    // one colour.
    m_nReadoutPoint = nPoint < 0 ? m_nCount - 1 : nPoint;
    if (pDC) {
        DrawBuySellReadout(pDC);
    } else {
        m_rcInvalid = m_rcReadout;
        if (pView) pView->InvalidateObject(this);
    }
}

CString CBuySellPane::ReadoutText() const {
    CString text;
    if (!m_pSeries || !m_pSell || m_nReadoutPoint < 0 || m_nReadoutPoint >= m_nCount) return text;
    const int64_t divisor = m_nValueDivisor ? m_nValueDivisor : 1;
    const int64_t buy = m_pSeries[m_nReadoutPoint], sell = m_pSell[m_nReadoutPoint];
    // The difference is taken before dividing, so it can differ from the two shown numbers: 2100
    // and 900 with a divisor of 1000 give Buy 2, Sell 0, Diff +1.
    text.Format("Buy %lld Sell %lld Diff %+lld", (long long)(buy / divisor), (long long)(sell / divisor),
                (long long)((buy - sell) / divisor));
    return text;
}

void CBuySellPane::DrawBuySellReadout(CDC* pDC) {
    if (m_rcReadout.IsRectEmpty()) return;
    pDC->FillSolidRect(m_rcReadout, GetColor(1));
    if (!m_pSeries || !m_pSell || m_nReadoutPoint < 0 || m_nReadoutPoint >= m_nCount) return;
    CFont* pFont = GetFont(22);
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    const int mode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF old = pDC->GetTextColor();
    const int w = m_rcReadout.Width(), x0 = m_rcReadout.left, top = m_rcReadout.top;
    const int64_t divisor = m_nValueDivisor ? m_nValueDivisor : 1;
    const int64_t buy = m_pSeries[m_nReadoutPoint], sell = m_pSell[m_nReadoutPoint];
    // Labels start at a fixed x and values end at one. In a strip 160 wide, Buy spans 0 to 40,
    // Sell 60 to 100 and Diff 120 to 160.
    auto label = [&](const char* text, int x, COLORREF colour) {
        pDC->SetTextColor(colour);
        pDC->TextOut(x, top, text, (int)std::strlen(text));
    };
    auto value = [&](const char* format, int64_t v, int right) {
        char text[32];
        std::snprintf(text, sizeof text, format, (long long)v);
        CRect r(x0, top, right, m_rcReadout.bottom);
        pDC->DrawText(text, (int)std::strlen(text), r, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    };
    label("Buy", x0, GetColor(49));
    value("%lld", buy / divisor, x0 + w / 4);
    label("Sell", x0 + w / 4 + w / 8, GetColor(50));
    value("%lld", sell / divisor, x0 + w / 2 + w / 8);
    label("Diff", x0 + w / 2 + w / 4, GetColor(51));
    value("%+lld", (buy - sell) / divisor, x0 + w);
    pDC->SetTextColor(old);
    pDC->SetBkMode(mode);
    if (pOld) pDC->SelectObject(pOld);
}

void CBuySellPane::DrawLine(CDC* pDC, const RECT* pClip) {
    if (m_nCount > 0 && m_pSeries && m_pSell) {
        const int count = std::min(m_nCount, (int)m_Diff.size());
        // Both start at 0, so g is at least 0, f is at most 0, and the zero line of the bars lies
        // between them. The difference of two 32-bit values may need 33 bits, hence the 64-bit sum
        // and the clamp for the buffer.
        int64_t g = 0, f = 0;
        for (int i = 0; i < count; ++i) {
            const int64_t d = (int64_t)m_pSeries[i] - m_pSell[i];
            m_Diff[(size_t)i] = (int32_t)std::clamp<int64_t>(d, INT32_MIN + 1, INT32_MAX);
            g = std::max(g, d);
            f = std::min(f, d);
        }
        // If buy equals sell at each point, both limits stay 0 and the base line would be divided
        // by zero.
        if (g != f) {
            const double h = m_rcInner.Height();
            // Puts the lowest difference a quarter of the height above the bottom. With a height
            // of 200, g 30 and f -10, the base is 50 + 25 = 75 pixels up. The span is doubled in
            // full to match the 0.5 used here.
            const int base = m_rcInner.bottom - (int)std::floor(h * 0.25 - h * (double)f / (double)(g - f) * 0.5 + 0.5);
            const int64_t full = std::min<int64_t>((g - f) * 2, INT32_MAX);
            DrawTwoColorBars(pDC, pClip, m_nLineWidth, GetColor(16), GetColor(18), m_Diff.data(), (int)full, base, count);
            DrawLineSeries(pDC, pClip, m_nLineWidth, GetColor(49), m_pSeries, ClampToInt(m_fRangeMax), ClampToInt(m_fRangeMin),
                           count);
            DrawLineSeries(pDC, pClip, m_nLineWidth, GetColor(50), m_pSell, ClampToInt(m_fRangeMax), ClampToInt(m_fRangeMin), count);
        }
    }
    // Outside the tests above, so the strip is cleared or refreshed even when no bars or lines are
    // drawn.
    DrawBuySellReadout(pDC);
}

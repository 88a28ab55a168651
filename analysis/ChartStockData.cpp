/*
 * Derives adjusted bars from raw bars and ex-rights records, and places, hit-tests and describes
 * the markers on a chart's two strips. Loading records drops the adjusted bars, so
 * RebuildChartAdjusted has to run afterwards to get them back. CollectMarkerIcons also changes
 * state: it can move a record to the next bar's date, and FindMarkerRecord then finds it there.
 */
#include "analysis/ChartStockData.h"

#include <algorithm>

void LoadChartExRights(ChartStockData& data, const InstrumentKey& key, int nPriceDivisor) {
    data.adjusted.clear();
    if (!IsStockKey(&key)) {
        // Empty records also make later rebuilds and mode changes stop early for such keys.
        data.exRights = ExRightsData {};
        return;
    }
    LoadExRights(data.exRights, key, nPriceDivisor);
}

bool SetChartAdjustMode(ChartStockData& data, BYTE nMode, int nPeriod, const KLineBar* pRaw, int nCount) {
    if (nMode == data.adjustMode) return false;
    data.adjustMode = nMode;
    // The new mode is already stored here, so a later rebuild uses it even though this call
    // reports no change.
    if (nPeriod < CHART_PERIOD_DAY || data.exRights.records.empty()) return false;
    const bool had = !data.adjusted.empty();
    RebuildChartAdjusted(data, nPeriod, pRaw, nCount);
    // Switching to ADJUST_NONE empties the bars, so the earlier state must count as a change too.
    return had || !data.adjusted.empty();
}

void RebuildChartAdjusted(ChartStockData& data, int nPeriod, const KLineBar* pRaw, int nCount) {
    if (data.adjustMode == ADJUST_NONE || nPeriod < CHART_PERIOD_DAY || data.exRights.records.empty()) {
        data.adjusted.clear();
        data.adjusted.shrink_to_fit();
        return;
    }
    data.adjusted = BuildAdjustedBars(data.exRights.records, pRaw, nCount, data.adjustMode);
}

int MarkerStrip(const RECT& plot, int y) {
    // Ranges are half-open, and the bottom strip wins where a low plot makes the two overlap.
    if (y >= plot.bottom - MARKER_STRIP_HEIGHT && y < plot.bottom) return MARKER_STRIP_EXRIGHTS;
    if (y >= plot.top && y < plot.top + MARKER_STRIP_HEIGHT) return MARKER_STRIP_INFO;
    return MARKER_STRIP_NONE;
}

namespace {

int RecordOfBar(const ChartStockData& data, int nStrip, const KLineBar& bar) {
    const int32_t date = BarDateNumber(bar.time);
    return nStrip == MARKER_STRIP_EXRIGHTS ? FindExRights(data.exRights.records, date) : FindInfoMark(data.marks, date);
}

}  // namespace

int FindMarkerRecord(const ChartStockData& data, int nStrip, const KLineBar* pBars, int nCount, int nBar, float fSpacing) {
    if (nStrip == MARKER_STRIP_NONE || !pBars || nBar < 0 || nBar >= nCount) return -1;
    int record = RecordOfBar(data, nStrip, pBars[nBar]);
    if (record >= 0) {
        // A record still flagged EXR_OWN_DAY has not been moved to its trading bar, and no icon is
        // drawn for it here.
        if (nStrip == MARKER_STRIP_EXRIGHTS && (data.exRights.records[(size_t)record].flags & EXR_OWN_DAY)) return -1;
        return record;
    }
    if (fSpacing > 1.0f || fSpacing <= 0.0f) return -1;
    // Bars packed this tightly are hard to hit exactly, so neighbours count too: spacing 0.5 gives
    // k = 6, and for nBar 2 the search starts at 0.
    const int k = (int)(3.0f / fSpacing);
    for (int i = std::max(0, nBar - k); i < std::min(nCount, nBar + k); ++i) {
        record = RecordOfBar(data, nStrip, pBars[i]);
        if (record >= 0) return record;
    }
    return -1;
}

std::vector<MarkerIcon> CollectMarkerIcons(ChartStockData& data, const KLineBar* pBars, int nCount, int nFirst, int n) {
    std::vector<MarkerIcon> icons;
    if (!pBars || nFirst < 0) return icons;
    // With nFirst 90, n 20 and nCount 100 the window ends at 100; a negative n gives an empty one.
    const int end = std::min(nCount, nFirst + std::max(0, n));
    for (int i = nFirst; i < end; ++i) {
        const int32_t date = BarDateNumber(pBars[i].time);
        const int event = FindExRights(data.exRights.records, date);
        if (event >= 0) {
            ExRightsRecord& r = data.exRights.records[(size_t)event];
            if (!(r.flags & EXR_OWN_DAY)) {
                icons.push_back({ i, MARKER_STRIP_EXRIGHTS });
            } else if (i + 1 < nCount) {
                r.date = BarDateNumber(pBars[i + 1].time);
                // Clearing the flag makes the move happen once. On the last loaded bar there is no
                // next date, so the record stays flagged and gets no icon until another bar
                // follows.
                r.flags = (BYTE)(r.flags & ~EXR_OWN_DAY);
                // Inside the window the next round finds it on its new day.
                if (i + 1 >= end) icons.push_back({ i + 1, MARKER_STRIP_EXRIGHTS });
            }
        }
        if (FindInfoMark(data.marks, date) >= 0) icons.push_back({ i, MARKER_STRIP_INFO });
    }
    return icons;
}

void FormatMarkerTip(const ChartStockData& data, int nStrip, int nRecord, CString& title, CString& text) {
    // Emptied first, so an unknown strip or an out-of-range info index leaves a blank tip.
    title.Empty();
    text.Empty();
    if (nStrip == MARKER_STRIP_EXRIGHTS) {
        FormatExRights(data.exRights, nRecord, title, text);
    } else if (nStrip == MARKER_STRIP_INFO && nRecord >= 0 && nRecord < (int)data.marks.items.size()) {
        FormatInfoMark(data.marks.items[(size_t)nRecord], title, text);
    }
}

void BuildChartMarksRequest(const ChartStockData& data, const InstrumentKey& key, BYTE* pOut) {
    BuildInfoRequest(pOut, INFO_MARKS_REQUEST, INFO_MARKS_MARKER, key, data.marks.newestDate, data.marks.newestTime);
}

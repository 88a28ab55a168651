#pragma once
// What a stock's bar chart keeps beside its bars: the ex-rights events with the adjustment mode
// and the adjusted bars the panes then see, the information marks of its day chart, and the
// local day history. The chart owns one and calls these for its commands, its mouse and its
// requests.
#include <vector>

#include "analysis/ExRights.h"
#include "analysis/HistoryCache.h"
#include "analysis/InfoMarks.h"
#include "platform/core/Rect.h"
#include "platform/core/Types.h"

// Strips of the first pane that show the marks, and the tip values of their records.
enum { MARKER_STRIP_NONE = 0, MARKER_STRIP_EXRIGHTS = 1, MARKER_STRIP_INFO = 16, MARKER_STRIP_HEIGHT = 10 };

struct ChartStockData {
    BYTE adjustMode { ADJUST_NONE };
    ExRightsData exRights;
    std::vector<KLineBar> adjusted;  // the panes' bars while a mode is on (same count as the raw bars)
    InfoMarks marks;
    CHistoryCache history;
};

// A new stock instrument: its ex-rights events (the adjusted bars go).
void LoadChartExRights(ChartStockData& data, const InstrumentKey& key, int nPriceDivisor);

// The adjustment mode of the chart: true when the bars the panes see changed and the chart
// must recalculate. Below period 12, or without events, the mode is only stored.
bool SetChartAdjustMode(ChartStockData& data, BYTE nMode, int nPeriod, const KLineBar* pRaw, int nCount);
// After new raw bars: the adjusted array again for the held mode (nothing without one).
void RebuildChartAdjusted(ChartStockData& data, int nPeriod, const KLineBar* pRaw, int nCount);
// The bars the panes see.
inline const KLineBar* ChartPaneBars(const ChartStockData& data, const KLineBar* pRaw) {
    return data.adjusted.empty() ? pRaw : data.adjusted.data();
}

// The strip of a point of the first pane's plot: the bottom ten pixels the ex-rights strip, the
// top ten the information strip.
int MarkerStrip(const RECT& plot, int y);
// The record (event or mark index) a bar of a strip shows: its own day's; else, when the bars
// are at most a pixel apart, the first found among the bars nBar - k .. nBar + k - 1 with
// k = 3 / spacing. An event of its own day flagged 0x80 shows nothing. -1 none.
int FindMarkerRecord(const ChartStockData& data, int nStrip, const KLineBar* pBars, int nCount, int nBar, float fSpacing);
// An icon of the first pane: the bar it stands on and its strip.
struct MarkerIcon {
    int bar;
    int strip;
};
// The icons of the bars nFirst .. nFirst + n - 1: an event on its day's bar, a mark on its day's
// bar. An event flagged 0x80 (it counts from the next day) goes to the following bar and is
// re-anchored there: its date becomes that bar's day and the flag goes, which keeps what it
// adjusts and lets its tip be found on the bar that shows it.
std::vector<MarkerIcon> CollectMarkerIcons(ChartStockData& data, const KLineBar* pBars, int nCount, int nFirst, int n);

// The tip of a record of a strip.
void FormatMarkerTip(const ChartStockData& data, int nStrip, int nRecord, CString& title, CString& text);

// The 26-byte information-mark request of the chart (before the first bar request of a day chart).
void BuildChartMarksRequest(const ChartStockData& data, const InstrumentKey& key, BYTE* pOut);

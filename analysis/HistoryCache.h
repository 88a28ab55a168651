#pragma once
// The local day history of a chart: the instrument's day file read once, the station asked only
// for what is newer, the reply merged in, week and month bars built from the days, and the new
// bars written back when the chart lets the instrument go.
#include <functional>
#include <vector>

#include "market/Instrument.h"
#include "market/KLineBar.h"
#include "platform/core/String.h"

// Chart periods of the day family.
enum { CHART_PERIOD_MINUTE_LAST = 11, CHART_PERIOD_DAY = 12, CHART_PERIOD_WEEK = 13, CHART_PERIOD_MONTH = 14 };

// Answers of CHistoryCache::Check.
enum { HISTORY_ALL_LOCAL = -8888, HISTORY_NO_CACHE = -1 };

// State bits: the file was looked at, a file was found, the file answered the first request.
enum : BYTE { HISTORY_LOOKED = 1, HISTORY_FOUND = 2, HISTORY_ANSWERED = 4 };

// Limits of a usable file.
enum { HISTORY_MAX_ASK = 500, HISTORY_MAX_RECORDS = 50000 };

// The bar file of a chart: chart periods up to 11 minutes, 12 day, 13 week, 14 month (others:
// empty). A futures chart with flag 0x02 names its continuous contract: variant 1..8 gives
// "A0" and the digit v - 1 as characters 4 to 6, else the fourth character becomes "1" or "0".
// Empty when the code is not a plain file name or the folder is missing.
CString BarFilePath(const InstrumentKey& key, int nPeriod, BYTE nVariant, BYTE nChartFlags);

// Same trading day: stocks by exact time, futures within a day and on the same day of the month.
bool IsSameBarDay(int32_t t1, int32_t t2, bool bStock);

class CHistoryCache {
public:
    CString m_strPath;
    BYTE m_nState { 0 };
    bool m_bStock { false };
    int m_nTimeOffset { 0 };          // futures: the exchange's offset the chart adds in memory
    std::vector<KLineBar> m_Bars;     // the history array: its size is the capacity
    int m_nHeld { 0 };
    int m_nRead { 0 };                // the bars that are in the file as it is
    int m_nFileRecords { 0 };         // the file's records the chart knows: more are a download's
    // Where the cache's messages go: the system message window.
    std::function<void(const char*)> m_Report;

    bool HasArray() const { return !m_Bars.empty(); }

    // Before each bar request of the chart: HISTORY_ALL_LOCAL nothing to ask, n > 0 the bars to
    // ask beyond the file, HISTORY_NO_CACHE ask as without a cache.
    int Check(const InstrumentKey& key, int nPeriod, BYTE nVariant, BYTE nChartFlags, int nTimeOffset,
              int32_t nRefPrice);
    // The day file of the key: bars to ask, 0 when it cannot serve.
    int Load(const InstrumentKey& key, BYTE nVariant, BYTE nChartFlags, int nTimeOffset, int32_t nRefPrice);
    // The file into the history array: bars to ask, or -1 (the file is not used).
    int Read(const CString& path, BYTE market, int nTimeOffset, int32_t nRefPrice);
    // Day bars of a reply, oldest first; the part from the first new or changed bar replaces the
    // held bars from there.
    void Merge(const KLineBar* pBars, int nCount);
    // A new live day behind the held bars; false (with the message) without the array or room.
    bool AppendBar(const KLineBar& bar);
    // The live day's bar in place of the last held one.
    void ReplaceLastBar(const KLineBar& bar);
    // The bars a day (the history itself), week or month chart shows.
    std::vector<KLineBar> BuildBars(int nPeriod) const;
    // The held bars beyond the file's part into the file; false when it could not be written.
    bool Write();
    void Reset();

private:
    void Report(const char* pszText) const;
};

// Week (kind 160) or month (176) bars of day bars.
std::vector<KLineBar> BuildWeekMonthBars(const KLineBar* pDays, int nCount, int16_t nKind, bool bStock);

// The file's bytes at the records from nFirst to nEnd of the array: futures without the time
// offset, stocks as 40-byte records. The file must exist and hold at least nFirst records. Of
// the records after them, those from nKnown on (a download added them after the chart read the
// file) that are later than the last bar written stay behind it; the rest are cut, so that the
// file stays in time order.
bool WriteHistoryCache(const CString& path, bool bStock, int nTimeOffset, const KLineBar* pBars, int nFirst, int nEnd, int nKnown);

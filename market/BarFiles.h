#pragma once
// Bar history on disk: one file per instrument and period under the stock and futures data
// folders, raw records in ascending time, and the week and month files rebuilt from the days.
#include <cstddef>
#include <cstring>
#include <vector>

#include "market/Instrument.h"
#include "market/KLineBar.h"
#include "platform/core/String.h"

#pragma pack(push, 1)
// A stock bar in a file.
struct StockFileBar {
    int32_t date;  // yyyymmdd
    int32_t open;
    int32_t high;
    int32_t low;
    int32_t close;
    int32_t amount;
    int32_t volume;
    int32_t extra[3];  // carried unchanged
};
#pragma pack(pop)
static_assert(sizeof(StockFileBar) == 40);
static_assert(offsetof(StockFileBar, amount) == 20);
static_assert(offsetof(StockFileBar, volume) == 24);

// Period codes of the bar files; 64, 80, 96, 112 and 128 are the minute periods.
enum : int16_t {
    PERIOD_MIN_FIRST = 64,
    PERIOD_MIN_LAST = 128,
    PERIOD_DAY = 144,
    PERIOD_WEEK = 160,
    PERIOD_MONTH = 176,
};

// The stock market folders and text files under g_DataDir; the frame constructor builds them.
extern CString g_ShDataDir;   // "data\shase\"
extern CString g_SzDataDir;   // "data\sznse\"
extern CString g_ShNewsPath;  // "dat\shnews.txt"
extern CString g_SzNewsPath;  // "dat\sznews.txt"
extern CString g_QsInfoPath;  // "data\qsinfo\qsxx.txt"
void BuildStockDataPaths();

// Bytes of one bar record of the key's files: stocks 40, futures 28.
inline int BarRecordSize(const InstrumentKey& key) {
    return IsStockKey(&key) ? (int)sizeof(StockFileBar) : (int)sizeof(KLineBar);
}
// The code of a key as it names its files: the characters before the terminator.
inline CString BarFileCode(const InstrumentKey& key) { return CString(key.code, (int)strnlen(key.code, sizeof key.code)); }
// The key's code may become a file name: up to six letters, digits or blanks before the
// terminator, at least one.
bool IsPlainInstrumentCode(const InstrumentKey& key);

// The bar file of a key and period: 0 when the path was built. folderOnly writes the market
// folder and stops. An unknown market or code gives an empty path; an unknown period an empty
// path and non-zero; a missing period folder leaves the folder in `out` and gives non-zero.
int GetBarFilePath(CString& out, const InstrumentKey& key, int16_t period, bool folderOnly);

// 0 same week (160) or month (176), 1 t1 later, -1 t1 earlier; -2 for other codes within the
// code's span in seconds.
int CompareTimeByPeriod(time_t t1, time_t t2, int16_t period);

// Week (160) or month (176) bars of day bars in memory (times as the chart holds them): each
// takes its first day's open, its last day's time and close, the extremes and the summed volume;
// the seventh field is the last day's open interest (futures) or the summed amount (stocks).
std::vector<KLineBar> BuildPeriodBars(const KLineBar* pDays, int nCount, int16_t period, bool bStock);

// Regenerate ".wek" and ".mnt" from ".day"; dayOffset moves futures times to their trading day.
void RebuildWeekMonthBars(const InstrumentKey& key, int dayOffset);
void RebuildWeekMonthStockBars(const InstrumentKey& key);

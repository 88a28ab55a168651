/*
 * Turns an instrument key and period code into a bar file path, and condenses day bars into week
 * and month bars. One aggregation template serves file records, futures bars and stock bars in
 * memory; overloads of PeriodTime, AddDay and FinishWith supply what differs between them. The
 * rebuild reads the day file, aggregates it twice and replaces the two derived files, while
 * BuildPeriodBars does the same work purely in memory. The stock folders are globals that stay
 * empty until BuildStockDataPaths has run, and until then stock paths cannot be built.
 */
#include "market/BarFiles.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "market/AppPaths.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"

CString g_ShDataDir;
CString g_SzDataDir;
CString g_ShNewsPath;
CString g_SzNewsPath;
CString g_QsInfoPath;

// The pieces are joined without adding a separator, so g_DataDir must already be set and end in a
// backslash.
void BuildStockDataPaths() {
    g_ShDataDir = g_DataDir + "data\\shase\\";
    g_SzDataDir = g_DataDir + "data\\sznse\\";
    g_ShNewsPath = g_DataDir + "dat\\shnews.txt";
    g_SzNewsPath = g_DataDir + "dat\\sznews.txt";
    g_QsInfoPath = g_DataDir + "data\\qsinfo\\qsxx.txt";
}

namespace {

constexpr time_t DAY_SECONDS = 86400;
constexpr time_t WEEK_SPAN = 7 * DAY_SECONDS;
constexpr time_t MONTH_SPAN = 31 * DAY_SECONDS;
constexpr time_t WEEK_LAST_OFFSET = 601200;  // 6 days 23 hours after the Sunday start

// Below '0' the high four bits choose the folder: 0x10 to 0x1F and 0x20 to 0x2F are the two stock
// folders, and the rest give an empty string, which callers take as an unknown market. From '0' up
// each byte finds a folder, with the last line as the catch-all.
CString MarketFolder(BYTE market) {
    if (market < '0') {
        if ((market & 0xF0) == 0x10) return g_ShDataDir;
        if ((market & 0xF0) == 0x20) return g_SzDataDir;
        return CString();
    }
    if (market <= '?') return g_QhDataDir + "data\\QhChn\\";
    if (market >= 'P' && market <= 'S') return g_QhDataDir + "data\\Hk\\";
    return g_QhDataDir + "data\\Qh\\";
}

bool PeriodFolder(int16_t period, const char*& folder, const char*& extension) {
    // The remainder test admits 64, 80, 96, 112 and 128 but not, say, 72. On a false return the
    // two outputs are left untouched.
    if (period >= PERIOD_MIN_FIRST && period <= PERIOD_MIN_LAST && period % 16 == 0) {
        folder = "min\\";
        extension = ".nmn";
    } else if (period == PERIOD_DAY) {
        folder = "day\\";
        extension = ".day";
    } else if (period == PERIOD_WEEK) {
        folder = "week\\";
        extension = ".wek";
    } else if (period == PERIOD_MONTH) {
        folder = "month\\";
        extension = ".mnt";
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Week and month bars from day bars

time_t PeriodTime(const KLineBar& bar, int dayOffset) {
    // Added in 64 bits so that a large offset cannot wrap the bar's time; a result before 1970
    // becomes 0.
    long long t = (long long)bar.time + dayOffset;
    return t < 0 ? 0 : (time_t)t;
}
// The date already names the day, so the offset is ignored.
time_t PeriodTime(const StockFileBar& bar, int) { return IntDateToTime(bar.date).GetTime(); }

// A sum that stays in its 32-bit field.
int32_t AddClamped(int32_t a, int32_t b) {
    // Saturates instead of wrapping: 2,000,000,000 plus 500,000,000 gives 2,147,483,647.
    long long sum = (long long)a + b;
    return (int32_t)std::clamp<long long>(sum, INT32_MIN, INT32_MAX);
}

// Open interest is a level, not a flow, so the last day's value stands for the whole period.
void FinishWith(KLineBar& period, const KLineBar& lastDay) {
    period.time = lastDay.time;
    period.close = lastDay.close;
    period.openInterest = lastDay.openInterest;
}
void FinishWith(StockFileBar& period, const StockFileBar& lastDay) {
    period.date = lastDay.date;
    period.close = lastDay.close;
}

void AddDay(KLineBar& period, const KLineBar& day) {
    period.high = std::max(period.high, day.high);
    period.low = std::min(period.low, day.low);
    period.volume = AddClamped(period.volume, day.volume);
}

// A stock bar in memory carries its amount as seventh field: summed like the volume.
struct StockMemoryBar : KLineBar {};
// Leaves openInterest alone: here it holds the amount that AddDay has summed, and copying the last
// day's value would destroy it.
void FinishWith(StockMemoryBar& period, const StockMemoryBar& lastDay) {
    period.time = lastDay.time;
    period.close = lastDay.close;
}
void AddDay(StockMemoryBar& period, const StockMemoryBar& day) {
    // The cast selects the KLineBar overload; without it this function would call itself without
    // end.
    AddDay(static_cast<KLineBar&>(period), day);
    period.openInterest = AddClamped(period.openInterest, day.openInterest);
}
time_t PeriodTime(const StockMemoryBar& bar, int) { return bar.time < 0 ? 0 : (time_t)bar.time; }
// The amount of a week or month is the sum of its days, as its volume is.
void AddDay(StockFileBar& period, const StockFileBar& day) {
    period.high = std::max(period.high, day.high);
    period.low = std::min(period.low, day.low);
    period.volume = AddClamped(period.volume, day.volume);
    period.amount = AddClamped(period.amount, day.amount);
}

// Needs at least one day, in ascending time. Each period starts as a copy of its first day, which
// supplies the open, and is closed with the last day before the change. With five days of one week
// and one of the next, the change shows at i = 5, days[4] closes the first bar, and the last bar
// is closed after the loop.
template <class Bar>
std::vector<Bar> AggregateDays(const std::vector<Bar>& days, int16_t period, int dayOffset) {
    std::vector<Bar> out;
    Bar current = days.front();
    for (size_t i = 1; i < days.size(); ++i) {
        // The current bar keeps its first day's time until FinishWith runs, so each day is
        // compared with the start of the period.
        if (CompareTimeByPeriod(PeriodTime(days[i], dayOffset), PeriodTime(current, dayOffset), period) != 0) {
            FinishWith(current, days[i - 1]);
            out.push_back(current);
            current = days[i];
        } else {
            AddDay(current, days[i]);
        }
    }
    FinishWith(current, days.back());
    out.push_back(current);
    return out;
}

template <class Bar>
bool WriteBars(const CString& path, const std::vector<Bar>& bars) {
    return ReplaceFileContents(path, bars.data(), bars.size() * sizeof(Bar)) != FALSE;
}

// Bar must match the records of the key's files, 40 bytes for stocks and 28 for futures. The size
// division rounds down: 85 bytes of futures data give 3 bars.
template <class Bar>
void RebuildFromDays(const InstrumentKey& key, int dayOffset) {
    CString dayPath, weekPath, monthPath;
    if (GetBarFilePath(dayPath, key, PERIOD_DAY, false) != 0) return;
    std::string bytes;
    if (!ReadFileBytes(dayPath, bytes)) return;
    std::vector<Bar> days(bytes.size() / sizeof(Bar));  // a partial last record is left out
    if (days.empty()) return;
    std::memcpy(days.data(), bytes.data(), days.size() * sizeof(Bar));
    // Both target paths are settled before the first write, so a missing month folder leaves the
    // week file untouched too.
    if (GetBarFilePath(weekPath, key, PERIOD_WEEK, false) != 0) return;
    if (GetBarFilePath(monthPath, key, PERIOD_MONTH, false) != 0) return;
    WriteBars(weekPath, AggregateDays(days, PERIOD_WEEK, dayOffset));
    WriteBars(monthPath, AggregateDays(days, PERIOD_MONTH, dayOffset));
}

}  // namespace

bool IsPlainInstrumentCode(const InstrumentKey& key) {
    // The code may fill its array without a terminator, hence the bounded length. Refusing dots,
    // colons and backslashes keeps the resulting name inside its folder.
    size_t n = strnlen(key.code, sizeof key.code);
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = key.code[i];
        bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ';
        if (!plain) return false;
    }
    return true;
}

int GetBarFilePath(CString& out, const InstrumentKey& key, int16_t period, bool folderOnly) {
    out = MarketFolder(key.market);
    if (out.IsEmpty()) return 1;
    if (folderOnly) return 0;
    const char* folder = nullptr;
    const char* extension = nullptr;
    if (!PeriodFolder(period, folder, extension) || !IsPlainInstrumentCode(key)) {
        out.Empty();
        return 1;
    }
    out += folder;
    // Folders are not created here. A return of 0 says the folder exists, not that the file does:
    // market 0x11, code 600000 and period 144 give "data\shase\day\600000.day" under g_DataDir.
    if (!PathIsDirectory(out)) return 1;
    out += BarFileCode(key) + extension;
    return 0;
}

int CompareTimeByPeriod(time_t t1, time_t t2, int16_t period) {
    if (t1 < 0) t1 = 0;
    if (t2 < 0) t2 = 0;
    // Times further apart than 7 or 31 days cannot share a week or month, so the sign decides
    // without a calendar lookup.
    time_t span = period == PERIOD_WEEK ? WEEK_SPAN : period == PERIOD_MONTH ? MONTH_SPAN : (time_t)period;
    if (t1 - t2 > span) return 1;
    if (t1 - t2 < -span) return -1;
    struct tm local {};
    if (period == PERIOD_WEEK) {
        platform::LocalTime(t1, &local);
        // Steps back to Sunday 00:00 local time: for a Wednesday at 10:30 that is 3 days, 10 hours
        // and 30 minutes.
        time_t weekStart = t1 - (time_t)local.tm_wday * DAY_SECONDS - local.tm_hour * 3600 - local.tm_min * 60 - local.tm_sec;
        if (t2 < weekStart) return 1;
        return t2 - weekStart <= WEEK_LAST_OFFSET ? 0 : -1;
    }
    if (period == PERIOD_MONTH) {
        platform::LocalTime(t1, &local);
        // Counting months from one origin keeps years apart: December 2023 is 123 * 12 + 11 = 1487
        // and January 2024 is 1488.
        int month1 = local.tm_year * 12 + local.tm_mon;
        platform::LocalTime(t2, &local);
        int month2 = local.tm_year * 12 + local.tm_mon;
        if (month1 == month2) return 0;
        return t1 - t2 <= 0 ? -1 : 1;
    }
    return -2;
}

// Expects the week or month code. For another code CompareTimeByPeriod does not return 0, so each
// day would come out as a bar of its own.
std::vector<KLineBar> BuildPeriodBars(const KLineBar* pDays, int nCount, int16_t period, bool bStock) {
    if (!pDays || nCount <= 0) return {};
    if (!bStock) return AggregateDays(std::vector<KLineBar>(pDays, pDays + nCount), period, 0);
    static_assert(sizeof(StockMemoryBar) == sizeof(KLineBar));
    // The stock type adds no fields; it exists so that overload resolution picks the summing
    // AddDay. The equal size lets the bars be copied over and back as raw bytes.
    std::vector<StockMemoryBar> days((size_t)nCount);
    std::memcpy(static_cast<void*>(days.data()), pDays, (size_t)nCount * sizeof(KLineBar));
    std::vector<StockMemoryBar> built = AggregateDays(days, period, 0);
    std::vector<KLineBar> out(built.size());
    if (!built.empty()) std::memcpy(out.data(), static_cast<const void*>(built.data()), built.size() * sizeof(KLineBar));
    return out;
}

void RebuildWeekMonthBars(const InstrumentKey& key, int dayOffset) { RebuildFromDays<KLineBar>(key, dayOffset); }

void RebuildWeekMonthStockBars(const InstrumentKey& key) { RebuildFromDays<StockFileBar>(key, 0); }

/*
 * Keeps a local file of daily bars in memory, so that a chart needs to request only the days
 * missing since the last stored one. Check loads the file once through Load and Read and returns
 * how many bars to request; Merge then lays the reply over the held bars, and Write stores what
 * differs. Three counters tie these steps together: m_nHeld bars are in use in m_Bars, the first
 * m_nRead of them need no rewriting, and m_nFileRecords is the record count the file is known to
 * have. Week and month bars are built from the daily ones on demand.
 */
#include "analysis/HistoryCache.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "framework/FrameServices.h"
#include "framework/RichTextViewer.h"
#include "market/AppPaths.h"
#include "market/BarFiles.h"
#include "market/FrameGlobals.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"

namespace {

constexpr int32_t WEEK_SECONDS = 604800;

// Every minute period maps to the same code, and 0 means that the period has no bar file.
int16_t PeriodCode(int nPeriod) {
    if (nPeriod >= 0 && nPeriod <= CHART_PERIOD_MINUTE_LAST) return PERIOD_MIN_FIRST;
    if (nPeriod == CHART_PERIOD_DAY) return PERIOD_DAY;
    if (nPeriod == CHART_PERIOD_WEEK) return PERIOD_WEEK;
    if (nPeriod == CHART_PERIOD_MONTH) return PERIOD_MONTH;
    return 0;
}

// Rewrites the code in place, so callers pass a copy. Variants 1 to 8 put A00 to A07 at positions
// 3 to 5. Any other variant changes position 3 alone: an odd character there becomes '1' for the
// four listed prefixes and '0' for the rest, an even one becomes '0'.
void ContinuousCode(InstrumentKey& key, BYTE nVariant) {
    if (nVariant >= 1 && nVariant <= 8) {
        key.code[3] = 'A';
        key.code[4] = '0';
        key.code[5] = (char)('0' + nVariant - 1);
        return;
    }
    if (key.code[3] & 1) {
        static const char* const kOnes[] = { "322", "282", "186", "741" };
        bool one = std::any_of(std::begin(kOnes), std::end(kOnes),
                               [&](const char* p) { return std::memcmp(key.code, p, 3) == 0; });
        key.code[3] = one ? '1' : '0';
    } else {
        key.code[3] = '0';
    }
}

// Stock files store a date number while bars in memory carry a time. This converts on reading, and
// DateNumber converts back on writing.
int32_t StockDateTime(int32_t date) { return (int32_t)IntDateToTime(date).GetTime(); }
int32_t DateNumber(int32_t t) { return TimeToDateInt(CTime((time_t)t), false); }

}  // namespace

// Stocks of markets other than Shanghai and Shenzhen have no bar file: the downloads that write
// these files write none for them either (GetBarFilePath).
CString BarFilePath(const InstrumentKey& key, int nPeriod, BYTE nVariant, BYTE nChartFlags) {
    int16_t code = PeriodCode(nPeriod);
    if (code == 0) return CString();
    InstrumentKey named = key;
    if (!IsStockKey(&key) && (nChartFlags & 0x02)) ContinuousCode(named, nVariant);
    CString path;
    if (GetBarFilePath(path, named, code, false) != 0) return CString();
    return path;
}

// Stock times are derived from dates, so equal days give equal values. Other bars carry a time of
// day, so the day of the month is compared; the one-day limit before it keeps 5 March from
// matching 5 April.
bool IsSameBarDay(int32_t t1, int32_t t2, bool bStock) {
    if (bStock) return t1 == t2;
    if (std::abs((long long)t1 - t2) > 86400) return false;
    struct tm a {}, b {};
    platform::LocalTime(t1, &a);
    platform::LocalTime(t2, &b);
    return a.tm_mday == b.tm_mday;
}

void CHistoryCache::Report(const char* pszText) const {
    if (m_Report) m_Report(pszText);
    else ShowSystemMessage(pszText);
}

// Returns a positive number of bars to request on the first successful look, and HISTORY_ALL_LOCAL
// on later calls. Minute periods never use this cache.
int CHistoryCache::Check(const InstrumentKey& key, int nPeriod, BYTE nVariant, BYTE nChartFlags, int nTimeOffset,
                         int32_t nRefPrice) {
    if (nPeriod < CHART_PERIOD_DAY || nPeriod > CHART_PERIOD_MONTH || g_DataDirFlags == 0) return HISTORY_NO_CACHE;
    if (HasArray()) return HISTORY_ALL_LOCAL;
    if (!(m_nState & HISTORY_LOOKED)) {
        // Set before loading, so a missing or unusable file is not tried again until Reset clears
        // the state.
        m_nState |= HISTORY_LOOKED;
        int ask = Load(key, nVariant, nChartFlags, nTimeOffset, nRefPrice);
        if (ask > 0) {
            m_nState |= HISTORY_ANSWERED;
            return ask;
        }
        return HISTORY_NO_CACHE;
    }
    return (m_nState & HISTORY_ANSWERED) ? HISTORY_ALL_LOCAL : HISTORY_NO_CACHE;
}

int CHistoryCache::Load(const InstrumentKey& key, BYTE nVariant, BYTE nChartFlags, int nTimeOffset, int32_t nRefPrice) {
    // The daily file is used whatever period the chart shows, because week and month bars are
    // built from it.
    CString path = BarFilePath(key, CHART_PERIOD_DAY, nVariant, nChartFlags);
    if (path.IsEmpty() || !PathFileExists(path)) return 0;
    m_strPath = path;
    m_nState |= HISTORY_FOUND;
    int ask = Read(path, key.market, nTimeOffset, nRefPrice);
    return ask < 0 ? 0 : ask;
}

// Returns the number of bars to request, or -1 with no bars loaded. The members change only after
// all checks on the file have passed.
int CHistoryCache::Read(const CString& path, BYTE market, int nTimeOffset, int32_t nRefPrice) {
    CFile file;
    if (path.IsEmpty() || !file.Open(path, CFile::modeRead | CFile::typeBinary)) return -1;
    const bool stock = market < '0';
    const size_t recordSize = stock ? sizeof(StockFileBar) : sizeof(KLineBar);
    // The division drops an incomplete record at the end of the file.
    const size_t count = (size_t)(file.GetLength() / recordSize);
    if (count == 0) return -1;

    // The last record first: a file over the limit is not read further.
    char lastRecord[sizeof(StockFileBar)] {};
    file.Seek((LONGLONG)((count - 1) * recordSize), CFile::begin);
    if (file.Read(lastRecord, (UINT)recordSize) != recordSize) return -1;
    int32_t lastTime = 0;
    if (stock) {
        StockFileBar last;
        std::memcpy(&last, lastRecord, sizeof last);
        lastTime = last.date > 0 ? StockDateTime(last.date) : 0;
    } else {
        KLineBar last;
        std::memcpy(&last, lastRecord, sizeof last);
        lastTime = last.time;
    }
    if (lastTime <= 0) {
        // Windows does not delete a file while this handle holds it open without delete sharing,
        // so it is closed first.
        file.Close();
        DeleteFile(path);
        CString text;
        text.Format("本地文件%s 存在无效记录,该文件已被删除!", (const char*)path);
        Report(text);
        return -1;
    }

    long long ask = 10;
    // Five trading days per week of gap, plus 10 spare. A last bar 14 days old gives 1209600 * 5 /
    // 604800 + 10 = 20; one at or after the current time gives just 10.
    if ((time_t)lastTime < g_CurTimeT) ask = ((long long)g_CurTimeT - lastTime) * 5 / WEEK_SECONDS + 10;
    if (ask > HISTORY_MAX_ASK || count > HISTORY_MAX_RECORDS) {
        CString text;
        text.Format("LongHis Error: LeftToReq:%d LocalRecCnt:%d", (int)std::min<long long>(ask, INT32_MAX),
                    (int)std::min<size_t>(count, INT32_MAX));
        Report(text);
        return -1;
    }
    std::string bytes(count * recordSize, '\0');
    file.SeekToBegin();
    if (file.Read(bytes.data(), (UINT)bytes.size()) != bytes.size()) return -1;

    try {
        // Room for the stored bars, the full reply and 10 more, so AppendBar still finds space
        // after a merge.
        m_Bars.assign(count + (size_t)ask + 10, KLineBar {});
    } catch (const std::bad_alloc&) {
        Report("Error new pDataLongHis");
        return -1;
    }
    for (size_t i = 0; i < count; ++i) {
        KLineBar& bar = m_Bars[i];
        const char* record = bytes.data() + i * recordSize;
        if (stock) {
            StockFileBar in;
            std::memcpy(&in, record, sizeof in);
            bar = KLineBar { StockDateTime(in.date), in.open, in.high, in.low, in.close, in.volume, in.amount };
        } else {
            std::memcpy(&bar, record, sizeof bar);
            // The offset is added on loading and taken off again in WriteHistoryCache, so the file
            // keeps its own time base.
            long long t = (long long)bar.time + nTimeOffset;
            bar.time = t < 0 ? 0 : (int32_t)std::min<long long>(t, INT32_MAX);
        }
        // The order matters: each repair uses values already repaired. With a previous close of
        // 100 and four zero prices, open becomes 100, and high, low and close follow from it.
        if (bar.open <= 0) bar.open = i == 0 ? nRefPrice : m_Bars[i - 1].close;
        if (bar.high <= 0) bar.high = bar.open;
        if (bar.low <= 0) bar.low = bar.high;
        if (bar.close <= 0) bar.close = bar.open;
        if (bar.volume < 0) bar.volume = 0;
        if (stock && bar.openInterest < 0) bar.openInterest = 0;
    }
    m_bStock = stock;
    m_nTimeOffset = nTimeOffset;
    m_nHeld = m_nRead = m_nFileRecords = (int)count;
    return (int)ask;
}

// Example: days 1 to 10 are held and days 8 to 12 arrive, with 8 and 9 identical. The search finds
// index 7, the comparison moves pos to 9, and days 10 to 12 are copied there. m_nRead is then 9
// and m_nHeld 12, so Write stores three bars.
void CHistoryCache::Merge(const KLineBar* pBars, int nCount) {
    if (!HasArray() || !pBars || nCount <= 0) return;
    const KLineBar& first = pBars[0];
    int found = -1;
    for (int i = std::min(m_nRead, m_nHeld) - 1; i >= 0; --i) {
        if (m_Bars[(size_t)i].time <= first.time) {
            found = i;
            break;
        }
    }
    int pos = 0;
    bool skip = false;
    if (found >= 0) {
        if (IsSameBarDay(m_Bars[(size_t)found].time, first.time, m_bStock)) {
            pos = found;
            skip = true;
        } else {
            pos = found + 1;
            // A held bar can be later than the first received one and still belong to its day, for
            // example 15:00 against 09:00.
            skip = pos < m_nRead && IsSameBarDay(m_Bars[(size_t)pos].time, first.time, m_bStock);
        }
    }
    int k = 0;
    if (skip) {
        while (k < nCount && pos < m_nRead) {
            const KLineBar& held = m_Bars[(size_t)pos];
            const KLineBar& got = pBars[k];
            if (!IsSameBarDay(held.time, got.time, m_bStock) || held.open != got.open || held.high != got.high
                || held.low != got.low || held.close != got.close || held.volume != got.volume
                || held.openInterest != got.openInterest)
                break;
            ++k;
            ++pos;
        }
    }
    // Bars from pos on count as unsaved, even when nothing is left to copy.
    m_nRead = pos;
    const int remaining = nCount - k;
    if (remaining <= 0) return;
    if (remaining >= (int)m_Bars.size() - pos) {
        Report("Error:nLocaSpace is too small!");
        return;
    }
    std::memcpy(&m_Bars[(size_t)pos], pBars + k, (size_t)remaining * sizeof(KLineBar));
    // Held bars beyond the end of the reply are dropped.
    m_nHeld = pos + remaining;
}

// Leaves m_nRead alone, so the next Write stores the new bar.
bool CHistoryCache::AppendBar(const KLineBar& bar) {
    if (!HasArray()) {
        Report("Error: LongHis, pData == NULL");
        return false;
    }
    if ((int)m_Bars.size() - m_nHeld < 1) {
        Report("Error: LongHis, _nLocaSpace-_nLongHisCnt<1");
        return false;
    }
    m_Bars[(size_t)m_nHeld++] = bar;
    return true;
}

void CHistoryCache::ReplaceLastBar(const KLineBar& bar) {
    if (HasArray() && m_nHeld > 0) m_Bars[(size_t)m_nHeld - 1] = bar;
}

std::vector<KLineBar> CHistoryCache::BuildBars(int nPeriod) const {
    if (!HasArray()) return {};
    // Copies only the bars in use; the rest of the array is spare room.
    if (nPeriod == CHART_PERIOD_DAY) return std::vector<KLineBar>(m_Bars.begin(), m_Bars.begin() + m_nHeld);
    if (nPeriod == CHART_PERIOD_WEEK) return BuildWeekMonthBars(m_Bars.data(), m_nHeld, PERIOD_WEEK, m_bStock);
    if (nPeriod == CHART_PERIOD_MONTH) return BuildWeekMonthBars(m_Bars.data(), m_nHeld, PERIOD_MONTH, m_bStock);
    return {};
}

bool CHistoryCache::Write() {
    if (!HasArray() || m_nRead >= m_nHeld) return true;
    if (!WriteHistoryCache(m_strPath, m_bStock, m_nTimeOffset, m_Bars.data(), m_nRead, m_nHeld, m_nFileRecords)) return false;
    // After a successful write the file matches memory up to m_nHeld. Records kept behind that
    // point count as unknown and are checked again next time.
    m_nRead = m_nFileRecords = m_nHeld;
    return true;
}

void CHistoryCache::Reset() {
    m_strPath.Empty();
    m_nState = 0;
    m_Bars.clear();
    // clear alone would keep the memory reserved.
    m_Bars.shrink_to_fit();
    m_nHeld = m_nRead = m_nFileRecords = 0;
}

std::vector<KLineBar> BuildWeekMonthBars(const KLineBar* pDays, int nCount, int16_t nKind, bool bStock) {
    return BuildPeriodBars(pDays, nCount, nKind, bStock);
}

// Keeps the first nFirst records of the file, writes bars nFirst to nEnd - 1 after them, then puts
// back newer records that appeared beyond nKnown. Returns false if the file is missing or holds
// fewer than nFirst records.
bool WriteHistoryCache(const CString& path, bool bStock, int nTimeOffset, const KLineBar* pBars, int nFirst, int nEnd, int nKnown) {
    if (path.IsEmpty() || !pBars || nFirst < 0 || nEnd < nFirst) return false;
    std::string bytes;
    if (!PathFileExists(path) || !ReadFileBytes(path, bytes)) return false;
    const size_t recordSize = bStock ? sizeof(StockFileBar) : sizeof(KLineBar);
    const size_t records = bytes.size() / recordSize;
    if (records < (size_t)nFirst) return false;
    // What a download added: from the first of its records later than the last bar written.
    std::string added;
    if (nEnd > 0 && records > (size_t)std::max(nKnown, 0)) {
        const KLineBar& last = pBars[nEnd - 1];
        // Brought into the file's own units, a date number or a time without the offset, to
        // compare with the raw records.
        const long long lastTime = bStock ? DateNumber(last.time) : (long long)last.time - nTimeOffset;
        for (size_t i = (size_t)std::max(nKnown, 0); i < records; ++i) {
            const char* record = bytes.data() + i * recordSize;
            int32_t t = 0;
            std::memcpy(&t, record, sizeof t);  // the date or the time, first in both records
            if (t > lastTime) {
                added.assign(record, (records - i) * recordSize);
                break;
            }
        }
    }
    // Cuts off the old tail; the newer records were copied out before this.
    bytes.resize((size_t)nFirst * recordSize);
    for (int i = nFirst; i < nEnd; ++i) {
        const KLineBar& bar = pBars[i];
        if (bStock) {
            StockFileBar out {};
            out.date = DateNumber(bar.time);
            out.open = bar.open;
            out.high = bar.high;
            out.low = bar.low;
            out.close = bar.close;
            out.amount = bar.openInterest;
            out.volume = bar.volume;
            bytes.append(reinterpret_cast<const char*>(&out), sizeof out);
        } else {
            KLineBar out = bar;
            long long t = (long long)bar.time - nTimeOffset;
            out.time = t < 0 ? 0 : (int32_t)t;
            bytes.append(reinterpret_cast<const char*>(&out), sizeof out);
        }
    }
    bytes += added;
    return ReplaceFileContents(path, bytes.data(), bytes.size()) != FALSE;
}

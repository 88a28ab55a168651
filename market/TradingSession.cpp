/*
 * Loads the trading sessions and converts between a minute and its position in the session with
 * the breaks left out. BuildTradingSessions parses the day records, then their marks, appends one
 * fixed record, derives four night variants and reads which products use them. FindTradingSession
 * looks through the night products first, then the product patterns, then the market records. The
 * records it returns belong to the global arrays, so the pointers become invalid at the next build
 * or free.
 */
#include "market/TradingSession.h"

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "market/AppPaths.h"
#include "market/IniFile.h"
#include "market/InstrumentLookup.h"
#include "market/Utilities.h"
#include "platform/core/File.h"

TradingSessionRecord* g_TradingSessions = nullptr;
int g_TradingSessionCount = 0;
TradingSessionRecord* g_NightSessions = nullptr;
int g_NightSessionCount = 0;
NightTradeItem* g_NightTradeItems = nullptr;
int g_NightTradeCount = 0;

namespace {

// Splits off the first whitespace-separated token (cut to size - 1 bytes) and returns the rest.
const char* TakeToken(const char* text, char* token, size_t size) {
    while (*text && std::isspace((unsigned char)*text)) ++text;
    size_t n = 0;
    while (*text && !std::isspace((unsigned char)*text)) {
        // Characters that do not fit are dropped but still passed over, so the returned rest
        // starts behind the whole token.
        if (n + 1 < size) token[n++] = *text;
        ++text;
    }
    token[n] = '\0';
    return text;
}

void ParseSessionValue(const char* value, TradingSessionRecord& r) {
    r.kind = value[0];
    char name[64];
    const char* rest = TakeToken(value, name, sizeof name);
    int items = name[0] ? 1 : 0;
    int open = 0, close1 = 0, open2 = 0, minutes = 0, b1s = 0, b1l = 0, b2s = 0, b2l = 0, b3s = 0, b3l = 0;
    unsigned hex1 = 0, hex2 = 0;
    if (items) {
        // After the name come four decimal numbers, two hexadecimal market codes (30 is '0') and
        // three pairs of break start and length. Values missing at the end stay 0.
        int n = std::sscanf(rest, "%d%d%d%d%x%x%d%d%d%d%d%d", &open, &close1, &open2, &minutes, &hex1,
                            &hex2, &b1s, &b1l, &b2s, &b2l, &b3s, &b3l);
        if (n > 0) items += n;
    }
    r.openMinute = (int16_t)open;
    r.close1Minute = (int16_t)close1;
    r.open2Minute = (int16_t)open2;
    r.tradingMinutes = (int16_t)minutes;
    r.break1Start = (int16_t)b1s;
    r.break1Length = (int16_t)b1l;
    r.break2Start = (int16_t)b2s;
    r.break2Length = (int16_t)b2l;
    r.break3Start = (int16_t)b3s;
    r.break3Length = (int16_t)b3l;
    // Kept apart because the night variants later enlarge tradingMinutes, while the index
    // conversions need the length of the day part.
    r.dayTradingMinutes = r.tradingMinutes;
    r.marketFrom = (uint8_t)(hex1 & 0xFF);
    r.marketTo = r.kind == 'S' ? 0 : (uint8_t)(hex2 & 0xFF);
    // Seven items are the name and six numbers, with no explicit break. Opening at 540, closing at
    // 690 and reopening at 810 gives a break starting at 691 with length 119.
    if (items == 7) {  // two-session form: the one break lies between close1 and open2
        r.break1Start = (int16_t)(r.close1Minute + 1);
        r.break1Length = (int16_t)(r.open2Minute - r.break1Start);
    }
    // The sum runs over trading time and breaks: 540 + 240 + 119 - 1 = 898 for 240 trading minutes
    // in that example.
    r.lastMinute = (int16_t)(r.openMinute + r.tradingMinutes + r.break1Length + r.break2Length +
                             r.break3Length - 1);
    if (r.break1Start != 0) {
        // The index of the last minute before the break, here 691 - 540 - 1 = 150. Later breaks
        // also subtract the lengths of those before them, so the breaks must be filled in order.
        r.break1LastIndex = (int16_t)(r.break1Start - r.openMinute - 1);
        if (r.break2Start != 0) {
            r.break2LastIndex = (int16_t)(r.break2Start - r.break1Length - r.openMinute - 1);
            if (r.break3Start != 0) {
                r.break3LastIndex =
                    (int16_t)(r.break3Start - r.break2Length - r.break1Length - r.openMinute - 1);
            }
        }
    }
}

// [ImpTime] and [CareTime]: key = record index, value = up to N minutes. The record is packed,
// so its arrays are filled by name (store), never through a pointer to an int16_t.
template <int N, class Store>
void ReadMarks(const char* section, int recordCount, const char* file, Store store) {
    CStringArray keys, values;
    ReadIniSectionPairs(section, keys, values, file);
    for (int i = 0; i < keys.GetSize() && i < values.GetSize(); ++i) {
        int index = std::atoi(keys[i]);
        // Marks for a record that was not read are ignored.
        if (index < 0 || index >= recordCount) continue;
        TradingSessionRecord& r = g_TradingSessions[index];
        int m[10] = {};
        int n = std::sscanf(values[i], "%d%d%d%d%d%d%d%d%d%d", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6],
                            &m[7], &m[8], &m[9]);
        if (n <= 0) continue;
        // Up to ten numbers are scanned whatever N is, so the count is cut to what the local
        // arrays hold.
        if (n > N) n = N;
        int16_t minutes[N] = {}, indexes[N] = {};
        for (int k = 0; k < n; ++k) {
            uint8_t inBreak = 0;
            minutes[k] = (int16_t)m[k];
            // Needs the record's breaks and last minute, so the session values must have been
            // parsed before the marks.
            indexes[k] = MinuteToSessionIndex(m[k], &r, &inBreak);
        }
        store(r, n, minutes, indexes);
    }
}

// Describes a full day of 1440 minutes that starts at minute 480 and passes midnight, which is why
// minute 0 has index 960. Since lastMinute stays 0, the conversion functions below apply no
// opening time or breaks to it.
void AppendStockRecord(TradingSessionRecord& r) {
    static const int16_t kMinutes[7] = {480, 720, 960, 1200, 0, 240, 480};
    static const int16_t kIndexes[7] = {0, 240, 480, 720, 960, 1200, 1440};
    r = TradingSessionRecord {};
    r.kind = 'S';
    r.marketFrom = 'G';
    r.openMinute = 480;
    r.tradingMinutes = 1440;
    r.dayTradingMinutes = 1440;
    r.openSeconds = 28800;
    r.impCount = 7;
    std::memcpy(r.impMinutes, kMinutes, sizeof kMinutes);
    std::memcpy(r.impIndexes, kIndexes, sizeof kIndexes);
}

// Each pair is a minute and its index in the combined night and day session.
struct NightVariant {
    int16_t open, close, length;
    std::vector<std::pair<int16_t, int16_t>> imp, care;
};

// The length counts across midnight: 1260 to 150 is 180 + 150 = 330 minutes. The day's opening at
// 540 therefore has index 330, and the later day marks are shifted by the same amount in each
// variant.
const NightVariant kNightVariants[4] = {
    {1260, 150, 330,
     {{1260, 0}, {1320, 60}, {1380, 120}, {0, 180}, {60, 240}, {540, 330}, {600, 390}, {810, 465}, {900, 555}},
     {{120, 300}, {645, 435}, {840, 495}}},
    {1260, 60, 240,
     {{1260, 0}, {1320, 60}, {1380, 120}, {0, 180}, {540, 240}, {600, 300}, {810, 375}, {900, 465}},
     {{645, 345}, {840, 405}}},
    {1260, 1410, 150,
     {{1260, 0}, {1320, 60}, {540, 150}, {600, 210}, {810, 285}, {900, 375}},
     {{1380, 120}, {645, 255}, {840, 315}}},
    {1260, 1380, 120,
     {{1260, 0}, {1320, 60}, {540, 120}, {600, 180}, {810, 255}, {900, 345}},
     {{645, 225}, {840, 285}}},
};

void BuildNightVariants() {
    g_NightSessions = new TradingSessionRecord[4]();
    g_NightSessionCount = 4;
    // The night variants extend the second record (the first commodity day). With fewer
    // records they extend the last one there is.
    int source = g_TradingSessionCount > 1 ? 1 : g_TradingSessionCount - 1;
    for (int v = 0; v < 4; ++v) {
        TradingSessionRecord& r = g_NightSessions[v];
        // The copy brings the day's opening, breaks and dayTradingMinutes along, so
        // MinuteToSessionIndex on a night record still gives day indexes without the night part.
        if (source >= 0) r = g_TradingSessions[source];
        const NightVariant& nv = kNightVariants[v];
        r.kind = 'N';
        r.nightStartHour = 20;
        r.nightEndHour = 4;
        r.dayStartHour = 8;
        r.dayEndHour = 16;
        r.nightOpen = nv.open;
        r.nightClose = nv.close;
        r.nightLength = nv.length;
        r.tradingMinutes = (int16_t)(r.tradingMinutes + nv.length);
        // The marks copied from the day record are wiped, so none remain behind the new, possibly
        // shorter list.
        std::memset(r.impMinutes, 0, sizeof r.impMinutes);
        std::memset(r.impIndexes, 0, sizeof r.impIndexes);
        std::memset(r.careMinutes, 0, sizeof r.careMinutes);
        std::memset(r.careIndexes, 0, sizeof r.careIndexes);
        r.impCount = (uint8_t)nv.imp.size();
        for (size_t k = 0; k < nv.imp.size(); ++k) {
            r.impMinutes[k] = nv.imp[k].first;
            r.impIndexes[k] = nv.imp[k].second;
        }
        r.careCount = (uint8_t)nv.care.size();
        for (size_t k = 0; k < nv.care.size(); ++k) {
            r.careMinutes[k] = nv.care[k].first;
            r.careIndexes[k] = nv.care[k].second;
        }
    }
}

void ReadNightTrade() {
    g_NightTradeItems = new NightTradeItem[kMaxNightTradeItems]();
    g_NightTradeCount = 0;
    std::string text;
    if (!ReadFileBytes(".\\NightTrade.cfg", text)) return;

    size_t pos = 0;
    while (pos < text.size() && g_NightTradeCount < kMaxNightTradeItems) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // With CR LF line ends the LF yields an empty line next, which is skipped below.
        pos = end + 1;
        if (line.empty() || line[0] == ';') continue;
        unsigned market = 0;
        int consumed = 0;
        // %n stores how far the scan got and is not counted in the result, so 1 means that the
        // market was read.
        if (std::sscanf(line.c_str(), "%x%n", &market, &consumed) != 1) continue;
        char token[20];
        const char* rest = TakeToken(line.c_str() + consumed, token, sizeof token);
        int variant = -1;
        if (!token[0] || std::sscanf(rest, "%d", &variant) != 1) continue;
        if (variant < 0 || variant > 3) continue;
        // The slot is taken only after all checks, so a bad line leaves no gap. "33 cu 1" gives
        // market '3', product "cu", third 0 and variant 1.
        NightTradeItem& item = g_NightTradeItems[g_NightTradeCount++];
        item.market = (uint8_t)market;
        item.product[0] = token[0];
        item.product[1] = token[1];
        // For a one-letter product token[2] lies behind the terminator and was not written, so it
        // must not be read.
        item.third = token[1] ? token[2] : 0;
        item.zero = 0;
        item.variant = (uint8_t)variant;
    }
}

}  // namespace

void BuildTradingSessions() {
    FreeTradingSessions();
    CString file = g_AppDir + "JyTime.cfg";
    CStringArray values;
    ReadIniSectionValues("JyTime", values, file);
    int n = values.GetSize();
    // The extra element is for the fixed record appended after the marks.
    g_TradingSessions = new TradingSessionRecord[n + 1]();
    for (int i = 0; i < n; ++i) ParseSessionValue(values[i], g_TradingSessions[i]);
    ReadMarks<10>("ImpTime", n, file,
                  [](TradingSessionRecord& r, int count, const int16_t* minutes, const int16_t* indexes) {
                      std::memcpy(r.impMinutes, minutes, sizeof(int16_t) * (size_t)count);
                      std::memcpy(r.impIndexes, indexes, sizeof(int16_t) * (size_t)count);
                      r.impCount = (uint8_t)count;
                  });
    ReadMarks<7>("CareTime", n, file,
                 [](TradingSessionRecord& r, int count, const int16_t* minutes, const int16_t* indexes) {
                     std::memcpy(r.careMinutes, minutes, sizeof(int16_t) * (size_t)count);
                     std::memcpy(r.careIndexes, indexes, sizeof(int16_t) * (size_t)count);
                     r.careCount = (uint8_t)count;
                 });
    AppendStockRecord(g_TradingSessions[n]);
    // Has to be set before BuildNightVariants, which picks its source record by this count.
    g_TradingSessionCount = n + 1;
    BuildNightVariants();
    ReadNightTrade();
}

void FreeTradingSessions() {
    delete[] g_TradingSessions;
    delete[] g_NightSessions;
    delete[] g_NightTradeItems;
    // Nulled pointers and zero counts let this run again without harm, and FindTradingSession then
    // returns null.
    g_TradingSessions = nullptr;
    g_NightSessions = nullptr;
    g_NightTradeItems = nullptr;
    g_TradingSessionCount = g_NightSessionCount = g_NightTradeCount = 0;
}

int16_t MinuteToSessionIndex(int minute, const TradingSessionRecord* r, uint8_t* inBreak) {
    *inBreak = 0;
    if (r->lastMinute == 0) return (int16_t)minute;
    // From the last minute on, the result stays at the last day index and is flagged as outside
    // trading.
    if (minute >= r->lastMinute) {
        *inBreak = 1;
        return (int16_t)(r->dayTradingMinutes - 1);
    }
    const int16_t starts[3] = {r->break1Start, r->break2Start, r->break3Start};
    const int16_t lengths[3] = {r->break1Length, r->break2Length, r->break3Length};
    const int16_t lastIndexes[3] = {r->break1LastIndex, r->break2LastIndex, r->break3LastIndex};
    // The latest break is tested first, so the first one the minute has passed tells which lengths
    // to subtract. With the break 691 + 119, minute 810 gives 810 - 540 - 119 = 151.
    for (int b = 2; b >= 0; --b) {
        if (starts[b] == 0) continue;
        if (minute >= starts[b] + lengths[b]) {
            int skipped = 0;
            for (int k = 0; k <= b; ++k) skipped += lengths[k];
            return (int16_t)(minute - r->openMinute - skipped);
        }
        // The first six minutes of a break, 691 to 696 here, count to the last index before it,
        // 150; the rest, 697 to 809, count to the first index after it, 151.
        if (minute > starts[b] + 5) {
            *inBreak = 1;
            return (int16_t)(lastIndexes[b] + 1);
        }
        if (minute >= starts[b]) {
            *inBreak = 1;
            return lastIndexes[b];
        }
    }
    // Minutes before the opening give index 0 and are not flagged as a break.
    return (int16_t)(minute < r->openMinute ? 0 : minute - r->openMinute);
}

// The reverse of MinuteToSessionIndex, with t0 as the time of minute 0. In the example index 150
// gives minute 690 and index 151 gives 691 + 119 + 0 = 810.
time_t SessionIndexToTime(const TradingSessionRecord* r, time_t t0, int index) {
    if (r->lastMinute == 0) return t0 + 60 * (time_t)index;
    // The last index and anything above it map to the last minute.
    if (index >= r->dayTradingMinutes - 1) return t0 + 60 * (time_t)r->lastMinute;
    const int16_t starts[3] = {r->break1Start, r->break2Start, r->break3Start};
    const int16_t lengths[3] = {r->break1Length, r->break2Length, r->break3Length};
    const int16_t lastIndexes[3] = {r->break1LastIndex, r->break2LastIndex, r->break3LastIndex};
    for (int b = 2; b >= 0; --b) {
        if (starts[b] != 0 && index > lastIndexes[b])
            return t0 + 60 * (time_t)(starts[b] + lengths[b] + (index - lastIndexes[b] - 1));
    }
    return t0 + 60 * (time_t)(r->openMinute + index);
}

namespace {

// Products whose session is not their market's: the stock index futures of the financial
// exchange keep their own day (record 4).
struct SessionPattern {
    char key[7];
    // The number of leading key bytes compared; with 2, whatever follows '5' and 'I' makes no
    // difference.
    int length;
    int record;
};
const SessionPattern kSessionPatterns[] = {{{'5', 'I'}, 2, 4}};

}  // namespace

TradingSessionRecord* FindTradingSession(const void* keyBytes) {
    const unsigned char* key = (const unsigned char*)keyBytes;
    if (!key || !g_TradingSessions) return nullptr;
    if (g_NightSessions) {
        for (int i = 0; i < g_NightTradeCount; ++i) {
            const NightTradeItem& item = g_NightTradeItems[i];
            // All items are tried on four bytes before any is tried on three, so an entry that
            // also fits in its third character wins over one matching just market and two
            // characters. The key must have at least four readable bytes.
            if (std::memcmp(&item, key, 4) == 0 && item.variant < g_NightSessionCount)
                return &g_NightSessions[item.variant];
        }
        // The shorter comparison is left out when the product part of the key starts with a digit.
        if (!std::isdigit(key[1])) {
            for (int i = 0; i < g_NightTradeCount; ++i) {
                const NightTradeItem& item = g_NightTradeItems[i];
                if (std::memcmp(&item, key, 3) == 0 && item.variant < g_NightSessionCount)
                    return &g_NightSessions[item.variant];
            }
        }
    }
    for (const SessionPattern& p : kSessionPatterns) {
        // With too few records in the file the pattern is passed over and the market search
        // decides.
        if (std::memcmp(p.key, key, (size_t)p.length) == 0 && p.record < g_TradingSessionCount)
            return &g_TradingSessions[p.record];
    }
    for (int i = 0; i < g_TradingSessionCount; ++i) {
        TradingSessionRecord& r = g_TradingSessions[i];
        // A 'P' record ends the search without a result, so the order of the records matters: one
        // behind it is not reached by this loop.
        if (r.kind == 'P') return nullptr;
        // 'S' stands for a single market and 'C' for an inclusive range; the first fitting record
        // wins.
        if (r.kind == 'S' && r.marketFrom == key[0]) return &r;
        if (r.kind == 'C' && key[0] >= r.marketFrom && key[0] <= r.marketTo) return &r;
    }
    return nullptr;
}

TradingSessionRecord* FindInstrumentSession(const InstrumentKey* key) {
    if (!key) return nullptr;
    InstrumentKey sessionKey;
    // The search runs on the key derived by GetSessionKey, not on the instrument's own key.
    GetSessionKey(key, &sessionKey);
    return FindTradingSession(&sessionKey);
}

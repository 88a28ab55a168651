// The instrument list of a quote list page: market categories, list definitions of the
// dynamic menus (stock ranges and prefixes, futures markets and products, main contracts,
// option chains, combinations, night-trading varieties) and the station list keys with which
// the station sorts the same list.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "market/AppPaths.h"
#include "market/DynamicMenus.h"
#include "market/FrameSettings.h"
#include "market/IniFile.h"
#include "market/InstrumentLookup.h"
#include "market/TradingSession.h"
#include "pages/BlockFiles.h"
#include "pages/ReportPageView.h"
#include "platform/core/Clock.h"

namespace {

// The groups of the futures display order, each sorted by market byte.
struct Group {
    // Points into one of the global order arrays without owning it; the entries are indices into
    // g_FuturesTable and g_FuturesContracts. The helpers below give a count of 0 when the array is
    // null, so a loop up to n does not read through it.
    const int16_t* p;
    int n;
};
Group FuturesGroup() { return { g_FuturesOrderFutures, g_FuturesOrderFutures ? g_FuturesOrderFuturesCount : 0 }; }
Group OptionGroup() { return { g_FuturesOrderOptions, g_FuturesOrderOptions ? g_FuturesOrderOptionCount : 0 }; }
Group CombinationGroup() { return { g_FuturesOrderRest, g_FuturesOrderRest ? g_FuturesOrderRestCount : 0 }; }
Group OtherMarketGroup() { return { g_FuturesOrder, g_FuturesOrder ? g_FuturesOrderOtherMarketCount : 0 }; }
// The split at '5' is coarser than one market, so callers still compare the market byte of the
// entries they walk through.
Group GroupOfMarket(BYTE m) { return m > '5' ? OtherMarketGroup() : FuturesGroup(); }

// Tests the index and both tables together, because callers read the record and the contract at
// the same position. ValidFutures(0) doubles as the test that the tables are loaded and not empty.
bool ValidFutures(int i) { return i >= 0 && i < g_FuturesCount && g_FuturesTable && g_FuturesContracts; }

// The table position is narrowed to 16 bits, so it has to stay below 32768.
CodeItem FuturesItem(int i) { return CodeItem { g_FuturesTable[i].key, (int16_t)i, CODE_EXACT }; }
CodeItem StockItem(int i) { return CodeItem { g_StockTable[i].key, (int16_t)i, CODE_EXACT }; }

// Month numbers: (last year digit) x 12 + month + 240.
int CurrentMonthNumber(int futuresIndex) {
    time_t now = platform::Now();
    const FuturesContractRecord& c = g_FuturesContracts[futuresIndex];
    // A market whose dayStart is above 10800 is taken one day ahead: on the last day of a month
    // its contracts are already measured against the next month.
    if (g_FuturesMarkets && c.marketIndex < g_FuturesMarketCount && g_FuturesMarkets[c.marketIndex].dayStart > 10800)
        now += 86400;
    struct tm t {};
    platform::LocalTime(now, &t);
    // tm_mon counts from 0, hence the + 1. May 2025 gives 5 x 12 + 4 + 1 + 240 = 305.
    return ((t.tm_year + 1900) % 10) * 12 + t.tm_mon + 1 + 240;
}
int DeliveryMonthNumber(const InstrumentRecord& r) {
    // Uses the year digit and the two month digits as character codes, without subtracting '0'
    // first. A code ending in 505 gives 53 x 12 + 48 x 10 + 53 = 1169, less 864 is 305. The
    // constant leaves the same offset of 240 as in CurrentMonthNumber, so the two numbers compare
    // directly.
    return (BYTE)r.key.code[3] * 12 + (BYTE)r.key.code[4] * 10 + (BYTE)r.key.code[5] - 864;
}

// '?' stands for any one character, and a pattern shorter than six characters acts as a prefix, so
// an empty pattern matches every code.
bool PatternMatches(const char* code, const char* pattern) {
    for (size_t k = 0; pattern[k] && k < 6; ++k)
        if (pattern[k] != '?' && pattern[k] != code[k]) return false;
    return true;
}

// Reads a hexadecimal market byte and the word after it: "33 xy?" gives 0x33, which is '3', and
// the rest "xy?". A blank is needed before text that starts with a hex digit, or %x takes that
// digit into the number. Without a number the result is -1 and pRest stays untouched; without text
// pRest becomes empty.
int ParseMarket(const CString& argument, CString* pRest = nullptr) {
    unsigned m = 0;
    char rest[64] {};
    const int n = std::sscanf(argument.c_str(), "%x%63s", &m, rest);
    if (n < 1) return -1;
    if (pRest) *pRest = rest;
    return (int)(m & 0xFF);
}

bool InRangePQRS(BYTE m) { return m >= 'P' && m <= 'S'; }

}  // namespace

// A contract still counts as current in its delivery month. The index is not checked here, so it
// must have passed ValidFutures.
bool IsCurrentContract(int i) { return DeliveryMonthNumber(g_FuturesTable[i]) >= CurrentMonthNumber(i); }

// A KIND_GROUP2 contract counts as listed without a look at its product; another one needs a
// product whose monthRank is not 0.
bool IsListedContract(int i) {
    const FuturesContractRecord& c = g_FuturesContracts[i];
    if (c.kind & KIND_GROUP2) return true;
    const FuturesProductRecord* p = GetContractProduct(&c);
    return p && p->monthRank != 0;
}

// Grows the array by one on each call, so a pointer taken from m_pCodeList is stale after the next
// append. The old array is released after the new item is copied in. CodeItem has to stay copyable
// with memcpy.
void CReportPageView::AppendItem(const CodeItem& item) {
    auto list = std::make_unique<CodeItem[]>((size_t)m_nCodeCount + 1);
    if (m_nCodeCount > 0) std::memcpy(list.get(), m_pCodeList.get(), sizeof(CodeItem) * (size_t)m_nCodeCount);
    list[(size_t)m_nCodeCount] = item;
    m_pCodeList = std::move(list);
    ++m_nCodeCount;
}

// The length is cut at the size of the code field, so the text may be an unterminated key code;
// unused bytes stay 0. A null text gives a key for the market alone.
void CReportPageView::AppendStationKey(BYTE market, const char* pszText) {
    InstrumentKey key {};
    key.market = market;
    if (pszText) std::memcpy(key.code, pszText, strnlen(pszText, sizeof key.code));
    if (m_StationKeys.capacity() < 16) m_StationKeys.reserve(16);
    m_StationKeys.push_back(key);
}

// Has to run before a list is rebuilt: BuildList itself empties the instruments but not the
// station keys or the edit state, so keys of the former list would remain in front of the new
// ones.
void CReportPageView::ResetList() {
    m_pCodeList.reset();
    m_nCodeCount = 0;
    m_pPending.reset();
    m_StationKeys.clear();
    m_nListPos = 0;
    m_nEditState = LIST_FIXED;
    m_nBlockId = 0;
    m_nSortFlags = 0;
    m_nSortColumn = 0;
    m_tRefresh = 0;
    m_nReqFirst = m_nReqEnd = -1;
    m_nScrollDir = 0;
    m_bBlockTitle = 0;
}

void CReportPageView::BuildList() {
    m_pCodeList.reset();
    m_nCodeCount = 0;
    switch (ListKind()) {
    case LIST_SINGLE:
        AppendItem(m_Page.code);
        m_nEditState = LIST_CHANGED;
        break;
    case LIST_MARKET: {
        const BYTE m = m_Page.code.key.market;
        auto category = [this](BYTE market) {
            const int start = GetMarketCategoryStart(market), count = GetMarketCategoryCount(market);
            // The second bound keeps a category range from running past the stock table.
            for (int i = start; i < start + count && i < g_StockCount; ++i) AppendItem(StockItem(i));
        };
        if (!g_StockTable) break;
        // A market below 0x10 stands for two categories: 0x01 lists category 0x21 first and then
        // 0x11. The station gets the undivided 0x01 as its key.
        if (m < 0x10) {
            category((BYTE)(m | 0x20));
            category((BYTE)(m | 0x10));
        } else {
            category(m);
        }
        if (m_nCodeCount > 0) AppendStationKey(m);
        break;
    }
    case LIST_MENU_ITEM: {
        DynamicMenuItem* item = m_pMenuItem;
        if (!item) break;
        switch (item->type) {
        case 'F':
        case 'G': {
            CStringArray values;
            // 'F' and 'G' differ in the file their section is read from; both hold one definition
            // per value.
            ReadIniSectionValues(item->param, values, item->type == 'F' ? g_BlkAttrCfgPath : g_MenuCfgPath);
            for (int i = 0; i < values.GetSize(); ++i) {
                const CString& v = values[i];
                if (v.IsEmpty()) continue;
                // The first character is the type, the second is a separator that is skipped, and
                // the argument starts at the third: "c 100 200" becomes type 'c' with "100 200".
                // The menu types F, G, H and N have no case in AppendDefinition, so a section
                // cannot nest them.
                AppendDefinition(v[0], v.GetLength() > 2 ? v.Mid(2) : CString(), true);
            }
            break;
        }
        case 'H': {
            CStringArray values;
            ReadIniSectionValues(item->param, values, g_BlkIdSysCfgPath);
            for (int i = 0; i < values.GetSize(); ++i) AppendDefinition('Z', values[i], false);
            break;
        }
        case 'N':
            // A count outside 1 to 199 or a missing table leaves the list empty.
            if (g_NightTradeCount > 0 && g_NightTradeCount < 200 && g_NightTradeItems) {
                for (int i = 0; i < g_NightTradeCount; ++i) {
                    CodeItem code {};
                    std::memcpy(&code.key, &g_NightTradeItems[i], 4);
                    code.index = -1;
                    // Just the first four key bytes are known here, so the item starts without an
                    // index and is appended if ResolveContinuousContract returns a value above 0.
                    code.selector = CODE_MAIN;
                    if (ResolveContinuousContract(&code) > 0) AppendItem(code);
                }
            }
            break;
        case 'Z':
            // Unlike 'X', a 'Z' item leaves LIST_FIXED and records its block id, while the
            // contents are read through the id in its parameter.
            m_nEditState = LIST_UNCHANGED;
            m_nBlockId = (int32_t)item->key;
            AppendDefinition('Z', item->param, false);
            break;
        case 'X':
            AppendDefinition('X', item->param, false);
            break;
        default:
            AppendDefinition(item->type, item->param, true);
            break;
        }
        break;
    }
    default:
        break;
    }
}

// Adds to the list as it stands and does not look for duplicates, so an instrument that fits two
// definitions of a section appears twice. An argument that cannot be parsed adds nothing. bAddKeys
// has an effect for b, d, B, P, J, X and Z; the other types leave no station key.
void CReportPageView::AppendDefinition(char type, const CString& argument, bool bAddKeys) {
    switch (type) {
    case 'b': {
        const int m = ParseMarket(argument);
        if (m < 0 || !g_StockTable) return;
        for (int i = 0; i < g_StockCount; ++i)
            if (g_StockTable[i].key.market == m) AppendItem(StockItem(i));
        if (bAddKeys) AppendStationKey((BYTE)m);
        return;
    }
    case 'c': {
        char low[16] {}, high[16] {};
        if (std::sscanf(argument.c_str(), "%15s%15s", low, high) < 2 || !g_StockTable) return;
        // Both bounds are included and the codes compare as numbers, whatever their market: "100
        // 200" takes 000100 as well as 000200.
        const long lo = std::atol(low), hi = std::atol(high);
        for (int i = 0; i < g_StockCount; ++i) {
            // The seventh byte ends the string for atol, since six code bytes are copied.
            char code[7] {};
            std::memcpy(code, g_StockTable[i].key.code, 6);
            const long v = std::atol(code);
            if (v >= lo && v <= hi) AppendItem(StockItem(i));
        }
        return;
    }
    case 'd':
    case 'e':
    case 'f': {
        char prefix[16] {};
        int mode = 0, limit = 0;
        const int n = std::sscanf(argument.c_str(), "%15s%d%d", prefix, &mode, &limit);
        // 'd' and 'e' need the prefix alone; 'f' needs all three values, as it filters by refPrice
        // too.
        if (n < 1 || (type == 'f' && n < 3) || !g_StockTable) return;
        const size_t len = std::strlen(prefix);
        for (int i = 0; i < g_StockCount; ++i) {
            const InstrumentRecord& r = g_StockTable[i];
            const char* field = type == 'e' ? r.name : r.key.code;
            // The length test comes first so that memcmp stays inside the field.
            if (len > (type == 'e' ? sizeof r.name : sizeof r.key.code) || std::memcmp(field, prefix, len) != 0) continue;
            if (type == 'f') {
                const int32_t ref = r.refPrice;
                // Mode 0 keeps prices below the limit, another mode those at or above it. With
                // limit 1000, a refPrice of 999 passes in mode 0 and 1000 passes in mode 1.
                if (mode == 0 ? !(ref < limit) : !(ref >= limit)) continue;
            }
            AppendItem(StockItem(i));
        }
        if (type == 'd' && bAddKeys) AppendStationKey(0, prefix);
        return;
    }
    case 'A':
    case 'D': {
        const int m = ParseMarket(argument);
        if (m < 0 || !g_FuturesVarieties || !g_FuturesQuotes || !g_FuturesTable) return;
        for (int v = 0; v < g_FuturesVarietyCount; ++v) {
            const FuturesVarietyRecord& variety = g_FuturesVarieties[v];
            // The argument 3f is the character '?' and selects the varieties of all markets below
            // 0x40; another value must equal the market byte.
            if (m == '?' ? variety.key[0] >= 0x40 : variety.key[0] != m) continue;
            int best = -1, second = -1;
            int32_t bestOi = 0, secondOi = 0;
            for (int i = 0; i < g_FuturesCount; ++i) {
                const InstrumentRecord& r = g_FuturesTable[i];
                const FuturesContractRecord& c = g_FuturesContracts[i];
                // The first four key bytes, the market and three code characters, tie a contract
                // to its variety.
                if (r.key.market >= 0x40 || (c.kind & KIND_GROUP2) || std::memcmp(&r.key, variety.key, 4) != 0) continue;
                const FuturesProductRecord* p = GetContractProduct(&c);
                const int32_t oi = g_FuturesQuotes[i].word[23];
                if (!p || p->monthRank == 0 || oi == 0) continue;
                // Finds the two largest values in one pass: 500, 800, 600 makes 500 the best, then
                // 800 with 500 behind it, then 600 takes second place. On a tie for the top the
                // earlier contract stays best.
                if (best < 0 || oi > bestOi) {
                    second = best;
                    secondOi = bestOi;
                    best = i;
                    bestOi = oi;
                } else if (second < 0 || oi > secondOi) {
                    second = i;
                    secondOi = oi;
                }
            }
            if (best < 0) continue;
            AppendItem(FuturesItem(best));
            // A variety with one contract in trade has no second one to pair with.
            if (type == 'D' && second >= 0) AppendItem(FuturesItem(second));
        }
        return;
    }
    case 'B':
    case 'P':
    case 'J': {
        CString pattern;
        const int m = ParseMarket(argument, &pattern);
        if (m < 0 || !ValidFutures(0)) return;
        const Group g = GroupOfMarket((BYTE)m);
        for (int k = 0; k < g.n; ++k) {
            const int i = g.p[k];
            if (!ValidFutures(i)) continue;
            const BYTE market = g_FuturesTable[i].key.market;
            // Type 'J' takes everything in markets P to S, without the listing test below.
            if (type == 'J' && InRangePQRS((BYTE)m)) {
                if (market == m) AppendItem(FuturesItem(i));
                continue;
            }
            if (market != m) continue;
            if (type == 'J') {
                const bool listed = m > '5' ? IsCurrentContract(i) : IsListedContract(i);
                // Contracts without CONTRACT_IN_VARIETY_ROW are taken in any case; the others have
                // to be listed.
                if (!(g_FuturesContracts[i].type & CONTRACT_IN_VARIETY_ROW) || listed) AppendItem(FuturesItem(i));
                continue;
            }
            if (!PatternMatches(g_FuturesTable[i].key.code, pattern.c_str())) continue;
            // 'P' differs from 'B' above market '5' alone, where it keeps contracts past their
            // delivery month. Up to '5' both ask IsListedContract.
            if (m > '5' ? (type == 'B' && !IsCurrentContract(i)) : !IsListedContract(i)) continue;
            AppendItem(FuturesItem(i));
        }
        if (bAddKeys) AppendStationKey((BYTE)m, type == 'J' ? nullptr : pattern.c_str());
        return;
    }
    case 'K':
    case 'M': {
        CString text;
        const int m = ParseMarket(argument, &text);
        if (m < 0) return;
        const Group g = CombinationGroup();
        for (int k = 0; k < g.n; ++k) {
            const int i = g.p[k];
            if (!ValidFutures(i) || g_FuturesTable[i].key.market != m) continue;
            if (type == 'M') {
                // One byte more than is copied, so that strstr finds an end. An empty text is
                // found in any id, which makes 'M' equal to 'K'.
                char id[31] {};
                std::memcpy(id, g_FuturesContracts[i].instrumentId, 30);
                if (!std::strstr(id, text.c_str())) continue;
            }
            AppendItem(FuturesItem(i));
        }
        return;
    }
    case 'L': {
        CString prefix;
        const int m = ParseMarket(argument, &prefix);
        // An empty prefix would match every option of the market, so it is refused.
        if (m < 0 || prefix.IsEmpty()) return;
        const Group g = OptionGroup();
        std::vector<int> chain;
        std::vector<int> places;
        for (int k = 0; k < g.n; ++k) {
            const int i = g.p[k];
            if (!ValidFutures(i) || g_FuturesTable[i].key.market != m) continue;
            if (std::strncmp(g_FuturesContracts[i].instrumentId, prefix.c_str(), (size_t)prefix.GetLength()) != 0) continue;
            chain.push_back(i);
            places.push_back(k);
        }
        if (chain.empty()) return;
        const int underlying = g_FuturesContracts[chain[0]].varietyIndex;
        // The underlying goes first, ahead of the options; varietyIndex is used here as an index
        // into the futures table.
        if (ValidFutures(underlying)) AppendItem(FuturesItem(underlying));
        const size_t n = chain.size();
        // Pairing needs an even, unbroken run in the option order: places 40 to 45 are six
        // options, and 45 - 40 = 6 - 1. A gap means that other contracts lie between and the two
        // halves need not line up.
        bool paired = g_OptionTLayout && prefix[prefix.GetLength() - 1] >= '0' && prefix[prefix.GetLength() - 1] <= '9'
                      && (g_FuturesContracts[chain[0]].kind & KIND_GROUP2) && n % 2 == 0
                      && places.back() - places.front() == (int)n - 1;
        if (paired) {
            const FuturesProductRecord* a = GetContractProduct(&g_FuturesContracts[chain[0]]);
            const FuturesProductRecord* b = GetContractProduct(&g_FuturesContracts[chain[n / 2]]);
            paired = a && b && a->strike == b->strike;
        }
        if (paired) {
            // Interleaves the halves so that options of equal strike sit side by side: six options
            // come out as 0, 3, 1, 4, 2, 5.
            for (size_t i = 0; i < n / 2; ++i) {
                AppendItem(FuturesItem(chain[i]));
                AppendItem(FuturesItem(chain[i + n / 2]));
            }
        } else {
            for (int i : chain) AppendItem(FuturesItem(i));
        }
        return;
    }
    case 'X':
    case 'Z': {
        DWORD id;
        if (!ParseBlockId(argument, &id)) return;
        for (const CodeItem& item : ReadBlockFile(BlockFilePath(id), false)) {
            AppendItem(item);
            // Here the station sorts by the single members, since it gets one key per instrument
            // of the block.
            if (bAddKeys) AppendStationKey(item.key.market, item.key.code);
        }
        return;
    }
    default:
        return;
    }
}

// The smallest class found in the list decides: 'G' (3) together with 'u' (4) gives set 3. A
// market from '0' to '?' ends the search at class 0. An empty list or one of other markets stays
// at class 5, which maps to set 0.
int16_t CReportPageView::DefaultColumnSet() const {
    static const int16_t kSetOfClass[6] = { 0, 1, 2, 3, 4, 0 };
    int cls = 5;
    for (int i = 0; i < m_nCodeCount; ++i) {
        const BYTE m = m_pCodeList[(size_t)i].key.market;
        if (m >= '0' && m <= '?') {
            cls = 0;
            break;
        }
        int c = 5;
        if (m < '0' || (m >= 'P' && m <= 'S')) c = 1;
        else if (m == 'G') c = 3;
        else if (m >= '`' && m <= 'd') c = 2;
        else if (m == 'u') c = 4;
        cls = std::min(cls, c);
    }
    return kSetOfClass[cls];
}

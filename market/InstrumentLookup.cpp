/*
 * Turns an instrument key, cached index, name, exchange id or page number into a record of the
 * shared stock and futures tables, and derives price format, session minutes, pages and display
 * names from that record. A lookup tries the cheap way first (the cached index or the current
 * instrument) and then searches: by halves within a stock category, one by one through the
 * futures. Contracts, products and quotes are reached from the futures index, since those tables
 * run parallel or are linked by index. The public functions that read the tables take the read
 * lock themselves and call one another while holding it, so the lock has to nest. Records are
 * returned as pointers into the tables, not as copies.
 */
#include "market/InstrumentLookup.h"

#include <cstring>

#include "market/Utilities.h"
#include "platform/core/Clock.h"

// The result buffer of GetInstrumentDisplayName: the next call overwrites it, so a caller copies
// the text it wants to keep. The longest text is a 30-character instrument id with its terminator.
char g_InstrumentNameBuf[32];
// Set by GetInstrumentDisplayName along with the name: the contract of the record named, or null
// for a stock, a market above '5' or an index without a contract.
FuturesContractRecord* g_pCurContractRecord = nullptr;
// Chooses the page in GetPageIdForInstrument, which tells apart 0, 1 and anything above 1.
int g_AnalysisPeriod = 0;

namespace {

constexpr size_t KEY_SIZE = sizeof(InstrumentKey);

// The table a key belongs to. The pointer is null while that table is not loaded, so it is tested
// before use.
struct Table {
    InstrumentRecord* p;
    int count;
};

// A first byte below '0' is a stock.
Table TableFor(const void* key) {
    if (IsStockKey(key)) return { g_StockTable, g_StockCount };
    return { g_FuturesTable, g_FuturesCount };
}

// Also takes a whole InstrumentRecord or CodeItem, because the key is the first member of both and
// the structs are packed.
bool SameKey(const void* a, const void* b) { return memcmp(a, b, KEY_SIZE) == 0; }

// Index of a record that lies in its table, else -1.
int IndexInTable(const InstrumentRecord* rec) {
    // The record's own first byte picks the table; the range test then rejects a record kept
    // anywhere else, whose distance from the table start would mean nothing.
    Table t = TableFor(rec);
    if (!t.p || rec < t.p || rec >= t.p + t.count) return -1;
    return (int)(rec - t.p);
}

// g_pCurInstrument is the GUI thread's; other threads take the long way.
InstrumentRecord* CurrentInstrument() { return IsInstrumentTablesWriter() ? g_pCurInstrument : nullptr; }

// Any byte without the Shanghai nibble gets the Shenzhen block, so a caller that must tell a stock
// market from another byte asks IsMarketByte first.
const MarketCategoryInfo& CategoryBlock(BYTE market) {
    return (market & 0xF0) == 0x10 ? g_ShMarketCategories : g_SzMarketCategories;
}

// The category must be 0 to 5: the highest field used, MCI_PM_CLOSE of category 5, is slot 61, the
// last one. MCI_FIRST of category 2 is slot 24.
int Slot(BYTE market, int category, int field) { return CategoryBlock(market).slot[10 * category + field]; }

bool IsMarketByte(BYTE market) { return (market & 0xF0) == 0x10 || (market & 0xF0) == 0x20; }

// Halves the stretch of the key's own category, which relies on the records there being sorted by
// their raw key bytes. The result is an index into the whole table, not into the category.
int SearchStockKey(const InstrumentKey* key) {
    if (!g_StockTable) return -1;
    int c = key->market & 0x0F;
    if (c >= 6 || !IsMarketByte(key->market)) return -1;
    // A category starting at 100 with 50 records is searched from 100 to 149. With no records,
    // high falls below low and the loop does not run.
    int low = Slot(key->market, c, MCI_FIRST);
    int high = low + Slot(key->market, c, MCI_COUNT) - 1;
    if (high >= g_StockCount) high = g_StockCount - 1;  // a block that overstates the table
    while (low <= high) {
        int mid = (low + high) / 2;
        int cmp = memcmp(&g_StockTable[mid].key, key, KEY_SIZE);
        if (cmp == 0) return mid;
        if (cmp < 0) low = mid + 1;
        else high = mid - 1;
    }
    return -1;
}

// Goes through the whole table, as no order of the futures keys is assumed; the first match
// counts.
int SearchFuturesKey(const InstrumentKey* key) {
    if (!g_FuturesTable) return -1;
    for (int i = 0; i < g_FuturesCount; ++i) {
        if (SameKey(&g_FuturesTable[i].key, key)) return i;
    }
    return -1;
}

// The contracts run parallel to g_FuturesTable and share its count. An index of -1 gives null, so
// the result of a failed search can be passed straight in.
const FuturesContractRecord* ContractAt(int index) {
    if (!g_FuturesContracts || index < 0 || index >= g_FuturesCount) return nullptr;
    return &g_FuturesContracts[index];
}

const FuturesProductRecord* FirstTableProduct(const FuturesContractRecord& c) {
    if (!g_FuturesProducts || c.productIndex < 0 || c.productIndex >= g_FuturesProducts1Count) return nullptr;
    return &g_FuturesProducts[c.productIndex];
}

// The product index of a KIND_GROUP2 contract counts from 0 again in the second table. With 500
// products in all and 400 in the first table, such a contract may use 0 to 99.
const FuturesProductRecord* ProductOf(const FuturesContractRecord& c) {
    if (!(c.kind & KIND_GROUP2)) return FirstTableProduct(c);
    int count2 = g_FuturesProductCount - g_FuturesProducts1Count;
    if (!g_FuturesProducts2 || c.productIndex < 0 || c.productIndex >= count2) return nullptr;
    return &g_FuturesProducts2[c.productIndex];
}

// A missing contract or product counts as rank 0, the same as an unranked month, so the month and
// main contract searches of the slot rows pass over it.
int MonthRank(int futuresIndex) {
    const FuturesContractRecord* c = ContractAt(futuresIndex);
    const FuturesProductRecord* p = c ? ProductOf(*c) : nullptr;
    return p ? p->monthRank : 0;
}

// The index is not checked here: callers offer only indexes that passed InFutures or lie between
// two bounds already checked. Without quotes each contract has 0, and no main contract can be
// picked.
uint32_t OpenInterest(int futuresIndex) {
    if (!g_FuturesQuotes) return 0;
    return (uint32_t)g_FuturesQuotes[futuresIndex].word[QUOTE_OPEN_INTEREST];
}

bool InFutures(int index) { return index >= 0 && index < g_FuturesCount; }

// Leaves the selector alone: an item resolved as CODE_MAIN stays one and can be resolved again
// when the open interest has moved on.
void TakeContract(CodeItem* item, int futuresIndex) {
    item->key = g_FuturesTable[futuresIndex].key;
    item->index = (int16_t)futuresIndex;
}

// The largest open interest wins; ties keep the earlier one, 0 never wins.
struct MainContractPick {
    int best { -1 };
    uint32_t bestOi { 0 };
    void Offer(int index) {
        uint32_t oi = OpenInterest(index);
        if (oi > bestOi) {
            best = index;
            bestOi = oi;
        }
    }
};

// Entries of a slot row before its terminator; 0 ends the row except in the first slot.
int RowEntries(const VarietyContractSlotRow& row) {
    // The first slot is exempt from the terminator test because 0 is also a valid table index. A
    // row starting 0, 5, 0 with a count of 24 has two entries.
    int n = row.count < 24 ? row.count : 24;
    for (int s = 1; s < n; ++s) {
        if (row.index[s] == 0) return s;
    }
    return n;
}

// Four bytes are the market and the three-character product code; the three characters left out
// hold the delivery month.
bool SameVariety(int futuresIndex, const CodeItem* item) {
    return memcmp(&g_FuturesTable[futuresIndex].key, &item->key, 4) == 0;
}

// Exchanges '0' to '5': the variety's slot row and month ranks.
int ResolveBySlotRow(CodeItem* item, int varietyIndex, const FuturesVarietyRecord& variety) {
    // Returns 0 with the item untouched on each failure: the item is written only once a contract
    // has been found.
    if (!g_VarietyContractSlots || !g_FuturesTable) return 0;
    const VarietyContractSlotRow& row = g_VarietyContractSlots[varietyIndex];
    int entries = RowEntries(row);
    bool stretch = (variety.flags & VARIETY_SEARCH_STRETCH) != 0;
    // The main contract is the ranked one with the largest open interest, from the row and, where
    // the variety has a stretch, from the table between the last two slots.
    if (item->selector == CODE_MAIN) {
        MainContractPick pick;
        for (int s = 0; s < entries; ++s) {
            int e = row.index[s];
            if (InFutures(e) && MonthRank(e) != 0) pick.Offer(e);
        }
        if (stretch) {
            if (entries < 2) return 0;
            // Both bounds were offered from the row already, so the loop runs strictly between
            // them. Other varieties may lie in that stretch too, hence the comparison of each key.
            int lo = row.index[entries - 2], hi = row.index[entries - 1];
            if (lo <= 0 || !InFutures(hi)) return 0;
            for (int e = lo + 1; e < hi; ++e) {
                if (SameVariety(e, item) && MonthRank(e) != 0) pick.Offer(e);
            }
        }
        if (pick.best < 0) return 0;
        TakeContract(item, pick.best);
        return 1;
    }
    // The whole product resolves like rank 1, the nearest month. That number is written back at
    // the end, so the item no longer says CODE_PRODUCT afterwards.
    int n = item->selector == CODE_PRODUCT ? 1 : item->selector;
    int found = -1;
    for (int s = 0; s < entries && found < 0; ++s) {
        int e = row.index[s];
        if (InFutures(e) && MonthRank(e) == n) found = e;
    }
    if (found < 0) {
        // Only a full row has slots 22 and 23 to bound a stretch; with fewer entries the rank is
        // given up here.
        if (entries < 24 || !stretch) return 0;
        int lo = row.index[22], hi = row.index[23];
        if (lo <= 0 || !InFutures(hi)) return 0;
        for (int e = lo + 1; e <= hi && found < 0; ++e) {
            if (SameVariety(e, item) && MonthRank(e) == n) found = e;
        }
        if (found < 0) return 0;
    }
    TakeContract(item, found);
    item->selector = (BYTE)n;
    return 1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Other markets: codes carry their delivery year digit and month.
int ResolveByMonth(CodeItem* item, int varietyIndex, const FuturesVarietyRecord& variety) {
    struct tm now {};
    platform::LocalTime(platform::Now(), &now);
    // Months are numbered 12 * two-digit year + month so that they can be compared and counted
    // across a year's end. m0 is 0 for January, as struct tm has it.
    int y = (now.tm_year + 1900) % 100, m0 = now.tm_mon;
    if (item->selector == CODE_MAIN) {
        if (!g_VarietyContractSlots || !g_FuturesTable) return 0;
        const VarietyContractSlotRow& row = g_VarietyContractSlots[varietyIndex];
        int thisMonth = 12 * y + m0 + 1;
        MainContractPick pick;
        for (int s = 0; s < 24; ++s) {
            int e = row.index[s];
            if (e == 0) break;
            if (!InFutures(e)) continue;
            const char* code = g_FuturesTable[e].key.code;
            // Without three digits at the end of the code there is no delivery month to compare.
            if (!IsDigit(code[3]) || !IsDigit(code[4]) || !IsDigit(code[5])) continue;
            // The code ending 605 gives 12 * 26 + 5 = 317. In May 2026 thisMonth is 12 * 26 + 4 +
            // 1 = 317 as well, so that contract still counts, while 604 (316) is dropped.
            int delivery = 12 * (20 + (code[3] - '0')) + (code[4] - '0') * 10 + (code[5] - '0');
            if (delivery >= thisMonth) pick.Offer(e);
        }
        if (pick.best < 0) return 0;
        TakeContract(item, pick.best);
        return 1;
    }
    int n = item->selector == CODE_PRODUCT ? 1 : item->selector;
    // Here the month within the year counts from 0: May 2026 with an offset of 0 starts at 316,
    // and an offset of -1 moves the start to June, 317.
    int start = 12 * y + m0 - variety.monthOffset;
    int counted = 0;
    for (int j = start; j < start + 24; ++j) {
        // Past the variety's last trading day the first month is over, and counting begins with
        // the one after it.
        if (j == start && now.tm_mday > variety.lastTradingDay) continue;
        // The remainder of a negative number is negative in C++, so 12 is added: a start of -1
        // becomes 11, December.
        int month = ((j % 12) + 12) % 12;
        // January is bit 0x4000 and May 0x0400. Months the variety does not list do not count
        // towards n.
        if (!(variety.monthMask & (0x4000 >> month))) continue;
        if (++counted < n) continue;
        // Built on a copy, so that the caller's item stays as it was when the contract is not in
        // the table. For j = 316 the month is 4 and the year 26, which writes 605.
        CodeItem candidate = *item;
        candidate.key.code[3] = (char)('0' + ((j - month) / 12) % 10);
        candidate.key.code[4] = (char)('0' + (month + 1) / 10);
        candidate.key.code[5] = (char)('0' + (month + 1) % 10);
        // The index of the old key would not fit the new one; -1 makes FindInstrument search by
        // key.
        candidate.index = -1;
        // When the Nth month by the calendar has no contract in the table, the search ends here;
        // it does not go on to a later month.
        if (!FindInstrument(&candidate, false)) return 0;
        *item = candidate;
        return 1;
    }
    return 0;
}

// Fills a list entry with futures contract i and finds it as a list would.
InstrumentRecord* TakeInstrumentId(CodeItem* out, int i) {
    out->key = g_FuturesTable[i].key;
    // A futures record's id is its own table index, so FindInstrument normally confirms the key at
    // once. If the keys differ there, it searches and corrects the index.
    out->index = g_FuturesTable[i].id;
    out->selector = CODE_EXACT;
    return FindInstrument(out, false);
}

struct LegacyProductCode {
    BYTE market;
    char code[4];
    char letters[3];
};
// Products whose keys carry a code of their own in place of the exchange's letters.
// InstrumentIdToKey compares market and letters, case included, and copies the three code
// characters.
constexpr LegacyProductCode LegacyProductCodeTable[] = {
    { '0', "117", "cu" }, { '0', "217", "ru" }, { '0', "317", "al" }, { '0', "517", "fu" },
    { '0', "ZN0", "zn" }, { '1', "322", "a" },  { '1', "282", "m" },  { '2', "771", "CF" },
};

// Record at position p of category 0 of a stock market.
InstrumentRecord* IndexRecordAt(BYTE market, int p) {
    // The position counts from 0 within category 0. Checking it against the category's count keeps
    // it from reaching a record of the next category.
    if (!g_StockTable) return nullptr;
    int start = Slot(market, 0, MCI_FIRST);
    if (p >= Slot(market, 0, MCI_COUNT) || start + p >= g_StockCount) return nullptr;
    return &g_StockTable[start + p];
}

InstrumentRecord* IndexRecordByName(BYTE market, const char* name) {
    int i = FindStockIndex(name, market, FIND_BY_NAME);
    return i >= 0 && i < g_StockCount ? &g_StockTable[i] : nullptr;
}

}  // namespace

const FuturesProductRecord* GetContractProduct(const FuturesContractRecord* contract) {
    CInstrumentTablesReadLock lock;
    return contract ? ProductOf(*contract) : nullptr;
}

// The cached index is used when the record there has the item's key. If not, `adopt` decides which
// of the two is believed: true overwrites the key with the record's, false searches by key and
// stores the new index. A key found nowhere leaves -1 and returns null.
InstrumentRecord* FindInstrument(CodeItem* item, bool adopt) {
    if (!item || item->key.market == 0) return nullptr;
    CInstrumentTablesReadLock lock;
    Table t = TableFor(&item->key);
    if (!t.p) return nullptr;
    if (item->index >= 0 && item->index < t.count) {
        InstrumentRecord* rec = &t.p[item->index];
        if (SameKey(&rec->key, &item->key)) return rec;
        if (adopt) {
            item->key = rec->key;  // the cached index wins
            return rec;
        }
    }
    InstrumentRecord* rec = nullptr;
    item->index = (int16_t)SearchInstrumentKey(&item->key, &rec);
    return rec;
}

int SearchInstrumentKey(const InstrumentKey* key, InstrumentRecord** outRecord) {
    // Cleared before anything else, so that the caller has a null record on each path that returns
    // -1.
    if (outRecord) *outRecord = nullptr;
    if (!key) return -1;
    CInstrumentTablesReadLock lock;
    bool stock = IsStockKey(key);
    int i = stock ? SearchStockKey(key) : SearchFuturesKey(key);
    if (i >= 0 && outRecord) *outRecord = stock ? &g_StockTable[i] : &g_FuturesTable[i];
    return i;
}

InstrumentRecord* LookupInstrument(const InstrumentKey* key, int* outIndex) {
    if (outIndex) *outIndex = -1;
    if (!key) return nullptr;
    CInstrumentTablesReadLock lock;
    // Most useful for futures, where it saves going through the table. The current record counts
    // only if it really lies in its table, since its index is worked out from its address.
    InstrumentRecord* cur = CurrentInstrument();
    if (cur && SameKey(cur, key)) {
        int i = IndexInTable(cur);
        if (i >= 0) {
            if (outIndex) *outIndex = i;
            return cur;
        }
    }
    InstrumentRecord* rec = nullptr;
    int i = SearchInstrumentKey(key, &rec);
    if (outIndex) *outIndex = i;
    return rec;
}

// Takes a pointer to a record in a table or to a key kept elsewhere. The first is answered from
// the address, the second by a search.
int GetInstrumentIndex(const void* p) {
    if (!p) return -1;
    CInstrumentTablesReadLock lock;
    Table t = TableFor(p);
    if (t.p) {
        // Compared as integers, because p may point outside the table and C++ gives no defined
        // order to such pointers. The remainder test turns away an address inside a record; 93
        // bytes from the start is index 3.
        uintptr_t at = (uintptr_t)p, first = (uintptr_t)t.p;
        if (at >= first && at < first + (uintptr_t)t.count * sizeof(InstrumentRecord) &&
            (at - first) % sizeof(InstrumentRecord) == 0) {
            return (int)((at - first) / sizeof(InstrumentRecord));
        }
    }
    return SearchInstrumentKey((const InstrumentKey*)p, nullptr);
}

// 1 means the cached index cannot be used as it stands. Unlike FindInstrument this neither
// searches nor changes the item.
int IsInstrumentKeyStale(const CodeItem* item) {
    if (!item || item->key.market == 0) return 1;
    CInstrumentTablesReadLock lock;
    Table t = TableFor(&item->key);
    if (!t.p || item->index < 0 || item->index >= t.count) return 1;
    return SameKey(&t.p[item->index].key, &item->key) ? 0 : 1;
}

int32_t GetInstrumentRefPrice(CodeItem* item) {
    CInstrumentTablesReadLock lock;
    InstrumentRecord* rec = FindInstrument(item, false);
    if (!rec) return 0;
    BYTE m = item->key.market;
    // For market bytes 0x30 to 0x3F the price comes from the quote at the same index, and is 0
    // while there are no quotes; other instruments use the price in their record.
    if (m >= 0x30 && m <= 0x3F) {
        int i = IndexInTable(rec);
        return g_FuturesQuotes && i >= 0 ? g_FuturesQuotes[i].word[QUOTE_REF_PRICE] : 0;
    }
    return rec->refPrice;
}

// An id is 0x10000 plus a stock index or 0x20000 plus a futures index: 0x20005 is futures record
// 5.
InstrumentRecord* InstrumentFromId(int id) {
    if (id < 0x10000) return nullptr;
    CInstrumentTablesReadLock lock;
    if (id >= 0x20000 && g_FuturesTable && id - 0x20000 < g_FuturesCount) return &g_FuturesTable[id - 0x20000];
    if (g_StockTable && id - 0x10000 < g_StockCount) return &g_StockTable[id - 0x10000];
    return nullptr;
}

InstrumentRecord* FindStockByShortId(int16_t id) {
    if (id < 0) return nullptr;
    CInstrumentTablesReadLock lock;
    // Short ids from 10000 on belong to the second market: 10025 is id 25 there.
    int market = id < 10000 ? 0 : 1;
    int reduced = market ? id - 10000 : id;
    if (!g_StockTable || !g_StockIdIndex[market] || reduced >= g_StockIdCounts[market]) return nullptr;
    int i = g_StockIdIndex[market][reduced];
    if (i < 0 || i >= g_StockCount) return nullptr;
    InstrumentRecord* rec = &g_StockTable[i];
    // An index entry that leads to a record with another id is not accepted.
    return rec->id == reduced ? rec : nullptr;
}

// Returns an index into the whole table. Empty text gives the start of the market's stretch
// instead of -1.
int16_t FindStockIndex(const char* text, BYTE market, int kind) {
    CInstrumentTablesReadLock lock;
    InstrumentRecord* cur = CurrentInstrument();
    if (kind == FIND_BY_CODE && text && cur && IsStockKey(cur) && strnlen(text, 6) == 6 &&
        memcmp(cur->key.code, text, 6) == 0) {
        int i = IndexInTable(cur);
        if (i >= 0) return (int16_t)i;
    }
    if (!g_StockTable) return -1;
    int start = GetMarketCategoryStart(market);
    if (!text || !*text) return (int16_t)start;
    int count = GetMarketCategoryCount(market);
    // Record fields are blank-padded, so the text is padded the same way. The buffer has no
    // terminator; the width passed on limits the comparison.
    char padded[16];
    memset(padded, ' ', sizeof padded);
    memcpy(padded, text, strnlen(text, sizeof padded));
    int width, offset;
    if (kind == FIND_BY_CODE) {
        width = 6;
        offset = offsetof(InstrumentRecord, key.code);
    } else if (kind == FIND_BY_NAME) {
        width = 8;
        offset = offsetof(InstrumentRecord, name);
    } else {
        return -1;
    }
    // Start and count come from the category blocks, so the scan is held within the table.
    int end = start + count;
    if (end > g_StockCount) end = g_StockCount;
    for (int i = start < 0 ? 0 : start; i < end; ++i) {
        const char* field = (const char*)&g_StockTable[i] + offset;
        if (CompareTypedKey(padded, field, (int16_t)width) == 0) return (int16_t)i;
    }
    return -1;
}

InstrumentRecord* FindStockRecord(const char* text, BYTE market, int kind) {
    CInstrumentTablesReadLock lock;
    int i = FindStockIndex(text, market, kind);
    return i >= 0 && i < g_StockCount ? &g_StockTable[i] : nullptr;
}

FuturesVarietyRecord* FindFuturesVariety(const InstrumentKey* key) {
    if (!key) return nullptr;
    CInstrumentTablesReadLock lock;
    if (!g_FuturesVarieties) return nullptr;
    // The result must point into the table itself: ResolveContinuousContract subtracts the table's
    // start from it to get the variety's slot row.
    for (int i = 0; i < g_FuturesVarietyCount; ++i) {
        if (memcmp(g_FuturesVarieties[i].key, key, 4) == 0) return &g_FuturesVarieties[i];
    }
    return nullptr;
}

// Replaces a main, product or Nth-month item by the actual contract. Returns 1 when the item names
// a contract, at once for CODE_EXACT; on 0 the item is unchanged.
int ResolveContinuousContract(CodeItem* item) {
    if (!item) return 0;
    if (item->selector == CODE_EXACT) return 1;
    CInstrumentTablesReadLock lock;
    FuturesVarietyRecord* variety = FindFuturesVariety(&item->key);
    if (!variety) return 0;
    int v = (int)(variety - g_FuturesVarieties);
    BYTE m = item->key.market;
    if (m >= '0' && m <= '5') return ResolveBySlotRow(item, v, *variety);
    if (m > '5') return ResolveByMonth(item, v, *variety);
    return 0;
}

// Returns 1 even when there is no contract; the caller sees that from the empty text. The id can
// fill 30 characters, so `out` needs room for 31.
int GetExchangeInstrumentId(const InstrumentRecord* record, int16_t futuresIndex, char* out) {
    UNUSED_ALWAYS(record);
    CInstrumentTablesReadLock lock;
    const FuturesContractRecord* c = ContractAt(futuresIndex);
    if (c) TrimRightCopy(out, c->instrumentId, sizeof c->instrumentId);
    else out[0] = 0;
    return 1;
}

void GetInstrumentCodeText(const InstrumentRecord* record, char* out) {
    out[0] = 0;
    if (!record) return;
    const BYTE market = record->key.market;
    // Only these markets show an exchange id. Without one, or when it is empty, the code of the
    // key is shown.
    const int index = market >= '0' && market <= '5' ? GetInstrumentIndex(record) : -1;
    if (index >= 0) GetExchangeInstrumentId(record, (int16_t)index, out);
    if (!out[0]) TrimRightCopy(out, record->key.code, sizeof record->key.code);
}

InstrumentRecord* FindContractByInstrumentId(CodeItem* out, const char* id) {
    if (!out || !id) return nullptr;
    CInstrumentTablesReadLock lock;
    if (!g_FuturesContracts || !g_FuturesTable) return nullptr;
    size_t len = strlen(id);
    if (len == 0 || len > 30) return nullptr;
    for (int i = 0; i < g_FuturesCount; ++i) {
        const char* cid = g_FuturesContracts[i].instrumentId;
        // An id that fills all 30 bytes has no terminator, so at that length the bytes alone are
        // compared; a shorter one must also end at the same place, or m2605 would match a longer
        // id starting with it.
        if ((len == 30 || strnlen(cid, 30) == len) && memcmp(cid, id, len) == 0) return TakeInstrumentId(out, i);
    }
    return nullptr;
}

InstrumentRecord* FindContractByTasId(CodeItem* out, const char* id, BYTE* flag) {
    if (flag) *flag = 0;
    if (!out || !id) return nullptr;
    if (strlen(id) != 9 || memcmp(id + 6, "TAS", 3) != 0) return FindContractByInstrumentId(out, id);
    // Set before the search, so the flag stays 4 even when the contract is not found.
    if (flag) *flag = 4;
    CInstrumentTablesReadLock lock;
    if (!g_FuturesContracts || !g_FuturesTable) return nullptr;
    for (int i = 0; i < g_FuturesCount; ++i) {
        const char* cid = g_FuturesContracts[i].instrumentId;
        // The id must end after six characters: sc2609TAS finds sc2609, but not an option whose id
        // begins with it.
        if (cid[6] == 0 && memcmp(cid, id, 6) == 0) return TakeInstrumentId(out, i);
    }
    return nullptr;
}

// Fills the code only; the caller sets the market first, as the product codes depend on it. In
// market '1' m2605 becomes 282605, and in market '2' SR605 becomes SR0605. An id that does not
// start with one or two letters and a digit leaves the key as it was.
void InstrumentIdToKey(InstrumentKey* key, const char* id) {
    if (!key || key->market == 0 || !id) return;
    int letters = 0;
    while (letters < 3 && id[letters] && !IsDigit(id[letters])) ++letters;
    if (letters == 0 || letters == 3 || !id[letters]) return;
    const LegacyProductCode* legacy = nullptr;
    for (const LegacyProductCode& row : LegacyProductCodeTable) {
        if (row.market != key->market || id[0] != row.letters[0]) continue;
        if (letters == 2 && id[1] != row.letters[1]) continue;
        legacy = &row;
        break;
    }
    if (legacy) {
        memcpy(key->code, legacy->code, 3);
    } else {
        for (int i = 0; i < 3; ++i) key->code[i] = i < letters ? id[i] : '0';
    }
    size_t len = strlen(id);
    // The last three characters are the year digit and the month whether the exchange writes 2605
    // or 605.
    if (len >= 3) memcpy(key->code + 3, id + len - 3, 3);
}

namespace {

// The product key of an exchange instrument id: its letters, as InstrumentIdToKey codes them.
bool ProductKeyOfId(BYTE market, const char* id, InstrumentKey* out) {
    // Starts with a zeroed code, so a first character still 0 afterwards shows that
    // InstrumentIdToKey refused the id.
    InstrumentKey key {};
    key.market = market;
    InstrumentIdToKey(&key, id);
    if (key.code[0] == 0) return false;
    *out = key;
    return true;
}

}  // namespace

// `out` starts as a copy of the key, which then stands on each path that finds nothing better. An
// option takes the key of its underlying futures contract, a combination that of its first leg.
void GetSessionKey(const InstrumentKey* key, InstrumentKey* out) {
    *out = *key;
    if (IsStockKey(key)) return;
    CInstrumentTablesReadLock lock;
    int index = -1;
    LookupInstrument(key, &index);
    const FuturesContractRecord* c = ContractAt(index);
    if (!c || !(c->kind & (KIND_OPTION | KIND_COMBINATION))) return;
    // One byte longer than the field: an id of the full 30 characters has no terminator, and the
    // string functions below need one.
    char id[sizeof c->instrumentId + 1] = {};
    memcpy(id, c->instrumentId, sizeof c->instrumentId);
    if (c->kind & KIND_OPTION) {
        // For an option varietyIndex names the underlying contract, which is used only if it is a
        // futures contract itself.
        if (InFutures(c->varietyIndex) && (g_FuturesContracts[c->varietyIndex].kind & KIND_FUTURES)) {
            *out = g_FuturesTable[c->varietyIndex].key;
            return;
        }
        // One on an index has no futures underlying: the letters of its own id.
        ProductKeyOfId(key->market, id, out);
        return;
    }
    // "SP m2605&m2609", "SPD SR605&SR609", "IF2509&IF2512": the first leg after the kind's prefix.
    char* leg = strrchr(id, ' ');
    leg = leg ? leg + 1 : id;
    // The second leg has to go, because InstrumentIdToKey takes the month from the end of the id:
    // SR605&SR609 would otherwise give 609.
    if (char* amp = strchr(leg, '&')) *amp = 0;
    ProductKeyOfId(key->market, leg, out);
}

MarketCategoryInfo* GetMarketCategoryTable(BYTE market) {
    if (!g_StockTable) return nullptr;
    return (market & 0xF0) == 0x10 ? &g_ShMarketCategories : &g_SzMarketCategories;
}

int GetMarketCategoryCount(BYTE market) {
    CInstrumentTablesReadLock lock;
    if (!g_StockTable) return 0;
    // A byte of neither stock market, such as the 0 GetPageIdForStockCode passes, stands for the
    // whole table; GetMarketCategoryStart gives 0 for it to match.
    if (!IsMarketByte(market)) return g_StockCount;
    int c = market & 0x0F;
    if (c < 6) return Slot(market, c, MCI_COUNT);
    // A low nibble of 6 or more means the whole market, which relies on its categories lying in
    // order: with category 0 at 10 and category 5 at 900 with 100 records, it is 990.
    return Slot(market, 5, MCI_FIRST) + Slot(market, 5, MCI_COUNT) - Slot(market, 0, MCI_FIRST);
}

int GetMarketCategoryStart(BYTE market) {
    CInstrumentTablesReadLock lock;
    if (!g_StockTable || !IsMarketByte(market)) return 0;
    int c = market & 0x0F;
    return Slot(market, c < 6 ? c : 0, MCI_FIRST);
}

InstrumentRecord* GetMarketIndexRecord(BYTE market) {
    CInstrumentTablesReadLock lock;
    if (!g_StockTable) return nullptr;
    if (!IsMarketByte(market)) return &g_StockTable[0];
    int start = Slot(market, 0, MCI_FIRST);
    return start < g_StockCount ? &g_StockTable[start] : nullptr;
}

int16_t GetStockPriceDivisor(BYTE market) {
    CInstrumentTablesReadLock lock;
    if (!g_StockTable) return 1;
    int c = market & 0x0F;
    // The cast makes a slot value above 32767 negative, which the next line turns into 1 as well.
    int16_t divisor = (int16_t)Slot(market, c < 6 ? c : 0, MCI_DIVISOR);
    return divisor > 0 ? divisor : (int16_t)1;  // a 0 from the station would divide by zero
}

int GetStockPriceDecimalsByType(BYTE market) { return market == 0x12 || (market & 0x0F) == 3 ? 3 : 2; }

int GetStockPriceDecimals(const InstrumentKey* key) { return key ? GetStockPriceDecimalsByType(key->market) : 2; }

// Trading minutes since the open, with the midday break left out. For sessions 570 to 690 and 780
// to 900, minute 600 gives 30, 720 in the break gives 120, and 810 gives 810 - 780 + 690 - 570 =
// 150. After the close it is the category's MCI_MINUTES.
int TimeToMinuteIndex(BYTE market, int minute) {
    CInstrumentTablesReadLock lock;
    if (!g_StockTable) return 0;
    int c = market & 0x0F;
    if (c >= 6) c = 0;
    int16_t t = (int16_t)minute;
    int16_t amOpen = (int16_t)Slot(market, c, MCI_AM_OPEN), amClose = (int16_t)Slot(market, c, MCI_AM_CLOSE);
    int16_t pmOpen = (int16_t)Slot(market, c, MCI_PM_OPEN), pmClose = (int16_t)Slot(market, c, MCI_PM_CLOSE);
    if (t <= amOpen) return 0;
    if (t <= amClose) return t - amOpen;
    if (t <= pmOpen) return amClose - amOpen;
    if (t <= pmClose) return t - pmOpen + amClose - amOpen;
    return Slot(market, c, MCI_MINUTES);
}

int MinuteIndexToTime(BYTE market, int index) {
    CInstrumentTablesReadLock lock;
    if (!g_StockTable) return 0;
    int c = market & 0x0F;
    if (c >= 6) c = 0;
    int16_t amClose = (int16_t)Slot(market, c, MCI_AM_CLOSE);
    int16_t pmOpen = (int16_t)Slot(market, c, MCI_PM_OPEN), pmClose = (int16_t)Slot(market, c, MCI_PM_CLOSE);
    int t = (int16_t)Slot(market, c, MCI_AM_OPEN) + index;
    // Jumps the midday break. With the same sessions, index 120 stays at the morning close, 690,
    // and index 121 becomes 691 + 90 = 781.
    if (t > amClose) t += pmOpen - amClose;
    if (t > pmClose) t = pmClose;
    return t;
}

int GetPriceDivisor(int digits) {
    switch (digits) {
    case 1: return 10;
    case 2: return 100;
    case 3: return 1000;
    case 4: return 10000;
    default: return 1;
    }
}

namespace {

int StockPriceFormat(const InstrumentKey* key, int16_t* decimals, BYTE* type) {
    if (type) *type = 0;
    if (decimals) *decimals = (int16_t)GetStockPriceDecimals(key);
    return GetStockPriceDivisor(key->market);
}

// A contract that is not in the table has whole prices; its type is left as it was.
int ContractPriceFormat(const FuturesContractRecord* c, int16_t* decimals, BYTE* type) {
    if (decimals) *decimals = c ? c->decimals : 0;
    if (!c) return 1;
    if (type) *type = c->type;
    return GetPriceDivisor(c->decimals);
}

}  // namespace

// Uses the item's cached index and refreshes it on a search. A stock is not looked up: its market
// byte alone gives the format.
int GetPriceFormatByKey(CodeItem* item, int16_t* decimals, BYTE* type) {
    if (!item) return 1;
    if (IsStockKey(&item->key)) return StockPriceFormat(&item->key, decimals, type);
    CInstrumentTablesReadLock lock;
    InstrumentRecord* rec = FindInstrument(item, false);
    return ContractPriceFormat(rec ? ContractAt(IndexInTable(rec)) : nullptr, decimals, type);
}

int GetPriceFormatByCode(const InstrumentKey* key, int16_t* decimals, BYTE* type) {
    if (!key) return 1;
    if (IsStockKey(key)) return StockPriceFormat(key, decimals, type);
    CInstrumentTablesReadLock lock;
    int i = -1;
    return ContractPriceFormat(LookupInstrument(key, &i) ? ContractAt(i) : nullptr, decimals, type);
}

int GetPriceFormatAndIndex(const InstrumentKey* key, int16_t* decimals, BYTE* type, int* index) {
    CInstrumentTablesReadLock lock;
    int i = -1;
    InstrumentRecord* rec = key ? LookupInstrument(key, &i) : nullptr;
    const FuturesContractRecord* c = rec && !IsStockKey(key) ? ContractAt(i) : nullptr;
    // A miss reports index 0, no decimals and a divisor of 1, and leaves the type as it was.
    if (!rec || (!IsStockKey(key) && !c)) {
        if (index) *index = 0;
        if (decimals) *decimals = 0;
        return 1;
    }
    if (index) *index = i;
    if (IsStockKey(key)) return StockPriceFormat(key, decimals, type);
    return ContractPriceFormat(c, decimals, type);
}

int GetPriceFormatByIndex(int futuresIndex, int16_t* decimals) {
    CInstrumentTablesReadLock lock;
    return ContractPriceFormat(ContractAt(futuresIndex), decimals, nullptr);
}

char* GetInstrumentDisplayName(const InstrumentRecord* record) {
    CInstrumentTablesReadLock lock;
    // Reset first, so that no contract of an earlier call remains beside a stock's name.
    g_pCurContractRecord = nullptr;
    g_InstrumentNameBuf[0] = 0;
    if (!record) return g_InstrumentNameBuf;
    BYTE m = record->key.market;
    const FuturesContractRecord* c = m >= '0' && m <= '5' ? ContractAt(record->id) : nullptr;
    if (!c) return TrimRightCopy(g_InstrumentNameBuf, record->name, sizeof record->name);
    g_pCurContractRecord = const_cast<FuturesContractRecord*>(c);
    // Ordinary futures show their table name; options, combinations and contracts of the second
    // product table show the exchange id.
    if ((c->kind & KIND_FUTURES) && !(c->kind & KIND_GROUP2)) {
        TrimRightCopy(g_InstrumentNameBuf, record->name, sizeof record->name);
        const FuturesProductRecord* p = FirstTableProduct(*c);
        if (m == '3' && p && (p->flags & PRODUCT_TAS)) strcat(g_InstrumentNameBuf, "*");
        return g_InstrumentNameBuf;
    }
    return TrimRightCopy(g_InstrumentNameBuf, c->instrumentId, sizeof c->instrumentId);
}

const char* ExchangeShortName(BYTE market) {
    switch (market) {
    case '0': return "上期";
    case '1': return "大连";
    case '2': return "郑州";
    case '3': return "能源";
    case '4': return "广期";
    case '5': return "中金";
    default: return "";
    }
}

int GetPageIdForInstrument(const InstrumentRecord* record) {
    CInstrumentTablesReadLock lock;
    if (!record) return 0;
    BYTE m = record->key.market;
    if (m >= '0') {
        if (g_AnalysisPeriod > 1) return 0x8063;
        if (g_AnalysisPeriod == 0) return 0x8060;
        if (g_AnalysisPeriod == 1) return 96;
        return 0xFFFF;
    }
    if (m == 0x10 || m == 0x20) {
        // Position within category 0, the indexes. GetIndexRecordForPage goes the other way for
        // positions 0 to 2: pages 20, 17 and 18 for Shanghai, 33, 30 and 31 for Shenzhen.
        int p = GetInstrumentIndex(record) - GetMarketCategoryStart(m);
        if (m == 0x10) {
            switch (p) {
            case 0: return 20;
            case 1: return 17;
            case 2: return 18;
            case 8: return 16;
            default: return 17;
            }
        }
        switch (p) {
        case 0: return 33;
        case 1: return 30;
        case 2: return 31;
        default: return 29;
        }
    }
    if (g_AnalysisPeriod == 0) return 0x8060;
    return g_AnalysisPeriod <= 1 ? 96 : 99;
}

int GetPageIdForStockCode(const char* code) {
    CInstrumentTablesReadLock lock;
    // Market 0 makes the search cover both stock markets.
    int i = FindStockIndex(code, 0, FIND_BY_CODE);
    if (i < 0 || i >= g_StockCount) return 0;
    return GetPageIdForInstrument(&g_StockTable[i]);
}

InstrumentRecord* GetIndexRecordForPage(int pageId) {
    CInstrumentTablesReadLock lock;
    if (!g_StockTable) return nullptr;
    switch (pageId) {
    case 16: {
        // Looked up by name first; the fixed position serves only when no index has that name.
        InstrumentRecord* rec = IndexRecordByName(0x10, "上证180");
        return rec ? rec : IndexRecordAt(0x10, 9);
    }
    case 17: return IndexRecordAt(0x10, 1);
    case 18: return IndexRecordAt(0x10, 2);
    case 19: case 20: case 21: case 22: case 23: case 47: return IndexRecordAt(0x10, 0);
    case 29: {
        InstrumentRecord* rec = IndexRecordByName(0x20, "深证综指");
        return rec ? rec : &g_StockTable[0];
    }
    case 30: return IndexRecordAt(0x20, 1);
    case 31: return IndexRecordAt(0x20, 2);
    case 32: case 33: case 34: case 35: case 36: return IndexRecordAt(0x20, 0);
    default: return nullptr;
    }
}

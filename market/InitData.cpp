#include "market/InitData.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <utility>
#include <vector>
#include <strings.h>

#include "market/AppPaths.h"
#include "market/DataPackages.h"
#include "market/InstrumentLookup.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/core/Unaligned.h"

const char* const STOCK_INIT_CACHE = "RereZevu0.dat";
const char* const FUTURES_INIT_CACHE = "RereZevu1.dat";
const char* const FUT_VARIETY_FILE = "FutVarityCli.dat";

namespace {

constexpr int STOCK_RECORD = (int)sizeof(InstrumentRecord);
constexpr int INIT_RECORD = (int)sizeof(FuturesInitRecord);
constexpr int MARKET_RECORD = (int)sizeof(FuturesMarketRecord);
constexpr int VARIETY_RECORD = (int)sizeof(FuturesVarietyRecord);
constexpr int PRODUCT_RECORD = (int)sizeof(FuturesProductRecord);
constexpr int FLOAT_RECORD = (int)sizeof(StockIdFloatRecord);
constexpr int FINANCE_RECORD = (int)sizeof(StockFinanceRecord);
constexpr int SLOTS_PER_ROW = 24;
constexpr int MAX_TABLE = 0x7FFF;  // table indexes travel as i16
constexpr long long MAX_CACHE_FILE = 64ll << 20;

const char* const OUT_OF_MEMORY = "内存不够,系统退出!";

template <class T>
T ReadAt(const BYTE* p, int offset) {
    return platform::ReadUnaligned<T>(p + offset);
}

void LogReject(WORD type, int length, const char* why) {
    CString line;
    line.Format("InitData %04X rejected (%d bytes): %s", type, length, why);
    WriteLogLine(line.c_str());
}

CString AppFile(const char* name) { return g_AppDir + name; }

// ---------------------------------------------------------------------------------------------
// Stock reply 0x102

struct StockReply {
    int32_t stamp { 0 };
    MarketCategoryInfo sh {};
    MarketCategoryInfo sz {};  // first indexes made absolute
    int shCount { 0 };
    int total { 0 };
    int s0 { 0 };
    int s1 { 0 };
    int32_t version1 { 0 };
    int32_t version2 { 0 };
    const BYTE* records { nullptr };
    const BYTE* floats { nullptr };
    const BYTE* shFinance { nullptr };
    const BYTE* szFinance { nullptr };
};

struct FuturesReply {
    int32_t stamp { 0 };
    int count { 0 };     // C
    int markets { 0 };   // M
    int varieties { 0 }; // V
    const BYTE* records { nullptr };
    const BYTE* marketRecords { nullptr };
    const BYTE* varietyRecords { nullptr };
    bool hasProductBlock { false };
    int products { 0 };   // P
    int products1 { 0 };  // P1
    int groupA { 0 };
    int groupB { 0 };
    const BYTE* productRecords { nullptr };

    // The product tables hold when the two groups add up to the contracts.
    bool UsesProducts() const {
        return hasProductBlock && products > 0 && groupA >= 0 && groupB >= 0 && groupA + groupB == count;
    }
};

// The new stock tables and lookup rows of a stock reply.
struct StockBuild {
    StockTableSet set;
    InstrumentRowKeys rows;
};

// The order of a second-group section (the market byte of each contract's market record, a bad
// index first, then the instrument id, a proper prefix first), taken as its contracts are filled
// in without a key for each. They come grouped by their underlying, whose id is the head of
// theirs (up to the first byte from the sixth on that is not a digit, which is no prefix of
// another such head), the groups in turn and each group mostly in order: a contract joins its
// group's list as it comes; once the markets' records are there the few hundred groups are put
// in order, and a group's list is sorted only where it is not in order already.
class CSecondGroupOrder {
public:
    // Room for the contracts of a reply of `count` (their lists' links).
    void Start(int count);
    // Contract e, filled in among `contracts`: a group's list notes whether it stays in order as
    // it grows, its last member still at hand.
    void Add(int16_t e, const FuturesContractRecord* contracts);
    // The section in order; ties keep the reply's order.
    std::vector<int16_t> Take(const FuturesTableSet& tables);

private:
    struct Group {
        uint64_t head;      // the underlying's id, its bytes from the first (lowest) on, zero-filled
        BYTE marketIndex;
        int16_t first, last;
        bool inOrder;       // each member's id at least the one before's
        int follower;       // the group of the contract that came after this group's last, -1 none
    };
    void Grow();
    // The slot a group's head and market byte start their search at: the product's top bits,
    // which every byte of the head moves (the heads differ in their month digits, high up).
    size_t SlotOf(uint64_t head, BYTE marketIndex) const {
        return (size_t)(((head ^ marketIndex) * 0x9E3779B97F4A7C15ull) >> (64 - m_nSlotBits));
    }

    std::vector<Group> m_Groups;
    int m_nPrevious { -1 };          // the group the last contract joined
    int m_nSlotBits { 10 };
    std::vector<int> m_Slots;        // an open table of m_Groups' indexes, -1 free
    std::vector<int16_t> m_Next;     // by contract: the next of its group, -1 none
    std::vector<int16_t> m_Unkeyed;  // ids without such a head, in the reply's order
};

// Everything a futures build makes, before it replaces the tables.
struct FuturesBuild {
    std::vector<FuturesVarietyRecord> varieties;  // the reply's own, in key order; none: the tables'
    FuturesTableSet tables;
    FuturesOrderSet order;
    std::vector<VarietyContractSlotRow> slots;
    InstrumentRowKeys rows;
    // While the contracts are filled in: the other-market, futures, option and rest sections in
    // reply order, and how many contracts are filled.
    std::vector<int16_t> other, futures, options, rest;
    platform::LargeVector<int32_t> openInterest;  // by contract, for its zeroed quote
    CSecondGroupOrder optionOrder, restOrder;  // while they come: options and rest
    int nFilled { 0 };
};

}  // namespace

// What a reply's build made away from the GUI thread: the reply checked, and the tables and rows
// it builds (none when the reply is built at its turn).
struct InitDataPrepared {
    bool bParsed { false };       // a reply that was not is logged already
    bool bOutOfMemory { false };
    StockReply stockReply;
    FuturesReply futuresReply;
    std::unique_ptr<StockBuild> stocks;
    std::unique_ptr<FuturesBuild> futures;
};

namespace {

// Every category of a market must lie inside the market's records.
bool CategoriesFit(const MarketCategoryInfo& block, int count) {
    for (int c = 0; c < 6; ++c) {
        if (block.slot[10 * c + MCI_FIRST] + block.slot[10 * c + MCI_COUNT] > count) return false;
    }
    return true;
}

bool ParseStockReply(const BYTE* p, int length, StockReply& r) {
    if (length < STOCK_INIT_RECORDS) {
        LogReject(INIT_STOCK_REPLY, length, "shorter than its header");
        return false;
    }
    r.stamp = ReadAt<int32_t>(p, STOCK_INIT_STAMP);
    memcpy(&r.sz, p + STOCK_INIT_SZ_BLOCK, sizeof r.sz);
    memcpy(&r.sh, p + STOCK_INIT_SH_BLOCK, sizeof r.sh);
    r.shCount = r.sh.slot[53] + r.sh.slot[54];
    int szCount = r.sz.slot[53] + r.sz.slot[54];
    r.total = r.shCount + szCount;
    if (r.total > MAX_TABLE) {
        LogReject(INIT_STOCK_REPLY, length, "more stocks than a table holds");
        return false;
    }
    if (!CategoriesFit(r.sh, r.shCount) || !CategoriesFit(r.sz, szCount)) {
        LogReject(INIT_STOCK_REPLY, length, "a category lies outside its market");
        return false;
    }
    r.s0 = ReadAt<int16_t>(p, STOCK_INIT_SH_IDS);
    r.s1 = ReadAt<int16_t>(p, STOCK_INIT_SZ_IDS);
    if (r.s0 < 0 || r.s1 < 0) {
        LogReject(INIT_STOCK_REPLY, length, "a negative id table size");
        return false;
    }
    r.version1 = ReadAt<int32_t>(p, STOCK_INIT_VERSION1);
    r.version2 = ReadAt<int32_t>(p, STOCK_INIT_VERSION2);
    long long ids = (long long)r.s0 + r.s1;
    long long need = STOCK_INIT_RECORDS + (long long)r.total * STOCK_RECORD + ids * (FLOAT_RECORD + FINANCE_RECORD);
    if (need > length) {
        LogReject(INIT_STOCK_REPLY, length, "its counts need more bytes than it has");
        return false;
    }
    for (int c = 0; c < 6; ++c) r.sz.slot[10 * c + MCI_FIRST] = (WORD)(r.sz.slot[10 * c + MCI_FIRST] + r.shCount);
    r.records = p + STOCK_INIT_RECORDS;
    r.floats = r.records + (size_t)r.total * STOCK_RECORD;
    r.shFinance = r.floats + (size_t)ids * FLOAT_RECORD;
    r.szFinance = r.shFinance + (size_t)r.s0 * FINANCE_RECORD;
    return true;
}

InstrumentRecord StockRecordAt(const StockReply& r, int n) {
    InstrumentRecord rec;
    memcpy(&rec, r.records + (size_t)n * STOCK_RECORD, sizeof rec);
    return rec;
}

// The fields whose change rebuilds the table (and zeroes the quotes).
bool SameStockData(const InstrumentRecord& a, const InstrumentRecord& b) {
    return memcmp(&a.key, &b.key, sizeof a.key) == 0 && a.volumeUnit == b.volumeUnit && a.refPrice == b.refPrice &&
           a.avgDailyVolume == b.avgDailyVolume && a.id == b.id;
}

template <class T, class A = std::allocator<T>>
std::vector<T, A> CopyRecords(const BYTE* p, int count) {
    std::vector<T, A> v((size_t)count);
    if (count) memcpy(v.data(), p, (size_t)count * sizeof(T));
    return v;
}

// Tables of tens of thousands of records: in large blocks, whose fresh memory comes in huge pages.
template <class T>
platform::LargeVector<T> CopyLargeRecords(const BYTE* p, int count) {
    return CopyRecords<T, platform::LargeBlockAllocator<T>>(p, count);
}

// The table stays; names, pinyin and the per-id figures of the reply are taken over in place.
void UpdateStocksInPlace(CInitDataHost& frame, const StockReply& r) {
    std::vector<UINT> changed;
    {
        CInstrumentTablesWriteLock lock;
        g_ShMarketCategories = r.sh;
        g_SzMarketCategories = r.sz;
        for (int n = 0; n < r.total; ++n) {
            InstrumentRecord rec = StockRecordAt(r, n);
            InstrumentRecord& cur = g_StockTable[n];
            if (memcmp(cur.name, rec.name, sizeof rec.name) == 0 && memcmp(cur.pinyin, rec.pinyin, sizeof rec.pinyin) == 0)
                continue;
            memcpy(cur.name, rec.name, sizeof rec.name);
            memcpy(cur.pinyin, rec.pinyin, sizeof rec.pinyin);
            changed.push_back(LOOKUP_STOCK_ROWS + (UINT)n);
        }
        if (g_StockIdFloats && g_StockIdFloatCount == r.s0 + r.s1)
            memcpy((void*)g_StockIdFloats, r.floats, (size_t)g_StockIdFloatCount * FLOAT_RECORD);
        if (g_StockIdInfo[0]) memcpy((void*)g_StockIdInfo[0], r.shFinance, (size_t)r.s0 * FINANCE_RECORD);
        if (g_StockIdInfo[1]) memcpy((void*)g_StockIdInfo[1], r.szFinance, (size_t)r.s1 * FINANCE_RECORD);
    }
    for (UINT key : changed) frame.RefreshInstrumentRow(key);
}

// The new stock tables and lookup rows of a reply, made from the reply alone, in three steps
// that a build taking the reply as it comes calls apart: the tables of the header's counts; the
// stocks up to `to` (the records there); the per-id figures after the stocks. Each throws
// std::bad_alloc.
void StartStocks(const StockReply& r, StockBuild& b) {
    StockTableSet& set = b.set;
    set.records.resize((size_t)r.total);
    set.shCategories = r.sh;
    set.szCategories = r.sz;
    set.shIdIndex.assign((size_t)r.s0, -1);
    set.szIdIndex.assign((size_t)r.s1, -1);
    b.rows.reserve((size_t)r.total);
}

void FillStocks(const StockReply& r, int to, StockBuild& b) {
    StockTableSet& set = b.set;
    const int from = (int)b.rows.size();
    if (to <= from) return;
    std::memcpy(&set.records[(size_t)from], r.records + (size_t)from * STOCK_RECORD, (size_t)(to - from) * STOCK_RECORD);
    for (int n = from; n < to; ++n) {
        const InstrumentRecord& rec = set.records[(size_t)n];
        b.rows.push_back(LOOKUP_STOCK_ROWS + (UINT)n);
        auto& ids = (rec.key.market & 0x10) ? set.shIdIndex : set.szIdIndex;
        if (rec.id >= 0 && rec.id < (int)ids.size()) ids[(size_t)rec.id] = (int16_t)n;
    }
}

void FinishStocks(const StockReply& r, StockBuild& b) {
    StockTableSet& set = b.set;
    set.idFloats = CopyLargeRecords<StockIdFloatRecord>(r.floats, r.s0 + r.s1);
    set.shFinance = CopyLargeRecords<StockFinanceRecord>(r.shFinance, r.s0);
    set.szFinance = CopyLargeRecords<StockFinanceRecord>(r.szFinance, r.s1);
}

void BuildStocks(const StockReply& r, StockBuild& b) {
    StartStocks(r, b);
    FillStocks(r, r.total, b);
    FinishStocks(r, b);
}

// The tables and rows built already, or built now. False when the process ran out of memory or
// the lookup list could not grow (the frame is closing then).
bool RebuildStocks(CInitDataHost& frame, const StockReply& r, const InitDataPrepared* prepared) {
    // The old table goes when the new one is installed: readers never find none in between.
    if (g_StockTable) frame.DeleteLookupRows(LOOKUP_STOCK_ROWS, LOOKUP_FUTURES_ROWS);
    std::unique_ptr<StockBuild> built;
    StockBuild* b = prepared ? prepared->stocks.get() : nullptr;
    try {
        if (!b && !(prepared && prepared->bOutOfMemory)) {
            built = std::make_unique<StockBuild>();
            BuildStocks(r, *built);
            b = built.get();
        }
    } catch (const std::bad_alloc&) {
        b = nullptr;
    }
    if (!b) {
        frame.FatalStop(OUT_OF_MEMORY);
        return false;
    }
    InstallStockTables(std::move(b->set));
    if (!frame.AppendInstrumentRows(std::move(b->rows))) {
        frame.FatalStop("ProcZqInitData,Grid::SetRowCount() Error,系统退出!");
        return false;
    }
    return true;
}

int ProcessStockReply(CInitDataHost& frame, const BYTE* p, int length, const InitDataPrepared* prepared,
                      const char** pCacheFile) {
    StockReply r;
    if (prepared ? !prepared->bParsed : !ParseStockReply(p, length, r)) return -1;
    if (prepared) r = prepared->stockReply;
    if (ReadAt<WORD>(p, 2) == 0) *pCacheFile = STOCK_INIT_CACHE;
    frame.m_nVersionStamp1 = r.version1;
    frame.m_nVersionStamp2 = r.version2;

    bool keep = g_StockTable && g_StockCount == r.total && g_StockIdCounts[0] == r.s0 && g_StockIdCounts[1] == r.s1;
    for (int n = 0; keep && n < r.total; ++n) keep = SameStockData(g_StockTable[n], StockRecordAt(r, n));
    if (keep) UpdateStocksInPlace(frame, r);
    else if (!RebuildStocks(frame, r, prepared)) return 1;

    frame.RefreshCarePanes(true);
    if (frame.m_nStockInitStamp != 0) frame.PostFrameCommand(2);
    frame.m_bStockInitPending = 0;
    frame.m_nStockInitStamp = (uint32_t)r.stamp;
    g_pCurInstrument = nullptr;
    frame.SelectFirstLookupRow();
    frame.m_bStationNotice = 0;
    frame.m_bForceFullInit = 0;
    if (r.version1 > frame.m_nKnownVersionStamp1) frame.PostFrameCommand(250);
    if (r.version2 > frame.m_nKnownVersionStamp2) frame.PostFrameCommand(251);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Futures reply 0x8101


bool ParseFuturesReply(const BYTE* p, int length, FuturesReply& r) {
    if (length < FUTURES_INIT_RECORDS) {
        LogReject(INIT_FUTURES_REPLY, length, "shorter than its header");
        return false;
    }
    r.stamp = ReadAt<int32_t>(p, FUTURES_INIT_STAMP);
    r.count = ReadAt<int16_t>(p, FUTURES_INIT_COUNT);
    r.markets = ReadAt<int16_t>(p, FUTURES_INIT_MARKETS);
    r.varieties = ReadAt<int16_t>(p, FUTURES_INIT_VARIETIES);
    if (r.count < 0 || r.markets < 0 || r.varieties < 0) {
        LogReject(INIT_FUTURES_REPLY, length, "a negative count");
        return false;
    }
    long long end = FUTURES_INIT_RECORDS + (long long)r.count * INIT_RECORD + (long long)r.markets * MARKET_RECORD +
                    (long long)r.varieties * VARIETY_RECORD;
    if (end > length) {
        LogReject(INIT_FUTURES_REPLY, length, "its counts need more bytes than it has");
        return false;
    }
    r.records = p + FUTURES_INIT_RECORDS;
    r.marketRecords = r.records + (size_t)r.count * INIT_RECORD;
    r.varietyRecords = r.marketRecords + (size_t)r.markets * MARKET_RECORD;
    long long rest = length - end;
    if (rest == 0) return true;  // no product block
    if (rest < 8) {
        LogReject(INIT_FUTURES_REPLY, length, "a cut product header");
        return false;
    }
    const BYTE* header = p + end;
    r.hasProductBlock = true;
    r.products = ReadAt<int16_t>(header, 0);
    r.products1 = ReadAt<int16_t>(header, 2);
    r.groupA = ReadAt<int16_t>(header, 4);
    r.groupB = ReadAt<int16_t>(header, 6);
    if (r.products < 0 || r.products1 < 0 || r.products1 > r.products) {
        LogReject(INIT_FUTURES_REPLY, length, "product counts that do not fit together");
        return false;
    }
    if (end + 8 + (long long)r.products * PRODUCT_RECORD > length) {
        LogReject(INIT_FUTURES_REPLY, length, "its product count needs more bytes than it has");
        return false;
    }
    r.productRecords = header + 8;
    return true;
}

FuturesInitRecord InitRecordAt(const BYTE* records, int e) {
    FuturesInitRecord r;
    memcpy(&r, records + (size_t)e * INIT_RECORD, sizeof r);
    return r;
}

bool IsOtherMarket(BYTE market) { return market > '5'; }

// The fill rule: the table record, contract record and open interest of contract e.
void FillContract(int e, const FuturesInitRecord& r, InstrumentRecord& rec, FuturesContractRecord& c, int32_t& openInterest) {
    const BYTE* raw = (const BYTE*)&r;
    rec.key = r.key;
    rec.refPrice = r.refPrice;
    memcpy(rec.pinyin, r.pinyin, sizeof rec.pinyin);
    rec.avgDailyVolume = 0;
    rec.id = (int16_t)e;
    c.marketIndex = r.marketIndex;
    c.type = r.type;
    c.kind = r.kind;
    c.decimals = r.decimals;
    memset(c.instrumentId, 0, sizeof c.instrumentId);
    if (IsOtherMarket(r.key.market) || (r.kind & KIND_FUTURES)) {
        openInterest = r.openInterest;
        // Bytes 22 and 23 are the product index, not part of the id.
        memcpy(c.instrumentId, r.instrumentId, strnlen(r.instrumentId, 14));
        memcpy(rec.name, raw + 24, sizeof rec.name);
        if (r.kind & KIND_FUTURES) c.productIndex = ReadAt<int16_t>(raw, 22);
        return;
    }
    memcpy(c.instrumentId, r.instrumentId, strnlen(r.instrumentId, sizeof r.instrumentId));
    c.productIndex = ReadAt<int16_t>(raw, 47);
    memset(rec.name, 0, sizeof rec.name);
    openInterest = r.openInterest;
    if ((r.kind & KIND_COMBINATION) && r.instrumentId[23] != 0) {
        openInterest = 0;
        size_t more = strnlen((const char*)raw + 41, 6);
        memcpy(c.instrumentId + 24, raw + 41, more);
    }
}

bool InVarietyRow(const VarietyContractSlotRow& row, int e) {
    int n = std::min<int>(row.count, SLOTS_PER_ROW);
    for (int s = 0; s < n; ++s) {
        if (row.index[s] == e) return true;
    }
    return false;
}

void RemoveFromVarietyRow(VarietyContractSlotRow& row, int e) {
    int n = std::min<int>(row.count, SLOTS_PER_ROW);
    for (int s = 0; s < n; ++s) {
        if (row.index[s] != e) continue;
        memmove(&row.index[s], &row.index[s + 1], (size_t)(n - s - 1) * sizeof row.index[0]);
        row.index[n - 1] = 0;
        --row.count;
        return;
    }
}

// The varieties in key order a build places contracts in: the reply's own, or the tables'.
struct Varieties {
    const FuturesVarietyRecord* records;
    int count;
};

Varieties TablesVarieties() { return Varieties { g_FuturesVarieties, g_FuturesVarieties ? g_FuturesVarietyCount : 0 }; }

// The first variety of the key: both lists are in key order.
int FindVarietyIndex(const Varieties& varieties, const InstrumentKey& key) {
    const FuturesVarietyRecord* end = varieties.records + varieties.count;
    const FuturesVarietyRecord* at = std::lower_bound(varieties.records, end, key, [](const FuturesVarietyRecord& v, const InstrumentKey& k) {
        return memcmp(v.key, &k, 4) < 0;
    });
    return at != end && memcmp(at->key, &key, 4) == 0 ? (int)(at - varieties.records) : -1;
}

// The slot rule. A row holds each contract once; contracts beyond its 24 slots are left out
// (the caller logs them), so that the last two slots keep bounding the unlisted stretch.
// Returns false for a contract that found no room.
bool ApplySlotRule(int e, const InstrumentRecord& rec, FuturesContractRecord& c, VarietyContractSlotRow* slots,
                   const Varieties& varieties) {
    if (c.kind & KIND_OPTION) return true;
    c.varietyIndex = -1;
    if (!(c.type & CONTRACT_IN_VARIETY_ROW) || !slots) return true;
    int v = FindVarietyIndex(varieties, rec.key);
    if (v < 0) return true;
    c.varietyIndex = (int16_t)v;
    VarietyContractSlotRow& row = slots[v];
    if (InVarietyRow(row, e)) return true;
    // Index 0 after the first slot would end the row for its readers.
    if (row.count >= SLOTS_PER_ROW || (e == 0 && row.count > 0)) return false;
    row.index[row.count++] = (int16_t)e;
    return true;
}

// The month rank of a futures contract's product, read in the reply's first product table: the
// display order is made before the products are copied into theirs.
int ProductRank(const FuturesReply& r, const FuturesBuild& b, int e) {
    const int p = b.tables.contracts[(size_t)e].productIndex;
    if (!r.UsesProducts() || p < 0 || p >= r.products1) return 0;
    return r.productRecords[(size_t)p * PRODUCT_RECORD + offsetof(FuturesProductRecord, monthRank)];
}

__extension__ using Uint128 = unsigned __int128;

// A long run is put in order by its distinct words where they repeat (the options of one
// underlying share their first bytes): positions counted out by their word's rank, keeping their
// order within it, cost a pass where sorting them all took a comparison per position and level.
constexpr size_t kGroupedRunAtLeast = 256;

// Orders [from, to) of `order` by word w of each position's key as (word << 64 | position)
// values, as sorting them would, when at most one in eight of the words is distinct; false
// (nothing changed) when more are.
template <size_t N>
bool GroupRunByWord(platform::LargeVector<Uint128>& order, size_t from, size_t to, size_t w,
                    const platform::LargeVector<std::array<uint64_t, N>>& keys) {
    const size_t n = to - from, mostDistinct = n / 8;
    size_t slots = 16;
    while (slots < 2 * mostDistinct) slots *= 2;
    struct Slot {
        uint64_t word;
        int group;  // -1: free
    };
    std::vector<Slot> table(slots, Slot { 0, -1 });
    std::vector<uint64_t> words;  // by group
    std::vector<int> groupOf(n);
    for (size_t i = 0; i < n; ++i) {
        const uint64_t word = keys[(size_t)(uint64_t)order[from + i]][w];
        size_t at = (size_t)((word * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
        while (table[at].group >= 0 && table[at].word != word) at = (at + 1) & (slots - 1);
        if (table[at].group < 0) {
            if (words.size() == mostDistinct) return false;
            table[at] = Slot { word, (int)words.size() };
            words.push_back(word);
        }
        groupOf[i] = table[at].group;
    }
    std::vector<int> byWord(words.size());
    for (size_t g = 0; g < byWord.size(); ++g) byWord[g] = (int)g;
    std::sort(byWord.begin(), byWord.end(), [&](int a, int b) { return words[(size_t)a] < words[(size_t)b]; });
    std::vector<size_t> start(words.size());  // by group: where its next position goes
    std::vector<size_t> count(words.size(), 0);
    for (int g : groupOf) ++count[(size_t)g];
    size_t next = 0;
    for (int g : byWord) {
        start[(size_t)g] = next;
        next += count[(size_t)g];
    }
    std::vector<Uint128> placed(n);
    for (size_t i = 0; i < n; ++i) {
        const int g = groupOf[i];
        placed[start[(size_t)g]++] = (Uint128)words[(size_t)g] << 64 | (uint64_t)order[from + i];
    }
    std::copy(placed.begin(), placed.end(), order.begin() + (long)from);
    return true;
}

// Sorts a section by a key of N 64-bit words made once per contract, then by the section's own
// order (what a stable sort by the same rule gives). Comparing contracts in place read the same
// records again at each of the sort's steps. The section is sorted by the keys' first words,
// each run of equal words then by the next: a word and a position make one 128-bit number,
// which compares in one step where a pair of keys took a chain of branches.
template <size_t N, class Key>
void SortSectionByWords(std::vector<int16_t>& section, Key key) {
    const size_t n = section.size();
    platform::LargeVector<std::array<uint64_t, N>> keys;
    keys.reserve(n);
    for (int16_t e : section) keys.push_back(key(e));
    platform::LargeVector<Uint128> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    auto position = [](Uint128 v) { return (size_t)(uint64_t)v; };
    auto word = [](Uint128 v) { return (uint64_t)(v >> 64); };
    // Whether the run's keys from word w on rise already in its order, as the options of one
    // underlying mostly come (by strike): a run's positions rise, so it then stays as it is.
    auto inOrder = [&](size_t from, size_t to, size_t w) {
        for (size_t i = from + 1; i < to; ++i) {
            const auto& a = keys[position(order[i - 1])];
            const auto& b = keys[position(order[i])];
            size_t k = w;
            while (k < N && a[k] == b[k]) ++k;
            if (k < N && a[k] > b[k]) return false;
        }
        return true;
    };
    auto sortRun = [&](auto& self, size_t from, size_t to, size_t w) -> void {
        if (inOrder(from, to, w)) return;
        // Positions enter a run in their order: grouped, they keep it among equal words.
        if (to - from < kGroupedRunAtLeast || !GroupRunByWord<N>(order, from, to, w, keys)) {
            for (size_t i = from; i < to; ++i) order[i] = (Uint128)keys[position(order[i])][w] << 64 | position(order[i]);
            std::sort(order.begin() + (long)from, order.begin() + (long)to);
        }
        if (w + 1 == N) return;
        for (size_t i = from; i < to;) {
            size_t j = i + 1;
            while (j < to && word(order[j]) == word(order[i])) ++j;
            if (j - i > 1) self(self, i, j, w + 1);
            i = j;
        }
    };
    sortRun(sortRun, 0, n, 0);
    std::vector<int16_t> sorted;
    sorted.reserve(n);
    for (Uint128 v : order) sorted.push_back(section[position(v)]);
    section = std::move(sorted);
}

// Bytes [from, to) of a key as one big-endian number: numbers compare as memcmp does.
uint64_t KeyBytes(const BYTE* key, int from, int to) {
    uint64_t v = 0;
    for (int i = from; i < to; ++i) v = v << 8 | key[i];
    return v;
}

const BYTE* KeyOf(const FuturesBuild& b, int e) { return (const BYTE*)&b.tables.records[(size_t)e].key; }

// Futures by their first four key bytes, then the product's month rank, then the rest.
void SortFuturesSection(const FuturesReply& r, FuturesBuild& b) {
    SortSectionByWords<1>(b.futures, [&](int16_t e) {
        const BYTE* k = KeyOf(b, e);
        return std::array<uint64_t, 1> { KeyBytes(k, 0, 4) << 32 | (uint64_t)ProductRank(r, b, e) << 24 |
                                         KeyBytes(k, 4, sizeof(InstrumentKey)) };
    });
}

// The sections whose order needs no more than the contracts and the markets' records.
void SortOtherAndSecondGroup(FuturesBuild& b) {
    auto hongKong = [](BYTE m) { return m >= 'P' && m <= 'S'; };
    // Other markets by the whole key; Hong Kong's markets ('P' to 'S') as one, by bytes 1 to 4.
    SortSectionByWords<1>(b.other, [&](int16_t e) {
        const BYTE* k = KeyOf(b, e);
        if (hongKong(k[0])) return std::array<uint64_t, 1> { (uint64_t)'P' << 48 | KeyBytes(k, 1, 5) << 16 };
        return std::array<uint64_t, 1> { KeyBytes(k, 0, sizeof(InstrumentKey)) };
    });
    b.options = b.optionOrder.Take(b.tables);
    b.rest = b.restOrder.Take(b.tables);
}

// The futures contract of the section whose key an option's id prefix (its first p bytes) makes,
// or -1.
int FindUnderlying(const FuturesBuild& b, BYTE market, const char* prefix, int p) {
    const auto& recs = b.tables.records;
    const auto& contracts = b.tables.contracts;
    const int16_t* section = b.futures.data();
    const int sectionCount = (int)b.futures.size();
    char id[8] = {};
    memcpy(id, prefix, (size_t)p);
    InstrumentKey key {};
    key.market = market;
    InstrumentIdToKey(&key, id);
    // Any contract of the variety may be hit: the section is ordered by month rank inside it.
    int low = 0, high = sectionCount - 1, hit = -1;
    while (low <= high) {
        int mid = (low + high) / 2;
        int cmp = memcmp(&recs[(size_t)section[mid]].key, &key, 4);
        if (cmp == 0) {
            hit = mid;
            break;
        }
        if (cmp < 0) low = mid + 1;
        else high = mid - 1;
    }
    if (hit < 0) return -1;
    int found = -1;
    if (memcmp(contracts[(size_t)section[hit]].instrumentId, id, (size_t)p) == 0) found = section[hit];
    for (int step : { 1, -1 }) {
        for (int i = hit + step, n = 0; found < 0 && n < 36 && i >= 0 && i < sectionCount; i += step, ++n) {
            const InstrumentKey& k = recs[(size_t)section[i]].key;
            if (memcmp(&k, &key, 4) != 0) break;
            if (memcmp(&k, &key, sizeof key) == 0) found = section[i];
        }
    }
    return found;
}

// The first 8 bytes of a contract's id as one number, the first byte lowest.
uint64_t IdHead(const FuturesContractRecord& c) {
    static_assert(std::endian::native == std::endian::little);
    uint64_t head;
    memcpy(&head, c.instrumentId, sizeof head);
    return head;
}

// The underlying futures contract of each option of the second group. Each prefix is looked up
// once: options of one underlying come by the hundred, among other underlyings' ones.
void FindUnderlyings(FuturesBuild& b) {
    auto& recs = b.tables.records;
    auto& contracts = b.tables.contracts;
    int previous = -1;
    // The prefixes looked up, by the market and the prefix's bytes zero-filled to 7 (the prefix
    // ends where a byte from the sixth on is not a digit, so no two prefixes fill the same), in
    // an open table that stops taking new ones when three quarters full.
    struct Looked {
        uint64_t key;
        int found;
        bool used;
    };
    constexpr int kSlotBits = 12;
    constexpr size_t kSlots = (size_t)1 << kSlotBits, kMostKept = kSlots / 4 * 3;
    std::vector<Looked> looked(kSlots, Looked { 0, -1, false });
    size_t kept = 0;
    auto lookUp = [&](uint64_t key, BYTE market, const char* id, int p) {
        for (size_t at = (key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits);; at = (at + 1) & (kSlots - 1)) {
            Looked& slot = looked[at];
            if (slot.used && slot.key == key) return slot.found;
            if (slot.used) continue;
            const int found = FindUnderlying(b, market, id, p);
            if (kept < kMostKept) {
                slot = Looked { key, found, true };
                ++kept;
            }
            return found;
        }
    };
    for (int e = b.order.nGroup2Start; e < (int)contracts.size(); ++e) {
        FuturesContractRecord& c = contracts[(size_t)e];
        if (!(c.kind & KIND_OPTION)) continue;
        c.varietyIndex = -1;
        int p = 0;
        for (int i = 5; i <= 7; ++i) {
            if (c.instrumentId[i] < '0' || c.instrumentId[i] > '9') {
                p = i;
                break;
            }
        }
        if (p == 0) continue;
        const BYTE market = recs[(size_t)e].key.market;
        const uint64_t mask = (1ull << (8 * p)) - 1;
        const uint64_t prefix = IdHead(c) & mask;
        if (previous >= 0 && recs[(size_t)previous].key.market == market &&
            (IdHead(contracts[(size_t)previous]) & mask) == prefix) {
            c.varietyIndex = (int16_t)previous;
            continue;
        }
        const int found = lookUp(prefix << 8 | market, market, c.instrumentId, p);
        if (found < 0) continue;
        c.varietyIndex = (int16_t)found;
        previous = found;
    }
}

void CSecondGroupOrder::Start(int count) {
    m_Groups.clear();
    m_Unkeyed.clear();
    m_nPrevious = -1;
    m_nSlotBits = 10;
    m_Slots.assign((size_t)1 << m_nSlotBits, -1);
    m_Next.assign((size_t)count, -1);
}

void CSecondGroupOrder::Grow() {
    m_Slots.assign((size_t)1 << ++m_nSlotBits, -1);
    for (size_t g = 0; g < m_Groups.size(); ++g) {
        size_t at = SlotOf(m_Groups[g].head, m_Groups[g].marketIndex);
        while (m_Slots[at] >= 0) at = (at + 1) & (m_Slots.size() - 1);
        m_Slots[at] = (int)g;
    }
}

void CSecondGroupOrder::Add(int16_t e, const FuturesContractRecord* contracts) {
    const FuturesContractRecord& c = contracts[e];
    int p = 0;
    for (int i = 5; i <= 7; ++i) {
        if (c.instrumentId[i] < '0' || c.instrumentId[i] > '9') {
            p = i + 1;
            break;
        }
    }
    if (p == 0 || c.instrumentId[p - 1] == 0) {
        m_Unkeyed.push_back(e);
        return;
    }
    const uint64_t head = IdHead(c) & (p == 8 ? ~0ull : (1ull << (8 * p)) - 1);
    auto join = [&](Group& group) {
        if (group.inOrder && std::memcmp(contracts[group.last].instrumentId, c.instrumentId, sizeof c.instrumentId) > 0)
            group.inOrder = false;
        m_Next[(size_t)group.last] = e;
        group.last = e;
    };
    // The groups come in a pattern: each after its own kind (a group at a time), by turns (calls
    // and puts where their letter ends the head) or round (a strike of each underlying in turn).
    // The group that came after the last contract's group the time before is tried first.
    auto follows = [&](int g) {
        if (m_nPrevious >= 0) m_Groups[(size_t)m_nPrevious].follower = g;
        m_nPrevious = g;
    };
    if (m_nPrevious >= 0) {
        const int g = m_Groups[(size_t)m_nPrevious].follower;
        if (g >= 0 && m_Groups[(size_t)g].head == head && m_Groups[(size_t)g].marketIndex == c.marketIndex) {
            join(m_Groups[(size_t)g]);
            m_nPrevious = g;
            return;
        }
    }
    size_t at = SlotOf(head, c.marketIndex);
    for (;; at = (at + 1) & (m_Slots.size() - 1)) {
        const int g = m_Slots[at];
        if (g < 0) break;
        Group& group = m_Groups[(size_t)g];
        if (group.head == head && group.marketIndex == c.marketIndex) {
            join(group);
            follows(g);
            return;
        }
    }
    m_Slots[at] = (int)m_Groups.size();
    m_Groups.push_back(Group { head, c.marketIndex, e, e, true, -1 });
    follows((int)m_Groups.size() - 1);
    if (m_Groups.size() * 2 > m_Slots.size()) Grow();
}

std::vector<int16_t> CSecondGroupOrder::Take(const FuturesTableSet& tables) {
    auto market = [&](BYTE index) { return index < tables.markets.size() ? (int)tables.markets[index].market : -1; };
    auto id = [&](int16_t e) { return tables.contracts[(size_t)e].instrumentId; };
    constexpr size_t kIdBytes = sizeof FuturesContractRecord {}.instrumentId;
    // (market, id, place in the reply), the ids zero-filled: their bytes compare as the strings do.
    auto before = [&](int16_t a, int16_t b) {
        const int ma = market(tables.contracts[(size_t)a].marketIndex), mb = market(tables.contracts[(size_t)b].marketIndex);
        if (ma != mb) return ma < mb;
        const int byId = std::memcmp(id(a), id(b), kIdBytes);
        return byId != 0 ? byId < 0 : a < b;
    };
    std::vector<int> groups(m_Groups.size());
    for (size_t g = 0; g < groups.size(); ++g) groups[g] = (int)g;
    auto groupKey = [&](int g) {
        const Group& group = m_Groups[(size_t)g];
        return std::pair<int, uint64_t>(market(group.marketIndex), __builtin_bswap64(group.head));
    };
    std::sort(groups.begin(), groups.end(), [&](int a, int b) { return groupKey(a) < groupKey(b); });
    std::vector<int16_t> grouped;
    grouped.reserve(m_Next.size());
    for (size_t i = 0; i < groups.size();) {
        // Groups of one head and one market byte (by two market records) are one group.
        size_t j = i + 1;
        while (j < groups.size() && groupKey(groups[j]) == groupKey(groups[i])) ++j;
        const size_t from = grouped.size();
        for (size_t k = i; k < j; ++k)
            for (int16_t e = m_Groups[(size_t)groups[k]].first; e >= 0; e = m_Next[(size_t)e]) grouped.push_back(e);
        const auto begin = grouped.begin() + (long)from;
        if (j - i > 1 || !m_Groups[(size_t)groups[i]].inOrder) std::sort(begin, grouped.end(), before);
        i = j;
    }
    if (m_Unkeyed.empty()) return grouped;
    std::sort(m_Unkeyed.begin(), m_Unkeyed.end(), before);
    std::vector<int16_t> merged(grouped.size() + m_Unkeyed.size());
    std::merge(grouped.begin(), grouped.end(), m_Unkeyed.begin(), m_Unkeyed.end(), merged.begin(), before);
    return merged;
}

// Step 4 of the futures reply in three steps, which a build that takes the contracts as they
// arrive calls apart: room for the tables of `count` contracts; the contracts filled in; the
// rest. Each touches no table of the program and throws std::bad_alloc.
void StartFutures(int count, FuturesBuild& b) {
    // The tables grow as the contracts are filled in, each record zeroed as it is filled: zeroing
    // them all first cost a pass over memory that the fill then met again out of the cache. The
    // quotes (128 bytes a contract) are made apart, from the open interest.
    b.tables.records.reserve((size_t)count);
    b.tables.contracts.reserve((size_t)count);
    b.openInterest.reserve((size_t)count);
    b.optionOrder.Start(count);
    b.restOrder.Start(count);
}

// The fill rule for the next contracts up to `to` and the sections they go to, the tables
// grown by them (within the room made for them). Their slots wait for the whole reply, whose
// varieties come after the contracts.
void FillFutures(const BYTE* records, int to, FuturesBuild& b) {
    for (int e = b.nFilled; e < to; ++e) {
        FuturesInitRecord init = InitRecordAt(records, e);
        InstrumentRecord& rec = b.tables.records.emplace_back();
        FuturesContractRecord& c = b.tables.contracts.emplace_back();
        int32_t& openInterest = b.openInterest.emplace_back();
        rec.volumeUnit = 1;
        c.productIndex = -1;
        c.varietyIndex = -1;
        c.futVarityIndex = -1;
        FillContract(e, init, rec, c, openInterest);
        if (IsOtherMarket(rec.key.market)) b.other.push_back((int16_t)e);
        else if (c.kind & KIND_FUTURES) b.futures.push_back((int16_t)e);
        else if ((c.kind & KIND_GROUP2) && (c.kind & KIND_OPTION)) b.optionOrder.Add((int16_t)e, b.tables.contracts.data());
        else if (c.kind & KIND_GROUP2) b.restOrder.Add((int16_t)e, b.tables.contracts.data());
    }
    b.nFilled = std::max(b.nFilled, to);
}

// The other-market and second-group sections put in order, and the second group's rows made at
// their places behind the first two sections' `firstSections` (the rows of contracts that turn
// out outside the second group are dropped at the end). A build that takes the reply as it comes
// does this once the markets' records are there, while the product block still comes: sorting
// and making the rows of tens of thousands of options after the reply's last byte was most of
// the build. It reads the contracts' ids and markets and the other markets' keys, and writes
// nothing the futures section's steps read or write: the two may run side by side.
void OrderSecondGroup(const BYTE* marketRecords, int markets, size_t firstSections, FuturesBuild& b) {
    b.tables.markets = CopyRecords<FuturesMarketRecord>(marketRecords, markets);
    SortOtherAndSecondGroup(b);
    size_t at = firstSections;
    b.rows.resize(at + b.options.size() + b.rest.size());
    for (const std::vector<int16_t>* section : { &b.options, &b.rest })
        for (int16_t e : *section) b.rows[at++] = LOOKUP_FUTURES_ROWS + (UINT)e;
}

// The quotes of the contracts filled in: zeroed, but for their open interest. A pass over some
// 4 MB at 32k contracts, apart from the fill, which met each quote out of the cache.
void MakeQuotes(FuturesBuild& b) {
    b.tables.quotes.assign(b.openInterest.size(), FuturesQuote {});
    for (size_t e = 0; e < b.openInterest.size(); ++e) b.tables.quotes[e].word[QUOTE_OPEN_INTEREST] = b.openInterest[e];
}

// The slot rule over every contract, once the varieties are known. A variety whose row cannot
// take all its contracts is logged.
void ApplySlots(const Varieties& varieties, FuturesBuild& b) {
    std::vector<int> leftOut((size_t)varieties.count, 0);  // per variety: contracts beyond its 24 slots
    b.slots.assign((size_t)varieties.count, VarietyContractSlotRow {});
    VarietyContractSlotRow* slots = b.slots.empty() ? nullptr : b.slots.data();
    const int count = (int)b.tables.records.size();
    for (int e = 0; e < count; ++e) {
        if (!ApplySlotRule(e, b.tables.records[(size_t)e], b.tables.contracts[(size_t)e], slots, varieties))
            ++leftOut[(size_t)b.tables.contracts[(size_t)e].varietyIndex];
    }
    for (int v = 0; v < (int)leftOut.size(); ++v) {
        if (leftOut[(size_t)v] == 0) continue;
        CString line;
        line.Format("ProcQhInitData: variety %.4s lists more than 24 contracts, %d left out of its row",
                    (const char*)varieties.records[v].key, leftOut[(size_t)v]);
        WriteLogLine(line.c_str());
    }
}

// The futures section in order and the options' underlyings: once the product header and the
// first product table are there (the month ranks) and every contract is filled in. The products
// themselves may still come, and the second group may be put in order meanwhile.
void OrderFuturesSection(const FuturesReply& r, FuturesBuild& b) {
    if (r.UsesProducts()) {
        b.order.nGroup2Start = r.groupA;
        b.order.nGroup2Count = r.groupB;
        b.tables.nProducts1 = r.products1;
    } else {
        b.order.nGroup2Start = r.count;
    }
    SortFuturesSection(r, b);
    FindUnderlyings(b);
}

// The display order and its rows, once every section is in order.
void OrderFutures(const FuturesReply& r, FuturesBuild& b) {
    const int count = r.count;
    auto& order = b.order.order;
    for (const std::vector<int16_t>* section : { &b.other, &b.futures, &b.options, &b.rest })
        order.insert(order.end(), section->begin(), section->end());
    b.order.nOtherMarkets = (int)b.other.size();
    b.order.nFutures = (int)b.futures.size();
    b.order.nOptions = (int)b.options.size();
    b.order.nRest = (int)b.rest.size();

    // The first two sections' rows made at their places; a contract without a row drops its place.
    const int firstSections = b.order.nOtherMarkets + b.order.nFutures;
    size_t kept = 0;
    for (int i = 0; i < (int)order.size(); ++i) {
        const int e = order[(size_t)i];
        const bool first = i < firstSections;
        if (first ? e < 0 || e >= count : e < b.order.nGroup2Start || e >= count) {
            WriteLogLine(first ? "FixPzSortArray Error!" : "ExtPzSortArray Error!");
            continue;
        }
        if (first) b.rows[(size_t)i] = LOOKUP_FUTURES_ROWS + (UINT)e;
        if (kept != (size_t)i) b.rows[kept] = b.rows[(size_t)i];
        ++kept;
    }
    b.rows.resize(kept);
}

// The products of both tables up to `to` taken into the table, which has room for them all.
void TakeProducts(const FuturesReply& r, int to, FuturesBuild& b) {
    auto& products = b.tables.products;
    if (products.capacity() < (size_t)r.products) products.reserve((size_t)r.products);
    const size_t from = products.size();
    if ((size_t)to <= from) return;
    const auto* first = reinterpret_cast<const FuturesProductRecord*>(r.productRecords) + from;
    products.insert(products.end(), first, first + ((size_t)to - from));
}

// Step 4 of the futures reply whole: the tables, slot rows, display order and lookup rows, placed
// in the given varieties, by the steps a build that takes the reply as it comes takes one by one.
// Touches no table of the program. Throws std::bad_alloc.
void BuildFutures(const FuturesReply& r, const Varieties& varieties, FuturesBuild& b) {
    StartFutures(r.count, b);
    FillFutures(r.records, r.count, b);
    OrderSecondGroup(r.marketRecords, r.markets, b.other.size() + b.futures.size(), b);
    MakeQuotes(b);
    ApplySlots(varieties, b);
    OrderFuturesSection(r, b);
    OrderFutures(r, b);
    if (r.UsesProducts()) TakeProducts(r, r.products, b);
}

// A reply's varieties in the order the tables keep them (InstallFuturesVarieties's).
std::vector<FuturesVarietyRecord> SortedVarieties(const BYTE* records, int count) {
    std::vector<FuturesVarietyRecord> v = CopyRecords<FuturesVarietyRecord>(records, count);
    std::stable_sort(v.begin(), v.end(), [](const FuturesVarietyRecord& a, const FuturesVarietyRecord& b) {
        return memcmp(a.key, b.key, sizeof a.key) < 0;
    });
    return v;
}

bool SameBytes(const void* a, const void* b, size_t n) { return n == 0 || memcmp(a, b, n) == 0; }

// Markets, varieties and products as the tables hold them now: only then can the contracts be
// refreshed in place.
bool SameFuturesFrame(const FuturesReply& r) {
    if (g_FuturesMarketCount != r.markets ||
        !SameBytes(g_FuturesMarkets, r.marketRecords, (size_t)r.markets * MARKET_RECORD))
        return false;
    if (r.varieties != 0) {
        std::vector<FuturesVarietyRecord> v = SortedVarieties(r.varietyRecords, r.varieties);
        if (g_FuturesVarietyCount != r.varieties || !SameBytes(g_FuturesVarieties, v.data(), v.size() * VARIETY_RECORD))
            return false;
    }
    if (r.UsesProducts()) {
        return g_FuturesGroup2Start == r.groupA && g_FuturesGroup2Count == r.groupB &&
               g_FuturesProductCount == r.products && g_FuturesProducts1Count == r.products1 &&
               SameBytes(g_FuturesProducts, r.productRecords, (size_t)r.products * PRODUCT_RECORD);
    }
    return g_FuturesGroup2Start == r.count && g_FuturesProductCount == 0;
}

// Whether the fill rule would change contract e.
bool ContractDiffers(int e, const FuturesInitRecord& init) {
    InstrumentRecord rec = g_FuturesTable[e];
    FuturesContractRecord c = g_FuturesContracts[e];
    int32_t oi = 0;
    FillContract(e, init, rec, c, oi);
    return memcmp(&rec, &g_FuturesTable[e], sizeof rec) != 0 ||
           memcmp(&c, &g_FuturesContracts[e], offsetof(FuturesContractRecord, varietyIndex)) != 0;
}

int ProcessFuturesReply(CInitDataHost& frame, const BYTE* p, int length, InitDataPrepared* prepared,
                        const char** pCacheFile) {
    FuturesReply r;
    if (prepared ? !prepared->bParsed : !ParseFuturesReply(p, length, r)) return -1;
    if (prepared) r = prepared->futuresReply;

    if (frame.m_bStockInitPending) LoadCachedInitData(frame, STOCK_INIT_CACHE);
    frame.m_bQuotesReady = 1;
    if (ReadAt<WORD>(p, 2) == 0) *pCacheFile = FUTURES_INIT_CACHE;
    frame.m_bFuturesInitPending = 0;

    bool refreshOnly = g_FuturesTable && g_FuturesCount == r.count && SameFuturesFrame(r);
    if (refreshOnly) {
        for (int e = 0; e < r.count; ++e) {
            FuturesInitRecord init = InitRecordAt(r.records, e);
            if (ContractDiffers(e, init)) RefreshFuturesContract(frame, init, e);
        }
        frame.ResetLookupScrollBars();
    } else {
        if (g_FuturesTable) frame.DeleteLookupRows(LOOKUP_FUTURES_ROWS, LOOKUP_INSTRUMENT_ROWS_END);
        std::unique_ptr<FuturesBuild> built;
        FuturesBuild* b = prepared ? prepared->futures.get() : nullptr;
        if (prepared && prepared->bOutOfMemory) {
            frame.FatalStop(OUT_OF_MEMORY);
            return 1;
        }
        {
            // Readers see the old tables or the new ones, never a mix.
            CInstrumentTablesWriteLock lock;
            if (b) {
                // Built in the reply's own varieties, which become the tables'.
                if (r.varieties != 0) InstallFuturesVarieties(std::move(b->varieties));
            } else {
                try {
                    if (r.varieties != 0) InstallFuturesVarieties(CopyRecords<FuturesVarietyRecord>(r.varietyRecords, r.varieties));
                    built = std::make_unique<FuturesBuild>();
                    BuildFutures(r, TablesVarieties(), *built);
                } catch (const std::bad_alloc&) {
                    frame.FatalStop(OUT_OF_MEMORY);
                    return 1;
                }
                b = built.get();
            }
            if (g_VarietyContractSlots && !b->slots.empty())
                memcpy((void*)g_VarietyContractSlots, b->slots.data(), b->slots.size() * sizeof b->slots[0]);
            InstallFuturesTables(std::move(b->tables));
            InstallFuturesOrder(std::move(b->order));
        }
        if (!frame.AppendInstrumentRows(std::move(b->rows))) {
            frame.FatalStop("ProcQhInitData,Grid::SetRowCount() Error,系统退出!");
            return 1;
        }
        frame.SelectFirstLookupRow();
    }
    LoadFutVarietyList();
    if (frame.m_nFuturesInitStamp == 0) {
        frame.RequestCareQuotes(1);
        frame.AddMenuRowsToLookupList();
        frame.PostFrameCommand(1);
    } else {
        frame.RefreshCarePanes(false);
        frame.PostFrameCommand(2);
    }
    frame.m_nFuturesInitStamp = (uint32_t)r.stamp;
    g_pCurInstrument = nullptr;
    return 1;
}

// Row update 0x8106.
int ProcessFuturesUpdate(CInitDataHost& frame, const BYTE* p, int length) {
    if (length < FUTURES_INIT_RECORDS) {
        LogReject(INIT_FUTURES_UPDATE, length, "shorter than its header");
        return -1;
    }
    int n = ReadAt<int16_t>(p, FUTURES_INIT_COUNT);
    if (n < 0 || FUTURES_INIT_RECORDS + (long long)n * INIT_RECORD > length) {
        LogReject(INIT_FUTURES_UPDATE, length, "its count needs more bytes than it has");
        return -1;
    }
    // Before the first futures data there is nothing to update, and the stamp must stay 0.
    if (!g_FuturesTable) {
        LogReject(INIT_FUTURES_UPDATE, length, "no futures table yet");
        return -1;
    }
    const BYTE* records = p + FUTURES_INIT_RECORDS;
    for (int i = 0; i < n; ++i) {
        FuturesInitRecord init = InitRecordAt(records, i);
        if (init.tableIndex >= 0 && init.tableIndex < g_FuturesCount) RefreshFuturesContract(frame, init, init.tableIndex);
    }
    frame.m_nFuturesInitStamp = (uint32_t)ReadAt<int32_t>(p, FUTURES_INIT_STAMP);
    frame.ResetLookupScrollBars();
    LoadFutVarietyList();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Trading varieties

// The trading varieties by their keys, as g_FutVarietyList holds them when made: a key's first
// record in the list. Thousands of contracts are looked up in a list of a hundred and more.
class CFutVarityIndex {
public:
    CFutVarityIndex() {
        m_Keys.reserve((size_t)g_FutVarietyList.GetSize());
        for (int i = 0; i < g_FutVarietyList.GetSize(); ++i) m_Keys.push_back({ KeyOf(g_FutVarietyList[i].key), i });
        std::stable_sort(m_Keys.begin(), m_Keys.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    }
    int Find(const InstrumentKey& key) const {
        const uint32_t k = KeyOf(&key);
        auto at = std::lower_bound(m_Keys.begin(), m_Keys.end(), k, [](const Entry& e, uint32_t k) { return e.key < k; });
        return at != m_Keys.end() && at->key == k ? at->index : -1;
    }

private:
    struct Entry {
        uint32_t key;
        int index;
    };
    static uint32_t KeyOf(const void* key) {
        uint32_t k;
        memcpy(&k, key, sizeof k);
        return k;
    }
    std::vector<Entry> m_Keys;
};

void LinkFutVarities() {
    const CFutVarityIndex index;
    for (int e = 0; e < g_FuturesCount; ++e) {
        FuturesContractRecord& c = g_FuturesContracts[e];
        c.futVarityIndex = -1;
        if (c.type & CONTRACT_IN_VARIETY_ROW) c.futVarityIndex = (int16_t)index.Find(g_FuturesTable[e].key);
    }
}

// A new variety goes after the last one of its market.
void InsertFutVarity(const FutVarityRecord& v) {
    int at = -1;
    for (int i = 0; i < g_FutVarietyList.GetSize(); ++i) {
        if (g_FutVarietyList[i].key[0] == v.key[0]) at = i + 1;
    }
    if (at < 0) g_FutVarietyList.Add(v);
    else g_FutVarietyList.InsertAt(at, v);
}

}  // namespace

namespace {

// A reply processed with what its build prepared (none: built here); *pCacheFile names the cache
// file the reply goes to once processed.
int ProcessReply(CInitDataHost& frame, const BYTE* reply, int length, InitDataPrepared* prepared, const char** pCacheFile) {
    if (!reply || length < 2) return 0;
    switch (ReadAt<WORD>(reply, 0)) {
    case INIT_STOCK_REPLY:
        return ProcessStockReply(frame, reply, length, prepared, pCacheFile);
    case INIT_FUTURES_REPLY:
        return ProcessFuturesReply(frame, reply, length, prepared, pCacheFile);
    case INIT_FUTURES_UPDATE:
        return ProcessFuturesUpdate(frame, reply, length);
    default:
        return 0;
    }
}

}  // namespace

bool CInitDataHost::AppendInstrumentRows(InstrumentRowKeys&& keys) {
    LookupRows rows;
    rows.reserve(keys.size());
    for (UINT key : keys) rows.push_back(InstrumentLookupRowTexts(key));
    return AppendLookupRows(std::move(rows));
}

void CInitDataHost::RefreshInstrumentRow(UINT key) { RewriteLookupRow(InstrumentLookupRowTexts(key)); }

int ProcessInitData(CInitDataHost& frame, const BYTE* reply, int length) {
    const char* cache = nullptr;
    const int result = ProcessReply(frame, reply, length, nullptr, &cache);
    // Written once the reply has been processed, whatever the processing ended in.
    if (cache) WriteWholeFileLater(reply, (size_t)length, AppFile(cache));
    return result;
}

namespace {

// A build that takes its reply as it comes is woken by the quarter megabyte, not at each part of
// a few kilobytes the link hands on: a wake-up costs more than filling in a part's contracts.
constexpr size_t kWakeBytes = 256 << 10;

}  // namespace

CBuildHelper::~CBuildHelper() {
    if (!m_Thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_bStop = true;
    }
    m_Wake.notify_one();
    m_Thread.join();
}

void CBuildHelper::Start() {
    if (m_Thread.joinable()) return;
    try {
        m_Thread = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
        // The builds take their steps one after the other.
    }
}

uint64_t CBuildHelper::Run(std::function<void()> step) {
    if (!m_Thread.joinable()) return 0;
    uint64_t ticket = 0;
    try {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Steps.push_back(std::move(step));
        ticket = ++m_nHanded;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    m_Wake.notify_one();
    return ticket;
}

void CBuildHelper::Wait(uint64_t ticket) {
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Done.wait(lock, [&] { return m_nDone >= ticket; });
}

void CBuildHelper::Loop() {
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_bStop || !m_Steps.empty(); });
        if (m_Steps.empty()) return;
        std::function<void()> step = std::move(m_Steps.front());
        m_Steps.pop_front();
        lock.unlock();
        step();
        lock.lock();
        ++m_nDone;
        m_Done.notify_all();
    }
}

CInitDataBuild::CInitDataBuild(platform::CLargeBytes reply) : m_Reply(std::move(reply)), m_nReceived(m_Reply.size()) {}

CInitDataBuild::CInitDataBuild(size_t length) : m_Reply(length) {}

CInitDataBuild::CInitDataBuild(platform::CLargeBytes block, size_t received)
    : m_Reply(std::move(block)), m_nReceived(std::min(received, m_Reply.size())) {}

CInitDataBuild::~CInitDataBuild() = default;

void CInitDataBuild::Receive(const BYTE* data, size_t done) {
    const size_t from = m_nReceived.load(std::memory_order_relaxed);
    done = std::min(done, m_Reply.size());
    if (done <= from) return;
    if (data != Bytes()) std::memcpy(m_Reply.Writable() + from, data + from, done - from);
    if (done / kWakeBytes == from / kWakeBytes && done < m_Reply.size()) {
        m_nReceived.store(done, std::memory_order_release);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_nReceived.store(done, std::memory_order_release);
    }
    m_Arrived.notify_one();
}

void CInitDataBuild::Abandon() {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_bAbandoned = true;
    }
    m_Arrived.notify_one();
}

bool CInitDataBuild::WaitFor(size_t n) {
    if (m_nReceived.load(std::memory_order_acquire) >= n) return true;
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Arrived.wait(lock, [&] { return m_bAbandoned || m_nReceived.load(std::memory_order_acquire) >= n; });
    return m_nReceived.load(std::memory_order_acquire) >= n;
}

template <class Fill>
bool CInitDataBuild::TakeRecordsAsTheyCome(size_t at, size_t size, int count, Fill fill) {
    for (int had = 0; had < count;) {
        if (!WaitFor(at + (size_t)(had + 1) * size)) return false;
        const size_t have = m_nReceived.load(std::memory_order_acquire);
        had = fill(std::min(count, (int)((have - at) / size)));
    }
    return true;
}

bool CInitDataBuild::BuildStocksAsTheyCome(InitDataPrepared& prepared) {
    const size_t length = m_Reply.size();
    // The header's counts, checked against the reply's length as the whole reply's are.
    if (!WaitFor(std::min<size_t>(length, STOCK_INIT_RECORDS))) return false;
    const BYTE* p = Bytes();
    prepared.bParsed = ParseStockReply(p, (int)length, prepared.stockReply);
    if (!prepared.bParsed) return WaitFor(length);
    const StockReply& r = prepared.stockReply;
    try {
        auto b = std::make_unique<StockBuild>();
        StartStocks(r, *b);
        if (!TakeRecordsAsTheyCome(STOCK_INIT_RECORDS, STOCK_RECORD, r.total, [&](int to) {
                FillStocks(r, to, *b);
                return (int)b->rows.size();
            }))
            return false;
        if (!WaitFor(length)) return false;
        FinishStocks(r, *b);
        prepared.stocks = std::move(b);
    } catch (const std::bad_alloc&) {
        prepared.bOutOfMemory = true;
    }
    return WaitFor(length);
}

namespace {

// A step of a build handed to the helper, or run at once without one. Wait returns once it is
// done and throws the std::bad_alloc it met; a step handed on is done before the build goes.
class CAside {
public:
    CAside(CBuildHelper* helper, std::function<void()> step) : m_pHelper(helper), m_Step(std::move(step)) {
        auto guarded = [this] {
            try {
                m_Step();
            } catch (const std::bad_alloc&) {
                m_Failed = std::current_exception();
            }
        };
        m_nTicket = m_pHelper ? m_pHelper->Run(guarded) : 0;
        if (!m_nTicket) guarded();
    }
    ~CAside() {
        if (m_nTicket) m_pHelper->Wait(m_nTicket);
    }
    CAside(const CAside&) = delete;
    CAside& operator=(const CAside&) = delete;

    bool OnHelper() const { return m_nTicket != 0; }
    void Wait() {
        if (m_nTicket) m_pHelper->Wait(std::exchange(m_nTicket, 0));
        if (m_Failed) std::rethrow_exception(std::exchange(m_Failed, nullptr));
    }

private:
    CBuildHelper* m_pHelper;
    std::function<void()> m_Step;
    uint64_t m_nTicket { 0 };
    std::exception_ptr m_Failed;
};

}  // namespace

CInitDataBuild::FuturesTaken CInitDataBuild::BuildFuturesAsTheyCome(InitDataPrepared& prepared, CBuildHelper* helper) {
    const size_t length = m_Reply.size();
    if (length < FUTURES_INIT_RECORDS || !WaitFor(FUTURES_INIT_RECORDS)) return WaitFor(length) ? kBuildWhole : kAbandoned;
    const BYTE* p = Bytes();
    const int count = ReadAt<int16_t>(p, FUTURES_INIT_COUNT);
    const int markets = ReadAt<int16_t>(p, FUTURES_INIT_MARKETS);
    const int varieties = ReadAt<int16_t>(p, FUTURES_INIT_VARIETIES);
    // Only a reply whose counts fit and which the build places by itself: any other is checked
    // and built whole, once it is there.
    const long long end = FUTURES_INIT_RECORDS + (long long)count * INIT_RECORD + (long long)markets * MARKET_RECORD +
                          (long long)varieties * VARIETY_RECORD;
    if (count <= 0 || markets < 0 || varieties <= 0 || end > (long long)length) return WaitFor(length) ? kBuildWhole : kAbandoned;
    auto taken = [&](size_t bytes) { m_nTaken.store(bytes, std::memory_order_relaxed); };
    try {
        auto b = std::make_unique<FuturesBuild>();
        StartFutures(count, *b);
        if (!TakeRecordsAsTheyCome(FUTURES_INIT_RECORDS, INIT_RECORD, count, [&](int to) {
                FillFutures(p + FUTURES_INIT_RECORDS, to, *b);
                taken(FUTURES_INIT_RECORDS + (size_t)b->nFilled * INIT_RECORD);
                return b->nFilled;
            }))
            return kAbandoned;
        // The markets' records and the varieties follow the contracts; the product block, much of
        // the reply, comes after them: each step is done as soon as what it needs is there.
        const size_t marketsAt = FUTURES_INIT_RECORDS + (size_t)count * INIT_RECORD;
        const size_t varietiesAt = marketsAt + (size_t)markets * MARKET_RECORD;
        if (!WaitFor(varietiesAt)) return kAbandoned;
        // The second group's order and the quotes, beside the steps of the varieties and the
        // futures section when there is a helper: after the last byte they were most of what was
        // left to do.
        CAside secondGroup(helper, [&, firstSections = b->other.size() + b->futures.size()] {
            OrderSecondGroup(p + marketsAt, markets, firstSections, *b);
        });
        CAside quotes(secondGroup.OnHelper() ? helper : nullptr, [&] { MakeQuotes(*b); });
        taken(varietiesAt);
        if (!WaitFor((size_t)end)) return kAbandoned;
        b->varieties = SortedVarieties(p + varietiesAt, varieties);
        ApplySlots(Varieties { b->varieties.data(), (int)b->varieties.size() }, *b);
        taken((size_t)end);
        // The product header: the reply's layout is checked against its whole length now.
        if (!WaitFor(std::min(length, (size_t)end + 8))) return kAbandoned;
        FuturesReply& r = prepared.futuresReply;
        prepared.bParsed = ParseFuturesReply(p, (int)length, r);
        if (!prepared.bParsed) return WaitFor(length) ? kBuilt : kAbandoned;
        const size_t productsAt = r.UsesProducts() ? (size_t)(r.productRecords - p) : length;
        if (!WaitFor(productsAt + (r.UsesProducts() ? (size_t)r.products1 * PRODUCT_RECORD : 0))) return kAbandoned;
        OrderFuturesSection(r, *b);
        secondGroup.Wait();
        OrderFutures(r, *b);
        if (r.UsesProducts() && !TakeRecordsAsTheyCome(productsAt, PRODUCT_RECORD, r.products, [&](int to) {
                TakeProducts(r, to, *b);
                taken(productsAt + b->tables.products.size() * PRODUCT_RECORD);
                return (int)b->tables.products.size();
            }))
            return kAbandoned;
        quotes.Wait();
        if (!WaitFor(length)) return kAbandoned;
        taken(length);
        prepared.futures = std::move(b);
        return kBuilt;
    } catch (const std::bad_alloc&) {
        // Built whole at the end, as a reply that came whole.
    }
    return WaitFor(length) ? kBuildWhole : kAbandoned;
}

void CInitDataBuild::Build(CBuildHelper* helper) {
    const size_t length = m_Reply.size();
    if (length < 2 || !WaitFor(2)) return;
    const BYTE* p = Bytes();
    const WORD type = ReadAt<WORD>(p, 0);
    if (!IsBuiltAhead(type)) return;  // processed at its turn
    auto prepared = std::make_unique<InitDataPrepared>();
    if (type == INIT_STOCK_REPLY) {
        if (BuildStocksAsTheyCome(*prepared)) m_pPrepared = std::move(prepared);
        return;
    }
    const FuturesTaken taken = BuildFuturesAsTheyCome(*prepared, helper);
    if (taken == kAbandoned) return;
    if (taken == kBuildWhole) {
        try {
            prepared->futures.reset();
            prepared->bParsed = ParseFuturesReply(p, (int)length, prepared->futuresReply);
            const FuturesReply& r = prepared->futuresReply;
            // Without varieties of its own the reply is placed in the tables' at its turn.
            if (prepared->bParsed && r.varieties != 0) {
                prepared->futures = std::make_unique<FuturesBuild>();
                FuturesBuild& b = *prepared->futures;
                b.varieties = SortedVarieties(r.varietyRecords, r.varieties);
                BuildFutures(r, Varieties { b.varieties.data(), (int)b.varieties.size() }, b);
            }
        } catch (const std::bad_alloc&) {
            prepared->futures.reset();
            prepared->bOutOfMemory = true;
        }
    }
    m_pPrepared = std::move(prepared);
}

int CInitDataBuild::Apply(CInitDataHost& frame) {
    return ProcessReply(frame, (const BYTE*)m_Reply.data(), (int)m_Reply.size(), m_pPrepared.get(), &m_pszCacheFile);
}

void CInitDataBuild::WriteCacheLater() {
    if (!m_pszCacheFile) return;
    WriteWholeFileLater(std::move(m_Reply), AppFile(m_pszCacheFile));
    m_pszCacheFile = nullptr;
}

void RefreshFuturesContract(CInitDataHost& frame, const FuturesInitRecord& record, int index) {
    if (!g_FuturesTable || index < 0 || index >= g_FuturesCount) return;
    {
        CInstrumentTablesWriteLock lock;
        InstrumentRecord& rec = g_FuturesTable[index];
        FuturesContractRecord& c = g_FuturesContracts[index];
        FuturesQuote& quote = g_FuturesQuotes[index];
        bool wasOption = (c.kind & KIND_OPTION) != 0;
        int oldVariety = wasOption ? -1 : c.varietyIndex;
        quote = FuturesQuote {};
        FillContract(index, record, rec, c, quote.word[QUOTE_OPEN_INTEREST]);
        // A contract that left its variety (or its row) leaves the old row.
        bool staysListed = !(c.kind & KIND_OPTION) && (c.type & CONTRACT_IN_VARIETY_ROW);
        if (oldVariety >= 0 && oldVariety < g_FuturesVarietyCount && g_VarietyContractSlots &&
            (!staysListed || memcmp(g_FuturesVarieties[oldVariety].key, &rec.key, 4) != 0))
            RemoveFromVarietyRow(g_VarietyContractSlots[oldVariety], index);
        if ((c.kind & KIND_OPTION) && !wasOption) c.varietyIndex = -1;  // no underlying known yet
        if (!ApplySlotRule(index, rec, c, g_VarietyContractSlots, TablesVarieties())) {
            CString line;
            line.Format("ProcQhInitData: no room for contract %d in the row of variety %.4s", index,
                        (const char*)g_FuturesVarieties[c.varietyIndex].key);
            WriteLogLine(line.c_str());
        }
    }
    frame.RefreshInstrumentRow(LOOKUP_FUTURES_ROWS + (UINT)index);
}

int LoadCachedInitData(CInitDataHost& frame, const char* name) {
    FinishFileWrites();  // the last reply's bytes, not the file before them
    CString path = AppFile(name);
    if (!PathFileExists(path.c_str())) return -1;
    std::string data;
    if (!ReadFileBytes(path.c_str(), data, (size_t)MAX_CACHE_FILE)) return 0;
    // Each cache holds its own kind of reply; a futures reply replays the stock cache, so
    // anything else there could replay itself.
    WORD expected = 0;
    if (strcasecmp(name, STOCK_INIT_CACHE) == 0) expected = INIT_STOCK_REPLY;
    else if (strcasecmp(name, FUTURES_INIT_CACHE) == 0) expected = INIT_FUTURES_REPLY;
    const BYTE* bytes = (const BYTE*)data.data();
    if (data.size() < 4 || (long long)data.size() > MAX_CACHE_FILE || (expected && ReadAt<WORD>(bytes, 0) != expected)) {
        CString line;
        line.Format("InitData cache %s rejected (%d bytes)", name, (int)data.size());
        WriteLogLine(line.c_str());
        return -1;
    }
    data[2] = (char)0xFF;
    data[3] = (char)0xFF;
    return ProcessInitData(frame, bytes, (int)data.size()) == 1 ? 0 : -1;
}

void LoadFutVarietyList() {
    if (g_FutVarietyList.IsEmpty() || !g_FuturesTable || g_FuturesCount == 0) return;
    CInstrumentTablesWriteLock lock;
    LinkFutVarities();
    CFutVarityIndex index;
    bool changed = false;
    for (int e = 0; e < g_FuturesCount; ++e) {
        const InstrumentRecord& rec = g_FuturesTable[e];
        const FuturesContractRecord& c = g_FuturesContracts[e];
        if (!(c.type & CONTRACT_IN_VARIETY_ROW) || (c.kind & KIND_GROUP2)) continue;
        if (rec.key.market < '0' || rec.key.market > '5') continue;
        if (!g_FuturesProducts || c.productIndex < 0 || c.productIndex >= g_FuturesProducts1Count) continue;
        const FuturesProductRecord& product = g_FuturesProducts[c.productIndex];
        if (product.monthRank == 0 || product.tickDivisor <= 0) continue;
        double tick = (double)product.tickNumerator / product.tickDivisor;
        // Found by key, not by the links above: a record created here moves the later ones.
        int found = index.Find(rec.key);
        if (found < 0) {
            FutVarityRecord v {};
            memcpy(v.key, &rec.key, sizeof v.key);
            v.letters[0] = c.instrumentId[0];
            if (c.instrumentId[1] > '9') v.letters[1] = c.instrumentId[1];
            v.priceTick = tick;
            v.multiplier = product.multiplier;
            v.defaultLots = 1;
            InsertFutVarity(v);
            index = CFutVarityIndex();
            changed = true;
            continue;
        }
        if (GetPriceDivisor(c.decimals) != product.tickDivisor) continue;
        FutVarityRecord& v = g_FutVarietyList[found];
        if (v.multiplier != product.multiplier) {
            v.multiplier = product.multiplier;
            changed = true;
        }
        if (v.priceTick != tick) {
            v.priceTick = tick;
            v.multiplier = product.multiplier;
            changed = true;
        }
    }
    if (!changed) return;
    LinkFutVarities();
    WriteWholeFile(g_FutVarietyList.GetData(), (size_t)g_FutVarietyList.GetSize() * sizeof(FutVarityRecord), AppFile(FUT_VARIETY_FILE));
}

int ReadFutVarietyFile() {
    g_FutVarietyList.RemoveAll();
    FILE* f = FileOpen(AppFile(FUT_VARIETY_FILE).c_str(), "rb");
    if (!f) return 0;
    FutVarityRecord v;
    while (fread(&v, sizeof v, 1, f) == 1) g_FutVarietyList.Add(v);
    fclose(f);
    return g_FutVarietyList.GetSize();
}

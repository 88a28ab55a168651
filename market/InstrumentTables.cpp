/*
 * Owns the instrument tables and publishes them as plain global pointers and counts. Each install
 * function takes the write lock, moves a prepared set into one static store, then points the
 * globals at the new vectors; the old storage goes at that moment, so a pointer from an earlier
 * install is dead. Threads that read hold a read lock for as long as they use such a pointer. An
 * empty table is published as a null pointer with count 0. One thread does the writing, and its
 * own reads take no lock.
 */
#include "market/InstrumentTables.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "market/InstrumentLookup.h"

InstrumentRecord* g_StockTable = nullptr;
int g_StockCount = 0;
StockQuote* g_StockQuotes = nullptr;
MarketCategoryInfo g_ShMarketCategories {};
MarketCategoryInfo g_SzMarketCategories {};
// Index 0 is filled from the sh set and index 1 from the sz set; the counts, the finance tables
// and FindStockFinance use the same numbering.
int16_t* g_StockIdIndex[2] = { nullptr, nullptr };
int g_StockIdCounts[2] = { 0, 0 };
int g_ShStockCount = 0;
int g_SzStockCount = 0;
StockQuote* g_SzStockQuotes = nullptr;
StockIdFloatRecord* g_StockIdFloats = nullptr;
int g_StockIdFloatCount = 0;
StockFinanceRecord* g_StockIdInfo[2] = { nullptr, nullptr };

InstrumentRecord* g_FuturesTable = nullptr;
int g_FuturesCount = 0;
FuturesContractRecord* g_FuturesContracts = nullptr;
FuturesQuote* g_FuturesQuotes = nullptr;
FuturesProductRecord* g_FuturesProducts = nullptr;
FuturesProductRecord* g_FuturesProducts2 = nullptr;
int g_FuturesProductCount = 0;
int g_FuturesProducts1Count = 0;
FuturesMarketRecord* g_FuturesMarkets = nullptr;
int g_FuturesMarketCount = 0;

int16_t* g_FuturesOrder = nullptr;
int g_FuturesOrderOtherMarketCount = 0;
int16_t* g_FuturesOrderFutures = nullptr;
int g_FuturesOrderFuturesCount = 0;
int16_t* g_FuturesOrderOptions = nullptr;
int g_FuturesOrderOptionCount = 0;
int16_t* g_FuturesOrderRest = nullptr;
int g_FuturesOrderRestCount = 0;
int g_FuturesGroup2Start = 0;
int g_FuturesGroup2Count = 0;

FuturesVarietyRecord* g_FuturesVarieties = nullptr;
int g_FuturesVarietyCount = 0;
VarietyContractSlotRow* g_VarietyContractSlots = nullptr;

// These two lists lie outside the store: neither the install functions nor FreeInstrumentTables
// touch them.
CArray<FutVarityRecord> g_FutVarietyList;
CArray<ExchangeListItem> g_ExchangeList;

InstrumentRecord* g_pCurInstrument = nullptr;

namespace {

// What the globals above point into.
struct TableStore {
    platform::LargeVector<InstrumentRecord> stocks;
    platform::LargeVector<StockQuote> stockQuotes;
    std::vector<int16_t> stockIds[2];
    platform::LargeVector<StockIdFloatRecord> idFloats;
    platform::LargeVector<StockFinanceRecord> finance[2];
    platform::LargeVector<InstrumentRecord> futures;
    platform::LargeVector<FuturesContractRecord> contracts;
    platform::LargeVector<FuturesQuote> futuresQuotes;
    platform::LargeVector<FuturesProductRecord> products;
    std::vector<FuturesMarketRecord> markets;
    std::vector<int16_t> order;
    std::vector<FuturesVarietyRecord> varieties;
    std::vector<VarietyContractSlotRow> slots;
};

TableStore& Store() {
    static TableStore store;
    return store;
}

// Readers and one writer; a waiting writer goes first, so that the GUI thread never waits
// behind a stream of overlapping trader-thread lookups. Readers nest through t_nReadDepth
// and never ask twice, so a queued writer cannot deadlock them.
class CWriterFirstLock {
public:
    void lock_shared() {
        std::unique_lock<std::mutex> guard(m_mutex);
        // A waiting writer blocks new readers even while others still read. A thread that already
        // holds the lock must therefore not come here again, which t_nReadDepth ensures.
        m_cv.wait(guard, [this] { return !m_bWriting && m_nWritersWaiting == 0; });
        ++m_nReaders;
    }
    void unlock_shared() {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Readers and writers sleep on one condition variable, so all are woken; a reader that
        // finds a writer still queued goes back to sleep.
        if (--m_nReaders == 0) m_cv.notify_all();
    }
    void lock() {
        std::unique_lock<std::mutex> guard(m_mutex);
        // Counted before the wait, because this count is what holds new readers back while the
        // present ones finish.
        ++m_nWritersWaiting;
        m_cv.wait(guard, [this] { return !m_bWriting && m_nReaders == 0; });
        // The waiting count drops and m_bWriting rises under the same mutex, so no reader can slip
        // in between.
        --m_nWritersWaiting;
        m_bWriting = true;
    }
    void unlock() {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bWriting = false;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_nReaders { 0 };
    int m_nWritersWaiting { 0 };
    bool m_bWriting { false };
};

CWriterFirstLock& TablesMutex() {
    static CWriterFirstLock lock;
    return lock;
}

// The writer never races with itself, so its reads need no lock.
thread_local bool t_bTablesWriter = false;
// Per-thread nesting depths: just the outermost guard of a thread touches the shared lock, inner
// ones merely count.
thread_local int t_nReadDepth = 0;
thread_local int t_nWriteDepth = 0;

template <class T, class A>
T* DataOrNull(std::vector<T, A>& v) {
    // data() of an empty vector need not be null, while users of the globals test for null.
    return v.empty() ? nullptr : v.data();
}

// Pointers into a table that is about to go.
void ForgetCurrent() {
    g_pCurInstrument = nullptr;
    g_pCurContractRecord = nullptr;
}

}  // namespace

bool IsInstrumentTablesWriter() { return t_bTablesWriter; }

// The result points into the finance table, so hold the read lock while using it. Market 0x21
// masks to 0x20 and picks table 1; any other stock market picks table 0. The id is checked against
// the id count, which is a valid bound because InstallStockTables keeps a finance table only when
// both sizes match.
const StockFinanceRecord* FindStockFinance(const InstrumentRecord* pRecord) {
    if (!pRecord || !IsStockKey(&pRecord->key)) return nullptr;
    const int market = (pRecord->key.market & 0xF0) == 0x20 ? 1 : 0;
    const int id = pRecord->id;
    if (!g_StockIdInfo[market] || id < 0 || id >= g_StockIdCounts[market]) return nullptr;
    return &g_StockIdInfo[market][id];
}

CInstrumentTablesReadLock::CInstrumentTablesReadLock() {
    // The flag stays set once a thread has taken the write lock, so its reads skip the lock from
    // then on. This holds only while a single thread installs tables.
    if (t_bTablesWriter) return;
    m_bCounted = true;
    if (t_nReadDepth++ == 0) TablesMutex().lock_shared();
}

CInstrumentTablesReadLock::~CInstrumentTablesReadLock() {
    // Goes by what the constructor did, so a guard that took no count gives none back.
    if (m_bCounted && --t_nReadDepth == 0) TablesMutex().unlock_shared();
}

CInstrumentTablesWriteLock::CInstrumentTablesWriteLock() {
    t_bTablesWriter = true;
    // Nested write guards let FreeInstrumentTables call the install functions under its own lock.
    // Don't start a write inside a read guard of the same thread: it would wait for its own read
    // to end.
    if (t_nWriteDepth++ == 0) TablesMutex().lock();
}

CInstrumentTablesWriteLock::~CInstrumentTablesWriteLock() {
    if (--t_nWriteDepth == 0) TablesMutex().unlock();
}

void InstallStockTables(StockTableSet&& tables) {
    CInstrumentTablesWriteLock lock;
    TableStore& s = Store();
    s.stocks = std::move(tables.records);
    // Quotes run parallel to the records, one per index, and start blank after each install.
    s.stockQuotes.assign(s.stocks.size(), StockQuote {});
    s.stockIds[0] = std::move(tables.shIdIndex);
    s.stockIds[1] = std::move(tables.szIdIndex);
    s.idFloats = std::move(tables.idFloats);
    s.finance[0] = std::move(tables.shFinance);
    s.finance[1] = std::move(tables.szFinance);
    g_StockTable = DataOrNull(s.stocks);
    g_StockCount = (int)s.stocks.size();
    g_StockQuotes = DataOrNull(s.stockQuotes);
    g_ShMarketCategories = tables.shCategories;
    g_SzMarketCategories = tables.szCategories;
    for (int m = 0; m < 2; ++m) {
        g_StockIdIndex[m] = DataOrNull(s.stockIds[m]);
        g_StockIdCounts[m] = (int)s.stockIds[m].size();
        // Finance records come one per id or not at all.
        if (s.finance[m].size() != s.stockIds[m].size()) s.finance[m].clear();
        g_StockIdInfo[m] = DataOrNull(s.finance[m]);
    }
    g_StockIdFloats = DataOrNull(s.idFloats);
    g_StockIdFloatCount = (int)s.idFloats.size();
    int shCount = g_ShMarketCategories.slot[53] + g_ShMarketCategories.slot[54];
    // Clamped so that the split stays inside the table. With 5000 records and slots of 2000 and
    // 300, the first 2300 count as sh and the other 2700 as sz; a sum of 6000 would give 5000 and
    // 0.
    g_ShStockCount = std::clamp(shCount, 0, g_StockCount);
    g_SzStockCount = g_StockCount - g_ShStockCount;
    // With no sz records this points one past the last quote rather than being null, so check
    // g_SzStockCount first.
    g_SzStockQuotes = g_StockQuotes ? g_StockQuotes + g_ShStockCount : nullptr;
    ForgetCurrent();
}

void InstallFuturesTables(FuturesTableSet&& tables) {
    CInstrumentTablesWriteLock lock;
    TableStore& s = Store();
    s.futures = std::move(tables.records);
    s.contracts = std::move(tables.contracts);
    // Contracts and quotes share the index of the futures records. Contracts are padded or cut to
    // fit; quotes of another size are dropped for blank ones, as they could belong to other
    // records.
    s.contracts.resize(s.futures.size(), FuturesContractRecord {});
    if (tables.quotes.size() == s.futures.size()) s.futuresQuotes = std::move(tables.quotes);
    else s.futuresQuotes.assign(s.futures.size(), FuturesQuote {});
    s.products = std::move(tables.products);
    s.markets = std::move(tables.markets);
    g_FuturesMarkets = DataOrNull(s.markets);
    g_FuturesMarketCount = (int)s.markets.size();
    int total = (int)s.products.size();
    // Both product groups lie in one vector, cut at this index. With 60 products and nProducts1 of
    // 45, the second table starts at 45 and holds 15; with 60 or more it is null.
    // g_FuturesProductCount covers both groups.
    int first = std::clamp(tables.nProducts1, 0, total);
    g_FuturesTable = DataOrNull(s.futures);
    g_FuturesCount = (int)s.futures.size();
    g_FuturesContracts = DataOrNull(s.contracts);
    g_FuturesQuotes = DataOrNull(s.futuresQuotes);
    g_FuturesProducts = DataOrNull(s.products);
    g_FuturesProducts2 = first < total ? s.products.data() + first : nullptr;
    g_FuturesProductCount = total;
    g_FuturesProducts1Count = first;
    ForgetCurrent();
}

void InstallFuturesVarieties(std::vector<FuturesVarietyRecord>&& varieties) {
    // Sorted before the lock is taken, so readers don't wait for it. The order is by unsigned
    // bytes of the key, and equal keys keep their incoming order; a search that relies on it must
    // compare the same way.
    std::stable_sort(varieties.begin(), varieties.end(),
                     [](const FuturesVarietyRecord& a, const FuturesVarietyRecord& b) {
                         return memcmp(a.key, b.key, sizeof a.key) < 0;
                     });
    CInstrumentTablesWriteLock lock;
    TableStore& s = Store();
    s.varieties = std::move(varieties);
    // One blank row per variety, at the same index as in the sorted table.
    s.slots.assign(s.varieties.size(), VarietyContractSlotRow {});
    g_FuturesVarieties = DataOrNull(s.varieties);
    g_FuturesVarietyCount = (int)s.varieties.size();
    g_VarietyContractSlots = DataOrNull(s.slots);
}

void InstallFuturesOrder(FuturesOrderSet&& order) {
    CInstrumentTablesWriteLock lock;
    TableStore& s = Store();
    s.order = std::move(order.order);
    int total = (int)s.order.size();
    // The array holds four parts end to end, each clamped to what the earlier ones leave. With 100
    // entries and counts 30, 50, 40 and 10, options shrink to 20 and rest to 0, so its pointer is
    // null. An empty array makes all counts 0, so nothing is added to a null pointer.
    int other = std::clamp(order.nOtherMarkets, 0, total);
    int futures = std::clamp(order.nFutures, 0, total - other);
    int options = std::clamp(order.nOptions, 0, total - other - futures);
    int rest = std::clamp(order.nRest, 0, total - other - futures - options);
    int16_t* p = DataOrNull(s.order);
    g_FuturesOrder = p;
    g_FuturesOrderOtherMarketCount = other;
    g_FuturesOrderFutures = futures ? p + other : nullptr;
    g_FuturesOrderFuturesCount = futures;
    g_FuturesOrderOptions = options ? p + other + futures : nullptr;
    g_FuturesOrderOptionCount = options;
    g_FuturesOrderRest = rest ? p + other + futures + options : nullptr;
    g_FuturesOrderRestCount = rest;
    g_FuturesGroup2Start = order.nGroup2Start;
    g_FuturesGroup2Count = order.nGroup2Count;
}

void FreeInstrumentTables() {
    // Held across all four installs, so no reader sees some tables gone and others still there.
    CInstrumentTablesWriteLock lock;
    InstallStockTables(StockTableSet {});
    InstallFuturesTables(FuturesTableSet {});
    InstallFuturesVarieties({});
    InstallFuturesOrder({});
    g_ShMarketCategories = MarketCategoryInfo {};
    g_SzMarketCategories = MarketCategoryInfo {};
}

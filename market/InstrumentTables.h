#pragma once
// The process-wide instrument tables and how they are replaced.
//
// The GUI thread builds, replaces and edits the tables; it reads them without locking. The
// trader threads also look contracts up: every lookup of InstrumentLookup.h takes a read
// lock on threads other than the writer, and a caller there that keeps using a record it
// found holds a CInstrumentTablesReadLock across that use. Replacing a table frees the old
// one under the write lock, so no reader can still be inside it.
#include <vector>

#include "market/Instrument.h"
#include "market/Quote.h"
#include "platform/core/Collections.h"
#include "platform/core/LargeBlock.h"

// Stocks: all Shanghai records, then all Shenzhen; categories 0 to 5 consecutive inside a
// market, ascending keys inside a category.
extern InstrumentRecord* g_StockTable;
extern int g_StockCount;
extern StockQuote* g_StockQuotes;  // parallel to g_StockTable
extern MarketCategoryInfo g_ShMarketCategories;
extern MarketCategoryInfo g_SzMarketCategories;
extern int16_t* g_StockIdIndex[2];  // server stock id -> table index (-1 unused); Shanghai, Shenzhen
extern int g_StockIdCounts[2];
extern int g_ShStockCount;          // the Shanghai records come first
extern int g_SzStockCount;
extern StockQuote* g_SzStockQuotes; // the first Shenzhen quote
extern StockIdFloatRecord* g_StockIdFloats;  // per stock id, Shanghai ids first
extern int g_StockIdFloatCount;
extern StockFinanceRecord* g_StockIdInfo[2];  // per stock id of each market; g_StockIdCounts
// The per-id record of a stock (its tradable share capital at +8); null for futures and for
// stocks without one.
const StockFinanceRecord* FindStockFinance(const InstrumentRecord* pRecord);

// Futures in the order of the initial data, with their parallel arrays.
extern InstrumentRecord* g_FuturesTable;
extern int g_FuturesCount;
extern FuturesContractRecord* g_FuturesContracts;
extern FuturesQuote* g_FuturesQuotes;
extern FuturesProductRecord* g_FuturesProducts;   // first table
extern FuturesProductRecord* g_FuturesProducts2;  // second table (null when empty)
extern int g_FuturesProductCount;                 // both tables
extern int g_FuturesProducts1Count;               // the first table
extern FuturesMarketRecord* g_FuturesMarkets;
extern int g_FuturesMarketCount;

// Display order of the futures table: four consecutive sections of table indexes. A section's
// pointer is null while it is empty.
extern int16_t* g_FuturesOrder;
extern int g_FuturesOrderOtherMarketCount;  // market bytes above '5', from the start
extern int16_t* g_FuturesOrderFutures;      // markets '0' to '5', by variety and month rank
extern int g_FuturesOrderFuturesCount;
extern int16_t* g_FuturesOrderOptions;
extern int g_FuturesOrderOptionCount;
extern int16_t* g_FuturesOrderRest;         // combinations and the rest of the second group
extern int g_FuturesOrderRestCount;
extern int g_FuturesGroup2Start;            // first contract of the second group (C without one)
extern int g_FuturesGroup2Count;

extern FuturesVarietyRecord* g_FuturesVarieties;
extern int g_FuturesVarietyCount;
extern VarietyContractSlotRow* g_VarietyContractSlots;  // one row per variety

extern CArray<FutVarityRecord> g_FutVarietyList;  // "FutVarityCli.dat"
extern CArray<ExchangeListItem> g_ExchangeList;

// The instrument chosen last; a fast path of the lookups on the GUI thread. Cleared whenever a
// table is replaced.
extern InstrumentRecord* g_pCurInstrument;

// Held by a thread other than the writer while it looks instruments up and uses what it
// found. Nests on one thread; costs nothing on the writer thread.
class CInstrumentTablesReadLock {
public:
    CInstrumentTablesReadLock();
    ~CInstrumentTablesReadLock();
    CInstrumentTablesReadLock(const CInstrumentTablesReadLock&) = delete;
    CInstrumentTablesReadLock& operator=(const CInstrumentTablesReadLock&) = delete;

private:
    bool m_bCounted { false };
};

// Whether this thread has written the tables (it then reads them without locking).
bool IsInstrumentTablesWriter();

// Held by the writer (the GUI thread) while it replaces the tables or edits records in place.
// Nests on one thread; must not be taken while the thread holds a read lock.
class CInstrumentTablesWriteLock {
public:
    CInstrumentTablesWriteLock();
    ~CInstrumentTablesWriteLock();
    CInstrumentTablesWriteLock(const CInstrumentTablesWriteLock&) = delete;
    CInstrumentTablesWriteLock& operator=(const CInstrumentTablesWriteLock&) = delete;
};

// A stock table as the stock initial data build it.
struct StockTableSet {
    platform::LargeVector<InstrumentRecord> records;
    MarketCategoryInfo shCategories {};
    MarketCategoryInfo szCategories {};  // first indexes already absolute
    std::vector<int16_t> shIdIndex;
    std::vector<int16_t> szIdIndex;
    platform::LargeVector<StockIdFloatRecord> idFloats;
    platform::LargeVector<StockFinanceRecord> shFinance;  // empty, or one per Shanghai id
    platform::LargeVector<StockFinanceRecord> szFinance;
};

// A futures table as the futures initial data build it.
struct FuturesTableSet {
    platform::LargeVector<InstrumentRecord> records;
    platform::LargeVector<FuturesContractRecord> contracts;  // parallel; padded with zero records
    platform::LargeVector<FuturesProductRecord> products;  // the first table, then the second
    int nProducts1 { 0 };
    platform::LargeVector<FuturesQuote> quotes;    // parallel, or empty for zero-filled quotes
    std::vector<FuturesMarketRecord> markets;
};

// The display order as the futures initial data sort it.
struct FuturesOrderSet {
    std::vector<int16_t> order;  // the four sections back to back
    int nOtherMarkets { 0 };
    int nFutures { 0 };
    int nOptions { 0 };
    int nRest { 0 };
    int nGroup2Start { 0 };
    int nGroup2Count { 0 };
};

// Each replaces its tables (with new zero-filled quotes) under the write lock, frees the old
// ones and clears g_pCurInstrument. An empty set removes the tables.
void InstallStockTables(StockTableSet&& tables);
void InstallFuturesTables(FuturesTableSet&& tables);
// The varieties sorted by their key bytes, with one zeroed slot row each.
void InstallFuturesVarieties(std::vector<FuturesVarietyRecord>&& varieties);
void InstallFuturesOrder(FuturesOrderSet&& order);
void FreeInstrumentTables();

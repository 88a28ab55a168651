/*
 * Checks the lookups over the instrument tables: records by key, id, text and page, and the
 * prices, times and names derived from them. Tests that need tables install the sample stocks and
 * futures before running and free them afterwards, so changes to the global tables do not carry
 * over. Many groups are a struct of inputs and expected values, one parameterized body and a list
 * of cases. The expected numbers are mostly positions in the sample tables, so reordering the
 * samples means updating them here. The last test runs with the tables freed and pins what lookups
 * return then.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/market/SampleTables.h"

namespace {

// The code has no terminator, so six bytes are taken by count. Zero bytes stay in the string and
// would show up in a comparison.
std::string Code(const InstrumentKey& key) { return std::string(key.code, 6); }

// Kept apart from the gtest base classes so that the plain and the parameterized fixture can share
// the same set-up.
class Dictionary {
protected:
    void Install() {
        InstallSampleStocks();
        InstallSampleFutures();
        // The period is a global that page tests change. Setting it on both sides keeps one test's
        // choice out of the next.
        g_AnalysisPeriod = 0;
    }
    void Free() {
        FreeInstrumentTables();
        g_AnalysisPeriod = 0;
    }
};

class LookupTest : public ::testing::Test, protected Dictionary {
protected:
    void SetUp() override { Install(); }
    void TearDown() override { Free(); }
};

// The case type is the template argument, so a new group needs only a struct and an alias. gtest
// builds a new fixture for each case, which means the tables are installed anew each time.
template <class Case>
class LookupTestP : public ::testing::TestWithParam<Case>, protected Dictionary {
protected:
    void SetUp() override { Install(); }
    void TearDown() override { Free(); }
};

// -1 for null, else the record's index in its own table.
int IndexOf(const InstrumentRecord* rec) {
    if (!rec) return -1;
    // Positions in the two tables overlap: 0 can mean the first stock or the first futures record.
    // Where that matters a test has to check the market or the address as well.
    if (g_StockTable && rec >= g_StockTable && rec < g_StockTable + g_StockCount) return (int)(rec - g_StockTable);
    if (g_FuturesTable && rec >= g_FuturesTable && rec < g_FuturesTable + g_FuturesCount)
        return (int)(rec - g_FuturesTable);
    // A pointer into neither table gets its own value, so a stray address cannot pass for the
    // expected null.
    return -2;
}

}  // namespace

// ---- FindInstrument ----

struct FindCase {
    const char* what;
    BYTE market;
    const char* code;
    // The cached position the item carries into the call; it may be right, stale or out of range.
    int16_t index;
    // Decides what a stale but usable index means: true takes the record at that index, false
    // searches for the key.
    bool adopt;
    int record;        // index in the key's table, -1 null
    int16_t indexAfter;
    const char* codeAfter;
};
using FindInstrumentTest = LookupTestP<FindCase>;

TEST_P(FindInstrumentTest, FindsThroughCachedIndex) {
    const auto& c = GetParam();
    CodeItem item = MakeItem(c.market, c.code, c.index);
    // The item is changed by the call, so the checks of its index and code below have to follow
    // it.
    InstrumentRecord* rec = FindInstrument(&item, c.adopt);
    EXPECT_EQ(IndexOf(rec), c.record) << c.what;
    if (rec) {
        // The record number alone does not tell stocks from futures; the market byte does.
        EXPECT_EQ(rec->key.market, c.market) << c.what;
    }
    EXPECT_EQ((int)item.index, c.indexAfter) << c.what;
    EXPECT_EQ(Code(item.key), std::string(c.codeAfter)) << c.what;
    EXPECT_EQ(item.selector, CODE_EXACT);
}

// The stock table has 21 records: Shanghai at 0-14, Shenzhen at 15-20. With "600036" and cached
// index 12, a plain call finds 11 and repairs the index, while an adopting call keeps 12 and
// rewrites the code to "600519". Adoption needs an index inside the table: 21, 500 and -5 all fall
// back to the search, even with adopt set. When the key is absent the index becomes -1 and the
// code stays, so a cached 3 does not survive.
INSTANTIATE_TEST_SUITE_P(Cases, FindInstrumentTest, ::testing::Values(
    FindCase{"stock by search", 0x11, "600036", -1, false, 11, 11, "600036"},
    FindCase{"stock through its index", 0x11, "600036", 11, false, 11, 11, "600036"},
    FindCase{"first stock", 0x10, "000001", -1, false, 0, 0, "000001"},
    FindCase{"last of a category", 0x11, "6平安1", -1, false, 13, 13, "6平安1"},
    FindCase{"last stock", 0x21, "000002", -1, false, 20, 20, "000002"},
    FindCase{"stale index repaired", 0x11, "600036", 12, false, 11, 11, "600036"},
    FindCase{"stale index adopted", 0x11, "600036", 12, true, 12, 12, "600519"},
    FindCase{"index past the table", 0x11, "600036", 500, true, 11, 11, "600036"},
    FindCase{"index past the end by one", 0x11, "600036", 21, true, 11, 11, "600036"},
    FindCase{"negative index", 0x11, "600036", -5, true, 11, 11, "600036"},
    FindCase{"absent stock", 0x11, "600001", 3, false, -1, -1, "600001"},
    FindCase{"code of another category", 0x10, "600000", -1, false, -1, -1, "600000"},
    FindCase{"category 6 is never found", 0x16, "600000", -1, false, -1, -1, "600000"},
    FindCase{"empty category", 0x13, "000001", -1, false, -1, -1, "000001"},
    FindCase{"no market category", 0x05, "000001", -1, false, -1, -1, "000001"},
    FindCase{"futures by search", '0', "rb0410", -1, false, 1, 1, "rb0410"},
    FindCase{"futures stale index adopted", '0', "rb0410", 0, true, 0, 0, "rb0405"},
    FindCase{"futures on another market", 'P', "HSI403", -1, false, 8, 8, "HSI403"},
    FindCase{"futures keys are not case-folded", '0', "RB0405", -1, false, -1, -1, "RB0405"},
    FindCase{"futures absent", '0', "rb0499", 1, false, -1, -1, "rb0499"}));

// Holds only while the sample keys are unique and sorted as the search expects; a sample record
// added out of order is likely to show up here first.
TEST_F(LookupTest, EveryRecordIsFoundByItsKey) {
    for (int i = 0; i < g_StockCount; ++i) {
        InstrumentRecord* rec = nullptr;
        EXPECT_EQ(SearchInstrumentKey(&g_StockTable[i].key, &rec), i);
        EXPECT_EQ(rec, &g_StockTable[i]);
    }
    // The record pointer is optional; with null only the position is returned.
    for (int i = 0; i < g_FuturesCount; ++i) EXPECT_EQ(SearchInstrumentKey(&g_FuturesTable[i].key, nullptr), i);
}

TEST_F(LookupTest, NullOrEmptyItemFindsNothing) {
    EXPECT_EQ(FindInstrument(nullptr, true), nullptr);
    // Market 0 marks an empty item. Index 11 would be valid and adopting is allowed, yet the item
    // is refused before its index is used or changed.
    CodeItem empty = MakeItem(0, "600036", 11);
    EXPECT_EQ(FindInstrument(&empty, true), nullptr);
    EXPECT_EQ(empty.index, 11);
}

TEST_F(LookupTest, MissingTableLeavesItemUntouched) {
    InstallSampleStocks();
    // An empty set stands for futures data that has not come. The cached index keeps its 0, unlike
    // an absent key in a table that is there, which sets it to -1. Stocks go on working on their
    // own.
    InstallFuturesTables({});
    CodeItem item = MakeItem('0', "rb0405", 0);
    EXPECT_EQ(FindInstrument(&item, true), nullptr);
    EXPECT_EQ(item.index, 0);
    CodeItem stock = MakeItem(0x11, "600036", -1);
    EXPECT_EQ(IndexOf(FindInstrument(&stock, false)), 11);
}

TEST_F(LookupTest, StockSearchComparesUnsignedBytes) {
    // "6平安1" sorts after "600519" only when bytes compare unsigned.
    InstrumentKey key = MakeKey(0x11, "6平安1");
    // With a signed char the second byte would be negative and sort below the '0' of "600519". The
    // search would then turn left at record 12 and miss record 13.
    EXPECT_GT((unsigned char)key.code[1], 0x80);
    EXPECT_EQ(SearchInstrumentKey(&key, nullptr), 13);
}

TEST_F(LookupTest, CategoryOverstatingTableIsNotReadPastItsEnd) {
    {
        CInstrumentTablesWriteLock lock;
        // Shenzhen category 1 starts at 19 and has 2 records. A count of 500 would let the search
        // range run to 519, far beyond the 21 records of the table. The braces end the write lock
        // before the lookups start.
        g_SzMarketCategories.slot[10 * 1 + MCI_COUNT] = 500;
    }
    InstrumentKey last = MakeKey(0x21, "000002");
    EXPECT_EQ(SearchInstrumentKey(&last, nullptr), 20);
    // This code sorts above the others in the category, so the search is driven to the upper end
    // of its range, where an unchecked count would do harm.
    InstrumentKey absent = MakeKey(0x21, "999999");
    EXPECT_EQ(SearchInstrumentKey(&absent, nullptr), -1);
}

// ---- LookupInstrument, GetInstrumentIndex, IsInstrumentKeyStale ----

TEST_F(LookupTest, LookupUsesCurrentInstrumentFirst) {
    g_pCurInstrument = &g_FuturesTable[4];
    InstrumentKey key = g_FuturesTable[4].key;
    // A value that no lookup returns, so the check of 4 proves that the index was written.
    int index = -7;
    EXPECT_EQ(LookupInstrument(&key, &index), &g_FuturesTable[4]);
    EXPECT_EQ(index, 4);

    // This key differs from the current instrument, so the lookup has to go on to the tables. The
    // current record is only a shortcut and does not limit what can be found.
    InstrumentKey other = MakeKey(0x11, "600519");
    EXPECT_EQ(LookupInstrument(&other, &index), &g_StockTable[12]);
    EXPECT_EQ(index, 12);
    EXPECT_EQ(LookupInstrument(&other, nullptr), &g_StockTable[12]);

    InstrumentKey absent = MakeKey(0x11, "600001");
    EXPECT_EQ(LookupInstrument(&absent, &index), nullptr);
    // A failed lookup overwrites the earlier 12, so a caller cannot go on with the last good
    // index.
    EXPECT_EQ(index, -1);
}

TEST_F(LookupTest, RebuildClearsCurrentInstrument) {
    // The current record is a stock while the futures are rebuilt, and the other way round below.
    // Either rebuild clears the pointer, whichever table it points into, so code that keeps a
    // current instrument must set it again afterwards.
    g_pCurInstrument = &g_StockTable[3];
    InstallSampleFutures();
    EXPECT_EQ(g_pCurInstrument, nullptr);
    g_pCurInstrument = &g_FuturesTable[1];
    InstallSampleStocks();
    EXPECT_EQ(g_pCurInstrument, nullptr);
}

TEST_F(LookupTest, IndexFromAddressOrKey) {
    EXPECT_EQ(GetInstrumentIndex(&g_StockTable[5]), 5);
    EXPECT_EQ(GetInstrumentIndex(&g_StockTable[20]), 20);
    EXPECT_EQ(GetInstrumentIndex(&g_FuturesTable[3]), 3);
    // The copy lies outside both tables, so its address gives no position and the key has to be
    // searched.
    InstrumentRecord copy = g_StockTable[11];
    EXPECT_EQ(GetInstrumentIndex(&copy), 11);
    // The item's own cached index 0 is wrong and is not believed; the key leads to 2.
    CodeItem item = MakeItem('5', "IF0406", 0);
    EXPECT_EQ(GetInstrumentIndex(&item), 2);
    InstrumentKey absent = MakeKey('5', "IF0409");
    EXPECT_EQ(GetInstrumentIndex(&absent), -1);
    EXPECT_EQ(GetInstrumentIndex(nullptr), -1);
}

// Expected values are 0 for a valid item and 1 for a stale one.
struct StaleCase {
    const char* what;
    BYTE market;
    const char* code;
    int16_t index;
    int stale;
};
using StaleTest = LookupTestP<StaleCase>;

TEST_P(StaleTest, ValidOnlyWhenIndexHoldsTheKey) {
    const auto& c = GetParam();
    CodeItem item = MakeItem(c.market, c.code, c.index);
    EXPECT_EQ(IsInstrumentKeyStale(&item), c.stale) << c.what;
}

// An item is valid only if its index is inside the table and the record there has the same key.
// Index 9 is one past the nine futures records. An unknown index counts as stale although "600036"
// exists, since nothing is searched for here.
INSTANTIATE_TEST_SUITE_P(Cases, StaleTest, ::testing::Values(
    StaleCase{"valid stock", 0x11, "600036", 11, 0},
    StaleCase{"valid futures", '0', "rb0410", 1, 0},
    StaleCase{"index of another record", 0x11, "600036", 10, 1},
    StaleCase{"unknown index", 0x11, "600036", -1, 1},
    StaleCase{"index past the table", '0', "rb0410", 9, 1},
    StaleCase{"empty item", 0, "600036", 11, 1}));

TEST_F(LookupTest, NullItemIsStale) { EXPECT_EQ(IsInstrumentKeyStale(nullptr), 1); }

TEST_F(LookupTest, RefPriceFromQuoteForExchangesElseRecord) {
    CodeItem stock = MakeItem(0x11, "600000");
    EXPECT_EQ(GetInstrumentRefPrice(&stock), 1050);
    // The item starts with the index of another contract and ends with 0, so asking for the price
    // also repairs the item. An absent key gives price 0, which a caller cannot tell from a real
    // zero.
    CodeItem futures = MakeItem('0', "rb0405", 5);
    EXPECT_EQ(GetInstrumentRefPrice(&futures), 3550);
    EXPECT_EQ(futures.index, 0);
    CodeItem other = MakeItem('P', "HSI403");
    EXPECT_EQ(GetInstrumentRefPrice(&other), 17000);
    CodeItem absent = MakeItem('0', "rb0499");
    EXPECT_EQ(GetInstrumentRefPrice(&absent), 0);
}

// ---- ids ----

struct IdCase {
    int id;
    // The futures mark keeps the two tables apart in one number, because a bare position would fit
    // both.
    int record;  // -1 null; below 0x20000 a stock index, else futures index + 0x20000
};
using InstrumentFromIdTest = LookupTestP<IdCase>;

TEST_P(InstrumentFromIdTest, PackedRowIds) {
    const auto& c = GetParam();
    InstrumentRecord* rec = InstrumentFromId(c.id);
    // Null is tested first; the later branches use the number as a table position and -1 would
    // point before the table.
    if (c.record < 0) {
        EXPECT_EQ(rec, nullptr) << std::hex << c.id;
    } else if (c.record >= 0x20000) {
        EXPECT_EQ(rec, &g_FuturesTable[c.record - 0x20000]) << std::hex << c.id;
    } else {
        EXPECT_EQ(rec, &g_StockTable[c.record]) << std::hex << c.id;
    }
}

// The part above the low 16 bits picks the table, the low part is the row: 0x10000 + 20 is the
// last stock and 0x20000 + 8 the last futures record. One row further gives null, as do ids with
// no table part, such as 0 and 0xFFFF, and 0x30000.
INSTANTIATE_TEST_SUITE_P(Cases, InstrumentFromIdTest, ::testing::Values(
    IdCase{-1, -1}, IdCase{0, -1}, IdCase{0xFFFF, -1},
    IdCase{0x10000, 0}, IdCase{0x10000 + 20, 20}, IdCase{0x10000 + 21, -1},
    IdCase{0x20000, 0x20000}, IdCase{0x20000 + 8, 0x20008}, IdCase{0x20000 + 9, -1},
    IdCase{0x30000, -1}));

struct ShortIdCase {
    int16_t id;
    int record;
};
using ShortIdTest = LookupTestP<ShortIdCase>;

TEST_P(ShortIdTest, ServerStockIds) {
    EXPECT_EQ(IndexOf(FindStockByShortId(GetParam().id)), GetParam().record) << GetParam().id;
}

// Ids from 10000 on belong to Shenzhen, with 10000 taken off: 10006 becomes entry 6, which names
// record 20. An id is accepted only if the record it leads to carries that same id, so the entry
// for 50 is turned down although it names a record. Unused entries and ids beyond either table
// give null.
INSTANTIATE_TEST_SUITE_P(Cases, ShortIdTest, ::testing::Values(
    ShortIdCase{1, 0}, ShortIdCase{10, 9}, ShortIdCase{102, 12}, ShortIdCase{150, 14},
    ShortIdCase{10001, 15}, ShortIdCase{10006, 20},
    ShortIdCase{50, -1},     // the entry names a record with another id
    ShortIdCase{199, -1},    // unused id
    ShortIdCase{200, -1},    // beyond the Shanghai table
    ShortIdCase{9999, -1},
    ShortIdCase{10000, -1},  // Shenzhen id 0 is unused
    ShortIdCase{10010, -1},  // beyond the Shenzhen table
    ShortIdCase{-1, -1}));

// ---- FindStockIndex ----

struct StockTextCase {
    const char* what;
    const char* text;
    // Besides one category this can select a whole market or, with 0, the whole table.
    BYTE market;
    // What the text is compared with. The value 3 is neither code nor name and is there to show
    // the order of the checks.
    int kind;
    int expected;
};
using FindStockIndexTest = LookupTestP<StockTextCase>;

TEST_P(FindStockIndexTest, ScansTheCategory) {
    const auto& c = GetParam();
    EXPECT_EQ(FindStockIndex(c.text, c.market, c.kind), c.expected) << c.what;
    // Both functions have to agree on each case; a null record shows as -1, the same as a missing
    // index.
    InstrumentRecord* rec = FindStockRecord(c.text, c.market, c.kind);
    EXPECT_EQ(IndexOf(rec), c.expected) << c.what;
}

// Empty or null text is handled before the kind is looked at: with kind 3 it still gives the
// category start 10, while "600036" with kind 3 gives -1. Names padded with blanks must match in
// full, so "浦发" does not find "浦发银行". A name that ends in a zero byte stops the comparison there,
// so "万科ABC" finds "万科A". Category 6 widens the search to the whole market, but not to the other
// one.
INSTANTIATE_TEST_SUITE_P(Cases, FindStockIndexTest, ::testing::Values(
    StockTextCase{"code", "600036", 0x11, FIND_BY_CODE, 11},
    StockTextCase{"code of another category", "600036", 0x10, FIND_BY_CODE, -1},
    StockTextCase{"short code is blank-padded", "600", 0x11, FIND_BY_CODE, -1},
    StockTextCase{"only 6 characters count", "600036XXXXXXXXXXXXXXXXXX", 0x11, FIND_BY_CODE, 11},
    StockTextCase{"name", "浦发银行", 0x11, FIND_BY_NAME, 10},
    StockTextCase{"name prefix is not enough", "浦发", 0x11, FIND_BY_NAME, -1},
    StockTextCase{"name ending early matches longer text", "万科ABC", 0x21, FIND_BY_NAME, 20},
    StockTextCase{"name ending early, same text", "万科A", 0x21, FIND_BY_NAME, 20},
    StockTextCase{"whole table, first wins", "000001", 0, FIND_BY_CODE, 0},
    StockTextCase{"same code in Shenzhen", "000001", 0x21, FIND_BY_CODE, 19},
    StockTextCase{"category 6: the whole market", "600519", 0x16, FIND_BY_CODE, 12},
    StockTextCase{"Shenzhen whole market", "399106", 0x26, FIND_BY_CODE, 18},
    StockTextCase{"Shenzhen whole market only", "600519", 0x26, FIND_BY_CODE, -1},
    StockTextCase{"empty category", "000001", 0x13, FIND_BY_CODE, -1},
    StockTextCase{"empty text gives the start", "", 0x11, FIND_BY_CODE, 10},
    StockTextCase{"null text gives the start", nullptr, 0x21, FIND_BY_NAME, 19},
    StockTextCase{"empty text before the kind", "", 0x11, 3, 10},
    StockTextCase{"other kinds", "600036", 0x11, 3, -1}));

TEST_F(LookupTest, FindStockIndexFastPathIgnoresMarket) {
    EXPECT_EQ(FindStockIndex("000001", 0x10, FIND_BY_CODE), 0);
    // Record 19 has code 000001 in Shenzhen, while the call asks for Shanghai. The current stock
    // wins on its code alone, so a caller that needs the right market has to check the record it
    // gets.
    g_pCurInstrument = &g_StockTable[19];
    EXPECT_EQ(FindStockIndex("000001", 0x10, FIND_BY_CODE), 19);
    g_pCurInstrument = &g_FuturesTable[0];  // not a stock: no fast path
    EXPECT_EQ(FindStockIndex("000001", 0x10, FIND_BY_CODE), 0);
}

// ---- markets and categories ----

struct MarketCase {
    BYTE market;
    // Where the run of records begins and how long it is; an empty category still has a start.
    int count, start;
    int divisor, decimals;
    // The first record of the market, even when the category asked for is another or empty.
    int indexRecord;
};
using MarketTest = LookupTestP<MarketCase>;

TEST_P(MarketTest, CategorySlots) {
    const auto& c = GetParam();
    // Prints the market byte in hex with each failure, as the many checks below do not name their
    // case.
    SCOPED_TRACE(testing::Message() << "market 0x" << std::hex << (int)c.market);
    EXPECT_EQ(GetMarketCategoryCount(c.market), c.count);
    EXPECT_EQ(GetMarketCategoryStart(c.market), c.start);
    EXPECT_EQ(GetStockPriceDivisor(c.market), c.divisor);
    EXPECT_EQ(GetStockPriceDecimalsByType(c.market), c.decimals);
    // The code is a dummy: the decimals have to come from the market byte alone.
    InstrumentKey key = MakeKey(c.market, "000000");
    EXPECT_EQ(GetStockPriceDecimals(&key), c.decimals);
    EXPECT_EQ(IndexOf(GetMarketIndexRecord(c.market)), c.indexRecord);
    // Any byte outside Shanghai gets the Shenzhen block, including 0x05 and 0x30, although their
    // count and start cover the whole table.
    EXPECT_EQ(GetMarketCategoryTable(c.market),
              (c.market & 0xF0) == 0x10 ? &g_ShMarketCategories : &g_SzMarketCategories);
}

// Start and count fit together: Shanghai has 10 + 4 + 1 = 15 records, so 0x13 and Shenzhen both
// start at 15, and 0x20 with 4 records puts 0x21 at 19. Category 6 and above, as in 0x16 and 0x2F,
// mean the whole market and take price scale from category 0.
INSTANTIATE_TEST_SUITE_P(Cases, MarketTest, ::testing::Values(
    MarketCase{0x10, 10, 0, 100, 2, 0},
    MarketCase{0x11, 4, 10, 100, 2, 0},
    MarketCase{0x12, 1, 14, 1000, 3, 0},
    MarketCase{0x13, 0, 15, 1000, 3, 0},
    MarketCase{0x16, 15, 0, 100, 2, 0},     // the whole market; category 0 slots
    MarketCase{0x20, 4, 15, 100, 2, 15},
    MarketCase{0x21, 2, 19, 100, 2, 15},
    MarketCase{0x23, 0, 21, 1000, 3, 15},
    MarketCase{0x2F, 6, 15, 100, 2, 15},
    MarketCase{0x05, 21, 0, 100, 2, 0},     // no market: the whole table
    MarketCase{0x30, 21, 0, 100, 2, 0}));

TEST_F(LookupTest, ZeroDivisorFromStationBecomesOne) {
    {
        CInstrumentTablesWriteLock lock;
        // Callers divide prices by this value, so a zero in the table must come back as 1.
        g_ShMarketCategories.slot[10 * 1 + MCI_DIVISOR] = 0;
    }
    EXPECT_EQ(GetStockPriceDivisor(0x11), 1);
}

struct MinuteCase {
    int minute, index;
};
using StockMinuteIndexTest = LookupTestP<MinuteCase>;

TEST_P(StockMinuteIndexTest, SessionsOf930To1500) {
    EXPECT_EQ(TimeToMinuteIndex(0x11, GetParam().minute), GetParam().index) << GetParam().minute;
}

// The index is the number of trading minutes passed. The morning ends at 690 - 570 = 120, and the
// break holds that value, so 690, 700 and 780 all give 120. Minute 781 gives 120 + 1 = 121. Times
// before the open give 0 and times after the close stay at 240.
INSTANTIATE_TEST_SUITE_P(Cases, StockMinuteIndexTest, ::testing::Values(
    MinuteCase{0, 0}, MinuteCase{570, 0}, MinuteCase{571, 1}, MinuteCase{690, 120}, MinuteCase{700, 120},
    MinuteCase{780, 120}, MinuteCase{781, 121}, MinuteCase{900, 240}, MinuteCase{901, 240},
    MinuteCase{-5, 0}));

TEST_F(LookupTest, MinuteIndexToTimeSkipsTheBreak) {
    EXPECT_EQ(MinuteIndexToTime(0x11, 0), 570);
    // Index 120 stands for both the morning close and the afternoon open, and the way back picks
    // 690. So 780 turned into an index and back gives 690. From 121 on the afternoon counts from
    // 780, hence 781.
    EXPECT_EQ(MinuteIndexToTime(0x11, 120), 690);
    EXPECT_EQ(MinuteIndexToTime(0x11, 121), 781);
    EXPECT_EQ(MinuteIndexToTime(0x11, 240), 900);
    // An index beyond the last minute is held at the close, not carried on past 15:00.
    EXPECT_EQ(MinuteIndexToTime(0x11, 300), 900);
    EXPECT_EQ(MinuteIndexToTime(0x1F, 1), 571);  // category 6 and above: category 0
}

// ---- price scale ----

TEST(GetPriceDivisor, PowersOfTenUpToFour) {
    // The last entry is for five decimals, which is out of range and gives 1, as -1 does. A caller
    // gets a usable divisor either way.
    const int expected[] = { 1, 10, 100, 1000, 10000, 1 };
    for (int d = 0; d <= 5; ++d) EXPECT_EQ(GetPriceDivisor(d), expected[d]) << d;
    EXPECT_EQ(GetPriceDivisor(-1), 1);
}

struct PriceFormatCase {
    const char* what;
    BYTE market;
    const char* code;
    int16_t cachedIndex;
    int divisor;
    int16_t decimals;
    // The type byte starts at 0xEE, so that value as expected result means the call must not write
    // it.
    int type;   // 0xEE: untouched
    int index;  // of GetPriceFormatAndIndex
};
using PriceFormatTest = LookupTestP<PriceFormatCase>;

TEST_P(PriceFormatTest, ByKeyCodeAndIndex) {
    const auto& c = GetParam();
    int16_t decimals = -9;
    BYTE type = 0xEE;
    CodeItem item = MakeItem(c.market, c.code, c.cachedIndex);
    EXPECT_EQ(GetPriceFormatByKey(&item, &decimals, &type), c.divisor) << c.what;
    EXPECT_EQ(decimals, c.decimals) << c.what;
    EXPECT_EQ(type, c.type) << c.what;

    // Both outputs are set back before each call. Otherwise a function that wrote nothing would
    // pass on the values left by the one before.
    decimals = -9;
    type = 0xEE;
    EXPECT_EQ(GetPriceFormatByCode(&item.key, &decimals, &type), c.divisor) << c.what;
    EXPECT_EQ(decimals, c.decimals) << c.what;
    EXPECT_EQ(type, c.type) << c.what;

    decimals = -9;
    type = 0xEE;
    int index = -9;
    // This variant gives the position as well. For an absent key it gives 0, which is also the
    // first record, so the index alone does not tell whether anything was found.
    EXPECT_EQ(GetPriceFormatAndIndex(&item.key, &decimals, &type, &index), c.divisor) << c.what;
    EXPECT_EQ(decimals, c.decimals) << c.what;
    EXPECT_EQ(type, c.type) << c.what;
    EXPECT_EQ(index, c.index) << c.what;
}

// Divisor and decimals have to match: 3 decimals go with 1000, 1 with 10 and 0 with 1. Stocks
// report type 0. The absent futures contract gets divisor 1 and 0 decimals, but its type stays
// unwritten, so callers should give that byte a value beforehand.
INSTANTIATE_TEST_SUITE_P(Cases, PriceFormatTest, ::testing::Values(
    PriceFormatCase{"B shares", 0x12, "900901", -1, 1000, 3, 0, 14},
    PriceFormatCase{"A shares", 0x11, "600519", -1, 100, 2, 0, 12},
    PriceFormatCase{"futures with one decimal", '5', "IF0406", 2, 10, 1, 0x06, 2},
    PriceFormatCase{"futures through a stale index", '5', "IF0406", 0, 10, 1, 0x06, 2},
    PriceFormatCase{"futures without decimals", '0', "rb0405", -1, 1, 0, 0x02, 0},
    PriceFormatCase{"absent futures", '5', "IF0409", -1, 1, 0, 0xEE, 0}));

TEST_F(LookupTest, PriceFormatByKeyTrustsAValidIndex) {
    // Index 0 holds another contract, so the key is searched and 2 is written back to the item.
    // The type pointer may be null.
    CodeItem item = MakeItem('5', "IF0406", 0);
    int16_t decimals = 0;
    GetPriceFormatByKey(&item, &decimals, nullptr);
    EXPECT_EQ(item.index, 2);  // repaired on the way
}

TEST_F(LookupTest, AbsentStockPriceFormatAndIndex) {
    InstrumentKey key = MakeKey(0x11, "600001");
    int16_t decimals = -9;
    BYTE type = 0xEE;
    int index = -9;
    // An absent stock does not fall back to the scale of its market: 0x11 has divisor 100 and 2
    // decimals, yet the result here is 1 and 0.
    EXPECT_EQ(GetPriceFormatAndIndex(&key, &decimals, &type, &index), 1);
    EXPECT_EQ(decimals, 0);
    EXPECT_EQ(type, 0xEE);
    EXPECT_EQ(index, 0);
}

TEST_F(LookupTest, PriceFormatByIndex) {
    int16_t decimals = -9;
    EXPECT_EQ(GetPriceFormatByIndex(2, &decimals), 10);
    EXPECT_EQ(decimals, 1);
    EXPECT_EQ(GetPriceFormatByIndex(0, &decimals), 1);
    EXPECT_EQ(decimals, 0);
    // The last good call left 0, which is also the value expected next, so it has to be changed
    // first to show that a bad index writes it.
    decimals = -9;
    EXPECT_EQ(GetPriceFormatByIndex(-1, &decimals), 1);
    EXPECT_EQ(decimals, 0);
    decimals = -9;
    EXPECT_EQ(GetPriceFormatByIndex(g_FuturesCount, &decimals), 1);
    EXPECT_EQ(decimals, 0);
}

// ---- names ----

struct NameCase {
    const char* what;
    bool futures;
    int index;
    const char* name;
    // Stocks and contracts of markets without exchange contracts have to leave that pointer null.
    bool contract;  // g_pCurContractRecord set to the record's contract
};
using DisplayNameTest = LookupTestP<NameCase>;

TEST_P(DisplayNameTest, NamesAsShown) {
    const auto& c = GetParam();
    // The pointer starts on some contract, so cases that expect null show that the call clears it
    // and does not just leave it alone.
    g_pCurContractRecord = &g_FuturesContracts[5];
    const InstrumentRecord* rec = c.futures ? &g_FuturesTable[c.index] : &g_StockTable[c.index];
    char* name = GetInstrumentDisplayName(rec);
    // The name is in one shared buffer, so the next call overwrites it. A caller that needs two
    // names has to copy the first.
    EXPECT_EQ(name, g_InstrumentNameBuf);
    EXPECT_STREQ(name, c.name) << c.what;
    // Contract and record share a position, which is why the same index serves both tables.
    EXPECT_EQ(g_pCurContractRecord, c.contract ? &g_FuturesContracts[c.index] : nullptr) << c.what;
}

// Padding is dropped from names, whether it is blanks or zeros. The star is added only when the
// contract allows TAS and also belongs to INE: records 4 and 5 each meet one of the two conditions
// and get none. Options show their instrument id in place of the name, and a 30-character id comes
// through uncut. The contract of the other market is shown by name and sets no current contract.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayNameTest, ::testing::Values(
    NameCase{"stock", false, 10, "浦发银行", false},
    NameCase{"stock name ending early", false, 20, "万科A", false},
    NameCase{"short stock name", false, 13, "测试", false},
    NameCase{"futures", true, 0, "螺纹2405", true},
    NameCase{"INE with TAS", true, 3, "原油2406*", true},
    NameCase{"INE without TAS", true, 4, "低硫2406", true},
    NameCase{"TAS outside INE", true, 5, "黄金2406", true},
    NameCase{"option by instrument id", true, 6, "m2405-C-3000", true},
    NameCase{"full 30-character id", true, 7, SAMPLE_LONG_ID, true},
    NameCase{"other market by name", true, 8, "恒指2403", false}));

TEST_F(LookupTest, DisplayNameOfNothingIsEmpty) {
    EXPECT_STREQ(GetInstrumentDisplayName(nullptr), "");
    EXPECT_EQ(g_pCurContractRecord, nullptr);
}

TEST_F(LookupTest, RebuildForgetsTheNamedContract) {
    GetInstrumentDisplayName(&g_FuturesTable[0]);
    // Must stop the test: if no contract had been set, the null check after the rebuild would pass
    // without proving anything.
    ASSERT_NE(g_pCurContractRecord, nullptr);
    InstallSampleFutures();
    EXPECT_EQ(g_pCurContractRecord, nullptr);
}

// The markets are the characters '0' to '5', not the numbers. Other bytes, stock markets among
// them, give an empty string and not null.
TEST(ExchangeShortName, ByMarketByte) {
    EXPECT_STREQ(ExchangeShortName('0'), "上期");
    EXPECT_STREQ(ExchangeShortName('1'), "大连");
    EXPECT_STREQ(ExchangeShortName('2'), "郑州");
    EXPECT_STREQ(ExchangeShortName('3'), "能源");
    EXPECT_STREQ(ExchangeShortName('4'), "广期");
    EXPECT_STREQ(ExchangeShortName('5'), "中金");
    EXPECT_STREQ(ExchangeShortName('6'), "");
    EXPECT_STREQ(ExchangeShortName(0x10), "");
}

// ---- pages ----

struct PageCase {
    const char* what;
    bool futures;
    int index;
    // Goes into the global period before the call, since the page function takes only the record.
    int period;
    int page;
};
using PageIdTest = LookupTestP<PageCase>;

TEST_P(PageIdTest, PageOfInstrument) {
    const auto& c = GetParam();
    g_AnalysisPeriod = c.period;
    EXPECT_EQ(GetPageIdForInstrument(c.futures ? &g_FuturesTable[c.index] : &g_StockTable[c.index]), c.page) << c.what;
}

// Futures depend on the period alone: 0 gives 0x8060, 1 gives 96, 2 and 9 give 0x8063, and -1
// gives 0xFFFF. The low byte is the plain page number, 0x60 = 96 and 0x63 = 99. Market indices
// have pages of their own instead. Other stocks go to 0x8060 for ticks and 99 for the K-line, the
// latter without the high bit, and with no period to 96 where futures give 0xFFFF.
INSTANTIATE_TEST_SUITE_P(Cases, PageIdTest, ::testing::Values(
    PageCase{"futures K-line", true, 0, 2, 0x8063},
    PageCase{"futures K-line, long period", true, 8, 9, 0x8063},
    PageCase{"futures tick", true, 0, 0, 0x8060},
    PageCase{"futures trend", true, 0, 1, 96},
    PageCase{"futures, no period", true, 0, -1, 0xFFFF},
    PageCase{"Shanghai index 0", false, 0, 2, 20},
    PageCase{"Shanghai index 1", false, 1, 0, 17},
    PageCase{"Shanghai index 2", false, 2, 0, 18},
    PageCase{"Shanghai index 3", false, 3, 0, 17},
    PageCase{"Shanghai index 8", false, 8, 0, 16},
    PageCase{"Shanghai index 9", false, 9, 0, 17},
    PageCase{"Shenzhen index 0", false, 15, 0, 33},
    PageCase{"Shenzhen index 1", false, 16, 0, 30},
    PageCase{"Shenzhen index 2", false, 17, 0, 31},
    PageCase{"Shenzhen index 3", false, 18, 0, 29},
    PageCase{"stock tick", false, 10, 0, 0x8060},
    PageCase{"stock trend", false, 10, 1, 96},
    PageCase{"stock, no period", false, 10, -1, 96},
    PageCase{"stock K-line", false, 20, 2, 99}));

TEST_F(LookupTest, PageOfRecordCopyUsesItsKey) {
    // The copy is not in the table, so its place among the indices has to be found from the key.
    // With the address alone it would not be known as index 8.
    InstrumentRecord copy = g_StockTable[8];
    EXPECT_EQ(GetPageIdForInstrument(&copy), 16);
    EXPECT_EQ(GetPageIdForInstrument(nullptr), 0);
}

TEST_F(LookupTest, PageOfStockCode) {
    // A K-line period, so that an ordinary stock gives 99 while the indices keep their own pages.
    g_AnalysisPeriod = 2;
    EXPECT_EQ(GetPageIdForStockCode("000009"), 16);
    EXPECT_EQ(GetPageIdForStockCode("000001"), 20);  // the whole table: Shanghai first
    EXPECT_EQ(GetPageIdForStockCode("399001"), 33);
    EXPECT_EQ(GetPageIdForStockCode("600000"), 99);
    // An unknown code gives page 0, the same as a null record.
    EXPECT_EQ(GetPageIdForStockCode("999999"), 0);
}

// The record is a stock position, or -1 where the page has no index.
struct IndexPageCase {
    int page;
    int record;
};
using IndexRecordForPageTest = LookupTestP<IndexPageCase>;

TEST_P(IndexRecordForPageTest, IndexOfPage) {
    EXPECT_EQ(IndexOf(GetIndexRecordForPage(GetParam().page)), GetParam().record) << GetParam().page;
}

// This is not simply the reverse of the page lookup: page 16 leads to record 9 here, while record
// 8 is the one whose page is 16. Pages 29, 30 and 31 do go both ways. Several pages share a
// record, such as 19, 23 and 47 for the first Shanghai index, and 24, 28 and 37 lie outside the
// ranges and give null.
INSTANTIATE_TEST_SUITE_P(Cases, IndexRecordForPageTest, ::testing::Values(
    IndexPageCase{16, 9}, IndexPageCase{17, 1}, IndexPageCase{18, 2}, IndexPageCase{19, 0}, IndexPageCase{23, 0},
    IndexPageCase{47, 0}, IndexPageCase{29, 18}, IndexPageCase{30, 16}, IndexPageCase{31, 17},
    IndexPageCase{32, 15}, IndexPageCase{36, 15}, IndexPageCase{15, -1}, IndexPageCase{24, -1},
    IndexPageCase{28, -1}, IndexPageCase{37, -1}, IndexPageCase{0, -1}));

TEST_F(LookupTest, IndexPagesFallBackWithoutTheirName) {
    {
        CInstrumentTablesWriteLock lock;
        // The names move but the positions stay, so the result 8 can only come from a search by
        // name.
        SetField(g_StockTable[9].name, 8, "上证50");
        SetField(g_StockTable[8].name, 8, "上证180");
    }
    EXPECT_EQ(IndexOf(GetIndexRecordForPage(16)), 8);  // found by name
    {
        CInstrumentTablesWriteLock lock;
        // With the last matching name gone, each page uses its fallback: page 16 goes to position
        // 9, whatever that record is now called, and page 29 to record 0, which is a Shanghai
        // record although the page is a Shenzhen one.
        SetField(g_StockTable[8].name, 8, "上证380");
        SetField(g_StockTable[18].name, 8, "深证100");
    }
    EXPECT_EQ(IndexOf(GetIndexRecordForPage(16)), 9);  // position 9
    EXPECT_EQ(IndexOf(GetIndexRecordForPage(29)), 0);  // the first record of the table
}

TEST_F(LookupTest, IndexPagePositionOutsideCategory) {
    {
        CInstrumentTablesWriteLock lock;
        // Leaves Shenzhen category 0 with records 15 and 16. Page 30 wants position 1 and still
        // gets 16; page 31 wants position 2, now outside, and gets null although record 17 still
        // exists.
        g_SzMarketCategories.slot[MCI_COUNT] = 2;
    }
    EXPECT_EQ(IndexOf(GetIndexRecordForPage(30)), 16);
    EXPECT_EQ(GetIndexRecordForPage(31), nullptr);
}

// ---- instrument ids ----

struct IdKeyCase {
    const char* what;
    BYTE market;
    const char* id;
    const char* code;  // starting from "XXXXXX"
};
// Needs no tables: the key is made from the text and the market byte alone, so the plain gtest
// base is enough.
class InstrumentIdToKeyTest : public ::testing::TestWithParam<IdKeyCase> {};

TEST_P(InstrumentIdToKeyTest, BuildsCode) {
    const auto& c = GetParam();
    // The X characters show which bytes were written and which were left as they were.
    InstrumentKey key = MakeKey(c.market, "XXXXXX");
    InstrumentIdToKey(&key, c.id);
    EXPECT_EQ(Code(key), std::string(c.code)) << c.what;
    EXPECT_EQ(key.market, c.market);
}

// An ordinary id keeps its letters, is filled with zeros and ends in its last three digits:
// "rb2405" gives "rb" + "0" + "405", and "c2409" gives "c" + "00" + "409". A legacy row replaces
// the first three characters, so "cu2405" gives "117" + "405", but only in its own market. A
// single letter also matches a row that begins with it. With too few digits the month part is not
// written, and ids with no letters, three letters or no digit leave the key alone.
INSTANTIATE_TEST_SUITE_P(Cases, InstrumentIdToKeyTest, ::testing::Values(
    IdKeyCase{"two letters", '0', "rb2405", "rb0405"},
    IdKeyCase{"CFFEX", '5', "IF2406", "IF0406"},
    IdKeyCase{"legacy cu", '0', "cu2405", "117405"},
    IdKeyCase{"legacy zn", '0', "zn2405", "ZN0405"},
    IdKeyCase{"legacy one letter", '1', "a2409", "322409"},
    IdKeyCase{"legacy m", '1', "m2409", "282409"},
    IdKeyCase{"legacy CF, three digits", '2', "CF409", "771409"},
    IdKeyCase{"legacy rows are per market", '1', "cu2405", "cu0405"},
    IdKeyCase{"one letter matches a row's first letter", '0', "c2405", "117405"},
    IdKeyCase{"one letter, no row", '1', "c2409", "c00409"},
    IdKeyCase{"CZCE", '2', "SR501", "SR0501"},
    IdKeyCase{"three letters", '1', "abc123", "XXXXXX"},
    IdKeyCase{"no letters", '0', "2405", "XXXXXX"},
    IdKeyCase{"no digit", '0', "rb", "XXXXXX"},
    IdKeyCase{"short id keeps the month part", '1', "a1", "322XXX"},
    IdKeyCase{"no market byte", 0, "rb2405", "XXXXXX"}));

TEST(InstrumentIdToKey, NullIdLeavesKey) {
    InstrumentKey key = MakeKey('0', "XXXXXX");
    InstrumentIdToKey(&key, nullptr);
    EXPECT_EQ(Code(key), "XXXXXX");
}

struct ContractIdCase {
    const char* what;
    const char* id;
    bool tas;       // through FindContractByTasId
    int record;     // -1 none
    // Checked only for the TAS lookup, the other one has no flag.
    int flag;
};
using ContractIdTest = LookupTestP<ContractIdCase>;

TEST_P(ContractIdTest, FindsContract) {
    const auto& c = GetParam();
    // Odd starting values make it visible when a failed lookup touches the item.
    CodeItem out = MakeItem('9', "unset!", 77, 0x33);
    BYTE flag = 0x55;
    InstrumentRecord* rec = c.tas ? FindContractByTasId(&out, c.id, &flag) : FindContractByInstrumentId(&out, c.id);
    EXPECT_EQ(IndexOf(rec), c.record) << c.what;
    if (c.tas) {
        // Checked whether or not a contract was found, because the flag is written in both cases;
        // the 0x55 must be gone.
        EXPECT_EQ(flag, c.flag) << c.what;
    }
    if (rec) {
        // On success the item is filled completely, key, index and selector, so it can be used
        // without another search.
        EXPECT_EQ(memcmp(&out.key, &rec->key, sizeof out.key), 0);
        EXPECT_EQ((int)out.index, c.record);
        EXPECT_EQ(out.selector, CODE_EXACT);
    } else {
        EXPECT_EQ(Code(out.key), "unset!") << c.what;
        EXPECT_EQ((int)out.index, 77);
        EXPECT_EQ(out.selector, 0x33);
    }
}

// Ids must match in length and case: "rb240", "rb24055" and "RB2405" find nothing. With
// "rb2405TAS" the suffix is taken off, the flag becomes 4 and "rb2405" gives record 0. The flag
// reports the suffix, not success: "rb2406TAS" gives 4 with no record. A plain id goes through the
// TAS lookup with flag 0.
INSTANTIATE_TEST_SUITE_P(Cases, ContractIdTest, ::testing::Values(
    ContractIdCase{"id", "rb2405", false, 0, 0},
    ContractIdCase{"second id", "rb2410", false, 1, 0},
    ContractIdCase{"last", "HSI2403", false, 8, 0},
    ContractIdCase{"shorter", "rb240", false, -1, 0},
    ContractIdCase{"longer", "rb24055", false, -1, 0},
    ContractIdCase{"case matters", "RB2405", false, -1, 0},
    ContractIdCase{"option", "m2405-C-3000", false, 6, 0},
    ContractIdCase{"30 characters", SAMPLE_LONG_ID, false, 7, 0},
    ContractIdCase{"31 characters", "SP a2409&a2501 ABCDEFGHIJKLMNOP", false, -1, 0},
    ContractIdCase{"empty", "", false, -1, 0},
    ContractIdCase{"TAS", "rb2405TAS", true, 0, 4},
    ContractIdCase{"TAS of CFFEX", "IF2406TAS", true, 2, 4},
    ContractIdCase{"TAS of an absent contract", "rb2406TAS", true, -1, 4},
    ContractIdCase{"TAS of a longer id", "m2405-TAS", true, -1, 4},
    ContractIdCase{"plain id through TAS", "rb2405", true, 0, 0},
    ContractIdCase{"not TAS", "rb2405TAX", true, -1, 0},
    ContractIdCase{"8 characters", "rb2405TA", true, -1, 0}));

TEST_F(LookupTest, ExchangeInstrumentIdTrimmed) {
    char out[32];
    // The filler leaves no zero byte in the buffer, so the string checks hold only if the function
    // writes the terminator itself, also after a 30-character id that fills its field.
    memset(out, 'x', sizeof out);
    EXPECT_EQ(GetExchangeInstrumentId(nullptr, 6, out), 1);
    EXPECT_STREQ(out, "m2405-C-3000");
    EXPECT_EQ(GetExchangeInstrumentId(nullptr, 7, out), 1);
    EXPECT_STREQ(out, SAMPLE_LONG_ID);
    {
        CInstrumentTablesWriteLock lock;
        // Blanks at the end of the stored id are cut on the way out; the field itself keeps them.
        SetField(g_FuturesContracts[0].instrumentId, 30, "rb2405   ", '\0');
    }
    EXPECT_EQ(GetExchangeInstrumentId(nullptr, 0, out), 1);
    EXPECT_STREQ(out, "rb2405");
    // Indices on either side of the table, -1 and 9, also return 1. Only the empty text tells that
    // there is no contract.
    EXPECT_EQ(GetExchangeInstrumentId(nullptr, -1, out), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(GetExchangeInstrumentId(nullptr, 9, out), 1);
    EXPECT_STREQ(out, "");
}

// ---- before the initial data ----

TEST(MissingTables, EveryLookupGivesItsNotFoundValue) {
    // This test has no fixture, so it frees the tables itself and does not depend on what ran
    // before.
    FreeInstrumentTables();
    CodeItem stock = MakeItem(0x11, "600036", 3);
    CodeItem futures = MakeItem('0', "rb0405", 0, 1);
    // A non-null value that must not be followed; it only proves that the search sets the pointer
    // to null when it fails.
    InstrumentRecord* rec = (InstrumentRecord*)0x1;
    int index = 5;
    int16_t decimals = -9;
    BYTE type = 0xEE, flag = 0x55;
    char out[32] = "x";

    EXPECT_EQ(FindInstrument(&stock, true), nullptr);
    // Without a table the cached index stays, so the item can still be used once the data are
    // there.
    EXPECT_EQ(stock.index, 3);
    EXPECT_EQ(SearchInstrumentKey(&futures.key, &rec), -1);
    EXPECT_EQ(rec, nullptr);
    EXPECT_EQ(LookupInstrument(&stock.key, &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(GetInstrumentIndex(&stock.key), -1);
    EXPECT_EQ(IsInstrumentKeyStale(&futures), 1);
    EXPECT_EQ(GetInstrumentRefPrice(&futures), 0);
    EXPECT_EQ(InstrumentFromId(0x10000), nullptr);
    EXPECT_EQ(InstrumentFromId(0x20000), nullptr);
    EXPECT_EQ(FindStockByShortId(1), nullptr);
    EXPECT_EQ(FindStockIndex("600036", 0x11, FIND_BY_CODE), -1);
    // Empty text normally gives the category start. With no table there is no start, so the result
    // is -1.
    EXPECT_EQ(FindStockIndex("", 0x11, FIND_BY_CODE), -1);
    EXPECT_EQ(FindStockRecord("600036", 0x11, FIND_BY_CODE), nullptr);
    EXPECT_EQ(FindFuturesVariety(&futures.key), nullptr);
    EXPECT_EQ(ResolveContinuousContract(&futures), 0);
    EXPECT_EQ(FindContractByInstrumentId(&futures, "rb2405"), nullptr);
    EXPECT_EQ(FindContractByTasId(&futures, "rb2405TAS", &flag), nullptr);
    EXPECT_EQ(GetExchangeInstrumentId(nullptr, 0, out), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(GetMarketCategoryTable(0x10), nullptr);
    EXPECT_EQ(GetMarketCategoryCount(0x10), 0);
    EXPECT_EQ(GetMarketCategoryCount(0x05), 0);
    EXPECT_EQ(GetMarketCategoryStart(0x21), 0);
    EXPECT_EQ(GetMarketIndexRecord(0x10), nullptr);
    // Divisor and decimals no longer fit together here: the divisor falls back to 1, while the
    // decimals follow from the market byte and are still 3 for 0x12.
    EXPECT_EQ(GetStockPriceDivisor(0x11), 1);
    EXPECT_EQ(GetStockPriceDecimalsByType(0x12), 3);
    // Without sessions both conversions give 0, which is also a real minute index, so the result
    // does not show that the data are missing.
    EXPECT_EQ(TimeToMinuteIndex(0x11, 600), 0);
    EXPECT_EQ(MinuteIndexToTime(0x11, 30), 0);
    EXPECT_EQ(GetPriceFormatByKey(&futures, &decimals, &type), 1);
    EXPECT_EQ(decimals, 0);
    EXPECT_EQ(type, 0xEE);
    EXPECT_EQ(GetPriceFormatByIndex(0, &decimals), 1);
    EXPECT_EQ(GetPriceFormatAndIndex(&futures.key, &decimals, &type, &index), 1);
    // The index was -1 from the lookup above, so the 0 is written by this call. Price functions
    // report a missing record as 0, the key lookups as -1.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(GetPageIdForStockCode("600036"), 0);
    EXPECT_EQ(GetIndexRecordForPage(17), nullptr);
    // The page that otherwise falls back to the first record has none to fall back to, so it gives
    // null too.
    EXPECT_EQ(GetIndexRecordForPage(29), nullptr);
}

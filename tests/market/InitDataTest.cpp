/*
 * Feeds stock and futures initialisation replies through the init-data code and checks the tables,
 * lookup rows, host flags, posted commands and cache files that come out. A builder makes a sample
 * reply, a test changes its fields before Build or patches bytes after it, and Process hands the
 * bytes over, giving 1 for a reply taken in, 0 for one ignored and -1 for one rejected. Results
 * land in global tables, so a test that replays a cache calls FreeInstrumentTables first and uses
 * a fresh host. Numbers planted in quote words show whether a second reply kept, refreshed or
 * rebuilt the tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/File.h"
#include "tests/market/InitDataFixture.h"

namespace {

// Gives the name without its trailing padding, so that tests can compare it with plain literals.
// The result is a string of its own and does not depend on the local buffer.
std::string Name(const InstrumentRecord& r) {
    char buf[16];
    return TrimRightCopy(buf, r.name, sizeof r.name);
}

// The full id as the lookup function assembles it. The longest ids in these tests have 30
// characters, 24 from the main field and 6 continued, which fit the 40-byte buffer with their
// terminator.
std::string Id(int futuresIndex) {
    char buf[40];
    GetExchangeInstrumentId(nullptr, (int16_t)futuresIndex, buf);
    return buf;
}

// Turns the record found for an id into its position in g_FuturesTable by pointer subtraction, or
// -1 when there is none. Several tests use the result as a subscript at once, so the ids they pass
// have to exist.
int FuturesIndexOf(const char* id) {
    CodeItem item {};
    InstrumentRecord* r = FindContractByInstrumentId(&item, id);
    return r ? (int)(r - g_FuturesTable) : -1;
}

// Copies a run of the display order into a vector for comparison. A null pointer gives an empty
// vector whatever the count, so an absent section equals an empty expectation.
std::vector<int> Section(const int16_t* p, int n) { return p ? std::vector<int>(p, p + n) : std::vector<int> {}; }

// ---------------------------------------------------------------------------------------------
// Stocks

TEST_F(InitDataTest, StockReplyBuildsTablesIdsAndRows) {
    // The sample holds three Shanghai stocks followed by three Shenzhen ones in a single table,
    // which is why the Shenzhen quotes start at offset 3.
    ASSERT_EQ(Process(SampleStockReply().Build()), 1);
    ASSERT_EQ(g_StockCount, 6);
    EXPECT_EQ(g_ShStockCount, 3);
    EXPECT_EQ(g_SzStockCount, 3);
    EXPECT_EQ(g_SzStockQuotes, g_StockQuotes + 3);
    // With three Shanghai stocks in front, a first index of 1 within Shenzhen becomes 3 + 1 = 4 in
    // the common table.
    EXPECT_EQ(g_SzMarketCategories.slot[10 + MCI_FIRST], 4);  // Shenzhen first indexes made absolute
    // A key is the market byte followed by the six code characters without a terminator. This one
    // belongs to the last record, so the search has to reach the end of the table.
    InstrumentKey key { 0x21, { '0', '0', '0', '8', '5', '8' } };
    int index = SearchInstrumentKey(&key, nullptr);
    ASSERT_EQ(index, 5);
    EXPECT_EQ(Name(g_StockTable[5]), "五粮液");
    // Short ids count from 1 in each market, with Shenzhen's raised by 10000: 3 is table index 2,
    // and 10003 is the third Shenzhen stock, index 3 + 3 - 1 = 5.
    EXPECT_EQ(FindStockByShortId(3), &g_StockTable[2]);
    EXPECT_EQ(FindStockByShortId(10003), &g_StockTable[5]);
    EXPECT_EQ(g_StockIdFloatCount, 200);
    EXPECT_FLOAT_EQ(g_StockIdFloats[0].value[1], 2.0f);
    ASSERT_NE(g_StockIdInfo[1], nullptr);
    // The sample's quarter for this entry is (100 + 5) % 4 = 1.
    EXPECT_EQ(g_StockIdInfo[1][5].reportQuarter, (100 + 5) % 4);

    ASSERT_EQ(host.rows.size(), 6u);
    // A row's key is LOOKUP_STOCK_ROWS plus the table index, so a row can be found again whatever
    // its position in the list. Its texts are code, pinyin and name.
    const LookupRow* row = host.Row(LOOKUP_STOCK_ROWS + 2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::string(row->texts[0]), "600519");
    EXPECT_EQ(std::string(row->texts[1]), "GZMT");
    EXPECT_EQ(std::string(row->texts[2]), "贵州茅台");
    EXPECT_EQ(host.m_nStockInitStamp, 1700000000u);
    EXPECT_EQ(host.m_bStockInitPending, 0);
    EXPECT_EQ(host.carePaneRefreshes, std::vector<bool> { true });
    EXPECT_TRUE(host.commands.empty());  // the first stock data are no re-initialisation
}

TEST_F(InitDataTest, SameStockReplyTwiceKeepsTablesAndQuotes) {
    // A reply equal to the installed data must leave the tables alone, even with m_bForceFullInit
    // set. It still counts as a re-initialisation: the command is posted, the stamp moves on and
    // both flags are cleared.
    ASSERT_EQ(Process(SampleStockReply().Build()), 1);
    InstrumentRecord* table = g_StockTable;
    // This value comes from no reply, so finding it afterwards proves that the quotes were neither
    // zeroed nor allocated anew.
    g_StockQuotes[1].word[8] = 1133;
    host.m_bForceFullInit = 1;
    host.m_bStationNotice = 1;
    StockReplyBuilder again = SampleStockReply();
    again.stamp = 1700000500;
    ASSERT_EQ(Process(again.Build()), 1);
    // Comparing the pointer shows that the table was not replaced by an equal copy, which would
    // leave pointers held elsewhere dangling.
    EXPECT_EQ(g_StockTable, table);
    EXPECT_EQ(g_StockQuotes[1].word[8], 1133);
    EXPECT_EQ(host.rows.size(), 6u);
    EXPECT_EQ(host.commands, std::vector<UINT> { 2 });
    EXPECT_EQ(host.m_nStockInitStamp, 1700000500u);
    EXPECT_EQ(host.m_bForceFullInit, 0);
    EXPECT_EQ(host.m_bStationNotice, 0);
    EXPECT_EQ(host.carePaneRefreshes.size(), 2u);
}

TEST_F(InitDataTest, ChangedReferencePriceRebuildsStocks) {
    // For stocks a single changed reference price rebuilds the whole table and its quotes. Futures
    // differ: there the contract concerned is refreshed in place.
    ASSERT_EQ(Process(SampleStockReply().Build()), 1);
    g_StockQuotes[1].word[8] = 1133;
    StockReplyBuilder changed = SampleStockReply();
    changed.stocks[1].refPrice = 1125;
    ASSERT_EQ(Process(changed.Build()), 1);
    EXPECT_EQ(g_StockTable[1].refPrice, 1125);
    EXPECT_EQ(g_StockQuotes[1].word[8], 0);  // new, zeroed quotes
    EXPECT_EQ(host.CountRows(LOOKUP_STOCK_ROWS, LOOKUP_FUTURES_ROWS), 6);  // replaced, not doubled
}

TEST_F(InitDataTest, ChangedNameIsAppliedInPlace) {
    // Names and pinyin are no reason to rebuild: the record and its lookup row are rewritten where
    // they stand, and the quote of the renamed stock survives.
    ASSERT_EQ(Process(SampleStockReply().Build()), 1);
    InstrumentRecord* table = g_StockTable;
    g_StockQuotes[4].word[8] = 1160;
    StockReplyBuilder renamed = SampleStockReply();
    renamed.stocks[4].name = "平安银";
    renamed.stocks[4].pinyin = "PAY";
    ASSERT_EQ(Process(renamed.Build()), 1);
    EXPECT_EQ(g_StockTable, table);
    EXPECT_EQ(Name(g_StockTable[4]), "平安银");
    EXPECT_EQ(g_StockQuotes[4].word[8], 1160);
    // One rewrite for one renamed stock; the other five rows are not touched.
    EXPECT_EQ(host.rewrites, 1);
    EXPECT_EQ(std::string(host.Row(LOOKUP_STOCK_ROWS + 4)->texts[1]), "PAY");
}

TEST_F(InitDataTest, NewerVersionStampsPostTheirCommands) {
    // Both known stamps are 5. The reply brings 6 and 5, so the first is newer and posts command
    // 250, while the equal second one posts nothing.
    host.m_nKnownVersionStamp1 = 5;
    host.m_nKnownVersionStamp2 = 5;
    StockReplyBuilder s = SampleStockReply();
    s.version1 = 6;
    s.version2 = 5;
    ASSERT_EQ(Process(s.Build()), 1);
    EXPECT_EQ(host.commands, std::vector<UINT> { 250 });
    EXPECT_EQ(host.m_nVersionStamp1, 6);
}

TEST_F(InitDataTest, StockCacheIsWrittenByLiveRepliesOnlyAndReplaysTheSameTables) {
    // The cache file holds the live reply byte for byte, so replaying it runs the same parsing as
    // the reply itself did.
    std::vector<BYTE> live = SampleStockReply().Build();
    ASSERT_EQ(Process(live), 1);
    EXPECT_EQ(File(STOCK_INIT_CACHE), std::string(live.begin(), live.end()));
    std::vector<InstrumentRecord> built(g_StockTable, g_StockTable + g_StockCount);

    // Without freeing the tables the load would meet equal data and keep them, and the comparison
    // below would prove nothing about building from the file.
    FreeInstrumentTables();
    CTestInitHost fresh;
    ASSERT_EQ(LoadCachedInitData(fresh, STOCK_INIT_CACHE), 0);
    ASSERT_EQ(g_StockCount, (int)built.size());
    // Whole records are compared as bytes, so every byte of a record has to come out the same from
    // the same reply, those no field check would look at included.
    EXPECT_EQ(memcmp(g_StockTable, built.data(), built.size() * sizeof built[0]), 0);
    EXPECT_EQ(fresh.rows.size(), 6u);
    EXPECT_EQ(File(STOCK_INIT_CACHE), std::string(live.begin(), live.end()));  // a replay is not written back

    // A reply marked 0xFFFF in its replay field builds tables like a live one but must not reach
    // the file. Its stamp of 1 differs from the sample's, so a write would show as changed
    // contents.
    StockReplyBuilder replayed = SampleStockReply();
    replayed.replay = 0xFFFF;
    replayed.stamp = 1;
    ASSERT_EQ(Process(replayed.Build()), 1);
    EXPECT_EQ(File(STOCK_INIT_CACHE), std::string(live.begin(), live.end()));
}

// The cache is written on the writer thread: a replay right after a live reply reads that
// reply's bytes, not the file before them.
TEST_F(InitDataTest, CacheReplayedRightAfterALiveReplyHoldsItsBytes) {
    ASSERT_EQ(Process(SampleStockReply().Build()), 1);
    // Valid bytes of the first reply are in the file before the second is processed. A load that
    // did not wait for the second write would succeed with the older version stamp, which the last
    // check would catch.
    ASSERT_FALSE(File(STOCK_INIT_CACHE).empty());
    StockReplyBuilder newer = SampleStockReply();
    newer.version1 = 9;
    ASSERT_EQ(Process(newer.Build()), 1);
    FreeInstrumentTables();
    CTestInitHost fresh;
    ASSERT_EQ(LoadCachedInitData(fresh, STOCK_INIT_CACHE), 0);
    EXPECT_EQ(fresh.m_nVersionStamp1, 9);
}

TEST_F(InitDataTest, MissingOrCorruptCacheReportsMissing) {
    // No file has been written yet, so this is the plain case of an absent cache.
    EXPECT_EQ(LoadCachedInitData(host, STOCK_INIT_CACHE), -1);
    // One byte short is enough for the whole file to be refused. The tables then stay unbuilt and
    // the stock data stay pending, so that a live reply can still supply them.
    std::vector<BYTE> cut = SampleStockReply().Build();
    cut.resize(cut.size() - 1);
    TempDir::Write(dir / STOCK_INIT_CACHE, std::string(cut.begin(), cut.end()));
    EXPECT_EQ(LoadCachedInitData(host, STOCK_INIT_CACHE), -1);
    EXPECT_EQ(g_StockTable, nullptr);
    EXPECT_EQ(host.m_bStockInitPending, 1);
}

// ---------------------------------------------------------------------------------------------
// Replies that do not hold what they declare leave everything as it was.

struct BadReplyCase {
    // Becomes part of the test's name through the generator at the end of the list, so it has to
    // be unique and made of letters and digits.
    const char* name;
    // A function rather than the bytes themselves, so that a reply is built when its test runs and
    // not when the tests are registered.
    std::vector<BYTE> (*make)();
};

// The declared counts stay as they were while the last 10 bytes are gone.
std::vector<BYTE> TruncatedStock() {
    auto v = SampleStockReply().Build();
    v.resize(v.size() - 10);
    return v;
}
std::vector<BYTE> StockHeaderOnly() {
    auto v = SampleStockReply().Build();
    v.resize(200);
    return v;
}
// 30000 is still a valid positive int16_t, so nothing but a comparison with the reply's length can
// refuse it.
std::vector<BYTE> StockIdsBeyondLength() {
    auto v = SampleStockReply().Build();
    PatchAt<int16_t>(v, STOCK_INIT_SZ_IDS, 30000);
    return v;
}
// A negative count would pass a check that looks for too large values alone, since it makes the
// needed length smaller.
std::vector<BYTE> StockNegativeIds() {
    auto v = SampleStockReply().Build();
    PatchAt<int16_t>(v, STOCK_INIT_SH_IDS, -5);
    return v;
}
std::vector<BYTE> StockCountBeyondLength() {
    auto v = SampleStockReply().Build();
    // The block is made of two-byte words, so slot 53 begins at byte 106 of it.
    PatchAt<WORD>(v, STOCK_INIT_SZ_BLOCK + 2 * 53, 20000);  // Shenzhen category 5 count
    return v;
}
// Puts 9 into a count slot of the Shanghai block although the sample has three Shanghai stocks.
// The reply keeps its full length, so a length check alone would not notice.
std::vector<BYTE> StockCategoryOutsideMarket() {
    auto v = SampleStockReply().Build();
    PatchAt<WORD>(v, STOCK_INIT_SH_BLOCK + 2 * (10 + MCI_COUNT), 9);
    return v;
}
std::vector<BYTE> TruncatedFutures() {
    auto v = SampleFuturesReply().Build();
    v.resize(v.size() - 3);
    return v;
}
// At 49 bytes a contract, 2000 contracts would need 98000 bytes, and the sample has nine.
std::vector<BYTE> FuturesCountBeyondLength() {
    auto v = SampleFuturesReply().Build();
    PatchAt<int16_t>(v, FUTURES_INIT_COUNT, 2000);
    return v;
}
std::vector<BYTE> FuturesNegativeCount() {
    auto v = SampleFuturesReply().Build();
    PatchAt<int16_t>(v, FUTURES_INIT_COUNT, -1);
    return v;
}
// At 18 bytes a market record, 700 of them would need 12600 bytes, and the sample has six.
std::vector<BYTE> FuturesMarketsBeyondLength() {
    auto v = SampleFuturesReply().Build();
    PatchAt<int16_t>(v, FUTURES_INIT_MARKETS, 700);
    return v;
}
// At 10 bytes a variety, 32000 of them would need 320000 bytes.
std::vector<BYTE> FuturesVarietiesBeyondLength() {
    auto v = SampleFuturesReply().Build();
    PatchAt<int16_t>(v, FUTURES_INIT_VARIETIES, 32000);
    return v;
}
std::vector<BYTE> FuturesProductsBeyondLength() {
    FuturesReplyBuilder f = SampleFuturesReply();
    auto v = f.Build();
    // The product header has no fixed place: it follows the contracts, markets and varieties, at
    // 49, 18 and 10 bytes each. With nine contracts and six markets that is 441 + 108 = 549 bytes
    // and 10 for each variety after the start of the records.
    size_t header = FUTURES_INIT_RECORDS + 49 * f.contracts.size() + 18 * f.markets.size() + 10 * f.varieties.size();
    PatchAt<int16_t>(v, header, 500);
    return v;
}
std::vector<BYTE> FuturesFirstTableLargerThanAll() {
    FuturesReplyBuilder f = SampleFuturesReply();
    auto v = f.Build();
    size_t header = FUTURES_INIT_RECORDS + 49 * f.contracts.size() + 18 * f.markets.size() + 10 * f.varieties.size();
    // The second word of the header is the size of the first product table. The sample has nine
    // products in both tables together, so a first table of 10 would leave the second with a size
    // of -1.
    PatchAt<int16_t>(v, header + 2, 10);
    return v;
}
// With both product lists empty nothing follows the header, so dropping 4 bytes cuts into the
// header itself and not into a product row.
std::vector<BYTE> FuturesCutProductHeader() {
    FuturesReplyBuilder f = SampleFuturesReply();
    f.products1.clear();
    f.products2.clear();
    auto v = f.Build();
    v.resize(v.size() - 4);
    return v;
}
// One row is sent and three are declared, so reading the second would already run past the end.
std::vector<BYTE> UpdateCountBeyondLength() {
    FuturesReplyBuilder f = SampleFuturesReply();
    auto v = f.Update({ { 0, f.contracts[0] } }, 99);
    PatchAt<int16_t>(v, FUTURES_INIT_COUNT, 3);
    return v;
}
// The leading type bytes matter: a reply of an unrelated type gives 0, while this one has to be
// recognised and then rejected with -1 for its length.
std::vector<BYTE> ShortUpdate() { return { 0x06, 0x81, 0, 0, 0, 0 }; }

// Joins the fixture to the list of bad replies, so each of them starts from the same installed
// sample data.
class BadReplyTest : public InitDataTest, public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(BadReplyTest, IsRejectedWithALogLineAndChangesNothing) {
    // Good data come first, so that a bad reply has tables, quotes, rows and cache files it could
    // damage.
    ASSERT_EQ(Process(SampleStockReply().Build()), 1);
    ASSERT_EQ(Process(SampleFuturesReply().Build()), 1);
    std::string stockCache = File(STOCK_INIT_CACHE), futuresCache = File(FUTURES_INIT_CACHE);
    InstrumentRecord* stocks = g_StockTable;
    InstrumentRecord* futures = g_FuturesTable;
    std::vector<InstrumentRecord> futuresBefore(g_FuturesTable, g_FuturesTable + g_FuturesCount);
    // A marker outside the reply data: it would vanish if the quotes were rebuilt from the same
    // sample.
    g_FuturesQuotes[0].word[8] = 3125;
    size_t rows = host.rows.size();
    uint32_t stamp = host.m_nFuturesInitStamp;
    // The good replies post commands of their own, which would hide whether the bad one posted
    // any.
    host.commands.clear();

    std::vector<BYTE> bad = GetParam().make();
    // The reply must be checked in full before the first change, because the checks below allow no
    // partly applied result.
    EXPECT_EQ(Process(bad), -1);
    EXPECT_EQ(g_StockTable, stocks);
    EXPECT_EQ(g_StockCount, 6);
    EXPECT_EQ(g_FuturesTable, futures);
    ASSERT_EQ(g_FuturesCount, (int)futuresBefore.size());
    // The pointer check above finds a replaced table; this one finds records overwritten inside
    // the old table.
    EXPECT_EQ(memcmp(g_FuturesTable, futuresBefore.data(), futuresBefore.size() * sizeof futuresBefore[0]), 0);
    EXPECT_EQ(g_FuturesQuotes[0].word[8], 3125);
    EXPECT_EQ(host.rows.size(), rows);
    EXPECT_EQ(host.m_nFuturesInitStamp, stamp);
    EXPECT_TRUE(host.commands.empty());
    // A rejected reply must not replace a usable cache, or the next replay from the file would
    // fail as well.
    EXPECT_EQ(File(STOCK_INIT_CACHE), stockCache);
    EXPECT_EQ(File(FUTURES_INIT_CACHE), futuresCache);
    EXPECT_NE(Log().find("rejected"), std::string::npos);
}

// A maker function is run only when it is listed here. The lambda names each test after its case,
// so a failure shows which reply was let through.
INSTANTIATE_TEST_SUITE_P(Replies, BadReplyTest, ::testing::Values(
    BadReplyCase { "TruncatedStock", TruncatedStock },
    BadReplyCase { "StockHeaderOnly", StockHeaderOnly },
    BadReplyCase { "StockIdsBeyondLength", StockIdsBeyondLength },
    BadReplyCase { "StockNegativeIds", StockNegativeIds },
    BadReplyCase { "StockCountBeyondLength", StockCountBeyondLength },
    BadReplyCase { "StockCategoryOutsideMarket", StockCategoryOutsideMarket },
    BadReplyCase { "TruncatedFutures", TruncatedFutures },
    BadReplyCase { "FuturesCountBeyondLength", FuturesCountBeyondLength },
    BadReplyCase { "FuturesNegativeCount", FuturesNegativeCount },
    BadReplyCase { "FuturesMarketsBeyondLength", FuturesMarketsBeyondLength },
    BadReplyCase { "FuturesVarietiesBeyondLength", FuturesVarietiesBeyondLength },
    BadReplyCase { "FuturesProductsBeyondLength", FuturesProductsBeyondLength },
    BadReplyCase { "FuturesFirstTableLargerThanAll", FuturesFirstTableLargerThanAll },
    BadReplyCase { "FuturesCutProductHeader", FuturesCutProductHeader },
    BadReplyCase { "UpdateCountBeyondLength", UpdateCountBeyondLength },
    BadReplyCase { "ShortUpdate", ShortUpdate }),
    [](const ::testing::TestParamInfo<BadReplyCase>& info) { return std::string(info.param.name); });

TEST_F(InitDataTest, OtherReplyTypesAreIgnored) {
    // Foreign types are told apart from broken replies by the result: 0 means not concerned, -1
    // means rejected. No data at all counts as not concerned.
    std::vector<BYTE> other = ReplyBuilder().u16(0x0500).zeros(20).Take();
    EXPECT_EQ(Process(other), 0);
    EXPECT_EQ(ProcessInitData(host, nullptr, 0), 0);
}

// ---------------------------------------------------------------------------------------------
// Futures

TEST_F(InitDataTest, FuturesReplyBuildsContractsOrderAndRows) {
    // The sample has nine contracts: six futures, two options and one combination. The futures
    // form the first group, and the second starts at index 6.
    FuturesReplyBuilder f = SampleFuturesReply();
    ASSERT_EQ(Process(f.Build()), 1);
    ASSERT_EQ(g_FuturesCount, 9);
    EXPECT_EQ(g_FuturesMarketCount, 6);
    EXPECT_EQ(g_FuturesGroup2Start, 6);
    EXPECT_EQ(g_FuturesGroup2Count, 3);
    EXPECT_EQ(g_FuturesProducts1Count, 6);
    EXPECT_EQ(g_FuturesProductCount, 9);

    // Fill rule.
    EXPECT_EQ(Id(0), "rb2607");
    EXPECT_EQ(Name(g_FuturesTable[0]), "螺纹2607");
    EXPECT_EQ(g_FuturesTable[0].id, 0);
    EXPECT_EQ(g_FuturesTable[0].volumeUnit, 1);
    EXPECT_EQ(g_FuturesTable[0].refPrice, 3120);
    EXPECT_EQ(g_FuturesQuotes[0].word[QUOTE_OPEN_INTEREST], 500);
    EXPECT_EQ(g_FuturesContracts[0].productIndex, 0);
    EXPECT_EQ(g_FuturesContracts[3].marketIndex, 5);
    EXPECT_EQ(Id(6), "m2609-C-3000");
    EXPECT_EQ(Name(g_FuturesTable[6]), "");
    // Product indexes start from 0 again in the second table, so contract 6 has 0 just like
    // contract 0. An index means nothing without the group its contract belongs to.
    EXPECT_EQ(g_FuturesContracts[6].productIndex, 0);  // second table
    EXPECT_EQ(g_FuturesContracts[8].productIndex, 2);

    // Display order: futures by variety, month rank inside it; then options and the rest.
    EXPECT_EQ(g_FuturesOrderOtherMarketCount, 0);
    // The three rb contracts, at indexes 1, 2 and 0, have month ranks 1, 2 and 3 and come in that
    // order, not in table order. Then follow the two m contracts, 5 (m2605) before 4 (m2609), and
    // last IF at index 3.
    EXPECT_EQ(Section(g_FuturesOrderFutures, g_FuturesOrderFuturesCount), (std::vector<int> { 1, 2, 0, 5, 4, 3 }));
    // Options of one market go by their id, so m2605-P-2900 at index 7 stands before m2609-C-3000
    // at index 6.
    EXPECT_EQ(Section(g_FuturesOrderOptions, g_FuturesOrderOptionCount), (std::vector<int> { 7, 6 }));
    EXPECT_EQ(Section(g_FuturesOrderRest, g_FuturesOrderRestCount), (std::vector<int> { 8 }));

    // Lookup rows in display order.
    ASSERT_EQ(host.rows.size(), 9u);
    // The position follows the display order but the key carries the table index: the first row
    // belongs to contract 1. Code that goes from a row to a contract has to use the key.
    EXPECT_EQ(host.rows[0].key, LOOKUP_FUTURES_ROWS + 1);
    EXPECT_EQ(std::string(host.rows[0].texts[0]), "rb2605");
    EXPECT_EQ(std::string(host.rows[0].texts[1]), "LW");
    EXPECT_EQ(std::string(host.rows[0].texts[2]), "螺纹2605");
    EXPECT_EQ(host.rows[0].textColour, 1);
    EXPECT_EQ(host.rows[0].extra, 0);
    const LookupRow& option = host.rows[6];
    EXPECT_EQ(option.key, LOOKUP_FUTURES_ROWS + 7);
    // For options and combinations the first text is a kind label shared by the whole section, and
    // the contract's id moves to the third text, since these contracts have no name.
    EXPECT_EQ(std::string(option.texts[0]), "期权");
    EXPECT_EQ(std::string(option.texts[1]), "");
    EXPECT_EQ(std::string(option.texts[2]), "m2605-P-2900");
    EXPECT_EQ(option.extra, 2);
    EXPECT_EQ(std::string(host.rows[8].texts[0]), "组合");

    // Variety rows in table order.
    int rb = VarietyIndexOf('0', "rb0");
    // The index is used as a subscript right below, so a variety that was not found has to end the
    // test here.
    ASSERT_GE(rb, 0);
    // These slots keep table order, so the first is contract 0 even though the display order
    // begins with contract 1.
    EXPECT_EQ(g_VarietyContractSlots[rb].count, 3);
    EXPECT_EQ(g_VarietyContractSlots[rb].index[0], 0);
    EXPECT_EQ(g_FuturesContracts[2].varietyIndex, rb);
    // The last argument asks for month 1. The contract is picked by its month rank and not by its
    // slot, so the answer is index 1, rb2605, which stands in the second slot.
    CodeItem nearest = MakeItem('0', "rb0000", -1, 1);
    ASSERT_EQ(ResolveContinuousContract(&nearest), 1);
    EXPECT_EQ(nearest.index, 1);

    // First futures data.
    EXPECT_EQ(host.m_bQuotesReady, 1);
    EXPECT_EQ(host.m_bFuturesInitPending, 0);
    // The first futures data request the watched quotes, add the menu rows and post command 1. A
    // later reply posts command 2 and adds no menu rows.
    EXPECT_EQ(host.careRequests, std::vector<int> { 1 });
    EXPECT_EQ(host.menuRowAdds, 1);
    EXPECT_EQ(host.commands, std::vector<UINT> { 1 });
    EXPECT_EQ(host.m_nFuturesInitStamp, 1700000100u);
    EXPECT_EQ(host.firstRowSelections, 1);
}

TEST_F(InitDataTest, OptionsFindTheirUnderlyingFutures) {
    FuturesReplyBuilder f = SampleFuturesReply();
    f.AddSecondGroup('1', "mO0004", "m2609-P-3100", KIND_OPTION);  // reuses the previous option's underlying
    f.AddSecondGroup('1', "mO0005", "m2610-C-3000", KIND_OPTION);  // no such futures contract
    f.AddSecondGroup('1', "mO0006", "m26091234-C", KIND_OPTION);  // digits at positions 5, 6 and 7
    // Underlyings looked up before, found or not, among others'.
    f.AddSecondGroup('1', "mO0007", "m2605-C-2800", KIND_OPTION);
    f.AddSecondGroup('1', "mO0008", "m2610-P-3000", KIND_OPTION);
    f.AddSecondGroup('1', "mO0009", "m2609-C-3200", KIND_OPTION);
    f.AddSecondGroup('2', "mO0010", "m2609-C-3300", KIND_OPTION);  // another market: none there
    ASSERT_EQ(Process(f.Build()), 1);
    // For an option varietyIndex holds the table index of its underlying futures contract, not a
    // variety row. -1 means that none was found.
    int m2609 = FuturesIndexOf("m2609"), m2605 = FuturesIndexOf("m2605");
    EXPECT_EQ(g_FuturesContracts[FuturesIndexOf("m2609-C-3000")].varietyIndex, m2609);
    EXPECT_EQ(g_FuturesContracts[FuturesIndexOf("m2605-P-2900")].varietyIndex, m2605);
    EXPECT_EQ(g_FuturesContracts[FuturesIndexOf("m2609-P-3100")].varietyIndex, m2609);
    EXPECT_EQ(g_FuturesContracts[FuturesIndexOf("m2610-C-3000")].varietyIndex, -1);
    // Taking the first five characters would find m2609 here, but the digits go on after them, so
    // the text is no contract id followed by an option part.
    EXPECT_EQ(g_FuturesContracts[FuturesIndexOf("m26091234-C")].varietyIndex, -1);
    // The combination names two existing futures contracts and still gets no underlying, because
    // the lookup is for options.
    EXPECT_EQ(g_FuturesContracts[FuturesIndexOf("SP m2605&m2609")].varietyIndex, -1);
    EXPECT_EQ(g_FuturesContracts[FuturesIndexOf("m2605-C-2800")].varietyIndex, m2605);
    // The second option on m2610, with options of other months in between. A failed lookup must
    // stay failed and not inherit the underlying of a neighbour.
    EXPECT_EQ(g_FuturesContracts[FuturesIndexOf("m2610-P-3000")].varietyIndex, -1);
    EXPECT_EQ(g_FuturesContracts[FuturesIndexOf("m2609-C-3200")].varietyIndex, m2609);
    // m2609 exists in market '1' while this option is in market '2', so the id alone must not
    // decide.
    EXPECT_EQ(g_FuturesContracts[FuturesIndexOf("m2609-C-3300")].varietyIndex, -1);
}

TEST_F(InitDataTest, OptionIdOfTheExampleFindsItsUnderlying) {
    // The underlying m2405 has month rank 1 but stands second in the table. The option at index 2
    // has to point to index 1, so neither the first contract of the variety nor the rank will do
    // as an answer.
    FuturesReplyBuilder f;
    f.AddVariety('1', "282");
    f.AddFutures('1', "282409", "m2409", "豆粕2409", 2);
    f.AddFutures('1', "282405", "m2405", "豆粕2405", 1);
    f.AddSecondGroup('1', "mO0001", "m2405-C-3000", KIND_OPTION);
    ASSERT_EQ(Process(f.Build()), 1);
    EXPECT_EQ(g_FuturesContracts[2].varietyIndex, 1);
}

TEST_F(InitDataTest, SameFuturesReplyTwiceKeepsTablesAndQuotes) {
    ASSERT_EQ(Process(SampleFuturesReply().Build()), 1);
    InstrumentRecord* table = g_FuturesTable;
    g_FuturesQuotes[4].word[8] = 2961;
    // A copy and not a reference, as the later comparison needs the row's state from before the
    // second reply. A contract listed a second time would change its count.
    VarietyContractSlotRow rb = g_VarietyContractSlots[VarietyIndexOf('0', "rb0")];
    host.commands.clear();
    FuturesReplyBuilder again = SampleFuturesReply();
    again.stamp = 1700000200;
    ASSERT_EQ(Process(again.Build()), 1);
    EXPECT_EQ(g_FuturesTable, table);
    EXPECT_EQ(g_FuturesQuotes[4].word[8], 2961);
    EXPECT_EQ(memcmp(&g_VarietyContractSlots[VarietyIndexOf('0', "rb0")], &rb, sizeof rb), 0);
    EXPECT_EQ(host.rows.size(), 9u);
    EXPECT_EQ(host.rewrites, 0);
    EXPECT_EQ(host.commands, std::vector<UINT> { 2 });
    // Futures data refresh the watch pane with false, and stock data with true.
    EXPECT_EQ(host.carePaneRefreshes, std::vector<bool> { false });
    EXPECT_EQ(host.menuRowAdds, 1);
    EXPECT_EQ(host.m_nFuturesInitStamp, 1700000200u);
}

TEST_F(InitDataTest, ChangedReferencePriceRefreshesOnlyThatContract) {
    // One changed price touches one contract: its record, quote and lookup row are renewed in
    // place, and everything else stays as it is.
    ASSERT_EQ(Process(SampleFuturesReply().Build()), 1);
    InstrumentRecord* table = g_FuturesTable;
    g_FuturesQuotes[1].word[8] = 3105;
    g_FuturesQuotes[2].word[8] = 3112;
    FuturesReplyBuilder changed = SampleFuturesReply();
    changed.contracts[2].refPrice = 3130;
    changed.contracts[2].openInterest = 321;
    ASSERT_EQ(Process(changed.Build()), 1);
    EXPECT_EQ(g_FuturesTable, table);
    EXPECT_EQ(g_FuturesTable[2].refPrice, 3130);
    // The refreshed quote is cleared first and then gets its open interest from the reply, so word
    // 8 is 0 and the open interest 321. The neighbour at index 1 keeps its planted 3105.
    EXPECT_EQ(g_FuturesQuotes[2].word[8], 0);
    EXPECT_EQ(g_FuturesQuotes[2].word[QUOTE_OPEN_INTEREST], 321);
    EXPECT_EQ(g_FuturesQuotes[1].word[8], 3105);
    EXPECT_EQ(host.rewrites, 1);
    EXPECT_EQ(g_VarietyContractSlots[VarietyIndexOf('0', "rb0")].count, 3);  // not listed twice
    EXPECT_GE(host.scrollResets, 1);
}

// The display order of the tables as installed against what a stable sort by its rules gives.
void ExpectDisplayOrderFollowsItsRules() {
    // The key seen as raw bytes: byte 0 is the market and the code follows. The comparisons below
    // rely on this layout.
    auto key = [](int e) { return (const BYTE*)&g_FuturesTable[e].key; };
    // A product index outside the first table counts as rank 0, so such a contract comes before
    // those of the same variety with ranks from 1 on.
    auto rank = [](int e) {
        const int p = g_FuturesContracts[e].productIndex;
        return p < 0 || p >= g_FuturesProducts1Count ? 0 : (int)g_FuturesProducts[p].monthRank;
    };
    auto hongKong = [](BYTE m) { return m >= 'P' && m <= 'S'; };
    // Two Hong Kong keys are compared by the four bytes after the market alone, so equal codes in
    // 'P' and 'S' tie and keep table order. This stays a consistent order because 'P' to 'S' are
    // adjacent and no other market can sort between them.
    auto otherLess = [&](int a, int c) {
        if (hongKong(key(a)[0]) && hongKong(key(c)[0])) return std::memcmp(key(a) + 1, key(c) + 1, 4) < 0;
        return std::memcmp(key(a), key(c), sizeof(InstrumentKey)) < 0;
    };
    // The first four bytes are the market and the three characters of the variety. Inside one
    // variety the month rank goes before the rest of the key; across varieties, or at equal rank,
    // the whole key decides.
    auto futuresLess = [&](int a, int c) {
        if (std::memcmp(key(a), key(c), 4) == 0 && rank(a) != rank(c)) return rank(a) < rank(c);
        return std::memcmp(key(a), key(c), sizeof(InstrumentKey)) < 0;
    };
    // The market comes from the contract's market record and not from its key, and the two may
    // differ. An index past the last record counts as -1, which puts such contracts ahead of all
    // real markets.
    auto secondLess = [&](int a, int c) {
        auto market = [](int e) {
            const int m = g_FuturesContracts[e].marketIndex;
            return m >= g_FuturesMarketCount ? -1 : (int)g_FuturesMarkets[m].market;
        };
        if (market(a) != market(c)) return market(a) < market(c);
        const char *ia = g_FuturesContracts[a].instrumentId, *ic = g_FuturesContracts[c].instrumentId;
        // An id can use all 30 characters, so its length is taken with a limit. Comparing the
        // shorter length and then the lengths puts a prefix first: m2609-C-300 comes before
        // m2609-C-3000.
        const size_t la = strnlen(ia, 30), lc = strnlen(ic, 30);
        const int cmp = std::memcmp(ia, ic, std::min(la, lc));
        return cmp != 0 ? cmp < 0 : la < lc;
    };
    std::vector<int> other, futures, options, rest;
    for (int e = 0; e < g_FuturesCount; ++e) {
        const BYTE kind = g_FuturesContracts[e].kind;
        // The market is tested before the kind, so a contract of a market above '5' goes to the
        // first list even if it is a future. Characters such as ':' and 'P' are above '5' too.
        if (key(e)[0] > '5') other.push_back(e);
        else if (kind & KIND_FUTURES) futures.push_back(e);
        else if ((kind & KIND_GROUP2) && (kind & KIND_OPTION)) options.push_back(e);
        else if (kind & KIND_GROUP2) rest.push_back(e);
    }
    // The lists were filled in table order, and a stable sort keeps that order for equal
    // contracts. The installed order has to settle ties in the same way.
    std::stable_sort(other.begin(), other.end(), otherLess);
    std::stable_sort(futures.begin(), futures.end(), futuresLess);
    std::stable_sort(options.begin(), options.end(), secondLess);
    std::stable_sort(rest.begin(), rest.end(), secondLess);
    // The section of other markets starts at the beginning of g_FuturesOrder; the remaining three
    // have pointers of their own.
    EXPECT_EQ(Section(g_FuturesOrder, g_FuturesOrderOtherMarketCount), other);
    EXPECT_EQ(Section(g_FuturesOrderFutures, g_FuturesOrderFuturesCount), futures);
    EXPECT_EQ(Section(g_FuturesOrderOptions, g_FuturesOrderOptionCount), options);
    EXPECT_EQ(Section(g_FuturesOrderRest, g_FuturesOrderRestCount), rest);
}

// The display order of many contracts with ties, Hong Kong's markets, month ranks, bad market
// indexes and ids that are prefixes of each other: what a stable sort by its rules gives.
TEST_F(InitDataTest, DisplayOrderOfManyContractsFollowsItsRules) {
    FuturesReplyBuilder f;
    f.markets = "012345PQRSZ";
    // The fixed seed gives the same contracts on each run, so a failure can be repeated.
    std::mt19937 rnd(11);
    auto pick = [&](const char* from) { return from[rnd() % std::strlen(from)]; };
    // Small alphabets are wanted here: three characters out of two and three out of three give 8 *
    // 27 = 216 codes, few enough for 150 contracts to share varieties and repeat codes.
    auto text = [&](const char* alphabet, int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += pick(alphabet);
        return t;
    };
    for (int i = 0; i < 150; ++i) {
        // Every third contract, 50 in all, goes to a Hong Kong market. The others are drawn from
        // seven markets, three of them above '5', so both the first section and the futures
        // section fill up.
        const BYTE market = (BYTE)(i % 3 == 0 ? pick("PQRS") : pick("6Z:0123"));
        const std::string code = text("ab", 3) + text("0 1", 3);
        f.AddFutures(market, code.c_str(), ("x" + code).c_str(), "X", (BYTE)(rnd() % 4));
    }
    // GBK bytes order above every ASCII byte.
    const char* ids[] = { "m26", "m2609", "m2609-C", "m2609-C-3000", "m2609-C-300", "c2609", "",
                          "\xb6\xb9\xc6\xc9" "2609", "m\xb6" "2609" };
    for (int i = 0; i < 120; ++i) {
        const BYTE market = (BYTE)pick("0123");
        // Odd steps make options and even ones contracts with no kind given, which end up in the
        // last section. With 120 steps each section gets 60.
        const int k = f.AddSecondGroup(market, ("o" + text("01", 5)).c_str(), ids[rnd() % std::size(ids)], i % 2 ? KIND_OPTION : 0);
        if (i % 11 == 0) f.contracts[(size_t)k].marketIndex = 40;  // no such market record
    }
    // Combinations whose ids fill their 24 bytes and go on, so that only the bytes past the 24th
    // tell them apart.
    const char* more[] = { "3000a", "3000b", "3000", "", "300", "3000ab" };
    for (int i = 0; i < 48; ++i) {
        const BYTE market = (BYTE)pick("01");
        f.AddSecondGroup(market, ("s" + text("01", 5)).c_str(), "SP m2609-C-3000&m2609-P-", KIND_COMBINATION, 50,
                         more[rnd() % std::size(more)]);
    }
    ASSERT_EQ(Process(f.Build()), 1);
    // Guards the test itself: if the generated contracts changed so that a section came out nearly
    // empty, the comparison would pass without checking much.
    ASSERT_GT(g_FuturesOrderOtherMarketCount, 40);
    ASSERT_GT(g_FuturesOrderFuturesCount, 40);
    ASSERT_GT(g_FuturesOrderOptionCount, 40);
    ASSERT_GT(g_FuturesOrderRestCount, 40);
    ExpectDisplayOrderFollowsItsRules();
}

// Sections of thousands, in which runs of keys that share their first bytes are ordered by
// their distinct bytes and runs of keys that do not are sorted whole: the same order either way.
struct LongSectionCase {
    // Shown by SCOPED_TRACE with any failure, as the parameter number alone says little.
    const char* what;
    int count;
    // Takes the generator by reference, so the ids and the test's other choices advance one common
    // sequence. Of a returned id the first 30 characters are used.
    std::function<std::string(std::mt19937&)> id;
};

class LongSectionTest : public InitDataTest, public ::testing::WithParamInterface<LongSectionCase> {};

TEST_P(LongSectionTest, FollowsTheDisplayOrderRules) {
    FuturesReplyBuilder f;
    f.markets = "0123";
    std::mt19937 rnd(7);
    // A single futures contract, so that the first group is not empty and options on m2609 in
    // market '1' have an underlying.
    f.AddFutures('1', "282609", "m2609", "m2609", 1);
    for (int i = 0; i < GetParam().count; ++i) {
        const BYTE market = (BYTE)"0123"[rnd() % 4];
        const std::string id = GetParam().id(rnd);
        // The first 24 characters go into the id and up to six more into its continuation. The
        // size test is needed because substr throws when its start lies past the end. Two steps in
        // three make an option, so even the shortest case, 1500 contracts, yields 1000 options.
        const int k = f.AddSecondGroup(market, "o00001", id.substr(0, 24).c_str(), i % 3 ? KIND_OPTION : KIND_COMBINATION,
                                       50, id.size() > 24 ? id.substr(24, 6).c_str() : "");
        if (i % 97 == 0) f.contracts[(size_t)k].marketIndex = 40;  // no such market record
        // Makes the market record disagree with the key, which shows that the order follows the
        // record. At i = 0 this line overrides the one before it.
        if (i % 89 == 0) f.contracts[(size_t)k].marketIndex = (BYTE)(rnd() % 4);  // not the key's own market
    }
    SCOPED_TRACE(GetParam().what);
    ASSERT_EQ(Process(f.Build()), 1);
    // The case is about long sections, so a short one would miss its purpose even with the right
    // order.
    ASSERT_GT(g_FuturesOrderOptionCount, 256);
    ExpectDisplayOrderFollowsItsRules();
}

// Strikes lie 50 apart from 2000 on; 12 of them reach from 2000 to 2550.
std::string Strike(std::mt19937& rnd, int strikes) { return std::to_string(2000 + 50 * (int)(rnd() % (unsigned)strikes)); }

INSTANTIATE_TEST_SUITE_P(Sections, LongSectionTest, ::testing::Values(
    LongSectionCase { "options of a few underlyings", 3000,
                      [](std::mt19937& rnd) {
                          // Six months, two sides and 12 strikes make 144 different ids, so 3000
                          // contracts in four markets hold many exact ties that table order has to
                          // settle.
                          const char* months[] = { "m2609", "m2605", "c2609", "m2611", "SR609", "IO2606" };
                          return std::string(months[rnd() % 6]) + (rnd() % 2 ? "-C-" : "-P-") + Strike(rnd, 12);
                      } },
    LongSectionCase { "ids alike in their first sixteen bytes, told apart after them", 2000,
                      [](std::mt19937& rnd) {
                          // The common part has 14 characters. With the tail -LONGER-TAIL an id
                          // has 26, so its last two characters travel in the continuation and the
                          // comparison has to go beyond the first 24.
                          const char* tails[] = { "", "a", "ab", "b", "-LONGER-TAIL", "-LONGER-TAIL-TO-THIRTY", "-LONGER-TAIL-TO-THIRTX" };
                          return std::string(rnd() % 2 ? "m2609-C-300000" : "m2609-C-300001") + tails[rnd() % 7];
                      } },
    LongSectionCase { "ids of which few share their first bytes", 1500,
                      [](std::mt19937& rnd) {
                          std::string id;
                          // Three to 14 characters from '0' to 'Z', so long runs with the same
                          // beginning are rare.
                          for (int n = 3 + (int)(rnd() % 12); n > 0; --n) id += (char)('0' + rnd() % 43);
                          return id;
                      } }));

TEST_F(InitDataTest, ChangedContractCountRebuildsFutures) {
    // A different number of contracts shifts table indexes, so the tables cannot be refreshed in
    // place and are built anew.
    ASSERT_EQ(Process(SampleFuturesReply().Build()), 1);
    LookupRow menu;
    // The key lies past the range of instrument rows. A rebuild that emptied the whole list, and
    // not just its own range, would lose this row.
    menu.key = LOOKUP_INSTRUMENT_ROWS_END + 1;  // a menu row stays
    host.rows.push_back(menu);
    FuturesReplyBuilder more = SampleFuturesReply();
    // The copy goes in at index 6, the end of the first group, so the options and the combination
    // move up by one. Its id and code are then changed to make it a contract of its own.
    more.contracts.insert(more.contracts.begin() + 6, more.contracts[0]);
    more.contracts[6].id = "rb2608";
    more.contracts[6].code = "rb0608";
    // The seventh product of the first table, index 6, with month rank 4. The new contract refers
    // to it just below.
    more.products1.push_back({ 1, 10, 1, 4 });
    more.contracts[6].product = 6;
    ASSERT_EQ(Process(more.Build()), 1);
    EXPECT_EQ(g_FuturesCount, 10);
    // Ten rows and not 19: the nine old ones were removed before the new ones were added.
    EXPECT_EQ(host.CountRows(LOOKUP_FUTURES_ROWS, LOOKUP_INSTRUMENT_ROWS_END), 10);
    EXPECT_NE(host.Row(LOOKUP_INSTRUMENT_ROWS_END + 1), nullptr);
    EXPECT_EQ(g_VarietyContractSlots[VarietyIndexOf('0', "rb0")].count, 4);
}

TEST_F(InitDataTest, ChangedMonthRanksRebuildWithTheSameCount) {
    // The contracts themselves are unchanged; the product table alone differs. Since the display
    // order depends on its ranks, comparing contracts would not be enough to keep the old tables.
    ASSERT_EQ(Process(SampleFuturesReply().Build()), 1);
    FuturesReplyBuilder rolled = SampleFuturesReply();
    rolled.products1[1].monthRank = 3;  // rb2605 is now the far month
    rolled.products1[0].monthRank = 1;
    ASSERT_EQ(Process(rolled.Build()), 1);
    EXPECT_EQ(g_FuturesProducts[1].monthRank, 3);
    // The ranks are now 1 for contract 0, 2 for contract 2 and 3 for contract 1, hence 0, 2, 1.
    EXPECT_EQ(Section(g_FuturesOrderFutures, 3), (std::vector<int> { 0, 2, 1 }));
    EXPECT_EQ(g_VarietyContractSlots[VarietyIndexOf('0', "rb0")].count, 3);
}

TEST_F(InitDataTest, GroupsThatDoNotAddUpLeaveNoProductTables) {
    FuturesReplyBuilder f = SampleFuturesReply();
    // Five and the three of the second group make 8, not the nine contracts present. The split is
    // dropped: all nine count as the first group, so the second starts at 9, and the products are
    // left out.
    f.groupA = 5;
    ASSERT_EQ(Process(f.Build()), 1);
    EXPECT_EQ(g_FuturesGroup2Start, 9);
    EXPECT_EQ(g_FuturesProducts, nullptr);
    EXPECT_EQ(g_FuturesProductCount, 0);
    EXPECT_EQ(g_FuturesCount, 9);
    // Without a second group no option looks for its underlying; the lists still form.
    EXPECT_EQ(g_FuturesContracts[FuturesIndexOf("m2609-C-3000")].varietyIndex, -1);
    // The sections go by the kind of a contract and not by where the second group starts, so both
    // options are still listed.
    EXPECT_EQ(g_FuturesOrderOptionCount, 2);
    CodeItem nearest = MakeItem('0', "rb0000", -1, 1);
    EXPECT_EQ(ResolveContinuousContract(&nearest), 0);  // no month ranks
}

TEST_F(InitDataTest, ReplyWithoutProductBlockIsAccepted) {
    // The reply ends after its varieties. The result is the same as for groups that do not add up:
    // no second group and no products, but usable contracts.
    FuturesReplyBuilder f = SampleFuturesReply();
    f.productBlock = false;
    ASSERT_EQ(Process(f.Build()), 1);
    EXPECT_EQ(g_FuturesGroup2Start, 9);
    EXPECT_EQ(g_FuturesProductCount, 0);
}

TEST_F(InitDataTest, ThirtyContractsOfOneVarietyNeverOverwriteTheLastSlot) {
    // Thirty contracts, ids rb2600 to rb2629 with month ranks 1 to 30, meet a slot row with room
    // for 24. The last six must be dropped and logged, not written over the final slot.
    FuturesReplyBuilder f;
    f.AddVariety('0', "rb0");
    char code[16], id[16], name[16];
    for (int n = 0; n < 30; ++n) {
        snprintf(code, sizeof code, "rb0%03d", n);
        snprintf(id, sizeof id, "rb%04d", 2600 + n);
        snprintf(name, sizeof name, "螺纹%02d", n);
        f.AddFutures('0', code, id, name, (BYTE)(n + 1));
    }
    ASSERT_EQ(Process(f.Build()), 1);
    // A reference to the live row, so the checks after the update below see its new state.
    const VarietyContractSlotRow& row = g_VarietyContractSlots[0];
    EXPECT_EQ(row.count, 24);
    for (int s = 0; s < 24; ++s) EXPECT_EQ(row.index[s], s);
    EXPECT_NE(Log().find("6 left out"), std::string::npos);
    // Contracts without a slot still know their variety; they are absent from the row alone.
    for (int e = 24; e < 30; ++e) EXPECT_EQ(g_FuturesContracts[e].varietyIndex, 0);

    // The 24th month still resolves from the row, the 25th has none.
    CodeItem month24 = MakeItem('0', "rb0000", -1, 24);
    // Contract n has rank n + 1, so month 24 is index 23, the last one listed. Month 25 would be
    // contract 24, which got no slot.
    ASSERT_EQ(ResolveContinuousContract(&month24), 1);
    EXPECT_EQ(month24.index, 23);
    CodeItem month25 = MakeItem('0', "rb0000", -1, 25);
    EXPECT_EQ(ResolveContinuousContract(&month25), 0);

    // Refreshing listed and unlisted contracts lists none twice.
    std::vector<BYTE> update = f.Update({ { 3, f.contracts[3] }, { 27, f.contracts[27] } }, 77);
    // Patches the reference price in the first row of the update. Contract 3 thus arrives changed
    // while contract 27 arrives as it was.
    PatchAt<int32_t>(update, FUTURES_INIT_RECORDS + 37, 3999);
    ASSERT_EQ(Process(update), 1);
    EXPECT_EQ(row.count, 24);
    EXPECT_EQ(row.index[23], 23);
    EXPECT_EQ(g_FuturesTable[3].refPrice, 3999);
}

TEST_F(InitDataTest, RowUpdateRefreshesByTableIndexAndSkipsOthers) {
    FuturesReplyBuilder f = SampleFuturesReply();
    ASSERT_EQ(Process(f.Build()), 1);
    g_FuturesQuotes[4].word[8] = 2950;
    g_FuturesQuotes[1].word[8] = 3100;
    // A copy, so that the builder's own contract 4 keeps its old values.
    InitContract m = f.contracts[4];
    m.refPrice = 2980;
    m.name = "豆粕新";
    // Each row names its table index. The table has indexes 0 to 8, so 300 and -2 are skipped
    // without failing the update, and the row for contract 4 is still applied.
    std::vector<BYTE> update = f.Update({ { 4, m }, { 300, f.contracts[1] }, { -2, f.contracts[1] } }, 1700000999);
    ASSERT_EQ(Process(update), 1);
    EXPECT_EQ(g_FuturesTable[4].refPrice, 2980);
    EXPECT_EQ(g_FuturesQuotes[4].word[8], 0);
    // The skipped rows carried the data of contract 1. Its quote shows that they were not applied
    // by their contents either.
    EXPECT_EQ(g_FuturesQuotes[1].word[8], 3100);
    EXPECT_EQ(std::string(host.Row(LOOKUP_FUTURES_ROWS + 4)->texts[2]), "豆粕新");
    EXPECT_EQ(host.m_nFuturesInitStamp, 1700000999u);
}

TEST_F(InitDataTest, RowUpdateBeforeFuturesDataIsRejected) {
    // An update addresses rows of an existing table, so without one it is refused and the stamp
    // stays 0. A stamp taken over here would claim data that were never installed.
    FuturesReplyBuilder f = SampleFuturesReply();
    EXPECT_EQ(Process(f.Update({ { 0, f.contracts[0] } }, 5)), -1);
    EXPECT_EQ(host.m_nFuturesInitStamp, 0u);
}

TEST_F(InitDataTest, CombinationWithAFullIdContinuesItsId) {
    // The id fills its 24 characters and six more follow, giving 30. For such a contract the
    // quote's open interest stays 0.
    FuturesReplyBuilder f;
    f.AddFutures('1', "282405", "m2405", "豆粕2405", 1);
    f.AddSecondGroup('1', "SPa001", "SP a2409&a2501 ABCDEFGHI", KIND_COMBINATION, 10, "JKLMNO");
    ASSERT_EQ(Process(f.Build()), 1);
    EXPECT_EQ(Id(1), "SP a2409&a2501 ABCDEFGHIJKLMNO");
    EXPECT_EQ(g_FuturesQuotes[1].word[QUOTE_OPEN_INTEREST], 0);
}

TEST_F(InitDataTest, ProductIndexBytesStayOutOfTheInstrumentId) {
    FuturesReplyBuilder f;
    f.AddFutures('0', "rb0605", "rb2605", "螺纹2605", 1);
    f.contracts[0].id = "abcdefghijklmn";  // 14 characters: the product index follows at once
    // Both bytes are the letter 'A'. Since the id leaves no room for a terminator, reading on past
    // its field would give abcdefghijklmnAA.
    f.contracts[0].product = 0x4141;
    // No product table is sent, so the large index has nothing to refer to.
    f.productBlock = false;
    ASSERT_EQ(Process(f.Build()), 1);
    EXPECT_EQ(Id(0), "abcdefghijklmn");
}

TEST_F(InitDataTest, FuturesCacheReplayBuildsTheSameTables) {
    std::vector<BYTE> live = SampleFuturesReply().Build();
    ASSERT_EQ(Process(live), 1);
    // Copies are taken before the tables are freed, as the pointers are no longer valid
    // afterwards.
    std::vector<InstrumentRecord> records(g_FuturesTable, g_FuturesTable + g_FuturesCount);
    std::vector<FuturesContractRecord> contracts(g_FuturesContracts, g_FuturesContracts + g_FuturesCount);
    std::vector<int16_t> order(g_FuturesOrder, g_FuturesOrder + g_FuturesCount);
    std::vector<LookupRow> rows = host.rows;
    EXPECT_EQ(File(FUTURES_INIT_CACHE), std::string(live.begin(), live.end()));

    FreeInstrumentTables();
    CTestInitHost fresh;
    // Futures data that arrive while stocks are pending also replay the stock cache. Clearing the
    // flag keeps this test to the futures file alone.
    fresh.m_bStockInitPending = 0;
    ASSERT_EQ(LoadCachedInitData(fresh, FUTURES_INIT_CACHE), 0);
    ASSERT_EQ(g_FuturesCount, (int)records.size());
    EXPECT_EQ(memcmp(g_FuturesTable, records.data(), records.size() * sizeof records[0]), 0);
    EXPECT_EQ(memcmp(g_FuturesContracts, contracts.data(), contracts.size() * sizeof contracts[0]), 0);
    EXPECT_EQ(std::vector<int16_t>(g_FuturesOrder, g_FuturesOrder + g_FuturesCount), order);
    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ(fresh.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(fresh.rows[i].key, rows[i].key);
        EXPECT_EQ(std::string(fresh.rows[i].texts[2]), std::string(rows[i].texts[2]));
    }
    EXPECT_EQ(fresh.m_bQuotesReady, 1);
}

TEST_F(InitDataTest, FuturesReplyWhileStocksArePendingReplaysTheStockCache) {
    // The host starts with its stock data pending. A single futures reply then installs both: the
    // stocks from the file and the futures from the reply.
    std::vector<BYTE> stocks = SampleStockReply().Build();
    TempDir::Write(dir / STOCK_INIT_CACHE, std::string(stocks.begin(), stocks.end()));
    ASSERT_EQ(Process(SampleFuturesReply().Build()), 1);
    EXPECT_EQ(g_StockCount, 6);
    EXPECT_EQ(host.m_bStockInitPending, 0);
    EXPECT_EQ(g_FuturesCount, 9);
}

TEST_F(InitDataTest, StockCacheHoldingAFuturesReplyIsRejected) {
    // The reply finds its own bytes under the stock cache's name. Handling them as futures data
    // would process the reply a second time and, with stocks still pending, could lead back to the
    // same file.
    std::vector<BYTE> futures = SampleFuturesReply().Build();
    TempDir::Write(dir / STOCK_INIT_CACHE, std::string(futures.begin(), futures.end()));
    ASSERT_EQ(Process(futures), 1);
    EXPECT_EQ(g_FuturesCount, 9);
    EXPECT_EQ(host.m_bStockInitPending, 1);
    EXPECT_EQ(host.commands, std::vector<UINT> { 1 });  // processed once
    EXPECT_NE(Log().find("cache"), std::string::npos);
}

TEST_F(InitDataTest, LookupListThatCannotGrowStopsTheFrame) {
    // The result of Process is not checked, as the point is the fatal message, which names the
    // routine that could not grow the list.
    host.failGrow = true;
    Process(SampleFuturesReply().Build());
    EXPECT_EQ(host.fatal, "ProcQhInitData,Grid::SetRowCount() Error,系统退出!");
    // Emptied so that the second message cannot be mistaken for the first.
    host.fatal.clear();
    Process(SampleStockReply().Build());
    EXPECT_EQ(host.fatal, "ProcZqInitData,Grid::SetRowCount() Error,系统退出!");
}

// ---------------------------------------------------------------------------------------------
// Trading varieties

FutVarityRecord Varity(BYTE market, const char* product, const char* letters, double tick, int multiplier) {
    // Zeroed first, so a single letter leaves the second byte 0. The key is the market byte and
    // exactly three product characters, without a terminator, so product needs at least three. The
    // default of 3 lots marks records that were there before, as added ones get 1.
    FutVarityRecord v {};
    v.key[0] = market;
    memcpy(v.key + 1, product, 3);
    memcpy(v.letters, letters, strnlen(letters, 2));
    v.priceTick = tick;
    v.multiplier = multiplier;
    v.defaultLots = 3;
    return v;
}

TEST_F(InitDataTest, VarietyListGainsMissingVarietiesAndIsSaved) {
    // The list begins as 322 and IF0 and ends as 322, 282, IF0, rb0: m goes in behind the last
    // variety of market '1', and rb, the first of its market, goes to the end.
    g_FutVarietyList.Add(Varity('1', "322", "a", 1.0, 10));
    g_FutVarietyList.Add(Varity('5', "IF0", "IF", 0.2, 300));
    FuturesReplyBuilder f = SampleFuturesReply();
    f.products1[3].tick = 2;
    f.products1[3].divisor = 1;  // IF: decimals 0 in this reply
    f.products1[3].multiplier = 200;
    ASSERT_EQ(Process(f.Build()), 1);
    ASSERT_EQ(g_FutVarietyList.GetSize(), 4);
    const FutVarityRecord& m = g_FutVarietyList[1];  // after the last one of its market
    EXPECT_EQ(memcmp(m.key, "1282", 4), 0);
    EXPECT_EQ(m.letters[0], 'm');
    EXPECT_EQ(m.letters[1], 0);
    EXPECT_DOUBLE_EQ(m.priceTick, 1.0);
    EXPECT_EQ(m.multiplier, 10);
    EXPECT_EQ(m.defaultLots, 1);
    const FutVarityRecord& rb = g_FutVarietyList[3];  // no variety of its market yet: appended
    EXPECT_EQ(memcmp(rb.key, "0rb0", 4), 0);
    EXPECT_EQ(memcmp(rb.letters, "rb", 2), 0);
    EXPECT_EQ(g_FutVarietyList[2].multiplier, 200);  // IF: the contract's divisor matches the product's
    EXPECT_DOUBLE_EQ(g_FutVarietyList[2].priceTick, 2.0);
    // Tick and multiplier are taken from the reply, but the default lots of an existing variety
    // are kept.
    EXPECT_EQ(g_FutVarietyList[2].defaultLots, 3);
    // These are positions in the finished list. IF stood at 1 before m was inserted and is now at
    // 2, so an index noted before the insertion would be wrong.
    EXPECT_EQ(g_FuturesContracts[4].futVarityIndex, 1);
    EXPECT_EQ(g_FuturesContracts[0].futVarityIndex, 3);
    EXPECT_EQ(g_FuturesContracts[3].futVarityIndex, 2);
    EXPECT_EQ(g_FuturesContracts[6].futVarityIndex, -1);  // options are no variety of their own

    // The file is the plain sequence of records, so the second one begins sizeof(FutVarityRecord)
    // bytes in.
    std::string saved = File(FUT_VARIETY_FILE);
    ASSERT_EQ(saved.size(), 4 * sizeof(FutVarityRecord));
    EXPECT_EQ(memcmp(saved.data() + sizeof(FutVarityRecord), &m, sizeof m), 0);
    // Loads the list again from the file. The references m and rb point into the list, so they are
    // not used after this call.
    ASSERT_EQ(ReadFutVarietyFile(), 4);
    EXPECT_EQ(memcmp(g_FutVarietyList[1].key, "1282", 4), 0);
}

TEST_F(InitDataTest, UnchangedVarietyListIsNotRewritten) {
    // The three entries already agree with what the sample reply says of their varieties, so there
    // is nothing to save and no file may appear.
    g_FutVarietyList.Add(Varity('0', "rb0", "rb", 1.0, 10));
    g_FutVarietyList.Add(Varity('1', "282", "m", 1.0, 10));
    g_FutVarietyList.Add(Varity('5', "IF0", "IF", 1.0, 10));
    ASSERT_EQ(Process(SampleFuturesReply().Build()), 1);
    EXPECT_FALSE(PathFileExists((dir / FUT_VARIETY_FILE).c_str()));
}

TEST_F(InitDataTest, EmptyVarietyListStaysEmpty) {
    // Missing varieties are added to a list that has entries, but an empty one is not filled from
    // the reply. The contracts then have no variety record, and code using futVarityIndex has to
    // expect -1.
    ASSERT_EQ(Process(SampleFuturesReply().Build()), 1);
    EXPECT_TRUE(g_FutVarietyList.IsEmpty());
    EXPECT_EQ(g_FuturesContracts[0].futVarityIndex, -1);
}

}  // namespace

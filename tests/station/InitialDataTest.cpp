// The simulated station's initial data: the listing it makes from its date, and the tables the
// client's processing builds from its replies, directly and through the real link.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "link/VmTcp.h"
#include "market/InstrumentLookup.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/wm/Wnd.h"
#include "tests/market/InitDataFixture.h"
#include "tests/station/StationLink.h"
#include "tests/station/StationTime.h"
#include "tools/station/InitialData.h"
#include "tools/station/StationServer.h"

namespace {

// The product's contracts are positions in the station's contract list, so the ids come out in the
// order the product holds them. The product must be listed, as what FindProduct returns is used as
// a subscript unchecked.
std::vector<std::string> IdsOf(const CStationInitialData& data, BYTE market, const char* letters) {
    std::vector<std::string> ids;
    const StationProduct& p = data.Products()[(size_t)data.FindProduct(market, letters)];
    for (int c : p.contracts) ids.push_back(data.Contracts()[(size_t)c].instrumentId);
    return ids;
}

using Ids = std::vector<std::string>;

// On 25 March 2026 no product checked here lists a March 2026 month any more. Each list shows its
// product's own rule: rb has the next twelve months, au the next three and then even months, IF
// two months and then two quarter months, T quarter months alone. SR writes its year with one
// digit, so SR605 is May 2026.
TEST(StationListingTest, DeliveryMonthsFollowTheExchangesRules) {
    CStationInitialData data(7, kWednesday);
    EXPECT_EQ(data.TradingDate(), 20260325);
    EXPECT_EQ(IdsOf(data, STATION_SHFE, "rb"), (Ids { "rb2604", "rb2605", "rb2606", "rb2607", "rb2608", "rb2609", "rb2610",
                                                      "rb2611", "rb2612", "rb2701", "rb2702", "rb2703" }));
    EXPECT_EQ(IdsOf(data, STATION_SHFE, "au"),
              (Ids { "au2604", "au2605", "au2606", "au2608", "au2610", "au2612", "au2702", "au2704" }));
    EXPECT_EQ(IdsOf(data, STATION_CZCE, "SR"), (Ids { "SR605", "SR607", "SR609", "SR611", "SR701", "SR703" }));
    EXPECT_EQ(IdsOf(data, STATION_DCE, "m"), (Ids { "m2605", "m2607", "m2608", "m2609", "m2611", "m2612", "m2701", "m2703" }));
    EXPECT_EQ(IdsOf(data, STATION_SHFE, "ru").size(), 10u);  // no February and December
    EXPECT_EQ(IdsOf(data, STATION_INE, "sc").front(), "sc2604");
    EXPECT_EQ(IdsOf(data, STATION_CFFEX, "IF"), (Ids { "IF2604", "IF2605", "IF2606", "IF2609" }));
    EXPECT_EQ(IdsOf(data, STATION_CFFEX, "T"), (Ids { "T2606", "T2609", "T2612" }));

    const StationContract& rb = data.Contracts()[(size_t)data.FindContract("rb2605")];
    EXPECT_EQ(rb.name, "螺纹2605");
    // The key code is six bytes: a product part, then the year's last digit and the month. For
    // rb2605 that is "rb0" and "605"; copper's product part is the number 117, which gives 117605
    // for cu2605.
    EXPECT_EQ(rb.keyCode, "rb0605");
    // Ranks count from 1 at the nearest month, so rb2604 has 1 and rb2605 has 2.
    EXPECT_EQ(rb.monthRank, 2);
    EXPECT_EQ(rb.expiryDate, 20260515);
    EXPECT_EQ(data.Contracts()[(size_t)data.FindContract("cu2605")].keyCode, "117605");
    EXPECT_EQ(data.Contracts()[(size_t)data.FindContract("IF2604")].expiryDate, 20260417);  // third Friday
    // Option ids differ by exchange: with hyphens for m and IO, run together and with a one-digit
    // year for SR. The last id is a calendar spread, a combination of two months.
    EXPECT_GE(data.FindContract("m2605-C-3000"), 0);
    EXPECT_GE(data.FindContract("SR605C5800"), 0);
    EXPECT_GE(data.FindContract("IO2604-C-4000"), 0);
    EXPECT_GE(data.FindContract("SP m2605&m2607"), 0);
}

// Whole replies are compared, not just prices, so a field that depended on anything besides the
// seed and the date could show up here. For the other seed one differing reference price is
// enough.
TEST(StationListingTest, SameSeedSameBytesOtherSeedOtherPrices) {
    CStationInitialData a(7, kWednesday), b(7, kWednesday), c(8, kWednesday);
    EXPECT_EQ(a.FuturesReply(nullptr, 0), b.FuturesReply(nullptr, 0));
    EXPECT_EQ(a.StockReply(nullptr, 0), b.StockReply(nullptr, 0));
    EXPECT_NE(a.Contracts()[0].refPrice, c.Contracts()[0].refPrice);
}

// The limits are in bytes, and a Chinese character takes two: 螺纹2605 needs 2 * 2 + 4 = 8 and just
// fits. One set of keys serves stocks and contracts together, so a market byte with its code must
// be unique over the whole listing, while the same code may appear in two markets.
TEST(StationListingTest, TextsFitTheirFields) {
    CStationInitialData data(1, kWednesday);
    std::set<std::string> keys;
    for (const StationStock& s : data.Stocks()) {
        EXPECT_EQ(s.code.size(), 6u) << s.code;
        EXPECT_LE(s.name.size(), 8u) << s.code;
        EXPECT_LE(s.pinyin.size(), 4u) << s.code;
        EXPECT_TRUE(keys.insert(std::string(1, (char)s.market) + s.code).second) << s.code;
    }
    for (const StationContract& c : data.Contracts()) {
        EXPECT_EQ(c.keyCode.size(), 6u) << c.instrumentId;
        EXPECT_LE(c.name.size(), 8u) << c.instrumentId;
        EXPECT_LE(c.instrumentId.size(), 30u);
        // A combination is priced as a difference between its legs, so zero and negative
        // references are allowed for it. It must still lie on a whole tick like the others; the
        // remainder of an exact negative multiple is also 0.
        if (!(c.kind & KIND_COMBINATION)) {
            EXPECT_GT(c.refPrice, 0) << c.instrumentId;
        }
        EXPECT_EQ(c.refPrice % c.tickNumerator, 0) << c.instrumentId;
        EXPECT_TRUE(keys.insert(std::string(1, (char)c.market) + c.keyCode).second) << c.instrumentId;
    }
}

// A listing padded for the speed measurements is one the client takes whole: every stock and
// contract becomes a table entry and a lookup row. The futures reply counts in an i16, so the
// contracts stop below it and the stocks make up the rest; a count under the real listing
// leaves the real listing.
TEST_F(InitDataTest, PaddedListingIsTakenWholeByTheClient) {
    const CStationInitialData plain(7, kWednesday);
    const int real = (int)(plain.Stocks().size() + plain.Contracts().size());
    // 50000 is more than contracts alone may fill: with at most 32000 of them, at least 18000
    // entries must be stocks. 10 is below the real listing.
    for (int n : { 50000, 5000, 10 }) {
        CStationInitialData padded(7, kWednesday, n);
        const int made = (int)(padded.Stocks().size() + padded.Contracts().size());
        if (n >= real) EXPECT_EQ(made, n);
        else EXPECT_EQ(padded.Contracts().size(), (size_t)padded.FuturesCount());  // options dropped
        EXPECT_LE(padded.Contracts().size(), 32000u);
        // Each size starts from freed tables and a new host, so that the counts below come from
        // this listing's replies alone.
        FreeInstrumentTables();
        host = CTestInitHost();
        ASSERT_EQ(Process(padded.StockReply(nullptr, 0)), 1) << n;
        ASSERT_EQ(Process(padded.FuturesReply(nullptr, 0)), 1) << n;
        EXPECT_EQ(g_StockCount + g_FuturesCount, made) << n;
        EXPECT_EQ(host.rows.size(), (size_t)made) << n;
    }
}

// ---------------------------------------------------------------------------------------------

class StationTablesTest : public InitDataTest {
protected:
    // A failed ASSERT here makes GoogleTest skip the test's body, so no test reads tables that
    // were only half built.
    void SetUp() override {
        InitDataTest::SetUp();
        ASSERT_EQ(Process(data.StockReply(nullptr, 0)), 1);
        ASSERT_EQ(Process(data.FuturesReply(nullptr, 0)), 1);
    }
    // The record's distance from the start of the futures table is its index, which the tests also
    // use for the contract details and lookup rows. An unknown id gives -1, so a test that uses
    // the result as a subscript must name a listed contract.
    int Index(const char* id) {
        CodeItem item {};
        InstrumentRecord* r = FindContractByInstrumentId(&item, id);
        return r ? (int)(r - g_FuturesTable) : -1;
    }

    // Built before SetUp runs and anew for each test, so the tests can compare the client's tables
    // with the very listing they were made from.
    CStationInitialData data { 7, kWednesday };
};

TEST_F(StationTablesTest, StocksParseIntoTheirMarketsAndCategories) {
    ASSERT_EQ(g_StockCount, (int)data.Stocks().size());
    EXPECT_EQ(g_ShStockCount, data.ShanghaiCount());
    // The high half of the market byte tells the exchange, 1 for Shanghai and 2 for Shenzhen, and
    // a low half of 0 marks an index. Hence 0x10 for the index 0A0001 and 0x21 for the Shenzhen
    // stock 000001.
    InstrumentRecord* maotai = FindStockRecord("600519", 0x11, FIND_BY_CODE);
    ASSERT_NE(maotai, nullptr);
    char name[16];
    // Names and pinyin are compared by field width: 贵州茅台 takes all 8 bytes and GZMT all 4, which
    // leaves no room for a terminator within them.
    EXPECT_STREQ(TrimRightCopy(name, maotai->name, 8), "贵州茅台");
    EXPECT_EQ(memcmp(maotai->pinyin, "GZMT", 4), 0);
    EXPECT_STREQ(TrimRightCopy(name, FindStockRecord("0A0001", 0x10, FIND_BY_CODE)->name, 8), "上证指数");
    EXPECT_STREQ(TrimRightCopy(name, FindStockRecord("000001", 0x21, FIND_BY_CODE)->name, 8), "平安银行");
    EXPECT_STREQ(TrimRightCopy(name, GetIndexRecordForPage(16)->name, 8), "上证180");
    EXPECT_STREQ(TrimRightCopy(name, GetIndexRecordForPage(29)->name, 8), "深证综指");
    EXPECT_EQ(GetStockPriceDivisor(0x13), 1000);
    EXPECT_EQ(FindStockByShortId(maotai->id), maotai);
    // The date is split over two slots, low 16 bits first: 20260325 = 309 * 65536 + 9701, so slot
    // 60 holds 9701 and slot 61 holds 309.
    EXPECT_EQ(g_SzMarketCategories.slot[60] | g_SzMarketCategories.slot[61] << 16, 20260325);
    EXPECT_EQ(g_ShMarketCategories.slot[0] | g_ShMarketCategories.slot[1] << 16, 20260325);  // the minute charts' date
    EXPECT_EQ(host.rows.size(), data.Stocks().size() + data.Contracts().size());
}

// The averages of the day before that the lead page's minute MACD starts from: its first bar,
// at the previous close, stays within the half of its pane a bar may take (a value of 100 of the
// 200 that span the pane from top to bottom).
TEST_F(StationTablesTest, SeedsOfTheDayBeforeStartTheMinuteMacdInsideItsPane) {
    ASSERT_GT(g_StockIdFloatCount, 0);
    int checked = 0;
    for (int i = 0; i < g_StockCount; ++i) {
        const InstrumentRecord& r = g_StockTable[i];
        // The seeds lie in one array, Shanghai's first. Ids count within their exchange, so a
        // Shenzhen id is moved up by the number of Shanghai ids.
        const int entry = r.id + ((r.key.market & 0xF0) == 0x10 ? 0 : g_StockIdCounts[0]);
        // Records without a price are skipped because the bar is divided by the price below, and
        // those without a seed entry because there is nothing to read.
        if (r.refPrice <= 0 || r.id < 0 || entry >= g_StockIdFloatCount) continue;
        const StockIdFloatRecord& seed = g_StockIdFloats[entry];
        double ema12 = seed.value[0], ema26 = seed.value[1], dea = seed.value[2];
        // One step of each average with the price unchanged: the weights are 2 / (12 + 1), 2 / (26
        // + 1) and 2 / (9 + 1) = 0.2.
        ema12 += (r.refPrice - ema12) * 2 / 13;
        ema26 += (r.refPrice - ema26) * 2 / 27;
        dea += (ema12 - ema26 - dea) * 0.2;
        // The limit of 100 is a bar of 0.4% of the price. With a price of 1000 and seeds 1010,
        // 1000 and 0, the averages become 1008.46 and 1000, the dea 1.69 and the bar 6.77; scaled
        // that is 169, which would fail.
        EXPECT_LE(std::fabs((ema12 - ema26 - dea) * 100000 / r.refPrice / 4), 100.0) << i;
        ++checked;
    }
    // Keeps the test from passing when the loop has skipped nearly everything.
    EXPECT_GT(checked, 20);
}

TEST_F(StationTablesTest, FuturesHaveEveryExchangeAndItsProducts) {
    ASSERT_EQ(g_FuturesCount, (int)data.Contracts().size());
    // Plain futures fill the front of the table; options and combinations start right after them,
    // at the futures count.
    EXPECT_EQ(g_FuturesGroup2Start, data.FuturesCount());
    EXPECT_EQ(g_FuturesOrderFuturesCount, data.FuturesCount());
    std::set<BYTE> exchanges;
    for (int v = 0; v < g_FuturesVarietyCount; ++v) exchanges.insert(g_FuturesVarieties[v].key[0]);
    EXPECT_EQ(exchanges, (std::set<BYTE> { '0', '1', '2', '3', '4', '5' }));
    // A variety's key is the exchange digit followed by the three-byte product part of its
    // contracts' key codes: 0117 is copper on exchange 0, whose contracts start with 117.
    for (const char* product : { "0rb0", "0117", "0au0", "3sc0", "1282", "1i00", "2SR0", "2771", "4si0", "5IF0", "5T00" }) {
        InstrumentKey key {};
        memcpy(&key, product, 4);
        EXPECT_NE(FindFuturesVariety(&key), nullptr) << product;
    }
    // Every futures contract sits in its variety's row, nearest month first.
    for (int v = 0; v < g_FuturesVarietyCount; ++v) {
        const VarietyContractSlotRow& row = g_VarietyContractSlots[v];
        // Fatal, because the row's first entry is read next.
        ASSERT_GT(row.count, 0);
        EXPECT_EQ(g_FuturesProducts[g_FuturesContracts[row.index[0]].productIndex].monthRank, 1)
            << std::string((const char*)g_FuturesVarieties[v].key, 4);
    }
    char name[40];
    // The starred sc2605 is also the main contract of its variety in the list below; SR609 and
    // IF2606 are not main contracts and have no star.
    EXPECT_STREQ(GetInstrumentDisplayName(&g_FuturesTable[Index("sc2605")]), "原油2605*");
    EXPECT_STREQ(GetInstrumentDisplayName(&g_FuturesTable[Index("SR609")]), "白糖2609");
    EXPECT_STREQ(GetInstrumentDisplayName(&g_FuturesTable[Index("IF2606")]), "IF2606");
    EXPECT_STREQ(GetInstrumentDisplayName(&g_FuturesTable[Index("m2605-C-3000")]), "m2605-C-3000");
    EXPECT_EQ(g_FuturesContracts[Index("au2606")].decimals, 2);
    EXPECT_STREQ(TrimRightCopy(name, host.Row(LOOKUP_FUTURES_ROWS + Index("i2609"))->texts[2], 30), "铁矿2609");

    // The main contracts lie where traders hold them in late March.
    struct { const char* variety; const char* main; } mains[] = {
        { "0rb0", "rb2605" }, { "0117", "cu2605" }, { "0au0", "au2606" }, { "1282", "m2605" }, { "1i00", "i2605" },
        { "2SR0", "SR605" },  { "3sc0", "sc2605" }, { "5IF0", "IF2604" }, { "5T00", "T2606" },
    };
    // The item names only the variety and asks for its main contract. The index starts at -1, so a
    // right answer must have been filled in by the call.
    for (const auto& m : mains) {
        CodeItem item {};
        memcpy(&item.key, m.variety, 4);
        item.index = -1;
        item.selector = CODE_MAIN;
        ASSERT_EQ(ResolveContinuousContract(&item), 1) << m.variety;
        EXPECT_EQ(item.index, Index(m.main)) << m.variety;
    }
}

TEST_F(StationTablesTest, OptionsPointAtTheirFuturesAndIndexOptionsAtNone) {
    int options = 0;
    // The client's table keeps the station's order, so one index reads the same contract on both
    // sides. Combinations share this part of the table and are passed over.
    for (int e = g_FuturesGroup2Start; e < g_FuturesCount; ++e) {
        const StationContract& c = data.Contracts()[(size_t)e];
        if (!(c.kind & KIND_OPTION)) continue;
        ++options;
        EXPECT_EQ(g_FuturesContracts[e].varietyIndex, c.underlying) << c.instrumentId;
    }
    EXPECT_GT(options, 100);
    EXPECT_EQ(g_FuturesContracts[Index("SR605C5800")].varietyIndex, Index("SR605"));
    // For an option this field holds the table index of the futures contract beneath it; an IO
    // option is on a stock index, so it has -1.
    EXPECT_EQ(g_FuturesContracts[Index("IO2604-C-4000")].varietyIndex, -1);
}

TEST_F(StationTablesTest, VarietyListMergesTheStationsProducts) {
    FutVarityRecord rb {};
    memcpy(rb.key, "0rb0", 4);
    memcpy(rb.letters, "rb", 2);
    rb.priceTick = 1;
    rb.multiplier = 10;
    rb.defaultLots = 2;
    // The list already has rb before the merge, so the size check also shows that rb is not added
    // a second time.
    g_FutVarietyList.Add(rb);
    LoadFutVarietyList();
    EXPECT_EQ(g_FutVarietyList.GetSize(), g_FuturesVarietyCount);
    // The contract's index into the list is read only after the merge, when au has a record to
    // point at.
    FutVarityRecord au = g_FutVarietyList[g_FuturesContracts[Index("au2606")].futVarityIndex];
    EXPECT_DOUBLE_EQ(au.priceTick, 0.02);
    EXPECT_EQ(au.multiplier, 1000);
    FutVarityRecord ic = g_FutVarietyList[g_FuturesContracts[Index("IF2606")].futVarityIndex];
    EXPECT_DOUBLE_EQ(ic.priceTick, 0.2);
    EXPECT_EQ(ic.multiplier, 300);
}

// ---------------------------------------------------------------------------------------------
// Through the real link: the requests as the client sends them after login, and the index
// quotes that follow the stock tables.

std::vector<BYTE> InitRequest(WORD type, WORD seq, uint32_t stamp) {
    // The layout is 2 + 2 + 4 + 2 + 2 + 1 + 4 + 2 = 19 bytes, with the sequence at byte 8 and the
    // stamp at byte 13. The replies carry the sequence at byte 8 too.
    return ReplyBuilder().u16(type).u16(0).u32(0).u16(seq).u16(0).u8(0).u32(stamp).zeros(2).Take();
}

TEST_F(InitDataTest, StationAnswersTheInitialDataRequestsThroughTheLink) {
    CStationServer station;
    CReplyCatcher catcher;
    VMHANDLE link = ConnectToStation(station, dir / "vmClient.ini", catcher);
    ASSERT_NE(link, nullptr);
    std::vector<BYTE> stocks = InitRequest(INIT_STOCK_REQUEST, 41, 0), futures = InitRequest(INIT_FUTURES_REPLY, 42, 0);
    ASSERT_EQ(stocks.size(), 19u);
    VMSendData(link, stocks.data(), (int)stocks.size());
    VMSendData(link, futures.data(), (int)futures.size());
    // The quotes of the default instruments follow the stock data; they are no initial data.
    std::vector<std::vector<BYTE>> replies;
    ASSERT_TRUE(PumpUntil([&] {
        // The catcher keeps all it has received, so the list is rebuilt at each poll; otherwise
        // the same reply would be counted twice.
        replies.clear();
        for (const auto& r : catcher.replies) {
            if (r[0] != 0x00 || r[1] != 0x05) replies.push_back(r);
        }
        return replies.size() >= 2;
    }));

    for (const std::vector<BYTE>& reply : replies) EXPECT_EQ(Process(reply), 1);
    EXPECT_EQ(replies[0][8], 41);  // the sequence is echoed
    EXPECT_EQ(replies[1][8], 42);
    EXPECT_EQ(g_StockCount, (int)station.InitialData().Stocks().size());
    EXPECT_EQ(g_FuturesCount, (int)station.InitialData().Contracts().size());
    EXPECT_EQ(host.m_bQuotesReady, 1);
    EXPECT_EQ(host.m_bStockInitPending, 0);
    EXPECT_EQ(host.m_nStockInitStamp, (uint32_t)station.InitialData().StockStamp());
    VMCloseAll(nullptr);
    // Runs the events still queued after closing while the station and the catcher, both locals of
    // this test, still exist.
    platform::ProcessPendingEvents();
}

TEST_F(InitDataTest, EveryIndexIsPushedAfterTheStockTables) {
    CStationServer station;
    CReplyCatcher catcher;
    VMHANDLE link = ConnectToStation(station, dir / "vmClient.ini", catcher);
    ASSERT_NE(link, nullptr);
    std::vector<BYTE> stocks = InitRequest(INIT_STOCK_REQUEST, 41, 0);
    VMSendData(link, stocks.data(), (int)stocks.size());
    // The wait ends with the first message of type 0x0500, low byte first, so the quotes of all
    // indexes must have come by then.
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& r : catcher.replies)
            if (r[0] == 0x00 && r[1] == 0x05) return true;
        return false;
    }));
    int indexes = 0;
    for (const StationStock& s : station.InitialData().Stocks()) indexes += (s.market & 0x0F) == 0;
    int pushed = 0;
    // Bytes 2 and 3 hold the message's record count, low byte first. Summing them lets the indexes
    // arrive in one push or in several.
    for (const auto& r : catcher.replies)
        if (r[0] == 0x00 && r[1] == 0x05) pushed += (int)(r[2] | r[3] << 8);
    EXPECT_GT(indexes, 2);
    EXPECT_EQ(pushed, indexes);
    VMCloseAll(nullptr);
    platform::ProcessPendingEvents();
}

}  // namespace

namespace {

// The shipped "FutVarityCli.dat": one record per futures product of the exchanges, as the merge
// makes them from the station's products (the merge only extends a list that has records).
TEST_F(StationTablesTest, ShippedVarietyFileHoldsEveryProduct) {
    FutVarityRecord first {};
    memcpy(first.key, "0117", 4);
    memcpy(first.letters, "cu", 2);
    first.priceTick = 10;
    first.multiplier = 5;
    first.defaultLots = 1;
    g_FutVarietyList.Add(first);
    LoadFutVarietyList();
    ASSERT_EQ(g_FutVarietyList.GetSize(), (int)data.Products().size());
    // The file is the list's memory as it stands, so a change to the record's layout changes the
    // file as well as a change to a product does.
    std::string expected((const char*)g_FutVarietyList.GetData(), (size_t)g_FutVarietyList.GetSize() * sizeof(FutVarityRecord));
    // The fixtures folder is tests/station/fixtures of the source tree.
    std::string path = (std::filesystem::path(LIRANO_TEST_FIXTURES).parent_path().parent_path().parent_path() / "dist" /
                        FUT_VARIETY_FILE).string();
    // With the variable set the file is written before it is read back, so the comparison below
    // then tells nothing about the earlier file. Set it only to take over new contents on purpose.
    if (getenv("LIRANO_WRITE_DIST")) TempDir::Write(path, expected);  // regenerates the shipped file
    std::string shipped = TempDir::Read(path);
    EXPECT_EQ(shipped, expected);
}

}  // namespace

// The simulated station's quote feed: its random walk, the care-quote requests it reads and the
// pushes it writes, merged by the client's own code into tables built from the station's data.
#include <gtest/gtest.h>

#include <cstring>

#include "market/QuotePush.h"
#include "platform/core/Clock.h"
#include "tests/market/InitDataFixture.h"
#include "tests/station/StationTime.h"
#include "tools/station/InitialData.h"
#include "tools/station/PriceWalk.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/StationServer.h"

namespace {

StationConfig Seeded(DWORD seed) {
    StationConfig config;
    config.nSeed = seed;
    config.nQuoteIntervalMs = 0;
    return config;
}

// The nearest month of a product: the listing follows today's date.
int NearestContract(CStationServer& server, BYTE market, const char* letters) {
    const CStationInitialData& data = server.InitialData();
    return data.Products()[(size_t)data.FindProduct(market, letters)].contracts.front();
}

int StockIndex(CStationServer& server, BYTE market, const char* code) {
    const auto& stocks = server.InitialData().Stocks();
    for (size_t i = 0; i < stocks.size(); ++i) {
        if (stocks[i].market == market && stocks[i].code == code) return (int)i;
    }
    return -1;
}

class QuoteFeedTest : public InitDataTest {
protected:
    void SetUp() override {
        InitDataTest::SetUp();
        // The walk is a function of the clock's second: one clock makes every run walk alike,
        // whatever the hour the tests run at.
        platform::SetFakeClock(kWednesday, 0);
        ASSERT_EQ(Process(server.InitialData().StockReply(nullptr, 0)), 1);
        ASSERT_EQ(Process(server.InitialData().FuturesReply(nullptr, 0)), 1);
        g_QuotePushCycle = 1;
        keys = { { true, StockIndex(server, 0x11, "600519") }, { true, StockIndex(server, 0x21, "000001") },
                 { true, StockIndex(server, 0x10, "0A0001") }, { false, NearestContract(server, STATION_SHFE, "rb") },
                 { false, NearestContract(server, STATION_SHFE, "au") }, { false, server.InitialData().FuturesCount() } };
        for (const auto& k : keys) ASSERT_GE(k.index, 0);
    }
    const int32_t* ClientWords(const StationQuoteKey& key) {
        return key.stock ? g_StockQuotes[key.index].word : g_FuturesQuotes[key.index].word;
    }
    void Merge(const std::vector<BYTE>& push) {
        ASSERT_EQ(MergeQuotePush(push.data(), (int)push.size(), nullptr), 1);
        AdvanceQuotePushCycle();
    }
    // What both sides must agree on after every push.
    void ExpectSameQuotes() {
        for (const StationQuoteKey& key : keys) {
            SCOPED_TRACE(key.index);
            const StationQuote& q = feed().Quote(key);
            const int32_t* w = ClientWords(key);
            EXPECT_EQ(w[QUOTE_LAST_PRICE], q.last);
            EXPECT_EQ(w[QUOTE_HIGH], q.high);
            EXPECT_EQ(w[QUOTE_LOW], q.low);
            EXPECT_EQ(w[QUOTE_VOLUME], q.volume);
            EXPECT_EQ(w[QUOTE_AMOUNT], (int32_t)q.amount);
            if (key.stock) continue;
            EXPECT_EQ(w[QUOTE_BID_PRICE], q.bid[0]);
            EXPECT_EQ(w[QUOTE_ASK_PRICE], q.ask[0]);
            EXPECT_EQ(w[QUOTE_OPEN_INTEREST], q.openInterest);
            EXPECT_EQ(w[QUOTE_LAST_VOLUME], q.traded ? q.lastVolume : w[QUOTE_LAST_VOLUME]);
            EXPECT_EQ((int32_t)g_FuturesTable[key.index].refPrice, q.ref);  // a packed field, read by value
            // The limits the order panels show are those the simulated broker holds orders to.
            int32_t lower, upper;
            WalkLimits(q.ref, server.InitialData().Contracts()[(size_t)key.index].tickNumerator, lower, upper);
            EXPECT_EQ(w[QUOTE_UPPER_LIMIT], upper);
            EXPECT_EQ(w[QUOTE_LOWER_LIMIT], lower);
            EXPECT_LE(lower, q.last);
            EXPECT_GE(upper, q.last);
        }
    }
    CStationQuoteFeed& feed() { return server.QuoteFeed(); }

    CStationServer server { Seeded(7) };
    std::vector<StationQuoteKey> keys;
};

TEST_F(QuoteFeedTest, PushesMergeIntoTheClientsQuotes) {
    Merge(feed().BuildPush(keys, true));
    ExpectSameQuotes();
    EXPECT_EQ(g_StockQuotes[keys[1].index].lastPrice, feed().Quote(keys[1]).last);  // a Shenzhen stock
    EXPECT_TRUE(g_FuturesQuotes[keys[3].index].flags & QUOTE_TRADED);
    // Stock volumes arrive in lots: the record's divisor leaves them as they are.
    EXPECT_EQ(g_StockTable[keys[0].index].volumeUnit, 1);

    int traded = 0;
    for (int step = 0; step < 30; ++step) {
        for (const auto& key : keys) traded += feed().Advance(key) ? 1 : 0;
        std::vector<BYTE> push = feed().BuildPush(keys, false);
        if (push.empty()) continue;
        Merge(push);
        ExpectSameQuotes();
    }
    EXPECT_GT(traded, 40);
}

TEST_F(QuoteFeedTest, WalkStaysOnTicksWithinTheLimits) {
    for (const StationQuoteKey& key : keys) {
        SCOPED_TRACE(key.index);
        const int tick = key.stock ? 1 : server.InitialData().Contracts()[(size_t)key.index].tickNumerator;
        int32_t volume = feed().Quote(key).volume;
        int32_t lowest = feed().Quote(key).last, highest = lowest;
        for (int step = 0; step < 400; ++step) {
            feed().Advance(key);
            const StationQuote& q = feed().Quote(key);
            ASSERT_EQ(q.last % tick, 0);
            ASSERT_LE(std::abs(q.last - q.ref), q.ref * 0.08 + tick);
            ASSERT_GE(q.volume, volume);
            ASSERT_TRUE(q.low <= q.last && q.last <= q.high);
            ASSERT_LT(q.bid[0], q.ask[0]);
            ASSERT_GE(q.openInterest, 0);
            ASSERT_LT(q.amount, 2147483647.0);  // ten thousand yuan in an i32
            volume = q.volume;
            lowest = std::min(lowest, q.last);
            highest = std::max(highest, q.last);
        }
        EXPECT_LT(lowest, highest);  // it moves
    }
}

// The big orders the station ranks by are those the client counts: a full snapshot hands over
// the station's, and the trades after it add up alike on both sides, at every level.
TEST_F(QuoteFeedTest, BigOrdersAgreeWithTheClients) {
    const std::vector<StationQuoteKey> stocks(keys.begin(), keys.begin() + 2);  // the A shares
    const BYTE previousLevel = g_BigOrderLevel;
    int counted = 0;
    for (BYTE level : { (BYTE)0, (BYTE)1, (BYTE)5 }) {
        SCOPED_TRACE((int)level);
        g_BigOrderLevel = level;
        for (int step = 0; step < 400; ++step) {
            // A full snapshot now and then, as a page that asks for the stock again gets.
            const bool full = step % 100 == 0;
            for (const auto& key : stocks) feed().Advance(key);
            std::vector<BYTE> push = feed().BuildPush(stocks, full, level);
            if (push.empty()) continue;
            Merge(push);
            for (const auto& key : stocks) {
                const StockQuote& client = g_StockQuotes[key.index];
                const StationBigOrders& station = feed().Quote(key).bigOrders[level];
                ASSERT_EQ(client.sellBigOrders.count, station.sell.count) << "step " << step;
                ASSERT_EQ(client.buyBigOrders.count, station.buy.count) << "step " << step;
                ASSERT_FLOAT_EQ(client.sellBigOrders.volume, station.sell.volume);
                ASSERT_FLOAT_EQ(client.buyBigOrders.volume, station.buy.volume);
                ASSERT_NEAR(client.buyBigOrders.amount, station.buy.amount, 1e-3 * (1 + station.buy.amount));
            }
        }
        for (const auto& key : stocks)
            counted += feed().Quote(key).bigOrders[level].sell.count + feed().Quote(key).bigOrders[level].buy.count;
    }
    g_BigOrderLevel = previousLevel;
    EXPECT_GT(counted, 0);
}

TEST(StationQuoteWalkTest, SameSeedSameWalk) {
    // One clock for the three: a walk starts at the second its quote opens.
    platform::SetFakeClock(kWednesday, 0);
    CStationServer a(Seeded(3)), b(Seeded(3)), c(Seeded(4));
    const StationQuoteKey rb { false, NearestContract(a, STATION_SHFE, "rb") };
    std::vector<int32_t> pa, pb, pc;
    for (int step = 0; step < 50; ++step) {
        a.QuoteFeed().Advance(rb);
        b.QuoteFeed().Advance(rb);
        c.QuoteFeed().Advance(rb);
        pa.push_back(a.QuoteFeed().Quote(rb).last);
        pb.push_back(b.QuoteFeed().Quote(rb).last);
        pc.push_back(c.QuoteFeed().Quote(rb).last);
    }
    EXPECT_EQ(pa, pb);
    EXPECT_NE(pa, pc);
}

TEST_F(QuoteFeedTest, CareRequestEntriesAreCheckedAgainstTheTables) {
    const int rb = NearestContract(server, STATION_SHFE, "rb");
    ReplyBuilder r;
    r.u16(0x340).zeros(6).u8(0x06).u8(3).u16(4);
    r.u8('0').i32(rb).zeros(2);                             // rb
    r.u8('1').i32(rb).zeros(2);                             // another market at that index
    r.u8('0').i32((int32_t)server.InitialData().Contracts().size()).zeros(2);  // past the table
    r.u8(0x11).text("600519", 6);                           // a stock by its key
    std::vector<BYTE> request = r.Take();
    auto found = feed().CareRequestKeys(request.data(), (int)request.size());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_FALSE(found[0].stock);
    EXPECT_EQ(found[0].index, rb);
    EXPECT_TRUE(found[1].stock);
    EXPECT_EQ(found[1].index, keys[0].index);

    // A count beyond the entries names nothing.
    PatchAt<WORD>(request, 10, 5);
    EXPECT_TRUE(feed().CareRequestKeys(request.data(), (int)request.size()).empty());
    EXPECT_TRUE(feed().CareRequestKeys(request.data(), 11).empty());
}

}  // namespace

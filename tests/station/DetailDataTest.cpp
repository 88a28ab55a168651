// The station's day details: an index's points, a stock's deals and the market's big deals, read
// from the one market every other reply reads, in the client's layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/station/StationTime.h"
#include "tools/station/DetailData.h"
#include "tools/station/InitialData.h"
#include "tools/station/MarketDay.h"

namespace {

template <class T>
T DetailAt(const std::vector<BYTE>& v, size_t offset) {
    T value {};
    std::memcpy(&value, &v[offset], sizeof value);
    return value;
}

class StationDetailTest : public ::testing::Test {
protected:
    StationQuoteKey Stock(const char* key7) { return { true, data.FindStock((const BYTE*)key7) }; }

    CStationInitialData data { 7, kWednesday };
    CStationMarket market { data, 7, false };
};

// A stock's deals are its trades: each at its price, the day's volume running up to the quote's.
TEST_F(StationDetailTest, DealsAreTheStocksTradesOfTheDaySoFar) {
    const StationQuoteKey pufa = Stock("\x11" "600000");
    const time_t at = kWednesday + 3 * 3600;  // 13:00, the lunch break
    const std::vector<BYTE> deals = StationDeals(market, pufa, at);
    ASSERT_EQ(deals.size() % 18, 0u);
    ASSERT_GT(deals.size() / 18, 241u);
    const StationQuote q = market.QuoteAt(pufa, at);
    int lastPoint = 0, lastVolume = 0;
    for (size_t i = 0; i < deals.size(); i += 18) {
        const uint16_t point = DetailAt<uint16_t>(deals, i);
        const int32_t price = DetailAt<int32_t>(deals, i + 2), volume = DetailAt<int32_t>(deals, i + 6);
        const int m = point & ~0x6000;
        EXPECT_NE(point & 0x6000, 0x6000);  // never both a buy and a sell
        EXPECT_GE(m, lastPoint);
        EXPECT_LE(m, 120);  // the morning's
        EXPECT_GT(volume, lastVolume);
        EXPECT_GE(price, q.low);
        EXPECT_LE(price, q.high);
        EXPECT_LT(DetailAt<int32_t>(deals, i + 10), DetailAt<int32_t>(deals, i + 14));  // bid below ask
        lastPoint = m;
        lastVolume = volume;
    }
    EXPECT_EQ(lastVolume, q.volume);
    EXPECT_EQ(DetailAt<int32_t>(deals, deals.size() - 16), q.last);
}

// An index's points: one a minute from the opening, each at the index's close of the minute, with
// its running volume and amount.
TEST_F(StationDetailTest, IndexPointsCoverTheDaySoFar) {
    const StationQuoteKey index = Stock("\x10" "0A0001");
    const time_t at = kWednesday + 3600 + 20;  // 11:00:20
    const std::vector<BYTE> points = StationIndexMinutes(market, index, at);
    ASSERT_EQ(points.size(), 92u * 16);  // 9:30 to the point under way, 11:01
    const StationQuote q = market.QuoteAt(index, at);
    EXPECT_EQ(DetailAt<int32_t>(points, 0), q.open);
    EXPECT_EQ(DetailAt<int32_t>(points, 91 * 16), q.last);
    EXPECT_EQ(DetailAt<int32_t>(points, 91 * 16 + 4), q.volume);
    EXPECT_EQ(DetailAt<int32_t>(points, 91 * 16 + 8), (int32_t)q.amount);
    for (size_t i = 0; i < points.size(); i += 16) {
        EXPECT_GE(DetailAt<int32_t>(points, i), q.low);
        EXPECT_LE(DetailAt<int32_t>(points, i), q.high);
        EXPECT_GT(DetailAt<int16_t>(points, i + 12) + DetailAt<int16_t>(points, i + 14), 0);
    }
}

// The market's big deals: the A shares' own trades of the day, each at a price its stock traded
// at in that minute, the newest first; before the opening those of the day before.
TEST_F(StationDetailTest, BigDealsAreTradesWithinTheirMinutesRange) {
    std::vector<BYTE> request(19, 0);
    request[0] = 0x10;
    request[13] = 5;  // 500 lots a trade
    struct Case {
        time_t now;
        int lastPoint;
    } cases[] = {
        { kWednesday - 45 * 60, 240 },   // 9:15: the day before, whole
        { kWednesday + 24 * 60, 54 },    // 10:24
        { kWednesday + 2 * 3600, 120 },  // 12:00, the lunch break
        { kWednesday + 7 * 3600, 240 },  // 17:00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastPoint);
        const std::vector<BYTE> reply = StationBigDeals(market, request.data(), (int)request.size(), c.now);
        const int16_t n = DetailAt<int16_t>(reply, 10);
        ASSERT_GT(n, 10);
        ASSERT_EQ(reply.size(), 12u + 13u * n);
        int previous = c.lastPoint;
        for (int i = 0; i < n; ++i) {
            const size_t at = 12 + 13 * (size_t)i;
            const uint16_t id = DetailAt<uint16_t>(reply, at);
            const int point = DetailAt<uint16_t>(reply, at + 2);
            const int32_t price = DetailAt<int32_t>(reply, at + 4);
            EXPECT_GE(DetailAt<float>(reply, at + 8), 500.0f);
            EXPECT_TRUE(reply[at + 12] == 0x20 || reply[at + 12] == 0x10);
            EXPECT_LE(point, previous);
            previous = point;
            // The stock's minute of the deal spans its price.
            int stock = -1;
            for (size_t k = 0; k < data.Stocks().size(); ++k) {
                const StationStock& s = data.Stocks()[k];
                if ((s.market & 0x0F) == 1 && s.id + ((s.market & 0xF0) == 0x20 ? 10000 : 0) == id) stock = (int)k;
            }
            ASSERT_GE(stock, 0) << id;
            const std::vector<MarketMinute> minutes = market.DayAt({ true, stock }, c.now).MinutesTo(c.now);
            ASSERT_LT((size_t)point, minutes.size());
            EXPECT_GE(price, minutes[(size_t)point].low) << id << " at point " << point;
            EXPECT_LE(price, minutes[(size_t)point].high) << id << " at point " << point;
        }
    }
}

}  // namespace

// The station's day details: the same day for the same seed, items in the client's layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/station/StationTime.h"
#include "tools/station/DetailData.h"
#include "tools/station/InitialData.h"

namespace {

const StationStock& StockOf(const CStationInitialData& data, BYTE market, const char* code) {
    for (const StationStock& s : data.Stocks())
        if (s.market == market && s.code == code) return s;
    return data.Stocks().front();
}

TEST(StationDetailTest, DealsRunThroughTheDayWithGrowingVolume) {
    CStationInitialData data(7, kWednesday);
    const StationStock& stock = StockOf(data, 0x11, "600000");
    const std::vector<BYTE> deals = StationDeals(stock, 7, 240);
    ASSERT_EQ(deals.size() % 18, 0u);
    ASSERT_GT(deals.size() / 18, 241u);
    EXPECT_EQ(deals, StationDeals(stock, 7, 240));
    EXPECT_NE(deals, StationDeals(stock, 8, 240));
    int lastMinute = 0, lastVolume = 0;
    for (size_t i = 0; i < deals.size(); i += 18) {
        uint16_t minute;
        int32_t price, volume;
        std::memcpy(&minute, &deals[i], 2);
        std::memcpy(&price, &deals[i + 2], 4);
        std::memcpy(&volume, &deals[i + 6], 4);
        const int m = minute & ~0x6000;
        EXPECT_NE(minute & 0x6000, 0x6000);  // never both a buy and a sell
        EXPECT_GE(m, lastMinute);
        EXPECT_LE(m, 240);
        EXPECT_GT(volume, lastVolume);
        EXPECT_GT(price, 0);
        lastMinute = m;
        lastVolume = volume;
    }
}

TEST(StationDetailTest, IndexMinutesCoverEveryMinuteIndex) {
    CStationInitialData data(7, kWednesday);
    const StationStock& index = StockOf(data, 0x10, "0A0001");
    const std::vector<BYTE> minutes = StationIndexMinutes(index, 7, 240);
    ASSERT_EQ(minutes.size(), 241u * 16);
    int32_t first, last, lastVolume;
    std::memcpy(&first, &minutes[0], 4);
    std::memcpy(&last, &minutes[240 * 16], 4);
    std::memcpy(&lastVolume, &minutes[240 * 16 + 4], 4);
    EXPECT_NEAR(first, index.refPrice, index.refPrice / 100);
    EXPECT_NEAR(last, index.refPrice, index.refPrice / 10);
    EXPECT_GT(lastVolume, 0);
}

// The market's big deals of the day so far: stamped from the minute the clock stands at back
// towards the open, the newest first; before the open those of the day before.
TEST(StationDetailTest, BigDealsLieWithinTheDaySoFar) {
    CStationInitialData data(7, kWednesday);
    std::vector<BYTE> request(19, 0);
    request[0] = 0x10;
    request[13] = 1;  // the level
    struct Case {
        time_t now;
        int lastMinute;  // -1: no reply
    } cases[] = {
        { kWednesday - 45 * 60, 240 },  // 9:15: the day before, whole
        { kWednesday + 24 * 60, 54 },  // 10:24
        { kWednesday + 2 * 3600, 120 },  // 12:00, the lunch break
        { kWednesday + 7 * 3600, 240 },  // 17:00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastMinute);
        const std::vector<BYTE> reply = StationBigDeals(data, 7, request.data(), (int)request.size(), c.now);
        if (c.lastMinute < 0) {
            EXPECT_TRUE(reply.empty());
            continue;
        }
        int16_t n;
        std::memcpy(&n, &reply[10], 2);
        ASSERT_GT(n, 10);
        ASSERT_EQ(reply.size(), 12u + 13u * n);
        int previous = c.lastMinute + 1;
        for (int i = 0; i < n; ++i) {
            uint16_t minute;
            std::memcpy(&minute, &reply[12 + 13 * i + 2], 2);
            EXPECT_LE(minute, previous);
            previous = minute;
            if (i == 0) {
                EXPECT_EQ(minute, c.lastMinute);
            }
        }
        EXPECT_LT(previous, c.lastMinute / 2 + 1);  // back towards the open
    }
}

}  // namespace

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

}  // namespace

// When the station's instruments trade: the trading day a moment shows, its minutes, and the
// night sessions the client ships, product by product.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/core/Clock.h"
#include "tests/station/StationTime.h"
#include "tools/station/InitialData.h"
#include "tools/station/TradingCalendar.h"

namespace {

// 2026-12-15 is a Tuesday.
time_t December(int day, int h, int m, int s = 0) { return CTime(2026, 12, day, h, m, s).GetTime(); }

int NearestMonth(const CStationInitialData& data, BYTE market, const char* letters) {
    return data.Products()[(size_t)data.FindProduct(market, letters)].contracts.front();
}

struct DayCase {
    const char* name;
    BYTE market;
    const char* letters;
    int day, h, m;
    int date;     // the trading day shown
    int begun;    // its minutes begun by then (in a break, those before it)
};

class TradingDayTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(TradingDayTest, AMomentShowsTheLatestDayBegunAndItsMinutesSoFar) {
    const DayCase& c = GetParam();
    const TradingSchedule schedule = c.market ? ProductSchedule(c.market, c.letters) : StockSchedule();
    const time_t t = December(c.day, c.h, c.m);
    ASSERT_EQ(TradingDateAt(schedule, t), c.date);
    const CTradingDay day(schedule, c.date, false);
    EXPECT_EQ(day.MinuteAt(t) + 1, c.begun);
    EXPECT_LE(day.First(), t);
}

INSTANTIATE_TEST_SUITE_P(
    Hours, TradingDayTest,
    ::testing::Values(
        // rb: the night 21:00-23:00 (120 minutes) opens the next weekday's trading day.
        DayCase { "RebarMorning", STATION_SHFE, "rb", 15, 10, 20, 20261215, 120 + 75 },
        DayCase { "RebarNight", STATION_SHFE, "rb", 15, 21, 30, 20261216, 31 },
        DayCase { "RebarBeforeTheNight", STATION_SHFE, "rb", 15, 18, 0, 20261215, 120 + 225 },
        DayCase { "RebarAfterTheNight", STATION_SHFE, "rb", 16, 2, 0, 20261216, 120 },
        // au trades to 02:30, cu to 01:00; Friday's night opens Monday's day.
        DayCase { "GoldAfterMidnight", STATION_SHFE, "au", 16, 2, 0, 20261216, 301 },
        DayCase { "CopperAfterItsNight", STATION_SHFE, "cu", 16, 2, 0, 20261216, 240 },
        DayCase { "GoldSaturdayMorning", STATION_SHFE, "au", 19, 2, 0, 20261221, 301 },
        DayCase { "RebarWeekend", STATION_SHFE, "rb", 20, 12, 0, 20261221, 120 },
        // The index futures have no night: before 9:30 the day before; the treasuries close at 15:15.
        DayCase { "IndexFuturesAtNight", STATION_CFFEX, "IF", 15, 22, 0, 20261215, 240 },
        DayCase { "IndexFuturesEarly", STATION_CFFEX, "IF", 16, 9, 0, 20261215, 240 },
        DayCase { "TreasuryAfternoon", STATION_CFFEX, "T", 15, 15, 10, 20261215, 120 + 131 },
        // Stocks: the opening auction is point 0, a minute's point is its end.
        DayCase { "StocksAtTheOpening", 0, "", 15, 9, 30, 20261215, 1 },
        DayCase { "StocksAtLunch", 0, "", 15, 12, 0, 20261215, 121 },
        DayCase { "StocksAfterTheClose", 0, "", 15, 15, 30, 20261215, 241 },
        DayCase { "StocksBeforeTheOpening", 0, "", 15, 9, 0, 20261214, 241 },
        DayCase { "StocksOnSunday", 0, "", 20, 10, 0, 20261218, 241 }),
    [](const ::testing::TestParamInfo<DayCase>& info) { return std::string(info.param.name); });

TEST(TradingCalendarTest, StockPointsEndTheirMinutes) {
    const CTradingDay day(StockSchedule(), 20261215, false);
    ASSERT_EQ(day.SessionMinutes(), 241);
    struct {
        int h, m, s;
        int point;
    } cases[] = { { 9, 29, 0, 0 },   { 9, 30, 0, 0 },   { 9, 30, 1, 1 },    { 9, 31, 0, 1 },   { 11, 30, 0, 120 },
                  { 12, 30, 0, 120 }, { 13, 0, 1, 121 }, { 14, 59, 59, 240 }, { 15, 0, 0, 240 }, { 20, 0, 0, 240 } };
    for (const auto& c : cases) EXPECT_EQ(StockPointAt(day, December(15, c.h, c.m, c.s)), c.point) << c.h << ":" << c.m << ":" << c.s;
    EXPECT_EQ(day.Label(121), December(15, 13, 1));
    EXPECT_EQ(day.Close(), December(15, 15, 0));
}

// An always-open day goes on trading after its sessions, up to the next day's first second.
TEST(TradingCalendarTest, AnAlwaysOpenDayTradesUntilTheNextOne) {
    const TradingSchedule rb = ProductSchedule(STATION_SHFE, "rb");
    const CTradingDay friday(rb, 20261218, true);
    EXPECT_EQ(friday.Last(), December(18, 21, 0) - 1);
    EXPECT_EQ(CTradingDay(rb, 20261218, false).Last(), December(18, 15, 0) - 1);
    const int m = friday.MinuteAt(December(18, 18, 0, 30));
    EXPECT_EQ(friday.Minute(m).first, December(18, 18, 0));
    EXPECT_EQ(friday.Minute(m).index, friday.SecondsTo(December(18, 18, 0)) - 1);
    const CTradingDay stocks(StockSchedule(), 20261218, true);
    EXPECT_EQ(stocks.Last(), December(21, 9, 30) - 1);  // Monday's opening
    EXPECT_EQ(StockPointAt(stocks, December(19, 10, 0)), 240);
}

// Options and spreads trade when their product does: a spread's id begins with the exchange's
// prefix ("SP m2605&m2609"), an index option's letters are its own ("IO").
TEST(TradingCalendarTest, OptionsAndSpreadsKeepTheirProductsSessions) {
    const CStationInitialData data(3, kWednesday);
    int checked = 0;
    for (const StationContract& c : data.Contracts()) {
        if (c.kind != 0x42 && c.kind != 0x44) continue;
        SCOPED_TRACE(c.instrumentId);
        const StationContract& futures = data.Contracts()[(size_t)data.Products()[(size_t)c.product].contracts.front()];
        const TradingSchedule a = ContractSchedule(c), b = ContractSchedule(futures);
        EXPECT_EQ(a.nightClose, b.nightClose);
        EXPECT_EQ(a.day, b.day);
        ++checked;
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(ContractSchedule(data.Contracts()[(size_t)NearestMonth(data, STATION_CFFEX, "IF")]).nightClose, 0);
}

// The night of every product the station lists is the one the client ships in "NightTrade.cfg"
// (market byte, the product's key code, variant 0 02:30, 1 01:00, 2 23:30, 3 23:00); a product
// it does not list has no night.
TEST(TradingCalendarTest, NightsAreThoseTheClientShips) {
    std::ifstream file(std::string(LIRANO_SOURCE_DIR) + "dist/NightTrade.cfg", std::ios::binary);
    ASSERT_TRUE(file.good());
    const int kCloses[] = { 1440 + 150, 1440 + 60, 1410, 1380 };
    std::set<std::pair<int, std::string>> shipped;
    const CStationInitialData data(3, kWednesday);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string market, code;
        int variant = -1;
        if (line.empty() || line[0] == ';' || !(fields >> market >> code >> variant)) continue;
        const int byte = std::stoi(market, nullptr, 16);
        shipped.insert({ byte, code });
        for (const StationProduct& p : data.Products()) {
            if (p.market != byte || p.keyCode != code) continue;
            EXPECT_EQ(ProductSchedule(p.market, p.letters).nightClose, kCloses[variant]) << p.letters;
        }
    }
    ASSERT_GT(shipped.size(), 30u);
    for (const StationProduct& p : data.Products()) {
        if (!shipped.count({ p.market, p.keyCode })) {
            EXPECT_EQ(ProductSchedule(p.market, p.letters).nightClose, 0) << p.letters;
        }
    }
}

}  // namespace

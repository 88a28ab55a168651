// The day the station serves at every hour of China time. Stocks: from 9:30 on a weekday the day
// so far; before the opening and at a weekend the last weekday's, finished and whole. A contract
// without a night session serves its last day whole until its first session begins; its quote
// carries the clock while it trades, and in a break or after the close the end of its last minute. Quotes, minutes, deals, big deals and the tables' date agree on it. And every request that shows one
// instrument has the station push it from then on, whichever page asked.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "tests/market/InitDataFixture.h"
#include "tests/station/StationLink.h"
#include "tools/station/DayTicks.h"
#include "tools/station/DetailData.h"
#include "tools/station/InitialData.h"
#include "tools/station/MarketDay.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/Ticks.h"

namespace {

// March 2026: the 9th is a Monday, the 7th and 8th a weekend.
time_t March(int day, int hour, int minute) { return CTime(2026, 3, day, hour, minute, 0).GetTime(); }

StationConfig ServedDayConfig(DWORD seed) {
    StationConfig config;
    config.nSeed = seed;
    config.nQuoteIntervalMs = 0;
    return config;
}

std::vector<BYTE> KeyRequest(WORD type, const char* key7, int16_t count = 1) {
    return ReplyBuilder().u16(type).zeros(6).u16(8).i16(count).raw(key7, 7).Take();
}

// A futures request: the market byte and the contract's table position at 12.
std::vector<BYTE> ContractRequest(WORD type, int16_t count, const StationContract& c, int index) {
    return ReplyBuilder().u16(type).zeros(6).u16(8).i16(count).u8(c.market).i32(index).zeros(2).Take();
}

int16_t I16At(const std::vector<BYTE>& v, size_t at) {
    int16_t n = 0;
    if (v.size() >= at + 2) std::memcpy(&n, v.data() + at, 2);
    return n;
}

const char kMoutai[] = "\x11" "600519";
const char kShanghai[] = "\x10" "0A0001";

struct HourCase {
    const char* name;
    int day, hour, minute;
    int stockDate;         // the stock day served
    int point;             // the point of that day a stock's quote stands at
    int contractMinutes;   // the index futures' minutes of the day shown
    time_t contractTime;   // the time its quote carries; 0 the clock's
};

class ServedDayTest : public ::testing::TestWithParam<HourCase> {
protected:
    void SetUp() override { platform::SetFakeClock(March(GetParam().day, GetParam().hour, GetParam().minute), 0); }
    void TearDown() override { platform::UseRealClock(); }
};

TEST_P(ServedDayTest, QuotesMinutesDealsAndTheTablesAgreeOnTheDay) {
    const HourCase& c = GetParam();
    const time_t now = platform::Now();
    CStationServer server { ServedDayConfig(7) };
    const CStationInitialData& data = server.InitialData();

    // The category blocks' date, which the client's minute charts and quote times go by.
    const std::vector<BYTE> tables = data.StockReply(nullptr, 0);
    ASSERT_GT(tables.size(), 20u);
    EXPECT_EQ((int)(tables[14] | tables[15] << 8 | tables[16] << 16 | tables[17] << 24), c.stockDate);

    // A stock's quote stands at the day's point, holding about the share of a day's trading its
    // minutes hold: the volume ratio the client works out of it is an ordinary one.
    const int moutai = data.FindStock((const BYTE*)kMoutai);
    ASSERT_GE(moutai, 0);
    const StationQuote& q = server.QuoteFeed().Quote({ true, moutai });
    EXPECT_EQ(q.time, c.point);
    const double ratio = q.volume * 241.0 / data.Stocks()[(size_t)moutai].avgDailyVolume / (q.time + 1);
    EXPECT_GT(ratio, 0.5);
    EXPECT_LT(ratio, 2.0);

    // Its minutes lead up to that point; the index's trend holds every point through it.
    const std::vector<BYTE> minutes = MinuteTickReply(server, now, KeyRequest(0x401, kMoutai).data(), 19);
    EXPECT_EQ(I16At(minutes, 10), c.point + 1);
    const int shanghai = data.FindStock((const BYTE*)kShanghai);
    const std::vector<BYTE> trend = IndexMinuteReply(server, now, KeyRequest(0x600, kShanghai).data(), 19);
    const int16_t points = I16At(trend, 18);
    ASSERT_EQ(points, c.point + 1);
    int32_t last[2];
    ASSERT_EQ(trend.size(), 20u + 8u * (size_t)points);
    std::memcpy(last, trend.data() + 20 + 8 * (size_t)(points - 1), 8);
    EXPECT_EQ(last[0], server.QuoteFeed().Quote({ true, shanghai }).last);
    EXPECT_EQ(last[1], server.QuoteFeed().Quote({ true, shanghai }).volume);

    // The big deals of that day: every one at or before its point.
    const std::vector<BYTE> deals = StationBigDeals(server.Market(), KeyRequest(0x10, "\0\0\0\0\0\0").data(), 19, now);
    ASSERT_GT(I16At(deals, 10), 0);
    for (size_t at = 12; at + 13 <= deals.size(); at += 13) ASSERT_LE(I16At(deals, at + 2), c.point);

    // The index futures: the minutes shown (each that traded; the one just begun may not have
    // yet) and the time its quote carries.
    const int index = data.Products()[(size_t)data.FindProduct(STATION_CFFEX, "IF")].contracts.front();
    const StationContract& contract = data.Contracts()[(size_t)index];
    const std::vector<BYTE> ticks = DayTickReply(server, now, ContractRequest(0x8913, -400, contract, index).data(), 19);
    EXPECT_LE(I16At(ticks, 10), c.contractMinutes);
    EXPECT_GE(I16At(ticks, 10), c.contractMinutes - 1);
    EXPECT_EQ(server.QuoteFeed().Quote({ false, index }).time, (int32_t)(c.contractTime ? c.contractTime : now));
}

INSTANTIATE_TEST_SUITE_P(
    ChinaHours, ServedDayTest,
    ::testing::Values(HourCase { "BeforeTheOpening", 10, 3, 0, 20260309, 240, 240, March(9, 15, 0) },
                      HourCase { "Morning", 10, 10, 0, 20260310, 30, 31, 0 },
                      HourCase { "Lunch", 10, 12, 0, 20260310, 120, 120, March(10, 11, 30) },
                      HourCase { "Afternoon", 10, 14, 0, 20260310, 180, 181, 0 },
                      HourCase { "AfterTheClose", 10, 16, 0, 20260310, 240, 240, March(10, 15, 0) },
                      HourCase { "MondayMorning", 9, 8, 0, 20260306, 240, 240, March(6, 15, 0) },
                      HourCase { "Weekend", 7, 11, 0, 20260306, 240, 240, March(6, 15, 0) }),
    [](const ::testing::TestParamInfo<HourCase>& info) { return std::string(info.param.name); });

// A stock's new day opens at 9:30 in a station that served the day before until then.
TEST(ServedDayOpeningTest, AStocksQuoteOpensAfreshAtHalfPastNine) {
    platform::SetFakeClock(March(10, 9, 29), 0);
    CStationServer server { ServedDayConfig(7) };
    const StationQuoteKey moutai { true, server.InitialData().FindStock((const BYTE*)kMoutai) };
    const int32_t dayBefore = server.QuoteFeed().Quote(moutai).volume;
    EXPECT_EQ(server.QuoteFeed().Quote(moutai).time, 240);
    platform::AdvanceFakeClock(60 * 1000);
    EXPECT_TRUE(server.QuoteFeed().Advance(moutai));  // every word goes out, traded or not
    const StationQuote& q = server.QuoteFeed().Quote(moutai);
    EXPECT_EQ(q.time, 0);
    EXPECT_LT(q.volume * 100, dayBefore);
    platform::UseRealClock();
}

// A request and the instrument it shows: a stock or index by market and code (kind 0), or the
// first contract of a kind (1 futures, 0x42 option) of a market's product.
struct WatchCase {
    const char* name;
    WORD type;
    size_t countAt;  // where the reply's count of items stands
    BYTE kind, market;
    const char* code;
};

class StationWatchTest : public InitDataTest, public ::testing::WithParamInterface<WatchCase> {
protected:
    void SetUp() override {
        InitDataTest::SetUp();
        platform::EnsureApplication();
        // Before the opening, when a page's day is the last finished one.
        platform::SetFakeClock(March(10, 3, 0), 1000);
    }
    void TearDown() override {
        platform::UseRealClock();
        InitDataTest::TearDown();
    }
};

TEST_P(StationWatchTest, ARequestThatShowsAnInstrumentHasItPushed) {
    const WatchCase& c = GetParam();
    CStationServer station { ServedDayConfig(7) };
    const CStationInitialData& data = station.InitialData();
    CReplyCatcher catcher;
    VMHANDLE link = ConnectToStation(station, dir / "vmClient.ini", catcher);
    ASSERT_NE(link, nullptr);

    std::vector<BYTE> request;
    std::vector<StationQuoteKey> shown;
    if (c.kind == 0) {
        char key[8] = { (char)c.market };
        std::memcpy(key + 1, c.code, 6);
        request = KeyRequest(c.type, key, c.type == 0x09D3 ? -300 : 1);  // a tick chart asks for its newest
        shown.push_back({ true, data.FindStock((const BYTE*)key) });
        if (c.type == 0x0D00) {
            // The two main indexes in one request.
            request.insert(request.end(), { 0x20, '3', '9', '9', '0', '0', '1' });
            request[10] = 2;
            shown.push_back({ true, data.FindStock((const BYTE*)"\x20" "399001") });
        }
    } else {
        for (size_t i = 0; i < data.Contracts().size() && request.empty(); ++i) {
            const StationContract& k = data.Contracts()[i];
            if (k.kind != c.kind || k.market != c.market || data.Products()[(size_t)k.product].letters != c.code) continue;
            shown.push_back({ false, (int)i });
            request = ContractRequest(c.type, -300, k, (int)i);
        }
    }
    ASSERT_FALSE(request.empty());
    for (const StationQuoteKey& key : shown) ASSERT_GE(key.index, 0);

    VMSendData(link, request.data(), (int)request.size());
    // Bit 2 of a chart reply's type says it reached the day's or the history's start.
    auto answer = [&] {
        for (const auto& r : catcher.replies)
            if (r.size() >= 2 && (WORD)(r[0] | r[1] << 8 | 4) == (c.type | 4)) return &r;
        return (const std::vector<BYTE>*)nullptr;
    };
    ASSERT_TRUE(PumpUntil([&] { return answer() != nullptr; }));
    EXPECT_GT(I16At(*answer(), c.countAt), 0) << "an empty day";
    const std::set<StationQuoteKey>& watched = station.QuoteFeed().Watched(station.LastSession()->Id());
    for (const StationQuoteKey& key : shown) EXPECT_EQ(watched.count(key), 1u) << key.index;
    VMCloseAll(nullptr);
    platform::ProcessPendingEvents();
}

INSTANTIATE_TEST_SUITE_P(
    Requests, StationWatchTest,
    ::testing::Values(WatchCase { "ContractsDay", 0x8913, 10, 0x01, STATION_CFFEX, "IF" },
                      WatchCase { "OptionsDay", 0x8913, 10, 0x42, STATION_SHFE, "cu" },
                      WatchCase { "DayBars", 0x8993, 10, 0x01, STATION_SHFE, "ag" },
                      WatchCase { "StocksTicks", 0x09D3, 10, 0, 0x11, "600000" },
                      WatchCase { "StocksDeals", 0x201, 10, 0, 0x11, "600519" },
                      WatchCase { "IndexMinutes", 0x202, 10, 0, 0x10, "0A0016" },
                      WatchCase { "MainIndexes", 0x0D00, 12, 0, 0x10, "0A0001" },
                      WatchCase { "StockMinutes", 0x401, 10, 0, 0x21, "000001" },
                      WatchCase { "IndexTrend", 0x600, 18, 0, 0x10, "0A0300" }),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

}  // namespace

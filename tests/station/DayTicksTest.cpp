// The station's ticks of a futures contract's day: they lead into the feed's current quote, so
// minutes folded from them and the pushes that follow form one day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/core/Clock.h"
#include "tools/station/DayTicks.h"
#include "tools/station/InitialData.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/ReplyBytes.h"
#include "tools/station/StationServer.h"

namespace {

time_t At(int h, int m) { return CTime(2026, 12, 15, h, m, 0).GetTime(); }

StationConfig Seeded(DWORD seed) {
    StationConfig config;
    config.nSeed = seed;
    config.nQuoteIntervalMs = 0;
    return config;
}

int Nearest(CStationServer& server, BYTE market, const char* letters) {
    const CStationInitialData& data = server.InitialData();
    return data.Products()[(size_t)data.FindProduct(market, letters)].contracts.front();
}

TEST(DayTicksTest, SessionMinutesOfANightProductAndTheIndexFutures) {
    CStationServer server { Seeded(3) };
    const auto& contracts = server.InitialData().Contracts();
    const StationContract& rb = contracts[(size_t)Nearest(server, STATION_SHFE, "rb")];
    // At 10:20: the night (120 minutes) and 9:00-10:15.
    std::vector<time_t> m = FuturesSessionMinutes(rb, At(10, 20));
    ASSERT_EQ(m.size(), 120u + 75u);
    EXPECT_EQ(m.front(), At(21, 0) - 86400);
    EXPECT_EQ(m.back(), At(10, 14));
    // In the evening the night belongs to the next day.
    m = FuturesSessionMinutes(rb, At(21, 30));
    ASSERT_EQ(m.size(), 31u);
    EXPECT_EQ(m.front(), At(21, 0));
    // Between the day's close and the night: today's whole day.
    m = FuturesSessionMinutes(rb, At(18, 0));
    EXPECT_EQ(m.size(), 120u + 225u);
}

// Options and spreads trade when their product does: a spread's id begins with the exchange's
// prefix ("SP m2605&m2609"), an index option's letters are its own ("IO").
TEST(DayTicksTest, OptionsAndSpreadsKeepTheirProductsSessions) {
    CStationServer server { Seeded(3) };
    const CStationInitialData& data = server.InitialData();
    int checked = 0;
    for (const StationContract& c : data.Contracts()) {
        if (c.kind != 0x42 && c.kind != 0x44) continue;
        SCOPED_TRACE(c.instrumentId);
        const StationContract& futures = data.Contracts()[(size_t)data.Products()[(size_t)c.product].contracts.front()];
        for (time_t t : { At(10, 20), At(21, 30), At(23, 59) + 120 })
            EXPECT_EQ(FuturesSessionMinutes(c, t), FuturesSessionMinutes(futures, t)) << t;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST(DayTicksTest, TicksLeadIntoTheFeedsQuote) {
    CStationServer server { Seeded(11) };
    const int index = Nearest(server, STATION_SHFE, "rb");
    const StationContract& c = server.InitialData().Contracts()[(size_t)index];
    const StationQuote& q = server.QuoteFeed().Quote({ false, index });
    const std::vector<StationTick> ticks = DayTicks(c, q, 11, At(14, 0));
    ASSERT_EQ(ticks.size(), 120u + 75u + 60u + 31u);
    int64_t volume = 0;
    int32_t high = 0, low = INT32_MAX;
    for (size_t i = 0; i < ticks.size(); ++i) {
        volume += ticks[i].volume;
        high = std::max(high, ticks[i].price);
        low = std::min(low, ticks[i].price);
        EXPECT_EQ(ticks[i].price % std::max(1, c.tickNumerator), 0);
        if (i) {
            EXPECT_GE(ticks[i].time, ticks[i - 1].time);
        }
    }
    EXPECT_EQ(ticks.front().price, q.open);
    EXPECT_EQ(ticks.back().price, q.last);
    EXPECT_EQ(ticks.back().openInterest, q.openInterest);
    EXPECT_EQ(volume, q.volume);
    EXPECT_EQ(high, std::max({ q.high, q.open, q.last }));
    EXPECT_EQ(low, std::min({ q.low, q.open, q.last }));
    // Same seed, same day.
    const std::vector<StationTick> again = DayTicks(c, q, 11, At(14, 0));
    EXPECT_EQ(std::memcmp(again.data(), ticks.data(), ticks.size() * sizeof(StationTick)), 0);
}

// A day's path starts at the open, ends at the last price, stays inside the range and touches
// both ends of it; over a long day it walks there (a stock day spans hundreds of ticks and a
// cone or a lone spike drawn to reach an extreme shows as a straight line on the tick chart).
TEST(DayTicksTest, DayPathWalksToTheDaysExtremes) {
    struct Case {
        int32_t open, last, low, high, tick;
        size_t n;
    } cases[] = {
        {18500, 18706, 18160, 18706, 1, 1200},  // the last price is the high
        {18500, 18400, 18160, 18706, 1, 1200},
        {3500, 3500, 3500, 3500, 1, 300},       // a flat day
        {3500, 3510, 3480, 3530, 10, 240},
        {4000, 4010, 3990, 4020, 10, 3},         // too short to walk
    };
    for (const Case& c : cases) {
        for (DWORD seed : { 1u, 7u, 42u }) {
            CRandom random(seed);
            const std::vector<int32_t> p = DayPath(c.open, c.last, c.low, c.high, c.tick, c.n, random);
            ASSERT_EQ(p.size(), c.n);
            EXPECT_EQ(p.front(), c.open);
            EXPECT_EQ(p.back(), c.last);
            const auto [lo, hi] = std::minmax_element(p.begin(), p.end());
            EXPECT_EQ(*hi, c.high) << c.n << " seed " << seed;
            if (c.n > 3) {
                EXPECT_EQ(*lo, c.low) << c.n << " seed " << seed;
            }
            EXPECT_GE(*lo, c.low);
            if (c.n < 200) continue;
            int32_t step = 0;
            for (size_t i = 1; i < p.size(); ++i) step = std::max(step, std::abs(p[i] - p[i - 1]));
            EXPECT_LE(step, std::max(2 * c.tick, (c.high - c.low) / 4)) << c.n << " seed " << seed;
        }
    }
}

// A day's volume over its trades adds up and leaves no rounding remainder on the last trade
// (it showed as one tall bar at the end of a tick chart).
TEST(DayTicksTest, SplitVolumeAddsUpWithoutALastHeap) {
    for (const auto& [total, n] : { std::pair<int64_t, size_t> { 389009, 1900 }, { 52000, 255 }, { 7, 10 }, { 0, 5 } }) {
        CRandom random(3);
        const std::vector<int32_t> v = SplitVolume(total, n, 0.2, 1.8, random);
        ASSERT_EQ(v.size(), n);
        int64_t sum = 0;
        for (int32_t piece : v) {
            EXPECT_GE(piece, 0);
            sum += piece;
        }
        EXPECT_EQ(sum, total);
        EXPECT_LE(v.back(), total * 2 / (int64_t)n + 1) << total << " over " << n;
    }
}

TEST(DayTicksTest, ReplyEchoesTheRequestAndKeepsTheLatestTicks) {
    CStationServer server { Seeded(5) };
    const int index = Nearest(server, STATION_SHFE, "rb");
    BYTE request[19] = {};
    const uint16_t type = 0x8913, seq = 42;
    const int16_t count = -10;
    std::memcpy(request, &type, 2);
    std::memcpy(request + 8, &seq, 2);
    std::memcpy(request + 10, &count, 2);
    request[12] = STATION_SHFE;
    std::memcpy(request + 13, &index, 4);
    const std::vector<BYTE> reply = DayTickReply(server, At(14, 0), request, sizeof request);
    int16_t n;
    std::memcpy(&n, reply.data() + 10, 2);
    ASSERT_EQ(n, 10);
    ASSERT_EQ(reply.size(), 12u + 28u * 10 + 28u);  // the running totals of a first request
    uint16_t echoed;
    std::memcpy(&echoed, reply.data() + 8, 2);
    EXPECT_EQ(echoed, seq);
    // A position of another market gives no ticks.
    request[12] = STATION_SHFE + 1;
    const std::vector<BYTE> none = DayTickReply(server, At(14, 0), request, sizeof request);
    ASSERT_EQ(none.size(), 12u);
}

}  // namespace

namespace {

TEST(IndexMinutesTest, MinutesOfTheDaySoFarEndAtTheFeedsQuote) {
    CStationServer server { Seeded(9) };
    const auto& stocks = server.InitialData().Stocks();
    int index = -1;
    for (size_t i = 0; i < stocks.size(); ++i)
        if (stocks[i].market == 0x10 && stocks[i].code == "0A0001") index = (int)i;
    ASSERT_GE(index, 0);
    const StationQuote& q = server.QuoteFeed().Quote({ true, index });
    struct Case {
        WORD type;
        int h, m, points, size;
    } cases[] = { { 0x600, 10, 0, 31, 8 }, { 0x602, 13, 30, 121 + 30, 12 }, { 0x601, 12, 0, 121, 14 },
                  { 0x603, 15, 30, 241, 16 }, { 0x700, 9, 0, 241, 14 } };  // before 9:30: the day before
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BYTE request[19] = {};
        std::memcpy(request, &c.type, 2);
        request[12] = 0x10;
        std::memcpy(request + 13, "0A0001", 6);
        const std::vector<BYTE> reply = IndexMinuteReply(server, At(c.h, c.m), request, sizeof request);
        int16_t n;
        std::memcpy(&n, reply.data() + 18, 2);
        ASSERT_EQ(n, c.points);
        ASSERT_EQ(reply.size(), 20u + (size_t)c.size * (size_t)n);
        if (n == 0) continue;
        int32_t last[2];
        std::memcpy(last, reply.data() + 20 + (size_t)c.size * (size_t)(n - 1), 8);
        EXPECT_EQ(last[0], q.last);
        EXPECT_EQ(last[1], q.volume);
    }
}

TEST(IndexMinutesTest, MainIndexesComeAsOneReplyEachWithTheTrendPagesMinutes) {
    CStationServer server { Seeded(9) };
    BYTE request[26] = { 0x00, 0x0D, 0, 0, 7, 0, 0, 0, 42, 0, 2, 0 };
    request[12] = 0x10;
    std::memcpy(request + 13, "0A0001", 6);
    request[19] = 0x20;
    std::memcpy(request + 20, "399001", 6);
    const std::vector<std::vector<BYTE>> replies = MainIndexMinuteReplies(server, At(10, 0), request, sizeof request);
    ASSERT_EQ(replies.size(), 2u);
    for (int16_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::vector<BYTE>& r = replies[(size_t)i];
        ASSERT_GE(r.size(), 14u);
        EXPECT_EQ(r[0] | r[1] << 8, 0x0D00);
        EXPECT_EQ(r[8], 42);  // the sequence echoed
        int16_t number, n;
        std::memcpy(&number, r.data() + 10, 2);
        std::memcpy(&n, r.data() + 12, 2);
        EXPECT_EQ(number, i);
        EXPECT_EQ(n, 31);
        ASSERT_EQ(r.size(), 14u + 8u * (size_t)n);
        // The same minutes as the index's trend page.
        BYTE one[19] = { 0x00, 0x06 };
        std::memcpy(one + 12, request + 12 + 7 * i, 7);
        const std::vector<BYTE> trend = IndexMinuteReply(server, At(10, 0), one, sizeof one);
        EXPECT_EQ(std::memcmp(r.data() + 14, trend.data() + 20, 8u * (size_t)n), 0);
    }
    EXPECT_TRUE(MainIndexMinuteReplies(server, At(10, 0), request, 25).empty());
}

}  // namespace

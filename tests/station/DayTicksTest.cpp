// A contract's day and an index's trend as the minute pages ask for them: minutes of the market
// the quote shows, leading into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/core/Clock.h"
#include "tests/market/ReplyBuilder.h"
#include "tools/station/DayTicks.h"
#include "tools/station/InitialData.h"
#include "tools/station/MarketDay.h"
#include "tools/station/StationServer.h"

namespace {

// Asks a seeded station for day bars and index minutes at chosen times of one day, decodes the
// bytes by offset and holds them against QuoteAt of the same server at the same time. Minutes and
// quote therefore have to agree on last price and volume, whichever reply the client reads. The
// helpers build the server and the day request and unpack its bars. The index tests lay out their
// requests themselves, and the last one also compares two kinds of reply byte for byte.
time_t At(int h, int m) { return CTime(2026, 12, 15, h, m, 0).GetTime(); }

StationConfig Seeded(DWORD seed) {
    StationConfig config;
    config.nSeed = seed;
    config.nQuoteIntervalMs = 0;
    return config;
}

// The product must exist and have a contract, as neither the lookup nor front() is checked here.
int Nearest(CStationServer& server, BYTE market, const char* letters) {
    const CStationInitialData& data = server.InitialData();
    return data.Products()[(size_t)data.FindProduct(market, letters)].contracts.front();
}

// Adds up to the 19 bytes the callers pass: the sequence 42 at offset 8, the count at 10, the
// market at 12 and the index at 13. A negative count asks for the latest minutes, so -10 gives ten
// bars and -1000 covers the whole day.
std::vector<BYTE> DayRequest(int index, BYTE market, int16_t count) {
    return ReplyBuilder().u16(0x8913).zeros(6).u16(42).i16(count).u8(market).i32(index).zeros(2).Take();
}

// Seven 32-bit fields without padding make 28 bytes, the size of a bar in the reply, so Bars can
// copy them straight in. Keep the order and the types.
struct Bar {
    int32_t time, open, high, low, close, volume, openInterest;
};

// Reads the count at offset 10 and the bars from offset 12. A zero or negative count gives an
// empty list.
std::vector<Bar> Bars(const std::vector<BYTE>& reply) {
    int16_t n = 0;
    std::memcpy(&n, reply.data() + 10, 2);
    std::vector<Bar> bars((size_t)std::max<int16_t>(0, n));
    if (n > 0) std::memcpy(bars.data(), reply.data() + 12, sizeof(Bar) * (size_t)n);
    return bars;
}

// The bars are the day's minutes that traded, from the night on: each inside its minute, the
// day's open first and its last price last, their volumes adding up to the day's and the open
// interest at the quote's.
TEST(DayTicksTest, MinutesLeadIntoTheQuote) {
    CStationServer server { Seeded(11) };
    const int index = Nearest(server, STATION_SHFE, "rb");
    const time_t t = At(14, 0);
    const std::vector<Bar> bars = Bars(DayTickReply(server, t, DayRequest(index, STATION_SHFE, -1000).data(), 19));
    const StationQuote q = server.Market().QuoteAt({ false, index }, t);
    ASSERT_GT(bars.size(), 200u);
    // The most minutes there can be by 14:00: 120 from 21:00 to 23:00, 75 from 9:00 to 10:15, 60
    // from 10:30 to 11:30 and 31 from 13:30 through the minute under way.
    ASSERT_LE(bars.size(), 120u + 75u + 60u + 31u);
    // The night session belongs to the next trading day, so it starts 86400 seconds before this
    // date's 21:00. Dividing by 60 drops the seconds, as a bar's time may fall anywhere inside its
    // minute.
    EXPECT_EQ(bars.front().time / 60, (At(21, 0) - 86400) / 60);  // the night's first minute
    EXPECT_EQ(bars.front().open, q.open);
    EXPECT_EQ(bars.back().close, q.last);
    EXPECT_EQ(bars.back().openInterest, q.openInterest);
    int64_t volume = 0;
    int32_t high = 0, low = INT32_MAX;
    for (size_t i = 0; i < bars.size(); ++i) {
        volume += bars[i].volume;
        high = std::max(high, bars[i].high);
        low = std::min(low, bars[i].low);
        EXPECT_TRUE(bars[i].low <= bars[i].close && bars[i].close <= bars[i].high);
        if (i) {
            EXPECT_GT(bars[i].time / 60, bars[i - 1].time / 60);  // one a minute
        }
    }
    // Each bar holds only its own minute's volume, unlike the index minutes below, which carry a
    // running total.
    EXPECT_EQ(volume, q.volume);
    EXPECT_EQ(high, q.high);
    EXPECT_EQ(low, q.low);
}

TEST(DayTicksTest, ReplyEchoesTheRequestAndKeepsTheLatestMinutes) {
    CStationServer server { Seeded(5) };
    const int index = Nearest(server, STATION_SHFE, "rb");
    const std::vector<BYTE> reply = DayTickReply(server, At(14, 0), DayRequest(index, STATION_SHFE, -10).data(), 19);
    int16_t n;
    std::memcpy(&n, reply.data() + 10, 2);
    ASSERT_EQ(n, 10);
    ASSERT_EQ(reply.size(), 12u + 28u * 10 + 10u + 198u);  // a first request's totals and last trades
    EXPECT_EQ(reply[8], 42);                          // the sequence echoed
    // A position of another market gives no minutes.
    const std::vector<BYTE> none = DayTickReply(server, At(14, 0), DayRequest(index, STATION_SHFE + 1, -10).data(), 19);
    // Just the header: the 10 and 198 bytes that follow the bars above are left out too.
    ASSERT_EQ(none.size(), 12u);
}

TEST(IndexMinutesTest, MinutesOfTheDaySoFarEndAtTheQuote) {
    CStationServer server { Seeded(9) };
    // The literal is split because a hex escape takes in all the hex digits after it and would
    // swallow the code.
    const int index = server.InitialData().FindStock((const BYTE*)"\x10" "0A0001");
    ASSERT_GE(index, 0);
    struct Case {
        WORD type;
        // Points count both ends of the morning: 9:30 to 10:00 is 31 and 9:30 to 11:30 is 121. The
        // afternoon adds one a minute from 13:01, so 13:30 gives 121 + 30 and the close 121 + 120
        // = 241.
        int h, m, points, size;
    } cases[] = { { 0x600, 10, 0, 31, 8 }, { 0x602, 13, 30, 121 + 30, 12 }, { 0x601, 12, 0, 121, 14 },
                  { 0x603, 15, 30, 241, 16 }, { 0x700, 9, 0, 241, 14 } };  // before 9:30: the day before
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::vector<BYTE> request = ReplyBuilder().u16(c.type).zeros(10).u8(0x10).text("0A0001", 6).Take();
        const std::vector<BYTE> reply = IndexMinuteReply(server, At(c.h, c.m), request.data(), 19);
        int16_t n;
        std::memcpy(&n, reply.data() + 18, 2);
        ASSERT_EQ(n, c.points);
        ASSERT_EQ(reply.size(), 20u + (size_t)c.size * (size_t)n);
        const StationQuote q = server.Market().QuoteAt({ true, index }, At(c.h, c.m));
        // The records differ in size by type but share their first 8 bytes, price and running
        // volume, so one read serves all the cases.
        int32_t last[2];
        std::memcpy(last, reply.data() + 20 + (size_t)c.size * (size_t)(n - 1), 8);
        EXPECT_EQ(last[0], q.last);
        EXPECT_EQ(last[1], q.volume);
    }
}

TEST(IndexMinutesTest, MainIndexesComeAsOneReplyEachWithTheTrendPagesMinutes) {
    CStationServer server { Seeded(9) };
    // 12 header bytes and two 7-byte keys make 26. The sequence 42 is at offset 8, the number of
    // indexes at 10, and the keys start at 12 and 19.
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
        // The reply carries its index's position in the request, 0 or 1.
        EXPECT_EQ(number, i);
        EXPECT_EQ(n, 31);
        ASSERT_EQ(r.size(), 14u + 8u * (size_t)n);
        // The same minutes as the index's trend page.
        BYTE one[19] = { 0x00, 0x06 };
        std::memcpy(one + 12, request + 12 + 7 * i, 7);
        const std::vector<BYTE> trend = IndexMinuteReply(server, At(10, 0), one, sizeof one);
        // Only the headers differ, 14 bytes here against 20 on the trend page.
        EXPECT_EQ(std::memcmp(r.data() + 14, trend.data() + 20, 8u * (size_t)n), 0);
    }
    // One byte short of the two keys announced: no reply at all, not even for the first index,
    // whose key is complete.
    EXPECT_TRUE(MainIndexMinuteReplies(server, At(10, 0), request, 25).empty());
}

}  // namespace

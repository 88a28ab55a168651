// The station's index figures: the breadth, book, ADL, lead and long/short figures an index's
// live quote carries, merged by the client and set against the trend pages' minute replies of
// the same minute.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "market/QuotePush.h"
#include "platform/core/Clock.h"
#include "tests/market/InitDataFixture.h"
#include "tests/station/StationTime.h"
#include "tools/station/DayTicks.h"
#include "tools/station/MarketDay.h"
#include "tools/station/InitialData.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/StationServer.h"

namespace {

constexpr time_t kHalfPastTen = kWednesday + 30 * 60;  // point 60 of the stock day

StationConfig FiguresConfig(DWORD seed) {
    StationConfig config;
    config.nSeed = seed;
    config.nQuoteIntervalMs = 0;
    return config;
}

template <class T>
T ReadAt(const std::vector<BYTE>& v, size_t offset) {
    T value {};
    std::memcpy(&value, &v[offset], sizeof value);
    return value;
}

class IndexFiguresTest : public InitDataTest {
protected:
    void SetUp() override {
        InitDataTest::SetUp();
        platform::SetFakeClock(kHalfPastTen, 1000);
        ASSERT_EQ(Process(server.InitialData().StockReply(nullptr, 0)), 1);
        g_QuotePushCycle = 1;
    }
    int IndexOf(BYTE market, const char* code) {
        const auto& stocks = server.InitialData().Stocks();
        for (size_t i = 0; i < stocks.size(); ++i)
            if (stocks[i].market == market && stocks[i].code == code) return (int)i;
        return -1;
    }
    // The last record of a trend page's minute reply for the index.
    std::vector<BYTE> MinuteReply(WORD type, int index) {
        const StationStock& s = server.InitialData().Stocks()[(size_t)index];
        std::vector<BYTE> request(19, 0);
        std::memcpy(&request[0], &type, 2);
        request[12] = s.market;
        std::memcpy(&request[13], s.code.data(), 6);
        return IndexMinuteReply(server, platform::Now(), request.data(), (int)request.size());
    }
    void MergeFull(int index) {
        const std::vector<BYTE> push = server.QuoteFeed().BuildPush({ { true, index } }, true);
        ASSERT_EQ(MergeQuotePush(push.data(), (int)push.size(), nullptr), 1);
        AdvanceQuotePushCycle();
    }

    CStationServer server { FiguresConfig(7) };
};

TEST_F(IndexFiguresTest, LiveIndexQuoteCarriesTheFiguresOfItsMinuteReplies) {
    for (auto [market, code] : { std::pair<BYTE, const char*> { 0x10, "0A0001" }, { 0x20, "399001" }, { 0x10, "0A0003" } }) {
        SCOPED_TRACE(code);
        const int index = IndexOf(market, code);
        ASSERT_GE(index, 0);
        MergeFull(index);
        const int32_t* w = g_StockQuotes[index].word;
        // Breadth as the index cells read it: falling and rising at bytes 44 and 46, the total at 50.
        uint16_t falling, rising, total;
        std::memcpy(&falling, (const BYTE*)w + 44, 2);
        std::memcpy(&rising, (const BYTE*)w + 46, 2);
        std::memcpy(&total, (const BYTE*)w + 50, 2);
        EXPECT_GT(rising, 0);
        EXPECT_GT(falling, 0);
        EXPECT_LT(rising + falling, total);  // some stocks are flat
        EXPECT_GT(w[14], 0);                 // the book's bid and ask volumes
        EXPECT_GT(w[15], 0);

        // Each lower indicator of the live quote is the minute reply's value of the same minute.
        const std::vector<BYTE> adl = MinuteReply(0x602, index), ls = MinuteReply(0x601, index),
                                bs = MinuteReply(0x603, index), lead = MinuteReply(0x700, index);
        const int n = ReadAt<int16_t>(adl, 18);
        ASSERT_EQ(n, 61);
        ASSERT_EQ(w[1] & 0xFFFF, n - 1);  // the quote stands at the reply's last minute
        EXPECT_EQ(w[16], ReadAt<int32_t>(adl, 20 + 12 * (n - 1) + 8));
        EXPECT_EQ(w[18] - w[19], ReadAt<int16_t>(ls, 20 + 14 * (n - 1) + 8) - ReadAt<int16_t>(ls, 20 + 14 * (n - 1) + 10));
        EXPECT_EQ(w[14], ReadAt<int32_t>(bs, 20 + 16 * (n - 1) + 8));
        EXPECT_EQ(w[15], ReadAt<int32_t>(bs, 20 + 16 * (n - 1) + 12));
        EXPECT_EQ(w[17], ReadAt<int16_t>(lead, 20 + 14 * (n - 1) + 8));
        // The ADL is the running sum of the minutes' rising less falling: not flat over the day.
        EXPECT_NE(ReadAt<int32_t>(adl, 20 + 8), w[16]);
    }
}

// The minutes tell the day the quote shows: they open at its open, stay within its high and low,
// end at its last price, and their volumes vary and add up to its volume.
TEST_F(IndexFiguresTest, MinutesTellTheQuotesDay) {
    const int index = IndexOf(0x10, "0A0001");
    const std::vector<BYTE> reply = MinuteReply(0x600, index);
    const int n = ReadAt<int16_t>(reply, 18);
    ASSERT_EQ(n, 61);
    const StationQuote& q = server.QuoteFeed().Quote({ true, index });
    std::vector<int32_t> minute, price;
    int32_t before = 0;
    for (int i = 0; i < n; ++i) {
        price.push_back(ReadAt<int32_t>(reply, 20 + 8 * i));
        const int32_t cumulative = ReadAt<int32_t>(reply, 20 + 8 * i + 4);
        ASSERT_GE(cumulative, before);
        minute.push_back(cumulative - before);
        before = cumulative;
    }
    EXPECT_EQ(price.front(), q.open);
    EXPECT_EQ(price.back(), q.last);
    EXPECT_LE(*std::max_element(price.begin(), price.end()), q.high);
    EXPECT_GE(*std::min_element(price.begin(), price.end()), q.low);
    EXPECT_GT(*std::max_element(price.begin(), price.end()), *std::min_element(price.begin(), price.end()));
    EXPECT_EQ(before, q.volume);
    EXPECT_GT(*std::max_element(minute.begin(), minute.end()), 2 * *std::min_element(minute.begin(), minute.end()));
}

}  // namespace

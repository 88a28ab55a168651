// The station's rankings: a window of one ranking in the order of its figure, the nine short
// lists of the composite page, and requests that do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <map>

#include "tests/station/StationTime.h"
#include "tools/station/InitialData.h"
#include "tools/station/Rankings.h"

namespace {

// Builds the 19 zeroed bytes of a ranking request: type at 0, market at 12, and two 16-bit values
// at 13 and 15. The 42 at byte 8 is a marker the reply must hand back. For 0x80A the callers use
// the last two differently: `first` carries the rows wanted per list and `rows` the mask of lists.
std::vector<BYTE> Request(WORD type, BYTE market, int16_t first, int16_t rows) {
    std::vector<BYTE> r(19, 0);
    std::memcpy(&r[0], &type, 2);
    r[8] = 42;
    r[12] = market;
    std::memcpy(&r[13], &first, 2);
    std::memcpy(&r[15], &rows, 2);
    return r;
}

// Copies the bytes out because reply fields lie at odd offsets such as 25, where a cast pointer
// would be misaligned. The caller must have checked the size: nothing here does.
template <class T>
T At(const std::vector<BYTE>& v, size_t offset) {
    T value;
    std::memcpy(&value, &v[offset], sizeof value);
    return value;
}

class RankingsTest : public ::testing::Test {
protected:
    // Made-up markets: each stock's last price a few ticks from its close by its index.
    const StationQuote& Quote(int stock) {
        // Filled anew on each call with the same figures, so asking twice is harmless. The entry
        // also records that this stock was asked for, which the five-minute test relies on.
        StationQuote& q = quotes[stock];
        const StationStock& s = data.Stocks()[(size_t)stock];
        q.ref = s.refPrice;
        // The offset runs from -50 to 50 in steps of 10. Stock 1: 37 % 11 = 4, less 5 is -1, so it
        // last traded 10 below its close.
        q.last = s.refPrice + (stock * 37 % 11 - 5) * 10;
        q.open = q.high = q.low = q.last;
        // Five minutes ago: the other way round, so the five-minute lists differ from the day's.
        q.fiveMinutesAgo = s.refPrice - (stock * 53 % 13 - 6) * 10;
        q.volume = 100 + stock;
        return q;
    }
    RankingReplies Reply(const std::vector<BYTE>& request) {
        // The lambda spells out its reference return type; without it each call would return a
        // copy of the quote.
        return RankingReply(data, [this](int i) -> const StationQuote& { return Quote(i); }, request.data(),
                            (int)request.size());
    }
    int Count(BYTE market) {
        int n = 0;
        for (const StationStock& s : data.Stocks()) n += s.market == market;
        return n;
    }

    CStationInitialData data { 7, kWednesday };
    // A map, because its entries stay put as others are added, so references Quote has given out
    // remain valid.
    std::map<int, StationQuote> quotes;
};

TEST_F(RankingsTest, AWindowOfOneRankingComesInTheFiguresOrder) {
    const int total = Count(0x11);
    ASSERT_GT(total, 6);
    const RankingReplies all = Reply(Request(0x801, 0x11, 0, (int16_t)total));
    ASSERT_EQ(all.frames.size(), 1u);
    const std::vector<BYTE>& f = all.frames[0];
    EXPECT_EQ(At<WORD>(f, 0), 0x801);
    EXPECT_EQ(At<uint16_t>(f, 8), 42);
    ASSERT_EQ(At<int16_t>(f, 12), total);
    // A 14-byte header, then 130 bytes a row, each starting with the market byte and the
    // six-character code.
    ASSERT_EQ(f.size(), 14 + 130 * (size_t)total);
    // Higher than any change, so the first row always passes.
    double previous = 1e9;
    for (int i = 0; i < total; ++i) {
        const int stock = all.stocks[(size_t)i];
        EXPECT_EQ(f[14 + 130 * (size_t)i], 0x11);
        EXPECT_EQ(std::memcmp(&f[15 + 130 * (size_t)i], data.Stocks()[(size_t)stock].code.data(), 6), 0);
        const StationQuote& q = Quote(stock);
        const double change = (double)(q.last - q.ref) / q.ref;
        EXPECT_LE(change, previous + 1e-4);
        previous = change;
    }
    // A later window continues the same order; the end of the ranking answers fewer rows.
    const RankingReplies tail = Reply(Request(0x801, 0x11, (int16_t)(total - 3), 20));
    // Twenty rows asked from three before the end: the count is cut to what is left.
    ASSERT_EQ(At<int16_t>(tail.frames[0], 12), 3);
    EXPECT_EQ(tail.stocks[0], all.stocks[(size_t)total - 3]);
}

TEST_F(RankingsTest, NineListsComeOnePerAskedBit) {
    // 511 is the low nine bits, one for each list, with up to six rows in each.
    const RankingReplies r = Reply(Request(0x80A, 0x21, 6, 511));
    ASSERT_EQ(r.frames.size(), 9u);
    int32_t bits = 0;
    for (const std::vector<BYTE>& f : r.frames) {
        EXPECT_EQ(At<WORD>(f, 0), 0x80A);
        const int32_t bit = At<int32_t>(f, 10);
        bits |= bit;
        const int16_t n = At<int16_t>(f, 16);
        EXPECT_EQ(n, std::min(6, Count(0x21)));
        // Short lists have an 18-byte header and 15-byte rows: six rows make 108 bytes.
        EXPECT_EQ(f.size(), 18 + 15 * (size_t)n);
    }
    EXPECT_EQ(bits, 511);
    // Today's gainers and losers are the same list read from either end.
    const std::vector<BYTE>& up = r.frames[0];
    const std::vector<BYTE>& down = r.frames[1];
    EXPECT_EQ(At<int32_t>(up, 10), 1);
    EXPECT_EQ(At<int32_t>(down, 10), 2);
    EXPECT_GE(At<int32_t>(up, 18 + 7), At<int32_t>(down, 18 + 7));
    EXPECT_EQ(Reply(Request(0x80A, 0x21, 6, 128 | 1)).frames.size(), 2u);
}

// The five-minute lists rank the move since five minutes ago, not the day's change.
TEST_F(RankingsTest, FiveMinuteListsRankTheLastFiveMinutesMove) {
    const RankingReplies r = Reply(Request(0x80A, 0x11, 6, 4 | 8));
    ASSERT_EQ(r.frames.size(), 2u);
    for (const std::vector<BYTE>& f : r.frames) {
        const bool rising = At<int32_t>(f, 10) == 4;
        SCOPED_TRACE(rising);
        const int n = At<int16_t>(f, 16);
        ASSERT_GT(n, 2);
        std::vector<double> moves;
        for (int i = 0; i < n; ++i) {
            // Rows name stocks by market and code only, so each is looked up among the quotes the
            // ranking asked for.
            for (const auto& [index, q] : quotes) {
                const StationStock& s = data.Stocks()[(size_t)index];
                if (s.market == f[18 + 15 * (size_t)i] && std::memcmp(s.code.data(), &f[19 + 15 * (size_t)i], 6) == 0)
                    moves.push_back((q.last - q.fiveMinutesAgo) / (double)q.fiveMinutesAgo);
            }
        }
        // Every row must match exactly one quote, or the comparisons below would pair the wrong
        // rows.
        ASSERT_EQ((int)moves.size(), n);
        for (int i = 1; i < n; ++i)
            EXPECT_TRUE(rising ? moves[(size_t)i] <= moves[(size_t)i - 1] : moves[(size_t)i] >= moves[(size_t)i - 1]) << i;
    }
    // Not the day's gainers in another guise.
    const RankingReplies gainers = Reply(Request(0x80A, 0x11, 6, 1));
    // Compared from byte 18 on, since the headers differ anyway by their list bit.
    EXPECT_NE(std::vector<BYTE>(r.frames[0].begin() + 18, r.frames[0].end()),
              std::vector<BYTE>(gainers.frames[0].begin() + 18, gainers.frames[0].end()));
}

TEST_F(RankingsTest, CombinedCategoriesRankBothExchanges) {
    struct Case {
        BYTE category, shanghai, shenzhen;
    };
    // The category is the low half of the market byte: 1 joins 0x11 and 0x21.
    for (const Case& c : { Case { 1, 0x11, 0x21 }, Case { 0, 0x10, 0x20 } }) {
        SCOPED_TRACE(c.category);
        const int total = Count(c.shanghai) + Count(c.shenzhen);
        ASSERT_GT(Count(c.shanghai), 0);
        ASSERT_GT(Count(c.shenzhen), 0);
        const RankingReplies r = Reply(Request(0x804, c.category, 0, (int16_t)total));
        ASSERT_EQ(r.frames.size(), 1u);
        ASSERT_EQ(At<int16_t>(r.frames[0], 12), total);
        std::map<BYTE, int> markets;
        for (int i = 0; i < total; ++i) ++markets[r.frames[0][14 + 130 * (size_t)i]];
        EXPECT_EQ(markets[c.shanghai], Count(c.shanghai));
        EXPECT_EQ(markets[c.shenzhen], Count(c.shenzhen));
        const RankingReplies nine = Reply(Request(0x80A, c.category, 6, 511));
        ASSERT_EQ(nine.frames.size(), 9u);
        // Six rows from both exchanges together, not six from each.
        for (const std::vector<BYTE>& f : nine.frames) EXPECT_EQ(At<int16_t>(f, 16), std::min(6, total));
    }
    // A category of one exchange keeps to it.
    EXPECT_EQ(At<int16_t>(Reply(Request(0x804, 0x21, 0, 2000)).frames[0], 12), Count(0x21));
}

TEST_F(RankingsTest, RequestsThatDoNotFitAreNotAnswered) {
    std::vector<BYTE> shortRequest = Request(0x801, 0x11, 0, 20);
    // Cuts the request off just before its row count at byte 15.
    shortRequest.resize(15);
    EXPECT_TRUE(Reply(shortRequest).frames.empty());
    EXPECT_TRUE(Reply(Request(0x805, 0x11, 0, 20)).frames.empty());  // no such ranking
    EXPECT_TRUE(Reply(Request(0x801, 0x11, -1, 20)).frames.empty());
    // A start past the end still gets a frame, with no rows, whereas a negative start gets none.
    const RankingReplies past = Reply(Request(0x801, 0x11, 5000, 20));
    ASSERT_EQ(past.frames.size(), 1u);
    EXPECT_EQ(At<int16_t>(past.frames[0], 12), 0);
}

}  // namespace

// The exchange slots: mappings, day numbers, and what the message line shows of a state report.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "market/FrameGlobals.h"
#include "platform/core/Clock.h"
#include "trading/book/ExchangeStatus.h"
#include "trading/book/TradeBook.h"
#include "tests/trading/RingWatch.h"

namespace {

// Checks how a market byte, an exchange id with an instrument, and a day number are translated,
// then feeds state reports into a book and looks at what comes out. The fixture pins the clock and
// clears the global state arrays, because the handling of a report depends on the slot's previous
// state and the time since it. A report goes through Report(), which marks the message ring, calls
// OnExchangeStatus and returns the text that was added. CStatusBook catches the re-send requests,
// so the side effects of an opening can be checked apart from its text.
TEST(ExchangeSlotTest, OfMarket) {
    // Slots do not follow the order of the market bytes: '5' is slot 3, while '3' and '4' are
    // slots 4 and 5. A market without a slot gives 255.
    const std::pair<BYTE, BYTE> cases[] = { { '0', 0 }, { '1', 1 }, { '2', 2 }, { '3', 4 }, { '4', 5 },
                                            { '5', 3 }, { '6', 255 }, { 'P', 255 }, { 0, 255 } };
    for (auto [market, slot] : cases) EXPECT_EQ(ExchangeSlotOfMarket(market), slot) << market;
}

struct CtpCase {
    const char* exchange;
    const char* instrument;
    BYTE expected;  // 200: unchanged
};
class CtpSlotTest : public ::testing::TestWithParam<CtpCase> {};

TEST_P(CtpSlotTest, ByExchangeIdAndInstrument) {
    const auto& c = GetParam();
    // Slots run from 0 to 7, so a result still at 200 proves that the function left the caller's
    // value alone.
    BYTE slot = 200;
    ExchangeSlotFromCtp(c.exchange, c.instrument, slot);
    EXPECT_EQ(slot, c.expected);
}
// CFFEX is spread over three slots by instrument: options such as IO go to 7, IF to 6, and T or an
// empty instrument to 3. The "CX" row shows that a shared first letter is not enough to match.
INSTANTIATE_TEST_SUITE_P(Ids, CtpSlotTest, ::testing::Values(
    CtpCase{"SHFE", "rb2410", 0}, CtpCase{"DCE", "m2409", 1}, CtpCase{"CZCE", "SR409", 2},
    CtpCase{"INE", "sc2406", 4}, CtpCase{"GFEX", "si2409", 5}, CtpCase{"CFFEX", "IO2406-C-3500", 7},
    CtpCase{"CFFEX", "IF2406", 6}, CtpCase{"CFFEX", "T2409", 3}, CtpCase{"CFFEX", "", 3},
    CtpCase{"CX", "IF2406", 200}, CtpCase{"HKEX", "HSI2403", 200}, CtpCase{"", "rb2410", 200}));

// Each slot's name and market, and the name the quote feed's slot mapping agrees with.
TEST(ExchangeSlotTest, NamesAndMarkets) {
    const char* names[] = { "上期所 ", "大商所 ", "郑商所 ", "中金所TF等 ", "沪能源 ", "广期所 ", "中金所IF等 ", "中金所IO等 " };
    const char* ids[] = { "rb2410", "m2409", "SR409", "T2409", "sc2406", "si2409", "IF2406", "IO2406-C-3500" };
    for (BYTE slot = 0; slot < EXCHANGE_SLOTS; ++slot) {
        EXPECT_STREQ(ExchangeSlotName(slot), names[slot]);
        // This is a round trip: the slot's market together with a fitting instrument must lead
        // back to the same slot. The instrument is needed for slots 6 and 7, which no market byte
        // in the first test gives.
        EXPECT_EQ(ExchangeStatusSlot(ExchangeSlotMarket(slot), ids[slot]), slot);
    }
    // Slot 8 is one past the last and gives an empty name, so a caller can print it without
    // checking the range first.
    EXPECT_STREQ(ExchangeSlotName(8), "");
}

TEST(DayToTimeTest, LocalMidnightOfTheDay) {
    time_t t = 7;
    ASSERT_TRUE(DayToTime(20240229, t));
    EXPECT_EQ(t, 1709136000);  // 2024-02-29 00:00:00 China time
    EXPECT_EQ(CTime(t).Format("%Y-%m-%d %H:%M:%S"), CString("2024-02-29 00:00:00"));
    // 2024 is a leap year, so 1 March is exactly one day of 86400 seconds after 29 February.
    ASSERT_TRUE(DayToTime(20240301, t));
    EXPECT_EQ(t, 1709136000 + 86400);
    // No date at all, month 13, day 0 and a year before 1970 are all refused, and the output keeps
    // the 7 it held before.
    for (int32_t bad : { 0, 20241301, 20240200, 19691231 }) {
        t = 7;
        EXPECT_FALSE(DayToTime(bad, t)) << bad;
        EXPECT_EQ(t, 7);
    }
}

// A book that records the orders it is asked to re-send.
class CStatusBook : public CTradeBook {
public:
    std::vector<std::pair<BYTE, BYTE>> resent;

protected:
    // Replaces the real re-send, so a test sees the market and slot pairs in call order.
    void ResendWaitingOrders(BYTE market, BYTE slot) override { resent.emplace_back(market, slot); }
};

constexpr time_t kMonday10 = 1710122400;  // 2024-03-11 10:00:00 China time

class ExchangeStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetFakeClock(kMonday10, 0);
        // A slot's time of 0 puts its previous report decades before the fake clock, so the first
        // report of a test is not held back by the waiting times.
        std::fill(std::begin(g_ExchangeState), std::end(g_ExchangeState), 0);
        std::fill(std::begin(g_ExchangeStateTime), std::end(g_ExchangeStateTime), 0);
    }
    // The states are the process's: a state left behind would hold the next suite's orders for
    // the opening.
    void TearDown() override {
        std::fill(std::begin(g_ExchangeState), std::end(g_ExchangeState), 0);
        std::fill(std::begin(g_ExchangeStateTime), std::end(g_ExchangeStateTime), 0);
        platform::UseRealClock();
    }

    // The text the report put on the message line, "" when it showed nothing.
    std::string Report(BYTE slot, BYTE state, BYTE source) {
        // The mark has to come before the call, so that Text() covers this report alone.
        m_watch.Mark();
        book.OnExchangeStatus(slot, state, source);
        return m_watch.Text();
    }
    void At(time_t t) { platform::SetFakeClock(t, 0); }

    CStatusBook book;
    // Declared after the book because members are built in declaration order and the watch takes a
    // reference to it.
    RingWatch m_watch { book };
};

TEST_F(ExchangeStatusTest, TextsOfTheStates) {
    // State 8 from source 1 adds the words about changed quotes to the opening text.
    EXPECT_EQ(Report(0, 8, 1), "上期所 节开盘 行情已变化!");
    EXPECT_EQ(m_watch.Kind(), 1);
    EXPECT_EQ(Report(6, 11, 0), "中金所IF等 收市");
    // State 2 has no text of its own, so the slot name stands alone.
    EXPECT_EQ(Report(1, 2, 0), "大商所 ");
    EXPECT_EQ(Report(7, 4, 0), "中金所IO等 集合竞价报单开始");
    // The reports for slots 6, 1 and 7 came later, yet slot 0 still holds 8: state and time are
    // kept per slot.
    EXPECT_EQ(g_ExchangeState[0], 8);
    EXPECT_EQ(g_ExchangeStateTime[0], kMonday10);
    EXPECT_EQ(g_CurTimeT, kMonday10);
}

TEST_F(ExchangeStatusTest, IgnoresNothingToReport) {
    EXPECT_EQ(Report(8, 8, 0), "");
    EXPECT_EQ(Report(0, 0, 0), "");
    EXPECT_EQ(Report(0, 5, 0), "上期所 集合竞价报单结束");
    // An hour rules out the waiting time as the reason; the report is dropped because the state
    // has not changed.
    At(kMonday10 + 3600);
    EXPECT_EQ(Report(0, 5, 0), "");  // the same state again
}

// Steps of one slot: seconds after the start, state, source, shown.
struct Step {
    int seconds;
    BYTE state, source;
    bool shown;
};
struct ThrottleCase {
    const char* name;
    std::vector<Step> steps;
};
// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ThrottleTest : public ExchangeStatusTest, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(ThrottleTest, ShowsOnlyWhenDue) {
    // All steps go to one book and one slot, so each step meets the state and time the earlier
    // ones left.
    for (const Step& s : GetParam().steps) {
        At(kMonday10 + s.seconds);
        EXPECT_EQ(!Report(2, s.state, s.source).empty(), s.shown) << "at " << s.seconds << " s";
    }
}
// A held-back report must not be recorded: state 8 is refused at 15 s and shown at 20 s, which
// could not happen if the first try had already stored 8. After an opening the gateway's next
// state waits ten seconds, refused at 9 and shown at 10, while after state 5 one second is enough.
INSTANTIATE_TEST_SUITE_P(Sequences, ThrottleTest, ::testing::Values(
    ThrottleCase{"FeedOpening15sAfterAnotherState", { { 0, 5, 0, true }, { 15, 8, 1, false }, { 20, 8, 1, true } }},
    ThrottleCase{"FeedOpeningLongAfter", { { 0, 5, 0, true }, { 25, 8, 1, true }, { 40, 8, 1, false } }},
    ThrottleCase{"GatewayAfterAuction7s", { { 0, 4, 0, true }, { 7, 5, 0, false }, { 12, 5, 0, true } }},
    ThrottleCase{"GatewayAfterOpening", { { 0, 8, 0, true }, { 9, 9, 0, false }, { 10, 9, 0, true } }},
    ThrottleCase{"GatewayAfterOtherStatesAtOnce", { { 0, 5, 0, true }, { 1, 9, 0, true }, { 2, 11, 0, true } }}),
    [](const auto& info) { return std::string(info.param.name); });

struct HourCase {
    const char* name;
    int hour, minute;
    BYTE state;
    bool shown;
};
class HoursTest : public ExchangeStatusTest, public ::testing::WithParamInterface<HourCase> {};

// Openings and closes are taken at any hour; the other states only from 05:00 to 21:59.
TEST_P(HoursTest, NightReports) {
    const auto& c = GetParam();
    // Ten hours back from 10:00 is midnight of the same Monday, so 23:30 becomes that midnight
    // plus 84600 seconds and 02:30 lies before kMonday10.
    At(kMonday10 - 10 * 3600 + c.hour * 3600 + c.minute * 60);
    EXPECT_EQ(!Report(0, c.state, 0).empty(), c.shown);
}
// State 1 probes both edges of the day window to the minute. States 8, 9 and 11 pass outside it,
// and state 5 at 23:30 does not.
INSTANTIATE_TEST_SUITE_P(Hours, HoursTest, ::testing::Values(
    HourCase{"CloseAt2330", 23, 30, 9, true},
    HourCase{"MarketCloseAt0230", 2, 30, 11, true},
    HourCase{"OpeningAt2330", 23, 30, 8, true},
    HourCase{"AuctionAt2055", 20, 55, 4, true},
    HourCase{"AuctionEndAt2330", 23, 30, 5, false},
    HourCase{"InitAt0459", 4, 59, 1, false},
    HourCase{"InitAt0500", 5, 0, 1, true},
    HourCase{"InitAt2159", 21, 59, 1, true},
    HourCase{"InitAt2200", 22, 0, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExchangeStatusTest, OpeningsResendWaitingOrders) {
    // At 23:30 the day window is closed, so this also shows that states 8 and 4 trigger a re-send
    // at night.
    At(kMonday10 - 10 * 3600 + 23 * 3600 + 30 * 60);
    Report(0, 8, 0);
    Report(3, 4, 0);
    Report(6, 9, 0);
    // State 9 on slot 6 adds no entry, which leaves the two openings.
    ASSERT_EQ(book.resent.size(), 2u);
    EXPECT_EQ(book.resent[0], std::make_pair(BYTE('0'), BYTE(0)));
    EXPECT_EQ(book.resent[1], std::make_pair(BYTE('5'), BYTE(3)));
}

TEST_F(ExchangeStatusTest, StatesBeforeTheOpeningRollTheTradingDayOver) {
    book.m_nTradingDay = 20240311;
    book.m_nBookDay = 20240308;
    // Three different slots are used so that neither the repeat check nor the waiting time can
    // hide a report. States 9 and 8 leave the book day at 20240308; state 5 moves it to the
    // trading day.
    Report(0, 9, 0);
    Report(1, 8, 0);
    EXPECT_EQ(book.m_nBookDay, 20240308);
    Report(2, 5, 0);
    EXPECT_EQ(book.m_nBookDay, 20240311);
}

}  // namespace

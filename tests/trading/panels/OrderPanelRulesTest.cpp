// The order panel's arithmetic: linked prices, openable lots, the closable text, steps and the
// opener's lots rules.
#include <gtest/gtest.h>

#include "trading/panels/OrderPanelRules.h"

namespace {

struct LinkCase { int link, side, moreDots, guajiaDots; double expected; };
class LinkedPriceTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkedPriceTest, FollowsTheQuoteAndStaysWithinTheLimits) {
    const PanelQuote quote {3500.4, 3500.2, 3500.6, 3501.0, 3499.6};
    const LinkCase& c = GetParam();
    EXPECT_DOUBLE_EQ(LinkedPrice(c.link, c.side, quote, 0.2, c.moreDots, c.guajiaDots), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Links, LinkedPriceTest, ::testing::Values(
    LinkCase{PRICE_LINK_NONE, 0, 3, 0, 3500.6},          // the counter price at the first refresh
    LinkCase{PRICE_LINK_COUNTER, 0, 3, 0, 3500.6},
    LinkCase{PRICE_LINK_COUNTER, 1, 3, 0, 3500.2},
    LinkCase{PRICE_LINK_QUEUE, 0, 0, 0, 3500.2},
    LinkCase{PRICE_LINK_QUEUE, 1, 0, 0, 3500.6},
    LinkCase{PRICE_LINK_LAST, 1, 0, 0, 3500.4},
    LinkCase{PRICE_LINK_COUNTER_OVER, 0, 0, 0, 3500.6},  // no extra ticks: the plain ask
    LinkCase{PRICE_LINK_COUNTER_OVER, 1, 0, 0, 3500.2},
    LinkCase{PRICE_LINK_COUNTER_OVER, 0, 1, 0, 3500.8},
    LinkCase{PRICE_LINK_COUNTER_OVER, 0, 3, 0, 3501.0},  // ask + 0.6 held at the upper limit
    LinkCase{PRICE_LINK_COUNTER_OVER, 1, 3, 0, 3499.6},  // bid - 0.6 held at the lower limit
    LinkCase{PRICE_LINK_QUEUE_OVER, 0, 3, 1, 3500.4},    // bid + one tick of "GuajiaMoreDots"
    LinkCase{PRICE_LINK_QUEUE_OVER, 1, 3, 2, 3500.2}));

TEST(LinkedPriceTest, ThreeTicksOfPointTwoAreAddedWhenTheLimitsAllow) {
    const PanelQuote quote {3500, 3499.8, 3500.2, 3600, 3400};
    EXPECT_NEAR(LinkedPrice(PRICE_LINK_COUNTER_OVER, 0, quote, 0.2, 3, 0), 3500.8, 1e-9);
    EXPECT_NEAR(LinkedPrice(PRICE_LINK_COUNTER_OVER, 1, quote, 0.2, 3, 0), 3499.2, 1e-9);
}

struct OpenableCase { double ratio, price; int multiplier; double available; int expected; };
class OpenableLotsTest : public ::testing::TestWithParam<OpenableCase> {};

TEST_P(OpenableLotsTest, FundsOverTheMarginOfOneLot) {
    const OpenableCase& c = GetParam();
    EXPECT_EQ(OpenableLots(c.ratio, c.price, c.multiplier, c.available), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Margins, OpenableLotsTest, ::testing::Values(
    OpenableCase{0.1, 3600, 10, 100000, 27},       // 3600 a lot, truncated
    OpenableCase{0.12, 3500, 10, 4200, 1},         // exactly one lot
    OpenableCase{0.12, 3500, 10, 4199.99, 0},
    OpenableCase{0.1, 3600, 10, -500, 0},          // overdrawn funds open nothing
    OpenableCase{0.0001, 100, 10, 1e9, -1},        // a lot's margin of 0.1: no figure to go by
    OpenableCase{0.1, 0, 10, 100000, -1}));        // no price yet

struct ClosableCase { int closable, today; BYTE market; const char* expected; };
class ClosableTextTest : public ::testing::TestWithParam<ClosableCase> {};

TEST_P(ClosableTextTest, TodaysLotsShowOnlyWhereTheExchangeKeepsThemApart) {
    const ClosableCase& c = GetParam();
    EXPECT_STREQ((const char*)ClosableText(c.closable, c.today, c.market), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Exchanges, ClosableTextTest, ::testing::Values(
    ClosableCase{3, 1, '0', "可平/今:3/1"},   // SHFE
    ClosableCase{3, 1, '3', "可平/今:3/1"},   // INE
    ClosableCase{3, 1, '1', "可平:3"},        // DCE
    ClosableCase{3, 0, '0', "可平:3"},
    ClosableCase{0, 0, '0', ""}));            // hidden

struct LotsRuleCase { int rule, side; int closable[CLOSE_COUNTS]; BYTE market; int offset, lots; };
class LotsRuleTest : public ::testing::TestWithParam<LotsRuleCase> {};

TEST_P(LotsRuleTest, TheOpenerClosesWhatTheAccountHolds) {
    const LotsRuleCase& c = GetParam();
    int offset = OFFSET_OPEN, lots = 2;
    ApplyLotsRule(c.rule, c.side, c.closable, c.market, offset, lots);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(lots, c.lots);
}
INSTANTIATE_TEST_SUITE_P(Rules, LotsRuleTest, ::testing::Values(
    LotsRuleCase{1, 0, {0, 5, 0, 5}, '0', OFFSET_CLOSE_TODAY, 5},  // buy, short 5 today, SHFE
    LotsRuleCase{1, 0, {0, 5, 0, 5}, '1', OFFSET_CLOSE, 5},        // the same on DCE
    LotsRuleCase{1, 0, {4, 0, 4, 0}, '0', OFFSET_OPEN, 2},         // no short position
    LotsRuleCase{1, 1, {4, 0, 1, 0}, '0', OFFSET_CLOSE_TODAY, 1},  // a sell closes the long side
    LotsRuleCase{2, 0, {0, 5, 0, 0}, '0', OFFSET_CLOSE, 0},        // rule 2: the default lots follow
    LotsRuleCase{0, 0, {0, 5, 0, 5}, '0', OFFSET_OPEN, 2}));       // rule 0 keeps what was given

TEST(StepTest, LotsStayAtLeastOne) {
    EXPECT_EQ(StepLots(1, 1, 1), 1);
    EXPECT_EQ(StepLots(3, 5, 1), 1);
    EXPECT_EQ(StepLots(3, 20, -1), 23);
    EXPECT_EQ(StepLots(0, 1, -1), 1);
}

struct PriceStepCase { double value, tick; int direction, decimals; bool negative; double expected; };
class PriceStepTest : public ::testing::TestWithParam<PriceStepCase> {};

TEST_P(PriceStepTest, OneTickAndNoNegativePriceForPlainFutures) {
    const PriceStepCase& c = GetParam();
    EXPECT_DOUBLE_EQ(StepPrice(c.value, c.tick, c.direction, c.decimals, c.negative), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Prices, PriceStepTest, ::testing::Values(
    PriceStepCase{3500.2, 0.2, 1, 1, false, 3500.0},
    PriceStepCase{3500.2, 0.2, -1, 1, false, 3500.4},
    PriceStepCase{0.2, 0.2, 1, 1, false, 0.0},
    PriceStepCase{0, 1, 1, 0, false, 0},           // an ordinary contract stops at 0
    PriceStepCase{0, 1, 1, 0, true, -1},           // a combination may go negative
    PriceStepCase{3500.7, 0.5, -1, 0, false, 3501}));  // whole prices step by a whole tick

}  // namespace

// The texts the trade lists show for order statuses and for conditional and arbitrage stages.
#include <gtest/gtest.h>

#include <string>

#include "trading/book/OrderStatus.h"

namespace {

// Table-driven checks of the lookups that turn status and stage codes into display text. Each
// parameterised suite copies one row of codes into a call or a fresh record and compares the text
// by content, so a changed wording must be changed here too. Plain tests cover what a row can't
// express: a cancel mark that outlives a status change, and codes past the end of a table.
struct StatusCase {
    char status;
    const char* text;
    bool final;
};
class OrderStatusTextTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(OrderStatusTextTest, ShowsTheStatusAndKnowsWhetherItIsFinal) {
    const StatusCase& c = GetParam();
    EXPECT_STREQ(OrderStatusText(c.status), c.text);
    EXPECT_EQ(IsFinalOrderStatus(c.status), c.final);
}
// Finality follows the code, not the wording: 'f' and 'k' read as still waiting yet count as
// final, while 'p' is open and 'b' is final. Codes without a text give "未知" and stay non-final;
// 0xFF is negative where char is signed, so it also covers a lookup below zero.
INSTANTIATE_TEST_SUITE_P(Statuses, OrderStatusTextTest, ::testing::Values(
    StatusCase{0, "未发送", false}, StatusCase{'g', "已经发送", false}, StatusCase{'U', "未确认", false},
    StatusCase{'j', "等待开盘", false}, StatusCase{'n', "等待报入", false}, StatusCase{'s', "正在申报", false},
    StatusCase{'l', "报入未知", false}, StatusCase{'a', "在队列中", false}, StatusCase{'p', "部分成交", false},
    StatusCase{'c', "全部成交", true}, StatusCase{'b', "部成部撤", true}, StatusCase{'d', "已经撤消", true},
    StatusCase{'f', "等待撤除", true}, StatusCase{'k', "撤待报单", true}, StatusCase{'m', "系统撤销", true},
    StatusCase{'q', "场内拒绝", true}, StatusCase{'C', "错单未报", true}, StatusCase{'X', "错误单!", true},
    StatusCase{'z', "未知", false}, StatusCase{(char)0xFF, "未知", false}));

TEST(OrderStatusTest, ACancelWaitingForTheOpenShowsUntilTheStatusIsFinalAndIsThenCleared) {
    OrderRecord o;
    o.status = ORDER_WAIT_OPEN;
    o.cancelMark = CANCEL_AT_OPEN;
    EXPECT_STREQ(OrderStatusText(o), "待开盘撤");
    // A change to a non-final status must leave the mark alone, or the pending cancel would vanish
    // from the list.
    SetOrderStatus(o, ORDER_QUEUED);
    EXPECT_STREQ(OrderStatusText(o), "待开盘撤");
    EXPECT_EQ(o.cancelMark, 'h');
    o.status = ORDER_CANCELLED;  // a final status shows as itself even before the mark is cleared
    EXPECT_STREQ(OrderStatusText(o), "已经撤消");
    // The status is already ORDER_CANCELLED here, so the clearing must depend on the new status
    // being final, not on it having changed.
    SetOrderStatus(o, ORDER_CANCELLED);
    EXPECT_EQ(o.cancelMark, 0);
}

// Shared by the conditional and arbitrage suites; the arbitrage one ignores stopFlags.
struct StageCase {
    BYTE stage;
    BYTE stopFlags;
    BYTE closeReason;
    const char* text;
};
class ConditionalStageTest : public ::testing::TestWithParam<StageCase> {};

TEST_P(ConditionalStageTest, ShowsTheStageWithItsCancelledAndFinishedBits) {
    const StageCase& c = GetParam();
    ConditionalOrderRecord r;
    r.stage = c.stage;
    r.order.stopFlags = c.stopFlags;
    r.closeReason = c.closeReason;
    EXPECT_EQ(std::string(ConditionalStageText(r)), c.text);
}
// stopFlags decides the text of stage 4, closeReason that of stages 5 to 7 and 14. The cancelled
// suffix comes before the finished one, and stage 14 shows no finished suffix. An unnamed stage
// prints its number without the flag bits: 31 | STAGE_CANCELLED gives "31 撤单", so both flags must
// lie above the low five bits.
INSTANTIATE_TEST_SUITE_P(Stages, ConditionalStageTest, ::testing::Values(
    StageCase{0, 0, 0, "触发监测"}, StageCase{1, 0, 0, "触发监测"}, StageCase{2, 0, 0, "触发发送"},
    StageCase{3, 0, 0, "触发报入"}, StageCase{4, STOP_TRIGGER, 0, "触发成交"}, StageCase{4, STOP_LOSS, 0, "盈损监测"},
    StageCase{5, 0, 1, "追止发送"}, StageCase{5, 0, 2, "止损发送"}, StageCase{5, 0, 4, "止盈发送"},
    StageCase{6, 0, 1, "追止报入"}, StageCase{6, 0, 2, "止损报入"}, StageCase{6, 0, 4, "止盈报入"},
    StageCase{7, 0, 1, "追止"}, StageCase{7, 0, 2, "止损"}, StageCase{7, 0, 4, "止盈"},
    StageCase{11, 0, 0, "手平发送"}, StageCase{12, 0, 0, "手平报入"}, StageCase{13, 0, 0, "手动平仓"},
    StageCase{14, 0, 2, "止损"}, StageCase{14 | STAGE_FINISHED, 0, 4, "止盈"},
    StageCase{2 | STAGE_CANCELLED, 0, 0, "触发发送 撤单"}, StageCase{7 | STAGE_FINISHED, 0, 2, "止损 成交"},
    StageCase{3 | STAGE_CANCELLED | STAGE_FINISHED, 0, 0, "触发报入 撤单 成交"},
    StageCase{9, 0, 0, "9"}, StageCase{31 | STAGE_CANCELLED, 0, 0, "31 撤单"}));

TEST(ConditionalStageTest, RollsAndPositionStopsNameTheirKind) {
    EXPECT_STREQ(ConditionalKindText(COND_KIND_ROLL), "移仓");
    EXPECT_STREQ(ConditionalKindText(COND_KIND_POSITION_STOP), "持仓");
    // Kinds without a name give nullptr, not an empty string, so callers must check before using
    // the text.
    EXPECT_EQ(ConditionalKindText(COND_KIND_TRIGGER), nullptr);
    EXPECT_EQ(ConditionalKindText(200), nullptr);
}

class ArbitrageStageTest : public ::testing::TestWithParam<StageCase> {};

TEST_P(ArbitrageStageTest, ShowsTheStageOrItsNumber) {
    const StageCase& c = GetParam();
    ArbitrageOrderRecord r;
    r.stage = c.stage;
    r.closeReason = c.closeReason;
    EXPECT_EQ(std::string(ArbitrageStageText(r)), c.text);
}
// Stage 7 already says 成交 here, unlike the conditional text, so the finished bit repeats the word.
INSTANTIATE_TEST_SUITE_P(Stages, ArbitrageStageTest, ::testing::Values(
    StageCase{0, 0, 0, "触发监测"}, StageCase{1, 0, 0, "触发监测"}, StageCase{2, 0, 0, "触发发送"},
    StageCase{3, 0, 0, "触发报入"}, StageCase{4, 0, 0, "触发成交"}, StageCase{5, 0, 1, "追止发送"},
    StageCase{5, 0, 2, "止损发送"}, StageCase{6, 0, 4, "止盈报入"}, StageCase{7, 0, 1, "追止成交"},
    StageCase{7, 0, 2, "止损成交"}, StageCase{7, 0, 4, "止盈成交"}, StageCase{8, 0, 0, "8"},
    StageCase{4 | STAGE_CANCELLED, 0, 0, "触发成交 撤单"}, StageCase{7 | STAGE_FINISHED, 0, 4, "止盈成交 成交"}));

TEST(ArbitrageStageTest, DirectionAndOffsetsTextsStayInsideTheirTables) {
    EXPECT_STREQ(ArbitrageDirectionText(0), "买-卖");
    EXPECT_STREQ(ArbitrageDirectionText(1), "卖-买");
    // 2 is the first index past the directions, as 5 is for the offsets below; both give an empty
    // string, not nullptr.
    EXPECT_STREQ(ArbitrageDirectionText(2), "");
    const char* offsets[] = { "开-开", "平-平", "平今-平今", "平-平今", "平今-平" };
    for (BYTE i = 0; i < 5; ++i) EXPECT_STREQ(ArbitrageOffsetsText(i), offsets[i]);
    EXPECT_STREQ(ArbitrageOffsetsText(5), "");
    EXPECT_STREQ(ArbitrageOffsetsText(255), "");
}

}  // namespace

// The trade lists' column tables and the cell texts built from the order book's records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/GridCtrl.h"
#include "platform/core/Gbk.h"
#include "trading/book/OrderStatus.h"
#include "trading/list/TradeListRows.h"

namespace {

using Cells = TradeCell[TRADE_LIST_MAX_COLUMNS];

// The order, position and arbitrage rows take their account texts from this one value. The number
// lands in cell 18 of an order row but in cell 16 of a position row. The funds row is built from
// an AccountRecord instead.
const TradeRowAccount kAccount {"80001234", "张三", "模拟期货CTP"};

// Copies the text up to its terminator, so EXPECT_EQ compares contents. Comparing the char arrays
// directly would compare addresses.
std::string Cell(const Cells& c, int i) { return c[i]; }

// ---- Columns ------------------------------------------------------------------------------

struct ColumnCase { int kind; int count; int slot; };
class TradeListColumnsTest : public ::testing::TestWithParam<ColumnCase> {};
TEST_P(TradeListColumnsTest, EachKindHasItsColumnCountAndSlot) {
    // Starts at -1, so an unknown kind passes only if the call really writes 0 to the count; a
    // count left alone would fail. The pointer must be null exactly when the count is 0.
    int n = -1;
    const TradeListColumn* p = TradeListColumns(GetParam().kind, false, &n);
    EXPECT_EQ(n, GetParam().count);
    EXPECT_EQ(p != nullptr, GetParam().count > 0);
    EXPECT_EQ(TradeListLayoutSlot(GetParam().kind), GetParam().slot);
}
// Kind 4 shares slot 1 with kind 1, so from kind 5 on the slot is one less than the kind: kind 7
// uses slot 6. The kinds just outside the range, 8 and -1, give no columns and slot -1.
INSTANTIATE_TEST_SUITE_P(Kinds, TradeListColumnsTest, ::testing::Values(
    ColumnCase{0, 18, 0}, ColumnCase{1, 22, 1}, ColumnCase{2, 21, 2}, ColumnCase{3, 12, 3},
    ColumnCase{4, 22, 1},  // shown as the positions
    ColumnCase{5, 17, 4}, ColumnCase{6, 13, 5}, ColumnCase{7, 18, 6}, ColumnCase{8, 0, -1}, ColumnCase{-1, 0, -1}));

TEST(TradeListColumnsTest, TitlesWidthsAndTypesFollowTheTables) {
    int n = 0;
    const TradeListColumn* funds = TradeListColumns(0, false, &n);
    EXPECT_STREQ(funds[0].title, "帐号");
    EXPECT_EQ(funds[0].width, 90);
    EXPECT_EQ(funds[0].align, COLUMN_RIGHT);
    EXPECT_EQ(funds[3].type, GRID_COL_CODED);
    EXPECT_EQ(funds[17].align, COLUMN_CENTRE);
    EXPECT_STREQ(funds[15].title, "权数");
    // The second argument changes the title of column 3 in the position table, while the kind
    // stays 1.
    EXPECT_STREQ(TradeListColumns(1, false, &n)[3].title, "今仓");
    EXPECT_STREQ(TradeListColumns(1, true, &n)[3].title, "今可用");
    const TradeListColumn* orders = TradeListColumns(2, false, &n);
    EXPECT_STREQ(orders[2].title, "状态");
    EXPECT_EQ(orders[2].type, GRID_COL_CODED);
    EXPECT_STREQ(orders[9].title, "批号");
    EXPECT_STREQ(orders[18].title, "帐号");
    const TradeListColumn* parked = TradeListColumns(6, false, &n);
    EXPECT_EQ(parked[0].type, GRID_COL_CHECK);
    EXPECT_EQ(parked[0].width, 19);
    EXPECT_STREQ(TradeListColumns(7, false, &n)[1].title, "套利组合");
    EXPECT_STREQ(TradeListColumns(5, false, &n)[0].title, "");
}

// ---- Orders ---------------------------------------------------------------------------------

struct StateCase { char status; char mark; const char* cell; bool markKept; };
// The first character of an expected cell is its colour code and the rest is the text: "6部分成交" is
// code 6 followed by 部分成交. The digit is part of the stored cell, so a changed colour fails the
// test just as a changed wording does.
class OrderStateCellTest : public ::testing::TestWithParam<StateCase> {};
TEST_P(OrderStateCellTest, TheStateCellHasItsColourAndText) {
    OrderRecord o {};
    std::strcpy(o.instrumentId, "rb2605");
    o.status = GetParam().status;
    o.cancelMark = GetParam().mark;
    Cells c {};
    BuildOrderRow(o, 0, kAccount, c);
    EXPECT_EQ(Cell(c, 2), GetParam().cell);
    // Read after the row is built, because BuildOrderRow can change the record it shows: a filled
    // order ('c') comes in with mark 'h' and leaves without it. In the rows with mark 0 this is
    // false simply because no mark was set.
    EXPECT_EQ(o.cancelMark == CANCEL_AT_OPEN, GetParam().markKept);
}
// A zeroed status counts as not sent, and a letter without a text of its own, such as 'z', gives
// 未知. The mark replaces the text of a queued order: 'a' alone gives "4在队列中", 'a' with 'h' gives
// "1待开盘撤".
INSTANTIATE_TEST_SUITE_P(States, OrderStateCellTest, ::testing::Values(
    StateCase{0, 0, "4未发送", false}, StateCase{'U', 0, "4未确认", false}, StateCase{'g', 0, "4已经发送", false},
    StateCase{'n', 0, "4等待报入", false}, StateCase{'s', 0, "4正在申报", false}, StateCase{'a', 0, "4在队列中", false},
    StateCase{'l', 0, "4报入未知", false}, StateCase{'j', 0, "5等待开盘", false}, StateCase{'p', 0, "6部分成交", false},
    StateCase{'c', 0, "2全部成交", false}, StateCase{'b', 0, "7部成部撤", false}, StateCase{'d', 0, "1已经撤消", false},
    StateCase{'f', 0, "1等待撤除", false}, StateCase{'k', 0, "1撤待报单", false}, StateCase{'m', 0, "1系统撤销", false},
    StateCase{'q', 0, "1场内拒绝", false}, StateCase{'C', 0, "1错单未报", false}, StateCase{'X', 0, "1错误单!", false},
    StateCase{'z', 0, "1未知", false},
    StateCase{'a', 'h', "1待开盘撤", true},    // a cancel waits for the open
    StateCase{'c', 'h', "2全部成交", false}));  // a finished order loses the mark

TEST(OrderRowTest, ColumnsOfABuyAndASellOrder) {
    // The zeroed record leaves the flags at 0, which reads as a buy that opens, shown as 1买 and 开.
    OrderRecord o {};
    o.orderNo = 1207;
    std::strcpy(o.instrumentId, "rb2605");
    o.status = 'a';
    o.price = 3512;
    o.lots = 5;
    o.lotsFilled = 2;
    o.fillPrice = 3511;
    // 1760000000 is 08:53:20 UTC, so the expected cell is eight hours ahead, in China time.
    o.orderTime = 1760000000;  // 16:53:20
    o.cancelTime = 0;
    o.systemNo = 99;
    o.attributes = 0x01;
    // With STOP_FROM_FILL the stop cells show distances from the fill with a sign, "-10" and
    // "+20". The trailing distance has no direction and stays a plain "5".
    o.stopFlags = STOP_LOSS | STOP_TAKE_PROFIT | STOP_FROM_FILL | STOP_TRAILING;
    o.stopLossOffset = -10;
    o.takeProfitOffset = 20;
    o.trailDistance = 5;
    Cells c {};
    BuildOrderRow(o, 0, kAccount, c);
    EXPECT_EQ(Cell(c, 0), "1207");
    EXPECT_EQ(Cell(c, 1), "rb2605");
    EXPECT_EQ(Cell(c, 3), "1买");
    EXPECT_EQ(Cell(c, 4), "开");
    EXPECT_EQ(Cell(c, 5), "3512");
    EXPECT_EQ(Cell(c, 6), "5");
    EXPECT_EQ(Cell(c, 7), "2");
    EXPECT_EQ(Cell(c, 9), "");  // no batch
    EXPECT_EQ(Cell(c, 10), "16:53:20");
    EXPECT_EQ(Cell(c, 11), "-10");
    EXPECT_EQ(Cell(c, 12), "+20");
    EXPECT_EQ(Cell(c, 13), "5");
    EXPECT_EQ(Cell(c, 14), "");
    EXPECT_EQ(Cell(c, 15), "投");
    EXPECT_EQ(Cell(c, 16), "FAK");
    EXPECT_EQ(Cell(c, 18), "80001234");
    EXPECT_EQ(Cell(c, 20), "模拟期货CTP");

    // The same record is reused, so the take-profit offset of 20 is still in it. Cell 12 must be
    // empty because the stop flags no longer name a take profit, not because the value is gone.
    o.flags = ORDER_SELL | ORDER_CLOSE_TODAY | ORDER_HEDGE;
    // A zero price is still written as "0", unlike a zero batch number, which leaves its cell
    // empty.
    o.price = 0;  // a market order
    o.batchNo = 3;
    o.orderTime = 0;
    o.createTime = 1760000001;
    // Without STOP_FROM_FILL the stop loss is an absolute price, so cell 11 shows 3400 and not the
    // old offset of -10.
    o.stopFlags = STOP_LOSS;
    o.stopLossPrice = 3400;
    Cells s {};
    BuildOrderRow(o, 0, kAccount, s);
    EXPECT_EQ(Cell(s, 3), "2　卖");
    EXPECT_EQ(Cell(s, 4), "平今");
    EXPECT_EQ(Cell(s, 5), "0");
    EXPECT_EQ(Cell(s, 9), "3");
    EXPECT_EQ(Cell(s, 10), "16:53:21");  // the creation time
    EXPECT_EQ(Cell(s, 11), "3400");
    EXPECT_EQ(Cell(s, 12), "");
    EXPECT_EQ(Cell(s, 15), "  保");
}

// ---- Positions --------------------------------------------------------------------------------

class PositionRowTest : public ::testing::Test {
protected:
    PositionRowTest() {
        std::strcpy(p.instrumentId, "m2605-C-3000");
        // The long side has 5 - 1 - 1 = 3 lots free by subtraction, but longClosable is set to 4
        // below. The two differ on purpose for the test: cell 4 then tells which source the row
        // used. The short side has 3 against 2 for the same reason.
        p.longLots = 5, p.longTodayLots = 2, p.longFrozen = 1, p.exerciseFrozen = 1;
        p.shortLots = 3, p.shortTodayLots = 0, p.shortFrozen = 0;
        p.longMarkProfit = 120.4, p.shortMarkProfit = -30;
        p.longFloatProfit = 0, p.shortFloatProfit = 15;
        p.longAvgPrice = 50.5, p.shortAvgPrice = 0;
        p.longOpenAvgPrice = 49.5, p.shortOpenAvgPrice = 51;
        p.longMargin = 1000, p.shortMargin = 0;
        p.longClosable = 4, p.shortClosable = 2;
        product.strike = 30000;  // 3000.0 in the option's units (1 decimal)
        product.expiryDate = 20260507;
        x.decimals = 1;
        x.lastPrice = 52;
        // The context points at the fixture's own product, so a test can change the product after
        // construction and the next row sees it.
        x.product = &product;
        x.bUnderlying = true;
        x.underlyingAvg = 29500;
        x.underlyingLast = 30500;
        x.underlyingDecimals = 1;
        x.optionDivisor = 10;
    }
    PositionRecord p {};
    FuturesProductRecord product {};
    PositionRowContext x;
};

TEST_F(PositionRowTest, TheBuyAndSellRowsTakeTheirSidesFields) {
    Cells b {}, s {};
    // Side 0 builds the buy row and side 1 the sell row of the same record.
    BuildPositionRow(p, 0, x, kAccount, b);
    BuildPositionRow(p, 1, x, kAccount, s);
    EXPECT_EQ(Cell(b, 1), "1买");
    EXPECT_EQ(Cell(s, 1), "2　卖");
    EXPECT_EQ(Cell(b, 2), "5");
    EXPECT_EQ(Cell(b, 3), "2");
    EXPECT_EQ(Cell(b, 4), "3");  // 5 - 1 frozen - 1 declared for exercise
    EXPECT_EQ(Cell(s, 4), "3");
    // Code 1 followed by 120: the 120.4 is shown without decimals. A loss takes code 2 and keeps
    // its minus sign, and zero leaves code 3 alone.
    EXPECT_EQ(Cell(b, 5), "1120");
    EXPECT_EQ(Cell(s, 5), "2-30");
    EXPECT_EQ(Cell(b, 6), "3");  // zero: no text
    EXPECT_EQ(Cell(b, 7), "50.5");
    // An average price of 0 means none and leaves the cell empty; other prices follow x.decimals,
    // so 51 becomes "51.0".
    EXPECT_EQ(Cell(s, 7), "");
    EXPECT_EQ(Cell(s, 8), "51.0");
    EXPECT_EQ(Cell(b, 9), "52.0");
    EXPECT_EQ(Cell(b, 10), "1000");
    EXPECT_EQ(Cell(s, 10), "");
    EXPECT_EQ(Cell(b, 11), "投  ");
    EXPECT_EQ(Cell(b, 14), "报执行");
    EXPECT_EQ(Cell(b, 15), "20260507");
    EXPECT_EQ(Cell(b, 16), "80001234");
    EXPECT_EQ(Cell(b, 17), "张三");
    EXPECT_EQ(Cell(b, 19), "");

    x.bGatewayClosable = true;  // the own gateway's closable lots
    // The arrays still hold the first rows, so the closable cells must be overwritten: 3 becomes 4
    // for the buy side and 3 becomes 2 for the sell side.
    BuildPositionRow(p, 0, x, kAccount, b);
    BuildPositionRow(p, 1, x, kAccount, s);
    EXPECT_EQ(Cell(b, 4), "4");
    EXPECT_EQ(Cell(s, 4), "2");
}

struct MoneyCase { BYTE put; int32_t avg, last; const char* avgCell; const char* lastCell; };
// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class InTheMoneyTest : public PositionRowTest, public ::testing::WithParamInterface<MoneyCase> {};
TEST_P(InTheMoneyTest, ACallGainsAboveTheStrikeAndAPutBelow) {
    product.optionFlags = GetParam().put;
    x.underlyingAvg = GetParam().avg;
    x.underlyingLast = GetParam().last;
    Cells c {};
    BuildPositionRow(p, 1, x, kAccount, c);  // both rows alike
    EXPECT_EQ(Cell(c, 12), GetParam().avgCell);
    EXPECT_EQ(Cell(c, 13), GetParam().lastCell);
}
// Strike and underlying are both ten times the price here. For a call, (29500 - 30000) / 10 =
// -50.0, written with code 2; (30500 - 30000) / 10 = 50.0 with code 1 reads "150.0", which is not
// a hundred and fifty. A put swaps the operands and so the two results. An average of 0 must not
// be taken as a price, or the call would show a loss of the whole strike.
INSTANTIATE_TEST_SUITE_P(Options, InTheMoneyTest, ::testing::Values(
    MoneyCase{0, 29500, 30500, "2-50.0", "150.0"},
    MoneyCase{PRODUCT_PUT, 29500, 30500, "150.0", "2-50.0"},
    MoneyCase{0, 0, 30500, "3", "150.0"}));  // no price: nothing to show

TEST_F(PositionRowTest, WithoutAnUnderlyingTheValuesAreEmpty) {
    // The underlying prices stay filled in, so the flag alone must suppress the values. What
    // remains is code 3 without text, not an empty cell.
    x.bUnderlying = false;
    Cells c {};
    BuildPositionRow(p, 0, x, kAccount, c);
    EXPECT_EQ(Cell(c, 12), "3");
    EXPECT_EQ(Cell(c, 13), "3");
}

TEST_F(PositionRowTest, ALinkedStopShowsItsPricesBySide) {
    ConditionalOrderRecord stop;
    stop.kind = COND_KIND_POSITION_STOP;
    stop.order.code = p.code;
    // The sell flag links the stop to side 1, the short position's row. It names the side of the
    // position held, not of the trade that would close it.
    stop.order.flags = ORDER_SELL;
    stop.order.stopFlags = STOP_LOSS | STOP_TRAILING;
    stop.order.stopLossPrice = 48;
    stop.order.takeProfitPrice = 60;
    stop.order.trailDistance = 2;
    EXPECT_FALSE(IsPositionStopFor(stop, p, 0));
    EXPECT_TRUE(IsPositionStopFor(stop, p, 1));
    // The kind counts as well as the side: a trigger order with the same code and flag is not a
    // position stop. The kind is put back before the record is linked to the row.
    stop.kind = COND_KIND_TRIGGER;
    EXPECT_FALSE(IsPositionStopFor(stop, p, 1));
    stop.kind = COND_KIND_POSITION_STOP;
    x.stop = &stop;
    Cells c {};
    BuildPositionRow(p, 1, x, kAccount, c);
    EXPECT_EQ(Cell(c, 19), "48.0");
    EXPECT_EQ(Cell(c, 20), "");  // its bit is clear
    EXPECT_EQ(Cell(c, 21), "2.0");
}

// ---- Conditional and arbitrage orders -----------------------------------------------------------

struct StageCase { BYTE kind; BYTE stage; BYTE stops; BYTE firedBy; const char* text; };
// The stage byte carries a step number in its low bits and two marks on top, 0x40 and 0x80. The
// step selects the text and the marks add a suffix: 3 | 0x40 gives 触发报入 followed by 撤单.
class ConditionalListStageTest : public ::testing::TestWithParam<StageCase> {};
TEST_P(ConditionalListStageTest, TheStageTextAndItsSuffix) {
    ConditionalOrderRecord r;
    r.kind = GetParam().kind;
    r.stage = GetParam().stage;
    r.order.stopFlags = GetParam().stops;
    r.closeReason = GetParam().firedBy;
    EXPECT_EQ(std::string(ConditionalListStageText(r)), GetParam().text);
}
// At stage 4 the stop flags choose the text, and without flags it is empty. From stage 5 to 7 the
// close reason supplies the first word: 1 is 追止, 2 is 止损 and 4 is 止盈. Stage 3 gives 移仓 for kind 1,
// where kind 0 reads 触发报入.
INSTANTIATE_TEST_SUITE_P(Stages, ConditionalListStageTest, ::testing::Values(
    StageCase{0, 0, 0, 0, "触发监测"}, StageCase{0, 1, 0, 0, "触发监测"}, StageCase{0, 2, 0, 0, "触发发送"},
    StageCase{0, 3 | 0x40, 0, 0, "触发报入 撤单"},
    StageCase{0, 4, STOP_TRIGGER, 0, "触发成交"}, StageCase{0, 4, STOP_LOSS, 0, "盈损监测"}, StageCase{0, 4, 0, 0, ""},
    StageCase{0, 5, 0, 2, "止损发送"}, StageCase{0, 6, 0, 1, "追止报入"}, StageCase{0, 7 | 0x80, 0, 4, "止盈 成交"},
    StageCase{0, 7 | 0xC0, 0, 4, "止盈 撤单"},  // the cancel suffix wins
    StageCase{0, 11, 0, 0, "手平发送"}, StageCase{0, 12, 0, 0, "手平报入"}, StageCase{0, 13, 0, 0, "手动平仓"},
    StageCase{2, 14 | 0xC0, 0, 2, "止损"},  // no suffix at 14
    StageCase{0, 9, 0, 0, ""}, StageCase{1, 3, 0, 0, "移仓"}));

TEST(ArbitrageRowTest, ColumnsAndStage) {
    ArbitrageOrderRecord r {};
    std::strcpy(r.leg[0].instrumentId, "rb2605");
    std::strcpy(r.leg[1].instrumentId, "rb2610");
    r.leg[0].ratio = 1;
    r.leg[1].ratio = 2;
    r.direction = 1;
    r.offsets = 3;
    r.copies = 4;
    r.spreadDecimals = 1;
    r.flags = STOP_TRIGGER;
    r.triggerSpread = -12.5;
    r.openFillPrice[0] = 3500, r.openFillPrice[1] = 3512;
    // Equals 3500 - 3512, the plain difference of the open fills; the second leg's ratio of 2 does
    // not enter into it. One spread decimal makes it "-12.0".
    r.entrySpread = -12;
    r.closeFillPrice[0] = 3520;
    // The first leg's order number stays 0, so cell 12 is empty while cell 13 shows 77.
    r.openOrderNo[1] = 77;
    r.stage = 5;
    r.closeReason = 2;
    Cells c {};
    // The row index counts from 0 and the first cell from 1, so index 2 shows "3".
    BuildArbitrageRow(r, 2, kAccount, c);
    EXPECT_EQ(Cell(c, 0), "3");
    EXPECT_EQ(Cell(c, 1), "rb2605*1-rb2610*2");
    EXPECT_EQ(Cell(c, 2), "卖-买");
    EXPECT_EQ(Cell(c, 3), "4");
    EXPECT_EQ(Cell(c, 4), "平-平今");
    EXPECT_EQ(Cell(c, 5), "-12.5");
    EXPECT_EQ(Cell(c, 9), "-12.0");
    EXPECT_EQ(Cell(c, 10), "");  // one close fill only
    EXPECT_EQ(Cell(c, 11), "止损发送");
    EXPECT_EQ(Cell(c, 12), "");
    EXPECT_EQ(Cell(c, 13), "77");
    // 0x80 | 9 is 128 + 9 = 137. A stage without a text is shown as its number here, with the top
    // bit left in, whereas the conditional list leaves stage 9 empty.
    r.stage = 0x80 | 9;
    EXPECT_EQ(std::string(ArbitrageListStageText(r)), "137");  // the whole byte
}

// ---- Funds and the cell limits ------------------------------------------------------------------

TEST(FundsRowTest, SignedProfitsGroupAndWeight) {
    AccountRecord a;
    std::strcpy(a.accountId, "80001234");
    std::strcpy(a.shortName, "张三");
    a.funds.preBalance = 100000;
    a.funds.closeProfit = -250.5;
    a.funds.positionProfit = 0;
    // Margins are shown as sums: 1000 + 500 gives 1500.00 in cell 5, and the frozen 10 + 5 gives
    // 15.00 in cell 6.
    a.funds.currentMargin = 1000, a.funds.deliveryMargin = 500;
    a.funds.frozenMargin = 10, a.funds.frozenOther = 5;
    a.funds.riskRatio = 12.5f;
    a.groupNumber = 2;
    a.weight = 1.5f;
    Cells c {};
    BuildFundsRow(a, "模拟期货CTP", c);
    EXPECT_EQ(Cell(c, 0), "80001234");
    EXPECT_EQ(Cell(c, 1), "100000.00");
    EXPECT_EQ(Cell(c, 3), "2-250.50");
    // Code 3 followed by "0.00": a zero profit keeps its digits in the funds row, while a position
    // row shows the code alone.
    EXPECT_EQ(Cell(c, 4), "30.00");
    EXPECT_EQ(Cell(c, 5), "1500.00");
    EXPECT_EQ(Cell(c, 6), "15.00");
    EXPECT_EQ(Cell(c, 13), "12.50");
    EXPECT_EQ(Cell(c, 14), "2");
    EXPECT_EQ(Cell(c, 15), "1.5");
    EXPECT_EQ(Cell(c, 16), "张三");
    a.groupNumber = 0;
    a.weight = 0;
    // Fills the same cells again, so a zero group or weight must write an empty text. Skipping the
    // cell would leave the old "2" and "1.5" standing.
    BuildFundsRow(a, "", c);
    EXPECT_EQ(Cell(c, 14), "");
    EXPECT_EQ(Cell(c, 15), "");
}

TEST(TradeCellTest, ALongTextIsCutOnACharacterBoundary) {
    std::string wide;
    // Each character takes two bytes in GBK, so the text is 60 bytes and exceeds the limit of 49.
    // The leading "a" in the other string shifts the character boundaries to odd positions, and
    // there all 49 bytes can be used.
    for (int i = 0; i < 30; ++i) wide += "期";
    const std::string odd = "a" + wide;
    TradeCell cell;
    SetCell(cell, wide.c_str());
    EXPECT_EQ(std::strlen(cell), 48u);  // 49 bytes would end inside a character
    SetCell(cell, odd.c_str());
    EXPECT_EQ(std::strlen(cell), 49u);
    // The code takes one of the 49 bytes and leaves 48 for the text. "a" and 23 characters make
    // 47, and the next character would need a 49th byte of text, so the cell ends at 48 in total.
    SetCodedCell(cell, CELL_RED, odd.c_str());
    EXPECT_EQ(cell[0], CELL_RED);
    EXPECT_EQ(std::strlen(cell), 48u);  // the code and 47 bytes of text
    // The limit of 100 is beyond the end of the text, so a result equal to the full 47 bytes shows
    // that no half character was left at the end.
    EXPECT_EQ(platform::GbkCutLength(cell + 1, 100), 47u);
}

}  // namespace

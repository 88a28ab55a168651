// What an order panel's OK makes in the book: the order and its reverse, parked and conditional
// orders, the refusals, the stops from the variety's defaults, a manual close's origin, and the
// changes to a conditional order being modified. The account's CTP session records its requests.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "market/TradeState.h"
#include "platform/core/Clock.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/ctp/FakeTraderApi.h"
#include "tests/trading/ctp/RecordingCtpBar.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"

namespace {

// Each test fills the bar's one PanelOrder and calls the code behind the panel's OK, then looks at
// which list has grown (orders, conditional or parked) and at what the fake API was asked to send.
// SetUp leaves the panel holding a valid order, so a test changes just the fields it is about. The
// panel keeps its values between calls, so a later step in a test starts from what the earlier one
// left. Trade options, exchange states and the notice text are globals, reset before each test.
// The clock stands still, which makes creation times exact.
constexpr time_t kEntryMorning = 1781056800;  // a trading morning, 10:00 China time
constexpr int16_t kEntryKey = 7;

// Two bars are used: orders are placed in bar, while the session reports to ctpBar. No callback
// can therefore alter the records being checked.
class OrderEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetFakeClock(kEntryMorning, 0);
        std::memset(g_ExchangeState, 0, sizeof g_ExchangeState);
        // With every trade option off, a test that switches one on shows the effect of that
        // option.
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        g_NextLocalNo = 1000;
        // An emptied text lets a refusal test tell "nothing said" from a message left by an
        // earlier test.
        g_FrameNoticeText[0] = 0;
        // The log goes into the temporary folder, so the modification tests read back lines
        // written in their own run.
        g_CfLogPath = (m_dir / "Cf.txt").c_str();
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            boxes.push_back(text.c_str());
            return IDOK;
        });
        AccountRecord& a = bar.m_arAccounts[bar.AddAccount()];
        a.accountKey = kEntryKey;
        a.brokerFlags = BROKER_FLAG_CTP;
        std::snprintf(a.accountId, sizeof a.accountId, "%s", "10001");
        // This matches the panel's market '0'. An account without the order's exchange here is
        // refused, as the NoTradingCode case shows by putting '1' in its place.
        a.exchangeCodes[0] = '0';
        a.pCtpSession.reset(new CCtpSession);
        a.pCtpSession->m_pApi = &api;
        CtpSessionAccount s;
        s.accountKey = kEntryKey;
        std::snprintf(s.accountId, sizeof s.accountId, "%s", "10001");
        a.pCtpSession->m_pSpi = std::make_unique<CCtpTraderSpi>("", &api, "9999", s, &ctpBar);

        // A rebar buy of 2 at 3500, to be sent now.
        PanelOrder& p = bar.m_PanelOrder;
        p.nKind = 1;
        p.nAction = 1;
        p.nAccount = 0;
        // The internal code and the exchange's instrument id are different texts for the contract.
        // Six characters are copied without a terminating null, so the field is not filled as a C
        // string here.
        std::memcpy(p.code.key.code, "rb0410", 6);
        p.code.key.market = '0';
        std::snprintf(p.szInstrumentId, sizeof p.szInstrumentId, "%s", "rb2410");
        p.dPrice = 3500;
        p.nLots = 2;
    }
    void TearDown() override {
        platform::SetMessageBoxHook({});
        platform::UseRealClock();
    }
    PanelOrder& Panel() { return bar.m_PanelOrder; }
    // Account, lots and stop flags are arguments, not read from the panel by this call. Tests that
    // need other values call PlaceOrderFromPanel directly.
    void Place() { bar.PlaceOrderFromPanel(Panel().nAccount, Panel().nLots, Panel().nStopFlags); }
    std::vector<CThostFtdcInputOrderField> Inserts() {
        std::vector<CThostFtdcInputOrderField> out;
        for (auto& c : api.Calls("ReqOrderInsert")) out.push_back(c.As<CThostFtdcInputOrderField>());
        return out;
    }
    // Puts a record straight into the book at a chosen stage, without going through a trigger and
    // a fill. The price 3400 differs from the prices the tests set in the panel, so an unwanted
    // overwrite shows. The index is returned because the panel refers to conditional orders by
    // index.
    int ConditionalAt(BYTE stage, BYTE stopFlags, double distance) {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        ConditionalOrderRecord* c = bar.AppendConditional();
        c->stage = stage;
        c->order.stopFlags = stopFlags;
        c->order.trailDistance = distance;
        c->order.price = 3400;
        return bar.m_arConditional.GetSize() - 1;
    }

    // The folder and the API come before the bar, so they outlive it when the fixture is
    // destroyed.
    TempDir m_dir;
    CFakeTraderApi api;
    CRecordingCtpBar ctpBar;
    CTradeBar bar;
    std::vector<std::string> boxes;
};

// Side 1 gives ORDER_SELL, offset 2 gives ORDER_CLOSE_TODAY and speculation 0 gives ORDER_HEDGE;
// the three are joined in one flags field. The request must then carry the same choices in CTP's
// own characters.
TEST_F(OrderEntryTest, AnOrderIsFilledFromThePanelAndSent) {
    Panel().nSide = 1;
    Panel().nOffset = 2;
    Panel().bSpeculation = 0;
    Panel().nAttributes = 1;
    Panel().nDecimals = 0;
    Place();
    ASSERT_EQ(bar.m_arOrders.GetSize(), 1);
    const OrderRecord& o = bar.m_arOrders[0];
    EXPECT_EQ(o.flags, ORDER_SELL | ORDER_CLOSE_TODAY | ORDER_HEDGE);
    EXPECT_EQ(o.accountKey, kEntryKey);
    EXPECT_EQ(o.market, '0');
    EXPECT_STREQ(o.instrumentId, "rb2410");
    EXPECT_EQ(o.lots, 2);
    EXPECT_EQ(o.attributes, 1);
    EXPECT_EQ(o.status, ORDER_SENT);
    EXPECT_STREQ(OrderStatusText(o), "已经发送");
    ASSERT_EQ(Inserts().size(), 1u);
    EXPECT_EQ(Inserts()[0].CombOffsetFlag[0], THOST_FTDC_OF_CloseToday);
    EXPECT_EQ(Inserts()[0].CombHedgeFlag[0], THOST_FTDC_HF_Hedge);
}

struct EntryRefusalCase {
    const char* name;
    int account;
    int lots;
    BYTE exchangeCode;
    const char* message;  // "" nothing said
};
class PanelRefusalTest : public OrderEntryTest, public ::testing::WithParamInterface<EntryRefusalCase> {};

// With one account, index 1 is just past the end and is dropped silently; the other two refusals
// leave a notice. The bad values are passed as arguments while the panel stays valid, so nothing
// else can cause the refusal.
TEST_P(PanelRefusalTest, LeavesTheBookUnchanged) {
    const EntryRefusalCase& c = GetParam();
    bar.m_arAccounts[0].exchangeCodes[0] = c.exchangeCode;
    bar.PlaceOrderFromPanel(c.account, c.lots, 0);
    EXPECT_STREQ(g_FrameNoticeText, c.message);
    EXPECT_EQ(bar.m_arOrders.GetSize(), 0);
    // The call list is read without a name, so a request of another kind would fail the test too.
    EXPECT_TRUE(api.Calls().empty());
}
INSTANTIATE_TEST_SUITE_P(Panel, PanelRefusalTest, ::testing::Values(
    EntryRefusalCase{"NoAccount", 1, 2, '0', ""},
    EntryRefusalCase{"NoLots", 0, 0, '0', "委托手数应大于0!"},
    EntryRefusalCase{"NoTradingCode", 0, 2, '1', "该帐户无交易编码! 如帐户分组中某帐户新开通交易编码,需重新建立分组!"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EntryReverseCase {
    const char* name;
    BYTE atOnce;        // trade option 6
    size_t sent;
    BYTE originStage;   // of the closing order
};
class PanelReverseTest : public OrderEntryTest, public ::testing::WithParamInterface<EntryReverseCase> {};

// A reverse sells to close the long position and sells again to open a short one. With option 6
// on, both orders exist at once. With it off there is just the close, whose origin stage 0x80
// marks that an opening order is still due; the fill is not played here.
TEST_P(PanelReverseTest, SendsTheOpeningOrderAtOnceOrAfterTheFill) {
    const EntryReverseCase& c = GetParam();
    g_TradeBaseOptions[6] = c.atOnce;
    Panel().nSide = 1;
    Panel().nOffset = 1;
    Panel().bReverse = 1;
    Place();
    ASSERT_EQ(bar.m_arOrders.GetSize(), (int)c.sent);
    EXPECT_EQ(bar.m_arOrders[0].flags, ORDER_SELL | ORDER_CLOSE);
    EXPECT_EQ(bar.m_arOrders[0].originStage, c.originStage);
    const auto inserts = Inserts();
    ASSERT_EQ(inserts.size(), c.sent);
    EXPECT_EQ(inserts[0].CombOffsetFlag[0], THOST_FTDC_OF_Close);
    if (c.sent == 2) {
        // Opening has no flag of its own: ORDER_SELL without a close flag is an opening sell.
        EXPECT_EQ(bar.m_arOrders[1].flags, ORDER_SELL);
        EXPECT_EQ(bar.m_arOrders[1].lots, 2);
        EXPECT_EQ(inserts[1].CombOffsetFlag[0], THOST_FTDC_OF_Open);
        EXPECT_EQ(inserts[1].Direction, THOST_FTDC_D_Sell);
    }
}
INSTANTIATE_TEST_SUITE_P(Panel, PanelReverseTest, ::testing::Values(
    EntryReverseCase{"TogetherWithOption6", 1, 2, 0},
    EntryReverseCase{"AfterTheFillWithout", 0, 1, 0x80}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrderEntryTest, TriggerAndParkedOrdersAreRecordedNotSent) {
    // A trigger order is recorded whatever the send mode.
    for (int mode : {1, 0}) {
        // Mode 1 would send a plain order at once, but the trigger flag takes precedence, so both
        // passes end in the conditional list.
        Panel().nAction = mode;
        Panel().nStopFlags = STOP_TRIGGER | STOP_LOSS;
        Panel().dTriggerPrice = 3550;
        Panel().nTriggerDirection = 1;
        Panel().dStopLossPrice = 3450;
        Place();
    }
    ASSERT_EQ(bar.m_arConditional.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        const ConditionalOrderRecord& c = bar.m_arConditional[i];
        EXPECT_EQ(c.triggerPrice, 3550);
        EXPECT_EQ(c.triggerAbove, 1);
        EXPECT_EQ(c.createTime, (int32_t)kEntryMorning);
        EXPECT_EQ(c.order.stopFlags, STOP_TRIGGER | STOP_LOSS);
        EXPECT_EQ(c.order.stopLossPrice, 3450);
        EXPECT_EQ(c.order.lots, 2);
        EXPECT_EQ(c.order.accountKey, kEntryKey);
    }
    EXPECT_EQ(bar.m_bConditionalDirty, 1);

    // Action 100 parks the order. The stop flags are cleared because the panel still holds the
    // trigger flag from the loop above.
    Panel().nAction = 100;
    Panel().nStopFlags = 0;
    Place();
    ASSERT_EQ(bar.m_arParked.GetSize(), 1);
    EXPECT_EQ(bar.m_arParked[0].createTime, (int32_t)kEntryMorning);
    EXPECT_EQ(bar.m_arParked[0].price, 3500);
    // Checked last, so it covers the two trigger orders as well as the parked one.
    EXPECT_EQ(bar.m_arOrders.GetSize(), 0);
    EXPECT_TRUE(api.Calls().empty());
}

// The flag 0x40 turns the panel's plain close into a close of today's lots and gives it the batch
// before the current one. With the counter at 9, the first call gets batch 8 and the second,
// without the flag, gets 9.
TEST_F(OrderEntryTest, TheCloseTodayPartOfASplitCloseTakesThePreviousBatch) {
    Panel().nKind = 0x81;
    Panel().nSide = 1;
    Panel().nOffset = 1;
    g_BatchCounter = 9;
    bar.PlaceOrderFromPanel(0, 2, 0x40);
    bar.PlaceOrderFromPanel(0, 3, 0);
    ASSERT_EQ(bar.m_arOrders.GetSize(), 2);
    EXPECT_EQ(bar.m_arOrders[0].flags, ORDER_SELL | ORDER_CLOSE_TODAY);
    EXPECT_EQ(bar.m_arOrders[0].batchNo, 8);
    EXPECT_EQ(bar.m_arOrders[1].flags, ORDER_SELL | ORDER_CLOSE);
    EXPECT_EQ(bar.m_arOrders[1].lots, 3);
    EXPECT_EQ(bar.m_arOrders[1].batchNo, 9);
}

struct EntryVarietyCase {
    const char* name;
    BYTE side;
    int offset;
    BYTE enable;  // trade option 20
    BYTE stopFlags;
    double trail, stopLoss, takeProfit;
};
class VarietyStopsTest : public OrderEntryTest, public ::testing::WithParamInterface<EntryVarietyCase> {};

// With a tick of 0.5, 8 trailing ticks make 4, 20 stop-loss ticks make 10 and 30 take-profit ticks
// make 15. A buy stores -10 and +15, a sell +10 and -15. The trailing distance has no sign and is
// 4 for both.
TEST_P(VarietyStopsTest, TicksTimesThePriceTick) {
    const EntryVarietyCase& c = GetParam();
    // These options are on in every case, so option 20 is the one switch that differs between the
    // cases.
    g_TradeBaseOptions[4] = g_TradeBaseOptions[5] = g_TradeBaseOptions[19] = 1;
    g_TradeBaseOptions[20] = c.enable;
    Panel().nSide = c.side;
    Panel().nOffset = c.offset;
    Panel().bVarietyStops = 1;
    Panel().nStopFlags = STOP_TAKE_PROFIT;  // the panel's own stops do not count here
    Panel().dTakeProfitPrice = 3600;
    Panel().bHasVarity = 1;
    Panel().varity.priceTick = 0.5;
    Panel().varity.stopLossTicks = 20;
    Panel().varity.trailingTicks = 8;
    Panel().varity.takeProfitTicks = 30;
    OrderRecord o;
    // Filling is called on its own, so the stops can be checked without sending an order.
    bar.FillOrderFromPanel(2, o);
    EXPECT_EQ(o.stopFlags, c.stopFlags);
    EXPECT_EQ(o.trailDistance, c.trail);
    EXPECT_EQ(o.stopLossOffset, c.stopLoss);
    EXPECT_EQ(o.takeProfitOffset, c.takeProfit);
    // The variety gives offsets, so the price field stays 0; the panel's 3600 must not slip
    // through.
    EXPECT_EQ(o.takeProfitPrice, 0);
}
INSTANTIATE_TEST_SUITE_P(Variety, VarietyStopsTest, ::testing::Values(
    EntryVarietyCase{"BuyStopsBelowTakesAbove", 0, 0, 1, 0x17, 4, -10, 15},
    EntryVarietyCase{"SellStopsAboveTakesBelow", 1, 0, 1, 0x17, 4, 10, -15},
    EntryVarietyCase{"NotWhenClosing", 0, 1, 1, 0, 0, 0, 0},
    EntryVarietyCase{"NotWithoutOption20", 0, 0, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The order stores the index of the conditional order it closes, and the stage moves to
// COND_MANUAL_SENT on both records. The two stages must agree, as each describes the same close.
TEST_F(OrderEntryTest, AManualCloseMarksItsConditionalOrder) {
    const int n = ConditionalAt(COND_FILLED, STOP_LOSS, 0);
    Panel().nSide = 1;
    Panel().nOffset = 1;
    Panel().bOrigin = 1;
    Panel().nOriginFlags = ORIGIN_CONDITIONAL;
    Panel().nOriginStage = COND_FILLED;
    Panel().nOriginIndex = (int16_t)n;
    Place();
    ASSERT_EQ(bar.m_arOrders.GetSize(), 1);
    EXPECT_EQ(bar.m_arOrders[0].originFlags, ORIGIN_CONDITIONAL);
    EXPECT_EQ(bar.m_arOrders[0].originIndex, n);
    EXPECT_EQ(bar.m_arOrders[0].originStage, COND_MANUAL_SENT);
    EXPECT_EQ(bar.m_arConditional[n].stage, COND_MANUAL_SENT);

    // An origin index below 0 is taken as 0; without the conditional flag nothing is marked.
    Panel().nOriginFlags = 0;
    Panel().nOriginIndex = -3;
    OrderRecord o;
    // The flag is off this time, so the panel's stage COND_FILLED is copied to the order
    // unchanged.
    bar.FillOrderFromPanel(1, o);
    EXPECT_EQ(o.originIndex, 0);
    EXPECT_EQ(o.originStage, COND_FILLED);
}

struct EntryModifyCase {
    const char* name;
    BYTE oldFlags;
    double oldDistance;
    double newDistance;
    BYTE expectedFlags;  // bit 5: the trailing level stays
};
class ModifyConditionalTest : public OrderEntryTest, public ::testing::WithParamInterface<EntryModifyCase> {};

// The panel's flags make 0x05, and bit 5 is kept just while the same trailing distance goes on: 5
// to 5 gives 0x25, 5 to 6 gives 0x05. In the third case the old record had the bit but no trailing
// stop, so the new stop starts without a level.
TEST_P(ModifyConditionalTest, ANewTrailingDistanceRestartsTheLevel) {
    const EntryModifyCase& c = GetParam();
    const int n = ConditionalAt(COND_FILLED, c.oldFlags, c.oldDistance);
    Panel().nModifiedIndex = (int16_t)n;
    Panel().nStopFlags = STOP_TRAILING | STOP_TAKE_PROFIT;
    Panel().dTrailingDistance = c.newDistance;
    Panel().dTakeProfitPrice = 3620;
    Panel().dPrice = 3333;  // only a record still watching its trigger takes a price
    bar.ModifyConditionalFromPanel();
    const ConditionalOrderRecord& r = bar.m_arConditional[n];
    EXPECT_EQ(r.order.stopFlags, c.expectedFlags);
    EXPECT_EQ(r.order.trailDistance, c.newDistance);
    EXPECT_EQ(r.order.takeProfitPrice, 3620);
    // The record is past its trigger, so the panel's 3333 is ignored and 3400 stays.
    EXPECT_EQ(r.order.price, 3400);
    std::ifstream log((const char*)g_CfLogPath);
    std::stringstream text;
    text << log.rdbuf();
    CString line;
    // The flags are logged in hexadecimal without a prefix, so 0x25 appears as 25, and prices get
    // two decimals, as in 3620.00.
    line.Format("ModiTrig: Num=%d TriType=%x Zz=%0.2f Zs=%0.2f Hl=%0.2f", n, c.expectedFlags, c.newDistance, 0.0, 3620.0);
    EXPECT_NE(text.str().find(line.c_str()), std::string::npos) << text.str();
}
INSTANTIATE_TEST_SUITE_P(Modify, ModifyConditionalTest, ::testing::Values(
    EntryModifyCase{"SameDistanceKeepsTheLevel", STOP_TRAILING | STOP_TRAIL_LEVEL_SET, 5, 5, 0x25},
    EntryModifyCase{"NewDistanceRestartsIt", STOP_TRAILING | STOP_TRAIL_LEVEL_SET, 5, 6, 0x05},
    EntryModifyCase{"NewTrailingStopStartsIt", STOP_LOSS | STOP_TRAIL_LEVEL_SET, 0, 5, 0x05}),
    [](const auto& info) { return std::string(info.param.name); });

// STAGE_CANCELLED is combined with the stage reached, so the test for a finished order must look
// at that bit and not compare the whole value. The refusal comes as a message box, and the record
// keeps its old stop and price.
TEST_F(OrderEntryTest, AFinishedConditionalOrderIsNotModified) {
    const int n = ConditionalAt((int)STAGE_CANCELLED | COND_FILLED, STOP_LOSS, 0);
    Panel().nModifiedIndex = (int16_t)n;
    Panel().nStopFlags = STOP_TAKE_PROFIT;
    Panel().dTakeProfitPrice = 3620;
    bar.ModifyConditionalFromPanel();
    // Comparing the whole list also proves that exactly one box was shown.
    EXPECT_EQ(boxes, std::vector<std::string>({"触发单已经撤单或完成, 不能再修改!"}));
    EXPECT_EQ(bar.m_arConditional[n].order.stopFlags, STOP_LOSS);
    EXPECT_EQ(bar.m_arConditional[n].order.takeProfitPrice, 0);
}

// Stage 0 is still waiting for its trigger, so unlike a filled record it takes both the new
// trigger price and the new order price, 3481 in place of 3400.
TEST_F(OrderEntryTest, AWatchingTriggerOrderTakesTheNewPrice) {
    const int n = ConditionalAt(0, STOP_TRIGGER, 0);
    Panel().nModifiedIndex = (int16_t)n;
    Panel().nStopFlags = STOP_TRIGGER;
    Panel().dTriggerPrice = 3480;
    Panel().nTriggerDirection = 0;
    Panel().dPrice = 3481;
    bar.ModifyConditionalFromPanel();
    EXPECT_EQ(bar.m_arConditional[n].triggerPrice, 3480);
    EXPECT_EQ(bar.m_arConditional[n].order.price, 3481);
}

}  // namespace

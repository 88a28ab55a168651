// The arbitrage monitor on a bar without a window: the legs' quotes set in the futures table,
// the leg orders it sends written down by an order sink, and the progress of those orders fed
// back through the bar's hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/TradeState.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/platform/TempDir.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"

namespace {

// Drives the arbitrage monitor of a trade bar through the life of a two-legged spread order,
// without a broker. The tests append a record with AddArb, set both legs' quotes in the global
// futures table and call CheckArbitrageOrders; CArbSinkBar captures what goes out. Number and Fill
// then change the matching orders in the book and call the bar's hooks, as returns would. A
// record's stage goes from 0 (waiting) to 2 (legs sent), 3 (both order numbers known), 4 (both
// filled) and 5 (closing legs sent), with cancelled and finished as flags on top. Quotes, tables
// and options are globals, so SetUp has to run before a record is built.
constexpr time_t kArbMorning = 1781056800;  // a trading morning, 10:00 China time
// Account keys, not positions: SetUp adds key 7 first and key 9 second, and AddArb turns them into
// slots 0 and 1 on that basis.
constexpr int16_t kArbKey = 7, kArbOfflineKey = 9;
// These values index the quote and instrument tables, so they must stay in the order of the
// AddFutures calls in SetUp.
enum { kArbRebarA = 0, kArbRebarB = 1, kArbMealA = 2, kArbMealB = 3 };  // SHFE, SHFE, DCE, DCE

// The bar as the monitor sees it: the leg orders it sends are written down and stay in the book.
class CArbSinkBar : public CTradeBar {
public:
    // Leg orders in the order they were sent: leg A at 0 and leg B at 1 after one firing. A test
    // that loops over cases clears it first, or the sizes would add up.
    std::vector<OrderRecord> sent;
    // Replaces the base class's preparation altogether: the order is marked as sent and the answer
    // tells the caller to go on to TransmitOrder.
    SendStep PrepareSend(OrderRecord& order, AccountRecord&) override {
        order.status = ORDER_SENT;
        return SEND_TRANSMIT;
    }
    // Stores a copy, so sent keeps the order as it went out; what Number and Fill later change in
    // the book does not show here.
    void TransmitOrder(OrderRecord& order, AccountRecord&) override { sent.push_back(order); }
};

// Gives a leg a complete quote. The last price is the integer middle, so 3000 and 3001 give 3000.
// The limits may stay 0 for the DCE legs, which go out as market orders; SHFE legs are priced
// within them and need real ones.
void SetArbQuote(int index, int32_t bid, int32_t ask, int32_t upper = 0, int32_t lower = 0) {
    FuturesQuote& q = g_FuturesQuotes[index];
    q.word[QUOTE_STAMP] = 1;
    q.word[QUOTE_LAST_PRICE] = (bid + ask) / 2;
    q.word[QUOTE_BID_PRICE] = bid;
    q.word[QUOTE_ASK_PRICE] = ask;
    q.word[19] = upper;
    q.word[21] = lower;
}

class ArbitrageMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock stands still at a known second, which lets a test compare openTime exactly.
        platform::SetFakeClock(kArbMorning, 0);
        FuturesTableBuilder b;
        b.AddFutures('0', "rb0410", "螺纹2410", "rb2410", 1);
        b.AddFutures('0', "rb0501", "螺纹2501", "rb2501", 2);
        b.AddFutures('1', "m00409", "豆粕2409", "m2409", 1);
        b.AddFutures('1', "m00501", "豆粕2501", "m2501", 2);
        b.Install();
        // The bar's directory and both logs point into the temporary directory, so a run leaves
        // nothing in real paths.
        g_TradeDir = (m_dir.path().string() + "/").c_str();
        g_TradeErrLogPath = (m_dir / "TradeErrlog.txt").c_str();
        g_LogPath = (m_dir / "log.txt").c_str();
        // SHFE legs are priced this many ticks through the best price; the pricing test's 3511 and
        // 3390 depend on it.
        g_ShfeDots = 10;
        g_TradeTab = -1;
        // The options are global, so they are cleared to keep settings from another test out of
        // this one.
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        AccountRecord& a = bar.m_arAccounts[bar.AddAccount()];
        a.accountKey = kArbKey;
        a.brokerFlags = BROKER_FLAG_CTP;
        // Having a session is what separates this account from the offline one below: orders can
        // leave for it.
        a.pCtpSession.reset(new CCtpSession);
        std::snprintf(a.accountId, sizeof a.accountId, "%s", "10001");
        AccountRecord& offline = bar.m_arAccounts[bar.AddAccount()];
        offline.accountKey = kArbOfflineKey;  // no session: nothing can leave for it
    }
    // The fake clock is process-wide and would otherwise stay in force for the tests that run
    // afterwards.
    void TearDown() override { platform::UseRealClock(); }

    // Builds a leg from the installed tables, so it has to run after Install. Fields not set here
    // stay zero through the value initialisation.
    static ArbitrageLeg Leg(int index, int16_t ratio = 1) {
        ArbitrageLeg leg {};
        leg.code.key = g_FuturesTable[index].key;
        leg.code.index = (int16_t)index;
        GetExchangeInstrumentId(&g_FuturesTable[index], (int16_t)index, leg.instrumentId);
        leg.ratio = ratio;
        leg.decimals = g_FuturesContracts[index].decimals;
        leg.priceDivisor = 1;
        return leg;
    }
    // A record on legs a and b; its index.
    int AddArb(int a, int b, BYTE direction, BYTE flags, double trigger = 0, BYTE above = 0, BYTE offsets = 0,
               int32_t copies = 2, int16_t key = kArbKey) {
        // The order book's lock is held until the return, so the record is completely filled in
        // before another holder of the lock can see it.
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        ArbitrageOrderRecord* r = bar.AppendArbitrage();
        // The legs get different ratios, 1 and 2, so that a mix-up shows in the lots: 3 copies
        // must give 3 of A and 6 of B.
        r->leg[0] = Leg(a, 1);
        r->leg[1] = Leg(b, 2);
        r->accountKey = key;
        r->accountSlot = key == kArbKey ? 0 : 1;
        r->direction = direction;
        r->flags = flags;
        r->triggerSpread = trigger;
        r->triggerAbove = above;
        r->offsets = offsets;
        r->copies = copies;
        // The new record is the last one. Its index is returned instead of the pointer, and Arb
        // looks it up afresh at each use.
        return bar.m_arArbitrage.GetSize() - 1;
    }
    ArbitrageOrderRecord& Arb(int i) { return bar.m_arArbitrage[i]; }
    // The order in the book that is the n-th sent leg order.
    int BookIndexOfSent(size_t n) {
        // Counts only book orders that carry the arbitrage origin flag. The result matches sent[n]
        // only while the two lists start together: a test that clears sent and then uses Number or
        // Fill must empty m_arOrders too, or n = 0 finds an order of the round before.
        int seen = -1;
        for (int i = 0; i < bar.m_arOrders.GetSize(); ++i)
            if (bar.m_arOrders[i].originFlags & ORIGIN_ARBITRAGE && ++seen == (int)n) return i;
        return -1;
    }
    // Reports an order number, or with another status a later change such as a cancel. Number and
    // status are written before the hook runs because the hook reads them from the order. The
    // ASSERT ends only this helper, not the calling test.
    void Number(size_t n, int32_t number, char status = ORDER_QUEUED) {
        const int i = BookIndexOfSent(n);
        ASSERT_GE(i, 0);
        bar.m_arOrders[i].orderNo = number;
        bar.m_arOrders[i].status = status;
        bar.OnOrderNumberKnown(bar.m_arOrders[i], i);
    }
    // Fills the order completely in one go: all its lots become filled and none remain before the
    // hook is told.
    void Fill(size_t n, double price) {
        const int i = BookIndexOfSent(n);
        ASSERT_GE(i, 0);
        OrderRecord& o = bar.m_arOrders[i];
        o.status = ORDER_FILLED;
        o.fillPrice = price;
        o.lotsFilled = o.lots;
        o.lotsRemaining = 0;
        bar.OnOrderFilled(o);
    }

    // Declared before the bar, so it is destroyed after it and the directory outlasts the bar.
    TempDir m_dir;
    CArbSinkBar bar;
};

struct ArbTriggerCase {
    const char* name;
    BYTE direction, above;
    double trigger;
    int32_t bidA, askA, bidB, askB;
    bool fires;
};

// A bought spread opens at ask A less bid B: 5012 - 5003 = 9, which fires at or below 10 and also
// at exactly 9, while 5014 - 5003 = 11 does not. A sold spread opens at bid A less ask B: 5010 -
// 5005 = 5, which fires at or above 4 but not at or above 6.
TEST_F(ArbitrageMonitorTest, TheOpeningSpreadMeetsTheTrigger) {
    const ArbTriggerCase cases[] = {
        {"buy spread at 9 below 10", 0, 0, 10, 5010, 5012, 5003, 5005, true},
        {"buy spread at 11 above 10", 0, 0, 10, 5012, 5014, 5003, 5005, false},
        {"buy spread exactly at the trigger", 0, 0, 9, 5010, 5012, 5003, 5005, true},
        {"sell spread 5 at or above 4", 1, 1, 4, 5010, 5012, 5003, 5005, true},
        {"sell spread 5 not at or above 6", 1, 1, 6, 5010, 5012, 5003, 5005, false},
    };
    for (const ArbTriggerCase& c : cases) {
        SCOPED_TRACE(c.name);
        bar.sent.clear();
        const int i = AddArb(kArbMealA, kArbMealB, c.direction, STOP_TRIGGER, c.trigger, c.above);
        SetArbQuote(kArbMealA, c.bidA, c.askA);
        SetArbQuote(kArbMealB, c.bidB, c.askB);
        bar.CheckArbitrageOrders();
        ASSERT_EQ(bar.sent.size(), c.fires ? 2u : 0u);
        EXPECT_EQ(Arb(i).stage, c.fires ? 2 : 0);
        Arb(i).stage |= STAGE_CANCELLED;  // out of the next case's way
    }
}

TEST_F(ArbitrageMonitorTest, WithoutATriggerBothLegsGoOnTheFirstQuoteOfBoth) {
    const int i = AddArb(kArbMealA, kArbMealB, 0, 0, 0, 0, 0, 3);
    // The quote table is global, so leg B is emptied explicitly; a leftover quote would let the
    // spread go at the first check.
    g_FuturesQuotes[kArbMealB] = FuturesQuote {};
    SetArbQuote(kArbMealA, 3000, 3001);
    bar.CheckArbitrageOrders();
    EXPECT_TRUE(bar.sent.empty()) << "leg B has no quote yet";
    SetArbQuote(kArbMealB, 2900, 2901);
    bar.CheckArbitrageOrders();
    ASSERT_EQ(bar.sent.size(), 2u);
    const OrderRecord& a = bar.sent[0];
    const OrderRecord& b = bar.sent[1];
    EXPECT_EQ(a.flags, 0);            // buy A, open
    EXPECT_EQ(b.flags, ORDER_SELL);   // sell B, open
    EXPECT_EQ(a.lots, 3);             // ratio 1 x 3 copies
    EXPECT_EQ(b.lots, 6);             // ratio 2 x 3 copies
    EXPECT_EQ(a.price, 0);            // DCE takes market orders
    EXPECT_EQ(a.originFlags, ORIGIN_ARBITRAGE);
    EXPECT_EQ(b.arbitrageLeg, 1);
    EXPECT_EQ(b.originIndex, i);
    EXPECT_EQ(b.originStage, 2);
    EXPECT_EQ(Arb(i).openTime, (int32_t)kArbMorning);
    // The record is at stage 2 by now, so a further check on the same quotes must not send the
    // legs again.
    bar.CheckArbitrageOrders();
    EXPECT_EQ(bar.sent.size(), 2u) << "sent once";
}

// An account whose front answers an earlier trading day than the book's takes in none of what
// it would send: its spread orders wait, and go once the front has the book's day.
TEST_F(ArbitrageMonitorTest, ARecordWaitsWhileItsFrontIsOnAnEarlierDay) {
    // Book and bar are on the 11th while the account still answers the 10th. Only the account's
    // day changes below, which shows that it alone held the record back.
    bar.m_nTradingDay = bar.m_nBookDay = 20260611;
    bar.m_arAccounts[0].tradingDay = 20260610;
    const int i = AddArb(kArbMealA, kArbMealB, 0, 0, 0, 0, 0, 1);
    SetArbQuote(kArbMealA, 3000, 3001);
    SetArbQuote(kArbMealB, 2900, 2901);
    bar.CheckArbitrageOrders();
    EXPECT_TRUE(bar.sent.empty());
    EXPECT_EQ(Arb(i).stage, 0);
    bar.m_arAccounts[0].tradingDay = 20260611;
    bar.CheckArbitrageOrders();
    EXPECT_EQ(bar.sent.size(), 2u);
}

struct ArbOffsetCase {
    BYTE offsets;
    int a, b;  // legs
    BYTE flagsA, flagsB;
};

// For a bought spread A is the buy and B the sell, and the offsets code picks open, close or close
// today for each. Code 3, for example, closes A and closes B today, code 4 swaps the two, and
// codes 5 and 6 leave B as an opening order. Close today survives only on the SHFE legs; on DCE it
// becomes a plain close.
TEST_F(ArbitrageMonitorTest, LegCombinationsGiveEachLegItsOffset) {
    const ArbOffsetCase cases[] = {
        {1, kArbRebarA, kArbRebarB, ORDER_CLOSE, ORDER_SELL | ORDER_CLOSE},
        {2, kArbRebarA, kArbRebarB, ORDER_CLOSE_TODAY, ORDER_SELL | ORDER_CLOSE_TODAY},
        {3, kArbRebarA, kArbRebarB, ORDER_CLOSE, ORDER_SELL | ORDER_CLOSE_TODAY},
        {4, kArbRebarA, kArbRebarB, ORDER_CLOSE_TODAY, ORDER_SELL | ORDER_CLOSE},
        {5, kArbRebarA, kArbRebarB, ORDER_CLOSE, ORDER_SELL},
        {6, kArbRebarA, kArbRebarB, ORDER_CLOSE_TODAY, ORDER_SELL},
        // Close today is a close where today's lots are not kept apart.
        {2, kArbMealA, kArbMealB, ORDER_CLOSE, ORDER_SELL | ORDER_CLOSE},
    };
    SetArbQuote(kArbRebarA, 3500, 3501, 3800, 3200);
    SetArbQuote(kArbRebarB, 3400, 3401, 3700, 3100);
    SetArbQuote(kArbMealA, 3000, 3001);
    SetArbQuote(kArbMealB, 2900, 2901);
    for (const ArbOffsetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "offsets " << (int)c.offsets << " market " << c.a);
        bar.sent.clear();
        const int i = AddArb(c.a, c.b, 0, 0, 0, 0, c.offsets);
        bar.CheckArbitrageOrders();
        ASSERT_EQ(bar.sent.size(), 2u);
        EXPECT_EQ(bar.sent[0].flags, c.flagsA);
        EXPECT_EQ(bar.sent[1].flags, c.flagsB);
        Arb(i).stage |= STAGE_CANCELLED;
    }
}

// The buy starts from ask 3501 plus 10 ticks, 3511, and is cut to the upper limit 3505. The sell
// ends at 3390, well above its lower limit 3100, so nothing is cut.
TEST_F(ArbitrageMonitorTest, ShfeLegsArePricedThroughTheBestPriceWithinTheLimits) {
    SetArbQuote(kArbRebarA, 3500, 3501, 3505, 3200);  // the buy would reach 3511: held at 3505
    SetArbQuote(kArbRebarB, 3400, 3401, 3700, 3100);
    AddArb(kArbRebarA, kArbRebarB, 0, 0);
    bar.CheckArbitrageOrders();
    ASSERT_EQ(bar.sent.size(), 2u);
    EXPECT_DOUBLE_EQ(bar.sent[0].price, 3505);
    EXPECT_DOUBLE_EQ(bar.sent[1].price, 3390);  // sell: bid 3400 less 10 ticks of 1
}

// The entry spread is A's fill price less B's, 5012 - 5003 = 9, and its sign does not turn with
// the direction. The fill of A arrives before B's number, so stage 3 must wait for both numbers
// and stage 4 for both fills, whatever order they come in.
TEST_F(ArbitrageMonitorTest, FillsOfBothLegsGiveTheEntrySpreadInEitherDirection) {
    for (BYTE direction : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "direction " << (int)direction);
        bar.sent.clear();
        // Number and Fill count arbitrage orders from the start of the book; without this the
        // second direction would touch the first one's orders.
        bar.m_arOrders.RemoveAll();
        SetArbQuote(kArbMealA, 5010, 5012);
        SetArbQuote(kArbMealB, 5003, 5005);
        // A stop keeps the record open at stage 4 after both fills; without one it would also be
        // marked finished, as the next test shows.
        const int i = AddArb(kArbMealA, kArbMealB, direction, STOP_LOSS, 0, 0);
        bar.CheckArbitrageOrders();
        ASSERT_EQ(bar.sent.size(), 2u);
        Number(0, 101);
        EXPECT_EQ(Arb(i).stage, 2) << "one number known";
        Fill(0, 5012);  // a fill before the second number changes the leg only
        EXPECT_EQ(Arb(i).stage, 2);
        Number(1, 102);
        EXPECT_EQ(Arb(i).stage, 3);
        EXPECT_EQ(Arb(i).openOrderNo[0], 101);
        EXPECT_EQ(Arb(i).openOrderNo[1], 102);
        Fill(1, 5003);
        EXPECT_EQ(Arb(i).stage, 4);
        EXPECT_DOUBLE_EQ(Arb(i).entrySpread, 9);
        // Bit 0x80 of a leg's state marks it as filled.
        EXPECT_EQ(Arb(i).legState[0] & 0x80, 0x80);
        Arb(i).stage |= STAGE_CANCELLED;
    }
}

TEST_F(ArbitrageMonitorTest, WithoutStopsBothFillsFinishTheRecord) {
    SetArbQuote(kArbMealA, 5010, 5012);
    SetArbQuote(kArbMealB, 5003, 5005);
    const int i = AddArb(kArbMealA, kArbMealB, 0, 0);
    bar.CheckArbitrageOrders();
    Number(0, 1);
    Number(1, 2);
    Fill(0, 5012);
    Fill(1, 5003);
    EXPECT_EQ(Arb(i).stage, 4 | STAGE_FINISHED);
    // Find returns 0 only when the stage text begins with these words.
    EXPECT_EQ(ArbitrageStageText(Arb(i)).Find("触发成交"), 0);
}

TEST_F(ArbitrageMonitorTest, ASellSpreadTrailsItsStopAndClosesBothLegs) {
    // Direction 1 closes at ask A - bid B; entry 20 and distance 5 start the level at 25.
    const int i = AddArb(kArbRebarA, kArbRebarB, 1, STOP_TRAILING);
    // Starts the record as if both legs had filled, skipping the opening orders, so that the entry
    // spread can be chosen freely.
    Arb(i).stage = 4;
    Arb(i).entrySpread = 20;
    Arb(i).trailDistance = 5;
    // The closing spread is 3418 - 3400 = 18; with the distance 5 the level drops from 25 to 23.
    // At 18 the spread is still below it, so nothing is sent.
    SetArbQuote(kArbRebarA, 3416, 3418, 3800, 3200);
    SetArbQuote(kArbRebarB, 3400, 3401, 3800, 3200);
    bar.CheckArbitrageOrders();
    EXPECT_TRUE(bar.sent.empty());
    EXPECT_DOUBLE_EQ(Arb(i).trailLevel, 23) << "closing spread 18 pulls the level down";
    // Now 3423 - 3400 = 23. Touching the level is enough to close, and a level that had stayed at
    // 25 would not have fired.
    SetArbQuote(kArbRebarA, 3421, 3423, 3800, 3200);
    bar.CheckArbitrageOrders();
    ASSERT_EQ(bar.sent.size(), 2u) << "23 reaches the level";
    EXPECT_EQ(Arb(i).stage, 5);
    EXPECT_EQ(Arb(i).closeReason, 1);
    EXPECT_EQ(bar.sent[0].flags, ORDER_CLOSE_TODAY);               // buy A back
    EXPECT_EQ(bar.sent[1].flags, ORDER_SELL | ORDER_CLOSE_TODAY);  // sell B
    EXPECT_EQ(bar.sent[1].originStage, 5);
}

struct ArbStopCase {
    const char* name;
    BYTE direction;
    double closing;  // ask A - bid B for direction 1, bid A - ask B for direction 0
    BYTE reason;
};

// For a bought spread profit lies upwards and loss downwards; for a sold one it is the reverse,
// hence the swapped levels. Reaching a level exactly counts: A at 3030 against B at 3000 gives 30
// and closes the bought spread with reason 4, the sold one with reason 2. A spread of 20 lies
// between and leaves reason 0.
TEST_F(ArbitrageMonitorTest, TakeProfitIsTestedBeforeStopLoss) {
    // Take profit 30 and stop loss 10 for the bought spread; 10 and 30 for the sold one.
    const ArbStopCase cases[] = {
        {"bought, profit", 0, 30, 4}, {"bought, loss", 0, 10, 2}, {"bought, between", 0, 20, 0},
        {"sold, profit", 1, 10, 4},   {"sold, loss", 1, 30, 2},   {"sold, between", 1, 20, 0},
    };
    for (const ArbStopCase& c : cases) {
        SCOPED_TRACE(c.name);
        bar.sent.clear();
        const int i = AddArb(kArbMealA, kArbMealB, c.direction, STOP_LOSS | STOP_TAKE_PROFIT);
        Arb(i).stage = 4;
        Arb(i).takeProfitSpread = c.direction == 0 ? 30 : 10;
        Arb(i).stopLossSpread = c.direction == 0 ? 10 : 30;
        // Bid and ask are equal on both legs, so ask A less bid B and bid A less ask B give the
        // same number and one set of quotes serves both directions.
        SetArbQuote(kArbMealB, 3000, 3000);
        const int32_t a = 3000 + (int32_t)c.closing;
        SetArbQuote(kArbMealA, a, a);
        bar.CheckArbitrageOrders();
        EXPECT_EQ(bar.sent.size(), c.reason ? 2u : 0u);
        EXPECT_EQ(Arb(i).closeReason, c.reason);
        Arb(i).stage |= STAGE_CANCELLED;
    }
}

TEST_F(ArbitrageMonitorTest, RecordsThatCannotFireWaitUnchanged) {
    SetArbQuote(kArbMealA, 3000, 3001);
    SetArbQuote(kArbMealB, 2900, 2901);
    const int unresolved = AddArb(kArbMealA, kArbMealB, 0, 0);
    // Only the code in the key is overwritten; the leg's index still points at a real row with a
    // quote. The record must stay unsent all the same.
    std::memcpy(Arb(unresolved).leg[1].code.key.code, "zz9999", 6);  // no such contract
    const int offline = AddArb(kArbMealA, kArbMealB, 0, 0, 0, 0, 0, 1, kArbOfflineKey);
    // Repeated passes show that a record that cannot go neither advances nor leaves a partial send
    // behind.
    for (int pass = 0; pass < 3; ++pass) bar.CheckArbitrageOrders();
    EXPECT_TRUE(bar.sent.empty());
    EXPECT_EQ(Arb(unresolved).stage, 0);
    EXPECT_EQ(Arb(offline).stage, 0) << "a link that is down leaves it for a later quote";
}

TEST_F(ArbitrageMonitorTest, ALegCancelledAtAnyTimeWarnsThatTheSpreadIsOneLegged) {
    SetArbQuote(kArbMealA, 3000, 3001);
    SetArbQuote(kArbMealB, 2900, 2901);
    const int i = AddArb(kArbMealA, kArbMealB, 0, 0);
    bar.CheckArbitrageOrders();
    Number(0, 11);
    Number(1, 12);
    ASSERT_EQ(Arb(i).stage, 3);
    // The newest message's index is kept so the test can tell a new warning from one that was
    // already there.
    const int before = bar.m_nLastMessage;
    // The cancel is reported after the number: the record still hears it.
    Number(1, 12, ORDER_CANCELLED);
    // Bit 0x40 marks the leg that was cancelled or failed; the other leg's state must stay clear
    // of it.
    EXPECT_EQ(Arb(i).legState[1] & 0x40, 0x40);
    EXPECT_EQ(Arb(i).legState[0] & 0x40, 0);
    EXPECT_EQ(Arb(i).stage, 3) << "nothing is closed or sent again";
    EXPECT_EQ(bar.sent.size(), 2u);
    ASSERT_NE(bar.m_nLastMessage, before);
    const TradeMessage& m = bar.m_arMessages[bar.m_nLastMessage];
    EXPECT_EQ(m.kind, TRADE_MSG_ERROR);
    EXPECT_NE(std::string((const char*)m.text).find("单腿"), std::string::npos);
    const int after = bar.m_nLastMessage;
    // The same cancel reported twice: the leg already carries its mark, so no second message may
    // follow.
    Number(1, 12, ORDER_CANCELLED);
    EXPECT_EQ(bar.m_nLastMessage, after) << "warned once";
}

TEST_F(ArbitrageMonitorTest, ALegThatFailsAndLeavesTheBookMarksItsRecord) {
    SetArbQuote(kArbMealA, 3000, 3001);
    SetArbQuote(kArbMealB, 2900, 2901);
    const int i = AddArb(kArbMealA, kArbMealB, 0, 0);
    bar.CheckArbitrageOrders();
    const int b = BookIndexOfSent(1);
    // A copy, because the call below takes the order out of the book and a reference would no
    // longer stand for it.
    const OrderRecord copy = bar.m_arOrders[b];
    bar.RemoveFailedOrder(b, copy, "资金不足");
    EXPECT_EQ(Arb(i).legState[1] & 0x40, 0x40);
    EXPECT_EQ(bar.m_arMessages[bar.m_nLastMessage].kind, TRADE_MSG_ERROR);
}

TEST_F(ArbitrageMonitorTest, ThePanelsRecordKeepsNoAddressesAndFiresAtOnce) {
    SetArbQuote(kArbMealA, 3000, 3001);
    SetArbQuote(kArbMealB, 2900, 2901);
    // Gives the account a trading code on DCE, the exchange of both legs; the end of the test
    // takes it away again to show that the panel's order depends on it.
    bar.m_arAccounts[0].exchangeCodes[0] = '1';
    CTradeBar::SpreadPanelOrder& s = bar.m_SpreadOrder;
    s.leg[0] = Leg(kArbMealA);
    s.leg[1] = Leg(kArbMealB);
    s.leg[0].varietySlot = 0xDEADBEEF;  // whatever the panel held there does not travel
    s.leg[1].quoteSlot = 0xDEADBEEF;
    s.nFlags = STOP_TRIGGER;
    s.dTriggerSpread = 200;  // open spread 3001 - 2900 = 101 is at or below
    s.nDirection = 0;
    bar.m_PanelOrder.nAction = 1;
    // Account slot 0 and 4 copies. The record is built from m_SpreadOrder and the monitor runs
    // within the call, so the quotes have to be set beforehand.
    bar.PlaceArbitrageFromPanel(0, 4);
    ASSERT_EQ(bar.m_arArbitrage.GetSize(), 1);
    const ArbitrageOrderRecord& r = Arb(0);
    EXPECT_EQ(r.leg[0].varietySlot, 0u);
    EXPECT_EQ(r.leg[1].quoteSlot, 0u);
    EXPECT_EQ(r.copies, 4);
    EXPECT_EQ(r.accountKey, kArbKey);
    EXPECT_EQ(r.stage, 2) << "the monitor ran at once";
    EXPECT_EQ(bar.sent.size(), 2u);
    // An account without a trading code on the legs' exchange makes nothing.
    bar.m_arAccounts[0].exchangeCodes[0] = 0;
    bar.PlaceArbitrageFromPanel(0, 4);
    EXPECT_EQ(bar.m_arArbitrage.GetSize(), 1);
}

}  // namespace

// The own gateway's answers as the bar merges them: the gateway status with its states and
// clocks, funds, leg answers, orders, fills held until their order is confirmed, duplicates,
// positions, refused cancels, and packets whose lengths lie.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/trading/RingWatch.h"
#include "tests/trading/bar/TradeBarFixture.h"
#include "tests/trading/book/BookFilesProbe.h"
#include "trading/book/OrderStatus.h"
#include "trading/gateway/GatewayPackets.h"

namespace {

constexpr int16_t kKey = 7;

// A visible window standing for the order panel: what the bar posts to it.
class CPanelSink : public CWnd {
public:
    std::vector<UINT> messages;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_FUNDS_CHANGED || message == WM_ORDER_ANSWER) messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class GatewayAnswersTest : public TradeBarWindowFixture<> {
protected:
    void SetUp() override {
        TradeBarWindowFixture::SetUp();
        WriteBrokers();
        FuturesTableBuilder f;
        f.AddFutures('0', "rb0505", "螺纹2505", "rb2505", 1);
        f.AddFutures('1', "m 0505", "豆粕2505", "m2505", 1);
        f.Install();
        ASSERT_TRUE(CreateBar());
        Pump();
        AccountRecord& a = m_bar.m_arAccounts[m_bar.AddAccount()];
        std::strcpy(a.accountId, "88001");
        a.accountKey = kKey;
        a.brokerIndex = 1;
        a.pGatewayLink.reset(new CGatewayLink());
    }
    void TearDown() override {
        Pump(50);  // the statements posted by text answers are shown (and refused) and freed
        m_bar.m_pOrderPanel = nullptr;
        if (m_panel.GetSafeHwnd()) m_panel.DestroyWindow();
        while (m_bar.m_arAccounts.GetSize()) m_bar.RemoveAccount(0);
        {
            CSingleLock lock(&m_bar.m_mtxHeldPackets, TRUE);
            m_bar.m_lstHeldPackets.clear();
        }
        TradeBarWindowFixture::TearDown();
        FreeInstrumentTables();
        std::memset(g_ExchangeState, 0, sizeof g_ExchangeState);
    }
    AccountRecord& Account() { return m_bar.m_arAccounts[0]; }
    // Delivers the packet as the link does: exactly its bytes, nothing after them.
    LRESULT Deliver(const std::vector<BYTE>& p, int32_t nHeld = 0) {
        GatewayDelivery d;
        d.pPacket.reset(new BYTE[p.size()]);
        if (!p.empty()) std::memcpy(d.pPacket.get(), p.data(), p.size());
        d.nLength = d.nReceived = (int32_t)p.size();
        d.nTimeHeld = nHeld;
        return m_bar.SendMessage(WM_GATEWAY_PACKET, MakeAccountWord(0, (WORD)kKey), (LPARAM)&d);
    }
    std::vector<BYTE> Answer(WORD type, WORD localNo, WORD record, int16_t count, const void* body, int n) {
        return MakeGatewayAnswer(type, localNo, record, count, 0, 0, kKey, body, n);
    }
    // A sent, unconfirmed buy of 2 rb2505 at 3650 with local number 300.
    int AddSentOrder() {
        CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
        OrderRecord& o = *m_bar.AppendOrder();
        FindContractByInstrumentId(&o.code, "rb2505");
        o.accountKey = kKey;
        o.market = '0';
        std::strcpy(o.instrumentId, "rb2505");
        o.price = 3650;
        o.lots = 2;
        o.status = ORDER_SENT;
        o.orderRef = 300;
        o.orderTime = (int32_t)platform::Now();  // sent now, as SendOrder stamps it
        return m_bar.m_arOrders.GetSize() - 1;
    }
    std::vector<BYTE> InsertAnswer(int32_t orderNo, char status = ORDER_QUEUED) {
        BYTE body[9] {};
        GwPut<int32_t>(body, 0, orderNo);
        body[4] = (BYTE)status;
        GwPut<int32_t>(body, 5, 1760000000);
        return Answer(0x8801, 300, 0, 1, body, sizeof body);
    }
    // A buy of 2 rb2505 at the price, as the gateway reports an order of another terminal.
    static OrderRecord GatewayOrder(double price) {
        OrderRecord o;
        FindContractByInstrumentId(&o.code, "rb2505");
        o.market = '0';
        std::strcpy(o.instrumentId, "rb2505");
        o.price = price;
        o.lots = 2;
        return o;
    }
    // An order entry (record bytes 14..95) of the book's order with another number and status.
    std::vector<BYTE> OrderReport(WORD type, const OrderRecord& o, int32_t orderNo, char status, int32_t filled) {
        OrderRecord r = o;
        r.orderNo = orderNo;
        r.status = status;
        r.lotsFilled = filled;
        r.lotsRemaining = r.lots - filled;
        return Answer(type, 0, 0, 1, reinterpret_cast<const BYTE*>(&r) + 14, GW_ORDER_ENTRY);
    }
    std::vector<BYTE> Fill(WORD type, int32_t orderNo, int32_t tradeNo, int32_t lots, int32_t remaining, WORD record = 0,
                           int16_t count = 1) {
        FillRecord f;
        f.market = '0';
        std::strcpy(f.instrumentId, "rb2505");
        f.price = 3651;
        f.lots = lots;
        f.tradeNo = tradeNo;
        f.orderNo = orderNo;
        f.orderLotsRemaining = remaining;
        f.tasContract = remaining == 0 ? ORDER_FILLED : ORDER_PART_FILLED;
        return Answer(type, 0, record, count, reinterpret_cast<const BYTE*>(&f) + 14, GW_FILL_ENTRY);
    }
    std::vector<BYTE> Status0(BYTE state, uint32_t clockAhead) {
        std::vector<BYTE> p(36);
        GwPut<WORD>(p.data(), 0, 0x8200);
        GwPut<DWORD>(p.data(), 2, 36);
        p[6] = state;
        GwPut<uint32_t>(p.data(), 12, (uint32_t)platform::Now() + clockAhead);
        return p;
    }
    int VisibleOrders() {
        int n = 0;
        for (const OrderRecord& o : m_bar.m_arOrders) n += o.code.index >= 0 && o.accountKey == kKey ? 1 : 0;
        return n;
    }
    // What went to "TradeErrlog.txt".
    std::string ErrorLog() {
        std::string text;
        if (FILE* f = std::fopen(g_TradeErrLogPath, "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
            std::fclose(f);
        }
        return text;
    }
    void OpenPanel() {
        ASSERT_TRUE(m_panel.CreateEx(0, nullptr, "panel", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
        m_bar.m_pOrderPanel = &m_panel;
    }

    CPanelSink m_panel;
};

TEST_F(GatewayAnswersTest, StatusZeroKeepsAClockFarAheadAndRollsOverOnlyForOpenStates) {
    // The book holds an order of an older trading day.
    m_bar.m_nTradingDay = 20260311;
    m_bar.m_nBookDay = 20260310;
    AddSentOrder();
    Account().pGatewayLink->m_nConnectResult = 1;

    Deliver(Status0(9, 400));
    EXPECT_EQ(g_ExchangeState[0], 9);
    EXPECT_EQ(m_bar.m_nExchangeClockOffsets[0], 0);
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 1) << "state 9 leaves the day's lists";
    EXPECT_EQ(Account().pGatewayLink->m_nConnectResult, CGatewayLink::kConnected);

    Deliver(Status0(3, 200));
    EXPECT_EQ(g_ExchangeState[0], 3);
    EXPECT_EQ(m_bar.m_nExchangeClockOffsets[0], 200);
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 0) << "state 3 runs the rollover";
}

TEST_F(GatewayAnswersTest, FundsMovedByMoreThanTenTellThePanel) {
    OpenPanel();
    const struct {
        double moved;
        bool told;
    } cases[] = { { 10.0, false }, { 10.01, true }, { -10.01, true }, { 0, false } };
    for (const auto& c : cases) {
        Account().funds.available = 5000;
        m_panel.messages.clear();
        AccountFunds f {};
        f.available = 5000 + c.moved;
        f.dynamicEquity = 8000;
        f.currentMargin = 3000;
        Deliver(Answer(0xC001, 0, 0, 1, &f, sizeof f));
        Pump(30);
        EXPECT_EQ(!m_panel.messages.empty(), c.told) << c.moved;
        EXPECT_DOUBLE_EQ(Account().funds.available, 5000 + c.moved);
        EXPECT_GT(Account().funds.riskRatio, 0.f);
    }
}

TEST_F(GatewayAnswersTest, ALegAnswerOfNoLotsLeavesTheRatios) {
    Account().funds.available = 100000;
    const int16_t fi = 0;
    const auto leg = [&](int32_t lots) {
        BYTE body[15] {};
        body[0] = '0';
        GwPut<int16_t>(body, 1, fi);
        GwPut<double>(body, 3, 3650.0);
        GwPut<int32_t>(body, 11, lots);
        return Answer(0x8D01, 0, 1, 1, body, sizeof body);
    };
    Deliver(leg(0));
    EXPECT_EQ(Account().legAnswers[1], 0);
    EXPECT_EQ(Account().legContracts[1], fi);
    EXPECT_TRUE(!Account().pMarginRatios || Account().pMarginRatios->GetSize() == 0);

    Deliver(leg(4));
    EXPECT_EQ(Account().legAnswers[1], 4);
    ASSERT_TRUE(Account().pMarginRatios);
    ASSERT_EQ(Account().pMarginRatios->GetSize(), 1);
    EXPECT_NEAR((*Account().pMarginRatios)[0].ratio, 100000.0 / 3650.0 / 10 / 4, 1e-9);
}

TEST_F(GatewayAnswersTest, AFillBeforeItsInsertAnswerIsHeldAndAppliedOnceAfterIt) {
    AddSentOrder();
    EXPECT_EQ(Deliver(Fill(0x8701, 4001, 9001, 2, 0)), 1) << "held";
    EXPECT_EQ(m_bar.m_arFills.GetSize(), 0);
    Deliver(InsertAnswer(4001));
    EXPECT_EQ(m_bar.m_arOrders[0].orderNo, 4001);
    // The bar's replay delivers the held fill.
    Pump(100);
    ASSERT_EQ(m_bar.m_arFills.GetSize(), 1);
    EXPECT_EQ(m_bar.m_arOrders[0].status, ORDER_FILLED);
    EXPECT_EQ(m_bar.m_arOrders[0].lotsRemaining, 0);
    // Nothing is left to replay; the same fill again adds nothing.
    EXPECT_TRUE(m_bar.m_lstHeldPackets.empty());
    Deliver(Fill(0x8701, 4001, 9001, 2, 0));
    EXPECT_EQ(m_bar.m_arFills.GetSize(), 1);
}

// A fill report carries its order's new status where a fill record keeps its TAS flag: the order
// takes the status, the fill the order's TAS attribute.
TEST_F(GatewayAnswersTest, AFillReportGivesItsOrderTheStatusAndItsFillTheOrdersTasFlag) {
    for (BYTE attributes : { (BYTE)0, (BYTE)ORDER_ATTR_TAS }) {
        const int i = AddSentOrder();
        m_bar.m_arOrders[i].orderNo = 4001 + i;
        m_bar.m_arOrders[i].status = ORDER_QUEUED;
        m_bar.m_arOrders[i].attributes = attributes;
        Deliver(Fill(0x8701, 4001 + i, 9001 + i, 2, 0));
        ASSERT_EQ(m_bar.m_arFills.GetSize(), i + 1);
        EXPECT_EQ(m_bar.m_arOrders[i].status, ORDER_FILLED);
        EXPECT_EQ(m_bar.m_arFills[i].tasContract, attributes ? 1 : 0);
    }
}

TEST_F(GatewayAnswersTest, ASecondInsertAnswerLeavesOneVisibleOrder) {
    AddSentOrder();
    // A status report ahead of the insert answer makes a second record of the order.
    const OrderRecord sent = m_bar.m_arOrders[0];
    Deliver(OrderReport(0x8601, sent, 4001, ORDER_QUEUED, 0));
    ASSERT_EQ(m_bar.m_arOrders.GetSize(), 2);
    const int nLater = AddSentOrder();
    m_bar.m_arOrders[nLater].orderRef = 301;
    for (int i = 0; i < 2; ++i) Deliver(InsertAnswer(4001));
    EXPECT_EQ(m_bar.m_arOrders[0].orderNo, 4001);
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 3) << "records keep their indexes";
    EXPECT_EQ(VisibleOrders(), 2);
    EXPECT_EQ(m_bar.m_arOrders[2].orderRef, 301);
    EXPECT_EQ(m_bar.m_arOrders[2].status, ORDER_SENT);
}

TEST_F(GatewayAnswersTest, ARepeatedFillsAnswerAddsNothing) {
    AddSentOrder();
    Deliver(InsertAnswer(4001));
    for (int round = 0; round < 2; ++round) {
        Deliver(Fill(0xC301, 4001, 9001, 1, 1, 0, 2));
        Deliver(Fill(0xC301, 4001, 9002, 1, 0, 1, 2));
        Deliver(Answer(0xC301, 0, GW_END_RECORD, -1, nullptr, 0));
        EXPECT_EQ(m_bar.m_arFills.GetSize(), 2) << round;
    }
    EXPECT_EQ(m_bar.m_arOrders[0].lotsRemaining, 0);
    EXPECT_EQ(m_bar.m_arOrders[0].lotsFilled, 2);
}

TEST_F(GatewayAnswersTest, PositionsRecordZeroWithCountZeroEmptiesTheAccountsPositions) {
    PositionRecord r;
    r.market = '0';
    std::strcpy(r.instrumentId, "rb2505");
    r.longLots = 3;
    Deliver(Answer(0xC101, 0, 0, 2, reinterpret_cast<const BYTE*>(&r) + 14, GW_POSITION_ENTRY));
    std::strcpy(r.instrumentId, "m2505");
    r.market = '1';
    Deliver(Answer(0xC101, 0, 1, 2, reinterpret_cast<const BYTE*>(&r) + 14, GW_POSITION_ENTRY));
    ASSERT_EQ(m_bar.m_arPositions.GetSize(), 2);
    EXPECT_EQ(m_bar.m_arPositions[0].longLots, 3);
    EXPECT_GE(m_bar.m_arPositions[0].code.index, 0);
    Deliver(Answer(0xC101, 0, 0, 0, nullptr, 0));
    EXPECT_EQ(m_bar.m_arPositions.GetSize(), 0);
}

// A plain entry updates the side it carries; the total is the two sides' mark-to-market profits.
TEST_F(GatewayAnswersTest, APlainPositionUpdateTotalsTheSidesMarkToMarketProfits) {
    PositionRecord r;
    r.market = '0';
    std::strcpy(r.instrumentId, "rb2505");
    r.longLots = 3;
    r.longMarkProfit = 300;
    Deliver(Answer(0xC101, 0, 0, 2, reinterpret_cast<const BYTE*>(&r) + 14, GW_POSITION_ENTRY));
    CBookFilesProbe files(m_bar);  // the second entry updates the record in place
    PositionRecord s = r;
    s.longLots = 0;
    s.longMarkProfit = 0;
    s.shortLots = 2;
    s.shortMarkProfit = -50;
    Deliver(Answer(0xC101, 0, 1, 2, reinterpret_cast<const BYTE*>(&s) + 14, GW_POSITION_ENTRY));
    ASSERT_EQ(m_bar.m_arPositions.GetSize(), 1);
    const PositionRecord& p = m_bar.m_arPositions[0];
    EXPECT_EQ(p.longLots, 3);
    EXPECT_EQ(p.shortLots, 2);
    EXPECT_DOUBLE_EQ(p.markProfit, 250);
    EXPECT_TRUE(files.ChangesReachTheFiles());
}

TEST_F(GatewayAnswersTest, AnExtendedPositionsAnswerFillsTheSideItNames) {
    BYTE entry[81] {};
    entry[0] = '0';
    std::strcpy((char*)entry + 1, "rb2505");
    GwPut<int32_t>(entry, 32, 4);         // lots
    GwPut<int32_t>(entry, 40, 3);         // available to close
    GwPut<double>(entry, 48, 3600.0);     // open average
    GwPut<double>(entry, 56, 2000.0);     // mark-to-market profit
    GwPut<double>(entry, 72, 3650.0);     // last
    entry[80] = 1;                        // short
    Deliver(Answer(0xC105, 0, 0, 1, entry, sizeof entry));
    ASSERT_EQ(m_bar.m_arPositions.GetSize(), 1);
    const PositionRecord& p = m_bar.m_arPositions[0];
    EXPECT_EQ(p.shortLots, 4);
    EXPECT_EQ(p.shortFrozen, 1);
    EXPECT_EQ(p.longLots, 0);
    EXPECT_DOUBLE_EQ(p.shortAvgPrice, 2000.0 / 10 / 4 + 3650.0);
}

// Lots a gateway cannot mean (a negative count, more of today's lots than the side holds) are
// kept within the side before the closable lots are worked out from them and today's fills.
TEST_F(GatewayAnswersTest, PositionLotsOutOfRangeAreKeptWithinTheSide) {
    AddSentOrder();
    Deliver(InsertAnswer(4001));
    Deliver(Fill(0xC301, 4001, 9001, 1, 1));  // a buy opened today
    const struct {
        int32_t lots, today, keptLots, keptToday;
    } cases[] = {
        { 3, 1, 3, 1 },
        { 3, (int32_t)0x80000001, 3, 0 },
        { 3, 7, 3, 3 },
        { -5, 2, 0, 0 },
        { INT32_MIN, INT32_MIN, 0, 0 },
        { INT32_MAX, INT32_MAX - 1, INT32_MAX, INT32_MAX - 1 },
    };
    for (const auto& c : cases) {
        PositionRecord r;
        r.market = '0';
        std::strcpy(r.instrumentId, "rb2505");
        r.longLots = r.shortLots = c.lots;
        r.longTodayLots = r.shortTodayLots = c.today;
        Deliver(Answer(0xC101, 0, 0, 1, reinterpret_cast<const BYTE*>(&r) + 14, GW_POSITION_ENTRY));
        ASSERT_EQ(m_bar.m_arPositions.GetSize(), 1);
        const PositionRecord& p = m_bar.m_arPositions[0];
        EXPECT_EQ(p.longLots, c.keptLots) << c.lots << " " << c.today;
        EXPECT_EQ(p.longTodayLots, c.keptToday) << c.lots << " " << c.today;
        EXPECT_EQ(p.shortLots, c.keptLots);
        EXPECT_EQ(p.shortTodayLots, c.keptToday);
        EXPECT_GE(p.longClosable, 0);
        EXPECT_LE(p.longClosable, c.keptLots);
    }
}

// Fills of lots that no counter can hold together add up to the most it holds.
TEST_F(GatewayAnswersTest, FillsBeyondWhatACounterHoldsAddUpToItsLimit) {
    AddSentOrder();
    Deliver(InsertAnswer(4001));
    Deliver(Fill(0xC301, 4001, 9001, INT32_MAX, 1, 0, 2));
    Deliver(Fill(0xC301, 4001, 9002, INT32_MAX, 0, 1, 2));
    ASSERT_EQ(m_bar.m_arFills.GetSize(), 2);
    PositionRecord r;
    r.market = '0';
    std::strcpy(r.instrumentId, "rb2505");
    r.longLots = 1;
    Deliver(Answer(0xC101, 0, 0, 1, reinterpret_cast<const BYTE*>(&r) + 14, GW_POSITION_ENTRY));
    ASSERT_EQ(m_bar.m_arPositions.GetSize(), 1);
    EXPECT_GE(m_bar.m_arPositions[0].longTodayAvgPrice, 0);
    // The fills are newer than the account's last: the bar's own count takes them in.
    Account().lastFillNumber = 0;
    m_bar.m_arPositions[0].lastTradeNo = 0;
    int32_t nLong = 0, nShort = 0, nLongToday = 0, nShortToday = 0;
    m_bar.GetClosablePosition(Account(), m_bar.m_arPositions[0].code, nLong, nShort, nLongToday, nShortToday, nullptr);
    EXPECT_EQ(nLong, INT32_MAX);
    EXPECT_EQ(nShort, 0);
}

// The order line shows the whole part of a price without decimals, however large the gateway
// sent it.
TEST_F(GatewayAnswersTest, AFillOfAnOrderAtAHugePriceShowsItsWholePart) {
    RingWatch ring(m_bar);
    Deliver(OrderReport(0x8501, GatewayOrder(1e20), 4001, ORDER_QUEUED, 0));
    ASSERT_EQ(m_bar.m_arOrders.GetSize(), 1);
    ring.Mark();
    Deliver(Fill(0x8701, 4001, 9001, 2, 0));
    EXPECT_EQ(ring.Text(), "成交回报: rb2505 100000000000000000000 买 2手  成交2手 委托号4001 开仓 投机 ");
}

TEST_F(GatewayAnswersTest, AnAcceptedReportDoesNotOverwriteAFilledOrder) {
    for (char filled : { ORDER_PART_FILLED, ORDER_FILLED }) {
        m_bar.m_arOrders.RemoveAll();
        AddSentOrder();
        Deliver(InsertAnswer(4001));
        m_bar.m_arOrders[0].status = filled;
        m_bar.m_arOrders[0].lotsFilled = 1;
        Deliver(OrderReport(0x8501, m_bar.m_arOrders[0], 4001, ORDER_QUEUED, 0));
        EXPECT_EQ(m_bar.m_arOrders[0].status, filled);
        EXPECT_EQ(m_bar.m_arOrders[0].lotsFilled, 1);
        // A status report does.
        Deliver(OrderReport(0x8601, m_bar.m_arOrders[0], 4001, ORDER_CANCELLED, 1));
        EXPECT_EQ(m_bar.m_arOrders[0].status, ORDER_CANCELLED);
    }
}

// A report or a fill answer that carries no fill price leaves the price the order showed.
TEST_F(GatewayAnswersTest, AnAnswerWithoutAFillPriceKeepsTheOneKnown) {
    Deliver(OrderReport(0x8501, GatewayOrder(3650), 4001, ORDER_QUEUED, 0));
    Deliver(Fill(0x8701, 4001, 9001, 1, 1));
    ASSERT_EQ(m_bar.m_arOrders[0].fillPrice, 3651);
    OrderRecord reported = m_bar.m_arOrders[0];
    reported.fillPrice = 0;
    Deliver(OrderReport(0x8601, reported, 4001, ORDER_PART_FILLED, 1));
    EXPECT_EQ(m_bar.m_arOrders[0].fillPrice, 3651);
    std::vector<BYTE> fill = Fill(0x8701, 4001, 9002, 1, 0);
    GwPut<double>(fill.data(), GW_ANSWER_HEADER + offsetof(FillRecord, price) - 14, 0.0);
    Deliver(fill);
    EXPECT_EQ(m_bar.m_arOrders[0].fillPrice, 3651);
}

TEST_F(GatewayAnswersTest, ARefusedCancelGivesTheOrderItsStatusBack) {
    AddSentOrder();
    Deliver(InsertAnswer(4001));
    m_bar.m_arOrders[0].status = ORDER_PART_FILLED;
    m_bar.m_arOrders[0].orderRef = 310;
    Account().pGatewayLink->m_nState = CGatewayLink::kConnected;  // the link takes the cancel
    ASSERT_TRUE(m_bar.SendGatewayCancel(m_bar.m_arOrders[0], Account()));
    EXPECT_EQ(m_bar.m_arOrders[0].status, ORDER_CANCEL_WAIT);
    const char text[] = "already filled";
    Deliver(MakeGatewayAnswer(0x8900, 310, 0, 1, sizeof text, 0, kKey, text, sizeof text));
    EXPECT_EQ(m_bar.m_arOrders[0].status, ORDER_PART_FILLED);
    EXPECT_NE(ErrorLog().find("already filled"), std::string::npos);
}

TEST_F(GatewayAnswersTest, AnInsertAnswerWithoutItsOrderIsReported) {
    Deliver(InsertAnswer(4001));
    EXPECT_NE(ErrorLog().find("Error:委托回报找不到原委托单!"), std::string::npos);
}

// An order of an earlier run that never had its answer is read back from the day's file with
// the local number it was sent with; this run's numbers may meet it again. Its answer will never
// come: an answer with that number is this run's order's, or no order's.
struct StaleOrderCase { const char* name; char staleStatus; bool bCurrent; };
class GatewayStaleOrderTest : public GatewayAnswersTest, public ::testing::WithParamInterface<StaleOrderCase> {};

TEST_P(GatewayStaleOrderTest, AnInsertAnswerNeverConfirmsAnOrderOfAnEarlierRun) {
    const StaleOrderCase& c = GetParam();
    const int stale = AddSentOrder();
    m_bar.m_arOrders[stale].status = c.staleStatus;
    m_bar.m_arOrders[stale].orderTime = (int32_t)platform::Now() - 3600;  // before this bar began
    const int current = c.bCurrent ? AddSentOrder() : -1;
    Deliver(InsertAnswer(4001));
    EXPECT_EQ(m_bar.m_arOrders[stale].orderNo, 0);
    EXPECT_EQ(m_bar.m_arOrders[stale].status, c.staleStatus);
    if (current >= 0) EXPECT_EQ(m_bar.m_arOrders[current].orderNo, 4001);
    else EXPECT_NE(ErrorLog().find("Error:委托回报找不到原委托单!"), std::string::npos);
}
INSTANTIATE_TEST_SUITE_P(Stale, GatewayStaleOrderTest, ::testing::Values(
    StaleOrderCase{"SentBeforeTheOneOfThisRun", ORDER_SENT, true},
    StaleOrderCase{"UnconfirmedBeforeTheOneOfThisRun", ORDER_UNCONFIRMED, true},
    StaleOrderCase{"UnconfirmedAndAlone", ORDER_UNCONFIRMED, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A cancel answer goes to the order its local number was last given to, not to an older one that
// once had the same number.
TEST_F(GatewayAnswersTest, ACancelAnswerGoesToTheNewestOrderOfItsNumber) {
    const int old = AddSentOrder();
    Deliver(InsertAnswer(4001));
    m_bar.m_arOrders[old].status = ORDER_CANCELLED;
    const int current = AddSentOrder();
    m_bar.m_arOrders[current].orderNo = 4002;
    m_bar.m_arOrders[current].status = ORDER_CANCEL_WAIT;
    Deliver(Answer(0x8900 | 1, 300, 4002, 1, "", 0));
    EXPECT_NE(m_bar.m_arOrders[current].cancelTime, 0);
    EXPECT_EQ(m_bar.m_arOrders[old].cancelTime, 0);
}

TEST_F(GatewayAnswersTest, APacketForAnotherKeyIsIgnored) {
    Account().funds.available = 5;
    AccountFunds f {};
    f.available = 900;
    Deliver(MakeGatewayAnswer(0xC001, 0, 0, 1, 0, 0, kKey + 1, &f, sizeof f));
    EXPECT_EQ(Account().funds.available, 5);
}

TEST_F(GatewayAnswersTest, TheLegPriceCheckGoesOnlyOnAConnectedGatewayLink) {
    Account().exchangeCodes[0] = '0';
    Account().legContracts[0] = 0;
    const struct {
        bool bCtp;
        bool bLink;
    } cases[] = { { true, false }, { false, false }, { false, true } };
    for (const auto& c : cases) {
        Account().legAnswers[0] = -1;
        Account().brokerFlags = c.bCtp ? BROKER_FLAG_CTP : 0;
        if (!c.bLink) Account().pGatewayLink.reset();
        else if (!Account().pGatewayLink) Account().pGatewayLink.reset(new CGatewayLink());
        m_bar.SendMessage(WM_LEG_QUOTE_CHECK, MakeAccountWord(0, (WORD)kKey), 0);
        // A link that is not connected is reported, and nothing is asked.
        EXPECT_EQ(Account().legAnswers[0], -1) << c.bCtp << c.bLink;
    }
}

// Every class with lengths that lie: the handlers read nothing beyond the packet (the sanitizer
// would see it) and change nothing.
TEST_F(GatewayAnswersTest, MalformedLengthsAndRandomPacketsReadNothingBeyondThePacket) {
    AddSentOrder();
    const WORD types[] = { 0x1001, 0x8101, 0x8100, 0x8401, 0x8501, 0x8601, 0x8701, 0x8801, 0x8800, 0x8901, 0x8900,
                           0x8C01, 0x8D01, 0xC001, 0xC101, 0xC105, 0xC201, 0xC301, 0xC300 };
    for (WORD type : types) {
        for (int n : { 18, 19, 26, 30, 40, 60, 90, 100, 118 }) {
            std::vector<BYTE> p = MakeGatewayAnswer(type, 300, 0, 1, 0xFFFF, 0, kKey, nullptr, 0);
            p.resize((size_t)n, 0x41);
            GwPut<DWORD>(p.data(), 2, (DWORD)n);
            if (n > 30) {  // the notice's two lengths
                GwPut<int16_t>(p.data(), 27, 5);
                GwPut<int16_t>(p.data(), 29, 30000);
            }
            GwPut<int16_t>(p.data(), 16, kKey);
            Deliver(p);
            // The length field beyond the packet.
            GwPut<DWORD>(p.data(), 2, (DWORD)n + 50);
            Deliver(p);
        }
    }
    // Gateway status packets, short and long.
    for (int n : { 2, 6, 7, 20, 35 }) {
        std::vector<BYTE> p((size_t)n, 0);
        if (n >= 6) GwPut<DWORD>(p.data(), 2, (DWORD)n);
        if (n >= 2) p[1] = 0x82;
        Deliver(p);
    }
    std::mt19937 random(20261216);
    for (int i = 0; i < 2000; ++i) {
        std::vector<BYTE> p(random() % 160);
        for (BYTE& b : p) b = (BYTE)random();
        if (p.size() >= 18) GwPut<int16_t>(p.data(), 16, kKey);
        if (p.size() >= 6 && i % 2) GwPut<DWORD>(p.data(), 2, (DWORD)p.size());
        Deliver(p);
    }
    SUCCEED();
}

}  // namespace

// Positions and funds between two CTP queries: fills and state changes of orders, and the lots a
// position has left to close.
#include "tests/trading/book/CtpBookFixture.h"

namespace {

class AdjustTest : public CtpBookTest {
protected:
    void SetUp() override {
        CtpBookTest::SetUp();
        SetRatio("rb2505", 0.1);
        SetRatio("m2505", 0.1);
    }
};

TEST_F(AdjustTest, AnOpeningFillAveragesIn) {
    PositionRecord& p = AddPosition("rb2505");
    p.longLots = 3;
    p.longAvgPrice = 3600;
    p.longOpenAvgPrice = 3600;
    OrderRecord o = MakeOrder("rb2505", 0, 3650, 2);
    o.fillPrice = 3650;
    o.frozenMargin = 7300;
    Account().funds.frozenMargin = 7300;
    EXPECT_EQ(Adjust(o, 2), 0);
    const PositionRecord& q = book.m_arPositions[0];
    EXPECT_EQ(q.longLots, 5);
    EXPECT_DOUBLE_EQ(q.longAvgPrice, 3620);
    EXPECT_DOUBLE_EQ(q.longOpenAvgPrice, 3620);
    EXPECT_EQ(q.longTodayLots, 2);
    EXPECT_DOUBLE_EQ(q.longTodayAvgPrice, 3650);
    EXPECT_DOUBLE_EQ(Account().funds.currentMargin, 7300);
    EXPECT_DOUBLE_EQ(Account().funds.frozenMargin, 0);
    EXPECT_EQ(o.fundState, 4);
    EXPECT_EQ(book.nPositionsChanged, 1);
}

TEST_F(AdjustTest, AnOpeningFillWithoutAPositionMakesOne) {
    OrderRecord o = MakeOrder("rb2505", ORDER_SELL, 3650, 2);
    o.fillPrice = 3640;
    EXPECT_EQ(Adjust(o, 1), 0);
    ASSERT_EQ(book.m_arPositions.GetSize(), 1);
    const PositionRecord& q = book.m_arPositions[0];
    EXPECT_EQ(q.shortLots, 1);
    EXPECT_DOUBLE_EQ(q.shortAvgPrice, 3640);
    EXPECT_STREQ(q.instrumentId, "rb2505");
    EXPECT_EQ(q.market, '0');
    EXPECT_EQ(q.accountKey, 5);
}

// Closing fills: which lots count as today's and the profit booked against each average.
struct CloseCase {
    const char* name;
    const char* id;
    BYTE flags;
    int32_t lots;
    int32_t todayAfter;
    double profit;
};
class CloseFillTest : public AdjustTest, public ::testing::WithParamInterface<CloseCase> {};
TEST_P(CloseFillTest, BooksProfitAgainstTodayAndOlderLots) {
    const CloseCase& c = GetParam();
    PositionRecord& p = AddPosition(c.id);
    p.longLots = 8;
    p.longTodayLots = 3;
    p.longAvgPrice = 3000;
    p.longTodayAvgPrice = 3050;
    p.longOldAvgPrice = 2950;
    p.longFrozen = c.lots;
    // What the order's freeze left: SHFE keeps today's frozen lots for close-today orders only.
    p.longFrozenToday = (c.flags & ORDER_CLOSE_TODAY) || c.id[0] == 'm' ? c.lots : 0;
    OrderRecord o = MakeOrder(c.id, ORDER_SELL | c.flags, 3100, c.lots);
    o.fillPrice = 3100;
    Account().funds.currentMargin = 24000;
    EXPECT_EQ(Adjust(o, c.lots), 0);
    const PositionRecord& q = book.m_arPositions[0];
    EXPECT_EQ(q.longLots, 8 - c.lots);
    EXPECT_EQ(q.longFrozen, 0);
    EXPECT_EQ(q.longTodayLots, c.todayAfter);
    EXPECT_EQ(q.longFrozenToday, 0);
    const double released = 10.0 * c.lots * 3000 * 0.1;
    EXPECT_DOUBLE_EQ(Account().funds.closeProfit, c.profit);
    EXPECT_DOUBLE_EQ(Account().funds.dynamicEquity, c.profit);
    EXPECT_DOUBLE_EQ(Account().funds.available, c.profit + released);
    EXPECT_DOUBLE_EQ(Account().funds.currentMargin, 24000 - released);
    EXPECT_EQ(o.fundState, 4);
}
INSTANTIATE_TEST_SUITE_P(Exchanges, CloseFillTest, ::testing::Values(
    // DCE: the 3 lots of today first, 2 of the older lots.
    CloseCase{"DceClose", "m2505", ORDER_CLOSE, 5, 0, (3100 - 3050) * 10 * 3 + (3100 - 2950) * 10 * 2},
    // SHFE: a plain close takes older lots only, a close-today today's lots only.
    CloseCase{"ShfeClose", "rb2505", ORDER_CLOSE, 2, 3, (3100 - 2950) * 10 * 2},
    CloseCase{"ShfeCloseToday", "rb2505", ORDER_CLOSE_TODAY, 2, 1, (3100 - 3050) * 10 * 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdjustTest, ABuyClosesTheShortSide) {
    PositionRecord& p = AddPosition("m2505");
    p.shortLots = 2;
    p.shortAvgPrice = 3000;
    p.shortOldAvgPrice = 3000;
    OrderRecord o = MakeOrder("m2505", ORDER_CLOSE, 2900, 2);
    o.fillPrice = 2900;
    EXPECT_EQ(Adjust(o, 2), CTradeBook::ADJUST_COUNTER_CLAMPED);  // no frozen lots to take back
    EXPECT_EQ(book.m_arPositions[0].shortLots, 0);
    EXPECT_DOUBLE_EQ(Account().funds.closeProfit, 100 * 10 * 2);
    EXPECT_EQ(book.nPositionsChanged, 0);
}

TEST_F(AdjustTest, StateChangesFreezeOnceAndReleaseOnce) {
    OrderRecord o = MakeOrder("rb2505", 0, 3650, 10);
    o.status = ORDER_QUEUED;
    EXPECT_EQ(Adjust(o, 0), 0);
    EXPECT_DOUBLE_EQ(o.frozenMargin, 10 * 10 * 0.1 * 3650);
    EXPECT_DOUBLE_EQ(Account().funds.available, -36500);
    EXPECT_DOUBLE_EQ(Account().funds.frozenMargin, 36500);
    Adjust(o, 0);  // frozen already
    EXPECT_DOUBLE_EQ(Account().funds.frozenMargin, 36500);

    // A part-traded order of 10 with 4 traded and 1000 frozen releases 600, once.
    OrderRecord c = MakeOrder("rb2505", 0, 3650, 10);
    c.frozenMargin = 1000;
    c.fundState = 1;
    c.lotsFilled = 4;
    c.status = ORDER_PART_CANCELLED;
    Account().funds = AccountFunds {};
    Account().funds.frozenMargin = 1000;
    EXPECT_EQ(Adjust(c, 0), 0);
    EXPECT_EQ(c.lotsRemaining, 6);
    EXPECT_DOUBLE_EQ(Account().funds.available, 600);
    EXPECT_DOUBLE_EQ(Account().funds.frozenMargin, 400);
    EXPECT_EQ(c.fundState, 3);
    Adjust(c, 0);
    EXPECT_DOUBLE_EQ(Account().funds.available, 600);
}

TEST_F(AdjustTest, ClosingOrdersFreezeTheLotsTheyClose) {
    for (const char* id : { "rb2505", "m2505" }) {
        book.m_arPositions.RemoveAll();
        AddPosition(id).longLots = 5;
        OrderRecord o = MakeOrder(id, ORDER_SELL | ORDER_CLOSE, 3650, 3);
        Adjust(o, 0);
        const PositionRecord& q = book.m_arPositions[0];
        EXPECT_EQ(q.longFrozen, 3) << id;
        // SHFE keeps today's frozen lots for close-today orders; DCE freezes both.
        EXPECT_EQ(q.longFrozenToday, id[0] == 'm' ? 3 : 0) << id;
        o.status = ORDER_CANCELLED;
        Adjust(o, 0);
        EXPECT_EQ(book.m_arPositions[0].longFrozen, 0) << id;
        EXPECT_EQ(book.m_arPositions[0].longFrozenToday, 0) << id;
    }
}

TEST_F(AdjustTest, MissingPiecesAskForTheFunds) {
    RingWatch ring(book);
    // A market order's state change.
    OrderRecord market = MakeOrder("rb2505", 0, 0, 2);
    EXPECT_EQ(Adjust(market, 0), CTradeBook::ADJUST_QUERY_FUNDS);
    EXPECT_EQ(market.fundState, 0);
    // An instrument without a margin ratio: no position is made for the fill.
    OrderRecord noRatio = MakeOrder("IF2505", 0, 4000, 1);
    noRatio.fillPrice = 4000;
    EXPECT_EQ(Adjust(noRatio, 1), CTradeBook::ADJUST_COUNTER_CLAMPED | CTradeBook::ADJUST_QUERY_FUNDS);
    // A closing order without a position; a contract without a variety.
    OrderRecord close = MakeOrder("rb2505", ORDER_SELL | ORDER_CLOSE, 3650, 1);
    EXPECT_EQ(Adjust(close, 1), 3);
    SetRatio("a2505", 0.1);
    OrderRecord noVariety = MakeOrder("a2505", 0, 4000, 1);
    EXPECT_EQ(Adjust(noVariety, 1), 3);
    // An account without a session.
    Account().pCtpSession.reset();
    OrderRecord open = MakeOrder("rb2505", 0, 3650, 1);
    EXPECT_EQ(Adjust(open, 1), 3);
    EXPECT_EQ(book.m_arPositions.GetSize(), 0);
    EXPECT_DOUBLE_EQ(Account().funds.available, 0);
    EXPECT_EQ(book.nPositionsChanged, 1);  // the market order's change only
}

// Through the order merge: a queued return freezes, the fill return moves lots and margin,
// and the completed order asks for the positions.
TEST_F(AdjustTest, OrderAndTradeReturnsMoveMarginBeforeTheNextQuery) {
    CThostFtdcOrderField o = CtpOrder('3', 1);
    book.SfitRtnOrder(0, "10001", &o, -1);
    EXPECT_DOUBLE_EQ(Account().funds.frozenMargin, 7300);
    EXPECT_EQ(book.m_arOrders[0].fundState, 1);
    CThostFtdcOrderField done = CtpOrder('0', 2);
    done.VolumeTraded = 2;
    done.VolumeTotal = 0;
    book.SfitRtnOrder(0, "10001", &done, -1);
    const CThostFtdcTradeField t = CtpTrade(2, 3650, 3);
    book.SfitRtnTrade(0, "10001", &t, -1);
    EXPECT_DOUBLE_EQ(Account().funds.frozenMargin, 0);
    EXPECT_DOUBLE_EQ(Account().funds.currentMargin, 7300);
    EXPECT_EQ(book.m_arPositions[0].longLots, 2);
    EXPECT_EQ(book.queries, std::vector<std::string>({ "funds", "positions" }));
}

class ClosableTest : public CtpBookTest {
protected:
    // A closing order in the book, of lots with filled of them filled.
    void AddClose(const char* id, BYTE flags, int32_t lots, int32_t filled, BYTE status) {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        OrderRecord& o = *book.AppendOrder();
        o = MakeOrder(id, flags, 3650, lots);
        o.lotsFilled = filled;
        o.lotsRemaining = lots - filled;
        o.status = status;
    }
};

TEST_F(ClosableTest, CtpAccountsTakeTheFrozenLotsOff) {
    for (const char* id : { "rb2505", "IF2505" }) {
        book.m_arPositions.RemoveAll();
        PositionRecord& p = AddPosition(id);
        p.longLots = 5;
        p.longTodayLots = 2;
        p.longFrozen = 1;
        p.longFrozenToday = 1;
        p.shortLots = 3;
        int32_t l = 0, s = 0, lt = 0, st = 0;
        book.GetClosablePosition(Account(), Code(id), l, s, lt, st, nullptr);
        EXPECT_EQ(l, 4) << id;
        EXPECT_EQ(s, 3) << id;
        EXPECT_EQ(lt, id[0] == 'r' ? 1 : 0) << id;  // CFFEX has no today's closing
        EXPECT_EQ(st, 0) << id;
    }
}

// A close filled before its position shows the fill (its adjustment lacked the margin ratio)
// still holds its lots: a second quick close would be refused by the front. Once a positions
// query shows the fill, the lots count as the position's own again.
TEST_F(ClosableTest, CtpCloseFilledButNotInThePositionYetIsNotClosableAgain) {
    PositionRecord& p = AddPosition("rb2505");
    p.longLots = 3;
    p.longTodayLots = 3;
    AddClose("rb2505", ORDER_SELL | ORDER_CLOSE_TODAY, 3, 3, ORDER_FILLED);
    int32_t l = 0, s = 0, lt = 0, st = 0;
    book.GetClosablePosition(Account(), Code("rb2505"), l, s, lt, st, nullptr);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(lt, 0);
    // The query's answer: the fill is in it, and two lots opened since.
    book.MergeCtpPosition(0, "10001", nullptr, 0);
    AddPosition("rb2505").longLots = 2;
    book.GetClosablePosition(Account(), Code("rb2505"), l, s, lt, st, nullptr);
    EXPECT_EQ(l, 2);
}

TEST_F(ClosableTest, GatewayAccountsOfFlags0x22UseTheReportedLots) {
    Account().brokerFlags = 0x22;
    Account().pCtpSession.reset();
    PositionRecord& p = AddPosition("m2505");
    p.longLots = 9;
    p.shortLots = 2;
    p.longClosable = 4;
    p.shortClosable = 2;
    p.longTodayClosable = 1;
    int32_t l = 0, s = 0, lt = 0, st = 0;
    book.GetClosablePosition(Account(), Code("m2505"), l, s, lt, st, nullptr);
    EXPECT_EQ(l, 4);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(lt, 0);  // DCE
}

// The reported lots may be older than the closes sent since: those still hold their lots, so a
// second quick close while the first is pending closes nothing again; a close the report knew
// of is not taken off twice.
TEST_F(ClosableTest, GatewayAccountsOfFlags0x22TakeOffClosesTheirReportMayNotHold) {
    Account().brokerFlags = 0x22;
    Account().pCtpSession.reset();
    AddPosition("m2505").longLots = 9;
    const struct { int32_t reported, pending, closable; } cases[] = { { 9, 0, 9 }, { 9, 3, 6 }, { 9, 9, 0 }, { 6, 3, 6 } };
    for (const auto& c : cases) {
        book.m_arPositions[0].longClosable = c.reported;
        {
            CSingleLock lock(&book.m_mtxOrderBook, TRUE);
            book.m_arOrders.RemoveAll();
        }
        if (c.pending) AddClose("m2505", ORDER_SELL | ORDER_CLOSE, c.pending, 0, ORDER_SENT);
        int32_t l = 0, s = 0, lt = 0, st = 0;
        book.GetClosablePosition(Account(), Code("m2505"), l, s, lt, st, nullptr);
        EXPECT_EQ(l, c.closable) << c.reported << " " << c.pending;
    }
}

TEST_F(ClosableTest, GatewayAccountsTakeOffPendingClosingOrders) {
    Account().brokerFlags = 0;
    Account().pCtpSession.reset();
    AddPosition("rb2505").longLots = 10;
    AddClose("rb2505", ORDER_SELL | ORDER_CLOSE, 5, 2, ORDER_PART_FILLED);
    int32_t l = 0, s = 0, lt = 0, st = 0;
    book.GetClosablePosition(Account(), Code("rb2505"), l, s, lt, st, nullptr);
    EXPECT_EQ(l, 7);
    EXPECT_EQ(book.m_arPositions[0].longFrozen, 3);
    EXPECT_EQ(book.m_arPositions[0].longLots, 10);
}

// The own gateway's fill report raises the account's last fill number at once, but the position
// shows the fill only at the positions answer it asks for: a close filled in between still holds
// its lots, or a second quick close then would close them again. A fill the answer knew of (its
// trade number at or below the position's latest) is in the position already.
TEST_F(ClosableTest, GatewayClosesFilledSinceThePositionsAnswerStillHoldTheirLots) {
    Account().pCtpSession.reset();
    const struct { BYTE brokerFlags; int32_t tradeNo; int32_t closable; } cases[] = {
        { 0, 81, 0 }, { 0, 80, 2 }, { 0x22, 81, 0 }, { 0x22, 80, 2 } };
    for (const auto& c : cases) {
        Account().brokerFlags = c.brokerFlags;
        Account().lastFillNumber = 81;
        book.m_arPositions.RemoveAll();
        PositionRecord& p = AddPosition("rb2505");
        p.longLots = 2;
        p.longClosable = 2;
        p.lastTradeNo = 80;
        {
            CSingleLock lock(&book.m_mtxFills, TRUE);
            book.m_arFills.RemoveAll();
            FillRecord& f = *book.AppendFill();
            f.code = Code("rb2505");
            f.accountKey = 5;
            f.flags = ORDER_SELL | ORDER_CLOSE;
            f.lots = 2;
            f.tradeNo = c.tradeNo;
        }
        int32_t l = 0, s = 0, lt = 0, st = 0;
        book.GetClosablePosition(Account(), Code("rb2505"), l, s, lt, st, nullptr);
        EXPECT_EQ(l, c.closable) << (int)c.brokerFlags << " " << c.tradeNo;
    }
}

TEST_F(ClosableTest, ARecordTheCallerHoldsIsNeverRemoved) {
    Account().brokerFlags = 0;
    Account().pCtpSession.reset();
    AddPosition("rb2505").longLots = 2;
    {
        CSingleLock lock(&book.m_mtxFills, TRUE);
        FillRecord& f = *book.AppendFill();  // a sell that closes the whole position
        f.code = Code("rb2505");
        f.accountKey = 5;
        f.flags = ORDER_SELL | ORDER_CLOSE;
        f.lots = 2;
        f.tradeNo = 80;
    }
    int32_t l = 0, s = 0, lt = 0, st = 0;
    CSingleLock lock(&book.m_mtxPositions, TRUE);
    PositionRecord* p = &book.m_arPositions[0];
    book.GetClosablePosition(Account(), Code("rb2505"), l, s, lt, st, p);
    ASSERT_EQ(book.m_arPositions.GetSize(), 1);
    EXPECT_EQ(p->longLots, 0);
    EXPECT_EQ(l, 0);
    // Looked up by the call itself, an empty position leaves the list.
    p->longLots = 1;
    Account().lastFillNumber = 0;
    p->lastTradeNo = 0;
    book.GetClosablePosition(Account(), Code("rb2505"), l, s, lt, st, nullptr);
    EXPECT_EQ(book.m_arPositions.GetSize(), 0);
}

TEST_F(ClosableTest, GatewayFillsNotYetInThePositionAreTakenIn) {
    Account().brokerFlags = 0;
    Account().pCtpSession.reset();
    {
        CSingleLock lock(&book.m_mtxFills, TRUE);
        FillRecord& f = *book.AppendFill();
        f.code = Code("rb2505");
        f.accountKey = 5;
        SetText(f.instrumentId, "rb2505");
        f.lots = 3;
        f.price = 3600;
        f.tradeNo = 70;
    }
    int32_t l = 0, s = 0, lt = 0, st = 0;
    book.GetClosablePosition(Account(), Code("rb2505"), l, s, lt, st, nullptr);
    EXPECT_EQ(l, 3);
    EXPECT_EQ(lt, 3);
    ASSERT_EQ(book.m_arPositions.GetSize(), 1);
    EXPECT_EQ(book.m_arPositions[0].longLots, 3);
    EXPECT_DOUBLE_EQ(book.m_arPositions[0].longTodayAvgPrice, 3600);
    EXPECT_EQ(book.m_arPositions[0].lastTradeNo, 70);
    EXPECT_EQ(Account().lastFillNumber, 70u);
    // Taken in once: asking again changes nothing.
    l = lt = 0;
    book.GetClosablePosition(Account(), Code("rb2505"), l, s, lt, st, nullptr);
    EXPECT_EQ(l, 3);
    EXPECT_EQ(book.m_arPositions[0].longLots, 3);
}

}  // namespace

// The CTP order and trade merges: status ranks, exchange numbers, cancel stamps, the order line,
// orders of this terminal and of others, trades once each, and refused orders leaving the book.
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "market/AppPaths.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/book/CtpBookFixture.h"
#include "tests/trading/book/TradeFolderFixture.h"
#include "trading/book/CtpValues.h"

namespace {

TEST(OrderStatusRankTest, RanksFinalStatesAboveTheWayThere) {
    const struct { char status; int rank; } cases[] = {
        { 'C', 80 }, { 'X', 80 }, { 'b', 80 }, { 'c', 80 }, { 'd', 80 }, { 'k', 80 }, { 'm', 80 }, { 'q', 80 },
        { 'f', 35 }, { 'p', 30 }, { 'a', 25 }, { 'l', 20 }, { 'U', 13 }, { 's', 10 }, { 'n', 9 },  { 'g', 7 },
        { 'j', 6 },  { 0, 0 },    { 'h', 0 },  { 'z', 0 },
    };
    for (const auto& c : cases) EXPECT_EQ(OrderStatusRank(c.status), c.rank) << "status " << (int)c.status;
}

struct NumberCase {
    const char* text;
    int32_t expected;
};
class CtpIdNumberTest : public ::testing::TestWithParam<NumberCase> {};
TEST_P(CtpIdNumberTest, ReadsTheLastTenCharacters) {
    char field[21] {};
    SetText(field, GetParam().text);
    EXPECT_EQ(CtpIdNumber(field, sizeof field), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Forms, CtpIdNumberTest, ::testing::Values(
    NumberCase{"  0000012345", 12345},       // two blanks, ten digits
    NumberCase{"12345", 12345},              // shorter: a plain number
    NumberCase{"     12345", 12345},         // ten with leading blanks
    NumberCase{"9999999999", (int32_t)(uint32_t)(9999999999ULL & 0xFFFFFFFF)},  // low 32 bits
    NumberCase{"ABC1234567890", 1234567890}, // only the last ten count
    NumberCase{"", 0}));

TEST(CtpValuesTest, MarketsFlagsAndTimes) {
    EXPECT_EQ(CtpMarketOfExchange("SHFE"), '0');
    EXPECT_EQ(CtpMarketOfExchange("DCE"), '1');
    EXPECT_EQ(CtpMarketOfExchange("CZCE"), '2');
    EXPECT_EQ(CtpMarketOfExchange("INE"), '3');
    EXPECT_EQ(CtpMarketOfExchange("GFEX"), '4');
    EXPECT_EQ(CtpMarketOfExchange("CFFEX"), '5');
    EXPECT_EQ(CtpMarketOfExchange("CME"), 0);
    EXPECT_EQ(CtpOrderFlags('1', '0', '1'), ORDER_SELL);
    EXPECT_EQ(CtpOrderFlags('0', '1', '1'), ORDER_CLOSE);
    EXPECT_EQ(CtpOrderFlags('0', '2', '1'), ORDER_CLOSE);  // force close
    EXPECT_EQ(CtpOrderFlags('0', '4', '1'), ORDER_CLOSE);  // close yesterday
    EXPECT_EQ(CtpOrderFlags('1', '3', '3'), ORDER_SELL | ORDER_CLOSE_TODAY | ORDER_HEDGE);
    EXPECT_EQ(CtpTimeValue("20260310", "10:00:05"), CTime(2026, 3, 10, 10, 0, 5).GetTime());
    EXPECT_EQ(CtpTimeValue("20260310", ""), 0);
    EXPECT_TRUE(IsCtpCombinationInstrument("SP m2505&m2509"));
    EXPECT_TRUE(IsCtpCombinationInstrument("IPS cu2505"));
    EXPECT_FALSE(IsCtpCombinationInstrument("SP2505"));
}

TEST(FormatOrderMessageTest, ComposesTheOrderLine) {
    OrderRecord o {};
    SetText(o.instrumentId, "rb2505");
    o.price = 3650;
    o.lots = 2;
    o.orderNo = 17;
    CString line;
    CTradeBook::FormatOrderMessage(o, line, "报单回报", 0, "在队列中");
    EXPECT_STREQ(line, "报单回报: rb2505 3650 买 2手 委托号17 开仓 投机    在队列中");
    o.flags = ORDER_SELL | ORDER_CLOSE_TODAY | ORDER_HEDGE;
    o.orderNo = 0;
    o.price = 3650.9;  // no decimals: the whole part
    CTradeBook::FormatOrderMessage(o, line, "报单失败", 1, nullptr);
    EXPECT_STREQ(line, "报单失败: rb2505 3650 卖 2手  成交1手  平今仓 保值 ");
    o.flags = ORDER_CLOSE;
    o.decimals = 1;
    o.price = 3650.5;
    CTradeBook::FormatOrderMessage(o, line, "T", 0, nullptr);
    EXPECT_STREQ(line, "T: rb2505 3650.5 买 2手  平仓 投机 ");
}

// Without decimals the price is its whole part in decimal, however large; a price that is not
// a number shows 0.
TEST(FormatOrderMessageTest, APriceWithoutDecimalsIsItsWholePartAtAnySize) {
    const struct {
        double price;
        std::string shown;
    } cases[] = {
        { 1e20, "100000000000000000000" },
        { -1e20, "-100000000000000000000" },
        { -3650.9, "-3650" },
        { -0.5, "0" },
        { 2147483648.0, "2147483648" },
        { std::numeric_limits<double>::quiet_NaN(), "0" },
        { -std::numeric_limits<double>::infinity(), "0" },
        { 1e300, "" },  // 301 digits
    };
    for (const auto& c : cases) {
        OrderRecord o {};
        SetText(o.instrumentId, "rb2505");
        o.price = c.price;
        o.lots = 1;
        CString line;
        CTradeBook::FormatOrderMessage(o, line, "T", 0, nullptr);
        const std::string text = (const char*)line;
        const size_t from = std::strlen("T: rb2505 ");
        ASSERT_GT(text.size(), from) << c.price;
        const std::string price = text.substr(from, text.find(' ', from) - from);
        if (c.shown.empty()) EXPECT_EQ(price.size(), 301u);
        else EXPECT_EQ(price, c.shown) << c.price;
    }
}

using SfitRtnOrderTest = CtpBookTest;

TEST_F(SfitRtnOrderTest, AppendsAnOrderOfAnotherTerminalWithoutAMessage) {
    RingWatch ring(book);
    CThostFtdcOrderField o = CtpOrder('3');
    SetText(o.OrderRef, "          17");  // right-aligned by another terminal
    o.TimeCondition = '1';
    o.VolumeCondition = '3';
    book.SfitRtnOrder(0, "10001", &o, -1);
    ASSERT_EQ(book.m_arOrders.GetSize(), 1);
    const OrderRecord& r = book.m_arOrders[0];
    EXPECT_EQ(r.status, ORDER_QUEUED);
    EXPECT_EQ(r.accountKey, 5);
    EXPECT_EQ(r.market, '0');
    EXPECT_STREQ(r.instrumentId, "rb2505");
    EXPECT_EQ(r.orderNo, 17);
    EXPECT_EQ(r.systemNo, 123456);
    EXPECT_EQ(r.orderRef, 17);
    EXPECT_EQ(r.lots, 2);
    EXPECT_EQ(r.followUp, -1);
    EXPECT_EQ(r.attributes, 2);  // FOK
    EXPECT_EQ(r.handlingFlags & 0x80, 0x80);
    EXPECT_EQ(r.orderTime, CTime(2026, 3, 10, 10, 0, 0).GetTime());
    EXPECT_FALSE(ring.Added());
    EXPECT_EQ(book.m_bOrdersDirty, 1);
}

TEST_F(SfitRtnOrderTest, AStaleReturnChangesNothingAQueryRowOverwrites) {
    CThostFtdcOrderField filled = CtpOrder('0', 3);
    filled.VolumeTraded = 2;
    filled.VolumeTotal = 0;
    book.SfitRtnOrder(0, "10001", &filled, -1);
    RingWatch ring(book);
    CThostFtdcOrderField queued = CtpOrder('3', 2);
    book.SfitRtnOrder(0, "10001", &queued, -1);
    EXPECT_EQ(book.m_arOrders[0].status, ORDER_FILLED);
    EXPECT_EQ(book.m_arOrders[0].lotsFilled, 2);
    EXPECT_FALSE(ring.Added());
    book.SfitRtnOrder(0, "10001", &queued, 0);
    EXPECT_EQ(book.m_arOrders[0].status, ORDER_QUEUED);
    EXPECT_EQ(ring.Text(), "报单回报: rb2505 3650 买 2手 委托号17 开仓 投机    在队列中");
    EXPECT_EQ(book.numberKnown, std::vector<int>({ 0 }));
}

// A replayed flow brings a part-filled order's earlier returns after its later ones.
TEST_F(SfitRtnOrderTest, AnEarlierReturnOfTheSameStateDoesNotWindTheFillsBack) {
    CThostFtdcOrderField two = CtpOrder('1', 4);
    two.VolumeTotalOriginal = 3;
    two.VolumeTraded = 2;
    two.VolumeTotal = 1;
    book.SfitRtnOrder(0, "10001", &two, -1);
    RingWatch ring(book);
    CThostFtdcOrderField one = two;
    one.SequenceNo = 3;
    one.VolumeTraded = 1;
    one.VolumeTotal = 2;
    book.SfitRtnOrder(0, "10001", &one, -1);
    EXPECT_EQ(book.m_arOrders[0].lotsFilled, 2);
    EXPECT_EQ(book.m_arOrders[0].lotsRemaining, 1);
    EXPECT_FALSE(ring.Added());
    // The query's rows stand as they come.
    book.SfitRtnOrder(0, "10001", &one, 0);
    EXPECT_EQ(book.m_arOrders[0].lotsFilled, 1);
}

TEST_F(SfitRtnOrderTest, UnknownStateIsNotReported) {
    CThostFtdcOrderField o = CtpOrder('a', 0);
    book.SfitRtnOrder(0, "10001", &o, -1);
    EXPECT_EQ(book.m_arOrders[0].status, ORDER_REPORTING);
    RingWatch ring(book);
    o.SequenceNo = 4;
    book.SfitRtnOrder(0, "10001", &o, -1);
    EXPECT_EQ(book.m_arOrders[0].status, ORDER_REPORT_UNKNOWN);
    EXPECT_FALSE(ring.Added());
}

TEST_F(SfitRtnOrderTest, CancelStamps) {
    const time_t now = g_CurTimeT;
    struct Case {
        int row;
        const char* cancelTime;
        int32_t stored;     // a cancel time already in the record
        int32_t expected;
    } cases[] = {
        { -1, "", 0, (int32_t)now },                                              // a return gets the current time
        { 0, "", 0, 0 },                                                          // a query row none
        { -1, "10:01:00", 0, (int32_t)CTime(2026, 3, 10, 10, 1, 0).GetTime() },  // the reported time
        { -1, "", 1234, 1234 },                                                   // never overwritten
        { -1, "00:10:00", 0, (int32_t)CTime(2026, 3, 11, 0, 10, 0).GetTime() },  // before its insert: next day
    };
    for (const Case& c : cases) {
        book.m_arOrders.RemoveAll();
        CThostFtdcOrderField queued = CtpOrder('3', 1);
        SetText(queued.InsertTime, "21:00:00");
        book.SfitRtnOrder(0, "10001", &queued, -1);
        book.m_arOrders[0].cancelTime = c.stored;
        if (std::strcmp(c.cancelTime, "00:10:00") != 0) SetText(queued.InsertTime, "10:00:00");
        book.m_arOrders[0].orderTime = 0;
        CThostFtdcOrderField cancelled = queued;
        cancelled.OrderStatus = '5';
        cancelled.SequenceNo = 2;
        SetText(cancelled.CancelTime, c.cancelTime);
        SetText(cancelled.StatusMsg, "已撤单");
        RingWatch ring(book);
        book.SfitRtnOrder(0, "10001", &cancelled, c.row);
        EXPECT_EQ(book.m_arOrders[0].status, ORDER_CANCELLED) << c.cancelTime;
        EXPECT_EQ(book.m_arOrders[0].cancelTime, c.expected) << c.row << " " << c.cancelTime;
        EXPECT_EQ(ring.Text(), "报单回报: rb2505 3650 买 2手 委托号17 开仓 投机    已撤单");  // the front's text
    }
}

TEST_F(SfitRtnOrderTest, UnknownInstrumentsAndAccounts) {
    RingWatch ring(book);
    CThostFtdcOrderField o = CtpOrder();
    SetText(o.InstrumentID, "zz2505");
    book.SfitRtnOrder(0, "10001", &o, -1);
    EXPECT_EQ(ring.Text(), "SfitRtnOrder有误: 合约zz2505找不到对应的Lirano代码!");
    EXPECT_EQ(ring.Kind(), 128);
    ring.Mark();
    SetText(o.InstrumentID, "SP m2505&m2509");
    SetText(o.ExchangeID, "DCE");
    book.SfitRtnOrder(0, "10001", &o, -1);
    o = CtpOrder();
    SetText(o.ExchangeID, "CME");
    book.SfitRtnOrder(0, "10001", &o, -1);
    EXPECT_TRUE(ring.Text() == "SfitRtnOrder有误: 合约rb2505找不到对应的Lirano代码!");
    ring.Mark();
    o = CtpOrder();
    book.SfitRtnOrder(1, "10001", &o, -1);  // another broker's account
    book.SfitRtnOrder(0, "10001", nullptr, -1);
    EXPECT_FALSE(ring.Added());
    EXPECT_EQ(book.m_arOrders.GetSize(), 0);
}

using SfitRtnTradeTest = CtpBookTest;

TEST_F(SfitRtnTradeTest, ARepeatedReturnAdjustsOnce) {
    SetRatio("rb2505", 0.1);
    CThostFtdcOrderField o = CtpOrder('0', 2);
    o.VolumeTraded = 2;
    o.VolumeTotal = 0;
    book.SfitRtnOrder(0, "10001", &o, 0);
    const CThostFtdcTradeField t = CtpTrade();
    book.SfitRtnTrade(0, "10001", &t, -1);
    book.SfitRtnTrade(0, "10001", &t, -1);
    ASSERT_EQ(book.m_arFills.GetSize(), 1);
    EXPECT_EQ(book.m_arFills[0].tradeNo, 9001);
    EXPECT_EQ(book.m_arFills[0].orderLotsRemaining, 0);
    ASSERT_EQ(book.m_arPositions.GetSize(), 1);
    EXPECT_EQ(book.m_arPositions[0].longLots, 2);
    EXPECT_EQ(book.m_arOrders[0].fillPrice, 3650);
    // The order is complete: the front's funds and positions are asked for rather than refreshed.
    EXPECT_EQ(book.queries, std::vector<std::string>({ "funds", "positions" }));
    EXPECT_EQ(book.filled, std::vector<int32_t>({ 17 }));
}

TEST_F(SfitRtnTradeTest, AQueryRowMovesNothingAndItsReturnIsIgnored) {
    SetRatio("rb2505", 0.1);
    CThostFtdcOrderField o = CtpOrder('1', 2);
    o.VolumeTraded = 1;
    o.VolumeTotal = 1;
    book.SfitRtnOrder(0, "10001", &o, 0);
    const CThostFtdcTradeField t = CtpTrade(1);
    book.SfitRtnTrade(0, "10001", &t, 0);
    book.SfitRtnTrade(0, "10001", &t, -1);
    EXPECT_EQ(book.m_arFills.GetSize(), 1);
    EXPECT_EQ(book.m_arFills[0].orderLotsRemaining, 1);
    EXPECT_EQ(book.m_arPositions.GetSize(), 0);
    EXPECT_TRUE(book.queries.empty());
    // A later trade of the same order (part filled) moves the position and refreshes the lists.
    const CThostFtdcTradeField t2 = CtpTrade(1, 3660, 3, "   9002");
    book.SfitRtnTrade(0, "10001", &t2, -1);
    ASSERT_EQ(book.m_arPositions.GetSize(), 1);
    EXPECT_EQ(book.m_arPositions[0].longLots, 1);
    EXPECT_EQ(book.m_arPositions[0].longAvgPrice, 3660);
}

TEST_F(SfitRtnTradeTest, ATradeOfAnUnknownOrderAsksForThePositions) {
    const CThostFtdcTradeField t = CtpTrade();
    book.SfitRtnTrade(0, "10001", &t, -1);
    ASSERT_EQ(book.m_arFills.GetSize(), 1);
    EXPECT_EQ(book.m_arFills[0].orderLotsRemaining, -1);
    EXPECT_EQ(book.m_arFills[0].tradeTime, CTime(2026, 3, 10, 10, 0, 5).GetTime());
    EXPECT_EQ(book.m_arPositions.GetSize(), 0);
    EXPECT_EQ(book.queries, std::vector<std::string>({ "positions" }));
    RingWatch ring(book);
    CThostFtdcTradeField unknown = CtpTrade();
    SetText(unknown.InstrumentID, "zz2505");
    book.SfitRtnTrade(0, "10001", &unknown, -1);
    EXPECT_EQ(ring.Text(), "SfitRtnTrade: 合约zz2505找不到对应的Lirano代码!");
}

// The fill price an order shows is its fills' average, as soon as a fill of it is known, whichever
// of the order's return and its trades came first.
TEST_F(SfitRtnTradeTest, AnOrderShowsItsFillsAveragePriceWhicheverCameFirst) {
    CThostFtdcOrderField filled = CtpOrder('0', 3);
    filled.VolumeTraded = 2;
    filled.VolumeTotal = 0;
    // The trade before its order: the order's return that comes later shows the fill's price.
    const CThostFtdcTradeField t = CtpTrade(2, 3650, 2);
    book.SfitRtnTrade(0, "10001", &t, -1);
    book.SfitRtnOrder(0, "10001", &filled, -1);
    ASSERT_EQ(book.m_arOrders.GetSize(), 1);
    EXPECT_EQ(book.m_arOrders[0].fillPrice, 3650);
    // The same trade again changes nothing.
    book.SfitRtnTrade(0, "10001", &t, -1);
    EXPECT_EQ(book.m_arOrders[0].fillPrice, 3650);

    // An order filled in two trades at two prices: their average.
    CThostFtdcOrderField second = CtpOrder('1', 4);
    SetText(second.OrderRef, "18");
    SetText(second.OrderLocalID, "         18");
    second.VolumeTraded = 1;
    second.VolumeTotal = 1;
    book.SfitRtnOrder(0, "10001", &second, -1);
    CThostFtdcTradeField a = CtpTrade(1, 3650, 5, "   9002"), b = CtpTrade(1, 3660, 6, "   9003");
    for (CThostFtdcTradeField* p : { &a, &b }) {
        SetText(p->OrderRef, "18");
        SetText(p->OrderLocalID, "         18");
    }
    book.SfitRtnTrade(0, "10001", &a, -1);
    EXPECT_EQ(book.m_arOrders[1].fillPrice, 3650);
    book.SfitRtnTrade(0, "10001", &b, -1);
    EXPECT_EQ(book.m_arOrders[1].fillPrice, 3655);
}

using UnlistedOrderTest = CtpBookTest;

// A front answers its order query from tables that can lag its request path: an order sent
// before a drop that the reconnection's query does not list may still be working. It is said
// to be not found yet, its lots stay out of the closable count, and its returns, when they
// come through the old session, apply in full.
TEST_F(UnlistedOrderTest, AnOrderTheQueryDoesNotListTakesItsLaterReturnsInFull) {
    PositionRecord& p = AddPosition("rb2505");
    p.longLots = 3;
    p.longTodayLots = 3;
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        OrderRecord& o = *book.AppendOrder();
        o = MakeOrder("rb2505", ORDER_SELL | ORDER_CLOSE_TODAY, 3650, 2);
        o.status = ORDER_SENT;
        o.orderRef = 17;
        o.frontId = 1;
        o.sessionId = 7;
    }
    const auto closable = [&] {
        int32_t l = 0, s = 0, lt = 0, st = 0;
        book.GetClosablePosition(Account(), Code("rb2505"), l, s, lt, st, nullptr);
        return l;
    };
    ASSERT_EQ(closable(), 1);

    RingWatch ring(book);
    book.MarkUnreceivedOrders(0, "10001", 1, 8);  // the new session's order query had no row of it
    EXPECT_FALSE(IsFinalOrderStatus(book.m_arOrders[0].status)) << book.m_arOrders[0].status;
    EXPECT_EQ(book.m_arOrders[0].status, ORDER_UNCONFIRMED);
    EXPECT_EQ(ring.Text(), "报单未确认: rb2505 3650 卖 2手  平今仓 投机    交易前置未查到此单, 仍可能到达");
    EXPECT_EQ(ring.Kind(), 128);
    EXPECT_EQ(closable(), 1);
    // The next order query of the session names it no more.
    ring.Mark();
    book.MarkUnreceivedOrders(0, "10001", 1, 8);
    EXPECT_FALSE(ring.Added());

    // The front had it after all: its returns come through the old session.
    CThostFtdcOrderField queued = CtpOrder('3', 5);
    queued.Direction = '1';
    queued.CombOffsetFlag[0] = '3';
    book.SfitRtnOrder(0, "10001", &queued, -1);
    EXPECT_EQ(book.m_arOrders[0].status, ORDER_QUEUED);
    EXPECT_EQ(book.m_arOrders[0].orderNo, 17);
    EXPECT_EQ(book.m_arOrders[0].systemNo, 123456);
    CThostFtdcOrderField part = queued;
    part.OrderStatus = '1';
    part.SequenceNo = 6;
    part.VolumeTraded = 1;
    part.VolumeTotal = 1;
    book.SfitRtnOrder(0, "10001", &part, -1);
    EXPECT_EQ(book.m_arOrders[0].status, ORDER_PART_FILLED);
    EXPECT_EQ(book.m_arOrders[0].lotsFilled, 1);
    EXPECT_EQ(book.m_arOrders.GetSize(), 1);
}

// A session whose login answer gave an earlier trading day than the book's (a front of the broker
// not rolled over yet) lists and returns that day's orders, trades and positions: none of them
// goes into the later day's book, and so none into its files. On the book's day they merge.
using EarlierDaySessionTest = CtpBookTest;

TEST_F(EarlierDaySessionTest, ItsRowsStayOutOfTheLaterDaysBookAndFiles) {
    const CTradeFolder folder;
    book.OpenTradingDay(20260311);
    const auto records = [&](const char* suffix, size_t size) { return (int)folder.DayRecords(20260311, suffix, size); };
    const struct {
        int32_t sessionDay;
        int rows;
    } cases[] = { { 20260310, 0 }, { 20260311, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sessionDay);
        Account().tradingDay = c.sessionDay;
        {
            CSingleLock lock(&book.m_mtxOrderBook, TRUE);
            OrderRecord& sent = *book.AppendOrder();
            sent = MakeOrder("rb2505", 0, 3650, 1);
            sent.status = ORDER_SENT;
            sent.orderRef = 30;
            sent.frontId = 1;
            sent.sessionId = 6;  // an earlier login's
        }
        const CThostFtdcOrderField queued = CtpOrder('3', 1);
        book.SfitRtnOrder(0, "10001", &queued, 0);
        const CThostFtdcTradeField trade = CtpTrade(2, 3650, 1);
        book.SfitRtnTrade(0, "10001", &trade, 0);
        CThostFtdcInvestorPositionField position {};
        SetText(position.InstrumentID, "rb2505");
        position.PosiDirection = '2';
        position.HedgeFlag = '1';
        position.Position = 2;
        position.TodayPosition = 2;
        book.MergeCtpPosition(0, "10001", &position, 0);
        book.MarkUnreceivedOrders(0, "10001", 1, 7);
        book.SaveOrderBook();
        EXPECT_EQ(book.m_arOrders.GetSize(), 1 + c.rows);
        EXPECT_EQ(book.m_arOrders[0].status, c.rows ? ORDER_UNCONFIRMED : ORDER_SENT);
        EXPECT_EQ(book.m_arFills.GetSize(), c.rows);
        EXPECT_EQ(book.m_arPositions.GetSize(), c.rows);
        EXPECT_EQ(records("Wt", sizeof(OrderRecord)), 1 + c.rows);
        EXPECT_EQ(records("Cj", sizeof(FillRecord)), c.rows);
        EXPECT_EQ(records("Cc", sizeof(PositionRecord)), c.rows);
        book.ClearOrderBookLists();
        book.m_arPositions.RemoveAll();
    }
}

using InsertFailureTest = CtpBookTest;

TEST_F(InsertFailureTest, RemovesOnlyOrdersNotYetAccepted) {
    {
        CSingleLock lock(&book.m_mtxOrderBook, TRUE);
        for (int ref : { 30, 31, 31 }) {
            OrderRecord& o = *book.AppendOrder();
            o = MakeOrder("rb2505", 0, 3650, 2);
            o.orderRef = ref;
            o.frontId = 1;
            o.sessionId = 7;
        }
        book.m_arOrders[1].orderNo = 44;  // accepted already
    }
    RingWatch ring(book);
    CThostFtdcInputOrderField input {};
    SetText(input.OrderRef, "31");
    CThostFtdcRspInfoField info {};
    info.ErrorID = 22;
    SetText(info.ErrorMsg, "CTP:资金不足");
    book.OnOrderInsertError(&input, &info, 1, 7);
    ASSERT_EQ(book.m_arOrders.GetSize(), 2);
    EXPECT_EQ(book.m_arOrders[1].orderNo, 44);
    EXPECT_EQ(ring.Text(), "报单失败: rb2505 3650 买 2手  开仓 投机    CTP:资金不足");
    EXPECT_EQ(ring.Kind(), 128);
    book.OnOrderInsertError(&input, &info, 1, 7);  // only the accepted one is left
    EXPECT_EQ(book.m_arOrders.GetSize(), 2);
    OrderRecord refused = MakeOrder("rb2505", 0, 3650, 2);
    refused.orderRef = 30;
    refused.frontId = 1;
    refused.sessionId = 7;
    book.OnOrderInsertRefused(refused);
    ASSERT_EQ(book.m_arOrders.GetSize(), 1);
    EXPECT_EQ(book.m_arOrders[0].orderRef, 31);
    EXPECT_EQ(ring.Text(), "报单失败: rb2505 3650 买 2手  开仓 投机 ");
}

}  // namespace

// What the program sends by itself, across a kill and a start on the same trade folder: a
// firing's requests each reach their own order, and a restart settles what the earlier run sent
// from what the front lists, in time for a front that lags, never sending it twice nor losing it.
#include <gtest/gtest.h>

#include <string>

#include "tests/trading/bar/RepricePrompt.h"
#include "tests/trading/bar/RestartWorld.h"

namespace restartworld {
namespace {

using SettlementTest = RestartTest;

// A request the API refuses at once (its link down, flow control) takes its order out of the
// list inside the firing: the next request of the firing still goes out with its own order.
TEST_F(SettlementTest, ARequestRefusedAtOnceInsideAFiringLeavesTheNextItsOwnOrder) {
    auto w = Run(100);
    w->SplitPositionStop(8, 5);
    w->Api().QueueResults({ -1 });
    SetQuote(kRebar, 3440);
    w->bar.CheckConditionalOrders();
    const std::vector<FakeCall> calls = w->Api().Calls("ReqOrderInsert");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].As<CThostFtdcInputOrderField>().VolumeTotalOriginal, 3);
    CSingleLock lock(&w->bar.m_mtxOrderBook, TRUE);
    ASSERT_EQ(w->bar.m_arOrders.GetSize(), 1);
    EXPECT_EQ(w->bar.m_arOrders[0].lots, 3);
    EXPECT_EQ(w->bar.m_arOrders[0].status, ORDER_SENT);
    EXPECT_EQ(w->bar.m_arOrders[0].orderRef, std::atoi(calls[1].As<CThostFtdcInputOrderField>().OrderRef));
    lock.Unlock();
    EXPECT_NE(w->Said().find("报单失败: rb2410"), std::string::npos) << w->Said();
}

// A re-price lets the order's cancel leave and sends its rest at the new price once the cancel is
// answered: the rest and its price are on record before the cancel leaves, so that a kill right
// after it still sends the rest when the restarted client hears of the cancel.
TEST_F(SettlementTest, ARepriceKilledAfterItsCancelLeftSendsTheRestAfterTheRestart) {
    CRepricePrompt prompt;
    ITradeBarDialogs* const pSaved = g_pTradeBarDialogs;
    g_pTradeBarDialogs = &prompt;
    {
        auto w = Run(100);
        w->Place(w->Order(kRebar, 0, 4));
        w->Save();
        {
            CSingleLock lock(&w->bar.m_mtxOrderBook, TRUE);
            w->bar.m_arOrders[0].orderNo = 901;
            w->bar.m_arOrders[0].status = ORDER_QUEUED;
        }
        w->bar.RepriceOrders(0, w->bar.m_arOrders[0], 0);
        ASSERT_EQ(w->Api().Calls("ReqOrderAction").size(), 1u);
    }  // killed: the lists were not saved again
    g_pTradeBarDialogs = pSaved;
    auto again = Run(200);
    again->QueryOrders();
    again->QueryOrders();
    ASSERT_EQ(m_front.orders.size(), 2u) << again->Said();
    EXPECT_EQ(m_front.orders[0].status, '5');
    EXPECT_EQ(m_front.orders[1].lots, 4);
    EXPECT_EQ(m_front.orders[1].price, 3600);
}

}  // namespace
}  // namespace restartworld

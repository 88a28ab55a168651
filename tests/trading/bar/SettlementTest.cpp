// What the program sends by itself, across a kill and a start on the same trade folder: a
// firing's requests each reach their own order, and a restart settles what the earlier run sent
// from what the front lists, in time for a front that lags, never sending it twice nor losing it.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace restartworld

// The bar's clock: its once-a-second steps run on every fifth tick while trading is on; an order
// sent and not confirmed within 10 s is marked 'U' with its error (one an earlier run sent waits
// for its front's query); a failed account is removed once its failure is a second old.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/trading/bar/CtpTestAccount.h"
#include "tests/trading/bar/TradeBarFixture.h"
#include "tests/trading/ctp/FakeTraderApi.h"
#include "trading/book/TradeOptions.h"

namespace {

class TradeBarTimerTest : public TradeBarWindowFixture<> {
protected:
    void SetUp() override {
        TradeBarWindowFixture::SetUp();
        WriteBrokers();
        ASSERT_TRUE(CreateBar());
        Pump();
        g_TradeStatus = 1;
        // The test ticks the clock itself.
        m_bar.KillTimer(TRADE_BAR_TIMER);
    }
    void TearDown() override {
        g_TradeStatus = 0;
        {
            CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
            m_bar.m_arOrders.RemoveAll();
        }
        while (m_bar.m_arAccounts.GetSize()) m_bar.RemoveAccount(0);
        TradeBarWindowFixture::TearDown();
    }
    void AddOrder(int32_t nOrderNo, char status, int32_t nSentAgo) {
        OrderRecord order;
        order.orderNo = nOrderNo;
        order.status = status;
        order.orderTime = (int32_t)platform::Now() - nSentAgo;
        CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
        m_bar.m_arOrders.Add(order);
    }
    void AddFailedAccount(const char* pszId, int32_t nFailedAgo) {
        const int i = m_bar.AddAccount();
        AccountRecord& r = m_bar.m_arAccounts[i];
        std::snprintf(r.accountId, sizeof r.accountId, "%s", pszId);
        r.state = ACCOUNT_STATE_FAILED;
        r.loginTime = (uint32_t)((int32_t)platform::Now() - nFailedAgo);
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) m_bar.OnTimer(TRADE_BAR_TIMER);
    }
    // The book started again on a day in which an earlier run sent an order of account 3 through
    // front 1, session 7, that nothing answered.
    void StartAfterAnEarlierRunSent() {
        std::filesystem::create_directories(m_dir.path() / "LrTrade");
        m_bar.m_nTradingDay = 20261218;
        m_bar.LoadOrderBook();
        AddOrder(0, 'g', 60);
        {
            CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
            OrderRecord& o = m_bar.m_arOrders[0];
            o.accountKey = 3;
            o.frontId = 1;
            o.sessionId = 7;
            o.orderRef = 41;
            m_bar.m_bOrdersDirty = 1;
        }
        m_bar.SaveOrderBook();
        m_bar.LoadOrderBook();
    }
};

TEST_F(TradeBarTimerTest, UnconfirmedOrdersAndFailedAccountsOnTheFifthTick) {
    AddOrder(0, 'g', 11);   // sent 11 s ago, no number: unconfirmed
    AddOrder(0, 'g', 5);    // still within its 10 s
    AddOrder(77, 'g', 30);  // confirmed by its number
    AddOrder(0, 'j', 30);   // held, never sent
    AddFailedAccount("10001", 2);
    AddFailedAccount("10002", 0);  // failed this second: stays for now

    Ticks(4);
    EXPECT_EQ(m_bar.m_arOrders[0].status, 'g');
    EXPECT_EQ(m_bar.m_arAccounts.GetSize(), 2);

    const int32_t shown = m_bar.LatestListStamp(2);
    Ticks(1);
    EXPECT_EQ(m_bar.m_arOrders[0].status, 'U');
    EXPECT_GT(m_bar.LatestListStamp(2), shown);  // the list shows it
    EXPECT_EQ(m_bar.m_arOrders[1].status, 'g');
    EXPECT_EQ(m_bar.m_arOrders[2].status, 'g');
    EXPECT_EQ(m_bar.m_arOrders[3].status, 'j');
    EXPECT_NE(std::string(m_bar.MessageSummary(platform::Now()).c_str()).find("委托超过10秒未确认"), std::string::npos);
    ASSERT_EQ(m_bar.m_arAccounts.GetSize(), 1);
    EXPECT_STREQ(m_bar.m_arAccounts[0].accountId, "10002");

    // Trading off: the clock does nothing.
    g_TradeStatus = 0;
    platform::AdvanceFakeClock(5000);
    Ticks(10);
    EXPECT_EQ(m_bar.m_arOrders[1].status, 'g');
    EXPECT_EQ(m_bar.m_arAccounts.GetSize(), 1);
}

// After a restart an order an earlier run sent carries that run's send time: its front's order
// queries settle it (listed, or never arrived and put back), not the 10 s check.
TEST_F(TradeBarTimerTest, AnOrderOfAnEarlierRunWaitsForItsFrontsQuery) {
    StartAfterAnEarlierRunSent();
    ASSERT_EQ(m_bar.m_arOrders.GetSize(), 1);
    AddOrder(0, 'g', 60);  // and one this run sent
    Ticks(5);
    EXPECT_EQ(m_bar.m_arOrders[0].status, 'g');
    EXPECT_EQ(m_bar.m_arOrders[1].status, 'U');
    const std::string said = m_bar.MessageSummary(platform::Now()).c_str();
    const size_t first = said.find("委托超过10秒未确认");
    EXPECT_TRUE(first != std::string::npos && said.find("委托超过10秒未确认", first + 1) == std::string::npos) << said;
}

// What the restart's first order query did not list of an earlier run is asked for again once the
// front has had time to show it: the clock sends the account's order query then, once.
TEST_F(TradeBarTimerTest, AnUnlistedOrderOfAnEarlierRunIsAskedForAgainAfterTheDelay) {
    StartAfterAnEarlierRunSent();
    CFakeTraderApi api;
    AddCtpTestAccount(m_bar, 3, "10001", api);
    m_bar.MarkUnreceivedOrders(0, "10001", 1, 8);
    Ticks(5);
    EXPECT_TRUE(api.Calls("ReqQryOrder").empty());
    platform::AdvanceFakeClock((DWORD)g_UnlistedRecheckSecs * 1000 + 1000);
    Ticks(10);
    EXPECT_EQ(api.Calls("ReqQryOrder").size(), 1u);
    platform::AdvanceFakeClock(5000);
    Ticks(10);
    EXPECT_EQ(api.Calls("ReqQryOrder").size(), 1u);
    m_bar.m_arAccounts.RemoveAll();
}

}  // namespace

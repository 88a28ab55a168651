// The multi-account panel's OK in the bar: one order per ticked account with lots, under one
// batch number, and an SHFE close split into its close-today part and the rest.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "market/TradeState.h"
#include "platform/core/Clock.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/trading/book/TradeFolderFixture.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"

namespace {

// Records what would be sent.
class CMultiEntryBar : public CTradeBar {
public:
    void SendOrder(OrderRecord& order, AccountRecord& account) override {
        sent.push_back({ account.accountKey, order.lots, order.flags, order.batchNo });
    }
    struct Sent {
        int16_t key;
        int32_t lots;
        BYTE flags;
        int32_t batch;
    };
    std::vector<Sent> sent;
};

class MultiAccountEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetFakeClock(1781056800, 0);
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        platform::SetMessageBoxHook([](const CString&, const CString&, UINT) { return IDOK; });
        for (int16_t key : {11, 12, 13}) {
            AccountRecord& a = bar.m_arAccounts[bar.AddAccount()];
            a.accountKey = key;
            a.brokerFlags = BROKER_FLAG_CTP;
            std::snprintf(a.accountId, sizeof a.accountId, "%d", 10000 + key);
            a.exchangeCodes[0] = '0';
        }
        PanelOrder& p = bar.m_PanelOrder;
        p.nKind = 0x81;
        p.nAction = 1;
        std::memcpy(p.code.key.code, "rb0410", 6);
        p.code.key.market = '0';
        std::snprintf(p.szInstrumentId, sizeof p.szInstrumentId, "%s", "rb2410");
        p.dPrice = 3500;
        g_BatchCounter = 40;
    }
    void TearDown() override {
        platform::SetMessageBoxHook({});
        platform::UseRealClock();
    }
    AccountRecord& Account(int i) { return bar.m_arAccounts[i]; }
    CMultiEntryBar bar;
};

TEST_F(MultiAccountEntryTest, OneOrderPerTickedAccountWithLots) {
    for (int i = 0; i < 3; ++i) Account(i).panelLots = 2;
    Account(1).panelSkip = 1;  // unticked
    bar.PlaceMultiAccountOrders();
    ASSERT_EQ(bar.sent.size(), 2u);
    EXPECT_EQ(bar.sent[0].key, 11);
    EXPECT_EQ(bar.sent[1].key, 13);
    for (const auto& s : bar.sent) {
        EXPECT_EQ(s.lots, 2);
        EXPECT_EQ(s.batch, 41);
    }
    EXPECT_EQ(bar.m_arOrders.GetSize(), 2);
}

TEST_F(MultiAccountEntryTest, AnShfeCloseSplitsIntoTodayAndOlderLots) {
    bar.m_PanelOrder.nOffset = 1;
    bar.m_PanelOrder.nSide = 1;  // a sell closes the long position
    for (int i = 0; i < 3; ++i) Account(i).panelSkip = 1;
    AccountRecord& a = Account(0);
    a.panelSkip = 0;
    a.panelLots = 5;
    a.panelCloseLots[0] = 7;  // 3 older and 4 today's
    a.panelCloseLots[2] = 4;
    bar.PlaceMultiAccountOrders();
    ASSERT_EQ(bar.sent.size(), 2u);
    EXPECT_EQ(bar.sent[0].lots, 2);
    EXPECT_TRUE(bar.sent[0].flags & ORDER_CLOSE_TODAY);
    EXPECT_EQ(bar.sent[0].batch, 41);  // n - 1
    EXPECT_EQ(bar.sent[1].lots, 3);
    EXPECT_TRUE(bar.sent[1].flags & ORDER_CLOSE);
    EXPECT_EQ(bar.sent[1].batch, 42);  // n
    EXPECT_EQ(a.panelCloseLots[0], 2);
    EXPECT_EQ(a.panelCloseLots[2], 2);
}

// An account whose front answers an earlier trading day than the book's gets no order of the
// batch, and the trader is told why; the other accounts' orders go.
TEST_F(MultiAccountEntryTest, AnAccountOfAFrontOnAnEarlierDayGetsNoOrder) {
    CTradeFolder folder;  // the batch is written at once
    for (int i = 0; i < 3; ++i) Account(i).panelLots = 1;
    bar.m_nTradingDay = bar.m_nBookDay = 20260611;
    Account(1).tradingDay = 20260610;
    bar.PlaceMultiAccountOrders();
    ASSERT_EQ(bar.sent.size(), 2u);
    EXPECT_EQ(bar.sent[0].key, 11);
    EXPECT_EQ(bar.sent[1].key, 13);
    EXPECT_EQ(bar.m_arOrders.GetSize(), 2);
    ASSERT_GE(bar.m_nLastMessage, 0);
    const std::string said = bar.m_arMessages[bar.m_nLastMessage].text.c_str();
    EXPECT_NE(said.find("10012的交易前置仍在交易日20260610"), std::string::npos) << said;
}

TEST_F(MultiAccountEntryTest, TheBatchCounterWrapsToOne) {
    g_BatchCounter = -1;
    Account(0).panelLots = 1;
    Account(1).panelSkip = Account(2).panelSkip = 1;
    bar.PlaceMultiAccountOrders();
    ASSERT_EQ(bar.sent.size(), 1u);
    EXPECT_EQ(bar.sent[0].batch, 1);
}

}  // namespace

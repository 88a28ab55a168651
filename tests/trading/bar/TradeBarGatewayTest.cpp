// The bar's own-gateway links against the gateway simulator: an account's link made and greeted,
// a dropped link shown as a cut session and dialled again when its time has come, links let go
// of at close, and a send report that outlived its link.
#include <gtest/gtest.h>

#include <string>

#include "tests/trading/bar/TradeBarFixture.h"
#include "tools/gateway/GatewaySim.h"
#include "trading/gateway/GatewayLink.h"

namespace {

class TradeBarGatewayTest : public TradeBarWindowFixture<> {
protected:
    void SetUp() override {
        TradeBarWindowFixture::SetUp();
        WriteBrokers();
        ASSERT_TRUE(m_sim.Start());
        const std::string line = "0 127.0.0.1 " + std::to_string(m_sim.Port()) + " hello1 hello2";
        WritePrivateProfileString("TradeServers", "模拟网关", line.c_str(), g_TradeIniPath);
        ASSERT_TRUE(CreateBar());
        Pump();
    }
    void TearDown() override {
        while (m_bar.m_arAccounts.GetSize()) m_bar.RemoveAccount(0);
        Pump();
        m_sim.Stop();
        TradeBarWindowFixture::TearDown();
    }
    // An own-gateway account with its link made by the bar.
    int AddGatewayAccount(WORD nKey) {
        const int i = m_bar.AddAccount();
        AccountRecord& r = m_bar.m_arAccounts[i];
        std::snprintf(r.accountId, sizeof r.accountId, "%s", "66001");
        r.accountKey = (int16_t)nKey;
        r.serverIndex = 0;
        m_bar.CreateGatewaySession(&r);
        return i;
    }
    bool Wait(const std::function<bool()>& done) { return platform::PumpUntil(done, 5000); }
    bool Beeped(int nMs) {
        for (const auto& p : m_frame.posted)
            if (p.message == WM_PLAY_BEEP && p.wParam == 330 && p.lParam == nMs) return true;
        return false;
    }

    CGatewaySimServer m_sim { GatewaySimConfig { 0, false } };
};

TEST_F(TradeBarGatewayTest, AnAccountsLinkGreetsTheGatewayAndADropIsShownAndRedialled) {
    const int i = AddGatewayAccount(21);
    CGatewayLink* pLink = m_bar.m_arAccounts[i].pGatewayLink.get();
    ASSERT_NE(pLink, nullptr);
    EXPECT_EQ(pLink->m_nAccountKey, 21);
    EXPECT_EQ(pLink->m_hTradeBar, m_bar.GetSafeHwnd());
    ASSERT_TRUE(Wait([&] { return m_sim.Count(GatewaySimLogEntry::kHello) == 1; }));
    GatewayHello hello;
    ASSERT_TRUE(ParseGatewayHello(m_sim.Of(GatewaySimLogEntry::kHello)[0], hello));
    EXPECT_EQ(hello.strText1, "hello1");
    EXPECT_EQ(hello.strText2, "hello2");
    ASSERT_TRUE(Wait([&] { return pLink->m_nState == CGatewayLink::kConnected; }));

    // The gateway drops the link: the bar shows a cut session and beeps; the account keeps it.
    m_sim.DropLinks();
    ASSERT_TRUE(Wait([&] { return LineText().find("交易断线, 正在重连.....") != std::string::npos; }));
    EXPECT_TRUE(Beeped(200));
    EXPECT_EQ(m_bar.m_arAccounts[i].pGatewayLink.get(), pLink);

    // Within a minute of the last attempt nothing happens; after it the link is dialled again.
    EXPECT_TRUE(m_bar.CheckAccountLink(i));
    platform::AdvanceFakeClock(61 * 1000);
    EXPECT_TRUE(m_bar.CheckAccountLink(i));
    ASSERT_TRUE(Wait([&] { return m_sim.Count(GatewaySimLogEntry::kHello) == 2; }));
}

TEST_F(TradeBarGatewayTest, ClosingLetsEveryLinkGoAndTheirReportsDeleteThem) {
    EXPECT_FALSE(m_bar.CloseGatewayLinks());
    AddGatewayAccount(21);
    AddGatewayAccount(22);
    ASSERT_TRUE(Wait([&] { return m_sim.Count(GatewaySimLogEntry::kHello) == 2; }));
    m_frame.posted.clear();
    EXPECT_TRUE(m_bar.CloseGatewayLinks());
    EXPECT_EQ(m_bar.m_arAccounts[0].pGatewayLink, nullptr);
    EXPECT_EQ(m_bar.m_arAccounts[1].pGatewayLink, nullptr);
    ASSERT_TRUE(Wait([&] { return m_bar.m_GatewayBin.IsEmpty(); }));
    // A link let go of is no cut session.
    Pump();
    EXPECT_EQ(LineText().find("交易断线"), std::string::npos);
    EXPECT_FALSE(m_bar.CloseGatewayLinks());
}

TEST_F(TradeBarGatewayTest, AReportOfALinkNoAccountOwnsIsLeftAlone) {
    const int i = AddGatewayAccount(21);
    ASSERT_TRUE(Wait([&] { return m_sim.Count(GatewaySimLogEntry::kHello) == 1; }));
    CGatewayLink stranger;
    const WPARAM word = MakeAccountWord((WORD)i, 21);
    m_bar.SendMessage(WM_GATEWAY_SEND, word, (LPARAM)&stranger);
    m_bar.SendMessage(WM_GATEWAY_CLOSED, word, (LPARAM)&stranger);
    m_bar.SendMessage(WM_GATEWAY_STATUS, word, (LPARAM)&stranger);
    Pump();
    EXPECT_EQ(LineText().find("交易断线"), std::string::npos);
    ASSERT_NE(m_bar.m_arAccounts[i].pGatewayLink, nullptr);
    EXPECT_EQ(stranger.m_nPostedSends, 0);
}

}  // namespace

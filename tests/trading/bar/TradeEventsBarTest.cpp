// The bar's answers to WM_TRADE_EVENT: statements confirmed or refused, notices by their kind,
// a group login that started nobody, a cut session, and every code posted from another thread
// with its heap block taken back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/RichTextViewer.h"
#include "pages/InfoViewDlg.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/framework/TextViewers.h"
#include "tests/trading/bar/TradeBarFixture.h"
#include "tests/trading/ctp/FakeTraderApi.h"
#include "tests/trading/ctp/RecordingCtpBar.h"
#include "trading/ctp/CtpSession.h"

namespace {

// A bar whose group login and login-wait window answer as the test says.
class CScriptedBar : public CTradeBar {
public:
    void GroupLoginResult(int& nAccepted, CString& strAccountId) const override {
        nAccepted = m_nGroupAccepted;
        strAccountId = m_strGroupAccount;
    }
    int m_nGroupAccepted { 0 };
    CString m_strGroupAccount;
};

template <class Bar = CTradeBar>
class EventFixture : public TradeBarWindowFixture<Bar> {
protected:
    using Base = TradeBarWindowFixture<Bar>;
    void SetUp() override {
        Base::SetUp();
        this->WriteBrokers();
        ASSERT_TRUE(this->CreateBar());
        // The events alone are under test: the bar's clock would remove a failed account.
        this->m_bar.KillTimer(TRADE_BAR_TIMER);
        // The trade login the bar opens is cancelled, which tells the frame to leave trading.
        platform::PumpUntil([&] { return !this->m_frame.commands.empty(); }, 2000);
        this->m_frame.commands.clear();
    }
    void TearDown() override {
        for (CRichTextViewer* pViewer : Viewers(false)) pViewer->DestroyWindow();
        platform::ProcessPendingEvents();
        while (this->m_bar.m_arAccounts.GetSize()) this->m_bar.RemoveAccount(0);
        platform::SetModalDialogHook(nullptr);
        platform::SetMessageBoxHook({});
        g_TradeStatus = 0;
        g_TradeOnline = 0;
        Base::TearDown();
    }
    // A CTP account whose session's requests the fake API writes down.
    int AddCtpAccount(BYTE nBroker, const char* pszId, WORD nKey, int16_t nGroup = 0) {
        const int i = this->m_bar.AddAccount();
        AccountRecord& r = this->m_bar.m_arAccounts[i];
        r.brokerIndex = nBroker;
        r.brokerFlags = BROKER_FLAG_CTP;
        std::snprintf(r.accountId, sizeof r.accountId, "%s", pszId);
        r.accountKey = (int16_t)nKey;
        r.groupNumber = nGroup;
        CtpSessionAccount a;
        a.brokerIndex = nBroker;
        a.accountKey = nKey;
        a.group = nGroup;
        std::snprintf(a.accountId, sizeof a.accountId, "%s", pszId);
        r.pCtpSession.reset(new CCtpSession());
        r.pCtpSession->m_pSpi = std::make_unique<CCtpTraderSpi>("", &m_api, "9999", a, &m_ctpBar);
        r.pCtpSession->m_pSpi->m_nTradingDay = 20240612;
        return i;
    }
    CCtpTraderSpi* Spi(int i) { return this->m_bar.m_arAccounts[i].pCtpSession->m_pSpi.get(); }
    void Post(WPARAM nCode, LPARAM lParam) { this->m_bar.PostMessage(WM_TRADE_EVENT, nCode, lParam); }
    static std::vector<CRichTextViewer*> Viewers(bool bVisibleOnly = true) { return OpenTextViewers(bVisibleOnly); }
    // The shown viewer with the title, or null.
    static CRichTextViewer* Viewer(const char* pszTitle) {
        for (CRichTextViewer* p : Viewers()) {
            CString title;
            p->GetWindowText(title);
            if (title == pszTitle) return p;
        }
        return nullptr;
    }
    std::string AccountDate(const char* pszKey) {
        char text[32] = {};
        GetPrivateProfileString("AccountDate", pszKey, "", text, sizeof text, g_TradeIniPath);
        return text;
    }

    CFakeTraderApi m_api;
    CRecordingCtpBar m_ctpBar;
};

using TradeEventTest = EventFixture<>;

// ---- Settlement statements ---------------------------------------------------------------------

struct SettlementCase {
    const char* name;
    int16_t group;
    int answer;          // what the user chooses in the viewer; 0: no viewer expected
    bool confirmed;
};
class SettlementTest : public EventFixture<>, public ::testing::WithParamInterface<SettlementCase> {
protected:
};

TEST_P(SettlementTest, OnlyAConfirmedStatementIsRecordedAndConfirmed) {
    const SettlementCase& c = GetParam();
    const int i = AddCtpAccount(1, "10001", 7, c.group);
    std::string shownTitle, shownText;
    BYTE bShownFlag = 0;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        auto* pViewer = dynamic_cast<CRichTextViewer*>(pDialog);
        if (pViewer) {
            CString title;
            pViewer->GetWindowText(title);
            shownTitle = title.str();
            shownText = pViewer->m_strText.str();
            bShownFlag = m_bar.m_arAccounts[i].settlementShown;
        }
        pDialog->SendMessage(WM_COMMAND, c.answer ? c.answer : IDOK);
    });
    Post(TRADE_EVENT_SETTLEMENT, (LPARAM)MakeSettlementBlock(1, "10001", "结算单 2024-06-11"));
    Pump(300);
    if (c.answer) {
        EXPECT_EQ(shownTitle, "结算单确认");
        EXPECT_EQ(shownText, "结算单 2024-06-11");
        EXPECT_EQ(bShownFlag, 1);
    } else {
        EXPECT_EQ(shownTitle, "");  // a group account confirms without asking
    }
    EXPECT_EQ(m_bar.m_arAccounts[i].settlementShown, 0);
    EXPECT_EQ(AccountDate("Js10001_1"), c.confirmed ? "20240612" : "");
    EXPECT_EQ(m_api.Calls("ReqSettlementInfoConfirm").size(), c.confirmed ? 1u : 0u);
    EXPECT_EQ(m_bar.m_arAccounts[i].state, c.confirmed ? 0 : ACCOUNT_STATE_FAILED);
    EXPECT_EQ(g_TradeStatus, c.confirmed ? 0 : 16);
}
INSTANTIATE_TEST_SUITE_P(Answers, SettlementTest, ::testing::Values(
    SettlementCase{"confirmed", 0, IDOK, true},
    SettlementCase{"refused", 0, IDCANCEL, false},
    SettlementCase{"group", 3, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// One statement box per account: a statement that comes again while its box is open (a
// reconnect asked for it again) goes into that box, and the confirmation goes once; one that
// comes after the confirmation left (asked for before it went) asks nothing more.
TEST_F(TradeEventTest, AStatementAgainWhileItsBoxIsOpenGoesIntoItAndIsConfirmedOnce) {
    AddCtpAccount(1, "10001", 7);
    int boxes = 0;
    std::string shownText;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        if (++boxes == 1) {
            Post(TRADE_EVENT_SETTLEMENT, (LPARAM)MakeSettlementBlock(1, "10001", "结算单 重连后"));
            Pump(100);
        }
        if (auto* pViewer = dynamic_cast<CRichTextViewer*>(pDialog)) shownText = pViewer->m_strText.str();
        pDialog->SendMessage(WM_COMMAND, IDOK);
    });
    Post(TRADE_EVENT_SETTLEMENT, (LPARAM)MakeSettlementBlock(1, "10001", "结算单"));
    Pump(300);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(shownText, "结算单 重连后");
    EXPECT_EQ(m_api.Calls("ReqSettlementInfoConfirm").size(), 1u);
    EXPECT_EQ(AccountDate("Js10001_1"), "20240612");
    Post(TRADE_EVENT_SETTLEMENT, (LPARAM)MakeSettlementBlock(1, "10001", "结算单 确认前所问"));
    Pump(300);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(m_api.Calls("ReqSettlementInfoConfirm").size(), 1u);
}

TEST_F(TradeEventTest, AStatementAskedForIsShownNotConfirmedAndABlockWithoutItsAccountIsFreed) {
    const int i = AddCtpAccount(1, "10001", 7);
    std::strcpy(Spi(i)->m_szSettlementDay, "M");
    bool bModal = false;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        bModal = true;
        pDialog->SendMessage(WM_COMMAND, IDOK);
    });
    Post(TRADE_EVENT_SETTLEMENT, (LPARAM)MakeSettlementBlock(1, "10001", "旧结算单"));
    Post(TRADE_EVENT_SETTLEMENT, (LPARAM)MakeSettlementBlock(2, "10001", "another broker's"));
    Pump(300);
    EXPECT_FALSE(bModal);
    ASSERT_NE(Viewer("查询结算单"), nullptr);
    EXPECT_EQ(Viewer("查询结算单")->m_strText, "旧结算单");
    EXPECT_TRUE(m_api.Calls("ReqSettlementInfoConfirm").empty());
    EXPECT_EQ(AccountDate("Js10001_1"), "");
}

// ---- Notices ---------------------------------------------------------------------------------

TEST_F(TradeEventTest, APlainNoticeGoesToATextWindowAndAnHtmlOneToTheViewerWithoutItsScript) {
    // The information viewer writes into its template page.
    for (int n = 1; n <= 3; ++n)
        TempDir::Write(m_dir / ("tarvik" + std::to_string(n) + ".htm"), "<html><head></head><body></body></html>");
    g_AppDir = (m_dir.path().string() + "/").c_str();
    CInfoViewDlg view;
    ASSERT_TRUE(view.Create(&m_frame));
    ASSERT_TRUE(platform::PumpUntil([&] { return view.m_bDocument == TRUE; }, 3000));
    g_pInfoView = &view;

    Post(TRADE_EVENT_NOTICE, (LPARAM)MakeEventText("明日休市"));
    Pump(200);
    ASSERT_NE(Viewer("通知"), nullptr);
    EXPECT_EQ(Viewer("通知")->m_strText, "明日休市");
    EXPECT_FALSE(view.IsWindowVisible());

    Post(TRADE_EVENT_NOTICE, (LPARAM)MakeEventText("第一行<br>第二行&nbsp;<script>alert(1)</script><img src=x onerror=y>"));
    Pump(200);
    EXPECT_TRUE(view.IsWindowVisible());
    CString caption;
    view.GetWindowText(caption);
    EXPECT_EQ(caption, "通知");
    const std::string html = view.m_Browser.GetDocumentHtml().str();
    EXPECT_NE(html.find("第二行"), std::string::npos);
    EXPECT_EQ(html.find("alert"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    g_pInfoView = nullptr;
    view.DestroyWindow();
}

// Nothing a notification brings opens over a box: the exchange's and the broker's notices and a
// statement to confirm wait for the order's confirmation and come after it, in the order they
// came, one at a time: each once the one before is closed.
TEST_F(TradeEventTest, NoticesAndAStatementWaitForTheBoxOpenWhenTheyCame) {
    AddCtpAccount(1, "10001", 7);
    std::vector<std::string> shown;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        CString title;
        pDialog->GetWindowText(title);
        const auto viewers = Viewers();
        const auto others = std::count_if(viewers.begin(), viewers.end(), [&](CRichTextViewer* p) { return p != pDialog; });
        shown.push_back(title.str() + " over " + std::to_string(others) + " viewers");
        pDialog->SendMessage(WM_COMMAND, IDOK);
    });
    size_t nUnderTheBox = 1;
    platform::SetMessageBoxHook([&](const CString&, const CString&, UINT) {
        Post(TRADE_EVENT_TRADING_NOTICE, (LPARAM)MakeEventText("09:30:00 交易所公告"));
        Post(TRADE_EVENT_NOTICE, (LPARAM)MakeEventText("明日休市"));
        Post(TRADE_EVENT_SETTLEMENT, (LPARAM)MakeSettlementBlock(1, "10001", "结算单"));
        Pump(200);
        nUnderTheBox = Viewers().size() + shown.size();
        return IDOK;
    });
    EXPECT_EQ(::MessageBox(m_bar.m_hWnd, "合约: rb2510", "Lirano下单确认", MB_OKCANCEL), IDOK);
    EXPECT_EQ(nUnderTheBox, 0u);
    for (const char* title : {"交易通知", "通知"}) {
        ASSERT_TRUE(platform::PumpUntil([&] { return Viewer(title) != nullptr; }, 3000)) << title;
        Pump(200);
        EXPECT_EQ(Viewers().size(), 1u) << title << " came with another";
        EXPECT_TRUE(shown.empty());
        Viewer(title)->DestroyWindow();
    }
    EXPECT_TRUE(platform::PumpUntil([&] { return !shown.empty(); }, 3000));
    EXPECT_EQ(shown, std::vector<std::string> {"结算单确认 over 0 viewers"});
    EXPECT_EQ(m_api.Calls("ReqSettlementInfoConfirm").size(), 1u);
}

// ---- Group login and disconnection --------------------------------------------------------------

using GroupLoginTest = EventFixture<CScriptedBar>;

TEST_F(GroupLoginTest, ALoginThatStartedNobodyRemovesItsOwnPlaceholderOnly) {
    std::vector<std::string> boxes;
    platform::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
        boxes.push_back(text.str());
        return IDOK;
    });
    // An account of an earlier login, then the group's placeholder, then a record of another
    // login appended after it.
    AddCtpAccount(1, "20001", 5);
    const int placeholder = m_bar.AddAccount();
    std::strcpy(m_bar.m_arAccounts[placeholder].accountId, "30001");
    AddCtpAccount(1, "40001", 6);
    m_bar.m_strGroupAccount = "30001";
    Post(TRADE_EVENT_GROUP_LOGIN_DONE, 0);
    Pump(200);
    EXPECT_EQ(boxes, std::vector<std::string> {"组登录失败!"});
    ASSERT_EQ(m_bar.m_arAccounts.GetSize(), 2);
    EXPECT_STREQ(m_bar.m_arAccounts[0].accountId, "20001");
    EXPECT_STREQ(m_bar.m_arAccounts[1].accountId, "40001");
    EXPECT_TRUE(m_frame.commands.empty());

    // With nobody left the bar is hidden.
    while (m_bar.m_arAccounts.GetSize()) m_bar.RemoveAccount(0);
    m_bar.AddAccount();
    std::strcpy(m_bar.m_arAccounts[0].accountId, "30001");
    Post(TRADE_EVENT_GROUP_LOGIN_DONE, 0);
    Pump(200);
    EXPECT_EQ(m_bar.m_arAccounts.GetSize(), 0);
    ASSERT_EQ(m_frame.commands.size(), 1u);
    EXPECT_EQ(m_frame.commands[0].wParam, 120u);
    EXPECT_EQ(m_frame.commands[0].lParam, 0);
}

// A group login that started nobody says so once the box open when it ended has closed.
TEST_F(GroupLoginTest, AFailedGroupLoginWaitsForTheBoxOpenWhenItEnded) {
    std::vector<std::string> steps;
    platform::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
        steps.push_back(text.str());
        if (text == "合约: rb2510") {
            Post(TRADE_EVENT_GROUP_LOGIN_DONE, 0);
            Pump(200);
            steps.push_back("answered");
        }
        return IDOK;
    });
    std::strcpy(m_bar.m_arAccounts[m_bar.AddAccount()].accountId, "30001");
    m_bar.m_strGroupAccount = "30001";
    EXPECT_EQ(::MessageBox(m_bar.m_hWnd, "合约: rb2510", "Lirano下单确认", MB_OKCANCEL), IDOK);
    EXPECT_TRUE(platform::PumpUntil([&] { return steps.size() >= 3; }, 3000));
    EXPECT_EQ(steps, (std::vector<std::string> {"合约: rb2510", "answered", "组登录失败!"}));
}

TEST_F(TradeEventTest, ACutSessionIsReportedAndTakesTradingOfflineWhenNoAccountIsLeftLoggedIn) {
    const int a = AddCtpAccount(1, "10001", 7);
    const int b = AddCtpAccount(1, "10002", 8);
    m_bar.m_arAccounts[a].loginFlags = ACCOUNT_LOGIN_OK;
    m_bar.m_arAccounts[b].loginFlags = ACCOUNT_LOGIN_OK;
    g_TradeOnline = 1;
    Post(TRADE_EVENT_DISCONNECTED, 7);
    Pump(200);
    EXPECT_NE(LineText().find("交易断线, 正在重连....."), std::string::npos);
    EXPECT_EQ(m_bar.m_arAccounts[a].loginFlags, ACCOUNT_LOGIN_RECONNECTING);
    EXPECT_EQ(g_TradeOnline, 1);
    Post(TRADE_EVENT_DISCONNECTED, 8);
    Pump(200);
    EXPECT_EQ(g_TradeOnline, 0);
}

// ---- Every code from another thread ------------------------------------------------------------

TEST_F(TradeEventTest, EveryCodeFromAnotherThreadIsHandledAndItsBlockTakenBack) {
    const int i = AddCtpAccount(1, "10001", 7);
    CCtpTraderSpi* pSpi = Spi(i);
    CWnd bankDialog;  // the transfer window is open with a bank chosen
    m_bar.m_pBankDialog = &bankDialog;
    m_bar.m_nBankIndex = 0;
    m_bar.m_nBankCount = 1;
    m_bar.m_nBankAccountKey[0] = 0xFFFF;
    m_bar.m_nBankAccountKey[1] = 7;
    m_ctpBar.transferActive = true;
    m_ctpBar.transfer.nRegistration = 0;
    pSpi->m_arBankRegistrations.push_back(BankRegistrationRecord {});
    std::vector<std::string> modal;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        CString title;
        pDialog->GetWindowText(title);
        modal.push_back(title.str());
        pDialog->SendMessage(WM_COMMAND, IDOK);
    });
    platform::SetMessageBoxHook([](const CString&, const CString&, UINT) { return IDOK; });
    m_bar.SelectTab(3);
    Pump();
    m_bar.m_nLatestSeq[3] = ++m_bar.m_nListSeq;
    const int nSeq = m_bar.m_nListSeq;

    std::thread poster([&] {
        const HWND h = m_bar.GetSafeHwnd();
        const auto post = [h](WPARAM code, LPARAM l) { ::PostMessage(h, WM_TRADE_EVENT, code, l); };
        post(3, nSeq);
        post(1, nSeq);  // not shown
        post(TRADE_EVENT_BANK_REQUEST, 1430);
        post(TRADE_EVENT_BANK_BALANCE, (LPARAM)MakeEventText("余额 1000.00"));
        post(TRADE_EVENT_BANK_SERIALS, (LPARAM)MakeEventText("明细"));
        post(TRADE_EVENT_BANK_TO_FUTURES, (LPARAM)MakeEventText("入金成功"));
        post(TRADE_EVENT_FUTURES_TO_BANK, (LPARAM)MakeEventText("出金成功"));
        post(TRADE_EVENT_SETTLEMENT, (LPARAM)MakeSettlementBlock(1, "10001", "结算单"));
        post(TRADE_EVENT_LOGIN_CANCELLED, 0);
        post(TRADE_EVENT_LOGIN_COMPLETED, (LPARAM)pSpi);
        post(TRADE_EVENT_POSITIONS_DONE, (LPARAM)pSpi);
        post(TRADE_EVENT_MARGINS_CHANGED, (LPARAM)pSpi);
        post(TRADE_EVENT_PASSWORD_CHANGED, (LPARAM)pSpi);
        post(TRADE_EVENT_NOTICE, (LPARAM)MakeEventText("通知正文"));
        post(TRADE_EVENT_GATEWAY_SETTLEMENT, (LPARAM)MakeSettlementBlock(9, "none", "x"));
        post(TRADE_EVENT_RELAYOUT, 0);
        post(TRADE_EVENT_REPAINT_GRIP, 0);
        post(TRADE_EVENT_TRADING_NOTICE, (LPARAM)MakeEventText("交易所通知"));
        post(TRADE_EVENT_FUND_PASSWORD_CHANGED, (LPARAM)pSpi);
        post(TRADE_EVENT_SELF_CLOSE_LIST, (LPARAM)pSpi);
        post(TRADE_EVENT_SELF_CLOSE_CANCEL, 0);
        post(TRADE_EVENT_DISCONNECTED, 7);
        post(TRADE_EVENT_LOGIN_FAILED, 7);
        post(TRADE_EVENT_GROUP_LOGIN_DONE, 0);
    });
    poster.join();
    Pump(1000);

    EXPECT_EQ(m_bar.m_nShownSeq[3], nSeq);  // refreshed
    EXPECT_EQ(m_bar.m_nShownSeq[1], 0);
    EXPECT_EQ(m_api.Calls("ReqQueryBankAccountMoneyByFuture").size(), 1u);
    // Three text windows at most: the newest texts. The notices waited for the statement's box and
    // come one at a time.
    for (const char* title : {"期货=>银行转帐", "通知"}) EXPECT_NE(Viewer(title), nullptr) << title;
    EXPECT_EQ(Viewer("交易通知"), nullptr);
    if (CRichTextViewer* pNotice = Viewer("通知")) pNotice->DestroyWindow();
    EXPECT_TRUE(platform::PumpUntil([&] { return Viewer("交易通知") != nullptr; }, 3000));
    // The later events ran while the statement was on screen; the failed login took the session,
    // so nothing was confirmed for it.
    EXPECT_EQ(modal, std::vector<std::string> {"结算单确认"});
    EXPECT_STREQ(m_bar.m_szSelfCloseAccount, "10001");
    EXPECT_NE(std::string(m_bar.MessageSummary(platform::Now()).c_str()).find("交易断线, 正在重连....."), std::string::npos);
    // The login completed, then the session was cut and the login failed; the group login's
    // end leaves the account with its session.
    ASSERT_EQ(m_bar.m_arAccounts.GetSize(), 1);
    EXPECT_EQ(m_bar.m_arAccounts[0].loginFlags, ACCOUNT_LOGIN_FAILED);
    EXPECT_EQ(m_bar.m_arAccounts[0].state, ACCOUNT_STATE_FAILED);
    m_bar.m_pBankDialog = nullptr;
}

// Events that reach the bar as its window goes, or after: their blocks are freed, not lost
// (LeakSanitizer holds the test to it).
TEST_F(TradeEventTest, BlocksOfEventsTheGoneBarNeverHandledAreFreed) {
    Post(TRADE_EVENT_NOTICE, (LPARAM)MakeEventText("排队中的通知"));
    Post(TRADE_EVENT_SETTLEMENT, (LPARAM)MakeSettlementBlock(1, "10001", "排队中的结算单"));
    auto member = std::make_unique<GroupMemberBlock>();
    std::strcpy(member->line.accountId, "10002");
    Post(TRADE_EVENT_GROUP_MEMBER, (LPARAM)member.release());
    m_bar.DestroyWindow();
    EXPECT_TRUE(OpenTextViewers(true).empty());  // dropped, not handled
    m_bar.PostToBar(WM_TRADE_EVENT, TRADE_EVENT_TRADING_NOTICE, (LPARAM)MakeEventText("窗口已关"));
    m_bar.PostToBar(WM_TRADE_EVENT, TRADE_EVENT_GROUP_MEMBER, (LPARAM) new GroupMemberBlock());
    EXPECT_EQ(m_bar.AccountCount(), 0);
}

}  // namespace

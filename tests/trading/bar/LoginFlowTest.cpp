// The login flow on the bar's window: the login dialog's answer becomes an account with its
// session and a wait window; login done loads the day's book and margins, login failed answers
// with its result bits; and an account logs into the simulated broker front from the dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/controls/ComboBox.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/SimInput.h"
#include "resources/Resources.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/HangWatch.h"
#include "tests/trading/SinkHost.h"
#include "tools/broker/BrokerServer.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeLoginIni.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/ctp/CtpSession.h"
#include "trading/dialogs/LoginWaitDlg.h"
#include "trading/dialogs/FunctionPanel.h"
#include "trading/gateway/AccountGroupFile.h"
#include "trading/gateway/MachineKey.h"

namespace {

// The frame as the bar sees it: what is posted to it is written down and its blocks freed.
class CFrameSink : public CWnd {
public:
    struct Posted { UINT message; WPARAM wParam; LPARAM lParam; std::string text; };
    std::vector<Posted> posted;
    bool Has(UINT message, WPARAM wParam, LPARAM lParam) const {
        for (const Posted& p : posted)
            if (p.message == message && p.wParam == wParam && p.lParam == lParam) return true;
        return false;
    }
    std::string Notice(WPARAM code) const {
        for (const Posted& p : posted)
            if (p.message == WM_FRAME_NOTICE && p.wParam == code) return p.text;
        return {};
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_FRAME_NOTICE && message != WM_PLAY_BEEP && message != WM_FRAME_COMMAND)
            return CWnd::WindowProc(message, wParam, lParam);
        Posted p { message, wParam, lParam, {} };
        if (message == WM_FRAME_NOTICE && wParam == FRAME_NOTICE_TEXT) {
            p.text = (const char*)lParam + NOTICE_TEXT_OFFSET;
            FreeTradeNotice((BYTE*)lParam);
        } else if (message == WM_FRAME_NOTICE && wParam == FRAME_NOTICE_ERROR_BOX) {
            p.text = std::string((const char*)lParam + NOTICE_CAPTION_OFFSET) + "|" + ((const char*)lParam + NOTICE_BOX_TEXT_OFFSET);
            FreeTradeNotice((BYTE*)lParam);
        } else if (message == WM_FRAME_NOTICE && wParam == FRAME_NOTICE_MARGIN_CENTRE) {
            delete[] (char*)lParam;
        }
        posted.push_back(p);
        return 0;
    }
};

// The bar with the trade events the login needs: the statement confirmed, login done on the
// session's completion, login failed on its refusal; texts other events carry are freed.
class CLoginBar : public CTradeBar {
public:
    int m_nStatements { 0 };
    std::vector<BYTE> m_arFailResults;
    std::vector<WPARAM> m_arKeys;
    std::vector<UINT> m_arCommands;
    int m_nCancels { 0 };

protected:
    LRESULT OnKey(WPARAM wParam, LPARAM) {
        m_arKeys.push_back(wParam);
        return 0;
    }
    BOOL OnLeave(UINT nId) {
        m_arCommands.push_back(nId);
        return TRUE;
    }
    LRESULT OnEvent(WPARAM wParam, LPARAM lParam) {
        switch (wParam) {
        case TRADE_EVENT_SETTLEMENT: {
            EventBlock block((char*)lParam);
            ++m_nStatements;
            CSingleLock lock(&m_mtxAccounts, TRUE);
            const int i = FindAccountById(SettlementBroker(block.get()), SettlementAccountId(block.get()));
            if (i >= 0 && m_arAccounts[i].pCtpSession) m_arAccounts[i].pCtpSession->m_pSpi->ConfirmSettlement();
            return 0;
        }
        case TRADE_EVENT_LOGIN_COMPLETED:
            for (AccountRecord& r : m_arAccounts)
                if (r.pCtpSession && (LPARAM)r.pCtpSession->m_pSpi.get() == lParam) {
                    OnAccountLoginDone(&r);
                    break;
                }
            return 0;
        case TRADE_EVENT_LOGIN_FAILED: {
            WORD hint = 0;
            const int i = FindAccount(hint, (WORD)lParam);
            if (i >= 0) m_arFailResults.push_back(OnAccountLoginFailed(&m_arAccounts[i], 0));
            return 0;
        }
        case TRADE_EVENT_LOGIN_CANCELLED: ++m_nCancels; return 0;
        case TRADE_EVENT_NOTICE:
        case TRADE_EVENT_TRADING_NOTICE:
        case TRADE_EVENT_BANK_BALANCE:
        case TRADE_EVENT_BANK_SERIALS:
        case TRADE_EVENT_BANK_TO_FUTURES:
        case TRADE_EVENT_FUTURES_TO_BANK: delete[] (char*)lParam; return 0;
        default: return OnTradeEvent(wParam, lParam);
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLoginBar, CTradeBar)
    ON_MESSAGE(WM_TRADE_EVENT, &CLoginBar::OnEvent)
    ON_MESSAGE(WM_TRADE_KEY, &CLoginBar::OnKey)
    ON_COMMAND_EX(35369, &CLoginBar::OnLeave)
END_MESSAGE_MAP()

class LoginFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
        platform::SetFakeClock(CTime(2026, 3, 10, 10, 0, 0).GetTime(), 0);
        g_CurTimeT = platform::Now();
        g_TradeIniPath = (m_dir / "LrTrade.ini").c_str();
        g_Trade2Dir = (m_dir.path().string() + "/LrTrade2/").c_str();
        g_TradeDir = (m_dir.path().string() + "/LrTrade/").c_str();
        g_TradeErrLogPath = (m_dir / "TradeErrlog.txt").c_str();
        g_LogPath = (m_dir / "log.txt").c_str();
        std::snprintf(g_CtpAuthStrings.productInfo, sizeof g_CtpAuthStrings.productInfo, "LiranoV38");
        std::snprintf(g_CtpAuthStrings.appId, sizeof g_CtpAuthStrings.appId, "client_lirano38");
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 900, 600, nullptr, nullptr));
        m_host = std::make_unique<SinkHost>(m_frame.GetSafeHwnd());
        m_frame.ShowWindow(SW_SHOWNA);
        platform::SetModalDialogHook([this](CWnd* pDialog) {
            if (m_answer) m_answer(pDialog);
            else pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
    }
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        if (m_bar.GetSafeHwnd()) {
            m_bar.DestroyLoginWait();
            m_bar.DestroyWindow();
        }
        for (AccountRecord& r : m_bar.m_arAccounts)
            if (r.pCtpSession) r.pCtpSession->m_pSpi->m_bClosing = 1;
        m_bar.m_arAccounts.RemoveAll();
        m_front.reset();
        m_host.reset();
        m_frame.DestroyWindow();
        platform::UseRealClock();
        LoadTradeLoginIni("");
        g_TradeTab = -1;
        g_TradeBarReady = 0;
        g_TradeStatus = g_TradeOnline = g_TradeLoggedIn = g_ClickTradeMode = 0;
        g_CurTimeT = 0;
    }
    void WriteIni(int nPort, const std::string& authField) {
        std::string ini = "[TradeBroke]\r\n模拟期货CTP=80 9999";
        if (!authField.empty()) ini += " " + authField + " 8";
        ini += "\r\n网关=0 0001\r\n[TradeServers]\r\n模拟CTP前置=0 127.0.0.1\r\n网关一=1 127.0.0.1 17713 a b\r\n";
        ini += "[模拟CTP前置]\r\nFront1=tcp://127.0.0.1:" + std::to_string(nPort) + "\r\n";
        TempDir::Write(m_dir / "LrTrade.ini", ini);
    }
    // A group file of the given members, under the bar's own folder; the CTP front's members carry
    // their account keys, as an import leaves them.
    bool WriteGroup(int nGroup, std::initializer_list<const char*> ids, const char* password, bool bKeys = false) {
        std::string body;
        for (const char* id : ids) {
            AccountRecord r;
            std::strcpy(r.accountId, id);
            std::strcpy(r.password, password);
            std::strcpy(r.shortName, "_");
            if (bKeys) {
                r.exchangeCodes[0] = '0';
                r.accountKey = (int16_t)FindOrAddAccountKey(0, id);
            }
            AppendGroupLine(body, r);
        }
        std::filesystem::create_directories(m_dir.path() / "LrTrade2");
        return WriteGroupFile(GroupFilePath(nGroup), body, (int)ids.size(), g_MachineKey);
    }
    // The bar's window; its own opening of the login is answered with a cancel.
    void CreateBar() {
        ASSERT_TRUE(m_bar.Create(&m_frame, TRADE_BAR_ID, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, TRADE_BAR_ID, 1));
        Pump();
        m_frame.posted.clear();
    }
    void Pump(int ms = 50) { platform::PumpUntil([] { return false; }, ms); }
    // Fills the login dialog and presses OK.
    static std::function<void(CWnd*)> Answer(const char* id, const char* password, int broker = 0, const char* group = "0") {
        return [=](CWnd* pDialog) {
            auto* pBroker = static_cast<CComboBox*>(pDialog->GetDlgItem(1026));
            pBroker->SetCurSel(broker);
            pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(1026, CBN_SELCHANGE), (LPARAM)pBroker->GetSafeHwnd());
            pDialog->SetDlgItemText(1027, id);
            pDialog->SetDlgItemText(1008, password);
            pDialog->SetDlgItemText(1424, group);
            pDialog->SendMessage(WM_COMMAND, IDOK, 0);
        };
    }
    // An account record as a login leaves it, without a session.
    AccountRecord& Add(const char* id, int16_t group = 0) {
        const int i = m_bar.AddAccount();
        AccountRecord& r = m_bar.m_arAccounts[i];
        std::strcpy(r.accountId, id);
        r.accountKey = (int16_t)(100 + i);
        r.groupNumber = group;
        return r;
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const TradeMessage& m : m_bar.m_arMessages)
            if (!m.text.IsEmpty()) out.push_back(m.text.c_str());
        return out;
    }
    bool HasMessage(const std::string& part) {
        for (const std::string& m : Messages())
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
    void WriteRatioFile(const char* id, int32_t day, int nEntries, int nExtra = 0) {
        std::string bytes(4 + nEntries * sizeof(MarginRatioEntry) + nExtra, '\0');
        std::memcpy(bytes.data(), &day, 4);
        for (int i = 0; i < nEntries; ++i) bytes[4 + i * sizeof(MarginRatioEntry)] = (char)('a' + i);
        std::filesystem::create_directories(m_dir.path() / "LrTrade2");
        TempDir::Write(m_dir / (std::string("LrTrade2/LrRatio") + id + "_0.dat"), bytes);
    }

    TempDir m_dir;
    CFrameSink m_frame;
    std::unique_ptr<SinkHost> m_host;
    CLoginBar m_bar;
    std::function<void(CWnd*)> m_answer;
    std::unique_ptr<CBrokerServer> m_front;
};

// ---- refusals before anything is made ---------------------------------------------------------

TEST_F(LoginFlowTest, ACancelledFirstLoginLeavesTradingALaterOneDoesNot) {
    WriteIni(1, "");
    CreateBar();
    m_bar.Login();
    Pump();
    EXPECT_TRUE(m_frame.Has(WM_FRAME_COMMAND, 120, 0));
    m_frame.posted.clear();
    Add("10001");
    m_bar.Login();
    Pump();
    EXPECT_FALSE(m_frame.Has(WM_FRAME_COMMAND, 120, 0));
}

TEST_F(LoginFlowTest, TheSameIdUnderAnotherBrokerIsADuplicate) {
    WriteIni(1, "");
    CreateBar();
    Add("20001").brokerIndex = 1;
    m_answer = Answer("20001", "pw", 0);
    m_bar.Login();
    Pump();
    EXPECT_EQ(m_frame.Notice(FRAME_NOTICE_TEXT), "禁止重复登录!");
    EXPECT_EQ(m_bar.AccountCount(), 1);
    EXPECT_FALSE(m_bar.LoginWaitShown());
}

TEST_F(LoginFlowTest, ABrokerWithoutServersCannotLogIn) {
    TempDir::Write(m_dir / "LrTrade.ini", "[TradeBroke]\r\nA=80 9999\r\nB=0 0001\r\n[TradeServers]\r\nS=0 127.0.0.1\r\n");
    CreateBar();
    m_answer = Answer("30001", "pw", 1);
    m_bar.Login();
    Pump();
    EXPECT_EQ(m_frame.Notice(FRAME_NOTICE_TEXT), "未选择主站, 无法登录!");
    EXPECT_EQ(m_bar.AccountCount(), 0);
}

TEST_F(LoginFlowTest, AGroupLoginWhileOneRunsIsRefusedAndItsRecordGoesAtOnce) {
    WriteIni(1, "");
    CreateBar();
    std::vector<std::string> boxes;
    platform::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
        boxes.push_back(text.c_str());
        return IDOK;
    });
    g_GroupLogin.busy = 2;
    m_answer = Answer("10001", "pw", 0, "3");
    m_bar.Login();
    g_GroupLogin.busy = 0;
    platform::SetMessageBoxHook(nullptr);
    EXPECT_EQ(boxes, (std::vector<std::string> {"组登录被取消, 因为上次组登录还在进行中....."}));
    EXPECT_EQ(m_bar.AccountCount(), 0);
}

// A group login takes the typed password whole, up to the group file's 16 characters.
class GroupPasswordTest : public LoginFlowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GroupPasswordTest, TheTypedPasswordOpensTheGroup) {
    WriteIni(1, "");
    LoadTradeLoginIni(g_TradeIniPath);
    ASSERT_TRUE(WriteGroup(4, { "10001", "10002" }, GetParam()));
    CreateBar();
    std::vector<std::string> boxes;
    platform::SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
        boxes.push_back(text.c_str());
        return IDOK;
    });
    m_answer = Answer("10001", GetParam(), 0, "4");
    m_bar.Login();
    ASSERT_TRUE(platform::PumpUntil([] { return g_GroupLogin.busy == 0; }, 10000));
    EXPECT_EQ(g_GroupLogin.result, 2);
    Pump();
    platform::SetMessageBoxHook(nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes[0];  // no "组登录失败!"
}
INSTANTIATE_TEST_SUITE_P(Lengths, GroupPasswordTest, ::testing::Values("123456", "abcdefghijklmno", "abcdefghijklmnop"));

// The client closing while a group login pauses between its members: the login's thread ends
// with the bar instead of waking later to post to a bar that is gone.
TEST_F(LoginFlowTest, ABarClosedDuringAGroupLoginTakesItsThreadWithIt) {
    WriteIni(1, "");
    LoadTradeLoginIni(g_TradeIniPath);
    ASSERT_TRUE(WriteGroup(4, { "10001", "10002", "10003" }, "123456"));
    platform::UseRealClock();
    const int savedPause = g_BatchLoginSleep;
    g_BatchLoginSleep = 99999;  // the longest the setting allows
    auto bar = std::make_unique<CLoginBar>();
    ASSERT_TRUE(bar->Create(&m_frame, TRADE_BAR_ID, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, TRADE_BAR_ID, 1));
    Pump();
    m_answer = Answer("10001", "123456", 0, "4");
    bar->Login();
    // The first member has its session: the thread now pauses before the second.
    ASSERT_TRUE(platform::PumpUntil([&] { return bar->AccountCount() == 1 && bar->m_arAccounts[0].pCtpSession; }, 10000));
    {
        CHangWatch watch("the bar's close during the group login's pause", 60);
        bar->DestroyLoginWait();
        bar->DestroyWindow();
        bar.reset();
    }
    g_BatchLoginSleep = savedPause;
    EXPECT_EQ(g_GroupLogin.busy, 0) << "the group login's thread outlived the bar";
}

// ---- login failed and login done ----------------------------------------------------------------

TEST_F(LoginFlowTest, TheOnlyAccountFailingGivesSevenAndLeavesTrading) {
    WriteIni(1, "");
    CreateBar();
    AccountRecord& r = Add("10001");
    EXPECT_EQ(m_bar.OnAccountLoginFailed(&r, 0), 0x07);
    EXPECT_EQ(r.state, ACCOUNT_STATE_FAILED);
    EXPECT_EQ(r.loginFlags & ACCOUNT_LOGIN_FAILED, ACCOUNT_LOGIN_FAILED);
    EXPECT_EQ(g_TradeStatus, 0x10);
    Pump();
    EXPECT_TRUE(m_frame.Has(WM_FRAME_COMMAND, 120, 0));
    EXPECT_TRUE(HasMessage("10001 交易登录失败"));
    Add("10002");
    EXPECT_EQ(m_bar.OnAccountLoginFailed(&m_bar.m_arAccounts[1], 1), 0x04);
}

// A login answer of an earlier trading day than the book's (a front of the broker not rolled over
// yet) leaves the book on its day, and the message line says the front is on the earlier day;
// the session's rows stay out of the book (its merges). Once the front is on the book's day,
// nothing is said.
TEST_F(LoginFlowTest, ALoginAnswerOfAnEarlierDayLeavesTheBooksDayAndSaysSo) {
    WriteIni(1, "");
    CreateBar();
    Add("10001").brokerFlags = BROKER_FLAG_CTP;
    ASSERT_TRUE(m_bar.OpenTradingDay(20260311));
    EXPECT_EQ(m_bar.OnCtpLoginOk(0, "10001", 20260310, 1), 1);
    EXPECT_EQ(m_bar.m_nTradingDay, 20260311);
    EXPECT_EQ(m_bar.m_arAccounts[0].tradingDay, 20260310);
    EXPECT_TRUE(HasMessage("交易前置仍在较早的交易日20260310")) << (Messages().empty() ? "" : Messages().back());
    m_bar.ResetMessageRing();
    EXPECT_EQ(m_bar.OnCtpLoginOk(0, "10001", 20260311, 1), 1);
    EXPECT_FALSE(HasMessage("较早的交易日"));
}

// The line the trader sees once a login is done says that an account whose front is on an
// earlier day than the book's is paused, not only that it is in; a group's summary says how many
// of its accounts are.
struct PausedLineCase {
    const char* name;
    int16_t group;
    std::vector<int32_t> frontDays;  // of the accounts logging in, in order
    const char* says;                // the last message has it
    bool paused;
};
class PausedLineTest : public LoginFlowTest, public ::testing::WithParamInterface<PausedLineCase> {};

TEST_P(PausedLineTest, TheLastLineSaysTheAccountIsPaused) {
    const PausedLineCase& c = GetParam();
    WriteIni(1, "");
    CreateBar();
    ASSERT_TRUE(m_bar.OpenTradingDay(20260311));
    for (size_t i = 0; i < c.frontDays.size(); ++i) {
        AccountRecord& r = Add(("1000" + std::to_string(i + 1)).c_str(), c.group);
        r.brokerFlags = BROKER_FLAG_CTP;
        r.tradingDay = c.frontDays[i];
    }
    for (int i = 0; i < (int)c.frontDays.size(); ++i) m_bar.OnAccountLoginDone(&m_bar.m_arAccounts[i]);
    ASSERT_GE(m_bar.m_nLastMessage, 0);
    const TradeMessage& last = m_bar.m_arMessages[m_bar.m_nLastMessage];
    EXPECT_NE(std::string(last.text.c_str()).find(c.says), std::string::npos) << last.text.c_str();
    EXPECT_EQ(std::string(last.text.c_str()).find("暂停委托和撤单") != std::string::npos, c.paused) << last.text.c_str();
    EXPECT_EQ(last.kind, c.paused ? TRADE_MSG_ERROR : TRADE_MSG_PLAIN);
}
INSTANTIATE_TEST_SUITE_P(Logins, PausedLineTest, ::testing::Values(
    PausedLineCase{"OnAnEarlierDay", 0, {20260310}, "交易前置仍在较早的交易日20260310 (当前交易日20260311)", true},
    PausedLineCase{"OnTheDay", 0, {20260311}, "10001 交易登录成功", false},
    PausedLineCase{"GroupWithOneBehind", 5, {20260311, 20260310}, "组交易登录全部成功(共2个帐户), 其中1个帐户", true},
    PausedLineCase{"GroupOnTheDay", 5, {20260311, 20260311}, "组交易登录全部成功(共2个帐户)", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginFlowTest, AGroupAnswersWhenItsLastMemberHas) {
    WriteIni(1, "");
    CreateBar();
    Add("A", 5);
    Add("B", 5);
    Add("C", 5);
    EXPECT_EQ(m_bar.OnAccountLoginFailed(&m_bar.m_arAccounts[0], 1), 0x08);
    EXPECT_EQ(m_bar.OnAccountLoginFailed(&m_bar.m_arAccounts[1], 1), 0x08);
    // The last answer a success: the wait closes, but not all succeeded.
    m_bar.m_pLoginWait = std::make_unique<CWnd>();
    m_bar.OnAccountLoginDone(&m_bar.m_arAccounts[2]);
    EXPECT_FALSE(m_bar.m_pLoginWait);
    EXPECT_FALSE(HasMessage("全部成功"));
    EXPECT_EQ(g_TradeStatus, 1);
    EXPECT_EQ(g_TradeOnline, 1);
    EXPECT_EQ(g_ClickTradeMode, 1);
}

TEST_F(LoginFlowTest, AGroupFailingWholeWithNoOtherAccountGivesFifteen) {
    WriteIni(1, "");
    CreateBar();
    Add("A", 5);
    Add("B", 5);
    EXPECT_EQ(m_bar.OnAccountLoginFailed(&m_bar.m_arAccounts[0], 1), 0x08);
    EXPECT_EQ(m_bar.OnAccountLoginFailed(&m_bar.m_arAccounts[1], 1), 0x0F);
    Add("C", 0);
    Add("D", 6);
    Add("E", 6);
    m_bar.OnAccountLoginDone(&m_bar.m_arAccounts[3]);
    m_bar.OnAccountLoginDone(&m_bar.m_arAccounts[4]);
    EXPECT_TRUE(HasMessage("组交易登录全部成功(共2个帐户)"));
}

// Trading ends once the last account has logged out: the bar leaves the screen, and a later
// login's failure is then said in its wait window rather than on the hidden message line.
TEST_F(LoginFlowTest, TradingEndsAfterTheLastLogOutAndALaterFailureShowsInTheWaitWindow) {
    WriteIni(1, "");
    CreateBar();
    m_bar.KillTimer(TRADE_BAR_TIMER);  // the test ticks it
    const auto tick = [&] {
        for (int i = 0; i < 5; ++i) m_bar.OnTimer(TRADE_BAR_TIMER);
        Pump();
    };
    m_bar.OnAccountLoginDone(&Add("10001"));
    Pump();
    m_frame.posted.clear();  // the bar's own opening of the login, cancelled
    tick();
    EXPECT_FALSE(m_frame.Has(WM_FRAME_COMMAND, 120, 0));
    g_CurrentAccount = 0;
    m_bar.OnAccountMenu(35367);  // 帐户退出
    m_bar.FinishLogOut();
    ASSERT_EQ(m_bar.AccountCount(), 0);
    tick();
    EXPECT_TRUE(m_frame.Has(WM_FRAME_COMMAND, 120, 0));
    EXPECT_EQ(g_TradeStatus, 0);
    EXPECT_EQ(g_TradeOnline, 0);
    EXPECT_EQ(g_TradeTab, -1);
    m_bar.ShowWindow(SW_HIDE);  // as the frame does

    AccountRecord& r = Add("10002");
    m_bar.m_pLoginWait.reset(g_pTradeBarDialogs->CreateLoginWait(m_bar, "10002", 0, 0, "正在登录, 请等待...", "正在连接..."));
    m_bar.OnAccountLoginFailed(&r, 0);
    CString text;
    m_bar.m_pLoginWait->GetDlgItemText(1003, text);
    EXPECT_STREQ(text.c_str(), "10002 交易登录失败");
    m_bar.DestroyLoginWait();
}

struct RatioCase { int dayOffset; int entries; int extra; int expected; };
class LoginRatioTest : public LoginFlowTest, public ::testing::WithParamInterface<RatioCase> {};
TEST_P(LoginRatioTest, OnlyTheFileOfTheDayComesBack) {
    WriteIni(1, "");
    CreateBar();
    AccountRecord& r = Add("10001");
    r.tradingDay = 20260310;
    WriteRatioFile("10001", 20260310 + GetParam().dayOffset, GetParam().entries, GetParam().extra);
    m_bar.OnAccountLoginDone(&r);
    ASSERT_TRUE(r.pMarginRatios);
    ASSERT_EQ(r.pMarginRatios->GetSize(), GetParam().expected);
    if (GetParam().expected) {
        EXPECT_EQ(reinterpret_cast<const char*>(&(*r.pMarginRatios)[1])[0], 'b');
    }
    EXPECT_EQ(m_bar.m_nTradingDay, 20260310);
    EXPECT_TRUE(HasMessage("10001 交易登录成功"));
}
INSTANTIATE_TEST_SUITE_P(Files, LoginRatioTest, ::testing::Values(
    RatioCase{0, 2, 0, 2},
    RatioCase{0, 2, 25, 2},    // a torn last entry is left out
    RatioCase{-1, 2, 0, 0},    // yesterday's
    RatioCase{0, 1, -1, 0}));  // 29 bytes

TEST_F(LoginFlowTest, TheWaitWindowShowsItsAccountsTextsAndItsCancelTellsTheBar) {
    WriteIni(1, "");
    CreateBar();
    m_bar.m_strLoginWaitAccount = "10001";
    m_bar.m_nLoginWaitBroker = 0;
    m_bar.m_pLoginWait.reset(g_pTradeBarDialogs->CreateLoginWait(m_bar, "10001", 0, 0, "正在登录, 请等待...", "正在连接..."));
    ASSERT_TRUE(m_bar.LoginWaitShown());
    // From a session's thread: only the texts of the account waited for reach the window.
    std::thread([&] {
        m_bar.ShowLoginWaitText(0, "10001", "查询资金账户成功");
        m_bar.ShowLoginWaitText(0, "10002", "别的帐户");
        m_bar.ShowLoginWaitText(1, "10001", "别的经纪平台");
    }).join();
    Pump();
    CString text;
    m_bar.m_pLoginWait->GetDlgItemText(1003, text);
    EXPECT_STREQ(text.c_str(), "查询资金账户成功");
    m_bar.m_pLoginWait->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(static_cast<CLoginWaitDlg*>(m_bar.m_pLoginWait.get())->m_nState, 4);
    EXPECT_FALSE(m_bar.LoginWaitShown());
    Pump();
    EXPECT_EQ(m_bar.m_nCancels, 1);
    m_bar.ShowLoginWaitText(0, "10001", "too late");  // no window: the text is dropped
    Pump();
}

struct WaitKeyCase {
    const char* name;
    UINT vk;  // 0: a click on the button instead
    bool bCancels;
};
class LoginWaitKeyTest : public LoginFlowTest, public ::testing::WithParamInterface<WaitKeyCase> {};

// Return and Space meant for the statement's box (a second press, a held key) or for the next one
// reach the wait window, whose one button cancels: the login goes on. Esc and a click cancel it.
TEST_P(LoginWaitKeyTest, OnlyEscapeOrAClickCancelsTheLogin) {
    const WaitKeyCase& c = GetParam();
    WriteIni(1, "");
    CreateBar();
    m_bar.m_strLoginWaitAccount = "10001";
    m_bar.m_pLoginWait.reset(g_pTradeBarDialogs->CreateLoginWait(m_bar, "10001", 0, 0, "正在登录, 请等待...", "请求查询持仓......"));
    ASSERT_TRUE(m_bar.LoginWaitShown());
    CWnd* pButton = m_bar.m_pLoginWait->GetDlgItem(IDCANCEL);
    ASSERT_NE(pButton, nullptr);
    ASSERT_EQ(::GetFocus(), pButton->GetSafeHwnd());  // the only control there takes the keyboard
    if (c.vk) {
        platform::SimulateKeyPress(pButton->GetSafeHwnd(), c.vk);
    } else {
        CRect r;
        pButton->GetClientRect(&r);
        platform::SimulateClick(pButton->GetSafeHwnd(), r.CenterPoint());
    }
    Pump();
    EXPECT_EQ(m_bar.LoginWaitShown(), !c.bCancels);
    EXPECT_EQ(m_bar.m_nCancels, c.bCancels ? 1 : 0);
    m_bar.DestroyLoginWait();
}
INSTANTIATE_TEST_SUITE_P(Keys, LoginWaitKeyTest, ::testing::Values(
    WaitKeyCase{"Return", VK_RETURN, false},
    WaitKeyCase{"Space", VK_SPACE, false},
    WaitKeyCase{"Escape", VK_ESCAPE, true},
    WaitKeyCase{"Click", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the function panel -------------------------------------------------------------------------

TEST_F(LoginFlowTest, TheFunctionPanelHandsKeysAndButtonsToTheBar) {
    WriteIni(1, "");
    CreateBar();
    CFunctionPanel panel(&m_bar);
    ASSERT_TRUE(panel.Create(1108, &m_bar));
    panel.ShowWindow(SW_SHOW);
    const auto key = [&](UINT message, WPARAM k, HWND hWnd) {
        MSG msg {};
        msg.hwnd = hWnd ? hWnd : panel.GetSafeHwnd();
        msg.message = message;
        msg.wParam = k;
        return panel.PreTranslateMessage(&msg);
    };
    EXPECT_TRUE(key(WM_KEYDOWN, '5', nullptr));
    EXPECT_TRUE(key(WM_KEYUP, '5', nullptr));  // swallowed, posted once
    EXPECT_TRUE(key(WM_KEYDOWN, VK_ESCAPE, nullptr));
    EXPECT_TRUE(key(WM_KEYDOWN, VK_ADD, nullptr));
    key(WM_KEYDOWN, 'A', nullptr);  // the dialog's own way: nothing for the bar
    EXPECT_TRUE(key(WM_KEYDOWN, VK_RETURN, panel.GetDlgItem(1416)->GetSafeHwnd()));  // "8 资金查询"
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(1411, BN_CLICKED), 0);                   // "3 撤单"
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(1418, BN_CLICKED), 0);                   // "  退出"
    Pump();
    EXPECT_EQ(m_bar.m_arKeys, (std::vector<WPARAM> {'5', VK_ESCAPE, '8', '3'}));
    EXPECT_EQ(m_bar.m_arCommands, (std::vector<UINT> {35369}));
    panel.DestroyWindow();
}

// ---- into the simulated broker front ---------------------------------------------------------

class BrokerLoginTest : public LoginFlowTest {
protected:
    void StartFront(bool bAuth, int nAccounts = 1) {
        BrokerConfig config;
        config.nSeed = 11;
        config.nQueriesPerSecond = 100;
        config.nMatchIntervalMs = 0;
        config.productInfo = "LiranoV38";
        BrokerAccountConfig a;
        a.broker = "9999";
        a.user = "10001";
        a.password = "123456";
        a.appId = "client_lirano38";
        a.authCode = bAuth ? "AUTH000000000001" : "";
        for (int i = 0; i < nAccounts; ++i) {
            a.user = std::to_string(10001 + i);
            config.accounts.push_back(a);
        }
        m_front = std::make_unique<CBrokerServer>(config);
        ASSERT_TRUE(m_front->Start(0));
        WriteIni(m_front->Port(), bAuth ? ScrambleAuthCode("AUTH000000000001").c_str() : "");
    }
    // Plays the bar's timer: the session's queries go out one at a time, a round every 2 s of
    // the fake clock, which is what the time-out counts.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 120000) {
        return platform::PumpUntil(
            [&] {
                if (done()) return true;
                platform::AdvanceFakeClock(2000);
                g_CurTimeT = platform::Now();
                {
                    CSingleLock lock(&m_bar.m_mtxAccounts, TRUE);
                    for (AccountRecord& r : m_bar.m_arAccounts)
                        if (r.pCtpSession) r.pCtpSession->m_pSpi->SendPendingQueries();
                }
                platform::ProcessPendingEvents(200);
                return done();
            },
            timeoutMs);
    }
};

TEST_F(BrokerLoginTest, AnAccountFromTheLoginDialogLogsInToTheFront) {
    StartFront(true);
    std::string waitCaption, waitText;
    m_answer = Answer("10001", "123456");
    ASSERT_TRUE(m_bar.Create(&m_frame, TRADE_BAR_ID, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, TRADE_BAR_ID, 1));
    // The bar opens the login itself; the answer starts the session and the wait window.
    ASSERT_TRUE(platform::PumpUntil([&] { return m_bar.AccountCount() == 1; }, 5000));
    ASSERT_TRUE(m_bar.LoginWaitShown());
    CString caption;
    m_bar.m_pLoginWait->GetWindowText(caption);
    EXPECT_STREQ(caption.c_str(), "正在登录, 请等待...");
    const AccountRecord& r = m_bar.m_arAccounts[0];
    EXPECT_TRUE(r.IsCtp());
    EXPECT_STREQ(r.accountId, "10001");
    EXPECT_EQ(r.accountKey, 1);  // remembered under "TradeAccount"
    ASSERT_TRUE(r.pCtpSession);

    ASSERT_TRUE(RunUntil([&] { return (m_bar.m_arAccounts[0].loginFlags & ACCOUNT_LOGIN_OK) != 0; }));
    EXPECT_EQ(m_bar.m_nStatements, 1);
    EXPECT_FALSE(m_bar.m_pLoginWait);  // closed when the login was done
    EXPECT_EQ(m_bar.m_arAccounts[0].state, ACCOUNT_STATE_CTP_READY);
    EXPECT_EQ(m_bar.m_nTradingDay, std::atoi(m_front->Book().TradingDay().c_str()));
    EXPECT_EQ(g_TradeStatus, 1);
    EXPECT_EQ(g_TradeOnline, 1);
    // The message names the account by the investor's short name the front gave.
    EXPECT_STRNE(m_bar.m_arAccounts[0].shortName, "");
    EXPECT_TRUE(HasMessage(std::string(m_bar.m_arAccounts[0].shortName) + " 交易登录成功"));
    char value[64] = {};
    GetPrivateProfileString("TradeAccount", "10001_0", "", value, sizeof value, g_TradeIniPath);
    EXPECT_STREQ(value, "10001 0 1");
}

TEST_F(BrokerLoginTest, AWrongPasswordShowsTheFrontsTextAndLeavesTrading) {
    StartFront(false);
    m_answer = Answer("10001", "999999");
    ASSERT_TRUE(m_bar.Create(&m_frame, TRADE_BAR_ID, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, TRADE_BAR_ID, 1));
    ASSERT_TRUE(RunUntil([&] { return !m_bar.m_arFailResults.empty(); }));
    EXPECT_EQ(m_bar.m_arFailResults[0], 0x07);
    Pump();
    const std::string box = m_frame.Notice(FRAME_NOTICE_ERROR_BOX);
    EXPECT_EQ(box.rfind("交易登录失败|", 0), 0u) << box;
    EXPECT_GT(box.size(), std::string("交易登录失败|").size());
    EXPECT_TRUE(m_frame.Has(WM_FRAME_COMMAND, 120, 0));
    EXPECT_FALSE(m_bar.m_arAccounts[0].pCtpSession);
    EXPECT_EQ(m_bar.m_arAccounts[0].state, ACCOUNT_STATE_FAILED);
}

// A group of three logs in by its number, as an import leaves it, and a multi-account order of
// 2 lots reaches the front once for each of its accounts.
TEST_F(BrokerLoginTest, AGroupOfThreeLogsInAndItsMultiAccountOrderReachesEveryAccount) {
    StartFront(false, 3);
    LoadTradeLoginIni(g_TradeIniPath);
    ASSERT_TRUE(WriteGroup(3, { "10001", "10002", "10003" }, "123456", true));
    const int nSavedSleep = g_BatchLoginSleep;
    g_BatchLoginSleep = 1;
    m_answer = Answer("10001", "123456", 0, "3");
    ASSERT_TRUE(m_bar.Create(&m_frame, TRADE_BAR_ID, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, TRADE_BAR_ID, 1));
    const auto allLoggedIn = [&] {
        if (m_bar.AccountCount() != 3 || g_GroupLogin.busy) return false;
        for (const AccountRecord& r : m_bar.m_arAccounts)
            if (!(r.loginFlags & ACCOUNT_LOGIN_OK) || !r.pCtpSession || !r.pCtpSession->m_pSpi->m_bPositionsLoaded) return false;
        return true;
    };
    const bool bLoggedIn = RunUntil(allLoggedIn);
    g_BatchLoginSleep = nSavedSleep;
    ASSERT_TRUE(bLoggedIn);
    // The typed account's record was completed, the others appended, each with its own session.
    std::vector<const CCtpTraderSpi*> spis;
    for (int i = 0; i < 3; ++i) {
        const AccountRecord& r = m_bar.m_arAccounts[i];
        EXPECT_EQ(std::string(r.accountId), std::to_string(10001 + i));
        EXPECT_EQ(r.groupNumber, 3);
        EXPECT_EQ(r.accountKey, (int16_t)FindOrAddAccountKey(0, r.accountId));
        EXPECT_TRUE(r.HasTradingCode('0'));
        spis.push_back(r.pCtpSession->m_pSpi.get());
        EXPECT_STREQ(spis.back()->m_szInvestorId, r.accountId);
    }
    EXPECT_NE(spis[0], spis[1]);
    EXPECT_NE(spis[1], spis[2]);
    // A member handed over again keeps its one session.
    auto again = std::make_unique<GroupMemberBlock>();
    std::strcpy(again->line.accountId, "10002");
    again->group = 3;
    m_bar.OnGroupMember(again.release());
    EXPECT_EQ(m_bar.AccountCount(), 3);
    EXPECT_EQ(m_bar.m_arAccounts[1].pCtpSession->m_pSpi.get(), spis[1]);

    // The panel's method 0: the same 2 lots for every ticked account.
    const BrokerInstrument* pRebar = nullptr;
    for (const BrokerInstrument& in : m_front->Book().Instruments().All())
        if (!pRebar && in.product == "rb" && in.productClass == THOST_FTDC_PC_Futures) pRebar = &in;
    ASSERT_TRUE(pRebar);
    std::memset(g_ExchangeState, 0, sizeof g_ExchangeState);
    std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
    PanelOrder& p = m_bar.m_PanelOrder;
    p.nKind = 0x81;
    p.nAction = 1;
    p.code.key.market = '0';
    std::snprintf(p.szInstrumentId, sizeof p.szInstrumentId, "%s", pRebar->id.c_str());
    p.dPrice = m_front->Book().PriceNow(*pRebar) + 10 * pRebar->Tick();
    for (AccountRecord& r : m_bar.m_arAccounts) {
        r.panelSkip = 0;
        r.panelLots = 2;
    }
    ASSERT_TRUE(m_bar.PlaceMultiAccountOrders());
    ASSERT_EQ(m_bar.m_arOrders.GetSize(), 3);
    const auto frontOrders = [&](const char* user) {
        const BrokerAccount* a = m_front->Book().FindAccount("9999", user);
        return a ? a->orders.size() : 0u;
    };
    EXPECT_TRUE(RunUntil([&] { return frontOrders("10001") + frontOrders("10002") + frontOrders("10003") >= 3; }, 30000));
    // Each order went out through its own account's session.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_bar.m_arOrders[i].accountKey, m_bar.m_arAccounts[i].accountKey);
        EXPECT_EQ(m_bar.m_arOrders[i].sessionId, spis[i]->m_nSessionId);
    }
    for (const char* user : { "10001", "10002", "10003" }) {
        ASSERT_EQ(frontOrders(user), 1u) << user;
        EXPECT_EQ(m_front->Book().FindAccount("9999", user)->orders[0].record.VolumeTotalOriginal, 2) << user;
    }
}

}  // namespace

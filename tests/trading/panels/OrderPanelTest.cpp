// The single-account order panel in its window: the price link following the quote, the checks
// of the order buttons with their messages, the availability of a CTP account and what reaches
// the trade bar.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/TradeState.h"
#include "market/Utilities.h"
#include "platform/controls/ComboBox.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/SimInput.h"
#include "resources/Resources.h"
#include "tests/market/SampleTables.h"
#include "tests/platform/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/trading/SinkHost.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"
#include "trading/ctp/CtpSession.h"
#include "trading/dialogs/TradeConfirmDlg.h"
#include "framework/RichTextViewer.h"
#include "trading/panels/OrderPanel.h"
#include "trading/panels/RiskDisclosure.h"

namespace {

constexpr int kRebar = 0;  // rb2405 on SHFE: tick 1, multiplier 10, whole prices

// The trade bar as the panel reports to it: it writes down the frame commands.
class CRecordingBar : public CTradeBar {
public:
    // Pairs of wParam and lParam of the frame commands, in the order they arrived. A case checks
    // the count before it indexes, so an unexpected second report fails it as clearly as a missing
    // one.
    std::vector<std::pair<WPARAM, LPARAM>> reports;
    int confirmations { 0 };
    // The answer given in place of the real box: 1 lets the order go out, 0 declines it.
    int confirmAnswer { 1 };
    std::function<void()> whileConfirming;  // what happens while the box is open
    bool realBox { false };                   // the bar's own box instead of the count
    // Stands in for the modal box so that a case runs through without anyone to answer. The lock
    // check comes first because the callback may take the order book lock or remove an account, as
    // a user could while a real box is open. The answer is read after the callback has run.
    int ConfirmOrder(const OrderRecord& order, const AccountRecord* pAccount, BYTE nKind, BYTE bReverse) override {
        if (realBox) return CTradeBar::ConfirmOrder(order, pAccount, nKind, bReverse);
        platform::CheckNoLockHeld("the order confirmation");
        ++confirmations;
        if (whileConfirming) whileConfirming();
        return confirmAnswer;
    }
protected:
    // The command is written down and then still handed to the real bar, because the
    // PanelResultTest cases depend on the bar acting on the report by placing the order and
    // closing the panel.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_FRAME_COMMAND) reports.push_back({wParam, lParam});
        return CTradeBar::WindowProc(message, wParam, lParam);
    }
};

// The frame: frees the notices the bar posts to it.
class CPlainFrame : public CWnd {
protected:
    // For these two kinds lParam is a buffer that the receiver has to free, so the message ends
    // here and the base class does not see the pointer afterwards. Other notices carry no such
    // duty here and pass through.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_FRAME_NOTICE && (wParam == FRAME_NOTICE_TEXT || wParam == FRAME_NOTICE_ERROR_BOX)) {
            FreeTradeNotice(reinterpret_cast<BYTE*>(lParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Writes straight into the global quote table and marks the row as stamped. The high is
// overwritten too: a call that leaves it out sets it to 0, so the 3600 given in SetUp is gone
// after such a call. Cases that depend on the openable lots therefore keep the first quote.
void SetQuote(int index, int32_t last, int32_t bid, int32_t ask, int32_t upper, int32_t lower, int32_t high = 0) {
    FuturesQuote& q = g_FuturesQuotes[index];
    q.word[QUOTE_STAMP] = 1;
    q.word[QUOTE_LAST_PRICE] = last;
    q.word[QUOTE_BID_PRICE] = bid;
    q.word[QUOTE_ASK_PRICE] = ask;
    q.word[19] = upper;
    q.word[21] = lower;
    q.word[QUOTE_HIGH] = high;
}

class OrderPanelTest : public ::testing::Test {
protected:
    // The order matters. The instrument tables come before the quote and the account, which read
    // or index them. The paths come before the ini entry that is written through one of them, and
    // the dialog hook comes before the bar whose creation opens a dialog. The account goes in
    // last, once the bar exists.
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
        InstallSampleFutures();
        g_TradeIniPath = (m_dir / "LrTrade.ini").c_str();
        g_Trade2Dir = (m_dir.path().string() + "/LrTrade2/").c_str();
        g_TradeDir = (m_dir.path().string() + "/LrTrade/").c_str();
        g_TradeErrLogPath = (m_dir / "TradeErrlog.txt").c_str();
        g_LogPath = (m_dir / "log.txt").c_str();
        // The broker's name is what the account box shows after the @ sign, as
        // AnAcceptedOrderReportsOkWithItsResults expects.
        WritePrivateProfileString("TradeBroke", "模拟期货CTP", "80 9999", g_TradeIniPath);
        // These options are globals and outlive a test. Without the reset, an option set by one
        // case, such as 11 for keeping the panel open, would change the next one.
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        std::memset(g_FakFlags, 0, sizeof g_FakFlags);
        // The counter link is the starting point of the cases here. One that wants another link
        // sets it after SetUp and before Open.
        g_TaBidAsk2WtPrice = PRICE_LINK_COUNTER;
        g_PriceMoreDots = 0;
        g_OrderFocusField = 0;
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 900, 600, nullptr, nullptr));
        m_host = std::make_unique<SinkHost>(m_frame.GetSafeHwnd());
        // The bar opens the trade login once it is made: no one logs in here.
        platform::SetModalDialogHook([](CWnd* pDialog) { pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0); });
        ASSERT_TRUE(m_bar.Create(&m_frame, TRADE_BAR_ID, WS_CHILD, TRADE_BAR_ID, 1));
        // The high differs from the last price on purpose: the margin is figured on 3600, which
        // gives 27 openable lots, while the last price of 3500 would give 28.
        SetQuote(kRebar, 3500, 3499, 3501, 3700, 3300, 3600);
        // Answers at once and keeps the text, so a refusal does not block the run and can be
        // compared word for word.
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_boxes.push_back((const char*)text);
            return IDOK;
        });
        AddAccount();
    }
    // The hooks go first because the message box hook holds this fixture. The panel goes before
    // the bar, since it was given pointers to the bar and to its account array, and the frame goes
    // last as the parent. GoogleTest runs TearDown even after a fatal failure in SetUp, hence the
    // question whether the bar has a window at all.
    void TearDown() override {
        platform::SetMessageBoxHook({});
        platform::SetModalDialogHook(nullptr);
        m_panel.reset();
        if (m_bar.GetSafeHwnd()) m_bar.DestroyWindow();
        m_host.reset();
        m_frame.DestroyWindow();
    }
    // A CTP account with 100000 available and a margin ratio of 0.1 for rb2405.
    void AddAccount() {
        const int i = m_bar.AddAccount();
        AccountRecord& a = m_bar.m_arAccounts[i];
        std::strcpy(a.accountId, "10086");
        std::strcpy(a.shortName, "张三");
        // The key is the account's identity and differs from its index, which is 0 here.
        // Positions, orders and account words refer to the account by this 7.
        a.accountKey = 7;
        a.brokerFlags = BROKER_FLAG_CTP;
        a.funds.available = 100000;
        a.pCtpSession.reset(new CCtpSession());
        // The ratio is found by the instrument's key, so it holds for rb2405 alone.
        a.pMarginRatios = std::make_unique<CArray<MarginRatioEntry>>();
        MarginRatioEntry entry {};
        entry.code.key = g_FuturesTable[kRebar].key;
        entry.ratio = 0.1;
        a.pMarginRatios->Add(entry);
    }
    // Today's lots are part of the totals and not added to them: (3, 1, 0, 0) is three long lots
    // of which one was opened today. The key 7 ties the position to the account of AddAccount.
    // Call it before Open when the panel is to show the position from the start.
    void AddPosition(int longLots, int longToday, int shortLots, int shortToday) {
        PositionRecord* p = m_bar.AppendPosition();
        p->code.key = g_FuturesTable[kRebar].key;
        p->accountKey = 7;
        p->longLots = longLots;
        p->longTodayLots = longToday;
        p->shortLots = shortLots;
        p->shortTodayLots = shortToday;
    }
    // Makes a panel that the fixture owns, so m_bar.m_pOrderPanel stays out of it and the fields
    // can still be read after a report. Side, lots and lots rule are set before Create because the
    // dialog fills its controls from them. The reference holds until m_panel is reset. A second
    // call would build the new panel before the old one is destroyed, so a case that needs two
    // resets the first itself.
    COrderPanel& Open(int side = 0, BYTE lotsRule = 0, int lots = 2) {
        CodeItem code {g_FuturesTable[kRebar].key, kRebar, 0};
        m_panel = std::make_unique<COrderPanel>(&m_bar.m_arAccounts, &code, IDD_ORDER_PANEL, ORDER_PANEL_SINGLE, nullptr, &m_bar);
        m_panel->m_nSide = (BYTE)side;
        std::strcpy(m_panel->m_szInstrumentId, "rb2405");
        m_panel->m_nLots = lots;
        m_panel->m_nLotsRule = lotsRule;
        EXPECT_TRUE(m_panel->Create(IDD_ORDER_PANEL, &m_bar));
        m_panel->ShowWindow(SW_SHOW);
        return *m_panel;
    }
    std::string Text(UINT id) {
        CString s;
        m_panel->GetDlgItemText(id, s);
        return (const char*)s;
    }
    bool Shown(UINT id) { return m_panel->GetDlgItem(id)->IsWindowVisible() != 0; }
    CComboBox* Box(UINT id) { return (CComboBox*)m_panel->GetDlgItem(id); }
    // Sends the command a button would send, without any mouse input. The cases pump afterwards,
    // so that what the click left in the queue is handled before they look.
    void Click(UINT id) { m_panel->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)m_panel->GetDlgItem(id)->GetSafeHwnd()); }
    // The condition is never true, so the queue is served for the whole time given and not just
    // until it is empty.
    void Pump() { platform::PumpUntil([] { return false; }, 50); }

    // Members are destroyed in reverse order: the panel before the bar, the bar before its host
    // and frame, and the folder with the files last.
    TempDir m_dir;
    CPlainFrame m_frame;
    std::unique_ptr<SinkHost> m_host;
    CRecordingBar m_bar;
    std::unique_ptr<COrderPanel> m_panel;
    std::vector<std::string> m_boxes;
};

TEST_F(OrderPanelTest, TheCounterLinkFollowsTheQuoteUntilThePriceIsStepped) {
    COrderPanel& panel = Open();
    EXPECT_EQ(Text(1038), "3501");  // buy at the ask
    EXPECT_EQ(Text(1401), "3501");
    EXPECT_EQ(Text(1402), "3499");
    SetQuote(kRebar, 3502, 3501, 3503, 3700, 3300);
    panel.RefreshQuote();
    EXPECT_EQ(Text(1038), "3503");
    EXPECT_DOUBLE_EQ(panel.m_dPrice, 3503);
    // Stepping the price is the user's own price: the link goes off and the quote no longer moves it.
    panel.StepField(4, 1);
    // A step of 1 goes down by one tick: 3503 becomes 3502.
    EXPECT_EQ(Text(1038), "3502");
    EXPECT_EQ(Box(1032)->GetCurSel(), PRICE_LINK_NONE);
    // The ask is now 3511. With the link still on, the price would follow it.
    SetQuote(kRebar, 3510, 3509, 3511, 3700, 3300);
    panel.RefreshQuote();
    EXPECT_EQ(Text(1038), "3502");
}

// The link option is set before Open, so the panel is made without a link. The empty price is
// still filled once from the bid of 3499, and the later bid of 3501 leaves it alone.
TEST_F(OrderPanelTest, WithoutALinkOnlyTheFirstRefreshSetsThePrice) {
    g_TaBidAsk2WtPrice = PRICE_LINK_NONE;
    COrderPanel& panel = Open(1);
    EXPECT_EQ(Text(1038), "3499");  // sell at the bid, once
    SetQuote(kRebar, 3502, 3501, 3503, 3700, 3300);
    panel.RefreshQuote();
    EXPECT_EQ(Text(1038), "3499");
}

// The first argument picks the step and the second its direction, where 1 is down and -1 is up.
// Step 0 moves the lots by one, step 1 by five, step 4 moves the price by a tick. So 1 lot down
// stays at 1, then five up gives 6, and a price of 0 does not turn negative.
TEST_F(OrderPanelTest, StepsKeepLotsAtOneAndPricesAtZero) {
    COrderPanel& panel = Open(0, 0, 1);
    panel.StepField(0, 1);
    EXPECT_EQ(Text(1037), "1");
    panel.StepField(1, -1);
    EXPECT_EQ(Text(1037), "6");
    panel.SetDlgItemText(1038, "0");
    panel.StepField(4, 1);
    EXPECT_EQ(Text(1038), "0");
}

// One row is one refused order: what stands in the fields, the button pressed (1044 sends, 1046
// parks) and the exact message. With trigger set, the trigger box is ticked and given a price as
// well, so that an empty trigger price cannot be the reason for the refusal.
struct RefusalCase {
    const char* name;
    const char* lots;
    const char* price;
    int orderKind;   // choice of box 1033
    bool trigger;
    UINT button;
    const char* message;
};
class OrderPanelRefusalTest : public OrderPanelTest, public ::testing::WithParamInterface<RefusalCase> {};

// The fields are filled after Open so that they replace what the panel proposed. A refusal has to
// show exactly one message, leave the bar without a report and keep the panel open with its input.
TEST_P(OrderPanelRefusalTest, IsRefusedWithItsMessageAndNothingReachesTheBar) {
    const RefusalCase& c = GetParam();
    COrderPanel& panel = Open();
    panel.SetDlgItemText(1037, c.lots);
    panel.SetDlgItemText(1038, c.price);
    Box(1033)->SetCurSel(c.orderKind);
    if (c.trigger) {
        panel.CheckDlgButton(1132, BST_CHECKED);
        panel.SetDlgItemText(1039, "3400");
    }
    Click(c.button);
    Pump();
    // This has to be an ASSERT, since the next line reads the first element.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], c.message);
    EXPECT_TRUE(m_bar.reports.empty());
    EXPECT_TRUE(panel.IsWindowVisible());
    EXPECT_EQ(Text(1037), c.lots);  // the input stays
    // A refused TAS choice falls back to the first order kind, so the next click is not refused
    // for the same reason.
    if (c.orderKind == 4) {
        EXPECT_EQ(Box(1033)->GetCurSel(), 0);
    }
}
// Each row breaks a single check and keeps the other fields acceptable, so the message can be
// traced to that check. The bad price has the letter o in place of a zero. The function at the end
// turns the row's name into the test's name, which GoogleTest requires to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Checks, OrderPanelRefusalTest, ::testing::Values(
    RefusalCase{"NoLots", "0", "3500", 0, false, 1044, "数量不能为0!"},
    RefusalCase{"NoTas", "2", "3500", 4, false, 1044, "本合约不能进行TAS交易!"},  // rb2405 has no TAS
    RefusalCase{"TriggerParked", "2", "3500", 0, true, 1046, "触发单不能作为预埋单!"},
    RefusalCase{"PriceNotANumber", "2", "35o0", 0, false, 1044, "价格输入有误!"}),
    [](const auto& info) { return std::string(info.param.name); });

// The sell is typed at 3498 although the counter link had filled in the bid of 3499, so the result
// shows that the typed price counts. The panel leaves its results in its own fields, and the
// report merely tells the bar that they are ready.
TEST_F(OrderPanelTest, AnAcceptedOrderReportsOkWithItsResults) {
    COrderPanel& panel = Open(1);
    panel.SetDlgItemText(1037, "3");
    panel.SetDlgItemText(1038, "3498");
    Box(1033)->SetCurSel(1);  // FAK
    Click(1044);
    Pump();
    EXPECT_TRUE(m_boxes.empty());
    ASSERT_EQ(m_bar.reports.size(), 1u);
    // An accepted order carries the OK bit on top of the panel's id. A cancel comes with the id
    // alone.
    EXPECT_EQ(m_bar.reports[0].first, (WPARAM)(ORDER_PANEL_ID | PANEL_OK));
    EXPECT_EQ(panel.m_nAction, ORDER_ACTION_SEND);
    EXPECT_EQ(panel.m_nLots, 3);
    EXPECT_DOUBLE_EQ(panel.m_dPrice, 3498);
    EXPECT_EQ(panel.m_nSide, 1);
    EXPECT_EQ(panel.m_nOrderKind, ORDER_KIND_FAK);
    EXPECT_EQ(panel.m_nAccountIndex, 0);
    CString account;
    Box(1027)->GetLBText(0, account);
    EXPECT_STREQ((const char*)account, "10086-张三@模拟期货CTP");
    EXPECT_EQ(g_FakFlags[0], 1);  // remembered for SHFE
}

TEST_F(OrderPanelTest, ParkingGivesActionHundredAndCancelReportsTheBareId) {
    COrderPanel& panel = Open();
    // Nothing is typed here: the two lots and the linked price of 3501 that the panel proposes are
    // enough for an order.
    Click(1046);
    Pump();
    ASSERT_EQ(m_bar.reports.size(), 1u);
    EXPECT_EQ(panel.m_nAction, ORDER_ACTION_PARK);
    // 2 is IDCANCEL. The panel is still there after parking, so the cancel adds a second report to
    // the first.
    Click(2);
    Pump();
    ASSERT_EQ(m_bar.reports.size(), 2u);
    EXPECT_EQ(m_bar.reports[1].first, (WPARAM)ORDER_PANEL_ID);
}

TEST_F(OrderPanelTest, ShowsOpenableLotsFromFundsAndMarginAndTheClosableOfTheSide) {
    AddPosition(3, 1, 0, 0);
    COrderPanel& panel = Open(1);
    // 100000 / (0.1 x 3600 high x 10) = 27.7
    EXPECT_EQ(panel.m_nOpenableLots, 27);
    EXPECT_EQ(Text(1391), "可开手数:27");
    EXPECT_EQ(Text(1392), "可平/今:3/1");
    EXPECT_TRUE(Shown(1392));
    // A buy has no short lots to close.
    Box(1028)->SetCurSel(0);
    // Choosing an entry from code raises no selection notice, as in Win32, so the notice a user's
    // choice would raise is sent by hand.
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(1028, CBN_SELCHANGE), (LPARAM)Box(1028)->GetSafeHwnd());
    EXPECT_FALSE(Shown(1392));
    // Funds change on the account: the openable lots follow.
    m_bar.m_arAccounts[0].funds.available = 36000;
    // The word names the account by place and key, here place 0 and key 7. The new figure is 36000
    // / (0.1 x 3600 x 10) = 10.
    panel.SendMessage(WM_FUNDS_CHANGED, MakeAccountWord(0, 7), 0);
    EXPECT_EQ(Text(1391), "可开手数:10");
    // Another account's funds are not this panel's.
    m_bar.m_arAccounts[0].funds.available = 72000;
    // The place is the same but the key is not, so the message is ignored. Had the panel taken it,
    // 72000 would have given 20.
    panel.SendMessage(WM_FUNDS_CHANGED, MakeAccountWord(0, 8), 0);
    EXPECT_EQ(Text(1391), "可开手数:10");
}

TEST_F(OrderPanelTest, LotsRuleOneClosesTodaysShortLotsOnShfe) {
    AddPosition(0, 0, 5, 5);
    // Rule 1 makes the panel a closing one: the buy finds five short lots, all of them today's,
    // and proposes closing those instead of the two lots that Open passes by default.
    COrderPanel& panel = Open(0, 1);
    EXPECT_EQ(Box(1029)->GetCurSel(), OFFSET_CLOSE_TODAY);
    EXPECT_EQ(Text(1037), "5");
    EXPECT_EQ(Text(1044), "平今仓");
    EXPECT_TRUE(Shown(1045));  // the reverse button comes with a close
    // Clicking the closable text takes the lots of the offset.
    panel.SetDlgItemText(1037, "1");
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(1392, STN_CLICKED), (LPARAM)panel.GetDlgItem(1392)->GetSafeHwnd());
    EXPECT_EQ(Text(1037), "5");
}

TEST_F(OrderPanelTest, ArrowKeysStepTheLotsAndEnterMovesOn) {
    COrderPanel& panel = Open(0, 0, 2);
    CWnd* pLots = panel.GetDlgItem(1037);
    pLots->SetFocus();
    // Hands the message straight to the panel's key filter, which is where the arrows and Enter
    // are handled before the edit control gets them. A true result means the control will not see
    // the key.
    auto key = [&](UINT message, WPARAM vk) {
        MSG msg {};
        msg.hwnd = pLots->GetSafeHwnd();
        msg.message = message;
        msg.wParam = vk;
        return panel.PreTranslateMessage(&msg);
    };
    EXPECT_TRUE(key(WM_KEYDOWN, VK_RIGHT));
    EXPECT_TRUE(key(WM_KEYUP, VK_RIGHT));  // both halves are the panel's
    EXPECT_EQ(Text(1037), "3");
    // Three steps down from 3 give 2, 1 and again 1, so the third shows the lower limit.
    key(WM_KEYDOWN, VK_LEFT);
    key(WM_KEYDOWN, VK_LEFT);
    key(WM_KEYDOWN, VK_LEFT);
    EXPECT_EQ(Text(1037), "1");
    EXPECT_TRUE(key(WM_KEYDOWN, VK_RETURN));
    EXPECT_NE(::GetFocus(), pLots->GetSafeHwnd());
}

TEST_F(OrderPanelTest, TheSimpleFormIs126PixelsShorterWithoutTheAccountBox) {
    COrderPanel& full = Open();
    CRect fullRect;
    full.GetWindowRect(&fullRect);
    EXPECT_TRUE(Shown(1027));
    // The first panel has to go before the second is made, and its reference is dead from here on.
    // That is why its rectangle was copied beforehand.
    m_panel.reset();
    // Option 7 chooses the simple form and has to be set before the panel is created.
    g_TradeBaseOptions[7] = 1;
    COrderPanel& simple = Open();
    CRect simpleRect;
    simple.GetWindowRect(&simpleRect);
    EXPECT_EQ(fullRect.Height() - simpleRect.Height(), 126);
    EXPECT_FALSE(Shown(1027));
    EXPECT_FALSE(Shown(1132));
    CString caption;
    simple.GetWindowText(caption);
    // With the account box hidden, the caption is where the user sees whose order this is.
    EXPECT_STREQ((const char*)caption, "Lirano下单 户名:张三");
}

TEST_F(OrderPanelTest, TheBarOpensThePanelOnlyWithAnAccount) {
    CodeItem code {g_FuturesTable[kRebar].key, kRebar, 0};
    // This time the bar makes and keeps the panel: a sell of 4 lots at 3499.
    m_bar.OpenOrderPanel(code, 1, "rb2405", 3499, 4, 0, 1, 0, 0);
    ASSERT_NE(m_bar.m_pOrderPanel, nullptr);
    auto* pPanel = static_cast<COrderPanel*>(m_bar.m_pOrderPanel);
    EXPECT_TRUE(pPanel->IsWindowVisible());
    EXPECT_EQ(pPanel->m_nSide, 1);
    CString lots;
    pPanel->GetDlgItemText(1037, lots);
    EXPECT_STREQ((const char*)lots, "4");
    // A second open replaces the first.
    m_bar.OpenOrderPanel(code, 0, "rb2405", 3501, 1, 0, 1, 0, 0);
    // The side tells the two panels apart. Comparing pointers would prove nothing, because the new
    // panel may get the address of the old one.
    EXPECT_EQ(static_cast<COrderPanel*>(m_bar.m_pOrderPanel)->m_nSide, 0);
    // The bar holds the panel by a plain pointer, so the case destroys the window, frees the
    // object and clears the pointer. Left set, it would point at freed memory while the bar is
    // torn down.
    m_bar.m_pOrderPanel->DestroyWindow();
    delete m_bar.m_pOrderPanel;
    m_bar.m_pOrderPanel = nullptr;
}

// ---- The bar's handling of its panel's OK and cancel ---------------------------------------

class PanelResultTest : public OrderPanelTest {
protected:
    void SetUp() override {
        OrderPanelTest::SetUp();
        // The account is given the exchange code '0', the same market code that the rb2405 order
        // in AddWatchedBuy carries.
        m_bar.m_arAccounts[0].exchangeCodes[0] = '0';
        g_CfLogPath = (m_dir / "Cf.txt").c_str();
    }
    COrderPanel* BarPanel() { return static_cast<COrderPanel*>(m_bar.m_pOrderPanel); }
    std::string BarText(UINT id) {
        CString s;
        BarPanel()->GetDlgItemText(id, s);
        return (const char*)s;
    }
    // Opens a buy at the ask of 3501, as a click on the quote would. The ASSERT leaves just this
    // helper and not the calling test.
    void OpenFromQuote(int lots) {
        CodeItem code {g_FuturesTable[kRebar].key, kRebar, 0};
        m_bar.OpenOrderPanel(code, 0, "rb2405", 3501, lots, 0, 1, 0, 0);
        ASSERT_NE(BarPanel(), nullptr);
    }
    // The bar may destroy the panel while the click is handled, so p is not used after the
    // message, and callers have to ask BarPanel again.
    void Press(UINT id) {
        COrderPanel* p = BarPanel();
        p->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)p->GetDlgItem(id)->GetSafeHwnd());
        Pump();
    }
    // A conditional record watching a filled buy of 2 rb2405 with a stop loss at 3450; its index.
    int AddWatchedBuy() {
        // The record is filled and its index taken under one lock, so the index surely belongs to
        // the record just added.
        CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
        ConditionalOrderRecord* c = m_bar.AppendConditional();
        c->stage = COND_FILLED;
        c->order.code = {g_FuturesTable[kRebar].key, kRebar, 0};
        c->order.market = '0';
        std::strcpy(c->order.instrumentId, "rb2405");
        c->order.accountKey = 7;
        c->order.lots = 2;
        c->order.price = 3500;
        c->order.stopFlags = STOP_LOSS;
        c->order.stopLossPrice = 3450;
        return m_bar.m_arConditional.GetSize() - 1;
    }
};

TEST_F(PanelResultTest, OkPlacesThePanelsOrderAndClosesIt) {
    OpenFromQuote(2);
    Press(1044);
    // Without option 11 the panel closes after its order.
    EXPECT_EQ(m_bar.m_pOrderPanel, nullptr);
    ASSERT_EQ(m_bar.m_arOrders.GetSize(), 1);
    const OrderRecord& o = m_bar.m_arOrders[0];
    EXPECT_STREQ(o.instrumentId, "rb2405");
    EXPECT_EQ(o.lots, 2);
    EXPECT_EQ(o.price, 3501);
    EXPECT_EQ(o.flags, 0);
    EXPECT_EQ(o.accountKey, 7);
    // Option 1 is off, so the order goes out without asking.
    EXPECT_EQ(m_bar.confirmations, 0);
}

// The confirmed order goes out for the panel's account, found by its key after the box: the
// accounts before it may have logged out meanwhile, and once it has gone itself nothing goes.
TEST_F(PanelResultTest, TheConfirmedOrderFollowsThePanelsAccount) {
    // The places are now 10086 at 0, 10087 at 1 and 10088 at 2, with the keys 7, 8 and 9.
    for (const auto& [id, key] : { std::pair { "10087", 8 }, std::pair { "10088", 9 } }) {
        AccountRecord& a = m_bar.m_arAccounts[m_bar.AddAccount()];
        std::strcpy(a.accountId, id);
        a.accountKey = (int16_t)key;
        a.brokerFlags = BROKER_FLAG_CTP;
        a.exchangeCodes[0] = '0';
        a.pCtpSession.reset(new CCtpSession());
    }
    g_TradeBaseOptions[1] = 1;  // orders are confirmed
    // Whoever stands first logs out each time a box opens: 10086 at the first order and 10087 at
    // the second.
    m_bar.whileConfirming = [this] { m_bar.RemoveAccount(0); };
    const CodeItem code {g_FuturesTable[kRebar].key, kRebar, 0};
    m_bar.OpenOrderPanel(code, 0, "rb2405", 3501, 2, 0, 1, (int)MakeAccountWord(1, 8), 0);
    ASSERT_NE(BarPanel(), nullptr);
    Press(1044);  // 10086 logs out while the box is open: 10087 moves up, 10088 takes its place
    ASSERT_EQ(m_bar.confirmations, 1);
    ASSERT_EQ(m_bar.m_arOrders.GetSize(), 1);
    EXPECT_EQ(m_bar.m_arOrders[0].accountKey, 8);
    // The panel was opened for place 1 and key 8. After the log-out key 8 stands at place 0, while
    // the old place 1 would have given the order to key 9.
    EXPECT_EQ(m_bar.m_arOrders[0].accountSlot, 0);
    m_bar.OpenOrderPanel(code, 0, "rb2405", 3501, 2, 0, 1, (int)MakeAccountWord(0, 8), 0);
    ASSERT_NE(BarPanel(), nullptr);
    Press(1044);  // now 10087 itself goes
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 1);
    ASSERT_GE(m_bar.m_nLastMessage, 0);
    // The user is told which account the order was meant for, although it has left the list.
    EXPECT_NE(std::string(m_bar.m_arMessages[m_bar.m_nLastMessage].text.c_str()).find("10087"), std::string::npos);
}

TEST_F(PanelResultTest, AQuoteClickWithoutLotsTakesTheVarietysDefault) {
    OpenFromQuote(0);
    // Zero lots switch the panel to rule 2, which looks the lots up. The default comes from the
    // sample tables, so the check asks just for something other than zero.
    EXPECT_EQ(BarPanel()->m_nLotsRule, 2);
    EXPECT_NE(BarText(1037), "0");
}

TEST_F(PanelResultTest, OptionElevenKeepsThePanelAndThirteenClearsItsLots) {
    g_TradeBaseOptions[11] = 1;
    g_TradeBaseOptions[13] = 1;
    OpenFromQuote(2);
    COrderPanel* pPanel = BarPanel();
    // Kept to show that the panel takes the lots just ordered off its own figure at once: 27 would
    // become 25. The check that follows makes sure there is enough to take them from.
    const int openable = pPanel->m_nOpenableLots;
    ASSERT_GT(openable, 2);
    // The refresh is due two seconds after the order. The clock may move on during the click, so
    // it is read on both sides and the due time has to lie between the two readings plus 2.
    const int32_t before = (int32_t)platform::Now();
    Press(1044);
    const int32_t after = (int32_t)platform::Now();
    ASSERT_EQ(m_bar.m_pOrderPanel, pPanel);
    EXPECT_TRUE(pPanel->IsWindowVisible());
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 1);
    EXPECT_EQ(pPanel->m_nOpenableLots, openable - 2);
    EXPECT_EQ(BarText(1037), "0");
    EXPECT_GE(pPanel->m_tRefreshDue, before + 2);
    EXPECT_LE(pPanel->m_tRefreshDue, after + 2);
    // Cancel closes it.
    Press(2);
    EXPECT_EQ(m_bar.m_pOrderPanel, nullptr);
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 1);
}

TEST_F(PanelResultTest, ADeclinedConfirmationSendsNothing) {
    g_TradeBaseOptions[1] = 1;
    m_bar.confirmAnswer = 0;
    OpenFromQuote(2);
    Press(1044);
    EXPECT_EQ(m_bar.confirmations, 1);
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 0);
    // A declined order closes the panel just as a placed one does when option 11 is off.
    EXPECT_EQ(m_bar.m_pOrderPanel, nullptr);
}

TEST_F(PanelResultTest, AModifiedConditionalOrderTakesThePanelsStopsAndThePanelCloses) {
    // Set to show that a modification closes its panel even when order panels are kept open.
    g_TradeBaseOptions[11] = 1;
    const int n = AddWatchedBuy();
    m_bar.ModifyConditionalOrder(n);
    COrderPanel* pPanel = BarPanel();
    ASSERT_NE(pPanel, nullptr);
    // The index ties the panel to the record: OK then changes that record's stops and places no
    // order.
    EXPECT_EQ(pPanel->m_nModifiedIndex, n);
    CString text;
    pPanel->GetDlgItemText(1040, text);
    EXPECT_STREQ((const char*)text, "3450");
    pPanel->SetDlgItemText(1040, "3460");
    Press(1044);
    EXPECT_EQ(m_bar.m_pOrderPanel, nullptr);
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 0);
    EXPECT_EQ(m_bar.m_arConditional[n].order.stopLossPrice, 3460);
    EXPECT_EQ(m_bar.m_arConditional[n].order.stopFlags, STOP_LOSS);
}

// The manual close of a conditional order opens its panel as a manual close; a declined
// confirmation leaves the record watching its stops, and only the order placed marks it sent.
TEST_F(PanelResultTest, AManualCloseMarksItsRecordOnlyOnceItsOrderIsPlaced) {
    g_TradeBaseOptions[1] = 1;   // orders are confirmed
    g_TradeBaseOptions[11] = 1;  // panels stay open, but not a manual close's
    const int n = AddWatchedBuy();
    BYTE stageWhileAsked = 0;
    // Reads the stage at the moment of the question, when the record must not yet count as sent.
    // Taking the lock here works because the bar asks without holding it.
    m_bar.whileConfirming = [&] {
        CSingleLock lock(&m_bar.m_mtxOrderBook, TRUE);
        stageWhileAsked = m_bar.m_arConditional[n].stage;
    };
    // Declining comes first and accepting second on the same record. The second round can succeed
    // only if the first left the record as it was, so the number of orders equals the answer both
    // times.
    for (const int answer : { 0, 1 }) {
        SCOPED_TRACE(answer);
        m_bar.confirmAnswer = answer;
        m_bar.CloseConditionalOrder(n, 0, nullptr);
        ASSERT_NE(BarPanel(), nullptr);
        EXPECT_EQ(BarPanel()->m_nManualCloseIndex, n);
        CString caption;
        BarPanel()->GetWindowText(caption);
        // Searching backwards from position 0 finds the text just when the caption starts with it.
        EXPECT_EQ(std::string((const char*)caption).rfind("触发单手动平仓", 0), 0u) << (const char*)caption;
        Press(1044);
        EXPECT_EQ(stageWhileAsked, COND_FILLED);
        EXPECT_EQ(m_bar.m_arOrders.GetSize(), answer);
        EXPECT_EQ(m_bar.m_arConditional[n].stage, answer ? COND_MANUAL_SENT : COND_FILLED);
        if (answer) {
            EXPECT_EQ(BarPanel(), nullptr);  // a manual close's panel closes after its order
        }
        // A panel left from the declined round is closed here so that the next round opens its
        // own.
        if (BarPanel()) m_bar.ClosePanel();
    }
}

// While its order's box is open the panel takes nothing: a second click on 开仓, a double-click
// or 取消 act on nothing behind the box. Clicks the panel heard before the box came (a quick
// double-click taken at once) are one intent as well, and a cancel among them closes the panel
// once the order has gone. One box, one order.
enum class BoxClicks { kSecondClick, kDoubleClick, kCancel, kTwoBeforeTheBox, kCancelBeforeTheBox };
// The first three kinds of clicks happen while the box is open, the last two before it. Of the
// five, only the cancel made before the box closes the panel, and even then the order goes out
// first.
struct BoxClickCase {
    const char* name;
    BoxClicks clicks;
    bool panelStays;
};
class PanelUnderItsBoxTest : public PanelResultTest, public ::testing::WithParamInterface<BoxClickCase> {};

TEST_P(PanelUnderItsBoxTest, TakesNoClickAndOneIntentSendsOneOrder) {
    const BoxClickCase& c = GetParam();
    g_TradeBaseOptions[1] = 1;   // orders are confirmed
    g_TradeBaseOptions[11] = 1;  // the panel stays open after an order
    // The counting stub would not do here: it opens no window, so nothing would keep the clicks
    // from the panel behind it.
    m_bar.realBox = true;
    OpenFromQuote(2);
    // Taken before any click, because the panel may be gone by the time a handle is needed.
    const HWND hSend = BarPanel()->GetDlgItem(1044)->GetSafeHwnd(), hCancel = BarPanel()->GetDlgItem(IDCANCEL)->GetSafeHwnd();
    const POINT inside {5, 5};
    int boxes = 0;
    platform::SetModalDialogHook([&](CWnd* pBox) {
        if (!dynamic_cast<CTradeConfirmDlg*>(pBox)) {  // the trade login the bar opens once made
            pBox->SendMessage(WM_COMMAND, IDCANCEL);
            return;
        }
        // The extra clicks are made in the first box and pumped while it is still open. If one got
        // through to the panel, a second box would open and raise the count to 2. Every box is
        // then answered with OK, so a second one would also show up as a second order.
        if (++boxes == 1) {
            if (c.clicks == BoxClicks::kSecondClick) platform::SimulateClick(hSend, inside);
            if (c.clicks == BoxClicks::kCancel) platform::SimulateClick(hCancel, inside);
            if (c.clicks == BoxClicks::kDoubleClick) {
                platform::SimulateMouse(hSend, WM_LBUTTONDBLCLK, inside);
                platform::SimulateMouse(hSend, WM_LBUTTONUP, inside);
            }
            Pump();
        }
        pBox->SendMessage(WM_COMMAND, IDOK);
    });
    // Both early clicks are made before the queue is pumped, so the second is already waiting when
    // the first one opens the box.
    platform::SimulateClick(hSend, inside);
    if (c.clicks == BoxClicks::kTwoBeforeTheBox) platform::SimulateClick(hSend, inside);
    if (c.clicks == BoxClicks::kCancelBeforeTheBox) platform::SimulateClick(hCancel, inside);
    Pump();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 1);
    if (c.panelStays) {
        ASSERT_NE(BarPanel(), nullptr);
        EXPECT_TRUE(BarPanel()->IsWindowVisible());
    } else {
        EXPECT_EQ(BarPanel(), nullptr);
    }
}
INSTANTIATE_TEST_SUITE_P(Clicks, PanelUnderItsBoxTest, ::testing::Values(
    BoxClickCase{"ASecondClick", BoxClicks::kSecondClick, true},
    BoxClickCase{"ADoubleClick", BoxClicks::kDoubleClick, true},
    BoxClickCase{"Cancel", BoxClicks::kCancel, true},
    BoxClickCase{"TwoClicksBeforeTheBox", BoxClicks::kTwoBeforeTheBox, true},
    BoxClickCase{"CancelBeforeTheBox", BoxClicks::kCancelBeforeTheBox, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The risk disclosure beside a new panel, read from the program folder.
class RiskDisclosureTest : public OrderPanelTest {
protected:
    void SetUp() override {
        OrderPanelTest::SetUp();
        // The disclosure file is looked up by a relative name, so the temporary folder becomes the
        // current one. Each case then decides what the panel finds there.
        m_cwd = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.path());
        g_DeclareRisk = 1;
    }
    // The window goes first and the queue is pumped for what its end leaves behind, then the
    // pointer is cleared so that the next case starts without one. The old current folder comes
    // back before the temporary one is removed with the fixture.
    void TearDown() override {
        if (g_RiskDisclosureWnd) g_RiskDisclosureWnd->DestroyWindow();
        platform::PumpUntil([] { return false; }, 20);
        g_RiskDisclosureWnd = nullptr;
        g_DeclareRisk = 0;
        std::filesystem::current_path(m_cwd);
        OrderPanelTest::TearDown();
    }
    std::filesystem::path m_cwd;
};

TEST_F(RiskDisclosureTest, TheShippedTextStandsBesideThePanelWhileItIsOpen) {
    // The source path is built from the source folder and does not depend on the current one,
    // which is the temporary folder by now.
    std::filesystem::copy_file(std::filesystem::path(testsupport::kSourceDir) / "dist" / "DeclareRisk.rtf", "DeclareRisk.rtf");
    COrderPanel& panel = Open();
    EXPECT_TRUE(m_boxes.empty());
    ASSERT_NE(g_RiskDisclosureWnd, nullptr);
    EXPECT_TRUE(g_RiskDisclosureWnd->IsWindowVisible());
    CRect panelRect, riskRect;
    panel.GetWindowRect(&panelRect);
    g_RiskDisclosureWnd->GetWindowRect(&riskRect);
    // Beside the panel as it stood when it opened (a frame may still settle around it).
    EXPECT_EQ(riskRect.left, g_OrderPanelRect.right + 1);
    EXPECT_EQ(riskRect.top, g_OrderPanelRect.top);
    EXPECT_NEAR(riskRect.left, panelRect.right, 8);
    CString text;
    g_RiskDisclosureWnd->m_Edit.GetWindowText(text);
    EXPECT_EQ(std::string(text).rfind("期货交易风险说明书", 0), 0u);  // the RTF read as formatted text
    m_panel.reset();
    // Closing the panel hides the disclosure but does not destroy it, so the pointer can still be
    // used here, and TearDown destroys the window.
    EXPECT_FALSE(g_RiskDisclosureWnd->IsWindowVisible());
}

// A size of -1 means that no file is written at all, which is different from an empty one.
struct RiskFileCase { const char* name; long size; const char* message; };
class RiskFileTest : public RiskDisclosureTest, public ::testing::WithParamInterface<RiskFileCase> {};

TEST_P(RiskFileTest, AFileThatCannotBeShownIsSaidSoAndThePanelStillOpens) {
    if (GetParam().size >= 0) {
        std::ofstream out("DeclareRisk.rtf", std::ios::binary);
        out << std::string((size_t)GetParam().size, 'x');
    }
    COrderPanel& panel = Open();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], GetParam().message);
    EXPECT_EQ(g_RiskDisclosureWnd, nullptr);
    EXPECT_TRUE(panel.IsWindowVisible());
}
// The limit is 4 MiB: the file of 4194304 + 1 bytes is one byte too long. Its content is no RTF,
// but the message expected is the one about memory, so the size decides.
INSTANTIATE_TEST_SUITE_P(Files, RiskFileTest, ::testing::Values(
    RiskFileCase{"Missing", -1, "打开文件失败!"},
    RiskFileCase{"Huge", (4L << 20) + 1, "没有足够的内存!"}),  // read whole, so bounded
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

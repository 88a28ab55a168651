// The multi-account panel in its window: a closing method chosen, or remembered, while the offset
// is open falls back to the same lots for every account; the offset's kind brings back the
// method last used with it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameConfig.h"
#include "market/FrameSettings.h"
#include "market/Quote.h"
#include "market/TradeState.h"
#include "market/Utilities.h"
#include "platform/controls/ComboBox.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "resources/Resources.h"
#include "tests/market/SampleTables.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/SinkHost.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"
#include "trading/panels/MultiAccountOrderPanel.h"

namespace {

constexpr int kMultiPanelRebar = 0;  // rb2405 of the sample tables
enum : UINT { kMultiMethodBox = 1027, kMultiOffsetBox = 1029, kMultiCustomerBox = 1031, kMultiSendButton = 1044, kMultiUnitLabel = 1423 };
constexpr int kMultiLotsColumn = 5;

// The frame: frees the notices the bar posts to it.
class CMultiPanelFrame : public CWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_FRAME_NOTICE && (wParam == FRAME_NOTICE_TEXT || wParam == FRAME_NOTICE_ERROR_BOX)) {
            FreeTradeNotice(reinterpret_cast<BYTE*>(lParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class MultiAccountPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
        InstallSampleFutures();
        g_TradeIniPath = (m_dir / "LrTrade.ini").c_str();
        g_Trade2Dir = (m_dir.path().string() + "/LrTrade2/").c_str();
        g_TradeDir = (m_dir.path().string() + "/LrTrade/").c_str();
        g_TradeErrLogPath = (m_dir / "TradeErrlog.txt").c_str();
        g_LogPath = (m_dir / "log.txt").c_str();
        WritePrivateProfileString("TradeBroke", "模拟期货CTP", "80 9999", g_TradeIniPath);
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        m_savedOpenMethod = g_MultiOpenMethod;
        m_savedCloseMethod = g_MultiCloseMethod;
        m_savedAmounts = g_MultiAmounts;
        m_savedGroup = g_MultiGroup;
        g_MultiOpenMethod = 0;
        g_MultiCloseMethod = 4;
        g_MultiGroup = 0;
        // Method 0 gives every account 2 lots; method 4 closes 50 %.
        g_MultiAmounts = { 2, 10000, 80, 1, 50, 1, 1, 1 };
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 900, 600, nullptr, nullptr));
        m_host = std::make_unique<SinkHost>(m_frame.GetSafeHwnd());
        // The bar opens the trade login once it is made: no one logs in here.
        platform::SetModalDialogHook([](CWnd* pDialog) { pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0); });
        ASSERT_TRUE(m_bar.Create(&m_frame, TRADE_BAR_ID, WS_CHILD, TRADE_BAR_ID, 1));
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_boxes.push_back(text.c_str());
            return IDOK;
        });
        for (const char* id : { "10001", "10002", "10003" }) {
            AccountRecord& a = m_bar.m_arAccounts[m_bar.AddAccount()];
            std::strcpy(a.accountId, id);
            a.accountKey = (int16_t)(std::atoi(id) - 10000);
            a.brokerFlags = BROKER_FLAG_CTP;
            a.exchangeCodes[0] = '0';
            a.funds.available = 100000;
            a.groupNumber = 3;
            a.pCtpSession.reset(new CCtpSession());
        }
    }
    void TearDown() override {
        platform::SetMessageBoxHook({});
        platform::SetModalDialogHook(nullptr);
        m_panel.reset();
        if (m_bar.GetSafeHwnd()) m_bar.DestroyWindow();
        m_host.reset();
        m_frame.DestroyWindow();
        g_MultiOpenMethod = m_savedOpenMethod;
        g_MultiCloseMethod = m_savedCloseMethod;
        g_MultiAmounts = m_savedAmounts;
        g_MultiGroup = m_savedGroup;
    }
    CMultiAccountOrderPanel& Open() {
        CodeItem code { g_FuturesTable[kMultiPanelRebar].key, kMultiPanelRebar, 0 };
        m_panel = std::make_unique<CMultiAccountOrderPanel>(&m_bar.m_arAccounts, &code, IDD_MULTI_PANEL, &m_bar);
        std::strcpy(m_panel->m_szInstrumentId, "rb2405");
        EXPECT_TRUE(m_panel->Create(IDD_MULTI_PANEL, &m_bar));
        m_panel->ShowWindow(SW_SHOW);
        return *m_panel;
    }
    CComboBox* Box(UINT id) { return (CComboBox*)m_panel->GetDlgItem(id); }
    void Choose(UINT id, int nItem) {
        Box(id)->SetCurSel(nItem);
        m_panel->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)Box(id)->GetSafeHwnd());
    }
    std::string Unit() {
        CString s;
        m_panel->GetDlgItemText(kMultiUnitLabel, s);
        return (const char*)s;
    }
    std::vector<std::string> RowLots() {
        std::vector<std::string> out;
        for (int row = 0; row < m_panel->m_lstAccounts.GetItemCount(); ++row)
            out.push_back((const char*)m_panel->m_lstAccounts.GetItemText(row, kMultiLotsColumn));
        return out;
    }

    // What the user typed into the customer box (after what it shows, or over it), then the
    // focus leaving it. The box itself keeps typed text as it is (no completion).
    void TypeCustomer(const char* pszKeys, bool bAppend = false) {
        CComboBox* pBox = Box(kMultiCustomerBox);
        CString text;
        if (bAppend) pBox->GetWindowText(text);
        pBox->SetWindowText(text + pszKeys);
        m_panel->SendMessage(WM_COMMAND, MAKEWPARAM(kMultiCustomerBox, CBN_KILLFOCUS), (LPARAM)pBox->GetSafeHwnd());
    }
    CString CustomerText() {
        CString text;
        Box(kMultiCustomerBox)->GetWindowText(text);
        return text;
    }
    std::vector<std::string> RowIds() {
        std::vector<std::string> out;
        for (int row = 0; row < m_panel->m_lstAccounts.GetItemCount(); ++row)
            out.push_back((const char*)m_panel->m_lstAccounts.GetItemText(row, 1));
        return out;
    }

    TempDir m_dir;
    std::vector<std::string> m_boxes;
    CMultiPanelFrame m_frame;
    std::unique_ptr<SinkHost> m_host;
    CTradeBar m_bar;
    std::unique_ptr<CMultiAccountOrderPanel> m_panel;

private:
    int16_t m_savedOpenMethod { 0 }, m_savedCloseMethod { 4 }, m_savedGroup { 0 };
    std::vector<int32_t> m_savedAmounts;
};

struct MethodChoiceCase {
    const char* name;
    int offset;    // item of the offset box: 0 open, 1 close
    int chosen;    // item of the method box
    int method;    // the method the box ends on
    const char* unit;
    int16_t rememberedOpen;
};
class MultiPanelMethodTest : public MultiAccountPanelTest, public ::testing::WithParamInterface<MethodChoiceCase> {};

TEST_P(MultiPanelMethodTest, AClosingMethodNeedsAClosingOffset) {
    const MethodChoiceCase& c = GetParam();
    Open();
    if (c.offset != 0) Choose(kMultiOffsetBox, c.offset);
    Choose(kMultiMethodBox, c.chosen);
    EXPECT_EQ(Box(kMultiMethodBox)->GetCurSel(), c.method);
    EXPECT_EQ(Unit(), c.unit);
    EXPECT_EQ(g_MultiOpenMethod, c.rememberedOpen);
    if (c.method == 0) {
        EXPECT_EQ(RowLots(), (std::vector<std::string> { "2", "2", "2" }));
        for (const AccountRecord& a : m_bar.m_arAccounts) EXPECT_EQ(a.panelLots, 2);
    }
}
INSTANTIATE_TEST_SUITE_P(Choices, MultiPanelMethodTest, ::testing::Values(
    MethodChoiceCase{"ClosePercentWhileOpening", 0, 4, 0, "手数", 0},
    MethodChoiceCase{"FirstThenCloseRatioWhileOpening", 0, 5, 0, "手数", 0},
    MethodChoiceCase{"FundsPercentWhileOpening", 0, 2, 2, "%", 2},
    MethodChoiceCase{"ClosePercentWhileClosing", 1, 4, 4, "%", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiAccountPanelTest, AClosingMethodRememberedForOpeningOpensOnTheSameLots) {
    g_MultiOpenMethod = 4;
    Open();
    EXPECT_EQ(Box(kMultiMethodBox)->GetCurSel(), 0);
    EXPECT_EQ(g_MultiOpenMethod, 0);
    EXPECT_EQ(RowLots(), (std::vector<std::string> { "2", "2", "2" }));
}

TEST_F(MultiAccountPanelTest, TheOffsetsKindBringsBackItsMethod) {
    Open();
    Choose(kMultiMethodBox, 6);
    Choose(kMultiOffsetBox, 1);
    EXPECT_EQ(Box(kMultiMethodBox)->GetCurSel(), 4);
    EXPECT_EQ(Unit(), "%");
    Choose(kMultiOffsetBox, 2);  // close today: still a closing kind, the method stays
    EXPECT_EQ(Box(kMultiMethodBox)->GetCurSel(), 4);
    Choose(kMultiOffsetBox, 0);
    EXPECT_EQ(Box(kMultiMethodBox)->GetCurSel(), 6);
    EXPECT_EQ(g_MultiOpenMethod, 6);
    EXPECT_EQ(g_MultiCloseMethod, 4);
}

// The customer box takes one or two digits for a group: "8" is group 8, not the account whose
// id begins with 8; "2", then "8" typed after the "组2" the box shows, is group 28.
struct CustomerTypingCase {
    const char* name;
    std::vector<const char*> typed;  // each typed after what the box shows, the focus leaving between
    const char* boxText;
    std::vector<std::string> rows;
};
class MultiPanelCustomerTest : public MultiAccountPanelTest, public ::testing::WithParamInterface<CustomerTypingCase> {};

TEST_P(MultiPanelCustomerTest, TypedDigitsChooseTheirGroup) {
    const CustomerTypingCase& c = GetParam();
    std::strcpy(m_bar.m_arAccounts[2].accountId, "88001");
    m_bar.m_arAccounts[2].groupNumber = 8;
    Open();
    for (size_t i = 0; i < c.typed.size(); ++i) TypeCustomer(c.typed[i], i > 0);
    EXPECT_EQ(CustomerText(), c.boxText);
    EXPECT_EQ(RowIds(), c.rows);
}
INSTANTIATE_TEST_SUITE_P(Groups, MultiPanelCustomerTest, ::testing::Values(
    CustomerTypingCase{"GroupEight", {"8"}, "组8", {"88001"}},
    CustomerTypingCase{"GroupThree", {"3"}, "组3", {"10001", "10002"}},
    CustomerTypingCase{"TwoThenEightIsGroupTwentyEight", {"2", "8"}, "分组(1..99, 输入数字)", {}},
    CustomerTypingCase{"AnAccountsTail", {"0002"}, "10002-@模拟期货CTP", {"10002"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing is sent for an empty account list: the user is told, and the panel stays to choose.
// The group member list's weight is the panel's for its account, whether or not the account's own
// group is the one listed; the others keep their own weights.
TEST_F(MultiAccountPanelTest, TheMemberListsWeightCountsForAnAccountOfTheGroup) {
    for (int i = 0; i < m_bar.m_arAccounts.GetSize(); ++i) m_bar.m_arAccounts[i].weight = 1;
    TeamAccountRatio member {};
    std::strcpy(member.accountId, "10002");
    member.teamKey = 3;
    member.brokerIndex = m_bar.m_arAccounts[1].brokerIndex;
    member.ratio = 2.5f;
    g_TeamAccountRatios.Add(member);
    Open().FillAccountList(3, -1);
    g_TeamAccountRatios.RemoveAll();
    EXPECT_EQ(m_bar.m_arAccounts[0].panelWeight, 1.0f);
    EXPECT_EQ(m_bar.m_arAccounts[1].panelWeight, 2.5f);
    EXPECT_EQ(m_bar.m_arAccounts[2].panelWeight, 1.0f);
}

TEST_F(MultiAccountPanelTest, AnOrderForNoAccountIsRefusedAndThePanelStays) {
    Open();
    TypeCustomer("2");
    TypeCustomer("8", true);
    ASSERT_TRUE(RowIds().empty());
    CWnd* pSend = m_panel->GetDlgItem(kMultiSendButton);
    m_panel->SendMessage(WM_COMMAND, MAKEWPARAM(kMultiSendButton, BN_CLICKED), (LPARAM)pSend->GetSafeHwnd());
    EXPECT_EQ(m_boxes, (std::vector<std::string> { "未选择下单帐户!" }));
    EXPECT_TRUE(m_panel->IsWindowVisible());
    platform::ProcessPendingEvents(0);
    EXPECT_EQ(m_bar.m_arOrders.GetSize(), 0);
    // Choosing accounts afterwards is what the panel stayed for.
    TypeCustomer("3");
    EXPECT_EQ(RowIds(), (std::vector<std::string> { "10001", "10002", "10003" }));
}

}  // namespace

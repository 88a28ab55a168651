// The trade dialogs as their callers run them: the soft keypad and its receiver, the password,
// confirmation, prompt, list, four-field and settlement-date dialogs, and the trade login.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/KeypadDlg.h"
#include "framework/PasswordDlg.h"
#include "market/AppMessages.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "platform/controls/Edit.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "resources/Resources.h"
#include "tests/platform/TempDir.h"
#include "trading/book/TradeEvents.h"
#include "trading/book/TradeLoginIni.h"
#include "trading/ctp/CtpSession.h"
#include "trading/dialogs/FourFieldDlg.h"
#include "trading/dialogs/PromptDlg.h"
#include "trading/dialogs/TradeConfirmDlg.h"
#include "trading/dialogs/TradeListDlg.h"
#include "trading/dialogs/TradeLoginDialog.h"

namespace {

// A window that writes down what is posted to it.
class CPostSink : public CWnd {
public:
    // Each captured message adds one entry here and its lParam to params at the same index, so the
    // two vectors stay in step and posted can be compared as plain pairs.
    std::vector<std::pair<UINT, WPARAM>> posted;
    std::vector<LPARAM> params;

protected:
    // Captures the two message kinds and ends their handling with 0. Everything else goes to CWnd,
    // which the window still needs for its own creation, painting and destruction.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYPAD_KEY || message == WM_TRADE_EVENT) {
            posted.emplace_back(message, wParam);
            params.push_back(lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Runs modal dialogs without a user. A test installs a hook, DoModal hands the hook the open
// dialog, and the hook reads controls, sends commands and ends the dialog itself. Message boxes
// are answered with IDOK and their text kept in m_messages, so a test can tell whether a dialog
// complained.
class TradeDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
        // The sink is a real window because the code under test posts to it. A failed creation
        // stops the test here instead of letting later checks fail for lack of a receiver.
        ASSERT_TRUE(m_sink.CreateEx(0, nullptr, "sink", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_messages.push_back(text.c_str());
            return IDOK;
        });
    }
    // Both hooks are process-wide and hold references: the message box hook to this fixture, the
    // modal hooks to locals of the test body. They are cleared here so that a later test cannot
    // call into objects that are gone.
    void TearDown() override {
        m_sink.DestroyWindow();
        platform::SetModalDialogHook(nullptr);
        platform::SetMessageBoxHook(nullptr);
    }
    static std::string Text(CWnd* pDialog, int id) {
        CString text;
        pDialog->GetDlgItemText(id, text);
        return text.c_str();
    }
    // False for a hidden control and also for an id the dialog does not have.
    static bool Visible(CWnd* pDialog, int id) { return pDialog->GetDlgItem(id) && pDialog->GetDlgItem(id)->IsWindowVisible(); }
    // The condition stays false, so the loop runs for its full limit of 30. Posted messages get
    // delivered in that time, which a plain SendMessage would not need.
    void Pump() { platform::PumpUntil([] { return false; }, 30); }

    CPostSink m_sink;
    std::vector<std::string> m_messages;
};

// ---- the soft keypad ----------------------------------------------------------------------

TEST(KeypadLayoutTest, EachLayoutIsAPermutationAndNoTwoAreAlike) {
    std::set<std::string> rows;
    // Sorting a row must give each digit exactly once, which proves the permutation. Equal rows
    // would collapse in the set, so its size shows that they all differ.
    for (const char* row : g_KeypadLayouts) {
        std::string sorted(row);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, "0123456789");
        rows.insert(row);
    }
    EXPECT_EQ(rows.size(), (size_t)KEYPAD_LAYOUTS);
}

TEST_F(TradeDialogsTest, TheKeypadSitsUnderTheFieldAndPostsItsButtons) {
    CRect placed;
    std::string digits;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        pDialog->GetWindowRect(&placed);
        // The ten digit buttons have consecutive ids, and their captions read in id order spell
        // the layout string given to the constructor.
        for (int id = 1408; id <= 1417; ++id) digits += Text(pDialog, id);
        // A button posts its position, not its digit: 1412 is the fifth button, so the message
        // carries 4 although its caption in this layout is 1. The receiver has to translate the
        // position through the layout in use.
        pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(1412, BN_CLICKED), (LPARAM)pDialog->GetDlgItem(1412)->GetSafeHwnd());
        pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(1418, BN_CLICKED), (LPARAM)pDialog->GetDlgItem(1418)->GetSafeHwnd());
        // A double click must count as a press too, because a fast second click on a button
        // arrives as BN_DOUBLECLICKED instead of BN_CLICKED.
        pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(1419, BN_DOUBLECLICKED), (LPARAM)pDialog->GetDlgItem(1419)->GetSafeHwnd());
        EXPECT_TRUE(pDialog->IsWindowVisible());  // the buttons leave it open
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    CKeypadDlg dlg(CRect(100, 200, 220, 218), "7305198246", &m_sink);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The keypad keeps the field's left edge, 100, and opens 5 below its bottom edge: 218 + 5 =
    // 223.
    EXPECT_EQ(placed.TopLeft(), CPoint(100, 223));
    EXPECT_EQ(digits, "7305198246");
    Pump();
    // The order matters as well as the content: digit position, backspace, clear, and at the end
    // the close notice that IDOK causes.
    const std::vector<std::pair<UINT, WPARAM>> expected {
        {WM_KEYPAD_KEY, 4}, {WM_KEYPAD_KEY, KEYPAD_BACKSPACE}, {WM_KEYPAD_KEY, KEYPAD_CLEAR}, {WM_KEYPAD_KEY, KEYPAD_CLOSED}};
    EXPECT_EQ(m_sink.posted, expected);
}

TEST_F(TradeDialogsTest, TwoOpeningsInOneSecondShowTwoLayoutsAndTheReceiverTypesTheirDigits) {
    CEdit target;
    ASSERT_TRUE(target.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &m_sink, 1008));
    // The clock stands still for the whole test, so openings that differ cannot owe it to the
    // passing of time.
    g_CurTimeT = 1760000003;  // layout 3 of this second
    std::vector<std::string> shown;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        // Only the caption of the first button is kept, so the checks below ask that neighbouring
        // openings differ in their very first digit.
        shown.push_back(Text(pDialog, 1408));
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    OpenSoftKeypad(&m_sink, target.GetSafeHwnd());
    OpenSoftKeypad(&m_sink, target.GetSafeHwnd());
    OpenSoftKeypad(&m_sink, target.GetSafeHwnd());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    // The receiver types the digit of the layout in use (the last opened).
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        // The keys go straight to the receiver without a button press or a posted message.
        // Positions 0, 9, 9 and a backspace leave two digits behind.
        KeypadKey(0);
        KeypadKey(9);
        KeypadKey(9);
        KeypadKey(KEYPAD_BACKSPACE);
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    // Text already in the field shows that keys add to it: "x", then the digit at position 0, then
    // one digit at position 9, makes the length of 3 expected below.
    target.SetWindowText("x");
    OpenSoftKeypad(&m_sink, target.GetSafeHwnd());
    CString typed;
    target.GetWindowText(typed);
    const int n = NextKeypadLayout(g_CurTimeT);  // the one after: not the layout just used
    EXPECT_EQ(typed.GetLength(), 3);
    // typed[1] is the digit that position 0 gave. std::string(pointer, 1) takes the first
    // character of layout n, so the two being unequal shows that the layout has moved on since the
    // last opening.
    EXPECT_NE(std::string(g_KeypadLayouts[n], 1), std::string(1, typed[1])) << "layout " << n;
    KeypadKey(KEYPAD_CLEAR);
    target.GetWindowText(typed);
    EXPECT_STREQ(typed.c_str(), "");
    KeypadKey(KEYPAD_CLOSED);
    KeypadKey(1);  // forgotten: nothing more is typed
    target.GetWindowText(typed);
    EXPECT_STREQ(typed.c_str(), "");
    // The clock is a global that outlives the test, so it is put back to 0 for the tests that
    // follow.
    g_CurTimeT = 0;
}

// ---- the password, confirmation, prompt, list and four-field dialogs -----------------------

TEST_F(TradeDialogsTest, ASingleEntryPasswordThatDiffersEndsWithOkButNotAccepted) {
    CString password = "123456";
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        EXPECT_FALSE(Visible(pDialog, 1010));
        pDialog->SetDlgItemText(1008, "654321");
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    // With 1 as the last argument the entry is compared with the string passed in. A mismatch
    // still closes the dialog with IDOK, so a caller has to look at m_bAccepted and not at the
    // return value alone.
    CPasswordDlg dlg("指标公式管理密码验证", &password, 1);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_bAccepted, 0);
}

TEST_F(TradeDialogsTest, ThePasswordKeypadButtonsTypeIntoTheirFields) {
    CString password;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        // The same hook runs for two nested dialogs, since the keypad opens from inside the
        // password dialog's button handler. A one-character caption on 1408 marks the keypad.
        // Without this branch the keypad would be driven as if it were the password dialog.
        if (Text(pDialog, 1408).size() == 1) {  // the keypad over the password dialog
            pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(1408, BN_CLICKED), 0);
            pDialog->SendMessage(WM_COMMAND, IDOK, 0);
            return;
        }
        for (int id : { 1114, 1115 }) {
            pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
            // The digit travels as a posted message, so the loop must run before the field is read
            // and before the next keypad opens with another target.
            platform::PumpUntil([] { return false; }, 30);
        }
        EXPECT_EQ(Text(pDialog, 1008).size(), 1u);
        EXPECT_EQ(Text(pDialog, 1009).size(), 1u);
        // Successive keypads use different layouts, so the first button gives the two fields
        // different digits. The second entry is made equal to the first so that the dialog can
        // accept the change.
        pDialog->SetDlgItemText(1009, Text(pDialog, 1008).c_str());
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    // With 0 as the last argument the dialog takes a new password entered twice. Here password
    // starts empty and receives the accepted entry, one digit long.
    CPasswordDlg dlg("修改交易密码", &password, 0);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_bAccepted, 1);
    EXPECT_EQ(password.GetLength(), 1);
}

TEST_F(TradeDialogsTest, AConfirmationWithoutASecondTextShowsConfirmAndBackAndEscGivesZero) {
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        EXPECT_EQ(Text(pDialog, IDOK), "确 认");
        EXPECT_TRUE(Visible(pDialog, IDOK));
        EXPECT_FALSE(Visible(pDialog, 3));
        EXPECT_FALSE(Visible(pDialog, 4));
        EXPECT_TRUE(Visible(pDialog, IDCANCEL));
        EXPECT_EQ(Text(pDialog, 1397), "买入 rb2610 1手");
        pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0);  // what Esc sends
    });
    // Empty button texts give the default caption on IDOK and hide button 3. Button 4 stays hidden
    // because m_strThird was not set.
    CTradeConfirmDlg dlg("委托确认", "买入 rb2610 1手", "", "", 0, 0);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nResult, 0);
}

// A button id to press and the m_nResult expected from it.
struct ConfirmCase { int button; int result; };
class ConfirmButtonTest : public TradeDialogsTest, public ::testing::WithParamInterface<ConfirmCase> {};
TEST_P(ConfirmButtonTest, EachButtonHasItsResult) {
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        EXPECT_EQ(Text(pDialog, 3), "放弃");
        EXPECT_EQ(Text(pDialog, 4), "宣告撤单");
        pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(GetParam().button, BN_CLICKED), 0);
    });
    CTradeConfirmDlg dlg("行权操作", "行权?", "执行", "放弃", 1, 2);
    // The third text has to be set before DoModal. It captions button 4, which the dialog shows
    // only when asked for.
    dlg.m_strThird = "宣告撤单";
    dlg.DoModal();
    EXPECT_EQ(dlg.m_nResult, GetParam().result);
}
// Callers tell the choices apart by m_nResult: IDOK gives 1, button 3 gives 2, button 4 gives 4,
// and leaving through IDCANCEL gives 0.
INSTANTIATE_TEST_SUITE_P(Buttons, ConfirmButtonTest, ::testing::Values(ConfirmCase{IDOK, 1}, ConfirmCase{3, 2}, ConfirmCase{4, 4},
                                                                       ConfirmCase{IDCANCEL, 0}));

TEST_F(TradeDialogsTest, APromptInTextModeReturnsTheTextAndIgnoresTheNumber) {
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        EXPECT_FALSE(Visible(pDialog, 1394));
        EXPECT_TRUE(Visible(pDialog, 1395));
        EXPECT_EQ(Text(pDialog, 1279), "提示:可带小数");
        EXPECT_EQ(Text(pDialog, 1278), "权数:");
        EXPECT_EQ(Text(pDialog, 1395), "1.5");
        // In text mode the number box 1394 is hidden and must not be parsed. This text would be
        // refused as a number, yet no message box appears and m_nValue keeps the 7 from the
        // constructor.
        pDialog->SetDlgItemText(1394, "not a number");
        pDialog->SetDlgItemText(1395, "2.25");
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    CPromptDlg dlg("帐户1001 权数输入", "权数:", 7);
    // The mode, the message and the initial text are read when the dialog opens, so they are set
    // between construction and DoModal.
    dlg.m_bTextMode = 1;
    dlg.m_strMessage = "提示:可带小数";
    dlg.m_strText = "1.5";
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.m_strText.c_str(), "2.25");
    EXPECT_EQ(dlg.m_nValue, 7u);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(TradeDialogsTest, CancelOrderInAPromptEndsAsOkWithItsFlag) {
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        EXPECT_TRUE(Visible(pDialog, 1008));
        pDialog->SetDlgItemText(1394, "3650");
        // Button 1008 ends the dialog the way OK does, reading the number on the way: 3600 goes in
        // and 3650 comes out. As the return value is IDOK in both cases, a caller must test
        // m_bCancelOrder before it acts on the price.
        pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), 0);
    });
    CPromptDlg dlg("改价下单", "新价格:", 3600);
    dlg.m_bShowCancelButton = 1;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_bCancelOrder, 1);
    EXPECT_EQ(dlg.m_nValue, 3650u);
}

TEST_F(TradeDialogsTest, ANegativeNumberKeepsThePromptOpen) {
    // Counts the runs of the hook. One run with one message box shows that the refused -5 left the
    // same dialog open instead of opening a new one.
    int tries = 0;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        EXPECT_FALSE(Visible(pDialog, 1008));
        pDialog->SetDlgItemText(1394, "-5");
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
        ++tries;
        EXPECT_TRUE(pDialog->IsWindowVisible());
        // The refused entry did not end the dialog, so the hook has to cancel it or DoModal would
        // not return.
        pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    CPromptDlg dlg("期权自对冲申请", "自对冲手数:", 1);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(TradeDialogsTest, FourFieldsHideTheUnlabelledOnesAndReturnTheValues) {
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        EXPECT_EQ(Text(pDialog, 1278), "默认下单手数");
        EXPECT_EQ(Text(pDialog, 1395), "20");
        EXPECT_TRUE(Visible(pDialog, 1396));
        // Labels start at id 1278 and fields at 1394, paired by index. The fourth label is empty,
        // so both 1281 and 1397 are hidden.
        EXPECT_FALSE(Visible(pDialog, 1397));
        EXPECT_FALSE(Visible(pDialog, 1281));
        pDialog->SetDlgItemText(1394, "3");
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    CFourFieldDlg dlg;
    dlg.m_strCaption = "合约代码: rb";
    dlg.m_strLabels[0] = "默认下单手数";
    dlg.m_strLabels[1] = "默认止损点数";
    dlg.m_strLabels[2] = "默认止盈点数";
    dlg.m_nValues[0] = 1;
    dlg.m_nValues[1] = 20;
    // A value in a slot without a label is not shown but must come back unchanged: 99 goes in and
    // 99 comes out.
    dlg.m_nValues[3] = 99;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nValues[0], 3u);
    EXPECT_EQ(dlg.m_nValues[3], 99u);
}

TEST_F(TradeDialogsTest, AListWindowTellsItsOwnerOfARowOnlyAndHidesOnClose) {
    CTradeListDlg dlg;
    ASSERT_TRUE(dlg.Create(348, nullptr));
    dlg.m_ctlList.InsertColumn(0, "合约", LVCFMT_LEFT, 80);
    dlg.m_ctlList.InsertItem(0, "m2609-C-3000");
    dlg.m_ctlList.SetItemData(0, 42);
    // Builds the notification a list control sends to its parent on a double click and sends it to
    // the dialog directly. The item index is the only part that varies, with -1 standing for a
    // click beside the rows.
    const auto dblclk = [&](int item) {
        NMITEMACTIVATE n {};
        n.hdr.hwndFrom = dlg.m_ctlList.GetSafeHwnd();
        n.hdr.idFrom = 1006;
        n.hdr.code = NM_DBLCLK;
        n.iItem = item;
        dlg.SendMessage(WM_NOTIFY, 1006, (LPARAM)&n);
    };
    // Three double clicks but one expected event: without an owner there is nobody to tell, and -1
    // names no row. Only the last click, on row 0 with the owner set, may post.
    dblclk(0);  // no owner yet
    dlg.m_pOwner = &m_sink;
    dblclk(-1);  // the empty area
    dblclk(0);
    Pump();
    ASSERT_EQ(m_sink.posted.size(), 1u);
    EXPECT_EQ(m_sink.posted[0], std::make_pair((UINT)WM_TRADE_EVENT, (WPARAM)TRADE_EVENT_SELF_CLOSE_CANCEL));
    // The row's item data travels as the lParam, so the owner can find the entry without asking
    // the list.
    EXPECT_EQ(m_sink.params[0], 42);
    dlg.ShowWindow(SW_SHOW);
    dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    // Closing this modeless window hides it and keeps its handle and rows for the next showing.
    // That is why the test has to destroy it explicitly.
    EXPECT_TRUE(::IsWindow(dlg.GetSafeHwnd()));
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.DestroyWindow();
}

// ---- the trade login dialog -----------------------------------------------------------------

class TradeLoginDialogTest : public TradeDialogsTest {
protected:
    // Gives each test its own ini file. The path must be set and the file written before
    // LoadTradeLoginIni fills the global tables the dialog reads. The expected return value, 2, is
    // the number of brokers: broker 0 has two servers and two accounts, broker 1 has one of each.
    void SetUp() override {
        TradeDialogsTest::SetUp();
        m_saved = g_TradeIniPath;
        g_TradeIniPath = (m_dir / "LrTrade.ini").c_str();
        TempDir::Write(m_dir / "LrTrade.ini",
                       "[TradeBroke]\r\n模拟期货CTP=80 9999\r\nLirano网关=0 0001\r\n"
                       "[TradeServers]\r\n电信=0 127.0.0.1\r\n联通=0 127.0.0.2\r\n网关=1 127.0.0.1 17713 a b\r\n"
                       "[TradeAccount]\r\n10001_0=10001 0 1\r\n10002_0=10002 0 2\r\n20001_1=20001 1 3\r\n"
                       "[TaSvrSel]\r\n0=联通\r\n[TaAccountSel]\r\n0=10002\r\n");
        ASSERT_EQ(LoadTradeLoginIni(g_TradeIniPath), 2);
    }
    // Undoes the global changes, including the flag that the login dialog sets from its check box,
    // and calls the base last because that one destroys the window and the hooks.
    void TearDown() override {
        g_TradeIniPath = m_saved;
        LoadTradeLoginIni("");
        g_ClearCtpFlow = 0;
        TradeDialogsTest::TearDown();
    }
    // Row texts in display order. A row holds its 1-based number, a tab and the server name.
    static std::vector<std::string> Rows(CListBox& list) {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetCount(); ++i) {
            CString text;
            list.GetText(i, text);
            rows.push_back(text.c_str());
        }
        return rows;
    }
    // Reads the ini file itself and not the loaded tables, so it shows what the dialog really
    // stored. A missing key gives an empty string.
    std::string Value(const char* section, const char* key) {
        char buf[256] = {};
        GetPrivateProfileString(section, key, "", buf, sizeof buf, g_TradeIniPath);
        return buf;
    }

    TempDir m_dir;
    CString m_saved;
};

TEST_F(TradeLoginDialogTest, ItListsTheBrokersServersAndTheLastAccountThenFollowsTheBroker) {
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        auto* p = static_cast<CTradeLoginDialog*>(pDialog);
        EXPECT_EQ(p->m_cbBroker.GetCount(), 2);
        EXPECT_EQ(p->m_cbBroker.GetCurSel(), 0);
        EXPECT_EQ(Rows(p->m_lbServers), (std::vector<std::string> {" 1\t电信", " 2\t联通"}));
        // The ini names 联通 as the last server of broker 0. It is the second row, hence selection
        // 1. The account 10002 is preselected by the same kind of entry.
        EXPECT_EQ(p->m_lbServers.GetCurSel(), 1);
        EXPECT_EQ(p->m_cbAccount.GetCount(), 2);
        EXPECT_EQ(Text(pDialog, 1027), "10002");
        EXPECT_EQ(IsDlgButtonChecked(pDialog->GetSafeHwnd(), 1273), BST_CHECKED);
        EXPECT_FALSE(pDialog->GetDlgItem(1009)->IsWindowEnabled());
        EXPECT_NE(pDialog->GetDlgItem(1114)->SendMessage(BM_GETIMAGE, IMAGE_ICON, 0), 0);  // the keypad icon
        p->m_cbBroker.SetCurSel(1);
        // SetCurSel changes the selection without notifying the parent, so the CBN_SELCHANGE a
        // user's choice would cause is sent by hand. Without it the server and account lists would
        // still be those of broker 0.
        pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(1026, CBN_SELCHANGE), (LPARAM)p->m_cbBroker.GetSafeHwnd());
        EXPECT_EQ(Rows(p->m_lbServers), (std::vector<std::string> {" 1\t网关"}));
        EXPECT_EQ(Text(pDialog, 1027), "20001");
        pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    CTradeLoginDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(TradeLoginDialogTest, WithAccountsLoggedInTheFirstOtherRememberedAccountIsOffered) {
    CArray<AccountRecord> accounts;
    accounts.SetSize(1);
    // Broker 0 remembers 10001 and 10002. With 10001 already logged in, the dialog should offer
    // 10002. The dialog gets a pointer to this array, which therefore has to outlive DoModal.
    std::strcpy(accounts[0].accountId, "10001");
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        EXPECT_EQ(Text(pDialog, 1027), "10002");
        pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    CTradeLoginDialog dlg;
    dlg.m_pAccounts = &accounts;
    dlg.DoModal();
}

// The radio button pressed and the remembered ids expected afterwards, each followed by a space as
// the loop in the test joins them.
struct RememberCase { int radio; const char* remembered; };
class LoginRememberTest : public TradeLoginDialogTest, public ::testing::WithParamInterface<RememberCase> {};
TEST_P(LoginRememberTest, OkRemembersByItsModeAndGivesTheLogin) {
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        auto* p = static_cast<CTradeLoginDialog*>(pDialog);
        p->m_cbAccount.SetWindowText("10003");
        pDialog->SetDlgItemText(1008, "secret");
        pDialog->CheckRadioButton(1273, 1275, GetParam().radio);
        // The first server replaces the remembered 联通, so the 电信 found in the ini later must come
        // from this login.
        p->m_lbServers.SetCurSel(0);
        pDialog->CheckDlgButton(1436, BST_CHECKED);
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    CTradeLoginDialog dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.m_strAccountId.c_str(), "10003");
    EXPECT_STREQ(dlg.m_strPassword.c_str(), "secret");
    EXPECT_EQ(dlg.m_nServerIndex, 0);
    EXPECT_EQ(dlg.m_nGroup, 0);
    // The three radio buttons have consecutive ids, so the mode is the distance from the first:
    // 1273 gives 0, 1274 gives 1 and 1275 gives 2.
    EXPECT_EQ(dlg.m_nRememberMode, GetParam().radio - 1273);
    // The ini already uses the keys 1, 2 and 3, across both brokers, so the new account gets 4.
    EXPECT_EQ(dlg.m_nAccountKey, 4);  // a key of its own, remembered or not
    EXPECT_EQ(g_ClearCtpFlow, 1);
    // The last server and account are stored in each of the three modes, even in the one that
    // leaves the new account out of the remembered list.
    EXPECT_EQ(Value("TaSvrSel", "0"), "电信");
    EXPECT_EQ(Value("TaAccountSel", "0"), "10003");
    std::string remembered;
    for (int i = 0; i < g_RememberedAccountIds.GetSize(); ++i) remembered += std::string(g_RememberedAccountIds[i].c_str()) + " ";
    EXPECT_EQ(remembered, GetParam().remembered);
}
// Mode 1273 adds 10003 to the list. Mode 1274 keeps it as the sole account of broker 0, so 10001
// and 10002 go while 20001 of broker 1 stays. Mode 1275 leaves the list as it was.
INSTANTIATE_TEST_SUITE_P(Modes, LoginRememberTest, ::testing::Values(
    RememberCase{1273, "10001 10002 20001 10003 "},
    RememberCase{1274, "10003 20001 "},
    RememberCase{1275, "10001 10002 20001 "}));

// The dynamic-password switch is the frame's "OncePassword": read at start, shown by the dialog,
// switched there and written back at exit, so that the next run starts with it.
struct DynamicSwitchCase {
    const char* stored;
    bool shownOn;
    const char* storedAfter;  // after the user switched it
};
class LoginDynamicSwitchTest : public TradeLoginDialogTest, public ::testing::WithParamInterface<DynamicSwitchCase> {};
TEST_P(LoginDynamicSwitchTest, TheSwitchIsKeptAcrossRuns) {
    const DynamicSwitchCase& c = GetParam();
    const CString savedCfg = g_ClientCfgPath;
    g_ClientCfgPath = (m_dir / "vmClient.cfg").c_str();
    TempDir::Write(m_dir / "vmClient.cfg", std::string("[Setup]\r\nOncePassword=") + c.stored + "\r\n");
    // Opens the login dialog once and returns the switch as it was on opening, before any change.
    // The field 1009 must be enabled exactly when the switch is on.
    const auto shown = [&](bool bSwitch) {
        bool bOn = false;
        platform::SetModalDialogHook([&](CWnd* pDialog) {
            bOn = IsDlgButtonChecked(pDialog->GetSafeHwnd(), 1132) == BST_CHECKED;
            EXPECT_EQ(pDialog->GetDlgItem(1009)->IsWindowEnabled() != 0, bOn);
            if (bSwitch) {
                pDialog->CheckDlgButton(1132, bOn ? BST_UNCHECKED : BST_CHECKED);
                // CheckDlgButton changes the mark without a notification, so the click is sent as
                // well. The dialog is then cancelled, which shows that the switch takes effect on
                // the click and does not wait for OK.
                pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(1132, BN_CLICKED), (LPARAM)pDialog->GetDlgItem(1132)->GetSafeHwnd());
            }
            pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        CTradeLoginDialog dlg;
        dlg.DoModal();
        return bOn;
    };
    ReadChartSettings();  // the first run
    EXPECT_EQ(shown(true), c.shownOn);
    WriteBackChangedSettings();
    char value[8] = {};
    GetPrivateProfileString("Setup", "OncePassword", "", value, sizeof value, g_ClientCfgPath);
    EXPECT_STREQ(value, c.storedAfter);
    // Reading the file again stands for a restart: the second opening has to show the written
    // value, not one merely left in memory.
    ReadChartSettings();  // the next run
    EXPECT_EQ(shown(false), !c.shownOn);
    g_OncePassword = 0;
    g_ClientCfgPath = savedCfg;
}
INSTANTIATE_TEST_SUITE_P(Runs, LoginDynamicSwitchTest, ::testing::Values(
    DynamicSwitchCase{"1", true, "0"},
    DynamicSwitchCase{"0", false, "1"}));

TEST_F(TradeLoginDialogTest, AGroupNumberPast99KeepsTheDialogOpen) {
    int answers = 0;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        pDialog->SetDlgItemText(1424, "100");
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
        // Adds 1 if the dialog is still open after the group number 100 was refused. The same hook
        // run then enters 7, which is accepted and ends the dialog.
        answers += pDialog->IsWindowVisible();
        pDialog->SetDlgItemText(1424, "7");
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    CTradeLoginDialog dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(dlg.m_nGroup, 7);
}

}  // namespace

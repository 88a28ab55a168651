// The bank-futures transfer and option self-hedge dialogs, the order program list and the
// margin monitoring centre's window, as their callers run them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/net/Internet.h"
#include "platform/wm/SimInput.h"
#include "tests/trading/TlsTestServer.h"
#include "tests/trading/bar/TradeBarFixture.h"
#include "trading/book/TradeEvents.h"
#include "trading/ctp/CtpTraderSpi.h"
#include "trading/dialogs/BankTransferDlg.h"
#include "trading/dialogs/MarginCentreDialog.h"
#include "trading/dialogs/OptionSelfHedgeDlg.h"
#include "trading/dialogs/OrderProgramDlg.h"

namespace {

// Runs the dialogs modally, with a hook in the user's place: the function given to
// SetModalDialogHook gets a window while DoModal runs, fills its controls by id, sends the
// commands and ends it. A second hook answers message boxes with IDOK and keeps their texts in
// m_messages, so a refusal shows up as a count. What a dialog did is then read from its members,
// from the trade bar or from the arrays it was given. The margin centre tests also talk to a local
// TLS server, and two parameterised tests check plain text functions without a window.
BankRegistrationRecord Bank(const char* name, const char* account, bool usd) {
    BankRegistrationRecord r {};
    // The record starts zeroed and one byte less than the field is copied, so the text stays
    // terminated; a longer name would be cut.
    std::strncpy(r.BankName, name, sizeof r.BankName - 1);
    std::strncpy(r.BankAccount, account, sizeof r.BankAccount - 1);
    r.bUsd = usd ? 1 : 0;
    return r;
}

std::string Text(CWnd* pDialog, int id) {
    CString text;
    pDialog->GetDlgItemText(id, text);
    return text.c_str();
}

// ---- bank account items --------------------------------------------------------------------

struct BankItemCase {
    const char* account;
    bool usd;
    const char* item;
};
class BankItemTest : public ::testing::TestWithParam<BankItemCase> {};

// Traced: "1234567890" keeps its last six characters, "567890", behind "***", then the currency
// follows.
TEST_P(BankItemTest, AccountIsMaskedToItsLastSixCharacters) {
    const auto& c = GetParam();
    EXPECT_EQ(BankAccountItemText(Bank("中国工商银行", c.account, c.usd)), c.item);
}

// Seven characters is the shortest number that is masked and six the longest shown whole. With an
// empty account the item is the bank name alone: neither mask nor currency appears, although usd
// is true in that case.
INSTANTIATE_TEST_SUITE_P(Accounts, BankItemTest, ::testing::Values(
    BankItemCase{"1234567890", true, "中国工商银行 ***567890 美元"},
    BankItemCase{"1234567", false, "中国工商银行 ***234567 人民币"},
    BankItemCase{"654321", false, "中国工商银行 654321 人民币"},
    BankItemCase{"", true, "中国工商银行"}));

// ---- the transfer dialog ---------------------------------------------------------------------

// A bar that keeps the bank requests posted to it instead of sending them.
class CBankRecordingBar : public CTradeBar {
public:
    // The LPARAM of the requests in order of arrival, which is the id of the button that caused
    // them, such as 1431. Tests clear it between steps to count afresh.
    std::vector<LPARAM> bankRequests;

protected:
    // Takes out just the bank request event and returns 0, so CTradeBar does not see it. Other
    // messages, trade events with another wParam included, still reach the base class, and the bar
    // otherwise behaves as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TRADE_EVENT && wParam == TRADE_EVENT_BANK_REQUEST) {
            bankRequests.push_back(lParam);
            return 0;
        }
        return CTradeBar::WindowProc(message, wParam, lParam);
    }
};

class BankTransferDlgTest : public TradeBarWindowFixture<CBankRecordingBar> {
protected:
    void SetUp() override {
        TradeBarWindowFixture<CBankRecordingBar>::SetUp();
        WriteBrokers();
        ASSERT_TRUE(CreateBar());
        Pump(100);  // the trade login the bar opens is cancelled
        // Set after the bar's start-up messages were pumped, so m_messages holds just what is
        // raised from here on. The lambda keeps a pointer to this fixture.
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_messages.push_back(text.c_str());
            return IDOK;
        });
        // The two banks differ in currency and in account length, so a change of selection is
        // visible in the currency text.
        m_banks = {Bank("中国工商银行", "1234567890", true), Bank("中国农业银行", "622848", false)};
    }
    // The hook points at this fixture and has to be gone before the fixture is.
    void TearDown() override {
        platform::SetMessageBoxHook(nullptr);
        TradeBarWindowFixture<CBankRecordingBar>::TearDown();
    }
    // Shows the dialog over the given banks and calls `act` from inside DoModal. `act` has to end
    // the dialog itself, since nothing here does it. pBanks is passed on as a pointer, so the
    // vector must live until Run returns.
    void Run(const std::function<void(CBankTransferDlg&)>& act, const std::vector<BankRegistrationRecord>* pBanks) {
        CBankTransferDlg dlg("10001", pBanks, &m_bar);
        // The bar holds a pointer to a dialog on this stack frame, so it is set just for the time
        // of DoModal.
        m_bar.m_pBankDialog = &dlg;
        platform::SetModalDialogHook([&](CWnd* pWnd) {
            if (pWnd == &dlg) act(dlg);
            else pWnd->SendMessage(WM_COMMAND, IDCANCEL, 0);  // the bar's own trade login
        });
        dlg.DoModal();
        // Cleared before the pump below, so messages still waiting are handled by a bar that no
        // longer knows the dialog, and no pointer outlives dlg.
        m_bar.m_pBankDialog = nullptr;
        Pump(50);
    }
    // Sends what a button click sends: the id with BN_CLICKED in the high word and the button's
    // handle. SendMessage returns after the handler has run, but a request posted to the bar still
    // needs a Pump to arrive. The id must exist in the dialog, as GetDlgItem's result is used
    // directly.
    static void Press(CBankTransferDlg& dlg, int id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)dlg.GetDlgItem(id)->GetSafeHwnd()); }

    std::vector<BankRegistrationRecord> m_banks;
    std::vector<std::string> m_messages;
};

TEST_F(BankTransferDlgTest, ListsTheBanksAndTheCurrencyFollowsTheChosenOne) {
    Run([&](CBankTransferDlg& dlg) {
        CString caption;
        dlg.GetWindowText(caption);
        EXPECT_EQ(caption, "银期转帐  期货帐户:10001");
        EXPECT_EQ(Text(&dlg, 1427), "中国工商银行 ***567890 美元");
        EXPECT_EQ(Text(&dlg, 1428), "美元");
        EXPECT_EQ(m_bar.m_nBankCount, 2);
        EXPECT_EQ(m_bar.m_nBankIndex, 0);
        // Selecting by code does not notify the parent, so the change message a user's choice
        // would cause is sent by hand on the next line.
        dlg.m_cbBank.SetCurSel(1);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1427, CBN_SELCHANGE), (LPARAM)dlg.m_cbBank.GetSafeHwnd());
        EXPECT_EQ(Text(&dlg, 1428), "人民币");
        EXPECT_EQ(m_bar.m_nBankIndex, 1);
        dlg.EndDialog(IDCANCEL);
    }, &m_banks);
    // Choosing a bank updates the bar's index but sends no request by itself.
    EXPECT_TRUE(m_bar.bankRequests.empty());
}

TEST_F(BankTransferDlgTest, EnterOnTheTransferListButtonAsksOnceAndThePasswordsGoWithTheDialog) {
    // The passwords are copied while the dialog is open, since the bar's own strings are expected
    // to be empty once it has closed.
    std::string fundWhileOpen, bankWhileOpen;
    Run([&](CBankTransferDlg& dlg) {
        dlg.SetDlgItemText(1008, "135790");
        dlg.SetDlgItemText(1009, "246802");
        CWnd* pButton = dlg.GetDlgItem(1431);
        pButton->SetFocus();
        // A real key press is simulated instead of a command, because the point is that Enter on
        // the focused button leads to one request, not two or a different button's.
        platform::SimulateKeyPress(pButton->GetSafeHwnd(), VK_RETURN);
        Pump(50);
        // The braces make a list with the single element 1431, so this checks the count as well as
        // the id.
        EXPECT_EQ(m_bar.bankRequests, std::vector<LPARAM>{1431});
        fundWhileOpen = m_bar.m_strFundPassword.c_str();
        bankWhileOpen = m_bar.m_strBankPassword.c_str();
        dlg.EndDialog(IDCANCEL);
    }, &m_banks);
    // Looked at again after Run has pumped once more: closing the dialog added no second request.
    EXPECT_EQ(m_bar.bankRequests, std::vector<LPARAM>{1431});
    EXPECT_EQ(fundWhileOpen, "135790");
    EXPECT_EQ(bankWhileOpen, "246802");
    EXPECT_TRUE(m_bar.m_strFundPassword.IsEmpty());
    EXPECT_TRUE(m_bar.m_strBankPassword.IsEmpty());
}

TEST_F(BankTransferDlgTest, TransferAmountMustBeAPositiveNumber) {
    struct Case { const char* amount; bool sent; };
    const Case cases[] = {{"", false}, {"-5", false}, {"0", false}, {"12abc", false}, {"nan", false}, {"250.5", true}};
    Run([&](CBankTransferDlg& dlg) {
        // The cases share one open dialog, which works because a refusal leaves it open for the
        // next amount. "12abc" shows that a leading number is not enough. "nan" needs its own case
        // because it compares false with everything, so a test for "zero or less" alone would let
        // it through.
        for (const Case& c : cases) {
            m_bar.bankRequests.clear();
            m_messages.clear();
            dlg.SetDlgItemText(1429, c.amount);
            Press(dlg, 1433);
            Pump(30);
            // Just one of the two happens: a request with no message, or a message with no
            // request.
            EXPECT_EQ(m_bar.bankRequests.size(), c.sent ? 1u : 0u) << c.amount;
            EXPECT_EQ(m_messages.size(), c.sent ? 0u : 1u) << c.amount;
        }
        // Relies on 250.5 being the last case in the table, and the one that is sent.
        EXPECT_DOUBLE_EQ(m_bar.m_dTransferAmount, 250.5);
        // A query needs no amount.
        m_bar.bankRequests.clear();
        dlg.SetDlgItemText(1429, "");
        Press(dlg, 1430);
        Pump(30);
        EXPECT_EQ(m_bar.bankRequests, std::vector<LPARAM>{1430});
        dlg.EndDialog(IDCANCEL);
    }, &m_banks);
}

TEST_F(BankTransferDlgTest, WithoutBankAccountsTheRequestNamesNone) {
    // An empty list, not a null pointer, stands for an account without banks.
    const std::vector<BankRegistrationRecord> none;
    Run([&](CBankTransferDlg& dlg) {
        Press(dlg, 1430);
        dlg.EndDialog(IDCANCEL);
    }, &none);
    // The index is -1 and not 0, because 0 is the first bank's index, as in the listing test
    // above.
    EXPECT_EQ(m_bar.m_nBankIndex, -1);
    EXPECT_EQ(m_bar.m_nBankCount, 0);
}

// ---- option self-hedge -------------------------------------------------------------------------

class DialogHookTest : public ::testing::Test {
protected:
    // The application and the resources are set up before a test creates its dialog. A derived
    // fixture must call this first.
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_messages.push_back(text.c_str());
            return IDOK;
        });
    }
    // The modal hooks in these tests capture locals by reference and the message hook captures the
    // fixture, so both are removed before a later test can show a window.
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        platform::SetMessageBoxHook(nullptr);
    }
    std::vector<std::string> m_messages;
};

// Traced: 5001 lots are refused with one message, then 5000 in the same dialog is accepted, so
// 5000 is the highest value allowed.
TEST_F(DialogHookTest, SelfHedgeReturnsTheCheckedKindsAndRefusesTooManyLots) {
    COptionSelfHedgeDlg dlg("10001", "m2609-C-3000");
    bool openAfterRefusal = false;
    platform::SetModalDialogHook([&](CWnd* pWnd) {
        EXPECT_EQ(Text(pWnd, 1442), "10001");
        EXPECT_EQ(Text(pWnd, 1443), "m2609-C-3000");
        EXPECT_TRUE(pWnd->IsDlgButtonChecked(1357));
        pWnd->SetDlgItemText(1038, "5001");
        pWnd->SendMessage(WM_COMMAND, IDOK, 0);
        // Visibility is checked along with existence, because a dialog that was ended may still
        // exist as a window until DoModal returns.
        openAfterRefusal = ::IsWindow(pWnd->GetSafeHwnd()) && pWnd->IsWindowVisible();
        pWnd->SetDlgItemText(1038, "5000");
        // Checks 1359 and clears the other buttons from 1357 to 1360, as a click in the group
        // would.
        pWnd->CheckRadioButton(1357, 1360, 1359);
        pWnd->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(dlg.m_nLots, 5000u);
    // The kind is the button's place in its group counted from zero: 1359 - 1357 = 2. The second
    // group was not touched and stays at 0.
    EXPECT_EQ(dlg.m_nHedgeKind, 2);
    EXPECT_EQ(dlg.m_nSelfHedgeKind, 0);
}

// ---- order programs ---------------------------------------------------------------------------

class OrderProgramTest : public DialogHookTest {
protected:
    // Fills two parallel arrays: the name at an index belongs to the path at the same index, and
    // the tests check that the dialog keeps them in step.
    void SetUp() override {
        DialogHookTest::SetUp();
        for (const char* n : {"快期", "博易", "文华"}) m_names.Add(n);
        for (const char* p : {"/opt/a/run", "/opt/b/run", "/opt/c/run"}) m_paths.Add(p);
    }
    // Runs the list; `act` works on it, `edit` answers each edit dialog.
    void Run(const std::function<void(COrderProgramListDlg&)>& act, const std::function<void(COrderProgramEditDlg&)>& edit = {}) {
        // The dialog works on the fixture's own arrays, so tests read its changes from m_names and
        // m_paths after Run.
        COrderProgramListDlg dlg(m_names, m_paths);
        // The hook is entered again while `act` is still running: a click inside it opens the edit
        // dialog, which comes here as a second window.
        platform::SetModalDialogHook([&](CWnd* pWnd) {
            if (pWnd == &dlg) {
                act(dlg);
                dlg.EndDialog(IDOK);
            } else if (auto* pEdit = dynamic_cast<COrderProgramEditDlg*>(pWnd)) {
                // `edit` is empty by default, and calling an empty std::function throws, so a test
                // that opens the edit dialog has to pass one.
                edit(*pEdit);
            }
        });
        dlg.DoModal();
    }
    // Returns after the button's handler is done. For the buttons that open the edit dialog this
    // includes that dialog's whole run, so the list can be read straight afterwards.
    static void Click(CWnd& dlg, int id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)dlg.GetDlgItem(id)->GetSafeHwnd()); }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int i = 0; i < m_names.GetSize(); ++i) out.push_back(m_names[i].c_str());
        return out;
    }

    CStringArray m_names, m_paths;
};

// Traced: deleting row 2 of three leaves 快期 and 博易 with row 0 selected. The second click then
// deletes 快期, and 博易 moves up to row 0 and is selected.
TEST_F(OrderProgramTest, DeletingTheLastRowSelectsTheFirstAndTheFirstTheNewFirst) {
    int afterLast = -1, afterFirst = -1;
    std::string firstRow;
    Run([&](COrderProgramListDlg& dlg) {
        dlg.m_ctlList.SetCurSel(2);
        Click(dlg, 1073);
        afterLast = dlg.m_ctlList.GetCurSel();
        Click(dlg, 1073);  // the first row now
        afterFirst = dlg.m_ctlList.GetCurSel();
        CString text;
        dlg.m_ctlList.GetText(0, text);
        firstRow = text.c_str();
    });
    EXPECT_EQ(afterLast, 0);
    EXPECT_EQ(afterFirst, 0);
    EXPECT_EQ(firstRow, "博易");
    EXPECT_EQ(Names(), std::vector<std::string>{"博易"});
    // An assertion, since the next line reads element 0.
    ASSERT_EQ(m_paths.GetSize(), 1);
    EXPECT_EQ(m_paths[0], "/opt/b/run");
}

// The offered number is the count plus one: three entries give 网上交易程序4. OK with an empty name adds
// neither name nor path, although a path was typed.
TEST_F(OrderProgramTest, NewEntryIsNamedByTheCountAndAnEmptyNameAddsNothing) {
    std::string offered;
    Run([&](COrderProgramListDlg& dlg) { Click(dlg, 1071); },
        [&](COrderProgramEditDlg& edit) {
            offered = Text(&edit, 1002);
            edit.SetDlgItemText(1002, "");
            edit.SetDlgItemText(1003, "/opt/d/run");
            edit.SendMessage(WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(offered, "网上交易程序4");
    EXPECT_EQ(Names(), (std::vector<std::string>{"快期", "博易", "文华"}));
    EXPECT_EQ(m_paths.GetSize(), 3);
    // The second try leaves the offered name as it is. That name still ends in 4, since the
    // refused entry did not change the count.
    Run([&](COrderProgramListDlg& dlg) { Click(dlg, 1071); },
        [&](COrderProgramEditDlg& edit) {
            edit.SetDlgItemText(1003, "/opt/d/run");
            edit.SendMessage(WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(Names(), (std::vector<std::string>{"快期", "博易", "文华", "网上交易程序4"}));
    EXPECT_EQ(m_paths[3], "/opt/d/run");
}

TEST_F(OrderProgramTest, EditingOnlyThePathKeepsTheNameAndItsRow) {
    std::string row1;
    int selected = -1;
    Run([&](COrderProgramListDlg& dlg) {
        dlg.m_ctlList.SetCurSel(1);
        Click(dlg, 1074);
        CString text;
        dlg.m_ctlList.GetText(1, text);
        row1 = text.c_str();
        selected = dlg.m_ctlList.GetCurSel();
    },
        [&](COrderProgramEditDlg& edit) {
            EXPECT_EQ(Text(&edit, 1002), "博易");
            EXPECT_EQ(Text(&edit, 1003), "/opt/b/run");
            edit.SetDlgItemText(1003, "/opt/b2/run");
            edit.SendMessage(WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(row1, "博易");
    // The edited row stays selected; it does not jump to row 0 as it does after a deletion.
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"快期", "博易", "文华"}));
    EXPECT_EQ(m_paths[1], "/opt/b2/run");
}

TEST_F(OrderProgramTest, BrowsingToAFileThatCannotRunKeepsThePath) {
    TempDir dir;
    const std::string text = dir / "readme.txt", program = dir / "trader";
    TempDir::Write(text, "not a program");
    TempDir::Write(program, "#!/bin/sh\n");
    // Gives the owner the execute permission, which the text file above is not given here.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    COrderProgramEditDlg edit(3, "博易", "/opt/b/run");
    // The answers for the file dialogs, used up from the front, one per dialog.
    std::vector<std::string> chosen {text, program};
    std::vector<std::string> shown;
    // One hook serves both windows. The browse click in the loop below opens the file dialog, so
    // the hook is entered a second time before that click returns.
    platform::SetModalDialogHook([&](CWnd* pWnd) {
        if (auto* fd = dynamic_cast<CFileDialog*>(pWnd)) {
            // Puts the path into the dialog's result buffer, where a user's choice would be, and
            // leaves room for the terminator.
            std::strncpy(fd->m_ofn.lpstrFile, chosen.front().c_str(), fd->m_ofn.nMaxFile - 1);
            chosen.erase(chosen.begin());
            fd->EndDialog(IDOK);
            return;
        }
        // In the first round readme.txt is refused with a message and the field still shows the
        // old path. In the second the program is accepted and replaces it.
        for (int i = 0; i < 2; ++i) {
            OrderProgramTest::Click(*pWnd, 3);
            shown.push_back(Text(pWnd, 1003));
        }
        pWnd->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(edit.DoModal(), IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"/opt/b/run", program}));
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(edit.m_strPath, program.c_str());
}

// ---- the margin monitoring centre ---------------------------------------------------------

struct CentreAddressCase {
    const char* host;
    const char* address;
};
class CentreAddressTest : public ::testing::TestWithParam<CentreAddressCase> {};

// An empty result means that the host is refused.
TEST_P(CentreAddressTest, OnlyAnHttpsHostGivesTheLoginAddress) {
    EXPECT_EQ(MarginCentreLoginAddress(GetParam().host), GetParam().address);
}

// The accepted forms lose outer spaces and a closing slash but keep their port. A plain http host,
// a missing scheme, a missing host name, a user name before the host and a query are refused.
INSTANTIATE_TEST_SUITE_P(Hosts, CentreAddressTest, ::testing::Values(
    CentreAddressCase{"https://investor.example.cn", "https://investor.example.cn/loginByKey.do"},
    CentreAddressCase{" https://investor.example.cn:8443/ ", "https://investor.example.cn:8443/loginByKey.do"},
    CentreAddressCase{"http://investor.example.cn", ""},
    CentreAddressCase{"https://", ""},
    CentreAddressCase{"https://me@investor.example.cn", ""},
    CentreAddressCase{"https://investor.example.cn/?passwd=x", ""},
    CentreAddressCase{"investor.example.cn", ""},
    CentreAddressCase{"", ""}));

class MarginCentreTest : public DialogHookTest {
protected:
    // Points the settings at a private file and makes the client accept the certificate of the
    // test server, so the https login can succeed on this machine.
    void SetUp() override {
        DialogHookTest::SetUp();
        g_TradeIniPath = (m_dir / "LrTrade.ini").c_str();
        platform::SetHttpsAuthorityFile(TlsTestServer::AuthorityFile().c_str());
    }
    void TearDown() override {
        platform::SetHttpsAuthorityFile("");
        DialogHookTest::TearDown();
    }
    TempDir m_dir;
    // A fixture is built for each test, so the server starts without a served request and its port
    // has to be asked for, not assumed.
    TlsTestServer m_server;
};

TEST_F(MarginCentreTest, FormIsPostedToTheLoginPageAndTheAnswerShown) {
    CString host;
    host.Format("https://localhost:%d", m_server.Port());
    WritePrivateProfileString("System", "CfmmcServer", host, g_TradeIniPath);
    // The password is already percent-encoded: a%26b%3Dc%25d stands for a&b=c%d. Encoding the form
    // again would turn %26 into %2526, which the body check below would catch.
    const char* form = "companyID=0001&userid=10001&keyid=7&passwd=a%26b%3Dc%25d&pcompinfo=VM";
    CMarginCentreDialog dlg(form);
    std::string shown, address;
    platform::SetModalDialogHook([&](CWnd*) {
        // The answer arrives through the event loop, so the hook has to keep pumping; it gives up
        // after ten seconds. The page text and address are read before the dialog ends.
        platform::PumpUntil([&] { return dlg.m_ctlBrowser.HasDocument() != FALSE; }, 10000);
        shown = dlg.m_ctlBrowser.GetDocumentText().c_str();
        address = dlg.m_ctlBrowser.GetLocationURL().c_str();
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    // Stops the test here if no request was served, since the fields below would then hold nothing
    // to compare.
    ASSERT_TRUE(m_server.Served());
    EXPECT_EQ(m_server.m_requestLine, "POST /loginByKey.do HTTP/1.1");
    EXPECT_NE(m_server.m_headers.find("\r\nContent-Type: application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_EQ(m_server.m_body, form);
    EXPECT_NE(shown.find("欢迎"), std::string::npos);
    EXPECT_EQ(address, std::string(host.c_str()) + "/loginByKey.do");  // no token in it
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(MarginCentreTest, AnAnswerAfterTheWindowClosedIsDropped) {
    CString host;
    host.Format("https://localhost:%d", m_server.Port());
    WritePrivateProfileString("System", "CfmmcServer", host, g_TradeIniPath);
    // Held back before the dialog exists, so the answer cannot arrive ahead of the closing.
    m_server.HoldAnswer(true);
    bool asked = false;
    {
        // The inner scope destroys the dialog object as well as its window before the answer is
        // released.
        CMarginCentreDialog dlg("userid=10001&passwd=x");
        // The login goes out as the window shows; the window closes before its answer comes.
        platform::SetModalDialogHook([&](CWnd*) {
            // Waits until the server has the request. Closing earlier could mean that no login was
            // under way and the test proved nothing.
            asked = platform::PumpUntil([&] { return m_server.Asked(); }, 10000);
            dlg.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    EXPECT_TRUE(asked);
    m_server.HoldAnswer(false);
    // The answer finds no window and no dialog.
    EXPECT_TRUE(platform::PumpUntil([&] { return m_server.Served(); }, 10000));
    // The condition is never true, so this simply pumps for 300 ms and gives a late answer time to
    // do harm if it could.
    platform::PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(MarginCentreTest, HostThatIsNotHttpsSendsNothing) {
    CString host;
    host.Format("http://localhost:%d", m_server.Port());
    WritePrivateProfileString("System", "CfmmcServer", host, g_TradeIniPath);
    CMarginCentreDialog dlg("userid=10001&passwd=x");
    platform::SetModalDialogHook([&](CWnd*) { dlg.EndDialog(IDCANCEL); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Gives a request that was sent in spite of the refusal 200 ms to reach the server before the
    // check.
    platform::PumpUntil([] { return false; }, 200);
    EXPECT_FALSE(m_server.Served());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("https"), std::string::npos);
}

}  // namespace

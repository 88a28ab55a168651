// The proxy dialog, the list picker and the indicator list driven through the modal-dialog hook:
// what they write, what they hand back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"
#include "analysis/MultiIndicatorDialog.h"
#include "market/FrameSettings.h"
#include "platform/core/DataProtection.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/wm/SimInput.h"
#include "resources/Resources.h"
#include "shell/PickListDialog.h"
#include "shell/ProxyDialog.h"
#include "tests/market/ProgramFolder.h"

namespace {

// Every modal dialog a test opens is handed to m_drive by the hook, which plays the user from
// inside DoModal. So a test sets m_drive first, then calls DoModal, and checks afterwards what was
// stored and returned.
class SettingsDialogTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        platform::EnsureApplication();
        RegisterResources();
        // m_drive may be empty. Whatever it leaves open is cancelled here, so DoModal returns, and
        // a test that never confirmed its dialog sees IDCANCEL.
        platform::SetModalDialogHook([this](CWnd* w) {
            if (m_drive) m_drive(w);
            if (w->ContinueModal()) w->SendMessage(WM_COMMAND, IDCANCEL);
        });
    }
    void TearDown() override {
        // The hook holds this fixture's pointer, so it has to go before the fixture does; a dialog
        // opened later would call into a dead object.
        platform::SetModalDialogHook(nullptr);
        ProgramFolder::TearDown();
    }
    // BM_CLICK makes the button notify its dialog, so the dialog's own handler runs as for a mouse
    // click.
    static void Click(CWnd* w, int id) { w->GetDlgItem(id)->SendMessage(BM_CLICK); }
    static void SetText(CWnd* w, int id, const char* text) { w->GetDlgItem(id)->SetWindowText(text); }
    static CString Text(CWnd* w, int id) {
        CString s;
        w->GetDlgItem(id)->GetWindowText(s);
        return s;
    }

    // Replaced between two DoModal calls when one test opens two dialogs. Locals captured by
    // reference must live until DoModal has returned.
    std::function<void(CWnd*)> m_drive;
};

// ---- Proxy ----------------------------------------------------------------------------------

class ProxyDialogTest : public SettingsDialogTest {
protected:
    // The stored settings as a user left them: the port written with a leading zero, so a rewrite
    // of an unchanged key would show.
    void SetUp() override {
        SettingsDialogTest::SetUp();
        // Sealing the same text twice gives different results, so the file's PWD value is made
        // here and not written as a constant.
        m_sealed = platform::ProtectSettingText("旧口令").str();
        Write("vmClient.INI", "[ProxySet]\r\nUsed=1\r\nAddress=10.0.0.8\r\nport=0080\r\nID=trader\r\nPWD=" + m_sealed +
                                  "\r\n");
        // Fills the g_Proxy globals from the file just written, so each test starts with kind 1
        // and port 80.
        ReadProxySettings();
    }
    std::string Stored(const char* key) {
        // The default "-" tells a missing key from an empty one: "" comes back only when the key
        // is there without a value.
        return GetPrivateProfileCString("ProxySet", key, "-", m_appDir + "vmClient.INI").str();
    }
    std::string m_sealed;
};

TEST_F(ProxyDialogTest, ShowsTheSettingsAndWritesOnlyWhatChanged) {
    m_drive = [](CWnd* w) {
        EXPECT_EQ(w->IsDlgButtonChecked(1175), 1u);
        EXPECT_EQ(Text(w, 1134), "10.0.0.8");
        EXPECT_EQ(Text(w, 1135), "80");
        EXPECT_EQ(Text(w, 1179), "trader");
        EXPECT_EQ(Text(w, 1180), "旧口令");
        // The kind is the radio button's distance from 1174: 1175 was checked for the stored 1,
        // and 1178 is stored as 4.
        Click(w, 1178);
        SetText(w, 1180, "新口令");
        Click(w, IDOK);
    };
    CProxyDialog dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);

    EXPECT_EQ(Stored("Used"), "4");
    // The box showed 80 and was not touched, so the key keeps its zeros. A dialog that wrote back
    // every field would leave "80" here.
    EXPECT_EQ(Stored("port"), "0080");
    EXPECT_EQ(Stored("Address"), "10.0.0.8");
    std::string pwd = Stored("PWD");
    EXPECT_EQ(Read("vmClient.INI").find("新口令"), std::string::npos);  // never in the clear
    CString clear;
    // The sealed text cannot be compared with a constant, so it is opened again and the clear text
    // compared.
    ASSERT_TRUE(platform::UnprotectSettingText(pwd.c_str(), clear));
    EXPECT_EQ(clear, "新口令");
    // OK updates the globals as well as the file; the test does not read the settings again in
    // between.
    EXPECT_EQ(g_ProxyKind, 4);
    EXPECT_EQ(g_ProxyPort, 80);
    EXPECT_EQ(g_ProxyPassword, "新口令");
}

TEST_F(ProxyDialogTest, OkWithoutAChangeWritesNothing) {
    // The whole file is compared, which also catches a key rewritten with an equal value in
    // another form.
    const std::string before = Read("vmClient.INI");
    m_drive = [](CWnd* w) { Click(w, IDOK); };
    CProxyDialog dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // A rewritten password would be sealed anew, with another nonce.
    EXPECT_EQ(Read("vmClient.INI"), before);
}

TEST_F(ProxyDialogTest, ANewPortAndAnEmptyPassword) {
    m_drive = [](CWnd* w) {
        SetText(w, 1135, "8080");
        SetText(w, 1180, "");
        Click(w, IDOK);
    };
    CProxyDialog dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Stored("port"), "8080");
    // An empty password is stored as an empty value, not as a sealed empty text, and its key stays
    // in the file; a removed key would give "-".
    EXPECT_EQ(Stored("PWD"), "");
    EXPECT_EQ(Stored("Used"), "1");
    EXPECT_EQ(g_ProxyPassword, "");
}

TEST_F(ProxyDialogTest, APortThatIsNoNumberKeepsTheDialogOpen) {
    const std::string before = Read("vmClient.INI");
    bool stayedOpen = false;
    m_drive = [&](CWnd* w) {
        SetText(w, 1135, "80a");
        // The kind is changed too, to show that a refused port holds back the other fields:
        // neither the file nor g_ProxyKind may move.
        Click(w, 1176);
        Click(w, IDOK);
        // Must be read here, before the hook cancels the dialog that is still open. That cancel is
        // where the IDCANCEL below comes from.
        stayedOpen = w->ContinueModal();
    };
    CProxyDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_messages.size(), 1u);  // the class library's number message
    EXPECT_EQ(Read("vmClient.INI"), before);
    EXPECT_EQ(g_ProxyKind, 1);
}

TEST_F(ProxyDialogTest, CancelChangesNothing) {
    const std::string before = Read("vmClient.INI");
    m_drive = [](CWnd* w) {
        Click(w, 1174);
        SetText(w, 1134, "proxy.example.com");
        Click(w, IDCANCEL);
    };
    CProxyDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Read("vmClient.INI"), before);
    EXPECT_EQ(g_ProxyAddress, "10.0.0.8");
}

// ---- List picker ----------------------------------------------------------------------------

struct PickCase {
    // Rows put into the list; with 0 both the shown selection and the result are -1.
    int items;
    int start;          // g_PickListSelection before DoModal
    int shownSelection; // what the list selects at first
    int chooseRow;      // -1: confirm what is selected
    int result;         // g_PickListSelection after OK
};

// The base fixture is already a test class, so only the parameter interface is added to it.
class PickListTest : public SettingsDialogTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickListTest, SelectsAndHandsBackTheChoice) {
    const PickCase& c = GetParam();
    m_drive = [&](CWnd* w) {
        auto* list = static_cast<CListBox*>(w->GetDlgItem(1129));
        EXPECT_EQ(list->GetCurSel(), c.shownSelection);
        // With chooseRow at -1 the row the dialog selected by itself is confirmed. For {3, 0, 0,
        // 2, 2} row 0 is shown, row 2 is set, and Enter leaves 2 in the global.
        if (c.chooseRow >= 0) list->SetCurSel(c.chooseRow);
        // Enter chooses although the buttons are hidden.
        platform::SimulateKeyPress(list->m_hWnd, VK_RETURN);
    };
    CPickListDialog dlg;
    for (int i = 0; i < c.items; ++i) {
        CString item;
        item.Format("帐号%d", i);
        dlg.m_Items.Add(item);
    }
    // The global is both input and output: the dialog takes its start row from it and answers
    // through it, so it is set before DoModal.
    g_PickListSelection = c.start;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(g_PickListSelection, c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickListTest, ::testing::Values(
    PickCase{3, 1, 1, -1, 1},
    PickCase{3, 0, 0, 2, 2},
    PickCase{3, 5, 0, -1, 0},               // outside the list: the first
    PickCase{3, PICKLIST_NONE, 0, -1, 0},
    PickCase{0, PICKLIST_NONE, -1, -1, -1},  // nothing to choose: none
    PickCase{0, 0, -1, -1, -1}));            // none, not an item that is not there

TEST_F(SettingsDialogTest, PickListCaptionDoubleClickAndCancel) {
    // The list below has one item, so row 7 is out of range. The hook already finds 0, hence the
    // correction happens while the dialog opens, not on OK.
    g_PickListSelection = 7;
    m_drive = [](CWnd* w) {
        EXPECT_EQ(g_PickListSelection, 0);  // an out-of-range start is put right at once
        CString caption;
        w->GetWindowText(caption);
        EXPECT_EQ(caption, "选择资金帐号");
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(w->m_hWnd, IDOK)));
        Click(w, IDCANCEL);
    };
    CPickListDialog dlg;
    dlg.m_strCaption = "选择资金帐号";
    dlg.m_Items.Add("甲");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    m_drive = [](CWnd* w) {
        auto* list = static_cast<CListBox*>(w->GetDlgItem(1129));
        list->SetCurSel(1);
        // The notice a list box sends its parent on a double click: control number in the low
        // word, code in the high word, the list's handle in the last argument.
        w->SendMessage(WM_COMMAND, MAKEWPARAM(1129, LBN_DBLCLK), (LPARAM)list->m_hWnd);
    };
    CPickListDialog again;
    again.m_Items.Add("甲");
    again.m_Items.Add("乙");
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(g_PickListSelection, 1);
}

// ---- Indicators of a chart pane ---------------------------------------------------------------

// An indicator whose parameter dialog answers as told and counts its openings.
class FakeIndicator : public CTechAnalysisObj {
public:
    FakeIndicator(const char* name, int answer) : m_nAnswer(answer) { std::strcpy(m_szName, name); }
    // Takes the place of a parameter dialog; the returned number is what the list dialog collects,
    // and 0 adds nothing.
    int EditParams(CWnd* pParent) override {
        EXPECT_NE(pParent, nullptr);
        ++m_nOpened;
        return m_nAnswer;
    }
    int m_nAnswer;
    int m_nOpened { 0 };
};

class MultiIndicatorTest : public SettingsDialogTest {
protected:
    void SetUp() override {
        SettingsDialogTest::SetUp();
        const std::pair<const char*, int> kIndicators[] = {{"MA", 0}, {"VOL", 2}, {"MACD", 1}};
        for (const auto& [name, answer] : kIndicators) {
            auto p = std::make_unique<FakeIndicator>(name, answer);
            // The pane owns the indicator. The plain pointer is taken before the move and serves
            // only to watch the object, so it goes stale once the pane drops it.
            m_indicators.push_back(p.get());
            m_pane.m_Indicators.push_back(std::move(p));
        }
    }
    static void DoubleClick(CWnd* w, int item) {
        auto* list = static_cast<CListBox*>(w->GetDlgItem(1190));
        // The double-click notice carries no row, so the row has to be selected first.
        list->SetCurSel(item);
        w->SendMessage(WM_COMMAND, MAKEWPARAM(1190, LBN_DBLCLK), (LPARAM)list->m_hWnd);
    }
    CChartPane m_pane { nullptr, nullptr, 1, CRect(0, 0, 300, 200), CRect(0, 0, 0, 0), nullptr, 0, nullptr };
    std::vector<FakeIndicator*> m_indicators;
};

TEST_F(MultiIndicatorTest, ListsThePaneIndicatorsAndCollectsTheirChanges) {
    m_drive = [](CWnd* w) {
        auto* list = static_cast<CListBox*>(w->GetDlgItem(1190));
        // A failed ASSERT leaves only this lambda. The hook then cancels the dialog, and the check
        // on DoModal stops the test itself.
        ASSERT_EQ(list->GetCount(), 3);
        CString name;
        list->GetText(2, name);
        EXPECT_EQ(name, "MACD");
        DoubleClick(w, 0);
        // MA answered 0, so nothing is collected yet although its parameters were opened.
        EXPECT_EQ(static_cast<CMultiIndicatorDialog*>(w)->GetChanged(), 0);
        DoubleClick(w, 1);
        DoubleClick(w, 2);
        Click(w, IDOK);
    };
    CMultiIndicatorDialog dlg(&m_pane);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The answers 0, 2 and 1 come to 3, so the last answer did not replace the one before it.
    EXPECT_EQ(dlg.GetChanged(), 3);
    for (FakeIndicator* p : m_indicators) EXPECT_EQ(p->m_nOpened, 1);
}

TEST_F(MultiIndicatorTest, AnIndicatorGoneFromThePaneIsNotOpened) {
    FakeIndicator* gone = m_indicators[1];
    m_drive = [&](CWnd* w) {
        // The pane drops its second indicator while the dialog is open.
        m_pane.m_Indicators.remove_if([&](const auto& p) { return p.get() == gone; });
        // Row 1 was listed when the dialog opened and stands for the indicator that has since been
        // destroyed.
        DoubleClick(w, 1);
        Click(w, IDOK);
    };
    CMultiIndicatorDialog dlg(&m_pane);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // MACD has moved up to second place in the pane. Had the dialog gone by position, it would
    // have opened MACD and collected its 1.
    EXPECT_EQ(dlg.GetChanged(), 0);
}

}  // namespace

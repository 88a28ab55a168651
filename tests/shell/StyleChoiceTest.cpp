// The style choice: asked once at the first start, any time from its command, and the tab list
// of the chosen style.
#include <gtest/gtest.h>

#include "market/AppPaths.h"
#include "platform/core/Ini.h"
#include "shell/MainFrame.h"
#include "shell/StyleChoiceDialog.h"
#include "tests/shell/ClientFolder.h"

namespace {

class StyleChoiceTest : public ClientAppTest {
protected:
    void SetUp() override {
        ClientAppTest::SetUp();
        AllowMultiRun();
    }
    // Style dialogs answer with these radio buttons and `button`; other dialogs are cancelled.
    void Answer(int tabButton, int windowButton, int button = IDOK) {
        // The hook runs long after Answer has returned, so the button numbers are captured by copy
        // and the counters through this.
        platform::SetModalDialogHook([=, this](CWnd* pDialog) {
            auto* pStyle = dynamic_cast<CStyleChoiceDialog*>(pDialog);
            if (!pStyle) {
                static_cast<CDialog*>(pDialog)->EndDialog(IDCANCEL);
                return;
            }
            ++m_nAsked;
            // Read before the radio buttons are changed below, otherwise it would show the test's
            // answer and not the dialog's own defaults.
            m_bDefaults = pDialog->IsDlgButtonChecked(1273) == BST_CHECKED && pDialog->IsDlgButtonChecked(1275) == BST_CHECKED;
            pDialog->CheckRadioButton(1273, 1274, tabButton);
            pDialog->CheckRadioButton(1275, 1276, windowButton);
            pDialog->SendMessage(WM_COMMAND, button);
        });
    }
    std::string Blk() { return m_dir / "BlkAttr.cfg"; }
    std::vector<std::string> Section(const char* name) {
        char buf[4096] = {};
        // The section comes back as "key=value" strings, each ended by a zero byte, with one more
        // zero after the last. A missing section leaves the buffer empty and gives no lines.
        GetPrivateProfileSection(name, buf, sizeof buf, Blk().c_str());
        std::vector<std::string> lines;
        for (const char* p = buf; *p; p += std::strlen(p) + 1) lines.emplace_back(p);
        return lines;
    }
    // The key of each tab as shown in the bar, left to right, taken from the item's lParam;
    // compared with the file's list it shows that the bar was really rebuilt.
    std::vector<DWORD> TabKeys() {
        std::vector<DWORD> keys;
        CTabCtrl& tabs = GetMainFrame()->m_wndTabBar.m_Tabs;
        for (int i = 0; i < tabs.GetItemCount(); ++i) {
            TCITEM item {};
            item.mask = TCIF_PARAM;
            tabs.GetItem(i, &item);
            keys.push_back((DWORD)item.lParam);
        }
        return keys;
    }

    // Counts style dialogs over the whole test; a new Answer does not reset it.
    int m_nAsked { 0 };
    bool m_bDefaults { false };
};

const std::vector<std::string> kSecuritiesTabs = {
    "200=沪深Ａ股", "206=沪深指数", "120=期货主力", "101=上期所", "102=大商所", "103=郑商所", "104=中金所", "5000=自选", "0=",
};

TEST_F(StyleChoiceTest, FirstStartAsksAndWritesTheChosenTabsAndStyle) {
    // A null value deletes the key. Without a stored tab style the start counts as the first one
    // and asks.
    WritePrivateProfileString("System", "Tab", nullptr, Blk().c_str());
    Answer(1274, 1275);
    ASSERT_TRUE(m_app.InitInstance());
    EXPECT_EQ(m_nAsked, 1);
    EXPECT_TRUE(m_bDefaults);
    EXPECT_EQ(GetPrivateProfileCString("System", "Tab", "", Blk().c_str()), "1");
    EXPECT_EQ(Section("LrTab"), kSecuritiesTabs);
    EXPECT_EQ(TabKeys(), (std::vector<DWORD> {200, 206, 120, 101, 102, 103, 104, 5000, 0}));
    // One window: the first prepared screen starts the program from now on.
    EXPECT_EQ(ProfileGetString("System", "启动屏幕", ""), "单窗口.scr");
}

TEST_F(StyleChoiceTest, SplitWindowStyleLeavesTheStartScreen) {
    WritePrivateProfileString("System", "Tab", nullptr, Blk().c_str());
    // Removed beforehand, so getting the fallback "none" at the end proves that the split window
    // choice wrote no start screen.
    Profile("System", "启动屏幕", nullptr);
    Answer(1273, 1276);
    ASSERT_TRUE(m_app.InitInstance());
    EXPECT_EQ(GetPrivateProfileCString("System", "Tab", "", Blk().c_str()), "0");
    EXPECT_EQ(Section("LrTab").front(), "120=主力合约");
    EXPECT_EQ(ProfileGetString("System", "启动屏幕", "none"), "none");
}

TEST_F(StyleChoiceTest, LaterStartsDoNotAsk) {
    Answer(1274, 1275);
    ASSERT_TRUE(m_app.InitInstance());  // the shipped file has the style chosen
    EXPECT_EQ(m_nAsked, 0);
    // The answer prepared above would have given a list starting with 200; 120 shows that the
    // shipped tabs stayed.
    EXPECT_EQ(TabKeys().front(), 120u);
}

TEST_F(StyleChoiceTest, CommandReplacesTheTabsOnlyWhenTheTabStyleChanges) {
    ASSERT_TRUE(m_app.InitInstance());
    // A null key deletes the whole section. The single tab written next stands for a list the user
    // has edited, and any rewrite would wipe it out.
    WritePrivateProfileString("LrTab", nullptr, nullptr, Blk().c_str());
    WritePrivateProfileString("LrTab", "101", "我的", Blk().c_str());
    // Confirming the same tab style must keep the edited list, even though the dialog was answered
    // with OK.
    Answer(1273, 1275);  // the style already chosen
    GetMainFrame()->SendMessage(WM_COMMAND, 35305);
    EXPECT_EQ(m_nAsked, 1);
    EXPECT_EQ(Section("LrTab"), (std::vector<std::string> {"101=我的"}));

    // The other tab style is selected here, but closing with IDCANCEL must discard it: both the
    // list and the stored style stay.
    Answer(1274, 1275, IDCANCEL);  // closed without the button
    GetMainFrame()->SendMessage(WM_COMMAND, 35305);
    EXPECT_EQ(Section("LrTab"), (std::vector<std::string> {"101=我的"}));
    EXPECT_EQ(GetPrivateProfileCString("System", "Tab", "", Blk().c_str()), "0");

    Answer(1274, 1276);
    GetMainFrame()->SendMessage(WM_COMMAND, 35305);
    EXPECT_EQ(Section("LrTab"), kSecuritiesTabs);
    EXPECT_EQ(TabKeys(), (std::vector<DWORD> {200, 206, 120, 101, 102, 103, 104, 5000, 0}));
    // The reload is finished by the time the command returns, so the flag is down again and the
    // new tabs show without a restart.
    EXPECT_EQ(GetMainFrame()->m_bTabsReload, 0);
}

}  // namespace

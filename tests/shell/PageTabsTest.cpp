// The page tabs of the running frame: loaded from and saved to [LrTab], clicked, edited through
// the tab menu and the tab editor, and the hot keys set with the same editor.
#include <gtest/gtest.h>

#include "market/AppPaths.h"
#include "market/DynamicMenus.h"
#include "platform/core/Ini.h"
#include "platform/wm/Cursor.h"
#include "shell/TabEditDialog.h"
#include "tests/shell/RunningFrame.h"

namespace {

// Checks the running frame's tab row against the menus and the settings file, comparing whole rows
// as key and text pairs. Clicks are imitated by placing the cursor and sending the frame the tab
// control's notification. Popup menus and the modal editor are answered by hooks, which have to be
// installed before the message that opens them. Commands posted by a plain click are taken off the
// queue and compared instead of being run.
struct Tab {
    DWORD key;
    CString text;
    bool operator==(const Tab&) const = default;
};

class PageTabsTest : public RunningFrameTest {
protected:
    // The hook set by RightClick captures the fixture, so it is removed while the fixture still
    // exists.
    void TearDown() override {
        platform::SetPopupMenuHook(nullptr);
        RunningFrameTest::TearDown();
    }
    CTabCtrl& Tabs() { return m_pFrame->m_wndTabBar.m_Tabs; }
    // The key travels in the item's lParam and the text is copied into the local buffer, so the
    // result no longer depends on the control.
    std::vector<Tab> Shown() {
        std::vector<Tab> tabs;
        for (int i = 0; i < Tabs().GetItemCount(); ++i) {
            char text[128] = {};
            TCITEM item {};
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            Tabs().GetItem(i, &item);
            tabs.push_back({(DWORD)item.lParam, text});
        }
        return tabs;
    }
    // Fills the control directly, behind the frame's back, so m_bTabsChanged is not raised and a
    // test can still tell whether the frame made a change.
    void SetTabs(const std::vector<Tab>& tabs) {
        Tabs().DeleteAllItems();
        for (size_t i = 0; i < tabs.size(); ++i)
            Tabs().InsertItem(TCIF_TEXT | TCIF_PARAM, (int)i, tabs[i].text, 0, (LPARAM)tabs[i].key);
    }
    // The section as the file holds it, "key=value" per line.
    std::vector<std::string> Section(const char* name) {
        char buf[4096] = {};
        GetPrivateProfileSection(name, buf, sizeof buf, g_BlkAttrCfgPath);
        std::vector<std::string> lines;
        // The buffer holds strings laid end to end and closed by an empty one. Reading the section
        // whole keeps lines with equal keys apart, where a lookup by key would give only one of
        // them.
        for (const char* p = buf; *p; p += std::strlen(p) + 1) lines.emplace_back(p);
        return lines;
    }
    // A click on tab n, `fraction` of the way across it.
    void Click(int n, double fraction = 0.25) {
        CRect rect;
        Tabs().GetItemRect(n, &rect);
        POINT at {rect.left + (int)(rect.Width() * fraction), rect.top + rect.Height() / 2};
        Tabs().ClientToScreen(&at);
        SetCursorPos(at.x, at.y);
        // Selecting a tab from code sends no click notification, so the selection is set first and
        // the notification follows by hand.
        Tabs().SetCurSel(n);
        Notify(NM_CLICK);
    }
    void Notify(UINT code) {
        NMHDR hdr {};
        hdr.hwndFrom = Tabs().GetSafeHwnd();
        hdr.idFrom = CPageTabBar::IDC_TABS;
        hdr.code = code;
        m_pFrame->SendMessage(WM_NOTIFY, CPageTabBar::IDC_TABS, (LPARAM)&hdr);
    }
    void RightClick(int n) {
        CRect rect;
        Tabs().GetItemRect(n, &rect);
        POINT at {rect.CenterPoint().x, rect.CenterPoint().y};
        Tabs().ClientToScreen(&at);
        SetCursorPos(at.x, at.y);
        // Stands in for tracking the menu: it notes the fourth item's id and returns m_nChoice as
        // the user's pick.
        platform::SetPopupMenuHook([this](HMENU hMenu, UINT, POINT, HWND) {
            m_nPopupLast = CMenu::FromHandle(hMenu)->GetMenuItemID(3);
            return m_nChoice;
        });
        Notify(NM_RCLICK);
        // Handles what is already queued, so a choice that arrives as a posted command has taken
        // effect before the test reads the row.
        platform::ProcessPendingEvents();
    }
    // The command the frame posted to itself, 0 none (the market items' pages are not built here).
    UINT PostedCommand() {
        // Removing the messages keeps the commands from running and leaves the queue empty for the
        // next click. If several are waiting, the last one is returned.
        MSG msg {};
        UINT command = 0;
        while (::PeekMessage(&msg, m_pFrame->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) command = LOWORD(msg.wParam);
        return command;
    }
    CStringArray MenuBarCaptions() {
        CStringArray out;
        CMenu* pBar = m_pFrame->GetMenu();
        for (int i = 0; i < (int)pBar->GetMenuItemCount(); ++i) {
            CString text;
            // Read by position because the popups on a menu bar have no command ids to look them
            // up by.
            pBar->GetMenuString(i, text, MF_BYPOSITION);
            out.Add(text);
        }
        return out;
    }
    // The tab editor picks this command from its menu, with these texts, then OK.
    void EditWith(UINT command, const char* name, bool submenu = false, const char* hotKey = nullptr) {
        // The hook runs after this function has returned, so the arguments are captured by copy.
        // Only the pointers are copied, so the strings must live until the dialog runs, as
        // literals do.
        platform::SetModalDialogHook([=, this](CWnd* pDialog) {
            // One entry is added per run of the dialog, so the array's size also tells how often
            // the editor opened.
            m_dialogCaptions.Add(CString());
            pDialog->GetWindowText(m_dialogCaptions[m_dialogCaptions.GetSize() - 1]);
            // The borrowed popups are the dialog's menu while it runs.
            m_nDialogPopups = (int)pDialog->GetMenu()->GetMenuItemCount();
            pDialog->SendMessage(WM_COMMAND, command);
            pDialog->GetDlgItemText(CTabEditDialog::IDC_ITEM_TEXT, m_strItemText);
            // A null name leaves the field as the editor filled it.
            if (name) pDialog->SetDlgItemText(CTabEditDialog::IDC_NAME, name);
            if (hotKey) pDialog->SetDlgItemText(CTabEditDialog::IDC_HOTKEY, hotKey);
            // Set both ways, so the result does not depend on how the editor left the box.
            pDialog->CheckDlgButton(CTabEditDialog::IDC_SUBMENU, submenu ? BST_CHECKED : BST_UNCHECKED);
            pDialog->SendMessage(WM_COMMAND, IDOK);
        });
    }

    UINT m_nPopupLast { 0 };  // the last item of the tab menu as shown
    UINT m_nChoice { 0 };
    CStringArray m_dialogCaptions;
    int m_nDialogPopups { -1 };
    CString m_strItemText;
};

// The order is the file's, not that of the keys, and the row ends with the empty tab, key 0.
const std::vector<Tab> kShippedTabs = {
    {120, "主力合约"}, {101, "上期所"}, {105, "能源中心"}, {102, "大商所"}, {103, "郑商所"},
    {106, "广期所"}, {104, "中金所"}, {122, "夜盘"}, {5000, "自选"}, {0, ""},
};

TEST_F(PageTabsTest, ShippedTabsAreLoadedInFileOrder) {
    EXPECT_EQ(Shown(), kShippedTabs);
    EXPECT_TRUE(m_pFrame->m_wndTabBar.IsWindowVisible());
}

TEST_F(PageTabsTest, TabsRoundTripThroughTheFileWithEqualKeysKept) {
    const std::vector<Tab> tabs = {
        {101, "上期所"}, {101 | 0x40000000u, "上期所▲"}, {120, "主力"}, {120, "主力二"}, {33161, "存屏"}, {0, ""},
    };
    SetTabs(tabs);
    m_pFrame->SaveTabs();
    // Keys are saved in decimal: 0x40000000 is 1073741824, so 101 with that bit becomes
    // 1073741925. Both lines with key 120 must survive, in order.
    EXPECT_EQ(Section("LrTab"), (std::vector<std::string> {"101=上期所", "1073741925=上期所▲", "120=主力", "120=主力二",
                                                          "33161=存屏", "0="}));
    // With the row emptied, the tabs compared below can only have come from the file.
    Tabs().DeleteAllItems();
    m_pFrame->LoadTabs();
    EXPECT_EQ(Shown(), tabs);
    // The other sections of the file are as they were.
    EXPECT_EQ(GetPrivateProfileCString("System", "NewBlkId", "", g_BlkAttrCfgPath), "5001");
}

TEST_F(PageTabsTest, NoSavedTabsGiveOneEmptyTab) {
    // A null key name deletes the whole section.
    WritePrivateProfileString("LrTab", nullptr, nullptr, g_BlkAttrCfgPath);
    m_pFrame->LoadTabs();
    EXPECT_EQ(Shown(), (std::vector<Tab> {{0, ""}}));
}

TEST_F(PageTabsTest, ClickOpensTheTabsMenuItem) {
    Click(1);  // "上期所"
    EXPECT_EQ(PostedCommand(), FindMenuItemIdByKey(101));
    SetTabs({{33161, "存屏"}});  // a plain command stands as its own key
    Click(0);
    EXPECT_EQ(PostedCommand(), 33161u);
}

TEST_F(PageTabsTest, SubmenuTabOpensTheFirstItemOnItsLeftHalfAndTheSubmenuOnItsRight) {
    DynamicMenuItem* pItem = nullptr;
    ASSERT_NE(FindMenuItemIdByKey(101, &pItem), 0u);
    const UINT first = CMenu::FromHandle(pItem->hPopup)->GetMenuItemID(0);
    // If the first item had the market's own key, the check after the left-hand click could not
    // tell the two apart.
    ASSERT_NE(FindMenuItemKeyById(first), 101u);
    SetTabs({{101 | 0x40000000u, "上期所▲"}, {0, ""}});

    HMENU hTracked = nullptr;
    platform::SetPopupMenuHook([&](HMENU hMenu, UINT, POINT, HWND) {
        hTracked = hMenu;
        // Zero means the menu was closed without a choice, which is why no command is expected
        // after the right-hand click.
        return 0u;
    });
    // On a tab 100 pixels wide, 0.1 and 0.9 land 10 and 90 pixels in, on either side of the
    // middle.
    Click(0, 0.1);
    EXPECT_EQ(hTracked, nullptr);
    EXPECT_EQ(PostedCommand(), first);

    Click(0, 0.9);
    EXPECT_EQ(hTracked, pItem->hPopup);
    EXPECT_EQ(PostedCommand(), 0u);
}

TEST_F(PageTabsTest, EmptyLastTabIsBoundAndANewEmptyTabEndsTheRow) {
    // Binding the returned array to a const reference keeps it alive to the end of the test.
    const CStringArray& before = MenuBarCaptions();
    const UINT command = FindMenuItemIdByKey(104);
    EditWith(command, "金融");
    // Ten tabs are shipped, so this clicks index 9, the empty one, which opens the editor instead
    // of posting a command.
    Click((int)kShippedTabs.size() - 1);
    std::vector<Tab> expected = kShippedTabs;
    expected.back() = {104, "金融"};
    expected.push_back({0, ""});
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(m_pFrame->m_bTabsChanged, 1);
    EXPECT_EQ(m_pFrame->m_nTabMenuIndex, -1);
    ASSERT_EQ(m_dialogCaptions.GetSize(), 1);
    EXPECT_EQ(m_dialogCaptions[0], "修改选项卡");
    EXPECT_EQ(m_nDialogPopups, 3);
    EXPECT_EQ(m_strItemText, "中金所\tZJS");  // the item's text in its menu, hot key and all
    // The frame has its popups back where they were.
    const CStringArray& after = MenuBarCaptions();
    ASSERT_EQ(after.GetSize(), before.GetSize());
    for (int i = 0; i < after.GetSize(); ++i) EXPECT_EQ(after[i], before[i]) << i;
}

TEST_F(PageTabsTest, EditorBindsToTheSubmenuOfAMarketItemOnly) {
    struct EditCase { UINT command; bool submenu; DWORD key; const char* text; };
    const UINT market = FindMenuItemIdByKey(102);
    // The submenu box turns key 102 into 102 | 0x40000000 and adds the arrow to the text. Without
    // the box the key stays 102, and for command 34000 the box has no effect.
    for (EditCase c : { EditCase{market, true, 102 | 0x40000000u, "大▲"}, EditCase{market, false, 102, "大"},
                        EditCase{34000, true, 34000, "大"} }) {  // a news category: a plain command
        SetTabs({{101, "上期所"}, {0, ""}});
        EditWith(c.command, "大", c.submenu);
        // Names the tab to edit, so the command can be sent without a right click first.
        m_pFrame->m_nTabMenuIndex = 0;
        m_pFrame->SendMessage(WM_COMMAND, 33144);
        EXPECT_EQ(Shown()[0], (Tab{c.key, c.text})) << c.command;
    }
}

TEST_F(PageTabsTest, CancelledEditorLeavesTheTab) {
    SetTabs({{101, "上期所"}, {0, ""}});
    platform::SetModalDialogHook([](CWnd* pDialog) { pDialog->SendMessage(WM_COMMAND, IDCANCEL); });
    m_pFrame->m_nTabMenuIndex = 0;
    m_pFrame->SendMessage(WM_COMMAND, 33144);
    EXPECT_EQ(Shown(), (std::vector<Tab> {{101, "上期所"}, {0, ""}}));
    EXPECT_EQ(m_pFrame->m_bTabsChanged, 0);
}

// Insert puts the empty tab before the clicked one: at index 1, B moves to 2. Append puts it
// after, so index 1 gives a new tab at 2. Delete removes the clicked tab itself.
TEST_F(PageTabsTest, TabMenuInsertsAppendsAndDeletesAtTheRightClickedTab) {
    SetTabs({{101, "A"}, {102, "B"}, {0, ""}});
    m_nChoice = 33007;  // "插入"
    RightClick(1);
    EXPECT_EQ(Shown(), (std::vector<Tab> {{101, "A"}, {0, ""}, {102, "B"}, {0, ""}}));
    EXPECT_EQ(m_nPopupLast, 33144u);
    m_nChoice = 33143;  // "删除"
    RightClick(0);
    EXPECT_EQ(Shown(), (std::vector<Tab> {{0, ""}, {102, "B"}, {0, ""}}));
    m_nChoice = 33142;  // "追加"
    RightClick(1);
    EXPECT_EQ(Shown(), (std::vector<Tab> {{0, ""}, {102, "B"}, {0, ""}, {0, ""}}));
    EXPECT_EQ(m_pFrame->m_bTabsChanged, 1);
    EXPECT_EQ(m_pFrame->m_nTabMenuIndex, -1);
    // Insert with no tab under the cursor does nothing.
    m_pFrame->m_bTabsChanged = 0;
    // The index is -1 again after the last menu command, so this insert has no place to go.
    m_pFrame->SendMessage(WM_COMMAND, 33007);
    EXPECT_EQ(Shown().size(), 4u);
    EXPECT_EQ(m_pFrame->m_bTabsChanged, 0);
}

TEST_F(PageTabsTest, HotKeyIsWrittenAndFoundByTheKeyboardWizard) {
    const UINT command = FindMenuItemIdByKey(131);  // "铜期权": no hot key shipped
    ASSERT_NE(command, 0u);
    EditWith(command, "铜权", false, "TQQ");
    m_pFrame->SendMessage(WM_COMMAND, 34949);
    ASSERT_EQ(m_dialogCaptions.GetSize(), 1);
    EXPECT_EQ(m_dialogCaptions[0], "快捷键设置");
    // The entry is filed under the item's key, not its command id, and holds the hot key, a space
    // and the name.
    EXPECT_EQ(GetPrivateProfileCString("HotKey", "131", "", g_BlkAttrCfgPath), "TQQ 铜权");
    CGridCtrl& list = m_pFrame->m_CodeLookup.GetList();
    // Menu rows in the lookup list are keyed by command id plus a fixed offset.
    const int row = list.FindRowByKey(command + LOOKUP_MENU_ROW_OFFSET);
    ASSERT_GE(row, 0);
    char text[64] = {};
    list.GetItemText(row, 0, text, 63);
    EXPECT_STREQ(text, "TQQ");
    list.GetItemText(row, 2, text, 63);
    EXPECT_STREQ(text, "铜权");
}

TEST_F(PageTabsTest, UserBlockHotKeyRewritesItsOwnRow) {
    const UINT command = FindMenuItemIdByKey(5000);  // "自选合约"
    ASSERT_NE(command, 0u);
    m_pFrame->RegisterUserBlockCodes();  // as the initial data do after a login
    CGridCtrl& list = m_pFrame->m_CodeLookup.GetList();
    // Counted after the user block's rows are registered, so an equal count later shows that a row
    // was rewritten and none added.
    const int rows = list.m_nRows;
    EditWith(command, nullptr, false, "ZX2");
    m_pFrame->SendMessage(WM_COMMAND, 34949);
    // No name was entered, so the entry is the hot key alone.
    EXPECT_EQ(GetPrivateProfileCString("HotKey", "5000", "", g_BlkAttrCfgPath), "ZX2");
    EXPECT_EQ(list.m_nRows, rows);
    const int row = list.FindRowByKey(command + LOOKUP_MENU_ROW_OFFSET);
    ASSERT_GE(row, 0);
    char text[64] = {};
    // For this row the hot key is read from column 1, while the market item in the test above has
    // it in column 0.
    list.GetItemText(row, 1, text, 63);
    EXPECT_STREQ(text, "ZX2");
    list.GetItemText(row, 2, text, 63);
    EXPECT_STREQ(text, "自选板");
}

// No menu command is sent to the dialog, so the hot key has no item to belong to. Comparing the
// whole section also catches an entry under an unexpected key.
TEST_F(PageTabsTest, HotKeyWithoutAChosenItemWritesNothing) {
    platform::SetModalDialogHook([](CWnd* pDialog) {
        pDialog->SetDlgItemText(CTabEditDialog::IDC_HOTKEY, "XX");
        pDialog->SendMessage(WM_COMMAND, IDOK);
    });
    const std::vector<std::string> before = Section("HotKey");
    m_pFrame->SendMessage(WM_COMMAND, 34949);
    EXPECT_EQ(Section("HotKey"), before);
}

}  // namespace

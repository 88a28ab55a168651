/*
 * Checks the menus that the frame builds at start-up, the rows they give the keyboard wizard, and
 * the counters and news titles written at exit. The first fixture starts the whole application and
 * works on its frame, sending commands and reading menu texts, list rows and configuration files.
 * The second needs no frame: it points the global news store at a vector of the test, calls
 * WriteBackNewsTitles and compares the resulting file byte for byte. In both, the program's
 * globals carry the state, so their values have to be set before the call under test.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "market/AppPaths.h"
#include "market/DynamicMenus.h"
#include "market/FrameSettings.h"
#include "market/NewsTitles.h"
#include "pages/NewsDialogs.h"
#include "platform/core/Ini.h"
#include "platform/wm/Menu.h"
#include "shell/MainFrame.h"
#include "tests/market/ProgramFolder.h"
#include "tests/shell/ClientFolder.h"

namespace {

// The frame of the shipped program folder with its menus built.
class MainFrameMenusTest : public ClientAppTest {
protected:
    void SetUp() override {
        ClientAppTest::SetUp();
        AllowMultiRun();
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use
        // m_pFrame without checking it.
        ASSERT_TRUE(m_app.InitInstance());
        m_pFrame = GetMainFrame();
        ASSERT_NE(m_pFrame, nullptr);
    }
    // The texts of the wizard's row of the key; none when there is no such row.
    std::optional<std::array<std::string, 3>> Row(UINT key) {
        CGridCtrl& list = m_pFrame->m_CodeLookup.GetList();
        int row = list.FindRowByKey(key);
        if (row < 0) return std::nullopt;
        std::array<std::string, 3> texts;
        for (int col = 0; col < 3; ++col) texts[(size_t)col] = list.GetCellText(row, col);
        return texts;
    }
    // Row stops at one match, so duplicates would go unnoticed there; this goes through the whole
    // list and counts every row with the key.
    int RowCount(UINT key) {
        CGridCtrl& list = m_pFrame->m_CodeLookup.GetList();
        int n = 0;
        for (int row = 0; row < list.m_nRows; ++row) n += list.GetRowKey(row) == key;
        return n;
    }
    // A missing entry reads as an empty string, and a value is cut at 63 characters.
    std::string Ini(const char* file, const char* section, const char* key) {
        char value[64] = {};
        GetPrivateProfileString(section, key, "", value, sizeof value, (g_AppDir + file).c_str());
        return value;
    }
    CMainFrame* m_pFrame { nullptr };
};

TEST_F(MainFrameMenusTest, ShippedMenusAndTheirWizardRows) {
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    CMenu* pQuote = m_pFrame->GetMenu()->GetSubMenu(2);
    EXPECT_EQ(MenuText(pQuote, 0), "全部主力合约\tZL");
    DynamicMenuItem* pMain = FindMenuItemByKey(120);
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->type, 'A');
    EXPECT_EQ(pMain->param, "3F");
    // The product groups end the quote menu: a summary, then the groups.
    CMenu* pGroups = pQuote->GetSubMenu((int)pQuote->GetMenuItemCount() - 1);
    ASSERT_NE(pGroups, nullptr);
    CMenu* pCommodities = pGroups->GetSubMenu(0);
    ASSERT_NE(pCommodities, nullptr);
    EXPECT_EQ(MenuText(pCommodities, 0), "商品期货 总汇");
    EXPECT_EQ(FindMenuItemById(pCommodities->GetMenuItemID(0))->type, 'H');
    EXPECT_EQ(MenuText(pCommodities, 2), "黑色系\tHSX");
    EXPECT_EQ(FindMenuItemKeyById(pCommodities->GetMenuItemID(2)), 1001u);

    // The rows the first futures data add to the keyboard wizard.
    m_pFrame->AddMenuRowsToLookupList();
    // A wizard row is keyed by the menu id plus LOOKUP_MENU_ROW_OFFSET, not by the item's own key,
    // so 120 is first turned into its menu id.
    auto hotKey = Row(FindMenuItemIdByKey(120) + LOOKUP_MENU_ROW_OFFSET);
    ASSERT_TRUE(hotKey);
    EXPECT_EQ((*hotKey)[0], "ZL");
    EXPECT_EQ((*hotKey)[2], "主力合约");
    auto quick = Row(0x100004EF + 6);
    ASSERT_TRUE(quick);
    EXPECT_EQ((*quick)[2], "默认自选板");
    auto user = Row(USER_BLOCK_FIRST_ID + LOOKUP_MENU_ROW_OFFSET);
    ASSERT_TRUE(user);
    EXPECT_EQ((*user)[0], "自选合约");
    EXPECT_EQ((*user)[1], "ZX");
    EXPECT_EQ((*user)[2], "自选板");
}

// The rows are added before the block is written, so the rebuild meets rows that already exist.
// The first block must still have one row, and the total may grow by one only, for the new block;
// adding without removing would raise both numbers.
TEST_F(MainFrameMenusTest, RebuiltUserBlocksReplaceTheirWizardRows) {
    m_pFrame->AddMenuRowsToLookupList();
    int before = m_pFrame->m_CodeLookup.GetList().m_nRows;
    WritePrivateProfileString("UserBlock", "套利组合", "5001", g_BlkAttrCfgPath);
    m_pFrame->RebuildUserBlockMenu();
    EXPECT_EQ(RowCount(USER_BLOCK_FIRST_ID + LOOKUP_MENU_ROW_OFFSET), 1);
    // Blocks take consecutive menu ids from USER_BLOCK_FIRST_ID, so the second one is at + 1.
    auto added = Row(USER_BLOCK_FIRST_ID + 1 + LOOKUP_MENU_ROW_OFFSET);
    ASSERT_TRUE(added);
    EXPECT_EQ((*added)[0], "套利组合");
    EXPECT_EQ(m_pFrame->m_CodeLookup.GetList().m_nRows, before + 1);
    // The number stored in the configuration file, 5001, comes back as the item's key, while the
    // menu id depends on the position.
    EXPECT_EQ(FindMenuItemKeyById(USER_BLOCK_FIRST_ID + 1), 5001u);
}

// The hook runs while the command is still being handled, which is the only time the loan can be
// seen. It therefore stores its findings in locals that are checked after SendMessage returns.
TEST_F(MainFrameMenusTest, NewsCategoryDialogBorrowsTheNewsMenu) {
    CMenu* pBar = m_pFrame->GetMenu();
    HMENU hNews = pBar->GetSubMenu(1)->GetSafeHmenu();
    CString shown;
    bool lent = false;
    platform::SetModalDialogHook([&](CWnd* pWnd) {
        auto* pDialog = dynamic_cast<CNewsCategoryDialog*>(pWnd);
        if (!pDialog) {  // the login that the start-up posted
            static_cast<CDialog*>(pWnd)->EndDialog(IDCANCEL);
            return;
        }
        CMenu* pDialogMenu = pDialog->GetMenu();
        // All of this must hold at once: the dialog shows the very same popup handle and not a
        // copy, the frame's bar no longer shows the news entry in its place, and item 33999 is
        // greyed.
        lent = pDialogMenu && pDialogMenu->GetSubMenu(0) && pDialogMenu->GetSubMenu(0)->GetSafeHmenu() == hNews &&
               MenuText(pDialogMenu, 0) == "财经信息分类菜单" && MenuText(pBar, 1) != "财经信息" &&
               (CMenu::FromHandle(hNews)->GetMenuState(33999, MF_BYCOMMAND) & MF_GRAYED);
        pDialog->SendMessage(WM_COMMAND, 34001, 0);  // the second category, "交易所公告"
        pDialog->GetDlgItemText(1185, shown);
        pDialog->OnOK();
    });
    g_NewsCareType = 0;
    m_pFrame->SendMessage(WM_COMMAND, NEWS_CATEGORY_CHOICE_ID, 0);
    EXPECT_TRUE(lent);
    EXPECT_EQ(shown, "交易所公告");
    EXPECT_EQ(g_NewsCareType, 2);
    // The popup is back, whole and usable.
    EXPECT_EQ(MenuText(pBar, 1), "财经信息");
    // The same handle must be back in its old position. The greying has to be undone as well, and
    // the count of 10 shows that no entry was lost or left over.
    EXPECT_EQ(pBar->GetSubMenu(1)->GetSafeHmenu(), hNews);
    EXPECT_EQ(CMenu::FromHandle(hNews)->GetMenuState(33999, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(pBar->GetMenuItemCount(), 10u);
}

// Destroys the window directly, without the exit dialog, so the writing has to be part of the
// destruction. Each counter goes to a different file. The expected "5003" is the start value 5001
// plus the 2 added here.
TEST_F(MainFrameMenusTest, ShutDownWritesTheCountersThatChanged) {
    g_NextUserBlockId = g_NextUserBlockIdAtStart + 2;
    g_LastPushedNewsSerial = 4711;
    g_NewsCareType = 3;
    m_pFrame->DestroyWindow();
    EXPECT_EQ(g_pMainFrame, nullptr);
    EXPECT_EQ(Ini("BlkAttr.cfg", "System", "NewBlkId"), "5003");
    EXPECT_EQ(Ini("vmClient.INI", "System", "NewsNum"), "4711");
    EXPECT_EQ(Ini("vmClient.cfg", "Setup", "NewsTypeCare"), "3");
    EXPECT_EQ(g_DynamicMenuItems.GetSize(), 0);
}

// ---------------------------------------------------------------------------------------------
// The news store at exit

class NewsWriteBackTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        // Set after the base SetUp, which provides the folder. With both counters at zero, a test
        // sees only the values it sets itself.
        g_NewsFilePath = m_appDir + "news.dat";
        g_NewsNum = 0;
        g_LastPushedNewsSerial = 0;
    }
    void TearDown() override {
        // The store is a vector local to the test body and is already destroyed here, so the
        // pointer must not stay behind.
        g_NewsTitles = nullptr;
        g_NewsTitleCount = 0;
        g_NewsFileOffset = 0;
        g_NewsFilePath.Empty();
        ProgramFolder::TearDown();
    }
    // The zeroed record and the copy of at most size - 1 bytes leave the title terminated and its
    // rest zero, which the byte comparisons depend on.
    static NewsTitleRecord Title(uint32_t serial, const char* text) {
        NewsTitleRecord r {};
        r.serial = serial;
        strncpy(r.title, text, sizeof r.title - 1);
        return r;
    }
    static std::string Bytes(const std::vector<NewsTitleRecord>& v) {
        return std::string((const char*)v.data(), v.size() * sizeof(NewsTitleRecord));
    }
    // Lends the vector without copying it: it must stay alive and must not be resized while the
    // store is in use.
    void UseStore(std::vector<NewsTitleRecord>& v) {
        g_NewsTitles = v.data();
        g_NewsTitleCount = (int)v.size();
    }
    std::string Counter() {
        char value[32] = {};
        GetPrivateProfileString("System", "NewsNum", "", value, sizeof value, m_appDir + "vmClient.INI");
        return value;
    }
};

// With an offset of one record, title 1 stays and the rest of the file becomes the store: 1, 2, 3
// turns into 1, 2 (new text), 3, 4.
TEST_F(NewsWriteBackTest, StoreReplacesTheFileFromItsOffset) {
    std::vector<NewsTitleRecord> file = {Title(1, "a"), Title(2, "b"), Title(3, "c")};
    Write("news.dat", Bytes(file));
    std::vector<NewsTitleRecord> store = {Title(2, "b2"), Title(3, "c"), Title(4, "d")};
    UseStore(store);
    g_NewsFileOffset = (int32_t)sizeof(NewsTitleRecord);
    WriteBackNewsTitles();
    EXPECT_EQ(Read("news.dat"), Bytes({file[0]}) + Bytes(store));
    EXPECT_EQ(Counter(), "4");  // the newest stored title

    // From offset 0 three records replace four, so the file must also be shortened, or the old
    // title 4 would remain at the end.
    g_NewsFileOffset = 0;
    WriteBackNewsTitles();
    EXPECT_EQ(Read("news.dat"), Bytes(store));
}

// A pushed serial other than zero is taken as it is, even if lower: 7 replaces 9. Otherwise the
// larger of g_NewsNum and the newest stored serial counts, here 9 against 5.
TEST_F(NewsWriteBackTest, CounterFromThePushedListOrTheNewestTitle) {
    std::vector<NewsTitleRecord> store = {Title(5, "e")};
    UseStore(store);
    g_NewsNum = 9;
    WriteBackNewsTitles();
    EXPECT_EQ(Counter(), "9");  // not lowered by an older store
    g_LastPushedNewsSerial = 7;
    WriteBackNewsTitles();
    EXPECT_EQ(Counter(), "7");  // the pushed list's last title wins
    // The top bit is set; written as a signed number it would read -268435455.
    g_LastPushedNewsSerial = 0xF0000001u;
    WriteBackNewsTitles();
    EXPECT_EQ(Counter(), "4026531841");
}

// Without a store the titles are left alone, but the counter is written all the same.
TEST_F(NewsWriteBackTest, WithoutAStoreTheFileStays) {
    Write("news.dat", Bytes({Title(1, "a")}));
    WriteBackNewsTitles();
    EXPECT_EQ(Read("news.dat"), Bytes({Title(1, "a")}));
    EXPECT_EQ(Counter(), "0");
}

}  // namespace

/*
 * Tests the building of the menu bar from text files. The fixture writes the block numbers and hot
 * keys, puts six popups on a bar, and each test then writes its own Menu.Cfg, or none, before
 * calling BuildDynamicMenus. Results are read back along two paths: from the bar itself by
 * position, and from the global item table by id or key. Those tables outlive a test, so TearDown
 * releases them.
 */
#include <gtest/gtest.h>

#include "app/DynamicMenus.h"
#include "platform/wm/Menu.h"
#include "tests/app/ProgramFolder.h"

namespace {

class DynamicMenusTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        // These numbers are the keys the tests look for: 上期所 becomes key 101, and the ranking and
        // category entries count upwards from 300, 320 and 200.
        Write("BlkIdSys.cfg", "[BlkId]\r\n上期所=101\r\n上期所主力=111\r\n沪深分类股=200\r\n涨跌幅排名=300\r\n"
                              "成交量排名=320\r\n自选合约=5000\r\n银行=1001\r\n"
                              "[ChkStkBlk]\r\n行业板块=@行业\r\n[@行业]\r\n金融=@1000\r\n[@1000]\r\n银行=1001\r\n");
        Write("BlkAttr.cfg", "[System]\r\nNewBlkId=5003\r\n[UserBlock]\r\n自选合约=5000\r\n"
                             "[HotKey]\r\n101=SQS 上期所\r\n5000=ZX\r\n");
        m_bar.CreateMenu();
        for (const char* name : { "系统", "沪深大盘", "分析", "设置", "屏幕", "帮助" }) {
            // Detach hands the popup's handle to the bar; otherwise the local CMenu would destroy
            // the menu at the end of each turn.
            CMenu popup;
            popup.CreatePopupMenu();
            m_bar.AppendMenu(MF_POPUP, (UINT_PTR)popup.Detach(), name);
        }
    }
    void TearDown() override {
        ReleaseDynamicMenus();
        ProgramFolder::TearDown();
    }
    CString Text(CMenu* pMenu, int pos) {
        CString text;
        pMenu->GetMenuString(pos, text, MF_BYPOSITION);
        return text;
    }
    CMenu m_bar;
};

TEST_F(DynamicMenusTest, MenusInTheirPlacesWithTheirItems) {
    // The part after "T" names another section, whose entries fill that submenu. A "-1=-" line
    // takes a position too, so 主力 is at position 2 of its menu.
    Write("Menu.Cfg", "[报价菜单]\r\n上期所=J 30\r\n-1=-\r\n主力=T 主力合约\r\n上期所主力=Z\r\n"
                      "[主力合约]\r\n上期所主力=A 30\r\n上期所=~ 别名\r\n"
                      "[Stock]\r\n沪深Ａ股=1\r\n上证Ａ股=17\r\n"
                      "[沪深排行]\r\n涨跌幅排名=r\r\n-1=-\r\n成交量排名=t\r\n"
                      "[颜色风格]\r\n经典=default.clr\r\n");
    BuildDynamicMenus(&m_bar);
    EXPECT_TRUE(m_messages.empty());
    // Six popups from the fixture plus the three new ones at positions 2, 4 and 7.
    ASSERT_EQ(m_bar.GetMenuItemCount(), 9u);
    EXPECT_EQ(Text(&m_bar, 2), "行情报价");
    EXPECT_EQ(Text(&m_bar, 4), "沪深排行");
    EXPECT_EQ(Text(&m_bar, 7), "交易");
    EXPECT_EQ(Text(m_bar.GetSubMenu(6), 0), "颜色风格");
    EXPECT_EQ(g_ColorStyleCount, 1);
    EXPECT_EQ(g_NextUserBlockId, 5003);

    DynamicMenuItem* pExchange = FindMenuItemById(QUOTE_MENU_FIRST_ID);
    ASSERT_NE(pExchange, nullptr);
    EXPECT_EQ(pExchange->key, 101u);
    // "J 30" is split at the blank into type 'J' and param "30".
    EXPECT_EQ(pExchange->type, 'J');
    EXPECT_EQ(pExchange->param, "30");
    CMenu* pQuote = m_bar.GetSubMenu(2);
    EXPECT_EQ(Text(pQuote, 0), "上期所\tSQS");
    // "Z" without its blank makes no entry; the alias repeats the exchange's command.
    CMenu* pMain = pQuote->GetSubMenu(2);
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->GetMenuItemID(1), QUOTE_MENU_FIRST_ID);
    // The main contract's 'A' entry is stored under 111 with bit 30 set. It takes the second id,
    // because 上期所 already had the first.
    EXPECT_EQ(FindMenuItemIdByKey(111 | 0x40000000), QUOTE_MENU_FIRST_ID + 1);
    // A key without an entry comes back unchanged as the id.
    EXPECT_EQ(FindMenuItemIdByKey(4242), 4242u);

    DynamicMenuItem* pUser = FindMenuItemById(USER_BLOCK_FIRST_ID);
    ASSERT_NE(pUser, nullptr);
    EXPECT_EQ(pUser->key, 5000u);
    EXPECT_EQ(pUser->type, 'Z');

    // Categories: base key + index; the 'r' ranking ends with the whole A-share market.
    DynamicMenuItem* pCategory = FindMenuItemByKey(201);
    // 上证Ａ股 is the second line of [Stock], so its key is 200 + 1, and its value 17 becomes the
    // param.
    ASSERT_NE(pCategory, nullptr);
    EXPECT_EQ(pCategory->type, 'm');
    EXPECT_EQ(pCategory->param, "17");
    CMenu* pRise = m_bar.GetSubMenu(4)->GetSubMenu(0);
    ASSERT_EQ(pRise->GetMenuItemCount(), 4u);
    EXPECT_EQ(Text(pRise, 3), "沪深Ａ股");
    // 300 + 2: the two [Stock] categories use the indexes 0 and 1 before it.
    EXPECT_EQ(FindMenuItemKeyById(pRise->GetMenuItemID(3)), 302u);
    EXPECT_EQ(m_bar.GetSubMenu(4)->GetSubMenu(2)->GetMenuItemCount(), 2u);  // 't': no extra entry

    // The block tree: a summary entry above the blocks of the group.
    DynamicMenuItem* pSummary = FindMenuItemByKey(1000);
    ASSERT_NE(pSummary, nullptr);
    EXPECT_EQ(pSummary->type, 'H');
    EXPECT_EQ(pSummary->param, "@1000");

    // Without the external-program switch the trading menu offers "2.禁用".
    CMenu* pTrade = m_bar.GetSubMenu(7);
    EXPECT_EQ(Text(pTrade, 3), "             2.禁用");
    EXPECT_EQ(pTrade->GetMenuItemID(3), 33181u);

    // Names are found by the number to the right in [Stock]; an unlisted number gives an empty
    // string.
    EXPECT_EQ(GetCategoryName(17), "上证Ａ股");
    EXPECT_EQ(GetCategoryName(99), "");
}

TEST_F(DynamicMenusTest, UnknownBlockNameIsReportedAndStillListed) {
    Write("Menu.Cfg", "[报价菜单]\r\n未知板块=J 31\r\n");
    BuildDynamicMenus(&m_bar);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Menu Init2 Fail! Not found BlkID By BlkName: 未知板块");
    EXPECT_NE(FindMenuItemByKey(10000), nullptr);
}

TEST_F(DynamicMenusTest, MissingMenuCfgLeavesTheResourceMenus) {
    // No Menu.Cfg was written, so the bar keeps its six popups and the item table stays empty.
    BuildDynamicMenus(&m_bar);
    EXPECT_EQ(m_bar.GetMenuItemCount(), 6u);
    EXPECT_EQ(g_DynamicMenuItems.GetSize(), 0);
}

}  // namespace

/*
 * Builds the quote, ranking and trade menus from configuration files and checks the entries, their
 * ids and the lookups over them. The fixture writes the files and a bar of seven menus;
 * BuildDynamicMenus inserts its own menus and records entries in the global g_DynamicMenuItems,
 * which the id and key lookups, page titles and keyboard wizard rows draw on. User blocks have
 * their own id range and can be rebuilt alone. The last tests start external order programs from
 * the global name and path lists, using small shell scripts. Since these lists and tables are
 * global, teardown releases them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "market/DynamicMenus.h"
#include "platform/core/Ini.h"
#include "platform/wm/Menu.h"
#include "tests/market/ProgramFolder.h"

namespace {

class DynamicMenusTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        // Maps block names to ids; the other files refer to blocks by name. A value starting with
        // @ leads to another section, so the industry tree runs from 行业板块 through [@行业] to
        // [@1000].
        Write("BlkIdSys.cfg", "[BlkId]\r\n上期所=101\r\n大商所=102\r\n上期所主力=111\r\n沪深分类股=200\r\n涨跌幅排名=300\r\n"
                              "成交量排名=320\r\n自选合约=5000\r\n银行=1001\r\n"
                              "[ChkStkBlk]\r\n行业板块=@行业\r\n[@行业]\r\n金融=@1000\r\n[@1000]\r\n银行=1001\r\n");
        // Hot key 999 belongs to no block, so it must not turn up in the keyboard wizard rows.
        Write("BlkAttr.cfg", "[System]\r\nNewBlkId=5003\r\n[UserBlock]\r\n自选合约=5000\r\n"
                             "[HotKey]\r\n101=SQS 上期所\r\n5000=ZX\r\n1001=YH\r\n999=XX 无此板块\r\n");
        // A line gives a block name, a type letter and usually a parameter. -1=- is a separator, T
        // opens a submenu from the section it names, and ~ repeats an entry made earlier.
        Write("Menu.Cfg", "[报价菜单]\r\n上期所=J 30\r\n大商所=Z 123\r\n上期所主力=Z\r\n成交量排名=Z123\r\n-1=-\r\n主力=T 主力合约\r\n"
                          "[主力合约]\r\n上期所主力=A 30\r\n上期所=~ 别名\r\n"
                          "[Stock]\r\n上证Ａ股=17\r\n深证Ａ股=33\r\n"
                          "[沪深可调]\r\n银行=b 11\r\n"
                          "[沪深排行]\r\n涨跌幅排名=r\r\n-1=-\r\n成交量排名=t\r\n"
                          "[颜色风格]\r\n经典=default.clr\r\n蓝色=blue.clr\r\n");
        m_bar.CreateMenu();
        for (const char* name : { "系统", "财经信息", "沪深大盘", "分析", "设置", "屏幕", "帮助" }) {
            CMenu popup;
            popup.CreatePopupMenu();
            // Detach hands the popup to the bar. Otherwise the local CMenu would destroy it at the
            // end of the pass.
            m_bar.AppendMenu(MF_POPUP, (UINT_PTR)popup.Detach(), name);
        }
    }
    void TearDown() override {
        ReleaseDynamicMenus();
        // What the trade menu's programs set, as a fresh process has it.
        g_F12Command = 0;
        g_ExtProgramNames.RemoveAll();
        g_ExtProgramPaths.RemoveAll();
        ProgramFolder::TearDown();
    }
    CString Text(CMenu* pMenu, int pos) {
        CString text;
        pMenu->GetMenuString(pos, text, MF_BYPOSITION);
        return text;
    }
    // One line per entry: "id text {key type param}" for the items recorded in this popup,
    // "[text]" and the indented entries for a submenu, "----" for a separator.
    std::string Dump(CMenu* pMenu, const std::string& indent = "") {
        std::string out;
        for (int i = 0; i < (int)pMenu->GetMenuItemCount(); ++i) {
            std::string text = Text(pMenu, i).str();
            if (CMenu* pSub = pMenu->GetSubMenu(i)) {
                out += indent + "[" + text + "]\n" + Dump(pSub, indent + "  ");
            } else if (pMenu->GetMenuState(i, MF_BYPOSITION) & MF_SEPARATOR) {
                out += indent + "----\n";
            } else {
                UINT id = pMenu->GetMenuItemID(i);
                out += indent + std::to_string(id) + " " + text;
                DynamicMenuItem* pItem = FindMenuItemById(id);
                // An alias shares its id with the original entry, and the record names the popup
                // of the original. Comparing popups prints the braces there and leaves them off at
                // the alias.
                if (pItem && pItem->hPopup == pMenu->GetSafeHmenu())
                    out += " {" + std::to_string(pItem->key) + " " + pItem->type + " " + pItem->param.str() + "}";
                out += "\n";
            }
        }
        return out;
    }
    void Build() { BuildDynamicMenus(&m_bar); }
    CMenu m_bar;
};

TEST_F(DynamicMenusTest, WholeTreeFromTheConfigurationFiles) {
    Build();
    EXPECT_TRUE(m_messages.empty());
    // Seven menus from the fixture plus the quote, ranking and trade menus.
    ASSERT_EQ(m_bar.GetMenuItemCount(), 10u);
    std::vector<std::string> bar;
    for (int i = 0; i < 10; ++i) bar.push_back(Text(&m_bar, i).str());
    EXPECT_EQ(bar, (std::vector<std::string> {"系统", "财经信息", "行情报价", "沪深大盘", "沪深排行", "分析", "设置", "交易",
                                              "屏幕", "帮助"}));

    // "Z" alone and "Z123" make no entry; the alias repeats the exchange's command and text.
    EXPECT_EQ(Dump(m_bar.GetSubMenu(2)),
              "34200 上期所\tSQS {101 J 30}\n"
              "34201 大商所 {102 Z 123}\n"
              "----\n"
              "[主力]\n"
              "  34202 上期所主力 {111 A 30}\n"
              "  34200 上期所\tSQS\n"
              "[自选板块]\n"
              "  34800 自选合约\tZX {5000 Z 5000}\n"
              "----\n"
              "----\n"
              "[沪深分类股]\n"
              "  34203 上证Ａ股 {200 m 17}\n"
              "  34204 深证Ａ股 {201 m 33}\n"
              "  ----\n"
              "  34205 银行\tYH {1001 b 11}\n"
              "[行业板块]\n"
              "  [金融]\n"
              "    34206 金融 总汇 {1000 H @1000}\n"
              "    ----\n"
              "    34207 银行\tYH {1001 Z 1001}\n");
    // An 'r' ranking ends with the whole A-share market.
    EXPECT_EQ(Dump(m_bar.GetSubMenu(4)),
              "[涨跌幅排名]\n"
              "  34208 上证Ａ股 {300 r 17}\n"
              "  34209 深证Ａ股 {301 r 33}\n"
              "  ----\n"
              "  34210 沪深Ａ股 {302 r 1}\n"
              "----\n"
              "[成交量排名]\n"
              "  34211 上证Ａ股 {320 t 17}\n"
              "  34212 深证Ａ股 {321 t 33}\n");
    EXPECT_EQ(Dump(m_bar.GetSubMenu(7)),
              "35339 登录, 或交易窗口显示隐藏\n"
              "----\n"
              "33179 双击买卖价调:1.Lirano交易师\n"
              "33181              2.禁用\n"
              "----\n"
              "35337 启用闪电手\n"
              "35336 忽略委托、成交刷新\n");
    EXPECT_EQ(Dump(m_bar.GetSubMenu(6)->GetSubMenu(0)), "34900 经典\n34901 蓝色\n");
    EXPECT_EQ(Text(m_bar.GetSubMenu(6), 0), "颜色风格");
    EXPECT_EQ(g_ColorStyleCount, 2);
    EXPECT_EQ(g_NextUserBlockId, 5003);
    // Thirteen quote entries took 34200 to 34212. The alias used no id of its own, and user blocks
    // count from 34800.
    EXPECT_EQ(g_NextQuoteMenuId, 34213u);
    EXPECT_EQ(g_F12Command, 0u);
}

// A [Stock] list that holds the whole A-share market itself (code 1) has it once in an 'r'
// ranking: the ranking adds it only when the list lacks it.
TEST_F(DynamicMenusTest, RankingListsTheWholeASharesOnce) {
    Write("Menu.Cfg", "[Stock]\r\n沪深Ａ股=1\r\n上证Ａ股=17\r\n"
                      "[沪深排行]\r\n涨跌幅排名=r\r\n成交量排名=t\r\n");
    Build();
    // Ids start at 34204 because the two [Stock] entries and the two entries of the industry tree
    // take 34200 to 34203. The item key is the ranking's id plus the position in the list, so 300
    // and 301.
    EXPECT_EQ(Dump(m_bar.GetSubMenu(4)),
              "[涨跌幅排名]\n"
              "  34204 沪深Ａ股 {300 r 1}\n"
              "  34205 上证Ａ股 {301 r 17}\n"
              "[成交量排名]\n"
              "  34206 沪深Ａ股 {320 t 1}\n"
              "  34207 上证Ａ股 {321 t 17}\n");
}

TEST_F(DynamicMenusTest, ExternalSwitchAndOrderPrograms) {
    WritePrivateProfileString("System", "外挂", "1", m_appDir + "vmClient.INI");
    Write("MenuTrade.Cfg", "[交易]\r\n快速下单=%DeskTop%\\order\r\n套利下单=/opt/arb/arb\r\n");
    Build();
    // The extra choice takes id 33180 and renumbers the text of the last one from 2 to 3, but that
    // keeps id 33181. Commands therefore depend on the id, not on the number shown.
    EXPECT_EQ(Dump(m_bar.GetSubMenu(7)),
              "35339 登录, 或交易窗口显示隐藏\n"
              "----\n"
              "33179 双击买卖价调:1.Lirano交易师\n"
              "33180              2.外挂交易\n"
              "33181              3.禁用\n"
              "----\n"
              "35337 启用闪电手\n"
              "35336 忽略委托、成交刷新\n"
              "35338 外挂下单程序设置\n"
              "33900 快速下单\n"
              "33901 套利下单\n");
    // F12 gets the first program of the list; without programs it stays 0.
    EXPECT_EQ(g_F12Command, 33900u);
}

TEST_F(DynamicMenusTest, BlockNameWithoutIdIsReportedAndGetsNoEntry) {
    Write("Menu.Cfg", "[报价菜单]\r\n未知板块=J 31\r\n上期所=J 30\r\n[Stock]\r\n上证Ａ股=17\r\n[沪深排行]\r\n未知排名=r\r\n");
    Build();
    EXPECT_EQ(m_messages, (std::vector<std::string> {"Menu Init2 Fail! Not found BlkID By BlkName: 未知板块",
                                                     "Menu Init2 Fail! Not found BlkID By BlkName: 未知排名"}));
    EXPECT_EQ(FindMenuItemByKey(10000), nullptr);
    EXPECT_EQ(FindMenuItemById(QUOTE_MENU_FIRST_ID)->key, 101u);  // the next entry is not shifted
    EXPECT_EQ(m_bar.GetSubMenu(4)->GetMenuItemCount(), 0u);
}

TEST_F(DynamicMenusTest, AliasBeforeItsBlockIsRefused) {
    // An alias copies an entry that already exists, and none does at this point. The refusal uses
    // up neither a position nor an id, so the next block comes first in both.
    Write("Menu.Cfg", "[报价菜单]\r\n上期所=~ 别名\r\n上期所主力=A 30\r\n");
    Build();
    EXPECT_EQ(m_messages, (std::vector<std::string> {"Menu Init Fail!"}));
    EXPECT_EQ(Text(m_bar.GetSubMenu(2), 0), "上期所主力");
    EXPECT_EQ(FindMenuItemById(QUOTE_MENU_FIRST_ID)->key, 111u);
}

TEST_F(DynamicMenusTest, MissingMenuCfgLeavesTheResourceMenus) {
    std::filesystem::remove(Native("Menu.Cfg"));
    Build();
    EXPECT_EQ(m_bar.GetMenuItemCount(), 7u);
    EXPECT_EQ(g_DynamicMenuItems.GetSize(), 0);
    // No quote menu was built, so there is no user block popup to refill and the call reports
    // false.
    EXPECT_FALSE(RebuildUserBlockPopup());
}

TEST_F(DynamicMenusTest, LookupsByIdAndKey) {
    Build();
    DynamicMenuItem* pItem = nullptr;
    // The key carries an extra high bit that the lookup has to ignore; without it the key is 111.
    EXPECT_EQ(FindMenuItemIdByKey(111 | 0x40000000, &pItem), 34202u);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->type, 'A');
    EXPECT_EQ(FindMenuItemIdByKey(4242, &pItem), 0u);  // not found is 0, never the key itself
    EXPECT_EQ(pItem, nullptr);
    // Block 1001 has two entries, 34205 and 34207. The lookup by key returns the earlier, while
    // both ids lead back to the same key.
    EXPECT_EQ(FindMenuItemIdByKey(1001), 34205u);       // the first entry of a block
    EXPECT_EQ(FindMenuItemKeyById(34207), 1001u);
    EXPECT_EQ(FindMenuItemKeyById(34199), 0u);
    EXPECT_EQ(FindMenuItemIndexById(34200), 0);
    // The index follows the order of building, not the id: the user block was recorded fourth,
    // right after 34200 to 34202.
    EXPECT_EQ(FindMenuItemIndexById(34800), 3);
    EXPECT_EQ(FindMenuItemIndexById(35000), -1);
    EXPECT_EQ(FindMenuItemById(34200), FindMenuItemByKey(101));
    CString hotKey;
    EXPECT_EQ(GetHotKeyText(101, hotKey), 1);
    // The part up to the blank is the hot key; the text behind it is a display name, used by the
    // wizard rows.
    EXPECT_EQ(hotKey, "SQS");
    EXPECT_EQ(GetHotKeyText(102, hotKey), 0);
    EXPECT_EQ(GetCategoryName(33), "深证Ａ股");
    EXPECT_EQ(GetCategoryName(1), "沪深Ａ股");
    EXPECT_EQ(GetCategoryName(99), "");
}

struct TitleCase {
    uint16_t pageId;
    uint32_t subId;
    BYTE category;
    DWORD menuKey;
    const char* expected;
};
class ReportPageTitleTest : public DynamicMenusTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(ReportPageTitleTest, FromCategoryRankingOrMenuEntry) {
    Build();
    const TitleCase& c = GetParam();
    PageDescriptor pd;
    InitPageDescriptor(&pd);
    pd.pageId = c.pageId;
    pd.subId = c.subId;
    pd.code.key.market = c.category;
    // The page descriptor holds the block id in the first four bytes of the instrument code.
    // memcpy places it there whatever the alignment of the code array.
    memcpy(pd.code.key.code, &c.menuKey, 4);
    EXPECT_EQ(GetReportPageTitle(pd), c.expected);
}
// On page 114 the title is a category name or a menu text, depending on subId. On page 272 the
// category name gets a ranking suffix for 322 and 330, while 325 leaves it bare.
INSTANTIATE_TEST_SUITE_P(Pages, ReportPageTitleTest, ::testing::Values(
    TitleCase{114, 0x8100, 17, 200, "上证Ａ股"},
    TitleCase{114, 0x0200, 17, 0, "沪深全部证券"},
    TitleCase{114, 0x8400, 0, 101, "上期所"},       // the menu text up to its tab
    TitleCase{114, 0x8400, 0, 102, "大商所"},
    TitleCase{114, 0x8400, 0, 4242, ""},
    TitleCase{272, 322, 1, 0, "沪深Ａ股成交量排名"},  // 1 is not in [Stock]
    TitleCase{272, 330, 33, 0, "深证Ａ股综合指标排名"},
    TitleCase{272, 325, 17, 0, "上证Ａ股"},
    TitleCase{16, 0, 17, 101, ""}));

TEST_F(DynamicMenusTest, RebuiltUserBlocksRestartAtTheirFirstIdAndLeaveTheRest) {
    Build();
    CMenu* pQuote = m_bar.GetSubMenu(2);
    // Positions 3, 7 and 8 are the submenus next to the user block popup at 4. Separators count as
    // positions too.
    auto others = [&] { return Dump(pQuote->GetSubMenu(3)) + Dump(pQuote->GetSubMenu(7)) + Dump(pQuote->GetSubMenu(8)); };
    std::string othersBefore = others();
    int countBefore = g_DynamicMenuItems.GetSize();
    Write("BlkAttr.cfg", "[System]\r\nNewBlkId=5003\r\n[UserBlock]\r\n自选合约=5000\r\n套利组合=5001\r\n日内=5002\r\n"
                         "[HotKey]\r\n101=SQS 上期所\r\n5000=ZX\r\n1001=YH\r\n");
    ASSERT_TRUE(RebuildUserBlockPopup());
    // The hot keys were read at start-up; the new blocks have none.
    EXPECT_EQ(Dump(m_bar.GetSubMenu(2)->GetSubMenu(4)),
              "34800 自选合约\tZX {5000 Z 5000}\n34801 套利组合 {5001 Z 5001}\n34802 日内 {5002 Z 5002}\n");
    // User blocks go from one entry to three, so the total grows by two and the next free id is
    // 34800 + 3.
    EXPECT_EQ(g_DynamicMenuItems.GetSize(), countBefore + 2);
    EXPECT_EQ(g_NextUserBlockMenuId, 34803u);
    EXPECT_EQ(others(), othersBefore);
    EXPECT_EQ(FindMenuItemById(34200)->key, 101u);

    Write("BlkAttr.cfg", "[UserBlock]\r\n日内=5002\r\n");
    ASSERT_TRUE(RebuildUserBlockPopup());
    // 日内 had 34802 before this rebuild and now has 34800. An id of a user block is valid just
    // until the next rebuild, so an id kept across one can point to another block.
    EXPECT_EQ(Dump(m_bar.GetSubMenu(2)->GetSubMenu(4)), "34800 日内 {5002 Z 5002}\n");
    EXPECT_EQ(FindMenuItemByKey(5000), nullptr);
    EXPECT_EQ(g_DynamicMenuItems.GetSize(), countBefore);
}

TEST_F(DynamicMenusTest, KeyboardWizardRows) {
    Build();
    auto rows = MenuCodeRows();
    // Of the four hot keys two remain: 5000 is a user block and 999 has no menu entry. The other
    // six rows are the fixed quick codes.
    ASSERT_EQ(rows.size(), 2u + 6u);
    // Hot keys of blocks with an entry (not user blocks); the name falls back to the menu text.
    EXPECT_EQ(rows[0].key, 34200u + 0x0FFF7FFDu);
    EXPECT_EQ(rows[0].texts[0], "SQS");
    EXPECT_EQ(rows[0].texts[1], "");
    EXPECT_EQ(rows[0].texts[2], "上期所");
    EXPECT_EQ(rows[0].textColour, 5);
    EXPECT_EQ(rows[0].backColour, 0);
    EXPECT_EQ(rows[1].key, 34205u + 0x0FFF7FFDu);
    // 1001=YH gives no display name, so the text of the menu entry is used.
    EXPECT_EQ(rows[1].texts[2], "银行");
    // Quick codes: 0x100004EF + the code's number.
    const char* codes[] = {"01", "02", "05", "06", "08", "10"};
    const char* names[] = {"成交明细", "分价表", "类型切换", "默认自选板", "周期切换", "个股资料"};
    for (int i = 0; i < 6; ++i) {
        // atoi reads decimal, so "08" is 8 and not a malformed octal number.
        EXPECT_EQ(rows[2 + i].key, 0x100004EFu + (UINT)atoi(codes[i]));
        EXPECT_EQ(rows[2 + i].texts[0], codes[i]);
        EXPECT_EQ(rows[2 + i].texts[2], names[i]);
    }

    auto user = UserBlockCodeRows();
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].key, 34800u + 0x0FFF7FFDu);
    // The columns differ from the hot key rows: here the name comes first, then the hot key, then
    // a fixed label.
    EXPECT_EQ(user[0].texts[0], "自选合约");
    EXPECT_EQ(user[0].texts[1], "ZX");
    EXPECT_EQ(user[0].texts[2], "自选板");
}

// ---------------------------------------------------------------------------------------------
// External order programs

class ExternalProgramTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        m_oldHome = getenv("HOME") ? getenv("HOME") : "";
        // %DeskTop% is looked up below the user's home folder, so HOME points into the temporary
        // folder during the test. The variable belongs to the whole process, which is why teardown
        // restores it.
        setenv("HOME", m_dir.path().c_str(), 1);
        std::filesystem::create_directories(Native("bin"));
    }
    void TearDown() override {
        setenv("HOME", m_oldHome.c_str(), 1);
        g_ExtProgramNames.RemoveAll();
        g_ExtProgramPaths.RemoveAll();
        ProgramFolder::TearDown();
    }
    // A script that writes its working folder and its arguments into the file of its first one;
    // the file appears whole.
    void Script(const std::string& name, bool executable = true) {
        // The first argument is the output path, and shift drops it so that echo prints the rest.
        // Writing to a .part file and renaming it keeps WaitFor from reading a half-written
        // result.
        Write(name, "#!/bin/sh\nout=\"$1\"\nshift\n{ pwd; echo \"$@\"; } > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
        chmod(Native(name).c_str(), executable ? 0755 : 0644);
    }
    void Program(const char* name, const std::string& value) {
        // Names and paths are parallel lists, and RunExternalProgram takes the common index, so
        // both must grow together.
        g_ExtProgramNames.Add(name);
        g_ExtProgramPaths.Add(value.c_str());
    }
    // The program's file once it is there (a busy machine may take a while to start it).
    std::string WaitFor(const std::string& name) {
        // Gives up after 1200 waits of 50 ms, about a minute.
        for (int i = 0; i < 1200 && !std::filesystem::exists(Native(name)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Read(name);
    }
    std::string m_oldHome;
};

TEST_F(ExternalProgramTest, RunsTheProgramWithItsArgumentsInItsFolder) {
    Script("bin/order.sh");
    Program("快速下单", Native("bin/order.sh") + " " + Native("out.txt") + " \"a b\" c");
    RunExternalProgram(0);
    // The first line is the script's own folder, not the folder of the test process. The quotes
    // around "a b" are gone by the time the script sees its arguments.
    EXPECT_EQ(WaitFor("out.txt"), Native("bin") + "\na b c\n");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ExternalProgramTest, DesktopFolderOfTheUser) {
    std::filesystem::create_directories(Native("Desktop"));
    Script("Desktop/order.sh");
    // No separator follows %DeskTop%, so the expansion has to supply one. With no arguments left
    // after the path, echo prints an empty line.
    Program("快速下单", "%DeskTop%order.sh " + Native("out.txt"));
    RunExternalProgram(0);
    EXPECT_EQ(WaitFor("out.txt"), Native("Desktop") + "\n\n");
}

TEST_F(ExternalProgramTest, MissingOrNotRunnableIsToldAndNothingRuns) {
    Script("bin/plain.sh", false);
    Program("快速下单", Native("bin/none.sh"));
    Program("套利下单", Native("bin/plain.sh") + " " + Native("out.txt"));
    Program("短", "x");
    RunExternalProgram(0);
    RunExternalProgram(1);
    RunExternalProgram(2);  // shorter than two characters: nothing
    RunExternalProgram(7);  // no such program
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "快速下单 未安装!");
    // rfind with position 0 tests for a prefix, leaving the end of the message open.
    EXPECT_EQ(m_messages[1].rfind("套利下单 不是可运行的程序", 0), 0u);
    // A script started by mistake would need a moment to write its file, so checking at once could
    // miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(Native("out.txt")));
}

}  // namespace

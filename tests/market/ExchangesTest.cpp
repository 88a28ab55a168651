/*
 * Writes a small Menu.Cfg, runs InitExchanges and compares the global exchange list entry by
 * entry, stock markets first. A missing file must give an empty list, not an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "market/AppPaths.h"
#include "market/InstrumentLookup.h"
#include "tests/platform/TempDir.h"

class InitExchangesTest : public ::testing::Test {
protected:
    // Path and list are globals and would otherwise carry over into later tests of the process.
    void TearDown() override {
        g_MenuCfgPath.Empty();
        g_ExchangeList.RemoveAll();
    }
    TempDir m_dir;
};

TEST_F(InitExchangesTest, StockMarketsThenExchanges) {
    std::string path = m_dir / "Menu.Cfg";
    // Stock values are decimal (16 gives 0x10), exchange numbers hexadecimal ("SHFE 30" gives
    // 0x30). The line with "none" and the [Other] section add nothing, so seven lines give five
    // entries.
    TempDir::Write(path,
                   "[Stock]\r\n上海=16\r\n深圳=32\r\n"
                   "[交易所]\r\n上期所=SHFE 30\r\n大商所=DCE 31\r\n坏行=none\r\n"
                   "中国金融期货交易所=CFFEX 35\r\n"
                   "[Other]\r\nx=1\r\n");
    g_MenuCfgPath = path.c_str();
    for (int round = 0; round < 2; ++round) {  // each call replaces the list
        EXPECT_EQ(InitExchanges(), 1);
        ASSERT_EQ(g_ExchangeList.GetSize(), 5);
        const struct { int market; const char* name; } expected[] = {
            { 0x10, "上海" }, { 0x20, "深圳" }, { 0x30, "上期所" }, { 0x31, "大商所" },
            { 0x35, "中国金融期货交" },  // 15 bytes would split a character
        };
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(g_ExchangeList[i].market, expected[i].market) << i;
            EXPECT_STREQ(g_ExchangeList[i].name, expected[i].name) << i;
        }
    }
}

TEST_F(InitExchangesTest, MissingFileGivesEmptyList) {
    g_ExchangeList.Add(ExchangeListItem { 1, "old" });
    g_MenuCfgPath = (m_dir / "none.cfg").c_str();
    EXPECT_EQ(InitExchanges(), 1);
    EXPECT_EQ(g_ExchangeList.GetSize(), 0);
}

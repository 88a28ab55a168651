/*
 * Writes configuration files into the program folder of the fixture, runs the loaders and checks
 * the global tables they fill. LoadFormulaTables needs former.cfg and stops at a faulty function
 * line, returning false after messages that the fixture collects in m_messages. The loaders for
 * blocks, screens and team accounts are checked by their tables alone.
 */
#include <gtest/gtest.h>

#include "market/FrameConfig.h"
#include "tests/market/ProgramFolder.h"

namespace {

using FrameConfigTest = ProgramFolder;

// Shared by several tests as a valid former.cfg, so that a failure there can only come from
// FormFun.cfg.
const char kFormer[] =
    "[总类]\r\n技术指标=T 0\r\n条件选股=N 1\r\n"
    "[技术指标]\r\n趋势型=11\r\n超买超卖型=10\r\n"
    "[SpecialFormer]\r\n1000=26 TICK 分笔走势图的价格线\r\n1001=5 SPREADLONGNAME 价差\r\n";

TEST_F(FrameConfigTest, FormulaTablesFromFormerCfgAndFormFunCfg) {
    Write("former.cfg", kFormer);
    // The first function line separates its parts by spaces, the second by tabs; both must split
    // into type, name, id and description.
    Write("FormFun.cfg", "[FunType]\r\n引用函数=\r\n逻辑函数=\r\n"
                         "[FunName]\r\n2100=1 MA(X,N) MA 简单移动平均\r\n2300=2\tIF(X,A,B)\tIF\t条件 选择\r\n");
    ASSERT_TRUE(LoadFormulaTables());
    EXPECT_TRUE(m_messages.empty());

    ASSERT_EQ(g_FormulaTypeNames.GetSize(), 2);
    EXPECT_EQ(g_FormulaTypeNames[1], "条件选股");
    // "T 0" is split into the letter T and the number 0, stored in parallel arrays under the index
    // of the type name.
    EXPECT_EQ(g_FormulaTypeLetters[0], 'T');
    EXPECT_EQ(g_FormulaTypeNumbers[1], 1);
    ASSERT_EQ(g_FormulaFirstTypeKeys.GetSize(), 2);
    EXPECT_EQ(g_FormulaFirstTypeKeys[0], "趋势型");
    EXPECT_EQ(g_FormulaFirstTypeValues[1], 10);

    ASSERT_EQ(g_SpecialFormulas.GetSize(), 2);
    EXPECT_EQ(g_SpecialFormulas[0].id, 1000);
    EXPECT_EQ(g_SpecialFormulas[0].type, 26);
    EXPECT_STREQ(g_SpecialFormulas[0].name, "TICK");
    EXPECT_STREQ(g_SpecialFormulas[0].text, "分笔走势图的价格线");  // 18 bytes fit the 20
    EXPECT_STREQ(g_SpecialFormulas[1].name, "SPREADLO");         // cut to 8

    ASSERT_EQ(g_FunTypes.GetSize(), 2);
    ASSERT_EQ(g_FunNames.GetSize(), 2);
    EXPECT_EQ(g_FunNames[0].key, 2100);
    EXPECT_EQ(g_FunNames[0].type, 1);
    EXPECT_EQ(g_FunNames[0].name, "MA(X,N)");
    EXPECT_EQ(g_FunNames[0].id, "MA");
    // The description is the rest of the line, so the space inside it does not end it.
    EXPECT_EQ(g_FunNames[1].description, "条件 选择");
}

TEST_F(FrameConfigTest, FirstTypeTablesStayEmptyWithoutTypes) {
    // No FormFun.cfg is written here, and the load still succeeds with empty type tables.
    Write("former.cfg", "[SpecialFormer]\r\n");
    ASSERT_TRUE(LoadFormulaTables());
    EXPECT_EQ(g_FormulaTypeNames.GetSize(), 0);
    EXPECT_EQ(g_FormulaFirstTypeKeys.GetSize(), 0);
}

TEST_F(FrameConfigTest, MissingFormerCfgStopsWithItsMessage) {
    EXPECT_FALSE(LoadFormulaTables());
    // Asserted before the index below, which would be out of range if no message had come.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "找不到former.cfg文件！");
}

TEST_F(FrameConfigTest, IncompleteFunNameLineStops) {
    Write("former.cfg", kFormer);
    Write("FormFun.cfg", "[FunName]\r\n2100=1 MA(X,N) MA 简单移动平均\r\n2101=1 EMA(X,N) EMA\r\n");
    EXPECT_FALSE(LoadFormulaTables());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], (m_appDir + "FormFun.cfg Error!").str());
}

TEST_F(FrameConfigTest, TooLongFunctionIdIsReportedFirst) {
    Write("former.cfg", kFormer);
    // The id has 17 characters. It brings its own message first, then the general one for the
    // file, so two are expected.
    Write("FormFun.cfg", "[FunName]\r\n2187=1 BARSLASTCOUNT(X) BARSLASTCOUNTXXXX 连续满足条件的周期数\r\n");
    EXPECT_FALSE(LoadFormulaTables());
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "Former IdStr too long!");
    EXPECT_EQ(m_messages[1], (m_appDir + "FormFun.cfg Error!").str());
}

TEST_F(FrameConfigTest, BlockHeaderAndTitleTables) {
    Write("vmClient.cfg", "[板块类型]\r\n1=行业板块\r\n3=地区板块\r\n[抬头]\r\n期货=7 42 43\r\n股票=7 8\r\n");
    Write("TblCol.cfg", "[标题行情]\r\n期货标题=7 42 43 8 32\r\n");
    // The value -1 must come through as a negative number, and the screen list keeps the file
    // names, not their keys.
    Write("BlkAttr.cfg", "[BlkTitle]\r\n34201=1\r\n5000=-1\r\n[Scr]\r\n0=单窗口.scr\r\n1=双窗口.scr\r\n");
    LoadBlockAndHeaderTables();
    LoadScreenList();
    ASSERT_EQ(g_BlockTypeIds.GetSize(), 2);
    EXPECT_EQ(g_BlockTypeIds[1], 3);
    EXPECT_EQ(g_BlockTypeNames[1], "地区板块");
    ASSERT_EQ(g_HeaderNames.GetSize(), 2);
    // A header definition is kept as its whole text; the numbers in it are not split here.
    EXPECT_EQ(g_HeaderDefs[0], "7 42 43");
    ASSERT_EQ(g_TitleQuoteNames.GetSize(), 1);
    EXPECT_EQ(g_TitleQuoteDefs[0], "7 42 43 8 32");
    ASSERT_EQ(g_BlockTitles.GetSize(), 2);
    EXPECT_EQ(g_BlockTitles[0].key, 34201);
    EXPECT_EQ(g_BlockTitles[1].header, -1);
    ASSERT_EQ(g_ScreenList.GetSize(), 2);
    EXPECT_EQ(g_ScreenList[1], "双窗口.scr");
}

TEST_F(FrameConfigTest, TeamAccountRatiosWithTheirAccountIdsCut) {
    LoadTeamAccountRatios();
    EXPECT_EQ(g_TeamAccountRatios.GetSize(), 0);  // no file: nothing

    // Each line holds team key, broker index, account id and ratio, separated by spaces. The
    // second id is 40 digits long to force the cut.
    Write("AccountInMultiTeam.txt",
          "[Accounts]\r\n0=12 1 88001234 0.5\r\n1=3 0 " + std::string(40, '9') + " 2\r\n");
    LoadTeamAccountRatios();
    ASSERT_EQ(g_TeamAccountRatios.GetSize(), 2);
    const TeamAccountRatio& first = g_TeamAccountRatios[0];
    EXPECT_EQ(first.teamKey, 12);
    EXPECT_EQ(first.brokerIndex, 1);
    EXPECT_STREQ(first.accountId, "88001234");
    EXPECT_FLOAT_EQ(first.ratio, 0.5f);
    // 17 of the 40 digits remain, and the ratio behind the long id is still read correctly.
    EXPECT_EQ(std::string(g_TeamAccountRatios[1].accountId), std::string(17, '9'));
    EXPECT_FLOAT_EQ(g_TeamAccountRatios[1].ratio, 2.0f);
}

}  // namespace

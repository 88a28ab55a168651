/*
 * Loads column catalogues and setup files written into a temporary program folder and checks the
 * global tables that LoadQuoteColumns fills from them. Each test writes its files first, since the
 * loader reads them when it is called.
 */
#include <gtest/gtest.h>

#include "framework/QuoteColumns.h"
#include "tests/market/ProgramFolder.h"

namespace {

using QuoteColumnsTest = ProgramFolder;

// A catalogue of n lines with ids 0..n-1.
std::string Catalogue(int n) {
    std::string text = "[报价表列]\r\n";
    // The id repeats the line's position, because the loader stops at an id that is out of
    // sequence.
    for (int i = 0; i < n; ++i) text += "字段" + std::to_string(i) + "=" + std::to_string(i) + " 8 11 0 1 2 0\r\n";
    return text;
}

TEST_F(QuoteColumnsTest, EntriesAndColumnsOfTheCatalogue) {
    // The format and the cell colour are read as hexadecimal, 11 giving 0x11 and 1f giving 0x1f.
    // The value 801 splits into kind 1 and attribute 8.
    Write("TblCol.cfg", "[报价表列]\r\n时间=0 1 0 0 0 0 21\r\n最新=1 8 11 0 801 2 0\r\n涨跌=2 254 11 2 102 2 1f\r\n");
    ASSERT_EQ(LoadQuoteColumns(), 1);
    ASSERT_EQ(g_QuoteColumnCount, 3);
    const QuoteColumnInfo& last = g_QuoteColumnInfo[1];
    EXPECT_EQ(last.valueType, 8);
    EXPECT_EQ(last.format, 0x11);
    EXPECT_EQ(last.kind, 1);
    EXPECT_EQ(last.attribute, 8);
    EXPECT_EQ(last.cellColor, -1);  // 0 becomes -1
    EXPECT_EQ(g_QuoteColumnInfo[2].restriction, 2);
    EXPECT_EQ(g_QuoteColumnInfo[2].cellColor, 0x1f);

    ASSERT_EQ(g_QuoteColumns.GetSize(), 3);
    CTableColumn* col = g_QuoteColumns.GetAt(1);
    EXPECT_STREQ(col->m_szTitle, "最新");
    EXPECT_EQ(col->m_nFieldId, 1);
    EXPECT_EQ(col->m_wFlags, 0x4000 | 0x1A80);  // sign from the quote: arrow mark too
    EXPECT_EQ(col->m_wFormat, 2);
    EXPECT_EQ(col->m_nHeaderColor, 5);
    EXPECT_EQ(col->m_nAttribute, 8);
    EXPECT_EQ(g_QuoteColumns.GetAt(2)->m_wFlags, 0x6000 | 0x0A80);  // kind 2
    EXPECT_EQ(g_QuoteColumns.GetAt(0)->m_wFlags, 0x0A80);
    EXPECT_EQ(g_QuoteColumns.GetAt(0)->m_GridPen.lopnStyle, 5u);
}

struct BigOrderCase {
    int catalogue;
    const char* value;
    std::vector<int> ids;
};
class BigOrderColumnsTest : public ProgramFolder, public ::testing::WithParamInterface<BigOrderCase> {};

TEST_P(BigOrderColumnsTest, KeepsIdsInsideTheCatalogue) {
    const BigOrderCase& c = GetParam();
    Write("TblCol.cfg", Catalogue(c.catalogue));
    Write("vmClient.cfg", std::string("[Setup]\r\n大单抬头=") + c.value + "\r\n");
    ASSERT_EQ(LoadQuoteColumns(), 1);
    ASSERT_EQ(g_BigOrderColumns.GetSize(), (int)c.ids.size());
    for (size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(g_BigOrderColumns[(int)i], c.ids[i]);
}
// Commas, spaces and tabs all separate ids. Ids outside the catalogue are dropped: 99 with 50
// lines, and 7 as well with 5. In the last case -1 is dropped too, while x reads as 0, a valid id.
INSTANTIATE_TEST_SUITE_P(Setup, BigOrderColumnsTest, ::testing::Values(
    BigOrderCase{50, "3, 7,99", {3, 7}},
    BigOrderCase{5, "3, 7,99", {3}},
    BigOrderCase{5, "-1\t2 x", {2, 0}}));

TEST_F(QuoteColumnsTest, FieldIdOutOfSequenceStopsWithItsMessage) {
    // The second line has id 2 where 1 is due. The third would suit its place, but loading has
    // already ended.
    Write("TblCol.cfg", "[报价表列]\r\n时间=0 1 0 0 0 0 0\r\n最新=2 8 11 0 1 2 0\r\n涨跌=2 254 11 0 1 2 0\r\n");
    EXPECT_EQ(LoadQuoteColumns(), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "行情字段配置文件有误!");
    EXPECT_EQ(g_QuoteColumns.GetSize(), 1);  // the columns before the bad line stay
}

TEST_F(QuoteColumnsTest, MissingCatalogueIsEmpty) {
    // No file was written, and that counts as success with nothing loaded. GetAt beyond the end
    // returns null.
    ASSERT_EQ(LoadQuoteColumns(), 1);
    EXPECT_EQ(g_QuoteColumnCount, 0);
    EXPECT_EQ(g_QuoteColumns.GetAt(3), nullptr);
}

}  // namespace

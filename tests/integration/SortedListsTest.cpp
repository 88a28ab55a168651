// Sorted quote lists and rankings through the client and the station simulator: whoever sorts a
// list (the station a long one, the client a short one), the column it is sorted by reads in
// order down the rows as the user sees them, and no ranking ranks a column of dashes.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "framework/QuoteColumns.h"
#include "framework/ValueText.h"
#include "market/DynamicMenus.h"
#include "market/FrameConfig.h"
#include "pages/ReportPageView.h"
#include "pages/ReportTable.h"
#include "tests/integration/LinkClientFixture.h"

namespace {

// The number a quote cell shows: its visible text, below zero when its sign says so, except that
// a price's sign only says where it stands against the reference; a dash is 0.
double ShownNumber(const CString& text, int field) {
    const QuoteColumnInfo& info = g_QuoteColumnInfo[field];
    if (info.valueType == 196) {  // the big trades as buys/sells:total
        const char* total = std::strchr(text.c_str(), ':');
        return total ? std::atof(total + 1) : 0;
    }
    const CellSign sign = DecodeCellSign(text);
    const bool hasSign = sign.chSign == '+' || sign.chSign == '-' || sign.chSign == ' ';
    char* end = nullptr;
    double value = std::strtod(hasSign ? sign.pszText : text.c_str(), &end);
    if (end && *end == 'Y') value *= 1e8;
    const bool ratio = info.valueType == 242 || info.valueType == 247 || info.valueType == 249 || info.valueType == 253;
    const bool againstReference = (info.format & 0x01) && !ratio;
    return sign.chSign == '-' && !againstReference ? -value : value;
}

// The first rows of a table's column as shown, when they read in order (a dump of them in *pShown).
bool ColumnInOrder(const CDrawTable& table, int column, int rows, bool descending, std::string* pShown) {
    const int field = table.m_Columns.GetAt(column)->m_nFieldId;
    pShown->clear();
    double previous = 0;
    bool ordered = true;
    for (int r = 0; r < rows; ++r) {
        CString text;
        table.GetCellText(column, r, text);
        const double value = ShownNumber(text, field);
        *pShown += std::string(text) + " | ";
        if (r > 0 && (descending ? value > previous : value < previous)) ordered = false;
        previous = value;
    }
    return ordered;
}

bool AllDashes(const CDrawTable& table, int column, int rows) {
    for (int r = 0; r < rows; ++r) {
        CString text;
        table.GetCellText(column, r, text);
        if (!text.IsEmpty() && text != g_EmptyValueText) return false;
    }
    return true;
}

int ColumnOfField(const CDrawTable& table, int field) {
    for (int c = 0; c < table.m_Columns.GetSize(); ++c)
        if (table.m_Columns.GetAt(c)->m_nFieldId == field) return c;
    return -1;
}

class SortedListsTest : public LinkClientTest {
protected:
    void SetUp() override {
        LinkClientTest::SetUp();
        ASSERT_NE(StartClient(), nullptr);
        ASSERT_TRUE(WaitForLoginQuotes());
    }
    // A block of the quote menu, showing a column set of its own.
    CReportPageView* OpenBlock(DWORD key, const char* columns) {
        DynamicMenuItem* pItem = FindMenuItemByKey(key);
        PageDescriptor pd;
        if (!pItem || !QuoteMenuPage(*pItem, &pd)) return nullptr;
        pd.viewOption = AddColumnSet(columns);
        return DYNAMIC_DOWNCAST(CReportPageView, OpenPage(pd));
    }
    // A stock category's list (沪深Ａ股 1, 沪深Ｂ股 2), showing a column set of its own.
    CReportPageView* OpenCategory(BYTE category, const char* columns) {
        PageDescriptor pd;
        InitPageDescriptor(&pd);
        pd.pageId = 114;
        pd.subId = 0x0100;
        pd.code.key.market = category;
        pd.viewOption = AddColumnSet(columns);
        return DYNAMIC_DOWNCAST(CReportPageView, OpenPage(pd));
    }
    static int16_t AddColumnSet(const char* columns) {
        g_HeaderNames.Add("test");
        g_HeaderDefs.Add(columns);
        return (int16_t)(g_HeaderDefs.GetSize() - 1);
    }
    // Each column of the page's list, sorted falling, reads in order down the rows and shows
    // figures, unless it may show none on the list; whether the station or the client sorted it
    // is noted in *pByStation or *pHere.
    void ExpectEveryColumnInOrder(CReportPageView* pPage, const std::set<int>& mayShowNone, bool* pByStation, bool* pHere) {
        ASSERT_NE(pPage, nullptr);
        ASSERT_NE(pPage->m_pTable, nullptr);
        const CReportTable& table = *pPage->m_pTable;
        for (int c = 1; c < table.m_nColumns; ++c) {
            const int field = table.GetColumnId(c);
            SCOPED_TRACE(field);
            pPage->OnSortCommand(35306, c);  // falling
            ASSERT_NE(pPage->m_nSortFlags, 0);
            const bool station = (pPage->m_nSortFlags & SORT_BY_STATION) && !(pPage->m_nSortFlags & SORT_WHOLE_LIST);
            (station ? *pByStation : *pHere) = true;
            std::string shown;
            EXPECT_TRUE(Pump([&] {
                const int rows = RowsShown(*pPage);
                return rows > 0 && ColumnInOrder(table, c, rows, true, &shown)
                       && (mayShowNone.count(field) || !AllDashes(table, c, rows));
            }, 3000)) << shown;
        }
    }
    // One of the 沪深排行 lists of a stock category: sorted by the station on a column, falling.
    CReportPageView* OpenRankedList(BYTE category, BYTE column, int16_t columnSet) {
        PageDescriptor pd;
        InitPageDescriptor(&pd);
        pd.pageId = 114;
        pd.subId = 0x8100 | 0x21 | (DWORD)column << 16;
        pd.viewOption = columnSet;
        pd.code.key.market = category;
        return DYNAMIC_DOWNCAST(CReportPageView, OpenPage(pd));
    }
    // The rows shown hold the list's window and their quotes.
    static int RowsShown(const CReportPageView& page) {
        const CReportTable& table = *page.m_pTable;
        const int rows = std::min(page.m_nVisibleRows, page.m_nCodeCount - page.m_nListPos);
        if (rows < 2 || table.GetCodeCount() < rows) return 0;
        const int price = ColumnOfField(table, 7);
        for (int r = 0; r < rows; ++r) {
            if (std::memcmp(&table.m_Codes[(size_t)r].key, &page.m_pCodeList[(size_t)(page.m_nListPos + r)].key, 7) != 0)
                return 0;
            CString text;
            if (price >= 0) table.GetCellText(price, r, text);
            if (price >= 0 && (text.IsEmpty() || text == g_EmptyValueText)) return 0;
        }
        return rows;
    }
};

// The columns the client leaves to the station (all but 0, 3, 30, 31, 35, 40, 54 to 60 and 64),
// those a contract shows a figure in and those a stock does; each list is sorted by each of them.
const char* const kContractColumns = "43 7 42 53 1 2 4 5 6 8 9 10 11 12 13 14 15 16 17 18 19 20 21 "
                                     "32 33 34 36 37 38 39 41 44 45 46 47 48 75 76";
const char* const kStockColumns = "63 61 62 43 7 42 53 1 2 4 5 6 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 "
                                  "26 27 28 29 41 47 48 49 65 66 67 68 69 70 71 72 73 74";
// The book's levels beyond the one most exchanges give, the day's settlement (known after the
// close), an option's value; the big orders, counted since the station opened the stock.
const std::set<int> kContractColumnsWithoutFigures = { 12, 13, 14, 15, 18, 19, 20, 21, 34, 76 };
const std::set<int> kStockColumnsWithoutFigures = { 65, 66, 67, 68, 69, 70, 71, 72, 73, 74 };

TEST_F(SortedListsTest, EveryColumnOfASortedFuturesListReadsInOrder) {
    // 31 and 35 the client sorts alone.
    const std::string columns = std::string(kContractColumns) + " 31 35";
    bool byStation = false, here = false;
    // 上期所 (its options among its contracts), sorted by the station; the client sorts its main
    // contracts (a short list) and every exchange's (a list without station keys, most of it
    // unquoted until the sort asks).
    for (DWORD block : { 101u, 111u, 120u }) {
        SCOPED_TRACE(block);
        ExpectEveryColumnInOrder(OpenBlock(block, columns.c_str()), kContractColumnsWithoutFigures, &byStation, &here);
    }
    EXPECT_TRUE(byStation && here);
}

// 沪深Ａ股 is sorted by the station, 沪深Ｂ股 (a short list) by the client.
TEST_F(SortedListsTest, EveryColumnOfASortedStockListReadsInOrder) {
    bool byStation = false, here = false;
    for (BYTE category : { (BYTE)1, (BYTE)2 }) {
        SCOPED_TRACE((int)category);
        ExpectEveryColumnInOrder(OpenCategory(category, kStockColumns), kStockColumnsWithoutFigures, &byStation, &here);
    }
    EXPECT_TRUE(byStation && here);
}

// The 沪深排行 lists of the indexes and of the A shares: the column each ranks shows figures,
// falling down the list.
TEST_F(SortedListsTest, RankedListsOfTheIndexesShowTheirColumnFalling) {
    struct Ranking {
        BYTE column;
        int16_t columnSet;
    };
    const Ranking rankings[] = { { 43, -1 }, { 53, 9 }, { 8, -1 }, { 49, 11 }, { 9, 10 }, { 47, 12 } };
    for (BYTE category : { (BYTE)0, (BYTE)1 }) {
        for (const Ranking& r : rankings) {
            SCOPED_TRACE(testing::Message() << "category " << (int)category << " column " << (int)r.column);
            CReportPageView* pPage = OpenRankedList(category, r.column, r.columnSet);
            ASSERT_NE(pPage, nullptr);
            const CReportTable& table = *pPage->m_pTable;
            const int column = ColumnOfField(table, r.column);
            ASSERT_GE(column, 0);
            std::string shown;
            EXPECT_TRUE(Pump([&] {
                const int rows = RowsShown(*pPage);
                return rows > 0 && !AllDashes(table, column, rows) && ColumnInOrder(table, column, rows, true, &shown);
            }, 3000)) << shown;
        }
    }
}

// The indexes' composite ranking: every list shows its figures, and those that rank the
// figure they show read in its order (the five-minute lists show the day's change).
TEST_F(SortedListsTest, TheIndexesCompositeRankingShowsEveryListsFigures) {
    auto* pPage = DYNAMIC_DOWNCAST(CSpecialReportPageView11, OpenPage(272, 330, 0));
    ASSERT_NE(pPage, nullptr);
    for (CRankingTable* pTable : pPage->m_pTables) {
        ASSERT_NE(pTable, nullptr);
        SCOPED_TRACE(pTable->m_nListBit);
        const bool fiveMinutes = pTable->m_nListBit == 4 || pTable->m_nListBit == 8;
        const bool rising = pTable->m_nListBit == 2 || pTable->m_nListBit == 32;
        std::string shown;
        EXPECT_TRUE(Pump([&] {
            const int rows = (int)pTable->m_Received.size();
            if (rows < 2 || pTable->GetCodeCount() < rows || AllDashes(*pTable, 2, rows)) return false;
            return fiveMinutes || ColumnInOrder(*pTable, 2, rows, !rising, &shown);
        }, 3000)) << shown;
    }
}

}  // namespace

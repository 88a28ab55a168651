// Quote strips and side panels over the shipped column catalogue: row sets by instrument class,
// remembered panel widths, click-to-trade targets, the title strip's code text and the strip
// of a title quote set.
#include "tests/framework/TableFixture.h"

#include <filesystem>
#include <map>

#include "framework/DrawCodeList.h"
#include "framework/DrawQuotePanel.h"
#include "framework/DrawQuoteStrip.h"
#include "framework/PanelWidths.h"
#include "market/AppPaths.h"
#include "market/FrameConfig.h"
#include "tests/framework/PageViewFixture.h"

namespace {

// Climbs three levels from the fixtures path and enters dist there, so the tests run on the real
// catalogue and notice when a field id goes missing from it.
std::string Shipped(const char* name) {
    return TempDir::Read(std::filesystem::path(LIRANO_TEST_FIXTURES).parent_path().parent_path().parent_path() /
                         "dist" / name);
}

// The enumerators are indexes into g_FuturesTable and g_StockTable. They hold only while SetUp
// adds the instruments in this same order.
enum { RB, SR, HSI, IF };  // futures
enum { INDEX, PUFA, VANKE };    // stocks

class SidePanelTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        Write("TblCol.cfg", Shipped("TblCol.cfg"));
        ASSERT_EQ(LoadQuoteColumns(), 1);
        LoadBlockAndHeaderTables();
        FuturesTableBuilder f;
        f.AddFutures('0', "rb0605", "螺纹2605", "rb2605", 1);
        f.AddFutures('2', "SR0605", "白糖605", "SR605", 1);
        f.Add('P', "HSI605", "恒指2605", "HSI2605", KIND_FUTURES);
        f.Add('5', "IF0604", "沪深2604", "IF2604", KIND_FUTURES);
        f.Install();
        // The prices and volumes all differ, so a cell that shows the wrong word is noticed: 3521
        // and 48 are the best sell price and its volume, 3519 and 35 the best buy, and 3520 the
        // last price.
        int32_t* q = g_FuturesQuotes[RB].word;
        q[0] = 1;
        q[8] = 3520;
        q[11] = 3519;
        q[12] = 35;
        q[17] = 3521;
        q[18] = 48;
        q[26] = 3500;
        StockTableBuilder s;
        s.Add(0x10, "000001", "上证指数", "SZZS", 0, 300000).Add(0x11, "600000", "浦发银行", "PFYH", 1, 1000)
            .Add(0x21, "000002", "万科A", "WKA", 0, 800);
        InstallStockTables(s.Build(2, 1));
        // The remembered widths are global. They are cleared before and after each test, or a
        // width stored by one would replace the defaults that another expects.
        g_PanelWidths.RemoveAll();
    }
    void TearDown() override {
        g_PanelWidths.RemoveAll();
        // The row set tests change this global mode, and the other tests build their panels
        // expecting mode 1.
        g_TechRightPanelMode = 1;
        TableTest::TearDown();
    }
    static CodeItem Futures(int i) { return CodeItem { g_FuturesTable[i].key, (int16_t)i, CODE_EXACT }; }
    static CodeItem Stock(int i) { return CodeItem { g_StockTable[i].key, (int16_t)i, CODE_EXACT }; }
};

// The shipped catalogue holds every field the row sets use.
TEST_F(SidePanelTest, ShippedCatalogueDefinesEveryRowField) {
    EXPECT_GE(g_QuoteColumnCount, 64);
    // Field ids index the catalogue, so a row whose id reached g_QuoteColumnCount would have no
    // entry. Class 0 stands for the classes without a row set of their own; class 1 gets the same
    // 38 rows.
    for (BYTE cls : { 2, 4, 8, 0 }) {
        CDrawQuotePanel panel(CRect(0, 0, 240, 600));
        panel.m_nMarketClass = cls;
        panel.Build(nullptr);
        for (int r = 0; r < panel.m_Rows.GetSize(); ++r)
            EXPECT_LT(+panel.m_Rows.GetAt(r)->m_nFieldId, g_QuoteColumnCount) << (int)cls << " " << r;
    }
    ASSERT_GE(g_TitleQuoteDefs.GetSize(), 1);
}

struct RowSetCase {
    BYTE mode;
    BYTE cls;
    int rows;
    int firstField;
    const char* firstLabel;
};
class PanelRowSetTest : public SidePanelTest, public ::testing::WithParamInterface<RowSetCase> {};

TEST_P(PanelRowSetTest, RowsByModeAndClass) {
    const RowSetCase& c = GetParam();
    // Build chooses the rows from the mode and the class, so both must be set before it runs.
    g_TechRightPanelMode = c.mode;
    CDrawQuotePanel panel(CRect(0, 0, 240, 600));
    panel.m_nMarketClass = c.cls;
    panel.Build(nullptr);
    ASSERT_EQ(panel.m_Rows.GetSize(), c.rows);
    // The rows are split over two page columns, so 22 rows give 11 to a page.
    EXPECT_EQ(panel.m_nRowsPerPage, c.rows / 2);
    EXPECT_EQ(panel.m_nPages, 2);
    // The unary plus hands the comparison a plain value, since the test macros take their
    // arguments by reference.
    EXPECT_EQ(+panel.m_Rows.GetAt(0)->m_nFieldId, c.firstField);
    EXPECT_STREQ(panel.m_Rows.GetAt(0)->m_szTitle, c.firstLabel);
}
INSTANTIATE_TEST_SUITE_P(Sets, PanelRowSetTest, ::testing::Values(
    RowSetCase{1, 2, 22, 16, "卖①"}, RowSetCase{1, 4, 8, 10, "买"}, RowSetCase{1, 8, 16, 47, "委比"},
    RowSetCase{1, 0, 38, 47, "委比"}, RowSetCase{1, 1, 38, 47, "委比"},
    RowSetCase{2, 4, 2, 7, "最新"}, RowSetCase{2, 2, 4, 11, "买量"}));

TEST_F(SidePanelTest, FuturesPanelShowsBestPricesWithTheirVolumesBeside) {
    CDrawQuotePanel panel(CRect(0, 0, 240, 600));
    panel.m_nMarketClass = 2;
    panel.Build(nullptr);
    CodeItem code = Futures(RB);
    panel.SetCodes(&code, 1, nullptr);
    // Rows 0 and 1 (sell and buy) in the left page column, 11 and 12 (their volumes) in the right.
    EXPECT_STREQ(panel.m_Rows.GetAt(0)->m_szTitle, "卖①");
    EXPECT_STREQ(panel.m_Rows.GetAt(1)->m_szTitle, "买①");
    // With 11 rows to a page, row r + 11 stands beside row r, which puts each volume level with
    // its price. Field ids are not word indexes of the quote: field 17 shows word 18, and field 11
    // shows word 12.
    EXPECT_EQ(+panel.m_Rows.GetAt(11)->m_nFieldId, 17);
    EXPECT_EQ(+panel.m_Rows.GetAt(12)->m_nFieldId, 11);
    CRect sell, sellVolume, buy, buyVolume;
    ASSERT_TRUE(panel.GetCellRect(0, 0, sell));
    ASSERT_TRUE(panel.GetCellRect(0, 11, sellVolume));
    ASSERT_TRUE(panel.GetCellRect(0, 1, buy));
    ASSERT_TRUE(panel.GetCellRect(0, 12, buyVolume));
    EXPECT_EQ(sell.top, sellVolume.top);
    EXPECT_EQ(buy.top, buyVolume.top);
    EXPECT_GT(sellVolume.left, sell.right);
    // The first character of the cell text is a mark in front of the digits, so it is cut off
    // before the comparison.
    EXPECT_EQ(Cell(panel, 0, 0).substr(1), "3521");
    EXPECT_EQ(Cell(panel, 0, 11).substr(1), "48");
    EXPECT_EQ(Cell(panel, 0, 1).substr(1), "3519");
    EXPECT_EQ(Cell(panel, 0, 12).substr(1), "35");
    EXPECT_EQ(+panel.m_Rows.GetAt(1)->m_GridPen.lopnStyle, (UINT)PS_INSIDEFRAME);  // a line under 买①
    EXPECT_EQ(+panel.m_Rows.GetAt(0)->m_GridPen.lopnStyle, (UINT)PS_NULL);
}

// What a cell looks like when drawn.
struct LookingPanel : CDrawQuotePanel {
    using CDrawQuotePanel::CDrawQuotePanel;
    using CDrawTable::CellLook;
    using CDrawTable::LookOfCell;
};

// 最新, 涨跌 and 涨% of a stock's panel take one colour from their signs against the reference
// (1000), 涨跌 shown as a magnitude, whether the stock stands below or above it.
TEST_F(SidePanelTest, EveryChangeRowOfAStockSignsAgainstItsReference) {
    // Both prices lie 18 from the reference, so the change reads 0.18 either way and only the
    // colour tells a fall from a rise.
    for (const int32_t last : { 982, 1018 }) {
        int32_t* q = g_StockQuotes[PUFA].word;
        // The counter must differ between the two passes, or the second would still show the row
        // computed for 982. The price itself serves as a value that changes.
        q[0] = last;  // a new counter: the row is refreshed
        q[8] = last;
        LookingPanel panel(CRect(0, 0, 240, 900));
        panel.m_nMarketClass = 1;
        panel.Build(nullptr);
        CodeItem code = Stock(PUFA);
        panel.SetCodes(&code, 1, nullptr);
        // The looks are kept by field id, so the test does not depend on where the row set places
        // the three rows.
        std::map<int, LookingPanel::CellLook> byField;
        for (int r = 0; r < panel.m_Rows.GetSize(); ++r) {
            const CTableColumn* row = panel.m_Rows.GetAt(r);
            byField.emplace(row->m_nFieldId, LookingPanel::LookOfCell(Cell(panel, 0, r).c_str(), *row));
        }
        // Checked first because at() throws for a field that is not in the map.
        ASSERT_EQ(byField.count(7) + byField.count(42) + byField.count(43), 3u);
        const int colour = last < 1000 ? 18 : 16;  // fall, rise
        for (const int field : { 7, 42, 43 })
            EXPECT_EQ(SignColorId(byField.at(field).chSign), colour) << last << " " << field << " " << byField.at(field).full.c_str();
        EXPECT_STREQ(byField.at(42).visible.c_str(), "0.18") << last;
    }
}

TEST_F(SidePanelTest, OnlyTheDigitsOfTheBestPricesAreTradeTargets) {
    CDrawQuotePanel panel(CRect(0, 0, 240, 600));
    panel.m_nMarketClass = 2;
    panel.Build(nullptr);
    CodeItem code = Futures(RB);
    panel.SetCodes(&code, 1, nullptr);
    CRect buy;
    ASSERT_TRUE(panel.GetCellRect(0, 1, buy));
    const int y = (buy.top + buy.bottom) / 2;
    // The price stands at the right of its cell, so a point near the left edge meets no digits and
    // gives 0, while one 3 pixels from the right edge gives the row number with the trade flag
    // added.
    EXPECT_EQ(panel.HitTest(buy.left + 2, y, nullptr, 1), 0);               // the blank left of the price
    EXPECT_EQ(panel.HitTest(buy.right - 3, y, nullptr, 1), 1 | TABLE_HIT_TRADE);
    CRect last;
    ASSERT_TRUE(panel.GetCellRect(0, 3, last));
    EXPECT_EQ(panel.HitTest(last.right - 3, (last.top + last.bottom) / 2, nullptr, 1), 0);  // 最新 is no target
}

TEST_F(SidePanelTest, WidthsAreRememberedPerInstrumentClass) {
    CDrawQuotePanel panel(CRect(0, 0, 200, 600));
    CodeItem code = Futures(SR);
    panel.SetCodes(&code, 1, nullptr);
    // With nothing stored yet, a futures code gets the default of its kind: 240, 220 or 245. A
    // stock has none and keeps the 200 the panel already has.
    EXPECT_EQ(panel.m_nRememberedWidth, 240);
    code = Futures(HSI);
    panel.SetCodes(&code, 1, nullptr);
    EXPECT_EQ(panel.m_nRememberedWidth, 220);
    code = Futures(IF);
    panel.SetCodes(&code, 1, nullptr);
    EXPECT_EQ(panel.m_nRememberedWidth, 245);
    code = Stock(PUFA);
    panel.SetCodes(&code, 1, nullptr);
    EXPECT_EQ(panel.m_nRememberedWidth, 200);  // stocks keep the current width

    // A width of 0 or more here is stored for the code's category, while -1 only looks one up and
    // returns null when there is none. The width stored for one futures code is found for another
    // of its group, 260 for SR, but not for HSI, so two calls leave two entries.
    RememberPanelWidth(Stock(PUFA), 180);
    RememberPanelWidth(Futures(RB), 260);
    // The index is -1 because this code is not in the table; the category comes from the key
    // alone.
    CodeItem other = CodeItem { MakeKey(0x21, "000651"), -1, CODE_EXACT };  // the same category in Shenzhen
    ASSERT_NE(RememberPanelWidth(other, -1), nullptr);
    EXPECT_EQ(+RememberPanelWidth(other, -1)->width, 180);
    EXPECT_EQ(RememberPanelWidth(Stock(INDEX), -1), nullptr);  // another category
    EXPECT_EQ(+RememberPanelWidth(Futures(SR), -1)->width, 260);
    EXPECT_EQ(RememberPanelWidth(Futures(HSI), -1), nullptr);
    EXPECT_EQ(g_PanelWidths.GetSize(), 2);
}

class PanelViewTest : public PageViewTest {
protected:
    // The widths, their dirty flag and the instrument tables are global and would otherwise carry
    // over into the next test.
    void TearDown() override {
        g_PanelWidths.RemoveAll();
        g_PanelWidthsDirty = 0;
        FreeInstrumentTables();
        PageViewTest::TearDown();
    }
};

TEST_F(PanelViewTest, ThePanelKeepsTheSideWidthOfItsClassWhenTheViewGoes) {
    FuturesTableBuilder f;
    f.AddFutures('0', "rb0605", "螺纹2605", "rb2605", 1);
    f.Install();
    auto* view = MakeView(800, 400, 0x8063);
    // The side column is 250 wide, unlike the default of 240, so the test can tell the width in
    // use from the one the panel asked for.
    const PaneRecord columns[] = { { PANE_FILL, 0, 100, 0 }, { PANE_MOVABLE, 250, 80, 0 } };
    const PaneRecord rows[] = { { PANE_FILL, 0, 0, 0 } };
    const PaneSpan spans[] = { { 0, 1, 0, 0, 1, 1 }, { 0, 1, 1, 0, 1, 1 } };
    view->SetPaneLayout(2, 1, columns, rows, spans);
    auto* panel = new CDrawQuotePanel(CRect(0, 0, 0, 0));
    view->AddDrawObject(panel);
    CodeItem code { g_FuturesTable[0].key, 0, CODE_EXACT };
    panel->SetCodes(&code, 1, view);
    // SetCodes passes the default for this class on to the view. When the view goes, it is the
    // column's present width of 250 that is stored, and the dirty flag marks the list as changed.
    EXPECT_EQ(view->m_nSideWidth, 240);
    panel->OnViewDestroy(view);
    ASSERT_EQ(g_PanelWidths.GetSize(), 1);
    EXPECT_EQ(+g_PanelWidths[0].width, 250);
    EXPECT_EQ(g_PanelWidthsDirty, 1);
}

// ---- strips ----

TEST_F(SidePanelTest, TitleStripShowsNameAndCodeWithTheContractSuffix) {
    struct Case {
        BYTE selector;
        const char* code;
    };
    // The suffix comes from the selector of the view's page and not from the code item, so one and
    // the same contract gives four texts: nothing for 0, C3 for 3, and a word for 7 and 8.
    for (const Case& c : { Case { 0, "rb2605" }, Case { 3, "rb2605 C3" }, Case { 7, "rb2605 主力" }, Case { 8, "rb2605 指数" } }) {
        CBasePageView view;
        view.m_Page.code.selector = c.selector;
        CDrawTitleStrip strip(CRect(0, 0, 300, 24));
        strip.Build(&view);
        CodeItem code = Futures(RB);
        strip.SetCodes(&code, 1, &view);
        EXPECT_EQ(Cell(strip, 0, 0), "螺纹2605");
        EXPECT_EQ(Cell(strip, 1, 0), c.code);
    }
    // BuildForCode needs no view: it makes the two columns and sets the code in one call, and
    // without a page there is no suffix.
    CDrawTitleStrip strip(CRect(0, 0, 300, 24));
    CodeItem stock = Stock(PUFA);
    strip.BuildForCode(nullptr, &stock);
    EXPECT_EQ(strip.m_nColumns, 2);
    EXPECT_EQ(Cell(strip, 0, 0), "浦发银行");
    EXPECT_EQ(Cell(strip, 1, 0), "600000");
    EXPECT_EQ(strip.m_nUsedRows, 1);  // its row is drawn
}

// The sample titles make room for a long name and code; a shorter pair takes only its own width.
TEST_F(SidePanelTest, TitleStripTakesTheWidthOfItsTexts) {
    CBasePageView view;
    CodeItem code = Stock(INDEX);
    // This strip gets no code, so it keeps the width of the sample titles and serves as the
    // measure for the other one.
    CDrawTitleStrip samples(CRect(0, 0, 0, 0));
    samples.Build(&view);
    CDrawTitleStrip strip(CRect(0, 0, 0, 0));
    strip.Build(&view);
    strip.SetCodes(&code, 1, &view);
    EXPECT_EQ(Cell(strip, 1, 0), "000001");
    EXPECT_LT(strip.m_rcPosition.Width(), samples.m_rcPosition.Width());
    CRect cell;
    ASSERT_TRUE(strip.GetCellRect(1, 0, cell));
    // The pen's width is taken off because the border lies inside the strip's rectangle.
    EXPECT_EQ(cell.right, strip.m_rcPosition.right - strip.m_Pen.lopnWidth.x);  // the code ends the strip
}

TEST_F(SidePanelTest, QuoteStripTakesItsFieldsFromTheTitleQuoteSet) {
    CDrawQuoteStrip strip(CRect(0, 0, 800, 24), 0);
    strip.BuildFromColumnSet(nullptr, "期货");
    ASSERT_GE(strip.m_nColumns, 2);
    EXPECT_EQ(+strip.m_Columns.GetAt(0)->m_nFieldId, FIELD_NAME);
    EXPECT_EQ(+strip.m_Columns.GetAt(1)->m_nFieldId, 7);
    CodeItem code = Futures(RB);
    strip.SetCode(&code, nullptr);
    EXPECT_EQ(Cell(strip, 0, 0), "螺纹2605");  // named without a header
    EXPECT_EQ(Cell(strip, 1, 0).substr(1), "3520");

    // The second constructor argument decides whether a name column leads the strip. A set name
    // that is not found adds no fields, so 0 leaves the name column alone and 2 leaves nothing.
    CDrawQuoteStrip unknown(CRect(0, 0, 800, 24), 0);
    unknown.BuildFromColumnSet(nullptr, "没有");
    EXPECT_EQ(unknown.m_nColumns, 1);
    CDrawQuoteStrip large(CRect(0, 0, 800, 24), 2);
    large.BuildFromColumnSet(nullptr, "没有");
    EXPECT_EQ(large.m_nColumns, 0);
    // A null name takes the first set. Built with 2, it lacks the name column and so has one
    // column fewer than the strip above.
    CDrawQuoteStrip first(CRect(0, 0, 800, 24), 2);
    first.BuildFromColumnSet(nullptr, nullptr);
    EXPECT_EQ(first.m_nColumns, strip.m_nColumns - 1);  // the first set is the futures set

    // A hidden strip must leave the canvas as it was, so no pixel differs from the background and
    // the ink rectangle is empty.
    strip.SetShown(0, nullptr);
    EXPECT_EQ(strip.IsShown(), 0);
    MemoryCanvas canvas(800, 24, kTableBack);
    strip.Draw(&canvas.dc, nullptr);
    EXPECT_EQ(canvas.Ink(kTableBack), CRect());
}

TEST_F(SidePanelTest, IndexSummaryNamesItsIndexes) {
    // Each index takes two rows, its name standing on the first of them: rows 0, 2 and 4. A fourth
    // index adds two rows, 17 becoming 19, and they go in as rows 6 and 7 with code index 3.
    CDrawCodeList list(CRect(0, 0, 200, 500));
    list.Build(nullptr, 3);
    ASSERT_EQ(list.m_Rows.GetSize(), 17);
    CDrawCodeList four(CRect(0, 0, 200, 500));
    four.Build(nullptr, 4);
    ASSERT_EQ(four.m_Rows.GetSize(), 19);
    EXPECT_EQ(+four.m_Rows.GetAt(6)->m_nCodeIndex, 3);
    EXPECT_EQ(+four.m_Rows.GetAt(7)->m_nCodeIndex, 3);

    // The second code is in no table. Naming stops there, so the third gets no title either,
    // although its stock exists.
    CodeItem codes[3] = { Stock(INDEX), CodeItem { MakeKey(0x10, "999999"), -1, CODE_EXACT }, Stock(VANKE) };
    list.SetCodes(codes, 3, nullptr);
    EXPECT_STREQ(list.m_Rows.GetAt(0)->m_szTitle, "上证指数");
    EXPECT_STREQ(list.m_Rows.GetAt(2)->m_szTitle, "");  // not found: the walk ends
    EXPECT_STREQ(list.m_Rows.GetAt(4)->m_szTitle, "");
    EXPECT_EQ(+list.m_Rows.GetAt(1)->m_GridPen.lopnStyle, (UINT)PS_INSIDEFRAME);
}

}  // namespace

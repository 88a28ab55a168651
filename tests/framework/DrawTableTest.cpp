// The text table: layout of rows and columns, drawing in sign and highlight colours, hit codes,
// arrow keys over page columns and the saved header sets.
#include "tests/framework/TableFixture.h"

#include "market/ColorFile.h"
#include "market/FrameConfig.h"
#include "platform/core/Ini.h"

namespace {

// ---- layout ----

struct RowsCase {
    int height;        // of the table's rectangle
    int rowsPerPage;
    int cellRows;      // rows the cell array holds
};
// Each parameter is a whole sequence of heights for one table, because the size of the cell array
// depends on the heights that came before.
class TableRowsTest : public TableTest, public ::testing::WithParamInterface<std::vector<RowsCase>> {};

TEST_P(TableRowsTest, RowsPerPageFollowTheHeightAndTheCellsStay) {
    CDrawTable table(CRect(0, 0, 200, 100));
    table.Create(0, 1, 1, nullptr, kNoPen, { Column("A", TCF_SHOWN) }, { Row(20) }, nullptr);
    table.m_nUsedRows = 5;
    // This text in the fifth row must survive each resize, including those that leave fewer rows
    // on the page than the row's own number.
    table.SetCellText(0, 4, "+1", nullptr, 1);
    for (const RowsCase& c : GetParam()) {
        table.MoveTo(CRect(0, 0, 200, c.height), nullptr);
        // Rows are 20 high, so 100 gives 5 and 140 gives 7. With one column and one page,
        // CellCount equals the number of rows stored, which grows with the page but does not
        // shrink with it.
        EXPECT_EQ(table.m_nRowsPerPage, c.rowsPerPage) << c.height;
        EXPECT_EQ(table.CellCount(), c.cellRows) << c.height;
        EXPECT_EQ(Cell(table, 0, 4), "+1");
    }
}
// Going back from 140 to 100 keeps 7 stored rows for 5 visible ones. A height of 10 has no room
// for a full row, yet the page still counts 1.
INSTANTIATE_TEST_SUITE_P(Heights, TableRowsTest, ::testing::Values(
    std::vector<RowsCase>{{100, 5, 5}, {140, 7, 7}, {100, 5, 7}, {140, 7, 7}},  // growing again reuses the rows
    std::vector<RowsCase>{{10, 1, 5}, {160, 8, 8}}));

// The flags, minimums and expected widths run in parallel, one entry per column.
struct WidthCase {
    const char* what;
    WORD tableFlags;
    std::vector<WORD> flags;   // of the columns
    std::vector<int> minimums;
    int width;                 // of the table
    std::vector<int> widths;   // laid out
};
class TableColumnsTest : public TableTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(TableColumnsTest, WidthsByTheColumnRules) {
    const WidthCase& c = GetParam();
    std::vector<CTableColumn> columns;
    for (WORD f : c.flags) columns.push_back(Column("", f));
    CDrawTable table(CRect(0, 0, 100, 100));
    table.Create(c.tableFlags, 1, 1, nullptr, kNoPen, columns, { Row(20) }, nullptr);
    // Minimums are written straight into the columns, after Create and before MoveTo, so the
    // layout works with known numbers instead of measured text.
    for (size_t i = 0; i < c.minimums.size(); ++i) table.m_Columns.GetAt((int)i)->m_nMinimum = c.minimums[i];
    table.MoveTo(CRect(0, 0, c.width, 100), nullptr);
    // The unary plus passes a plain value, since the macro would otherwise bind a reference to the
    // member itself.
    for (size_t i = 0; i < c.widths.size(); ++i) EXPECT_EQ(+table.m_Columns.GetAt((int)i)->m_nWidth, c.widths[i]) << c.what << " " << i;
}
constexpr WORD kShown = TCF_SHOWN;
constexpr WORD kAutoEqual = TCF_SHOWN | TCF_EQUAL_SHARE | TCF_AUTO_WIDTH;
// Leftover width is spread when both flags are set; the case with TABLE_HEADER alone leaves it
// unused.
constexpr WORD kHeaderBar = TABLE_HEADER | TABLE_HEADER_BAR;
// Spread: 157 - 150 leaves 7, two for each column and the odd one for the first; 80 left over,
// four rows of 20, is not spread. Percent: 25 of 400 is 100, while 101 is no valid share and falls
// back to the minimum 30. Fill takes 300 - 60 = 240. Auto share keeps the first column at its
// minimum and stops the others at 110. Equal share gives 300 / 2 = 150, but a minimum of 200 wins,
// even past the table's width.
INSTANTIATE_TEST_SUITE_P(Rules, TableColumnsTest, ::testing::Values(
    WidthCase{"leftover spread", kHeaderBar, {kShown, kShown, kShown}, {50, 50, 50}, 157, {53, 52, 52}},
    WidthCase{"leftover of 4 rows", kHeaderBar, {kShown, kShown, kShown}, {50, 50, 50}, 230, {50, 50, 50}},
    WidthCase{"no bar, no spread", TABLE_HEADER, {kShown, kShown, kShown}, {50, 50, 50}, 157, {50, 50, 50}},
    WidthCase{"percent", 0, {kShown | TCF_PERCENT | 25, kShown | TCF_PERCENT | 101}, {10, 30}, 400, {100, 30}},
    WidthCase{"fill", 0, {kShown, kShown | TCF_FILL}, {60, 20}, 300, {60, 240}},
    WidthCase{"auto share", 0, {kAutoEqual, kShown, kAutoEqual, kAutoEqual}, {40, 30, 30, 30}, 330, {40, 30, 80, 80}},
    WidthCase{"auto share limited", 0, {kAutoEqual, kShown, kAutoEqual, kAutoEqual}, {40, 30, 30, 30}, 730, {40, 30, 110, 110}},
    WidthCase{"equal share", 0, {kShown | TCF_EQUAL_SHARE, kShown | TCF_EQUAL_SHARE}, {10, 200}, 300, {150, 200}}));

TEST_F(TableTest, CellRectanglesFollowBordersHeaderAndPages) {
    CDrawTable table(CRect(10, 20, 410, 244));
    table.Create(TABLE_BORDERS | TABLE_HEADER, 1, 2, nullptr, kFramePen, { Column("", kShown), Column("", kShown) },
                 { Row(20) }, nullptr);
    for (int i = 0; i < 2; ++i) table.m_Columns.GetAt(i)->m_nMinimum = 60;
    // The rectangle is unchanged, yet the call is needed: it lays the columns out again with the
    // minimums just set.
    table.MoveTo(CRect(10, 20, 410, 244), nullptr);
    // 224 high: borders 2, header 20 and its border 1 leave 201, ten rows of 20.
    ASSERT_EQ(table.m_nRowsPerPage, 10);
    CRect r;
    ASSERT_TRUE(table.GetCellRect(1, 0, r));
    // Left is 10 + border 1 + first column 60 = 71; top is 20 + border 1 + header 20 + its border
    // 1 = 42.
    EXPECT_EQ(r, CRect(71, 42, 131, 62));
    // Row 13 is row 3 of the second page column, as each holds 10: 42 + 3 * 20 = 102, shifted
    // right by half the table's width.
    ASSERT_TRUE(table.GetCellRect(0, 13, r));  // the second page column
    EXPECT_EQ(r, CRect(11 + table.m_rcPosition.Width() / 2, 102, 71 + table.m_rcPosition.Width() / 2, 122));
    // Two page columns of 10 end at row 19. A refused cell also clears the caller's rectangle, so
    // no old coordinates remain in it.
    EXPECT_FALSE(table.GetCellRect(0, 20, r));
    EXPECT_EQ(r, CRect());
    EXPECT_FALSE(table.GetCellRect(2, 0, r));
}

// ---- drawing ----

// Pixels of a colour inside a rectangle.
int Count(MemoryCanvas& canvas, const CRect& r, COLORREF colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += canvas.At(x, y) == colour;
    return n;
}

// Width of the ink of a colour inside a rectangle.
int InkWidth(MemoryCanvas& canvas, const CRect& r, COLORREF colour) {
    // The limits start inside out, so a rectangle without the colour ends with right below left
    // and counts as width 0.
    int left = r.right, right = r.left;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (canvas.At(x, y) == colour) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
    return right > left ? right - left : 0;
}

class TableDrawTest : public TableTest {
protected:
    // A table of three rows of one column, drawn on black.
    std::unique_ptr<CDrawTable> ThreeRows(WORD columnFlags, std::vector<const char*> texts, int cellColour = -1) {
        auto table = std::make_unique<CDrawTable>(CRect(0, 0, 200, 60));
        table->Create(0, 1, 1, Font(), kNoPen, { Column("", columnFlags, -1, DT_RIGHT, cellColour) }, { Row(20) }, nullptr);
        // The column is as wide as the table, so a row's ink can be counted over the full 200
        // pixels wherever the text is aligned.
        table->m_Columns.GetAt(0)->m_nMinimum = 200;
        table->MoveTo(CRect(0, 0, 200, 60), nullptr);
        table->m_nUsedRows = (int)texts.size();
        // The last argument 1 stores a text without a change stamp, which keeps these values from
        // flashing.
        for (size_t i = 0; i < texts.size(); ++i) table->SetCellText(0, (int)i, texts[i], nullptr, 1);
        return table;
    }
};

TEST_F(TableDrawTest, SignPicksTheColourAndIsNotDrawn) {
    MemoryCanvas plain(200, 60, kTableBack), kept(200, 60, kTableBack);
    auto a = ThreeRows(kShown, { "+12.5", "-3", " 8" });
    auto b = ThreeRows(kShown | TCF_KEEP_SIGN, { "+12.5", "-3", " 8" });
    a->Draw(&plain.dc, nullptr);
    b->Draw(&kept.dc, nullptr);
    // The first byte decides: "+" takes the rise colour, "-" the fall colour and a blank the flat
    // one, in the order of the rows.
    const COLORREF colours[] = { kRise, kFall, kFlat };
    for (int row = 0; row < 3; ++row) {
        const CRect r(0, row * 20, 200, row * 20 + 20);
        EXPECT_GT(Count(plain, r, colours[row]), 0) << row;
        // Subtracting the expected colour from the sum of the three leaves the pixels in a wrong
        // colour.
        const int others = Count(plain, r, kRise) + Count(plain, r, kFall) + Count(plain, r, kFlat) - Count(plain, r, colours[row]);
        EXPECT_EQ(others, 0) << row;
    }
    // The kept sign is drawn in front: "+" and "-" add ink, the blank does not.
    EXPECT_GT(InkWidth(kept, CRect(0, 0, 200, 20), kRise), InkWidth(plain, CRect(0, 0, 200, 20), kRise));
    EXPECT_GT(InkWidth(kept, CRect(0, 20, 200, 40), kFall), InkWidth(plain, CRect(0, 20, 200, 40), kFall));
    EXPECT_EQ(InkWidth(kept, CRect(0, 40, 200, 60), kFlat), InkWidth(plain, CRect(0, 40, 200, 60), kFlat));
}

TEST_F(TableDrawTest, TextAfterTheFirstByteIsNeverCut) {
    MemoryCanvas plain(200, 60, kTableBack), kept(200, 60, kTableBack);
    // A name that is no sign at all, and a code that only looks like a marked sign ('m' is '-' | 0x40).
    auto a = ThreeRows(kShown, { "螺纹2605", "m2605" }, 33);
    // Colour 33 fixes the text colour, so both rows can be measured in kLabelText whatever their
    // first byte is.
    auto b = ThreeRows(kShown | TCF_KEEP_SIGN, { "螺纹2605", "m2605" }, 33);
    a->Draw(&plain.dc, nullptr);
    b->Draw(&kept.dc, nullptr);
    for (int row = 0; row < 2; ++row) {
        const CRect r(0, row * 20, 200, row * 20 + 20);
        EXPECT_GT(InkWidth(plain, r, kLabelText), 0);
        // Equal widths show that TCF_KEEP_SIGN had nothing to add: had the first byte been taken
        // for a sign, the plain table would have dropped it and drawn less.
        EXPECT_EQ(InkWidth(plain, r, kLabelText), InkWidth(kept, r, kLabelText)) << row;
    }
}

TEST_F(TableDrawTest, MarkedSignsDrawArrowsAndLoseTheirMarks) {
    MemoryCanvas canvas(200, 60, kTableBack), unmarked(200, 60, kTableBack);
    // The mark is a set of bits laid over the sign character, so one byte carries both the sign
    // and the arrow.
    const char up[] = { (char)('+' | SIGN_MARK_UP), '5', 0 };
    const char down[] = { (char)('+' | SIGN_MARK_DOWN), '5', 0 };
    const char none[] = { (char)('+' | SIGN_MARK_NONE), '5', 0 };
    auto marked = ThreeRows(kShown | TCF_ARROW_MARK, { up, down, none });
    // The same text without marks serves as the measure: any extra pixels in the marked table
    // belong to an arrow.
    auto plain = ThreeRows(kShown, { "+5", "+5", "+5" });
    marked->Draw(&canvas.dc, nullptr);
    plain->Draw(&unmarked.dc, nullptr);
    // The text keeps the colour of its sign; the arrows take rise and fall colours.
    EXPECT_GT(Count(canvas, CRect(0, 0, 200, 20), kRise), Count(unmarked, CRect(0, 0, 200, 20), kRise));
    EXPECT_GT(Count(canvas, CRect(0, 20, 200, 40), kFall), 0);
    EXPECT_EQ(Count(canvas, CRect(0, 40, 200, 60), kRise), Count(unmarked, CRect(0, 40, 200, 60), kRise));
    EXPECT_EQ(Count(canvas, CRect(0, 40, 200, 60), kFall), 0);
}

// A case is a small timeline: a first value, a second one secondsLater after it, and a paint
// drawAfter seconds later still.
struct HighlightCase {
    BYTE refreshWay;
    int secondsLater;      // of the second value
    int drawAfter;         // seconds after the second value
    bool flash;            // text in colour 40
    bool back;             // on colour 42
};
class TableHighlightTest : public TableDrawTest, public ::testing::WithParamInterface<HighlightCase> {};

TEST_P(TableHighlightTest, ChangedValuesFlashForTwoSeconds) {
    const HighlightCase& c = GetParam();
    g_RefreshWay = c.refreshWay;
    auto table = ThreeRows(kShown, {});
    table->m_bHighlight = 1;
    table->m_nUsedRows = 1;
    table->SetCellText(0, 0, "+12.5", nullptr, 0);
    // The clock is moved by hand before the second value, whose stamp is the time the flash is
    // measured from.
    g_CurTimeT = kNow + c.secondsLater;
    table->SetCellText(0, 0, "+12.6", nullptr, 0);
    g_CurTimeT += c.drawAfter;
    MemoryCanvas canvas(200, 60, kTableBack);
    table->Draw(&canvas.dc, nullptr);
    const CRect row(0, 0, 200, 20);
    EXPECT_EQ(Count(canvas, row, kFlash) > 0, c.flash);
    EXPECT_EQ(Count(canvas, row, kFlashBack) > 0, c.back);
    // The text is drawn in either the flash colour or its sign's colour, so exactly one of the two
    // must appear.
    EXPECT_EQ(Count(canvas, row, kRise) > 0, !c.flash);
}
// Way 0 changes the text colour, way 1 the background as well, and way 2 neither. An age of 1
// second still flashes and an age of 2 does not.
INSTANTIATE_TEST_SUITE_P(Ways, TableHighlightTest, ::testing::Values(
    HighlightCase{0, 1, 1, true, false},
    HighlightCase{1, 1, 0, true, true},
    HighlightCase{2, 1, 0, false, false},
    HighlightCase{0, 1, 2, false, false},     // expired
    HighlightCase{0, 0, 0, true, false}));    // the same second

TEST_F(TableDrawTest, FirstValueNeverFlashesAndExpiryRepaintsOnce) {
    auto table = ThreeRows(kShown, {});
    table->m_bHighlight = 1;
    table->m_nUsedRows = 1;
    table->SetCellText(0, 0, "+12.5", nullptr, 0);
    // Stamp 1 means that a value is present but has nothing to flash; a real change stores the
    // time instead. A first value has no predecessor to differ from, so it gets 1.
    EXPECT_EQ(table->m_ChangeStamps[0], 1u);
    table->SetCellText(0, 0, "+12.6", nullptr, 1);  // no stamp
    EXPECT_EQ(table->m_ChangeStamps[0], 1u);
    table->SetCellText(0, 0, "+12.7", nullptr, 0);
    EXPECT_EQ(table->m_ChangeStamps[0], (DWORD)kNow);

    // Emptying the rectangle first makes sure that what it holds later comes from
    // ExpireHighlights.
    table->m_rcInvalid = CRect();
    table->ExpireHighlights(CTime(kNow + 2), nullptr);
    EXPECT_TRUE(table->m_rcInvalid.IsRectEmpty());
    // At 2 seconds nothing is invalidated; at 3 the whole outer rectangle is, so that the expired
    // colours get painted over.
    table->ExpireHighlights(CTime(kNow + 3), nullptr);
    EXPECT_EQ(table->m_rcInvalid, table->m_rcOuter);
    g_CurTimeT = kNow + 3;
    MemoryCanvas canvas(200, 60, kTableBack);
    table->Draw(&canvas.dc, nullptr);
    // Draw itself puts the stamp back to 1. Without that, ExpireHighlights would find the same old
    // time again and keep asking for repaints.
    EXPECT_EQ(table->m_ChangeStamps[0], 1u);  // drawn once plain, the flash is over
}

TEST_F(TableDrawTest, TablesKeepTheirOwnChangeStamps) {
    auto first = ThreeRows(kShown, {});
    auto second = ThreeRows(kShown, {});
    for (CDrawTable* t : { first.get(), second.get() }) {
        t->m_bHighlight = 1;
        t->m_nUsedRows = 1;
        t->SetCellText(0, 0, "+1", nullptr, 0);
        t->SetCellText(0, 0, "+2", nullptr, 0);
    }
    g_CurTimeT = kNow + 5;
    MemoryCanvas canvas(200, 60, kTableBack);
    // Painting one table resets the expired stamp in that table alone; the second, equally old,
    // keeps its time until its own paint.
    first->Draw(&canvas.dc, nullptr);
    EXPECT_EQ(first->m_ChangeStamps[0], 1u);
    EXPECT_EQ(second->m_ChangeStamps[0], (DWORD)kNow);
}

TEST_F(TableDrawTest, QuoteTableShowsHeaderBandsAndSelection) {
    // This global switches the row bands on; it must be set before the paint that is checked
    // below.
    g_OddEvenBackDiff = 1;
    CDrawTable table(CRect(0, 0, 300, 110));
    table.m_bFontScaled = 1;
    table.Create(TABLE_FILL | TABLE_HEADER | TABLE_SELECTABLE, 1, 1, Font(), kNoPen,
                 { Column("名称", kShown, 40, 0, 33), Column("最新", kShown | TCF_EQUAL_SHARE | TCF_AUTO_WIDTH, 7) },
                 { Row(20) }, nullptr);
    table.m_nUsedRows = 3;
    table.m_nSelRow = 1;
    for (int row = 0; row < 3; ++row) {
        table.SetCellText(0, row, " 螺纹", nullptr, 1);
        table.SetCellText(1, row, row == 2 ? "-3000" : "+3000", nullptr, 1);
    }
    table.MoveTo(CRect(0, 0, 300, 110), nullptr);
    MemoryCanvas canvas(300, 110, RGB(1, 2, 3));
    table.Draw(&canvas.dc, nullptr);

    // The header height depends on the font, so it is read from the table and not assumed.
    const int h = table.m_nHeaderHeight;
    ASSERT_GT(h, 0);
    EXPECT_GT(Count(canvas, CRect(0, 0, 300, h), kHeaderText), 0);      // titles
    EXPECT_GT(Count(canvas, CRect(0, 0, 300, h), kQuoteBack), 0);       // filled
    CRect row0, row1;
    ASSERT_TRUE(table.GetCellRect(1, 0, row0));
    ASSERT_TRUE(table.GetCellRect(1, 1, row1));
    // The probe sits one pixel inside the right and top edges, to meet the background and not the
    // text.
    EXPECT_EQ(canvas.At(row0.right - 1, row0.top + 1), kBand);           // even rows banded
    EXPECT_EQ(canvas.At(row1.right - 1, row1.top + 1), kQuoteBack);
    EXPECT_GT(Count(canvas, row0, kRise), 0);                             // a rise in the rise colour
    // A rectangle's bottom lies outside it, so the bar is found on the first line of pixels below
    // the selected row.
    EXPECT_EQ(canvas.At(20, row1.bottom), kSelectBar);                    // the selected row's bar
    CRect row2;
    ASSERT_TRUE(table.GetCellRect(1, 2, row2));
    EXPECT_GT(Count(canvas, row2, kFall), 0);
}

// A paint places each cell where GetCellRect does: past a scrolled column and a hidden one,
// behind the borders and the header, in both page columns. One cell at a time holds a value
// instead of the empty mark, and what that changes lies inside its own rectangle; a scrolled or
// hidden cell changes nothing.
TEST_F(TableDrawTest, EachCellIsDrawnInItsOwnRectangle) {
    const CRect area(0, 0, 360, 90);
    CDrawTable table(area);
    table.Create(TABLE_BORDERS | TABLE_HEADER, 1, 2, Font(), kFramePen,
                 { Column("", kShown, -1, DT_LEFT, 33), Column("", kShown, -1, DT_LEFT, 33), Column("", 0, -1, DT_LEFT, 33),
                   Column("", kShown, -1, DT_LEFT, 33), Column("", kShown, -1, DT_LEFT, 33) },
                 { Row(20) }, nullptr);
    // Widths of 30, 34, 38, 42 and 46 differ, so a cell placed by the wrong column's width would
    // show.
    for (int c = 0; c < 5; ++c) table.m_Columns.GetAt(c)->m_nMinimum = 30 + 4 * c;
    table.MoveTo(area, nullptr);
    table.m_nScrolledColumns = 1;
    ASSERT_EQ(table.m_nPages, 2);
    ASSERT_GE(table.m_nRowsPerPage, 2);
    // Both page columns are filled to the last row, so cells of the second one are compared too.
    const int rows = table.m_nPages * table.m_nRowsPerPage;
    table.m_nUsedRows = rows;
    // Sets the whole grid again on each call, which also empties the cell of the call before, then
    // paints a fresh canvas and returns its pixels.
    auto drawn = [&](int column, int row) {
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < 5; ++k) table.SetCellText(k, r, k == column && r == row ? "88" : "", nullptr, 1);
        MemoryCanvas canvas(area.Width(), area.Height(), kTableBack);
        table.Draw(&canvas.dc, nullptr);
        return canvas.Snapshot();
    };
    // No cell has the index -1, so this paint holds nothing but empty marks and is the picture the
    // others are compared with.
    const std::vector<COLORREF> empty = drawn(-1, -1);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 5; ++column) {
            const std::vector<COLORREF> one = drawn(column, row);
            // Starts inside out and grows around each changed pixel; if nothing changed it stays
            // inverted and counts as empty.
            CRect changed(area.Width(), area.Height(), 0, 0);
            for (int i = 0; i < (int)one.size(); ++i) {
                if (one[(size_t)i] == empty[(size_t)i]) continue;
                // Pixels are stored line by line: with a width of 360, index 725 is x 5, y 2.
                const int x = i % area.Width(), y = i / area.Width();
                changed.SetRect(std::min<int>(changed.left, x), std::min<int>(changed.top, y),
                                std::max<int>(changed.right, x + 1), std::max<int>(changed.bottom, y + 1));
            }
            CRect cell;
            // A scrolled cell has no rectangle to give, while the hidden column is recognised by
            // its number 2.
            if (!table.GetCellRect(column, row, cell) || column == 2) {
                EXPECT_TRUE(changed.IsRectEmpty()) << column << "," << row;
                continue;
            }
            ASSERT_FALSE(changed.IsRectEmpty()) << column << "," << row;
            CRect both;
            // The union equals the cell just when no changed pixel lies outside it, which allows
            // the text to be smaller than the cell.
            both.UnionRect(changed, cell);
            EXPECT_EQ(both, cell) << column << "," << row;
        }
    }
}

// ---- hits and keys ----

TEST_F(TableTest, HitCodesOfCellsTradeColumnsAndBelowTheRows) {
    CDrawTable table(CRect(0, 0, 300, 100));
    table.Create(TABLE_SELECTABLE, 1, 1, nullptr, kNoPen,
                 { Column("", kShown, 10), Column("", kShown, 7), Column("", kShown, 16) }, { Row(20) }, nullptr);
    for (int i = 0; i < 3; ++i) table.m_Columns.GetAt(i)->m_nMinimum = 100;
    table.MoveTo(CRect(0, 0, 300, 100), nullptr);
    table.m_nUsedRows = 2;
    table.m_nSelRow = 0;
    EXPECT_EQ(table.HitTest(5, 5, nullptr, 0), TABLE_HIT_TRADE | 0);        // cell 0, a buy price
    EXPECT_EQ(table.HitTest(150, 5, nullptr, 0), 2);                        // cell 1 + 1
    // Row 1, column 2 of three columns is cell 1 * 3 + 2 = 5. Trade columns report the bare index
    // with TABLE_HIT_TRADE, others the index plus one, so that cell 0 differs from a miss.
    // HIT_SELECTED also moves the selection.
    EXPECT_EQ(table.HitTest(250, 25, nullptr, HIT_SELECTED), TABLE_HIT_TRADE | 5);
    EXPECT_EQ(table.m_nSelRow, 1);
    EXPECT_EQ(table.m_nSelColumn, 2);
    // y 45 falls into row 2, but two rows are used; the miss leaves the earlier selection alone.
    EXPECT_EQ(table.HitTest(150, 45, nullptr, HIT_SELECTED), 0);            // below the last row
    EXPECT_EQ(table.m_nSelRow, 1);

    table.m_wFlags &= ~TABLE_SELECTABLE;
    // A table that is not selectable answers no hits, unless it is of the side strip kind.
    EXPECT_EQ(table.HitTest(150, 5, nullptr, 0x80), 0);
    table.m_nKind = DRAWKIND_SIDE_STRIP;
    EXPECT_EQ(table.HitTest(150, 5, nullptr, 0x80), 2);
}

struct KeyCase {
    int from;
    UINT key;
    int to;
};
class TableKeysTest : public TableTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TableKeysTest, ArrowsWalkTwoPageColumns) {
    const KeyCase& c = GetParam();
    CDrawTable table(CRect(0, 0, 400, 200));
    table.Create(TABLE_SELECTABLE, 1, 2, nullptr, kNoPen, { Column("", kShown) }, { Row(20) }, nullptr);
    ASSERT_EQ(table.m_nRowsPerPage, 10);
    table.m_nUsedRows = 15;
    table.m_nSelRow = c.from;
    // The key counts as handled and returns 1 even where the selection cannot move.
    EXPECT_EQ(table.OnKeyDown(c.key, 1, 0, nullptr), 1);
    EXPECT_EQ(table.m_nSelRow, c.to);
}
// Fifteen rows fill 0 to 9 on the left and 10 to 14 on the right. Right adds 10 if that row is
// used: 3 goes to 13, while 5 would reach 15 and stays. Up and Down wrap round at 0 and 14. A
// selection of 20, past the used rows, moves up as if it stood on 14.
INSTANTIATE_TEST_SUITE_P(Keys, TableKeysTest, ::testing::Values(
    KeyCase{3, VK_RIGHT, 13}, KeyCase{7, VK_RIGHT, 7}, KeyCase{5, VK_RIGHT, 5},
    KeyCase{13, VK_LEFT, 3}, KeyCase{3, VK_LEFT, 3},
    KeyCase{0, VK_UP, 14}, KeyCase{14, VK_DOWN, 0}, KeyCase{4, VK_DOWN, 5}, KeyCase{20, VK_UP, 13}));

TEST_F(TableTest, KeysNeedASelectableTableWithASelection) {
    CDrawTable table(CRect(0, 0, 400, 200));
    table.Create(0, 1, 1, nullptr, kNoPen, { Column("", kShown) }, { Row(20) }, nullptr);
    table.m_nUsedRows = 5;
    EXPECT_EQ(table.OnKeyDown(VK_DOWN, 1, 0, nullptr), 0);
    table.m_wFlags |= TABLE_SELECTABLE;
    // A key the table has no use for returns 0, which leaves it to the caller.
    EXPECT_EQ(table.OnKeyDown(VK_HOME, 1, 0, nullptr), 0);
    EXPECT_EQ(table.SelectCellByIndex(99, nullptr), -1);
    EXPECT_EQ(table.m_nSelRow, -1);
    // Without a selected row there is nothing to move from, so even an arrow key is refused.
    EXPECT_EQ(table.OnKeyDown(VK_DOWN, 1, 0, nullptr), 0);
    EXPECT_EQ(table.SelectCell(0, 3, nullptr), 3);
    EXPECT_EQ(table.m_nSelRow, 3);
}

TEST_F(TableTest, CellIndexesStayInsideTheCells) {
    CDrawTable table(CRect(0, 0, 400, 60));
    table.Create(0, 1, 1, nullptr, kNoPen, { Column("", kShown), Column("", kShown) }, { Row(20) }, nullptr);
    ASSERT_EQ(table.CellCount(), 6);
    EXPECT_EQ(table.CellIndex(1, 2), 5);
    // The column has to be checked by itself: 0 * 2 + 2 would be index 2, a valid cell of the next
    // row.
    EXPECT_EQ(table.CellIndex(2, 0), -1);
    EXPECT_EQ(table.CellIndex(0, 3), -1);
    EXPECT_EQ(table.CellIndex(-1, 0), -1);
    EXPECT_EQ(table.SplitCellIndex(5), CPoint(1, 2));
    EXPECT_EQ(table.SplitCellIndex(-1), CPoint(-1, -1));
    EXPECT_EQ(table.SetCellText(0, 3, "+1", nullptr, 0), 0);
    CString text = "unchanged";
    // A cell outside the table leaves the caller's string untouched, so callers must give it a
    // value beforehand.
    table.GetCellText(5, 0, text);
    EXPECT_EQ(text, "unchanged");
}

// ---- header sets ----

class ColumnSetTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        // The file must exist before the tables are loaded from it; it makes 期货 set 0 in each
        // test.
        Write("vmClient.cfg", "[抬头]\r\n期货=7 42\r\n");
        LoadBlockAndHeaderTables();
    }
    std::unique_ptr<CDrawTable> Table(std::vector<int> fields) {
        std::vector<CTableColumn> columns;
        for (int id : fields) columns.push_back(Column("", kShown, id));
        auto table = std::make_unique<CDrawTable>(CRect(0, 0, 400, 60));
        table->Create(TABLE_HEADER, 1, 1, nullptr, kNoPen, columns, { Row(20) }, nullptr);
        return table;
    }
    // Reads from the file and not from memory. The default "?" tells a missing entry from one
    // saved empty.
    std::string Saved(const char* name) {
        char value[256] = {};
        GetPrivateProfileString("抬头", name, "?", value, sizeof value, Native("vmClient.cfg").c_str());
        return value;
    }
};

TEST_F(ColumnSetTest, NewSetsAreAppendedWithoutTheNameColumn) {
    // The answer is the index of the new set, 1 because set 0 came from the file. Field 40 is left
    // out of the saved list.
    EXPECT_EQ(Table({ 40, 7, 8, 32 })->SaveColumnSet(0, "持仓", FALSE), 1);
    EXPECT_EQ(Saved("持仓"), "7 8 32");
    EXPECT_EQ(g_HeaderDefs[1], "7 8 32");
    // A table with just the name column still saves a set, whose list is empty.
    EXPECT_EQ(Table({ 40 })->SaveColumnSet(0, "空", FALSE), 2);
    EXPECT_EQ(Saved("空"), "");
    EXPECT_EQ(Table({ 40, 7 })->SaveColumnSet(0, nullptr, FALSE), -1);
    // An equals sign would end the key early in the ini line, so such a name is refused; a missing
    // name is refused too, and neither adds a set.
    EXPECT_EQ(Table({ 40, 7 })->SaveColumnSet(0, "a=b", FALSE), -1);
    EXPECT_EQ(g_HeaderNames.GetSize(), 3);
}

TEST_F(ColumnSetTest, OverwriteAsksFirst) {
    // The fixture hands this answer to the question SaveColumnSet asks, and collects its text in
    // m_messages.
    m_answer = IDCANCEL;
    EXPECT_EQ(Table({ 40, 8 })->SaveColumnSet(0, nullptr, TRUE), -1);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "您将覆盖抬头：期货");
    EXPECT_EQ(Saved("期货"), "7 42");
    m_answer = IDOK;
    EXPECT_EQ(Table({ 40, 8 })->SaveColumnSet(0, nullptr, TRUE), 0);
    EXPECT_EQ(Saved("期货"), "8");
    EXPECT_EQ(g_HeaderDefs[0], "8");
    // Consent is not enough: there is no set 1 to overwrite, so nothing is saved.
    EXPECT_EQ(Table({ 40, 8 })->SaveColumnSet(1, nullptr, TRUE), -1);
}

}  // namespace

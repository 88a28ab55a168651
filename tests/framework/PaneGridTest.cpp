/*
 * Checks the pane grid's arithmetic against layouts worked out by hand. A grid gets its column,
 * row and span records either through Set, which copies in a layout after checking it, or through
 * direct assignment followed by InitChartRows. Recalc then turns flags, percentages and fractions
 * into sizes for a client rectangle, and the pane rectangles, separators and planned moves are
 * worked out from those sizes. Tests that use fill or percent records therefore run Recalc before
 * they read a size, while grids of fixed records can be queried straight after Set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/PaneGrid.h"

namespace {

PaneRecord Fixed(int size, int minimum = 0) { return PaneRecord {0, size, minimum, 0}; }
// The percentage shares the flags word with the PANE_PERCENT bit. The size starts at 0, so a
// record that Recalc leaves alone shows up as a pane of no width.
PaneRecord Percent(int p, int minimum = 0, float fraction = 0) {
    return PaneRecord {PANE_PERCENT | (DWORD)p, 0, minimum, fraction};
}
PaneRecord Fill(int minimum = 0) { return PaneRecord {PANE_FILL, 0, minimum, 0}; }
// Columns come before rows in both pairs: Span(1, 0, 1, 2) starts in column 1, row 0, and is one
// column wide and two rows high.
PaneSpan Span(int column, int row, int columnSpan = 1, int rowSpan = 1) {
    return PaneSpan {0, 1, column, row, columnSpan, rowSpan};
}

// The cell may be any one that the pane covers, not just its first: cell (2, 1) finds the pane
// that starts at (0, 1) and spans three columns.
struct ExpectedPane {
    int column;
    int row;
    CRect rect;
};

struct LayoutCase {
    const char* name;
    std::vector<PaneRecord> columns;
    std::vector<PaneRecord> rows;
    std::vector<PaneSpan> spans;
    CRect client;
    std::vector<ExpectedPane> panes;
};

class PaneLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The rectangles are right only after both steps: Set must accept the layout, hence the ASSERT,
// and Recalc must turn the records into sizes.
TEST_P(PaneLayoutTest, PanesTileTheClientRectangle) {
    const LayoutCase& c = GetParam();
    CPaneGrid grid;
    ASSERT_EQ(grid.Set((int)c.columns.size(), (int)c.rows.size(), c.columns.data(), c.rows.data(),
                       c.spans.data()), 1);
    grid.Recalc(c.client);
    for (const ExpectedPane& p : c.panes) {
        CRect r;
        grid.GetPaneRect(p.column, p.row, &r);
        EXPECT_EQ(r, p.rect) << "cell " << p.column << "," << p.row << ": " << r.left << "," << r.top
                             << "," << r.right << "," << r.bottom;
    }
}

// In the first case 25% of 800 is 200, so the fill gets 800 - 100 - 200 = 500. A fill short of
// room keeps its minimum and runs past the client: 400 - 300 leaves 100, below 120, so the pane
// ends at 420. A fraction of 0.5 gives 200 of 400 where 20% would give 80. A percentage that is
// refused leaves its size at 0, and the fill takes the whole 300. With the side column, 30% of 500
// is 150 and leaves 350 for the upper row.
INSTANTIATE_TEST_SUITE_P(Grids, PaneLayoutTest, ::testing::Values(
    LayoutCase {"FixedPercentFill",
        {Fixed(100), Percent(25), Fill()}, {Fill(), Fixed(50)},
        {Span(0, 0), Span(1, 0), Span(2, 0), Span(0, 1, 3, 1)},
        CRect(0, 0, 800, 600),
        {{0, 0, CRect(0, 0, 100, 550)}, {1, 0, CRect(100, 0, 300, 550)}, {2, 0, CRect(300, 0, 800, 550)},
         {2, 1, CRect(0, 550, 800, 600)}}},
    LayoutCase {"FillKeepsItsMinimum",
        {Fixed(300), Fill(120)}, {Fill()}, {Span(0, 0), Span(1, 0)},
        CRect(0, 0, 400, 200),
        {{1, 0, CRect(300, 0, 420, 200)}}},
    LayoutCase {"PercentBelowMinimumKeepsOldSize",
        {Percent(10, 50), Fill()}, {Fill()}, {Span(0, 0), Span(1, 0)},
        CRect(0, 0, 300, 100),  // 30 < 50: the size stays 0
        {{0, 0, CRect(0, 0, 0, 100)}, {1, 0, CRect(0, 0, 300, 100)}}},
    LayoutCase {"PercentAbove100CountsAsZero",
        {Percent(150), Fill()}, {Fill()}, {Span(0, 0), Span(1, 0)},
        CRect(0, 0, 300, 100),
        {{0, 0, CRect(0, 0, 0, 100)}, {1, 0, CRect(0, 0, 300, 100)}}},
    LayoutCase {"RowFractionBeatsPercentage",
        {Fill()}, {Fill(), Percent(20, 0, 0.5f)}, {Span(0, 0), Span(0, 1)},
        CRect(0, 0, 100, 400),
        {{0, 0, CRect(0, 0, 100, 200)}, {0, 1, CRect(0, 200, 100, 400)}}},
    LayoutCase {"SideColumnSpansTwoRows",
        {Fill(), Fixed(150)}, {Fill(), Percent(30)},
        {Span(0, 0), Span(1, 0, 1, 2), Span(0, 1)},
        CRect(0, 0, 650, 500),
        {{0, 0, CRect(0, 0, 500, 350)}, {1, 1, CRect(500, 0, 650, 500)}, {0, 1, CRect(0, 350, 500, 500)}}},
    LayoutCase {"FillAtTheFront",
        {Fill(), Fixed(80)}, {Fixed(30), Fill()},
        {Span(0, 0), Span(1, 0), Span(0, 1, 2, 1)},
        CRect(0, 0, 480, 330),
        {{0, 0, CRect(0, 0, 400, 30)}, {1, 0, CRect(400, 0, 480, 30)}, {1, 1, CRect(0, 30, 480, 330)}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(PaneGridTest, ResizeRecomputesPercentAndFill) {
    const PaneRecord columns[] = {Percent(50), Fill()};
    const PaneRecord rows[] = {Fill()};
    const PaneSpan spans[] = {Span(0, 0), Span(1, 0)};
    CPaneGrid grid;
    ASSERT_EQ(grid.Set(2, 1, columns, rows, spans), 1);
    grid.Recalc(CRect(0, 0, 400, 100));
    EXPECT_EQ(grid.m_Columns[0].size, 200);
    EXPECT_EQ(grid.m_Columns[1].size, 200);
    // Recalc hands back the fill sizes from before this call, 200 for the column and 100 for the
    // row, while the grid itself already holds the new ones. A caller that turns the new layout
    // down must keep this value to undo it.
    const CPaneGrid::FillSizes saved = grid.Recalc(CRect(0, 0, 1000, 300));
    EXPECT_EQ(grid.m_Columns[0].size, 500);
    EXPECT_EQ(grid.m_Columns[1].size, 500);
    EXPECT_EQ(grid.m_Rows[0].size, 300);
    grid.RestoreFill(saved);  // a refused layout takes the fills back
    EXPECT_EQ(grid.m_Columns[1].size, 200);
    EXPECT_EQ(grid.m_Rows[0].size, 100);
}

// The expected span count also tells whether the grid was replaced: a refused layout leaves the
// single span of the grid that was there before.
struct RefuseCase {
    const char* name;
    std::vector<PaneRecord> columns;
    std::vector<PaneRecord> rows;
    std::vector<PaneSpan> spans;
    int result;
    int spanCount;
};

class SetPaneLayoutTest : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(SetPaneLayoutTest, ChecksFillsAndSpans) {
    const RefuseCase& c = GetParam();
    // Sizes 7 and 9 occur in none of the cases, so finding 7 afterwards proves that a refused Set
    // changed nothing.
    const PaneRecord keepColumns[] = {Fixed(7)};
    const PaneRecord keepRows[] = {Fixed(9)};
    const PaneSpan keepSpans[] = {Span(0, 0)};
    CPaneGrid grid;
    ASSERT_EQ(grid.Set(1, 1, keepColumns, keepRows, keepSpans), 1);
    // Set is given no number of spans and has to find the end of the tiling from the cells
    // covered. The padding keeps such reads inside the vector, and a 9 by 9 span would not fit
    // these grids if it were taken for part of the layout.
    std::vector<PaneSpan> spans = c.spans;
    spans.resize(spans.size() + 4, Span(0, 0, 9, 9));  // what follows the tiling is never read
    EXPECT_EQ(grid.Set((int)c.columns.size(), (int)c.rows.size(), c.columns.data(), c.rows.data(),
                       spans.data()), c.result);
    EXPECT_EQ(grid.GetSpanCount(), c.spanCount);
    if (!c.result) {
        EXPECT_EQ(grid.m_Columns[0].size, 7);  // the old grid stays
    }
}
// A fill is accepted at the end of a line of records, but not in the middle and not twice. The
// spans must cover the cells exactly: areas of 2 and 4 make 6 against the 4 cells of a 2 by 2
// grid, so that layout is refused, while four single cells fit. Zero columns is a valid request
// that empties the grid, so it returns 1 with no spans left.
INSTANTIATE_TEST_SUITE_P(Cases, SetPaneLayoutTest, ::testing::Values(
    RefuseCase {"BothColumnsFill", {Fill(), Fill()}, {Fill()}, {Span(0, 0), Span(1, 0)}, 0, 1},
    RefuseCase {"LastColumnFill", {Fixed(10), Fill()}, {Fill()}, {Span(0, 0), Span(1, 0)}, 1, 2},
    RefuseCase {"MiddleRowFill", {Fill()}, {Fixed(1), Fill(), Fixed(1)},
                {Span(0, 0), Span(0, 1), Span(0, 2)}, 0, 1},
    RefuseCase {"SpansPastTheCells", {Fixed(1), Fixed(1)}, {Fixed(1), Fixed(1)},
                {Span(0, 0, 2, 1), Span(0, 1, 2, 2)}, 0, 1},
    RefuseCase {"FourSingleCells", {Fixed(1), Fixed(1)}, {Fixed(1), Fixed(1)},
                {Span(0, 0), Span(1, 0), Span(0, 1), Span(1, 1)}, 1, 4},
    RefuseCase {"SpanOutsideTheGrid", {Fixed(1), Fixed(1)}, {Fixed(1)}, {Span(0, 0), Span(2, 0)}, 0, 1},
    RefuseCase {"SpanWiderThanTheGrid", {Fixed(1), Fixed(1)}, {Fixed(1)}, {Span(0, 0, 3, 1)}, 0, 1},
    RefuseCase {"ZeroColumnsClear", {}, {Fixed(1)}, {}, 1, 0}),
    [](const ::testing::TestParamInfo<RefuseCase>& info) { return std::string(info.param.name); });

TEST(PaneGridTest, NegativeCountsAreRefused) {
    CPaneGrid grid;
    // The null arrays show that the count is checked before any record is read.
    EXPECT_EQ(grid.Set(-1, 1, nullptr, nullptr, nullptr), 0);
}

// Three chart rows with the side column: separators and their rectangles.
class ChartGridTest : public ::testing::Test {
protected:
    // InitChartRows works on vectors that already have their final lengths: two columns, three
    // rows, and one span more than there are rows, for the side column. The side width is set
    // afterwards, and Recalc gives the other 600 of the 800 to the chart column.
    void SetUp() override {
        grid.m_Columns.assign(2, PaneRecord {});
        grid.m_Rows.assign(3, PaneRecord {});
        grid.m_Spans.assign(4, PaneSpan {});
        ASSERT_EQ(grid.InitChartRows(nullptr, 0), 1);
        grid.m_Columns[1].size = 200;
        grid.Recalc(CRect(0, 0, 800, 465));
    }
    CPaneGrid grid;
};

TEST_F(ChartGridTest, RowsShareTheHeightAndTheSideColumnSpansThem) {
    EXPECT_EQ(grid.m_Rows[1].flags, PANE_PERCENT | 21u);
    EXPECT_EQ(grid.m_Rows[1].size, 97);  // 465 * 21 / 100
    // The division drops the remainder, 97.65 becoming 97, and the top row as the fill takes up
    // what is lost: 271 instead of the 270 that 58% would give.
    EXPECT_EQ(grid.m_Rows[0].size, 465 - 2 * 97);
    EXPECT_EQ(grid.m_Columns[0].size, 600);
    CRect side;
    // Cell (1, 2) lies in the last row, yet the rectangle starts at the top, because the side pane
    // covers all three rows.
    grid.GetPaneRect(1, 2, &side);
    EXPECT_EQ(side, CRect(600, 0, 800, 465));
    for (const PaneSpan& s : grid.m_Spans) EXPECT_TRUE(s.state & PANE_STATE_CHART);
}

// A separator reaches two pixels to either side of its boundary: x = 600 gives 598 to 602, and y =
// 271 gives 269 to 273. Its right and bottom edges are exclusive, so y = 272 hits and 273 misses.
// The hit test returns a column's index as it is and adds 1000 for rows, with 0 for no hit. Index
// 3 equals the row count, so it has no separator.
TEST_F(ChartGridTest, SeparatorsRunAlongThePanesThatStartThere) {
    EXPECT_EQ(grid.GetColumnSeparatorRect(1), CRect(598, 0, 602, 465));
    EXPECT_EQ(grid.GetRowSeparatorRect(1), CRect(0, 269, 600, 273));
    EXPECT_EQ(grid.GetRowSeparatorRect(3), CRect());
    RECT found;
    EXPECT_EQ(grid.HitTestSeparator(600, 100, &found), 1);
    EXPECT_EQ(CRect(found), CRect(598, 0, 602, 465));
    EXPECT_EQ(grid.HitTestSeparator(300, 272, &found), 1001);
    EXPECT_EQ(grid.HitTestSeparator(300, 273, &found), 0);
    EXPECT_EQ(grid.HitTestSeparator(700, 271, &found), 0);  // the side pane goes across
}

TEST_F(ChartGridTest, OnlyMovableSeparatorsAreListedColumnsFirst) {
    EXPECT_TRUE(grid.GetMovableSeparatorRects().empty());
    grid.m_Rows[2].flags |= PANE_MOVABLE;
    grid.m_Columns[1].flags |= PANE_MOVABLE;
    grid.m_Rows[0].flags |= PANE_MOVABLE;  // nothing lies above the first row
    const std::vector<CRect> rects = grid.GetMovableSeparatorRects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], grid.GetColumnSeparatorRect(1));
    EXPECT_EQ(rects[1], grid.GetRowSeparatorRect(2));
}

// The record holds one float per row from row 1 on, the first at byte 5 and the next four bytes
// later. The top row has none, as it fills what remains. Of a height of 400, 0.25 gives 100 and
// 0.125 gives 50.
TEST_F(ChartGridTest, SavedFractionsAndRowChanges) {
    unsigned char record[64] = {};
    const float f1 = 0.25f, f2 = 0.125f;
    std::memcpy(record + 5, &f1, 4);
    std::memcpy(record + 9, &f2, 4);
    ASSERT_EQ(grid.InitChartRows(record, sizeof record), 1);
    grid.Recalc(CRect(0, 0, 800, 400));
    EXPECT_EQ(grid.m_Rows[1].size, 100);
    EXPECT_EQ(grid.m_Rows[2].size, 50);

    EXPECT_EQ(grid.AddRows(10), 0);  // 13 rows
    EXPECT_EQ(grid.AddRows(-3), 0);  // 0 rows
    ASSERT_EQ(grid.AddRows(-1), 1);
    EXPECT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(grid.GetSpanCount(), 3);
    // Two rows become five, and InitChartRows has to lay them out afresh. Span 0 is the top chart,
    // span 1 the side column, which now spans five rows, and the later spans are the remaining
    // rows, so span 5 belongs to row 4.
    ASSERT_EQ(grid.AddRows(3), 1);
    ASSERT_EQ(grid.InitChartRows(nullptr, 0), 1);
    EXPECT_EQ(grid.m_Rows[4].flags, PANE_PERCENT | 15u);
    EXPECT_EQ(grid.m_Spans[5].row, 4);
    EXPECT_EQ(grid.m_Spans[1].rowSpan, 5);
}

TEST(PaneGridTest, ChartRowSharesByRowCount) {
    // Indexed by the number of rows, so the first two entries are unused. The value is the
    // percentage of a lower row; with three rows, two shares of 21 leave 58 for the top one.
    const int expected[] = {0, 0, 27, 21, 17, 15, 13, 11, 10};
    for (int rows = 2; rows <= 8; ++rows) {
        CPaneGrid grid;
        grid.m_Columns.assign(2, PaneRecord {});
        grid.m_Rows.assign(rows, PaneRecord {});
        grid.m_Spans.assign(rows + 1, PaneSpan {});
        ASSERT_EQ(grid.InitChartRows(nullptr, 0), 1);
        EXPECT_EQ(grid.m_Rows[1].flags & PANE_PERCENT_MASK, (DWORD)expected[rows]) << rows;
    }
    CPaneGrid one;
    one.m_Spans.assign(1, PaneSpan {});
    EXPECT_EQ(one.InitChartRows(nullptr, 0), 0);
}

TEST(PaneGridTest, ChartRowsRefuseAGridWithoutColumnsOrRows) {
    CPaneGrid grid;
    ASSERT_EQ(grid.AddRows(2), 1);  // rows and spans, no column
    EXPECT_EQ(grid.InitChartRows(nullptr, 0), 0);
    // The refused call must not have added the columns it lacked.
    EXPECT_EQ(grid.GetColumnCount(), 0);
    CPaneGrid noRows;
    noRows.m_Columns.assign(2, PaneRecord {});
    noRows.m_Spans.assign(2, PaneSpan {});
    EXPECT_EQ(noRows.InitChartRows(nullptr, 0), 0);
}

// A saved record that ends early: the rows beyond it keep their share.
TEST(PaneGridTest, SavedFractionsAreReadOnlyInsideTheRecord) {
    CPaneGrid grid;
    grid.m_Columns.assign(2, PaneRecord {});
    grid.m_Rows.assign(3, PaneRecord {});
    grid.m_Spans.assign(4, PaneSpan {});
    // Nine bytes are the 5 before the fractions and 4 for row 1. Row 2 would need bytes 9 to 12,
    // so its fraction stays 0 and the row falls back on its percentage.
    std::vector<BYTE> record(9);  // row 1's fraction only, on the heap so that a read beyond shows
    const float f1 = 0.25f;
    std::memcpy(record.data() + 5, &f1, 4);
    ASSERT_EQ(grid.InitChartRows(record.data(), (int)record.size()), 1);
    EXPECT_EQ(grid.m_Rows[1].fraction, 0.25f);
    EXPECT_EQ(grid.m_Rows[2].fraction, 0.0f);
}

// The index is coded as the hit test returns it, with 1000 added for rows. A positive delta
// enlarges the record before the separator and shrinks the one after it. The two sizes are
// compared only when a move is expected.
struct MoveCase {
    int index;
    int delta;
    bool moves;
    int first;
    int second;
};

class SeparatorMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SeparatorMoveTest, NeighboursTradeSizeDownToTheirMinimums) {
    const MoveCase& c = GetParam();
    const PaneRecord columns[] = {Fixed(200, 50), Fill(100)};
    const PaneRecord rows[] = {Fixed(100, 40), Fixed(150, 60), Fill()};
    const PaneSpan spans[] = {Span(0, 0), Span(1, 0), Span(0, 1, 2, 1), Span(0, 2, 2, 1)};
    CPaneGrid grid;
    ASSERT_EQ(grid.Set(2, 3, columns, rows, spans), 1);
    // The fill column becomes 500 - 200 = 300, and the expected sizes start from that.
    grid.Recalc(CRect(0, 0, 500, 400));
    PaneRecord* a = nullptr;
    PaneRecord* b = nullptr;
    int sizeA = 0, sizeB = 0;
    EXPECT_EQ(grid.PlanSeparatorMove(c.index, c.delta, &a, &b, &sizeA, &sizeB), c.moves);
    if (c.moves) {
        EXPECT_EQ(sizeA, c.first);
        EXPECT_EQ(sizeB, c.second);
    }
}
// The sum of the two neighbours stays the same, 500 for the columns and 250 for the first two
// rows. A delta of 250 asks for 450 and 50, but the fill needs 100, so the move ends at 400 and
// 100. Indexes 2 and 1003 equal the counts and name no separator.
INSTANTIATE_TEST_SUITE_P(Moves, SeparatorMoveTest, ::testing::Values(
    MoveCase {1, 40, true, 240, 260},
    MoveCase {1, -500, true, 50, 450},     // the left column stops at its minimum
    MoveCase {1, 250, true, 400, 100},     // the fill stops at its minimum
    MoveCase {1001, 30, true, 130, 120},
    MoveCase {1001, 200, true, 190, 60},   // the lower row gives up only down to 60
    MoveCase {1001, -80, true, 40, 210},
    MoveCase {1000, 10, false, 0, 0},      // no separator above the first row
    MoveCase {1003, 10, false, 0, 0},
    MoveCase {2, 10, false, 0, 0}));

// The two columns have 60 between them but need 50 each, so no division satisfies both and the
// plan is refused whatever the delta.
TEST(PaneGridTest, NoMoveWhenBothMinimumsCannotHold) {
    const PaneRecord columns[] = {Fixed(30, 50), Fixed(30, 50)};
    const PaneRecord rows[] = {Fixed(10)};
    const PaneSpan spans[] = {Span(0, 0), Span(1, 0)};
    CPaneGrid grid;
    ASSERT_EQ(grid.Set(2, 1, columns, rows, spans), 1);
    PaneRecord* a = nullptr;
    PaneRecord* b = nullptr;
    int sizeA = 0, sizeB = 0;
    EXPECT_FALSE(grid.PlanSeparatorMove(1, 5, &a, &b, &sizeA, &sizeB));
}

// Both panes start in column 0 and run across the boundary at 100, so no pane gives the separator
// its extent. It then runs from -1 to the full height of 100.
TEST(PaneGridTest, SeparatorWhereNoPaneStartsReachesOverTheGrid) {
    const PaneRecord columns[] = {Fixed(100), Fixed(100)};
    const PaneRecord rows[] = {Fixed(50), Fixed(50)};
    const PaneSpan spans[] = {Span(0, 0, 2, 1), Span(0, 1, 2, 1)};
    CPaneGrid grid;
    ASSERT_EQ(grid.Set(2, 2, columns, rows, spans), 1);
    EXPECT_EQ(grid.GetColumnSeparatorRect(1), CRect(98, -1, 102, 100));
}

// The same rule for rows: both panes start in row 0, so the separator at 50 runs from -1 to the
// full width of 200.
TEST(PaneGridTest, RowSeparatorWhereNoPaneStartsReachesAcrossTheGrid) {
    const PaneRecord columns[] = {Fixed(100), Fixed(100)};
    const PaneRecord rows[] = {Fixed(50), Fixed(50)};
    const PaneSpan spans[] = {Span(0, 0, 1, 2), Span(1, 0, 1, 2)};
    CPaneGrid grid;
    ASSERT_EQ(grid.Set(2, 2, columns, rows, spans), 1);
    EXPECT_EQ(grid.GetRowSeparatorRect(1), CRect(-1, 48, 200, 52));
}

}  // namespace

// The chart base: points, grid columns and rows over the inner rectangle, hits, scales and
// series maxima, and the grid and series drawing.
#include <gtest/gtest.h>

#include <cfloat>

#include "framework/DrawChartBase.h"
#include "market/SysControl.h"
#include "tests/platform/GdiTestSupport.h"

namespace {

// Positions are in chart coordinates, with the left margin of 10 included; probe and x run in
// parallel.
struct PointsCase {
    int points;
    int width;                 // of the inner rect
    std::vector<int> probe;    // point indexes
    std::vector<int> x;        // their x positions
    std::vector<int> lines;    // column lines
};
class ChartPointsTest : public ::testing::TestWithParam<PointsCase> {};

TEST_P(ChartPointsTest, PointsAndColumnLinesSpreadOverTheInnerWidth) {
    const PointsCase& c = GetParam();
    // The outer width adds margins of 10 on the left and 5 on the right, so the inner rectangle
    // starts at x = 10 and is c.width wide.
    CDrawChartBase chart(CRect(0, 0, 10 + c.width + 5, 300), CRect(10, 0, 5, 0), TRUE);
    chart.SetPointCount(c.points);
    for (size_t i = 0; i < c.probe.size(); ++i) EXPECT_EQ(chart.GetPointX(c.probe[i]), c.x[i]) << c.probe[i];
    // A chart of n columns has n + 1 lines, the closing right edge being the extra one. Asking one
    // past the last line or point gives -1.
    EXPECT_EQ(chart.m_nColumnLineCount + 1, (int)c.lines.size());
    for (size_t j = 0; j < c.lines.size(); ++j) EXPECT_EQ(chart.GetGridX((int)j), c.lines[j]) << j;
    EXPECT_EQ(chart.GetGridX((int)c.lines.size()), -1);
    EXPECT_EQ(chart.GetPointX(c.points), -1);
    EXPECT_EQ(chart.GetPointX(-1), -1);
}
// In the first case 241 points over 482 pixels lie 2 apart, starting at 11, so point 30 is at 11 +
// 60 = 71 and carries a column line. 241 / 30 gives 8 columns. With 100 points there are 3: point
// 90 gets no line, and the last column runs from point 60 to the right edge.
INSTANTIATE_TEST_SUITE_P(Counts, ChartPointsTest, ::testing::Values(
    PointsCase{241, 482, {0, 1, 30, 240}, {11, 13, 71, 491},
               {10, 71, 131, 191, 251, 311, 371, 431, 492}},
    PointsCase{100, 200, {0, 30, 60, 99}, {11, 71, 131, 209}, {10, 71, 131, 210}},
    PointsCase{20, 97, {0, 19}, {11, 106}, {10, 107}},           // fewer than 30 points: the two edges
    PointsCase{1, 100, {0}, {11}, {10, 110}}));

// With fixed at 0 the count comes from height / rowHeight, otherwise from fixed. The mode 2 cases
// bring an odd count down to an even one: 242 / 22 = 11 gives 10 rows, and a fixed 5 gives 4.
struct RowsCase {
    int height;
    int rowHeight;
    int mode;
    int fixed;
    int rows;
    std::vector<int> lines;  // from the bottom up; empty: not checked
};
class ChartRowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(ChartRowsTest, RowsByHeightOrByCount) {
    const RowsCase& c = GetParam();
    CDrawChartBase chart(CRect(0, 0, 200, c.height), CRect(0, 0, 0, 0), TRUE);
    chart.m_nRowHeight = c.rowHeight;
    chart.m_nGridMode = c.mode;
    chart.m_nFixedRows = c.fixed;
    // The fields were set after the constructor had laid out the chart, so the rows have to be
    // worked out again.
    chart.RecalcLayout();
    EXPECT_EQ(chart.m_nRows, c.rows);
    if (!c.lines.empty()) {
        EXPECT_EQ(chart.m_RowLines, c.lines);
    }
}
INSTANTIATE_TEST_SUITE_P(Heights, ChartRowsTest, ::testing::Values(
    RowsCase{220, 22, 1, 0, 10, {220, 198, 176, 154, 132, 110, 88, 66, 44, 22, 0}},
    RowsCase{242, 22, 2, 0, 10, {}},
    RowsCase{231, 22, 1, 0, 10, {231, 208, 185, 162, 139, 115, 92, 69, 46, 23, 0}},  // f32 steps
    RowsCase{200, 22, 1, 4, 4, {200, 150, 100, 50, 0}},
    RowsCase{200, 22, 2, 5, 4, {200, 150, 100, 50, 0}}));

TEST(ChartBaseTest, FewRowsKeepTheOldLines) {
    CDrawChartBase chart(CRect(0, 0, 200, 44), CRect(0, 0, 0, 0), FALSE);
    ASSERT_EQ(chart.m_nRows, 2);
    // A copy, so that the comparison below is with the lines as they were before the move.
    const std::vector<int> lines = chart.m_RowLines;
    chart.MoveTo(CRect(0, 0, 200, 10), nullptr);
    // No row fits in a height of 10. m_RowLines keeps its old entries, so its size must not be
    // taken for the row count.
    EXPECT_EQ(chart.m_nRows, 0);
    EXPECT_EQ(chart.m_RowLines, lines);
}

TEST(ChartBaseTest, RowScaleStepsAtLeastOne) {
    CDrawChartBase chart(CRect(0, 0, 200, 220), CRect(0, 0, 0, 0), FALSE);
    double step = 0;
    // A range of 5 over 10 rows would step by 0.5; the step is raised to 1 and the range grows to
    // 10 to match. 50 divides evenly into steps of 5 and comes back unchanged.
    EXPECT_EQ(chart.GetRowScale(5, &step), 10);
    EXPECT_EQ(step, 1.0);
    EXPECT_EQ(chart.GetRowScale(50, &step), 50);
    EXPECT_EQ(step, 5.0);
    chart.m_nRows = 0;
    // A mark to show that with no rows the step is left untouched and the range is returned as
    // given.
    step = 7;
    EXPECT_EQ(chart.GetRowScale(5, &step), 5);
    EXPECT_EQ(step, 7.0);
}

TEST(ChartBaseTest, HitsTheColumnOfAPoint) {
    CDrawChartBase chart(CRect(0, 0, 102, 50), CRect(0, 0, 0, 0), FALSE);
    chart.SetPointCount(51);  // x = 1, 3, 5, ...
    // With 1 as the last argument the result is a point number counted from 1, and 0 means a miss.
    // Columns are 2 pixels wide, so x = 3 falls in the second and x = 4 in the third. With 0 as
    // the last argument the same spot gives 0. The point at y = 60 lies below the chart.
    EXPECT_EQ(chart.HitTest(3, 10, nullptr, 0), 0);
    EXPECT_EQ(chart.HitTest(0, 10, nullptr, 1), 1);
    EXPECT_EQ(chart.HitTest(3, 10, nullptr, 1), 2);
    EXPECT_EQ(chart.HitTest(4, 10, nullptr, 1), 3);
    EXPECT_EQ(chart.HitTest(101, 10, nullptr, 1), 51);
    EXPECT_EQ(chart.HitTest(50, 60, nullptr, 1), 0);
    CRect r;
    // Column indexes count from 0 here, may come in either order and are both included: columns 2
    // to 10 cover 2 * 2 = 4 up to 11 * 2 = 22.
    chart.GetColumnRect(10, 2, r);
    EXPECT_EQ(r, CRect(4, 0, 22, 50));
    chart.GetColumnRect(0, 50, r);
    EXPECT_EQ(r, CRect(0, 0, 102, 50));
}

TEST(ChartBaseTest, SeriesMaximaSkipTheNoValueMarker) {
    const float floats[] = { 2.5f, CHART_NO_VALUE, -1.0f, 7.0f, CHART_NO_VALUE };
    float low = 0;
    // The range runs from the first index up to, but not including, the second. The fourth
    // argument is the maximum to start from, and it comes back when no value beats it. In a range
    // holding nothing but markers, low keeps the value it came in with.
    EXPECT_EQ(MaxOfFloatSeries(floats, 0, 5, -FLT_MAX, &low), 7.0f);
    EXPECT_EQ(low, -1.0f);
    low = -5;
    EXPECT_EQ(MaxOfFloatSeries(floats, 1, 2, 0.0f, &low), 0.0f);  // nothing but the marker
    EXPECT_EQ(low, -5.0f);
    const int ints[] = { 30, -20, 50, 10 };
    low = 100;
    EXPECT_EQ(MaxOfIntSeries(ints, 0, 4, 0.0f, &low), 50.0f);
    EXPECT_EQ(low, -20.0f);
    // The distances from 20 are 10, 40, 30 and 10, so the result is 40. The last argument is a
    // floor: in the next call the one distance of 10 gives way to 15.
    EXPECT_EQ(CDrawChartBase::MaxDeviation(ints, 0, 4, 20, 5), 40);
    EXPECT_EQ(CDrawChartBase::MaxDeviation(ints, 3, 4, 20, 15), 15);
}

// ---- drawing ----

constexpr COLORREF kGrid = RGB(128, 0, 0);       // 37
constexpr COLORREF kGridV = RGB(0, 0, 128);      // 38
constexpr COLORREF kRiseBar = RGB(255, 60, 60);  // 55
constexpr COLORREF kFallBar = RGB(0, 230, 0);    // 56

// Gives the chart the colours and the font it looks up by number, and a way to count exact pixel
// colours on a canvas.
class ChartDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        // g_SysControl is shared by the whole program, so TearDown clears it again and no entry
        // leaks into the next test.
        g_SysControl.AddColor(37, kGrid);
        g_SysControl.AddColor(38, kGridV);
        g_SysControl.AddColor(55, kRiseBar);
        g_SysControl.AddColor(56, kFallBar);
        g_SysControl.SetFont(20, CSysControl::CreateFont("宋体", 13, 0, 0));
    }
    void TearDown() override { g_SysControl.Clear(); }

    static int Count(MemoryCanvas& canvas, COLORREF colour) {
        int n = 0;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x) n += canvas.At(x, y) == colour;
        return n;
    }
};

TEST_F(ChartDrawTest, GridHasRowLinesColumnLinesAndLabels) {
    // The left margin of 60 is where the labels go, so the grid itself starts at x = 60.
    CDrawChartBase chart(CRect(0, 0, 300, 220), CRect(60, 0, 0, 0), FALSE);  // 10 rows, 8 columns
    MemoryCanvas canvas(300, 220);
    chart.DrawGrid(&canvas.dc, nullptr, 1000, 100, 100, 0, kBlue, FALSE);
    // Rows are 22 high, so the fifth line from either edge is at y = 110.
    EXPECT_EQ(canvas.At(145, 110), kGrid);           // a row line
    EXPECT_EQ(canvas.At(chart.GetGridX(2), 5), kGridV);  // an even column line is solid
    EXPECT_EQ(canvas.At(chart.GetGridX(1), 5), kWhite);  // an odd one is dotted
    // Two neighbouring pixels are probed, since a white one alone could also mean that the line is
    // missing. Both lie between row lines, which would hide the gap.
    EXPECT_EQ(canvas.At(chart.GetGridX(1), 4), kGridV);
    int blue = 0;
    // The exact shape of text depends on the font, so it is enough that some label pixels appear
    // left of the grid.
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 58; ++x) blue += canvas.At(x, y) == kBlue;
    EXPECT_GT(blue, 0);
}

TEST_F(ChartDrawTest, ZeroRangesDrawNothing) {
    CDrawChartBase chart(CRect(0, 0, 100, 100), CRect(0, 0, 0, 0), FALSE);
    chart.SetPointCount(10);
    const int values[10] = { 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 };
    MemoryCanvas canvas(100, 100);
    // The upper and lower bounds are equal, which leaves a range of zero to divide by. The calls
    // below do the same for the other series, the second with a range of 0.
    chart.DrawUpDownBars(&canvas.dc, nullptr, 1, values, values, 5, 5, 10);
    chart.DrawTwoColorBars(&canvas.dc, nullptr, 1, kRed, kBlue, values, 0, 50, 10);
    chart.DrawLineSeries(&canvas.dc, nullptr, 1, kRed, values, 3, 3, 10);
    chart.DrawGrid(&canvas.dc, nullptr, 0, 1, 0, 0, kBlue, FALSE);  // no labels for divisor 0
    // Grid lines may still be drawn; their colours are left out of the count.
    EXPECT_EQ(Count(canvas, kRed) + Count(canvas, kBlue) + Count(canvas, kRiseBar) + Count(canvas, kFallBar), 0);
}

TEST_F(ChartDrawTest, VolumeBarsTakeTheColourOfThePriceMove) {
    CDrawChartBase chart(CRect(0, 0, 42, 100), CRect(0, 0, 0, 0), FALSE);
    chart.SetPointCount(5);  // x = 1, 11, 21, 31, 41 (the last kept inside)
    const int volumes[5] = { 50, 100, 100, 0, 20 };
    // Compared with the price before it, the second rises, the third is unchanged and the last two
    // fall. The fourth has no volume, so the fall colour is looked for on the fifth.
    const int prices[5] = { 10, 11, 11, 9, 8 };
    MemoryCanvas canvas(42, 100);
    chart.DrawUpDownBars(&canvas.dc, nullptr, 1, volumes, prices, 100, 0, 5);
    EXPECT_EQ(canvas.At(1, 98), kRiseBar);   // the first bar: the rise pen to begin with
    // A volume of 50 in a range of 0 to 100 fills the lower half of a plot 100 high: y = 40 is
    // above the bar, y = 52 inside it.
    EXPECT_EQ(canvas.At(1, 40), kWhite);     // half the height
    EXPECT_EQ(canvas.At(1, 52), kRiseBar);
    EXPECT_EQ(canvas.At(11, 5), kRiseBar);   // full scale, kept off the top
    EXPECT_EQ(canvas.At(21, 50), kRiseBar);  // an unchanged price keeps the colour
    EXPECT_EQ(canvas.At(31, 98), kWhite);    // no volume, no bar
    EXPECT_EQ(canvas.At(chart.GetPointX(4), 95), kFallBar);
}

// Values a station sent far beyond the range the caller gave stop at the plot's edge.
TEST_F(ChartDrawTest, ValuesFarBeyondTheRangeStopAtThePlotsEdge) {
    CDrawChartBase chart(CRect(0, 0, 42, 100), CRect(0, 0, 0, 0), FALSE);
    chart.SetPointCount(5);  // x = 1, 11, 21, 31, 41
    // Differences between these values, or their products with the plot height, do not fit in 32
    // bits, and INT32_MIN has no positive counterpart in an int. Scaling has to cope with that
    // before a pixel position is formed.
    const int values[5] = { INT32_MAX, INT32_MIN, 2000000000, -2000000000, 1 };
    MemoryCanvas bars(42, 100), signs(42, 100), lines(42, 100);
    chart.DrawUpDownBars(&bars.dc, nullptr, 1, values, values, 2, 1, 5);
    EXPECT_EQ(bars.At(1, 2), kRiseBar) << "full height, kept off the top";
    EXPECT_EQ(bars.At(1, 0), kWhite);
    chart.DrawTwoColorBars(&signs.dc, nullptr, 1, kRed, kBlue, values, 1, 50, 5);
    // Positive values go up in the first colour and negative ones down in the second, here both to
    // the plot's edge.
    EXPECT_EQ(signs.At(1, 2), kRed);
    EXPECT_EQ(signs.At(11, 97), kBlue);
    chart.DrawLineSeries(&lines.dc, nullptr, 1, kRed, values, 2, 1, 5);
    // This pins down just that a line appears, not its path between the limited points.
    EXPECT_GT(Count(lines, kRed), 0);
}

TEST_F(ChartDrawTest, LinesCrossTheEdgesOfAPartialRepaint) {
    CDrawChartBase chart(CRect(0, 0, 101, 100), CRect(0, 0, 0, 0), FALSE);
    chart.SetPointCount(11);  // x = 1, 11, ..., 99
    const int values[11] = { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 };
    MemoryCanvas whole(101, 100), part(101, 100);
    chart.DrawLineSeries(&whole.dc, nullptr, 1, kBlue, values, 100, 0, 11);
    // Both clip edges fall between two points, so the line enters from a point left of 35 and
    // leaves towards one right of 65. Drawing just the points inside the clip would leave gaps at
    // both sides.
    const CRect clip(35, 0, 65, 100);
    // The rectangle is used twice: the dc cuts off pixels outside it, and DrawLineSeries is told
    // which part is being repainted.
    part.dc.IntersectClipRect(clip);
    chart.DrawLineSeries(&part.dc, clip, 1, kBlue, values, 100, 0, 11);
    // The partial repaint has to match the full drawing pixel for pixel inside the clip. ASSERT
    // stops at the first difference instead of reporting thousands.
    for (int y = 0; y < 100; ++y)
        for (int x = clip.left; x < clip.right; ++x) ASSERT_EQ(part.At(x, y), whole.At(x, y)) << x << "," << y;
}

TEST_F(ChartDrawTest, PercentAxisDoublesItsMiddleLine) {
    CDrawChartBase chart(CRect(0, 0, 200, 88), CRect(50, 0, 50, 0), FALSE);  // 4 rows of 22
    ASSERT_EQ(chart.m_nRows, 4);
    MemoryCanvas canvas(200, 88);
    chart.DrawAxisLabelsPercent(&canvas.dc, nullptr, 1000, 10, 1, 0, kRed, kBlack, kGreen, FALSE, TRUE);
    // Four rows have five lines, so index 2 is the middle one, at y = 44. It shows on both sides
    // of that position, while the pixel below the ordinary line at index 1 stays white.
    const int middle = chart.m_RowLines[2];
    EXPECT_EQ(canvas.At(95, middle - 1), kGrid);
    EXPECT_EQ(canvas.At(95, middle + 1), kGrid);
    EXPECT_EQ(canvas.At(95, chart.m_RowLines[1] + 1), kWhite);
    int above = 0, below = 0;
    for (int y = 0; y < 88; ++y)
        for (int x = 0; x < 48; ++x) {
            // The two labels are told apart by colour alone, over the full height of the left
            // margin; their positions are not checked.
            above += canvas.At(x, y) == kRed;
            below += canvas.At(x, y) == kGreen;
        }
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
}

}  // namespace

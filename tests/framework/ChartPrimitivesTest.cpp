#include <gtest/gtest.h>

#include "framework/ChartPrimitives.h"
#include "tests/platform/GdiTestSupport.h"

namespace {

std::vector<int> InkedX(MemoryCanvas& c, int y) {
    std::vector<int> xs;
    for (int x = 0; x < c.Width(); ++x)
        if (c.At(x, y) != kWhite) xs.push_back(x);
    return xs;
}

std::vector<int> InkedY(MemoryCanvas& c, int x) {
    std::vector<int> ys;
    for (int y = 0; y < c.Height(); ++y)
        if (c.At(x, y) != kWhite) ys.push_back(y);
    return ys;
}

TEST(ChartPrimitivesTest, DottedHorizontalLineStartsAtAnEvenX) {
    MemoryCanvas c(40, 10);
    PlotDottedHLine(&c.dc, kRed, 5, 3, 16, 3);
    EXPECT_EQ(InkedX(c, 3), (std::vector<int> {4, 7, 10, 13, 16}));
    EXPECT_EQ(c.At(4, 3), kRed);
    PlotDottedHLine(&c.dc, kRed, 0, 6, 10, 0);  // no step, nothing drawn
    EXPECT_TRUE(InkedX(c, 6).empty());
}

TEST(ChartPrimitivesTest, DottedVerticalLineEverySecondPixel) {
    MemoryCanvas c(10, 20);
    PlotDottedVLine(&c.dc, kBlue, 2, 3, 9);
    EXPECT_EQ(InkedY(c, 2), (std::vector<int> {2, 4, 6, 8}));
}

// The dotted lines are drawn as one line of a dotted pen: the pixels are those SetPixel puts
// every step from the even start, whatever the DC's background mode, raster operation and clip,
// and the DC's pen, modes and position are as they were.
struct DottedCase {
    bool horizontal;
    int from, to, step;
    CRect clip;  // empty: none
};
class DottedLineTest : public ::testing::TestWithParam<DottedCase> {};

TEST_P(DottedLineTest, PaintsWhatSetPixelPaints) {
    const DottedCase& c = GetParam();
    MemoryCanvas dotted(48, 48, kGreen), pixels(48, 48, kGreen);
    CPen pen(PS_DASH, 1, kBlue);
    for (MemoryCanvas* m : { &dotted, &pixels }) {
        m->dc.SelectObject(&pen);
        m->dc.SetBkMode(OPAQUE);
        m->dc.SetBkColor(kBlack);
        m->dc.SetROP2(R2_XORPEN);
        m->dc.MoveTo(7, 9);
        if (!c.clip.IsRectEmpty()) m->dc.IntersectClipRect(c.clip);
    }
    if (c.horizontal) PlotDottedHLine(&dotted.dc, kRed, c.from, 20, c.to, c.step);
    else PlotDottedVLine(&dotted.dc, kRed, 20, c.from, c.to);
    const int start = c.from - (c.from & 1), step = c.horizontal ? c.step : 2;
    for (int v = start; step > 0 && v <= c.to; v += step)
        c.horizontal ? pixels.dc.SetPixel(v, 20, kRed) : pixels.dc.SetPixel(20, v, kRed);
    EXPECT_EQ(dotted.Snapshot(), pixels.Snapshot());
    EXPECT_EQ(dotted.dc.GetCurrentPen(), &pen);
    EXPECT_EQ(dotted.dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dotted.dc.GetROP2(), R2_XORPEN);
    EXPECT_EQ(dotted.dc.GetCurrentPosition(), CPoint(7, 9));
}

INSTANTIATE_TEST_SUITE_P(Lines, DottedLineTest, ::testing::Values(
    DottedCase{true, 5, 40, 3, CRect()},      // an odd start moves left to the even one
    DottedCase{true, 2, 41, 2, CRect()},
    DottedCase{true, -7, 30, 2, CRect()},      // from outside the canvas
    DottedCase{true, 0, 44, 1, CRect()},       // every pixel
    DottedCase{true, 3, 45, 3, CRect(10, 0, 25, 48)},
    DottedCase{true, 12, 11, 2, CRect()},      // an empty span
    DottedCase{false, 3, 40, 2, CRect()},
    DottedCase{false, 1, 47, 2, CRect(0, 15, 48, 33)}));

TEST(ChartPrimitivesTest, OutlineStaysInsideTheRectangle) {
    MemoryCanvas c(20, 20);
    CPen pen(PS_SOLID, 1, kBlack);
    CPen* old = c.dc.SelectObject(&pen);
    DrawRectOutline(&c.dc, 3, 4, 13, 10);
    c.dc.SelectObject(old);
    EXPECT_EQ(c.Ink(), CRect(3, 4, 13, 10));
    EXPECT_EQ(c.At(12, 9), kBlack);
    EXPECT_EQ(c.At(3, 9), kBlack);
    EXPECT_EQ(c.At(5, 6), kWhite);
}

}  // namespace

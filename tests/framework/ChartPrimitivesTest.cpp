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

/*
 * Draws lines, shapes, fills, block copies and styled pens on small in-memory canvases and checks
 * the pixels that come out. A MemoryCanvas carries the DC under test; At reads one pixel, Snapshot
 * all of them, and Ink gives the smallest rectangle holding everything that differs from a
 * background colour, white unless another is passed. Some tests name the expected pixels outright;
 * others draw the same thing on two canvases, or twice on one, and compare snapshots. A test that
 * limits the clip takes the limit off before it reads pixels back. The last test uses window DCs
 * without a surface instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/GdiTestSupport.h"

// --- lines ---------------------------------------------------------------------------------------

struct LineCase {
    POINT from;
    POINT to;
};
class LineToTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineToTest, PaintsTheStartButNotTheEnd) {
    MemoryCanvas canvas(24, 24);
    const auto& c = GetParam();
    canvas.dc.MoveTo(c.from);
    canvas.dc.LineTo(c.to);
    EXPECT_EQ(canvas.At(c.from.x, c.from.y), kBlack);
    EXPECT_EQ(canvas.At(c.to.x, c.to.y), kWhite);
    int painted = 0;
    for (COLORREF px : canvas.Snapshot()) painted += px == kBlack;
    // A line has one pixel for each step along its longer axis, the end left out: from (20, 2) to
    // (4, 9) the sides are 16 and 7, so 16 pixels.
    EXPECT_EQ(painted, std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y)));
    // The position still moves to the unpainted end, so a LineTo that follows starts there and
    // paints it.
    EXPECT_EQ(canvas.dc.GetCurrentPosition(), CPoint(c.to));
}

INSTANTIATE_TEST_SUITE_P(Directions, LineToTest, ::testing::Values(
    LineCase{{2, 5}, {12, 5}}, LineCase{{12, 5}, {2, 5}}, LineCase{{5, 2}, {5, 20}},
    LineCase{{3, 3}, {13, 13}}, LineCase{{20, 2}, {4, 9}}));

// Walking these lines from their far ends would take billions of steps. The first is 4,000,000,000
// pixels long, more than a 32-bit int can hold, so even the difference of its ends needs wider
// arithmetic. Both must still pass through exactly the pixels they would cover unclipped.
TEST(LineTo, FarEndPointsDrawTheVisiblePart) {
    MemoryCanvas canvas(30, 30);
    canvas.dc.MoveTo(-2000000000, 3);
    canvas.dc.LineTo(2000000000, 3);
    canvas.dc.MoveTo(-1000000000, -1000000000);
    canvas.dc.LineTo(1000000000, 1000000000);
    EXPECT_EQ(canvas.Ink(), CRect(0, 0, 30, 30));
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(canvas.At(i, 3), kBlack);
        EXPECT_EQ(canvas.At(i, i), kBlack);
    }
}

TEST(Polyline, JoinsArePaintedOnceAndTheLastPointNot) {
    MemoryCanvas canvas(20, 20);
    canvas.dc.SetROP2(R2_XORPEN);
    CPen white(PS_SOLID, 1, kWhite);
    canvas.dc.SelectObject(&white);
    POINT points[] = {{2, 2}, {10, 2}, {10, 10}};
    canvas.dc.Polyline(points, 3);
    // XOR with white turns white to black: a pixel painted twice would be white again.
    EXPECT_EQ(canvas.At(10, 2), kBlack);
    EXPECT_EQ(canvas.At(10, 10), kWhite);
    EXPECT_EQ(canvas.Ink(), CRect(2, 2, 11, 10));
}

// One-pixel lines go a whole run at a time where the pen, mode and clip allow and a pixel at a
// time where they do not: the same figures drawn inside one clip rectangle, a polyline at a
// time, and inside that rectangle and a pixel apart, a segment and a pixel at a time, paint the
// same pixels.
struct LineRunCase {
    const char* name;
    std::vector<POINT> points;
    // In device pixels. No case reaches past 64 across or 48 down, so the pixel at (95, 63) that
    // ClipTo adds never joins on to it and the clip stays two rectangles.
    RECT clip;
};
class LineRunTest : public ::testing::TestWithParam<LineRunCase> {};

// The clip: r alone, or r and a pixel apart that no figure reaches, which makes the clip two
// rectangles and sends every line down the pixel-at-a-time path.
void ClipTo(CDC& dc, const RECT& r, bool pixelApart) {
    // Both regions die when the function returns while the clip stays in force, so SelectClipRgn
    // has to take its own copy, as GDI does.
    CRgn region, apart;
    region.CreateRectRgnIndirect(&r);
    apart.CreateRectRgn(95, 63, 96, 64);
    if (pixelApart) region.CombineRgn(&region, &apart, RGN_OR);
    dc.SelectClipRgn(&region);
}

TEST_P(LineRunTest, PaintsWhatThePixelAtATimePathPaints) {
    const auto& c = GetParam();
    MemoryCanvas run(96, 64, kGreen), single(96, 64, kGreen);
    for (MemoryCanvas* canvas : { &run, &single }) {
        CDC& dc = canvas->dc;
        ClipTo(dc, c.clip, canvas == &single);
        CPen red(PS_SOLID, 1, kRed), blue(PS_SOLID, 0, kBlue);
        const LOGBRUSH brush { BS_SOLID, kWhite, 0 };
        const DWORD runs[] = { 2, 3 };
        CPen dots(PS_COSMETIC | PS_USERSTYLE, 1, &brush, 2, runs);
        dc.SelectObject(&red);
        // One canvas gets the whole polyline, the other a separate MoveTo and LineTo for each
        // segment. They agree because a segment leaves out its end and the next one paints that
        // point as its start.
        if (canvas == &run) {
            dc.Polyline(c.points.data(), (int)c.points.size());
        } else {
            for (size_t i = 1; i < c.points.size(); ++i) {
                dc.MoveTo(c.points[i - 1]);
                dc.LineTo(c.points[i]);
            }
        }
        // The same points one LineTo at a time, moved, then a dotted line that goes on from
        // where their steps left the pen's pattern.
        dc.SelectObject(&blue);
        dc.SetWindowOrg(3, -2);
        dc.MoveTo(c.points[0]);
        for (size_t i = 1; i < c.points.size(); ++i) dc.LineTo(c.points[i]);
        dc.SelectObject(&dots);
        dc.SetBkMode(TRANSPARENT);
        dc.LineTo(c.points.back().x + 40, c.points.back().y);
        dc.SetWindowOrg(0, 0);
        dc.SelectClipRgn(nullptr);
    }
    EXPECT_EQ(run.Snapshot(), single.Snapshot());
    // Two blank canvases would match as well, so this makes sure that something was drawn.
    EXPECT_NE(run.Ink(kGreen), CRect());
}

// Goes back to the centre (32, 24) before each tip, so the spokes are walked inwards as well as
// outwards. The first eight tips lie one in each octant; then come an almost diagonal line, 29
// across and 21 up, and a single step to (33, 24).
std::vector<POINT> Star() {
    std::vector<POINT> points;
    const POINT tips[] = { { 60, 20 }, { 60, 40 }, { 40, 46 }, { 20, 46 }, { 2, 40 }, { 2, 20 }, { 20, 2 },
                           { 40, 2 }, { 61, 3 }, { 33, 24 } };
    for (const POINT& tip : tips) {
        points.push_back({ 32, 24 });
        points.push_back(tip);
    }
    return points;
}

// A jagged figure that is the same on each run: the seed is fixed, and the unsigned product wraps
// round instead of overflowing. For the counts used here x climbs from 0 to 62, while y stays
// within 0 to 47. The first step turns 7 into 3429651764, whose upper half is 52332, and 52332 %
// 48 gives the point (0, 12).
std::vector<POINT> Walk(int count) {
    std::vector<POINT> points;
    unsigned seed = 7;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        points.push_back({ (int)(i * 63 / count), (int)((seed >> 16) % 48) });
    }
    return points;
}

INSTANTIATE_TEST_SUITE_P(Figures, LineRunTest, ::testing::Values(
    LineRunCase{ "EveryOctant", Star(), { 0, 0, 64, 48 } },
    LineRunCase{ "EveryOctantClipped", Star(), { 9, 7, 50, 30 } },
    LineRunCase{ "RepeatedAndOnePixelSteps", { { 5, 5 }, { 5, 5 }, { 6, 5 }, { 6, 6 }, { 6, 6 }, { 30, 7 }, { 30, 40 } },
                 { 0, 0, 64, 48 } },
    LineRunCase{ "LeavingTheClip", { { -20, 10 }, { 30, 10 }, { 30, 90 }, { 10, 20 }, { 80, 25 }, { 20, 30 } }, { 4, 4, 60, 44 } },
    LineRunCase{ "LongerThanABlock", Walk(101), { 0, 0, 64, 48 } },
    LineRunCase{ "LongerThanABlockClipped", Walk(77), { 10, 6, 57, 40 } },
    LineRunCase{ "RowsAndColumnsBothWays", { { 8, 8 }, { 55, 8 }, { 55, 41 }, { 8, 41 }, { 8, 9 }, { 30, 9 }, { 30, 30 } },
                 { 0, 0, 64, 48 } }),
    [](const auto& info) { return std::string(info.param.name); });

// Dotted rows and columns go a run of the pattern at a time: the pixels are those the
// pixel-at-a-time path sets, from whatever place in the pattern a figure has reached.
struct DottedRunCase {
    std::vector<DWORD> runs;
    int lead;  // steps of the figure before the line
    POINT from;
    POINT to;
};
class DottedRunTest : public ::testing::TestWithParam<DottedRunCase> {};

TEST_P(DottedRunTest, PaintsWhatThePixelAtATimePathPaints) {
    const auto& c = GetParam();
    MemoryCanvas run(96, 64, kGreen), single(96, 64, kGreen);
    for (MemoryCanvas* canvas : { &run, &single }) {
        CDC& dc = canvas->dc;
        ClipTo(dc, { 0, 0, 64, 48 }, canvas == &single);
        const LOGBRUSH brush { BS_SOLID, kRed, 0 };
        CPen dots(PS_COSMETIC | PS_USERSTYLE, 1, &brush, (int)c.runs.size(), c.runs.data());
        dc.SetBkMode(TRANSPARENT);
        dc.SelectObject(&dots);
        // The lead, a row before the line in the same figure, moves the pattern on.
        dc.MoveTo(c.from.x >= c.lead ? c.from.x - c.lead : c.from.x + c.lead, c.from.y);
        dc.LineTo(c.from);
        dc.LineTo(c.to);
        dc.SelectClipRgn(nullptr);
    }
    EXPECT_EQ(run.Snapshot(), single.Snapshot());
    EXPECT_NE(run.Ink(kGreen), CRect());
}

INSTANTIATE_TEST_SUITE_P(Patterns, DottedRunTest, ::testing::Values(
    DottedRunCase{ { 1, 2 }, 0, { 2, 10 }, { 61, 10 } }, DottedRunCase{ { 1, 2 }, 1, { 61, 10 }, { 2, 10 } },
    DottedRunCase{ { 1, 1 }, 7, { 20, 3 }, { 20, 47 } }, DottedRunCase{ { 1, 1 }, 2, { 20, 45 }, { 20, 2 } },
    DottedRunCase{ { 2, 1, 1, 3 }, 5, { 3, 20 }, { 60, 20 } }, DottedRunCase{ { 3 }, 4, { 40, 5 }, { 40, 44 } },
    DottedRunCase{ { 5, 2 }, 9, { 60, 30 }, { 0, 30 } }, DottedRunCase{ { 2, 1 }, 1, { 50, 2 }, { 50, 46 } },
    DottedRunCase{ { 1, 2 }, 3, { 9, 9 }, { 9, 10 } }));

// --- rectangles ---------------------------------------------------------------------------------

enum class RectCall { RectanglePen, RectangleNoPen, FillRect, FillSolidRect, Ellipse };
struct BoundsCase {
    RectCall call;
    RECT rect;
    RECT painted;  // [left, right) x [top, bottom) of what changes
};
class RectBoundsTest : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(RectBoundsTest, CoversExactlyItsPixels) {
    MemoryCanvas canvas(30, 30);
    const auto& c = GetParam();
    CBrush red(kRed);
    canvas.dc.SelectObject(&red);
    switch (c.call) {
    case RectCall::RectanglePen: canvas.dc.Rectangle(&c.rect); break;
    case RectCall::RectangleNoPen:
        // Without a pen the shape loses its last column and row, which the outline would have
        // covered: right and bottom of 12 and 9 shrink to 11 and 8.
        canvas.dc.SelectStockObject(NULL_PEN);
        canvas.dc.Rectangle(&c.rect);
        break;
    case RectCall::FillRect: canvas.dc.FillRect(&c.rect, &red); break;
    case RectCall::FillSolidRect: canvas.dc.FillSolidRect(&c.rect, kRed); break;
    case RectCall::Ellipse: canvas.dc.Ellipse(&c.rect); break;
    }
    // Ink gives an outer bound, so this checks how far each shape reaches, not that its middle is
    // filled. For the ellipse it means that the curve touches all four sides.
    EXPECT_EQ(canvas.Ink(), CRect(c.painted));
}

INSTANTIATE_TEST_SUITE_P(Calls, RectBoundsTest, ::testing::Values(
    BoundsCase{RectCall::RectanglePen, {2, 3, 12, 9}, {2, 3, 12, 9}},
    BoundsCase{RectCall::RectanglePen, {12, 9, 2, 3}, {2, 3, 12, 9}},
    BoundsCase{RectCall::RectangleNoPen, {2, 3, 12, 9}, {2, 3, 11, 8}},
    BoundsCase{RectCall::FillRect, {2, 3, 12, 9}, {2, 3, 12, 9}},
    BoundsCase{RectCall::FillSolidRect, {0, 0, 1, 1}, {0, 0, 1, 1}},
    BoundsCase{RectCall::Ellipse, {4, 4, 20, 14}, {4, 4, 20, 14}}));

// Solid fills of every width (narrow bars are written a column at a time, wide ones a row at a
// time): exactly the rectangle's pixels inside the clip, whatever shape the clip has.
struct SolidFillCase {
    RECT rect;
    bool lShapedClip;  // the top rows and a strip down the left
};
class SolidFillTest : public ::testing::TestWithParam<SolidFillCase> {};

TEST_P(SolidFillTest, PaintsItsRectangleInsideTheClip) {
    const auto& c = GetParam();
    MemoryCanvas canvas(320, 40, kGreen);
    CRgn clip, strip;
    // Together the two make an L: rows 0 to 11 in full, then only columns 0 to 8 down to row 39.
    clip.CreateRectRgn(0, 0, 320, 12);
    strip.CreateRectRgn(0, 12, 9, 40);
    clip.CombineRgn(&clip, &strip, RGN_OR);
    if (c.lShapedClip) canvas.dc.SelectClipRgn(&clip);
    canvas.dc.FillSolidRect(&c.rect, kRed);
    canvas.dc.SelectClipRgn(nullptr);
    const CRect rect(c.rect);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 320; ++x) {
            // The expected colour comes from the rectangle and the region themselves. PtInRect
            // leaves out the right and bottom edges, as a fill does.
            const bool inside = rect.PtInRect(CPoint(x, y)) && (!c.lShapedClip || clip.PtInRegion(x, y));
            ASSERT_EQ(canvas.At(x, y), inside ? kRed : kGreen) << x << "," << y;
        }
}

// Widths 1, 2, 3, 16 and 17 come first, then a rectangle that overhangs the canvas on all sides.
// With the L, { 8, 2, 9, 30 } lies on the strip's last column and is painted whole, { 2, 5, 300,
// 35 } is cut to columns 2 to 8 from row 12 down, and { 100, 20, 102, 30 } misses the clip and
// must paint nothing.
INSTANTIATE_TEST_SUITE_P(Widths, SolidFillTest, ::testing::Values(
    SolidFillCase{ { 5, 3, 6, 37 }, false }, SolidFillCase{ { 5, 3, 7, 37 }, false }, SolidFillCase{ { 5, 3, 8, 37 }, false },
    SolidFillCase{ { 7, 0, 23, 40 }, false }, SolidFillCase{ { 7, 1, 24, 39 }, false }, SolidFillCase{ { -4, -4, 330, 50 }, false },
    SolidFillCase{ { 4, 3, 6, 37 }, true }, SolidFillCase{ { 8, 2, 9, 30 }, true }, SolidFillCase{ { 2, 5, 300, 35 }, true },
    SolidFillCase{ { 100, 20, 102, 30 }, true }));

TEST(Rectangle, OnePixelPenFramesAndBrushFillsInside) {
    MemoryCanvas canvas(20, 20);
    CBrush red(kRed);
    canvas.dc.SelectObject(&red);
    canvas.dc.Rectangle(0, 0, 10, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(canvas.At(i, 0), kBlack);
        EXPECT_EQ(canvas.At(i, 9), kBlack);
        EXPECT_EQ(canvas.At(0, i), kBlack);
        EXPECT_EQ(canvas.At(9, i), kBlack);
    }
    EXPECT_EQ(canvas.Ink(kWhite), CRect(0, 0, 10, 10));
    EXPECT_EQ(canvas.At(1, 1), kRed);
    EXPECT_EQ(canvas.At(8, 8), kRed);
}

// The outline as the four one-pixel lines of the figure paint it: every pixel once, so an XOR
// pen leaves no corner twice inverted, and clipped where they are.
TEST(Rectangle, OutlinePaintsEachPixelOnce) {
    for (int rop : { R2_COPYPEN, R2_XORPEN }) {
        MemoryCanvas rect(24, 24, kGreen), lines(24, 24, kGreen);
        CPen pen1(PS_SOLID, 1, kRed), pen2(PS_SOLID, 1, kRed);
        rect.dc.SelectObject(&pen1);
        lines.dc.SelectObject(&pen2);
        rect.dc.SelectStockObject(NULL_BRUSH);
        for (MemoryCanvas* c : { &rect, &lines }) {
            c->dc.SetROP2(rop);
            c->dc.IntersectClipRect(0, 5, 24, 24);
        }
        rect.dc.Rectangle(3, 2, 17, 13);
        // The polyline returns to (3, 2) to close the figure, but its last point is not painted,
        // so that corner is not inverted twice. Right and bottom are 16 and 12, one less than the
        // exclusive 17 and 13 given to Rectangle.
        POINT outline[] = { { 3, 2 }, { 16, 2 }, { 16, 12 }, { 3, 12 }, { 3, 2 } };
        lines.dc.Polyline(outline, 5);
        rect.dc.SelectClipRgn(nullptr);
        lines.dc.SelectClipRgn(nullptr);
        EXPECT_EQ(rect.Snapshot(), lines.Snapshot()) << rop;
        // Row 2 is clipped away, so a bottom corner is checked. An XOR pen that hit it twice would
        // leave plain green.
        EXPECT_EQ(rect.At(3, 12), rop == R2_XORPEN ? (kRed ^ kGreen) : kRed);
    }
}

TEST(Rectangle, InsideFramePenStaysInside) {
    MemoryCanvas canvas(20, 20);
    CPen frame(PS_INSIDEFRAME, 3, kBlue);
    canvas.dc.SelectObject(&frame);
    canvas.dc.SelectStockObject(NULL_BRUSH);
    // The frame takes columns 2, 3 and 4, all inside the rectangle. An ordinary solid pen of width
    // 3 is centred on the outline and would spill over to column 1.
    canvas.dc.Rectangle(2, 2, 14, 14);
    EXPECT_EQ(canvas.Ink(), CRect(2, 2, 14, 14));
    EXPECT_EQ(canvas.At(4, 8), kBlue);
    EXPECT_EQ(canvas.At(5, 8), kWhite);
}

TEST(FillSolidRect, LeavesItsColourAsTheBackgroundColour) {
    MemoryCanvas canvas(4, 4);
    canvas.dc.FillSolidRect(0, 0, 2, 2, kGreen);
    EXPECT_EQ(canvas.dc.GetBkColor(), kGreen);  // MFC draws it through SetBkColor
}

TEST(Draw3dRect, TopLeftAndBottomRightColours) {
    MemoryCanvas canvas(12, 12);
    canvas.dc.Draw3dRect(1, 1, 8, 6, kRed, kBlue);
    EXPECT_EQ(canvas.At(1, 1), kRed);
    EXPECT_EQ(canvas.At(7, 1), kRed);
    EXPECT_EQ(canvas.At(8, 1), kBlue);  // the far corners belong to the bottom-right colour
    EXPECT_EQ(canvas.At(1, 6), kBlue);
    EXPECT_EQ(canvas.At(8, 6), kBlue);
    EXPECT_EQ(canvas.At(4, 3), kWhite);
    EXPECT_EQ(canvas.Ink(), CRect(1, 1, 9, 7));
}

TEST(DrawEdge, RaisedEdgeUsesTheThreeDColours) {
    MemoryCanvas canvas(12, 12);
    CRect r(0, 0, 10, 10);
    // A raised edge is two one-pixel rings, outer and inner, each with a light and a dark colour.
    // BF_ADJUST writes back what is left inside them, so r shrinks by 2 on each side.
    canvas.dc.DrawEdge(&r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    EXPECT_EQ(canvas.At(0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(canvas.At(9, 9), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(canvas.At(1, 1), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(canvas.At(8, 8), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(r, CRect(2, 2, 8, 8));
}

// --- raster operations ----------------------------------------------------------------------------

class XorDrawingTest : public ::testing::TestWithParam<int> {};

TEST_P(XorDrawingTest, DrawingTwiceRestoresTheBackground) {
    MemoryCanvas canvas(40, 30);
    for (int x = 0; x < 40; x += 4) canvas.dc.FillSolidRect(x, 0, 2, 30, RGB(x * 6, 90, 200 - x * 3));
    std::vector<COLORREF> before = canvas.Snapshot();
    CPen pen(PS_SOLID, 1, RGB(30, 200, 77));
    CBrush brush(RGB(200, 10, 99));
    canvas.dc.SelectObject(&pen);
    canvas.dc.SelectObject(&brush);
    // The mode governs both pen and brush, so outlines and fills undo themselves alike. For XOR,
    // (d ^ p) ^ p is d again; R2_NOT ignores the colours and inverts twice.
    canvas.dc.SetROP2(GetParam());
    // The shapes overlap, so a pixel may be combined several times in one pass; the second pass
    // repeats the same combinations and they cancel in pairs.
    auto draw = [&] {
        canvas.dc.MoveTo(1, 1);
        canvas.dc.LineTo(38, 27);
        canvas.dc.Rectangle(5, 5, 20, 15);
        canvas.dc.Ellipse(15, 8, 35, 28);
        POINT tri[] = {{2, 28}, {12, 18}, {22, 28}};
        canvas.dc.Polygon(tri, 3);
    };
    draw();
    EXPECT_NE(canvas.Snapshot(), before);
    draw();
    EXPECT_EQ(canvas.Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Modes, XorDrawingTest, ::testing::Values(R2_XORPEN, R2_NOTXORPEN, R2_NOT));

struct Rop2Case {
    int rop2;
    COLORREF pen;
    COLORREF dst;
    COLORREF expected;
};
class Rop2Test : public ::testing::TestWithParam<Rop2Case> {};

TEST_P(Rop2Test, CombinesPenAndPixel) {
    const auto& c = GetParam();
    MemoryCanvas canvas(8, 3, c.dst);
    CPen pen(PS_SOLID, 1, c.pen);
    canvas.dc.SelectObject(&pen);
    canvas.dc.SetROP2(c.rop2);
    canvas.dc.MoveTo(0, 1);
    canvas.dc.LineTo(8, 1);
    EXPECT_EQ(canvas.At(3, 1), c.expected);
    EXPECT_EQ(canvas.At(3, 0), c.dst);
}

// The red bytes show the modes, with pen 0x12 on 0xF0: XOR gives 0xE2, its inverse 0x1D, R2_NOT
// turns 0xF0 into 0x0F, the mask (AND) gives 0x10 and the merge (OR) 0xF2.
INSTANTIATE_TEST_SUITE_P(Modes, Rop2Test, ::testing::Values(
    Rop2Case{R2_COPYPEN, RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0x12, 0x34, 0x56)},
    Rop2Case{R2_XORPEN, RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0xE2, 0x3B, 0xFC)},
    Rop2Case{R2_NOTXORPEN, RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0x1D, 0xC4, 0x03)},
    Rop2Case{R2_NOT, RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0x0F, 0xF0, 0x55)},
    Rop2Case{R2_MASKPEN, RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0x10, 0x04, 0x02)},
    Rop2Case{R2_MERGEPEN, RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0xF2, 0x3F, 0xFE)}));

TEST(DrawFocusRect, SecondCallRemovesIt) {
    MemoryCanvas canvas(20, 20, kGreen);
    std::vector<COLORREF> before = canvas.Snapshot();
    CRect r(2, 3, 15, 12);
    // The frame is drawn by XOR, so the same call takes it away again; a different rectangle the
    // second time would leave marks. Its dots reach all four sides, as Ink is exactly r.
    canvas.dc.DrawFocusRect(&r);
    EXPECT_EQ(canvas.Ink(kGreen), r);
    canvas.dc.DrawFocusRect(&r);
    EXPECT_EQ(canvas.Snapshot(), before);
}

// --- styled pens ----------------------------------------------------------------------------------

class DottedPenTest : public ::testing::TestWithParam<int> {};

TEST_P(DottedPenTest, GapsTakeTheBackgroundColourOnlyWhenOpaque) {
    MemoryCanvas canvas(60, 3, kGreen);
    CPen dots(PS_DOT, 1, kRed);
    canvas.dc.SelectObject(&dots);
    // Set for both modes: in TRANSPARENT the gaps must ignore this blue and leave the green canvas
    // showing.
    canvas.dc.SetBkColor(kBlue);
    canvas.dc.SetBkMode(GetParam());
    canvas.dc.MoveTo(0, 1);
    canvas.dc.LineTo(60, 1);
    COLORREF gap = GetParam() == OPAQUE ? kBlue : kGreen;
    int dotPixels = 0, gapPixels = 0;
    for (int x = 0; x < 60; ++x) {
        COLORREF px = canvas.At(x, 1);
        EXPECT_TRUE(px == kRed || px == gap) << x;
        dotPixels += px == kRed;
        gapPixels += px == gap;
    }
    EXPECT_GT(dotPixels, 10);
    EXPECT_GT(gapPixels, 10);
}

INSTANTIATE_TEST_SUITE_P(Modes, DottedPenTest, ::testing::Values(OPAQUE, TRANSPARENT));

TEST(DottedPen, ClippingKeepsTheDotsWhereTheyWere) {
    MemoryCanvas whole(60, 3), clipped(60, 3);
    CPen dots1(PS_DASHDOT, 1, kRed), dots2(PS_DASHDOT, 1, kRed);
    whole.dc.SelectObject(&dots1);
    clipped.dc.SelectObject(&dots2);
    // The first 23 pixels of the figure are cut away, yet the pattern must advance over them, or
    // the dashes right of the clip edge would be shifted against the unclipped canvas.
    clipped.dc.IntersectClipRect(23, 0, 60, 3);
    POINT points[] = {{0, 1}, {40, 1}, {40, 2}, {0, 2}};
    whole.dc.Polyline(points, 4);
    clipped.dc.Polyline(points, 4);
    clipped.dc.SelectClipRgn(nullptr);
    for (int y = 1; y < 3; ++y)
        for (int x = 23; x < 60; ++x) EXPECT_EQ(clipped.At(x, y), whole.At(x, y)) << x << "," << y;
    EXPECT_GE(clipped.Ink().left, 23);
}

// A pen of the program's own runs: on and off from the line's first pixel, running on along a
// figure; an odd count of runs swaps on and off at every repeat.
struct UserStyleCase {
    std::vector<DWORD> runs;
    const char* expected;  // the first pixels of a two-segment figure along a row: 'x' drawn
};
class UserStylePenTest : public ::testing::TestWithParam<UserStyleCase> {};

TEST_P(UserStylePenTest, RunsStartAtTheFigureAndRunOnAlongIt) {
    const auto& c = GetParam();
    MemoryCanvas canvas(60, 3, kGreen);
    const LOGBRUSH brush { BS_SOLID, kRed, 0 };
    CPen pen(PS_COSMETIC | PS_USERSTYLE, 1, &brush, (int)c.runs.size(), c.runs.data());
    ASSERT_NE(pen.GetSafeHandle(), nullptr);
    canvas.dc.SelectObject(&pen);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.MoveTo(0, 1);
    // The figure is split at x 30 to show that a new LineTo does not restart the pattern. With
    // runs 2, 1, 1, 3 a repeat is 7 long and 30 % 7 is 2, a gap; a restart would draw that pixel.
    canvas.dc.LineTo(30, 1);
    canvas.dc.LineTo(55, 1);
    std::string row;
    for (int x = 0; x < (int)std::strlen(c.expected); ++x) row += canvas.At(x, 1) == kRed ? 'x' : '.';
    EXPECT_EQ(row, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Runs, UserStylePenTest, ::testing::Values(
    UserStyleCase{{1, 1}, "x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.x."},
    UserStyleCase{{1, 2}, "x..x..x..x..x..x..x..x..x..x..x..x..x..x..x..x..x."},
    UserStyleCase{{2, 1, 1, 3}, "xx.x...xx.x...xx.x...xx.x...xx.x...xx.x...xx.x...x"},
    UserStyleCase{{3}, "xxx...xxx...xxx...xxx...xxx...xxx...xxx...xxx...xx"},
    UserStyleCase{{5, 2}, "xxxxx..xxxxx..xxxxx..xxxxx..xxxxx..xxxxx..xxxxx..x"}));  // 5 + 2 does not divide the stock styles' wrap

TEST(UserStylePen, RefusesWhatItCannotDraw) {
    const LOGBRUSH solid { BS_SOLID, kRed, 0 }, hatched { BS_HATCHED, kRed, HS_CROSS };
    const DWORD runs[] = { 1, 2 }, nothing[] = { 0, 0 }, seventeen[17] = { 1 };
    EXPECT_NE(ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &solid, 2, runs), nullptr);
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 2, &solid, 2, runs), nullptr);   // cosmetic: one pixel
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &hatched, 2, runs), nullptr);
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &solid, 0, runs), nullptr);
    // Runs that add up to 0 would never move the pattern on.
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &solid, 2, nothing), nullptr);
    // A style may have at most 16 runs.
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &solid, 17, seventeen), nullptr);
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_DOT, 1, &solid, 2, runs), nullptr);        // runs only for user styles
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, nullptr, 2, runs), nullptr);
}

// --- state, mapping, clipping ---------------------------------------------------------------------

TEST(SaveDC, RestoreBringsBackPenColourAndOrigin) {
    MemoryCanvas canvas(20, 20);
    CPen red(PS_SOLID, 1, kRed);
    CPen* original = canvas.dc.GetCurrentPen();
    int level = canvas.dc.SaveDC();
    canvas.dc.SelectObject(&red);
    canvas.dc.SetTextColor(kBlue);
    canvas.dc.SetViewportOrg(5, 5);
    canvas.dc.IntersectClipRect(0, 0, 2, 2);
    canvas.dc.SaveDC();
    canvas.dc.SetTextColor(kGreen);
    ASSERT_TRUE(canvas.dc.RestoreDC(level));  // both levels go

    EXPECT_EQ(canvas.dc.GetCurrentPen(), original);
    EXPECT_EQ(canvas.dc.GetTextColor(), kBlack);
    EXPECT_EQ(canvas.dc.GetViewportOrg(), CPoint(0, 0));
    // If the clip or the viewport origin had survived, the line would be cut or shifted; a
    // full-width black row shows that both are back.
    canvas.dc.MoveTo(0, 10);
    canvas.dc.LineTo(20, 10);
    EXPECT_EQ(canvas.Ink(), CRect(0, 10, 20, 11));
    EXPECT_EQ(canvas.At(10, 10), kBlack);
    EXPECT_FALSE(canvas.dc.RestoreDC(-1));
}

TEST(Mapping, AnisotropicMapsLogicalToDevicePixels) {
    MemoryCanvas canvas(100, 100);
    // The mode comes first, since the extents have no effect while the DC is in MM_TEXT.
    canvas.dc.SetMapMode(MM_ANISOTROPIC);
    canvas.dc.SetWindowOrg(0, 0);
    canvas.dc.SetWindowExt(1000, 1000);
    canvas.dc.SetViewportExt(100, -50);  // y up, half as tall
    canvas.dc.SetViewportOrg(0, 100);
    CBrush red(kRed);
    // x is divided by 10, and y becomes 100 - y / 20: 100 and 500 go to 10 and 50, 200 and 600 to
    // 90 and 70. Ink reports device pixels, with the sides in order.
    CRect logical(100, 200, 500, 600);
    canvas.dc.FillRect(&logical, &red);
    EXPECT_EQ(canvas.Ink(), CRect(10, 70, 50, 90));

    CRect device = logical;
    canvas.dc.LPtoDP(&device);
    EXPECT_EQ(device, CRect(10, 90, 50, 70));
    // Logical points on the device grid come back; device points always do.
    POINT points[] = {{0, 0}, {120, -340}, {990, 1980}};
    for (POINT p : points) {
        POINT q = p;
        canvas.dc.LPtoDP(&q);
        canvas.dc.DPtoLP(&q);
        EXPECT_EQ(CPoint(q), CPoint(p));
    }
    // A device pixel spans 10 logical units across and 20 down, so each one has an exact logical
    // point and returns unchanged, even a little outside the canvas. The other way, a logical x of
    // 125 would be lost to rounding.
    for (int y = -3; y < 103; y += 7) {
        for (int x = -3; x < 103; x += 5) {
            POINT q{x, y};
            canvas.dc.DPtoLP(&q);
            canvas.dc.LPtoDP(&q);
            EXPECT_EQ(CPoint(q), CPoint(x, y));
        }
    }
}

TEST(Mapping, LoEnglishIsHundredthsOfAnInchUpwards) {
    MemoryCanvas canvas(120, 120);
    canvas.dc.SetMapMode(MM_LOENGLISH);
    CBrush red(kRed);
    canvas.dc.SelectObject(&red);
    canvas.dc.SelectStockObject(NULL_PEN);
    // y grows upwards in this mode, so a rectangle going down from the origin has a negative
    // bottom. 100 hundredths are one inch, 96 pixels on this canvas.
    CRect inch(0, 0, 100, -100);
    canvas.dc.FillRect(&inch, &red);
    EXPECT_EQ(canvas.Ink(), CRect(0, 0, 96, 96));
    CSize size(100, 100);
    canvas.dc.LPtoDP(&size);
    EXPECT_EQ(size, CSize(96, 96));
}

TEST(Mapping, IsotropicKeepsUnitsSquare) {
    MemoryCanvas canvas(4, 4);
    canvas.dc.SetMapMode(MM_ISOTROPIC);
    // The window extent is set first, as the viewport is fitted to it: 200 / 100 and 50 / 100 give
    // scales of 2 and 0.5, and the smaller is used for both axes.
    canvas.dc.SetWindowExt(100, 100);
    canvas.dc.SetViewportExt(200, 50);
    EXPECT_EQ(canvas.dc.GetViewportExt(), CSize(50, 50));
}

TEST(Clipping, IntersectAndExcludeLimitDrawingAndTheClipBox) {
    MemoryCanvas canvas(30, 30);
    canvas.dc.IntersectClipRect(5, 5, 25, 25);
    canvas.dc.ExcludeClipRect(10, 10, 15, 15);
    CRect box;
    // The hole makes the region complex, but the box is only the outer bound, so the hole does not
    // change it.
    EXPECT_EQ(canvas.dc.GetClipBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, CRect(5, 5, 25, 25));
    canvas.dc.FillSolidRect(0, 0, 30, 30, kRed);
    EXPECT_EQ(canvas.dc.SelectClipRgn(nullptr), SIMPLEREGION);
    EXPECT_EQ(canvas.Ink(), CRect(5, 5, 25, 25));
    EXPECT_EQ(canvas.At(12, 12), kWhite);
    EXPECT_EQ(canvas.At(9, 12), kRed);
    EXPECT_EQ(canvas.dc.GetPixel(40, 0), CLR_INVALID);
}

TEST(Clipping, ClipBoxFollowsTheWindowOrigin) {
    MemoryCanvas canvas(30, 20);
    canvas.dc.SetWindowOrg(100, 200);
    CRect box;
    EXPECT_EQ(canvas.dc.GetClipBox(&box), SIMPLEREGION);
    // The box is in logical units: device (0, 0) is (100, 200), and the 30 x 20 canvas ends at
    // (130, 220).
    EXPECT_EQ(box, CRect(100, 200, 130, 220));
}

// --- blocks ---------------------------------------------------------------------------------------

TEST(BitBlt, CopyAndInvertBetweenMemoryDCs) {
    MemoryCanvas source(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) source.dc.SetPixel(x, y, RGB(x * 20, y * 20, 77));
    MemoryCanvas target(20, 20, RGB(0x33, 0x66, 0x99));

    ASSERT_TRUE(target.dc.BitBlt(5, 6, 4, 3, &source.dc, 2, 1, SRCCOPY));
    EXPECT_EQ(target.At(5, 6), RGB(40, 20, 77));
    // Target (8, 8) is 3 right and 2 down from the block's corner, which makes it source (5, 3): 5
    // * 20 and 3 * 20.
    EXPECT_EQ(target.At(8, 8), RGB(100, 60, 77));
    EXPECT_EQ(target.Ink(RGB(0x33, 0x66, 0x99)), CRect(5, 6, 9, 9));

    std::vector<COLORREF> before = target.Snapshot();
    ASSERT_TRUE(target.dc.BitBlt(0, 0, 10, 10, &source.dc, 0, 0, SRCINVERT));
    EXPECT_EQ(target.At(15, 15), RGB(0x33, 0x66, 0x99));
    EXPECT_EQ(target.At(3, 2), RGB(60 ^ 0x33, 40 ^ 0x66, 77 ^ 0x99));
    ASSERT_TRUE(target.dc.BitBlt(0, 0, 10, 10, &source.dc, 0, 0, SRCINVERT));
    EXPECT_EQ(target.Snapshot(), before);
}

TEST(BitBlt, OnlyWhereTheSourceExists) {
    MemoryCanvas source(4, 4, kRed);
    MemoryCanvas target(10, 10);
    // The offsets put source (0, 0) at target (2, 3), and its 4 x 4 pixels end before (6, 7). The
    // rest of the 10 x 10 block has no source and must stay as it was.
    target.dc.BitBlt(0, 0, 10, 10, &source.dc, -2, -3, SRCCOPY);
    EXPECT_EQ(target.Ink(), CRect(2, 3, 6, 7));
}

TEST(BitBlt, WithinOneDCOverlapping) {
    MemoryCanvas canvas(10, 1);
    for (int x = 0; x < 10; ++x) canvas.dc.SetPixel(x, 0, RGB(x, 0, 0));
    // Copying in place from left to right would spread pixel 0 over the whole row, so the old
    // values have to be read before they are overwritten.
    canvas.dc.BitBlt(1, 0, 9, 1, &canvas.dc, 0, 0, SRCCOPY);
    for (int x = 1; x < 10; ++x) EXPECT_EQ(canvas.At(x, 0), RGB(x - 1, 0, 0));
}

TEST(StretchBlt, DoublesAndMirrors) {
    MemoryCanvas source(2, 1);
    source.dc.SetPixel(0, 0, kRed);
    source.dc.SetPixel(1, 0, kBlue);
    MemoryCanvas target(4, 1);
    // A negative width runs leftwards from x 3, so source pixel 0 fills columns 3 and 2 and pixel
    // 1 fills 1 and 0.
    target.dc.StretchBlt(3, 0, -4, 1, &source.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(target.At(0, 0), kBlue);
    EXPECT_EQ(target.At(1, 0), kBlue);
    EXPECT_EQ(target.At(2, 0), kRed);
    EXPECT_EQ(target.At(3, 0), kRed);
}

TEST(PatBlt, PatternAndDestinationCodes) {
    MemoryCanvas canvas(10, 10, kGreen);
    CBrush red(kRed);
    canvas.dc.SelectObject(&red);
    canvas.dc.PatBlt(0, 0, 5, 5, PATCOPY);
    canvas.dc.PatBlt(5, 5, 5, 5, DSTINVERT);
    EXPECT_EQ(canvas.At(4, 4), kRed);
    // kGreen is RGB(0, 160, 0), so its inverse has 95 in green and 255 in the others. DSTINVERT
    // works on what is there; the selected red brush plays no part.
    EXPECT_EQ(canvas.At(7, 7), RGB(255, 255 - 160, 255));
    EXPECT_EQ(canvas.At(7, 2), kGreen);
}

// --- window DCs ---------------------------------------------------------------------------------

TEST(WindowDC, WithoutASurfaceDrawsNothingAndStaysUsable) {
    platform::EnsureApplication();
    HWND noSurface = nullptr;
    CClientDC client(noSurface);
    ASSERT_NE(client.GetSafeHdc(), nullptr);
    // With nothing to draw on there are no pixels to check; the call must simply return. Measuring
    // text still works without a surface.
    client.FillSolidRect(0, 0, 100, 100, kRed);
    EXPECT_GT(client.GetTextExtent("abc", 3).cx, 0);
    CPaintDC paint(noSurface);
    CRect box;
    EXPECT_EQ(paint.GetClipBox(&box), NULLREGION);  // outside a paint nothing is painted
    HDC hdc = ::GetDC(noSurface);
    // The handle can be looked up while it is held; after ReleaseDC the same value finds nothing.
    EXPECT_NE(CDC::FromHandle(hdc), nullptr);
    EXPECT_EQ(::ReleaseDC(noSurface, hdc), 1);
    EXPECT_EQ(CDC::FromHandle(hdc), nullptr);
}

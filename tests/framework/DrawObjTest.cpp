/*
 * Pins down the geometry, hit testing, value text and archive format of CDrawObj, and the
 * behaviour of CDrawChartBase and CDrawTitle beside it. Most tests build a fresh object, make a
 * few calls with null where no drawing is wanted, and read the result back from return values and
 * public fields such as m_rcPosition. Table-driven cases cover handle drags and the conversion of
 * a height into a value, while the archive test writes one object to memory and loads it into
 * another. The title test draws on a memory canvas and fills the global g_SysControl, which it
 * clears again.
 */
#include <gtest/gtest.h>

#include "framework/DrawChartBase.h"
#include "framework/DrawObj.h"
#include "framework/DrawTitle.h"
#include "market/SysControl.h"
#include "platform/afx/Document.h"
#include "platform/core/Archive.h"
#include "tests/platform/GdiTestSupport.h"

namespace {

// MoveTo answers 1 when it takes a rectangle and 0 when it refuses; a refusal leaves m_rcPosition
// as it was.
TEST(DrawObjTest, MoveToRefusesTheSameAndTooSmallRectangles) {
    EXPECT_EQ(CDrawObj(CRect(0, 0, 9, 9)).MoveTo(CRect(9, 9, 0, 0), nullptr), 0);  // turned inside out
    CDrawObj obj(CRect(10, 10, 110, 60));
    EXPECT_EQ(obj.MoveTo(CRect(10, 10, 110, 60), nullptr), 0);
    obj.m_nMinWidth = 50;
    obj.m_nMinHeight = 20;
    // Falling short in one direction is enough for a refusal: 40 wide is under 50 although 40 high
    // passes, and 60 by 19 misses the height by one. Exactly 50 by 20 is accepted, so the minimums
    // are inclusive.
    EXPECT_EQ(obj.MoveTo(CRect(0, 0, 40, 40), nullptr), 0);
    EXPECT_EQ(obj.MoveTo(CRect(0, 0, 60, 19), nullptr), 0);
    EXPECT_EQ(obj.m_rcPosition, CRect(10, 10, 110, 60));
    EXPECT_EQ(obj.MoveTo(CRect(0, 0, 50, 20), nullptr), 1);
    EXPECT_EQ(obj.m_rcPosition, CRect(0, 0, 50, 20));
    EXPECT_EQ(obj.SetSize(CSize(70, 30), nullptr), 1);
    EXPECT_EQ(obj.m_rcPosition, CRect(0, 0, 70, 30));
}

struct HandleCase {
    int handle;
    CPoint point;
    CPoint to;
    CRect afterMove;
};

class HandleTest : public ::testing::TestWithParam<HandleCase> {};

// Being 61 high, the rectangle has no whole middle: 20 + 61 / 2 rounds down to 50 for handles 4
// and 8.
TEST_P(HandleTest, HandlesAndTheirEdges) {
    const HandleCase& c = GetParam();
    CDrawObj obj(CRect(10, 20, 110, 81));
    EXPECT_EQ(obj.GetHandle(c.handle), c.point);
    EXPECT_EQ(obj.MoveHandleTo(c.handle, c.to.x, c.to.y, nullptr), 1);
    EXPECT_EQ(obj.m_rcPosition, c.afterMove);
}
// Handles run clockwise from the top left corner. Corners move two edges; side middles move one
// and ignore the other coordinate, so dragging handle 2 to (5, 6) just sets the top to 6.
INSTANTIATE_TEST_SUITE_P(Handles, HandleTest, ::testing::Values(
    HandleCase {1, CPoint(10, 20), CPoint(5, 6), CRect(5, 6, 110, 81)},
    HandleCase {2, CPoint(60, 20), CPoint(5, 6), CRect(10, 6, 110, 81)},
    HandleCase {3, CPoint(110, 20), CPoint(200, 6), CRect(10, 6, 200, 81)},
    HandleCase {4, CPoint(110, 50), CPoint(200, 6), CRect(10, 20, 200, 81)},
    HandleCase {5, CPoint(110, 81), CPoint(200, 300), CRect(10, 20, 200, 300)},
    HandleCase {6, CPoint(60, 81), CPoint(200, 300), CRect(10, 20, 110, 300)},
    HandleCase {7, CPoint(10, 81), CPoint(5, 300), CRect(5, 20, 110, 300)},
    HandleCase {8, CPoint(10, 50), CPoint(5, 300), CRect(5, 20, 110, 81)},
    HandleCase {9, CPoint(10, 20), CPoint(5, 6), CRect(5, 6, 110, 81)}));  // any other counts as 1

TEST(DrawObjTest, HitTestOnTopDownRectangles) {
    CDrawObj obj(CRect(10, 20, 110, 80));
    EXPECT_EQ(obj.HitTest(50, 50, nullptr, 0), 1);
    EXPECT_EQ(obj.HitTest(10, 20, nullptr, 0), 1);
    // Right and bottom edges lie outside the object: x 110 and y 80 miss, while the corner (10,
    // 20) hits.
    EXPECT_EQ(obj.HitTest(110, 50, nullptr, 0), 0);
    EXPECT_EQ(obj.HitTest(50, 80, nullptr, 0), 0);
    // Selected: the handles answer, the inside does not.
    EXPECT_EQ(obj.HitTest(11, 21, nullptr, 1), 1);
    // Handles also catch near misses: (108, 79) is two left of and one above handle 5 at (110,
    // 80), and (60, 18) is two above handle 2, outside the rectangle.
    EXPECT_EQ(obj.HitTest(108, 79, nullptr, 0x21), 5);
    EXPECT_EQ(obj.HitTest(60, 18, nullptr, 1), 2);
    EXPECT_EQ(obj.HitTest(50, 50, nullptr, 1), 0);
}

TEST(DrawObjTest, ChartBasesAreNeverFoundByRectangles) {
    CDrawObj plain(CRect(0, 0, 50, 50));
    CDrawChartBase chart(CRect(0, 0, 50, 50), CRect(0, 0, 0, 0), TRUE);
    const CRect probe(10, 10, 11, 11);
    EXPECT_EQ(plain.Intersects(probe), 1);
    // The chart has the same rectangle as the plain object, so the 0 comes from its kind and not
    // from its place.
    EXPECT_EQ(chart.Intersects(probe), 0);
    EXPECT_EQ(plain.Intersects(CRect(40, 40, 30, 30)), 1);  // normalised first
    EXPECT_EQ(plain.Intersects(CRect(50, 0, 60, 10)), 0);
}

TEST(DrawObjTest, HandleCursorsBySide) {
    CDrawObj obj(CRect(0, 0, 50, 50));
    // Handles facing each other stretch along the same line and share a cursor. Number 9 gives
    // null here, whereas GetHandle falls back to handle 1.
    EXPECT_EQ(obj.GetHandleCursor(1), obj.GetHandleCursor(5));
    EXPECT_EQ(obj.GetHandleCursor(2), obj.GetHandleCursor(6));
    EXPECT_NE(obj.GetHandleCursor(1), obj.GetHandleCursor(3));
    EXPECT_NE(obj.GetHandleCursor(4), nullptr);
    EXPECT_EQ(obj.GetHandleCursor(9), nullptr);
}

TEST(DrawObjTest, ValueTextFollowsTheMarketClass) {
    CDrawObj obj(CRect(0, 0, 1, 1));
    char out[64];
    obj.FormatValueText(-250, 0, 100, 2, out);
    EXPECT_STREQ(out, "-2.50");
    obj.m_nMarketClass = MARKET_CLASS_OWN_SIGN;
    // The value is still -250 / 100 with two decimals; this market class puts the sign in front as
    // a character of its own, and the number keeps its minus.
    obj.FormatValueText(-250, 0, 100, 2, out);
    EXPECT_STREQ(out, "--2.50");
}

// The 26 bytes an object keeps in an archive: position, minimum sizes, flags.
TEST(DrawObjTest, ArchiveKeepsPositionMinimumsAndFlags) {
    CDrawObj stored(CRect(-5, 10, 300, 200));
    stored.m_nMinWidth = 40;
    stored.m_nMinHeight = 0x01020304;
    stored.m_wFlags = 0x8083;
    stored.m_rcOuter = CRect(1, 2, 3, 4);
    CMemFile file;
    {
        // The inner block ends the archive's life, which flushes its buffer; the file length would
        // be too short if read earlier.
        CArchive ar(&file, CArchive::store);
        stored.Serialize(ar);
    }
    ASSERT_EQ(file.GetLength(), 26u);
    const auto& b = file.Data();
    EXPECT_EQ(b[0], 0xFB);  // -5, little-endian
    EXPECT_EQ(b[3], 0xFF);
    // Offsets follow from 16 bytes of position and 4 of minimum width: the height starts at 20
    // with its lowest byte 0x04, and the two flag bytes at 24.
    EXPECT_EQ(b[20], 0x04);
    EXPECT_EQ(b[24], 0x83);
    EXPECT_EQ(b[25], 0x80);

    file.SeekToBegin();
    CDocument document;
    CArchive ar(&file, CArchive::load);
    // The loaded object takes its document from the archive, so this must be set before Serialize
    // runs.
    ar.m_pDocument = &document;
    CDrawObj loaded;
    loaded.Serialize(ar);
    EXPECT_EQ(loaded.m_rcPosition, CRect(-5, 10, 300, 200));
    EXPECT_EQ(loaded.m_rcInvalid, loaded.m_rcPosition);
    EXPECT_EQ(loaded.m_nMinWidth, 40);
    EXPECT_EQ(loaded.m_nMinHeight, 0x01020304);
    EXPECT_EQ(loaded.m_wFlags, 0x8083);
    EXPECT_EQ(loaded.m_pDocument, &document);
    EXPECT_EQ(loaded.m_rcOuter, CRect(0, 0, 0, 0));  // not kept
}

struct ValueCase {
    int y;
    BOOL fromTop;
    float expected;
};

class YToValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(YToValueTest, ValueAtAHeight) {
    const ValueCase& c = GetParam();
    // Inner rect (10, 20, 190, 120): 100 high; range 50 to 150.
    CDrawChartBase chart(CRect(0, 0, 200, 130), CRect(10, 20, 10, 10), FALSE);
    chart.m_fRangeMin = 50;
    chart.m_fRangeMax = 150;
    EXPECT_FLOAT_EQ(chart.YToValue(c.y, c.fromTop), c.expected);
}
// From the bottom, y 70 is 50 of 100 pixels up and gives 50 + 50 = 100; from the top, y 45 is 25
// down and gives 75. Heights outside the plot are extrapolated, not clamped: 220 gives -50.
INSTANTIATE_TEST_SUITE_P(Heights, YToValueTest, ::testing::Values(
    ValueCase {120, FALSE, 50}, ValueCase {20, FALSE, 150}, ValueCase {70, FALSE, 100},
    ValueCase {45, TRUE, 75}, ValueCase {20, TRUE, 50}, ValueCase {220, FALSE, -50}));

TEST(YToValueTest, EmptyRangeGivesZero) {
    CDrawChartBase chart(CRect(0, 0, 200, 130), CRect(0, 0, 0, 0), FALSE);
    chart.m_fRangeMin = 5;
    chart.m_fRangeMax = 5;
    // The result is 0 and not the common limit 5.
    EXPECT_EQ(chart.YToValue(10, TRUE), 0.0f);
}

// The cross-hair's value text: read from the bottom (from the top on a flipped pane), divided
// by the divisor, empty off the plot or without a range.
TEST(DrawChartBaseTest, CursorLineValueText) {
    CDrawChartBase chart(CRect(0, 0, 200, 130), CRect(10, 20, 10, 10), FALSE);  // plot 20..120
    chart.m_fRangeMin = 5000;
    chart.m_fRangeMax = 15000;
    chart.m_nValueDivisor = 100;
    chart.m_nDecimals = 2;
    struct Case {
        int y;
        BOOL fromTop;
        int divisor;
        const char* text;
    };
    // At y 119 the line is one pixel above the bottom: 5000 + 100 = 5100, and a divisor of 0
    // leaves that undivided. The bottom edge 120 already counts as off the plot, although YToValue
    // would accept it.
    const Case cases[] = { { 20, FALSE, 100, "150.00" }, { 70, FALSE, 100, "100.00" }, { 20, TRUE, 100, "50.00" },
                           { 119, FALSE, 0, "5100.00" }, { 19, FALSE, 100, "" }, { 120, FALSE, 100, "" } };
    for (const Case& c : cases) {
        chart.m_nValueDivisor = c.divisor;
        // Starting with "x" proves that an empty result was really written.
        char text[32] = "x";
        chart.DrawCursorHLine(nullptr, c.y, text, (int)sizeof text, c.fromTop);
        EXPECT_STREQ(text, c.text) << c.y;
    }
    chart.m_fRangeMax = chart.m_fRangeMin;
    char text[32] = "x";
    chart.DrawCursorHLine(nullptr, 70, text, (int)sizeof text, FALSE);
    EXPECT_STREQ(text, "");
}

TEST(DrawChartBaseTest, MarginsWiderThanTheRectGiveAnEmptyInnerRect) {
    CDrawChartBase chart(CRect(0, 0, 30, 20), CRect(40, 5, 40, 30), TRUE);
    // Margins of 40 + 40 exceed the width of 30, and the result is an all-zero rectangle instead
    // of one with negative size.
    EXPECT_EQ(chart.m_rcInner, CRect(0, 0, 0, 0));
    EXPECT_TRUE(chart.m_wFlags & DRAWOBJ_NO_RECT_HIT);
    EXPECT_EQ(chart.YToValue(3, TRUE), 0.0f);
}

TEST(DrawTitleTest, DrawsItsTextInTheTitleColour) {
    MemoryCanvas canvas(120, 30);
    // Colour number 33 is the one the title text is drawn in, so it has to be registered before
    // Draw.
    g_SysControl.AddColor(33, kRed);
    CDrawTitle title(CRect(5, 5, 115, 25), "行情", nullptr, DT_LEFT | DT_SINGLELINE);
    title.Draw(&canvas.dc, CRect(0, 0, 120, 30));
    const CRect ink = canvas.Ink();
    EXPECT_FALSE(ink.IsRectEmpty());
    EXPECT_GE(ink.left, 5);
    bool red = false;
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x) red = red || canvas.At(x, y) == kRed;
    EXPECT_TRUE(red);
    EXPECT_EQ(canvas.dc.GetBkMode(), OPAQUE);  // restored
    g_SysControl.Clear();
}

}  // namespace

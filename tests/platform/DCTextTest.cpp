#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/gdi/detail/GdiImpl.h"
#include "tests/platform/GdiTestSupport.h"

namespace {

// A font of the system's kind, at a character height in pixels.
void MakeFont(CFont& font, int height, const char* face = "宋体") {
    ASSERT_TRUE(font.CreateFont(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face));
}

}  // namespace

TEST(TextOut, ChineseTextRendersWithTheMappedFace) {
    MemoryCanvas canvas(80, 30);
    CFont font;
    MakeFont(font, 16);
    canvas.dc.SelectObject(&font);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.SetTextColor(kRed);
    canvas.dc.TextOut(2, 2, "中文");
    CRect ink = canvas.Ink();
    EXPECT_FALSE(ink.IsRectEmpty());
    // Only the text colour: text is not antialiased.
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x) EXPECT_TRUE(canvas.At(x, y) == kRed || canvas.At(x, y) == kWhite);

    CSize extent = canvas.dc.GetTextExtent("中文", 4);
    EXPECT_NEAR(extent.cx, 2 * 16, 2);  // ideographs are one character height wide
    TEXTMETRIC tm {};
    canvas.dc.GetTextMetrics(&tm);
    EXPECT_EQ(extent.cy, tm.tmHeight);
    EXPECT_GE(ink.left, 2);
    EXPECT_LE(ink.right, 2 + extent.cx + 1);
    EXPECT_GE(ink.top, 2);
    EXPECT_LE(ink.bottom, 2 + tm.tmHeight);
}

TEST(TextOut, OpaqueModeFillsTheCell) {
    MemoryCanvas canvas(60, 30, kGreen);
    CFont font;
    MakeFont(font, 12);
    canvas.dc.SelectObject(&font);
    canvas.dc.SetBkColor(kBlue);
    canvas.dc.TextOut(3, 4, "ab");
    CSize extent = canvas.dc.GetTextExtent("ab", 2);
    EXPECT_EQ(canvas.Ink(kGreen), CRect(3, 4, 3 + extent.cx, 4 + extent.cy));
    EXPECT_EQ(canvas.At(3, 4), kBlue);
}

struct AlignCase {
    UINT align;
    int x;
    int y;
};
class TextAlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlignTest, ReferencePointPlacesTheSameCell) {
    MemoryCanvas reference(80, 40), aligned(80, 40);
    CFont font1, font2;
    MakeFont(font1, 14);
    MakeFont(font2, 14);
    reference.dc.SelectObject(&font1);
    aligned.dc.SelectObject(&font2);
    reference.dc.TextOut(10, 10, "Ab中");
    TEXTMETRIC tm {};
    aligned.dc.GetTextMetrics(&tm);
    CSize extent = aligned.dc.GetTextExtent("Ab中", 4);
    const auto& c = GetParam();
    aligned.dc.SetTextAlign(c.align);
    int x = 10 + (c.x == 1 ? extent.cx / 2 : c.x == 2 ? extent.cx : 0);
    int y = 10 + (c.y == 1 ? tm.tmAscent : c.y == 2 ? tm.tmHeight : 0);
    aligned.dc.TextOut(x, y, "Ab中");
    EXPECT_EQ(aligned.Snapshot(), reference.Snapshot());
}

INSTANTIATE_TEST_SUITE_P(Alignments, TextAlignTest, ::testing::Values(
    AlignCase{TA_LEFT | TA_TOP, 0, 0}, AlignCase{TA_LEFT | TA_BASELINE, 0, 1},
    AlignCase{TA_LEFT | TA_BOTTOM, 0, 2}, AlignCase{TA_RIGHT | TA_TOP, 2, 0}));

TEST(TextOut, UpdateCpAdvancesTheCurrentPosition) {
    MemoryCanvas canvas(80, 20);
    canvas.dc.SetTextAlign(TA_UPDATECP);
    canvas.dc.MoveTo(5, 0);
    canvas.dc.TextOut(0, 0, "abc");
    EXPECT_EQ(canvas.dc.GetCurrentPosition().x, 5 + canvas.dc.GetTextExtent("abc", 3).cx);
}

// DrawText of one line in a 100-pixel box: the text's cell lands where the format says.
struct DrawTextCase {
    UINT format;
    int column;  // 0 left, 1 centre, 2 right
};
class DrawTextAlignTest : public ::testing::TestWithParam<DrawTextCase> {};

TEST_P(DrawTextAlignTest, LandsInTheExpectedColumns) {
    MemoryCanvas canvas(140, 40);
    CFont font;
    MakeFont(font, 12);
    canvas.dc.SelectObject(&font);
    canvas.dc.SetBkColor(kBlue);  // the opaque cell shows exactly where the text went
    CRect box(20, 5, 120, 35);
    const auto& c = GetParam();
    int height = canvas.dc.DrawText("12.5", -1, &box, c.format | DT_VCENTER | DT_SINGLELINE);
    CSize extent = canvas.dc.GetTextExtent("12.5", 4);
    int left = c.column == 0 ? 20 : c.column == 1 ? 20 + (100 - extent.cx) / 2 : 120 - extent.cx;
    int top = 5 + (30 - extent.cy) / 2;
    EXPECT_EQ(canvas.Ink(), CRect(left, top, left + extent.cx, top + extent.cy));
    EXPECT_EQ(height, top + extent.cy - 5);
}

INSTANTIATE_TEST_SUITE_P(Formats, DrawTextAlignTest, ::testing::Values(
    DrawTextCase{DT_LEFT, 0}, DrawTextCase{DT_CENTER, 1}, DrawTextCase{DT_RIGHT, 2}));

TEST(DrawText, CalcRectMeasuresWordBrokenLines) {
    MemoryCanvas canvas(200, 120);
    CFont font;
    MakeFont(font, 12);
    canvas.dc.SelectObject(&font);
    TEXTMETRIC tm {};
    canvas.dc.GetTextMetrics(&tm);
    int first = canvas.dc.GetTextExtent("alpha beta", 10).cx;
    int second = canvas.dc.GetTextExtent("gamma", 5).cx;
    int width = canvas.dc.GetTextExtent("alpha beta gamma", 16).cx - 1;  // the third word must wrap

    CRect r(10, 10, 10 + width, 10);
    int height = canvas.dc.DrawText("alpha beta gamma\ndelta", -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(height, 3 * tm.tmHeight);
    EXPECT_EQ(r, CRect(10, 10, 10 + std::max(first, second), 10 + 3 * tm.tmHeight));
    EXPECT_EQ(canvas.Ink(), CRect());  // measuring draws nothing

    canvas.dc.SetBkColor(kBlue);
    canvas.dc.DrawText("alpha beta gamma\ndelta", -1, &r, DT_WORDBREAK);
    EXPECT_EQ(canvas.Ink(), r);
    EXPECT_EQ(canvas.At(10 + second, 10 + tm.tmHeight + 1), kWhite);  // "gamma" ends its line
}

TEST(DrawText, ChineseTextBreaksBetweenCharacters) {
    MemoryCanvas canvas(100, 100);
    CFont font;
    MakeFont(font, 12);
    canvas.dc.SelectObject(&font);
    TEXTMETRIC tm {};
    canvas.dc.GetTextMetrics(&tm);
    int two = canvas.dc.GetTextExtent("行情", 4).cx;
    CRect r(0, 0, two + 3, 0);
    EXPECT_EQ(canvas.dc.DrawText("行情主站", -1, &r, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
    EXPECT_EQ(r.Width(), two);
}

TEST(DrawText, PrefixAndClipping) {
    MemoryCanvas canvas(100, 30);
    CFont font;
    MakeFont(font, 12);
    canvas.dc.SelectObject(&font);
    CRect r(0, 0, 100, 30);
    CRect plain = r, prefixed = r;
    canvas.dc.DrawText("A&&B", -1, &plain, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    canvas.dc.DrawText("A&&B", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(prefixed.Width(), canvas.dc.GetTextExtent("A&B", 3).cx);
    EXPECT_EQ(plain.Width(), canvas.dc.GetTextExtent("A&&B", 4).cx);

    canvas.dc.SetBkColor(kBlue);
    CRect narrow(10, 5, 20, 25);
    canvas.dc.DrawText("wide text here", -1, &narrow, DT_SINGLELINE);
    EXPECT_EQ(canvas.Ink(), CRect(10, 5, 20, 5 + canvas.dc.GetTextExtent("w", 1).cy));
}

TEST(DrawText, EndEllipsisFitsTheBox) {
    MemoryCanvas canvas(100, 20);
    CFont font;
    MakeFont(font, 12);
    canvas.dc.SelectObject(&font);
    canvas.dc.SetBkColor(kBlue);
    CRect r(0, 0, 50, 20);
    canvas.dc.DrawText("a rather long caption", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    CRect ink = canvas.Ink();
    EXPECT_LE(ink.right, 50);
    EXPECT_GT(ink.right, 30);
}

TEST(DrawText, ExpandTabsToEightAverageCharacters) {
    MemoryCanvas canvas(200, 20);
    CFont font;
    MakeFont(font, 12);
    canvas.dc.SelectObject(&font);
    TEXTMETRIC tm {};
    canvas.dc.GetTextMetrics(&tm);
    CRect r(0, 0, 200, 20);
    canvas.dc.DrawText("a\tb", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    EXPECT_EQ(r.Width(), 8 * tm.tmAveCharWidth + canvas.dc.GetTextExtent("b", 1).cx);
    // DT_TABSTOP takes the second byte as the tab size (so no DT_CALCRECT): measure the drawing.
    r = CRect(0, 0, 200, 20);
    canvas.dc.SetBkColor(kBlue);
    canvas.dc.DrawText("a\tb", -1, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
    EXPECT_EQ(canvas.Ink().right, 4 * tm.tmAveCharWidth + canvas.dc.GetTextExtent("b", 1).cx);
}

// --- kept text ------------------------------------------------------------------------------------

namespace {

// The font the DC realises at a scale, for a font made with a negative (character) height.
QFont Realised(CFont& font, double scale) {
    QFont f = platform::detail::ToQFont((HFONT)font);
    if (scale != 1.0) f.setPixelSize((int)std::lround(f.pixelSize() * scale));
    return f;
}

// The pixels Qt itself draws for a text in the DC's font with its cell's top left at (x, y),
// inside `clip` (device pixels; empty: all): what TextOut must show, on every call.
std::vector<COLORREF> QtDrawn(CFont& font, double scale, int width, int height, COLORREF background, int x, int y,
                              const char* text, COLORREF colour, const QRegion& clip) {
    const QFont realised = Realised(font, scale);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(platform::detail::ToQColor(background));
    QPainter painter(&image);
    if (!clip.isEmpty()) painter.setClipRegion(clip);
    painter.setFont(realised);
    painter.setPen(platform::detail::ToQColor(colour));
    painter.drawText(QPoint(x, y + QFontMetrics(realised).ascent()), platform::detail::GbkToQString(text));
    painter.end();
    std::vector<COLORREF> all;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) all.push_back(platform::detail::QRgbToColorRef(image.pixel(column, row)));
    return all;
}

// The same pixels, or where they first differ and how many do.
::testing::AssertionResult SamePixels(const std::vector<COLORREF>& drawn, const std::vector<COLORREF>& expected, int width) {
    int differ = 0, first = -1;
    for (size_t i = 0; i < drawn.size() && i < expected.size(); ++i)
        if (drawn[i] != expected[i] && differ++ == 0) first = (int)i;
    if (differ == 0 && drawn.size() == expected.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels differ, the first at (" << first % width << ", "
                                         << first / width << "): " << std::hex << drawn[(size_t)first] << " against "
                                         << expected[(size_t)first];
}

// Draws on a fresh 120x40 canvas three times, red on green through the region when given (the
// first draw measures the text, the second one keeps its pixels, the third one uses them), and
// expects Qt's pixels each time.
void ExpectKeptPixels(CFont& font, CRgn* pRegion, const std::vector<COLORREF>& expected, const std::function<void(CDC&)>& draw) {
    for (int pass = 0; pass < 3; ++pass) {
        MemoryCanvas canvas(120, 40, kGreen);
        canvas.dc.SelectObject(&font);
        canvas.dc.SetBkMode(TRANSPARENT);
        canvas.dc.SetTextColor(kRed);
        if (pRegion) canvas.dc.SelectClipRgn(pRegion);
        draw(canvas.dc);
        canvas.dc.SelectClipRgn(nullptr);  // pixels outside the clip read as invalid
        EXPECT_TRUE(SamePixels(canvas.Snapshot(), expected, 120)) << "pass " << pass;
    }
}

}  // namespace

struct KeptTextCase {
    const char* face;
    int height;
    int weight;
    BYTE italic, underline;
    const char* text;
    int clip;  // 0 none, 1 a rectangle through the glyphs, 2 two rectangles with a gap
};
class KeptTextTest : public ::testing::TestWithParam<KeptTextCase> {};

TEST_P(KeptTextTest, EveryDrawShowsWhatQtDraws) {
    const auto& c = GetParam();
    CFont font;
    ASSERT_TRUE(font.CreateFont(-c.height, 0, 0, 0, c.weight, c.italic, c.underline, 0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, c.face));
    QRegion clip;
    if (c.clip == 1) clip = QRegion(14, 9, 23, 9);
    if (c.clip == 2) clip = QRegion(0, 0, 21, 40) + QRegion(27, 0, 60, 40);
    const std::vector<COLORREF> expected = QtDrawn(font, 1.0, 120, 40, kGreen, 6, 8, c.text, kRed, clip);
    CRgn region;
    if (c.clip == 1) region.CreateRectRgn(14, 9, 37, 18);
    if (c.clip == 2) {
        CRgn right;
        region.CreateRectRgn(0, 0, 21, 40);
        right.CreateRectRgn(27, 0, 87, 40);
        region.CombineRgn(&region, &right, RGN_OR);
    }
    ExpectKeptPixels(font, c.clip ? &region : nullptr, expected, [&](CDC& dc) { dc.TextOut(6, 8, c.text); });
}

INSTANTIATE_TEST_SUITE_P(Texts, KeptTextTest, ::testing::Values(
    KeptTextCase{"宋体", 12, FW_NORMAL, 0, 0, "沪铜2701", 0},
    KeptTextCase{"宋体", 14, FW_NORMAL, 0, 0, "—", 0},
    KeptTextCase{"Arial", 13, FW_BOLD, 0, 0, "77314.5", 0},
    KeptTextCase{"Arial", 16, FW_NORMAL, 1, 0, "Wfj italic", 1},
    KeptTextCase{"Arial", 15, FW_NORMAL, 0, 1, "Under_line", 0},
    KeptTextCase{"宋体", 16, FW_NORMAL, 0, 0, "涨跌 -9.09%", 2}));

// A kept text slid pixel by pixel over each edge of the canvas: whole, cut, and gone.
TEST(KeptText, TextsAtTheCanvasEdgesShowWhatQtDraws) {
    CFont font;
    ASSERT_TRUE(font.CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS, CLIP_DEFAULT_PRECIS,
                                DEFAULT_QUALITY, DEFAULT_PITCH, "Arial"));
    const char* text = "77314.5";
    std::vector<QPoint> at;
    for (int x = -50; x <= 8; ++x) at.emplace_back(x, 8);
    for (int x = 60; x <= 122; ++x) at.emplace_back(x, 8);
    for (int y = -16; y <= 4; ++y) at.emplace_back(6, y);
    for (int y = 22; y <= 42; ++y) at.emplace_back(6, y);
    for (const QPoint& p : at) {
        SCOPED_TRACE(testing::Message() << "at " << p.x() << ", " << p.y());
        const std::vector<COLORREF> expected = QtDrawn(font, 1.0, 120, 40, kGreen, p.x(), p.y(), text, kRed, QRegion());
        ExpectKeptPixels(font, nullptr, expected, [&](CDC& dc) { dc.TextOut(p.x(), p.y(), text); });
    }
}

// DrawText keeps to its box and to the DC's clip at once: one rectangle, two, or none they share.
struct BoxedTextCase {
    const char* name;
    RECT box;
    std::vector<RECT> clip;  // the DC's clip rectangles; none: no clip
};
class BoxedTextTest : public ::testing::TestWithParam<BoxedTextCase> {};

TEST_P(BoxedTextTest, DrawsOnlyWhereBoxAndClipMeet) {
    const auto& c = GetParam();
    CFont font;
    MakeFont(font, 14);
    QRegion where(QRect(QPoint(c.box.left, c.box.top), QPoint(c.box.right - 1, c.box.bottom - 1)));
    if (!c.clip.empty()) {
        QRegion clip;
        for (const RECT& r : c.clip) clip += QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
        where &= clip;
    }
    const char* text = "涨跌 -9.09% 128";
    std::vector<COLORREF> expected(120 * 40, kGreen);
    if (!where.isEmpty()) expected = QtDrawn(font, 1.0, 120, 40, kGreen, c.box.left, c.box.top, text, kRed, where);
    CRgn region;
    for (size_t i = 0; i < c.clip.size(); ++i) {
        if (i == 0) {
            region.CreateRectRgnIndirect(&c.clip[0]);
            continue;
        }
        CRgn part;
        part.CreateRectRgnIndirect(&c.clip[i]);
        region.CombineRgn(&region, &part, RGN_OR);
    }
    ExpectKeptPixels(font, c.clip.empty() ? nullptr : &region, expected, [&](CDC& dc) {
        CRect box(c.box);
        dc.DrawText(text, -1, &box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    });
}

INSTANTIATE_TEST_SUITE_P(Clips, BoxedTextTest, ::testing::Values(
    BoxedTextCase{ "BoxOnly", { 4, 6, 70, 30 }, {} },
    BoxedTextCase{ "ClipAcrossTheBox", { 4, 6, 90, 30 }, { { 30, 0, 120, 16 } } },
    BoxedTextCase{ "TwoClipRectangles", { 4, 6, 90, 30 }, { { 0, 0, 25, 40 }, { 40, 0, 70, 40 } } },
    BoxedTextCase{ "ClipApartFromTheBox", { 4, 6, 60, 30 }, { { 70, 0, 120, 40 } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeptText, FollowsTheFontNotItsAddress) {
    // Fonts made and deleted one after another may share an address; the text they measure and
    // draw must not.
    std::vector<int> widths;
    for (int height : { 11, 19, 11 }) {
        CFont font;
        MakeFont(font, height);
        MemoryCanvas canvas(100, 30, kWhite);
        canvas.dc.SelectObject(&font);
        canvas.dc.SetBkMode(TRANSPARENT);
        const QFont realised = Realised(font, 1.0);
        widths.push_back(canvas.dc.GetTextExtent("128.5", 5).cx);
        EXPECT_EQ(widths.back(), QFontMetrics(realised).horizontalAdvance("128.5"));
        for (int pass = 0; pass < 3; ++pass) canvas.dc.TextOut(2, 2, "128.5");
        EXPECT_TRUE(SamePixels(canvas.Snapshot(), QtDrawn(font, 1.0, 100, 30, kWhite, 2, 2, "128.5", kBlack, QRegion()), 100));
        canvas.dc.SelectStockObject(SYSTEM_FONT);
    }
    EXPECT_LT(widths[0], widths[1]);
    EXPECT_EQ(widths[0], widths[2]);
}

TEST(KeptText, FollowsTheMappingsScale) {
    CFont font;
    MakeFont(font, 12);
    MemoryCanvas plain(160, 60), doubled(160, 60);
    plain.dc.SelectObject(&font);
    doubled.dc.SelectObject(&font);
    doubled.dc.SetMapMode(MM_ANISOTROPIC);
    doubled.dc.SetWindowExt(1, 1);
    doubled.dc.SetViewportExt(2, 2);
    const QFont twice = Realised(font, 2.0);
    const int device = QFontMetrics(twice).horizontalAdvance(platform::detail::GbkToQString("行情 88"));
    EXPECT_EQ(doubled.dc.GetTextExtent("行情 88", 7).cx, (int)std::lround(device / 2.0));
    EXPECT_LT(plain.dc.GetTextExtent("行情 88", 7).cx * 3 / 2, device);
    doubled.dc.SetBkMode(TRANSPARENT);
    for (int pass = 0; pass < 3; ++pass) doubled.dc.TextOut(3, 4, "行情 88");
    doubled.dc.SetMapMode(MM_TEXT);  // the pixels read one by one
    EXPECT_TRUE(SamePixels(doubled.Snapshot(), QtDrawn(font, 2.0, 160, 60, kWhite, 6, 8, "行情 88", kBlack, QRegion()), 160));
}

// A page that draws more texts than are kept: those that come back after the others pushed them
// out, and those brought back from the older half, still measure and draw as Qt does, and a
// text that changes in place shows its new bytes.
TEST(KeptText, TextsPushedOutOrBroughtBackStayRight) {
    CFont font;
    MakeFont(font, 12);
    const QFont realised = Realised(font, 1.0);
    auto check = [&](const char* text) {
        MemoryCanvas canvas(140, 30, kWhite);
        canvas.dc.SelectObject(&font);
        canvas.dc.SetBkMode(TRANSPARENT);
        EXPECT_EQ(canvas.dc.GetTextExtent(text, (int)std::strlen(text)).cx, QFontMetrics(realised).horizontalAdvance(platform::detail::GbkToQString(text)))
            << text;
        canvas.dc.TextOut(2, 2, text);
        canvas.dc.TextOut(2, 2, text);  // drawn a second time: its kept pixels
        canvas.dc.SelectStockObject(SYSTEM_FONT);
        EXPECT_TRUE(SamePixels(canvas.Snapshot(), QtDrawn(font, 1.0, 140, 30, kWhite, 2, 2, text, kBlack, QRegion()), 140)) << text;
    };
    check("77314.5");
    MemoryCanvas canvas(140, 30, kWhite);
    canvas.dc.SelectObject(&font);
    canvas.dc.SetBkMode(TRANSPARENT);
    char buffer[16];
    for (int i = 0; i < 5000; ++i) {  // the first fills the kept texts; it moves to the older half
        std::snprintf(buffer, sizeof buffer, "%d.%d", 10000 + i, i % 10);
        canvas.dc.TextOut(2, 2, buffer);
        canvas.dc.TextOut(2, 2, buffer);
    }
    check("77314.5");  // from the older half
    check("10007.7");
    for (int i = 0; i < 9000; ++i) {  // both halves turn over
        std::snprintf(buffer, sizeof buffer, "%d", 200000 + i);
        canvas.dc.GetTextExtent(buffer, (int)std::strlen(buffer));
    }
    canvas.dc.SelectStockObject(SYSTEM_FONT);
    check("77314.5");
    check("77315.5");  // the same length, other bytes
    check("-77315.5");
}

/*
 * Checks the platform's GDI objects from the caller's side: fonts, pens, brushes, bitmaps, stock
 * objects and regions are made through their wrapper classes, then looked up, selected, described
 * and deleted by raw handle. Tests that draw or select mostly borrow a MemoryCanvas, a memory DC
 * over its own bitmap, and judge the outcome by pixels or by what the DC reports as current. The
 * handle tests follow a handle through deletion, detaching and re-attaching, where the order of
 * the steps decides what each later lookup must answer. The font tests go further, down to the Qt
 * font that a face and height resolve to.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include <cstring>
#include <thread>

#include "platform/core/Resources.h"
#include "platform/gdi/detail/GdiImpl.h"
#include "tests/platform/GdiTestSupport.h"

// Sixty bytes are five 4-byte numbers, eight single-byte fields and a 32-byte face name: 20 + 8 +
// 32. The comparison covers the whole struct, so both are zeroed first; otherwise stray bytes
// after the name's terminator could differ.
TEST(LogFont, RoundTripsAsTheSixtyBytesFilesHold) {
    LOGFONT lf {};
    lf.lfHeight = -15;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_CHARACTER_PRECIS;
    std::strcpy(lf.lfFaceName, "楷体_GB2312");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));

    LOGFONT back {};
    EXPECT_EQ(::GetObject(font, sizeof back, &back), 60);
    EXPECT_EQ(std::memcmp(&lf, &back, sizeof lf), 0);
    // With no buffer the call answers the size needed, so a caller can ask before allocating.
    EXPECT_EQ(::GetObject(font, 0, nullptr), 60);
}

TEST(GdiHandles, DeletedFontHandleIsDetected) {
    platform::EnsureApplication();
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, "宋体"));
    // Copied while the font is still alive, because the checks below need the old value after the
    // wrapper has deleted it.
    HFONT stale = font;
    ASSERT_EQ(CFont::FromHandle(stale), &font);
    ASSERT_TRUE(font.DeleteObject());

    LOGFONT lf {};
    EXPECT_EQ(::GetObject(stale, sizeof lf, &lf), 0);
    EXPECT_EQ(CFont::FromHandle(stale), nullptr);
    EXPECT_FALSE(::DeleteObject(stale));
    MemoryCanvas canvas(4, 4);
    EXPECT_EQ(canvas.dc.SelectObject((HGDIOBJ)stale), nullptr);

    // A font made afterwards never takes the old handle's value.
    CFont other;
    ASSERT_TRUE(other.CreatePointFont(90, "宋体"));
    EXPECT_NE((HFONT)other, stale);
}

TEST(GdiHandles, FromHandleOfAnotherKindIsNull) {
    CPen pen(PS_SOLID, 1, kRed);
    EXPECT_EQ(CPen::FromHandle(pen), &pen);
    // The cast goes through HGDIOBJ to get past the type difference; the lookup itself must then
    // notice that the handle is a pen's.
    EXPECT_EQ(CBrush::FromHandle((HBRUSH)(HGDIOBJ)pen), nullptr);
    EXPECT_EQ(::GetObjectType(pen), OBJ_PEN);
}

TEST(GdiHandles, SelectedPenSurvivesItsDeletionInTheDC) {
    MemoryCanvas canvas(10, 3);
    {
        // The inner scope ends the wrapper's life while its pen is still selected. The DC must go
        // on drawing in red, yet GetCurrentPen has no wrapper left to answer with.
        CPen red(PS_SOLID, 1, kRed);
        canvas.dc.SelectObject(&red);
    }  // deleted while selected, as careless code does
    canvas.dc.MoveTo(0, 1);
    canvas.dc.LineTo(5, 1);
    EXPECT_EQ(canvas.At(2, 1), kRed);
    EXPECT_EQ(canvas.dc.GetCurrentPen(), nullptr);
}

// Pens and brushes selected again and again are found without the table's lock; a deletion or
// another wrapper, on this thread or another, is still seen at once.
TEST(GdiHandles, SelectingAgainSeesDeletionsAndWrappers) {
    MemoryCanvas canvas(4, 4);
    CPen red(PS_SOLID, 1, kRed), blue(PS_SOLID, 1, kBlue);
    CBrush green(kGreen);
    for (int i = 0; i < 3; ++i) {
        // Only non-null is asked here, since the pen replaced differs: the DC's initial one on the
        // first pass, blue on later ones. The loop leaves blue and green selected, which the
        // checks below rely on.
        EXPECT_NE(canvas.dc.SelectObject(&red), nullptr);
        EXPECT_EQ(canvas.dc.SelectObject(&blue), &red);
        EXPECT_NE(canvas.dc.SelectObject(&green), nullptr);
    }
    // Deleted here: selecting the stale handle fails and the DC keeps its pen.
    const HPEN redHandle = red;
    ASSERT_TRUE(red.DeleteObject());
    EXPECT_EQ(canvas.dc.SelectObject((HGDIOBJ)redHandle), nullptr);
    EXPECT_EQ(canvas.dc.GetCurrentPen(), &blue);

    // Another wrapper for the same handle: FromHandle answers the one attached now.
    const HPEN blueHandle = blue;
    EXPECT_EQ(CPen::FromHandle(blueHandle), &blue);
    // Detaching leaves the handle alive but without this wrapper, so FromHandle has to supply a
    // different one until `other` attaches. The DC still holds the same handle throughout, which
    // is why GetCurrentPen ends up answering `other`.
    blue.Detach();
    CPen* temporary = CPen::FromHandle(blueHandle);
    ASSERT_NE(temporary, nullptr);
    EXPECT_NE(temporary, &blue);
    CPen other;
    ASSERT_TRUE(other.Attach(blueHandle));
    EXPECT_EQ(CPen::FromHandle(blueHandle), &other);
    EXPECT_EQ(canvas.dc.GetCurrentPen(), &other);

    // Deleted on another thread.
    const HBRUSH greenHandle = green;
    // Green is already current, so selecting it returns itself as the previous brush. This also
    // makes the handle one this thread has just used before another thread deletes it.
    EXPECT_EQ(canvas.dc.SelectObject((HGDIOBJ)greenHandle), (HGDIOBJ)greenHandle);
    // The join puts the deletion before the checks that follow, so they do not race with it.
    std::thread([&] { EXPECT_TRUE(green.DeleteObject()); }).join();
    EXPECT_EQ(canvas.dc.SelectObject((HGDIOBJ)greenHandle), nullptr);
    EXPECT_EQ(CBrush::FromHandle(greenHandle), nullptr);
}

TEST(GdiHandles, BitmapInADCCannotBeDeleted) {
    MemoryCanvas canvas(4, 4);
    // Unlike the pen and brush above, which can be deleted while selected, a selected bitmap
    // refuses. MemoryCanvas selected this one in its constructor.
    EXPECT_FALSE(::DeleteObject(canvas.bitmap));
    CDC other;
    ASSERT_TRUE(other.CreateCompatibleDC(&canvas.dc));
    EXPECT_EQ(other.SelectObject(&canvas.bitmap), nullptr);  // one DC at a time
}

TEST(GdiHandles, StockObjectsDescribeThemselves) {
    LOGPEN pen {};
    ASSERT_EQ(::GetObject(::GetStockObject(BLACK_PEN), sizeof pen, &pen), (int)sizeof pen);
    EXPECT_EQ(pen.lopnColor, kBlack);
    LOGBRUSH brush {};
    ASSERT_GT(::GetObject(::GetStockObject(NULL_BRUSH), sizeof brush, &brush), 0);
    EXPECT_EQ(brush.lbStyle, BS_NULL);
    EXPECT_EQ(::GetStockObject(HOLLOW_BRUSH), ::GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(::DeleteObject(::GetStockObject(WHITE_BRUSH)));  // ignored, as on Windows
    EXPECT_NE(CBrush::FromHandle((HBRUSH)::GetStockObject(WHITE_BRUSH)), nullptr);
    LOGFONT lf {};
    ASSERT_EQ(::GetObject(::GetStockObject(SYSTEM_FONT), sizeof lf, &lf), 60);
    EXPECT_STREQ(lf.lfFaceName, "System");
    EXPECT_GT(lf.lfHeight, 0);
}

TEST(GdiHandles, SystemColoursAreTheClassicPalette) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), kWhite);
    EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), kBlack);
    LOGBRUSH lb {};
    ASSERT_GT(::GetObject(GetSysColorBrush(COLOR_3DFACE), sizeof lb, &lb), 0);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_3DFACE));
}

TEST(Regions, CombineAndHitTest) {
    CRgn a, b, both;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(b.CreateRectRgn(5, 5, 20, 20));
    // CombineRgn writes into a region that must already exist, so an empty one is made first.
    ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
    // The overlap runs from 5 up to 10 on both axes, a single rectangle, hence SIMPLEREGION.
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
    EXPECT_TRUE(both.PtInRegion(5, 5));
    EXPECT_FALSE(both.PtInRegion(10, 10));  // right and bottom edges are outside
    // The union is stepped, not one rectangle, though its bounding box is the full 0 to 20 square.
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    CRect box;
    both.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 20, 20));
    // Taking b out of a removes the corner from 5 to 10 and leaves an L; (7, 7) lies in the
    // removed corner.
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_DIFF), COMPLEXREGION);
    EXPECT_FALSE(both.PtInRegion(7, 7));
}

// Faces the system names map to installed families: Chinese faces (also the two misspellings
// the system's own tables carry) to the CJK face, Latin faces to Latin ones.
struct FaceCase {
    const char* face;
    bool cjk;
};
class FontFaceTest : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FontFaceTest, MapsToAnInstalledFamily) {
    platform::EnsureApplication();
    CFont font;
    ASSERT_TRUE(font.CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, GetParam().face));
    QFont qfont = platform::detail::ToQFont(font);
    // QFontInfo reports the family actually used, where the QFont alone would only repeat the one
    // requested.
    QString family = QFontInfo(qfont).family();
    if (GetParam().cjk)
        EXPECT_EQ(family, QStringLiteral("WenQuanYi Micro Hei"));
    else
        EXPECT_NE(family, QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(qfont.pixelSize(), 16);
}

INSTANTIATE_TEST_SUITE_P(Faces, FontFaceTest, ::testing::Values(
    FaceCase{"宋体", true}, FaceCase{"黑体", true}, FaceCase{"楷体_GB2312", true}, FaceCase{"仿宋_GB2312", true},
    FaceCase{"新宋体", true}, FaceCase{"System", true}, FaceCase{"Fixedsys", true}, FaceCase{"楷体_GB321", true},
    FaceCase{"GB321", true}, FaceCase{"Arial", false}, FaceCase{"Times New Roman", false},
    FaceCase{"Courier New", false}));

TEST(FontSize, PointSizeAndCellHeight) {
    MemoryCanvas canvas(4, 4);
    CFont point;
    ASSERT_TRUE(point.CreatePointFont(120, "宋体"));  // 12 points at 96 dpi
    LOGFONT lf {};
    point.GetLogFont(&lf);
    // 12 points × 96 / 72 = 16 pixels, negative because it measures the character height and not
    // the cell.
    EXPECT_EQ(lf.lfHeight, -16);

    // A positive height asks for the cell: the text metrics' height.
    CFont cell;
    ASSERT_TRUE(cell.CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体"));
    canvas.dc.SelectObject(&cell);
    TEXTMETRIC tm {};
    ASSERT_TRUE(canvas.dc.GetTextMetrics(&tm));
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
}

namespace {

// Each character is one pixel, looked up in the palette below; '.' and the space have no entry
// there.
const char* const kArrowRows[] = {
    "r.  ",
    "rr  ",
    "rrb ",
};
const ImagePaletteEntry kArrowPalette[] = {{'r', RGB(255, 0, 0)}, {'b', RGB(0, 0, 255)}};
// One entry is found by number, the other by name; the lower-case "marker" loaded below shows that
// case does not matter.
const ImageResource kBitmaps[] = {
    {7301, nullptr, 4, 3, kArrowRows, kArrowPalette, std::size(kArrowPalette), 0, 0},
    {0, "MARKER", 4, 3, kArrowRows, nullptr, 0, 0, 0},
};

}  // namespace

TEST(GdiHandles, BitmapLoadsFromTheResourceTables) {
    platform::EnsureApplication();
    platform::RegisterBitmapTable(kBitmaps, std::size(kBitmaps));
    CBitmap bmp;
    ASSERT_TRUE(bmp.LoadBitmap(7301));
    BITMAP bm {};
    ASSERT_EQ(bmp.GetBitmap(&bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 3);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap* old = dc.SelectObject(&bmp);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(255, 255, 255));  // a bitmap has no holes
    // Puts the previous bitmap back, so that bmp is no longer held by the DC when both are
    // destroyed.
    dc.SelectObject(old);
    CBitmap byName;
    EXPECT_TRUE(byName.LoadBitmap("marker"));
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(7302));
}

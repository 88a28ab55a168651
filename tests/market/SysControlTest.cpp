/*
 * Exercises the colour and font tables in g_SysControl and the helpers that create fonts and draw
 * numbers and triangles. InitColorsAndFonts reads InitColor.cfg from g_AppDir, which the fixture
 * points at a fresh folder, so a test that writes no file has no colours. The tables are global
 * and are cleared after each test. Drawing is judged by the rectangle of inked pixels on a memory
 * canvas.
 */
#include <gtest/gtest.h>

#include "market/AppPaths.h"
#include "market/SysControl.h"
#include "tests/platform/GdiTestSupport.h"
#include "tests/platform/TempDir.h"

namespace {

class SysControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        g_AppDir = CString((m_dir.path().string() + "/").c_str());
    }
    void TearDown() override { g_SysControl.Clear(); }
    TempDir m_dir;
};

TEST_F(SysControlTest, ColoursByHexIdWithTheFallbackEntry) {
    TempDir::Write(m_dir / "InitColor.cfg",
                   "[颜色]\r\nbg=1 0 0 0\r\nrise=10 255 0 0\r\nagain=10 1 2 3\r\nfall=12 0 255 0\r\n");
    InitColorsAndFonts();
    // Ids in the file are hexadecimal: the entry written as 10 answers to 0x10.
    EXPECT_EQ(GetColor(0x01), RGB(0, 0, 0));
    EXPECT_EQ(GetColor(0x10), RGB(255, 0, 0));  // the first of duplicate ids
    EXPECT_EQ(GetColor(0x12), RGB(0, 255, 0));
    EXPECT_EQ(GetColor(0x77), CLR_INVALID);     // no 0x54 entry to fall back on
    EXPECT_EQ(g_SysControl.GetColorIndex(0x77), -1);
    // The duplicate keeps its place in the table: bg is 0, rise 1, again 2 and fall 3. Lookup by
    // id stops at the first match, lookup by index still counts it.
    EXPECT_EQ(g_SysControl.GetColorByIndex(3), RGB(0, 255, 0));
    EXPECT_EQ(g_SysControl.GetColorByIndex(4), CLR_INVALID);

    TempDir::Write(m_dir / "InitColor.cfg", "[颜色]\r\nx=54 9 8 7\r\n");
    InitColorsAndFonts();
    EXPECT_EQ(GetColor(0x77), RGB(9, 8, 7));
}

TEST_F(SysControlTest, MissingColourFileLeavesFontsOnly) {
    InitColorsAndFonts();
    EXPECT_EQ(g_SysControl.GetColorCount(), 0);
    EXPECT_EQ(GetColor(1), CLR_INVALID);
    EXPECT_EQ(g_SysControl.GetFontCount(), 20);
    LOGFONT lf {};
    ASSERT_NE(GetFont(1), nullptr);
    GetFont(1)->GetLogFont(&lf);
    // A negative lfHeight asks for the character height in pixels, without the internal leading.
    EXPECT_EQ(lf.lfHeight, -28);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    GetFont(8)->GetLogFont(&lf);
    EXPECT_STREQ(lf.lfFaceName, "楷体_GB321");  // stored as written
    EXPECT_EQ(GetFont(10), nullptr);
}

TEST_F(SysControlTest, MisspeltFaceStillDrawsChineseText) {
    InitColorsAndFonts();
    MemoryCanvas canvas(80, 40);
    canvas.dc.SelectObject(GetFont(8));
    canvas.dc.SetBkMode(TRANSPARENT);
    // The length is in bytes: two Chinese characters of two bytes each. Side by side they make the
    // ink wider than it is high.
    canvas.dc.TextOut(2, 2, "中文", 4);
    CRect ink = canvas.Ink();
    EXPECT_FALSE(ink.IsRectEmpty());
    EXPECT_GT(ink.Width(), ink.Height());
}

TEST_F(SysControlTest, SetFontReplacesOrAppendsAndScreenFontsGo) {
    // The result tells the cases apart: 2 when the id was new and the font was appended, 1 when it
    // replaced the font under that id.
    EXPECT_EQ(g_SysControl.SetFont(5, CSysControl::CreateFont("宋体", 12, 0, 0)), 2);
    EXPECT_EQ(g_SysControl.SetFont(5, CSysControl::CreateFont("宋体", 14, 0, 0)), 1);
    EXPECT_EQ(g_SysControl.GetFontCount(), 1);
    g_SysControl.SetFont(0x10001, CSysControl::CreateFont("宋体", 14, 0, 0));
    g_SysControl.SetFont(0x10000, CSysControl::CreateFont("宋体", 14, 0, 0));
    // Ids above 0x10000 are the screen fonts. 0x10001 goes, while 0x10000 itself and 5 stay, which
    // leaves two of three.
    g_SysControl.RemoveScreenFonts();
    EXPECT_EQ(g_SysControl.GetFontCount(), 2);
    EXPECT_EQ(GetFont(0x10001), nullptr);
}

TEST_F(SysControlTest, CreateFontModes) {
    LOGFONT lf {};
    std::unique_ptr<CFont> f(CSysControl::CreateFont(nullptr, 22, 1, 0));
    f->GetLogFont(&lf);
    EXPECT_STREQ(lf.lfFaceName, "宋体");
    EXPECT_EQ(lf.lfHeight, -15);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    f.reset(CSysControl::CreateFont("黑体", 16, 0x02 | 0x04, 0));
    f->GetLogFont(&lf);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_TRUE(lf.lfUnderline);
    f.reset(CSysControl::CreateFont("宋体", 99, 0, 1));
    f->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -16);  // 12 points at 96 dpi
    f.reset(CSysControl::CreateFont("宋体", 15, 0, 7));
    // An unknown mode still returns a CFont object, but one without a GDI handle, so a caller has
    // to test the handle and not just the pointer.
    EXPECT_EQ(f->m_hObject, nullptr);
}

TEST_F(SysControlTest, UnderlineFontIsTwoSmaller) {
    std::unique_ptr<CFont> base(CSysControl::CreateFont("宋体", 15, 0, 0));
    CFont* u = GetUnderlineFont(*base);
    ASSERT_NE(u, nullptr);
    LOGFONT lf {};
    u->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_TRUE(lf.lfUnderline);
    EXPECT_EQ(GetUnderlineFont(nullptr), nullptr);
}

TEST_F(SysControlTest, DrawNumberTextPutsTheFractionInTheSecondFont) {
    MemoryCanvas canvas(200, 30);
    std::unique_ptr<CFont> big(CSysControl::CreateFont("宋体", 20, 0, 0));
    std::unique_ptr<CFont> small(CSysControl::CreateFont("宋体", 10, 0, 0));
    canvas.dc.SelectObject(big.get());
    canvas.dc.SetBkMode(TRANSPARENT);
    CRect rect(0, 0, 200, 30);
    int width = DrawNumberText(&canvas.dc, "12.34", -1, rect, DT_SINGLELINE | DT_RIGHT, *small);
    // Measured with whatever font is selected after the call, so the sum only fits if
    // DrawNumberText has put the big font back.
    int wholeWidth = canvas.dc.GetTextExtent("12").cx;
    canvas.dc.SelectObject(small.get());
    int fractionWidth = canvas.dc.GetTextExtent("34").cx;
    EXPECT_EQ(width, wholeWidth + fractionWidth);
    CRect ink = canvas.Ink();
    EXPECT_LE(ink.right, 200);
    EXPECT_GE(ink.right, 200 - 3);          // ends at the right edge
    EXPECT_GE(ink.left, 200 - width - 1);   // no point drawn between the parts

    // Without a decimal point there is nothing to split and the result changes its meaning from a
    // width to a line height; a caller must know which kind of text it passed.
    MemoryCanvas plain(200, 30);
    plain.dc.SelectObject(big.get());
    CRect r2(0, 0, 200, 30);
    int h = DrawNumberText(&plain.dc, "1234", -1, r2, DT_SINGLELINE | DT_RIGHT, *small);
    EXPECT_EQ(h, plain.dc.GetTextExtent("1").cy);  // DrawText's height
}

TEST_F(SysControlTest, TriangleApexUpAndDown) {
    MemoryCanvas canvas(40, 40);
    CBrush brush(kBlack);
    canvas.dc.SelectObject(&brush);
    DrawTriangle(&canvas.dc, 20, 20, 8, true);
    CRect up = canvas.Ink();
    // The apex lies the size above the centre, 20 - 8 = 12. Pointing down, the last inked row is
    // 28, and bottom is one past it, 29.
    EXPECT_EQ(up.top, 12);
    MemoryCanvas down(40, 40);
    down.dc.SelectObject(&brush);
    DrawTriangle(&down.dc, 20, 20, 8, false);
    EXPECT_EQ(down.Ink().bottom, 29);
}

}  // namespace

/*
 * Loads colour files into the global g_SysControl registry and reads the result back through
 * GetColor and the global settings. InitColor.cfg supplies the catalogue of ids with defaults, and
 * the second file then overrides ids found there. The registry outlives a test, so the folder
 * tests clear it first; the SetColor test uses its own CSysControl.
 */
#include <gtest/gtest.h>

#include "market/ColorFile.h"
#include "market/SysControl.h"
#include "tests/market/ProgramFolder.h"

namespace {

using ColorFileTest = ProgramFolder;

TEST_F(ColorFileTest, ColourFileOverridesTheCatalogueDefaults) {
    Write("InitColor.cfg", "[颜色]\r\n背景=1 0 0 0\r\n上涨=15 255 0 0\r\n边框=22 1 2 3\r\n");
    // Ids are hexadecimal in both files, so 15 is read back as 0x15, or 21. Values differ: the
    // catalogue has decimal red, green and blue, this file one hexadecimal COLORREF, where ff00 is
    // pure green.
    Write("my.clr", "[颜色]\r\n上涨=15 ff00\r\n未知=77 123\r\n[Setup]\r\n简洁风格=1\r\nRefreshWay=5\r\nGrid=3\r\n");
    g_SysControl.Clear();
    g_SysControl.AddColor(1, RGB(9, 9, 9));  // already registered: replaced, not added twice
    LoadColorFile(m_appDir + "my.clr");
    EXPECT_EQ(g_SysControl.GetColorCount(), 3);
    EXPECT_EQ(GetColor(1), RGB(0, 0, 0));
    EXPECT_EQ(GetColor(0x15), 0xff00u);
    EXPECT_EQ(GetColor(0x22), RGB(1, 2, 3));
    EXPECT_EQ(g_SysControl.GetColorIndex(0x77), -1);  // ids the catalogue lacks are ignored
    EXPECT_EQ(g_CompactQuoteStyle, 1);
    EXPECT_EQ(g_RefreshWay, 0);  // outside 0..2
    EXPECT_EQ(g_GridRaster, 3);
    EXPECT_EQ(g_CachedDrawColours[0], 0xff00u);  // colour 21
    EXPECT_EQ(g_CachedDrawColours[5], RGB(1, 2, 3));  // colour 34
}

TEST_F(ColorFileTest, MissingColourFileGivesDefaultsAndZeroSettings) {
    Write("InitColor.cfg", "[颜色]\r\n上涨=15 255 0 0\r\n");
    g_SysControl.Clear();
    g_GridRaster = 2;
    LoadColorFile(m_appDir + "none.clr");
    EXPECT_EQ(GetColor(0x15), RGB(255, 0, 0));
    EXPECT_EQ(g_GridRaster, 0);
}

TEST(SysControlSetColor, LookupReplaceAndAppend) {
    CSysControl reg;
    EXPECT_EQ(reg.SetColor(4, RGB(1, 1, 1), 0), CLR_INVALID);
    EXPECT_EQ(reg.GetColorCount(), 0);  // absent and not added
    EXPECT_EQ(reg.SetColor(4, RGB(1, 1, 1), 1), CLR_INVALID);
    // With CLR_INVALID and a last argument of 0 the call is a plain lookup.
    EXPECT_EQ(reg.SetColor(4, CLR_INVALID, 0), RGB(1, 1, 1));
    EXPECT_EQ(reg.SetColor(4, RGB(2, 2, 2), 1), CLR_INVALID);
    EXPECT_EQ(reg.GetColorCount(), 1);
    EXPECT_EQ(reg.GetColor(4), RGB(2, 2, 2));
}

}  // namespace

namespace {

TEST_F(ColorFileTest, OnlyTheColourBitsOfAFileValueCount) {
    Write("InitColor.cfg", "[颜色]\r\n边框=22 1 2 3\r\n");
    Write("my.clr", "[颜色]\r\n边框=22 ff0a0b0c\r\n");
    g_SysControl.Clear();
    LoadColorFile(m_appDir + "my.clr");
    EXPECT_EQ(GetColor(0x22), RGB(0x0c, 0x0b, 0x0a));
}

}  // namespace

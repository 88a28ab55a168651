// The colour style dialog driven through the modal-dialog hook over a temporary program folder:
// what it shows, what OK writes into the colour file and the registry, and what Cancel keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "market/ColorFile.h"
#include "market/IniFile.h"
#include "market/SysControl.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/wm/SimInput.h"
#include "resources/Resources.h"
#include "shell/ColorStyleDialog.h"
#include "tests/market/ProgramFolder.h"

namespace {

// Background, a rising colour and the cross-hair mask (white over the black default).
const char kCatalogue[] = "[颜色]\r\n背景=1 0 0 0\r\n上涨=10 255 0 0\r\n十字光标=27 255 255 255\r\n";
// The values follow the order of the entries in kCatalogue. A test that writes a catalogue of its
// own has to use row numbers that fit that one.
enum { ROW_BACKGROUND, ROW_RISE, ROW_CROSSHAIR };

class ColorStyleDialogTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        platform::EnsureApplication();
        RegisterResources();
        Write("InitColor.cfg", kCatalogue);
        g_SysControl.Clear();
        // One pick enters the hook twice: first for the style dialog, whose m_drive double-clicks
        // a row, then, nested inside that click, for the colour chooser. The chooser's colour is
        // read before SetCurrentColor, or m_chooserStart would only repeat m_chosen.
        platform::SetModalDialogHook([this](CWnd* w) {
            if (auto* chooser = dynamic_cast<CColorDialog*>(w)) {
                m_chooserStart = chooser->GetColor();
                chooser->SetCurrentColor(m_chosen);
                chooser->EndDialog(IDOK);
            } else if (auto* dlg = dynamic_cast<CColorStyleDialog*>(w)) {
                if (m_drive) m_drive(dlg);
                // A drive that leaves the dialog open gets a Cancel here, so DoModal comes back
                // and Run returns IDCANCEL instead of waiting for input.
                if (dlg->ContinueModal()) dlg->SendMessage(WM_COMMAND, IDCANCEL);
            }
        });
    }
    void TearDown() override {
        // The hook holds this fixture's pointer, so it must be removed before the fixture is gone.
        platform::SetModalDialogHook(nullptr);
        g_SysControl.Clear();
        ProgramFolder::TearDown();
    }

    // A double click on a row's name, answered in the colour chooser with `colour`.
    void PickColour(CWnd* dlg, int row, COLORREF colour) {
        auto* grid = static_cast<CGridCtrl*>(dlg->GetDlgItem(1167));
        CRect cell;
        ASSERT_TRUE(grid->GetCellRect(row, 1, &cell));
        // Set before the double click, because the chooser opens and is answered by the hook
        // inside SimulateMouse.
        m_chosen = colour;
        platform::SimulateMouse(grid->m_hWnd, WM_LBUTTONDBLCLK, cell.CenterPoint());
    }
    static void Click(CWnd* dlg, int id) { dlg->GetDlgItem(id)->SendMessage(BM_CLICK); }
    // Set m_drive before calling this: the dialog lives only for the length of DoModal, and the
    // hook runs the drive in there.
    INT_PTR Run(const char* file) {
        CColorStyleDialog dlg(m_appDir + file);
        return dlg.DoModal();
    }

    std::function<void(CColorStyleDialog*)> m_drive;
    COLORREF m_chosen { 0 };
    // Starts as no colour at all, so a chooser that never opened is not mistaken for one that
    // started at black.
    COLORREF m_chooserStart { CLR_INVALID };
};

TEST_F(ColorStyleDialogTest, CrosshairIsShownAsItsColourAndStoredAsItsMask) {
    // A blue background; the cross-hair mask still white, so it shows as blue's inverse.
    Write("my.clr", "[颜色]\r\n背景=1 400000\r\n");
    LoadColorFile(m_appDir + "my.clr");
    // Ids are hexadecimal in the files, so entry 27 is colour 39 here. my.clr does not list it,
    // which leaves the catalogue's white.
    ASSERT_EQ(GetColor(39), 0xFFFFFFu);
    m_drive = [this](CColorStyleDialog* dlg) {
        // The shown colour is the mask XOR the background: 0xFFFFFF ^ 0x400000 = 0xBFFFFF. A
        // COLORREF keeps blue in its high byte, so 0x400000 is a dark blue.
        EXPECT_EQ(dlg->GetEditedColor(ROW_CROSSHAIR), 0xBFFFFFu);
        PickColour(dlg, ROW_CROSSHAIR, RGB(0, 255, 0));
        EXPECT_EQ(m_chooserStart, 0xBFFFFFu);  // the chooser starts at the colour shown
        EXPECT_EQ(dlg->GetEditedColor(ROW_CROSSHAIR), RGB(0, 255, 0));
        Click(dlg, IDOK);
    };
    ASSERT_EQ(Run("my.clr"), IDOK);

    // The same XOR turns the picked colour back into a mask: 0x00FF00 ^ 0x400000 = 0x40FF00, the
    // value expected in the file below.
    const COLORREF mask = RGB(0, 255, 0) ^ 0x400000;
    EXPECT_EQ(GetColor(39), mask);
    CString stored;
    ReadIniString("颜色", "十字光标", stored, m_appDir + "my.clr");
    EXPECT_EQ(stored, "27 40ff00");
    // Loaded again, the mask comes back unchanged.
    g_SysControl.Clear();
    LoadColorFile(m_appDir + "my.clr");
    EXPECT_EQ(GetColor(39), mask);
}

TEST_F(ColorStyleDialogTest, CrosshairListedBeforeTheBackgroundStillRoundTrips) {
    // Here the cross-hair is row 0 and the background row 1, so the mask is listed before the
    // colour it is combined with.
    Write("InitColor.cfg", "[颜色]\r\n十字光标=27 255 255 255\r\n背景=1 0 0 0\r\n");
    Write("my.clr", "[颜色]\r\n背景=1 ffffff\r\n");
    LoadColorFile(m_appDir + "my.clr");
    m_drive = [this](CColorStyleDialog* dlg) {
        EXPECT_EQ(dlg->GetEditedColor(0), 0u);  // white mask over white shows black
        PickColour(dlg, 1, RGB(0, 0, 64));      // only the background changes
        Click(dlg, IDOK);
    };
    ASSERT_EQ(Run("my.clr"), IDOK);
    // The cross-hair keeps showing black over the new background.
    EXPECT_EQ(CrosshairMaskToColor(GetColor(39), GetColor(1)), 0u);
    // Black shown over 0x400000 needs the mask 0 ^ 0x400000, which is the background's own value.
    EXPECT_EQ(GetColor(39), RGB(0, 0, 64));
}

TEST_F(ColorStyleDialogTest, OkWritesOnlyTheColoursThatDifferFromTheirDefaults) {
    // The background is listed although it equals its default: the next write drops it.
    Write("my.clr", "; mine\r\n[颜色]\r\n背景=1 0\r\n[Setup]\r\nGrid=2\r\n");
    LoadColorFile(m_appDir + "my.clr");
    m_drive = [this](CColorStyleDialog* dlg) {
        PickColour(dlg, ROW_RISE, RGB(200, 0, 0));
        Click(dlg, IDOK);
    };
    ASSERT_EQ(Run("my.clr"), IDOK);
    // 200 is c8 in hexadecimal. The cross-hair is not listed, as its mask over the unchanged black
    // is still the default white, and the remark and the [Setup] section survive the rewrite.
    EXPECT_EQ(Read("my.clr"), "; mine\r\n[颜色]\r\n上涨=10 c8\r\n[Setup]\r\nGrid=2\r\n");
    EXPECT_EQ(GetColor(0x10), RGB(200, 0, 0));
    EXPECT_EQ(GetColor(1), 0u);
}

TEST_F(ColorStyleDialogTest, ANewBackgroundKeepsTheCrosshairAsItShows) {
    m_drive = [this](CColorStyleDialog* dlg) {
        PickColour(dlg, ROW_BACKGROUND, RGB(1, 2, 3));
        Click(dlg, IDOK);
    };
    LoadColorFile(m_appDir + "my.clr");
    ASSERT_EQ(Run("my.clr"), IDOK);
    EXPECT_EQ(CrosshairMaskToColor(GetColor(39), GetColor(1)), 0xFFFFFFu);
    // Only the background was picked, yet two entries are written: RGB(1, 2, 3) is 0x030201, and
    // to go on showing white the mask becomes 0xFFFFFF ^ 0x030201 = 0xFCFDFE.
    EXPECT_EQ(Read("my.clr"), "[颜色]\r\n背景=1 30201\r\n十字光标=27 fcfdfe\r\n");
}

TEST_F(ColorStyleDialogTest, StyleSettingsAloneLeaveTheColoursUntouched) {
    const char kColours[] = "[颜色]\r\n上涨=10 ff\r\n";
    Write("my.clr", kColours);
    LoadColorFile(m_appDir + "my.clr");
    m_drive = [](CColorStyleDialog* dlg) {
        EXPECT_EQ(dlg->IsDlgButtonChecked(1273), 1u);  // RefreshWay 0
        EXPECT_EQ(dlg->IsDlgButtonChecked(1276), 1u);  // no raster
        // Each radio button stands for its distance from the first of its group: 1274 - 1273 gives
        // RefreshWay 1, and 1279 - 1276 gives raster 3.
        Click(dlg, 1274);
        Click(dlg, 1279);
        Click(dlg, 1189);
        Click(dlg, IDOK);
    };
    ASSERT_EQ(Run("my.clr"), IDOK);
    EXPECT_EQ(Read("my.clr"), std::string(kColours) + "[Setup]\r\nOddEvenBackDiff=1\r\nRefreshWay=1\r\nGrid=3\r\n");
    EXPECT_EQ(g_RefreshWay, 1);
    EXPECT_EQ(g_GridRaster, 3);
    EXPECT_EQ(g_OddEvenBackDiff, 1);
    EXPECT_EQ(g_CompactQuoteStyle, 0);
}

TEST_F(ColorStyleDialogTest, OkOnAMissingColourFileCreatesIt) {
    LoadColorFile(m_appDir + "new.clr");
    m_drive = [this](CColorStyleDialog* dlg) {
        PickColour(dlg, ROW_RISE, RGB(200, 0, 0));
        Click(dlg, IDOK);
    };
    ASSERT_EQ(Run("new.clr"), IDOK);
    CString stored;
    ReadIniString("颜色", "上涨", stored, m_appDir + "new.clr");
    EXPECT_EQ(stored, "10 c8");
    EXPECT_EQ(GetColor(0x10), RGB(200, 0, 0));
}

TEST_F(ColorStyleDialogTest, AFileThatCannotBeWrittenKeepsTheDialogOpenAndAppliesNothing) {
    // A directory under the file's name makes the write fail.
    std::filesystem::create_directory(Native("dir.clr"));
    LoadColorFile(m_appDir + "dir.clr");
    bool stayedOpen = false;
    m_drive = [&](CColorStyleDialog* dlg) {
        PickColour(dlg, ROW_RISE, RGB(200, 0, 0));
        Click(dlg, 1277);
        Click(dlg, IDOK);
        // Read right after OK, before the hook's closing Cancel ends the dialog; that Cancel is
        // why Run reports IDCANCEL above a refused save.
        stayedOpen = dlg->ContinueModal();
    };
    EXPECT_EQ(Run("dir.clr"), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(m_messages.size(), 1u);
    // rfind with position 0 only tests how the message begins, so whatever follows this text is
    // left open.
    EXPECT_EQ(m_messages[0].rfind("保存颜色文件失败！", 0), 0u);
    EXPECT_EQ(GetColor(0x10), RGB(255, 0, 0));
    EXPECT_EQ(g_GridRaster, 0);
}

TEST_F(ColorStyleDialogTest, CancelChangesNothing) {
    const char kFile[] = "[颜色]\r\n背景=1 ffffff\r\n";
    Write("my.clr", kFile);
    LoadColorFile(m_appDir + "my.clr");
    m_drive = [this](CColorStyleDialog* dlg) {
        PickColour(dlg, ROW_BACKGROUND, RGB(9, 9, 9));
        // Changes a style setting as well, so that the g_RefreshWay check at the end proves Cancel
        // drops more than the colours.
        Click(dlg, 1275);
        Click(dlg, IDCANCEL);
    };
    EXPECT_EQ(Run("my.clr"), IDCANCEL);
    EXPECT_EQ(Read("my.clr"), kFile);
    EXPECT_EQ(GetColor(1), 0xFFFFFFu);
    EXPECT_EQ(g_RefreshWay, 0);
}

}  // namespace

namespace {

struct CaptionCase {
    const char* path;
    const char* expected;
};
class ColorFileCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(ColorFileCaptionTest, NamesAFileOfTheProgramFolderByItsName) {
    const CaptionCase& c = GetParam();
    // Inside the program folder the folder's part is cut off, and outside it the whole path stays.
    // In both cases separating backslashes come out as slashes, as in "clr/蓝色.clr".
    EXPECT_EQ(ColorFileCaptionName(c.path, "/opt/lirano\\"), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Paths, ColorFileCaptionTest, ::testing::Values(
    CaptionCase{"/opt/lirano\\default.clr", "default.clr"},
    CaptionCase{"/opt/lirano\\clr\\蓝色.clr", "clr/蓝色.clr"},
    CaptionCase{"/home/me\\mine.clr", "/home/me/mine.clr"},
    CaptionCase{"/home/me/俓.clr", "/home/me/俓.clr"},   // 俓 ends in the byte of a backslash
    CaptionCase{"", ""}));

}  // namespace

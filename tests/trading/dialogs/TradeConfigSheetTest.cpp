// The trade settings sheet as the frame and the trade bar run it: the option bytes and their
// file, the [System] keys, the hot keys and the per-variety defaults of "FutVarityCli.dat".
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/InstrumentTables.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/controls/TabCtrl.h"
#include "platform/wm/SimInput.h"
#include "resources/Resources.h"
#include "tests/platform/TempDir.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"
#include "trading/dialogs/FourFieldDlg.h"
#include "trading/dialogs/TradeConfigSheet.h"

namespace {

// Runs the settings sheet modally in a temporary folder and checks the globals and files it
// leaves. RunSheet hands the shown sheet to a test's function, which sets controls by id and
// presses OK or Cancel. OK stores the first page: the option bytes in "TaBaseCfg.dat", other
// fields as [System] keys of the ini file. Hot key digits and edits of variety rows take effect at
// once and survive a Cancel. The settings are globals shared by the whole process, so SetUp resets
// them before a test, and the variety list is used under the instrument tables lock.
FutVarityRecord Variety(const char* key, const char* letters, double tick, int multiplier, int lots) {
    FutVarityRecord v {};
    // The key is four raw bytes without a terminator, so the text passed in needs at least four
    // characters. The letters field holds two bytes: "a" copies one and leaves the other zero,
    // while "cu" fills both and has no terminator either.
    std::memcpy(v.key, key, 4);
    std::memcpy(v.letters, letters, strnlen(letters, 2));
    v.priceTick = tick;
    v.multiplier = multiplier;
    v.defaultLots = lots;
    return v;
}

class TradeConfigSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        RegisterResources();
        g_AppDir = (m_dir.path().string() + "/").c_str();
        g_TradeIniPath = (m_dir / "LrTrade.ini").c_str();
        // The suite shares one process: every setting starts from its start-up default.
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        // The growth steps before any change; SheetEndTest compares against this 3000.
        g_TradeArrayGrowBy[0] = 3000;
        g_TradeArrayGrowBy[1] = 2000;
        g_PriceEditDigits = 2;
        g_OneKeyAutoCancelSecs = 9;
        g_PriceMoreDots = g_GuajiaMoreDots = 0;
        g_OrderFocusField = 0;
        g_KeypadDefaultVariety = {};
        g_OnekeyHot = "123479";
        g_SoundOff = 0;
        // Held until SetUp returns. A derived SetUp that adds varieties takes the lock for itself
        // after calling this one.
        CInstrumentTablesWriteLock lock;
        // Emptied so that records of an earlier test do not shift the indexes the tests rely on.
        g_FutVarietyList.RemoveAll();
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_messages.push_back(text.c_str());
            return IDOK;
        });
    }
    // The hooks refer to the fixture and to locals of RunSheet, which are gone when the next test
    // runs.
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        platform::SetMessageBoxHook(nullptr);
    }

    // Runs the sheet; `act` works on the sheet while it is shown and ends it.
    INT_PTR RunSheet(const std::function<void(CTradeConfigSheet&)>& act, const char* caption = "Lirano交易师设置") {
        CTradeConfigSheet sheet(caption, nullptr, 0);
        platform::SetModalDialogHook([&](CWnd* pWnd) {
            // A window other than the sheet is taken to be the four-field edit without a check, so
            // a test must not cause another kind of dialog. The edit opens while `act` is still
            // running, and the hook is then entered a second time.
            if (pWnd == &sheet) act(sheet);
            else if (m_onFourFields) m_onFourFields(static_cast<CFourFieldDlg*>(pWnd));
        });
        // The result is the button that ended the sheet, IDOK or IDCANCEL, which tells an accepted
        // OK from a refused one.
        return sheet.DoModal();
    }
    static std::string Text(CWnd& page, int id) {
        CString text;
        page.GetDlgItemText(id, text);
        return text.c_str();
    }
    // The OK handling is finished when this returns: the test with the unwritable file reads its
    // message on the next lines.
    static void Ok(CTradeConfigSheet& sheet) { sheet.PressButton(PSBTN_OK); }
    static void Cancel(CTradeConfigSheet& sheet) { sheet.PressButton(PSBTN_CANCEL); }
    // A missing key and an empty value both give "", which the key cases use to say that nothing
    // was written.
    std::string SystemKey(const char* key) {
        char text[100] = {};
        GetPrivateProfileString("System", key, "", text, sizeof text, g_TradeIniPath);
        return text;
    }
    std::string File(const char* name) { return TempDir::Read(m_dir / name); }
    bool Exists(const char* name) { return std::filesystem::exists(m_dir / name); }

    TempDir m_dir;
    std::vector<std::string> m_messages;
    std::function<void(CFourFieldDlg*)> m_onFourFields;
};

// ---- the sheet ----------------------------------------------------------------------------

TEST_F(TradeConfigSheetTest, SheetHasItsTwoPagesWithoutApplyAndShowsTheSettingsHeld) {
    // These two bytes are seen below as the checked boxes 1133 and 1274, while option 0, box 1131,
    // stays clear.
    g_TradeBaseOptions[2] = 1;
    g_TradeBaseOptions[15] = 1;
    g_TradeBaseOptions[21] = 7;  // out of range: shown and kept as 0
    g_PriceEditDigits = 3;
    g_OneKeyAutoCancelSecs = 15;
    g_OrderFocusField = 2;
    g_OnekeyHot = "987654";
    EXPECT_EQ(RunSheet([&](CTradeConfigSheet& sheet) {
                  CString title;
                  sheet.GetWindowText(title);
                  EXPECT_EQ(title, "下单设置");
                  // A property sheet normally carries an Apply button; this one must not.
                  EXPECT_EQ(sheet.GetDlgItem(ID_APPLY_NOW), nullptr);
                  EXPECT_EQ(sheet.GetPageCount(), 2);
                  for (int i = 0; i < 2; ++i) {
                      char buf[32] = {};
                      TCITEM it {};
                      it.mask = TCIF_TEXT;
                      it.pszText = buf;
                      it.cchTextMax = sizeof buf;
                      sheet.GetTabControl()->GetItem(i, &it);
                      EXPECT_STREQ(buf, i == 0 ? "基本" : "期货合约");
                  }
                  CWnd& page = sheet.m_pageBase;
                  EXPECT_EQ(page.IsDlgButtonChecked(1133), BST_CHECKED);
                  EXPECT_EQ(page.IsDlgButtonChecked(1131), BST_UNCHECKED);
                  EXPECT_EQ(page.IsDlgButtonChecked(1274), BST_CHECKED);
                  EXPECT_EQ(Text(page, 1432), "0");
                  EXPECT_EQ(Text(page, 1421), "3");
                  EXPECT_EQ(Text(page, 1424), "15");
                  // The focus field is held as a number and shown as a word: 2 appears as 合约.
                  EXPECT_EQ(Text(page, 1435), "合约");
                  // The six hot keys lie in fields 1426 to 1431 in the order of the string, so
                  // "987654" shows 9 in the first and 4 in the last.
                  EXPECT_EQ(Text(page, 1426), "9");
                  EXPECT_EQ(Text(page, 1431), "4");
                  Cancel(sheet);
              }, "下单设置"),
              IDCANCEL);
    // The sheet was cancelled, and still the 7 is now 0: the correction is made in memory and does
    // not wait for OK.
    EXPECT_EQ(g_TradeBaseOptions[21], 0);
}

// ---- the option bytes ---------------------------------------------------------------------

struct SimplestCase {
    const char* name;
    bool allHiddenAtStart;  // options 16, 23, 24, 25 and 26 set
    int clickedBox;         // the check box the user toggles
    BYTE want[5];           // options 16, 23, 24, 25, 26 after OK
};
class SimplestOptionTest : public TradeConfigSheetTest, public ::testing::WithParamInterface<SimplestCase> {};

// Ticking 26 sets the four others and clearing it clears them. Clearing one of the four also
// clears 26 and leaves the other three: box 1153 gives {1, 1, 0, 1, 0}. Ticking one of them alone
// does not set 26.
TEST_P(SimplestOptionTest, OptionTwentySixSwitchesTheFourHidingOptions) {
    const auto& c = GetParam();
    // In the same order as `want`, whose entries are compared by position.
    const int hiding[5] = {16, 23, 24, 25, 26};
    for (int i : hiding) g_TradeBaseOptions[i] = c.allHiddenAtStart;
    EXPECT_EQ(RunSheet([&](CTradeConfigSheet& sheet) {
                  CWnd& page = sheet.m_pageBase;
                  // Flips the box from its present state, so one line serves the cases that tick
                  // and those that clear.
                  page.CheckDlgButton(c.clickedBox, page.IsDlgButtonChecked(c.clickedBox) ? BST_UNCHECKED : BST_CHECKED);
                  Ok(sheet);
              }),
              IDOK);
    const std::string file = File("TaBaseCfg.dat");
    // An assertion, because the loop reads bytes up to offset 26 of the file.
    ASSERT_EQ(file.size(), (size_t)TRADE_BASE_OPTION_COUNT);
    for (int i = 0; i < 5; ++i) {
        // The byte offset in the file is the option's number. File and memory are both compared,
        // as they must not drift apart.
        EXPECT_EQ((BYTE)file[hiding[i]], c.want[i]) << "option " << hiding[i];
        EXPECT_EQ(g_TradeBaseOptions[hiding[i]], c.want[i]) << "option " << hiding[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SimplestOptionTest, ::testing::Values(
    SimplestCase{"On", false, 1155, {1, 1, 1, 1, 1}},
    SimplestCase{"OneOfFourOff", true, 1153, {1, 1, 0, 1, 0}},
    SimplestCase{"Off", true, 1155, {0, 0, 0, 0, 0}},
    SimplestCase{"OneOfFourOnAlone", false, 1146, {1, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
    const char* name;
    bool change;   // tick "撤单需确认"
    bool ok;
    bool written;  // "TaBaseCfg.dat" written, option 2 set in memory
};
class SheetEndTest : public TradeConfigSheetTest, public ::testing::WithParamInterface<EndCase> {};

// The file is written when OK meets a changed box; OK without a change and Cancel with one leave
// both the file and the memory alone.
TEST_P(SheetEndTest, OkWritesOnlyAChangeAndCancelNothing) {
    const auto& c = GetParam();
    // Set before the sheet opens, so it is not a change in itself: the "OkUnchanged" case has it
    // too and keeps the step at 3000.
    g_TradeBaseOptions[18] = 1;
    RunSheet([&](CTradeConfigSheet& sheet) {
        if (c.change) sheet.m_pageBase.CheckDlgButton(1133, BST_CHECKED);
        c.ok ? Ok(sheet) : Cancel(sheet);
    });
    EXPECT_EQ(Exists("TaBaseCfg.dat"), c.written);
    EXPECT_EQ(g_TradeBaseOptions[2], c.written ? 1 : 0);
    // A change while option 18 is set raises the growth steps.
    EXPECT_EQ(g_TradeArrayGrowBy[0], c.written ? 12000 : 3000);
    // An option box touches its own file and no [System] key, so the ini file is not even created.
    EXPECT_FALSE(Exists("LrTrade.ini"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SheetEndTest, ::testing::Values(
    EndCase{"OkWithChange", true, true, true},
    EndCase{"OkUnchanged", false, true, false},
    EndCase{"CancelWithChange", true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TradeConfigSheetTest, UnwritableOptionFileIsReportedAndKeepsTheSheetOpen) {
    std::filesystem::create_directory(m_dir.path() / "TaBaseCfg.dat");  // no file can take its place
    int okPresses = 0;
    // The first OK fails and leaves the sheet running, the second ends it; the IDOK expected here
    // comes from the second.
    EXPECT_EQ(RunSheet([&](CTradeConfigSheet& sheet) {
                  sheet.m_pageBase.CheckDlgButton(1131, BST_CHECKED);
                  Ok(sheet);
                  ++okPresses;
                  EXPECT_TRUE(::IsWindow(sheet.GetSafeHwnd()));
                  ASSERT_EQ(m_messages.size(), 1u);
                  EXPECT_NE(m_messages[0].find("TaBaseCfg.dat"), std::string::npos);
                  // Takes the obstacle away while the sheet is still open.
                  std::filesystem::remove(m_dir.path() / "TaBaseCfg.dat");
                  Ok(sheet);  // nothing else changed: the failed write is tried again
                  ++okPresses;
              }),
              IDOK);
    // Shows that the function ran past both presses and did not stop at the assertion inside it.
    EXPECT_EQ(okPresses, 2);
    const std::string file = File("TaBaseCfg.dat");
    ASSERT_EQ(file.size(), (size_t)TRADE_BASE_OPTION_COUNT);
    // Box 1131 is option 0, the first byte. The change survived the failed write and reached the
    // file with the second.
    EXPECT_EQ(file[0], 1);
}

TEST_F(TradeConfigSheetTest, SheetOpenedAgainShowsWhatTheFirstOkStored) {
    RunSheet([&](CTradeConfigSheet& sheet) {
        CWnd& page = sheet.m_pageBase;
        page.CheckDlgButton(1148, BST_CHECKED);
        page.CheckDlgButton(1274, BST_CHECKED);
        page.CheckDlgButton(1273, BST_UNCHECKED);
        page.SetDlgItemText(1432, "2");
        page.SetDlgItemText(1424, "25");
        Ok(sheet);
    });
    // A second sheet object is built, so what it shows comes from the stored settings and not from
    // controls left over from the first run.
    RunSheet([&](CTradeConfigSheet& sheet) {
        CWnd& page = sheet.m_pageBase;
        EXPECT_EQ(page.IsDlgButtonChecked(1148), BST_CHECKED);
        EXPECT_EQ(page.IsDlgButtonChecked(1274), BST_CHECKED);
        EXPECT_EQ(Text(page, 1432), "2");
        EXPECT_EQ(Text(page, 1424), "25");
        Cancel(sheet);
    });
    const std::string file = File("TaBaseCfg.dat");
    ASSERT_EQ(file.size(), (size_t)TRADE_BASE_OPTION_COUNT);
    // The file repeats what the second sheet showed: box 1274 is option 15 and the number in field
    // 1432 is option 21.
    EXPECT_EQ(file[15], 1);
    EXPECT_EQ(file[18], 1);
    EXPECT_EQ(file[21], 2);
}

// ---- the [System] keys --------------------------------------------------------------------

struct KeyCase {
    const char* name;
    int field;
    const char* text;
    const char* key;
    const char* written;  // "" nothing
};
class SheetSystemKeyTest : public TradeConfigSheetTest, public ::testing::WithParamInterface<KeyCase> {};

// The sheet is run once per row of the table, with one field changed and OK pressed, and then the
// key is read back from the ini file.
TEST_P(SheetSystemKeyTest, ChangedFieldWritesItsKey) {
    const auto& c = GetParam();
    // Differs from the 30 typed in the auto-cancel case, so that the field counts as changed.
    g_OneKeyAutoCancelSecs = 100;
    {
        CInstrumentTablesWriteLock lock;
        // The varieties the keypad cases look up by letters. "sc" and "a" are found, one with two
        // letters and one with a single letter; "zz" matches none.
        g_FutVarietyList.Add(Variety("0CU0", "cu", 10, 5, 1));
        g_FutVarietyList.Add(Variety("3SC0", "sc", 0.1, 1000, 1));
        g_FutVarietyList.Add(Variety("5IF0", "IF", 0.2, 300, 1));
        g_FutVarietyList.Add(Variety("1A00", "a", 1, 10, 1));
    }
    EXPECT_EQ(RunSheet([&](CTradeConfigSheet& sheet) {
                  // This field is set by a key and not by text. The key '5' gives 4 in the ini
                  // file, so the stored number is one less than the key; the `text` of that case
                  // is not used.
                  if (c.field == 1435) sheet.m_pageBase.GetDlgItem(1435)->SendMessage(WM_CHAR, '5', 0);
                  else sheet.m_pageBase.SetDlgItemText(c.field, c.text);
                  Ok(sheet);
              }),
              IDOK);
    EXPECT_EQ(SystemKey(c.key), c.written);
}

// The keypad value is the key's first character as a hexadecimal code, then the rest of the key,
// then the letters. For "3SC0" the '3' is 33, which gives "33 SC0 sc"; for "1A00" it is 31. A
// digit count of 12 and an unknown variety are ignored without stopping OK, so their key stays
// missing.
INSTANTIATE_TEST_SUITE_P(Cases, SheetSystemKeyTest, ::testing::Values(
    KeyCase{"PriceDigits", 1421, "7", "PriceMaskDigtals", "7"},
    KeyCase{"PriceDigitsTwelveIgnored", 1421, "12", "PriceMaskDigtals", ""},
    KeyCase{"AutoCancelBelowTheOldHundred", 1424, "30", "OnekeyWtAutoDelSecs", "30"},
    KeyCase{"GuajiaDots", 1423, "5", "GuajiaMoreDots", "5"},
    KeyCase{"PriceDots", 1425, "3", "PriceMoreDots", "3"},
    KeyCase{"KeypadVarietyTwoLetters", 1422, "sc", "VaritySmlKbdDefault", "33 SC0 sc"},
    KeyCase{"KeypadVarietyOneLetter", 1422, "a", "VaritySmlKbdDefault", "31 A00 a"},
    KeyCase{"KeypadVarietyUnknown", 1422, "zz", "VaritySmlKbdDefault", ""},
    KeyCase{"FocusFieldByItsKey", 1435, "", "WtFocus", "4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TradeConfigSheetTest, KeypadVarietyChosenIsHeldAndShownAgain) {
    {
        CInstrumentTablesWriteLock lock;
        g_FutVarietyList.Add(Variety("0RB0", "rb", 1, 10, 1));
    }
    RunSheet([&](CTradeConfigSheet& sheet) {
        sheet.m_pageBase.SetDlgItemText(1422, "rb");
        Ok(sheet);
    });
    // The length is given because two letters fill the field and leave no terminator.
    EXPECT_EQ(std::string(g_KeypadDefaultVariety.letters, 2), "rb");
    EXPECT_EQ(g_KeypadDefaultVariety.key[0], '0');
    // Opened again to show that the held record is turned back into its letters.
    RunSheet([&](CTradeConfigSheet& sheet) {
        EXPECT_EQ(Text(sheet.m_pageBase, 1422), "rb");
        Cancel(sheet);
    });
}

// ---- the hot keys -------------------------------------------------------------------------

TEST_F(TradeConfigSheetTest, HotKeyDigitTakesEffectAtOnceAndALetterIsRefused) {
    g_OnekeyHot = "123479";
    std::string afterDigit;
    RunSheet([&](CTradeConfigSheet& sheet) {
        CWnd& page = sheet.m_pageBase;
        CWnd* pField = page.GetDlgItem(1428);
        pField->SetFocus();
        // Selects the digit already there, so that the typed character replaces it.
        pField->SendMessage(EM_SETSEL, 0, -1);
        // Field 1428 is the third hot key, so "123479" becomes "125479".
        platform::SimulateText(pField->GetSafeHwnd(), "5");
        // Read while the sheet is still open, before OK or Cancel could have stored anything.
        afterDigit = g_OnekeyHot.c_str();
        CWnd* pLetterField = page.GetDlgItem(1430);
        pLetterField->SetFocus();
        pLetterField->SendMessage(EM_SETSEL, 0, -1);
        platform::SimulateText(pLetterField->GetSafeHwnd(), "x");
        // The fifth hot key is still 7: the letter neither stays in the field nor reaches the
        // string, and the focus does not move on.
        EXPECT_EQ(Text(page, 1430), "7");
        EXPECT_EQ(::GetFocus(), pLetterField->GetSafeHwnd());
        Cancel(sheet);  // the digit stays
    });
    EXPECT_EQ(afterDigit, "125479");
    EXPECT_EQ(g_OnekeyHot, "125479");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("数字"), std::string::npos);
}

// ---- the variety page ---------------------------------------------------------------------

class VarietyPageTest : public TradeConfigSheetTest {
protected:
    // Three records with different default lots, in the order of the page's rows, so row 1 is "sc"
    // with 2 lots.
    void SetUp() override {
        TradeConfigSheetTest::SetUp();
        // Taken after the base SetUp has returned and released its own lock.
        CInstrumentTablesWriteLock lock;
        g_FutVarietyList.Add(Variety("0CU0", "cu", 10, 5, 1));
        g_FutVarietyList.Add(Variety("3SC0", "sc", 0.1, 1000, 2));
        g_FutVarietyList.Add(Variety("1A00", "a", 1, 10, 3));
    }
    // The list's memory as raw bytes, 39 per record, which is the layout of "FutVarityCli.dat". It
    // takes the read lock itself, and the tests call it before they take theirs.
    std::string Table() {
        CInstrumentTablesReadLock lock;
        return std::string((const char*)g_FutVarietyList.GetData(), (size_t)g_FutVarietyList.GetSize() * 39);
    }
    // Double-clicks row `row` of the page and answers the edit with `values`; the rows' texts
    // after the edit.
    std::vector<std::string> EditRow(int row, std::vector<UINT> values) {
        std::vector<std::string> shown;
        // Refers to `values` by reference, so it may be used just while EditRow runs.
        m_onFourFields = [&](CFourFieldDlg* pDlg) {
            CString caption;
            pDlg->GetWindowText(caption);
            m_fourFieldCaption = caption.c_str();
            // Fills fields 1394 to 1397 from values[0] to values[3], so `values` needs four
            // entries.
            for (int i = 0; i < 4; ++i) {
                CString text;
                text.Format("%u", values[i]);
                pDlg->SetDlgItemText(1394 + i, text);
            }
            pDlg->SendMessage(WM_COMMAND, IDOK, 0);
        };
        RunSheet([&](CTradeConfigSheet& sheet) {
            // The page is activated first, because a property page's window and its list may not
            // exist until the page is shown.
            sheet.SetActivePage(1);
            CListCtrl& list = sheet.m_pagePz.m_ctlList;
            NMITEMACTIVATE n {};
            n.hdr.hwndFrom = list.GetSafeHwnd();
            n.hdr.idFrom = 1006;
            n.hdr.code = NM_DBLCLK;
            n.iItem = row;
            // Sends the notification a double-click on the row would cause. The edit dialog opens
            // and closes inside this call, so the rows read below already show its result.
            sheet.m_pagePz.SendMessage(WM_NOTIFY, 1006, (LPARAM)&n);
            for (int r = 0; r < list.GetItemCount(); ++r) {
                std::string line;
                // The eight columns of a row joined with '|', so a test compares a row in one
                // string.
                for (int c = 0; c < 8; ++c) line += std::string(list.GetItemText(r, c).c_str()) + (c < 7 ? "|" : "");
                shown.push_back(line);
            }
            // Cancelled on purpose: the edit was stored when its own dialog closed and does not
            // depend on the sheet's OK.
            Cancel(sheet);
        });
        return shown;
    }
    std::string m_fourFieldCaption;
};

TEST_F(VarietyPageTest, RowsShowEachVarietyAndAnEditRewritesOnlyItsRecord) {
    // A complete file is put in place first, so the edit has a record to replace and the rest of
    // the file can be compared.
    TempDir::Write(m_dir / "FutVarityCli.dat", Table());
    std::string before = File("FutVarityCli.dat");
    auto rows = EditRow(1, {4999, 30, 40, 50});
    EXPECT_EQ(m_fourFieldCaption, "合约代码: sc");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "上期|cu|10.000|5|1|0|0|0");
    // The four values typed are the last four columns; the exchange, letters, tick and multiplier
    // are as before.
    EXPECT_EQ(rows[1], "沪能源|sc|0.100|1000|4999|30|40|50");
    EXPECT_EQ(rows[2], "大连|a|1.000|10|3|0|0|0");
    const std::string after = File("FutVarityCli.dat");
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // Record 1 covers bytes 39 to 77, so bytes outside that range must be the same as before
        // the edit.
        if (i < 39 || i >= 78) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    // File and list in memory agree byte for byte after the edit.
    EXPECT_EQ(after, Table());
    CInstrumentTablesReadLock lock;
    EXPECT_EQ(g_FutVarietyList[1].defaultLots, 4999);
    EXPECT_EQ(g_FutVarietyList[1].trailingTicks, 50);
}

// 4999 is accepted in the test above and 5000 is not, so the values end just below 5000. The row,
// the file and the list keep the old lot number of 1, and OK in the edit dialog still closes it.
TEST_F(VarietyPageTest, ValuesOfFiveThousandAreIgnored) {
    TempDir::Write(m_dir / "FutVarityCli.dat", Table());
    const auto rows = EditRow(0, {5000, 6000, 0, 0});
    EXPECT_EQ(rows[0], "上期|cu|10.000|5|1|0|0|0");
    EXPECT_EQ(File("FutVarityCli.dat"), Table());
    CInstrumentTablesReadLock lock;
    EXPECT_EQ(g_FutVarietyList[0].defaultLots, 1);
}

TEST_F(VarietyPageTest, MissingOrShortFileIsWrittenWhole) {
    // In the first round there is no file. In the second it is cut to 39 bytes, a single record,
    // so the place of row 2 lies beyond its end.
    for (bool missing : {true, false}) {
        if (!missing) TempDir::Write(m_dir / "FutVarityCli.dat", Table().substr(0, 39));
        // The lots differ between the rounds, 7 and then 8, so the second edit is a change as
        // well.
        EditRow(2, {missing ? 7u : 8u, 0, 0, 0});
        const std::string file = File("FutVarityCli.dat");
        // Three records of 39 bytes make 117: the whole list is written, not just the edited
        // record.
        EXPECT_EQ(file.size(), 3u * 39) << (missing ? "missing" : "short");
        EXPECT_EQ(file, Table());
    }
}

TEST_F(VarietyPageTest, UnwritableFileIsReported) {
    // A directory under the file's name keeps the file from being written.
    std::filesystem::create_directory(m_dir.path() / "FutVarityCli.dat");
    EditRow(0, {9, 0, 0, 0});
    // One message for the failed write, and it names the file.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("FutVarityCli.dat"), std::string::npos);
    CInstrumentTablesReadLock lock;
    EXPECT_EQ(g_FutVarietyList[0].defaultLots, 9);  // kept for this run
}

}  // namespace

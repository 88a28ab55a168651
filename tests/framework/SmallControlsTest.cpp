// The small controls: the colour button's colours and faces, the hot-key combo box, the date
// box's day steps and checks.
#include <gtest/gtest.h>

#include "framework/ColorButton.h"
#include "framework/DateEditBox.h"
#include "framework/HotkeyComboBox.h"
#include "platform/controls/ScrollBar.h"
#include "platform/wm/ControlDefs.h"
#include "platform/wm/OwnerDraw.h"
#include "resources/Resources.h"
#include "tests/platform/GdiTestSupport.h"

namespace {

// A top-level window for the controls, recording the commands they post to it.
class CHost : public CWnd {
public:
    CHost() { EXPECT_TRUE(CreateEx(0, AFX_WND, "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr)); }
    ~CHost() override { DestroyWindow(); }
    // Keeps the raw parameters: wParam holds the control id and the notification code, lParam the
    // control's window.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        m_Commands.push_back({wParam, lParam});
        return TRUE;
    }
    std::vector<std::pair<WPARAM, LPARAM>> m_Commands;
};

// ---- CColorButton -------------------------------------------------------------------------------

struct KeepCase {
    int keep;
    bool textChanges;
    bool faceChanges;
};

class ColorButtonKeepTest : public ::testing::TestWithParam<KeepCase> {};

// The expected colours for the kept parts are read from the button before the call, so the test
// does not depend on its defaults. No window is created: the colours can be set on the bare
// object.
TEST_P(ColorButtonKeepTest, SetColorsKeepsWhatItIsTold) {
    const KeepCase& c = GetParam();
    CColorButton button;
    const COLORREF text = button.m_clrText, face = button.m_clrFace;
    button.SetColors(kRed, kBlue, c.keep);
    EXPECT_EQ(button.m_clrText, c.textChanges ? kRed : text);
    EXPECT_EQ(button.m_clrFace, c.faceChanges ? kBlue : face);
}

INSTANTIATE_TEST_SUITE_P(Bits, ColorButtonKeepTest, ::testing::Values(
    KeepCase{0, true, true},
    KeepCase{COLOR_KEEP_TEXT, false, true},
    KeepCase{COLOR_KEEP_FACE, true, false},
    KeepCase{COLOR_KEEP_TEXT | COLOR_KEEP_FACE, false, false}));

struct FaceCase {
    const char* what;
    UINT state;
    COLORREF corner;  // the top-left pixel
    COLORREF inside;  // a pixel of the face
};

class ColorButtonFaceTest : public ::testing::TestWithParam<FaceCase> {};

// Pixel (0, 0) belongs to the frame and (6, 6) lies well inside it, so the two can be checked
// apart. Pressed and default change only the frame; disabled keeps the raised frame but replaces
// the green set by SetColors with the system's button face.
TEST_P(ColorButtonFaceTest, DrawsTheFaceAndTheFrameOfItsState) {
    const FaceCase& c = GetParam();
    CHost host;
    CColorButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 60, 24), &host, 1132));
    button.SetColors(kWhite, kGreen, 0);
    MemoryCanvas canvas(60, 24);
    DRAWITEMSTRUCT dis {ODT_BUTTON, 1132, 0, ODA_DRAWENTIRE, c.state, button.m_hWnd, canvas.dc.m_hDC, {0, 0, 60, 24}, 0};
    button.DrawItem(&dis);
    EXPECT_EQ(canvas.At(0, 0), c.corner) << c.what;
    EXPECT_EQ(canvas.At(6, 6), c.inside) << c.what;
}

INSTANTIATE_TEST_SUITE_P(States, ColorButtonFaceTest, ::testing::Values(
    FaceCase{"raised", 0, GetSysColor(COLOR_BTNHIGHLIGHT), kGreen},
    FaceCase{"pressed", ODS_SELECTED, GetSysColor(COLOR_3DDKSHADOW), kGreen},
    FaceCase{"default", ODS_DEFAULT, kBlack, kGreen},
    FaceCase{"disabled", ODS_DISABLED, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNFACE)}));

// ---- CHotkeyComboBox ------------------------------------------------------------------------------

TEST(HotkeyComboBoxTest, HotKeySelectsItsItemAndTellsTheParent) {
    CHost host;
    CHotkeyComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 120), &host, 1140));
    for (const char* item : {"限价", "市价", "对价"}) combo.AddString(item);
    // The combo reports this id in the command it posts, as the check on MAKEWPARAM below shows.
    combo.m_nCtrlId = 1140;
    // The keys run parallel to the items: '2' is the key at index 1, so it selects item 1, "市价".
    for (BYTE key : {'1', '2', '3'}) combo.m_HotKeys.Add(key);
    combo.SendMessage(WM_CHAR, '2', 0);
    EXPECT_EQ(combo.GetCurSel(), 1);
    // The command to the parent is posted, so it arrives only when the queue is pumped.
    platform::ProcessPendingEvents();
    ASSERT_EQ(host.m_Commands.size(), 1u);
    EXPECT_EQ(host.m_Commands[0].first, MAKEWPARAM(1140, CBN_SELCHANGE));
    EXPECT_EQ(host.m_Commands[0].second, (LPARAM)combo.m_hWnd);
    // A character that is no hot key changes nothing.
    combo.SendMessage(WM_CHAR, '9', 0);
    // Pumped again so that a command posted for '9' would show up in the count.
    platform::ProcessPendingEvents();
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(host.m_Commands.size(), 1u);
}

// ---- CDateEditBox --------------------------------------------------------------------------------

class DateEditBoxTest : public ::testing::Test {
protected:
    // The template must be registered and the clock set before Create, since the box fills in
    // today's date as it opens. That date, 2026/03/25, is also the one the step cases fall back
    // on.
    void SetUp() override {
        RegisterDialogResources();
        platform::SetFakeClock(CTime(2026, 3, 25, 10, 0, 0).GetTime(), 0);
        ASSERT_TRUE(m_box.Create(10, 12, &m_host));
    }
    // The clock setting is shared by the whole program, so it is undone for the tests that follow.
    void TearDown() override { platform::UseRealClock(); }
    // Writes the texts unchecked, which lets the cases enter values that form no date.
    void Show(const char* year, const char* month, const char* day) {
        m_box.SetDlgItemText(IDC_DATE_YEAR, year);
        m_box.SetDlgItemText(IDC_DATE_MONTH, month);
        m_box.SetDlgItemText(IDC_DATE_DAY, day);
    }
    // Joins the field texts as they stand, so the comparisons also cover the leading zeros the box
    // writes.
    std::string Shown() {
        CString y, m, d;
        m_box.GetDlgItemText(IDC_DATE_YEAR, y);
        m_box.GetDlgItemText(IDC_DATE_MONTH, m);
        m_box.GetDlgItemText(IDC_DATE_DAY, d);
        return std::string(y.c_str()) + "/" + m.c_str() + "/" + d.c_str();
    }

    // Declared before the box, so the parent window outlives it.
    CHost m_host;
    CDateEditBox m_box;
};

// The box takes its template's size at (x, y - 2), so that the spin bar its template places at
// the right end is inside it, whatever the dialog units come to in pixels.
TEST_F(DateEditBoxTest, OpensOnTodayAtItsPlaceWithEveryFieldInside) {
    EXPECT_EQ(Shown(), "2026/03/25");
    CRect r;
    m_box.GetWindowRect(&r);
    m_host.ScreenToClient(&r);
    // The size is in dialog units and becomes pixels through MapDialogRect. The box was created at
    // (10, 12), so its top edge is expected at 12 - 2 = 10.
    CRect frame(0, 0, 60, 13);
    m_box.MapDialogRect(&frame);
    EXPECT_EQ(r, CRect(CPoint(10, 10), frame.Size()));
    CRect client;
    m_box.GetClientRect(&client);
    for (int id : {IDC_DATE_YEAR, IDC_DATE_MONTH, IDC_DATE_DAY, IDC_DATE_SPIN}) {
        CRect field;
        m_box.GetDlgItem(id)->GetWindowRect(&field);
        m_box.ScreenToClient(&field);
        CRect inside;
        // The intersection equals the field only if no part of the field lies outside the client
        // area.
        inside.IntersectRect(&field, &client);
        EXPECT_EQ(inside, field) << "field " << id << " is cut by the box";
    }
}

struct StepCase {
    const char* year;
    const char* month;
    const char* day;
    int days;
    const char* expected;
};

class DateStepTest : public DateEditBoxTest, public ::testing::WithParamInterface<StepCase> {};

// The year range is checked on what is entered, not on the result: 2030/12/31 steps to 2031/01/01,
// but entering 2031/01/01 and stepping gives 2026/01/02. A bad part is replaced alone, before the
// step: month 13 becomes 03, so 2010/13/05 plus one is 2010/03/06, and day 0 becomes 25, so one
// day back is 24.
TEST_P(DateStepTest, StepsByCalendarDays) {
    const StepCase& c = GetParam();
    Show(c.year, c.month, c.day);
    m_box.StepDays(c.days);
    EXPECT_EQ(Shown(), c.expected) << c.year << "/" << c.month << "/" << c.day << " " << c.days;
}

// The 1988 cases rule out counting in blocks of 24 hours. Where the clocks went forward on 04/17
// that day had 23 hours, so 24 hours before midnight of 04/18 is 23:00 on 04/16, and the 17th
// would be skipped.
INSTANTIATE_TEST_SUITE_P(Dates, DateStepTest, ::testing::Values(
    StepCase{"2010", "01", "31", 1, "2010/02/01"},
    StepCase{"2010", "03", "01", -1, "2010/02/28"},
    StepCase{"2012", "03", "01", -1, "2012/02/29"},
    StepCase{"2009", "12", "31", 1, "2010/01/01"},
    StepCase{"2030", "12", "31", 1, "2031/01/01"},
    // Outside 1970 to 2030 the year is today's; a month or day that is none, today's.
    StepCase{"2031", "01", "01", 1, "2026/01/02"},
    StepCase{"2010", "13", "05", 1, "2010/03/06"},
    StepCase{"2010", "04", "0", -1, "2010/04/24"},
    // The day the clocks went forward is a day too.
    StepCase{"1988", "04", "18", -1, "1988/04/17"},
    StepCase{"1988", "04", "17", 1, "1988/04/18"}));

struct ReadCase {
    const char* year;
    const char* month;
    const char* day;
    const char* expected;
};

class DateReadTest : public DateEditBoxTest, public ::testing::WithParamInterface<ReadCase> {};

// GetDate falls back differently from StepDays: a bad part becomes the first one possible, not
// today's. 1969 reads as 1970 with month and day kept, month 00 and day 32 both read as 01, and
// three empty fields give 1970/01/01. The time is midnight.
TEST_P(DateReadTest, ValuesThatFormNoDateReadAsTheFirstOne) {
    const ReadCase& c = GetParam();
    Show(c.year, c.month, c.day);
    CTime date;
    m_box.GetDate(&date);
    EXPECT_EQ(std::string(date.Format("%Y/%m/%d %H:%M").c_str()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Dates, DateReadTest, ::testing::Values(
    ReadCase{"2015", "06", "30", "2015/06/30 00:00"},
    ReadCase{"1969", "06", "30", "1970/06/30 00:00"},
    ReadCase{"2015", "00", "32", "2015/01/01 00:00"},
    ReadCase{"", "", "", "1970/01/01 00:00"}));

// Up means a later day: 01/31 goes to 02/01, then two steps down pass 01/31 and end on 01/30. The
// messages are sent to the box with the spin bar's window in lParam, as a scroll bar control
// notifies its parent.
TEST_F(DateEditBoxTest, SpinArrowsStepADay) {
    Show("2010", "01", "31");
    HWND hSpin = m_box.GetDlgItem(IDC_DATE_SPIN)->m_hWnd;
    m_box.SendMessage(WM_VSCROLL, SB_LINEUP, (LPARAM)hSpin);
    EXPECT_EQ(Shown(), "2010/02/01");
    m_box.SendMessage(WM_VSCROLL, SB_LINEDOWN, (LPARAM)hSpin);
    m_box.SendMessage(WM_VSCROLL, SB_LINEDOWN, (LPARAM)hSpin);
    EXPECT_EQ(Shown(), "2010/01/30");
}

TEST_F(DateEditBoxTest, DisabledBoxTakesNoInput) {
    m_box.Enable(FALSE);
    EXPECT_FALSE(m_box.IsWindowEnabled());
    // Each child is asked separately because IsWindowEnabled looks at a window's own state; a
    // disabled parent alone would leave the fields reporting enabled.
    for (int id : {IDC_DATE_YEAR, IDC_DATE_MONTH, IDC_DATE_DAY, IDC_DATE_SPIN})
        EXPECT_FALSE(m_box.GetDlgItem(id)->IsWindowEnabled()) << id;
    m_box.Enable(TRUE);
    EXPECT_TRUE(m_box.GetDlgItem(IDC_DATE_YEAR)->IsWindowEnabled());
}

}  // namespace

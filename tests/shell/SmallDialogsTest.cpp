// The shell's small windows on their own: dates of the download settings, the tip window's size
// and side, the ring of system-message viewers, text files shown in them, and the name prompts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/RichTextViewer.h"
#include "framework/TipWindow.h"
#include "market/FrameConfig.h"
#include "market/SlashDates.h"
#include "pages/NameDialogs.h"
#include "platform/controls/WebBrowser.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/wm/SimInput.h"
#include "resources/Resources.h"
#include "tests/framework/TextViewers.h"
#include "shell/ConnectProgressDlg.h"
#include "shell/MainFrame.h"
#include "tests/market/ProgramFolder.h"

namespace {

// Control numbers the name prompt tests at the end use to reach the edit boxes and the hot-key
// control.
enum { IDC_HEADER_NAME = 1188, IDC_BLOCK_NAME = 1123, IDC_BLOCK_HOTKEY = 1170 };

// ---- dates ----

struct SlashDateCase {
    // May be null, which has to be refused like any malformed text.
    const char* text;
    // The day as one number, year * 10000 + month * 100 + day, so "2024/5/7" gives 20240507; 0
    // means the text was refused.
    int expected;
};
class SlashDateTest : public ::testing::TestWithParam<SlashDateCase> {};

TEST_P(SlashDateTest, ReadsCalendarDaysOnly) {
    EXPECT_EQ(ParseSlashDate(GetParam().text), GetParam().expected);
}
// The leap-year rows cover the century rule: 2000 divides by 400 and has a 29 February, 1900
// divides by 100 only and has none.
INSTANTIATE_TEST_SUITE_P(Texts, SlashDateTest, ::testing::Values(
    SlashDateCase{"2024/05/17", 20240517},
    SlashDateCase{"2024/5/7", 20240507},
    SlashDateCase{"1990/1/1", 19900101},
    SlashDateCase{"2024/2/29", 20240229},   // a leap year
    SlashDateCase{"2000/2/29", 20000229},
    SlashDateCase{"2023/2/29", 0},
    SlashDateCase{"1900/2/29", 0},
    SlashDateCase{"2024/2/30", 0},          // no such day, though below 32
    SlashDateCase{"2024/4/31", 0},
    SlashDateCase{"1989/12/31", 0},         // before the data begin
    SlashDateCase{"2024/13/1", 0},
    SlashDateCase{"2024/0/10", 0},
    SlashDateCase{"2024/1/0", 0},
    SlashDateCase{"2024/1", 0},             // malformed texts are refused, not read as a stand-in date
    SlashDateCase{"2024-01-02", 0},
    SlashDateCase{"2024/1/2x", 0},
    SlashDateCase{" 2024/1/2", 0},
    SlashDateCase{"-2024/1/2", 0},
    SlashDateCase{"99999999999/1/2", 0},    // no overflow into a valid year
    SlashDateCase{"", 0},
    SlashDateCase{nullptr, 0}));

struct DateRangeCase {
    const char* from;
    const char* to;
    // 1 for a usable range, 0 for a refused one.
    int expected;
};
// The range is judged against today, so the clock is held still; with the real one the rows around
// 17 May 2024 would change their answers.
class DateRangeTest : public ::testing::TestWithParam<DateRangeCase> {
protected:
    // 2024-05-17 10:00 China time.
    void SetUp() override { platform::SetFakeClock(1715911200, 0); }
    // The fake clock outlives the test object, so it is taken back for the tests that follow.
    void TearDown() override { platform::UseRealClock(); }
};

TEST_P(DateRangeTest, EndsNoLaterThanTodayAndNotBeforeItsStart) {
    EXPECT_EQ(IsValidDateRange(GetParam().from, GetParam().to), GetParam().expected);
}
// Both ends count, so a range of one day is valid. Each end must itself be a date ParseSlashDate
// would accept.
INSTANTIATE_TEST_SUITE_P(Ranges, DateRangeTest, ::testing::Values(
    DateRangeCase{"2024/5/1", "2024/5/17", 1},   // ends today
    DateRangeCase{"2024/5/17", "2024/5/17", 1},
    DateRangeCase{"2024/5/18", "2024/5/18", 0},  // starts tomorrow
    DateRangeCase{"2024/5/1", "2024/5/18", 0},
    DateRangeCase{"2024/5/10", "2024/5/9", 0},   // ends before it starts
    DateRangeCase{"1989/12/31", "2024/5/1", 0},  // a refused date is no range at all
    DateRangeCase{"2024/5/1", "2024/2/30", 0},
    DateRangeCase{"", "2024/5/1", 0}));

// ---- web addresses ----

TEST(OpenInBrowser, HandsOnlyWebAddressesToTheDesktop) {
    // Static because the opener lambda captures nothing and can still reach it. It keeps its
    // content between runs in one process, hence the clear.
    static std::vector<std::string> opened;
    opened.clear();
    // While this opener is set, addresses are only recorded. The former one is kept and put back
    // after the loop.
    auto old = platform::SetExternalUrlOpener([](const char* url) {
        opened.push_back(url);
        return true;
    });
    // The last entry is cast because a bare nullptr has a type of its own, and the list needs one
    // common element type.
    for (const char* address : {"http://update.example.com/notes.htm", "HTTPS://example.com/a?b=1", "file:///etc/passwd",
                                "javascript:alert(1)", "ftp://example.com/", "http:relative", "/usr/bin/xterm",
                                "http://exa mple.com/", "", static_cast<const char*>(nullptr)}) {
        // The result is 0 for accepted and refused addresses alike, so only the recorded list
        // tells them apart.
        EXPECT_EQ(OpenInBrowser(address, TRUE), 0);
        EXPECT_EQ(OpenInBrowser(address, FALSE), 0);
    }
    platform::SetExternalUrlOpener(old);
    // Two of the ten addresses pass, and each was tried with both flags, which makes four entries.
    // The scheme is matched in any case and handed on in lower case.
    EXPECT_EQ(opened, (std::vector<std::string> {"http://update.example.com/notes.htm", "http://update.example.com/notes.htm",
                                                 "https://example.com/a?b=1", "https://example.com/a?b=1"}));
}

// ---- windows ----

class ShellWindowsTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        platform::EnsureApplication();
        RegisterResources();
    }
    void TearDown() override {
        // Viewers are modeless and can outlive the test body. Hidden ones are included, or they
        // would turn up in the next test's count.
        for (CRichTextViewer* pViewer : Viewers(false)) pViewer->DestroyWindow();
        // Lets what the closing windows left in the queue run before the program folder is torn
        // down.
        platform::ProcessPendingEvents();
        ProgramFolder::TearDown();
    }
    static std::vector<CRichTextViewer*> Viewers(bool bVisibleOnly = true) { return OpenTextViewers(bVisibleOnly); }
    // Sorting goes by bytes, not by the order the characters are written in, so expected lists
    // pass through the same sort as Texts().
    static std::vector<std::string> Sorted(std::vector<std::string> texts) {
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    // Sorted because the tests ask which messages are open, not in which order the windows are
    // found.
    static std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (CRichTextViewer* pViewer : Viewers()) texts.push_back(pViewer->m_strText.str());
        std::sort(texts.begin(), texts.end());
        return texts;
    }
};

TEST_F(ShellWindowsTest, RingKeepsTheLastThreeMessages) {
    ShowSystemMessage("一");
    ShowSystemMessage("一");  // the same text while it is shown: nothing new
    ASSERT_EQ(Viewers().size(), 1u);
    CString title;
    Viewers()[0]->GetWindowText(title);
    EXPECT_EQ(title, "系统消息");
    ShowSystemMessage("二", "主站消息");
    ShowSystemMessage("三");
    EXPECT_EQ(Texts(), Sorted({"一", "二", "三"}));
    ShowSystemMessage("四");  // the oldest goes
    EXPECT_EQ(Texts(), Sorted({"二", "三", "四"}));
    // Hidden viewers are counted as well, so the fourth message did not leave a hidden fourth
    // window behind.
    EXPECT_EQ(Viewers(false).size(), 3u);

    // A viewer the user closed takes the next message; the oldest open one stays.
    for (CRichTextViewer* pViewer : Viewers())
        if (pViewer->m_strText == "三") pViewer->SendMessage(WM_COMMAND, IDOK);
    // The close has to be finished before the next message looks for a free place.
    platform::ProcessPendingEvents();
    ShowSystemMessage("五");
    // "二" is the oldest one open and would have gone if places were simply taken in turn; the
    // place "三" left is used instead.
    EXPECT_EQ(Texts(), Sorted({"二", "四", "五"}));
}

TEST_F(ShellWindowsTest, ViewerShowsFormattingCodesAsText) {
    const char* rtf = "{\\rtf1 {\\b bold}}";
    ShowSystemMessage(rtf);
    ASSERT_EQ(Viewers().size(), 1u);
    CString shown;
    // Read from the edit control and not from m_strText, since only the control would have turned
    // the codes into formatting.
    Viewers()[0]->m_Edit.GetWindowText(shown);
    EXPECT_EQ(shown, rtf);
}

struct SizeModeCase {
    // The low digit is the size mode. 0x10 asks for the "返 回" label, so 0x12 is size mode 2 with
    // that label.
    BYTE mode;
    // Positive values move an edge right or down. Mode 1 with 40, 120, -40, -120 is thus 80
    // narrower and 240 lower than the plain window, around the same centre.
    int dLeft, dTop, dRight, dBottom;  // window rectangle against mode 0
    bool buttonShown;
    const char* buttonText;
};
class ViewerSizeTest : public ShellWindowsTest, public ::testing::WithParamInterface<SizeModeCase> {};

TEST_P(ViewerSizeTest, SizeModeMovesTheEdges) {
    const auto& c = GetParam();
    // Only mode 5 is checked against this rectangle. It is set before the viewer is created,
    // because the viewer's place follows from it.
    g_OrderPanelRect = {100, 50, 500, 450};
    // A mode 0 viewer is measured as the reference, so the expected values do not depend on the
    // size of the plain window.
    auto* pPlain = new CRichTextViewer("t", "x", 0, nullptr);
    ASSERT_TRUE(pPlain->CreateModeless());
    CRect plain;
    pPlain->GetWindowRect(&plain);
    auto* pViewer = new CRichTextViewer("t", "x", c.mode, nullptr);
    ASSERT_TRUE(pViewer->CreateModeless());
    CRect r;
    pViewer->GetWindowRect(&r);
    if (c.mode == 5) {
        // The panel's right edge is 500, and the viewer starts one pixel further.
        EXPECT_EQ(r.left, 501);  // beside the order panel, as high as it
        EXPECT_EQ(r.top, 50);
        EXPECT_GE(r.Width(), 410);
        EXPECT_GE(r.Height(), 400);
    } else {
        EXPECT_EQ(r.left - plain.left, c.dLeft);
        EXPECT_EQ(r.top - plain.top, c.dTop);
        EXPECT_EQ(r.right - plain.right, c.dRight);
        EXPECT_EQ(r.bottom - plain.bottom, c.dBottom);
    }
    CString label;
    // The label is checked even when the button is hidden, as in mode 5.
    pViewer->GetDlgItemText(IDOK, label);
    EXPECT_EQ(pViewer->GetDlgItem(IDOK)->IsWindowVisible() != FALSE, c.buttonShown);
    EXPECT_EQ(label, c.buttonText);
    pPlain->DestroyWindow();
    pViewer->DestroyWindow();
    // The rectangle is a global; left set, it could place viewers in later tests.
    g_OrderPanelRect = {};
}
INSTANTIATE_TEST_SUITE_P(Modes, ViewerSizeTest, ::testing::Values(
    SizeModeCase{0x10, 0, 0, 0, 0, true, "确 认"},  // "返 回" only with a size mode
    SizeModeCase{1, 40, 120, -40, -120, true, "确 认"},
    SizeModeCase{0x12, -100, -100, 100, 100, true, "返 回"},
    SizeModeCase{3, -160, -180, 160, 180, true, "确 认"},
    SizeModeCase{5, 0, 0, 0, 0, false, "确 认"}));

struct ViewerKeyCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int focus;  // the control that has the keyboard: the text or the button
    UINT key;
};
class ViewerKeyTest : public ShellWindowsTest, public ::testing::WithParamInterface<ViewerKeyCase> {};

// A viewer whose one button says "返 回" goes back on either key, wherever the keyboard is.
TEST_P(ViewerKeyTest, ReturnAndEscapeCloseTheViewer) {
    const auto& c = GetParam();
    // 19 is 0x13: size mode 3 together with 0x10, the pair that gives the button its "返 回".
    ShowSystemMessage("cu2702 多 3 手, 2027-02-15 到期", "快到期持仓汇总", 19);
    ASSERT_EQ(Viewers().size(), 1u);
    CRichTextViewer* pViewer = Viewers()[0];
    // Taken now because the viewer object must not be touched once the key has closed it.
    const HWND hViewer = pViewer->GetSafeHwnd();
    const HWND hFocus = pViewer->GetDlgItem(c.focus)->GetSafeHwnd();
    ::SetFocus(hFocus);
    // Without this check a failed focus change would make the text and button cases test the same
    // thing.
    ASSERT_EQ(::GetFocus(), hFocus);
    platform::SimulateKeyPress(hFocus, c.key);
    platform::ProcessPendingEvents();
    EXPECT_FALSE(::IsWindow(hViewer));
}
INSTANTIATE_TEST_SUITE_P(Keys, ViewerKeyTest, ::testing::Values(
    ViewerKeyCase{"ReturnInTheText", 1206, VK_RETURN},
    ViewerKeyCase{"ReturnOnTheButton", IDOK, VK_RETURN},
    ViewerKeyCase{"EscapeInTheText", 1206, VK_ESCAPE},
    ViewerKeyCase{"EscapeOnTheButton", IDOK, VK_ESCAPE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellWindowsTest, TextFileIsShownWholeOrRefused) {
    Write("Declare.txt", "第一行\r\n第二行");
    // The limit counts bytes as the file holds them: six characters at two bytes each and CR LF
    // make 14, which just fits.
    EXPECT_EQ(ShowTextFile("免责声明", Native("Declare.txt").c_str(), 14), 1);
    ASSERT_EQ(Viewers().size(), 1u);
    EXPECT_EQ(Viewers()[0]->m_strText, "第一行\r\n第二行");
    EXPECT_TRUE(m_messages.empty());

    // One byte less and the file is refused with a message; it is not shown cut off.
    EXPECT_EQ(ShowTextFile("免责声明", Native("Declare.txt").c_str(), 13), 0);
    EXPECT_EQ(ShowTextFile("免责声明", Native("missing.txt").c_str(), 100), 0);
    EXPECT_EQ(m_messages, (std::vector<std::string> {"文件太长!", "打开文件失败!"}));
    // Neither refusal opened an empty viewer.
    EXPECT_EQ(Viewers().size(), 1u);
}

TEST_F(ShellWindowsTest, ConnectProgressCancelStopsFirstAndClosesSecond) {
    CConnectProgressDlg* pOwned = nullptr;
    // The box is told where its owner keeps the pointer to it, so that it can clear that pointer
    // when it goes. Its window exists as soon as the constructor returns.
    pOwned = new CConnectProgressDlg(nullptr, &pOwned, nullptr);
    const HWND hDialog = pOwned->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(hDialog));
    // The first Cancel only records the request and turns the button into "关闭"; the box stays
    // until the second one.
    pOwned->SendMessage(WM_COMMAND, IDCANCEL);
    // FromHandlePermanent makes no temporary object, so a match means this very box is still
    // attached to the window.
    ASSERT_EQ(pOwned, CWnd::FromHandlePermanent(hDialog));  // still open
    EXPECT_EQ(pOwned->m_bCancelRequested, 1);
    EXPECT_EQ(pOwned->m_nCancelState, 2);
    CString label;
    pOwned->GetDlgItemText(IDCANCEL, label);
    EXPECT_EQ(label, "关闭");
    pOwned->SendMessage(WM_COMMAND, IDCANCEL);
    // Checked through the saved handle, since pOwned is null by now.
    EXPECT_FALSE(::IsWindow(hDialog));
    EXPECT_EQ(pOwned, nullptr);
}

// A box put away hides and is no one's progress box any more; brought back for another
// connection it starts as a new one would, its Cancel as at first.
TEST_F(ShellWindowsTest, ConnectProgressPutAwayComesBackAsNew) {
    CConnectProgressDlg *pOwned = nullptr, *pSpare = nullptr;
    pOwned = new CConnectProgressDlg(nullptr, &pOwned, nullptr);
    const HWND hDialog = pOwned->GetSafeHwnd();
    // Mode, fraction and Cancel state are all moved off their starting values, so that a reset
    // left out would show below.
    pOwned->SetMode(2);
    pOwned->SetFraction(0.7f);
    pOwned->SendMessage(WM_COMMAND, IDCANCEL);
    // The box moves from one pointer to the other: the owner's is cleared, pSpare receives it, and
    // the window is hidden, not destroyed.
    pOwned->PutAway(&pSpare);
    EXPECT_EQ(pOwned, nullptr);
    ASSERT_NE(pSpare, nullptr);
    EXPECT_FALSE(::IsWindowVisible(hDialog));

    // A made-up value that is only stored and compared here.
    const VMHANDLE hLink = reinterpret_cast<VMHANDLE>(0x1234);
    pSpare->BringBack(hLink, &pOwned);
    EXPECT_EQ(pSpare, nullptr);
    ASSERT_NE(pOwned, nullptr);
    // The same window comes back; no second one was made.
    EXPECT_EQ(pOwned->GetSafeHwnd(), hDialog);
    EXPECT_TRUE(::IsWindowVisible(hDialog));
    EXPECT_EQ(pOwned->m_hConnection, hLink);
    // 1 is the state before any Cancel, 2 the one after the first.
    EXPECT_EQ(pOwned->m_nCancelState, 1);
    EXPECT_EQ(pOwned->m_bCancelRequested, 0);
    EXPECT_EQ(pOwned->m_nMode, 1);
    EXPECT_EQ(pOwned->m_fFraction, 0.0f);
    CString label;
    pOwned->GetDlgItemText(IDCANCEL, label);
    EXPECT_EQ(label, "取消");
    pOwned->DestroyWindow();
    // BringBack registered the owner's pointer anew, so destroying the box clears it again.
    EXPECT_EQ(pOwned, nullptr);
}

class TipWindowTest : public ShellWindowsTest {
protected:
    void SetUp() override {
        ShellWindowsTest::SetUp();
        ASSERT_TRUE(m_tip.Create(CTipWindow::IDD, nullptr));
        // The expected sizes are multiples of these two measures; with zeros the checks would
        // prove nothing about the text.
        ASSERT_GT(m_tip.m_nCharWidth, 0);
        ASSERT_GT(m_tip.m_nLineHeight, 0);
        // Set after Create, so the flip positions follow from these numbers and not from the
        // display the test runs on.
        m_tip.m_nScreenRight = 800;
        m_tip.m_nScreenBottom = 570;
    }
    void TearDown() override {
        m_tip.DestroyWindow();
        ShellWindowsTest::TearDown();
    }
    // Shows the tip for a fixed owner, &m_owner with value 7, and returns the window rectangle in
    // screen coordinates.
    CRect Shown(int x, int y, const char* title, const char* text) {
        m_tip.ShowTip(x, y, title, text, &m_owner, 7);
        CRect r;
        m_tip.GetWindowRect(&r);
        return r;
    }
    CTipWindow m_tip;
    // Only its address matters, as the owner's identity.
    int m_owner { 0 };
};

// The tip opens 10 right of the point. Its width is the widest line's columns times the character
// width plus 5, its height the line count times the line height plus 30. The four-character title
// counts two columns each and one more, which gives the 9 in the last width.
TEST_F(TipWindowTest, SizeFollowsTheLinesUpToTheFirstEmptyOne) {
    const int cw = m_tip.m_nCharWidth, lh = m_tip.m_nLineHeight;
    // The empty second line ends the text, so "abc" alone sets the size: three columns and one
    // line.
    EXPECT_EQ(Shown(100, 100, "T", "abc\r\n\r\nmuch longer line"), CRect(110, 100, 110 + 3 * cw + 5, 100 + lh + 30));
    EXPECT_EQ(Shown(100, 100, "T", "ab\r\nabcde"), CRect(110, 100, 110 + 5 * cw + 5, 100 + 2 * lh + 30));
    // A title longer than the lines widens the tip.
    EXPECT_EQ(Shown(100, 100, "标题标题", "ab").Width(), 9 * cw + 5);
    EXPECT_TRUE(m_tip.IsShown());
    EXPECT_EQ(m_tip.m_pOwnerData, &m_owner);
    EXPECT_EQ(m_tip.m_nOwnerValue, 7);
}

TEST_F(TipWindowTest, FlipsAtTheScreenEdges) {
    const int cw = m_tip.m_nCharWidth, lh = m_tip.m_nLineHeight;
    // The tip used below is one line of ten digits with no title.
    const int width = 10 * cw + 5, height = lh + 30;
    struct Case {
        int x, y, left, top;
    };
    // At x = 800 - width - 10 the right edge is exactly 800 and the tip stays on the right. One
    // pixel more and it opens left of the point: x - 10 - width = 800 - 2 * width - 19. Downwards
    // there is no gap, so from y = 571 - height the top becomes y - height.
    for (const Case& c : {Case {100, 100, 110, 100},
                          Case {800 - width - 10, 100, 800 - width, 100},           // just fits on the right
                          Case {800 - width - 9, 100, 800 - 2 * width - 19, 100},  // opens to the left
                          Case {100, 570 - height, 110, 570 - height},
                          Case {100, 571 - height, 110, 571 - 2 * height}}) {    // opens above
        const CRect r = Shown(c.x, c.y, "", "0123456789");
        EXPECT_EQ(r.left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(r.top, c.top) << c.x << "," << c.y;
    }
}

TEST_F(TipWindowTest, HidingForgetsTheOwner) {
    Shown(10, 10, "", "x");
    m_tip.HideTip();
    EXPECT_FALSE(m_tip.IsShown());
    EXPECT_FALSE(m_tip.IsWindowVisible());
    // The owner has to be dropped along with the window, or a later comparison could match an
    // object that is gone.
    EXPECT_EQ(m_tip.m_pOwnerData, nullptr);
    EXPECT_EQ(m_tip.m_nOwnerValue, 0);
}

TEST_F(ShellWindowsTest, HeaderNameMustBeNew) {
    // The names are a global list, so it is emptied before and after the test.
    g_HeaderNames.RemoveAll();
    g_HeaderNames.Add("期货");
    std::vector<std::string> tries {"期货", "期货2"};
    size_t next = 0;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        auto* pPrompt = static_cast<CHeaderSaveAsDialog*>(pDialog);
        // A refused name leaves the prompt open, so the next one is tried within the same hook
        // call; the loop ends when the names or the window run out.
        for (; next < tries.size() && pPrompt->GetSafeHwnd(); ++next) {
            pPrompt->SetDlgItemText(IDC_HEADER_NAME, tries[next].c_str());
            pPrompt->SendMessage(WM_COMMAND, IDOK);
        }
    });
    CHeaderSaveAsDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, "期货2");
    // Exactly one message: the taken name was refused and the new one passed silently.
    EXPECT_EQ(m_messages, (std::vector<std::string> {"输入的抬头名与已有抬头名相同，请重新输入！"}));
    // The hook refers to locals of this test and must not outlive them.
    platform::SetModalDialogHook(nullptr);
    g_HeaderNames.RemoveAll();
}

TEST_F(ShellWindowsTest, BlockNameStartsWithTheGivenName) {
    CString shown;
    // Starts as true, so the check below also fails if the hook never ran.
    bool bHotKeyShown = true;
    platform::SetModalDialogHook([&](CWnd* pDialog) {
        pDialog->GetDlgItemText(IDC_BLOCK_NAME, shown);
        bHotKeyShown = pDialog->GetDlgItem(IDC_BLOCK_HOTKEY)->IsWindowVisible() != FALSE;
        pDialog->SetDlgItemText(IDC_BLOCK_NAME, "NEW");
        pDialog->SendMessage(WM_COMMAND, IDOK);
    });
    CBlockNameDialog dlg("OLD");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, "OLD");
    EXPECT_FALSE(bHotKeyShown);
    EXPECT_EQ(dlg.m_strName, "NEW");
    platform::SetModalDialogHook(nullptr);
}

}  // namespace

// The start-up chain (template, document, frame, first view), the active view and its
// activation, documents and their views, and the scroll view's coordinates.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/DC.h"
#include "platform/wm/SimInput.h"
#include "tests/platform/FrameTestUtil.h"

using namespace fwtest;

namespace {

TEST_F(FrameTest, ShellCommandMakesFrameDocumentAndViewFromTheirClasses) {
    // Set before the shell command runs, since the first frame takes its show state from here: it
    // comes up zoomed, and the value reads -1 afterwards.
    m_app.m_nCmdShow = SW_SHOWMAXIMIZED;
    m_app.AddDocTemplate(new CSingleDocTemplate(kIdFrame, RUNTIME_CLASS(RouteDoc), RUNTIME_CLASS(RouteFrame),
                                                RUNTIME_CLASS(RouteView)));
    CCommandLineInfo cmd;
    m_app.ParseCommandLine(cmd);
    ASSERT_TRUE(m_app.ProcessShellCommand(cmd));
    auto* frame = DYNAMIC_DOWNCAST(RouteFrame, m_app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    m_hFrame = frame->m_hWnd;
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_TRUE(frame->IsZoomed());
    EXPECT_EQ(m_app.m_nCmdShow, -1);  // used once
    auto* view = DYNAMIC_DOWNCAST(RouteView, frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(view->m_nInitialUpdates, 1);
    auto* doc = DYNAMIC_DOWNCAST(RouteDoc, frame->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    POSITION pos = doc->GetFirstViewPosition();
    // GetNextView moves pos on as it returns a view, so a null pos after one call shows that the
    // document has exactly one view.
    EXPECT_EQ(doc->GetNextView(pos), view);
    EXPECT_EQ(pos, nullptr);
    CString title;
    frame->GetWindowText(title);
    EXPECT_TRUE(title.Find("框架测试") >= 0);  // the first part of the frame's string
    // The view fills the client area the menu bar leaves.
    CRect client, viewRect;
    frame->GetClientRect(&client);
    view->GetWindowRect(&viewRect);
    // GetWindowRect answers in screen coordinates, so the rectangle is moved into the frame's
    // client coordinates before the two can be compared.
    frame->ScreenToClient(&viewRect);
    EXPECT_EQ(viewRect, client) << viewRect.left << "," << viewRect.top << "," << viewRect.right << "," << viewRect.bottom
                                << " vs " << client.right << "," << client.bottom;
}

TEST_F(FrameTest, ClosingTheMainFrameClosesTheDocumentAndEndsTheProgram) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    // SendMessage returns only once the close has been handled, so the checks below need no
    // pumping. The frame pointer is not used after this, as a frame window deletes itself when
    // destroyed; the saved handle is asked instead.
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(m_hFrame));
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    EXPECT_TRUE(platform::QuitPending());
    POSITION pos = m_app.GetFirstDocTemplatePosition();
    CDocTemplate* tmpl = m_app.GetNextDocTemplate(pos);
    EXPECT_EQ(tmpl->GetFirstDocPosition(), nullptr);  // the document went with its last view
}

// A view that records each update it is sent, as the pair of sender and hint, so a test can tell
// who was told and by whom. The hint object is ignored, and the sender pointer is kept for
// comparison only.
class UpdateView : public RouteView {
public:
    void OnUpdate(CView* pSender, LPARAM lHint, CObject*) override { hints.push_back({pSender, lHint}); }
    std::vector<std::pair<CView*, LPARAM>> hints;
};

TEST_F(FrameTest, UpdateAllViewsSkipsTheSender) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CDocument* doc = frame->GetActiveDocument();
    // The context is what ties a view made by hand to the document. Without it the view would not
    // join the document's list, and UpdateAllViews would not reach it.
    CCreateContext ctx;
    ctx.m_pCurrentDoc = doc;
    auto* a = new UpdateView;
    auto* b = new UpdateView;
    // Both views are hidden children with their own ids. They need not be visible, as updates go
    // through the document's list and not through painting.
    ASSERT_TRUE(a->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), frame, 0x201, &ctx));
    ASSERT_TRUE(b->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), frame, 0x202, &ctx));
    EXPECT_EQ(a->GetDocument(), doc);
    // With a as the sender, a must hear nothing and b must hear {a, 7} once. The exact count on b
    // also shows that creating a view this way sends it no update.
    doc->UpdateAllViews(a, 7);
    EXPECT_TRUE(a->hints.empty());
    ASSERT_EQ(b->hints.size(), 1u);
    EXPECT_EQ(b->hints[0].first, a);
    EXPECT_EQ(b->hints[0].second, 7);
    a->DestroyWindow();  // the view leaves the document
    int count = 0;
    // The body moves pos on and the loop header only counts. The frame's own view, a and b made
    // three; with a destroyed two are left.
    for (POSITION pos = doc->GetFirstViewPosition(); pos; ++count) doc->GetNextView(pos);
    EXPECT_EQ(count, 2);
    b->DestroyWindow();
}

TEST_F(FrameTest, ClickActivatesTheViewUnderTheMouse) {
    CFrameWnd* frame = OpenFrame(RUNTIME_CLASS(SplitFrame));
    ASSERT_NE(frame, nullptr);
    // The splitter is a member of the frame, so the pointers to it and its panes hold only while
    // the frame is open.
    auto* split = &static_cast<SplitFrame*>(frame)->m_wndSplitter;
    auto* left = static_cast<CView*>(split->GetPane(0, 0));
    auto* right = static_cast<CView*>(split->GetPane(0, 1));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(frame->GetActiveView(), left);  // the first pane
    // The point is in the right pane's own client coordinates. The click must move both the active
    // view and the focus, and the active view then decides where the command below goes.
    platform::SimulateClick(right->m_hWnd, POINT {10, 10});
    EXPECT_EQ(frame->GetActiveView(), right);
    EXPECT_EQ(CWnd::GetFocus(), right);
    // The command is sent to the frame, which offers it to the active view first. The log holds a
    // single entry, from the view, so the routing stopped there and no later handler ran.
    frame->SendMessage(WM_COMMAND, kCmdBoth, 0);
    EXPECT_EQ(Log(), (std::vector<std::string> {"view:0x8101"}));
}

// ---- The focus after a box -------------------------------------------------------------------

const DialogItemTemplate kAskItems[] = {
    {IDOK, "BUTTON", "确认", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 20, 30, 50, 14},
};
// The number 9320 is how the CDialog in the test finds this template. The item count is taken from
// kAskItems, so a control added there needs no change here.
const DialogTemplate kAskTemplate[] = {
    {9320, "下单确认", WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 100, 60, 9, "宋体", kAskItems, std::size(kAskItems)},
};

// Where the code that asked puts the focus once the box is gone. The choice also decides who asks:
// the field for kNothing, the bar for the other two.
enum class FocusAfter { kBar, kField, kNothing };

struct AfterBoxCase {
    const char* name;
    bool toolkitBox;  // else a dialog of ours
    FocusAfter after;  // kNothing: asked from the field of the floating window, nothing focused after
};

// WithParamInterface is used because FrameTest already is a test fixture; TestWithParam would
// bring in a second ::testing::Test base.
class FocusAfterBoxTest : public FrameTest, public ::testing::WithParamInterface<AfterBoxCase> {};

// The window that was active before the box is active again as the box goes (the frame; a
// floating window, as the one whose key asked), with the focus back where it was in it, before the
// code that asked goes on; where that code puts the focus then is where it stays, whenever the
// toolkit reports the activation.
TEST_P(FocusAfterBoxTest, TheFocusGivenAfterTheBoxStays) {
    const AfterBoxCase& c = GetParam();
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CWnd bar, floating, field;  // a bar beside the view; a floating window of the frame's with a field
    ASSERT_TRUE(bar.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 300, 600, 340), frame, 0x301));
    ASSERT_TRUE(floating.CreateEx(0, nullptr, "panel", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(700, 60, 900, 200), frame, 0));
    ASSERT_TRUE(field.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 40), &floating, 0x302));
    // The condition never holds, so the pump runs for its whole time limit instead of stopping
    // early. The same is done below wherever the toolkit needs time to report what it did.
    PumpUntil([] { return false; }, 200);  // the toolkit has shown the windows
    // When nothing is focused after the box, the asker is the field, so the test sees whether the
    // focus comes back into the floating window. Otherwise the bar asks, and kField then moves the
    // focus to another top-level window than the one that asked.
    CWnd& asker = c.after == FocusAfter::kNothing ? field : bar;
    asker.SetFocus();
    PumpUntil([] { return false; }, 200);
    // The focus must really be on the asker before the box opens, or the last checks would say
    // nothing about its return.
    ASSERT_EQ(::GetFocus(), asker.m_hWnd);
    if (c.toolkitBox) {
        // Answered once the toolkit has made it the active window.
        QTimer::singleShot(100, [] {
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        // The call blocks until the box is answered, so the timer had to be armed first; it fires
        // in the box's own event loop. Closing the box gives IDOK, the one answer that MB_OK
        // offers.
        EXPECT_EQ(::MessageBox(asker.m_hWnd, "下单?", "确认", MB_OK), IDOK);
    } else {
        // The template has to be registered before DoModal looks it up by number.
        platform::RegisterDialogTemplates(kAskTemplate, std::size(kAskTemplate));
        platform::SetModalDialogHook([](CWnd* w) {
            // EndDialog is put off by a timer so that the dialog is up and active before it goes.
            // The handle is copied into the lambda, which then does not depend on the hook's CWnd
            // pointer.
            QTimer::singleShot(100, [h = w->m_hWnd] { ::EndDialog(h, IDOK); });
        });
        CDialog ask(9320);  // no parent, as the trade confirmation's: the main window owns it
        EXPECT_EQ(ask.DoModal(), IDOK);
        // The hook is global, so it is taken out at once; otherwise it would end any later modal
        // dialog too.
        platform::SetModalDialogHook(nullptr);
    }
    // Given straight after the box returns, with no pumping between, so that an activation the
    // toolkit reports late arrives after this call. That is the order in which the focus could be
    // taken away again.
    if (c.after != FocusAfter::kNothing) ::SetFocus(c.after == FocusAfter::kBar ? bar.m_hWnd : field.m_hWnd);
    // Leaves time for such a late report to arrive before the focus is checked.
    PumpUntil([] { return false; }, 600);
    const HWND expected = c.after == FocusAfter::kBar ? bar.m_hWnd : field.m_hWnd;  // nothing given: where it was
    EXPECT_EQ(::GetFocus(), expected);
    // GA_ROOT climbs parents but not owners: for the bar it gives the frame, for the field the
    // floating window, although the frame owns that one.
    EXPECT_EQ(::GetActiveWindow(), ::GetAncestor(expected, GA_ROOT));
    // Destroying the floating window takes its child, the field, with it.
    floating.DestroyWindow();
}

// Two kinds of box times three places for the focus. The names become part of the test names, so
// they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Boxes, FocusAfterBoxTest, ::testing::Values(
    AfterBoxCase{"ToolkitBoxThenBar", true, FocusAfter::kBar},
    AfterBoxCase{"DialogThenBar", false, FocusAfter::kBar},
    AfterBoxCase{"ToolkitBoxThenFloatingWindow", true, FocusAfter::kField},
    AfterBoxCase{"DialogThenFloatingWindow", false, FocusAfter::kField},
    AfterBoxCase{"ToolkitBoxFromFloatingWindow", true, FocusAfter::kNothing},
    AfterBoxCase{"DialogFromFloatingWindow", false, FocusAfter::kNothing}),
    [](const ::testing::TestParamInfo<AfterBoxCase>& info) { return std::string(info.param.name); });

// ---- Scroll view ---------------------------------------------------------------------------

class PageView : public CScrollView {
    // The frame's start-up creates the view from its runtime class, so the class needs dynamic
    // creation and a default constructor.
    DECLARE_DYNCREATE(PageView)
public:
    // CView leaves OnDraw pure virtual, so it has to be defined even though nothing is drawn.
    void OnDraw(CDC*) override {}
    // In order: a page of 2000 by 3000, a page step of 300 by 200 and a line step of 10 by 20. In
    // MM_TEXT one unit is one pixel, so the expected positions in the tests follow directly from
    // these numbers.
    void OnInitialUpdate() override { SetScrollSizes(MM_TEXT, CSize(2000, 3000), CSize(300, 200), CSize(10, 20)); }
};
IMPLEMENT_DYNCREATE(PageView, CScrollView)

class ScrollViewTest : public FrameTest {
protected:
    // Opens the frame with PageView as its view class and handles what is pending before a test
    // measures anything. The result is null if the frame fails or its active view is of another
    // class, so callers assert on it first.
    PageView* Open() {
        CFrameWnd* frame = OpenFrame(RUNTIME_CLASS(RouteFrame), RUNTIME_CLASS(PageView));
        if (!frame) return nullptr;
        Pump();
        return DYNAMIC_DOWNCAST(PageView, frame->GetActiveView());
    }
};

TEST_F(ScrollViewTest, LogicalPointsMapToDevicePointsAfterScrolling) {
    PageView* view = Open();
    ASSERT_NE(view, nullptr);
    // Both bars must be there, because the page is larger than the client area in both directions.
    EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
    EXPECT_TRUE(view->GetStyle() & WS_HSCROLL);
    view->ScrollToPosition(CPoint(100, 200));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(100, 200));
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(100, 200));
    CClientDC dc(view);
    // OnPrepareDC moves the DC's origin by the scroll position; without it the mapping would
    // ignore scrolling. With the view at (100, 200), the logical point (150, 250) falls on device
    // point (50, 50), and the client corner (0, 0) maps back to (100, 200).
    view->OnPrepareDC(&dc);
    POINT p {150, 250};
    dc.LPtoDP(&p);
    EXPECT_EQ(CPoint(p), CPoint(50, 50));
    POINT q {0, 0};
    dc.DPtoLP(&q);
    EXPECT_EQ(CPoint(q), CPoint(100, 200));
}

TEST_F(ScrollViewTest, ScrollingStopsAtTheEndOfThePage) {
    PageView* view = Open();
    ASSERT_NE(view, nullptr);
    view->ScrollToPosition(CPoint(100000, 100000));
    CRect client;
    view->GetClientRect(&client);
    // The furthest position is the page less what the client area shows, so the last part of the
    // page ends at the window's edge. A client area 600 wide, for instance, would stop x at 1400.
    EXPECT_EQ(view->GetScrollPosition(), CPoint(2000 - client.Width(), 3000 - client.Height()));
    // OnScrollBy tells whether the view moved; at the end of both axes it did not.
    EXPECT_FALSE(view->OnScrollBy(CSize(5, 5)));  // nothing left to scroll
    view->ScrollToPosition(CPoint(-10, -10));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
}

// One scroll message and the position it should lead to. A -1 in expected stands for the furthest
// position on that axis, which depends on the client size and is filled in by the test. trackPos
// counts only for the two thumb codes.
struct ScrollCase {
    UINT message;
    UINT code;
    int trackPos;
    CPoint expected;  // from (300, 400)
};
class ScrollCodeTest : public ScrollViewTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollCodeTest, ScrollBarCodesMoveByLinePageAndThumb) {
    PageView* view = Open();
    ASSERT_NE(view, nullptr);
    // The start leaves room for a step either way on both axes: y is two pages of 200 from the
    // top, and x is exactly one page of 300 from the left, so a page left ends at 0.
    view->ScrollToPosition(CPoint(300, 400));
    const auto& c = GetParam();
    // The code goes in the low word and the thumb position in the high word. A zero lParam means
    // the window's own scroll bar and not a scroll bar control.
    view->SendMessage(c.message, MAKEWPARAM(c.code, c.trackPos), 0);
    CPoint expected = c.expected;
    CRect client;
    view->GetClientRect(&client);
    if (expected.x == -1) expected.x = 2000 - client.Width();
    if (expected.y == -1) expected.y = 3000 - client.Height();
    EXPECT_EQ(view->GetScrollPosition(), expected);
}

// The steps come from PageView's sizes: a line down is 400 + 20, a page up 400 - 200, a line right
// 300 + 10, a page right 300 + 300. The other axis must stay put, and SB_ENDSCROLL moves nothing.
INSTANTIATE_TEST_SUITE_P(Codes, ScrollCodeTest, ::testing::Values(
    ScrollCase{WM_VSCROLL, SB_LINEDOWN, 0, CPoint(300, 420)},
    ScrollCase{WM_VSCROLL, SB_LINEUP, 0, CPoint(300, 380)},
    ScrollCase{WM_VSCROLL, SB_PAGEDOWN, 0, CPoint(300, 600)},
    ScrollCase{WM_VSCROLL, SB_PAGEUP, 0, CPoint(300, 200)},
    ScrollCase{WM_VSCROLL, SB_TOP, 0, CPoint(300, 0)},
    ScrollCase{WM_VSCROLL, SB_BOTTOM, 0, CPoint(300, -1)},
    ScrollCase{WM_VSCROLL, SB_ENDSCROLL, 0, CPoint(300, 400)},
    ScrollCase{WM_VSCROLL, SB_THUMBTRACK, 777, CPoint(300, 777)},
    ScrollCase{WM_HSCROLL, SB_THUMBPOSITION, 55, CPoint(55, 400)},
    ScrollCase{WM_HSCROLL, SB_LINERIGHT, 0, CPoint(310, 400)},
    ScrollCase{WM_HSCROLL, SB_LINELEFT, 0, CPoint(290, 400)},
    ScrollCase{WM_HSCROLL, SB_PAGERIGHT, 0, CPoint(600, 400)},
    ScrollCase{WM_HSCROLL, SB_PAGELEFT, 0, CPoint(0, 400)},
    ScrollCase{WM_HSCROLL, SB_LEFT, 0, CPoint(0, 400)},
    ScrollCase{WM_HSCROLL, SB_RIGHT, 0, CPoint(-1, 400)}));

TEST_F(ScrollViewTest, WheelScrollsByLines) {
    PageView* view = Open();
    ASSERT_NE(view, nullptr);
    // Three lines is the value used if the system call leaves the variable untouched.
    UINT lines = 3;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // A negative delta turns the wheel toward the user and scrolls down. The casts cut it to 16
    // bits with its sign kept, as the high word must hold it.
    view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(SHORT)-WHEEL_DELTA), 0);
    // Each line is 20 units, so three lines give 60. One notch moves at most a page: 15 lines
    // would be 300 but stop at 200.
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, std::min<int>((int)lines * 20, 200)));
}

class EnglishView : public CScrollView {
    DECLARE_DYNCREATE(EnglishView)
public:
    void OnDraw(CDC*) override {}
    // In MM_LOENGLISH a unit is a hundredth of an inch, so the page is 10 by 20 inches. The page
    // and line steps are left to their defaults.
    void OnInitialUpdate() override { SetScrollSizes(MM_LOENGLISH, CSize(1000, 2000)); }
};
IMPLEMENT_DYNCREATE(EnglishView, CScrollView)

TEST_F(ScrollViewTest, HundredthsOfAnInchMapThroughTheScreenResolution) {
    CFrameWnd* frame = OpenFrame(RUNTIME_CLASS(RouteFrame), RUNTIME_CLASS(EnglishView));
    ASSERT_NE(frame, nullptr);
    auto* view = DYNAMIC_DOWNCAST(EnglishView, frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    CClientDC screen(view);
    int dpi = screen.GetDeviceCaps(LOGPIXELSY);
    // 2000 units are 20 inches; at 96 dots per inch that is 1920 pixels.
    EXPECT_EQ(view->m_totalDev.cy, 2000 * dpi / 100);
    view->ScrollToPosition(CPoint(0, -100));  // y grows upward in MM_LOENGLISH
    // 100 units down are one inch, so the device position equals the resolution and is positive,
    // while the logical position stays -100.
    EXPECT_EQ(view->GetDeviceScrollPosition().y, dpi);
    EXPECT_EQ(view->GetScrollPosition().y, -100);
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    POINT p {0, -150};
    dc.LPtoDP(&p);
    // The point lies 1.5 inches below the top of the page and the view has scrolled by one inch,
    // which leaves half an inch: 48 pixels at 96 dots per inch.
    EXPECT_EQ(p.y, dpi / 2);
}

}  // namespace

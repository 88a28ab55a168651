// Splitters: views from their run-time classes in the panes, bars dragged by the mouse with a
// tracking line, rows and columns set by the program, nested splitters, and a subclass that
// changes the hit-testing and tracking steps.
#include <QWidget>

#include "platform/wm/Cursor.h"
#include "platform/wm/SimInput.h"
#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/FrameTestUtil.h"
#include "tests/platform/WndTestUtil.h"

using namespace fwtest;

namespace {

// The frames opened here hold their splitter as a member, so a test gets a pointer into the frame
// and never frees it. Positions are measured in the splitter's own client coordinates, the same
// ones the simulated mouse uses, so a bar's place can be computed from the rectangle of the pane
// beside it.
class SplitterTest : public FrameTest {
protected:
    // Returns null when the frame can't be opened; callers assert on the result before using it.
    CSplitterWnd* Open() {
        CFrameWnd* frame = OpenFrame(RUNTIME_CLASS(SplitFrame));
        if (!frame) return nullptr;
        return &static_cast<SplitFrame*>(frame)->m_wndSplitter;
    }
    // GetWindowRect answers in screen coordinates, and ScreenToClient brings them into the
    // splitter, so the 2 pixels of border count: the first pane starts at 2, not 0.
    static CRect PaneRect(CSplitterWnd* split, int row, int col) {
        CRect r;
        split->GetPane(row, col)->GetWindowRect(&r);
        split->ScreenToClient(&r);
        return r;
    }
    // The left button pressed at one client point of the splitter, moved to another, released.
    static void Drag(CSplitterWnd* split, CPoint from, CPoint to) { DragLeftButton(split->m_hWnd, from, to); }
};

TEST_F(SplitterTest, ViewsFromTheirClassInPanesGetOneInitialUpdate) {
    CSplitterWnd* split = Open();
    ASSERT_NE(split, nullptr);
    // This is the id a frame uses for the child that fills its client area, so the splitter takes
    // the place a single view would have.
    EXPECT_EQ(split->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    ASSERT_EQ(split->GetRowCount(), 1);
    ASSERT_EQ(split->GetColumnCount(), 2);
    for (int col = 0; col < 2; ++col) {
        auto* view = DYNAMIC_DOWNCAST(RouteView, split->GetPane(0, col));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetDlgCtrlID(), split->IdFromRowCol(0, col));
        EXPECT_EQ(view->GetParent(), split);
        EXPECT_NE(view->GetDocument(), nullptr);
        EXPECT_EQ(view->m_nInitialUpdates, 1);
        // Started at -1, so that the 0 expected for the row has to be written by IsChildPane.
        int row = -1, c = -1;
        EXPECT_TRUE(split->IsChildPane(view, &row, &c));
        EXPECT_EQ(row, 0);
        EXPECT_EQ(c, col);
    }
    // Side by side, with the ideal width of the first and the rest for the last.
    CRect left = PaneRect(split, 0, 0), right = PaneRect(split, 0, 1);
    EXPECT_EQ(left.Width(), 150);
    // The gap between panes is 7 wide. With the left pane from 2 to 152, the right one starts at
    // 159.
    EXPECT_EQ(right.left, left.right + 7);
    CRect client;
    split->GetClientRect(&client);
    EXPECT_EQ(right.right, client.right - 2);
    EXPECT_EQ(left.top, 2);
    EXPECT_EQ(left.bottom, client.bottom - 2);
}

TEST_F(SplitterTest, DraggingTheBarResizesBothPanes) {
    CSplitterWnd* split = Open();
    ASSERT_NE(split, nullptr);
    CRect left = PaneRect(split, 0, 0), right = PaneRect(split, 0, 1);
    // Offset 3 is the middle of the 7 pixel gap, whose offsets run from 0 to 6.
    CPoint bar(left.right + 3, 50);
    // The 20 pixels of downward movement must have no effect: a bar between columns follows x
    // alone.
    Drag(split, bar, bar + CSize(60, 20));
    CRect left2 = PaneRect(split, 0, 0), right2 = PaneRect(split, 0, 1);
    EXPECT_EQ(left2.Width(), left.Width() + 60);
    EXPECT_EQ(right2.Width(), right.Width() - 60);
    // The outer edge stays put, so the drag only moves width from one pane to the other.
    EXPECT_EQ(right2.right, right.right);
    int cur = 0, min = 0;
    split->GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, left.Width() + 60);
    // Back to the left.
    Drag(split, CPoint(left2.right + 3, 80), CPoint(left2.right + 3 - 100, 80));
    // 150 + 60 - 100 = 110, which is the starting width less 40.
    EXPECT_EQ(PaneRect(split, 0, 0).Width(), left.Width() - 40);
}

TEST_F(SplitterTest, TrackingLineIsShownOverThePanesWhileDragging) {
    // Records each rectangle and still calls the base, so the real line is drawn and can be looked
    // for among the widgets.
    struct Probe : CSplitterWnd {
        void OnInvertTracker(const CRect& rect) override {
            inverted.push_back(rect);
            CSplitterWnd::OnInvertTracker(rect);
        }
        std::vector<CRect> inverted;
    };
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    auto* probe = new Probe;  // owned here; its window goes with the frame's
    std::unique_ptr<Probe> owner(probe);
    // The frame's own view shares the client area with the splitter, so it is hidden to leave the
    // room to it.
    frame->GetActiveView()->ShowWindow(SW_HIDE);
    ASSERT_TRUE(probe->CreateStatic(frame, 2, 1, WS_CHILD | WS_VISIBLE, 0x300));
    CCreateContext ctx;
    ctx.m_pCurrentDoc = frame->GetActiveDocument();
    ASSERT_TRUE(probe->CreateView(0, 0, RUNTIME_CLASS(RouteView), CSize(100, 100), &ctx));
    ASSERT_TRUE(probe->CreateView(1, 0, RUNTIME_CLASS(RouteView), CSize(100, 100), &ctx));
    // Sized after both panes exist. Of the 300 pixels of height, 4 go to the borders, 7 to the gap
    // and 100 to the first row, which leaves 189 for the second and enough room for a drag of 40.
    probe->MoveWindow(0, 0, 300, 300);
    CRect top = PaneRect(probe, 0, 0);
    CPoint bar(100, top.bottom + 3);
    // The mouse steps are sent one by one here, not through Drag, because the line has to be
    // checked while the button is still down.
    platform::SimulateMouse(probe->m_hWnd, WM_LBUTTONDOWN, bar);
    platform::SimulateMouse(probe->m_hWnd, WM_MOUSEMOVE, bar + CSize(0, 40), MK_LBUTTON);
    // Drawn once at the start, then erased and drawn again at the new place.
    ASSERT_EQ(probe->inverted.size(), 3u);
    // Drawing works as a toggle, so erasing is a second call with the same rectangle.
    EXPECT_EQ(probe->inverted[0], probe->inverted[1]);
    EXPECT_EQ(probe->inverted[2].top, probe->inverted[0].top + 40);
    EXPECT_EQ(probe->inverted[2].Width(), probe->inverted[0].Width());
    QWidget* w = platform::detail::WidgetFromHandle(probe->m_hWnd);
    ASSERT_NE(w, nullptr);
    bool overlayShown = false;
    // The line is recognised by its traits: a visible child that lets mouse events through. Only
    // direct children are searched, so widgets inside the panes can't be taken for it.
    for (QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (c->isVisible() && c->testAttribute(Qt::WA_TransparentForMouseEvents)) overlayShown = true;
    }
    EXPECT_TRUE(overlayShown);
    platform::SimulateMouse(probe->m_hWnd, WM_LBUTTONUP, bar + CSize(0, 40));
    ASSERT_EQ(probe->inverted.size(), 4u);  // erased at the end
    EXPECT_EQ(PaneRect(probe, 0, 0).Height(), top.Height() + 40);
    // The window goes while the Probe still exists; the unique_ptr deletes the object at the end
    // of the scope.
    probe->DestroyWindow();
}

TEST_F(SplitterTest, BarShowsTheSizingCursor) {
    CSplitterWnd* split = Open();
    ASSERT_NE(split, nullptr);
    CRect left = PaneRect(split, 0, 0);
    platform::SimulateMouse(split->m_hWnd, WM_MOUSEMOVE, CPoint(left.right + 3, 40));
    // The bar lies between two columns, so the cursor points west and east.
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
    // Moving on into a pane must replace the sizing cursor, or it would stay after the mouse left
    // the bar.
    platform::SimulateMouse(split->GetPane(0, 0)->m_hWnd, WM_MOUSEMOVE, CPoint(20, 20));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));  // the view's class cursor
}

TEST_F(SplitterTest, ColumnInfoSetByTheProgramTakesEffectAtLayout) {
    CSplitterWnd* split = Open();
    ASSERT_NE(split, nullptr);
    // The new size is only stored here; the panes move when RecalcLayout runs.
    split->SetColumnInfo(0, 220, 10);
    split->RecalcLayout();
    EXPECT_EQ(PaneRect(split, 0, 0).Width(), 220);
    // A column whose ideal size is below its minimum is not shown: the last takes the room.
    split->SetColumnInfo(0, 5, 50);
    split->RecalcLayout();
    int cur = -1, min = 0;
    // The layout writes the result back: 5 is below the minimum of 50, so the current size reads 0
    // while the minimum stays as set.
    split->GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 0);
    EXPECT_EQ(min, 50);
    CRect client;
    split->GetClientRect(&client);
    // The 4 is the border on both sides and the 7 the gap, which is still taken off although the
    // first column has no width.
    EXPECT_EQ(PaneRect(split, 0, 1).Width(), client.Width() - 4 - 7);
}

TEST_F(SplitterTest, NestedSplitterSitsInAPaneAndResizesWithIt) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    frame->GetActiveView()->ShowWindow(SW_HIDE);
    CSplitterWnd outer, inner;
    ASSERT_TRUE(outer.CreateStatic(frame, 1, 2, WS_CHILD | WS_VISIBLE, 0x400));
    CCreateContext ctx;
    ctx.m_pCurrentDoc = frame->GetActiveDocument();
    ASSERT_TRUE(outer.CreateView(0, 0, RUNTIME_CLASS(RouteView), CSize(120, 100), &ctx));
    // No CreateView for this cell: the inner splitter becomes the pane by being a child of the
    // outer one with the id of row 0, column 1, which is how GetPane finds it.
    ASSERT_TRUE(inner.CreateStatic(&outer, 2, 1, WS_CHILD | WS_VISIBLE, outer.IdFromRowCol(0, 1)));
    ASSERT_TRUE(inner.CreateView(0, 0, RUNTIME_CLASS(RouteView), CSize(100, 60), &ctx));
    ASSERT_TRUE(inner.CreateView(1, 0, RUNTIME_CLASS(RouteView), CSize(100, 60), &ctx));
    outer.MoveWindow(0, 0, 400, 300);
    EXPECT_EQ(outer.GetPane(0, 1), &inner);
    // The left edge comes to 127 and the right one to 400 instead of 398, as the inner splitter
    // has a border of its own.
    CRect innerRect = PaneRect(&outer, 0, 1);
    // A nested splitter covers the border around its pane.
    EXPECT_EQ(innerRect.left, 2 + 120 + 7 - 2);
    EXPECT_EQ(innerRect.right, 400);
    CRect bottom;
    inner.GetPane(1, 0)->GetWindowRect(&bottom);
    inner.ScreenToClient(&bottom);
    CRect innerClient;
    inner.GetClientRect(&innerClient);
    EXPECT_EQ(bottom.bottom, innerClient.bottom - 2);
    outer.MoveWindow(0, 0, 500, 400);
    inner.GetClientRect(&innerClient);
    // The full 400, not 396, since the outer border is covered at the top and bottom too.
    EXPECT_EQ(innerClient.Height(), 400);
    // Destroying the outer window takes the inner one with it, before either object leaves the
    // scope.
    outer.DestroyWindow();
}

// A subclass with its own bar width, hit test and tracking, as a layout splitter has.
class NarrowSplitter : public CSplitterWnd {
public:
    // Bar and gap are set together in the constructor, before CreateStatic, so the first layout
    // already uses them.
    NarrowSplitter() {
        m_cxSplitter = m_cySplitter = 5;
        m_cxSplitterGap = m_cySplitterGap = 5;
    }
    // While frozen, a press on the bar counts as a miss, so no tracking starts.
    int HitTest(CPoint pt) const override {
        int ht = CSplitterWnd::HitTest(pt);
        return frozen ? noHit : ht;
    }
    // Notes the call, then lets the base do the resizing; without the base call the drag would
    // change nothing.
    void TrackColumnSize(int x, int col) override {
        tracked.push_back({x, col});
        CSplitterWnd::TrackColumnSize(x, col);
    }
    bool frozen { false };
    std::vector<std::pair<int, int>> tracked;
};

TEST_F(SplitterTest, SubclassChangesGapsHitTestAndTracking) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    frame->GetActiveView()->ShowWindow(SW_HIDE);
    NarrowSplitter split;
    ASSERT_TRUE(split.CreateStatic(frame, 1, 2, WS_CHILD | WS_VISIBLE, 0x500));
    CCreateContext ctx;
    ctx.m_pCurrentDoc = frame->GetActiveDocument();
    ASSERT_TRUE(split.CreateView(0, 0, RUNTIME_CLASS(RouteView), CSize(100, 100), &ctx));
    ASSERT_TRUE(split.CreateView(0, 1, RUNTIME_CLASS(RouteView), CSize(100, 100), &ctx));
    split.MoveWindow(0, 0, 400, 200);
    CRect left = PaneRect(&split, 0, 0), right = PaneRect(&split, 0, 1);
    EXPECT_EQ(right.left - left.right, 5);
    split.frozen = true;
    // Offset 2 is the middle of the 5 pixel gap.
    Drag(&split, CPoint(left.right + 2, 50), CPoint(left.right + 52, 50));
    EXPECT_EQ(PaneRect(&split, 0, 0).Width(), left.Width());  // no hit, no tracking
    EXPECT_TRUE(split.tracked.empty());
    split.frozen = false;
    Drag(&split, CPoint(left.right + 2, 50), CPoint(left.right + 52, 50));
    // One entry for the whole drag: the size is tracked once, not at each mouse move.
    ASSERT_EQ(split.tracked.size(), 1u);
    EXPECT_EQ(split.tracked[0].second, 0);
    EXPECT_EQ(PaneRect(&split, 0, 0).Width(), left.Width() + 50);
    split.DestroyWindow();
}

// Adds nothing to the fixture; it only groups the dynamic case under its own name.
class DynamicSplitterTest : public SplitterTest {};

TEST_F(DynamicSplitterTest, DynamicSplitterSplitsAndDeletesRows) {
    CFrameWnd* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    frame->GetActiveView()->ShowWindow(SW_HIDE);
    CSplitterWnd split;
    CCreateContext ctx;
    ctx.m_pCurrentDoc = frame->GetActiveDocument();
    ctx.m_pNewViewClass = RUNTIME_CLASS(RouteView);
    // The two 2s are limits, not counts: the splitter starts with one pane and grows by splitting.
    // The 20 by 20 is the smallest size of a pane.
    ASSERT_TRUE(split.Create(frame, 2, 2, CSize(20, 20), &ctx, WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT, 0x600));
    split.MoveWindow(0, 0, 400, 300);
    // SplitRow is given no context, so the new view's document has to come from what is already
    // there; the existing pane is made the active view first.
    frame->SetActiveView(static_cast<CView*>(split.GetPane(0, 0)));
    ASSERT_TRUE(split.SplitRow(120));
    EXPECT_EQ(split.GetRowCount(), 2);
    auto* second = DYNAMIC_DOWNCAST(RouteView, split.GetPane(1, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_nInitialUpdates, 1);  // made without a context: told by WM_INITIALUPDATE
    EXPECT_EQ(second->GetDocument(), frame->GetActiveDocument());
    // This removes the original view, which is also the active one, and leaves the pane made by
    // the split.
    split.DeleteRow(0);
    EXPECT_EQ(split.GetRowCount(), 1);
    EXPECT_EQ(split.GetPane(0, 0), second);  // moved up with its id
    // One row is left, under the limit of two, so the refusal comes from the height: 5 against the
    // minimum of 20.
    EXPECT_FALSE(split.SplitRow(5));          // too small to split
    split.DestroyWindow();
}

}  // namespace

/*
 * Exercises a page view through real windows, messages and bitmaps: painting and clipping, hit
 * testing, selection, key and wheel input, pane layout, request and reply matching, fonts and
 * printing. Each test gets a view from the fixture's MakeView, mostly adds heap-allocated draw
 * objects to it, then drives it by direct calls or window messages and checks pixels, rectangles
 * or the counters kept by the test boxes. Where input or resizing is simulated, pending events are
 * processed before results are read. Some tests change process-wide variables, such as the request
 * sequence, grid raster, row gap and side panel mode, which the tests in the process share.
 */
#include "tests/framework/PageViewFixture.h"

#include <cstring>

#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"
#include "framework/DrawQuoteStrip.h"
#include "framework/FrameServices.h"
#include "framework/Requesters.h"
#include "link/VmTcp.h"
#include "market/AppPaths.h"
#include "market/RequestHeader.h"
#include "platform/afx/Print.h"
#include "platform/wm/SimInput.h"
#include "tests/platform/TempDir.h"

namespace {

// Paints the whole view as a WM_PAINT would, into a bitmap of the view's size.
void PaintInto(CBasePageView* view, MemoryCanvas& canvas) {
    // The null print info marks this as screen painting. The DC has to be prepared before OnDraw,
    // which draws with whatever mapping and clip it finds there.
    view->OnPrepareDC(&canvas.dc, nullptr);
    view->OnDraw(&canvas.dc);
}

// Scans row by row and stops at the first match. The right and bottom edges are excluded, as usual
// for a CRect, so an empty area gives false.
bool AnyPixel(MemoryCanvas& c, const CRect& area, COLORREF colour) {
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (c.At(x, y) == colour) return true;
    return false;
}

TEST_F(PageViewTest, TwoPanePagePaintsItsObjectsInListOrder) {
    auto* view = MakeView<CTwoPanePage>(600, 300);
    EXPECT_EQ(view->m_pLeft->m_rcPosition, CRect(0, 0, 450, 300));
    EXPECT_EQ(view->m_pRight->m_rcPosition, CRect(450, 0, 600, 300));

    MemoryCanvas canvas(600, 300, kWhite);
    PaintInto(view, canvas);
    EXPECT_EQ(canvas.At(200, 150), kBlue);
    EXPECT_EQ(canvas.At(520, 150), kGreen);
    // The title comes after the left box in the list, so its text shows on the box.
    EXPECT_TRUE(AnyPixel(canvas, CRect(0, 0, 100, 24), kTitle));
    // The title has to stay within the top 24 rows; a text pixel lower down in the left pane would
    // mean it was drawn at the wrong place or size.
    EXPECT_FALSE(AnyPixel(canvas, CRect(0, 24, 450, 300), kTitle));
    // The movable separator is a focus rectangle over the panes' edge.
    EXPECT_FALSE(AnyPixel(canvas, CRect(0, 0, 1, 300), kWhite));
    int marked = 0;
    // Column 448 belongs to the left pane, which ends at 449, so a pixel there that is not blue
    // comes from the separator. A focus rectangle inverts a dotted pattern, roughly every other
    // pixel, hence a bound of 100 out of 300 rows rather than an exact count.
    for (int y = 0; y < 300; ++y) marked += canvas.At(448, y) != kBlue;
    EXPECT_GT(marked, 100);
    EXPECT_EQ(view->m_pLeft->m_nDrawn, 1);
}

TEST_F(PageViewTest, OnlyTheClipBoxIsPaintedAndCopied) {
    auto* view = MakeView<CTwoPanePage>(600, 300);
    MemoryCanvas canvas(600, 300, kWhite);
    view->OnPrepareDC(&canvas.dc, nullptr);
    // The clip is set after OnPrepareDC and before OnDraw, as a partial repaint would have it. It
    // covers x 500 to 559 and y 100 to 139, so (559, 139) is the last pixel painted, while (560,
    // 120) and (520, 99) lie just outside and stay white.
    canvas.dc.IntersectClipRect(CRect(500, 100, 560, 140));
    view->OnDraw(&canvas.dc);
    canvas.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(canvas.At(520, 120), kGreen);
    EXPECT_EQ(canvas.At(559, 139), kGreen);
    EXPECT_EQ(canvas.At(560, 120), kWhite);
    EXPECT_EQ(canvas.At(520, 99), kWhite);
    EXPECT_EQ(canvas.At(200, 150), kWhite);
}

// A page id and the background colour a view of that page must paint.
struct BackgroundCase {
    uint16_t pageId;
    COLORREF colour;
};

class BackgroundTest : public PageViewTest, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundTest, DarkPagesTakeColour87) {
    auto* view = MakeView(80, 40, GetParam().pageId);
    MemoryCanvas canvas(80, 40, kWhite);
    PaintInto(view, canvas);
    // The opposite corners of the 80 by 40 view are read, so a fill that stops one pixel short
    // fails.
    EXPECT_EQ(canvas.At(0, 0), GetParam().colour);
    EXPECT_EQ(canvas.At(79, 39), GetParam().colour);
}
INSTANTIATE_TEST_SUITE_P(Pages, BackgroundTest, ::testing::Values(
    BackgroundCase {114, kDarkBack}, BackgroundCase {272, kDarkBack}, BackgroundCase {0x8063, kPageBack},
    BackgroundCase {0x70, kDarkBack}, BackgroundCase {16, kPageBack}, BackgroundCase {0x8060, kPageBack}));

// Paint order and hit order must mirror each other, so that the object seen on top is the one hit.
// The point (75, 75) lies in all three boxes, (45, 45) misses the box that starts at 50, and (155,
// 155) lies only in the green one.
TEST_F(PageViewTest, ObjectsAreHitFromTheTail) {
    auto* view = MakeView(300, 200);
    auto* under = new CBox(kBlue);
    auto* over = new CBox(kRed);
    auto* first = new CBox(kGreen);
    under->m_rcPosition = CRect(0, 0, 100, 100);
    over->m_rcPosition = CRect(50, 50, 150, 150);
    first->m_rcPosition = CRect(40, 40, 160, 160);
    view->AddDrawObject(under);
    view->AddDrawObject(over);
    view->InsertDrawObject(first);  // drawn first, hit last

    MemoryCanvas canvas(300, 200, kWhite);
    PaintInto(view, canvas);
    EXPECT_EQ(canvas.At(75, 75), kRed);
    EXPECT_EQ(canvas.At(45, 45), kBlue);
    EXPECT_EQ(canvas.At(155, 155), kGreen);

    EXPECT_EQ(view->ObjectAt(CPoint(75, 75)), over);
    EXPECT_EQ(view->ObjectAt(CPoint(45, 45)), under);
    EXPECT_EQ(view->ObjectAt(CPoint(155, 155)), first);
    EXPECT_EQ(view->ObjectAt(CPoint(250, 10)), nullptr);
    // A hidden object is passed over and the next one below it answers.
    over->m_bShown = 0;
    EXPECT_EQ(view->ObjectAt(CPoint(75, 75)), under);
    // The flag is set before the box is shown again, so in the next check the flag alone keeps the
    // visible box from being hit.
    over->m_wFlags |= DRAWOBJ_NO_RECT_HIT;
    over->m_bShown = 1;
    EXPECT_EQ(view->ObjectAt(CPoint(75, 75)), under);

    view->RemoveDrawObject(under);  // not deleted: the caller owns it again
    EXPECT_EQ(view->ObjectAt(CPoint(45, 45)), first);
    delete under;
}

TEST_F(PageViewTest, ChartPanesAreFoundByTheirOwnHitTest) {
    auto* view = MakeView(300, 200, 0x8063);
    // The margins are 10 at the left and 40 at the right, so the inner area runs from x 10 to 260:
    // x 100 hits the pane and x 280 does not. The pane is 100 high, so y 150 is below it.
    auto* pane = new CChartPane(view, nullptr, 0, CRect(0, 0, 300, 100), CRect(10, 5, 40, 5), nullptr, 0, nullptr);
    auto* box = new CBox(kBlue);
    box->m_rcPosition = CRect(0, 0, 300, 200);
    view->AddDrawObject(pane);
    view->AddDrawObject(box);
    EXPECT_EQ(view->ChartPaneAt(CPoint(100, 50)), pane);
    EXPECT_EQ(view->ChartPaneAt(CPoint(280, 50)), nullptr);  // in the margin
    EXPECT_EQ(view->ChartPaneAt(CPoint(100, 150)), nullptr);
    // The box covers the pane and answers the rectangle test. Once it is removed the same point
    // gives null, although ChartPaneAt finds the pane there.
    EXPECT_EQ(view->ObjectAt(CPoint(100, 50)), box);
    view->RemoveDrawObject(box);
    EXPECT_EQ(view->ObjectAt(CPoint(100, 50)), nullptr);  // charts never answer rectangle tests
    delete box;
}

TEST_F(PageViewTest, MovingAnObjectRepaintsItsOldAndNewPlaces) {
    auto* view = MakeView(300, 200);
    auto* box = new CBox(kBlue);
    box->m_rcPosition = CRect(10, 10, 50, 50);
    view->AddDrawObject(box);
    // Flushes the repaint pending since the window was created. Otherwise the update rectangle
    // would already cover more than the move and the comparison below would prove nothing.
    view->UpdateWindow();
    CRect update;
    EXPECT_FALSE(view->GetUpdateRect(update));
    EXPECT_EQ(box->MoveTo(CRect(100, 60, 140, 90), view), 1);
    ASSERT_TRUE(view->GetUpdateRect(update));
    // GetUpdateRect returns the bounding box of the invalid region: the old place from (10, 10) to
    // (50, 50) joined with the new one from (100, 60) to (140, 90).
    EXPECT_EQ(update, CRect(10, 10, 140, 90));
}

// The selected object is asked first, then the list from its head, until one gives a nonzero
// answer, which HandleKey returns.
TEST_F(PageViewTest, KeysGoToTheSelectionThenToEveryObject) {
    class CKeyBox : public CBox {
    public:
        // The log is borrowed and shared by the three boxes, so it records the order of calls
        // across them.
        CKeyBox(int answer, std::vector<CKeyBox*>* log) : CBox(kBlue), m_answer(answer), m_log(log) {}
        int OnKeyDown(UINT, UINT, UINT, CBasePageView*) override {
            m_log->push_back(this);
            return m_answer;
        }
        int m_answer;
        std::vector<CKeyBox*>* m_log;
    };
    auto* view = MakeView(100, 100);
    std::vector<CKeyBox*> asked;
    auto* a = new CKeyBox(0, &asked);
    auto* b = new CKeyBox(7, &asked);
    auto* c = new CKeyBox(0, &asked);
    view->AddDrawObject(a);
    view->AddDrawObject(b);
    view->AddDrawObject(c);
    view->SelectDrawObj(c, FALSE);
    EXPECT_EQ(view->HandleKey(VK_DOWN, 1, 0), 7);
    // The selected c declines, then a declines, then b answers 7 and ends the walk.
    EXPECT_EQ(asked, (std::vector<CKeyBox*> {c, a, b}));
    b->m_answer = 0;
    asked.clear();
    EXPECT_EQ(view->HandleKey(VK_DOWN, 1, 0), 0);
    EXPECT_EQ(asked, (std::vector<CKeyBox*> {c, a, b}));  // the selected one is asked once
}

TEST_F(PageViewTest, GridLinesReachTheTableOfReportPagesOnly) {
    // Process-wide setting, put back to 0 at the end of the test so that later tests do not see
    // it.
    g_GridRaster = 3;
    auto* report = MakeView(100, 100, 114);
    auto* chart = MakeView(100, 100, 0x8063);
    const std::vector<CTableColumn> columns { CTableColumn::CTableColumnFromTitle(20, "名称", TCF_SHOWN, 0, -1, 33) };
    const std::vector<CTableColumn> rows { CTableColumn::CTableColumnFromTitle(20, "", 0, 0, -1, 33) };
    auto* table = new CDrawTable(CRect(0, 0, 50, 50));
    auto* other = new CDrawTable(CRect(0, 0, 50, 50));
    // Both tables start with invisible pens of colour 35, so a solid pen of colour 97 afterwards
    // can come only from ApplyGridLines.
    table->Create(0, 1, 1, nullptr, LOGPEN { PS_NULL, { 1, 1 }, 35 }, columns, rows, nullptr);
    other->Create(0, 1, 1, nullptr, LOGPEN { PS_NULL, { 1, 1 }, 35 }, columns, rows, nullptr);
    report->AddDrawObject(table);
    chart->AddDrawObject(other);
    report->ApplyGridLines(FALSE);
    chart->ApplyGridLines(FALSE);
    // The unary plus hands EXPECT_EQ a temporary value instead of a reference to the pen's own
    // field.
    EXPECT_EQ(+table->m_Rows.GetAt(0)->m_GridPen.lopnStyle, (UINT)PS_SOLID);
    EXPECT_EQ(+table->m_Columns.GetAt(0)->m_GridPen.lopnStyle, (UINT)PS_SOLID);
    EXPECT_EQ(+table->m_Columns.GetAt(0)->m_GridPen.lopnColor, 97u);
    EXPECT_EQ(+other->m_Rows.GetAt(0)->m_GridPen.lopnStyle, (UINT)PS_NULL);
    g_GridRaster = 0;
}

TEST_F(PageViewTest, SelectionByObjectAndRubberBand) {
    auto* view = MakeView(300, 200);
    auto* a = new CBox(kBlue);
    auto* b = new CBox(kRed);
    a->m_rcPosition = CRect(0, 0, 50, 50);
    b->m_rcPosition = CRect(100, 100, 150, 150);
    view->AddDrawObject(a);
    view->AddDrawObject(b);
    view->SelectDrawObj(a, FALSE);
    // Adding an object that is already selected must not enter it twice, so the count stays 1.
    view->SelectDrawObj(a, TRUE);
    EXPECT_EQ(view->m_Selection.GetCount(), 1);
    view->SelectDrawObj(b, TRUE);
    EXPECT_TRUE(view->IsSelected(a) && view->IsSelected(b));
    // Selecting null without adding clears the selection.
    view->SelectDrawObj(nullptr, FALSE);
    EXPECT_TRUE(view->m_Selection.IsEmpty());
    // The band encloses the box at 100 to 150 completely and misses the one at 0 to 50.
    view->SelectWithinRect(CRect(90, 90, 200, 200), FALSE);
    EXPECT_FALSE(view->IsSelected(a));
    EXPECT_TRUE(view->IsSelected(b));
    view->Deselect(b, TRUE);
    EXPECT_TRUE(view->m_Selection.IsEmpty());
}

// A complete reply frame as the link library reports it.
struct Reply {
    // Builds a 13-byte frame: the 12-byte header followed by one payload byte. The notify record
    // points into this object's own bytes, so a Reply must stay in place while the record is in
    // use; a copy's record would still point at the original.
    Reply(uint16_t type, uint16_t seq, int32_t event) {
        RequestHeader h {type, 16, 7, seq, 1};
        std::memcpy(bytes, &h, sizeof(h));
        bytes[12] = 0x55;
        notify = VMNotifyData {(int32_t)sizeof(VMNotifyData), VMN_DATA, nullptr, event, 0, 13, 13, bytes};
    }
    BYTE bytes[13] {};
    VMNotifyData notify;
};

// One reply and the number of times each typed box should have accepted it.
struct ReplyCase {
    const char* name;
    uint16_t type;
    int seqOffset;  // from the view's sequence number
    int32_t event;
    int takenByFirst;
    int takenBySecond;
};

class ReplyTest : public PageViewTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyTest, OnlyTheObjectOfTheTypeTakesTheCurrentReply) {
    const ReplyCase& c = GetParam();
    auto* view = MakeView(100, 100);
    auto* first = new CBox(kBlue, 0x0301);
    auto* second = new CBox(kRed, 0x0302);
    auto* plain = new CBox(kGreen);
    view->AddDrawObject(first);
    view->AddDrawObject(second);
    view->AddDrawObject(plain);
    g_RequestSeq = 0xFFFF;  // the next request wraps round to 0
    // Must come before the reply is built, since it sets the number that the view accepts from now
    // on.
    const uint16_t seq = view->NextRequestSeq();
    EXPECT_EQ(seq, 0);
    EXPECT_EQ((uint16_t)view->m_nReqSeq, seq);

    // With the sequence at 0, an offset of -1 wraps to 65535 in the cast, so the overtaken request
    // is tested across the wrap as well.
    Reply reply(c.type, (uint16_t)(seq + c.seqOffset), c.event);
    // SendMessage returns only after the view has handled the message, so the counters can be read
    // at once and the reply may live on the stack.
    EXPECT_EQ(::SendMessage(view->m_hWnd, g_WmLinkNotify, 0, (LPARAM)&reply.notify), 0);
    EXPECT_EQ(first->m_nTaken, c.takenByFirst);
    EXPECT_EQ(second->m_nTaken, c.takenBySecond);
    EXPECT_EQ(plain->m_nTaken, 0);
    // Every object is offered every reply, in list order.
    EXPECT_EQ(first->m_nOffered, 1);
    EXPECT_EQ(second->m_nOffered, 1);
    EXPECT_EQ(plain->m_nOffered, 1);
}
// A reply is taken only when its type, its sequence number and the completed-frame event all fit.
// The last four cases each break one of these.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyTest, ::testing::Values(
    ReplyCase {"CurrentFirstType", 0x0301, 0, VMN_DATA_COMPLETE, 1, 0},
    ReplyCase {"CurrentSecondType", 0x0302, 0, VMN_DATA_COMPLETE, 0, 1},
    ReplyCase {"OvertakenRequest", 0x0301, -1, VMN_DATA_COMPLETE, 0, 0},
    ReplyCase {"FrameStillArriving", 0x0301, 0, VMN_DATA_PART, 0, 0},
    ReplyCase {"FrameHeaderOnly", 0x0302, 0, VMN_DATA_HEADER, 0, 0},
    ReplyCase {"NobodysType", 0x0303, 0, VMN_DATA_COMPLETE, 0, 0}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST_F(PageViewTest, ShortOrForeignRecordsAreNoReplies) {
    auto* view = MakeView(100, 100);
    view->NextRequestSeq();
    Reply reply(0x0301, (uint16_t)view->m_nReqSeq, VMN_DATA_COMPLETE);
    // The unchanged record has to match first; each later check then spoils one thing, so the null
    // result has a single cause.
    EXPECT_NE(view->MatchReply(&reinterpret_cast<VMNotify&>(reply.notify), 0x0301), nullptr);
    reply.notify.total = 11;  // shorter than the header
    EXPECT_EQ(view->MatchReply(&reinterpret_cast<VMNotify&>(reply.notify), 0x0301), nullptr);
    // The length is made valid again so that only the kind is wrong in the next check.
    reply.notify.total = 13;
    reply.notify.kind = VMN_SEND;
    EXPECT_EQ(view->MatchReply(&reinterpret_cast<VMNotify&>(reply.notify), 0x0301), nullptr);
    EXPECT_EQ(view->MatchReply(nullptr, 0x0301), nullptr);
}

TEST_F(PageViewTest, PartialQuoteUpdatesSkipFlaggedObjects) {
    auto* view = MakeView(100, 100);
    auto* skipped = new CBox(kBlue);
    auto* refreshed = new CBox(kRed);
    // The last argument of the messages below tells a partial update (1) from a full one (0). The
    // flagged box sits out the first and joins the second, ending with one refresh against two.
    skipped->m_wFlags = DRAWOBJ_NO_PARTIAL;
    view->AddDrawObject(skipped);
    view->AddDrawObject(refreshed);
    ::SendMessage(view->m_hWnd, WM_QUOTES_UPDATED, 0, 1);
    EXPECT_EQ(skipped->m_nRefreshed, 0);
    EXPECT_EQ(refreshed->m_nRefreshed, 1);
    ::SendMessage(view->m_hWnd, WM_QUOTES_UPDATED, 0, 0);
    EXPECT_EQ(skipped->m_nRefreshed, 1);
    EXPECT_EQ(refreshed->m_nRefreshed, 2);
}

// The two columns always share the width of 600, so what one loses the other gains. Each drag
// starts within a pixel or so of where the previous one left the border.
TEST_F(PageViewTest, SeparatorDragResizesTheNeighboursDownToTheirMinimums) {
    auto* view = MakeView<CTwoPanePage>(600, 300);
    const HWND h = view->m_hWnd;
    // Plays one drag at mid height: press, move halfway, move to the end, release. Events are then
    // processed so that the resulting layout is done before it is checked.
    auto drag = [h](int from, int to) {
        platform::SimulateMouse(h, WM_LBUTTONDOWN, POINT {from, 150});
        platform::SimulateMouse(h, WM_MOUSEMOVE, POINT {(from + to) / 2, 150}, MK_LBUTTON);
        platform::SimulateMouse(h, WM_MOUSEMOVE, POINT {to, 150}, MK_LBUTTON);
        platform::SimulateMouse(h, WM_LBUTTONUP, POINT {to, 150});
        platform::ProcessPendingEvents();
    };
    drag(450, 400);
    EXPECT_EQ(view->m_Grid.m_Columns[0].size, 400);
    EXPECT_EQ(view->m_Grid.m_Columns[1].size, 200);
    EXPECT_EQ(view->m_pRight->m_rcPosition, CRect(400, 0, 600, 300));
    // The mouse capture must be given up on release, or other windows would get no mouse input.
    EXPECT_EQ(::GetCapture(), nullptr);

    // Dropping at 590 would leave about 10 for the right pane. It stops at its minimum of 80, and
    // the left pane gets 600 - 80 = 520.
    drag(401, 590);  // the right pane keeps its 80
    EXPECT_EQ(view->m_Grid.m_Columns[1].size, 80);
    EXPECT_EQ(view->m_Grid.m_Columns[0].size, 520);
    EXPECT_EQ(view->m_pLeft->m_rcPosition, CRect(0, 0, 520, 300));

    drag(519, 5);  // the left pane keeps its 100
    EXPECT_EQ(view->m_Grid.m_Columns[0].size, 100);
    EXPECT_EQ(view->m_Grid.m_Columns[1].size, 500);

    view->m_bRefuse = TRUE;  // a page that refuses the sizes keeps the old ones
    drag(100, 300);
    EXPECT_EQ(view->m_Grid.m_Columns[0].size, 100);

    // The refusal is lifted first, so that inactivity is the only thing left that can stop the
    // last drag.
    view->m_bRefuse = FALSE;
    view->m_bActive = FALSE;  // an inactive view ignores the mouse
    drag(100, 300);
    EXPECT_EQ(view->m_Grid.m_Columns[0].size, 100);
}

TEST_F(PageViewTest, ResizingTheWindowLaysTheGridOutAgain) {
    auto* view = MakeView<CTwoPanePage>(600, 300);
    // Creating the view may already have laid out the grid, so the count is compared with its
    // value before the resize and not with a fixed number.
    const int before = view->m_nLayouts;
    view->MoveWindow(0, 0, 800, 400);
    platform::ProcessPendingEvents();
    EXPECT_GT(view->m_nLayouts, before);
    // The right column keeps its 150 and the left one takes up the extra width: 800 - 150 = 650.
    // Both follow the new height.
    EXPECT_EQ(view->m_pRight->m_rcPosition, CRect(650, 0, 800, 400));
    EXPECT_EQ(view->m_pLeft->m_rcPosition, CRect(0, 0, 650, 400));
}

// A setting, a page state and a page width, with the state and side column width that must come
// out. State -1 leaves the choice to the width, -2 is shown and -3 is hidden.
struct SideCase {
    const char* name;
    BYTE mode;
    int16_t state;
    int width;
    BOOL bSidePanel;
    int16_t stateAfter;
    int sizeAfter;
};

class SidePanelTest : public PageViewTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SidePanelTest, SideColumnShownOnlyWhenItFits) {
    const SideCase& c = GetParam();
    g_TechRightPanelMode = c.mode;
    auto* view = MakeView(c.width, 400, 0x8063);
    auto* strip = new CDrawQuoteStrip(CRect(0, 0, 10, 10));
    view->AddDrawObject(strip);
    view->m_Page.viewOption = c.state;
    view->m_nSideWidth = 180;
    ASSERT_EQ(view->CreatePaneLayout(3, 200, c.bSidePanel), 1);
    EXPECT_EQ(view->m_Page.viewOption, c.stateAfter);
    EXPECT_EQ(view->m_Grid.m_Columns[1].size, c.sizeAfter);
    EXPECT_EQ(view->m_Grid.m_Columns[0].size, +c.width - c.sizeAfter);
    // The quote strip stands in for the side column: it is shown exactly when the column is
    // hidden.
    EXPECT_EQ(strip->m_bShown, c.stateAfter == SIDE_PANEL_HIDDEN ? 1 : 0);
    // Three chart rows plus the side column that runs beside them. The count is the same when the
    // side column has no width.
    EXPECT_EQ(view->m_Grid.GetSpanCount(), 4);
    g_TechRightPanelMode = 1;
}
// With the state undecided, 599 is too narrow and 600 is enough, leaving 420 for the charts. A
// column already shown stays even at width 300, but a setting of 0 or a caller that does not ask
// for the column hides it.
INSTANTIATE_TEST_SUITE_P(States, SidePanelTest, ::testing::Values(
    SideCase {"NarrowPage", 1, -1, 599, TRUE, -3, 0},
    SideCase {"WidePage", 1, -1, 600, TRUE, -2, 180},
    SideCase {"HiddenStaysHidden", 1, -3, 1000, TRUE, -3, 0},
    SideCase {"ShownStaysShown", 2, -2, 300, TRUE, -2, 180},
    SideCase {"SettingOff", 0, -1, 900, TRUE, -3, 0},
    SideCase {"NotAsked", 1, -2, 900, FALSE, -3, 0}),
    [](const ::testing::TestParamInfo<SideCase>& info) { return std::string(info.param.name); });

TEST_F(PageViewTest, HidingTheSideColumnKeepsItsWidth) {
    auto* view = MakeView(500, 300, 0x8063);
    // The second value is the column's size. Hiding sets it to 0, so the 170 has to be saved in
    // the view or the width would be lost.
    PaneRecord column {0, 170, 0, 0};
    view->ApplySidePanelWidth(&column, TRUE);  // too narrow
    EXPECT_EQ(column.size, 0);
    EXPECT_EQ(view->m_nSideWidth, 170);
    EXPECT_EQ(view->m_Page.viewOption, SIDE_PANEL_HIDDEN);
}

// Despite its name, AddPaneColumns changes the number of rows. It returns 0 and leaves the grid
// alone when the result would be out of range.
TEST_F(PageViewTest, ChartRowsGrowAndShrinkWithinTwelve) {
    auto* view = MakeView(800, 600, 0x8063);
    ASSERT_EQ(view->CreatePaneLayout(3, 200, FALSE), 1);
    // 3 + 10 = 13 rows would exceed the limit of twelve.
    EXPECT_EQ(view->AddPaneColumns(10), 0);
    EXPECT_EQ(view->m_Grid.GetRowCount(), 3);
    ASSERT_EQ(view->AddPaneColumns(2), 1);
    EXPECT_EQ(view->m_Grid.GetRowCount(), 5);
    int sum = 0;
    for (const PaneRecord& r : view->m_Grid.m_Rows) sum += r.size;
    // The rows are resized to make room for the new ones, so together they still fill the view's
    // height exactly.
    EXPECT_EQ(sum, 600);
    CRect side;
    view->GetPaneRect(1, 4, side);
    EXPECT_EQ(side, CRect(800, 0, 800, 600));  // the hidden side column spans every row
    // Taking away all five rows would leave none, which is refused.
    EXPECT_EQ(view->AddPaneColumns(-5), 0);
}

TEST_F(PageViewTest, ChartRowsAreNotAddedToAPageWithoutPanes) {
    auto* view = MakeView(800, 600, 0x8063);
    // No layout was created, so there is nothing to extend: the call must fail without leaving
    // half-built rows or spans behind.
    EXPECT_EQ(view->AddPaneColumns(2), 0);
    EXPECT_TRUE(view->m_Grid.IsEmpty());
    EXPECT_EQ(view->m_Grid.GetSpanCount(), 0);
}

TEST_F(PageViewTest, VisibleLinesOfThePageFont) {
    CFont* font = CSysControl::CreateFont("宋体", 16, 0, 0);
    ASSERT_NE(font, nullptr);
    g_SysControl.SetFont(18, font);
    auto* view = MakeView(300, 300);
    CClientDC dc(view);
    // Text metrics describe the font selected at the time, so the font is selected for the query
    // and the old one put back before the DC goes away.
    CFont* old = dc.SelectObject(font);
    TEXTMETRIC tm {};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    const int line = tm.tmHeight + tm.tmExternalLeading;
    // Ensures that the height of 10 used below really is less than one line.
    ASSERT_GT(line, 10);

    EXPECT_EQ(view->GetVisibleLineCount(0, 0, 0, 10), 1);  // less than a line still shows one
    // An empty rectangle gives -1, distinct from the minimum of one line for a small but real
    // height.
    EXPECT_EQ(view->GetVisibleLineCount(0, 50, 0, 50), -1);
    // Room for four lines counts as 3, so one line is held back.
    EXPECT_EQ(view->GetVisibleLineCount(0, 0, 0, line * 4 + 1), 3);
    // Room for 100 lines gives 33 and not 99, so the count has an upper limit.
    EXPECT_EQ(view->GetVisibleLineCount(0, 0, 0, line * 100), 33);
    g_RowGap = 4;
    // The gap counts as part of each line's height: four lines with their gaps again give 3.
    EXPECT_EQ(view->GetVisibleLineCount(0, 0, 0, (line + 4) * 4), 3);
    g_RowGap = 0;
}

TEST_F(PageViewTest, RequestsGoThroughTheFrameWithTheNextSequence) {
    FakeHost host;
    auto* view = MakeView(100, 100);
    g_RequestSeq = 41;
    BYTE request[19] = {};
    // Taking the next number stores it in the view and puts it in the header, so the reply can be
    // matched to this request. From 41 it becomes 42.
    RequestHeader h {0x0302, 0, 0, view->NextRequestSeq(), 1};
    std::memcpy(request, &h, sizeof(h));
    view->SendRequest(request, sizeof(request));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].header.seq, 42);
    EXPECT_EQ(host.sent[0].length, 19);
    EXPECT_EQ(host.sent[0].view, view);
    EXPECT_EQ(view->m_nReqSeq, 42);
    EXPECT_EQ(g_RequestSeq, 42);
}

TEST_F(PageViewTest, ActivationMovesThePaneBorder) {
    FakeHost host;
    auto* view = MakeView(100, 100);
    view->OnActivateView(FALSE, nullptr, view);
    EXPECT_FALSE(view->m_bActive);
    view->OnActivateView(TRUE, view, nullptr);
    EXPECT_TRUE(view->m_bActive);
    // One recalculation for losing the activation and one for regaining it, since the border
    // changes both times.
    EXPECT_EQ(host.recalcs, 2);
}

TEST_F(PageViewTest, PageFontOfThePaneElseTheDefault) {
    FakeHost host;
    CFont* fallback = CSysControl::CreateFont("宋体", 12, 0, 0);
    CFont* own = CSysControl::CreateFont("黑体", 20, 0, 0);
    g_SysControl.SetFont(18, fallback);
    auto* view = MakeView(100, 100);
    view->m_pSplitWnd = reinterpret_cast<CVmSplitWnd*>(view);  // only handed to the host
    // The pane has no font of its own yet, so slot 18 supplies the default.
    EXPECT_EQ(view->GetPageFont(), fallback);
    g_SysControl.SetFont(0x10000 + 21, own);
    EXPECT_EQ(view->GetPageFont(), own);
    view->m_pSplitWnd = nullptr;
    EXPECT_EQ(view->GetPageFont(), fallback);
}

TEST_F(PageViewTest, PagesHaveLiveRequesterIds) {
    auto* view = MakeView(100, 100);
    auto* other = MakeView(100, 100);
    // The id is copied while the view exists, because the view's memory is gone once its window is
    // destroyed.
    const DWORD id = view->m_nRequesterId;
    EXPECT_NE(id, other->m_nRequesterId);
    EXPECT_EQ(FindRequester(id), view);
    view->DestroyWindow();  // the view deletes itself
    EXPECT_EQ(FindRequester(id), nullptr);
}

// A wheel movement and the single arrow key message it should become.
struct WheelCase {
    short delta;
    UINT key;   // 0: nothing posted
    UINT repeat;
};

class WheelPage : public CBasePageView {
public:
    // Records the key instead of passing it to the base class, so the test sees just what the
    // wheel handling posted.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override {
        keys.push_back({nChar, nRepCnt, nFlags});
    }
    struct Key {
        UINT ch, rep, flags;
    };
    std::vector<Key> keys;
};

class WheelTest : public PageViewTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, WholeNotchesBecomeArrowKeys) {
    const WheelCase& c = GetParam();
    auto* view = MakeView<WheelPage>(100, 100);
    platform::SimulateWheel(view->m_hWnd, c.delta, POINT {10, 10});
    // The wheel handler posts its key, so the message arrives only once the queue is processed.
    platform::ProcessPendingEvents();
    if (!c.key) {
        EXPECT_TRUE(view->keys.empty());
        return;
    }
    // Several notches arrive as one message with a repeat count, not as several messages.
    ASSERT_EQ(view->keys.size(), 1u);
    EXPECT_EQ(view->keys[0].ch, c.key);
    EXPECT_EQ(view->keys[0].rep, c.repeat);
}
// One notch is 120, and the division drops the remainder in both directions, so 119 and -119 give
// nothing. 240 gives 2, -360 gives 3 downwards, and the ten notches of 1200 are limited to 5.
INSTANTIATE_TEST_SUITE_P(Deltas, WheelTest, ::testing::Values(
    WheelCase {119, 0, 0}, WheelCase {240, VK_UP, 2}, WheelCase {1200, VK_UP, 5},
    WheelCase {-360, VK_DOWN, 3}, WheelCase {-119, 0, 0}));

// The view's print path on a real printer DC (a PDF printer): the page is drawn straight onto
// the printer's page, one screen inch per 1/1.5 printed inch, clipped to the view's client area.
TEST_F(PageViewTest, PrintedPageShowsOneAndAHalfScreenInchesPerInch) {
    TempDir dir;
    platform::SetPrintOutputFile((dir.path() / "page.pdf").c_str());
    auto* view = MakeView<CTwoPanePage>(600, 300);
    CPrintDialog dialog(FALSE, PD_RETURNDC);
    ASSERT_TRUE(dialog.GetDefaults());
    CDC* pDC = CDC::FromHandle(dialog.GetPrinterDC());
    ASSERT_NE(pDC, nullptr);
    // Set by hand because no framework print loop runs here to do it; OnPrepareDC gets the print
    // info as well.
    pDC->m_bPrinting = TRUE;
    CPrintInfo info;
    view->OnPrepareDC(pDC, &info);
    EXPECT_EQ(pDC->GetMapMode(), MM_ANISOTROPIC);
    const int horz = pDC->GetDeviceCaps(HORZSIZE);
    const int vert = pDC->GetDeviceCaps(VERTSIZE);
    // The window extents expected below hold only for this paper size, so another default paper
    // ends the test here.
    ASSERT_EQ(horz, 210);  // A4
    ASSERT_EQ(vert, 297);
    // Paper size in inches times 96 pixels times 1.5, cut to whole numbers: 210 / 25.4 * 144 is
    // 1190.55 and 297 / 25.4 * 144 is 1683.78.
    EXPECT_EQ(pDC->GetWindowExt(), CSize(1190, 1683));
    EXPECT_EQ(pDC->GetViewportExt(), CSize(pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES)));

    view->OnDraw(pDC);
    CPoint right(520, 150), left(200, 150), outside(700, 150);
    // The points must be converted while the print mapping is still in force. After the reset to
    // MM_TEXT, GetPixel takes these device coordinates as they are.
    pDC->LPtoDP(&right);
    pDC->LPtoDP(&left);
    pDC->LPtoDP(&outside);
    pDC->SetMapMode(MM_TEXT);
    pDC->SetViewportOrg(0, 0);
    pDC->SetWindowOrg(0, 0);
    // GetPixel fails for points outside the clip region, and the third point lies outside the
    // view's area, so the clip is removed first.
    pDC->SelectClipRgn(nullptr);
    EXPECT_EQ(pDC->GetPixel(right), kGreen);
    EXPECT_EQ(pDC->GetPixel(left), kBlue);
    EXPECT_EQ(pDC->GetPixel(outside), kWhite);  // beyond the view's client area
    // Clears the process-wide output path, which points into the temporary directory of this test.
    platform::SetPrintOutputFile("");
}

}  // namespace

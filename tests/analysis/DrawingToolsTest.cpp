// The drawing tools on a chart pane of a page view: figures placed with mouse messages give
// their records; continuous tools, cycle lines, text notes, selecting, moving and deleting;
// points anchored to bars and values across spacing, ticks and flipped panes.
#include "tests/framework/PageViewFixture.h"

#include <algorithm>
#include <vector>

#include "analysis/ChartPane.h"
#include "analysis/DrawingRecords.h"
#include "analysis/TechAnalisysPageView.h"
#include "market/FrameSettings.h"
#include "market/KLineBar.h"
#include "platform/dialogs/Dialog.h"
#include "platform/wm/SimInput.h"
#include "resources/Resources.h"

namespace {

constexpr int kBars = 200;
constexpr int kFirst = 101;  // 99 bars of 6 pixels fill the 600-pixel plot
int BarX(int bar) { return 64 + (bar - kFirst) * 6; }  // its centre
int32_t BarTime(int bar) { return 100000 + bar * 60; }
// The plot runs from y 14 to 414 over the values 0..400: value = 414 - y.

const POINT kA { BarX(111) + 2, 214 };  // bar 111, 2 pixels right of its centre, value 200
const POINT kB { BarX(141), 114 };      // bar 141, value 300
const POINT kC { BarX(121), 314 };      // bar 121, value 100

class DrawingToolsTest : public PageViewTest {
protected:
    void SetUp() override {
        PageViewTest::SetUp();
        RegisterResources();
        m_savedMask = g_ToolDrawing;
        g_ToolDrawing = 0;
        for (int i = 0; i < kBars; ++i) m_bars.push_back(KLineBar { BarTime(i), 100, 110, 90, 105, 10, 0 });
        m_view = MakeView<CBasePageView>(660, 420);
        m_pane = new CChartPane(m_view, nullptr, 0, CRect(0, 0, 660, 414), CRect(60, 14, 0, 0), nullptr, 0, nullptr);
        m_view->AddDrawObject(m_pane);
        m_pane->SetBarSpacing(6, nullptr);
        ChartBarSet set { kBars, 0, m_bars.data() };
        m_pane->SetData(&set, nullptr, 0);
        m_pane->m_fRangeMax = 400;
        m_pane->m_fRangeMin = 0;
        platform::SetModalDialogHook([this](CWnd* w) {
            if (m_drive) m_drive(w);
            if (w->ContinueModal()) w->SendMessage(WM_COMMAND, IDCANCEL);
        });
    }
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        g_ToolDrawing = m_savedMask;
        g_DrawingPane = nullptr;
        g_ToolPane = nullptr;
        PageViewTest::TearDown();
    }
    void Mouse(UINT message, POINT pt, UINT mk = 0) { platform::SimulateMouse(m_view->m_hWnd, message, pt, mk); }
    void Drag(POINT from, POINT to) {
        Mouse(WM_LBUTTONDOWN, from);
        Mouse(WM_MOUSEMOVE, to, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, to);
    }
    void Tool(int id) { m_view->SendMessage(WM_COMMAND, (WPARAM)id); }

    std::vector<KLineBar> m_bars;
    CBasePageView* m_view { nullptr };
    CChartPane* m_pane { nullptr };
    int m_savedMask { 0 };
    std::function<void(CWnd*)> m_drive;
};

struct Expected {
    int bar;
    float value;
    int16_t offset;
};

struct ToolCase {
    int tool;
    int clicks;  // 1 a click, 2 a drag, 3 a drag and a third point
    std::vector<Expected> points;
};

TEST_F(DrawingToolsTest, EachToolPlacedWithTheMouseGivesItsRecord) {
    const Expected a { 111, 200, 2 }, aSnapped { 111, 200, 0 }, b { 141, 300, 0 }, c { 121, 100, 0 };
    const ToolCase cases[] = {
        { TOOL_SEGMENT, 2, { a, b } },        { TOOL_LINE, 2, { a, b } },
        { TOOL_RAY, 2, { a, b } },            { TOOL_RECTANGLE, 2, { a, b } },
        { TOOL_PARALLEL, 3, { a, b, c } },    { TOOL_GOLDEN, 2, { a, b } },
        { TOOL_GANN, 2, { a, b } },           { TOOL_SPEED, 2, { a, b } },
        { TOOL_CHANNEL, 3, { a, b, c } },     { TOOL_ELLIPSE, 2, { a, b } },
        { TOOL_GOLDEN_CIRCLES, 2, { a, b } }, { TOOL_GOLDEN_VERTICAL, 2, { a, b } },
        { TOOL_CYCLE, 2, { aSnapped, b } },   { TOOL_FIBONACCI, 1, { aSnapped } },
        { TOOL_HORIZONTAL, 1, { a } },        { TOOL_VERTICAL, 1, { a } },
        { TOOL_RISE_MARK, 1, { a } },         { TOOL_FALL_MARK, 1, { a } },
    };
    for (const ToolCase& t : cases) {
        SCOPED_TRACE(t.tool);
        m_pane->m_Drawings.clear();
        Tool(t.tool);
        ASSERT_EQ(m_view->m_nDrawTool, t.tool);
        if (t.clicks == 1) {
            Mouse(WM_LBUTTONDOWN, kA);
            Mouse(WM_LBUTTONUP, kA);
        } else {
            Drag(kA, kB);
        }
        if (t.clicks == 3) {
            EXPECT_EQ(m_view->m_nDrawTool, t.tool);  // waiting for the third point
            Mouse(WM_MOUSEMOVE, kC);
            Mouse(WM_LBUTTONDOWN, kC);
            Mouse(WM_LBUTTONUP, kC);
        }
        EXPECT_EQ(m_view->m_nDrawTool, 0);  // no tool is continuous here
        ASSERT_EQ(m_pane->m_Drawings.size(), 1u);
        const DrawingBytes& r = m_pane->m_Drawings[0];
        EXPECT_EQ(RecordTool(r), t.tool);
        EXPECT_FLOAT_EQ(RecordSpacing(r), 6.0f);
        ASSERT_EQ(r[8], t.points.size());
        ASSERT_EQ(r.size(), 9 + 10 * t.points.size());
        for (size_t i = 0; i < t.points.size(); ++i) {
            const DrawingPoint p = GetDrawingPoint(r, (int)i);
            EXPECT_EQ(p.time, BarTime(t.points[i].bar)) << i;
            EXPECT_FLOAT_EQ(p.value, t.points[i].value) << i;
            EXPECT_EQ(p.offset, t.points[i].offset) << i;
        }
    }
    // The polyline takes no points; erase-all clears the pane with its click.
    Tool(TOOL_POLYLINE);
    Drag(kA, kB);
    EXPECT_EQ(m_pane->m_Drawings.size(), 1u);
    Tool(TOOL_ERASE_ALL);
    Mouse(WM_LBUTTONDOWN, kC);
    Mouse(WM_LBUTTONUP, kC);
    EXPECT_TRUE(m_pane->m_Drawings.empty());
    EXPECT_EQ(m_view->m_nDrawTool, 0);
}

TEST_F(DrawingToolsTest, ContinuousToolsStayAndShortCycleDragsMakeNothing) {
    g_ToolDrawing = 0x01;  // segments only
    Tool(TOOL_SEGMENT);
    for (int i = 0; i < 3; ++i) Drag(POINT { kA.x, kA.y + 10 * i }, POINT { kB.x, kB.y + 10 * i });
    EXPECT_EQ(m_pane->m_Drawings.size(), 3u);
    EXPECT_EQ(m_view->m_nDrawTool, TOOL_SEGMENT);

    Tool(TOOL_CYCLE);  // the segment tool is idle between figures, so it may change
    EXPECT_EQ(m_view->m_nDrawTool, TOOL_CYCLE);
    Drag(kA, POINT { kA.x + 3, kA.y });  // within one bar
    EXPECT_EQ(m_pane->m_Drawings.size(), 3u);
    EXPECT_EQ(m_view->m_nDrawTool, 0);

    // A one-click figure leaves no state that would refuse the next tool.
    Tool(TOOL_HORIZONTAL);
    Mouse(WM_LBUTTONDOWN, kC);
    Mouse(WM_LBUTTONUP, kC);
    Tool(TOOL_VERTICAL);
    EXPECT_EQ(m_view->m_nDrawTool, TOOL_VERTICAL);
}

TEST_F(DrawingToolsTest, TextNotesAreMadeAndEditedButNeverEmptied) {
    m_drive = [](CWnd* w) {
        w->GetDlgItem(CDrawTextNoteDlg::IDC_TEXT)->SetWindowText("支撑位");
        w->GetDlgItem(CDrawTextNoteDlg::IDC_HEIGHT)->SetWindowText("14");
        w->SendMessage(WM_COMMAND, IDOK);
    };
    Tool(TOOL_TEXT);
    Mouse(WM_LBUTTONDOWN, kA);
    Mouse(WM_LBUTTONUP, kA);
    ASSERT_EQ(m_pane->m_Drawings.size(), 1u);
    const DrawingBytes note = m_pane->m_Drawings[0];
    EXPECT_STREQ(NoteText(note), "支撑位");
    EXPECT_EQ(RecordField<int32_t>(note, NOTE_HEIGHT), 14);
    EXPECT_EQ(GetDrawingPoint(note, 0).time, BarTime(111));
    EXPECT_EQ(m_view->m_nDrawTool, 0);

    // An empty text makes no note, and editing a note to an empty text keeps it.
    m_drive = [](CWnd* w) {
        w->GetDlgItem(CDrawTextNoteDlg::IDC_TEXT)->SetWindowText("");
        w->SendMessage(WM_COMMAND, IDOK);
    };
    Tool(TOOL_TEXT);
    Mouse(WM_LBUTTONDOWN, kB);
    EXPECT_EQ(m_pane->m_Drawings.size(), 1u);
    m_view->UpdateWindow();  // the note's box is measured when it is drawn
    ASSERT_GT(RecordField<int32_t>(m_pane->m_Drawings[0], NOTE_WIDTH), 0);
    const POINT inside { kA.x + 3, kA.y + 3 };
    Mouse(WM_LBUTTONDOWN, inside);
    Mouse(WM_LBUTTONUP, inside);
    Mouse(WM_LBUTTONDBLCLK, inside);
    EXPECT_STREQ(NoteText(m_pane->m_Drawings[0]), "支撑位");

    std::string seen;
    m_drive = [&seen](CWnd* w) {
        CString text;
        w->GetDlgItem(CDrawTextNoteDlg::IDC_TEXT)->GetWindowText(text);
        seen = text.str();
        w->GetDlgItem(CDrawTextNoteDlg::IDC_TEXT)->SetWindowText("压力位");
        w->SendMessage(WM_COMMAND, IDOK);
    };
    Mouse(WM_LBUTTONDBLCLK, inside);
    EXPECT_EQ(seen, "支撑位");
    EXPECT_STREQ(NoteText(m_pane->m_Drawings[0]), "压力位");
    EXPECT_EQ(GetDrawingPoint(m_pane->m_Drawings[0], 0).time, BarTime(111));
}

TEST_F(DrawingToolsTest, SelectMoveAndDeleteAFigure) {
    Tool(TOOL_SEGMENT);
    Drag(kA, kB);
    m_view->UpdateWindow();
    const POINT middle { (kA.x + kB.x) / 2, (kA.y + kB.y) / 2 };
    int point = -1;
    EXPECT_EQ(m_pane->HitTestDrawing(middle.x, middle.y, &point), 0);
    EXPECT_EQ(point, DRAWING_WHOLE);
    EXPECT_EQ(m_pane->HitTestDrawing(middle.x, middle.y + 20, &point), -1);

    // The whole figure moves by one bar and 10 up.
    Drag(middle, POINT { middle.x + 6, middle.y - 10 });
    DrawingPoint p0 = GetDrawingPoint(m_pane->m_Drawings[0], 0);
    EXPECT_EQ(p0.time, BarTime(112));
    EXPECT_FLOAT_EQ(p0.value, 210);

    // Its second point alone, picked up on the selected figure.
    const POINT end { BarX(142), 104 };
    Drag(end, POINT { end.x, end.y + 50 });
    EXPECT_EQ(GetDrawingPoint(m_pane->m_Drawings[0], 0).time, BarTime(112));
    EXPECT_FLOAT_EQ(GetDrawingPoint(m_pane->m_Drawings[0], 1).value, 260);

    // A move that would carry a point left of the first bar is refused.
    m_pane->ScrollTo(nullptr, 0);
    m_pane->m_fRangeMax = 400;
    m_pane->m_fRangeMin = 0;
    m_pane->m_Drawings.clear();
    m_pane->m_nSelectedDrawing = -1;
    Tool(TOOL_HORIZONTAL);
    Mouse(WM_LBUTTONDOWN, POINT { 64 + 6, 214 });
    Mouse(WM_LBUTTONUP, POINT { 64 + 6, 214 });
    Drag(POINT { 64 + 6, 214 }, POINT { 61, 200 });  // bar 0 is at 64
    EXPECT_EQ(GetDrawingPoint(m_pane->m_Drawings[0], 0).time, BarTime(1));
    EXPECT_FLOAT_EQ(GetDrawingPoint(m_pane->m_Drawings[0], 0).value, 200);

    platform::SimulateKeyPress(m_view->m_hWnd, VK_DELETE);
    EXPECT_TRUE(m_pane->m_Drawings.empty());
}

TEST_F(DrawingToolsTest, PointsFollowSpacingTicksAndFlippedPanes) {
    DrawingBytes r = AllocDrawingRecord(TOOL_HORIZONTAL, 1);
    SetRecordField<float>(r, 4, 6.0f);
    DrawingPoint stored;
    ASSERT_TRUE(m_pane->ScreenToStored(kA, &stored, r));
    POINT back {};
    ASSERT_TRUE(m_pane->StoredToScreen(&back, stored, 6.0f));
    EXPECT_EQ(back.x, kA.x);
    EXPECT_EQ(back.y, kA.y);

    // Made at spacing 6, drawn at 3: the offset halves.
    m_pane->SetBarSpacing(3, nullptr);
    m_pane->LayoutBars();
    ASSERT_TRUE(m_pane->StoredToScreen(&back, stored, 6.0f));
    EXPECT_EQ(back.x, (int)((111 - m_pane->m_nFirstBar) * 3 + 1 + m_pane->m_XPositions[0]));

    // Flipped: the value is read from the top and drawn there again.
    m_pane->SetBarSpacing(6, nullptr);
    m_pane->LayoutBars();
    m_pane->m_fRangeMax = 400;
    m_pane->m_fRangeMin = 0;
    m_pane->m_nFlip = 1;
    ASSERT_TRUE(m_pane->ScreenToStored(kB, &stored, r));
    EXPECT_FLOAT_EQ(stored.value, 100);
    ASSERT_TRUE(m_pane->StoredToScreen(&back, stored, 6.0f));
    EXPECT_EQ(back.y, kB.y);
    m_pane->m_nFlip = 0;

    // A time outside the loaded bars has no place.
    EXPECT_FALSE(m_pane->StoredToScreen(&back, DrawingPoint { BarTime(kBars), 1, 0 }, 6.0f));
    EXPECT_FALSE(m_pane->StoredToScreen(&back, DrawingPoint { BarTime(5) + 1, 1, 0 }, 6.0f));

    // Two ticks of one second: a point on the second is kept against the first.
    CQhTickPageView tick;
    m_pane->m_pView = &tick;
    m_bars[112].time = m_bars[111].time;
    const POINT second { BarX(112), 214 };
    ASSERT_TRUE(m_pane->ScreenToStored(second, &stored, r));
    EXPECT_EQ(stored.time, BarTime(111));
    EXPECT_EQ(stored.offset, 6);
    ASSERT_TRUE(m_pane->StoredToScreen(&back, stored, 6.0f));
    EXPECT_EQ(back.x, second.x);
    m_pane->m_pView = m_view;
}

// A stored line is drawn in XOR at its value across the plot: twice erases it, and hidden
// drawings are not drawn.
TEST_F(DrawingToolsTest, StoredDrawingsPaintInXorUnlessHidden) {
    g_SysControl.AddColor(134, kWhite);
    DrawingBytes line = AllocDrawingRecord(TOOL_HORIZONTAL, 1);
    SetRecordField<float>(line, 4, 6.0f);
    SetDrawingPoint(line, 0, DrawingPoint { BarTime(150), 200, 0 });
    m_pane->m_Drawings.push_back(line);
    MemoryCanvas canvas(660, 420, kBlack);
    m_pane->DrawUserDrawings(&canvas.dc);
    EXPECT_EQ(canvas.At(61, 214), kWhite);
    EXPECT_EQ(canvas.At(650, 214), kWhite);
    EXPECT_EQ(canvas.At(650, 213), kBlack);
    EXPECT_EQ(canvas.At(30, 214), kBlack);  // the left margin stays clear
    m_pane->DrawUserDrawings(&canvas.dc);
    EXPECT_EQ(canvas.At(300, 214), kBlack);

    g_DrawingsHidden = 1;
    m_pane->DrawUserDrawings(&canvas.dc);
    g_DrawingsHidden = 0;
    const CRect ink = canvas.Ink(kBlack);
    EXPECT_TRUE(ink.IsRectEmpty()) << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;
}

// Cycle lines run from their first point in steps of the first interval to the plot's right
// edge, those left of the plot unseen, wherever the first point lies.
TEST_F(DrawingToolsTest, CycleLinesReachTheRightEdgeFromAFirstPointOffEitherSide) {
    g_SysControl.AddColor(134, kWhite);
    const struct {
        int first, second;  // bars
    } cases[] = { { kFirst + 2, kFirst + 12 }, { kFirst - 7, kFirst + 3 }, { kFirst - 37, kFirst - 27 }, { kFirst + 30, kFirst + 20 } };
    for (const auto& c : cases) {
        DrawingBytes cycle = AllocDrawingRecord(TOOL_CYCLE, 2);
        SetRecordField<float>(cycle, 4, 6.0f);
        SetDrawingPoint(cycle, 0, DrawingPoint { BarTime(c.first), 200, 0 });
        SetDrawingPoint(cycle, 1, DrawingPoint { BarTime(c.second), 200, 0 });
        m_pane->m_Drawings.assign(1, cycle);
        MemoryCanvas canvas(660, 420, kBlack);
        m_pane->DrawUserDrawings(&canvas.dc);
        const int step = (c.second - c.first) * 6;
        std::vector<int> expected, drawn;  // the plot is x 60..659
        for (int x = BarX(c.first); step > 0 ? x < 660 : x >= 60; x += step)
            if (x >= 60) expected.push_back(x);
        std::sort(expected.begin(), expected.end());
        for (int x = 0; x < 660; ++x)
            if (canvas.At(x, 200) == kWhite) drawn.push_back(x);
        EXPECT_EQ(drawn, expected) << c.first << " " << c.second;
        EXPECT_FALSE(expected.empty());
    }
}

TEST(ChannelTest, MirrorPointAcrossTheBaseLine) {
    const struct {
        POINT p0, p1, p2, m;
    } cases[] = {
        { { 0, 50 }, { 100, 50 }, { 40, 30 }, { 40, 70 } },    // flat base: mirrored in y
        { { 0, 0 }, { 100, 100 }, { 20, 60 }, { 100, 60 } },   // 45 degrees: at the same height
        { { 0, 100 }, { 50, 0 }, { 10, 20 }, { 70, 20 } },
    };
    for (const auto& c : cases) {
        const POINT pts[3] = { c.p0, c.p1, c.p2 };
        const POINT m = CChartPane::ChannelMirror(pts);
        EXPECT_EQ(m.x, c.m.x);
        EXPECT_EQ(m.y, c.m.y);
    }
}

}  // namespace

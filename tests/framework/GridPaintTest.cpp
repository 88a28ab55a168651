// What the grid paints: header and selection colours of each display mode, signed quote cells
// and the double-buffered paint of the window.
#include <gtest/gtest.h>

#include <functional>

#include "market/NewsTitles.h"
#include "market/SysControl.h"
#include "market/Utilities.h"
#include "tests/framework/GridTestUtil.h"
#include "tests/platform/GdiTestSupport.h"
#include "tests/platform/TempDir.h"

namespace {

// The colours that SetUp registers under numbers in g_SysControl. The text colours differ from one
// another, so a pixel of one can be told from a pixel of another.
constexpr COLORREF kQuoteBack = RGB(0, 0, 0);
constexpr COLORREF kQuoteHeaderText = RGB(200, 200, 200);
constexpr COLORREF kQuoteSelected = RGB(0, 0, 160);
constexpr COLORREF kRise = RGB(255, 60, 60);
constexpr COLORREF kFlat = RGB(230, 230, 230);
constexpr COLORREF kFall = RGB(0, 230, 0);
constexpr COLORREF kCode = RGB(0, 255, 255);

class GridPaintTest : public GridWindowTest {
protected:
    // g_SysControl is global, so it is cleared before the colours are added, and again in TearDown
    // so that they don't reach later tests.
    void SetUp() override {
        GridWindowTest::SetUp();
        g_SysControl.Clear();
        g_SysControl.AddColor(1, kQuoteBack);
        g_SysControl.AddColor(5, kQuoteHeaderText);
        g_SysControl.AddColor(0x10, kRise);
        g_SysControl.AddColor(0x11, kFlat);
        g_SysControl.AddColor(0x12, kFall);
        g_SysControl.AddColor(0x16, kCode);
        g_SysControl.AddColor(0x111, kQuoteSelected);
        g_SysControl.AddColor(0x100, RGB(0, 0, 0));
    }
    void TearDown() override {
        g_SysControl.Clear();
        GridWindowTest::TearDown();
    }

    // The grid drawn into a memory DC of its client size.
    std::unique_ptr<MemoryCanvas> Paint(CGridCtrl& grid) {
        CRect client;
        grid.GetClientRect(&client);
        // The canvas starts in a colour that no test expects, so a pixel the grid failed to paint
        // cannot pass for a painted one. OnDraw is called directly, without a paint message.
        auto canvas = std::make_unique<MemoryCanvas>(client.Width(), client.Height(), RGB(1, 2, 3));
        grid.OnDraw(&canvas->dc);
        return canvas;
    }
    // Pixels of one colour inside a cell (80 x 20 cells, no scrolling).
    static int Count(MemoryCanvas& canvas, int row, int col, COLORREF colour) {
        // Only exact matches count. Cell (1, 2) covers x 160 to 239 and y 20 to 39, so widths or
        // heights other than 80 and 20 would make this look in the wrong place.
        int n = 0;
        for (int y = row * 20; y < row * 20 + 20; ++y)
            for (int x = col * 80; x < col * 80 + 80; ++x) n += canvas.At(x, y) == colour;
        return n;
    }
};

// A point of a cell where its text does not reach: the right part, inside the lines.
POINT Blank(int row, int col) { return POINT {col * 80 + 74, row * 20 + 6}; }

struct ModeCase {
    const char* what;
    BYTE mode;
    // Functions instead of fixed colours, because most of the expected values are fields of the
    // grid that the test sets only after the case has been made.
    std::function<COLORREF(const CGridCtrl&)> header, selected, body;
};
class GridModePaintTest : public GridPaintTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(GridModePaintTest, HeaderAndSelectedRowsInTheirColours) {
    const auto& c = GetParam();
    CGridCtrl grid;
    MakeGrid(grid, 5, 3);
    grid.m_nMode = c.mode;
    // Three different colours, so that painting a row from the wrong field gives a wrong pixel and
    // not a match by chance.
    grid.m_crFixedBk = RGB(10, 20, 30);
    grid.m_crTextBk = RGB(200, 200, 200);
    grid.m_crBackground = RGB(250, 240, 230);
    grid.SelectRows(2, FALSE, TRUE);
    auto canvas = Paint(grid);
    POINT h = Blank(0, 1), s = Blank(2, 1), b = Blank(3, 1);
    EXPECT_EQ(canvas->At(h.x, h.y), c.header(grid)) << c.what;
    EXPECT_EQ(canvas->At(s.x, s.y), c.selected(grid)) << c.what;
    EXPECT_EQ(canvas->At(b.x, b.y), c.body(grid)) << c.what;
    // Grid lines at the right and bottom edges of the body cells.
    EXPECT_EQ(canvas->At(159, 70), grid.m_crGridLine) << c.what;
    // Row 3 covers y 60 to 79 and column 1 covers x 80 to 159, so the lines lie on the last pixel
    // row and column inside the cell.
    EXPECT_EQ(canvas->At(120, 79), grid.m_crGridLine) << c.what;
}

// For the typed mode, subtracting 0x50 from the whole number only reaches red, the lowest byte:
// RGB(200, 200, 200) becomes RGB(120, 200, 200), a tinted row and not a darker grey.
INSTANTIATE_TEST_SUITE_P(Modes, GridModePaintTest, ::testing::Values(
    ModeCase{"typed", GRID_MODE_TYPED,
             [](const CGridCtrl& g) { return g.m_crFixedBk; },
             [](const CGridCtrl& g) { return g.m_crTextBk - 0x50; },  // less 80, as one number
             [](const CGridCtrl& g) { return g.m_crTextBk; }},
    ModeCase{"quote", GRID_MODE_QUOTE,
             [](const CGridCtrl&) { return kQuoteBack; },
             [](const CGridCtrl&) { return kQuoteSelected; },
             [](const CGridCtrl& g) { return g.m_crBackground; }},  // filled only when asked
    ModeCase{"plain", GRID_MODE_PLAIN,
             [](const CGridCtrl& g) { return g.m_crBackground; },
             [](const CGridCtrl&) { return GetSysColor(COLOR_HIGHLIGHT); },
             [](const CGridCtrl& g) { return g.m_crBackground; }}));

TEST_F(GridPaintTest, SelectionStartsAtTheFirstSelectionColumn) {
    CGridCtrl grid;
    MakeGrid(grid, 4, 3);
    // Columns before this one keep their normal background in a selected row, so column 0 stays
    // plain while column 1 is highlighted.
    grid.m_nFirstSelColumn = 1;
    grid.SelectRows(2, FALSE, TRUE);
    auto canvas = Paint(grid);
    POINT first = Blank(2, 0), second = Blank(2, 1);
    EXPECT_EQ(canvas->At(first.x, first.y), grid.m_crBackground);
    EXPECT_EQ(canvas->At(second.x, second.y), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(GridPaintTest, SignedQuoteCellsTakeTheirColourFromTheSign) {
    CGridCtrl grid;
    MakeGrid(grid, 5, 3);
    grid.m_nMode = GRID_MODE_QUOTE;
    // The type alone turns the colouring on. A leading plus gives the rise colour, a leading minus
    // the fall colour, and "0", with no sign, the flat one. The counts of 0 check that no second
    // colour is mixed in.
    grid.SetColumnFormat(2, 0, GRID_COL_SIGNED, nullptr);
    grid.SetItemText(1, 2, "+12");
    grid.SetItemText(2, 2, "-5");
    grid.SetItemText(3, 2, "0");
    auto canvas = Paint(grid);
    EXPECT_GT(Count(*canvas, 1, 2, kRise), 0);
    EXPECT_EQ(Count(*canvas, 1, 2, kFlat), 0);
    EXPECT_GT(Count(*canvas, 2, 2, kFall), 0);
    EXPECT_GT(Count(*canvas, 3, 2, kFlat), 0);
    EXPECT_EQ(Count(*canvas, 3, 2, kRise) + Count(*canvas, 3, 2, kFall), 0);
    EXPECT_GT(Count(*canvas, 2, 1, kCode), 0) << "storage column 1 holds the codes";
    EXPECT_GT(Count(*canvas, 0, 1, kQuoteHeaderText), 0);
}

TEST_F(GridPaintTest, HiddenRowsAreNotPainted) {
    CGridCtrl grid;
    MakeGrid(grid, 5, 2);
    grid.m_nMode = GRID_MODE_TYPED;
    grid.m_crTextBk = RGB(200, 200, 200);
    grid.m_crBackground = RGB(9, 9, 9);
    // No row contains "zzz", so all body rows are filtered out. Row 1's place must then show
    // m_crBackground; a row still painted would show the different m_crTextBk.
    grid.FilterRowsByText("zzz", 0);
    auto canvas = Paint(grid);
    POINT p = Blank(1, 1);
    EXPECT_EQ(canvas->At(p.x, p.y), grid.m_crBackground);
}

TEST_F(GridPaintTest, TheWindowPaintsThroughItsOffscreenBuffer) {
    CGridCtrl grid;
    MakeGrid(grid, 5, 3);
    grid.m_nMode = GRID_MODE_TYPED;
    grid.m_crFixedBk = RGB(10, 20, 30);
    grid.m_crTextBk = RGB(200, 200, 200);
    grid.SelectRows(2, FALSE, TRUE);
    // Invalidate marks the window for painting and UpdateWindow has it painted before returning,
    // so the pixels can be read from the window's own DC straight away.
    grid.Invalidate();
    grid.UpdateWindow();
    CClientDC dc(&grid);
    POINT h = Blank(0, 1), s = Blank(2, 1);
    EXPECT_EQ(dc.GetPixel(h.x, h.y), grid.m_crFixedBk);
    EXPECT_EQ(dc.GetPixel(s.x, s.y), grid.m_crTextBk - 0x50);
}

TEST_F(GridPaintTest, ASelectionPaintsItsRowAtOnce) {
    CGridCtrl grid;
    MakeGrid(grid, 5, 3);
    // Finishes the paint still pending from creating the grid, so the highlight read below can
    // only come from SelectRows.
    grid.UpdateWindow();
    grid.SelectRows(3, TRUE, TRUE);  // no paint message needed
    CClientDC dc(&grid);
    POINT s = Blank(3, 1);
    EXPECT_EQ(dc.GetPixel(s.x, s.y), GetSysColor(COLOR_HIGHLIGHT));
}

// A grid filled and selected while hidden (the code list in its popup) shows its selection when
// it shows.
TEST_F(GridPaintTest, ASelectionMadeWhileHiddenShowsWithTheGrid) {
    CGridCtrl grid;
    MakeGrid(grid, 5, 3);
    owner.ShowWindow(SW_HIDE);
    Pump();
    // Two selections are made while hidden. The second replaces the first, so after showing only
    // row 2 may be highlighted and nothing of row 3's highlight may be left.
    grid.SelectRows(3, TRUE, TRUE);
    grid.SelectRows(2, FALSE, TRUE);
    owner.ShowWindow(SW_SHOW);
    Pump();
    auto canvas = Paint(grid);
    POINT now = Blank(2, 1), before = Blank(3, 1);
    EXPECT_EQ(canvas->At(now.x, now.y), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_NE(canvas->At(before.x, before.y), GetSysColor(COLOR_HIGHLIGHT));
}

}  // namespace

// ---- News lists ----

namespace {

// Puts a small title store behind the global pointers the grid reads. The serials rise but skip
// 103, which gives the lookups a gap to miss in.
class NewsGridTest : public GridPaintTest {
protected:
    void SetUp() override {
        GridPaintTest::SetUp();
        const struct {
            UINT serial;
            BYTE flags;
            const char* title;
        } titles[] = {{100, 0, "普通"}, {101, 2, "标记二"}, {102, 4, "标记四"}, {104, 0, "最新"}};
        for (const auto& t : titles) {
            NewsTitleRecord r {};
            CopyGbk(r.title, sizeof r.title, t.title);
            r.time = 1700000000;  // 2023-11-15 06:13:20 in China
            r.serial = t.serial;
            r.flags = t.flags;
            store.push_back(r);
        }
        // Taken only after the last push_back, because a growing vector may move its records and
        // leave the pointer dangling.
        g_NewsTitles = store.data();
        g_NewsTitleCount = (int)store.size();
        g_LogPath = (dir / "log.txt").c_str();
    }
    void TearDown() override {
        // The pointer is reset before the fixture's members are destroyed, since the global would
        // otherwise outlive the records in store.
        g_NewsTitles = nullptr;
        g_NewsTitleCount = 0;
        GridPaintTest::TearDown();
    }

    std::vector<NewsTitleRecord> store;
    TempDir dir;
};

TEST_F(NewsGridTest, TitlesAreFoundByTheirSerialThroughTheCache) {
    CGridCtrl grid;
    // The order goes forward through the serials and then back, so a remembered position is
    // sometimes next to the wanted title and sometimes past it. 104 is the fourth record, so a
    // position cannot be worked out from the serial alone.
    for (UINT s : {100u, 101u, 102u, 104u, 101u, 100u}) {
        const NewsTitleRecord* t = grid.FindNewsTitle(s);
        ASSERT_NE(t, nullptr) << s;
        EXPECT_EQ(t->serial, s);
    }
    EXPECT_EQ(grid.FindNewsTitle(103), nullptr);
    EXPECT_EQ(grid.FindNewsTitle(99), nullptr);
    // A failed lookup answers null and also leaves a line in the log, which SetUp directed into
    // the temporary directory.
    std::string log = TempDir::Read(dir / "log.txt");
    EXPECT_NE(log.find("位置:118/810, 新闻标题显示时出错!"), std::string::npos) << log;
}

TEST_F(NewsGridTest, RowsShowTimeAndTitleInTheirFlagColours) {
    CGridCtrl grid;
    MakeGrid(grid, 1, 2);
    // Removes the header and the remaining row, so the news rows start at row 0 and the row
    // numbers used below match the pixel rows.
    grid.SetFixedRowCount(0);
    grid.SetRowCount(0);
    grid.m_nMode = GRID_MODE_NEWS;
    grid.m_crBackground = RGB(0, 0, 0);
    grid.m_crNewsText = RGB(230, 230, 230);
    grid.m_crNewsFlag2 = RGB(255, 0, 0);
    grid.m_crNewsFlag4 = RGB(0, 255, 0);
    grid.SetColumnWidth(1, 200, FALSE);
    // Given out of order and sorted by InsertNewsRow to 104, 102, 101, 100, so the flagged titles
    // are at rows 1 and 2.
    for (UINT s : {100u, 102u, 101u, 104u}) grid.InsertNewsRow(s);
    ASSERT_EQ(grid.GetRowKey(0), 104u);  // newest first
    auto canvas = Paint(grid);
    // Count assumes cells 80 wide; the title column here is 200 wide, from x 80 to 279, so it
    // needs its own loop.
    auto inRow = [&](int row, COLORREF colour) {
        int n = 0;
        for (int y = row * 20; y < row * 20 + 20; ++y)
            for (int x = 80; x < 280; ++x) n += canvas->At(x, y) == colour;
        return n;
    };
    EXPECT_GT(inRow(0, grid.m_crNewsText), 0);
    EXPECT_GT(inRow(1, grid.m_crNewsFlag4), 0);   // 102
    EXPECT_GT(inRow(2, grid.m_crNewsFlag2), 0);   // 101
    EXPECT_EQ(inRow(2, grid.m_crNewsText), 0);
    EXPECT_GT(inRow(3, grid.m_crNewsText), 0);    // 100
    // Column 0 shows the title's time in local time.
    for (int row = 0; row < 4; ++row) {
        int n = 0;
        for (int y = row * 20; y < row * 20 + 20; ++y)
            for (int x = 0; x < 80; ++x) n += canvas->At(x, y) != grid.m_crBackground;
        EXPECT_GT(n, 20) << row;
    }
    // The expected text holds only where local time is eight hours ahead of UTC: the same moment
    // is 22:13 on 14 November in UTC.
    EXPECT_EQ(CTime((time_t)1700000000).Format("%m-%d %H:%M"), "11-15 06:13");
}

}  // namespace

// ---- Sizing helpers ----

TEST_F(GridPaintTest, ExpandLastColumnFillsTheClientWidth) {
    CGridCtrl grid;
    MakeGrid(grid, 3, 3);
    CRect client;
    grid.GetClientRect(&client);
    // Only the last column takes up the remaining width; the others keep their 80.
    grid.ExpandLastColumn();
    EXPECT_EQ(grid.GetColumnWidth(0) + grid.GetColumnWidth(1) + grid.GetColumnWidth(2), client.Width());
    EXPECT_EQ(grid.GetColumnWidth(0), 80);
    // Only column 0 has a width: nothing changes.
    grid.SetColumnWidth(1, 0, FALSE);
    grid.SetColumnWidth(2, 0, FALSE);
    // With columns 1 and 2 at width 0 there is no later column to stretch. Column 0 must not be
    // widened, and the hidden columns must not reappear.
    grid.ExpandLastColumn();
    EXPECT_EQ(grid.GetColumnWidth(0), 80);
    EXPECT_EQ(grid.GetColumnWidth(2), 0);
}

TEST_F(GridPaintTest, AutoRowHeightFollowsTheFont) {
    CGridCtrl grid;
    MakeGrid(grid, 3, 2);
    CClientDC dc(&grid);
    // The 11 characters have the shape of a news row's time, so their width is what column 0 needs
    // in news mode. Measuring them here ties the expected sizes to the font in use and not to
    // fixed pixels.
    CSize text = dc.GetTextExtent("08-05 06:20", 11);
    grid.AutoRowHeight(10);
    EXPECT_EQ(grid.m_nDefRowHeight, text.cy + 6);
    grid.m_nMode = GRID_MODE_NEWS;
    // News rows are tighter, with 2 pixels added to the text height instead of 6: a text 16 high
    // gives rows of 18 instead of 22. In this mode the call also sets column 0 to the width of the
    // time plus 8.
    grid.AutoRowHeight(0);
    EXPECT_EQ(grid.m_nDefRowHeight, text.cy + 2);
    EXPECT_EQ(grid.GetColumnWidth(0), text.cx + 8);
}

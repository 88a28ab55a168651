// The grid under the user's hands: clicks, keys, header clicks, dividers, column dragging, the
// wheel and the key routing of quote and news lists, with what the owner hears of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/GridColumnLayouts.h"
#include "platform/wm/CmdUI.h"
#include "tests/framework/GridTestUtil.h"
#include "tests/platform/TempDir.h"

namespace {

// Lists the storage column shown at each position from left to right. With five columns, moving
// column 1 to position 3 gives 0, 2, 3, 1, 4.
std::vector<int> Order(const CGridCtrl& grid) {
    std::vector<int> out;
    for (int i = 0; i < grid.m_nCols; ++i) out.push_back(grid.StorageColumn(i));
    return out;
}

// Starts at row 0, the header, so a header selected by mistake would show up in the expected lists
// too.
std::vector<int> SelectedRows(const CGridCtrl& grid) {
    std::vector<int> out;
    for (int row = 0; row < grid.m_nRows; ++row)
        if (grid.IsRowSelected(row)) out.push_back(row);
    return out;
}

std::string Text(const CGridCtrl& grid, int row, int col) {
    char buf[256];
    grid.GetItemText(row, col, buf, 255);
    return buf;
}

// A header press that moves to another point and is released there: the first move starts the
// drag, whose loop the rest of the gesture plays into.
void DragHeader(HWND grid, POINT from, POINT to, UINT mk = 0) {
    platform::SimulateMouse(grid, WM_LBUTTONDOWN, from, mk);
    // The steps have to be set up before the move below, because that move does not return until
    // the drag is over. Without them the drag loop would wait for a release that nobody sends.
    TimedSteps steps(grid, {
        [=] { platform::SimulateMouse(grid, WM_MOUSEMOVE, POINT {(from.x + to.x) / 2, (from.y + to.y) / 2}, MK_LBUTTON | mk); },
        [=] { platform::SimulateMouse(grid, WM_MOUSEMOVE, to, MK_LBUTTON | mk); },
        [=] { platform::SimulateMouse(grid, WM_LBUTTONUP, to, mk); },
    });
    // Four pixels from the press are enough to turn it into a drag, even when the target is the
    // column itself.
    platform::SimulateMouse(grid, WM_MOUSEMOVE, POINT {from.x + 4, from.y}, MK_LBUTTON | mk);
    // Shows that the whole gesture was played. Tests that expect an unchanged order would
    // otherwise pass even if no drag had taken place.
    EXPECT_TRUE(steps.Done());
}

}  // namespace

using GridInputTest = GridWindowTest;

// ---- Selection by mouse and keys ----

TEST_F(GridInputTest, AClickSelectsTheRowAndTellsTheOwner) {
    CGridCtrl grid;
    MakeGrid(grid, 6, 3);
    // Drops what building the grid reported, so that the notes below can be compared as a complete
    // list.
    owner.Clear();
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 1));
    Pump();
    EXPECT_EQ(grid.GetSelectedRow(), 2);
    EXPECT_EQ(grid.GetFocusCell(), (CCellID {2, 1}));
    // The order is part of the contract: the owner hears of the coming change first and of the
    // click last. GN_ROWSELECTED carries column 0, while the others carry the clicked column.
    EXPECT_EQ(owner.notes, (std::vector<GridNote> {{GN_SELCHANGING, 2, 1}, {GN_ROWSELECTED, 2, 0},
                                                   {GN_SELCHANGED, 2, 1}, {NM_CLICK, 2, 1}}));
    auto frame = owner.Only(WM_FRAME_COMMAND);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].wParam, 301u);
    auto commands = owner.Only(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    // The usual form of a control's WM_COMMAND: the control id in the low word, the code 0 in the
    // high word and the window handle in lParam.
    EXPECT_EQ(commands[0].wParam, (WPARAM)MAKEWPARAM(kGridId, 0));
    EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(grid.m_hWnd));
    EXPECT_EQ(CWnd::GetFocus(), &grid);
}

TEST_F(GridInputTest, SelectingAnotherRowDeselectsTheFirstEvenWithShift) {
    CGridCtrl grid;
    MakeGrid(grid, 6, 3);
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 1));
    // In the grid's default state Shift does not extend anything. A range from the first click
    // would have selected rows 2, 3 and 4.
    platform::SimulateClick(grid.m_hWnd, CellPoint(4, 0), MK_SHIFT);
    Pump();
    EXPECT_EQ(SelectedRows(grid), (std::vector<int> {4}));
    EXPECT_EQ(grid.GetSelectedRow(), 4);
}

TEST_F(GridInputTest, ShiftClickSelectsTheRangeWhenRowsAddUp) {
    CGridCtrl grid;
    MakeGrid(grid, 7, 3);
    // With single row selection off, the first click sets the anchor and the Shift click fills in
    // all rows between, so row 3 is selected without being touched.
    grid.m_bSingleRowSelection = FALSE;
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 1));
    platform::SimulateClick(grid.m_hWnd, CellPoint(4, 1), MK_SHIFT);
    Pump();
    EXPECT_EQ(SelectedRows(grid), (std::vector<int> {2, 3, 4}));
}

TEST_F(GridInputTest, ArrowKeysMoveTheSelectedRow) {
    CGridCtrl grid;
    MakeGrid(grid, 5, 3);
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 1));
    owner.Clear();
    platform::SimulateKeyPress(grid.m_hWnd, VK_DOWN);
    EXPECT_EQ(SelectedRows(grid), (std::vector<int> {3}));
    EXPECT_EQ(grid.GetFocusCell(), (CCellID {3, 1}));
    // The same notes as for a click, in the same order but without NM_CLICK, so an owner that
    // follows the selection need not care whether mouse or key moved it.
    EXPECT_EQ(owner.notes, (std::vector<GridNote> {{GN_SELCHANGING, 3, 1}, {GN_ROWSELECTED, 3, 0},
                                                   {GN_SELCHANGED, 3, 1}}));
    // Two steps up lead from row 3 to row 1, and the step right moves only the focus column, from
    // 1 to 2, while the row stays selected.
    platform::SimulateKeyPress(grid.m_hWnd, VK_UP);
    platform::SimulateKeyPress(grid.m_hWnd, VK_UP);
    platform::SimulateKeyPress(grid.m_hWnd, VK_RIGHT);
    EXPECT_EQ(SelectedRows(grid), (std::vector<int> {1}));
    EXPECT_EQ(grid.GetFocusCell(), (CCellID {1, 2}));
    owner.Clear();
    platform::SimulateKeyPress(grid.m_hWnd, VK_UP);  // the first body row: nowhere to go
    // Column 2 is the last of three, so this key has nowhere to go either.
    platform::SimulateKeyPress(grid.m_hWnd, VK_RIGHT);
    EXPECT_EQ(grid.GetFocusCell(), (CCellID {1, 2}));
    // A key that moves nothing must stay silent, or the owner would handle a selection change that
    // did not happen.
    EXPECT_TRUE(owner.notes.empty());
}

TEST_F(GridInputTest, ArrowKeysSkipRowsAFilterHides) {
    CGridCtrl grid;
    MakeGrid(grid, 6, 2);
    // The flag hides the row without renumbering the others, so one step down from row 2 lands on
    // row 4, not on a new row 3.
    grid.GetRowRecord(3)->flags |= ROW_FILTERED;
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 0));
    platform::SimulateKeyPress(grid.m_hWnd, VK_DOWN);
    EXPECT_EQ(grid.GetSelectedRow(), 4);
}

TEST_F(GridInputTest, ShiftArrowExtendsFromTheAnchorWhenRowsAddUp) {
    CGridCtrl grid;
    MakeGrid(grid, 6, 2);
    grid.m_bSingleRowSelection = FALSE;
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 0));
    platform::SimulateKeyPress(grid.m_hWnd, VK_DOWN, MK_SHIFT);
    // The second press still counts from the anchor in row 2. If the anchor followed the focus,
    // the selection would be rows 3 and 4 only.
    platform::SimulateKeyPress(grid.m_hWnd, VK_DOWN, MK_SHIFT);
    EXPECT_EQ(SelectedRows(grid), (std::vector<int> {2, 3, 4}));
}

TEST_F(GridInputTest, CtrlClickOnASelectedRowDeselectsItAndTakesTheFocus) {
    CGridCtrl grid;
    MakeGrid(grid, 5, 3);
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 1));
    // Another column of the same row is clicked to show two things at once: the selection belongs
    // to the row as a whole, and the focus still moves to the clicked cell.
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 2), MK_CONTROL);
    Pump();
    EXPECT_TRUE(SelectedRows(grid).empty());
    EXPECT_EQ(grid.GetFocusCell(), (CCellID {2, 2}));
    // Focus and selection are separate: the focus is in row 2 while no row is selected, which is
    // reported as -1.
    EXPECT_EQ(grid.GetSelectedRow(), -1);
}

TEST_F(GridInputTest, RightClickSelectsTheRowAndAlwaysReports) {
    CGridCtrl grid;
    MakeGrid(grid, 5, 3, CRect(0, 0, 400, 200));
    platform::SimulateMouse(grid.m_hWnd, WM_RBUTTONDOWN, CellPoint(3, 2));
    platform::SimulateMouse(grid.m_hWnd, WM_RBUTTONUP, CellPoint(3, 2));
    EXPECT_EQ(grid.GetSelectedRow(), 3);
    EXPECT_EQ(grid.GetFocusCell(), (CCellID {3, 2}));
    // Only the last note is compared, because the press has already sent its selection notes
    // before the release reports the right click.
    EXPECT_EQ(owner.notes.back(), (GridNote {NM_RCLICK, 3, 2}));
    platform::SimulateMouse(grid.m_hWnd, WM_RBUTTONUP, POINT {300, 150});  // below the rows
    // A release that hits no cell is still reported, with -1 for row and column, so the owner can
    // tell empty space from a row.
    EXPECT_EQ(owner.notes.back(), (GridNote {NM_RCLICK, -1, -1}));
}

TEST_F(GridInputTest, CtrlAOrTheCommandSelectsEveryRow) {
    CGridCtrl grid;
    MakeGrid(grid, 5, 2);
    grid.m_bSingleRowSelection = FALSE;
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 0));
    platform::SimulateKeyPress(grid.m_hWnd, 'A', MK_CONTROL);
    // Row 0 is missing because select all covers the body rows and leaves out the header.
    EXPECT_EQ(SelectedRows(grid), (std::vector<int> {1, 2, 3, 4}));
    // Clears what the key selected, so the command has to select the four rows by itself.
    grid.ResetSelectedRange();
    grid.SendMessage(WM_COMMAND, ID_EDIT_SELECTALL, 0);
    EXPECT_EQ(SelectedRows(grid).size(), 4u);
    // The command is offered while selection is enabled.
    CTestCmdUI ui;
    ui.m_nID = ID_EDIT_SELECTALL;
    EXPECT_TRUE(ui.DoUpdate(&grid, TRUE));
    EXPECT_TRUE(ui.m_bEnabled);
    grid.m_bEnableSelection = FALSE;
    // The command is still handled when selection is off, so DoUpdate stays true and only the
    // enabled state changes.
    EXPECT_TRUE(ui.DoUpdate(&grid, TRUE));
    EXPECT_FALSE(ui.m_bEnabled);
}

// ---- Header clicks sort ----

TEST_F(GridInputTest, HeaderClicksSortUpDownThenOff) {
    CGridCtrl grid;
    MakeGrid(grid, 6, 2);
    grid.m_bSortOnClick = TRUE;
    const char* texts[] = {"b", "d", "a", "c", "e"};
    // Body rows start at 1 and the array at 0, hence r - 1. Column 1 then reads b, d, a, c, e from
    // top to bottom.
    for (int r = 1; r <= 5; ++r) grid.SetItemText(r, 1, texts[r - 1]);
    owner.Clear();
    platform::SimulateClick(grid.m_hWnd, CellPoint(0, 1));
    EXPECT_EQ(grid.GetSortColumn(), 1);
    EXPECT_TRUE(grid.GetSortAscending());
    // The first and last body rows joined together tell the direction: "ae" is ascending, "ea"
    // descending.
    EXPECT_EQ(Text(grid, 1, 1) + Text(grid, 5, 1), "ae");
    platform::SimulateClick(grid.m_hWnd, CellPoint(0, 1));
    EXPECT_FALSE(grid.GetSortAscending());
    EXPECT_EQ(Text(grid, 1, 1) + Text(grid, 5, 1), "ea");
    platform::SimulateClick(grid.m_hWnd, CellPoint(0, 1));
    Pump();
    // The third click only forgets the sort column. The rows stay in descending order, since
    // putting them back is left to the owner.
    EXPECT_EQ(grid.GetSortColumn(), -1);
    EXPECT_EQ(Text(grid, 1, 1) + Text(grid, 5, 1), "ea") << "the owner restores its order";
    auto frame = owner.Only(WM_FRAME_COMMAND);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame.back().wParam, 300u);
    // Counted since the clear before the first click: three header clicks, but only the two that
    // sorted send a command.
    EXPECT_EQ(owner.Only(WM_COMMAND).size(), 2u) << "no command for the click that ends sorting";
    for (const GridNote& n : owner.notes) EXPECT_NE(n.code, NM_CLICK);
    // Another column always starts ascending.
    platform::SimulateClick(grid.m_hWnd, CellPoint(0, 0));
    // Column 0 has just been sorted ascending, so if a click merely flipped the last direction,
    // this one would sort descending.
    platform::SimulateClick(grid.m_hWnd, CellPoint(0, 1));
    EXPECT_EQ(grid.GetSortColumn(), 1);
    EXPECT_TRUE(grid.GetSortAscending());
}

TEST_F(GridInputTest, AHeaderPressReleasedElsewhereWithoutMovingDoesNothing) {
    CGridCtrl grid;
    MakeGrid(grid, 4, 4);
    // Sorting is switched on so that the missing sort comes from the gesture, not from the
    // setting.
    grid.m_bSortOnClick = TRUE;
    platform::SimulateMouse(grid.m_hWnd, WM_LBUTTONDOWN, CellPoint(0, 1));
    // Press and release hit different headers, so this is no click, and without a move in between
    // no drag has begun either.
    platform::SimulateMouse(grid.m_hWnd, WM_LBUTTONUP, CellPoint(0, 3));
    EXPECT_EQ(grid.GetSortColumn(), -1);
    EXPECT_EQ(Order(grid), (std::vector<int> {0, 1, 2, 3}));
}

// ---- Column dragging ----

TEST_F(GridInputTest, ADraggedColumnStaysInPlaceThroughALayoutSaveAndLoad) {
    TempDir dir;
    std::string path = dir / "GridColInfo.dat";
    // Declared outside the inner block because the grid keeps working with the bound layout, which
    // therefore has to outlive it.
    GridColumnLayout layouts[GRID_LAYOUT_KINDS];
    {
        CGridCtrl grid;
        MakeGrid(grid, 4, 5);
        grid.BindColumnLayout(&layouts[2]);
        // A width other than the default 80 is needed to show that widths survive the file as well
        // as the order.
        grid.SetColumnWidth(4, 60, TRUE);
        DragHeader(grid.m_hWnd, CellPoint(0, 1), CellPoint(0, 3));
        // Column 1 is taken out and put in at position 3, so columns 2 and 3 each move one place
        // to the left.
        EXPECT_EQ(Order(grid), (std::vector<int> {0, 2, 3, 1, 4}));
        EXPECT_EQ(grid.GetMouseMode(), CGridCtrl::MOUSE_NOTHING);
        // Carries the grid's order and widths over to the bound layout, which has to happen before
        // the grid goes out of scope and before the save.
        grid.StoreLayoutAndClear();
    }
    // This mark is what lets the save below write the file at all.
    EXPECT_EQ(layouts[2].modified, 1);
    ASSERT_TRUE(SaveGridColumnLayouts(path.c_str(), layouts));

    GridColumnLayout loaded[GRID_LAYOUT_KINDS];
    EXPECT_EQ(LoadGridColumnLayouts(path.c_str(), loaded), GRID_LAYOUT_KINDS);
    CGridCtrl again;
    ASSERT_TRUE(again.Create(WS_CHILD | WS_VISIBLE, CRect(0, 300, 400, 400), &owner, kGridId + 1));
    again.SetColumnCount(5);
    again.SetFixedRowCount(1);
    // The headings A to E follow the storage order, so a heading identifies its column wherever it
    // is shown.
    for (int c = 0; c < 5; ++c) again.SetColumnFormat(c, 0, 0, std::string(1, char('A' + c)).c_str());
    // Bound last, when the five columns exist for the loaded order and widths to be applied to.
    again.BindColumnLayout(&loaded[2]);
    EXPECT_EQ(Order(again), (std::vector<int> {0, 2, 3, 1, 4}));
    EXPECT_EQ(again.GetColumnWidth(4), 60);
    // Position 1 shows storage column 2, whose heading is C, so the headings moved along with
    // their columns.
    EXPECT_EQ(Text(again, 0, again.StorageColumn(1)), "C");
}

struct RefusedDropCase {
    const char* what;
    int toRow, toCol;
};
// GridWindowTest is already a test fixture, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second test base class.
class RefusedDropTest : public GridWindowTest, public ::testing::WithParamInterface<RefusedDropCase> {};

TEST_P(RefusedDropTest, LeavesTheOrderAsItWas) {
    const auto& c = GetParam();
    CGridCtrl grid;
    MakeGrid(grid, 4, 4);
    // Makes column 0 fixed, which the case that drops onto a fixed column depends on. Column 2,
    // the one dragged, stays movable.
    grid.SetFixedColumnCount(1);
    DragHeader(grid.m_hWnd, CellPoint(0, 2), CellPoint(c.toRow, c.toCol));
    EXPECT_EQ(Order(grid), (std::vector<int> {0, 1, 2, 3})) << c.what;
    EXPECT_EQ(grid.GetMouseMode(), CGridCtrl::MOUSE_NOTHING);
    // A later press on a body cell starts no drag of the old column.
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 3));
    platform::SimulateMouse(grid.m_hWnd, WM_LBUTTONDOWN, CellPoint(2, 3));
    platform::SimulateMouse(grid.m_hWnd, WM_MOUSEMOVE, CellPoint(2, 1), MK_LBUTTON);
    // The release is over a header, where a drop would count. If the refused drag had left column
    // 2 remembered, it would now move to position 1.
    platform::SimulateMouse(grid.m_hWnd, WM_LBUTTONUP, CellPoint(0, 1));
    EXPECT_EQ(Order(grid), (std::vector<int> {0, 1, 2, 3})) << c.what;
}

// Each case fails for a reason of its own: the wrong row, no change of place, and a column whose
// position is fixed.
INSTANTIATE_TEST_SUITE_P(Drops, RefusedDropTest, ::testing::Values(
    RefusedDropCase{"onto a body row", 2, 3},
    RefusedDropCase{"onto itself", 0, 2},
    RefusedDropCase{"onto a fixed column", 0, 0}));

TEST_F(GridInputTest, EscapeCancelsAColumnDrag) {
    CGridCtrl grid;
    MakeGrid(grid, 4, 4);
    HWND h = grid.m_hWnd;
    platform::SimulateMouse(h, WM_LBUTTONDOWN, CellPoint(0, 1));
    // The pointer is already over column 3 when Escape arrives, so the release that follows would
    // be a valid drop if the drag were still active.
    TimedSteps steps(h, {
        [=] { platform::SimulateMouse(h, WM_MOUSEMOVE, CellPoint(0, 3), MK_LBUTTON); },
        [=] { platform::SimulateKey(h, VK_ESCAPE, true); },
        [=] { platform::SimulateMouse(h, WM_LBUTTONUP, CellPoint(0, 3)); },
    });
    // This move starts the drag and returns only when it has ended, so the checks below see the
    // final state.
    platform::SimulateMouse(h, WM_MOUSEMOVE, CellPoint(0, 2), MK_LBUTTON);
    EXPECT_EQ(Order(grid), (std::vector<int> {0, 1, 2, 3}));
    EXPECT_EQ(grid.GetMouseMode(), CGridCtrl::MOUSE_NOTHING);
    Pump();
}

TEST_F(GridInputTest, DragsFromElsewhereAreRefused) {
    CGridCtrl grid;
    MakeGrid(grid, 4, 4);
    HWND h = grid.m_hWnd;
    COleDataSource foreign;
    // The data is plain text from a source that no header press started. The steps follow the path
    // from column 1 to column 3 that would reorder the columns in a header drag.
    foreign.CacheText("列");
    TimedSteps steps(h, {
        [=] { platform::SimulateMouse(h, WM_MOUSEMOVE, CellPoint(0, 1), MK_LBUTTON); },
        [=] { platform::SimulateMouse(h, WM_MOUSEMOVE, CellPoint(0, 3), MK_LBUTTON); },
        [=] { platform::SimulateMouse(h, WM_LBUTTONUP, CellPoint(0, 3)); },
    });
    CRect start;
    // Both move and copy are offered, so the result NONE means that the grid accepted neither.
    EXPECT_EQ(foreign.DoDragDrop(DROPEFFECT_MOVE | DROPEFFECT_COPY, &start), DROPEFFECT_NONE);
    EXPECT_EQ(Order(grid), (std::vector<int> {0, 1, 2, 3}));
}

// ---- Column dividers ----

TEST_F(GridInputTest, ADividerReleasedAtTheColumnsLeftEdgeHidesTheColumn) {
    CGridCtrl grid;
    MakeGrid(grid, 4, 4);
    // Columns are 80 pixels wide, so column 1 covers x from 80 to 159 and this is its last pixel.
    // At y 10 the pointer is in the header.
    platform::SimulateMouse(grid.m_hWnd, WM_MOUSEMOVE, POINT {159, 10});
    EXPECT_EQ(grid.GetMouseMode(), CGridCtrl::MOUSE_OVER_COL_DIVIDE);
    platform::SimulateMouse(grid.m_hWnd, WM_LBUTTONDOWN, POINT {159, 10});
    EXPECT_EQ(grid.GetMouseMode(), CGridCtrl::MOUSE_SIZING_COL);
    platform::SimulateMouse(grid.m_hWnd, WM_MOUSEMOVE, POINT {120, 10}, MK_LBUTTON);
    platform::SimulateMouse(grid.m_hWnd, WM_MOUSEMOVE, POINT {80, 10}, MK_LBUTTON);
    platform::SimulateMouse(grid.m_hWnd, WM_LBUTTONUP, POINT {80, 10});
    // The new width is the release point less the column's left edge, 80 - 80 = 0. Adding the
    // distance moved to the old width would leave 80 - 79 = 1.
    EXPECT_EQ(grid.GetColumnWidth(1), 0);
    // The next column keeps its width and now starts at x 80, right after column 0.
    EXPECT_EQ(grid.GetColumnWidth(2), 80);
    // The divider at the left edge of a column belongs to the column before it.
    platform::SimulateMouse(grid.m_hWnd, WM_LBUTTONDOWN, POINT {81, 10});
    platform::SimulateMouse(grid.m_hWnd, WM_MOUSEMOVE, POINT {100, 10}, MK_LBUTTON);
    platform::SimulateMouse(grid.m_hWnd, WM_LBUTTONUP, POINT {100, 10});
    // Measured from the left edge again: 100 - 0 = 100, not 80 plus the 19 pixels moved.
    EXPECT_EQ(grid.GetColumnWidth(0), 100) << "column 1 is passed over: it has no width";
    // A hidden column stays hidden: had its divider been taken instead, it would now be 20 pixels
    // wide.
    EXPECT_EQ(grid.GetColumnWidth(1), 0);
}

TEST_F(GridInputTest, ADoubleClickOnADividerFitsTheColumnToItsWidestCell) {
    CGridCtrl grid;
    MakeGrid(grid, 4, 3);
    grid.SetItemText(2, 1, "a cell text much wider than eighty pixels");
    // Windows sends a double click as press, release, WM_LBUTTONDBLCLK and release, so the first
    // pair also begins and ends a sizing that must leave the divider where it is.
    platform::SimulateMouse(grid.m_hWnd, WM_LBUTTONDOWN, POINT {159, 10});
    platform::SimulateMouse(grid.m_hWnd, WM_LBUTTONUP, POINT {159, 10});
    platform::SimulateMouse(grid.m_hWnd, WM_LBUTTONDBLCLK, POINT {159, 10});
    platform::SimulateMouse(grid.m_hWnd, WM_LBUTTONUP, POINT {159, 10});
    int wide = grid.GetColumnWidth(1);
    // Text widths depend on the font, so this test checks limits instead of exact pixels.
    EXPECT_GT(wide, 150);
    grid.SetItemText(2, 1, "x");
    // Fitting works in both directions: once the long text is gone, the column shrinks below its
    // original 80 pixels.
    grid.AutoSizeColumn(1, 0, TRUE);
    EXPECT_LT(grid.GetColumnWidth(1), 40);
    EXPECT_GT(grid.GetColumnWidth(1), 4);
}

TEST_F(GridInputTest, ADoubleClickOnACellTellsTheOwner) {
    CGridCtrl grid;
    MakeGrid(grid, 4, 3);
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 1));
    owner.Clear();
    platform::SimulateMouse(grid.m_hWnd, WM_LBUTTONDBLCLK, CellPoint(2, 1));
    // Row 2 was selected by the click before, so the double click changes no selection and its own
    // note is the only one.
    EXPECT_EQ(owner.notes, (std::vector<GridNote> {{NM_DBLCLK, 2, 1}}));
}

// ---- Check boxes ----

TEST_F(GridInputTest, AClickOnACheckCellTurnsItOver) {
    CGridCtrl grid;
    MakeGrid(grid, 4, 3);
    grid.SetColumnFormat(2, 0, GRID_COL_CHECK, nullptr);
    // Starts unchecked, so the first click has to set the check and the second has to clear it.
    grid.SetItemText(2, 2, "0");
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 2));
    EXPECT_TRUE(grid.GetCheck(2, 2));
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 2));
    EXPECT_FALSE(grid.GetCheck(2, 2));
}

// ---- Wheel, scrolling ----

TEST_F(GridInputTest, AWheelNotchScrollsByTheSystemsLines) {
    // The number of lines per notch is a user setting that differs between machines, so the
    // expected values are derived from it.
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    RecordingGrid grid;
    MakeGrid(grid, 40, 2);
    platform::SimulateWheel(grid.m_hWnd, WHEEL_DELTA, CellPoint(3, 1));
    Pump();
    // The grid is already at the top and cannot move, yet one SB_LINEUP per line must still
    // arrive, which is why the codes are recorded.
    EXPECT_EQ(grid.vscroll, std::vector<UINT>(lines, SB_LINEUP));
    grid.vscroll.clear();
    platform::SimulateWheel(grid.m_hWnd, -WHEEL_DELTA, CellPoint(3, 1));
    Pump();
    EXPECT_EQ(grid.vscroll, std::vector<UINT>(lines, SB_LINEDOWN));
    // A line is one row of 20 pixels. With a setting of 3 lines the position is 60 and the first
    // row below the header is 1 + 3 = 4.
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), (int)lines * 20);
    EXPECT_EQ(grid.GetFirstScrolledCell().row, 1 + (int)lines);
}

TEST_F(GridInputTest, ScrollToRowShowsTheRowSecondFromTheTop) {
    CGridCtrl grid;
    MakeGrid(grid, 40, 2);
    // Row 1 has no body row above it to keep in view, so the position stays 0.
    grid.ScrollToRow(1, TRUE);
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), 0);
    grid.ScrollToRow(10, TRUE);
    // One row is left visible above the target, so row 9 comes first and row 10 second.
    EXPECT_EQ(grid.GetFirstScrolledCell().row, 9);
    EXPECT_EQ(grid.GetSelectedRow(), 10);
    EXPECT_EQ(grid.GetFocusCell(), (CCellID {10, 0}));
    // A check on a row scrolled out of view is set and says so.
    grid.SetColumnFormat(1, 0, GRID_COL_CHECK, nullptr);
    grid.SetItemText(2, 1, "0");
    // Makes sure of the premise: the view starts at row 9, so row 2 is out of sight when its check
    // is set.
    EXPECT_FALSE(grid.IsCellVisible(2, 1));
    EXPECT_TRUE(grid.SetCheck(2, 1, TRUE));
    EXPECT_TRUE(grid.GetCheck(2, 1));
}

TEST_F(GridInputTest, LineDownStopsAtTheEnd) {
    CGridCtrl grid;
    MakeGrid(grid, 40, 2);
    EXPECT_TRUE(grid.m_nScrollBarFlags & GRID_VSCROLL_SHOWN);
    grid.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    // The end position depends on the window height, so it is remembered and not written as a
    // number.
    int bottom = grid.GetScrollPos32(SB_VERT);
    EXPECT_GT(bottom, 0);
    grid.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    // A line down at the end must not add its 20 pixels, or empty space would appear below the
    // last row.
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), bottom);
    EXPECT_TRUE(grid.IsCellVisible(39, 0)) << "the last row is in view";
    grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), 0);
}

TEST_F(GridInputTest, PageDownMovesTheFocusAsFarAsTheViewMoved) {
    CGridCtrl grid;
    MakeGrid(grid, 60, 2);
    platform::SimulateClick(grid.m_hWnd, CellPoint(1, 0));
    int top = grid.GetFirstScrolledCell().row;
    platform::SimulateKeyPress(grid.m_hWnd, VK_NEXT);
    // A page depends on how many rows fit in the window, so the distance is measured and the focus
    // is held against it.
    int moved = grid.GetFirstScrolledCell().row - top;
    EXPECT_GT(moved, 5);
    // If the view moves by 10 rows, the focus goes from row 1 to row 11 and so keeps its place on
    // the screen.
    EXPECT_EQ(grid.GetFocusCell().row, 1 + moved);
    EXPECT_EQ(grid.GetSelectedRow(), 1 + moved);
    platform::SimulateKeyPress(grid.m_hWnd, VK_END, MK_CONTROL);
    EXPECT_EQ(grid.GetFocusCell().row, 59);
    // Row 59 is the last of 60 with the header counted, and moving the focus there has to scroll
    // it into view.
    EXPECT_TRUE(grid.IsCellVisible(59, 0));
}

TEST_F(GridInputTest, RowsAllFilteredAwayNeedNoScrollBar) {
    CGridCtrl grid;
    MakeGrid(grid, 40, 2);
    // Without a scroll bar at the start, its absence at the end would prove nothing.
    ASSERT_TRUE(grid.m_nScrollBarFlags & GRID_VSCROLL_SHOWN);
    // No row contains the text, so there is no match to return and the result is -1.
    EXPECT_EQ(grid.FilterRowsByText("zzz", 0), -1);
    // Filtered rows take up no height, which leaves just the header and nothing to scroll.
    EXPECT_EQ(grid.GetContentHeight(), grid.GetFixedRowHeight());
    EXPECT_FALSE(grid.m_nScrollBarFlags & GRID_VSCROLL_SHOWN);
}

// ---- Quote and news lists route keys to their owner ----

TEST_F(GridInputTest, NewsListsGiveOtherKeysToTheOwnerAndEnterActivates) {
    CGridCtrl grid;
    MakeGrid(grid, 6, 2);
    grid.m_nMode = GRID_MODE_NEWS;
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 1));
    Pump();
    owner.Clear();
    platform::SimulateKeyPress(grid.m_hWnd, VK_HOME);
    platform::SimulateKeyPress(grid.m_hWnd, VK_END);
    Pump();
    // Home and End were passed on and not acted upon, so the focus is still in the clicked cell.
    EXPECT_EQ(grid.GetFocusCell(), (CCellID {2, 1}));
    auto keys = owner.Only(WM_KEYDOWN);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].wParam, (WPARAM)VK_HOME);
    EXPECT_EQ(keys[1].wParam, (WPARAM)VK_END);
    // Releases are passed on as well, so the owner gets complete key strokes.
    EXPECT_EQ(owner.Only(WM_KEYUP).size(), 2u);
    platform::SimulateKeyPress(grid.m_hWnd, VK_RETURN);
    Pump();
    EXPECT_EQ(owner.Only(WM_GRID_ACTIVATE).size(), 1u);
    EXPECT_EQ(grid.GetFocusCell(), (CCellID {2, 1}));
    // The count runs from the last clear, so it still holds just Home and End.
    EXPECT_EQ(owner.Only(WM_KEYDOWN).size(), 2u) << "Enter stays with the grid";
    platform::SimulateKeyPress(grid.m_hWnd, VK_DOWN);
    // Arrow keys are not passed on in this mode: the grid moves the row itself.
    EXPECT_EQ(grid.GetFocusCell(), (CCellID {3, 1}));
    // Double clicks and right-button releases go to the owner as well.
    platform::SimulateMouse(grid.m_hWnd, WM_LBUTTONDBLCLK, CellPoint(3, 1));
    Pump();
    EXPECT_EQ(owner.Only(WM_LBUTTONDBLCLK).size(), 1u);
}

TEST_F(GridInputTest, PlainListsKeepTheirKeys) {
    CGridCtrl grid;
    MakeGrid(grid, 6, 2);
    platform::SimulateClick(grid.m_hWnd, CellPoint(2, 1));
    owner.Clear();
    // The counterpart to the news list: the mode is left as it is created, so the grid acts on
    // this key and goes to the first body row, not to the header in row 0.
    platform::SimulateKeyPress(grid.m_hWnd, VK_HOME, MK_CONTROL);
    platform::SimulateKeyPress(grid.m_hWnd, VK_RETURN);
    Pump();
    EXPECT_EQ(grid.GetFocusCell(), (CCellID {1, 0}));
    EXPECT_TRUE(owner.Only(WM_KEYDOWN).empty());
    // Enter alone does not activate anything here, since that belongs to the list modes.
    EXPECT_TRUE(owner.Only(WM_GRID_ACTIVATE).empty());
}

// ---- Focus and font ----

TEST_F(GridInputTest, TheOwnerHearsWhereTheFocusWent) {
    CGridCtrl grid;
    MakeGrid(grid, 4, 2, CRect(0, 0, 300, 100));
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 150, 100, 200), &owner, 200));
    // The click gives the grid the focus, which it must have before it can lose it.
    platform::SimulateClick(grid.m_hWnd, CellPoint(1, 0));
    owner.Clear();
    other.SetFocus();
    auto kills = owner.Only(WM_KILLFOCUS);
    ASSERT_EQ(kills.size(), 1u);
    // In WM_KILLFOCUS wParam names the window that receives the focus, and the owner has to get
    // that handle unchanged.
    EXPECT_EQ(kills[0].wParam, reinterpret_cast<WPARAM>(other.m_hWnd));
}

TEST_F(GridInputTest, AGivenFontBecomesTheGridsOwnCopy) {
    CGridCtrl grid;
    MakeGrid(grid, 3, 2);
    CFont font;
    // CreatePointFont counts in tenths of a point, so this is an 18 point font.
    ASSERT_TRUE(font.CreatePointFont(180, "宋体"));
    grid.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject), TRUE);
    ASSERT_NE(grid.GetGridFont(), nullptr);
    // The grid must not hold on to the caller's object, because the caller is free to delete it.
    EXPECT_NE(grid.GetGridFont(), &font);
    LOGFONT a, b;
    font.GetLogFont(&a);
    grid.GetGridFont()->GetLogFont(&b);
    // The same height shows that the copy was made from the given font.
    EXPECT_EQ(a.lfHeight, b.lfHeight);
    font.DeleteObject();  // the grid keeps drawing with its copy
    CClientDC dc(&grid);
    CFont* old = dc.SelectObject(grid.GetGridFont());
    // SelectObject returns null when it fails, so a previous font here means the grid's copy is
    // still valid after the original was deleted.
    EXPECT_NE(old, nullptr);
    // The old font goes back in before the device context ends, because a font must not be deleted
    // while it is selected.
    dc.SelectObject(old);
}

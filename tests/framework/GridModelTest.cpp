// The grid's data model: counts, rows by position and key, news rows, check cells and the
// bound column layout.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/GridColumnLayouts.h"
#include "framework/GridCtrl.h"
#include "platform/core/EventLoop.h"
#include "tests/framework/GridTestUtil.h"

namespace {

// Each test builds its own grids on the stack, so this fixture shares no grid between tests; it
// only makes sure the application object exists first. The parameterised suites below derive from
// it for the same reason.
class GridModelTest : public ::testing::Test {
protected:
    void SetUp() override { platform::EnsureApplication(); }
};

// Asks for at most 255 bytes because GetItemText puts the terminator after the text it copies, and
// that needs the last byte of buf. The buffer starts uninitialised, so the cell asked for has to
// exist.
std::string Text(const CGridCtrl& grid, int row, int col) {
    char buf[256];
    grid.GetItemText(row, col, buf, 255);
    return buf;
}

// Starting at 0 puts the header's key in the list. Tests on a grid made by Fill pass 1 to compare
// the body rows alone.
std::vector<UINT> Keys(const CGridCtrl& grid, int from = 0) {
    std::vector<UINT> keys;
    for (int row = from; row < grid.m_nRows; ++row) keys.push_back(grid.GetRowKey(row));
    return keys;
}

// 50-byte text fields, one per column, as the trade lists hand them over.
std::string Fields(std::initializer_list<std::string> texts) {
    std::string out;
    for (const std::string& t : texts) {
        // The cut counts bytes, not characters. A shorter text is padded with NULs to 50, while a
        // text of 50 bytes or more fills its field and leaves no terminator. Two texts make 100
        // bytes, the second starting at offset 50, so a reader has to go by the width.
        std::string field = t.substr(0, 50);
        field.resize(50, '\0');
        out += field;
    }
    return out;
}

// A grid with a header row (key 0) and body rows of the given keys, two columns.
void Fill(CGridCtrl& grid, std::initializer_list<UINT> keys) {
    // The order matters: the columns and the fixed row have to exist before SetColumnFormat can
    // write the headings "A" and "B" into row 0. Body rows then start at row 1, so the first key
    // given lands there.
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(1);
    grid.SetColumnFormat(0, 0, 0, "A");
    grid.SetColumnFormat(1, 0, 0, "B");
    for (UINT key : keys) {
        CString texts[2] = {CString("k"), CString("v")};
        // Column 0 spells the key in hex, so a test can tell from the text which row it is looking
        // at: key 0x20001 reads "20001".
        texts[0].Format("%x", key);
        grid.InsertRow(key, texts, 0, 0);
    }
}

}  // namespace

// ---- Inserting rows ----

struct InsertCase {
    // The row to insert before, or -1 to append. Row 0 is fixed and cannot be an insert position,
    // and neither can the row count, so with rows 0 to 3 only -1 and 1 to 3 are accepted.
    int pos;
    int expected;  // the new row, -1 refused
};
class InsertRowAtTest : public GridModelTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertRowAtTest, InsertsOnlyAtABodyRowOrAppends) {
    const auto& c = GetParam();
    CGridCtrl grid;
    Fill(grid, {1, 2, 3});  // rows 0 (header) to 3
    std::string fields = Fields({"新行", std::string(50, 'x')});
    // The second field is 50 bytes of 'x' with no NUL after it, so its text must be ended by the
    // field width. The trailing 1 and 2 are read back below as the row's text and back colours.
    EXPECT_EQ(grid.InsertRowAt(c.pos, 99, fields.data(), 1, 2), c.expected);
    // A refused insert must leave both the row count and the order of the keys as they were, not
    // merely answer -1.
    if (c.expected < 0) {
        EXPECT_EQ(grid.m_nRows, 4);
        EXPECT_EQ(Keys(grid, 1), (std::vector<UINT> {1, 2, 3}));
        return;
    }
    EXPECT_EQ(grid.m_nRows, 5);
    EXPECT_EQ(grid.GetRowKey(c.expected), 99u);
    EXPECT_EQ(Text(grid, c.expected, 0), "新行");
    EXPECT_EQ(Text(grid, c.expected, 1), std::string(50, 'x'));  // a field that fills its width
    EXPECT_EQ(grid.GetRowRecord(c.expected)->textColour, 1);
    EXPECT_EQ(grid.GetRowRecord(c.expected)->backColour, 2);
}

INSTANTIATE_TEST_SUITE_P(Positions, InsertRowAtTest, ::testing::Values(
    InsertCase{-1, 4},   // appends
    InsertCase{0, -1},   // the header row
    InsertCase{1, 1},
    InsertCase{3, 3},
    InsertCase{4, -1},   // the row count itself
    InsertCase{9, -1}));

TEST_F(GridModelTest, InsertMovesTheRowsBelowAndTheFocusDown) {
    CGridCtrl grid;
    Fill(grid, {1, 2, 3});
    // The focus sits on the row with key 2. Inserting at row 1 pushes that row from 2 to 3, and
    // the focus has to go with it while its column stays 1.
    grid.SetFocusCell(2, 1);
    EXPECT_EQ(grid.InsertTextRow("x", 1), 1);
    // A row inserted by text alone carries key 0, the same key as the header, which is why the
    // list starts with 0.
    EXPECT_EQ(Keys(grid, 1), (std::vector<UINT> {0, 1, 2, 3}));
    EXPECT_EQ(Text(grid, 1, 0), "x");
    EXPECT_EQ(grid.GetFocusCell(), (CCellID {3, 1}));
}

// With neither columns nor rows, appending has to create column 0 before there is a cell to hold
// the text. The new row is row 0, as no header exists.
TEST_F(GridModelTest, AGridWithoutColumnsGetsOneForItsFirstRow) {
    CGridCtrl grid;
    EXPECT_EQ(grid.InsertTextRow("only", -1), 0);
    EXPECT_EQ(grid.m_nCols, 1);
    EXPECT_EQ(Text(grid, 0, 0), "only");
}

// ---- Keys ----

TEST_F(GridModelTest, KeyOperationsOutOfRangeAnswerTheirNotFoundValues) {
    CGridCtrl grid;
    // Two keys and the header make rows 0 to 2, so -1 and 3 are the nearest rows outside either
    // end. GetRowKey answers an unsigned value and uses 0xFFFFFFFF for no row, where the other
    // calls answer -1.
    Fill(grid, {7, 8});
    for (int row : {-1, 3}) {
        EXPECT_EQ(grid.GetRowKey(row), 0xFFFFFFFFu) << row;
        EXPECT_EQ(grid.SetRowKey(row, 5), -1) << row;
    }
    EXPECT_EQ(grid.SetRowKey(2, 5), 0);
    EXPECT_EQ(grid.GetRowKey(2), 5u);
    EXPECT_EQ(grid.FindRowByKey(9), -1);
}

TEST_F(GridModelTest, KeyLookupsPassOverTheHeaderRows) {
    CGridCtrl grid;
    // Key 7 is on rows 1 and 3, and the lookup answers the first of them, row 1.
    Fill(grid, {7, 8, 7});
    grid.SetRowKey(0, 8);  // the header shares a key with a body row
    EXPECT_EQ(grid.FindRowByKey(8), 2);
    EXPECT_EQ(grid.FindRowByKey(7), 1);
    // Answers the row it changed. If the search began at row 0, the heading "B" would be
    // overwritten, since the header now has key 8 as well.
    EXPECT_EQ(grid.SetCellTextByKey(1, 8, "changed", 3, 4), 2);
    EXPECT_EQ(Text(grid, 2, 1), "changed");
    EXPECT_EQ(Text(grid, 0, 1), "B") << "header untouched";
    EXPECT_EQ(grid.GetRowRecord(2)->textColour, 3);
    EXPECT_EQ(grid.SetCellTextByKey(1, 99, "none", 0, 0), -1);
}

// The range is half-open: low belongs to it and high does not. {0x10000, 0x20000} deletes 0x10001
// and 0x10002 but keeps 0x20000, and equal bounds hold no key at all.
struct KeyRangeCase {
    UINT low, high;
    int deleted;
    std::vector<UINT> left;  // keys of the rows that stay, header (key 0) included
};
class DeleteKeyRangeTest : public GridModelTest, public ::testing::WithParamInterface<KeyRangeCase> {};

TEST_P(DeleteKeyRangeTest, DeletesTheRowsWhoseKeysLieInTheRange) {
    const auto& c = GetParam();
    CGridCtrl grid;
    // The keys are deliberately out of order, so the rows of a range are not neighbours. 0x10001
    // and 0x10002 stand at rows 2 and 4 with 0x20000 between them, and the rows that stay must
    // close up in their old order.
    Fill(grid, {0x10, 0x10001, 0x20000, 0x10002, 0x2FFFF, 0x10000000, 0xFFFF});
    EXPECT_EQ(grid.DeleteRowsInKeyRange(c.low, c.high), c.deleted);
    EXPECT_EQ(Keys(grid), c.left);
}

INSTANTIATE_TEST_SUITE_P(Ranges, DeleteKeyRangeTest, ::testing::Values(
    KeyRangeCase{0x20000, 0x10000000, 2, {0, 0x10, 0x10001, 0x10002, 0x10000000, 0xFFFF}},  // futures rows
    KeyRangeCase{0x10000, 0x20000, 2, {0, 0x10, 0x20000, 0x2FFFF, 0x10000000, 0xFFFF}},    // stock rows
    KeyRangeCase{1, 0x10000, 2, {0, 0x10001, 0x20000, 0x10002, 0x2FFFF, 0x10000000}},      // small keys
    KeyRangeCase{0x10000000, 0xFFFFFFFF, 1, {0, 0x10, 0x10001, 0x20000, 0x10002, 0x2FFFF, 0xFFFF}},
    KeyRangeCase{5, 5, 0, {0, 0x10, 0x10001, 0x20000, 0x10002, 0x2FFFF, 0x10000000, 0xFFFF}}));

// The rows that stay keep their texts, the focus and the selection; a deleted header row
// takes its fixed count with it.
TEST_F(GridModelTest, DeletingAKeyRangeMovesTheFocusAndSelectionWithTheirRows) {
    CGridCtrl grid;
    Fill(grid, {0x10001, 0x20000, 0x10002, 0x20001});
    grid.SelectRows(4, FALSE, TRUE);       // 0x20001
    grid.SetFocusCell(4, 1);
    // Rows 1 and 3 go, both above row 4, so the focus and the selection on 0x20001 each move up by
    // two, to row 2.
    EXPECT_EQ(grid.DeleteRowsInKeyRange(0x10000, 0x20000), 2);
    EXPECT_EQ(grid.GetFocusCell(), (CCellID {2, 1}));
    EXPECT_EQ(grid.GetSelectedRow(), 2);
    EXPECT_EQ(Text(grid, 2, 0), "20001");
    EXPECT_EQ(Text(grid, 1, 0), "20000");

    // This time the focus is on a row that the next call deletes. It has no row to follow, so it
    // goes back to the default cell, while the selected row moves from 2 to 0.
    grid.SetFocusCell(1, 0);
    EXPECT_EQ(grid.DeleteRowsInKeyRange(0, 0x20001), 2);  // the header (key 0) and 0x20000
    EXPECT_EQ(grid.m_nFixedRows, 0);
    EXPECT_EQ(Keys(grid), (std::vector<UINT> {0x20001}));
    EXPECT_EQ(grid.GetFocusCell(), CCellID());
    EXPECT_EQ(grid.GetSelectedRow(), 0);
}

// Lookups by key answer what a scan from the first body row would, through every change of
// rows, keys, order and header, for single lookups and for runs of them.
TEST_F(GridModelTest, KeyLookupsFollowEveryChangeOfTheRows) {
    // The changes run in this order on one grid, so each works on what the previous ones left. The
    // row "x" inserted at row 2, for instance, is the one "row deleted" takes out again. Adding or
    // moving an entry changes what the later ones act on.
    const std::vector<std::pair<const char*, std::function<void(CGridCtrl&)>>> changes = {
        {"key set", [](CGridCtrl& g) { g.SetRowKey(3, 0x20001); }},
        {"row rewritten with a new key",
         [](CGridCtrl& g) {
             const char* texts[2] = {"n", "v"};
             g.SetRow(2, 0x30000, texts, 0, 0, 0);
         }},
        {"range deleted", [](CGridCtrl& g) { g.DeleteRowsInKeyRange(0x10000, 0x20000); }},
        {"row inserted", [](CGridCtrl& g) { g.InsertTextRow("x", 2); }},
        {"row appended", [](CGridCtrl& g) { g.InsertRow(0x20001, nullptr, 0, 0); }},
        {"row deleted", [](CGridCtrl& g) { g.DeleteRow(2); }},
        {"sorted", [](CGridCtrl& g) { g.SortByColumn(0, FALSE); }},
        {"header grown", [](CGridCtrl& g) { g.SetFixedRowCount(3); }},
        {"rows cut", [](CGridCtrl& g) { g.SetRowCount(4); }},
        {"news row", [](CGridCtrl& g) { g.InsertNewsRow(0x20002); }},
    };
    CGridCtrl grid;
    Fill(grid, {0x10001, 0x20000, 0x10002, 0x20001, 0x20002, 0x20000, 0x10003});
    // The plain search that sets the expected answer. It reads m_nFixedRows on each call, so after
    // the header has grown to three rows it starts at row 3, although no key has changed.
    auto scan = [&](UINT key) {
        for (int row = grid.m_nFixedRows; row < grid.m_nRows; ++row)
            if (grid.GetRowKey(row) == key) return row;
        return -1;
    };
    // The list mixes keys that come and go with some that are absent. 0x99 is never in the grid,
    // 0x30000 arrives with the rewritten row, and 0 belongs to a body row only while the inserted
    // "x" row is there.
    const UINT keys[] = {0, 0x10001, 0x10002, 0x10003, 0x20000, 0x20001, 0x20002, 0x30000, 0x99};
    for (const auto& [what, change] : changes) {
        change(grid);
        // The second pass asks the same keys with no change in between, so answers given after a
        // run of lookups have to agree with the scan just like the first one after a change.
        for (int pass = 0; pass < 2; ++pass)
            for (UINT key : keys) EXPECT_EQ(grid.FindRowByKey(key), scan(key)) << what << " key " << key;
    }
}

// ---- News rows: newest first ----

struct NewsCase {
    // The answer for a serial is its row at the moment of that call, so a later insert above can
    // move it; the keys afterwards show the final places.
    const char* what;
    std::vector<UINT> serials;
    std::vector<int> rows;      // what each call answers
    std::vector<UINT> order;    // the keys afterwards
};
class NewsRowTest : public GridModelTest, public ::testing::WithParamInterface<NewsCase> {};

TEST_P(NewsRowTest, KeepsSerialsInFallingOrder) {
    const auto& c = GetParam();
    CGridCtrl grid;
    grid.SetColumnCount(2);
    std::vector<int> rows;
    // No fixed row is set, so the newest serial belongs at row 0. A serial already present answers
    // its existing row and adds none.
    for (UINT s : c.serials) rows.push_back(grid.InsertNewsRow(s));
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(Keys(grid), c.order) << c.what;
}

// In the cached-row case, 10 and 5 take rows 0 and 1, 7 goes between them at row 1, 12 on top at
// row 0 and 6 at row 3 of 12, 10, 7, 6, 5; the second 7 answers row 2. In the last case 0x80000001
// would be negative as a signed number and fall below 5, so the comparison must be unsigned.
INSTANTIATE_TEST_SUITE_P(Orders, NewsRowTest, ::testing::Values(
    NewsCase{"falling serials append", {10, 9, 8}, {0, 1, 2}, {10, 9, 8}},
    NewsCase{"rising serials go on top", {1, 2, 3}, {0, 0, 0}, {3, 2, 1}},
    NewsCase{"a known serial is its row", {5, 3, 5, 3}, {0, 1, 0, 1}, {5, 3}},
    NewsCase{"between the cached row and its neighbours", {10, 5, 7, 12, 6, 7}, {0, 1, 1, 0, 3, 2},
             {12, 10, 7, 6, 5}},
    NewsCase{"searches far from the cache", {100, 90, 80, 70, 60, 95, 65, 100}, {0, 1, 2, 3, 4, 1, 5, 0},
             {100, 95, 90, 80, 70, 65, 60}},
    NewsCase{"unsigned serials", {0x80000001u, 5, 0x90000000u}, {0, 1, 0}, {0x90000000u, 0x80000001u, 5}}));

// ---- Counts and columns ----

TEST_F(GridModelTest, RowCountZeroDropsTheFixedRowsAndTheFocus) {
    // The constructor takes rows, columns, fixed rows and fixed columns, in that order. Cutting
    // the rows to 0 has to lower the fixed count too, or it would exceed the row count.
    CGridCtrl grid(3, 2, 1, 0);
    grid.SetFocusCell(1, 1);
    EXPECT_TRUE(grid.SetRowCount(0));
    EXPECT_EQ(grid.m_nRows, 0);
    EXPECT_EQ(grid.m_nFixedRows, 0);
    EXPECT_EQ(grid.GetFocusCell(), CCellID());
}

TEST_F(GridModelTest, FixedRowsAndColumnsLookRaised) {
    CGridCtrl grid(4, 3, 2, 1);
    EXPECT_EQ(grid.GetRowRecord(1)->flags & (ROW_FIXED | ROW_RAISED), ROW_FIXED | ROW_RAISED);
    EXPECT_EQ(grid.GetColumnRecord(0)->flags, COL_FIXED | COL_RAISED);
    // Column 1 is the first column that is not fixed, so it shows what a column starts with: this
    // format, and a width of 80.
    EXPECT_EQ(grid.GetColumnRecord(1)->format, 0x824u);
    EXPECT_EQ(grid.GetColumnWidth(1), 80);
    // Row 1 was the second fixed row and is now a body row. Both flags have to be cleared from it,
    // or it would still count and look like a header.
    grid.SetFixedRowCount(1);
    EXPECT_EQ(grid.GetRowRecord(1)->flags & (ROW_FIXED | ROW_RAISED), 0);
    grid.SetFixedColumnCount(0);
    EXPECT_EQ(grid.GetColumnRecord(0)->flags, 0);
}

TEST_F(GridModelTest, ColumnCountChangePutsEveryColumnBackInItsPlace) {
    BYTE modified = 0;
    CUIntArray order, widths;  // outlive the grid, which writes them when it goes
    for (UINT v : {2u, 0u, 1u}) order.Add(v);
    for (UINT v : {10u, 20u, 30u}) widths.Add(v);
    // Declared after the arrays and therefore destroyed before them, which keeps them valid while
    // the destructor writes the layout.
    CGridCtrl grid(2, 3, 1, 0);
    grid.BindColumnLayout(&modified, &order, &widths);
    // Display position 0 shows storage column 2, as the bound order {2, 0, 1} says. Without this
    // check the loop below could pass on a grid that never took the order up.
    ASSERT_EQ(grid.StorageColumn(0), 2);
    grid.SetColumnCount(4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(grid.StorageColumn(i), i);
}

TEST_F(GridModelTest, ShrinkingTheColumnsKeepsTheSelection) {
    CGridCtrl grid(4, 3, 1, 0);
    grid.SelectRows(2, FALSE, TRUE);
    grid.GetRowRecord(3)->flags |= ROW_READONLY;
    // The three rows looked at each carry a different flag: row 2 is selected, row 3 read-only and
    // row 0 fixed. Changing the number of columns must carry over the row flags along with the
    // texts.
    grid.SetColumnCount(2);
    EXPECT_EQ(grid.GetSelectedRow(), 2);
    EXPECT_TRUE(grid.GetRowRecord(3)->flags & ROW_READONLY);
    EXPECT_TRUE(grid.GetRowRecord(0)->flags & ROW_FIXED);
}

TEST_F(GridModelTest, ColumnFormatZeroChangesOnlyTheHeader) {
    CGridCtrl grid(2, 2, 1, 0);
    grid.SetColumnFormat(1, DT_RIGHT | DT_SINGLELINE, GRID_COL_CHECK, "选");
    // Format 0 leaves the stored format alone, and type 0 does not replace the check type, so a
    // caller can rename a heading without knowing how the column is set up.
    grid.SetColumnFormat(1, 0, 0, "头");
    EXPECT_EQ(grid.GetColumnRecord(1)->format, (UINT)(DT_RIGHT | DT_SINGLELINE));
    EXPECT_EQ(grid.GetColumnRecord(1)->type, GRID_COL_CHECK);  // no way back to text here
    EXPECT_EQ(Text(grid, 0, 1), "头");
    grid.SetColumnFormat(5, DT_CENTER, 1, "x");  // beyond the columns: nothing
}

TEST_F(GridModelTest, ColumnWidthsByDisplayPosition) {
    CGridCtrl grid(1, 3, 0, 0);
    // Three columns have positions 0 to 2, so 3 is the first one refused. A negative width is
    // refused as well, and reading a position outside the columns answers -1, which no real width
    // can be.
    EXPECT_FALSE(grid.SetColumnWidth(3, 10, FALSE));
    EXPECT_FALSE(grid.SetColumnWidth(1, -1, FALSE));
    EXPECT_EQ(grid.GetColumnWidth(-1), -1);
    EXPECT_TRUE(grid.SetColumnWidth(1, 33, FALSE));
    EXPECT_EQ(grid.GetColumnWidth(1), 33);
    grid.ShowColumns(2, FALSE);
    EXPECT_EQ(grid.GetColumnWidth(2), 0);
    // Showing the columns gives the hidden column 2 its 80 back. Column 1 was never hidden, so its
    // 33 must survive and not be reset to 80.
    grid.ShowColumns(0, TRUE);
    EXPECT_EQ(grid.GetColumnWidth(2), 80);
    EXPECT_EQ(grid.GetColumnWidth(1), 33);
}

// ---- Texts ----

TEST_F(GridModelTest, ItemTextIsCutToTheBuffer) {
    CGridCtrl grid(1, 2, 0, 0);
    grid.SetItemText(0, 1, "abcdef");
    char buf[8];
    // The '#' filling shows whether a terminator is written. With a limit of 3, "abc" takes buf[0]
    // to buf[2] and the NUL goes to buf[3], so a buffer needs one byte more than the limit passed.
    memset(buf, '#', sizeof buf);
    EXPECT_EQ(grid.GetItemText(0, 1, buf, 3), 3);
    EXPECT_EQ(std::string(buf), "abc");
    EXPECT_EQ(grid.GetItemText(0, 2, buf, 3), 0);
    EXPECT_FALSE(grid.SetItemText(1, 0, "x"));
}

TEST_F(GridModelTest, CodeListRowsWithoutPinyinAreMarked) {
    CGridCtrl grid(3, 3, 0, 0);
    grid.m_nMode = GRID_MODE_CODELIST;
    const char* option[] = {"期权", "", "m2405-C-3000"};
    const char* stock[] = {"600000", "PFYH", "浦发银行"};
    // The empty text in column 1 adds ROW_NOPINYIN to the row's extra value, and the last
    // argument, 2, is kept beside it. The stock row has a text there and passes 0, so its extra
    // stays 0.
    EXPECT_EQ(grid.SetRow(0, 0x20006, option, 0, 0, 2), 0);
    EXPECT_EQ(grid.SetRow(1, 0x10000, stock, 0, 0, 0), 1);
    EXPECT_EQ(grid.SetRow(3, 1, stock, 0, 0, 0), -1);
    EXPECT_EQ(grid.GetRowRecord(0)->extra, ROW_NOPINYIN | 2);
    EXPECT_EQ(grid.GetRowRecord(1)->extra, 0);
    EXPECT_EQ(Text(grid, 0, 2), "m2405-C-3000");
    std::string fields = Fields({"IF2406", "", "沪深300"});
    // Takes the 50-byte fields instead of an array of pointers, and no extra value, so the mark
    // stands alone. An empty field counts as a missing pinyin just as an empty string does.
    EXPECT_EQ(grid.SetRowTexts(2, 0x20002, fields.data(), 0, 0), 2);
    EXPECT_EQ(grid.GetRowRecord(2)->extra, ROW_NOPINYIN);
    EXPECT_EQ(Text(grid, 2, 2), "沪深300");
}

namespace {

// Code-list rows as the initial data hand them over.
LookupRows CodeRows(std::initializer_list<std::array<const char*, 4>> rows) {
    LookupRows out;
    for (const auto& r : rows) {
        LookupRow& row = out.emplace_back();
        // The first string of a row is its key in hex without a prefix, so "20000" becomes
        // 0x20000. That is why the three texts are read from index 1 on.
        row.key = (UINT)std::strtoul(r[0], nullptr, 16);
        for (int col = 0; col < 3; ++col) row.texts[col] = r[(size_t)col + 1];
        row.textColour = 1;
    }
    return out;
}

// Starts at row 0 and so would include a header; the test using it has a grid with no fixed rows.
std::vector<std::string> Column(const CGridCtrl& grid, int col) {
    std::vector<std::string> texts;
    for (int row = 0; row < grid.m_nRows; ++row) texts.push_back(Text(grid, row, col));
    return texts;
}

}  // namespace

// The rows given whole keep their texts where they were made: every change of the rows after
// that (deletes, rewrites, sorting, new columns) must leave each row its own texts.
TEST_F(GridModelTest, CodeListRowsGivenWholeKeepTheirTextsThroughEveryChange) {
    CGridCtrl grid(0, 3, 0, 0);
    grid.m_nMode = GRID_MODE_CODELIST;
    ASSERT_TRUE(grid.AppendRows(CodeRows({{"10000", "600000", "PFYH", "浦发银行"},
                                          {"10001", "000001", "PAYH", "平安银行"},
                                          {"20000", "期权", "", "m2405-C-3000"}})));
    // A second batch goes behind the first and leaves its rows alone. Rows from two separate lists
    // are then in the grid together when the changes below begin.
    ASSERT_TRUE(grid.AppendRows(CodeRows({{"20001", "cu2412", "TQ", "沪铜2412"},
                                          {"10000010", "61", "", "沪A涨幅"}})));
    EXPECT_EQ(Keys(grid), (std::vector<UINT> {0x10000, 0x10001, 0x20000, 0x20001, 0x10000010}));
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string> {"600000", "000001", "期权", "cu2412", "61"}));
    EXPECT_EQ(grid.GetRowRecord(2)->extra, ROW_NOPINYIN);
    EXPECT_EQ(grid.GetRowRecord(0)->extra, 0);
    EXPECT_EQ(grid.GetRowRecord(3)->textColour, 1);

    // The stocks go, the rest of their rows stay.
    EXPECT_EQ(grid.DeleteRowsInKeyRange(0x10000, 0x20000), 2);
    EXPECT_EQ(Column(grid, 2), (std::vector<std::string> {"m2405-C-3000", "沪铜2412", "沪A涨幅"}));
    // After the delete row 1 is 0x20001, a row that came with the second batch. Its new texts must
    // replace the given ones for this row only, with its neighbours from the batches unchanged.
    const char* rewritten[] = {"cu2501", "TQ", "沪铜2501"};
    EXPECT_EQ(grid.SetRow(1, 0x20001, rewritten, 1, 0, 0), 1);
    // TRUE puts the texts of column 0 in rising order, "61", "cu2501", "期权". The keys are compared
    // as well, because a sort that moved texts without their keys would break lookups.
    grid.SortByColumn(0, TRUE);
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string> {"61", "cu2501", "期权"}));
    EXPECT_EQ(Keys(grid), (std::vector<UINT> {0x10000010, 0x20001, 0x20000}));

    // A fourth column, then two: the texts of the columns that stay stay with their rows.
    ASSERT_TRUE(grid.SetColumnCount(4));
    grid.SetItemText(2, 3, "x");
    EXPECT_EQ(Column(grid, 2), (std::vector<std::string> {"沪A涨幅", "沪铜2501", "m2405-C-3000"}));
    EXPECT_EQ(Column(grid, 3), (std::vector<std::string> {"", "", "x"}));
    // Column 2 no longer exists, so GetCellText answers a null pointer for it. A cell that exists
    // but has no text answers an empty string instead.
    ASSERT_TRUE(grid.SetColumnCount(2));
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string> {"", "TQ", ""}));
    EXPECT_EQ(grid.GetCellText(0, 2), nullptr);
    ASSERT_TRUE(grid.AppendRows(CodeRows({{"20002", "rb2501", "LW", "螺纹2501"}})));  // two of three texts
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string> {"61", "cu2501", "期权", "rb2501"}));
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string> {"", "TQ", "", "LW"}));
    EXPECT_TRUE(grid.DeleteNonFixedRows());
    EXPECT_EQ(grid.m_nRows, 0);
}

TEST_F(GridModelTest, RowsWithoutTextsReadEmptyUntilOneIsSet) {
    CGridCtrl grid(3, 2, 1, 0);
    // Row 2 exists but has no text yet, so it reads as an empty string. Row 3 and column 2 lie
    // outside the grid and give a null pointer, so callers can tell the two apart.
    EXPECT_STREQ(grid.GetCellText(2, 1), "");
    EXPECT_EQ(grid.GetCellText(3, 0), nullptr);
    EXPECT_EQ(grid.GetCellText(0, 2), nullptr);
    EXPECT_TRUE(grid.SetItemText(2, 1, "b"));
    EXPECT_STREQ(grid.GetCellText(2, 1), "b");
    EXPECT_STREQ(grid.GetCellText(2, 0), "");
    // Row 2 is cut off and made again. The new row must not show the "b" that the old one held.
    EXPECT_TRUE(grid.SetRowCount(1));
    EXPECT_TRUE(grid.SetRowCount(3));
    EXPECT_STREQ(grid.GetCellText(2, 1), "");
}

// ---- Selection follows the rows ----

TEST_F(GridModelTest, SelectedRowFollowsInsertsAndDeletes) {
    CGridCtrl grid;
    Fill(grid, {1, 2, 3, 4, 5});
    // With single selection off, the second SelectRowRange adds to the first. Rows 2 and 4 are
    // both selected, and GetSelectedRow answers the later one.
    grid.m_bSingleRowSelection = FALSE;
    grid.SelectRowRange(2, 2, FALSE, TRUE);
    grid.SelectRowRange(4, 4, FALSE, TRUE);  // the latest selection
    ASSERT_EQ(grid.GetSelectedRow(), 4);
    // The insert at row 1 moves the selected keys 2 and 4 to rows 3 and 5. Deleting row 2, which
    // now holds key 1, brings them back to rows 2 and 4.
    grid.InsertTextRow("new", 1);
    EXPECT_EQ(grid.GetSelectedRow(), 5);
    EXPECT_EQ(grid.GetRowKey(5), 4u);
    grid.DeleteRow(2);
    EXPECT_EQ(grid.GetSelectedRow(), 4);
    EXPECT_EQ(grid.GetRowKey(4), 4u);
    grid.DeleteRow(4);  // the selected row itself: the other selected row remains
    EXPECT_EQ(grid.GetSelectedRow(), 2);
    EXPECT_EQ(grid.GetRowKey(2), 2u);
}

TEST_F(GridModelTest, SelectedRowHiddenByAFilterIsNotTheSelection) {
    CGridCtrl grid;
    Fill(grid, {1, 2, 3, 4});
    grid.m_bSingleRowSelection = FALSE;
    grid.SelectRowRange(2, 2, FALSE, TRUE);
    grid.SelectRowRange(4, 4, FALSE, TRUE);
    // Either flag is enough to rule a row out: filtering row 4 makes the answer fall back to row
    // 2, and hiding that one too leaves -1, although both rows were selected.
    grid.GetRowRecord(4)->flags |= ROW_FILTERED;
    EXPECT_EQ(grid.GetSelectedRow(), 2);
    grid.GetRowRecord(2)->flags |= ROW_HIDDEN;
    EXPECT_EQ(grid.GetSelectedRow(), -1);
}

TEST_F(GridModelTest, DeleteRowMovesTheFocus) {
    CGridCtrl grid;
    Fill(grid, {1, 2, 3});
    grid.SetFocusCell(3, 0);
    // A row above the focus goes, so the focus moves up from 3 to 2. The next call deletes the
    // focus row itself and resets the focus. Two rows are then left, 0 and 1, which is why
    // deleting row 2 once more fails.
    EXPECT_TRUE(grid.DeleteRow(1));
    EXPECT_EQ(grid.GetFocusCell(), (CCellID {2, 0}));
    EXPECT_TRUE(grid.DeleteRow(2));
    EXPECT_EQ(grid.GetFocusCell(), CCellID());
    EXPECT_FALSE(grid.DeleteRow(2));
    EXPECT_TRUE(grid.DeleteRow(0));  // a header row takes the fixed count with it
    EXPECT_EQ(grid.m_nFixedRows, 0);
}

// ---- Check cells ----

TEST_F(GridModelTest, CheckCellsSetOnlyNonEmptyCheckColumns) {
    CGridCtrl grid(4, 3, 1, 0);
    // Format 0 keeps the column's format, but the non-zero type is still taken, so column 1
    // becomes a check column.
    grid.SetColumnFormat(1, 0, GRID_COL_CHECK, nullptr);
    grid.SetItemText(1, 1, "0");
    grid.SetItemText(1, 2, "0");
    // The check state is the cell's text, "0" or "1". An empty cell has no state to change, so
    // SetCheck refuses it even in a check column.
    EXPECT_TRUE(grid.SetCheck(1, 1, TRUE));
    EXPECT_TRUE(grid.GetCheck(1, 1));
    EXPECT_EQ(Text(grid, 1, 1), "1");
    EXPECT_FALSE(grid.SetCheck(1, 2, TRUE)) << "not a check column";
    EXPECT_EQ(Text(grid, 1, 2), "0");
    EXPECT_FALSE(grid.SetCheck(2, 1, TRUE)) << "empty text";
    EXPECT_FALSE(grid.SetCheck(0, 1, TRUE)) << "header row";
    EXPECT_FALSE(grid.SetCheck(4, 1, TRUE));
    EXPECT_FALSE(grid.GetCheck(1, 2));
}

// ---- The bound column layout ----

TEST_F(GridModelTest, ClearingWritesTheLayoutOfAnyColumnCountBack) {
    for (int cols : {1, 2, 5}) {
        CGridCtrl grid(2, cols, 1, 0);
        // Declared after the grid, so it is destroyed first on each round; the grid has to let go
        // of the binding then.
        GridColumnLayout layout;
        grid.BindColumnLayout(&layout);
        grid.SetColumnWidth(0, 33, FALSE);
        // Writes the order and widths into the layout before dropping the columns. The size is
        // asserted before widths[0] is read, since that index needs at least one entry.
        grid.StoreLayoutAndClear();
        EXPECT_EQ(layout.modified, 1) << cols;
        ASSERT_EQ(layout.order.GetSize(), cols);
        EXPECT_EQ(layout.widths[0], 33u);
        EXPECT_EQ(grid.m_nCols, 0);
        // Cleared again without columns: the saved layout stays.
        layout.modified = 0;
        grid.StoreLayoutAndClear();
        EXPECT_EQ(layout.modified, 0);
        EXPECT_EQ(layout.order.GetSize(), cols);
    }
}

TEST_F(GridModelTest, AnUnchangedLayoutIsNotMarkedModified) {
    BYTE modified = 0;
    CUIntArray order, widths;
    for (UINT v : {1u, 2u, 0u}) order.Add(v);
    for (UINT v : {50u, 60u, 70u}) widths.Add(v);
    CGridCtrl grid(2, 3, 1, 0);
    grid.BindColumnLayout(&modified, &order, &widths);
    // Widths are kept by storage column and the order by display position. Position 0 holds
    // storage column 1, so its width is widths[1], 60, and not widths[0], 50.
    EXPECT_EQ(grid.StorageColumn(0), 1);
    EXPECT_EQ(grid.GetColumnWidth(0), 60);  // the width of storage column 1
    grid.StoreLayoutAndClear();
    EXPECT_EQ(modified, 0);
    // Filled again and cleared again, the binding is still there.
    grid.SetColumnCount(3);
    // The columns made again stand in their own places, so the order written is {0, 1, 2} and no
    // longer the saved {1, 2, 0}. Position 2 is storage column 2 here, and its 10 lands in
    // widths[2].
    grid.SetColumnWidth(2, 10, FALSE);
    grid.StoreLayoutAndClear();
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(order[0], 0u);
    EXPECT_EQ(widths[2], 10u);
}

struct BindCase {
    const char* what;
    std::vector<UINT> order, widths;
    // Whether binding empties both arrays. Order and widths are dropped together, even when only
    // one of them does not fit.
    bool dropped;
};
class BindLayoutTest : public GridModelTest, public ::testing::WithParamInterface<BindCase> {};

TEST_P(BindLayoutTest, ASavedLayoutThatDoesNotFitIsDropped) {
    const auto& c = GetParam();
    CGridCtrl grid(2, 3, 1, 0);
    GridColumnLayout layout;
    for (UINT v : c.order) layout.order.Add(v);
    for (UINT v : c.widths) layout.widths.Add(v);
    grid.BindColumnLayout(&layout);
    // Whatever was saved, the grid ends up with each column in its own place. Dropping a layout
    // does not set modified, as the user has changed nothing.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(grid.StorageColumn(i), i) << c.what;
    EXPECT_EQ(layout.order.IsEmpty(), c.dropped || c.order.empty()) << c.what;
    EXPECT_EQ(layout.widths.IsEmpty(), c.dropped || c.widths.empty()) << c.what;
    EXPECT_EQ(layout.modified, 0) << c.what;
}

// A layout that fits three columns has three widths and names each of 0, 1 and 2 once. The first
// case has two entries for three columns, and the second has a good order that is still dropped
// because of its widths.
INSTANTIATE_TEST_SUITE_P(Layouts, BindLayoutTest, ::testing::Values(
    BindCase{"another column count", {0, 1}, {80, 80}, true},
    BindCase{"widths of another count", {0, 1, 2}, {80, 80}, true},
    BindCase{"a column that does not exist", {0, 1, 3}, {80, 80, 80}, true},
    BindCase{"a column twice", {0, 1, 1}, {80, 80, 80}, true},
    BindCase{"a width that is no width", {0, 1, 2}, {80, 0xFFFFFFFF, 80}, true},
    BindCase{"nothing saved yet", {}, {}, false}));

TEST_F(GridModelTest, AGridForgetsTheLayoutOfAnOwnerThatIsGone) {
    auto owner = std::make_unique<CWnd>();
    ASSERT_TRUE(owner->CreateEx(0, nullptr, "page", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    auto layout = std::make_unique<GridColumnLayout>();
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), owner.get(), 7));
    grid.SetColumnCount(3);
    grid.BindColumnLayout(&layout->modified, &layout->order, &layout->widths);  // the page's own arrays
    grid.SetColumnWidth(2, 44, FALSE);
    // The owner's window goes first, taking the grid's with it: the layout is written then.
    owner->DestroyWindow();
    EXPECT_EQ(layout->modified, 1);
    ASSERT_EQ(layout->widths.GetSize(), 3);
    EXPECT_EQ(layout->widths[2], 44u);
    // Later clears leave the arrays alone: they may be gone with their owner by now.
    layout->modified = 0;
    // Emptied so that a later write would show: storing two columns would fill widths again and
    // set modified.
    layout->widths.RemoveAll();
    grid.SetColumnCount(2);
    grid.StoreLayoutAndClear();
    EXPECT_EQ(layout->modified, 0);
    EXPECT_TRUE(layout->widths.IsEmpty());
}

TEST_F(GridModelTest, ALayoutThatGoesFirstIsForgotten) {
    CGridCtrl grid(2, 3, 1, 0);
    auto layout = std::make_unique<GridColumnLayout>();
    grid.BindColumnLayout(layout.get());
    ASSERT_TRUE(grid.HasBoundLayout());
    // Unlike bare arrays, a GridColumnLayout tells its grid when it is destroyed. The
    // StoreLayoutAndClear that follows must find no binding, as it would otherwise write into
    // freed memory.
    layout.reset();
    EXPECT_FALSE(grid.HasBoundLayout());
    grid.StoreLayoutAndClear();
    // Bound again to another layout, the first binding is gone for good.
    GridColumnLayout second;
    grid.SetColumnCount(2);
    grid.BindColumnLayout(&second);
    GridColumnLayout third;
    // Binding a third layout has to release the second, whose back pointer becomes null. If it
    // stayed set, destroying the second could undo a binding that now belongs to the third.
    grid.BindColumnLayout(&third);
    EXPECT_EQ(second.m_pBoundGrid, nullptr);
    EXPECT_EQ(third.m_pBoundGrid, &grid);
}

TEST_F(GridModelTest, ABindingWithoutWindowsIsWrittenByTheDestructor) {
    GridColumnLayout layout;
    {
        // This grid never gets a window, so no window destruction can trigger the write. The inner
        // block ends the grid before the layout is read, and the empty layout then receives four
        // columns and is marked modified.
        CGridCtrl grid(2, 4, 1, 0);
        grid.BindColumnLayout(&layout);
    }
    EXPECT_EQ(layout.modified, 1);
    EXPECT_EQ(layout.order.GetSize(), 4);
}

// Sorting a column and the row filters of the code lookup: by typed text, key range and market.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "framework/GridCtrl.h"
#include "platform/core/EventLoop.h"
#include "tests/market/InstrumentFixture.h"

namespace {

// Reads the column from the first body row down, so fixed header rows never enter a comparison.
// The count passed is one less than the buffer size.
std::vector<std::string> Column(const CGridCtrl& grid, int col) {
    std::vector<std::string> out;
    char buf[128];
    for (int row = grid.m_nFixedRows; row < grid.m_nRows; ++row) {
        grid.GetItemText(row, col, buf, 127);
        out.push_back(buf);
    }
    return out;
}

}  // namespace

// ---- Sorting ----

struct SortCase {
    const char* what;
    std::vector<std::string> texts;
    std::vector<std::string> ascending;
};
// Each case runs through both sort directions on one grid, so the descending sort starts from rows
// already sorted ascending.
class SortTest : public ::testing::TestWithParam<SortCase> {
protected:
    void SetUp() override { platform::EnsureApplication(); }
};

TEST_P(SortTest, SortsTheBodyRowsByTheColumnText) {
    const auto& c = GetParam();
    CGridCtrl grid;
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(1);
    grid.SetColumnFormat(1, 0, 0, "名称");
    // Keys count up from 1 in insertion order, and column 1 holds the same number as text. The
    // first name thus gets key 1 and the cell "1", and the pairing must survive the sort whatever
    // row it lands on.
    UINT key = 1;
    for (const std::string& t : c.texts) {
        CString texts[2] = {CString(t.c_str()), CString("")};
        texts[1].Format("%u", key);
        grid.InsertRow(key++, texts, 0, 0);
    }
    grid.SortByColumn(0, TRUE);
    EXPECT_EQ(Column(grid, 0), c.ascending) << c.what;
    // Whole rows move: the key and the other cells go with the text.
    for (int row = 1; row < grid.m_nRows; ++row) {
        char buf[16];
        grid.GetItemText(row, 1, buf, 15);
        EXPECT_EQ(std::to_string(grid.GetRowKey(row)), buf);
    }
    // Row 0 is fixed, so its column title has to stay in place while the body rows move.
    char header[16];
    grid.GetItemText(0, 1, header, 15);
    EXPECT_STREQ(header, "名称");

    grid.SortByColumn(0, FALSE);
    // The exact reverse is a valid expectation even with equal texts, because only the texts are
    // compared. Which of two equal rows comes first is not checked.
    std::vector<std::string> descending(c.ascending.rbegin(), c.ascending.rend());
    EXPECT_EQ(Column(grid, 0), descending) << c.what;
    EXPECT_EQ(grid.GetSortColumn(), 0);
    EXPECT_FALSE(grid.GetSortAscending());
}

// The expected orders follow character values, not numbers or letters regardless of case. '+'
// comes before '-', which comes before the digits, so "+12" precedes "+2" ('1' is below '2') and
// "10" precedes "3". Upper case precedes lower case, which puts "IF2406" before "cu1212".
INSTANTIATE_TEST_SUITE_P(Columns, SortTest, ::testing::Values(
    SortCase{"GBK names, ASCII first",
             {"浦发银行", "招商银行", "贵州茅台", "万科A", "平安银行", "A股指数"},
             {"A股指数", "贵州茅台", "平安银行", "浦发银行", "万科A", "招商银行"}},
    SortCase{"signed numbers sort as text",
             {"+12", "-5", "0", "3", "-10", "+2", "10"},
             {"+12", "+2", "-10", "-5", "0", "10", "3"}},
    SortCase{"codes", {"rb2405", "600519", "IF2406", "000001", "600036", "cu1212"},
             {"000001", "600036", "600519", "IF2406", "cu1212", "rb2405"}},
    SortCase{"equal texts", {"b", "a", "b", "a", "b"}, {"a", "a", "b", "b", "b"}}));

// Comparing byte by byte would put 0xFF above 0x81 and reverse the result. Taken as whole
// characters, 0xFF is 255 and 0x8140 is 33088, so the lone byte comes first.
TEST(CompareCellTextTest, ADoubleByteCharacterCountsAsOneValue) {
    const char* lone = "\xFF";        // a single byte that leads nothing
    const char* wide = "\x81\x40";    // one character of value 0x8140
    EXPECT_LT(CGridCtrl::CompareCellText(lone, wide, 0), 0);
    EXPECT_GT(CGridCtrl::CompareCellText(wide, lone, 0), 0);
    EXPECT_EQ(CGridCtrl::CompareCellText("ab", "ab", 0), 0);
    EXPECT_LT(CGridCtrl::CompareCellText("ab", "abc", 0), 0);
    // A null text gives 0, the result for equal texts, instead of sorting before "ab".
    EXPECT_EQ(CGridCtrl::CompareCellText("ab", nullptr, 0), 0);
}

TEST(GridSortTest, ResortAppliesTheSortAgainAfterARefill) {
    platform::EnsureApplication();
    CGridCtrl grid(1, 1, 1, 0);
    for (const char* t : {"b", "a"}) grid.InsertTextRow(t, -1);
    grid.SortByColumn(0, FALSE);
    grid.InsertTextRow("c", -1);
    // Resort takes no arguments, so the grid has to remember both column 0 and the descending
    // direction from the earlier call.
    grid.Resort();
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string> {"c", "b", "a"}));
    // Clearing the grid also drops the remembered sort: column -1 stands for none, and the
    // direction returns to ascending although the last sort was descending.
    grid.StoreLayoutAndClear();
    EXPECT_EQ(grid.GetSortColumn(), -1);
    EXPECT_TRUE(grid.GetSortAscending());
}

// ---- Filters ----

// The code lookup's list: stocks, futures, an option row and a quick code.
class GridFilterTest : public ::testing::Test {
protected:
    // Values without an initialiser count up from the one before, so STOCK_000001 is 0x10003 and
    // OPTION is 0x20004. The parameter tables below write these keys as plain numbers. Stocks
    // start at 0x10000, futures at 0x20000, and QUICK and SMALL belong to no instrument.
    enum : UINT {
        STOCK_600000 = 0x10000, STOCK_600001, STOCK_601600, STOCK_000001, STOCK_000600,
        CU1212 = 0x20000, RU1305, C1301, IF2406, OPTION, QUICK = 0x10000001, SMALL = 0x20,
    };

    void SetUp() override {
        platform::EnsureApplication();
        StockTableBuilder stocks;
        stocks.Add(0x11, "600000", "浦发银行", "PFYH", 1)
            .Add(0x11, "600001", "邯郸钢铁", "HDGT", 2)
            .Add(0x11, "601600", "中国铝业", "ZGLY", 3)
            .Add(0x21, "000001", "平安银行", "PAYH", 4)
            .Add(0x21, "000600", "建投能源", "JTNY", 5);
        // Rows are given no market, so the market filters depend on these installed tables.
        // Instruments are added in the same order in which the enum numbers their keys; keep the
        // two in step when adding one.
        InstallStockTables(stocks.Build(10, 10));
        FuturesTableBuilder futures;
        futures.AddFutures('0', "cu1212", "铜1212", "cu1212", 1);
        futures.AddFutures('0', "ru1305", "橡胶1305", "ru1305", 1);
        futures.AddFutures('1', "c1301", "玉米1301", "c1301", 1);
        futures.AddFutures('5', "IF2406", "IF2406", "IF2406", 1);
        futures.Add('1', "m05C30", "", "m2405-C-3000", KIND_OPTION, (int16_t)futures.AddProduct(0));
        futures.Install();

        // Three columns for code, pinyin and name must exist before Row fills them.
        grid.SetColumnCount(3);
        grid.m_nMode = GRID_MODE_CODELIST;
        Row(STOCK_600000, "600000", "PFYH", "浦发银行");
        Row(STOCK_600001, "600001", "HDGT", "邯郸钢铁");
        Row(STOCK_601600, "601600", "ZGLY", "中国铝业");
        Row(STOCK_000001, "000001", "PAYH", "平安银行");
        Row(STOCK_000600, "000600", "JTNY", "建投能源");
        Row(CU1212, "CU1212", "T", "铜1212");
        Row(RU1305, "RU1305", "XJ", "橡胶1305");
        Row(C1301, "C1301", "YM", "玉米1301");
        Row(IF2406, "IF2406", "", "IF2406");
        // The code cell holds a label here, so the instrument id in the name column is the text
        // that "M24" can match.
        Row(OPTION, "期权", "", "m2405-C-3000", 2);
        Row(QUICK, "61", "", "快捷键");
        Row(SMALL, "07", "ZX", "资讯");
    }
    void TearDown() override { FreeInstrumentTables(); }

    // Appends an empty row first and then fills it at the index the grid returned, because SetRow
    // needs an existing row.
    void Row(UINT key, const char* code, const char* pinyin, const char* name, BYTE extra = 0) {
        int row = grid.InsertTextRow(nullptr, -1);
        const char* texts[] = {code, pinyin, name};
        grid.SetRow(row, key, texts, 0, 0, extra);
    }
    // A filtered row stays in the grid with its key and only has its height set to 0, so
    // visibility is read from the height. The loop starts at row 0 because this grid is given no
    // fixed rows.
    std::set<UINT> Shown() const {
        std::set<UINT> keys;
        for (int row = 0; row < grid.m_nRows; ++row)
            if (grid.GetRowHeight(row) > 0) keys.insert(grid.GetRowKey(row));
        return keys;
    }
    std::set<UINT> All() const {
        std::set<UINT> keys;
        for (int row = 0; row < grid.m_nRows; ++row) keys.insert(grid.GetRowKey(row));
        return keys;
    }

    CGridCtrl grid;
};

struct TextFilterCase {
    const char* text;
    std::set<UINT> shown;  // empty: every row
    UINT best;             // 0: none
};
// GridFilterTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class TextFilterTest : public GridFilterTest, public ::testing::WithParamInterface<TextFilterCase> {};

TEST_P(TextFilterTest, ShowsTheMatchingRowsAndPicksTheShortestCode) {
    const auto& c = GetParam();
    // The filter returns a row index or -1, so the expected instrument is checked through the key
    // of that row.
    int best = grid.FilterRowsByText(c.text, 0);
    EXPECT_EQ(Shown(), c.shown.empty() ? All() : c.shown) << c.text;
    if (c.best == 0) EXPECT_EQ(best, -1) << c.text;
    else EXPECT_EQ(grid.GetRowKey(best), c.best) << c.text;
}

// Codes of equal length are settled by row order: "0001" ends both 600001 and 000001, and 600001
// stands higher. For "C", C1301 has five characters against six in CU1212 and wins from a lower
// row. "C12" leaves out C1301, whose month ends in 01.
INSTANTIATE_TEST_SUITE_P(Texts, TextFilterTest, ::testing::Values(
    // Begins with the text, or (stocks) ends with it: 000600 and 601600 end in 600.
    TextFilterCase{"600", {0x10000, 0x10001, 0x10002, 0x10004}, 0x10000},
    TextFilterCase{"0001", {0x10001, 0x10003}, 0x10001},
    // A futures contract by its first letter and the tail of its month.
    TextFilterCase{"C12", {0x20000}, 0x20000},
    TextFilterCase{"R05", {0x20001}, 0x20001},
    TextFilterCase{"RU05", {0x20001}, 0x20001},
    // The shortest code wins, wherever it stands.
    TextFilterCase{"C", {0x20000, 0x20002}, 0x20002},
    // Pinyin initials when the code does not match.
    TextFilterCase{"ZG", {0x10002}, 0x10002},
    TextFilterCase{"ZX", {0x20}, 0x20},
    // An option row matches by its instrument id, compared in upper case.
    TextFilterCase{"M24", {0x20004}, 0x20004}));

TEST_F(GridFilterTest, NoMatchHidesEveryRow) {
    EXPECT_EQ(grid.FilterRowsByText("XYZ", 0), -1);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(GridFilterTest, AnEmptyTextShowsEveryRowAndScrollsNowhere) {
    grid.FilterRowsByText("600", 0);
    // Row 3 is stock 000001, which the "600" filter has hidden. It differs both from that filter's
    // best match and from the 0 returned below, so a changed selection would show.
    grid.SelectRows(3, FALSE, TRUE);
    EXPECT_EQ(grid.FilterRowsByText("", 0), 0);
    EXPECT_EQ(Shown(), All());
    EXPECT_EQ(grid.GetSelectedRow(), 3) << "the selection stays";
}

TEST_F(GridFilterTest, TheBestMatchBecomesTheSelectedFocusRow) {
    // C1301 is the eighth row added, so the best match is row 7 and not the first row shown.
    int best = grid.FilterRowsByText("C", 0);
    EXPECT_EQ(grid.GetSelectedRow(), best);
    EXPECT_EQ(grid.GetFocusCell().row, best);
}

TEST_F(GridFilterTest, KindTwoConsidersPlainFuturesOnly) {
    // One typed letter: only contracts whose instrument id has a digit second (one-letter products).
    int best = grid.FilterRowsByText("C", 2);
    // The second character of cu1212 is a letter, which rules it out, while c1301 has a digit
    // there.
    EXPECT_EQ(grid.GetRowKey(best), (UINT)C1301);
    best = grid.FilterRowsByText("M24", 2);
    EXPECT_EQ(best, -1) << "an option is no futures contract";
    // With two letters typed the digit rule does not apply, or IF2406 could not be found.
    best = grid.FilterRowsByText("IF", 2);
    EXPECT_EQ(grid.GetRowKey(best), (UINT)IF2406);
}

TEST_F(GridFilterTest, HiddenRowsKeepTheirTextFilterState) {
    grid.FilterRowsByKeyRange(0x10000, 0x20000, 0x10000);  // stocks and small keys
    grid.FilterRowsByText("C", 0);
    // The scope left the stocks and SMALL visible, and none of them matches "C". The text filter
    // hides those six rows, while the others are already hidden by the scope and keep a clean text
    // state.
    EXPECT_EQ(Shown(), (std::set<UINT> {}));
    grid.FilterRowsByKeyRange(0, 0, 0xFFFFFFFF);
    // The rows the scope hid were not filtered: they come back; the stocks stay filtered.
    EXPECT_EQ(Shown(), (std::set<UINT> {CU1212, RU1305, C1301, IF2406, OPTION, QUICK}));
}

struct KeyRangeFilterCase {
    // A row is shown when its key is below limit, or at least lower and below upper. With 0x10000,
    // 0x20000 and 0x10000, key 0x20 passes by the limit and 0x10004 by the range, while 0x20000
    // fails both.
    UINT lower, upper, limit;
    bool instrumentsOnly;
    std::set<UINT> shown;
    // Key of the topmost shown row, not the smallest key: SMALL has the lowest key but stands
    // last.
    UINT first;
};
class KeyRangeFilterTest : public GridFilterTest, public ::testing::WithParamInterface<KeyRangeFilterCase> {};

TEST_P(KeyRangeFilterTest, ShowsKeysBelowTheLimitOrInTheRange) {
    const auto& c = GetParam();
    // The flag must be set before the filter runs. It overrides the range for instruments: stock
    // 0x10000 is neither below the limit nor in a range from 0x20000, yet it is shown, while QUICK
    // lies in the range and is hidden.
    grid.m_bInstrumentsOnly = c.instrumentsOnly;
    int first = grid.FilterRowsByKeyRange(c.lower, c.upper, c.limit);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(grid.GetRowKey(first), c.first);
}

INSTANTIATE_TEST_SUITE_P(Scopes, KeyRangeFilterTest, ::testing::Values(
    // "沪深证券": small keys and stocks.
    KeyRangeFilterCase{0x10000, 0x20000, 0x10000, false,
                       {0x10000, 0x10001, 0x10002, 0x10003, 0x10004, 0x20}, 0x10000},
    // "非沪深券": small keys, futures and quick codes.
    KeyRangeFilterCase{0x20000, 0xFFFFFFFF, 0x10000, false,
                       {0x20000, 0x20001, 0x20002, 0x20003, 0x20004, 0x10000001, 0x20}, 0x20000},
    // The same while a panel holds the popup: every instrument, no quick code.
    KeyRangeFilterCase{0x20000, 0xFFFFFFFF, 0x10000, true,
                       {0x10000, 0x10001, 0x10002, 0x10003, 0x10004, 0x20000, 0x20001, 0x20002, 0x20003,
                        0x20004, 0x20},
                       0x10000},
    // "全部".
    KeyRangeFilterCase{0, 0, 0xFFFFFFFF, false,
                       {0x10000, 0x10001, 0x10002, 0x10003, 0x10004, 0x20000, 0x20001, 0x20002, 0x20003,
                        0x20004, 0x10000001, 0x20},
                       0x10000}));

TEST_F(GridFilterTest, MarketListShowsItsMarketsAndKeepsOtherRows) {
    CByteArray markets;
    markets.Add('0');
    int first = grid.FilterRowsByMarkets(&markets);
    EXPECT_EQ(grid.GetRowKey(first), (UINT)CU1212);
    // QUICK and SMALL have no market and stay visible, but the returned row is the first one whose
    // market is listed.
    EXPECT_EQ(Shown(), (std::set<UINT> {CU1212, RU1305, QUICK, SMALL}));
    // The stock of key 0x10000 is an instrument row like any other.
    markets.Add(0x11);
    // Each call decides afresh, so the stock hidden by the first call comes back. 000001 stays
    // hidden because its market is 0x21.
    first = grid.FilterRowsByMarkets(&markets);
    EXPECT_EQ(grid.GetRowKey(first), (UINT)STOCK_600000);
    EXPECT_TRUE(Shown().count(STOCK_600000));
    EXPECT_FALSE(Shown().count(STOCK_000001));
}

TEST_F(GridFilterTest, MarketRangeHidesOtherRowsForAPanel) {
    grid.m_bInstrumentsOnly = 1;
    int first = grid.FilterRowsByMarketRange('0', '5');
    EXPECT_EQ(grid.GetRowKey(first), (UINT)CU1212);
    // Both ends of the range count: CU1212 is in market '0' and IF2406 in '5'. With the flag set,
    // QUICK and SMALL go too, unlike in the market list test above.
    EXPECT_EQ(Shown(), (std::set<UINT> {CU1212, RU1305, C1301, IF2406, OPTION}));
    CByteArray none;
    // An empty list matches no instrument, so there is no first row to return.
    EXPECT_EQ(grid.FilterRowsByMarkets(&none), -1);
}

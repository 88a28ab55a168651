// The code lookup's instrument rows given by their keys alone: shown, read, sorted and matched
// from the instrument tables exactly as rows holding the texts the tables give.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/GridCtrl.h"
#include "market/SysControl.h"
#include "tests/framework/GridTestUtil.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/platform/GdiTestSupport.h"

namespace {

enum : UINT {
    PFYH = 0x10000, ZSYH, ZGLY, JTNY, NDSD,
    RB2701 = 0x20000, RB2705, M2609, IF2606, TENCENT, M2609_CALL, M_SPREAD,
    QUICK = 0x10000001,
};

// Stocks (one without pinyin initials) and futures of every row kind: plain contracts of three
// exchanges, one of another market, an option and a combination of the second group.
void InstallLookupTables() {
    StockTableBuilder stocks;
    stocks.Add(0x11, "600000", "浦发银行", "PFYH", 1)
        .Add(0x11, "600036", "招商银行", "ZSYH", 2)
        .Add(0x11, "601600", "中国铝业", "", 3)
        .Add(0x21, "000600", "建投能源", "JTNY", 4)
        .Add(0x21, "300750", "宁德时代", "NDSD", 5);
    InstallStockTables(stocks.Build(10, 10));
    FuturesTableBuilder futures;
    futures.AddFutures('0', "rb0701", "螺纹2701", "rb2701", 1);
    futures.AddFutures('0', "rb0705", "螺纹2705", "rb2705", 2);
    futures.AddFutures('1', "282609", "豆粕2609", "m2609", 1);
    futures.AddFutures('5', "IF0606", "IF2606", "IF2606", 1);
    futures.Add('P', "00700", "腾讯控股", "00700", KIND_FUTURES);
    futures.Add('1', "mO0001", "", "m2609-C-3000", KIND_GROUP2 | KIND_OPTION, (int16_t)futures.AddProduct(0, 0, true));
    futures.Add('1', "mS0003", "", "SP m2605&m2609", KIND_GROUP2 | KIND_COMBINATION, (int16_t)futures.AddProduct(0, 0, true));
    futures.Install();
    const char* pinyin[] = { "LW", "LW", "DP", "HS", "TXKG" };
    for (int e = 0; e < 5; ++e) SetField(g_FuturesTable[e].pinyin, sizeof g_FuturesTable[e].pinyin, pinyin[e]);
}

const std::vector<UINT> kInstrumentKeys = { PFYH, ZSYH, ZGLY, JTNY, NDSD, RB2701, RB2705, M2609, IF2606, TENCENT, M2609_CALL, M_SPREAD };

LookupRow QuickCodeRow() {
    LookupRow quick;
    quick.key = QUICK;
    quick.texts[0] = "61";
    quick.texts[2] = "沪A涨幅";
    quick.textColour = 5;
    return quick;
}

// Two lists of the same rows: one whose instrument rows hold the texts the tables give, one whose
// instrument rows are their keys alone; each ends with a quick code that holds its texts.
class CodeListTableRowsTest : public GridWindowTest {
protected:
    void SetUp() override {
        GridWindowTest::SetUp();
        InstallLookupTables();
        for (CGridCtrl* grid : { &texts, &keys }) {
            grid->m_nMode = GRID_MODE_CODELIST;
            grid->SetColumnCount(3);
        }
        LookupRows rows;
        for (UINT key : kInstrumentKeys) rows.push_back(InstrumentLookupRowTexts(key));
        rows.push_back(QuickCodeRow());
        ASSERT_TRUE(texts.AppendRows(std::move(rows)));
        InstrumentRowKeys instrumentKeys(kInstrumentKeys.begin(), kInstrumentKeys.end());
        ASSERT_TRUE(keys.AppendInstrumentRows(instrumentKeys));
        ASSERT_TRUE(keys.AppendRows(LookupRows { QuickCodeRow() }));
    }
    void TearDown() override {
        FreeInstrumentTables();
        GridWindowTest::TearDown();
    }

    static std::set<UINT> Shown(const CGridCtrl& grid) {
        std::set<UINT> shown;
        for (int row = 0; row < grid.m_nRows; ++row)
            if (grid.GetRowHeight(row) > 0) shown.insert(grid.GetRowKey(row));
        return shown;
    }
    static std::vector<std::string> Cells(const CGridCtrl& grid) {
        std::vector<std::string> cells;
        for (int row = 0; row < grid.m_nRows; ++row)
            for (int col = 0; col < 3; ++col) cells.push_back(grid.GetCellText(row, col));
        return cells;
    }
    static std::vector<UINT> Keys(const CGridCtrl& grid) {
        std::vector<UINT> out;
        for (int row = 0; row < grid.m_nRows; ++row) out.push_back(grid.GetRowKey(row));
        return out;
    }

    CGridCtrl texts, keys;
};

TEST_F(CodeListTableRowsTest, RowsOfKeysReadTheTablesTextsAndLook) {
    EXPECT_EQ(Cells(keys), Cells(texts));
    for (int row = 0; row < keys.m_nRows; ++row) {
        const GridRowRecord a = texts.GetRowLook(row), b = keys.GetRowLook(row);
        EXPECT_EQ(b.key, a.key);
        EXPECT_EQ(b.textColour, a.textColour) << std::hex << a.key;
        EXPECT_EQ(b.extra, a.extra) << std::hex << a.key;
    }
    // What the build made as texts: the instrument id of a plain contract, the code of another
    // market's, the kind and the id of the second group's.
    EXPECT_STREQ(keys.GetCellText(5, 0), "rb2701");
    EXPECT_STREQ(keys.GetCellText(9, 0), "00700");
    EXPECT_STREQ(keys.GetCellText(10, 0), "期权");
    EXPECT_STREQ(keys.GetCellText(10, 2), "m2609-C-3000");
    EXPECT_EQ(keys.GetRowLook(2).extra, ROW_NOPINYIN) << "a stock without pinyin initials";
    EXPECT_EQ(keys.GetRowLook(10).extra, ROW_NOPINYIN | 2);
    EXPECT_EQ(keys.GetRowLook(7).textColour, 1);
    for (int col = 0; col < 3; ++col) {
        keys.SortByColumn(col, TRUE);
        texts.SortByColumn(col, TRUE);
        EXPECT_EQ(Keys(keys), Keys(texts)) << "sorted by column " << col;
    }
}

struct TypedCase {
    const char* text;
    int kind;
    std::set<UINT> shown;  // with kind 0
    UINT best;             // 0: none
};
class CodeListTypedTest : public CodeListTableRowsTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(CodeListTypedTest, RowsOfKeysMatchAsRowsOfTexts) {
    const auto& c = GetParam();
    const int best = keys.FilterRowsByText(c.text, c.kind);
    const int bestOfTexts = texts.FilterRowsByText(c.text, c.kind);
    EXPECT_EQ(best, bestOfTexts) << c.text;
    EXPECT_EQ(Shown(keys), Shown(texts)) << c.text;
    EXPECT_EQ(best < 0 ? 0u : keys.GetRowKey(best), c.best) << c.text;
    if (c.kind == 0) {
        EXPECT_EQ(Shown(keys), c.shown) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, CodeListTypedTest, ::testing::Values(
    // A code in small letters matches in capitals; the shorter code, then the earlier row, wins.
    TypedCase{"RB27", 0, {RB2701, RB2705}, RB2701},
    // Stocks by the code's head or tail.
    TypedCase{"600", 0, {PFYH, ZSYH, ZGLY, JTNY}, PFYH},
    // The second group by its instrument id.
    TypedCase{"M26", 0, {M2609, M2609_CALL}, M2609},
    TypedCase{"SP", 0, {M_SPREAD}, M_SPREAD},
    // A contract by its letters and the tail of its month; another market's by its code.
    TypedCase{"R05", 0, {RB2705}, RB2705},
    TypedCase{"007", 0, {TENCENT}, TENCENT},
    // Pinyin initials, a stock's and a contract's; a quick code by its code.
    TypedCase{"ZS", 0, {ZSYH}, ZSYH},
    TypedCase{"TX", 0, {TENCENT}, TENCENT},
    TypedCase{"61", 0, {QUICK}, QUICK},
    TypedCase{"XYZ", 0, {}, 0},
    // Plain futures only; one letter: one-letter products only.
    TypedCase{"M", 2, {}, M2609},
    TypedCase{"R", 2, {}, 0},
    TypedCase{"IF", 2, {}, IF2606}));

TEST_F(CodeListTableRowsTest, ARowOfAKeyFollowsItsRecord) {
    InstrumentRecord& stock = g_StockTable[1];
    SetField(stock.name, sizeof stock.name, "招行");
    EXPECT_STREQ(keys.GetCellText(1, 2), "招行") << "shown from the record as it is now";
    SetField(stock.pinyin, sizeof stock.pinyin, "");
    EXPECT_EQ(keys.GetRowLook(1).extra, ROW_NOPINYIN);
    EXPECT_EQ(keys.FilterRowsByText("ZS", 0), -1) << "its pinyin initials are gone";

    // A text of its own keeps the others as they showed.
    keys.SetItemText(5, 2, "螺纹钢");
    SetField(g_FuturesTable[0].name, sizeof g_FuturesTable[0].name, "螺纹");
    EXPECT_STREQ(keys.GetCellText(5, 0), "rb2701");
    EXPECT_STREQ(keys.GetCellText(5, 1), "LW");
    EXPECT_STREQ(keys.GetCellText(5, 2), "螺纹钢");
    EXPECT_EQ(keys.GetRowRecord(5)->textColour, 1) << "its look kept as its own";
    keys.RefreshInstrumentRow(5);
    EXPECT_STREQ(keys.GetCellText(5, 2), "螺纹") << "from the tables again";

    FreeInstrumentTables();
    EXPECT_STREQ(keys.GetCellText(0, 0), "") << "no record, no text";
    EXPECT_STREQ(keys.GetCellText(12, 0), "61");
}

TEST_F(CodeListTableRowsTest, RowsOfKeysPaintAsRowsOfTexts) {
    g_SysControl.Clear();
    g_SysControl.AddColor(0x100, RGB(0, 0, 0));
    g_SysControl.AddColor(0x120, RGB(200, 0, 0));
    g_SysControl.AddColor(0x121, RGB(0, 0, 200));
    g_SysControl.AddColor(0x124, RGB(0, 120, 0));
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 600, 500), nullptr, 0));
    auto paint = [&](CGridCtrl& grid, UINT id) {
        EXPECT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 280), &owner, id));
        grid.SetColumnWidth(0, 80, FALSE);
        grid.SetColumnWidth(1, 40, FALSE);
        grid.SetColumnWidth(2, 160, FALSE);
        grid.SelectRows(3, FALSE, TRUE);
        Pump();
        auto canvas = std::make_unique<MemoryCanvas>(300, 280, RGB(1, 2, 3));
        grid.OnDraw(&canvas->dc);
        return canvas;
    };
    auto a = paint(texts, kGridId), b = paint(keys, kGridId + 1);
    int differ = 0;
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 300; ++x) differ += a->At(x, y) != b->At(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_NE(b->Ink(RGB(1, 2, 3)), CRect()) << "something was painted";
    g_SysControl.Clear();
}

}  // namespace

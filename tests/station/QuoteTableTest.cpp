// A quote table of the simulated station's contracts, with the shipped column catalogue and
// header set, drawn into a memory DC while its quotes move.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/DrawTable.h"
#include "framework/QuoteColumns.h"
#include "market/ColorFile.h"
#include "market/FrameConfig.h"
#include "market/Startup.h"
#include "market/SysControl.h"
#include "shell/MainFrame.h"
#include "tests/market/InitDataFixture.h"
#include "tests/platform/GdiTestSupport.h"
#include "tests/shell/ShippedTables.h"
#include "tests/station/StationTime.h"
#include "tools/station/InitialData.h"

namespace {

constexpr int kRows = 20;

class StationQuoteTableTest : public InitDataTest {
protected:
    void SetUp() override {
        InitDataTest::SetUp();
        ASSERT_EQ(Process(data.FuturesReply(nullptr, 0)), 1);
        ASSERT_EQ(Process(data.StockReply(nullptr, 0)), 1);
        ASSERT_EQ(LoadShippedQuoteTables(dir.path()), 1);
        g_RefreshWay = 0;
        g_CurTimeT = kWednesday;
    }
    void TearDown() override {
        g_QuoteColumns.DeleteAll();
        g_SysControl.Clear();
        InitDataTest::TearDown();
    }

    // The name column and the first header set of vmClient.cfg, as a quote list shows them.
    std::unique_ptr<CDrawTable> QuoteList(const CRect& rect) {
        std::vector<CTableColumn> columns { *g_QuoteColumns.GetAt(FIELD_NAME) };
        CString ids = g_HeaderDefs[0];
        int pos = 0;
        for (CString id = ids.Tokenize(" ", pos); pos >= 0; id = ids.Tokenize(" ", pos))
            columns.push_back(*g_QuoteColumns.GetAt(atoi(id)));
        auto table = std::make_unique<CDrawTable>(rect);
        table->m_bFontScaled = 1;
        table->m_bHighlight = 1;
        table->m_nFirstRefreshed = 1;
        table->Create(TABLE_HEADER | TABLE_HEADER_BAR | TABLE_SELECTABLE, 1, 1, (HFONT)*GetFont(18),
                      LOGPEN { PS_SOLID, { 1, 1 }, 35 }, columns, { CTableColumn::CTableColumnFromTitle(0, "", 0, 0, -1, 33) },
                      nullptr);
        for (int i = 0; i < kRows; ++i) {
            const int index = g_FuturesOrderFutures[i];
            codes.push_back(CodeItem { g_FuturesTable[index].key, (int16_t)index, CODE_EXACT });
        }
        table->m_nUsedRows = kRows;
        table->SetCodes(codes.data(), kRows, nullptr);
        // As a page does once its rows are filled: every column as wide as its widest text.
        table->AutoSize(nullptr);
        table->MoveTo(rect, nullptr);
        return table;
    }

    // One push cycle of a deterministic walk: every third contract trades a tick up or down.
    void Push(WORD cycle) {
        for (int i = 0; i < kRows; ++i) {
            const int index = g_FuturesOrderFutures[i];
            const StationContract& c = data.Contracts()[(size_t)index];
            int32_t* q = g_FuturesQuotes[index].word;
            if (cycle > 1 && (i + cycle) % 3) continue;
            const int step = ((i * 7 + cycle * 5) % 5 - 2) * c.tickNumerator;
            const int32_t last = q[8] ? q[8] : c.refPrice;
            q[0] = cycle | ((step > 0 ? 0x03 : step < 0 ? 0x05 : 0x01) << 16);
            q[1] = (int32_t)(kWednesday + cycle);
            q[4] = 1 + (i + cycle) % 7;
            q[8] = last + step;
            q[5] = q[5] ? q[5] : c.refPrice;
            q[6] = std::max(q[6], q[8]);
            q[7] = q[7] ? std::min(q[7], q[8]) : q[8];
            q[9] += 10 + i;
            q[15] = c.refPrice + c.tickNumerator;
            if (cycle == 1) q[24] = q[23] - 40 * i;
            q[11] = q[8] - c.tickNumerator;
            q[12] = 5 + i;
            q[17] = q[8] + c.tickNumerator;
            q[18] = 8 + i;
            q[26] = c.refPrice;
        }
    }

    std::string Cell(const CDrawTable& table, int column, int row) {
        CString text;
        table.GetCellText(column, row, text);
        return text.str();
    }

    static int Count(MemoryCanvas& canvas, const CRect& r, COLORREF colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += canvas.At(x, y) == colour;
        return n;
    }

    CStationInitialData data { 7, kWednesday };
    std::vector<CodeItem> codes;
};

TEST_F(StationQuoteTableTest, ContractsShowTheirNamesAndMovingPrices) {
    Push(1);
    const CRect rect(0, 0, 900, 500);
    auto table = QuoteList(rect);
    ASSERT_EQ(+table->m_Columns.GetAt(1)->m_nFieldId, 7);  // the set starts with the last price
    // Names of the contracts in display order, prices against their settlement.
    for (int i = 0; i < kRows; ++i) {
        const StationContract& c = data.Contracts()[(size_t)g_FuturesOrderFutures[i]];
        EXPECT_EQ(Cell(*table, 0, i), " " + c.name) << i;
        EXPECT_FALSE(Cell(*table, 1, i).empty()) << c.instrumentId;
    }

    MemoryCanvas before(rect.Width(), rect.Height(), GetColor(87));
    table->Draw(&before.dc, nullptr);
    const int header = table->m_nHeaderHeight;
    EXPECT_GT(Count(before, CRect(0, 0, rect.Width(), header), GetColor(5)), 0);  // column titles
    CRect price;
    int rising = -1;
    for (int i = 0; i < kRows && rising < 0; ++i)
        if (g_FuturesQuotes[g_FuturesOrderFutures[i]].word[8] > data.Contracts()[(size_t)g_FuturesOrderFutures[i]].refPrice)
            rising = i;
    ASSERT_GE(rising, 0);
    ASSERT_TRUE(table->GetCellRect(1, rising, price));
    EXPECT_GT(Count(before, price, GetColor(16)), 0);  // a rise in the rise colour

    // The next push moves some prices: their cells flash, the others stay as they were.
    const std::vector<std::string> old = [&] {
        std::vector<std::string> v;
        for (int i = 0; i < kRows; ++i) v.push_back(Cell(*table, 1, i));
        return v;
    }();
    g_CurTimeT = kWednesday + 1;
    Push(2);
    table->Refresh(nullptr);
    MemoryCanvas after(rect.Width(), rect.Height(), GetColor(87));
    table->Draw(&after.dc, nullptr);
    int moved = 0;
    for (int i = 0; i < kRows; ++i) {
        CRect cell;
        ASSERT_TRUE(table->GetCellRect(1, i, cell));
        const bool changed = Cell(*table, 1, i) != old[(size_t)i];
        moved += changed;
        EXPECT_EQ(Count(after, cell, GetColor(40)) > 0, changed) << i;
    }
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, kRows);

    // Two seconds on the flash is over.
    table->ExpireHighlights(CTime(kWednesday + 4), nullptr);
    EXPECT_EQ(table->m_rcInvalid, table->m_rcOuter);
    g_CurTimeT = kWednesday + 4;
    MemoryCanvas later(rect.Width(), rect.Height(), GetColor(87));
    table->Draw(&later.dc, nullptr);
    EXPECT_EQ(Count(later, rect, GetColor(40)), 0);
}

// The shipped stock header set's turnover and earnings columns of stocks that traded half their
// usual day: a share of a percent to a few percent turned over, beside a price/earnings ratio;
// a fund's units turn over too, but it has no earnings.
TEST_F(StationQuoteTableTest, StocksShowTheirTurnoverBesideTheirEarnings) {
    std::vector<CTableColumn> columns { *g_QuoteColumns.GetAt(FIELD_NAME), *g_QuoteColumns.GetAt(63),
                                        *g_QuoteColumns.GetAt(61) };
    std::vector<CodeItem> stocks;
    const size_t shares = 8;
    for (int i = 0; i < g_StockCount && stocks.size() < shares + 3; ++i) {
        const StationStock& s = data.Stocks()[(size_t)i];
        const int category = s.market & 0x0F;
        if (stocks.size() < shares ? category != 1 : category != 3) continue;  // A shares, then funds
        g_StockQuotes[i].word[0] = 1 | 0x10000;
        g_StockQuotes[i].word[QUOTE_LAST_PRICE] = s.refPrice;
        g_StockQuotes[i].word[QUOTE_VOLUME] = s.avgDailyVolume / 2;
        stocks.push_back(CodeItem { g_StockTable[i].key, (int16_t)i, CODE_EXACT });
    }
    ASSERT_EQ(stocks.size(), shares + 3);
    CDrawTable table(CRect(0, 0, 600, 400));
    table.Create(TABLE_HEADER | TABLE_SELECTABLE, 1, 1, (HFONT)*GetFont(18), LOGPEN { PS_SOLID, { 1, 1 }, 35 }, columns,
                 { CTableColumn::CTableColumnFromTitle(0, "", 0, 0, -1, 33) }, nullptr);
    table.m_nUsedRows = (int)stocks.size();
    table.SetCodes(stocks.data(), (int)stocks.size(), nullptr);
    table.Refresh(nullptr);
    for (int row = 0; row < (int)stocks.size(); ++row) {
        SCOPED_TRACE(row);
        // The texts stand without a sign character: read them whole ("1.01" is not ".01").
        const double turnover = std::atof(Cell(table, 1, row).c_str());
        EXPECT_GE(turnover, 0.2);
        EXPECT_LE(turnover, 2.5);
        if (row < (int)shares) EXPECT_GT(std::atof(Cell(table, 2, row).c_str()), 0.0);
        else EXPECT_EQ(std::atof(Cell(table, 2, row).c_str()), 0.0) << Cell(table, 2, row);
    }
}

}  // namespace

// The pages a user walks through at a China hour before the stock market opens (all of an
// American working day) and at one after it closed, through the client and the station: the
// Shanghai index's trend, a stock's and an index future's minute pages, the big deals and the
// volume ratio all show one whole day, the same one their quotes are of.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/DrawQuotePanel.h"
#include "framework/GridCtrl.h"
#include "market/Quote.h"
#include "pages/DadanView.h"
#include "pages/IndexPages.h"
#include "pages/MinuteCharts.h"
#include "pages/MinutePages.h"
#include "shell/CarePanes.h"
#include "tests/integration/LinkClientFixture.h"

namespace {

int FilledMinutes(const std::vector<int32_t>& prices) {
    return (int)std::count_if(prices.begin(), prices.end(), [](int32_t p) { return p != MINUTE_NO_VALUE && p != 0; });
}

template <class T>
T* FindDrawn(CBasePageView* pView) {
    for (POSITION pos = pView->m_DrawList.GetHeadPosition(); pos;)
        if (auto* p = dynamic_cast<T*>(pView->m_DrawList.GetNext(pos))) return p;
    return nullptr;
}

// The number a panel's field shows; 0 when its cell holds none.
double PanelNumber(CDrawQuotePanel& panel, int nFieldId) {
    for (int r = 0; r < panel.m_Rows.GetSize(); ++r) {
        if (panel.m_Rows.GetAt(r)->m_nFieldId != nFieldId) continue;
        CString text;
        panel.GetCellText(0, r, text);
        return std::atof(text.c_str());
    }
    return 0;
}

struct HourCase {
    const char* name;
    int hour;
};

// 2026-03-10, a Tuesday: before the opening the stations serve Monday's day.
class ChinaHoursPagesTest : public LinkClientTest, public ::testing::WithParamInterface<HourCase> {
protected:
    void SetUp() override {
        LinkClientTest::SetUp();
        m_tStart = CTime(2026, 3, 10, GetParam().hour, 0, 0).GetTime();
        platform::SetFakeClock(m_tStart, 1000000);
    }
    CStockAnalisysPageView* OpenMinutes(const CodeItem& code) {
        return DYNAMIC_DOWNCAST(CStockAnalisysPageView, OpenMinutePage(code));
    }
};

TEST_P(ChinaHoursPagesTest, EveryPageShowsTheWholeDayItsQuotesAreOf) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(WaitForLoginQuotes());

    // 上证走势: every minute of the day, not an axis of one repeated label.
    m_pFrame->SendMessage(WM_COMMAND, 32779);
    auto* pTrend = DYNAMIC_DOWNCAST(CBasePageView, m_pFrame->GetActiveView());
    ASSERT_NE(pTrend, nullptr);
    CMarketMinChart* pIndexChart = FindDrawn<CMarketMinChart>(pTrend);
    ASSERT_NE(pIndexChart, nullptr);
    EXPECT_TRUE(Pump([&] { return FilledMinutes(pIndexChart->m_Price) == 241; }, 4000)) << FilledMinutes(pIndexChart->m_Price);

    // A stock's minute page: its 241 minutes, and a volume ratio of an ordinary day.
    CodeItem stock {};
    stock.key = { 0x11, { '6', '0', '0', '0', '0', '0' } };
    stock.index = -1;
    CStockAnalisysPageView* pStock = OpenMinutes(stock);
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pStock->m_pMinChart, nullptr);
    // Its minutes come first, then its quote.
    EXPECT_TRUE(Pump([&] {
        return pStock->m_pMinChart->m_nCount == 241 && (g_StockQuotes[pStock->m_Code.index].word[QUOTE_TIME] & 0xFFFF) == 240;
    })) << pStock->m_pMinChart->m_nCount;
    CDrawQuotePanel* pPanel = FindDrawn<CDrawQuotePanel>(pStock);
    ASSERT_NE(pPanel, nullptr);
    pStock->SendMessage(WM_QUOTES_UPDATED, 0, 0);
    const double ratio = PanelNumber(*pPanel, 49);  // 量比
    EXPECT_GT(ratio, 0.5);
    EXPECT_LT(ratio, 2.0);
    EXPECT_EQ(g_StockQuotes[pStock->m_Code.index].word[QUOTE_TIME] & 0xFFFF, 240);

    // The index future's minute page: its day whole, from 9:30 to 15:00.
    CStockAnalisysPageView* pFuture = OpenMinutes(g_CarePanes[2].item);  // IF主力
    ASSERT_NE(pFuture, nullptr);
    ASSERT_NE(pFuture->m_pMinChart, nullptr);
    EXPECT_TRUE(Pump([&] { return FilledMinutes(pFuture->m_pMinChart->m_Price) >= 240; }))
        << FilledMinutes(pFuture->m_pMinChart->m_Price);

    // 大单明细: the day's big deals.
    m_pFrame->SendMessage(WM_COMMAND, 33184);
    auto* pDeals = DYNAMIC_DOWNCAST(CDadanView, m_pFrame->GetActiveView());
    ASSERT_NE(pDeals, nullptr);
    ASSERT_NE(pDeals->m_pGrid, nullptr);
    EXPECT_TRUE(Pump([&] { return pDeals->m_pGrid->m_nRows > 30; })) << pDeals->m_pGrid->m_nRows;
}

INSTANTIATE_TEST_SUITE_P(ChinaHours, ChinaHoursPagesTest,
                         ::testing::Values(HourCase { "BeforeTheOpening", 3 }, HourCase { "AfterTheClose", 16 }),
                         [](const ::testing::TestParamInfo<HourCase>& info) { return std::string(info.param.name); });

}  // namespace

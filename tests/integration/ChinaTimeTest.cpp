// The trend and minute pages through the client and the station simulator on machines whose
// zone is not China's: the sessions, the trading day and every time on the wire are China
// time, so at ten in the morning in Beijing the pages hold the morning's minutes wherever the
// machine stands. Each zone runs in a process of its own, set before anything reads the clock.
#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "analysis/KLineChart.h"
#include "analysis/TechAnalisysPageView.h"
#include "pages/IndexPages.h"
#include "pages/MinuteCharts.h"
#include "pages/MinutePages.h"
#include "shell/CarePanes.h"
#include "tests/integration/LinkClientFixture.h"

namespace {

constexpr time_t kTenInBeijing = 1773108000;  // 2026-03-10, a Tuesday, 10:00 China time (02:00 UTC)

int Filled(const std::vector<int32_t>& prices) {
    return (int)std::count_if(prices.begin(), prices.end(), [](int32_t p) { return p != MINUTE_NO_VALUE && p != 0; });
}

// The points of the day a trend page's line has (the fewer of the overview's two).
int TrendPoints(CBasePageView* pView) {
    if (auto* pOverview = DYNAMIC_DOWNCAST(CBigMainIndexPageView, pView))
        return std::min(Filled(pOverview->m_Charts[0].price), Filled(pOverview->m_Charts[1].price));
    for (POSITION pos = pView->m_DrawList.GetHeadPosition(); pos;) {
        CDrawObj* pObj = pView->m_DrawList.GetNext(pos);
        if (auto* pMarket = dynamic_cast<CMarketMinChart*>(pObj)) return Filled(pMarket->m_Price);
        if (auto* pIndex = dynamic_cast<CIndexMinChart*>(pObj)) return Filled(pIndex->m_Price);
    }
    return -1;
}

class OffChinaTimeTest : public LinkClientTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        setenv("TZ", GetParam(), 1);
        tzset();
        LinkClientTest::SetUp();
        // The moment itself, not a reading of the machine's wall clock.
        m_tStart = kTenInBeijing;
        platform::SetFakeClock(m_tStart, 1000000);
    }
};

TEST_P(OffChinaTimeTest, TrendAndMinutePagesHoldTheMorning_OwnProcess) {
    ASSERT_NE(StartClient(), nullptr);
    ASSERT_TRUE(WaitForLoginQuotes());

    // The clock the status bar shows.
    m_pFrame->m_wndStatusBar.SendMessage(WM_TIMER, CInfoStatusBar::CLOCK_TIMER_ID, 0);
    EXPECT_EQ(g_ClockHour, 10);

    // Every page of the 沪深大盘 menu: a line from 9:30 to 10:00.
    for (UINT command : { 32779u, 32777u, 33154u, 32781u, 32782u, 32780u, 32773u, 32774u, 32775u, 32805u, 32802u,
                          32807u, 32808u, 32806u, 32809u, 32810u, 32811u, 32895u }) {
        SCOPED_TRACE(command);
        m_pFrame->SendMessage(WM_COMMAND, command);
        auto* pView = DYNAMIC_DOWNCAST(CBasePageView, m_pFrame->GetActiveView());
        ASSERT_NE(pView, nullptr);
        EXPECT_TRUE(Pump([&] { return TrendPoints(pView) >= 31; }, 4000)) << TrendPoints(pView);
    }

    // A futures contract's minute chart, from the night session to 10:00 (rb: 21:00 to 23:00,
    // then 9:00 on with the break at 10:15 still to come).
    PageDescriptor pd;
    InitPageDescriptor(&pd);
    pd.pageId = 96;
    pd.subId = MINUTE_LAYOUT_PLAIN;
    pd.flags |= PAGE_COMPOSITE;
    pd.code = g_CarePanes[1].item;  // 螺纹主力
    auto* pComposite = DYNAMIC_DOWNCAST(CStockAnalisysPageView, OpenPage(pd));
    ASSERT_NE(pComposite, nullptr);
    ASSERT_NE(pComposite->m_pMinChart, nullptr);
    EXPECT_TRUE(Pump([&] { return Filled(pComposite->m_pMinChart->m_Price) >= 150; }))
        << Filled(pComposite->m_pMinChart->m_Price);

    // The multi-day intraday page: today's bars since the night session.
    pd.flags &= ~PAGE_COMPOSITE;
    auto* pZoushi = DYNAMIC_DOWNCAST(CTechZoushiView, OpenPage(pd));
    ASSERT_NE(pZoushi, nullptr);
    auto today = [&] {
        const CDrawKLineChart* pChart = pZoushi->m_pChart;
        if (!pChart || !pChart->m_pBars) return 0;
        return (int)std::count_if(pChart->m_pBars, pChart->m_pBars + pChart->m_nBarCount, [](const KLineBar& b) {
            return b.time >= kTenInBeijing - 13 * 3600 && b.time <= kTenInBeijing;
        });
    };
    EXPECT_TRUE(Pump([&] { return today() >= 150; })) << today();
}

INSTANTIATE_TEST_SUITE_P(MachineZones, OffChinaTimeTest, ::testing::Values("UTC", "America/New_York"));

}  // namespace

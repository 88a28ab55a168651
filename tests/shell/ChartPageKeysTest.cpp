// The chart pages in the running client: Enter without a cursor opens the instrument's other
// chart and the next Enter goes back to the quote list; the arrow keys move the cursor over
// the bars.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/TechAnalisysPageView.h"
#include "market/ChartData.h"
#include "pages/MinuteCharts.h"
#include "tests/shell/RunningFrame.h"

namespace {

const InstrumentKey kFutures = MakeKey('0', "rb0405");

class ChartPageKeysTest : public RunningFrameTest {
protected:
    void SetUp() override {
        RunningFrameTest::SetUp();
        m_nPeriod = g_AnalysisPeriod;
        g_AnalysisPeriod = 12;
        g_DblClkToggle = 0;
    }
    void TearDown() override {
        g_AnalysisPeriod = m_nPeriod;
        g_DblClkToggle = 0;
        RunningFrameTest::TearDown();
    }
    CTechAnalisysPageView* Chart() { return DYNAMIC_DOWNCAST(CTechAnalisysPageView, Active()); }
    void Press(UINT vk) {
        Active()->SendMessage(WM_KEYDOWN, vk, 0);
        platform::ProcessPendingEvents();
    }
    int m_nPeriod { 0 };
};

TEST_F(ChartPageKeysTest, EnterWithoutCursorOpensTheMinuteChartThenGoesBackToTheList) {
    ASSERT_EQ(Open(114, 0x8400), 1);
    ASSERT_EQ(Open(0x8063, 12, kFutures), 1);
    ASSERT_NE(Chart(), nullptr);
    ASSERT_NE(Chart()->m_pChart, nullptr);
    EXPECT_EQ(Chart()->m_pChart->m_nPeriod, 12);

    Press(VK_RETURN);
    ASSERT_EQ(Active()->m_Page.pageId, 96);
    EXPECT_TRUE(Active()->IsKindOf(RUNTIME_CLASS(CTechZoushiView)));
    EXPECT_EQ(std::memcmp(Active()->m_Page.code.key.code, "rb0405", 6), 0);

    Press(VK_RETURN);
    EXPECT_EQ(Active()->m_Page.pageId, 114);
}

TEST_F(ChartPageKeysTest, ArrowKeysMoveTheCursorOverTheBars) {
    ASSERT_EQ(Open(0x8063, 12, kFutures), 1);
    CDrawKLineChart* pChart = Chart()->m_pChart;
    ASSERT_NE(pChart, nullptr);
    ASSERT_FALSE(pChart->m_Panes.empty());
    std::vector<KLineBar> bars(60);
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i] = KLineBar { (int32_t)(1709276400 + i * 86400), 3500, 3520, 3480, 3510, 100, 2000 };
    }
    pChart->m_BarStore = bars;
    pChart->m_pBars = pChart->m_BarStore.data();
    pChart->m_nBarCount = (int)bars.size();
    pChart->GiveBarsToPanes(Chart(), 0);
    ASSERT_GT(pChart->VisibleBarCount(), 3);

    Press(VK_INSERT);
    EXPECT_EQ(pChart->m_bCursorShown, 1);
    EXPECT_EQ(pChart->m_nCursorBar, 59);
    Press(VK_LEFT);
    Press(VK_LEFT);
    EXPECT_EQ(pChart->m_nCursorBar, 57);
    Press(VK_RIGHT);
    EXPECT_EQ(pChart->m_nCursorBar, 58);
    Press(VK_ESCAPE);
    EXPECT_EQ(pChart->m_bCursorShown, 0);
    EXPECT_EQ(Active()->m_Page.pageId, 0x8063);  // Esc took the cursor away, the page stays
}

// Enter on a minute chart without its cursor toggles between the pages, unless a code was typed
// into the keyboard wizard: that one is the frame's to open.
TEST_F(ChartPageKeysTest, EnterOnAMinuteChartLeavesATypedCodeToTheFrame) {
    ASSERT_EQ(Open(114, 0x8400), 1);
    CBasePageView* pView = Active();
    CIndexMinChart chart(CRect(0, 0, 600, 400), pView, MakeItem(0x10, "000001"), 21);
    m_pFrame->SetTypedCode("600");
    EXPECT_EQ(chart.OnKeyDown(VK_RETURN, 1, 0, pView), 0);
    EXPECT_EQ(g_DblClkToggle, 0);
    m_pFrame->ClearTypedCode();
    EXPECT_EQ(chart.OnKeyDown(VK_RETURN, 1, 0, pView), 1);
    EXPECT_EQ(g_DblClkToggle, 1);  // F5 went to the page
}

}  // namespace

// The bar chart: periods and captions, construction forms, panes from layouts and default lists,
// zoom steps, bars needed, drawing keys; bar replies (current request only, counts checked,
// merged by time) and the live bar following the quote.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "analysis/ChartData.h"
#include "analysis/KLineChart.h"
#include "analysis/TechAnalisysPageView.h"
#include "app/InstrumentTables.h"
#include "app/MainFrame.h"
#include "app/Quote.h"
#include "app/RequestHeader.h"
#include "tests/analysis/FormulaRun.h"
#include "tests/app/InstrumentFixture.h"

namespace {

// ---- periods ----

struct PeriodCase {
    int period;
    int custom;
    const char* caption;
    int nibble;
    int seconds;
};

class PeriodTableTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodTableTest, CaptionNibbleAndLength) {
    const PeriodCase& c = GetParam();
    EXPECT_STREQ(PeriodCaption(c.period, c.custom).c_str(), c.caption);
    if (c.nibble >= 0) {
        EXPECT_EQ(PeriodRequestNibble(c.period), c.nibble);
    }
    EXPECT_EQ(PeriodSeconds(c.period, c.custom), c.seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodTableTest,
    ::testing::Values(PeriodCase { 0, 0, "Tick", -1, 0 }, PeriodCase { 4, 7, "7分钟", 0x30, 420 },
                      PeriodCase { 5, 0, "1分钟", 0x10, 60 }, PeriodCase { 6, 0, "3分钟", 0x20, 180 },
                      PeriodCase { 7, 0, "5分钟", 0x40, 300 }, PeriodCase { 8, 0, "15分钟", 0x50, 900 },
                      PeriodCase { 9, 0, "30分钟", 0x60, 1800 }, PeriodCase { 10, 0, "60分钟", 0x70, 3600 },
                      PeriodCase { 11, 0, "120分钟", 0x80, 7200 }, PeriodCase { 12, 0, "日线", 0x90, 0 },
                      PeriodCase { 13, 0, "周线", 0xA0, 0 }, PeriodCase { 14, 0, "月线", 0xB0, 0 },
                      PeriodCase { 15, 3, "", 0x90, 0 }, PeriodCase { 16, 0, "", 0x10, 0 }));

// ---- product names cut on whole GBK characters ----

struct NameCase {
    const char* name;  // 8 bytes
    int length;
};

class ProductNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProductNameTest, CutsOnCharacterBoundaries) {
    char name[9] {};
    std::memcpy(name, GetParam().name, 8);
    EXPECT_EQ(ProductNameLength(name), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProductNameTest,
                         ::testing::Values(NameCase { "rb2505  ", 4 },           // ASCII: four bytes
                                           NameCase { "\xc2\xdd\xce\xc6" "2505", 4 },  // two characters
                                           NameCase { "\xc2\xdd\xce\xc6\xb8\xd6" "05", 6 },
                                           NameCase { "a\xc2\xdd\xce\xc6" "505", 5 },  // 'a' then two: 5
                                           NameCase { "a\xc2\xdd\xce\xc6\xb8\xd6" "5", 7 },
                                           NameCase { "ab\xc2\xdd\xce\xc6" "05", 6 }));

// ---- a chart on a page ----

class ChartFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadShippedFormulaStore(); }
    void SetUp() override {
        const char* const lists[CHART_KIND_COUNT][3] = {
            { "MA", "VOL", "MACD" }, { "C.MA", "RATIO", "SPREAD" }, { "TICK", "VOLTICK", "MACD" },
            { "FenShiTu", "VOLFS", "MACD" } };
        for (int k = 0; k < CHART_KIND_COUNT; ++k) {
            g_DefaultIndicatorLists[k].RemoveAll();
            for (const char* name : lists[k]) g_DefaultIndicatorLists[k].Add(name);
        }
        FuturesTableBuilder builder;
        builder.AddFutures('0', "rb2505", "\xc2\xdd\xce\xc6" "2505", "rb2505", 1);
        builder.Install();
        m_code = MakeItem('0', "rb2505", 0);
        m_savedNow = g_CurTimeT;
        m_savedSeq = g_RequestSeq;
    }
    void TearDown() override {
        g_CurTimeT = m_savedNow;
        g_RequestSeq = m_savedSeq;
        FreeInstrumentTables();
        for (auto& list : g_DefaultIndicatorLists) list.RemoveAll();
    }
    // A chart built by the full form and handed to the view, which owns it.
    CDrawKLineChart* Make(int period, BYTE flags, BYTE last, CBasePageView* pView = nullptr) {
        CBasePageView* view = pView ? pView : &m_view;
        auto* chart = new CDrawKLineChart(CRect(0, 0, 0, 0), view, &m_code, period, flags, last);
        chart->AddToView(view);
        return chart;
    }
    std::vector<CString> PaneNames(const CDrawKLineChart* chart) const {
        std::vector<CString> names;
        for (const CChartPane* p : chart->m_Panes)
            names.push_back(p->m_Indicators.empty() ? CString() : CString(p->m_Indicators.front()->m_szName));
        return names;
    }

    CodeItem m_code {};
    CBasePageView m_view;
    time_t m_savedNow { 0 };
    uint16_t m_savedSeq { 0 };
};

TEST_F(ChartFixture, ConstructionFormsTellDayCountFromVariant) {
    CDrawKLineChart* multi = Make(5, 0x02, 0x83);
    EXPECT_EQ(multi->m_nDayCount, 3);
    EXPECT_EQ(multi->m_nVariant, 0);
    EXPECT_EQ(PaneNames(multi), (std::vector<CString> { "FenShiTu", "VOLFS", "MACD" }));

    CBasePageView other;
    CDrawKLineChart* kept = Make(5, 0x02, 0x03, &other);
    EXPECT_EQ(kept->m_nDayCount, 0);
    EXPECT_EQ(kept->m_nVariant, 3);
    EXPECT_STREQ(kept->m_strCaption.c_str(), "1分钟");
    EXPECT_EQ(PaneNames(kept), (std::vector<CString> { "MA", "VOL", "MACD" }));

    CBasePageView third;
    CDrawKLineChart* dropped = Make(5, 0x00, 0x03, &third);
    EXPECT_EQ(dropped->m_nVariant, 0);  // the contract's own type byte has no delivery months
}

TEST_F(ChartFixture, DayChartOfAContractTakesItsFormatAndCaption) {
    CDrawKLineChart* chart = Make(12, 0, 0);
    EXPECT_STREQ(chart->m_strCaption.c_str(), "日线");
    EXPECT_EQ(chart->m_nChartFlags, CONTRACT_IN_VARIETY_ROW);  // from the contract record
    EXPECT_EQ(chart->m_nPriceDivisor, 1);
    EXPECT_EQ(chart->m_nPriceDecimals, 0);
    EXPECT_STREQ(chart->m_strInstrumentText.c_str(), "rb2505 \xc2\xdd\xce\xc6" "2505");
    EXPECT_EQ(chart->m_nBarCount, 0);
    // View: panes, chart, quote strip, data window, two labels.
    EXPECT_EQ(m_view.m_DrawList.GetCount(), 3 + 1 + 1 + 1 + 2);
}

TEST_F(ChartFixture, ContinuousChartTitleIsTheProductAndItsVariant) {
    CDrawKLineChart* chart = Make(12, 0x02, VARIANT_MAIN);
    EXPECT_STREQ(chart->m_strInstrumentText.c_str(), "\xc2\xdd\xce\xc6" "主力");
}

TEST_F(ChartFixture, NoVolumeFlagLeavesVolumePanesOutOfTheDefaults) {
    CDrawKLineChart* chart = Make(12, CONTRACT_NO_VOLUME, 0);
    EXPECT_EQ(PaneNames(chart), (std::vector<CString> { "MA", "MACD" }));
}

TEST_F(ChartFixture, PanesFollowTheBoundLayoutAndSkipOverlayAndStrayEntries) {
    ChartLayoutBlock block {};
    block.paneCount = 3;
    auto put = [&](int i, const char* name, BYTE pane) {
        std::strcpy(block.indicators[i].name, name);
        block.indicators[i].pane = pane;
    };
    put(0, "MACD", 0);
    put(1, "MA", 0x80);  // the overlay of pane 0: matches nothing
    put(2, "KDJ", 1);
    put(3, "RSI", 1);    // appended to pane 1
    put(4, "VOL", 5);    // no such pane: skipped
    put(5, "NOSUCH", 2); // cannot be created: the default list's third name stands in
    m_view.m_pLayoutBlock = reinterpret_cast<BYTE*>(&block);
    m_view.m_nLayoutBlockSize = (int)sizeof block;
    CDrawKLineChart chart(CRect(0, 0, 0, 0));
    chart.m_pCode = &m_code;
    chart.CreatePanes(&m_view, g_DefaultIndicatorLists[CHART_KLINE]);
    ASSERT_EQ(chart.m_Panes.size(), 3u);
    EXPECT_EQ(PaneNames(&chart), (std::vector<CString> { "MACD", "KDJ", "MACD" }));
    EXPECT_EQ(chart.m_Panes[1]->m_Indicators.size(), 2u);
    for (CChartPane* p : chart.m_Panes) delete p;
    chart.m_Panes.clear();
    m_view.m_pLayoutBlock = nullptr;
}

TEST_F(ChartFixture, VolumeDivisorOfStockWeekAndMonthCharts) {
    CodeItem stock = MakeItem(0, "600000");
    CDrawKLineChart chart(CRect(0, 0, 0, 0));
    chart.m_pCode = &stock;
    chart.SetPeriod(13, &stock, nullptr, FALSE);
    EXPECT_EQ(chart.m_nVolumeDivisor, 10);
    chart.SetPeriod(12, &stock, nullptr, FALSE);
    EXPECT_EQ(chart.m_nVolumeDivisor, 1);
    CBigTechAnalisysPageView big;
    chart.SetPeriod(14, &stock, &big, FALSE);
    EXPECT_EQ(chart.m_nVolumeDivisor, 1000);
    chart.SetPeriod(13, &m_code, nullptr, FALSE);  // futures divide nothing
    EXPECT_EQ(chart.m_nVolumeDivisor, 1);
    chart.SetPeriod(15, &m_code, nullptr, FALSE);
    EXPECT_STREQ(chart.m_strCaption.c_str(), "");
}

TEST_F(ChartFixture, DrawingKeyHoldsInstrumentVariantAndPeriod) {
    CDrawKLineChart* chart = Make(13, 0x02, 5);
    BYTE key[29];
    std::memset(key, 0xEE, sizeof key);
    chart->GetDrawingKey(key);
    EXPECT_EQ(std::memcmp(key, &m_code.key, 7), 0);
    EXPECT_EQ(key[14], 5);
    EXPECT_EQ(key[18], 13);
    for (int i : { 7, 13, 15, 16, 17, 19, 28 }) EXPECT_EQ(key[i], 0) << i;
}

// ---- zoom ----

struct ZoomCase {
    float from;
    int direction;
    float to;
};

class ZoomTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomTest, SpacingSteps) {
    CDrawKLineChart chart(CRect(0, 0, 400, 300));
    std::unique_ptr<CChartPane> pane(
        new CChartPane(nullptr, &chart, 0, CRect(0, 0, 400, 300), CRect(0, 0, 0, 0), "", 0, nullptr));
    chart.m_Panes.push_back(pane.get());
    chart.m_fSpacing = pane->m_fSpacing = GetParam().from;
    chart.Zoom(GetParam().direction, nullptr);
    EXPECT_FLOAT_EQ(chart.m_fSpacing, GetParam().to);
    EXPECT_FLOAT_EQ(pane->m_fSpacing, GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomTest,
                         ::testing::Values(ZoomCase { 6, 1, 7 }, ZoomCase { 16, 1, 20 },
                                           ZoomCase { 1, 1, 2 },       // 1.25 truncates to no gain: one pixel
                                           ZoomCase { 0.8f, 1, 1 },    // from below one pixel back to one
                                           ZoomCase { 100, 1, 125 }, ZoomCase { 100.5f, 1, 100.5f },  // too wide
                                           ZoomCase { 1, -1, 0.8f },   // fractions below one are kept
                                           ZoomCase { 8, -1, 6 }, ZoomCase { 20, -1, 16 }));

// ---- bars needed ----

struct NeedCase {
    int visible;
    int held;
    int need;
};

class BarsNeededTest : public ::testing::TestWithParam<NeedCase> {};

TEST_P(BarsNeededTest, SmallLacksAskForTwoHundred) {
    CDrawKLineChart chart(CRect(0, 0, 400, 300));
    std::unique_ptr<CChartPane> pane(
        new CChartPane(nullptr, &chart, 0, CRect(0, 0, 400, 300), CRect(0, 0, 0, 0), "", 0, nullptr));
    chart.m_Panes.push_back(pane.get());
    pane->m_nVisible = GetParam().visible;
    pane->SetPointCount(GetParam().held);
    EXPECT_EQ(chart.GetBarsNeeded(), GetParam().need);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarsNeededTest,
                         ::testing::Values(NeedCase { 100, 95, 200 }, NeedCase { 100, 80, 20 },
                                           NeedCase { 100, 100, 0 }, NeedCase { 100, 150, 0 },
                                           NeedCase { 100, 81, 200 }));

TEST(ChartWithoutPanes, OperationsDoNothing) {
    CDrawKLineChart chart(CRect(0, 0, 400, 300));
    EXPECT_EQ(chart.Zoom(1, nullptr), 0);
    EXPECT_EQ(chart.GetBarsNeeded(), 0);
    CBasePageView view;
    chart.LayoutPanes(&view);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    chart.Draw(&dc, nullptr);
}

}  // namespace

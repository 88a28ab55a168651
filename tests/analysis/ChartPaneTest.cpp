// The chart pane: bar spacing and layout, value mapping, range rules, hits, and its painting
// of frames, candles and lines into a memory DC.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/ChartPane.h"
#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"
#include "analysis/TechObjFormer.h"
#include "formula/FormulaIndex.h"
#include "market/AppPaths.h"
#include "market/BarFiles.h"
#include "market/SysControl.h"
#include "tests/analysis/FormulaRun.h"
#include "tests/platform/GdiTestSupport.h"
#include "tests/platform/TempDir.h"

namespace {

// An indicator with a fixed range, or the price range of the pane's bars.
class FakeIndicator : public CTechAnalysisObj {
public:
    // The name is cut to the size of m_szName by snprintf, so keep test names short and distinct:
    // AddIndicator turns away an indicator whose name the pane already holds. With bPrices set,
    // the two fixed limits are ignored.
    FakeIndicator(const char* name, float fMax, float fMin, bool bPrices = false) : m_fFixedMax(fMax), m_fFixedMin(fMin),
                                                                                 m_bPrices(bPrices) {
        std::snprintf(m_szName, sizeof m_szName, "%s", name);
        m_nPaneStyle = 0x12;
    }
    // Either copies the fixed limits or asks the pane for the high and low of its bars. In the
    // second case the maximum is seeded with -FLT_MAX and the minimum with FLT_MAX, so the first
    // real price replaces both. A seed of 0 would pull the minimum of a price range down to 0.
    void CalcRange(CChartPane* pPane, int nStart, int nEnd, BOOL bReset) override {
        UNUSED_ALWAYS(bReset);
        if (m_bPrices) {
            m_fMin = FLT_MAX;
            m_fMax = pPane->GetPriceRange(nStart, nEnd, -FLT_MAX, &m_fMin);
        } else {
            m_fMax = m_fFixedMax;
            m_fMin = m_fFixedMin;
        }
    }
    float m_fFixedMax, m_fFixedMin;
    bool m_bPrices;
};

// Prices are whole numbers, and the painting tests read them through a divisor of 1000, so 10000
// stands for 10.00. The first and last fields of the record stay 0.
KLineBar Bar(int open, int high, int low, int close, int volume = 100) {
    return KLineBar { 0, open, high, low, close, volume, 0 };
}

// The caller owns the returned pane and wraps it in a unique_ptr. Index 0 gives the price pane,
// which widens its range by a margin; the default of 1 gives a pane without that margin. A chart
// passed in has to outlive the pane.
CChartPane* MakePane(const RECT& rect, const RECT& margins, int16_t index = 1, CDrawKLineChart* pChart = nullptr) {
    return new CChartPane(nullptr, pChart, index, rect, margins, nullptr, 0, nullptr);
}

// ---- spacing and layout ----

struct SpacingCase {
    float spacing;
    int body;
};
class BarSpacingTest : public ::testing::TestWithParam<SpacingCase> {};

// The body width is not a fixed share of the spacing: 6 gives 3, 8 gives 5, but 20 gives only 9.
// Narrow spacings never fall below a body of 1, as 0.5 shows, and the spacing itself is stored
// unrounded.
TEST_P(BarSpacingTest, BodyWidthFromTheWidthTable) {
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 402, 200), CRect(0, 0, 0, 0)));
    pane->SetBarSpacing(GetParam().spacing, nullptr);
    EXPECT_EQ(pane->m_nBodyWidth, GetParam().body);
    EXPECT_FLOAT_EQ(pane->m_fSpacing, GetParam().spacing);
}

INSTANTIATE_TEST_SUITE_P(Widths, BarSpacingTest,
                         ::testing::Values(SpacingCase { 6, 3 }, SpacingCase { 8, 5 }, SpacingCase { 20, 9 },
                                           SpacingCase { 3, 2 }, SpacingCase { 0.5f, 1 }, SpacingCase { 1, 1 },
                                           SpacingCase { 7, 5 }));

// A first valid call sets a known state, spacing 8 and body 5. The two refused calls return 0 and
// must leave both fields as they were, so a bad spacing cannot reach the code that divides by it.
TEST(ChartPaneTest, ASpacingOfZeroIsRefused) {
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 402, 200), CRect(0, 0, 0, 0)));
    pane->SetBarSpacing(8, nullptr);
    EXPECT_EQ(pane->SetBarSpacing(0, nullptr), 0);
    EXPECT_EQ(pane->SetBarSpacing(-2, nullptr), 0);
    EXPECT_FLOAT_EQ(pane->m_fSpacing, 8);
    EXPECT_EQ(pane->m_nBodyWidth, 5);
}

// The left margin of 60 puts the plot at 60..462, and bars start one pixel inside it. With a
// spacing of 8 the centre of the first slot is 61 + 4 = 65, and that of the last visible bar is 61
// + 49 * 8 + 4 = 457. A bar outside the visible span, or past the data, gives -1.
TEST(ChartPaneTest, BarsSitAtTheirCentresFromTheFirstVisibleBar) {
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 462, 200), CRect(60, 14, 0, 0)));
    std::vector<KLineBar> bars(100, Bar(1000, 1100, 900, 1050));
    pane->SetBarSpacing(8, nullptr);  // (402 - 2) / 8: 50 bars
    ChartBarSet set { 100, 0, bars.data() };
    pane->SetData(&set, nullptr, 0);
    EXPECT_EQ(pane->m_nVisible, 50);
    EXPECT_EQ(pane->m_nFirstBar, 50);  // the newest bar at the right edge
    const struct {
        int bar, x;
    } cases[] = { { 50, 65 }, { 51, 73 }, { 99, 457 }, { 49, -1 }, { 100, -1 } };
    for (const auto& c : cases) EXPECT_EQ(pane->GetBarX(c.bar), c.x) << c.bar;

    // Scrolling clamps to the data instead of refusing: -5 lands on bar 0 and 500 on bar 99, the
    // last one, so at least one bar stays in view.
    pane->ScrollTo(nullptr, -5);
    EXPECT_EQ(pane->m_nFirstBar, 0);
    pane->ScrollTo(nullptr, 500);
    EXPECT_EQ(pane->m_nFirstBar, 99);
}

TEST(ChartPaneTest, RowsFollowThePaneHeight) {
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 402, 200), CRect(0, 0, 0, 0)));
    pane->SetBarSpacing(8, nullptr);
    EXPECT_EQ(pane->m_nRows, 4);  // 200 / 35 = 5 rows are too many: rows of 45
    // Four rows need five lines, both edges included. The size is asserted and not just expected,
    // because the indexed reads below would run off a shorter vector.
    ASSERT_EQ(pane->m_RowLines.size(), 5u);
    EXPECT_EQ(pane->m_RowLines.front(), 200);
    EXPECT_EQ(pane->m_RowLines[1], 150);
    EXPECT_EQ(pane->m_RowLines.back(), 0);

    // The order of the lines turns round with the flip: the first entry moves from the bottom,
    // 200, to the top, 0. Code that walks m_RowLines must not assume that they descend in y.
    pane->SetFlipped(nullptr, FALSE);
    EXPECT_EQ(pane->m_RowLines.front(), 0);
    EXPECT_EQ(pane->m_RowLines.back(), 200);
}

// ---- values to y ----

struct MapCase {
    float value;
    BYTE flip;
    int y;
};
class ValueToYTest : public ::testing::TestWithParam<MapCase> {};

// The range of 0..100 covers 200 pixels, 2 per unit, measured up from 210: 25 gives 210 - 50 =
// 160, and flipped 10 + 50 = 60. Results are then held one pixel inside the plot, so 100 gives 11
// instead of 10 and 0 gives 209 instead of 210. The range is set directly on the fields, without
// any indicator.
TEST_P(ValueToYTest, ValuesMapIntoThePlotAndStayOffItsEdges) {
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 402, 210), CRect(0, 10, 0, 0)));  // plot 10..210
    pane->m_fRangeMax = 100;
    pane->m_fRangeMin = 0;
    pane->m_nFlip = GetParam().flip;
    EXPECT_EQ(pane->ValueToY(GetParam().value, 0, 0), GetParam().y);
}

INSTANTIATE_TEST_SUITE_P(Mapping, ValueToYTest,
                         ::testing::Values(MapCase { 50, 0, 110 }, MapCase { 25, 0, 160 }, MapCase { 100, 0, 11 },
                                           MapCase { 0, 0, 209 }, MapCase { 150, 0, 11 }, MapCase { -50, 0, 209 },
                                           MapCase { 25, 1, 60 }, MapCase { 100, 1, 209 }, MapCase { 0, 1, 11 }));
// Values far off the range (a station's volume word below 0, the float extremes) land on an
// edge; one that is not a number lands where the low end does.
INSTANTIATE_TEST_SUITE_P(FarOff, ValueToYTest,
                         ::testing::Values(MapCase { -2147483648.f, 0, 209 }, MapCase { 3e38f, 0, 11 },
                                           MapCase { -3e38f, 0, 209 }, MapCase { -3e38f, 1, 11 },
                                           MapCase { 3e38f, 1, 209 }, MapCase { NAN, 0, 209 }, MapCase { NAN, 1, 11 }));

// The unclamped mapping keeps the distance: -50 lies 100 pixels below the bottom edge, at 310. For
// the float extremes only the sign and a large size are checked, since the exact y is not part of
// the rule. NAN gives 210, the low end itself, without the one-pixel inset of the clamped mapping.
TEST(ChartPaneTest, ValuesFarOffThePlotStayFarOffItUnclamped) {
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 402, 210), CRect(0, 10, 0, 0)));  // plot 10..210
    pane->m_fRangeMax = 100;
    pane->m_fRangeMin = 0;
    EXPECT_EQ(pane->ValueToYUnclamped(50, FALSE), 110);
    EXPECT_EQ(pane->ValueToYUnclamped(-50, FALSE), 310);
    EXPECT_LT(pane->ValueToYUnclamped(3e38f, FALSE), -1000000);
    EXPECT_GT(pane->ValueToYUnclamped(-3e38f, FALSE), 1000000);
    EXPECT_GT(pane->ValueToYUnclamped(3e38f, TRUE), 1000000);
    EXPECT_EQ(pane->ValueToYUnclamped(NAN, FALSE), 210);
}

TEST(ChartPaneTest, EmptyRangesMapWithoutDividing) {
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 402, 200), CRect(0, 0, 0, 0)));
    // With equal limits the span is 0 and there is no scale to divide by. Each mapping has its own
    // fallback: the clamped one gives the bottom edge less one, 199, while the unclamped one and
    // the reverse mapping give 0.
    pane->m_fRangeMax = pane->m_fRangeMin = 5;
    EXPECT_EQ(pane->ValueToY(5, 0, 0), 199);
    EXPECT_EQ(pane->ValueToYUnclamped(5, FALSE), 0);
    EXPECT_EQ(pane->OverlayYToValue(100), 0);
}

// The divisor counts only once m_bFormulaBound is set. Until then 10000 is far above the range of
// 0..20 and clamps to y 1; after that it becomes 10, the middle of the range, at y 100. A test
// that passes 1000 as the divisor has to set the flag first.
TEST(ChartPaneTest, FormulaPanesDivideByTheGivenDivisor) {
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 402, 200), CRect(0, 0, 0, 0)));
    pane->m_fRangeMax = 20;
    pane->m_fRangeMin = 0;
    EXPECT_EQ(pane->ValueToY(10000, 1000, 0), 1);  // not divided: above the range
    pane->m_bFormulaBound = 1;
    EXPECT_EQ(pane->ValueToY(10000, 1000, 0), 100);
}

// ---- ranges ----

struct RangeCase {
    const char* what;
    int16_t index;
    std::vector<std::pair<float, float>> ranges;  // max, min of each indicator
    float fMax, fMin;
    std::vector<BYTE> ownScale;
};
class RangeRulesTest : public ::testing::TestWithParam<RangeCase> {};

// Each indicator's limits are merged into one pane range unless its values are of another order of
// size than the first one's; then it gets its own scale and is left out of the merge. The ownScale
// list holds the expected flag of each indicator in the order added.
TEST_P(RangeRulesTest, RangeFromTheIndicators) {
    const RangeCase& c = GetParam();
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 402, 200), CRect(0, 0, 0, 0), c.index));
    // These raw pointers only observe. The pane owns the indicators once AddIndicator has returned
    // 1, so they may be read while the pane lives and must not be deleted here.
    std::vector<FakeIndicator*> objs;
    int n = 0;
    for (const auto& [hi, lo] : c.ranges) {
        // The running number makes the names I1, I2 and so on, since a repeated name would be
        // refused. The last argument of 1 in the next call adds beside the indicators already
        // there, where 0 would replace them.
        auto* p = new FakeIndicator(("I" + std::to_string(++n)).c_str(), hi, lo);
        objs.push_back(p);
        ASSERT_EQ(pane->AddIndicator(p, nullptr, 1, 2, 1), 1);
    }
    pane->RecalcRange(FALSE, nullptr, -1);
    EXPECT_FLOAT_EQ(pane->m_fRangeMax, c.fMax) << c.what;
    EXPECT_FLOAT_EQ(pane->m_fRangeMin, c.fMin) << c.what;
    for (size_t i = 0; i < c.ownScale.size(); ++i) EXPECT_EQ(objs[i]->m_bOwnScale, c.ownScale[i]) << c.what << i;
}

// The margin of pane 0 is a tenth of the span at each end: 100..110 becomes 99..111. Values ten
// times as large, or a tenth as large, go to their own scale and leave the range alone, while
// 90..150 is close enough to share and widens it. An indicator at 0, 0 also shares and pulls the
// minimum to 0. Without indicators the range keeps its inverted seeds, maximum below minimum.
INSTANTIATE_TEST_SUITE_P(
    Rules, RangeRulesTest,
    ::testing::Values(RangeCase { "price pane margin", 0, { { 110, 100 } }, 111, 99, { 0 } },
                      RangeCase { "other pane no margin", 1, { { 110, 100 } }, 110, 100, { 0 } },
                      RangeCase { "tenfold values own scale", 0, { { 110, 100 }, { 1100, 1000 } }, 111, 99, { 0, 1 } },
                      RangeCase { "near values share", 1, { { 110, 100 }, { 150, 90 } }, 150, 90, { 0, 0 } },
                      RangeCase { "a tenth own scale", 1, { { 110, 100 }, { 11, 10 } }, 110, 100, { 0, 1 } },
                      RangeCase { "zero reference keeps", 1, { { 110, 100 }, { 0, 0 } }, 110, 0, { 0, 0 } },
                      RangeCase { "no indicators", 1, {}, -FLT_MAX, FLT_MAX, {} }));

// The intraday range is symmetrical about the reference price, which is 10000 / 1000 = 10. A flat
// line has no distance from it, so a least half-width of 0.5 percent applies, giving 9.95..10.05.
// For 9.9..10.4 the larger distance, 0.4 upwards, is mirrored downwards to 9.6. The chart is
// declared before the pane so that it is destroyed after it.
TEST(ChartPaneTest, IntradayPricePaneCentresOnTheReference) {
    CDrawKLineChart chart(CRect(0, 0, 402, 400));
    chart.m_nDayCount = 1;
    chart.m_nFixedBarCount = 50;
    chart.m_nRefPrice = 10000;  // 10.00
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 402, 200), CRect(0, 0, 0, 0), 0, &chart));
    pane->m_bIntradayPrice = 1;
    ASSERT_EQ(pane->AddIndicator(new FakeIndicator("FLAT", 10, 10), nullptr, 1, 2, 0), 1);
    pane->RecalcRange(FALSE, nullptr, -1);
    EXPECT_FLOAT_EQ(pane->m_fRangeMax, 10.05f);
    EXPECT_FLOAT_EQ(pane->m_fRangeMin, 9.95f);

    pane->RemoveIndicator(nullptr);
    // The flag is set again so that the second half does not depend on what removing the
    // indicators does to the pane's state.
    pane->m_bIntradayPrice = 1;
    ASSERT_EQ(pane->AddIndicator(new FakeIndicator("MOVE", 10.4f, 9.9f), nullptr, 1, 2, 0), 1);
    pane->RecalcRange(FALSE, nullptr, -1);
    EXPECT_FLOAT_EQ(pane->m_fRangeMax, 10.4f);
    // EXPECT_NEAR is used because 9.6 comes out of a float subtraction and may miss the nearest
    // float by more than EXPECT_FLOAT_EQ lets through.
    EXPECT_NEAR(pane->m_fRangeMin, 9.6f, 1e-5);
}

TEST(ChartPaneTest, AnIndicatorOfTheSameNameIsRefused) {
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 402, 200), CRect(0, 0, 0, 0)));
    EXPECT_EQ(pane->AddIndicator(nullptr, nullptr, 1, 2, 1), 0);
    ASSERT_EQ(pane->AddIndicator(new FakeIndicator("MACD", 1, 0), nullptr, 1, 2, 1), 1);
    // The names are compared without regard to case, so "macd" counts as "MACD". A refused
    // indicator stays with the caller, which is why this one is held by a unique_ptr while the
    // accepted ones are handed over as bare new expressions.
    auto twin = std::make_unique<FakeIndicator>("macd", 1, 0);
    EXPECT_EQ(pane->AddIndicator(twin.get(), nullptr, 1, 2, 1), 0);
    EXPECT_EQ(pane->m_Indicators.size(), 1u);
    ASSERT_EQ(pane->AddIndicator(new FakeIndicator("KDJ", 1, 0), nullptr, 1, 2, 0), 1);  // replaces
    EXPECT_EQ(pane->m_Indicators.size(), 1u);
    EXPECT_STREQ(pane->m_Indicators.front()->m_szName, "KDJ");
}

// ---- hits ----

TEST(ChartPaneTest, HitsGiveTheBarUnderX) {
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 462, 214), CRect(60, 14, 0, 0)));
    std::vector<KLineBar> bars(20, Bar(1000, 1100, 900, 1050));
    pane->SetBarSpacing(8, nullptr);
    ChartBarSet set { 20, 0, bars.data() };
    pane->SetData(&set, nullptr, 0);
    ASSERT_EQ(pane->m_nFirstBar, 0);
    // Probe 0x21 answers with the bar slot, counted from 1, and needs y inside the plot; 0x12
    // answers the same from x alone; 0xD7 answers 1 for a point inside the plot. With slots of 8
    // pixels, x 70 gives (70 - 61) / 8 = 1, thus slot 2. A result of 0 means no hit, and -1 the
    // strip left of the first bar. Slot 50 is returned although there are only 20 bars, so callers
    // must check it against the data.
    const struct {
        int x, y;
        UINT probe;
        int hit;
    } cases[] = {
        { 61, 100, 0x21, -1 },   // left of the bars
        { 62, 100, 0x21, 1 },    // the first bar
        { 70, 100, 0x21, 2 },
        { 70, 300, 0x21, 0 },    // below the plot
        { 70, 300, 0x12, 2 },    // x only
        { 70, 100, 0, 0 },
        { 70, 100, 0xD7, 1 },
        { 70, 5, 0xD7, 0 },      // in the title margin
        { 455, 100, 0x21, 50 },  // a slot past the data keeps its number
        { 470, 100, 0x21, 0 },   // right of the plot
    };
    for (const auto& c : cases) EXPECT_EQ(pane->HitTest(c.x, c.y, nullptr, c.probe), c.hit) << c.x << "," << c.y;
}

TEST(ChartPaneTest, DimmedColoursNeverUnderflow) {
    // A strong red or green loses 160 and a strong blue 128: 255 becomes 95 or 127, and 200 in
    // blue becomes 72. Blue 100 would go below zero and wrap to 228 in a byte, so it has to stop
    // at 0. The small red and green parts of 10 and 20 are left unchanged.
    const struct {
        COLORREF in, out;
    } cases[] = { { RGB(255, 0, 0), RGB(95, 0, 0) },
                  { RGB(0, 255, 0), RGB(0, 95, 0) },
                  { RGB(10, 20, 200), RGB(10, 20, 72) },
                  { RGB(10, 20, 100), RGB(10, 20, 0) },
                  { RGB(0, 0, 255), RGB(0, 0, 127) } };
    for (const auto& c : cases) EXPECT_EQ(DimColor(c.in), c.out) << std::hex << c.in;
}

// ---- painting ----

constexpr COLORREF kBack = RGB(0, 0, 0);        // 1
constexpr COLORREF kFrame = RGB(200, 0, 0);     // 96
constexpr COLORREF kGrid = RGB(128, 0, 0);      // 37
constexpr COLORREF kRise = RGB(255, 60, 60);    // 55
constexpr COLORREF kFall = RGB(0, 230, 230);    // 56
// This colour is passed straight to the line drawing and is not in the colour table set up below,
// so a pixel of it can only come from the line under test.
constexpr COLORREF kLine = RGB(255, 255, 0);
constexpr COLORREF kUnknownSide = RGB(90, 90, 90);  // 17

class PanePaintTest : public ::testing::Test {
protected:
    // The painting code looks its colours and fonts up in the global g_SysControl by number, so
    // they are registered before a pane draws. The colours checked by the tests differ from one
    // another, which lets a pixel be traced to the element that painted it. TearDown clears the
    // table so that nothing carries over into other tests.
    void SetUp() override {
        platform::EnsureApplication();
        const std::pair<int, COLORREF> colours[] = { { 1, kBack }, { 4, RGB(0, 0, 200) }, { 21, kWhite },
                                                     { 37, kGrid }, { 55, kRise }, { 56, kFall },
                                                     { 66, RGB(0, 200, 0) }, { 80, RGB(200, 200, 200) },
                                                     { 96, kFrame }, { 17, kUnknownSide } };
        for (const auto& [id, c] : colours) g_SysControl.AddColor(id, c);
        for (int id : { 20, 21, 22 }) g_SysControl.SetFont(id, CSysControl::CreateFont("宋体", 12, 0, 0));
        // With this divisor a bar price of 10000 is drawn as 10.00. The tests pass the same 1000
        // to ValueToY to find the matching pixels.
        m_chart.m_nPriceDivisor = 1000;
        m_chart.m_nPriceDecimals = 2;
    }
    void TearDown() override { g_SysControl.Clear(); }

    // A price pane of 40 px bars over 10 bars: plot x 61..461, y 14..214.
    std::unique_ptr<CChartPane> PricePane(std::vector<KLineBar>& bars) {
        std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 462, 214), CRect(60, 14, 0, 0), 0, &m_chart));
        // Without this flag ValueToY would ignore the divisor, and raw prices such as 10000 would
        // all clamp to an edge of a range around 10.
        pane->m_bFormulaBound = 1;
        auto* price = new FakeIndicator("K", 0, 0, true);
        // The candles come from this overlay kind. The line count of 0 says that the fake has no
        // value lines of its own, as it fills none.
        price->m_nOverlayKind = KLINE_CANDLES;
        price->m_nLineCount = 0;
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns a pane. The indicator goes in before the data, so when this
        // helper returns the range already comes from the given bars.
        EXPECT_EQ(pane->AddIndicator(price, nullptr, 1, 2, 0), 1);
        pane->SetBarSpacing(40, nullptr);
        ChartBarSet set { (int)bars.size(), 0, bars.data() };
        pane->SetData(&set, nullptr, 0);
        return pane;
    }

    CDrawKLineChart m_chart { CRect(0, 0, 462, 400) };
};

TEST_F(PanePaintTest, CandlesTakeTheRiseAndFallColours) {
    std::vector<KLineBar> bars = { Bar(10000, 12000, 9000, 11000),   // rising
                                   Bar(11000, 11500, 9500, 10000),   // falling
                                   Bar(10500, 11000, 10000, 10500),  // open = close: rising
                                   Bar(10000, 10500, 8000, 9000) };
    auto pane = PricePane(bars);
    ASSERT_EQ(pane->m_nFirstBar, 0);
    // The highs and lows span 8..12, and a tenth of that, 0.4, is added at each end, giving
    // 7.6..12.4. These assertions come first because the y positions below follow from the range.
    ASSERT_FLOAT_EQ(pane->m_fRangeMax, 12.4f);
    ASSERT_FLOAT_EQ(pane->m_fRangeMin, 7.6f);
    MemoryCanvas canvas(462, 214, kBack);
    pane->Draw(&canvas.dc, nullptr);

    const int x0 = pane->GetBarX(0), x1 = pane->GetBarX(1), x2 = pane->GetBarX(2);
    // The first slot starts at 61 and is 40 wide, so its centre is 81. Pixels are looked up by
    // exact position, hence the test stops here if the layout differs.
    ASSERT_EQ(x0, 81);
    const int half = pane->m_nBodyWidth / 2;
    // Rising: wick and hollow body in the rise colour.
    EXPECT_EQ(canvas.At(x0, pane->ValueToY(12000, 1000, 0)), kRise);  // top of the wick
    EXPECT_EQ(canvas.At(x0, pane->ValueToY(9000, 1000, 0)), kRise);   // its bottom
    const int yOpen = pane->ValueToY(10000, 1000, 0), yClose = pane->ValueToY(11000, 1000, 0);
    EXPECT_EQ(canvas.At(x0 - half, (yOpen + yClose) / 2), kRise);     // left edge of the body
    // Two pixels in from the left edge is clear of the outline and still left of the centre line,
    // so only a filled body would colour this point. The falling bar is probed at the same offset
    // and must be filled there.
    EXPECT_EQ(canvas.At(x0 - half + 2, (yOpen + yClose) / 2), kBack);  // hollow inside
    // Falling: filled in the fall colour.
    const int yMid = (pane->ValueToY(11000, 1000, 0) + pane->ValueToY(10000, 1000, 0)) / 2;
    EXPECT_EQ(canvas.At(x1 - half, yMid), kFall);
    EXPECT_EQ(canvas.At(x1 - half + 2, yMid), kFall);
    // Open = close: a rising bar.
    EXPECT_EQ(canvas.At(x2 - half + 1, pane->ValueToY(10500, 1000, 0)), kRise);
    // Frame: the top line of pane 0 and the inner edges.
    EXPECT_EQ(canvas.At(200, 0), kFrame);
    EXPECT_EQ(canvas.At(60, 100), kFrame);
}

TEST_F(PanePaintTest, OhlcBarsHaveTicksForOpenAndClose) {
    std::vector<KLineBar> bars = { Bar(10000, 12000, 9000, 11000), Bar(11000, 11500, 9500, 10000) };
    auto pane = PricePane(bars);
    // The style picked by command takes precedence over the candle kind that PricePane gives the
    // indicator. It is read while drawing, so setting it after the data is enough.
    pane->m_nStyleByCommand = KLINE_OHLC;
    MemoryCanvas canvas(462, 214, kBack);
    pane->Draw(&canvas.dc, nullptr);
    const int x0 = pane->GetBarX(0), x1 = pane->GetBarX(1);
    const int half = pane->m_nBodyWidth / 2;
    EXPECT_EQ(canvas.At(x0 - half, pane->ValueToY(10000, 1000, 0)), kRise);      // open to the left
    EXPECT_EQ(canvas.At(x0 + half - 1, pane->ValueToY(11000, 1000, 0)), kRise);  // close to the right
    // The right-hand side at the level of the open must be free. This tells the one-sided ticks of
    // this style from a candle body or a tick that runs across the bar.
    EXPECT_NE(canvas.At(x0 + half - 1, pane->ValueToY(10000, 1000, 0)), kRise);
    EXPECT_EQ(canvas.At(x1, pane->ValueToY(11500, 1000, 0)), kFall);
}

TEST_F(PanePaintTest, APaneThatDrawsNothingKeepsFrameAndTitle) {
    std::vector<KLineBar> bars = { Bar(10000, 12000, 9000, 11000), Bar(11000, 11500, 9500, 10000) };
    auto pane = PricePane(bars);
    pane->m_Indicators.front()->m_nPaneStyle = PANE_STYLE_NOTHING;
    // The canvas starts white here, unlike in the other painting tests, so that the black title
    // band can be told from pixels that were never painted.
    MemoryCanvas canvas(462, 214, kWhite);
    pane->Draw(&canvas.dc, nullptr);
    int rise = 0, frame = 0;
    for (int y = 0; y < 214; ++y)
        for (int x = 0; x < 462; ++x) {
            rise += canvas.At(x, y) == kRise;
            frame += canvas.At(x, y) == kFrame;
        }
    EXPECT_EQ(rise, 0);
    EXPECT_GT(frame, 0);
    EXPECT_EQ(canvas.At(pane->m_rcTitle.left + 1, pane->m_rcTitle.top + 1), kBack);  // the title band
}

TEST_F(PanePaintTest, EmptyRangesAndPlotsDrawNoKLines) {
    std::vector<KLineBar> bars = { Bar(10000, 10000, 10000, 10000) };
    {
        auto pane = PricePane(bars);
        // The range is forced to zero width after PricePane has set it, and DrawCandles is called
        // directly, since a full Draw would also paint the frame and leave ink of its own.
        pane->m_fRangeMax = pane->m_fRangeMin = 10;
        MemoryCanvas canvas(462, 214, kBack);
        pane->DrawCandles(&canvas.dc, nullptr, 0, 1, 0);
        EXPECT_TRUE(canvas.Ink(kBack).IsRectEmpty());
    }
    // The pane is 14 pixels high and its top margin is also 14, so the plot has no height. All
    // three drawing calls must cope with that. Only pixels of the line colour are counted, because
    // Draw may still paint a frame.
    std::unique_ptr<CChartPane> flat(MakePane(CRect(0, 0, 462, 14), CRect(60, 14, 0, 0), 0, &m_chart));
    MemoryCanvas canvas(462, 214, kBack);
    flat->Draw(&canvas.dc, nullptr);
    flat->DrawCandles(&canvas.dc, nullptr, 0, 1, 0);
    const float values[] = { 1, 2, 3 };
    flat->DrawSeriesLineInRange(&canvas.dc, nullptr, nullptr, 1, kLine, values, 3, 3, 1);
    int line = 0;
    for (int y = 0; y < 214; ++y)
        for (int x = 0; x < 462; ++x) line += canvas.At(x, y) == kLine;
    EXPECT_EQ(line, 0);
}

TEST_F(PanePaintTest, AMissingValueBreaksTheLine) {
    std::vector<KLineBar> bars(6, Bar(10000, 12000, 9000, 11000));
    auto pane = PricePane(bars);
    // FLT_MAX marks a missing value. It must not be mapped like a large number, which would clamp
    // to the top edge and draw a spike at bar 2.
    const float values[] = { 10, 11, FLT_MAX, 11, 10, 9 };
    MemoryCanvas canvas(462, 214, kBack);
    pane->DrawSeriesLineInRange(&canvas.dc, nullptr, nullptr, 1, kLine, values, 6, 12, 8);
    const int x1 = pane->GetBarX(1), x2 = pane->GetBarX(2), x3 = pane->GetBarX(3);
    auto columnHas = [&](int x) {
        for (int y = 14; y < 214; ++y)
            if (canvas.At(x, y) == kLine) return true;
        return false;
    };
    EXPECT_TRUE(columnHas(x1));
    EXPECT_TRUE(columnHas(x3));
    EXPECT_TRUE(columnHas((pane->GetBarX(3) + pane->GetBarX(4)) / 2));  // joined after the gap
    // The columns strictly between bars 1 and 3 have to be empty. This rules out a line running
    // into the gap from either side as well as one bridging it. The ends are excluded since the
    // line does touch bars 1 and 3.
    for (int x = x1 + 1; x < x3; ++x) EXPECT_FALSE(columnHas(x)) << x;   // nothing touches bar 2
    EXPECT_FALSE(columnHas(x2));
}

// A line of a one-pixel pen is drawn a run of points at a time on a plain mapping: the pixels
// and the DC's position afterwards are those the same line draws segment by segment (a mapping
// of the same scale that is not the plain one), with gaps, flat and clamped stretches, a clip
// box and a clip of two rectangles.
TEST_F(PanePaintTest, ALineDrawnByRunsPaintsWhatItsSegmentsPaint) {
    std::vector<KLineBar> bars(400, Bar(10000, 12000, 9000, 11000));
    auto pane = PricePane(bars);
    // At one pixel per bar all 400 bars fit into the plot's 400 usable pixels, which gives long
    // runs. The data is set again after the spacing so that the first visible bar is worked out
    // for the new layout.
    pane->SetBarSpacing(1, nullptr);
    ChartBarSet set { (int)bars.size(), 0, bars.data() };
    pane->SetData(&set, nullptr, 0);
    ASSERT_GT(pane->m_nVisible, 150);
    std::vector<float> values;
    for (int i = 0; i < (int)bars.size(); ++i) {
        float v = 10 + (float)((i * 7) % 23) / 10.0f * ((i / 40) % 2 ? 1 : -1);
        // The order of these three tests matters, as a later one overwrites an earlier one. At i =
        // 53 the gap is lost because 53 % 61 is above 50, so the value is 10.5; at i = 106 neither
        // later test applies and the gap stays. Where flat and clamped stretches overlap, as at i
        // = 173, the value 30 wins.
        if (i % 53 == 0 || i % 97 == 1) v = FLT_MAX;  // gaps, and a lone point between two
        if (i % 61 > 50) v = 10.5f;                    // flat
        if (i % 89 > 80) v = 30;                       // above the range: clamped
        values.push_back(v);
    }
    const CRect box(150, 0, 260, 214);
    // Case 0 draws without a clip, case 1 passes a box to the drawing method, and case 2 selects a
    // region of two separate rectangles into the DC. The last has a hole that a bounding box alone
    // would not show.
    for (int clip = 0; clip < 3; ++clip) {
        std::vector<COLORREF> drawn[2];
        CPoint at[2];
        for (int mapped = 0; mapped < 2; ++mapped) {
            MemoryCanvas canvas(462, 214, kBack);
            if (mapped) {
                // One unit to one pixel places everything where MM_TEXT does, but the mode is not
                // the plain one, so the segment-by-segment path is taken. The mode has to be set
                // before the extents, because GDI ignores extent calls in MM_TEXT.
                canvas.dc.SetMapMode(MM_ANISOTROPIC);
                canvas.dc.SetWindowExt(1, 1);
                canvas.dc.SetViewportExt(1, 1);
            }
            CRgn region, right;
            if (clip == 2) {
                region.CreateRectRgn(0, 0, 200, 120);
                right.CreateRectRgn(230, 60, 462, 214);
                region.CombineRgn(&region, &right, RGN_OR);
                canvas.dc.SelectClipRgn(&region);
            }
            // A known starting position away from the line makes it visible whether the drawing
            // moved the DC's current position, which is compared below.
            canvas.dc.MoveTo(5, 5);
            pane->DrawSeriesLineInRange(&canvas.dc, clip == 1 ? &box : nullptr, nullptr, 1, kLine, values.data(),
                                        (int)values.size(), 12, 8);
            at[mapped] = canvas.dc.GetCurrentPosition();
            // The clip and the mapping are put back before the snapshot, so that both variants are
            // read in the same plain state. The position was taken earlier, while the drawing's
            // own mapping was in force.
            canvas.dc.SelectClipRgn(nullptr);
            canvas.dc.SetMapMode(MM_TEXT);
            drawn[mapped] = canvas.Snapshot();
        }
        EXPECT_EQ(at[0], at[1]) << "clip " << clip;
        EXPECT_NE(at[0], CPoint(5, 5));
        int differ = 0, ink = 0;
        for (size_t i = 0; i < drawn[0].size(); ++i) {
            differ += drawn[0][i] != drawn[1][i];
            ink += drawn[0][i] == kLine;
        }
        EXPECT_EQ(differ, 0) << "clip " << clip;
        // Two blank canvases would also be equal. This bound makes sure that the line was really
        // drawn, even in the box clip, which is only 110 pixels wide.
        EXPECT_GT(ink, 100) << "clip " << clip;
    }
}

TEST_F(PanePaintTest, TowerBricksSplitAtTheReversal) {
    std::vector<KLineBar> bars(2, Bar(10000, 12000, 9000, 11000));
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 462, 214), CRect(60, 14, 0, 0), 1, &m_chart));
    pane->AddIndicator(new FakeIndicator("TOW", 200, 0), nullptr, 1, 0, 0);
    pane->SetBarSpacing(40, nullptr);
    ChartBarSet set { 2, 0, bars.data() };
    pane->SetData(&set, nullptr, 0);
    // The first brick runs from 50 to 150 and is split at 100, so 75 probes the lower part and 125
    // the upper. In the second the split value is 0 and the flags are clear, so the whole brick is
    // one falling body and is probed at 100.
    const TowerRecord records[2] = { { 150, 50, 100, 0x81 }, { 150, 50, 0, 0x00 } };
    MemoryCanvas canvas(462, 214, kBack);
    pane->DrawTowerLine(&canvas.dc, nullptr, 0, 2, records);
    const int x0 = pane->GetBarX(0), x1 = pane->GetBarX(1);
    const int half = pane->m_nBodyWidth / 2;
    // Rising with a reversal: the lower part falls, the upper part rises (hollow).
    EXPECT_EQ(canvas.At(x0, pane->ValueToY(75, 0, 0)), kFall);
    EXPECT_EQ(canvas.At(x0, pane->ValueToY(125, 0, 0)), kBack);
    EXPECT_EQ(canvas.At(x0 - half, pane->ValueToY(125, 0, 0)), kRise);
    // Falling without one: filled.
    EXPECT_EQ(canvas.At(x1, pane->ValueToY(100, 0, 0)), kFall);
}

// The bars rise from the minimum, 0, to their volume on a scale of 0..1000. The first reaches the
// middle and is hollow, so 250 shows background inside it; the second is filled there. Colour and
// filling follow open and close, not the volume.
TEST_F(PanePaintTest, VolumeBarsStandOnTheRangeMinimum) {
    std::vector<KLineBar> bars = { Bar(10000, 12000, 9000, 11000, 500), Bar(11000, 11500, 9500, 10000, 1000) };
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 462, 214), CRect(60, 14, 0, 0), 1, &m_chart));
    pane->AddIndicator(new FakeIndicator("VOL", 1000, 0), nullptr, 1, 0, 0);
    pane->SetBarSpacing(40, nullptr);
    ChartBarSet set { 2, 0, bars.data() };
    pane->SetData(&set, nullptr, 0);
    MemoryCanvas canvas(462, 214, kBack);
    pane->DrawVolumeBars(&canvas.dc, nullptr, 0, 2, FALSE);
    const int x0 = pane->GetBarX(0), x1 = pane->GetBarX(1);
    EXPECT_EQ(canvas.At(x0, pane->ValueToY(500, 0, 0)), kRise);    // the hollow bar's top
    EXPECT_EQ(canvas.At(x0, pane->ValueToY(250, 0, 0)), kBack);
    EXPECT_EQ(canvas.At(x1, pane->ValueToY(250, 0, 0)), kFall);    // filled
    // Volume 1000 maps to y 15, one pixel inside the plot, so this point at y 12 is already in the
    // title margin. The bar must not reach up into it.
    EXPECT_EQ(canvas.At(x1, pane->ValueToY(1000, 0, 0) - 3), kBack);
}

// Tick volume lines take the colour of the trade's side (byte 15 of the tick record), not of
// the price move.
TEST_F(PanePaintTest, TickVolumeLinesAreColouredByTheSide) {
    std::vector<KLineBar> bars(3, Bar(10000, 12000, 9000, 11000, 800));  // all rising
    const char sides[3] = { 'B', 'S', '-' };
    // The side is written through a byte pointer over part of the bar record, before the data goes
    // to the pane. The scale is unaffected because the fake indicator has fixed limits and does
    // not read prices.
    for (size_t i = 0; i < 3; ++i) reinterpret_cast<BYTE*>(&bars[i])[15] = (BYTE)sides[i];
    std::unique_ptr<CChartPane> pane(MakePane(CRect(0, 0, 462, 214), CRect(60, 14, 0, 0), 1, &m_chart));
    pane->AddIndicator(new FakeIndicator("VOLTICK", 1000, 0), nullptr, 1, 0, 0);
    pane->SetBarSpacing(40, nullptr);
    ChartBarSet set { 3, 0, bars.data() };
    pane->SetData(&set, nullptr, 0);
    MemoryCanvas canvas(462, 214, kBack);
    pane->DrawVolumeBars(&canvas.dc, nullptr, 0, 3, TRUE);
    const int y = pane->ValueToY(400, 0, 0);
    EXPECT_EQ(canvas.At(pane->GetBarX(0), y), kRise);
    EXPECT_EQ(canvas.At(pane->GetBarX(1), y), kFall);
    // A side that is neither 'B' nor 'S' gets the colour of number 17 and does not fall back to
    // the rise colour, although the bar was built as a rising one.
    EXPECT_EQ(canvas.At(pane->GetBarX(2), y), kUnknownSide);
}

}  // namespace

// ---- formula indicators from the shipped store ----

class FormulaPaneTest : public ::testing::Test {
protected:
    // The store is global and is loaded once for the whole suite. A test in it that frees the
    // store must load it again before it ends, or the tests after it find no formulas.
    static void SetUpTestSuite() { LoadShippedFormulaStore(); }
    static void TearDownTestSuite() { FreeFormulaStore(); }
};

TEST_F(FormulaPaneTest, APaneBindsItsFormulaWithTheSavedParametersWhenTheirCountAgrees) {
    FormulaIndexRecord* record = nullptr;
    const int index = FindFormulaByName("MACD", &record);
    ASSERT_GE(index, 0);
    const CompiledFormula* code = GetFormulaCode(record);
    ASSERT_EQ(code->GetParamCount(), 3);
    const struct {
        // Saved parameters are used only if their count equals the formula's 3; then the first is
        // 5. With 2 or 0 the whole saved set is ignored and the formula's current values apply, so
        // parameters saved for another form of the formula are not mixed in.
        BYTE savedCount;
        float expected0;
    } cases[] = { { 3, 5 }, { 2, code->m_Params[0].current }, { 0, code->m_Params[0].current } };
    for (const auto& c : cases) {
        // The saved entry is a packed block of bytes: the name at 0, the parameter count at 10,
        // the floats from 11 on. The floats are not aligned there, hence memcpy and not a cast to
        // float*.
        BYTE entry[60] {};
        std::memcpy(entry, "MACD", 4);
        entry[10] = c.savedCount;
        const float saved[6] { 5, 10, 4, 0, 0, 0 };
        std::memcpy(entry + 11, saved, sizeof saved);
        std::unique_ptr<CChartPane> pane(
            new CChartPane(nullptr, nullptr, 1, CRect(0, 0, 462, 200), CRect(60, 14, 0, 0), "MACD", 0, entry));
        ASSERT_EQ(pane->m_Indicators.size(), 1u) << (int)c.savedCount;
        auto* f = dynamic_cast<CTechObjFormer*>(pane->m_Indicators.front().get());
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->m_szName, "MACD");
        EXPECT_EQ(f->m_nId, index);
        EXPECT_EQ(f->m_pFormula, code);
        EXPECT_EQ(f->m_nPaneStyle, code->m_bFlip ? 0x52u : 0x12u);
        EXPECT_TRUE(pane->m_bFormulaBound);
        EXPECT_EQ(f->m_fCurParams[0], c.expected0) << (int)c.savedCount;

        // The pane's data runs the formula: the lines hold values once past their history.
        std::vector<KLineBar> bars;
        for (int i = 0; i < 80; ++i) bars.push_back(Bar(1000 + i * 7, 1020 + i * 7, 990 + i * 7, 1010 + i * 7));
        ChartBarSet set { (int)bars.size(), 0, bars.data() };
        pane->SetData(&set, nullptr, 0);
        ASSERT_GT(f->m_nLineCount, 0);
        EXPECT_EQ(f->m_nLength, 80);
        EXPECT_NE(f->m_Lines[0][79], FLT_MAX);
        // The first bar has no history to compute from and holds FLT_MAX, the same mark that
        // breaks a drawn line. Bar 79 has enough and must hold a number.
        EXPECT_EQ(f->m_Lines[0][0], FLT_MAX);
    }
}

TEST_F(FormulaPaneTest, AnIndexWithoutAFormulaBindsNothing) {
    CTechObjFormer obj;
    // The valid indices are 0 to g_FormulaCount - 1, so the count itself is the first one too
    // high. The object must stay without a formula after each refusal.
    const int cases[] = { -1, g_FormulaCount, g_FormulaCount + 5 };
    for (int index : cases) EXPECT_FALSE(obj.Bind(nullptr, index, nullptr, nullptr)) << index;
    EXPECT_EQ(obj.m_pFormula, nullptr);
}

// A copied-in index that names MACD's stored block a second time under another base: both
// entries lose their code and bind nothing, every other formula binds as before.
TEST(StoredFormulaBindTest, AnIndexNamingOneBlockTwiceBindsWhatKeepsItsCode) {
    // The file names are appended directly, so the path in the macro has to end with a separator.
    const std::string store = LIRANO_FORMULA_STORE;
    std::string idx = TempDir::Read(store + "former.idx");
    int macd = -1;
    // The index is read as a plain run of fixed-size records. The bound on at + sizeof leaves out
    // an incomplete record at the end, and macd < 0 stops the search at the first match.
    for (size_t at = 0; at + sizeof(FormulaIndexRecord) <= idx.size() && macd < 0; at += sizeof(FormulaIndexRecord))
        if (std::strcmp(idx.data() + at + offsetof(FormulaIndexRecord, name), "MACD") == 0) macd = (int)(at / sizeof(FormulaIndexRecord));
    ASSERT_GE(macd, 0);
    FormulaIndexRecord copy;
    std::memcpy(&copy, idx.data() + macd * sizeof copy, sizeof copy);
    std::strcpy(copy.name, "MACD2");
    // The name and the base differ from the original record while the rest is copied, so both
    // entries lead to the same stored block and cannot both be right about its base.
    copy.base += 0x10000;
    idx.append((const char*)&copy, sizeof copy);
    TempDir dir;
    TempDir::Write(dir / "former.idx", idx);
    TempDir::Write(dir / "former.con", TempDir::Read(store + "former.con"));
    FreeFormulaStore();
    // The paths are kept by value and put back at the end. From here on only EXPECT is used, since
    // a failing ASSERT would return early and leave the global paths pointing into the temporary
    // directory.
    const CString savedIdx = g_FormulaIdxPath, savedCon = g_FormulaConPath;
    g_FormulaIdxPath = (dir / "former.idx").c_str();
    g_FormulaConPath = (dir / "former.con").c_str();
    LoadFormulaIndex();
    // The copy was appended last, so it holds the highest index. The loop below expects Bind to
    // fail for exactly this entry and MACD's own.
    const int copied = g_FormulaCount - 1;
    for (int i = 0; i < g_FormulaCount; ++i) {
        CTechObjFormer obj;
        EXPECT_EQ(obj.Bind(nullptr, i, nullptr, nullptr), i != macd && i != copied) << i;
    }
    FreeFormulaStore();
    g_FormulaIdxPath = savedIdx;
    g_FormulaConPath = savedCon;
}

TEST_F(FormulaPaneTest, AReloadedStoreRebindsByNameKeepingTheParameters) {
    const int index = FindFormulaByName("MACD");
    ASSERT_GE(index, 0);
    CTechObjFormer obj;
    const float params[6] { 6, 13, 5, 0, 0, 0 };
    ASSERT_TRUE(obj.Bind(nullptr, index, params, nullptr));
    obj.SetLength(40);
    // A reload replaces the image the object pointed into.
    FreeFormulaStore();
    LoadFormulaIndex();
    // Between the free and this call m_pFormula still points into the released image and must not
    // be used. The formula is found again by m_szName, so the index may change between loads; the
    // parameters and the length of 40 live in the object and carry over.
    obj.ReloadFormula();
    FormulaIndexRecord* record = nullptr;
    ASSERT_GE(FindFormulaByName("MACD", &record), 0);
    EXPECT_EQ(obj.m_pFormula, GetFormulaCode(record));
    EXPECT_EQ(obj.m_fCurParams[1], 13);
    EXPECT_EQ(obj.m_nLength, 40);

    // A name that the store does not know stands for a formula that vanished with a reload. The
    // object then has to drop its pointer and its lines, so that nothing draws or runs with the
    // old code.
    std::snprintf(obj.m_szName, sizeof obj.m_szName, "NOSUCHF");
    obj.ReloadFormula();
    EXPECT_EQ(obj.m_pFormula, nullptr);
    EXPECT_EQ(obj.m_nLineCount, 0);
}

// The indicator family: the base's range and title, tick volume averages and their parameter
// lists, MIKE levels, tower bricks, the pane creating the built-in objects; formula indicators in
// a pane: lines and sticks at their pixels, drawing functions, titles, special modes, layout
// entries and a formula that vanished from the store.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ChartPane.h"
#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"
#include "analysis/TechObjFormer.h"
#include "formula/FormulaIndex.h"
#include "framework/DrawMikeTable.h"
#include "market/AppPaths.h"
#include "market/SysControl.h"
#include "market/TradingSession.h"
#include "tests/analysis/FormulaRun.h"
#include "tests/platform/GdiTestSupport.h"
#include "tests/platform/TempDir.h"

namespace {

// Time and open interest are 0, so this suits tests that work from prices and volume alone. Prices
// are whole numbers in the bar's own unit: with a divisor of 100, 1005 means 10.05.
KLineBar Bar(int open, int high, int low, int close, int volume = 100) {
    return KLineBar { 0, open, high, low, close, volume, 0 };
}

// An object with given lines.
class LinesObj : public CTechAnalysisObj {
public:
    // The first line sets the length for all of them. The copy does not check sizes, so no line
    // may be longer than the first one.
    explicit LinesObj(std::vector<std::vector<float>> lines) {
        Init("LINES", 0, (int)lines.size(), 0);
        SetLength(lines.empty() ? 0 : (int)lines[0].size());
        for (size_t l = 0; l < lines.size(); ++l)
            std::copy(lines[l].begin(), lines[l].end(), m_Lines[l].get());
    }
};

// Marks a bar without a value. It has to be skipped before any comparison, since as a number it
// would win every maximum.
constexpr float NV = FLT_MAX;
constexpr COLORREF kBack = RGB(0, 0, 0);

// The window runs from start up to but not including end. An empty range is written as max
// -FLT_MAX and min FLT_MAX, the state before any value has been taken in.
struct BaseRangeCase {
    const char* name;
    std::vector<std::vector<float>> lines;
    int start, end;
    float max, min;
};

class BaseRangeTest : public ::testing::TestWithParam<BaseRangeCase> {};

TEST_P(BaseRangeTest, RangeOverTheLines) {
    const BaseRangeCase& c = GetParam();
    LinesObj obj(c.lines);
    obj.CalcRange(nullptr, c.start, c.end, TRUE);
    EXPECT_FLOAT_EQ(obj.m_fMax, c.max);
    EXPECT_FLOAT_EQ(obj.m_fMin, c.min);
    // An empty range has its minimum above its maximum on purpose, so the order is checked just
    // for ranges that found a value.
    if (obj.m_fMax > -FLT_MAX) {
        EXPECT_LE(obj.m_fMin, obj.m_fMax);
    }
}

// A flat line would give a range of no height, and scaling divides by the height. So 4 becomes 2
// to 4, 0 becomes 0 to 1, and -4 becomes -4 to -2, where the maximum moves instead. In the last
// case the window ends past the two bars, and the range stays empty even though bar 1 lies inside
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BaseRangeTest,
    ::testing::Values(BaseRangeCase { "TwoLines", { { 1, 5, NV, 3 }, { -2, 0, 4, NV } }, 0, 4, 5, -2 },
                      BaseRangeCase { "WindowOnly", { { 1, 5, 9, 3 } }, 2, 4, 9, 3 },
                      BaseRangeCase { "FlatFour", { { 4, 4, 4 } }, 0, 3, 4, 2 },
                      BaseRangeCase { "FlatZero", { { 0, 0, NV } }, 0, 3, 1, 0 },
                      // Negative flat values keep the minimum below the maximum.
                      BaseRangeCase { "FlatMinusFour", { { -4, -4 } }, 0, 2, -2, -4 },
                      BaseRangeCase { "NoValues", { { NV, NV } }, 0, 2, -FLT_MAX, FLT_MAX },
                      BaseRangeCase { "OutsideTheLines", { { 1, 2 } }, 1, 3, -FLT_MAX, FLT_MAX }),
    [](const auto& info) { return std::string(info.param.name); });

// The first CalcRange leaves a real range of 1 to 3 behind. After the length drops to 0 the second
// call must clear it, or the pane would go on scaling to values that are gone.
TEST(IndicatorFamilyTest, AnEmptyObjectHasAnEmptyRangeAndNoTitle) {
    LinesObj obj({ { 1, 2, 3 } });
    obj.CalcRange(nullptr, 0, 3, TRUE);
    obj.SetLength(0);
    obj.CalcRange(nullptr, 0, 3, TRUE);
    EXPECT_EQ(obj.m_fMax, -FLT_MAX);
    MemoryCanvas canvas(200, 20, kWhite);
    CRect rect(0, 0, 200, 20);
    LinesObj titled({ { 1, 2, 3 } });
    // Valid bars are 0 to 2, so these lie just before, just after and well past the lines. They
    // must draw nothing and return 0, while the last bar, 2, returns 1.
    for (int bar : { -1, 3, 10 }) EXPECT_EQ(titled.DrawTitle(&canvas.dc, &rect, bar, 0, 2), 0) << bar;
    EXPECT_TRUE(canvas.Ink(kWhite).IsRectEmpty());
    EXPECT_EQ(titled.DrawTitle(&canvas.dc, &rect, 2, 0, 2), 1);
}

// ---- tick volume ----

class VolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = g_ClientCfgPath;
        g_ClientCfgPath = (m_dir / "vmClient.cfg").c_str();
    }
    void TearDown() override { g_ClientCfgPath = m_saved; }
    // Writes the whole file anew, so it holds one key and an earlier list cannot linger. The key
    // is the same text the tests pass to SetParamText.
    void Config(const std::string& list) {
        TempDir::Write(m_dir / "vmClient.cfg", "[VOLTICK]\r\n" + std::string("日线") + "=" + list + "\r\n");
    }
    TempDir m_dir;
    CString m_saved;
};

// The list is read up to the first 0: "5;0;20" gives one average and "0;10" none. Line count,
// parameter count and names have to agree.
TEST_F(VolumeTest, ParameterListsGiveTheAverages) {
    const struct {
        const char* list;
        int lines;
        const char* names;
    } cases[] = { { "5;10", 2, "5PMA;10PMA;" }, { "0;10", 0, "" }, { "5;0;20", 1, "5PMA;" }, { "3;5;8", 3, "3PMA;5PMA;8PMA;" } };
    for (const auto& c : cases) {
        Config(c.list);
        CTechAnalysisVolume obj;
        // The length is set before the parameters to show that a change in the number of lines
        // keeps it at 12.
        obj.SetLength(12);
        obj.SetParamText("日线");
        EXPECT_EQ(obj.m_nLineCount, c.lines) << c.list;
        EXPECT_EQ(obj.m_nParamCount, c.lines) << c.list;
        EXPECT_STREQ(obj.m_szLineNames, c.names) << c.list;
        EXPECT_STREQ(obj.m_szParamKey, "日线");
        EXPECT_EQ(obj.m_nLength, 12);
        // A shorter list later shrinks the object.
        Config("4");
        obj.SetParamText("日线");
        EXPECT_EQ(obj.m_nLineCount, 1) << c.list;
        EXPECT_EQ(obj.m_Params[0], 4);
    }
    // A missing key changes nothing.
    CTechAnalysisVolume obj;
    // The file holds no such key, so the object keeps its state from construction: no lines, and
    // the default key.
    obj.SetParamText("周线");
    EXPECT_EQ(obj.m_nLineCount, 0);
    EXPECT_STREQ(obj.m_szParamKey, "日线");
}

TEST_F(VolumeTest, AveragesStartAtTheirPeriod) {
    Config("3");
    CTechAnalysisVolume obj;
    obj.SetParamText("日线");
    std::vector<KLineBar> bars;
    for (int v : { 10, 20, 30, 40, 50 }) bars.push_back(Bar(1, 1, 1, 1, v));
    obj.SetLength(5);
    obj.Calculate(bars.data(), 0, 5);
    // With period 3 the first full window ends at bar 2: (10 + 20 + 30) / 3 = 20. The bars before
    // it have no value rather than an average of fewer bars.
    const float expected[] = { NV, NV, 20, 30, 40 };
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(obj.m_Lines[0][i], expected[i]) << i;
}

// ---- MIKE ----

TEST(IndicatorFamilyTest, MikeLevelsFromTheBarsBeforeEachBar) {
    // Compares the object with the formulas worked out bar by bar here. Bars 0 to 24 do not have
    // 25 bars before them and hold 0, not the no-value mark.
    std::vector<KLineBar> bars = FixedBars(40);
    CTechAnalysisMIKE obj;
    ASSERT_EQ(obj.m_Params[0], 25);
    obj.SetLength(40);
    obj.Calculate(bars.data(), 0, 40);
    for (int i = 0; i < 25; ++i)
        for (int l = 0; l < 7; ++l) EXPECT_EQ(obj.m_Lines[l][i], 0) << i;
    // Bar 25 is the first with a full window, bars 0 to 24, and bar 39 is the last bar, with
    // window 14 to 38.
    for (int i : { 25, 39 }) {
        float hh = -FLT_MAX, ll = FLT_MAX, s = 0;
        for (int k = i - 25; k < i; ++k) {
            hh = std::max(hh, (float)bars[k].high);
            ll = std::min(ll, (float)bars[k].low);
            // The sum is kept in float and multiplied by the rounded third instead of divided by
            // 3, so that the reference stays within the few rounding steps EXPECT_FLOAT_EQ allows.
            s += (float)(bars[k].high + bars[k].low + bars[k].close) * 0.33333334f;
        }
        EXPECT_FLOAT_EQ(obj.m_Lines[0][i], (2 * s - 25 * ll) / 25);
        EXPECT_FLOAT_EQ(obj.m_Lines[1][i], (s + (hh - ll) * 25) / 25);
        EXPECT_FLOAT_EQ(obj.m_Lines[2][i], 2 * hh - ll);
        EXPECT_FLOAT_EQ(obj.m_Lines[3][i], (s - (25 * hh - s)) / 25);
        EXPECT_FLOAT_EQ(obj.m_Lines[4][i], (s - (hh - ll) * 25) / 25);
        EXPECT_FLOAT_EQ(obj.m_Lines[5][i], 2 * ll - hh);
        EXPECT_FLOAT_EQ(obj.m_Lines[6][i], (float)bars[i].close);
    }
    // The bar itself is outside its window.
    std::vector<KLineBar> spiked = bars;
    spiked[30].high += 100000;
    CTechAnalysisMIKE other;
    other.SetLength(40);
    other.Calculate(spiked.data(), 0, 40);
    EXPECT_EQ(other.m_Lines[2][30], obj.m_Lines[2][30]);
    EXPECT_NE(other.m_Lines[2][31], obj.m_Lines[2][31]);
}

// ---- tower ----

struct TowerStep {
    int close;
    int top, bottom, reference;
    BYTE flags;
};

TEST(IndicatorFamilyTest, TowerBricksFollowTheCloses) {
    // Bar 0 opens at 100.
    const TowerStep steps[] = {
        { 110, 110, 100, 0, 0x03 },    // rising first brick
        { 120, 120, 110, 1, 0x03 },    // a new high above brick 0: extends upwards
        { 130, 130, 120, 2, 0x03 },
        { 125, 130, 125, 2, 0x01 },    // inside brick 2's range: cut back from below
        { 105, 130, 105, 120, 0x80 },  // below brick 2's low (120): falling reversal at that low
        { 100, 105, 100, 5, 0x00 },    // a new low below the reversal brick's part: falling on
        { 140, 140, 100, 105, 0x83 },  // above the falling brick's top (105): rising reversal
    };
    const int n = (int)std::size(steps);
    std::vector<KLineBar> bars;
    // Each bar opens at the close before it, and high and low are left at 0. The bricks must
    // therefore come from opens and closes alone, as any use of a low would pull a bottom down to
    // 0.
    for (int i = 0; i < n; ++i) bars.push_back(Bar(i == 0 ? 100 : steps[i - 1].close, 0, 0, steps[i].close));
    CTechAnalysisTow obj;
    obj.SetLength(n);
    obj.Calculate(bars.data(), 0, n);
    for (int i = 0; i < n; ++i) {
        const TowerRecord r = obj.m_Records[i];
        EXPECT_EQ((int)r.top, steps[i].top) << i;
        EXPECT_EQ((int)r.bottom, steps[i].bottom) << i;
        EXPECT_EQ((int)r.reference, steps[i].reference) << i;
        EXPECT_EQ((int)r.flags, (int)steps[i].flags) << i;
    }
    // The range spans the bricks, from the lowest bottom 100 to the highest top 140, and not the
    // bars, whose lows are 0.
    obj.CalcRange(nullptr, 0, n, TRUE);
    EXPECT_EQ(obj.m_fMax, 140);
    EXPECT_EQ(obj.m_fMin, 100);
    EXPECT_EQ(obj.GetBarsNeeded(), 20);
}

// ---- the pane's built-in objects ----

TEST(IndicatorFamilyTest, ThePaneCreatesTheBuiltInObjects) {
    // The pane gets no frame, no indicator and no bars; creating objects needs just the chart
    // behind it.
    CDrawKLineChart chart(CRect(0, 0, 400, 300));
    std::unique_ptr<CChartPane> pane(
        new CChartPane(nullptr, &chart, 1, CRect(0, 0, 400, 200), CRect(60, 14, 0, 0), nullptr, 0, nullptr));
    const struct {
        const char* name;
        int id;
        const CRuntimeClass* cls;
    } byName[] = { { "VOLTICK", INDICATOR_VOLTICK, RUNTIME_CLASS(CTechAnalysisVolume) },
                   { "MIKE2", INDICATOR_MIKE, RUNTIME_CLASS(CTechAnalysisMIKE) } };
    for (const auto& c : byName) {
        // A created object is not added to the pane. It belongs to the caller, here the
        // unique_ptr.
        std::unique_ptr<CTechAnalysisObj> obj(pane->CreateIndicatorByName(c.name, 2, nullptr, nullptr));
        ASSERT_NE(obj, nullptr) << c.name;
        EXPECT_TRUE(obj->IsKindOf(c.cls)) << c.name;
        EXPECT_EQ(obj->m_nId, c.id);
    }
    EXPECT_TRUE(pane->m_bFixedScale);
    // Creation by id covers fewer objects than creation by name. Tick volume can be made by its
    // name but gives null here, as do ids that stand for nothing, so callers have to check for
    // null.
    const struct {
        int id;
        const CRuntimeClass* cls;
    } byId[] = { { INDICATOR_TOWER, RUNTIME_CLASS(CTechAnalysisTow) }, { INDICATOR_MIKE, RUNTIME_CLASS(CTechAnalysisMIKE) },
                 { INDICATOR_VOLTICK, nullptr }, { -1, nullptr }, { 4999, nullptr } };
    for (const auto& c : byId) {
        std::unique_ptr<CTechAnalysisObj> obj(pane->CreateIndicatorById(c.id, 2));
        if (!c.cls) {
            EXPECT_EQ(obj, nullptr) << c.id;
            continue;
        }
        ASSERT_NE(obj, nullptr) << c.id;
        EXPECT_TRUE(obj->IsKindOf(c.cls)) << c.id;
        EXPECT_EQ(obj->m_nId, c.id);
        EXPECT_EQ(obj->m_nChartFlags, 2);
    }
}

}  // namespace

// ---- objects drawn in a pane ----

class IndicatorPaintTest : public ::testing::Test {
protected:
    // The formula store is global and loaded once for the whole suite. A test that alters a record
    // has to put it back, or the tests after it would see the change.
    static void SetUpTestSuite() { LoadShippedFormulaStore(); }
    static void TearDownTestSuite() { FreeFormulaStore(); }
    // Colour ids 2 to 100 get the id as their red value, so a pixel read back from the canvas
    // tells exactly which palette entry drew it, and none of them equals the black background.
    void SetUp() override {
        platform::EnsureApplication();
        g_SysControl.AddColor(1, kBack);
        for (int id = 2; id <= 100; ++id) g_SysControl.AddColor(id, RGB(id, 0, 0));
        for (int id : { 18, 20, 21, 22 }) g_SysControl.SetFont(id, CSysControl::CreateFont("宋体", 12, 0, 0));
        m_chart.m_nPriceDivisor = 100;
        m_chart.m_nPriceDecimals = 2;
    }
    void TearDown() override { g_SysControl.Clear(); }

    // A pane of 8-pixel bars: plot x 61..461, y 14..214.
    std::unique_ptr<CChartPane> Pane(const char* indicator, std::vector<KLineBar>& bars, int16_t index = 1) {
        m_chart.m_pBars = bars.data();
        m_chart.m_nBarCount = (int)bars.size();
        std::unique_ptr<CChartPane> pane(
            new CChartPane(nullptr, &m_chart, index, CRect(0, 0, 462, 214), CRect(60, 14, 0, 0), indicator, 0, nullptr));
        pane->SetBarSpacing(8, nullptr);
        ChartBarSet set { (int)bars.size(), 0, bars.data() };
        pane->SetData(&set, nullptr, 0);
        return pane;
    }
    // Where the pane's line primitive puts a value.
    static int LineY(const CChartPane& pane, float v) {
        const double d = pane.m_rcInner.Height() * ((double)v - pane.m_fRangeMin) / ((double)pane.m_fRangeMax - pane.m_fRangeMin);
        const int y = pane.m_rcInner.bottom - (int)std::lround(d);
        return std::clamp(y, (int)pane.m_rcInner.top + 1, (int)pane.m_rcInner.bottom - 1);
    }

    CDrawKLineChart m_chart { CRect(0, 0, 462, 400) };
};

// Reads single pixels back from the drawing and compares them with the colour that the line's
// value calls for.
TEST_F(IndicatorPaintTest, MacdLinesAndColourSticksAtTheirPixels) {
    std::vector<KLineBar> bars = FixedBars(60);
    auto pane = Pane("MACD", bars);
    auto* f = dynamic_cast<CTechObjFormer*>(pane->m_Indicators.front().get());
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->m_nLineCount, 3);
    EXPECT_EQ(f->m_nSpecialMode, FORMER_MODE_ZERO_CENTRED);
    // The palette in turn: DIFF, DEA, MACD.
    EXPECT_EQ(f->GetLineColour(0), GetColor(49));
    EXPECT_EQ(f->GetLineColour(1), GetColor(50));
    ASSERT_TRUE(pane->m_fRangeMax > pane->m_fRangeMin);
    // The sticks start at zero, so zero has to lie inside the range, or one end of them could not
    // be placed.
    EXPECT_LT(pane->m_fRangeMin, 0);
    EXPECT_GT(pane->m_fRangeMax, 0);
    MemoryCanvas canvas(462, 214, kBack);
    pane->Draw(&canvas.dc, nullptr);

    const int y0 = LineY(*pane, 0);
    int sticks = 0, deaChecked = 0;
    for (int i = pane->m_nFirstBar; i < 60; ++i) {
        const int x = pane->GetBarX(i);
        ASSERT_GE(x, 0);
        const float macd = f->m_Lines[2][i], dea = f->m_Lines[1][i];
        if (macd == FLT_MAX || dea == FLT_MAX) continue;
        const int ym = LineY(*pane, macd);
        // A stick of two pixels or less has no clear middle to sample. Longer ones are read
        // halfway between zero and the value, with colour 57 above zero and 64 below.
        if (std::abs(ym - y0) > 2) {
            EXPECT_EQ(canvas.At(x, (ym + y0) / 2), GetColor(macd > 0 ? 57 : 64)) << i;
            ++sticks;
        }
        // DEA where no stick covers it.
        const int yd = LineY(*pane, dea);
        // The stick shares the column with the line and may cover it, so DEA is read just where it
        // lies more than one pixel outside the stick's span.
        if (yd < std::min(ym, y0) - 1 || yd > std::max(ym, y0) + 1) {
            EXPECT_EQ(canvas.At(x, yd), GetColor(50)) << i;
            ++deaChecked;
        }
    }
    // The loop skips many bars, so without these two counts the test could pass without having
    // compared a single pixel.
    EXPECT_GT(sticks, 10);
    EXPECT_GT(deaChecked, 5);
}

TEST_F(IndicatorPaintTest, KdjLinesAtTheirPixels) {
    std::vector<KLineBar> bars = FixedBars(60);
    auto pane = Pane("KDJ", bars);
    auto* f = dynamic_cast<CTechObjFormer*>(pane->m_Indicators.front().get());
    ASSERT_NE(f, nullptr);
    // RSV is hidden but keeps a line for the statements after it.
    ASSERT_EQ(f->m_nLineCount, 4);
    EXPECT_EQ(f->m_LineInfo[0].type, LINE_HIDDEN);
    EXPECT_EQ(f->GetLineColour(3), GetColor(51));
    MemoryCanvas canvas(462, 214, kBack);
    pane->Draw(&canvas.dc, nullptr);
    int checked = 0;
    for (int i = pane->m_nFirstBar; i < 60; ++i) {
        const float j = f->m_Lines[3][i];
        if (j == FLT_MAX) continue;
        EXPECT_EQ(canvas.At(pane->GetBarX(i), LineY(*pane, j)), GetColor(51)) << i;
        ++checked;
    }
    EXPECT_GT(checked, 30);
    // The hidden line is never drawn.
    int rsvColour = 0;
    // Looks through the whole plot for colour 52, the entry after J's, which would turn up if a
    // fourth line were drawn.
    for (int y = 14; y < 214; ++y)
        for (int x = 61; x < 461; ++x) rsvColour += canvas.At(x, y) == GetColor(52);
    EXPECT_EQ(rsvColour, 0);
}

// For these objects the test asks for some ink and a usable range rather than exact pixels, since
// their values are checked on their own above.
TEST_F(IndicatorPaintTest, VolumeMikeAndTowerPanesDrawWithoutFaults) {
    std::vector<KLineBar> bars = FixedBars(60);
    for (const char* name : { "VOLTICK", "MIKE2" }) {
        auto pane = Pane(name, bars);
        ASSERT_EQ(pane->m_Indicators.size(), 1u) << name;
        MemoryCanvas canvas(462, 214, kBack);
        pane->Draw(&canvas.dc, nullptr);
        EXPECT_FALSE(canvas.Ink(kBack).IsRectEmpty()) << name;
    }
    // MIKE added to a pane gets its level table in the plot and the pane its own divisor.
    auto pane = Pane("MACD", bars);
    auto* mike = new CTechAnalysisMIKE;
    // The pane owns the object once it is added, which is why the test does not delete it. Adding
    // it also creates the level table and ends the pane's binding to a formula.
    ASSERT_EQ(pane->AddIndicator(mike, nullptr, 100, 2, 0), 1);
    ASSERT_NE(mike->m_pTable, nullptr);
    EXPECT_FALSE(pane->m_bFormulaBound);
    EXPECT_EQ(mike->m_pTable->m_rcPosition.left, pane->m_rcInner.left + 10);
    MemoryCanvas canvas(462, 214, kBack);
    pane->Draw(&canvas.dc, nullptr);
    // Narrowing the pane must take the table along: its right edge ends up ten pixels inside the
    // new plot instead of staying where the wider one had it.
    CRect moved(0, 0, 300, 214);
    pane->MoveTo(&moved, nullptr);
    EXPECT_EQ(mike->m_pTable->m_rcPosition.right, pane->m_rcInner.right - 10);

    // Starts from a pane without an indicator, so its range can come from the tower alone.
    auto tower = Pane(nullptr, bars);
    auto* tow = new CTechAnalysisTow;
    ASSERT_EQ(tower->AddIndicator(tow, nullptr, 100, 2, 0), 1);
    EXPECT_GT(tower->m_fRangeMax, tower->m_fRangeMin);
    MemoryCanvas towerCanvas(462, 214, kBack);
    tower->Draw(&towerCanvas.dc, nullptr);
    EXPECT_FALSE(towerCanvas.Ink(kBack).IsRectEmpty());
}

// Uses the formula objects directly, without adding them to the pane, so that each one's range and
// drawing can be looked at separately.
TEST_F(IndicatorPaintTest, DrawingFunctionsMarkTheirBars) {
    std::vector<KLineBar> bars = FixedBars(30);
    auto pane = Pane("MA", bars);
    FormulaRun sticks, others;
    ASSERT_TRUE(sticks.Compile("S:STICKLINE(C<O,O,C,4,0);"));
    ASSERT_TRUE(others.Compile("P:PARTLINE(C,C>O,RGB(0,0,250),C<=O,RGB(0,250,0));T:DRAWTEXT(C>O,H,'up');"));
    sticks.Run(bars);
    others.Run(bars);
    // The range covers both ends of every stick and every text's value.
    others.m_Obj.CalcRange(pane.get(), pane->m_nFirstBar, 30, TRUE);
    sticks.m_Obj.CalcRange(pane.get(), pane->m_nFirstBar, 30, TRUE);
    // Falling bars carry a stick from open to close and rising bars a text at the high, so each
    // kind of bar is checked against the object that marks it. The close of every bar also bounds
    // the part line. The small margin allows for float rounding.
    for (int i = pane->m_nFirstBar; i < 30; ++i) {
        EXPECT_LE(others.m_Obj.m_fMin, bars[i].close / 100.0f + 1e-3f);
        if (bars[i].close < bars[i].open) {
            EXPECT_GE(sticks.m_Obj.m_fMax, bars[i].open / 100.0f - 1e-3f);
            EXPECT_LE(sticks.m_Obj.m_fMin, bars[i].close / 100.0f + 1e-3f);
        } else {
            EXPECT_GE(others.m_Obj.m_fMax, bars[i].high / 100.0f - 1e-3f);
        }
    }
    // The pane does not know these two objects and would not scale to them. It is given their
    // common range by hand, so that Draw and ValueToY below place values alike.
    pane->m_fRangeMax = std::max(sticks.m_Obj.m_fMax, others.m_Obj.m_fMax);
    pane->m_fRangeMin = std::min(sticks.m_Obj.m_fMin, others.m_Obj.m_fMin);
    MemoryCanvas canvas(462, 214, kBack);
    sticks.m_Obj.Draw(&canvas.dc, pane.get(), nullptr, pane->m_nFirstBar, 30 - pane->m_nFirstBar);
    int filled = 0;
    for (int i = pane->m_nFirstBar; i < 30; ++i) {
        const int x = pane->GetBarX(i);
        const int yo = pane->ValueToY(bars[i].open / 100.0f, 0, 0), yc = pane->ValueToY(bars[i].close / 100.0f, 0, 0);
        // A bar that does not fall has no stick, so its middle must still show the background.
        // This catches a condition applied to the wrong bars.
        if (bars[i].close >= bars[i].open) {
            EXPECT_EQ(canvas.At(x, (yo + yc) / 2), kBack) << i;
            continue;
        }
        // With fewer than three pixels between open and close the middle cannot be told from the
        // edges, so the bar is skipped.
        if (yc - yo < 3) continue;
        // A filled stick in the line's colour, two pixels either side of the centre.
        EXPECT_EQ(canvas.At(x + 1, (yo + yc) / 2), sticks.m_Obj.GetLineColour(0)) << i;
        ++filled;
    }
    EXPECT_GT(filled, 2);
    // Texts and part lines draw inside the plot.
    MemoryCanvas more(462, 214, kBack);
    others.m_Obj.Draw(&more.dc, pane.get(), nullptr, pane->m_nFirstBar, 30 - pane->m_nFirstBar);
    const CRect ink = more.Ink(kBack);
    EXPECT_FALSE(ink.IsRectEmpty());
    // A text is placed by its value and may rise a little above the plot, hence the allowance of 8
    // pixels.
    EXPECT_GE(ink.top, pane->m_rcInner.top - 8);
}

// The drawing functions with an argument that has no value on some bars (DRAWNULL, a SLOPE
// whose window never fits) or none an int holds: nothing is marked or drawn at those bars, the
// scale keeps to the bars' prices, and no such value is read as a number on the way.
struct ValueLessDrawingCase {
    const char* name;
    const char* source;
    BYTE markRising, markFalling;  // at the bars that close above their open, and the others
};
class ValueLessDrawingTest : public IndicatorPaintTest, public ::testing::WithParamInterface<ValueLessDrawingCase> {};

// Checks three stages in turn: the marks left by the calculation, the range, and the drawing. A
// no-value argument that slipped through as a number would stretch the range far beyond the bars'
// highs and lows.
TEST_P(ValueLessDrawingTest, DrawsNothingWhereAnArgumentHasNoValue) {
    const ValueLessDrawingCase& c = GetParam();
    std::vector<KLineBar> bars = FixedBars(30);
    auto pane = Pane("MA", bars);
    FormulaRun run;
    ASSERT_TRUE(run.Compile(c.source));
    run.Run(bars);
    float low = FLT_MAX, high = -FLT_MAX;
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(run.m_Obj.GetDrawRecords(0)[i].mark, bars[i].close > bars[i].open ? c.markRising : c.markFalling) << "bar " << i;
        low = std::min(low, bars[i].low / 100.0f);
        high = std::max(high, bars[i].high / 100.0f);
    }
    run.m_Obj.CalcRange(pane.get(), pane->m_nFirstBar, 30, TRUE);
    EXPECT_LE(run.m_Obj.m_fMax, high + 1e-3f);
    EXPECT_GE(run.m_Obj.m_fMin, low - 1e-3f);
    // The scale is set from the bars themselves, so the drawing has a sound range even where the
    // object marks no bar and has none to offer.
    pane->m_fRangeMax = high;
    pane->m_fRangeMin = low;
    MemoryCanvas canvas(462, 214, kBack);
    run.m_Obj.Draw(&canvas.dc, pane.get(), nullptr, pane->m_nFirstBar, 30 - pane->m_nFirstBar);
    // Where neither kind of bar is marked the canvas has to stay blank. In the other cases some
    // marks are legitimate, and the drawing merely has to get through.
    if (!c.markRising && !c.markFalling) {
        EXPECT_TRUE(canvas.Ink(kBack).IsRectEmpty());
    }
}

// In the first case falling bars stay unmarked too, although the second pair would hold for them:
// a condition without a value ends the search through the pairs. In the two colour cases just the
// rising bars pick the unusable colour, and falling ones still get mark 2. In the last two cases
// the number beyond an int is a width or an icon, and the bars that meet the condition keep their
// mark.
INSTANTIATE_TEST_SUITE_P(Arguments, ValueLessDrawingTest, ::testing::Values(
    ValueLessDrawingCase { "PartLineCondition", "P:PARTLINE(C,C>SLOPE(0,0,250),C<=O,RGB(0,250,0));", 0, 0 },
    ValueLessDrawingCase { "PartLineColour", "P:PARTLINE(C,C>O,DRAWNULL,C<=O,RGB(0,250,0));", 0, 2 },
    ValueLessDrawingCase { "PartLineColourBeyondAnInt", "P:PARTLINE(C,C>O,1E30,C<=O,255);", 0, 2 },
    ValueLessDrawingCase { "PartLinePlace", "P:PARTLINE(IF(C>O,DRAWNULL,C),1,255);", 0, 1 },
    ValueLessDrawingCase { "TextCondition", "T:DRAWTEXT(C>SLOPE(0,0,250),H,'up');", 0, 0 },
    ValueLessDrawingCase { "TextPlace", "T:DRAWTEXT(1,IF(C>O,DRAWNULL,H),'up');", 0, 1 },
    ValueLessDrawingCase { "StickEnd", "S:STICKLINE(1,O,IF(C>O,DRAWNULL,C),2,0);", 0, 0x11 },
    ValueLessDrawingCase { "StickWidthBeyondAnInt", "S:STICKLINE(C<=O,O,C,1E30,1E30);", 0, 0x11 },
    ValueLessDrawingCase { "IconBeyondAnInt", "I:DRAWICON(C<=O,L,1E30);", 0, 1 }),
    [](const ::testing::TestParamInfo<ValueLessDrawingCase>& i) { return std::string(i.param.name); });

TEST_F(IndicatorPaintTest, TitlesNameTheParametersAndLeaveOutWhatIsNotShown) {
    FormulaRun run;
    run.Param("N", 10);
    // The ending _1 in a line's name stands for the first parameter, so with N = 10 the title
    // reads MA10. X is assigned with := and gives no line, which leaves three.
    ASSERT_TRUE(run.Compile("MA_1:MA(C,N);LONGER_THAN_TWENTY_ONE:C;S:C>O,COLORSTICK;X:=C;"));
    std::vector<KLineBar> bars = FixedBars(20);
    run.Run(bars);
    char text[96];
    ASSERT_TRUE(run.m_Obj.GetTitleText(0, 19, 0, 2, text, sizeof text));
    char expected[64];
    std::snprintf(expected, sizeof expected, "MA10:%.2f", run.m_Obj.m_Lines[0][19]);
    EXPECT_STREQ(text, expected);
    // An average over 10 bars has its first value at bar 9, so bar 5 has nothing to show. The
    // caller must look at the result before using the text.
    EXPECT_FALSE(run.m_Obj.GetTitleText(0, 5, 0, 2, text, sizeof text));   // no value yet
    EXPECT_FALSE(run.m_Obj.GetTitleText(0, 20, 0, 2, text, sizeof text));  // past the lines
    EXPECT_FALSE(run.m_Obj.GetTitleText(1, 19, 0, 2, text, sizeof text));  // name too long
    // The third argument divides the value, and 0 leaves it as it is. S is 1 or 0, so the title
    // shows 0.1 or 0.0.
    ASSERT_TRUE(run.m_Obj.GetTitleText(2, 19, 10, 1, text, sizeof text));  // divided by 10
    std::snprintf(expected, sizeof expected, "S:%.1f", run.m_Obj.m_Lines[2][19] / 10.0);
    EXPECT_STREQ(text, expected);
    // A value that rounds to nothing shows no minus.
    run.m_Obj.m_Lines[0][19] = -0.001f;
    ASSERT_TRUE(run.m_Obj.GetTitleText(0, 19, 0, 2, text, sizeof text));
    EXPECT_STREQ(text, "MA10:0.00");
    // A visible-lines setting of '1' shows only the first line.
    EXPECT_EQ(run.m_Obj.VisibleLineCount(), 3);
    // The setting is a character, not a number: '1' limits the titles to the first line and a
    // blank lifts the limit.
    run.m_pFormula->m_nVisibleLines = '1';
    EXPECT_EQ(run.m_Obj.VisibleLineCount(), 1);
    run.m_pFormula->m_nVisibleLines = ' ';
    EXPECT_EQ(run.m_Obj.VisibleLineCount(), 3);
}

// Checks the special mode in which the price line is bent to touch the day's high and low, so that
// a line of single points still shows the extremes.
TEST_F(IndicatorPaintTest, IntradayLinePassesThroughEachDaysExtremes) {
    // Two days of four bars each; the second day stops at the last bar of the range.
    std::vector<KLineBar> bars = {
        Bar(1000, 1010, 990, 1005, 10), Bar(1005, 1030, 1000, 1020, 20), Bar(1020, 1025, 970, 980, 10),
        Bar(980, 1000, 975, 990, 20),   Bar(990, 995, 985, 992, 10),    Bar(992, 1050, 960, 1000, 10),
        Bar(1000, 1004, 999, 1001, 10), Bar(1001, 1100, 900, 1002, 10),
    };
    m_chart.m_nDayCount = 2;
    m_chart.m_nDaysLoaded = 2;
    m_chart.m_nFixedFirstBar = 0;
    m_chart.m_pSession = std::make_unique<TradingSessionRecord>();
    // The bars carry no times, so the days can be told apart just by their count: with four
    // minutes a day, bar 4 starts the second one.
    m_chart.m_pSession->tradingMinutes = 4;  // four bars a day
    auto pane = Pane(nullptr, bars, 0);
    FormulaRun run;
    // Pane and name have to be set before Compile, because binding picks the intraday mode from
    // the name and marks the pane.
    run.m_Obj.m_pPane = pane.get();
    std::snprintf(run.m_Obj.m_szName, sizeof run.m_Obj.m_szName, "FenShiTu");
    ASSERT_TRUE(run.Compile("P:C;A:C;"));
    ASSERT_EQ(run.m_Obj.m_nSpecialMode, FORMER_MODE_INTRADAY);
    EXPECT_TRUE(pane->m_bIntradayPrice);
    run.Run(bars);
    // Day 1: opens at 10.00, high 10.30 at bar 1, low 9.70 at bar 2. Day 2: opens at 9.90, high
    // 10.50 and low 9.60 at bar 5; bar 7 is the last of the range and not compared.
    const float price[] = { 10.00f, 10.30f, 9.70f, 9.90f, 9.90f, 9.60f, 10.01f, 10.02f };
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(run.m_Obj.m_Lines[0][i], price[i]) << i;
    // The average restarts each day, weighted by volume.
    EXPECT_FLOAT_EQ(run.m_Obj.m_Lines[1][0], 10.00f);
    // The average is built on the adjusted prices, not the closes: (10.0 * 10 + 10.3 * 20) / 30 =
    // 10.2. Bar 4 equals its own price again because a new day has begun.
    EXPECT_NEAR(run.m_Obj.m_Lines[1][1], (10.0 * 10 + 10.3 * 20) / 30, 1e-5);
    EXPECT_FLOAT_EQ(run.m_Obj.m_Lines[1][4], 9.90f);
    double values[2];
    // The array needs room for both lines, price first. Bar 8 lies past the eight bars and is
    // refused.
    ASSERT_TRUE(run.m_Obj.GetReadoutValues(values, 1));
    EXPECT_FLOAT_EQ((float)values[0], 10.30f);
    EXPECT_FALSE(run.m_Obj.GetReadoutValues(values, 8));
    // The pane was lent to an object it does not hold, so the pointer is taken back before the
    // object is torn down.
    run.m_Obj.m_pPane = nullptr;
}

TEST_F(IndicatorPaintTest, LayoutEntriesKeepChangedParametersAndColours) {
    const int index = FindFormulaByName("MACD");
    ASSERT_GE(index, 0);
    CTechObjFormer obj;
    ASSERT_TRUE(obj.Bind(nullptr, index, nullptr, nullptr));
    BYTE entry[FORMER_LAYOUT_SIZE];
    // Filling the entry with 0xEE first makes sure that the zeros found below were written by the
    // save and were not there by chance.
    std::memset(entry, 0xEE, sizeof entry);
    obj.SaveLayoutEntry(entry);
    EXPECT_EQ(entry[FORMER_LAYOUT_PARAMS], 0);   // nothing changed
    EXPECT_EQ(entry[FORMER_LAYOUT_COLOURS], 0);
    EXPECT_EQ(entry[FORMER_LAYOUT_SIZE - 1], 0);

    obj.m_fCurParams[0] = 6;
    obj.m_LineInfo[1].colour = RGB(1, 2, 3);
    // One changed value is enough to store the full set, so the counts are 3 and 3 and not 1 and
    // 1.
    obj.SaveLayoutEntry(entry);
    EXPECT_EQ(entry[FORMER_LAYOUT_PARAMS], 3);
    EXPECT_EQ(entry[FORMER_LAYOUT_COLOURS], 3);  // DIFF, DEA and MACD have no colour of their own

    CTechObjFormer other;
    ASSERT_TRUE(other.Bind(nullptr, index, nullptr, entry));
    EXPECT_EQ(other.m_fCurParams[0], 6);
    EXPECT_EQ(other.GetLineColour(1), RGB(1, 2, 3));
    EXPECT_EQ(other.m_LineInfo[0].colour, (COLORREF)-1);

    // A saved count other than the formula's is ignored.
    CTechObjFormer third;
    ASSERT_TRUE(third.Bind(nullptr, index, nullptr, nullptr));
    // The saved parameters count as usable if their number matches the formula's three. With 2 the
    // whole set is left out rather than applied in part, and with 3 the same bytes take effect.
    entry[FORMER_LAYOUT_PARAMS] = 2;
    third.ApplyLayoutEntry(entry);
    EXPECT_NE(third.m_fCurParams[0], 6);
    entry[FORMER_LAYOUT_PARAMS] = 3;
    third.ApplyLayoutEntry(entry);
    EXPECT_EQ(third.m_fCurParams[0], 6);
}

TEST_F(IndicatorPaintTest, AFormulaGoneFromTheStoreIsNeitherComputedNorDrawn) {
    std::vector<KLineBar> bars = FixedBars(60);
    // The pointer leads into the loaded index itself, so writing through it changes what every
    // later lookup finds. A copy is kept to undo that.
    FormulaIndexRecord* record = nullptr;
    ASSERT_GE(FindFormulaByName("MACD", &record), 0);
    const FormulaIndexRecord saved = *record;
    // Two ways for a lookup to fail: the name is still there but has no code, or the name can no
    // longer be found.
    const struct {
        const char* how;
        void (*gone)(FormulaIndexRecord*);
    } cases[] = { { "no code", [](FormulaIndexRecord* r) { r->flags |= FORMULA_NO_CODE; } },
                  { "renamed", [](FormulaIndexRecord* r) { std::memcpy(r->name, "ZZZZZZZZ", 8); } } };
    for (const auto& c : cases) {
        auto pane = Pane("MACD", bars);
        auto* f = dynamic_cast<CTechObjFormer*>(pane->m_Indicators.front().get());
        ASSERT_NE(f, nullptr);
        c.gone(record);
        // Another formula was saved: every other formula indicator looks its formula up again.
        pane->OnFormulaChanged("KDJ", nullptr);
        // The indicator stays in the pane but lets go of its formula and its lines, so the steps
        // that follow have nothing stale to work on.
        EXPECT_EQ(f->m_pFormula, nullptr) << c.how;
        EXPECT_EQ(f->m_nLineCount, 0) << c.how;
        ChartBarSet set { 60, 0, bars.data() };
        // Runs the calculation, the scaling and the drawing once with the formula gone. Each of
        // them has to cope with an indicator that has no lines.
        pane->SetData(&set, nullptr, 0);
        pane->RecalcRange(TRUE, nullptr, -1);
        MemoryCanvas canvas(462, 214, kBack);
        pane->Draw(&canvas.dc, nullptr);
        *record = saved;
        // Back in the store, a change brings it back with its lines.
        pane->OnFormulaChanged("KDJ", nullptr);
        // The link is renewed by name at each change, so the same object recovers with its three
        // lines, and the record is whole again for the next case.
        EXPECT_NE(f->m_pFormula, nullptr) << c.how;
        EXPECT_EQ(f->m_nLineCount, 3) << c.how;
    }
}

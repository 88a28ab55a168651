// The plain loops the formula bench sets the interpreter against compute the shipped indicators'
// lines to the bit, over the range and bar by bar: the bench compares like with like.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "bench/BenchBars.h"
#include "bench/PlainIndicators.h"
#include "tests/analysis/FormulaRun.h"

namespace {

// Each case runs one shipped formula through the interpreter and the same indicator through a
// hand-written loop, both fed one generated series, and then compares the resulting float lines
// bar by bar. The formula store is loaded once before the suite's cases and freed after them.
// Hidden interpreter lines are passed over, so the plain lines are matched by their place among
// the shown ones.
constexpr int kPlainBars = 3000;

// `lines` is the number of shown lines. It bounds the index into `plain.lines` during the
// comparison and is checked again at the end, so a formula that shows too few lines fails as well.
struct PlainCase {
    const char* name;
    void (PlainIndicators::*compute)();
    int lines;
};

class PlainIndicatorTest : public ::testing::TestWithParam<std::tuple<PlainCase, bool>> {
protected:
    static void SetUpTestSuite() { LoadShippedFormulaStore(); }
    static void TearDownTestSuite() { FreeFormulaStore(); }
};

TEST_P(PlainIndicatorTest, LinesEqualTheInterpretersToTheBit) {
    const auto& [c, barByBar] = GetParam();
    const std::vector<KLineBar> bars = RandomWalkBars(kPlainBars, 777, 1700000000, 60, false);
    FormulaIndexRecord* record = nullptr;
    ASSERT_GE(FindFormulaByName(c.name, &record), 0);
    CTechObjFormer obj;
    obj.m_Chart.nPriceDivisor = 100;
    ASSERT_TRUE(obj.BindFormula(GetFormulaCode(record), record->type));
    obj.SetLength(kPlainBars);
    // The threshold is raised to the largest int, far above 3000 bars, for the bar by bar half of
    // the cases.
    if (barByBar) obj.m_nSeriesThreshold = 0x7FFFFFFF;
    obj.Calculate(bars.data(), 0, kPlainBars);
    PlainIndicators plain(bars);
    (plain.*c.compute)();
    int shown = 0;
    for (int l = 0; l < obj.m_nLineCount; ++l) {
        if (obj.m_LineInfo[l].type == LINE_HIDDEN) continue;
        ASSERT_LT(shown, c.lines);
        const float* line = obj.m_Lines[l].get();
        const std::vector<float>& expected = plain.lines[shown];
        for (int h = 0; h < kPlainBars; ++h) {
            // The bytes are compared, not the values: == would take 0.0 and -0.0 as equal and
            // would report a NaN as different from itself.
            if (std::memcmp(&line[h], &expected[(size_t)h], sizeof(float)) != 0) {
                ADD_FAILURE() << c.name << " line " << shown << " bar " << h << ": " << line[h] << ", plain " << expected[(size_t)h];
                // One differing bar is reported for a line. In a recursive average the bars after
                // it would mostly differ too.
                break;
            }
        }
        ++shown;
    }
    EXPECT_EQ(shown, c.lines);
    obj.Reset();
}

// Six indicators times two modes make twelve tests, with names such as MACDBarByBar and
// MACDOverTheRange.
INSTANTIATE_TEST_SUITE_P(Shipped, PlainIndicatorTest,
    ::testing::Combine(::testing::Values(PlainCase { "MA", &PlainIndicators::Ma, 4 },
                                         PlainCase { "EMA", &PlainIndicators::Ema, 3 },
                                         PlainCase { "MACD", &PlainIndicators::Macd, 3 },
                                         PlainCase { "KDJ", &PlainIndicators::Kdj, 3 },
                                         PlainCase { "RSI", &PlainIndicators::Rsi, 3 },
                                         PlainCase { "BOLL", &PlainIndicators::Boll, 3 }),
                       ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "BarByBar" : "OverTheRange");
    });

}  // namespace

// The indicators the program ships, from the store the build compiled, give the textbook values
// on a fixed series (with the language's seeds: averages seeded by the simple average of their
// first values, SMA by its first value). Lines hold 32-bit floats, and a statement read by a
// later one is read from its line: the reference rounds where the formula stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "market/AppPaths.h"
#include "tests/analysis/FormulaRun.h"

namespace {

using Series = std::vector<double>;
// Stored formulas are run over one series of 80 fixed bars, and their visible lines are compared
// with references worked out here in doubles from the same closes, highs and lows. The fixture
// binds and calculates a formula and copies its lines out; the helpers build the averages, with
// kNoValue before the first value. The last test has no reference and asks only that each stored
// formula binds, calculates and has a line. The length has to exceed the longest period used, 60,
// whose average begins at bar 59 and so leaves 21 values to compare.
constexpr int kBars = 80;

class ShippedIndicatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadShippedFormulaStore(); }
    static void TearDownTestSuite() { FreeFormulaStore(); }

    // Runs a shipped indicator with its stored parameters; its output lines.
    std::vector<Series> Run(const char* name) {
        FormulaIndexRecord* record = nullptr;
        EXPECT_GE(FindFormulaByName(name, &record), 0) << name;
        // An unknown name gives no lines, so the caller's ASSERT on the number of lines ends the
        // test before it indexes them.
        if (!record) return {};
        m_Obj = std::make_unique<CTechObjFormer>();
        m_Obj->m_Chart.nPriceDivisor = 100;
        EXPECT_TRUE(m_Obj->BindFormula(GetFormulaCode(record), record->type));
        m_Obj->SetLength(kBars);
        m_Obj->Calculate(m_Bars.data(), 0, kBars);
        std::vector<Series> lines;
        for (int l = 0; l < m_Obj->m_nLineCount; ++l) {
            // Hidden lines are left out, so lines[i] in the tests is the i-th line shown, not the
            // i-th statement of the formula.
            if (m_Obj->m_LineInfo[l].type == LINE_HIDDEN) continue;
            lines.emplace_back(m_Obj->m_Lines[l].get(), m_Obj->m_Lines[l].get() + kBars);
        }
        return lines;
    }

    // Must stay declared before the three series below, which are initialised from it in order of
    // declaration.
    std::vector<KLineBar> m_Bars = FixedBars(kBars);
    Series c = Closes(m_Bars), high = Highs(m_Bars), low = Lows(m_Bars);
    std::unique_ptr<CTechObjFormer> m_Obj;
};

Series Empty() { return Series(kBars, kNoValue); }

// Rounds to a 32-bit float and widens again, as a value does when it is stored in a line and read
// back.
double F(double v) { return (float)v; }

// The first value is at bar n - 1: with n = 5, bar 4 averages bars 0 to 4.
Series Ma(const Series& x, int n) {
    Series out = Empty();
    for (int h = n - 1; h < kBars; ++h) out[h] = std::accumulate(x.begin() + h - n + 1, x.begin() + h + 1, 0.0) / n;
    return out;
}

// Exponential average of x from bar `first` (its first value), seeded at first + n - 1 with the
// simple average of n values.
Series Ema(const Series& x, int n, int first = 0) {
    Series out = Empty();
    const int seed = first + n - 1;
    out[seed] = std::accumulate(x.begin() + first, x.begin() + seed + 1, 0.0) / n;
    // The weight of the new value is 2 / (n + 1). With n = 5, a previous 10 and a new 13 give 10 +
    // 3 * 2 / 6 = 11.
    for (int h = seed + 1; h < kBars; ++h) out[h] = out[h - 1] + (x[h] - out[h - 1]) * 2 / (n + 1);
    return out;
}

// SMA(x, n, 1) with its first value at bar `seed`.
Series Sma(const Series& x, int n, int seed) {
    Series out = Empty();
    out[seed] = x[seed];
    // The new value has weight 1 / n: with n = 3, a previous 30 and a new 60 give (60 + 2 * 30) /
    // 3 = 40.
    for (int h = seed + 1; h < kBars; ++h) out[h] = (x[h] + (n - 1) * out[h - 1]) / n;
    return out;
}

// Bars without a value are passed through untouched, so that they still compare equal to kNoValue
// afterwards.
Series Rounded(Series x) {
    for (double& v : x)
        if (v != kNoValue) v = F(v);
    return x;
}

}  // namespace

TEST_F(ShippedIndicatorTest, MA) {
    std::vector<Series> lines = Run("MA");
    ASSERT_EQ(lines.size(), 4u);
    const int periods[4] = { 5, 10, 20, 60 };
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(SameSeries(lines[i], Ma(c, periods[i]))) << periods[i];
}

TEST_F(ShippedIndicatorTest, EMA) {
    std::vector<Series> lines = Run("EMA");
    ASSERT_EQ(lines.size(), 3u);
    const int periods[3] = { 5, 10, 20 };
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameSeries(lines[i], Ema(c, periods[i]))) << periods[i];
}

TEST_F(ShippedIndicatorTest, MACD) {
    std::vector<Series> lines = Run("MACD");
    ASSERT_EQ(lines.size(), 3u);
    Series fast = Ema(c, 12), slow = Ema(c, 26), diff = Empty();
    // The slow average has its first value at bar 25, so the difference starts there.
    for (int h = 25; h < kBars; ++h) diff[h] = fast[h] - slow[h];
    // The signal line averages the stored difference, hence the rounding. Its nine values start at
    // bar 25, which puts the seed at 25 + 9 - 1 = 33, where the histogram starts too.
    Series dea = Ema(Rounded(diff), 9, 25), macd = Empty();
    for (int h = 33; h < kBars; ++h) macd[h] = (F(diff[h]) - F(dea[h])) * 2;
    EXPECT_TRUE(SameSeries(lines[0], diff));
    EXPECT_TRUE(SameSeries(lines[1], dea));
    EXPECT_TRUE(SameSeries(lines[2], macd));
}

TEST_F(ShippedIndicatorTest, KDJ) {
    std::vector<Series> lines = Run("KDJ");
    ASSERT_EQ(lines.size(), 3u);
    Series rsv = Empty();
    // The window is nine bars, h - 8 to h, so bar 8 is the first with a full one.
    for (int h = 8; h < kBars; ++h) {
        const double lo = *std::min_element(low.begin() + h - 8, low.begin() + h + 1);
        const double hi = *std::max_element(high.begin() + h - 8, high.begin() + h + 1);
        // A window whose high equals its low would divide by zero; the reference expects 0 there.
        rsv[h] = hi == lo ? 0 : (c[h] - lo) / (hi - lo) * 100;
    }
    // Each smoothing is seeded one bar after its input's first value: the raw value starts at bar
    // 8, K at 9 and D at 10. J needs both and starts with D.
    Series k = Sma(Rounded(rsv), 3, 9), d = Sma(Rounded(k), 3, 10), j = Empty();
    for (int h = 10; h < kBars; ++h) j[h] = 3 * F(k[h]) - 2 * F(d[h]);
    EXPECT_TRUE(SameSeries(lines[0], k));
    EXPECT_TRUE(SameSeries(lines[1], d));
    EXPECT_TRUE(SameSeries(lines[2], j));
}

TEST_F(ShippedIndicatorTest, RSI) {
    std::vector<Series> lines = Run("RSI");
    ASSERT_EQ(lines.size(), 3u);
    Series up = Empty(), move = Empty();
    for (int h = 1; h < kBars; ++h) {
        // Rounded twice: the previous close as it is stored, then the difference, which the gains
        // and the absolute moves both read.
        const double change = F(c[h] - F(c[h - 1]));  // LC and C-LC are lines
        up[h] = F(std::max(change, 0.0));
        move[h] = F(std::fabs(change));
    }
    const int periods[3] = { 6, 12, 24 };
    for (int i = 0; i < 3; ++i) {
        // Changes exist from bar 1, but the averages are seeded at bar 2. Gain and range share the
        // seed and the period, so their ratio stays between 0 and 1.
        Series gain = Sma(up, periods[i], 2), range = Sma(move, periods[i], 2), rsi = Empty();
        // No movement at all gives a zero range, for which 0 is expected instead of a division by
        // zero.
        for (int h = 2; h < kBars; ++h) rsi[h] = range[h] == 0 ? 0 : gain[h] / range[h] * 100;
        EXPECT_TRUE(SameSeries(lines[i], rsi)) << periods[i];
    }
}

TEST_F(ShippedIndicatorTest, BOLL) {
    std::vector<Series> lines = Run("BOLL");
    ASSERT_EQ(lines.size(), 3u);
    Series mid = Ma(c, 20), upper = Empty(), lower = Empty();
    for (int h = 19; h < kBars; ++h) {
        double dev = 0;
        for (int j = h - 19; j <= h; ++j) dev += (c[j] - mid[h]) * (c[j] - mid[h]);
        // Divided by 19, not 20: the sample deviation of the 20 closes.
        const double sd = std::sqrt(dev / 19);
        // The middle line is read back as a float, while the deviation stays a double until the
        // band itself is stored.
        upper[h] = F(mid[h]) + 2 * sd;
        lower[h] = F(mid[h]) - 2 * sd;
    }
    EXPECT_TRUE(SameSeries(lines[0], mid));
    EXPECT_TRUE(SameSeries(lines[1], upper));
    EXPECT_TRUE(SameSeries(lines[2], lower));
}

TEST_F(ShippedIndicatorTest, EveryShippedIndicatorRunsOnAnOrdinaryChart) {
    for (int i = 0; i < g_FormulaCount; ++i) {
        // A new object for each formula, so that no lines or bindings carry over from the one
        // before.
        CTechObjFormer obj;
        obj.m_Chart.nPriceDivisor = 100;
        ASSERT_TRUE(obj.BindFormula(GetFormulaCode(&g_FormulaIndex[i]), g_FormulaIndex[i].type)) << i;
        obj.SetLength(kBars);
        obj.Calculate(m_Bars.data(), 0, kBars);
        EXPECT_GT(obj.m_nLineCount, 0) << g_FormulaIndex[i].name;
    }
}

// The function library, family by family, against values computed here from the definitions
// on a fixed 60-bar series.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include "tests/analysis/FormulaRun.h"

namespace {

using Series = std::vector<double>;
using Reference = std::function<Series(const std::vector<KLineBar>&)>;

// The reference helpers size their series by this constant, so bars compared with them must have
// the same count.
constexpr int kBars = 60;

Series Empty() { return Series(kBars, kNoValue); }

// A window's values at h over n bars.
Series Window(const Series& x, int n, int h) { return Series(x.begin() + (h - n + 1), x.begin() + h + 1); }
// Needs a window that is not empty: the division by a size of 0 would give NaN.
double Mean(const Series& w) { return std::accumulate(w.begin(), w.end(), 0.0) / w.size(); }

// From bar `from` on, f(h); before it no value.
Series From(int from, const std::function<double(int)>& f) {
    Series out = Empty();
    for (int h = from; h < kBars; ++h) out[h] = f(h);
    return out;
}

// The reference for C>O as 1 or 0. A bar that closes at its open counts as not rising.
Series Rising(const std::vector<KLineBar>& b) {
    Series v;
    for (auto& x : b) v.push_back(x.close > x.open ? 1 : 0);
    return v;
}

struct FunctionCase {
    const char* name;
    const char* source;  // one output line
    Reference expected;
};
// Runs one formula per case and compares its whole output with a series computed independently
// from the same bars, including the bars where no value is expected.
class FunctionTest : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(FunctionTest, MatchesTheDefinition) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile(GetParam().source));
    std::vector<KLineBar> bars = FixedBars(kBars);
    run.Run(bars);
    // The output is the last line (compound arguments that need history come first).
    EXPECT_TRUE(SameSeries(run.Line(run.m_Obj.m_nLineCount - 1), GetParam().expected(bars)));
}

// Seeds with the simple mean of the n bars ending at seedAt, so seedAt must be at least n - 1. The
// difference is multiplied by 2 before dividing, which keeps the arithmetic in double; 2 / (n + 1)
// on its own would be an integer division giving 0 for n above 1.
Series Ema(const Series& x, int n, int seedAt) {
    Series out = Empty();
    out[seedAt] = Mean(Window(x, n, seedAt));
    for (int h = seedAt + 1; h < kBars; ++h) out[h] = out[h - 1] + (x[h] - out[h - 1]) * 2 / (n + 1);
    return out;
}

// The new value weighs m parts out of n and the previous result the other n - m. The seed is
// passed in because the averages using this recurrence differ in where and with what they start.
Series Smoothed(const Series& x, int n, double m, int seedAt, double seed) {
    Series out = Empty();
    out[seedAt] = seed;
    for (int h = seedAt + 1; h < kBars; ++h) out[h] = (x[h] * m + (n - m) * out[h - 1]) / n;
    return out;
}

// Returns the bare sum of absolute or squared deviations from the window's mean. The caller picks
// the divisor: n for AVEDEV, VARP and STDP, n - 1 for VAR and STD, none for DEVSQ.
double Deviations(const Series& w, bool absolute) {
    const double mean = Mean(w);
    double d = 0;
    for (double v : w) d += absolute ? std::fabs(v - mean) : (v - mean) * (v - mean);
    return d;
}

// Least squares over the bar numbers of the window.
std::pair<double, double> Regression(const Series& x, int n, int h) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int j = h - n + 1; j <= h; ++j) sx += j, sy += x[j], sxx += (double)j * j, sxy += j * x[j];
    // The bar numbers are absolute, so the intercept belongs to bar 0 and a fitted value is
    // intercept + slope x bar number. For n = 1 the denominator is 0.
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return { slope, sy / n - slope * sx / n };
}

// These averages differ mainly in their start, which is what the cases pin down: EMA and MEMA
// begin at bar 4 with a mean, SMA and EXPMA at bar 1 with that bar's close, and DMA at bar 0.
INSTANTIATE_TEST_SUITE_P(Averages, FunctionTest, ::testing::Values(
    FunctionCase { "MA", "X:MA(C,5);", [](auto& b) {
        Series c = Closes(b);
        return From(4, [&](int h) { return Mean(Window(c, 5, h)); }); } },
    FunctionCase { "EMASeededBySimpleAverage", "X:EMA(C,5);", [](auto& b) { return Ema(Closes(b), 5, 4); } },
    FunctionCase { "SMAFromItsSecondBar", "X:SMA(C,5,1);", [](auto& b) {
        Series c = Closes(b);
        // Bar 0 has no value and its close plays no part. From bar 2 on the result is (close + 4 x
        // previous) / 5.
        return Smoothed(c, 5, 1, 1, c[1]); } },
    FunctionCase { "SMAWeighted", "X:SMA(C,6,2);", [](auto& b) {
        Series c = Closes(b);
        // With weight 2 of 6, a new close counts for a third and the previous result for two
        // thirds.
        return Smoothed(c, 6, 2, 1, c[1]); } },
    FunctionCase { "MEMA", "X:MEMA(C,5);", [](auto& b) {
        Series c = Closes(b);
        // Smooths by a fifth like SMA(C,5,1), but starts from the mean of bars 0 to 4 instead of a
        // single close.
        return Smoothed(c, 5, 1, 4, Mean(Window(c, 5, 4))); } },
    FunctionCase { "EXPMA", "X:EXPMA(C,5);", [](auto& b) {
        Series c = Closes(b), out = Empty();
        // Same factor as EMA, 2 / 6, but seeded with the close of bar 1, so the first bars of the
        // two differ.
        out[1] = c[1];
        for (int h = 2; h < kBars; ++h) out[h] = out[h - 1] + (c[h] - out[h - 1]) * 2 / 6;
        return out; } },
    FunctionCase { "EXPMEMASmoothsFromTheFirstBar", "X:EXPMEMA(C,5);", [](auto& b) {
        Series c = Closes(b), e(kBars);
        // The smoothing runs from bar 0, yet bars 0 to 3 are hidden. The value at bar 4 is
        // therefore a smoothed one, not the simple mean that EMA shows there.
        e[0] = c[0];
        for (int h = 1; h < kBars; ++h) e[h] = e[h - 1] + (c[h] - e[h - 1]) * 2 / 6;
        return From(4, [&](int h) { return e[h]; }); } },
    FunctionCase { "DMA", "X:DMA(C,0.3);", [](auto& b) {
        Series c = Closes(b), out(kBars);
        out[0] = c[0];
        for (int h = 1; h < kBars; ++h) out[h] = 0.3 * c[h] + 0.7 * out[h - 1];
        return out; } }),
    [](const ::testing::TestParamInfo<FunctionCase>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Windows, FunctionTest, ::testing::Values(
    FunctionCase { "SUM", "X:SUM(C,5);", [](auto& b) {
        Series c = Closes(b);
        // A window of 5 is first full at bar 4; the mean times 5 gives back the sum.
        return From(4, [&](int h) { return Mean(Window(c, 5, h)) * 5; }); } },
    FunctionCase { "SUMFromTheFirstBar", "X:SUM(C,0);", [](auto& b) {
        Series c = Closes(b);
        // A period of 0 means all bars up to the current one, so there is a value from bar 0 on.
        return From(0, [&](int h) { return std::accumulate(c.begin(), c.begin() + h + 1, 0.0); }); } },
    FunctionCase { "COUNT", "X:COUNT(C>O,5);", [](auto& b) {
        Series r = Rising(b);
        return From(4, [&](int h) { return Mean(Window(r, 5, h)) * 5; }); } },
    FunctionCase { "COUNTFromTheFirstBar", "X:COUNT(C>O,0);", [](auto& b) {
        Series r = Rising(b);
        return From(0, [&](int h) { return std::accumulate(r.begin(), r.begin() + h + 1, 0.0); }); } },
    FunctionCase { "REF", "X:REF(C,3);", [](auto& b) {
        Series c = Closes(b);
        return From(3, [&](int h) { return c[h - 3]; }); } },
    FunctionCase { "HHV", "X:HHV(H,5);", [](auto& b) {
        Series x = Highs(b);
        return From(4, [&](int h) { Series w = Window(x, 5, h); return *std::max_element(w.begin(), w.end()); }); } },
    FunctionCase { "HHVFromTheFirstBar", "X:HHV(H,0);", [](auto& b) {
        Series x = Highs(b);
        return From(0, [&](int h) { return *std::max_element(x.begin(), x.begin() + h + 1); }); } },
    FunctionCase { "LLV", "X:LLV(L,5);", [](auto& b) {
        Series x = Lows(b);
        return From(4, [&](int h) { Series w = Window(x, 5, h); return *std::min_element(w.begin(), w.end()); }); } },
    FunctionCase { "HHVBARS", "X:HHVBARS(H,5);", [](auto& b) {
        Series x = Highs(b);
        // Turns the position in the window into a distance back from bar h: position 4 is the
        // current bar and gives 0, position 1 gives 3. max_element returns the first of equal
        // highs, so on a tie this reference reports the older bar.
        return From(4, [&](int h) { Series w = Window(x, 5, h); return 4.0 - (std::max_element(w.begin(), w.end()) - w.begin()); }); } },
    FunctionCase { "LLVBARS", "X:LLVBARS(L,5);", [](auto& b) {
        Series x = Lows(b);
        return From(4, [&](int h) { Series w = Window(x, 5, h); return 4.0 - (std::min_element(w.begin(), w.end()) - w.begin()); }); } },
    FunctionCase { "AVEDEV", "X:AVEDEV(C,5);", [](auto& b) {
        Series c = Closes(b);
        return From(4, [&](int h) { return Deviations(Window(c, 5, h), true) / 5; }); } },
    FunctionCase { "DEVSQ", "X:DEVSQ(C,5);", [](auto& b) {
        Series c = Closes(b);
        return From(4, [&](int h) { return Deviations(Window(c, 5, h), false); }); } },
    FunctionCase { "VARP", "X:VARP(C,5);", [](auto& b) {
        Series c = Closes(b);
        return From(4, [&](int h) { return Deviations(Window(c, 5, h), false) / 5; }); } },
    FunctionCase { "VAR", "X:VAR(C,5);", [](auto& b) {
        Series c = Closes(b);
        // Divides by n - 1 = 4, the sample variance, where VARP above divides by 5.
        return From(4, [&](int h) { return Deviations(Window(c, 5, h), false) / 4; }); } },
    FunctionCase { "STDP", "X:STDP(C,5);", [](auto& b) {
        Series c = Closes(b);
        return From(4, [&](int h) { return std::sqrt(Deviations(Window(c, 5, h), false) / 5); }); } },
    FunctionCase { "STD", "X:STD(C,5);", [](auto& b) {
        Series c = Closes(b);
        return From(4, [&](int h) { return std::sqrt(Deviations(Window(c, 5, h), false) / 4); }); } },
    FunctionCase { "SLOPE", "X:SLOPE(C,6);", [](auto& b) {
        Series c = Closes(b);
        return From(5, [&](int h) { return Regression(c, 6, h).first; }); } },
    FunctionCase { "FORCAST", "X:FORCAST(C,6);", [](auto& b) {
        Series c = Closes(b);
        // Extends the fitted line one bar past the window, to h + 1.
        return From(5, [&](int h) { auto [s, i] = Regression(c, 6, h); return i + s * (h + 1); }); } }),
    [](const ::testing::TestParamInfo<FunctionCase>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Signals, FunctionTest, ::testing::Values(
    FunctionCase { "CROSS", "X:CROSS(MA(C,3),MA(C,6));", [](auto& b) {
        Series c = Closes(b), fast(kBars), slow(kBars);
        // Both averages are rounded to float before they are compared, so values equal at that
        // precision count as touching. The slow average is first full at bar 5; the entries before
        // it stay 0 and are not read.
        for (int h = 5; h < kBars; ++h) fast[h] = (float)Mean(Window(c, 3, h)), slow[h] = (float)Mean(Window(c, 6, h));
        // The first bar of the line has no earlier bar to compare with.
        return From(6, [&](int h) { return h > 6 && fast[h - 1] < slow[h - 1] && fast[h] >= slow[h] ? 1.0 : 0.0; }); } },
    FunctionCase { "LONGCROSS", "X:LONGCROSS(C,O,2);", [](auto& b) {
        Series c = Closes(b), o = Opens(b);
        return From(0, [&](int h) {
            // Bar 0 is excluded explicitly: with no earlier bar the loop below would not run and
            // the result would be 1.
            if (h == 0 || c[h] < o[h]) return 0.0;
            // Near the start fewer earlier bars are enough: at bar 1 only bar 0 has to be below.
            for (int i = h - 1; i >= std::max(h - 2, 0); --i)
                if (!(c[i] < o[i])) return 0.0;
            return 1.0; }); } },
    FunctionCase { "EXIST", "X:EXIST(C>O,3);", [](auto& b) {
        Series r = Rising(b);
        // Bars 0 and 1 give 0 even if one of them rises, because the window of three is not yet
        // complete.
        return From(0, [&](int h) { return h >= 2 && (r[h] || r[h - 1] || r[h - 2]) ? 1.0 : 0.0; }); } },
    FunctionCase { "EVERY", "X:EVERY(C>O,2);", [](auto& b) {
        Series r = Rising(b);
        return From(0, [&](int h) { return h >= 1 && r[h] && r[h - 1] ? 1.0 : 0.0; }); } },
    FunctionCase { "LAST", "X:LAST(C>O,3,1);", [](auto& b) {
        Series r = Rising(b);
        // LAST with 3 and 1 is taken as the current bar and the two before it, all rising.
        return From(0, [&](int h) { return h >= 2 && r[h] && r[h - 1] && r[h - 2] ? 1.0 : 0.0; }); } },
    FunctionCase { "UPNDAY", "X:UPNDAY(C,3);", [](auto& b) {
        Series c = Closes(b);
        // Three steps need four bars, hence h >= 3. Equal closes count as a step up here, and as a
        // step down in DOWNNDAY below.
        return From(0, [&](int h) { return h >= 3 && c[h - 3] <= c[h - 2] && c[h - 2] <= c[h - 1] && c[h - 1] <= c[h] ? 1.0 : 0.0; }); } },
    FunctionCase { "DOWNNDAY", "X:DOWNNDAY(C,2);", [](auto& b) {
        Series c = Closes(b);
        return From(0, [&](int h) { return h >= 2 && c[h - 2] >= c[h - 1] && c[h - 1] >= c[h] ? 1.0 : 0.0; }); } },
    FunctionCase { "FILTERTakesASignalThenRests", "X:FILTER(C>O,3);", [](auto& b) {
        Series r = Rising(b), out(kBars, 0);
        // Far enough back that a signal on bar 0 still passes the distance test.
        int last = -100;
        // A signal taken at bar h silences the next three: after one at bar 10, bars 11 to 13 are
        // ignored and bar 14 may signal again.
        for (int h = 0; h < kBars; ++h)
            if (r[h] && h - last > 3) out[h] = 1, last = h;
        return out; } },
    FunctionCase { "BACKSET", "X:BACKSET(C>O,2);", [](auto& b) {
        Series r = Rising(b), set(kBars, 0);
        // A rising bar marks itself and the bar before it, so a later bar can turn an earlier 0
        // into 1. If bar 7 alone rises, bars 6 and 7 are set. Marking begins at bar 2, so bar 1 is
        // set only through bar 2.
        for (int m = 2; m < kBars; ++m) {
            if (r[m]) set[m] = set[m - 1] = 1;
            else set[m] = 0;
        }
        return From(1, [&](int h) { return set[h]; }); } }),
    [](const ::testing::TestParamInfo<FunctionCase>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Counting, FunctionTest, ::testing::Values(
    FunctionCase { "BARSCOUNT", "X:BARSCOUNT(C);", [](auto&) { return From(0, [](int h) { return h + 1.0; }); } },
    FunctionCase { "BARSLAST", "X:BARSLAST(C>O);", [](auto& b) {
        Series r = Rising(b);
        // Counts the current bar as 1: a rise on bar h gives 1, one two bars earlier gives 3. That
        // leaves 0 free to mean that no bar has risen yet.
        return From(0, [&](int h) {
            for (int j = h; j >= 0; --j)
                if (r[j]) return h - j + 1.0;
            return 0.0; }); } },
    FunctionCase { "BARSSINCE", "X:BARSSINCE(C>O);", [](auto& b) {
        Series r = Rising(b);
        // Searches from bar 0 upward, so it measures from the first rising bar, where BARSLAST
        // measures from the latest.
        return From(0, [&](int h) {
            for (int j = 0; j <= h; ++j)
                if (r[j]) return h - j + 1.0;
            return 0.0; }); } },
    FunctionCase { "BARSLASTCOUNTCountsTheRun", "X:BARSLASTCOUNT(C>O);", [](auto& b) {
        Series r = Rising(b);
        return From(0, [&](int h) {
            int run = 0;
            while (h - run >= 0 && r[h - run]) ++run;
            return (double)run; }); } },
    FunctionCase { "SUMBARS", "X:SUMBARS(VOL,20000);", [](auto& b) {
        // Adds volumes backwards from the current bar and returns how many bars it takes to reach
        // 20000, the current one included. It returns 0 while the bars so far do not add up to
        // that.
        return From(0, [&](int h) {
            double sum = 0;
            for (int j = h; j >= 0; --j) {
                sum += b[j].volume;
                if (sum >= 20000) return h - j + 1.0;
            }
            return 0.0; }); } },
    FunctionCase { "REFDATEOfTheTenthBar", "X:REFDATE(C,1240311);", [](auto& b) {
        // The same close is expected on all bars, so the bars before index 10 take a value that
        // lies ahead of them.
        return From(0, [&](int) { return b[10].close / 100.0; }); } }),
    [](const ::testing::TestParamInfo<FunctionCase>& i) { return std::string(i.param.name); });

// Bars hold integer prices in hundredths, hence the division by 100. For ASIN, ACOS and EXP the
// formula divides by 100 once more, which makes it 10000 here: the arc functions need an argument
// from -1 to 1, and EXP would otherwise grow very large.
INSTANTIATE_TEST_SUITE_P(Selection, FunctionTest, ::testing::Values(
    FunctionCase { "IF", "X:IF(C>O,H,L);", [](auto& b) {
        return From(0, [&](int h) { return (b[h].close > b[h].open ? b[h].high : b[h].low) / 100.0; }); } },
    FunctionCase { "MAX", "X:MAX(O,C);", [](auto& b) { return From(0, [&](int h) { return std::max(b[h].open, b[h].close) / 100.0; }); } },
    FunctionCase { "MIN", "X:MIN(O,C);", [](auto& b) { return From(0, [&](int h) { return std::min(b[h].open, b[h].close) / 100.0; }); } },
    FunctionCase { "POW", "X:POW(C,2);", [](auto& b) { return From(0, [&](int h) { return std::pow(b[h].close / 100.0, 2); }); } },
    FunctionCase { "ABS", "X:ABS(O-C);", [](auto& b) { return From(0, [&](int h) { return std::fabs(b[h].open - b[h].close) / 100.0; }); } },
    FunctionCase { "SQRT", "X:SQRT(C);", [](auto& b) { return From(0, [&](int h) { return std::sqrt(b[h].close / 100.0); }); } },
    FunctionCase { "LN", "X:LN(C);", [](auto& b) { return From(0, [&](int h) { return std::log(b[h].close / 100.0); }); } },
    FunctionCase { "LOG", "X:LOG(C);", [](auto& b) { return From(0, [&](int h) { return std::log10(b[h].close / 100.0); }); } },
    FunctionCase { "EXP", "X:EXP(C/100);", [](auto& b) { return From(0, [&](int h) { return std::exp(b[h].close / 10000.0); }); } },
    FunctionCase { "SIN", "X:SIN(C);", [](auto& b) { return From(0, [&](int h) { return std::sin(b[h].close / 100.0); }); } },
    FunctionCase { "COS", "X:COS(C);", [](auto& b) { return From(0, [&](int h) { return std::cos(b[h].close / 100.0); }); } },
    FunctionCase { "TAN", "X:TAN(C);", [](auto& b) { return From(0, [&](int h) { return std::tan(b[h].close / 100.0); }); } },
    FunctionCase { "ASIN", "X:ASIN(C/100);", [](auto& b) { return From(0, [&](int h) { return std::asin(b[h].close / 10000.0); }); } },
    FunctionCase { "ACOS", "X:ACOS(C/100);", [](auto& b) { return From(0, [&](int h) { return std::acos(b[h].close / 10000.0); }); } },
    FunctionCase { "ATAN", "X:ATAN(C);", [](auto& b) { return From(0, [&](int h) { return std::atan(b[h].close / 100.0); }); } },
    FunctionCase { "RETRUN", "X:RETRUN(C);", [](auto&) { return From(0, [](int) { return -(double)FLT_MAX; }); } }),
    [](const ::testing::TestParamInfo<FunctionCase>& i) { return std::string(i.param.name); });

// Windows whose length comes from a series: never before bar 0.
INSTANTIATE_TEST_SUITE_P(LongWindows, FunctionTest, ::testing::Values(
    FunctionCase { "MAOfTheBarsSoFar", "N1:=BARSCOUNT(C);X:MA(C,N1);", [](auto& b) {
        Series c = Closes(b);
        // BARSCOUNT is h + 1 on bar h, so the window starts exactly at bar 0 and there is a value
        // from the first bar on.
        return From(0, [&](int h) { return Mean(Window(c, h + 1, h)); }); } },
    FunctionCase { "MALongerThanTheBars", "N1:=BARSCOUNT(C)+5;X:MA(C,N1);", [](auto&) { return Empty(); } },
    FunctionCase { "MAOfAHundred", "X:MA(C,100);", [](auto&) { return Empty(); } },
    FunctionCase { "MAOfZero", "X:MA(C,0);", [](auto&) { return Empty(); } },
    FunctionCase { "STDOfOne", "X:STD(C,1);", [](auto&) { return Empty(); } },
    FunctionCase { "VAROfOne", "X:VAR(C,1);", [](auto&) { return Empty(); } },
    FunctionCase { "AVEDEVLongerThanTheBars", "N1:=BARSCOUNT(C)+1;X:AVEDEV(C,N1);", [](auto&) { return Empty(); } },
    FunctionCase { "REFBeyondTheFirstBar", "N1:=BARSCOUNT(C)+3;X:REF(C,N1);", [](auto& b) {
        // On bar h the reference goes back h + 4 bars, to bar -4, and is held at bar 0. REF clamps
        // here, while an average longer than the bars gives no value.
        return From(0, [&](int) { return b[0].close / 100.0; }); } },
    FunctionCase { "HHVOfAThousand", "N1:=1000+0*C;X:HHV(H,N1);", [](auto& b) {
        // Adding 0*C turns the constant into a series, so the period is read per bar. The window
        // of 1000 is cut to the bars there are, and bar 0 already has a value.
        Series x = Highs(b);
        return From(0, [&](int h) { return *std::max_element(x.begin(), x.begin() + h + 1); }); } },
    FunctionCase { "EMAOfAVariableLength", "N1:=5+0*C;X:EMA(C,N1);", [](auto& b) {
        Series c = Closes(b), out(kBars);
        // With its length given by a series, EMA starts from the first close at bar 0, not from
        // the mean at bar 4 as it does with the constant 5.
        out[0] = c[0];
        for (int h = 1; h < kBars; ++h) out[h] = out[h - 1] + (c[h] - out[h - 1]) * 2 / 6;
        return out; } }),
    [](const ::testing::TestParamInfo<FunctionCase>& i) { return std::string(i.param.name); });

}  // namespace

TEST(FormulaFunctionsTest, CountSkipsBarsWithoutAValue) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile("X:=IF(C>O,DRAWNULL,1);Y:COUNT(X,0);"));
    std::vector<KLineBar> bars = FixedBars(kBars);
    run.Run(bars);
    std::vector<double> expected;
    double falling = 0;
    // X has no value on rising bars and 1 on the others, so the expected count is a running total
    // of the bars that do not rise. The sum is updated first and then stored.
    for (auto& b : bars) expected.push_back(falling += b.close > b.open ? 0 : 1);
    EXPECT_TRUE(SameSeries(run.Line(run.m_Obj.m_nLineCount - 1), expected));
}

TEST(FormulaFunctionsTest, SarFactorStopsAtItsMaximum) {
    // Rising bars make a new high every bar: the factor grows by the step up to 0.2.
    std::vector<KLineBar> bars = FixedBars(40);
    // Lows climb by 50 a bar and highs keep 30 above them, so the trend has no reason to turn.
    for (int i = 0; i < 40; ++i) {
        bars[i].low = 1000 + i * 50;
        bars[i].high = bars[i].low + 30;
        bars[i].open = bars[i].low + 10;
        bars[i].close = bars[i].low + 20;
    }
    FormulaRun run;
    ASSERT_TRUE(run.Compile("P:SAR(2/100,4,20/100);"));
    run.Run(bars);
    // Checked with ASSERT because the lines below dereference the pointer.
    ASSERT_NE(run.m_Obj.m_pSarList, nullptr);
    // With steps of 0.02 the limit of 0.2 is reached after ten new highs, long before bar 39;
    // without the limit the factor would keep growing.
    EXPECT_FLOAT_EQ(run.m_Obj.m_pSarList->m_fAF, 0.2f);
    std::vector<double> sar = run.Line(0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sar[i], kNoValue);
    for (int i = 3; i < 40; ++i) {
        EXPECT_LE(sar[i], bars[i].low / 100.0) << i;  // under the lows while rising
        EXPECT_EQ(run.m_Obj.m_pSarList->m_Trend[i], SAR_RISING);
    }
    EXPECT_FLOAT_EQ(sar[3], bars[0].low / 100.0);  // the lowest low of the first four bars
    // The first step still uses the starting factor: the high of bar 4 is 1230, so 1000 + 0.02 x
    // 230 = 1004.6, or 10.046 as a price.
    EXPECT_FLOAT_EQ(sar[4], (float)(bars[0].low + 0.02f * (bars[4].high - bars[0].low)) / 100.0f);
}

TEST(FormulaFunctionsTest, SarTurnsWhenThePriceCrossesIt) {
    std::vector<KLineBar> bars = FixedBars(30);
    for (int i = 0; i < 30; ++i) {
        // Climbs by 40 a bar to 1560 at bar 14, peaks at 1600 on bar 15 and then drops by 60 a
        // bar. The turn must therefore come after bar 15.
        const int level = i < 15 ? 1000 + i * 40 : 1600 - (i - 15) * 60;
        bars[i].low = level;
        bars[i].high = level + 30;
        bars[i].open = bars[i].close = level + 15;
    }
    FormulaRun run;
    ASSERT_TRUE(run.Compile("P:SAR(2/100,4,20/100);"));
    run.Run(bars);
    const std::vector<BYTE>& trend = run.m_Obj.m_pSarList->m_Trend;
    int turned = -1;
    for (int i = 4; i < 30 && turned < 0; ++i)
        if (trend[i] == SAR_FALLING) turned = i;
    ASSERT_GT(turned, 15);
    std::vector<double> sar = run.Line(0);
    // Prices keep falling to the end, so no second turn is expected and the line has to stay above
    // the highs.
    for (int i = turned; i < 30; ++i) EXPECT_GE(sar[i], bars[i].high / 100.0) << i;  // above the highs
}

TEST(FormulaFunctionsTest, ZigzagJoinsItsTurningPoints) {
    // Up 20% over five bars, down 20%, up again: turns at bars 5 and 10 with a 10% threshold.
    std::vector<KLineBar> bars = FixedBars(16);
    const double path[16] = { 100, 104, 108, 112, 116, 120, 116, 112, 108, 100, 96, 101, 106, 111, 116, 121 };
    // All four prices are equal, so it does not matter which of them the leading 3 in the formula
    // selects.
    for (int i = 0; i < 16; ++i) bars[i].open = bars[i].high = bars[i].low = bars[i].close = (int32_t)(path[i] * 100);
    FormulaRun run;
    ASSERT_TRUE(run.Compile("Z:ZIG(3,10);P:PEAK(C,10,1);PB:PEAKBARS(C,10,1);T:TROUGH(3,10,1);TB:TROUGHBARS(3,10,1);"));
    run.Run(bars);
    std::vector<double> zig = run.Line(0);
    EXPECT_FLOAT_EQ(zig[5], 120);
    EXPECT_FLOAT_EQ(zig[10], 96);
    // The first and last bars are end points of the zigzag although neither is a turn.
    EXPECT_FLOAT_EQ(zig[0], 100);
    EXPECT_FLOAT_EQ(zig[15], 121);
    // The price itself is 112 on this bar while the line gives 120 - 24 x 2 / 5 = 110.4, so this
    // tells interpolation from a mere copy of the prices.
    EXPECT_FLOAT_EQ(zig[7], 120 + (96 - 120) * 2 / 5.0);  // on the line between the turns
    EXPECT_FLOAT_EQ(zig[2], 100 + 20 * 2 / 5.0);
    EXPECT_FLOAT_EQ(run.Line(1)[15], 120);
    // The peak is at bar 5, and 15 - 5 = 10 bars back.
    EXPECT_EQ(run.Line(2)[15], 10);
    EXPECT_EQ(run.Line(1)[3], kNoValue);  // no peak yet
    EXPECT_FLOAT_EQ(run.Line(3)[15], 96);
    // The trough is at bar 10, two bars back. Bar 12 at 106 is also the first one more than 10%
    // above 96, which is 105.6.
    EXPECT_EQ(run.Line(4)[12], 2);
}

TEST(FormulaFunctionsTest, ZigAtZeroAndAtAHundredUsesHalf) {
    std::vector<KLineBar> bars = FixedBars(kBars);
    // Three separate runs over the same bars, compared with each other: the thresholds 0 and 100
    // must both give the line of 50.
    FormulaRun half, zero, hundred;
    ASSERT_TRUE(half.Compile("Z:ZIG(C,50);"));
    ASSERT_TRUE(zero.Compile("Z:ZIG(C,0);"));
    ASSERT_TRUE(hundred.Compile("Z:ZIG(C,100);"));
    half.Run(bars);
    zero.Run(bars);
    hundred.Run(bars);
    EXPECT_TRUE(SameSeries(zero.Line(0), half.Line(0)));
    EXPECT_TRUE(SameSeries(hundred.Line(0), half.Line(0)));
}

TEST(FormulaFunctionsTest, ChipsNeedACapital) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile("W:WINNER(C);K:COST(50);"));
    run.Run(FixedBars(kBars));
    // No capital has been set on this run, and the expected result is a plain 0 on each bar rather
    // than a missing value.
    EXPECT_TRUE(SameSeries(run.Line(0), Series(kBars, 0)));
    EXPECT_TRUE(SameSeries(run.Line(1), Series(kBars, 0)));
}

TEST(FormulaFunctionsTest, WinnerAndCostWithACapital) {
    StockFinanceRecord capital {};
    capital.value8 = 1000;  // ten million shares: a bar turns over a few tenths of a percent
    std::vector<KLineBar> bars = FixedBars(kBars, 5000);  // prices around 5000: the widest buckets
    FormulaRun run;
    // The chart is given the address of the local record, so the record must outlive the run and
    // must be set before Run.
    run.m_Obj.m_Chart.pCapital = &capital;
    ASSERT_TRUE(run.Compile("W:WINNER(C);K:COST(50);"));
    run.Run(bars);
    Series winner(kBars), lo = Lows(bars), hi = Highs(bars), c = Closes(bars);
    for (int k = 0; k < kBars; ++k) {
        double w = 0;
        for (int i = 0; i <= k; ++i) {
            // The part of the capital that changes hands on bar i, as a fraction.
            const double share = bars[i].volume * 130 / 1e7;
            // Spreads a bar's chips evenly between its low and high and takes the part under the
            // close: a close of 52 in a range of 50 to 60 gives 0.2. A bar without a range counts
            // half when the close equals its price, which also avoids dividing by 0.
            const double below = hi[i] == lo[i] ? (c[k] == lo[i] ? 0.5 : c[k] < lo[i] ? 0 : 1)
                                                 : c[k] <= lo[i] ? 0 : c[k] >= hi[i] ? 1 : (c[k] - lo[i]) / (hi[i] - lo[i]);
            // Bar 0 starts with the whole capital; each later bar replaces its share of what was
            // held. With a share of 0.004, an old value of 0.5 and the new chips wholly below the
            // close, the result is 0.996 x 0.5 + 0.004 = 0.502.
            w = i == 0 ? below : (1 - share) * w + below * share;
        }
        winner[k] = w;
    }
    EXPECT_TRUE(SameSeries(run.Line(0), winner));
    // A cost is a bucket's price: within one bucket (the highest price / 4010) of the range.
    const double lowest = *std::min_element(lo.begin(), lo.end()), highest = *std::max_element(hi.begin(), hi.end());
    const double bucket = highest / 4010;
    // Counts the bars that have a cost, because a line without values would pass the range checks
    // by skipping every bar.
    int costs = 0;
    for (double v : run.Line(1)) {
        if (v == kNoValue) continue;
        ++costs;
        EXPECT_GE(v, lowest - bucket);
        EXPECT_LE(v, highest + bucket);
    }
    EXPECT_GT(costs, kBars / 2);
}

// SUM starts at the first bar its series has a value: a variable of depth 3 summed over 2 bars
// has its first full window at bar 3 (X_2 + X_3), not a single value there.
TEST(FormulaFunctionsTest, SumOfAVariableStartsWhereTheVariableHasValues) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile("X:=MA(C,3);Y:SUM(X,2);"));
    run.Run(FixedBars(kBars));
    const std::vector<double> x = run.Line(0), y = run.Line(1);
    EXPECT_EQ(y[2], kNoValue);
    for (int h = 3; h < kBars; ++h) EXPECT_FLOAT_EQ(y[h], (float)(x[h - 1] + x[h])) << h;
}

// HHVBARS points where HHV finds its value: a first bar without a value gives way to any value.
TEST(FormulaFunctionsTest, HighestBarsPassOverAFirstBarWithoutAValue) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile("X:=IF(BARSCOUNT(C)=1,DRAWNULL,C);Y:HHVBARS(X,3);Z:HHV(X,3);"));
    std::vector<KLineBar> bars = FixedBars(kBars);
    run.Run(bars);
    const Series c = Closes(bars);
    const std::vector<double> bars3 = run.Line(0), highest = run.Line(1);
    // The window covers bars 0 to 2 and bar 0 has no value, so the answer can only be one bar back
    // or none.
    EXPECT_EQ(bars3[2], c[1] > c[2] ? 1 : 0);
    EXPECT_FLOAT_EQ(highest[2], (float)std::max(c[1], c[2]));
    // Checks the two functions against each other: going back by the distance from HHVBARS must
    // land on the close that HHV reports.
    for (int h = 3; h < kBars; ++h) EXPECT_FLOAT_EQ(highest[h], (float)c[h - (int)bars3[h]]) << h;
}

// The zigzag's first leg starts at the first bar with a value, not at a bar without one.
TEST(FormulaFunctionsTest, ZigzagStartsAtTheFirstBarWithAValue) {
    std::vector<KLineBar> bars = FixedBars(16);
    // The same path as in the turning point test, with its first two bars blanked by the formula.
    const double path[16] = { 100, 104, 108, 112, 116, 120, 116, 112, 108, 100, 96, 101, 106, 111, 116, 121 };
    for (int i = 0; i < 16; ++i) bars[i].open = bars[i].high = bars[i].low = bars[i].close = (int32_t)(path[i] * 100);
    FormulaRun run;
    ASSERT_TRUE(run.Compile("X:=IF(BARSCOUNT(C)<=2,DRAWNULL,C);Z:ZIG(X,10);"));
    run.Run(bars);
    const std::vector<double> zig = run.Line(0);
    EXPECT_EQ(zig[0], kNoValue);
    EXPECT_EQ(zig[1], kNoValue);
    EXPECT_FLOAT_EQ(zig[2], 108);
    // The first leg now runs from 108 at bar 2 to 120 at bar 5, 4 a bar, so bar 3 is 112.
    EXPECT_FLOAT_EQ(zig[3], 112);
    EXPECT_FLOAT_EQ(zig[5], 120);
    EXPECT_FLOAT_EQ(zig[10], 96);
}

// Periods from a value without one or from the ends of int are clamped before any n + 1 or
// h - n: the functions give their ordinary results for a very long (or negative) period.
struct PeriodCase {
    const char* name;
    const char* source;
    // Gives the expected value of one bar at a time, not a whole series as in FunctionCase.
    std::function<double(const std::vector<KLineBar>&, int)> expected;
};
class PeriodLimitTest : public ::testing::TestWithParam<PeriodCase> {};

// Compares after rounding the expected value to float, which also covers bars where kNoValue is
// expected.
TEST_P(PeriodLimitTest, ClampedFirst) {
    FormulaRun run;
    ASSERT_TRUE(run.Compile(GetParam().source));
    std::vector<KLineBar> bars = FixedBars(kBars);
    run.Run(bars);
    const std::vector<double> line = run.Line(run.m_Obj.m_nLineCount - 1);
    for (int h = 0; h < kBars; ++h) EXPECT_FLOAT_EQ(line[h], (float)GetParam().expected(bars, h)) << h;
}

// 0-30000*100000 is -3,000,000,000, below the smallest 32-bit int of -2,147,483,648. A negative
// period asks for no steps at all, so UPNDAY is 1 on each bar, while DOWNNDAY with the longest
// period never has enough bars and stays 0.
INSTANTIATE_TEST_SUITE_P(Limits, PeriodLimitTest, ::testing::Values(
    // The smoothing factor of the longest period is all but 0: the seed stays.
    PeriodCase { "EmaOfNoValue", "X:EMA(C,DRAWNULL);", [](const std::vector<KLineBar>& b, int h) {
        const Series c = Closes(b);
        double e = c[0];
        // 0x3FFFFFFF is the longest period, and with 1 added it is 1,073,741,824. The factor is
        // about 1.9e-9, so over 60 bars the result hardly leaves the first close.
        for (int j = 1; j <= h; ++j) e = e + (c[j] - e) * (2.0 / (0x3FFFFFFF + 1.0));
        return e; } },
    PeriodCase { "ExpmaOfNoValue", "X:EXPMA(C,DRAWNULL);", [](const std::vector<KLineBar>& b, int h) {
        const Series c = Closes(b);
        // EXPMA keeps its usual start even with a clamped period: nothing on bar 0 and the close
        // of bar 1 as the seed.
        if (h < 1) return kNoValue;
        double e = c[1];
        for (int j = 2; j <= h; ++j) e = e + (c[j] - e) * 2 / (0x3FFFFFFF + 1.0);
        return e; } },
    PeriodCase { "UpnDayOfAVeryNegativePeriod", "N1:=0-30000*100000;X:UPNDAY(C,N1);", [](const std::vector<KLineBar>&, int) { return 1.0; } },
    PeriodCase { "DownnDayOfNoValue", "X:DOWNNDAY(C,DRAWNULL);", [](const std::vector<KLineBar>&, int) { return 0.0; } },
    // No bar lies between h - 1 and h - N: the cross alone decides.
    PeriodCase { "LongCrossOfAVeryNegativePeriod", "N1:=0-30000*100000;X:LONGCROSS(C,O,N1);", [](const std::vector<KLineBar>& b, int h) {
        // Only the bar before is tested for C below O, and bar 0 has none, so it gives 0.
        return h > 0 && b[h - 1].close < b[h - 1].open && b[h].close >= b[h].open ? 1.0 : 0.0; } }),
    [](const ::testing::TestParamInfo<PeriodCase>& i) { return std::string(i.param.name); });

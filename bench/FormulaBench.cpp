// The shipped indicators MA, EMA, MACD, KDJ and RSI over 100,000 bars: the formula interpreter
// running the store the build compiled, against plain loops computing the same values with the
// same algorithms (window sums, seeded recurrences, 32-bit float lines).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "analysis/TechObjFormer.h"
#include "formula/FormulaIndex.h"
#include "market/AppPaths.h"

namespace {

constexpr int kBars = 100000;
constexpr float kNoValue = FLT_MAX;

const std::vector<KLineBar>& Bars() {
    static const std::vector<KLineBar> bars = [] {
        std::vector<KLineBar> v(kBars);
        uint32_t seed = 777;
        auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            return (int)((seed >> 16) % 1000);
        };
        int32_t close = 350000;
        for (int i = 0; i < kBars; ++i) {
            KLineBar& b = v[i];
            b.time = 1700000000 + i * 60;
            b.open = close + (next() - 500) * 2;
            close = std::max(1000, b.open + (next() - 500) * 3);
            b.close = close;
            b.high = std::max(b.open, b.close) + next();
            b.low = std::min(b.open, b.close) - next();
            b.volume = 1000 + next() * 7;
            b.openInterest = 50000;
        }
        return v;
    }();
    return bars;
}

CompiledFormula* Shipped(const char* name) {
    static bool loaded = [] {
        const std::string store = LIRANO_FORMULA_STORE;
        g_FormulaIdxPath = (store + "former.idx").c_str();
        g_FormulaConPath = (store + "former.con").c_str();
        LoadFormulaIndex();
        return true;
    }();
    (void)loaded;
    FormulaIndexRecord* record = nullptr;
    return FindFormulaByName(name, &record) >= 0 ? GetFormulaCode(record) : nullptr;
}

void RunFormula(benchmark::State& state, const char* name) {
    CompiledFormula* formula = Shipped(name);
    if (!formula) {
        state.SkipWithError("formula store not built");
        return;
    }
    CTechObjFormer obj;
    obj.m_Chart.nPriceDivisor = 100;
    obj.BindFormula(formula, 10);
    obj.SetLength(kBars);
    const std::vector<KLineBar>& bars = Bars();
    for (auto _ : state) {
        obj.Calculate(bars.data(), 0, kBars);
        benchmark::DoNotOptimize(obj.m_Lines[0][kBars - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

// ---------------------------------------------------------------------------------------------
// The same values by plain loops

struct Plain {
    std::vector<double> close, high, low;
    std::vector<float> lines[8];
    std::vector<double> state[8];
    Plain() {
        for (const KLineBar& b : Bars()) {
            close.push_back(b.close / 100.0);
            high.push_back(b.high / 100.0);
            low.push_back(b.low / 100.0);
        }
        for (auto& l : lines) l.assign(kBars, kNoValue);
        for (auto& s : state) s.assign(kBars, 0);
    }
};

template <class X>
void Ma(const X& x, int n, std::vector<float>& out) {
    for (int h = n - 1; h < kBars; ++h) {
        double sum = 0;
        for (int j = h - n + 1; j <= h; ++j) sum += x[j];
        out[h] = (float)(sum / n);
    }
}

// EMA of x from bar `first`, seeded with the average of its first n values.
template <class X>
void Ema(const X& x, int n, int first, std::vector<double>& b) {
    const int seed = first + n - 1;
    double sum = 0;
    for (int j = first; j <= seed; ++j) sum += x[j];
    b[seed] = sum / n;
    for (int h = seed + 1; h < kBars; ++h) b[h] = b[h - 1] + (x[h] - b[h - 1]) * 2 / (n + 1);
}

template <class X>
void Sma(const X& x, int n, int seed, std::vector<double>& b) {
    b[seed] = x[seed];
    for (int h = seed + 1; h < kBars; ++h) b[h] = (x[h] + (n - 1) * b[h - 1]) / n;
}

void PlainMa(Plain& p) {
    const int periods[4] = { 5, 10, 20, 60 };
    for (int i = 0; i < 4; ++i) Ma(p.close, periods[i], p.lines[i]);
}

void PlainEma(Plain& p) {
    const int periods[3] = { 5, 10, 20 };
    for (int i = 0; i < 3; ++i) {
        Ema(p.close, periods[i], 0, p.state[i]);
        for (int h = periods[i] - 1; h < kBars; ++h) p.lines[i][h] = (float)p.state[i][h];
    }
}

void PlainMacd(Plain& p) {
    Ema(p.close, 12, 0, p.state[0]);
    Ema(p.close, 26, 0, p.state[1]);
    std::vector<float>& diff = p.lines[0];
    for (int h = 25; h < kBars; ++h) diff[h] = (float)(p.state[0][h] - p.state[1][h]);
    Ema(diff, 9, 25, p.state[2]);
    for (int h = 33; h < kBars; ++h) {
        p.lines[1][h] = (float)p.state[2][h];
        p.lines[2][h] = (float)((diff[h] - p.lines[1][h]) * 2.0);
    }
}

void PlainKdj(Plain& p) {
    std::vector<float>& rsv = p.lines[0];
    for (int h = 8; h < kBars; ++h) {
        double lo = p.low[h - 8], hi = p.high[h - 8];
        for (int j = h - 7; j <= h; ++j) lo = std::min(lo, p.low[j]), hi = std::max(hi, p.high[j]);
        rsv[h] = (float)(hi == lo ? 0 : (p.close[h] - lo) / (hi - lo) * 100);
    }
    Sma(rsv, 3, 9, p.state[0]);
    for (int h = 9; h < kBars; ++h) p.lines[1][h] = (float)p.state[0][h];
    Sma(p.lines[1], 3, 10, p.state[1]);
    for (int h = 10; h < kBars; ++h) {
        p.lines[2][h] = (float)p.state[1][h];
        p.lines[3][h] = (float)(3.0 * p.lines[1][h] - 2.0 * p.lines[2][h]);
    }
}

void PlainRsi(Plain& p) {
    std::vector<float>& up = p.lines[0];
    std::vector<float>& move = p.lines[1];
    for (int h = 1; h < kBars; ++h) {
        const float change = (float)(p.close[h] - (float)p.close[h - 1]);
        up[h] = std::max(change, 0.0f);
        move[h] = std::fabs(change);
    }
    const int periods[3] = { 6, 12, 24 };
    for (int i = 0; i < 3; ++i) {
        Sma(up, periods[i], 2, p.state[0]);
        Sma(move, periods[i], 2, p.state[1]);
        for (int h = 2; h < kBars; ++h)
            p.lines[2 + i][h] = (float)(p.state[1][h] == 0 ? 0 : p.state[0][h] / p.state[1][h] * 100);
    }
}

void RunPlain(benchmark::State& state, void (*compute)(Plain&)) {
    Plain p;
    for (auto _ : state) {
        compute(p);
        benchmark::DoNotOptimize(p.lines[0][kBars - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

}  // namespace

BENCHMARK_CAPTURE(RunFormula, MA, "MA")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunPlain, MA, PlainMa)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunFormula, EMA, "EMA")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunPlain, EMA, PlainEma)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunFormula, MACD, "MACD")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunPlain, MACD, PlainMacd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunFormula, KDJ, "KDJ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunPlain, KDJ, PlainKdj)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunFormula, RSI, "RSI")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunPlain, RSI, PlainRsi)->Unit(benchmark::kMillisecond);

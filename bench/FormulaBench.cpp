// The shipped indicators MA, EMA, MACD, KDJ, RSI and BOLL over 100,000 bars: the formula
// interpreter running the store the build compiled and the same texts freshly compiled, against
// plain loops computing the same values with the same algorithms (window sums, seeded
// recurrences, 32-bit float lines). Each plain figure is reported beside its formula's as
// `times_plain` of the formula run (the ratio, in the same run). And a chain of hidden statements
// without lines, each reading the one before twice: linear in its depth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/TechObjFormer.h"
#include "bench/BenchBars.h"
#include "formula/FormulaIndex.h"
#include "formula/FormulaParser.h"
#include "market/AppPaths.h"

namespace {

constexpr int kBars = 100000;
constexpr float kNoValue = FLT_MAX;

const std::vector<KLineBar>& Bars() {
    static const std::vector<KLineBar> bars = RandomWalkBars(kBars, 777, 1700000000, 60, false);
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

// The shipped texts (dist/former/*.sr), compiled afresh with the stored formula's parameters.
const char* ShippedText(const char* name) {
    static const std::map<std::string, const char*> texts = {
        { "MA", "MA1:MA(CLOSE,N1);MA2:MA(CLOSE,N2);MA3:MA(CLOSE,N3);MA4:MA(CLOSE,N4);" },
        { "EMA", "EMA1:EMA(CLOSE,N1);EMA2:EMA(CLOSE,N2);EMA3:EMA(CLOSE,N3);" },
        { "MACD", "DIFF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIFF,MID);MACD:(DIFF-DEA)*2,COLORSTICK;" },
        { "KDJ", "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;K:SMA(RSV,M1,1);D:SMA(K,M2,1);J:3*K-2*D;" },
        { "RSI", "LC:=REF(CLOSE,1);RSI1:SMA(MAX(CLOSE-LC,0),N1,1)/SMA(ABS(CLOSE-LC),N1,1)*100;"
                 "RSI2:SMA(MAX(CLOSE-LC,0),N2,1)/SMA(ABS(CLOSE-LC),N2,1)*100;"
                 "RSI3:SMA(MAX(CLOSE-LC,0),N3,1)/SMA(ABS(CLOSE-LC),N3,1)*100;" },
        { "BOLL", "BOLL:MA(CLOSE,M);UB:BOLL+2*STD(CLOSE,M);LB:BOLL-2*STD(CLOSE,M);" },
    };
    auto it = texts.find(name);
    return it == texts.end() ? nullptr : it->second;
}

// A working record compiled from the text (its nodes are handles), or null.
CompiledFormula* Compiled(const char* name) {
    static std::map<std::string, CompiledFormula*> compiled;
    auto it = compiled.find(name);
    if (it != compiled.end()) return it->second;
    CompiledFormula* stored = Shipped(name);
    const char* text = ShippedText(name);
    CompiledFormula* formula = nullptr;
    if (stored && text) {
        uint32_t handle = 0;
        formula = NewWorkingFormula(&handle);
        std::memcpy((void*)formula->m_Params, (const void*)stored->m_Params, sizeof(stored->m_Params));
        CFormulaReportTarget quiet;
        quiet.m_bQuiet = TRUE;
        if (CompileFormulaText(formula, text, &quiet, 10) != 0) formula = nullptr;
    }
    compiled[name] = formula;
    return formula;
}

// X1:=C; X2:=X1+X1; ... Y:Xn; over 1,000 bars, bar by bar as a live chart recalculates and over
// the whole range.
void RunHiddenChain(benchmark::State& state) {
    const int depth = (int)state.range(0);
    std::string text = "X1:=C;";
    for (int i = 2; i <= depth; ++i) text += "X" + std::to_string(i) + ":=X" + std::to_string(i - 1) + "+X" + std::to_string(i - 1) + ";";
    text += "Y:X" + std::to_string(depth) + ";";
    uint32_t handle = 0;
    CompiledFormula* formula = NewWorkingFormula(&handle);
    CFormulaReportTarget quiet;
    quiet.m_bQuiet = TRUE;
    if (CompileFormulaText(formula, text.c_str(), &quiet, 10) != 0) {
        state.SkipWithError("chain does not compile");
        DeleteWorkingFormula(handle);
        return;
    }
    constexpr int kChainBars = 1000;
    CTechObjFormer obj;
    obj.m_Chart.nPriceDivisor = 100;
    obj.BindFormula(formula, 10);
    obj.SetLength(kChainBars);
    obj.m_nSeriesThreshold = state.range(1) ? 1 : 0x7FFFFFFF;
    const std::vector<KLineBar>& bars = Bars();
    for (auto _ : state) {
        obj.Calculate(bars.data(), 0, kChainBars);
        benchmark::DoNotOptimize(obj.m_Lines[0][kChainBars - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kChainBars);
    obj.Reset();
    DeleteWorkingFormula(handle);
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

void PlainBoll(Plain& p) {
    Ma(p.close, 20, p.lines[0]);
    for (int h = 19; h < kBars; ++h) {
        double sum = 0;
        for (int j = h - 19; j <= h; ++j) sum += p.close[j];
        const double mean = sum / 20;
        double dev = 0;
        for (int j = h - 19; j <= h; ++j) dev += (p.close[j] - mean) * (p.close[j] - mean);
        const double std = std::sqrt(dev / 19);
        p.lines[1][h] = (float)(p.lines[0][h] + 2 * std);
        p.lines[2][h] = (float)(p.lines[0][h] - 2 * std);
    }
}

// One formula object bound to a compiled formula and sized for the bars.
struct Bound {
    CTechObjFormer obj;
    explicit Bound(CompiledFormula* formula) {
        obj.m_Chart.nPriceDivisor = 100;
        obj.BindFormula(formula, 10);
        obj.SetLength(kBars);
    }
};

// The quickest of three runs in a row: each run finds its own data in the caches, and a run
// that the busy machine interrupted does not count.
template <class F>
double Seconds(F run) {
    double best = 1e9;
    for (int k = 0; k < 3; ++k) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The stored formula, the same text compiled afresh and the plain loop, one after the other in
// every iteration, so that a busy machine slows them alike; and the stored formula bar by bar
// (the walk every range took before), for the figures before and after.
void RunIndicator(benchmark::State& state, const char* name, void (*compute)(Plain&)) {
    CompiledFormula* stored = Shipped(name);
    CompiledFormula* compiled = Compiled(name);
    if (!stored || !compiled) {
        state.SkipWithError("formula store not built");
        return;
    }
    Bound a(stored), b(compiled), walk(stored);
    walk.obj.m_nSeriesThreshold = 0x7FFFFFFF;  // bar by bar, as before the range evaluation
    Plain p;
    double storedSeconds = 0, compiledSeconds = 0, plainSeconds = 0, walkSeconds = 0;
    for (auto _ : state) {
        storedSeconds += Seconds([&] { a.obj.Calculate(Bars().data(), 0, kBars); });
        compiledSeconds += Seconds([&] { b.obj.Calculate(Bars().data(), 0, kBars); });
        walkSeconds += Seconds([&] { walk.obj.Calculate(Bars().data(), 0, kBars); });
        plainSeconds += Seconds([&] { compute(p); });
        benchmark::DoNotOptimize(a.obj.m_Lines[0][kBars - 1]);
        benchmark::DoNotOptimize(p.lines[0][kBars - 1]);
    }
    const double n = (double)state.iterations();
    state.counters["stored_ms"] = storedSeconds / n * 1e3;
    state.counters["compiled_ms"] = compiledSeconds / n * 1e3;
    state.counters["plain_ms"] = plainSeconds / n * 1e3;
    state.counters["stored_x"] = storedSeconds / plainSeconds;
    state.counters["compiled_x"] = compiledSeconds / plainSeconds;
    state.counters["bar_by_bar_x"] = walkSeconds / plainSeconds;
    state.counters["target_x"] = 1.5;
}

}  // namespace

BENCHMARK_CAPTURE(RunIndicator, MA, "MA", PlainMa)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunIndicator, EMA, "EMA", PlainEma)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunIndicator, MACD, "MACD", PlainMacd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunIndicator, KDJ, "KDJ", PlainKdj)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunIndicator, RSI, "RSI", PlainRsi)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunIndicator, BOLL, "BOLL", PlainBoll)->Unit(benchmark::kMillisecond);
// Depth 5, 10, 22; bar by bar (0) and over the range (1).
BENCHMARK(RunHiddenChain)->ArgNames({ "depth", "range" })->ArgsProduct({ { 5, 10, 22 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond);

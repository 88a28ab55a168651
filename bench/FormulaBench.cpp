// The shipped indicators MA, EMA, MACD, KDJ, RSI and BOLL over 100,000 bars: the formula
// interpreter running the store the build compiled and the same texts freshly compiled, against
// plain loops computing the indicators' definitions the fastest plain way (bench/PlainIndicators.h,
// equal to the interpreter's lines to the bit), each formula run as times the plain loop in the
// same run. And a chain of hidden statements without lines, each reading the one before twice:
// linear in its depth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/TechObjFormer.h"
#include "bench/BenchBars.h"
#include "bench/PlainIndicators.h"
#include "formula/FormulaIndex.h"
#include "formula/FormulaParser.h"
#include "market/AppPaths.h"

namespace {

constexpr int kBars = 100000;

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

// The middle of the values: one iteration the busy machine slowed does not move it.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The stored formula, the same text compiled afresh and the plain loop, one after the other in
// every iteration, so that a busy machine slows them alike; and the stored formula bar by bar
// (the walk every range took before), for the figures before and after. The ratios are the
// median of each iteration's own ratio.
void RunIndicator(benchmark::State& state, const char* name, void (PlainIndicators::*compute)()) {
    CompiledFormula* stored = Shipped(name);
    CompiledFormula* compiled = Compiled(name);
    if (!stored || !compiled) {
        state.SkipWithError("formula store not built");
        return;
    }
    Bound a(stored), b(compiled), walk(stored);
    walk.obj.m_nSeriesThreshold = 0x7FFFFFFF;  // bar by bar, as before the range evaluation
    PlainIndicators p(Bars());
    std::vector<double> storedMs, compiledMs, plainMs, storedX, compiledX, walkX;
    for (auto _ : state) {
        const double storedSeconds = Seconds([&] { a.obj.Calculate(Bars().data(), 0, kBars); });
        const double compiledSeconds = Seconds([&] { b.obj.Calculate(Bars().data(), 0, kBars); });
        const double walkSeconds = Seconds([&] { walk.obj.Calculate(Bars().data(), 0, kBars); });
        const double plainSeconds = Seconds([&] { (p.*compute)(); });
        benchmark::DoNotOptimize(a.obj.m_Lines[0][kBars - 1]);
        benchmark::DoNotOptimize(p.lines[0][kBars - 1]);
        storedMs.push_back(storedSeconds * 1e3);
        compiledMs.push_back(compiledSeconds * 1e3);
        plainMs.push_back(plainSeconds * 1e3);
        storedX.push_back(storedSeconds / plainSeconds);
        compiledX.push_back(compiledSeconds / plainSeconds);
        walkX.push_back(walkSeconds / plainSeconds);
    }
    state.counters["stored_ms"] = Median(storedMs);
    state.counters["compiled_ms"] = Median(compiledMs);
    state.counters["plain_ms"] = Median(plainMs);
    state.counters["stored_x"] = Median(storedX);
    state.counters["compiled_x"] = Median(compiledX);
    state.counters["bar_by_bar_x"] = Median(walkX);
    state.counters["target_x"] = 1.5;
}

}  // namespace

BENCHMARK_CAPTURE(RunIndicator, MA, "MA", &PlainIndicators::Ma)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunIndicator, EMA, "EMA", &PlainIndicators::Ema)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunIndicator, MACD, "MACD", &PlainIndicators::Macd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunIndicator, KDJ, "KDJ", &PlainIndicators::Kdj)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunIndicator, RSI, "RSI", &PlainIndicators::Rsi)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunIndicator, BOLL, "BOLL", &PlainIndicators::Boll)->Unit(benchmark::kMillisecond);
// Depth 5, 10, 22; bar by bar (0) and over the range (1).
BENCHMARK(RunHiddenChain)->ArgNames({ "depth", "range" })->ArgsProduct({ { 5, 10, 22 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond);

#pragma once
// A formula compiled from source and run by a formula indicator over fake bars.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/TechObjFormer.h"
#include "formula/FormulaIndex.h"
#include "formula/FormulaParser.h"
#include "market/AppPaths.h"
#include "platform/core/Clock.h"

// Loads the formula store the build compiled from the shipped sources.
inline void LoadShippedFormulaStore() {
    const std::string store = LIRANO_FORMULA_STORE;
    g_FormulaIdxPath = (store + "former.idx").c_str();
    g_FormulaConPath = (store + "former.con").c_str();
    LoadFormulaIndex();
}

// A fixed series of bars: a deterministic walk around 35.00 (prices in hundredths), one day
// apart from 2024-03-01 15:00 China time.
inline std::vector<KLineBar> FixedBars(int count = 60, int32_t level = 3500) {
    std::vector<KLineBar> bars(count);
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (int)((seed >> 16) % 1000);
    };
    int32_t close = level * 100;
    const int32_t start = (int32_t)CTime(2024, 3, 1, 15, 0, 0).GetTime();
    for (int i = 0; i < count; ++i) {
        KLineBar& b = bars[i];
        b.time = start + i * 86400;
        b.open = close + (next() - 500) * 2;
        close = b.open + (next() - 500) * 3;
        b.close = close;
        b.high = std::max(b.open, b.close) + next();
        b.low = std::min(b.open, b.close) - next();
        b.volume = 1000 + next() * 7;
        b.openInterest = 50000 + next() * 11;
    }
    return bars;
}

class FormulaRun {
public:
    FormulaRun() {
        m_pFormula = NewWorkingFormula(&m_hFormula);
        m_Obj.m_Chart.nPriceDivisor = 100;
    }
    ~FormulaRun() {
        m_Obj.Reset();
        DeleteWorkingFormula(m_hFormula);
    }
    FormulaRun(const FormulaRun&) = delete;
    FormulaRun& operator=(const FormulaRun&) = delete;

    // Parameters as "NAME=value" before compiling.
    FormulaRun& Param(const char* name, float value) {
        FormulaParam& p = m_pFormula->m_Params[m_nParams++];
        std::strcpy(p.name, name);
        p.current = p.defaultValue = value;
        return *this;
    }
    // Compiles and binds; false with the messages when the source does not compile.
    bool Compile(const std::string& source, BYTE type = FORMULA_TYPE_DEFAULT) {
        CFormulaReportTarget messages;
        if (CompileFormulaText(m_pFormula, source.c_str(), &messages, type) != 0) {
            ADD_FAILURE() << source << "\n" << messages.m_strMessages.c_str();
            return false;
        }
        return m_Obj.BindFormula(m_pFormula, type);
    }
    void Run(const std::vector<KLineBar>& bars) {
        m_Bars = bars;
        m_Obj.SetLength((int)m_Bars.size());
        m_Obj.Calculate(m_Bars.data(), 0, (int)m_Bars.size());
    }
    // Line `line` at every bar, no value as FLT_MAX.
    std::vector<double> Line(int line) const {
        std::vector<double> out;
        for (int i = 0; i < m_Obj.m_nLength; ++i) out.push_back(m_Obj.m_Lines[line][i]);
        return out;
    }
    std::vector<double> Signals(int line) {
        std::vector<double> out;
        for (int i = 0; i < m_Obj.m_nLength; ++i) out.push_back(m_Obj.GetSignalBytes(line)[i]);
        return out;
    }

    CTechObjFormer m_Obj;
    CompiledFormula* m_pFormula { nullptr };
    std::vector<KLineBar> m_Bars;

private:
    uint32_t m_hFormula { 0 };
    int m_nParams { 0 };
};

constexpr double kNoValue = FLT_MAX;

// Stored line values are 32-bit floats: compare to the reference at float precision, no value
// to no value.
inline ::testing::AssertionResult SameSeries(const std::vector<double>& actual, const std::vector<double>& expected) {
    if (actual.size() != expected.size()) return ::testing::AssertionFailure() << "lengths differ";
    for (size_t i = 0; i < actual.size(); ++i) {
        const double a = actual[i], e = expected[i];
        if (e == kNoValue || a == kNoValue) {
            if (a != e && !(e == kNoValue && a == (float)kNoValue)) {
                return ::testing::AssertionFailure() << "bar " << i << ": " << a << ", expected " << e;
            }
            continue;
        }
        const double tolerance = 1e-5 * std::max(1.0, std::fabs(e));
        if (std::fabs(a - e) > tolerance) return ::testing::AssertionFailure() << "bar " << i << ": " << a << ", expected " << e;
    }
    return ::testing::AssertionSuccess();
}

// Price series of the bars in price units.
inline std::vector<double> Prices(const std::vector<KLineBar>& b, int32_t KLineBar::*field) {
    std::vector<double> v;
    for (auto& x : b) v.push_back(x.*field / 100.0);
    return v;
}
inline std::vector<double> Closes(const std::vector<KLineBar>& b) { return Prices(b, &KLineBar::close); }
inline std::vector<double> Highs(const std::vector<KLineBar>& b) { return Prices(b, &KLineBar::high); }
inline std::vector<double> Lows(const std::vector<KLineBar>& b) { return Prices(b, &KLineBar::low); }
inline std::vector<double> Opens(const std::vector<KLineBar>& b) { return Prices(b, &KLineBar::open); }

#pragma once
// The shipped indicators MA, EMA, MACD, KDJ, RSI and BOLL computed by plain loops from their
// definitions, the fastest plain way: prices as doubles read from the bars once, every window
// summed in its own order, recurrences seeded as the definitions seed them, the EMA's factor
// 2 / (N + 1) worked out once. Values are doubles; a line holds 32-bit floats, and a statement
// that a later one reads is read from its line (a hidden one for a statement not drawn), as the
// formula objects keep them, so the lines are the formula interpreter's to the bit. A bar before
// a line's first has no value.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "market/KLineBar.h"

struct PlainIndicators {
    static constexpr float kNoValue = FLT_MAX;

    std::vector<double> close, high, low;  // the bars' prices in yuan
    std::vector<float> lines[4];           // the indicator's lines, in the order it draws them
    std::vector<float> hidden;             // the line of a statement not drawn (:=)
    std::vector<float> gains, moves;       // lines of expressions a function takes as its argument
    std::vector<double> values[4];         // averages and expressions without lines

    explicit PlainIndicators(const std::vector<KLineBar>& bars) {
        for (const KLineBar& b : bars) {
            close.push_back(b.close / 100.0);
            high.push_back(b.high / 100.0);
            low.push_back(b.low / 100.0);
        }
        for (auto& l : lines) l.assign(bars.size(), kNoValue);
        for (auto* l : { &hidden, &gains, &moves }) l->assign(bars.size(), kNoValue);
        for (auto& v : values) v.assign(bars.size(), 0);
    }
    int Bars() const { return (int)close.size(); }

    // MA(CLOSE, 5/10/20/60).
    void Ma() {
        const int periods[4] = { 5, 10, 20, 60 };
        for (int i = 0; i < 4; ++i) Average(close, periods[i], lines[i]);
    }

    // EMA(CLOSE, 5/10/20).
    void Ema() {
        const int periods[3] = { 5, 10, 20 };
        for (int i = 0; i < 3; ++i) {
            Exponential(close, periods[i], 0, values[i]);
            Narrow(values[i], periods[i] - 1, lines[i]);
        }
    }

    // DIFF: EMA(CLOSE, 12) - EMA(CLOSE, 26); DEA: EMA(DIFF, 9); MACD: (DIFF - DEA) * 2.
    void Macd() {
        Exponential(close, 12, 0, values[0]);
        Exponential(close, 26, 0, values[1]);
        std::vector<float>& diff = lines[0];
        for (int h = 25; h < Bars(); ++h) diff[h] = (float)(values[0][h] - values[1][h]);
        Exponential(diff, 9, 25, values[2]);
        Narrow(values[2], 33, lines[1]);
        for (int h = 33; h < Bars(); ++h) lines[2][h] = (float)(((double)diff[h] - lines[1][h]) * 2);
    }

    // RSV := (CLOSE - LLV(LOW, 9)) / (HHV(HIGH, 9) - LLV(LOW, 9)) * 100; K: SMA(RSV, 3, 1);
    // D: SMA(K, 3, 1); J: 3 * K - 2 * D. A division by 0 gives 0; RSV has a line of its own
    // (hidden), which K reads.
    void Kdj() {
        for (int h = 8; h < Bars(); ++h) {
            double lo = low[h - 8], hi = high[h - 8];
            for (int j = h - 7; j <= h; ++j) lo = std::min(lo, low[j]), hi = std::max(hi, high[j]);
            hidden[h] = (float)(hi - lo == 0 ? 0 : (close[h] - lo) / (hi - lo) * 100);
        }
        Smoothed(hidden, 3, 9, values[0]);
        Narrow(values[0], 9, lines[0]);
        Smoothed(lines[0], 3, 10, values[1]);
        Narrow(values[1], 10, lines[1]);
        for (int h = 10; h < Bars(); ++h) lines[2][h] = (float)(3 * (double)lines[0][h] - 2 * (double)lines[1][h]);
    }

    // LC := REF(CLOSE, 1); RSIn: SMA(MAX(CLOSE - LC, 0), n, 1) / SMA(ABS(CLOSE - LC), n, 1) * 100
    // for n = 6, 12, 24. A division by 0 gives 0. LC has a line of its own (hidden), and so has
    // each expression a function takes as its argument (CLOSE - LC, MAX(...), ABS(...)).
    void Rsi() {
        for (int h = 1; h < Bars(); ++h) {
            hidden[h] = (float)close[h - 1];
            const float change = (float)(close[h] - hidden[h]);
            gains[h] = (float)std::max<double>(change, 0);
            moves[h] = (float)std::fabs((double)change);
        }
        const int periods[3] = { 6, 12, 24 };
        for (int i = 0; i < 3; ++i) {
            Smoothed(gains, periods[i], 2, values[0]);
            Smoothed(moves, periods[i], 2, values[1]);
            for (int h = 2; h < Bars(); ++h)
                lines[i][h] = (float)(values[1][h] == 0 ? 0 : values[0][h] / values[1][h] * 100);
        }
    }

    // BOLL: MA(CLOSE, 20); UB: BOLL + 2 * STD(CLOSE, 20); LB: BOLL - 2 * STD(CLOSE, 20).
    void Boll() {
        Average(close, 20, lines[0]);
        for (int h = 19; h < Bars(); ++h) {
            double sum = 0;
            for (int j = h - 19; j <= h; ++j) sum += close[j];
            const double mean = sum / 20;
            double dev = 0;
            for (int j = h - 19; j <= h; ++j) dev += (close[j] - mean) * (close[j] - mean);
            const double std = std::sqrt(dev / 19);
            lines[1][h] = (float)(lines[0][h] + 2 * std);
            lines[2][h] = (float)(lines[0][h] - 2 * std);
        }
    }

private:
    // MA(x, n): the sum of the window's values from its first, divided by n. Two neighbouring
    // windows are summed side by side, each in its own order: two chains of additions instead of
    // one, the same values.
    template <class X>
    void Average(const X& x, int n, std::vector<float>& out) const {
        int h = n - 1;
        for (; h + 1 < Bars(); h += 2) {
            double sum0 = 0, sum1 = 0;
            for (int j = h - n + 1; j <= h; ++j) {
                sum0 += x[j];
                sum1 += x[j + 1];
            }
            out[h] = (float)(sum0 / n);
            out[h + 1] = (float)(sum1 / n);
        }
        for (; h < Bars(); ++h) {
            double sum = 0;
            for (int j = h - n + 1; j <= h; ++j) sum += x[j];
            out[h] = (float)(sum / n);
        }
    }

    // EMA(x, n) of values from bar `first`: seeded with the average of the first n, then
    // B + (X - B) * 2 / (n + 1) with the factor worked out once.
    template <class X>
    void Exponential(const X& x, int n, int first, std::vector<double>& b) const {
        const int seed = first + n - 1;
        double sum = 0;
        for (int j = first; j <= seed; ++j) sum += x[j];
        b[seed] = sum / n;
        const double k = 2.0 / (n + 1);
        for (int h = seed + 1; h < Bars(); ++h) b[h] = b[h - 1] + (x[h] - b[h - 1]) * k;
    }

    // SMA(x, n, 1) with its first value at bar `seed`: (X + (n - 1) * B) / n.
    template <class X>
    void Smoothed(const X& x, int n, int seed, std::vector<double>& b) const {
        b[seed] = x[seed];
        for (int h = seed + 1; h < Bars(); ++h) b[h] = (x[h] + (n - 1) * b[h - 1]) / n;
    }

    static void Narrow(const std::vector<double>& values, int first, std::vector<float>& line) {
        for (size_t h = (size_t)first; h < values.size(); ++h) line[h] = (float)values[h];
    }
};

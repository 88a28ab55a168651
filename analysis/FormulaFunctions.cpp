// The function library of the formula language, evaluated bar by bar.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "analysis/TechObjFormer.h"
#include "formula/FormulaMath.h"
#include "formula/FormulaVocabulary.h"
#include "market/ErrorLog.h"
#include "platform/core/Clock.h"

namespace {

// FLT_MAX survives the trip between float and double unchanged, so bars without a value can be
// recognised with a plain ==.
constexpr double kFunctionNoValue = FLT_MAX;
// At the smallest bucket width of 0.01 the table reaches up to a price of 40; COST widens the
// buckets above that.
constexpr int kCostBuckets = 4000;

void FunctionLog(int place) { LogError(100, 300, place, nullptr); }

int Trunc(double v) { return FormulaPeriod(v); }

}  // namespace

// A period from a value: cut toward zero and clamped first, so that a period from a series or
// one without a value (DRAWNULL) leaves room for n + 1 and h - n. No chart has this many bars.
int FormulaPeriod(double v) {
    constexpr int kMaxPeriod = 0x3FFFFFFF;
    // Only NaN differs from itself; it becomes 0 because casting it to int is undefined. The
    // clamps below do the same service for values beyond int, FLT_MAX included.
    if (!(v == v)) return 0;
    if (v >= kMaxPeriod) return kMaxPeriod;
    if (v <= -kMaxPeriod) return -kMaxPeriod;
    return (int)v;
}

bool FormulaInt(double v, int32_t* pOut) {
    // The bounds are open because the cast cuts toward zero: -2147483648.9 still fits as
    // -2147483648. Written as a negated range, the test refuses NaN too.
    if (!(v > -2147483649.0 && v < 2147483648.0) || v == kFunctionNoValue) return false;
    *pOut = (int32_t)v;
    return true;
}

// Adds the bars from..to inclusive, 0 when from lies past to. The source is a ready line, a raw
// field found at every seventh element and scaled by the divisor, or the argument evaluated bar by
// bar.
double CTechObjFormer::ArgReader::Sum(int from, int to) const {
    double sum = 0;
    if (line) {
        for (int j = from; j <= to; ++j) sum += line[j];
    } else if (field) {
        for (int j = from; j <= to; ++j) sum += field[(size_t)j * 7] / divisor;
    } else {
        for (int j = from; j <= to; ++j) sum += self->EvalArg(call, k, j);
    }
    return sum;
}

// Returns the bar, not the value. The strict comparisons keep the earliest of equal values, so 5,
// 7, 7 yields the first 7. The bar `from` is read even when the range is empty, so it must be
// valid.
int CTechObjFormer::ArgReader::Extreme(int from, int to, bool highest) const {
    double r = (*this)(from);
    int at = from;
    if (field && highest) {
        for (int j = from + 1; j <= to; ++j) {
            const double v = field[(size_t)j * 7] / divisor;
            if (v > r) r = v, at = j;
        }
    } else if (field) {
        for (int j = from + 1; j <= to; ++j) {
            const double v = field[(size_t)j * 7] / divisor;
            if (v < r) r = v, at = j;
        }
    } else {
        // A first bar without a value gives way to any value.
        for (int j = from + 1; j <= to; ++j) {
            const double v = (*this)(j);
            if (highest ? (r == kFunctionNoValue || v > r) : v < r) r = v, at = j;
        }
    }
    return at;
}

// The buffer that a call keeps between bars, or null when none can be had; callers then return 0.
// It stays owned by m_CallStates.
FormulaCallState* CTechObjFormer::CallState(const FormulaNode* pCall, BYTE nBufferKind) {
    const int at = GetCallState(pCall, &nBufferKind, 0);
    return at < 0 ? nullptr : m_CallStates[at].get();
}

// The number of bars a call needs before its first result; the callers treat bar depth - 1 as the
// first usable one. A negative stored count means it has to be worked out with the current
// parameters.
int CTechObjFormer::CallDepth(const FormulaNode* pCall) {
    if (pCall->call.bars >= 0) return pCall->call.bars;
    BYTE flags = 0;
    return m_pFormula->GetCallBars(const_cast<FormulaNode*>(pCall), m_VarInfo.data(), m_fCurParams, &flags);
}

double CTechObjFormer::CallFunction(const FormulaNode* c, int h) {
    const int f = c->call.func;
    // A negative first index marks a call without arguments; otherwise both ends count, so 4..6
    // are three.
    const int count = c->call.first < 0 ? 0 : c->call.last - c->call.first + 1;
    if (f >= 2100 && f <= 2169) return Windowed(c, f, count, h);
    if (f >= 2171 && f <= 2180) return Smoothing(c, f, count, h);
    if (f >= FUNC_ZIG && f <= FUNC_TROUGHBARS) return ZigFamily(c, f, count, h);
    if (f >= FUNC_CROSS && f <= FUNC_DOWNNDAY) return Signal(c, f, count, h);
    switch (count) {
    case 3:
        // The condition holds only at exactly 1; any other value, a missing one included, takes
        // the other branch. Just the chosen branch is evaluated on this bar.
        if (f == FUNC_IF) return EvalArg(c, 0, h) == 1 ? EvalArg(c, 1, h) : EvalArg(c, 2, h);
        if (f == FUNC_IFN) return EvalArg(c, 0, h) == 1 ? EvalArg(c, 2, h) : EvalArg(c, 1, h);
        FunctionLog(127);
        return 0;
    case 2:
        return TwoArguments(c, f, h);
    case 1:
        return OneArgument(c, f, h);
    default:
        FunctionLog(131);
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Windows over the bars up to h (ids 2100..2169)

double CTechObjFormer::Windowed(const FormulaNode* c, int f, int count, int h) {
    if (count < 2) {
        FunctionLog(113);
        return 0;
    }
    // The length is read at bar h, so it may change from bar to bar. A length of 0 means all bars
    // from the start for SUM, COUNT and the HHV group, while the averages have no value then.
    const int n = Trunc(EvalArg(c, 1, h));
    if (n < 0) return 0;
    const int d = CallDepth(c);
    if ((int64_t)h + 1 < d) return 0;
    const ArgReader x = Reader(c, 0);
    // Windows of a fixed length never reach before bar 0, whatever length a series gives them.
    const int from = h - n + 1;
    // At h = 3 a length of 5 starts at bar -1 and does not fit.
    const bool windowFits = n > 0 && from >= 0;

    switch (f) {
    case FUNC_MA:
        if (h < d - 1) return 0;
        if (!windowFits) return kFunctionNoValue;
        return x.Sum(from, h) / n;
    case FUNC_EMA:
    case FUNC_EXPMEMA: {
        if (n == 0) return kFunctionNoValue;
        // The recursive averages keep their results in the call state: nNext is the first bar not
        // yet computed, and each call catches up from there to h. Asking for an earlier h lowers
        // nNext, and later bars are then recomputed from b[h].
        FormulaCallState* state = CallState(c, CALL_DOUBLES);
        if (!state) return 0;
        FormulaCallState& s = *state;
        double* b = s.values.get();
        const int start = std::max(d - n, 0);
        s.nNext = std::max(s.nNext, start);
        const double k = 2.0 / (n + 1);
        for (int j = s.nNext; j <= h; ++j) {
            // EMA first gathers a running sum and turns it into an average at bar d - 1, whereas
            // EXPMEMA starts from the first value itself. For 1, 2, 3, 4 with n = 3 and d = 3, EMA
            // stores 1, 3, 2, 3 and EXPMEMA 1, 1.5, 2.25, 3.125.
            const double v = x(j);
            if (j == start) b[j] = v;
            else if (f == FUNC_EMA && j <= d - 1) b[j] = v + b[j - 1];
            else b[j] = b[j - 1] + (v - b[j - 1]) * k;
            // EMA's seed is the simple average of its first values.
            if (f == FUNC_EMA && j == d - 1) b[j] /= d - start;
        }
        s.nNext = h + 1;
        return b[h];
    }
    case FUNC_SMA:
    case FUNC_MEMA: {
        if (f == FUNC_SMA && count < 3) {
            FunctionLog(116);
            return 0;
        }
        if (n == 0) return kFunctionNoValue;
        const double m = f == FUNC_SMA ? EvalArg(c, 2, h) : 1;
        FormulaCallState* state = CallState(c, CALL_DOUBLES);
        if (!state) return 0;
        FormulaCallState& s = *state;
        double* b = s.values.get();
        for (int j = s.nNext; j <= h; ++j) {
            if (j < d - 1) {
                b[j] = kFunctionNoValue;
            } else if (j == d - 1) {
                if (f == FUNC_SMA) {
                    b[j] = x(j);
                } else {
                    // MEMA's seed is the mean of up to n values; clipped at bar 0, it divides by
                    // the number really added.
                    const int first = std::max(j - n + 1, 0);
                    double sum = 0;
                    for (int i = first; i <= j; ++i) sum += x(i);
                    b[j] = sum / (j - first + 1);
                }
            } else {
                // The new value weighs m parts in n: with n = 3, m = 1, a previous 6 and a new 9
                // the result is (9 + 12) / 3 = 7.
                b[j] = (x(j) * m + (n - m) * b[j - 1]) / n;
            }
        }
        s.nNext = h + 1;
        return b[h];
    }
    case FUNC_EXPMA: {
        FormulaCallState* state = CallState(c, CALL_DOUBLES);
        if (!state) return 0;
        FormulaCallState& s = *state;
        double* b = s.values.get();
        // Seeds at bar d, one later than the averages above, so bar d - 1 passes the depth check
        // but still has no value.
        s.nNext = std::max(s.nNext, d);
        for (int j = s.nNext; j <= h; ++j) b[j] = j == d ? x(j) : b[j - 1] + (x(j) - b[j - 1]) * 2 / (n + 1);
        s.nNext = h + 1;
        return h >= d ? b[h] : kFunctionNoValue;
    }
    case FUNC_SUM: {
        // The sum starts no earlier than the first bar its series has a value (a length of 0
        // counts as 1 in the depth).
        int start = n == 0 ? 0 : std::max(from, 0);
        // Bars without a value hold FLT_MAX and would swamp the sum. With n = 5 and d = 7 the sum
        // never starts before bar 2.
        start = std::max(start, d - std::max(n, 1));
        if (start > h) return 0;
        return x.Sum(start, h);
    }
    case FUNC_COUNT: {
        const int start = n == 0 ? 0 : std::max(from, 0);
        int hits = 0;
        for (int j = start; j <= h; ++j) {
            // A bar without a value does not meet the condition.
            const double v = x(j);
            hits += v != 0 && v != kFunctionNoValue;
        }
        return hits;
    }
    case FUNC_REF:
        // A step back past the start reads bar 0: h = 2 with n = 5 gives the first value.
        return x(std::max(h - n, 0));
    case FUNC_HHV:
    case FUNC_LLV:
    case FUNC_HHVBARS:
    case FUNC_LLVBARS: {
        const int start = n == 0 ? 0 : std::max(from, 0);
        const int at = x.Extreme(start, h, f == FUNC_HHV || f == FUNC_HHVBARS);
        // Extreme returns the earliest of equal bars, so the BARS forms report the farthest one:
        // 9, 7, 9 gives 2 at the last bar.
        return f == FUNC_HHV || f == FUNC_LLV ? x(at) : h - at;
    }
    case FUNC_SAR:
        return Sar(c, h);
    case FUNC_BACKSET: {
        FormulaCallState* state = CallState(c, CALL_DOUBLES);
        if (!state) return 0;
        FormulaCallState& s = *state;
        double* b = s.values.get();
        // All bars are filled in one pass, and later calls just read. The pass must run upward so
        // that a signal overwrites the zeros already set before it: with n = 3 a signal on bar 5
        // marks bars 3, 4 and 5. A result can therefore depend on bars after h.
        if (s.nNext < m_nBarCount) {
            for (int m = std::max(m_nCalcStart, d); m < m_nBarCount; ++m) {
                if (x(m) == 1) {
                    for (int i = m; i >= std::max(m - n + 1, 0); --i) b[i] = 1;
                } else {
                    b[m] = 0;
                }
            }
            s.nNext = m_nBarCount;
        }
        return b[h];
    }
    case FUNC_AVEDEV:
    case FUNC_DEVSQ:
    case FUNC_VARP:
    case FUNC_VAR:
    case FUNC_STDP:
    case FUNC_STD: {
        if (h < d - 1) return 0;
        // VAR and STD of one value would divide by zero: no value.
        if (!windowFits || ((f == FUNC_VAR || f == FUNC_STD) && n == 1)) return kFunctionNoValue;
        // One loop serves six functions: AVEDEV adds absolute distances from the mean, the others
        // squared ones, and FinishDeviation completes the result from f and n.
        const double mean = x.Sum(from, h) / n;
        double dev = 0;
        for (int j = from; j <= h; ++j) {
            const double e = x(j) - mean;
            dev += f == FUNC_AVEDEV ? std::fabs(e) : e * e;
        }
        return FinishDeviation(f, n, dev);
    }
    case FUNC_SLOPE:
    case FUNC_FORCAST: {
        if (h < d - 1) return 0;
        if (!windowFits) return kFunctionNoValue;
        // Fits a least squares line over the bar numbers; mid is their mean, 8 for bars 6..10.
        // Values 1, 2, 3 on bars 0..2 give slope (8 - 6) / (5 - 3) = 1, and FORCAST reads the line
        // one bar ahead: 2 + 1 * (3 - 1) = 4.
        const double mid = h - (n - 1) / 2.0;
        double sum = 0, squares = 0, products = 0;
        for (int j = from; j <= h; ++j) {
            const double v = x(j);
            sum += v;
            squares += (double)j * j;
            products += j * v;
        }
        const double mean = sum / n;
        double den = squares - n * mid * mid;
        // A window of one bar has no spread. The numerator is 0 there as well, so dividing by 1
        // gives a flat line.
        if (den == 0) den = 1;
        const double slope = (products - n * mean * mid) / den;
        return f == FUNC_SLOPE ? slope : mean + slope * (h + 1 - mid);
    }
    default:
        FunctionLog(119);
        return 0;
    }
}

double CTechObjFormer::Sar(const FormulaNode* c, int h) {
    BYTE flags = 0;
    CSarCalc* sar = FindSarState(c, &flags);
    // The series is computed through the last bar in one go, with the arguments as they stand at
    // the bar h of that call.
    if (sar->m_nNext < m_nBarCount && m_pBars) {
        sar->Setup((float)EvalArg(c, 0, h), Trunc(EvalArg(c, 1, h)), (float)EvalArg(c, 2, h));
        sar->Calc(m_pBars, sar->m_nNext, m_nBarCount);
    }
    if (h < 0 || h >= (int)sar->m_Sar.size()) return 0;
    const float v = sar->m_Sar[h];
    // A bar without a SAR keeps no value rather than a scaled marker.
    if (v == FLT_MAX) return kFunctionNoValue;
    // The calculation runs on the raw bars, so the result is scaled like other prices: 1050 with a
    // divisor of 100 becomes 10.5. A divisor of 0 leaves it unscaled.
    return m_Chart.nPriceDivisor ? (double)v / m_Chart.nPriceDivisor : v;
}

// ---------------------------------------------------------------------------------------------
// Smoothing and chip distribution (ids 2171..2180)

double CTechObjFormer::Smoothing(const FormulaNode* c, int f, int count, int h) {
    const ArgReader x = Reader(c, 0);
    switch (f) {
    case FUNC_DMA: {
        if (count != 2) {
            FunctionLog(120);
            return 0;
        }
        FormulaCallState* state = CallState(c, CALL_DOUBLES);
        if (!state) return 0;
        FormulaCallState& s = *state;
        double* b = s.values.get();
        for (int j = s.nNext; j <= h; ++j) {
            if (j == 0) {
                b[0] = x(0);
                continue;
            }
            double a = EvalArg(c, 1, j);
            // A weight outside that range becomes 0, which repeats the previous result. A weight
            // of 0.25 moves 10 toward 14 by a quarter, to 11.
            if (a == kFunctionNoValue || Trunc(a) != 0) a = 0;  // the weight lies strictly between -1 and 1
            b[j] = a * x(j) + (1 - a) * b[j - 1];
        }
        s.nNext = h + 1;
        return b[h];
    }
    case FUNC_WINNER:
    case FUNC_COST: {
        if (count != 1) {
            FunctionLog(123);
            return 0;
        }
        FormulaCallState* state = CallState(c, CALL_DOUBLES);
        if (!state) return 0;
        FormulaCallState& s = *state;
        double* b = s.values.get();
        // COST fills all bars on its first full run, so bars below nNext are answered from the
        // buffer.
        if (f == FUNC_COST && (h < s.nNext || s.nCapacity == 0)) return b[h];
        const double capital = GetFinanceField(FINANCE_CAPITAL, 0);
        if (capital == 0) return 0;
        if (f == FUNC_WINNER) {
            for (int k = s.nNext; k <= h; ++k) {
                const double p = x(k);
                double w = 0;
                // The price differs on each bar k, so the whole history is replayed for it, and
                // the work grows with the square of the bar count. On each bar a share of the
                // holdings changes hands, spread evenly from low to high. A share of 0.2, half of
                // it below p, moves w = 0.8 to 0.8 * 0.8 + 0.5 * 0.2 = 0.74.
                for (int i = 0; i <= k; ++i) {
                    const double share = GetSeriesValue(i, SERIES_VOL, 0) * 130 / capital;
                    const double lo = GetSeriesValue(i, SERIES_LOW, 0), hi = GetSeriesValue(i, SERIES_HIGH, 0);
                    double below;
                    // A bar with a single price has no range to divide by; it counts half when p
                    // equals that price.
                    if (hi == lo) below = p == lo ? 0.5 : p < lo ? 0 : 1;
                    else below = p <= lo ? 0 : p >= hi ? 1 : (p - lo) / (hi - lo);
                    w = i == 0 ? below : (1 - share) * w + below * share;
                }
                b[k] = w;
            }
            s.nNext = h + 1;
            return b[h];
        }
        // COST: the price below which the given percentage of the chips lies.
        const double part = x(0) * 0.01;
        // The percentage is taken from bar 0 and holds for all bars: 50 gives 0.5. Values at or
        // beyond 0 and 100 have no answer.
        if (part <= 0 || part >= 1) return 0;
        std::vector<double> buckets(kCostBuckets, 0.0);
        double maxHigh = -DBL_MAX, minLow = DBL_MAX, chips = 0;
        for (int i = 0; i < m_nBarCount; ++i) {
            b[i] = kFunctionNoValue;
            const double hi = GetSeriesValue(i, SERIES_HIGH, 0), lo = GetSeriesValue(i, SERIES_LOW, 0);
            const double volume = GetSeriesValue(i, SERIES_VOL, 0);
            maxHigh = std::max(maxHigh, hi);
            minLow = std::min(minLow, lo);
            const double keep = 1 - volume * 100 / capital;
            chips = chips * keep + volume;
            // From a highest price of 40 on, the width grows with it, so the table keeps its size:
            // 80.2 gives buckets of 0.02.
            const double width = maxHigh * 100 < kCostBuckets ? 0.01 : maxHigh * 0.00024937655860349125;
            // The top of the range shares the last bucket rather than running past the table.
            auto bucket = [&](double q) {
                // The limits are tested before the cast, so neither NaN nor a huge quotient
                // reaches the conversion to int.
                const double v = q / width;
                return v <= 0 || !(v == v) ? 0 : v >= kCostBuckets - 1 ? kCostBuckets - 1 : (int)v;
            };
            const int low = bucket(minLow), high = bucket(maxHigh);
            if (i > 0)
                for (int k = low; k <= high; ++k) buckets[k] *= keep;
            // A bar with a single price gets a range of one cent, which avoids a division by zero.
            // A volume of 1000 over a range of 0.10 puts 100 into each bucket of 0.01.
            const double range = hi - lo == 0 ? 0.01 : hi - lo;
            for (int k = bucket(lo); k <= bucket(hi); ++k) buckets[k] += volume / (range / width);
            const double target = chips * part;
            double sum = 0;
            // Adds up from the cheapest bucket and stops at the first one that lifts the sum over
            // the target; the price is its lower edge, so bucket 1250 of width 0.01 means 12.5.
            for (int k = low; k <= high; ++k) {
                sum += buckets[k];
                if (sum > target) {
                    b[i] = k * width;
                    break;
                }
            }
        }
        s.nNext = m_nBarCount;
        return b[h];
    }
    default:
        FunctionLog(124);
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Signals (ids 2200..2207): conditions kept per bar

double CTechObjFormer::Signal(const FormulaNode* c, int f, int count, int h) {
    if (f == 2205) {
        FunctionLog(126);
        return 0;
    }
    const int wanted = f == FUNC_LONGCROSS || f == FUNC_LAST ? 3 : 2;
    if (count != wanted) return 0;
    const bool days = f == FUNC_UPNDAY || f == FUNC_DOWNNDAY;
    // UPNDAY and DOWNNDAY compare values and so keep doubles; the others need just a yes or no per
    // bar.
    FormulaCallState* state = CallState(c, days ? CALL_DOUBLES : CALL_BYTES);
    if (!state) return 0;
    FormulaCallState& s = *state;
    if (days) {
        double* b = s.values.get();
        b[h] = EvalArg(c, 0, h);  // always refreshed: next does not move
        const int64_t lo = (int64_t)h - Trunc(EvalArg(c, 1, h));
        if (lo < 0) return 0;
        // Checks n steps between neighbours, and equal values pass. With h = 10 and n = 3 these
        // are the steps from bar 7 to bar 10, which relies on the earlier bars having been stored
        // by their own calls.
        for (int i = (int)lo; i < h; ++i)
            if (f == FUNC_UPNDAY ? !(b[i] <= b[i + 1]) : !(b[i] >= b[i + 1])) return 0;
        return 1;
    }
    BYTE* b = s.bytes.get();
    // Read before nNext moves on: it tells whether the calls had reached bar h - 1, without which
    // b[h - 1] says nothing about a crossing.
    const bool earlierKnown = s.nNext >= h;
    s.nNext = h + 1;
    switch (f) {
    case FUNC_CROSS:
    case FUNC_LONGCROSS: {
        // The flag means "first below second". A crossing is a 1 followed by a 0, so reaching
        // equality counts: 9 against 10 and then 10 against 10 crosses on the second bar.
        b[h] = EvalArg(c, 0, h) < EvalArg(c, 1, h) ? 1 : 0;
        if (h == 0 || !earlierKnown || b[h] != 0 || b[h - 1] != 1) return 0;
        if (f == FUNC_CROSS) return 1;
        const int n = Trunc(EvalArg(c, 2, h));
        // The n bars before the crossing must all lie below; near the start just the existing ones
        // are checked.
        for (int i = h - 1; i >= std::max<int64_t>((int64_t)h - n, 0); --i)
            if (b[i] != 1) return 0;
        return 1;
    }
    case FUNC_EXIST:
    case FUNC_EVERY: {
        const int n = Trunc(EvalArg(c, 1, h));
        // Stored before any early return, because the windows of later bars read this flag.
        b[h] = EvalArg(c, 0, h) == 1 ? 1 : 0;
        if (n <= 0) return 0;
        const int lo = h - n + 1;
        if (lo < 0) return 0;
        for (int i = lo; i <= h; ++i) {
            if (f == FUNC_EXIST && b[i] == 1) return 1;
            if (f == FUNC_EVERY && b[i] != 1) return 0;
        }
        return f == FUNC_EVERY ? 1 : 0;
    }
    case FUNC_LAST: {
        const int a = Trunc(EvalArg(c, 1, h)), bb = Trunc(EvalArg(c, 2, h));
        b[h] = EvalArg(c, 0, h) == 1 ? 1 : 0;
        if (a <= 0 || bb <= 0 || a <= bb) return 0;
        const int lo = h - a + 1;
        if (lo < 0) return 0;
        // The condition must hold from a - 1 to bb - 1 bars ago. With h = 20, a = 10 and bb = 5
        // these are bars 11 to 16; newer bars are ignored.
        for (int i = h - bb + 1; i >= lo; --i)
            if (b[i] != 1) return 0;
        return 1;
    }
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Functions of two and one arguments

double CTechObjFormer::TwoArguments(const FormulaNode* c, int f, int h) {
    const double a = EvalArg(c, 0, h);
    const double b = EvalArg(c, 1, h);
    switch (f) {
    case FUNC_SUMBARS: {
        // Counts the bars, this one included, whose sum reaches b. Going back over 3, 4, 5 with b
        // = 10, the sums 3, 7, 12 give 3 bars; 0 means the sum was never reached.
        if (a >= b) return 1;
        double sum = a;
        for (int j = h - 1; j >= 0; --j) {
            sum += EvalArg(c, 0, j);
            if (sum >= b) return h - j + 1;
        }
        return 0;
    }
    case FUNC_FILTER: {
        // A signal holds, then the next N bars are cleared.
        FormulaCallState* state = CallState(c, CALL_BYTES);
        if (!state) return 0;
        FormulaCallState& s = *state;
        BYTE* taken = s.bytes.get();
        const int n = std::max(Trunc(b), 0);
        // Bar h is redone even if already stored, so a changed signal on it takes effect. With n =
        // 3, signals on bars 5, 7 and 9 keep 5 and 9: bar 7 is blocked by 5, and bar 9 looks back
        // to 6 only.
        for (int j = std::min(s.nNext, h); j <= h; ++j) {
            bool quiet = true;
            for (int i = std::max(j - n, 0); i < j && quiet; ++i) quiet = taken[i] == 0;
            taken[j] = quiet && (j == h ? a : EvalArg(c, 0, j)) == 1 ? 1 : 0;
        }
        s.nNext = h + 1;
        return taken[h];
    }
    case FUNC_REFDATE: {
        // The value on the last bar of the given date (DATE's form).
        const int date = Trunc(b);
        if (!m_pBars || date <= 0) return 0;
        // The year is counted from 1900, so 1240315 is 15 March 2024.
        const CTime day(date / 10000 + 1900, date / 100 % 100, date % 100, 0, 0, 0);
        const time_t from = day.GetTime(), to = from + 86400;
        int lo = 0, hi = m_nBarCount - 1, found = -1;
        // The bars must be in ascending time order. The search finds the last bar before the end
        // of the day, which may belong to an earlier day, so its time is checked against `from`
        // afterwards.
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (m_pBars[mid].time < to) found = mid, lo = mid + 1;
            else hi = mid - 1;
        }
        if (found < 0 || m_pBars[found].time < from) return 0;
        return found == h ? a : EvalArg(c, 0, found);
    }
    case FUNC_MAX: return a >= b ? a : b;
    case FUNC_MIN: return a <= b ? a : b;
    case FUNC_POW: return std::pow(a, b);
    default:
        FunctionLog(128);
        return 0;
    }
}

double CTechObjFormer::OneArgument(const FormulaNode* c, int f, int h) {
    const ArgReader x = Reader(c, 0);
    switch (f) {
    case FUNC_BARSCOUNT:
        // Both ends count: a series that begins on bar 2 gives 4 at bar 5. BARSLAST and BARSSINCE
        // count the same way, so a hit on the current bar gives 1 and 0 means no hit.
        for (int j = 0; j <= h; ++j)
            if (x(j) != kFunctionNoValue) return h - j + 1;
        return 0;
    case FUNC_BARSLAST:
        for (int j = h; j >= 0; --j)
            if (x(j) != 0) return h - j + 1;
        return 0;
    case FUNC_BARSSINCE:
        for (int j = 0; j <= h; ++j)
            if (x(j) != 0) return h - j + 1;
        return 0;
    case FUNC_BARSLASTCOUNT: {
        // The bars in a row, up to this one, on which the condition holds.
        int run = 0;
        for (int j = h; j >= 0; --j) {
            const double v = x(j);
            if (v == 0 || v == kFunctionNoValue) break;
            ++run;
        }
        return run;
    }
    case FUNC_RETRUN: return -FLT_MAX;
    case FUNC_SIN: case FUNC_COS: case FUNC_TAN: case FUNC_ASIN: case FUNC_ACOS: case FUNC_ATAN:
    case FUNC_EXP: case FUNC_LN: case FUNC_LOG: case FUNC_ABS: case FUNC_SQRT: {
        double result = 0;
        // The result stays 0 if the function writes nothing.
        ApplyMathFunction(f, x(h), &result);
        return result;
    }
    default:
        FunctionLog(130);
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// The zigzag family: turning points of a series, recomputed over all bars once per calculation

namespace {

// Works on arrays borrowed from the caller: x is the series, r receives the line, flags marks the
// confirmed turns (2 a peak, 1 a trough), and p is the smallest move as a fraction.
struct ZigPass {
    const double* x;
    double* r;
    BYTE* flags;
    double p;

    // The line from the start of the series runs from its first bar with a value.
    int First(int limit) const {
        int j = 0;
        while (j < limit && x[j] == FLT_MAX) ++j;
        return j;
    }
    void Line(int a, int b) {
        if (a > b) std::swap(a, b);
        // Both ends are included, and a single point is handled apart to avoid dividing by zero.
        // From 10 on bar 2 to 16 on bar 5 the line reads 10, 12, 14, 16.
        for (int i = a; i <= b; ++i) r[i] = b == a ? x[a] : x[a] + (x[b] - x[a]) * (i - a) / (double)(b - a);
    }
    // Walks from the start point to `end` (exclusive) by `step`; returns the last confirmed point
    // and leaves the open candidate (-1 none).
    int Walk(int start, BYTE kind, int end, int step, int* pCandidate, BYTE* pCandidateKind) {
        int last = start, candidate = -1;
        BYTE candidateKind = 0;
        // Moves are always measured from the point earlier in time. With p = 0.1 a rise from 100
        // needs 110 walking forward, but walking back a peak needs 111.1, from which a fall of a
        // tenth leads to 100.
        const bool back = step < 0;
        for (int j = start + step; j != end; j += step) {
            const double v = x[j];
            if (v == FLT_MAX) continue;
            if (candidate < 0) {
                const double u = x[last];
                if (v >= (back ? u / (1 - p) : u * (1 + p))) candidate = j, candidateKind = 2;
                else if (v <= (back ? u / (1 + p) : u * (1 - p))) candidate = j, candidateKind = 1;
                continue;
            }
            const double u = x[candidate];
            bool confirmed = false;
            if (candidateKind == 2) {
                // A further extreme moves the candidate along; only a reversal by p from it
                // confirms the turn.
                if (v > u) candidate = j;
                else confirmed = v < (back ? u / (1 + p) : u * (1 - p));
            } else {
                if (v < u) candidate = j;
                else confirmed = v > (back ? u / (1 - p) : u * (1 + p));
            }
            if (!confirmed) continue;
            flags[last] = last == start ? kind : flags[last];
            flags[candidate] = candidateKind;
            Line(last, candidate);
            last = candidate;
            // The bar that confirms one turn opens the opposite one: with p = 0.1 a peak at 20 is
            // confirmed by 17.9, which becomes the first trough candidate.
            candidate = j;
            candidateKind = candidateKind == 2 ? 1 : 2;
        }
        *pCandidate = candidate;
        *pCandidateKind = candidateKind;
        return last;
    }
};

}  // namespace

double CTechObjFormer::ZigFamily(const FormulaNode* c, int f, int count, int h) {
    if (count < 2) {
        FunctionLog(112);
        return 0;
    }
    BYTE kind = CALL_DOUBLES;
    // The last argument keeps two buffers of the same call apart, one for the line with its flags
    // and one for the input series.
    const int atR = GetCallState(c, &kind, 240);
    kind = CALL_DOUBLES;
    const int atX = GetCallState(c, &kind, 1);
    if (atR < 0 || atX < 0) return 0;
    FormulaCallState& rs = *m_CallStates[atR];
    FormulaCallState& xs = *m_CallStates[atX];
    double* r = rs.values.get();
    BYTE* flags = rs.aux.get();
    const int n = m_nBarCount;
    if (h >= rs.nNext && n > 0) {
        std::fill(r, r + n, kFunctionNoValue);
        std::fill(flags, flags + n, 0);
        double p = EvalArg(c, 1, 0) * 0.01;
        // A fraction of 1 would divide by zero in the backward walk, and 0 would turn on any
        // change; both fall back to a half.
        if (p == 0 || p == 1) p = 0.5;
        double* x = xs.values.get();
        for (int j = xs.nNext; j < n; ++j) x[j] = EvalArg(c, 0, j);
        xs.nNext = n;
        int top = -1, bottom = -1;
        for (int j = 0; j < n; ++j) {
            if (x[j] == kFunctionNoValue) continue;
            if (top < 0 || x[j] > x[top]) top = j;
            if (bottom < 0 || x[j] < x[bottom]) bottom = j;
        }
        if (top >= 0) {
            // The earlier of the highest and lowest bars is the anchor. The line is built from
            // there back to the first value and then forward to the last bar.
            const int start = std::min(top, bottom);
            const BYTE startKind = top <= bottom ? 2 : 1;
            // Set here because with a single bar neither walk draws a line.
            r[start] = x[start];
            ZigPass pass { x, r, flags, p };
            int candidate;
            BYTE candidateKind;
            if (start != 0) {
                int last = pass.Walk(start, startKind, -1, -1, &candidate, &candidateKind);
                flags[last] = last == start ? startKind : flags[last];
                if (candidate >= 0 && candidate != last) {
                    pass.Line(candidate, last);
                    pass.Line(pass.First(candidate), candidate);
                } else if (last > 0 && r[last - 1] == kFunctionNoValue) {
                    pass.Line(pass.First(last), last);
                }
            }
            int last = pass.Walk(start, startKind, n, 1, &candidate, &candidateKind);
            if (last != n - 1) {
                flags[last] = last == start ? startKind : flags[last];
                if (candidate >= 0 && candidate != last) {
                    // The open turn is drawn but gets no flag, so the PEAK and TROUGH functions do
                    // not count it.
                    pass.Line(last, candidate);
                    pass.Line(candidate, n - 1);
                } else if (r[last + 1] == kFunctionNoValue) {
                    pass.Line(last, n - 1);
                }
            }
        }
        rs.nNext = n;
    }
    if (h < 0 || h >= n) return 0;
    if (f == FUNC_ZIG) return r[h];
    const int m = Trunc(EvalArg(c, 2, 0));
    const BYTE wanted = f == FUNC_PEAK || f == FUNC_PEAKBARS ? 2 : 1;
    int seen = 0;
    // Counts back to the m-th confirmed turn at or before h. With peaks on bars 3, 8 and 15, h =
    // 12 and m = 2 find bar 3, and PEAKBARS gives 9. An m below 1, or too few turns, gives no
    // value.
    for (int j = h; j >= 0 && m > 0; --j) {
        if (flags[j] != wanted || ++seen < m) continue;
        return f == FUNC_PEAK || f == FUNC_TROUGH ? r[j] : h - j;
    }
    return kFunctionNoValue;
}

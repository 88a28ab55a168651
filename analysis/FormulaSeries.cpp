// The formula interpreter over a range of bars: a line whose expression holds only nodes that
// can be evaluated this way is computed node by node, each node over the whole range in one
// loop, instead of walking the tree once per bar. Each node computes the values the walk would,
// with the same operations in the same order, so the lines are the same to the bit; calls whose
// result depends on the bars they are asked at (the signal functions, FILTER, ZIG, SAR, ...)
// leave their line to the walk.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "analysis/TechObjFormer.h"
#include "formula/FormulaMath.h"
#include "formula/FormulaVocabulary.h"

namespace {

constexpr double kNoValue = FLT_MAX;

bool IsMathFunction(int f) { return f >= FUNC_SIN && f <= FUNC_SQRT; }

// The windowed functions computed here; the others of ids 2100..2169 stay with the walk.
bool IsSeriesWindow(int f) {
    switch (f) {
    case FUNC_MA: case FUNC_EMA: case FUNC_EXPMEMA: case FUNC_SMA: case FUNC_MEMA: case FUNC_EXPMA:
    case FUNC_SUM: case FUNC_REF: case FUNC_HHV: case FUNC_LLV: case FUNC_HHVBARS: case FUNC_LLVBARS:
    case FUNC_AVEDEV: case FUNC_DEVSQ: case FUNC_VARP: case FUNC_VAR: case FUNC_STDP: case FUNC_STD:
        return true;
    default:
        return false;
    }
}

// Recursive averages keep a cache that a call at the last bar brings up to date as calls at
// every bar would.
bool IsRecursive(int f) { return f == FUNC_EMA || f == FUNC_EXPMEMA || f == FUNC_SMA || f == FUNC_MEMA || f == FUNC_EXPMA; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scratch buffers: one a bar, reused from calculation to calculation

double* CTechObjFormer::TakeScratch() {
    const int size = std::max(m_nLength, 1);
    if (m_nScratchCapacity < size) {
        m_Scratch.clear();
        m_nScratchCapacity = size;
    }
    if (m_nScratchTop == (int)m_Scratch.size()) m_Scratch.emplace_back(new double[m_nScratchCapacity]);
    return m_Scratch[m_nScratchTop++].get();
}

// ---------------------------------------------------------------------------------------------
// Which lines can be computed over their range

bool CTechObjFormer::SeriesStatement(int i) {
    if (i < 0 || i >= m_pFormula->m_nStatementCount) return false;
    signed char& known = m_SeriesStatementKnown[i];
    if (known < 0) {
        known = 0;  // a reference back to itself while it is being judged cannot happen: earlier only
        known = SeriesNode(m_pFormula->GetNode(m_pFormula->GetStatements()[i].root)) ? 1 : 0;
    }
    return known == 1;
}

bool CTechObjFormer::SeriesVariable(int i) {
    if (i < 0 || i >= m_pFormula->m_nStatementCount) return false;
    if (m_VarInfo[i].flags & VAR_CONSTANT) return true;
    if (LineOfVariable(i) >= 0) return true;
    return SeriesStatement(i);
}

bool CTechObjFormer::SeriesItem(const FormulaArg& a) {
    switch (a.kind) {
    case FN_NUMBER: case FN_PARAM: case FN_SERIES: case FN_CONST: case FN_QUOTE: case FN_FINANCE:
        return true;
    case FN_VARIABLE:
        return SeriesVariable(a.leaf.id);
    default:
        return false;
    }
}

bool CTechObjFormer::SeriesNode(const FormulaNode* n) {
    if (!n) return true;  // a missing operand is 0 at every bar
    if (n->kind < 1000) {
        if (!IsKnownFormulaOperator(n->kind)) return false;
        if (!SeriesNode(m_pFormula->GetNode(n->op.left))) return false;
        return IsUnaryFormulaOperator(n->kind) || SeriesNode(m_pFormula->GetNode(n->op.right));
    }
    switch (n->kind) {
    case FN_NUMBER: case FN_PARAM: case FN_SERIES: case FN_CONST: case FN_QUOTE: case FN_FINANCE:
        return true;
    case FN_VARIABLE:
        return SeriesVariable(n->leaf.id);
    case FN_CALL:
        break;
    default:
        return false;
    }
    const int f = n->call.func;
    const int first = n->call.first;
    const int count = first < 0 ? 0 : n->call.last - first + 1;
    if (count <= 0 || n->call.last >= m_pFormula->m_nArgCount) return false;
    const FormulaArg* args = m_pFormula->GetArgs() + first;
    for (int k = 0; k < count; ++k)
        if (!SeriesItem(args[k])) return false;
    // A period the same at every bar: a number, a parameter or a constant statement.
    auto fixed = [&](int k) {
        const FormulaArg& a = args[k];
        return a.kind == FN_NUMBER || a.kind == FN_PARAM
               || (a.kind == FN_VARIABLE && (m_VarInfo[a.leaf.id].flags & VAR_CONSTANT));
    };
    if (IsSeriesWindow(f)) return count >= (f == FUNC_SMA ? 3 : 2) && fixed(1) && (f != FUNC_SMA || fixed(2));
    if (f == FUNC_IF || f == FUNC_IFN) return count == 3;
    if (f == FUNC_MAX || f == FUNC_MIN || f == FUNC_POW) return count == 2;
    return IsMathFunction(f) && count == 1;
}

// The line a variable is read from by the walk, -1 when it is evaluated from its expression.
int CTechObjFormer::LineOfVariable(int i) const {
    const int current = m_nCurLine >= 0 && m_nCurLine < m_nLineCount ? m_LineInfo[m_nCurLine].statement : -1;
    const int line = m_VarInfo[i].line;
    if (i < current && line >= 0 && m_LineInfo[line].type != LINE_DRAWING) return line;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Evaluation over [from, to)

void CTechObjFormer::SeriesOf(const FormulaNode* n, int from, int to, double* out) {
    if (from >= to) return;
    if (!n) {
        std::fill(out + from, out + to, 0.0);
        return;
    }
    if (n->kind < 1000) {
        SeriesOperator(n, from, to, out);
        return;
    }
    switch (n->kind) {
    case FN_NUMBER: {
        const double number = n->number;  // packed: read by value
        std::fill(out + from, out + to, number);
        return;
    }
    case FN_VARIABLE: {
        const int i = n->leaf.id;
        if (m_VarInfo[i].flags & VAR_CONSTANT) {
            const double constant = m_VarInfo[i].constant;
            std::fill(out + from, out + to, constant);
            return;
        }
        VariableSeries(i, from, to, out);
        return;
    }
    case FN_CALL:
        SeriesCall(n, from, to, out);
        return;
    default:
        LeafSeries(*n, from, to, out);
        return;
    }
}

// Numbers, parameters, series, constants and live fields, as the walk reads them at each bar.
void CTechObjFormer::LeafSeries(const FormulaNode& n, int from, int to, double* out) {
    switch (n.kind) {
    case FN_NUMBER: {
        const double number = n.number;
        std::fill(out + from, out + to, number);
        return;
    }
    case FN_PARAM:
        std::fill(out + from, out + to, n.leaf.id >= 0 && n.leaf.id < 6 ? (double)m_fCurParams[n.leaf.id] : 0.0);
        return;
    case FN_SERIES: {
        const int id = n.leaf.id;
        if (m_pBars && m_Chart.nKind != CHART_KIND_SPREAD && m_Chart.nKind != CHART_KIND_TICK && id >= SERIES_OPEN
            && id <= SERIES_VOL && to <= m_nBarCount) {
            const int32_t* field = &m_pBars[0].time + id;
            const int32_t divisor = id == SERIES_VOL ? m_Chart.nVolumeDivisor : m_Chart.nPriceDivisor;
            if (divisor) {
                for (int j = from; j < to; ++j) out[j] = field[(size_t)j * 7] / (double)divisor;
            } else {
                for (int j = from; j < to; ++j) out[j] = field[(size_t)j * 7];
            }
            return;
        }
        for (int j = from; j < to; ++j) out[j] = GetSeriesValue(j, id, n.leaf.leg);
        return;
    }
    default:
        for (int j = from; j < to; ++j) out[j] = Evaluate(&n, j);
        return;
    }
}

// A statement's values: its line, else its expression once for all the ranges that ask.
void CTechObjFormer::VariableSeries(int i, int from, int to, double* out) {
    if (from >= to) return;
    const int line = LineOfVariable(i);
    if (line >= 0) {
        if (m_LineInfo[line].type == LINE_SIGNAL) {
            const BYTE* bytes = m_LineBytes[line].get();
            for (int j = from; j < to; ++j) out[j] = bytes[j];
        } else {
            const float* values = m_Lines[line].get();
            for (int j = from; j < to; ++j) out[j] = values[j];
        }
        return;
    }
    std::vector<double>& values = m_StatementSeries[i];
    int& done = m_StatementSeriesEnd[i];
    if (done < to) {
        values.resize(std::max(m_nLength, to));
        SeriesOf(m_pFormula->GetNode(m_pFormula->GetStatements()[i].root), 0, to, values.data());
        done = to;
    }
    std::copy(values.begin() + from, values.begin() + to, out + from);
}

void CTechObjFormer::ArgSeries(const FormulaNode* c, int k, int from, int to, double* out) {
    const FormulaArg& a = m_pFormula->GetArgs()[c->call.first + k];
    if (a.kind == FN_VARIABLE) VariableSeries(a.leaf.id, from, to, out);  // constants through their expression
    else LeafSeries(a, from, to, out);
}

void CTechObjFormer::SeriesOperator(const FormulaNode* n, int from, int to, double* out) {
    double* left = TakeScratch();
    SeriesOf(m_pFormula->GetNode(n->op.left), from, to, left);
    const int kind = n->kind;
    if (IsUnaryFormulaOperator(kind)) {
        for (int j = from; j < to; ++j) out[j] = left[j] == kNoValue ? kNoValue : ApplyFormulaUnary(kind, left[j]);
        GiveScratchBack();
        return;
    }
    // The right operand is asked only up to the last bar whose left operand has a value.
    int end = to;
    while (end > from && left[end - 1] == kNoValue) --end;
    double* right = TakeScratch();
    SeriesOf(m_pFormula->GetNode(n->op.right), from, end, right);
    for (int j = end; j < to; ++j) out[j] = kNoValue;
    switch (kind) {
    case FN_ADD:
        for (int j = from; j < end; ++j)
            out[j] = left[j] == kNoValue || right[j] == kNoValue ? kNoValue : left[j] + right[j];
        break;
    case FN_SUB:
        for (int j = from; j < end; ++j)
            out[j] = left[j] == kNoValue || right[j] == kNoValue ? kNoValue : left[j] - right[j];
        break;
    case FN_MUL:
        for (int j = from; j < end; ++j)
            out[j] = left[j] == kNoValue || right[j] == kNoValue ? kNoValue : left[j] * right[j];
        break;
    case FN_DIV:
        for (int j = from; j < end; ++j)
            out[j] = left[j] == kNoValue || right[j] == kNoValue ? kNoValue : right[j] == 0 ? 0 : left[j] / right[j];
        break;
    default:
        for (int j = from; j < end; ++j) {
            if (left[j] == kNoValue || right[j] == kNoValue) {
                out[j] = kNoValue;
                continue;
            }
            ApplyFormulaOperator(kind, left[j], right[j], &out[j]);
        }
        break;
    }
    GiveScratchBack();
    GiveScratchBack();
}

void CTechObjFormer::SeriesCall(const FormulaNode* c, int from, int to, double* out) {
    const int f = c->call.func;
    if (f == FUNC_IF || f == FUNC_IFN) {
        // Each branch is asked only up to the last bar that takes it.
        double* cond = TakeScratch();
        ArgSeries(c, 0, from, to, cond);
        int lastOne = from, lastOther = from;
        for (int j = from; j < to; ++j) (cond[j] == 1 ? lastOne : lastOther) = j + 1;
        double* one = TakeScratch();
        double* other = TakeScratch();
        ArgSeries(c, f == FUNC_IF ? 1 : 2, from, lastOne, one);
        ArgSeries(c, f == FUNC_IF ? 2 : 1, from, lastOther, other);
        for (int j = from; j < to; ++j) out[j] = cond[j] == 1 ? one[j] : other[j];
        GiveScratchBack();
        GiveScratchBack();
        GiveScratchBack();
        return;
    }
    if (f == FUNC_MAX || f == FUNC_MIN || f == FUNC_POW) {
        double* a = TakeScratch();
        double* b = TakeScratch();
        ArgSeries(c, 0, from, to, a);
        ArgSeries(c, 1, from, to, b);
        if (f == FUNC_MAX) {
            for (int j = from; j < to; ++j) out[j] = a[j] >= b[j] ? a[j] : b[j];
        } else if (f == FUNC_MIN) {
            for (int j = from; j < to; ++j) out[j] = a[j] <= b[j] ? a[j] : b[j];
        } else {
            for (int j = from; j < to; ++j) out[j] = std::pow(a[j], b[j]);
        }
        GiveScratchBack();
        GiveScratchBack();
        return;
    }
    if (IsMathFunction(f)) {
        double* x = TakeScratch();
        ArgSeries(c, 0, from, to, x);
        if (f == FUNC_ABS) {
            for (int j = from; j < to; ++j) out[j] = std::fabs(x[j]);
        } else {
            for (int j = from; j < to; ++j) {
                out[j] = 0;
                ApplyMathFunction(f, x[j], &out[j]);
            }
        }
        GiveScratchBack();
        return;
    }
    WindowSeries(c, from, to, out);
}

// The windowed functions over a range, with the walk's prelude at each bar: a negative period
// gives 0, and so does a bar before the call's depth.
void CTechObjFormer::WindowSeries(const FormulaNode* c, int from, int to, double* out) {
    const int f = c->call.func;
    const int n = FormulaPeriod(EvalArg(c, 1, from));
    if (n < 0) {
        std::fill(out + from, out + to, 0.0);
        return;
    }
    const int d = CallDepth(c);
    // Bars before the depth give 0 and read nothing.
    int begin = from;
    while (begin < to && (int64_t)begin + 1 < d) out[begin++] = 0;
    if (begin >= to) return;
    double* x = TakeScratch();
    ArgSeries(c, 0, 0, to, x);
    if (IsRecursive(f)) RecursiveSeries(c, f, n, d, x, begin, to, out);
    else WindowValues(f, n, d, x, begin, to, out);
    GiveScratchBack();
}

void CTechObjFormer::WindowValues(int f, int n, int d, const double* x, int begin, int to, double* out) {
    auto sum = [x](int a, int b) {
        double s = 0;
        for (int j = a; j <= b; ++j) s += x[j];
        return s;
    };
    switch (f) {
    case FUNC_MA:
        for (int h = begin; h < to; ++h) {
            const int from = h - n + 1;
            out[h] = h < d - 1 ? 0 : !(n > 0 && from >= 0) ? kNoValue : sum(from, h) / n;
        }
        return;
    case FUNC_SUM:
        for (int h = begin; h < to; ++h) {
            int start = n == 0 ? 0 : std::max(h - n + 1, 0);
            start = std::max(start, d - std::max(n, 1));
            out[h] = start > h ? 0 : sum(start, h);
        }
        return;
    case FUNC_REF:
        for (int h = begin; h < to; ++h) out[h] = x[std::max(h - n, 0)];
        return;
    case FUNC_HHV:
    case FUNC_LLV:
    case FUNC_HHVBARS:
    case FUNC_LLVBARS: {
        const bool highest = f == FUNC_HHV || f == FUNC_HHVBARS;
        const bool bars = f == FUNC_HHVBARS || f == FUNC_LLVBARS;
        for (int h = begin; h < to; ++h) {
            const int start = n == 0 ? 0 : std::max(h - n + 1, 0);
            double r = x[start];
            int at = start;
            if (highest) {
                for (int j = start + 1; j <= h; ++j)
                    if (r == kNoValue || x[j] > r) r = x[j], at = j;
            } else {
                for (int j = start + 1; j <= h; ++j)
                    if (x[j] < r) r = x[j], at = j;
            }
            out[h] = bars ? h - at : x[at];
        }
        return;
    }
    default: {
        // AVEDEV and the squared deviations
        for (int h = begin; h < to; ++h) {
            const int from = h - n + 1;
            if (h < d - 1) {
                out[h] = 0;
                continue;
            }
            if (!(n > 0 && from >= 0) || ((f == FUNC_VAR || f == FUNC_STD) && n == 1)) {
                out[h] = kNoValue;
                continue;
            }
            const double mean = sum(from, h) / n;
            double dev = 0;
            for (int j = from; j <= h; ++j) {
                const double e = x[j] - mean;
                dev += f == FUNC_AVEDEV ? std::fabs(e) : e * e;
            }
            switch (f) {
            case FUNC_AVEDEV: out[h] = dev / n; break;
            case FUNC_DEVSQ: out[h] = dev; break;
            case FUNC_VARP: out[h] = dev / n; break;
            case FUNC_STDP: out[h] = std::sqrt(dev / n); break;
            case FUNC_VAR: out[h] = dev / (n - 1); break;
            default: out[h] = std::sqrt(dev / (n - 1)); break;
            }
        }
        return;
    }
    }
}

// EMA, EXPMEMA, SMA, MEMA and EXPMA: the call's cache brought up to the last bar at once (its
// steps are those of a call at every bar), then each bar's answer from it.
void CTechObjFormer::RecursiveSeries(const FormulaNode* c, int f, int n, int d, const double* x, int begin, int to,
                                     double* out) {
    if (n == 0 && f != FUNC_EXPMA) {
        std::fill(out + begin, out + to, kNoValue);
        return;
    }
    FormulaCallState* state = CallState(c, CALL_DOUBLES);
    if (!state) {
        std::fill(out + begin, out + to, 0.0);
        return;
    }
    FormulaCallState& s = *state;
    double* b = s.values.get();
    const int h = to - 1;
    switch (f) {
    case FUNC_EMA:
    case FUNC_EXPMEMA: {
        const int start = std::max(d - n, 0);
        s.nNext = std::max(s.nNext, start);
        const double k = 2.0 / (n + 1);
        for (int j = s.nNext; j <= h; ++j) {
            const double v = x[j];
            if (j == start) b[j] = v;
            else if (f == FUNC_EMA && j <= d - 1) b[j] = v + b[j - 1];
            else b[j] = b[j - 1] + (v - b[j - 1]) * k;
            if (f == FUNC_EMA && j == d - 1) b[j] /= d - start;
        }
        break;
    }
    case FUNC_SMA:
    case FUNC_MEMA: {
        const double m = f == FUNC_SMA ? EvalArg(c, 2, h) : 1;
        for (int j = s.nNext; j <= h; ++j) {
            if (j < d - 1) {
                b[j] = kNoValue;
            } else if (j == d - 1) {
                if (f == FUNC_SMA) {
                    b[j] = x[j];
                } else {
                    const int first = std::max(j - n + 1, 0);
                    double sum = 0;
                    for (int i = first; i <= j; ++i) sum += x[i];
                    b[j] = sum / (j - first + 1);
                }
            } else {
                b[j] = (x[j] * m + (n - m) * b[j - 1]) / n;
            }
        }
        break;
    }
    default:  // EXPMA
        s.nNext = std::max(s.nNext, d);
        for (int j = s.nNext; j <= h; ++j) b[j] = j == d ? x[j] : b[j - 1] + (x[j] - b[j - 1]) * 2 / (n + 1);
        break;
    }
    s.nNext = h + 1;
    if (f == FUNC_EXPMA) {
        for (int j = begin; j < to; ++j) out[j] = j >= d ? b[j] : kNoValue;
    } else {
        std::copy(b + begin, b + to, out + begin);
    }
}

// ---------------------------------------------------------------------------------------------
// A line over its range

bool CTechObjFormer::CalculateSeriesLine(int line, const FormulaNode* root, int first, int end) {
    const int statement = m_LineInfo[line].statement;
    if (!SeriesStatement(statement)) return false;
    m_nScratchTop = 0;
    double* values = TakeScratch();
    SeriesOf(root, first, end, values);
    if (m_LineInfo[line].type == LINE_SIGNAL) {
        BYTE* signals = m_LineBytes[line].get();
        for (int bar = first; bar < end; ++bar) signals[bar] = values[bar] == 1 ? 1 : 0;
    } else {
        float* out = m_Lines[line].get();
        for (int bar = first; bar < end; ++bar) out[bar] = (float)values[bar];
    }
    m_nScratchTop = 0;
    return true;
}

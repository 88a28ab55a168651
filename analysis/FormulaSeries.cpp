// The formula interpreter over a range of bars: a line whose expression holds only nodes that
// can be evaluated this way is computed node by node, each node over the whole range in one
// loop, instead of walking the tree once per bar. Each node computes the values the walk would,
// with the same operations in the same order, so the lines are the same to the bit; calls whose
// result depends on the bars they are asked at (the signal functions, FILTER, ZIG, SAR, ...)
// leave their line to the walk.
#include <algorithm>
#include <cassert>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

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

// Two bars at a time: the same IEEE operations as one at a time, so the same values.
typedef double Pair __attribute__((vector_size(16)));
typedef long long PairMask __attribute__((vector_size(16)));

Pair LoadPair(const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void StorePair(double* p, Pair v) { std::memcpy(p, &v, sizeof v); }

typedef float FloatPair __attribute__((vector_size(8)));

// A line's floats over [from, to) widened, and values narrowed to a line, two at a time.
void WidenLine(const float* line, int from, int to, double* out) {
    int j = from;
    for (; j + 2 <= to; j += 2) {
        FloatPair v;
        std::memcpy(&v, line + j, sizeof v);
        StorePair(out + j, __builtin_convertvector(v, Pair));
    }
    for (; j < to; ++j) out[j] = line[j];
}

void NarrowToLine(const double* values, int from, int to, float* line) {
    int j = from;
    for (; j + 2 <= to; j += 2) {
        const FloatPair v = __builtin_convertvector(LoadPair(values + j), FloatPair);
        std::memcpy(line + j, &v, sizeof v);
    }
    for (; j < to; ++j) line[j] = (float)values[j];
}

// A bar field (every 7th int32 is the next bar's) over [from, to), divided by its divisor.
void ReadField(const int32_t* field, int32_t divisor, int from, int to, double* out) {
    if (!divisor) {
        for (int j = from; j < to; ++j) out[j] = field[(size_t)j * 7];
        return;
    }
    const Pair d = { (double)divisor, (double)divisor };
    int j = from;
    for (; j + 2 <= to; j += 2) {
        const Pair v = { (double)field[(size_t)j * 7], (double)field[(size_t)j * 7 + 7] };
        StorePair(out + j, v / d);
    }
    for (; j < to; ++j) out[j] = field[(size_t)j * 7] / (double)divisor;
}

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
// Sharing: one computation for the nodes and statements that compute the same values

bool CTechObjFormer::LeafShareKey(const FormulaArg& a, std::string& key) {
    char text[48];
    switch (a.kind) {
    case FN_NUMBER: {
        const double number = a.number;
        uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        std::snprintf(text, sizeof text, "n%llx", (unsigned long long)bits);
        break;
    }
    case FN_VARIABLE: {
        const int i = a.leaf.id;
        if (i < 0 || i >= (int)m_StatementCanon.size()) return false;
        // A line is read as its 32-bit values, an expression at full width: not the same values.
        if (m_VarInfo[i].flags & VAR_CONSTANT) std::snprintf(text, sizeof text, "k%d", i);
        else if (LineOfVariable(i) >= 0) std::snprintf(text, sizeof text, "l%d", i);
        else std::snprintf(text, sizeof text, "v%d", m_StatementCanon[i]);
        break;
    }
    case FN_PARAM: case FN_SERIES: case FN_CONST: case FN_QUOTE: case FN_FINANCE:
        std::snprintf(text, sizeof text, "%d.%d.%d", (int)a.kind, (int)a.leaf.id, (int)a.leaf.leg);
        break;
    default:
        return false;
    }
    key += text;
    return true;
}

bool CTechObjFormer::ShareKey(const FormulaNode* n, std::string& key) {
    if (key.size() > 2000) return false;  // a long expression is named only in its parts
    if (!n) {
        key += '0';
        return true;
    }
    if (n->kind < 1000) {
        if (!IsKnownFormulaOperator(n->kind)) return false;
        key += '(' + std::to_string(n->kind) + ' ';
        if (!ShareKey(m_pFormula->GetNode(n->op.left), key)) return false;
        if (!IsUnaryFormulaOperator(n->kind)) {
            key += ' ';
            if (!ShareKey(m_pFormula->GetNode(n->op.right), key)) return false;
        }
        key += ')';
        return true;
    }
    if (n->kind != FN_CALL) return LeafShareKey(*n, key);
    const int f = n->call.func;
    const bool stateless = (IsSeriesWindow(f) && !IsRecursive(f)) || f == FUNC_IF || f == FUNC_IFN || f == FUNC_MAX
                           || f == FUNC_MIN || f == FUNC_POW || IsMathFunction(f);
    const int first = n->call.first;
    if (!stateless || first < 0 || n->call.last < first || n->call.last >= m_pFormula->m_nArgCount) return false;
    key += '[' + std::to_string(f) + ' ' + std::to_string(CallDepth(n));
    const FormulaArg* args = m_pFormula->GetArgs();
    for (int k = first; k <= n->call.last; ++k) {
        key += ' ';
        if (!LeafShareKey(args[k], key)) return false;
    }
    key += ']';
    return true;
}

void CTechObjFormer::CountShareKeys(const FormulaNode* n) {
    if (!n) return;
    std::string key;
    if (n->kind == FN_SERIES) {
        if (LeafShareKey(*n, key)) ++m_ShareCounts[key];
        return;
    }
    if (n->kind >= 1000 && n->kind != FN_CALL) return;
    // A repeat reads what the first one computed: what it is made of is not asked again.
    if (ShareKey(n, key) && ++m_ShareCounts[key] > 1) return;
    if (n->kind == FN_CALL) {
        const int first = n->call.first;
        if (first < 0 || n->call.last >= m_pFormula->m_nArgCount) return;
        for (int k = first; k <= n->call.last; ++k) CountShareKeys(m_pFormula->GetArgs() + k);
    } else if (IsKnownFormulaOperator(n->kind)) {
        CountShareKeys(m_pFormula->GetNode(n->op.left));
        if (!IsUnaryFormulaOperator(n->kind)) CountShareKeys(m_pFormula->GetNode(n->op.right));
    }
}

// Once a calculation, when its first line is computed over a range. Statements refer only to
// earlier ones, which read their lines the same way from every later statement: a statement
// without a line and without a state of its own computes what an earlier one with the same
// expression does.
void CTechObjFormer::PrepareSharing() {
    m_bSharingReady = true;
    const int count = std::max<int>(m_pFormula->m_nStatementCount, 0);
    m_StatementCanon.resize((size_t)count);
    m_ShareCounts.clear();
    m_KeptSlots.clear();
    m_NodeSlots.clear();
    m_nNodeSlotsLine = -1;
    for (KeptSeries& kept : m_Kept) kept.to = kept.from = 0;
    std::unordered_map<std::string, int> expressions;
    const FormulaStatement* statements = m_pFormula->GetStatements();
    for (int i = 0; i < count; ++i) {
        m_StatementCanon[i] = i;
        const FormulaNode* root = m_pFormula->GetNode(statements[i].root);
        std::string key;
        if (!(m_VarInfo[i].flags & VAR_CONSTANT) && m_VarInfo[i].line < 0 && ShareKey(root, key))
            m_StatementCanon[i] = expressions.emplace(std::move(key), i).first->second;
        // A statement that reads an earlier one's values evaluates nothing of its own.
        if (m_StatementCanon[i] == i) CountShareKeys(root);
    }
}

// Where the values of a node met more than once are kept, -1 for a node met once. Named once a
// line (a variable's name depends on the line being computed), not at every ask.
int CTechObjFormer::SharedSlot(const FormulaNode* n) {
    if (m_nNodeSlotsLine != m_nCurLine) {
        m_NodeSlots.clear();
        m_nNodeSlotsLine = m_nCurLine;
    }
    auto [it, fresh] = m_NodeSlots.try_emplace(n, -1);
    if (!fresh) return it->second;
    std::string key;
    if (!(n->kind == FN_SERIES ? LeafShareKey(*n, key) : ShareKey(n, key))) return -1;
    auto count = m_ShareCounts.find(key);
    if (count == m_ShareCounts.end() || count->second <= 1) return -1;
    const int slot = m_KeptSlots.try_emplace(std::move(key), (int)m_KeptSlots.size()).first->second;
    if (slot >= (int)m_Kept.size()) m_Kept.resize((size_t)slot + 1);
    it->second = slot;
    return slot;
}

// The kept values of a slot from `from` on: copied, and the first bar not had returned.
int CTechObjFormer::SharedSeries(int slot, int from, int to, double* out) {
    const KeptSeries& kept = m_Kept[slot];
    if (kept.from > from || kept.to <= from) return from;
    const int had = std::min(kept.to, to);
    std::copy(kept.values.get() + from, kept.values.get() + had, out + from);
    return had;
}

// Kept values run on from those kept when they join them (a later ask that goes further).
void CTechObjFormer::KeepSharedSeries(int slot, int from, int to, const double* values) {
    KeptSeries& kept = m_Kept[slot];
    const int size = std::max(m_nLength, to);
    if (kept.capacity < size) {
        kept.values.reset(new double[(size_t)size]);
        kept.capacity = size;
        kept.from = kept.to = 0;
    }
    std::copy(values + from, values + to, kept.values.get() + from);
    if (kept.from <= from && kept.to >= from && kept.to > kept.from) {
        kept.to = std::max(kept.to, to);
    } else {
        kept.from = from;
        kept.to = to;
    }
}

// ---------------------------------------------------------------------------------------------
// Evaluation over [from, to)

void CTechObjFormer::SeriesOf(const FormulaNode* n, int from, int to, double* out) {
    if (from >= to) return;
    if (!n) {
        std::fill(out + from, out + to, 0.0);
        return;
    }
    if (n->kind < 1000 || n->kind == FN_CALL) {
        const int slot = SharedSlot(n);
        const int had = slot >= 0 ? SharedSeries(slot, from, to, out) : from;
        if (had >= to) return;
        if (n->kind < 1000) SeriesOperator(n, had, to, out);
        else SeriesCall(n, had, to, out);
        if (slot >= 0) KeepSharedSeries(slot, had, to, out);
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
        int32_t divisor = 0;
        if (const int32_t* field = BarField(id, to, &divisor)) {
            // Read once a calculation when sharing is on: the divisions cost more than a copy.
            const int slot = m_bSharingReady ? SharedSlot(&n) : -1;
            if (slot >= 0) from = SharedSeries(slot, from, to, out);
            if (from >= to) return;
            ReadField(field, divisor, from, to, out);
            if (slot >= 0) KeepSharedSeries(slot, from, to, out);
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

const int32_t* CTechObjFormer::BarField(int id, int to, int32_t* divisor) const {
    if (!m_pBars || m_Chart.nKind == CHART_KIND_SPREAD || m_Chart.nKind == CHART_KIND_TICK || id < SERIES_OPEN
        || id > SERIES_VOL || to > m_nBarCount)
        return nullptr;
    *divisor = id == SERIES_VOL ? m_Chart.nVolumeDivisor : m_Chart.nPriceDivisor;
    return &m_pBars[0].time + id;  // every 7th int32 is the next bar's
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
            WidenLine(values, from, to, out);
        }
        return;
    }
    const int c = i < (int)m_StatementCanon.size() ? m_StatementCanon[i] : i;
    std::vector<double>& values = m_StatementSeries[c];
    int& done = m_StatementSeriesEnd[c];
    if (done < to) {
        values.resize(std::max(m_nLength, to));
        SeriesOf(m_pFormula->GetNode(m_pFormula->GetStatements()[c].root), 0, to, values.data());
        done = to;
    }
    std::copy(values.begin() + from, values.begin() + to, out + from);
}

void CTechObjFormer::ArgSeries(const FormulaNode* c, int k, int from, int to, double* out) {
    const FormulaArg& a = m_pFormula->GetArgs()[c->call.first + k];
    if (a.kind == FN_VARIABLE) VariableSeries(a.leaf.id, from, to, out);  // constants through their expression
    else LeafSeries(a, from, to, out);
}

// A number, a parameter or a constant statement (or a missing operand): the same value at every
// bar, which an operator reads as it is instead of from a buffer filled with it.
bool CTechObjFormer::ScalarOperand(const FormulaNode* n, double* value) const {
    if (!n) {
        *value = 0;
        return true;
    }
    switch (n->kind) {
    case FN_NUMBER:
        *value = n->number;
        return true;
    case FN_PARAM:
        *value = n->leaf.id >= 0 && n->leaf.id < 6 ? (double)m_fCurParams[n->leaf.id] : 0.0;
        return true;
    case FN_VARIABLE:
        if (!(m_VarInfo[n->leaf.id].flags & VAR_CONSTANT)) return false;
        *value = m_VarInfo[n->leaf.id].constant;
        return true;
    default:
        return false;
    }
}

namespace {

struct Values {
    const double* p;
    double operator()(int j) const { return p[j]; }
    Pair pair(int j) const { return LoadPair(p + j); }
};
struct Same {
    double v;
    double operator()(int) const { return v; }
    Pair pair(int) const { return Pair { v, v }; }
};

// The four arithmetic operators two bars at a time: a missing operand gives a missing value,
// a division by zero 0.
template <class L, class R, class Op>
void Arithmetic(L left, R right, int from, int end, double* out, Op op) {
    const Pair none = { kNoValue, kNoValue };
    int j = from;
    for (; j + 2 <= end; j += 2) {
        const Pair a = left.pair(j), b = right.pair(j);
        const PairMask missing = (a == none) | (b == none);
        StorePair(out + j, missing ? none : op(a, b));
    }
    for (; j < end; ++j) {
        const double a = left(j), b = right(j);
        out[j] = a == kNoValue || b == kNoValue ? kNoValue : op(Pair { a, a }, Pair { b, b })[0];
    }
}

template <class L, class R>
void Combine(int kind, L left, R right, int from, int end, double* out) {
    switch (kind) {
    case FN_ADD:
        Arithmetic(left, right, from, end, out, [](Pair a, Pair b) { return a + b; });
        break;
    case FN_SUB:
        Arithmetic(left, right, from, end, out, [](Pair a, Pair b) { return a - b; });
        break;
    case FN_MUL:
        Arithmetic(left, right, from, end, out, [](Pair a, Pair b) { return a * b; });
        break;
    case FN_DIV:
        Arithmetic(left, right, from, end, out, [](Pair a, Pair b) {
            const Pair zero = { 0, 0 };
            return b == zero ? zero : a / b;
        });
        break;
    default:
        for (int j = from; j < end; ++j) {
            const double a = left(j), b = right(j);
            if (a == kNoValue || b == kNoValue) {
                out[j] = kNoValue;
                continue;
            }
            ApplyFormulaOperator(kind, a, b, &out[j]);
        }
        break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Operators in one pass: the operands that are not operators themselves are computed over the
// range first (or read straight from the bars and lines), then the operators run a block of bars
// at a time through buffers that stay in the cache. Only for operands whose values do not depend
// on how far they are asked (the walk of one operator at a time asks its right operand only up to
// the left one's last value), so every value is what one operator at a time computes.

struct FusedStep {
    enum What : unsigned char { VALUES, SCALAR, FIELD, LINE, OPERATOR } what;
    int kind { 0 };  // the operator
    const double* values { nullptr };
    double scalar { 0 };
    const int32_t* field { nullptr };
    int32_t divisor { 0 };
    const float* line { nullptr };
};

namespace {

constexpr int kFusedBlock = 256;
constexpr int kFusedMostNodes = 32;

struct FusedOperand {
    const double* p;  // null: v at every bar
    double v;
};

}  // namespace

bool CTechObjFormer::PureArg(const FormulaArg& a) const {
    switch (a.kind) {
    case FN_NUMBER: case FN_PARAM: case FN_SERIES: case FN_CONST: case FN_QUOTE: case FN_FINANCE:
        return true;
    case FN_VARIABLE:
        return (m_VarInfo[a.leaf.id].flags & VAR_CONSTANT) || LineOfVariable(a.leaf.id) >= 0;
    default:
        return false;
    }
}

// Operators over bar fields, numbers, lines and calls that keep no state and read only those.
bool CTechObjFormer::PureOperand(const FormulaNode* n, int& size) {
    if (!n) return true;
    if (++size > kFusedMostNodes) return false;
    if (n->kind < 1000) {
        if (!IsKnownFormulaOperator(n->kind) || !PureOperand(m_pFormula->GetNode(n->op.left), size)) return false;
        return IsUnaryFormulaOperator(n->kind) || PureOperand(m_pFormula->GetNode(n->op.right), size);
    }
    if (n->kind != FN_CALL) return PureArg(*n);
    const int f = n->call.func;
    if (!((IsSeriesWindow(f) && !IsRecursive(f)) || f == FUNC_IF || f == FUNC_IFN || f == FUNC_MAX || f == FUNC_MIN
          || f == FUNC_POW || IsMathFunction(f)))
        return false;
    const int first = n->call.first;
    if (first < 0 || n->call.last < first || n->call.last >= m_pFormula->m_nArgCount) return false;
    for (int k = first; k <= n->call.last; ++k)
        if (!PureArg(m_pFormula->GetArgs()[k])) return false;
    return true;
}

// The steps of an expression in postfix order; operands computed over the range go into scratch
// buffers (`taken` of them), one for each node met more than once.
void CTechObjFormer::FusedSteps(const FormulaNode* n, bool root, int from, int to, std::vector<FusedStep>& steps,
                                std::vector<std::pair<int, const double*>>& kept, int& taken) {
    FusedStep step { FusedStep::SCALAR };
    if (ScalarOperand(n, &step.scalar)) {
        steps.push_back(step);
        return;
    }
    const int slot = n->kind < 1000 || n->kind == FN_CALL ? SharedSlot(n) : -1;
    if (n->kind < 1000 && (root || slot < 0)) {
        FusedSteps(m_pFormula->GetNode(n->op.left), false, from, to, steps, kept, taken);
        if (!IsUnaryFormulaOperator(n->kind))
            FusedSteps(m_pFormula->GetNode(n->op.right), false, from, to, steps, kept, taken);
        step.what = FusedStep::OPERATOR;
        step.kind = n->kind;
        steps.push_back(step);
        return;
    }
    if (n->kind == FN_SERIES && (!m_bSharingReady || SharedSlot(n) < 0)) {
        if ((step.field = BarField(n->leaf.id, to, &step.divisor))) {
            step.what = FusedStep::FIELD;
            steps.push_back(step);
            return;
        }
    }
    if (n->kind == FN_VARIABLE) {
        const int line = LineOfVariable(n->leaf.id);
        if (line >= 0 && m_LineInfo[line].type != LINE_SIGNAL) {
            step.what = FusedStep::LINE;
            step.line = m_Lines[line].get();
            steps.push_back(step);
            return;
        }
    }
    step.what = FusedStep::VALUES;
    for (const auto& [s, values] : kept)
        if (s == slot && slot >= 0) step.values = values;
    if (!step.values) {
        double* values = TakeScratch();
        ++taken;
        SeriesOf(n, from, to, values);
        step.values = values;
        if (slot >= 0) kept.emplace_back(slot, values);
    }
    steps.push_back(step);
}

bool CTechObjFormer::FusedOperator(const FormulaNode* n, int from, int to, double* out) {
    int size = 0;
    if (!PureOperand(n, size)) return false;
    std::vector<FusedStep> steps;
    std::vector<std::pair<int, const double*>> kept;
    int taken = 0;
    FusedSteps(n, true, from, to, steps, kept, taken);
    const int depth = (int)steps.size();  // more than the stack ever holds
    std::vector<double> temps((size_t)depth * kFusedBlock);
    std::vector<FusedOperand> stack((size_t)depth);
    for (int b = from; b < to; b += kFusedBlock) {
        const int len = std::min(kFusedBlock, to - b);
        int top = 0;
        for (int k = 0; k < depth; ++k) {
            const FusedStep& step = steps[k];
            double* temp = temps.data() + (size_t)top * kFusedBlock;
            switch (step.what) {
            case FusedStep::SCALAR:
                stack[top++] = { nullptr, step.scalar };
                continue;
            case FusedStep::VALUES:
                stack[top++] = { step.values + b, 0 };
                continue;
            case FusedStep::FIELD: {
                ReadField(step.field + (size_t)b * 7, step.divisor, 0, len, temp);
                stack[top++] = { temp, 0 };
                continue;
            }
            case FusedStep::LINE:
                WidenLine(step.line + b, 0, len, temp);
                stack[top++] = { temp, 0 };
                continue;
            case FusedStep::OPERATOR:
                break;
            }
            const bool last = k == depth - 1;
            const int kind = step.kind;
            if (IsUnaryFormulaOperator(kind)) {
                FusedOperand& a = stack[top - 1];
                double* dst = last ? out + b : temps.data() + (size_t)(top - 1) * kFusedBlock;
                if (a.p) {
                    for (int j = 0; j < len; ++j) dst[j] = a.p[j] == kNoValue ? kNoValue : ApplyFormulaUnary(kind, a.p[j]);
                    a = { dst, 0 };
                } else {
                    a.v = a.v == kNoValue ? kNoValue : ApplyFormulaUnary(kind, a.v);
                    if (last) std::fill(dst, dst + len, a.v);
                }
                continue;
            }
            const FusedOperand r = stack[--top];
            FusedOperand& l = stack[top - 1];
            if (!l.p && !r.p && !last) {
                Combine(kind, Same { l.v }, Same { r.v }, 0, 1, &l.v);
                continue;
            }
            double* dst = last ? out + b : temps.data() + (size_t)(top - 1) * kFusedBlock;
            if (l.p && r.p) Combine(kind, Values { l.p }, Values { r.p }, 0, len, dst);
            else if (l.p) Combine(kind, Values { l.p }, Same { r.v }, 0, len, dst);
            else if (r.p) Combine(kind, Same { l.v }, Values { r.p }, 0, len, dst);
            else Combine(kind, Same { l.v }, Same { r.v }, 0, len, dst);
            l = { dst, 0 };
        }
    }
    while (taken-- > 0) GiveScratchBack();
    return true;
}

void CTechObjFormer::SeriesOperator(const FormulaNode* n, int from, int to, double* out) {
    if (m_bFuseOperators && FusedOperator(n, from, to, out)) return;
    const int kind = n->kind;
    const FormulaNode* leftNode = m_pFormula->GetNode(n->op.left);
    const FormulaNode* rightNode = IsUnaryFormulaOperator(kind) ? nullptr : m_pFormula->GetNode(n->op.right);
    double leftValue = 0, rightValue = 0;
    double* left = nullptr;
    double* right = nullptr;
    bool rightDone = false;
    if (!ScalarOperand(leftNode, &leftValue)) {
        left = TakeScratch();
        // Two recursive averages: their recurrences run side by side when the left one has a
        // value at every bar of its tail, so the right one is asked for the whole range anyway.
        const bool pair = rightNode && leftNode->kind == FN_CALL && rightNode->kind == FN_CALL
                          && IsRecursive(leftNode->call.func) && IsRecursive(rightNode->call.func);
        if (pair) {
            right = TakeScratch();
            // The arguments stay where the tails read them until both are run.
            RecursiveTail leftTail, rightTail;
            leftTail.buffer = TakeScratch();
            rightTail.buffer = TakeScratch();
            m_pTail = &leftTail;
            SeriesOf(leftNode, from, to, left);
            m_pTail = nullptr;
            if (TailHasEveryValue(leftTail)) {
                m_pTail = &rightTail;
                SeriesOf(rightNode, from, to, right);
                m_pTail = nullptr;
                rightDone = true;
            }
            FinishTails(leftTail, rightTail);
            GiveScratchBack();
            GiveScratchBack();
        } else {
            SeriesOf(leftNode, from, to, left);
        }
    }
    if (IsUnaryFormulaOperator(kind)) {
        if (left) {
            for (int j = from; j < to; ++j) out[j] = left[j] == kNoValue ? kNoValue : ApplyFormulaUnary(kind, left[j]);
            GiveScratchBack();
        } else {
            std::fill(out + from, out + to, leftValue == kNoValue ? kNoValue : ApplyFormulaUnary(kind, leftValue));
        }
        return;
    }
    // The right operand is asked only up to the last bar whose left operand has a value.
    int end = to;
    if (left) {
        while (end > from && left[end - 1] == kNoValue) --end;
    } else if (leftValue == kNoValue) {
        end = from;
    }
    if (!rightDone && !ScalarOperand(rightNode, &rightValue)) {
        if (!right) right = TakeScratch();
        SeriesOf(rightNode, from, end, right);
    }
    for (int j = end; j < to; ++j) out[j] = kNoValue;
    if (left && right) Combine(kind, Values { left }, Values { right }, from, end, out);
    else if (left) Combine(kind, Values { left }, Same { rightValue }, from, end, out);
    else if (right) Combine(kind, Same { leftValue }, Values { right }, from, end, out);
    else Combine(kind, Same { leftValue }, Same { rightValue }, from, end, out);
    if (right) GiveScratchBack();
    if (left) GiveScratchBack();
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
        // A number or a parameter is read as it is.
        auto scalar = [&](int k, double* v) {
            const FormulaArg& a = m_pFormula->GetArgs()[c->call.first + k];
            if (a.kind == FN_NUMBER) *v = a.number;
            else if (a.kind == FN_PARAM) *v = a.leaf.id >= 0 && a.leaf.id < 6 ? (double)m_fCurParams[a.leaf.id] : 0.0;
            else return false;
            return true;
        };
        double av = 0, bv = 0;
        double* a = nullptr;
        double* b = nullptr;
        if (!scalar(0, &av)) ArgSeries(c, 0, from, to, a = TakeScratch());
        if (!scalar(1, &bv)) ArgSeries(c, 1, from, to, b = TakeScratch());
        auto apply = [&](auto x, auto y) {
            if (f == FUNC_MAX) {
                for (int j = from; j < to; ++j) out[j] = x(j) >= y(j) ? x(j) : y(j);
            } else if (f == FUNC_MIN) {
                for (int j = from; j < to; ++j) out[j] = x(j) <= y(j) ? x(j) : y(j);
            } else {
                for (int j = from; j < to; ++j) out[j] = std::pow(x(j), y(j));
            }
        };
        if (a && b) apply(Values { a }, Values { b });
        else if (a) apply(Values { a }, Same { bv });
        else if (b) apply(Same { av }, Values { b });
        else apply(Same { av }, Same { bv });
        if (b) GiveScratchBack();
        if (a) GiveScratchBack();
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
    // The tail asked of this call, not of the calls its argument makes.
    RecursiveTail* tail = m_pTail;
    m_pTail = nullptr;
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
    // A tail's argument goes where the tail was told to read it.
    const bool tailBuffer = tail && tail->buffer;
    double* scratch = tailBuffer ? tail->buffer : TakeScratch();
    const double* x = scratch;
    // A statement evaluated from its expression is read where its values are kept.
    const FormulaArg& a = m_pFormula->GetArgs()[c->call.first];
    const int i = a.kind == FN_VARIABLE ? a.leaf.id : -1;
    if (i >= 0 && i < (int)m_StatementCanon.size() && !(m_VarInfo[i].flags & VAR_CONSTANT) && LineOfVariable(i) < 0) {
        VariableSeries(i, to - 1, to, scratch);
        x = m_StatementSeries[m_StatementCanon[i]].data();
    } else {
        ArgSeries(c, 0, 0, to, scratch);
    }
    if (IsRecursive(f)) RecursiveSeries(c, f, n, d, x, begin, to, out, tail);
    else WindowValues(f, n, d, x, begin, to, out);
    if (!tailBuffer) GiveScratchBack();
}

// True when x[from, to) holds only values that a plain maximum or minimum picks as the walk
// does: no NaN, no negative zero, and for the highest no missing value (which the walk passes).
static bool PlainExtremes(const double* x, int from, int to, bool highest) {
    // Without a branch, two bars at a time: NaN and (for the highest) the mark in `odd`, the bits
    // of every zero in `zeros` (a negative zero leaves its sign).
    const Pair none = { kNoValue, kNoValue }, zero = { 0, 0 };
    const PairMask marks = { highest ? -1LL : 0, highest ? -1LL : 0 };
    PairMask odd = { 0, 0 }, zeros = { 0, 0 };
    int j = from;
    for (; j + 2 <= to; j += 2) {
        const Pair v = LoadPair(x + j);
        PairMask bits;
        std::memcpy(&bits, &v, sizeof bits);
        odd |= (v != v) | ((v == none) & marks);
        zeros |= (v == zero) & bits;
    }
    bool plain = (odd[0] | odd[1]) == 0 && !((zeros[0] | zeros[1]) & LLONG_MIN);
    for (; j < to; ++j) {
        const double v = x[j];
        plain &= v == v && !(v == 0 && std::signbit(v)) && !(highest && v == kNoValue);
    }
    return plain;
}

// out[h] for h in [first, to), each window [h - n + 1, h] whole: blocks of n bars from bar 0,
// each window the extreme of the end of one block and the start of the next (the same value as
// a scan of the window: the values are plain). head and tail are buffers of the bars.
template <bool kHighest>
static void BlockExtremes(const double* x, int n, int first, int to, double* head, double* tail, double* out) {
    auto pick = [](double a, double b) { return kHighest ? (b > a ? b : a) : (b < a ? b : a); };
    const int lo = first - n + 1;
    const int blockLo = lo / n * n;
    const int blockHi = std::min(to, (to - 1) / n * n + n);
    for (int b = blockLo; b < blockHi; b += n) {
        const int e = std::min(b + n, to);
        head[b] = x[b];  // from the block's start up to j
        for (int j = b + 1; j < e; ++j) head[j] = pick(head[j - 1], x[j]);
        tail[e - 1] = x[e - 1];  // from j to the block's end
        for (int j = e - 2; j >= b; --j) tail[j] = pick(tail[j + 1], x[j]);
    }
    // A window that starts a block is the block: its tail and head are the same value, and
    // plain values that are equal have the same bits.
    int h = first;
    for (; h + 2 <= to; h += 2) {
        const Pair a = LoadPair(tail + h - n + 1), b = LoadPair(head + h);
        StorePair(out + h, kHighest ? (b > a ? b : a) : (b < a ? b : a));
    }
    for (; h < to; ++h) out[h] = pick(tail[h - n + 1], head[h]);
}

void CTechObjFormer::SlidingExtreme(const double* x, int n, int first, int to, bool highest, double* out) {
    double* head = TakeScratch();
    double* tail = TakeScratch();
    if (highest) BlockExtremes<true>(x, n, first, to, head, tail, out);
    else BlockExtremes<false>(x, n, first, to, head, tail, out);
    GiveScratchBack();
    GiveScratchBack();
}

// The sums of the n-bar windows starting at bars `from` and `from` + 1 side by side, each added
// up in the order one window alone is.
static Pair WindowSums(const double* x, int from, int n) {
    Pair s = { 0, 0 };
    for (int k = 0; k < n; ++k) s += LoadPair(x + from + k);
    return s;
}

// AVEDEV (kAbsolute), DEVSQ, VARP, VAR, STDP and STD over [begin, to); two bars at a time where
// both have a whole window.
template <bool kAbsolute>
static void Deviations(int f, int n, int d, const double* x, int begin, int to, double* out) {
    auto finish = [f, n](double dev) { return FinishDeviation(f, n, dev); };
    const PairMask magnitude = { LLONG_MAX, LLONG_MAX };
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
        if (h + 1 < to) {
            const Pair mean = WindowSums(x, from, n) / Pair { (double)n, (double)n };
            Pair dev = { 0, 0 };
            for (int k = 0; k < n; ++k) {
                const Pair e = LoadPair(x + from + k) - mean;
                if (kAbsolute) {
                    PairMask bits;
                    std::memcpy(&bits, &e, sizeof bits);
                    bits &= magnitude;
                    Pair a;
                    std::memcpy(&a, &bits, sizeof a);
                    dev += a;
                } else {
                    dev += e * e;
                }
            }
            out[h] = finish(dev[0]);
            out[++h] = finish(dev[1]);
            continue;
        }
        double sum = 0;
        for (int j = from; j <= h; ++j) sum += x[j];
        const double mean = sum / n;
        double dev = 0;
        for (int j = from; j <= h; ++j) {
            const double e = x[j] - mean;
            dev += kAbsolute ? std::fabs(e) : e * e;
        }
        out[h] = finish(dev);
    }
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
            if (h >= d - 1 && n > 0 && from >= 0 && h + 1 < to) {  // two whole windows
                const Pair mean = WindowSums(x, from, n) / Pair { (double)n, (double)n };
                out[h] = mean[0];
                out[++h] = mean[1];
                continue;
            }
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
        if (!bars) {
            // Full windows over plain values take the extreme of blocks; the bars before the
            // first full window, and windows over values the plain rule would not keep, below.
            if (n > 0 && to - begin > 4 * n && PlainExtremes(x, std::max(begin - n + 1, 0), to, highest)) {
                const int full = std::max(begin, n - 1);
                SlidingExtreme(x, n, full, to, highest, out);
                to = full;
            }
            // The extreme itself, chosen without branches: the value found is the one kept.
            for (int h = begin; h < to; ++h) {
                const int start = n == 0 ? 0 : std::max(h - n + 1, 0);
                double r = x[start];
                if (highest) {
                    for (int j = start + 1; j <= h; ++j) r = r == kNoValue || x[j] > r ? x[j] : r;
                } else {
                    for (int j = start + 1; j <= h; ++j) r = x[j] < r ? x[j] : r;
                }
                out[h] = r;
            }
            return;
        }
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
        // AVEDEV and the squared deviations; which of them is chosen outside the bars' loops.
        if (f == FUNC_AVEDEV) Deviations<true>(f, n, d, x, begin, to, out);
        else Deviations<false>(f, n, d, x, begin, to, out);
        return;
    }
    }
}

// EMA, EXPMEMA, SMA, MEMA and EXPMA: the call's cache brought up to the last bar at once (its
// steps are those of a call at every bar), then each bar's answer from it. Given a tail, the
// bars from where every step is the same recurrence are left to it.
void CTechObjFormer::RecursiveSeries(const FormulaNode* c, int f, int n, int d, const double* x, int begin, int to,
                                     double* out, RecursiveTail* tail) {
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
    // The bars the cache already holds are copied; the others are written as they are reached,
    // the bar before carried along instead of read back.
    auto run = [&](int next, auto step, int steady, RecursiveTail rest) {
        std::copy(b + begin, b + std::max(begin, std::min(next, to)), out + begin);
        double prev = next > 0 ? b[next - 1] : 0;
        const int stop = tail ? std::min(std::max(steady, next), h + 1) : h + 1;
        for (int j = next; j < stop; ++j) {
            prev = step(j, prev);
            b[j] = prev;
            if (j >= begin) out[j] = prev;
        }
        if (tail && stop <= h) {
            rest.x = x;
            rest.cache = b;
            rest.out = out;
            rest.next = stop;
            rest.begin = begin;
            rest.h = h;
            rest.prev = prev;
            *tail = rest;
        }
    };
    switch (f) {
    case FUNC_EMA:
    case FUNC_EXPMEMA: {
        const int start = std::max(d - n, 0);
        s.nNext = std::max(s.nNext, start);
        const double k = 2.0 / (n + 1);
        const bool ema = f == FUNC_EMA;
        run(
            s.nNext,
            [&](int j, double prev) {
                const double v = x[j];
                double r;
                if (j == start) r = v;
                else if (ema && j <= d - 1) r = v + prev;
                else r = prev + (v - prev) * k;
                if (ema && j == d - 1) r /= d - start;
                return r;
            },
            ema ? std::max(d, start + 1) : start + 1, RecursiveTail { RecursiveTail::EMA, k });
        break;
    }
    case FUNC_SMA:
    case FUNC_MEMA: {
        const double m = f == FUNC_SMA ? EvalArg(c, 2, h) : 1;
        const double rest = n - m;
        const double divisor = n;
        run(
            s.nNext,
            [&](int j, double prev) {
                if (j > d - 1) return (x[j] * m + rest * prev) / divisor;
                if (j < d - 1) return kNoValue;
                if (f == FUNC_SMA) return x[j];
                const int first = std::max(j - n + 1, 0);
                double sum = 0;
                for (int i = first; i <= j; ++i) sum += x[i];
                return sum / (j - first + 1);
            },
            std::max(d, 0), RecursiveTail { RecursiveTail::SMA, m, rest, divisor });
        break;
    }
    default:  // EXPMA: no value before its depth
        s.nNext = std::max(s.nNext, d);
        run(
            s.nNext, [&](int j, double prev) { return j == d ? x[j] : prev + (x[j] - prev) * 2 / (n + 1); },
            (int)std::min<int64_t>((int64_t)d + 1, INT32_MAX), RecursiveTail { RecursiveTail::EXPMA, (double)(n + 1) });
        for (int j = begin; j < to && j < d; ++j) out[j] = kNoValue;
        break;
    }
    s.nNext = h + 1;
}

namespace {

// The steps every bar of a tail takes, as the recursive averages write them.
struct EmaStep {
    double k;
    double operator()(double v, double prev) const { return prev + (v - prev) * k; }
};
struct SmaStep {
    double m, rest, divisor;
    double operator()(double v, double prev) const { return (v * m + rest * prev) / divisor; }
};
struct ExpmaStep {
    double n1;
    double operator()(double v, double prev) const { return prev + (v - prev) * 2 / n1; }
};

template <class F>
void WithStep(const RecursiveTail& t, F use) {
    switch (t.kind) {
    case RecursiveTail::EMA: use(EmaStep { t.a }); break;
    case RecursiveTail::SMA: use(SmaStep { t.a, t.b, t.c }); break;
    case RecursiveTail::EXPMA: use(ExpmaStep { t.a }); break;
    default: break;
    }
}

template <class S>
void RunTail(RecursiveTail& t, S step, int stop) {
    double prev = t.prev;
    for (int j = t.next; j < stop; ++j) {
        prev = step(t.x[j], prev);
        t.cache[j] = prev;
        if (j >= t.begin) t.out[j] = prev;
    }
    t.prev = prev;
    t.next = std::max(t.next, stop);
}

// Two recurrences in one loop: each step waits for the one before it, so two chains side by
// side take the time of one.
template <class S1, class S2>
void RunTails(RecursiveTail& p, S1 s1, RecursiveTail& q, S2 s2) {
    const int together = std::max(p.next, q.next);
    RunTail(p, s1, together);
    RunTail(q, s2, together);
    double a = p.prev, b = q.prev;
    for (int j = together; j <= p.h; ++j) {
        a = s1(p.x[j], a);
        b = s2(q.x[j], b);
        p.cache[j] = a;
        q.cache[j] = b;
        if (j >= p.begin) p.out[j] = a;
        if (j >= q.begin) q.out[j] = b;
    }
}

}  // namespace

void CTechObjFormer::FinishTail(RecursiveTail& t) {
    WithStep(t, [&](auto step) { RunTail(t, step, t.h + 1); });
    t.kind = RecursiveTail::NONE;
}

void CTechObjFormer::FinishTails(RecursiveTail& p, RecursiveTail& q) {
    if (p.kind == RecursiveTail::NONE || q.kind == RecursiveTail::NONE || p.h != q.h) {
        FinishTail(p);
        FinishTail(q);
        return;
    }
    WithStep(p, [&](auto s1) { WithStep(q, [&](auto s2) { RunTails(p, s1, q, s2); }); });
    p.kind = q.kind = RecursiveTail::NONE;
}

void CTechObjFormer::FinishChainedTails(RecursiveTail& p, float* pLine, int nLineFirst, RecursiveTail& q, double* qx) {
    if (p.kind == RecursiveTail::NONE) {
        FinishTail(q);
        return;
    }
    // The right one's argument is known below the left one's next bar: it runs alone up to it.
    if (q.kind != RecursiveTail::NONE) WithStep(q, [&](auto s2) { RunTail(q, s2, p.next); });
    WithStep(p, [&](auto s1) {
        // The left value of each bar goes to its line, and from the line to the right one.
        auto left = [&](int j, double a) {
            p.cache[j] = a;
            if (j >= p.begin) p.out[j] = a;
            if (j >= nLineFirst) pLine[j] = (float)p.out[j];
        };
        double a = p.prev;
        if (q.kind == RecursiveTail::NONE) {
            for (int j = p.next; j <= p.h; ++j) left(j, a = s1(p.x[j], a));
        } else {
            WithStep(q, [&](auto s2) {
                double b = q.prev;
                for (int j = p.next; j <= p.h; ++j) {
                    left(j, a = s1(p.x[j], a));
                    qx[j] = pLine[j];
                    b = s2(qx[j], b);
                    q.cache[j] = b;
                    if (j >= q.begin) q.out[j] = b;
                }
                q.prev = b;
            });
        }
        p.prev = a;
    });
    p.next = q.next = p.h + 1;
    p.kind = q.kind = RecursiveTail::NONE;
}

// A tail whose every value is a weighted mean of the bar's value and the one before, over values
// far from the missing-value mark: none of its answers is missing.
bool CTechObjFormer::TailHasEveryValue(const RecursiveTail& t) {
    if (t.kind == RecursiveTail::NONE) return false;
    bool mean = false;
    switch (t.kind) {
    case RecursiveTail::EMA: mean = t.a >= 0 && t.a <= 1; break;
    case RecursiveTail::SMA: mean = t.a >= 0 && t.b >= 0 && t.c > 0; break;
    default: mean = t.a >= 2; break;
    }
    constexpr double kFar = 1e30;
    if (!mean || !(std::fabs(t.prev) < kFar)) return false;
    double largest = 0;
    for (int j = t.next; j <= t.h; ++j) largest = std::max(largest, std::fabs(t.x[j]));
    return largest < kFar;  // NaN fails too
}

// ---------------------------------------------------------------------------------------------
// A line over its range

bool CTechObjFormer::CalculateChainedLines(int line, int start, int end) {
    if (line + 1 >= m_nLineCount) return false;
    const FormulaLineInfo& left = m_LineInfo[line];
    const FormulaLineInfo& right = m_LineInfo[line + 1];
    if (left.type == LINE_SIGNAL || left.type == LINE_DRAWING || right.type == LINE_SIGNAL || right.type == LINE_DRAWING)
        return false;
    const FormulaStatement* statements = m_pFormula->GetStatements();
    const FormulaNode* leftRoot = m_pFormula->GetNode(statements[left.statement].root);
    const FormulaNode* rightRoot = m_pFormula->GetNode(statements[right.statement].root);
    auto recursiveCall = [](const FormulaNode* n) { return n && n->kind == FN_CALL && IsRecursive(n->call.func); };
    if (!recursiveCall(leftRoot) || !recursiveCall(rightRoot) || rightRoot->call.first < 0) return false;
    const FormulaArg& argument = m_pFormula->GetArgs()[rightRoot->call.first];
    if (argument.kind != FN_VARIABLE || argument.leaf.id != left.statement) return false;
    const int leftFirst = (int)std::max<int64_t>(start, (int64_t)m_VarInfo[left.statement].depth - 1);
    const int rightFirst = (int)std::max<int64_t>(start, (int64_t)m_VarInfo[right.statement].depth - 1);
    if (end - leftFirst < m_nSeriesThreshold || end - rightFirst < m_nSeriesThreshold) return false;
    // Each is judged with its own line current, as the lines one by one are.
    const int saved = m_nCurLine;
    m_nCurLine = line + 1;
    const bool series = SeriesStatement(right.statement) && LineOfVariable(argument.leaf.id) == line;
    m_nCurLine = line;
    if (!series || !SeriesStatement(left.statement)) {
        m_nCurLine = saved;
        return false;
    }

    if (!m_bSharingReady) PrepareSharing();
    m_nScratchTop = 0;
    float* leftLine = m_Lines[line].get();
    double* leftValues = TakeScratch();
    RecursiveTail leftTail;
    leftTail.buffer = TakeScratch();
    m_pTail = &leftTail;
    SeriesOf(leftRoot, leftFirst, end, leftValues);
    m_pTail = nullptr;
    // The right average reads its argument for its first steps below its depth, one past it at
    // most, or from where the calculation starts: the left line is complete up to there first.
    if (leftTail.kind != RecursiveTail::NONE) {
        const int needed = std::min(end, std::max(CallDepth(rightRoot) + 1, start));
        WithStep(leftTail, [&](auto step) { RunTail(leftTail, step, needed); });
    }
    const int known = leftTail.kind != RecursiveTail::NONE ? leftTail.next : end;
    NarrowToLine(leftValues, leftFirst, std::max(leftFirst, known), leftLine);

    m_nCurLine = line + 1;
    ++m_nMemoPass;
    m_nCurDepth = m_VarInfo[right.statement].depth;
    float* rightLine = m_Lines[line + 1].get();
    for (int bar = start; bar < rightFirst && bar < end; ++bar) rightLine[bar] = FLT_MAX;
    double* rightValues = TakeScratch();
    double* rightArgument = TakeScratch();
    RecursiveTail rightTail;
    rightTail.buffer = rightArgument;
    m_pTail = &rightTail;
    SeriesOf(rightRoot, rightFirst, end, rightValues);
    m_pTail = nullptr;
    assert(rightTail.kind == RecursiveTail::NONE || (rightTail.next <= known && rightTail.x == rightArgument));
    FinishChainedTails(leftTail, leftLine, leftFirst, rightTail, rightArgument);
    NarrowToLine(rightValues, rightFirst, end, rightLine);
    m_nScratchTop = 0;
    return true;
}

bool CTechObjFormer::CalculateSeriesLine(int line, const FormulaNode* root, int first, int end) {
    const int statement = m_LineInfo[line].statement;
    if (!SeriesStatement(statement)) return false;
    if (!m_bSharingReady) PrepareSharing();
    m_nScratchTop = 0;
    double* values = TakeScratch();
    SeriesOf(root, first, end, values);
    if (m_LineInfo[line].type == LINE_SIGNAL) {
        BYTE* signals = m_LineBytes[line].get();
        for (int bar = first; bar < end; ++bar) signals[bar] = values[bar] == 1 ? 1 : 0;
    } else {
        float* out = m_Lines[line].get();
        NarrowToLine(values, first, end, out);
    }
    m_nScratchTop = 0;
    return true;
}

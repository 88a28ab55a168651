// Formula columns of quote tables: the first statement of a stored formula computed from the
// live quote fields of the row's contract and of its linked contracts. No bar history: only
// numbers, the column's parameters, quote fields, other columns' values, operators and the
// maths functions.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "formula/FormulaIndex.h"
#include "formula/FormulaMath.h"
#include "formula/FormulaVocabulary.h"
#include "framework/DrawTable.h"
#include "framework/ValueText.h"
#include "market/CompositeFields.h"
#include "market/ErrorLog.h"

namespace {

// Marks an expression that has no value and is tested with ==. FLT_MAX converts to double exactly,
// so a parameter that holds FLT_MAX also counts as no value.
constexpr double kNoValue = FLT_MAX;

void ColumnLog(int place, int level = 100) { LogError(level, 300, place, nullptr); }

// Copies the bytes, so params[i] needs neither float type nor alignment; an index outside 0 to 5
// gives 0.
float DefParam(const CompositeFieldDef& def, int i) {
    float value = 0;
    if (i >= 0 && i < 6) std::memcpy(&value, def.params[i], sizeof value);
    return value;
}

}  // namespace

// The current definition and formula are cleared and the empty text is written first, so each
// early return leaves a valid cell. The evaluator below reads these two pointers, which are set on
// the way. No size is passed: pszOut must have room for the formatted number.
void CDrawTable::EvalFormulaColumn(int nFieldId, char* pszOut) {
    m_pCurFieldDef = nullptr;
    m_pCurFormula = nullptr;
    m_pCurColumnFormula = nullptr;
    std::strcpy(pszOut, g_EmptyValueText);
    if (!m_pLink) return;
    // Only the low word selects the column: 0x20005 looks for fieldId 5.
    const WORD id = (WORD)(nFieldId & 0xFFFF);
    for (CompositeFieldDef& def : m_pLink->fields) {
        if (def.formulaName[0] == 0) break;
        if (def.fieldId == id) {
            m_pCurFieldDef = &def;
            break;
        }
    }
    if (!m_pCurFieldDef) return;
    CompositeFieldDef& def = *m_pCurFieldDef;
    // Cleared before the evaluation, so a column that fails, or a formula that refers to itself,
    // yields 0 and not the value of an earlier run.
    def.lastValue = 0;
    // The extra zero byte ends a name that fills the whole field.
    char name[sizeof def.formulaName + 1] = {};
    std::memcpy(name, def.formulaName, sizeof def.formulaName);
    FormulaIndexRecord* record = nullptr;
    if (FindFormulaByName(name, &record) < 0 || !record) return;
    CompiledFormula* formula = GetFormulaCode(record);
    if (!formula || formula->m_nStatementCount < 1 || !formula->GetStatements()) return;
    m_pCurFormula = record;
    m_pCurColumnFormula = formula;
    const double v = EvalColumnExpr(formula->GetNode(formula->GetStatements()[0].root));
    if (v == kNoValue) return;
    def.lastValue = v;
    FormatAmount(v, def.decimals == 255 ? m_nDecimals : (int16_t)def.decimals, pszOut);
}

// Walks the tree depth first. An operand without a value makes the whole operation valueless,
// while a failed operator or an unknown node is logged and counts as 0, so the rest of the
// expression still computes.
double CDrawTable::EvalColumnExpr(const FormulaNode* pNode) {
    if (!m_pCurFieldDef || !m_pCurColumnFormula) return kNoValue;
    if (!pNode) return 0;  // a missing operand counts as 0
    const CompiledFormula& f = *m_pCurColumnFormula;
    const int kind = pNode->kind;
    if (IsFormulaOperator(kind)) {
        const double left = EvalColumnExpr(f.GetNode(pNode->op.left));
        if (left == kNoValue) return kNoValue;
        if (IsUnaryFormulaOperator(kind)) return ApplyFormulaUnary(kind, left);
        const double right = EvalColumnExpr(f.GetNode(pNode->op.right));
        if (right == kNoValue) return kNoValue;
        double result = 0;
        if (ApplyFormulaOperator(kind, left, right, &result)) return result;
        ColumnLog(138);
        return 0;
    }
    switch (kind) {
    case FN_NUMBER:
        return pNode->number;
    case FN_PARAM:
        return DefParam(*m_pCurFieldDef, pNode->leaf.id);
    case FN_QUOTE:
        return GetColumnQuoteField(pNode->leaf.id, pNode->leaf.leg);
    case FN_COMPOSITE:
        return GetCompositeValue(pNode->leaf.id, pNode->leaf.leg);
    case FN_CALL: {
        // Both bounds are inclusive: first 3 and last 4 make two arguments. A negative first means
        // none.
        const int n = pNode->call.first < 0 ? 0 : pNode->call.last - pNode->call.first + 1;
        if (n <= 0) return 0;
        const double x = EvalColumnArg(pNode, 0);
        double result = 0;
        if (n == 1) return ApplyMathFunction(pNode->call.func, x, &result) ? result : 0;
        if (n == 2) {
            const double y = EvalColumnArg(pNode, 1);
            // Only these three functions take two arguments here; another one gives 0 without a
            // log entry.
            switch (pNode->call.func) {
            case FUNC_MAX: return y <= x ? x : y;
            case FUNC_MIN: return x > y ? y : x;
            case FUNC_POW: return std::pow(x, y);
            default: return 0;
            }
        }
        ColumnLog(140);
        return 0;
    }
    default:
        ColumnLog(150);
        return 0;
    }
}

// Arguments are single values in a table of their own, not sub-trees. With first 3, k = 1 reads
// entry 4, which must lie within both call.last and m_nArgCount. The current formula is used
// untested because EvalColumnExpr has checked it.
double CDrawTable::EvalColumnArg(const FormulaNode* pCall, int k) {
    const CompiledFormula& f = *m_pCurColumnFormula;
    const int at = pCall->call.first + k;
    if (pCall->call.first < 0 || at > pCall->call.last || at >= f.m_nArgCount || !f.GetArgs()) {
        ColumnLog(153);
        return 0;
    }
    const FormulaArg& arg = f.GetArgs()[at];
    switch (arg.kind) {
    case FN_NUMBER: return arg.number;
    case FN_PARAM: return DefParam(*m_pCurFieldDef, arg.leaf.id);
    case FN_QUOTE: return GetColumnQuoteField(arg.leaf.id, arg.leaf.leg);
    case FN_COMPOSITE: return GetCompositeValue(arg.leaf.id, arg.leaf.leg);
    default:
        ColumnLog(155, 200);
        return 0;
    }
}

// Legs 0 and 1 are the row's own contract, legs 2 to 4 the linked contracts 0 to 2. Another leg
// leaves q null and gives 0.
double CDrawTable::GetColumnQuoteField(int nField, int nLeg) {
    const int32_t* q = nullptr;
    int32_t divisor = 1;
    const InstrumentRecord* record = nullptr;
    if (nLeg == 0 || nLeg == 1) {
        q = m_pQuote;
        divisor = m_nDivisor;
        record = m_pCurInstrument;
    } else if (nLeg >= 2 && nLeg <= 4) {
        // A leg the link record does not fill has nothing to read: 0.
        q = m_pLinkedQuotes[nLeg - 2];
        divisor = m_nLinkedDivisors[nLeg - 2];
        record = m_pLinkedInstruments[nLeg - 2];
    }
    if (!q || !record) return 0;
    if (divisor == 0) divisor = 1;
    const int32_t r = record->refPrice;
    // A price word of 0 falls back to the reference price: with refPrice 1250 and divisor 100, an
    // empty word 8 gives 12.5. The cast comes before the division, which keeps the fraction.
    auto price = [&](int word) { return (double)(q[word] ? q[word] : r) / divisor; };
    switch (nField) {
    case QUOTE_FIELD_PRECLOSE: return (double)r / divisor;
    case QUOTE_FIELD_OPEN: return price(5);
    case QUOTE_FIELD_HIGH: return price(6);
    case QUOTE_FIELD_LOW: return price(7);
    case QUOTE_FIELD_NEW: return price(8);
    case QUOTE_FIELD_VOL: return q[9];
    case QUOTE_FIELD_SINGLEVOL: return q[4];
    // The double factor keeps the product out of 32-bit arithmetic: 300000 becomes 3000000000.
    case QUOTE_FIELD_AMOUNT: return q[10] * 10000.0;
    case QUOTE_FIELD_BUY: return price(11);
    case QUOTE_FIELD_SELL: return price(17);
    case QUOTE_FIELD_BUYVOL: return q[12];
    case QUOTE_FIELD_SELLVOL: return q[18];
    default: return 0;
    }
}

// Returns what EvalFormulaColumn last stored for the named column and does not evaluate it, so the
// result is as fresh as that column's last run.
double CDrawTable::GetCompositeValue(int nNameOffset, int nLeg) {
    if (nLeg > 3 || !m_pLink || !m_pCurColumnFormula) return 0;
    const char* name = m_pCurColumnFormula->GetString(nNameOffset);
    if (!name) return 0;
    for (const CompositeFieldDef& def : m_pLink->fields) {
        if (def.formulaName[0] == 0) break;
        if (std::strncmp(def.formulaName, name, sizeof def.formulaName) == 0) return def.lastValue;
    }
    return 0;
}

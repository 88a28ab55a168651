/*
 * Turns an operator or function id and its operands into one double, keeping no state between
 * calls. The two switch-based functions write through pResult only for an id they know, so after
 * false the caller's variable still holds what it held before.
 */
#include "formula/FormulaMath.h"

#include <cmath>

#include "formula/CompiledFormula.h"
#include "formula/FormulaVocabulary.h"

bool ApplyFormulaOperator(int kind, double left, double right, double* pResult) {
    switch (kind) {
    case FN_ADD: *pResult = left + right; return true;
    case FN_SUB: *pResult = left - right; return true;
    case FN_MUL: *pResult = left * right; return true;
    case FN_DIV: *pResult = right == 0 ? 0 : left / right; return true;
    case FN_AND: *pResult = left == 1 && right == 1 ? 1 : 0; return true;
    case FN_OR: *pResult = left == 1 || right == 1 ? 1 : 0; return true;
    case FN_EQ: *pResult = left == right ? 1 : 0; return true;
    case FN_GT: *pResult = left > right ? 1 : 0; return true;
    case FN_LT: *pResult = left < right ? 1 : 0; return true;
    case FN_GE: *pResult = left >= right ? 1 : 0; return true;
    case FN_LE: *pResult = left <= right ? 1 : 0; return true;
    default: return false;
    }
}

double ApplyFormulaUnary(int kind, double value) {
    // NOT tests for 0 while AND and OR test for 1, so NOT 2 gives 0, and 2 AND 1 gives 0 as well.
    if (kind == FN_NOT) return value == 0 ? 1 : 0;
    return -value;
}

// Arguments are not checked against a function's domain: the square root of -1 stores NaN and
// still returns true.
bool ApplyMathFunction(int func, double x, double* pResult) {
    switch (func) {
    case FUNC_SIN: *pResult = std::sin(x); return true;
    case FUNC_COS: *pResult = std::cos(x); return true;
    case FUNC_TAN: *pResult = std::tan(x); return true;
    case FUNC_ASIN: *pResult = std::asin(x); return true;
    case FUNC_ACOS: *pResult = std::acos(x); return true;
    case FUNC_ATAN: *pResult = std::atan2(x, 1.0); return true;
    case FUNC_EXP: *pResult = std::exp(x); return true;
    case FUNC_LN: *pResult = std::log(x); return true;
    case FUNC_LOG: *pResult = std::log10(x); return true;
    case FUNC_ABS: *pResult = std::fabs(x); return true;
    case FUNC_SQRT: *pResult = std::sqrt(x); return true;
    default: return false;
    }
}

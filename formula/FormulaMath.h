#pragma once
// The arithmetic every evaluator of compiled formulas shares: the operators with their rules
// (division by 0 gives 0, only the exact value 1 is true, comparisons give 1 or 0) and the
// one-argument maths functions.
#include <cmath>

#include "formula/FormulaVocabulary.h"
#include "platform/core/Types.h"

// A two-operand operator on values that are not "no value"; false for an unknown kind.
bool ApplyFormulaOperator(int kind, double left, double right, double* pResult);
// NEG and NOT on a value that is not "no value".
double ApplyFormulaUnary(int kind, double value);
// SIN, COS, TAN, ASIN, ACOS, ATAN, EXP, LN, LOG, ABS, SQRT; false for another function id.
bool ApplyMathFunction(int func, double x, double* pResult);

// AVEDEV, DEVSQ, VARP, VAR, STDP and STD from the sum of a window's n deviations (absolute for
// AVEDEV, squared for the others).
inline double FinishDeviation(int func, int n, double dev) {
    switch (func) {
    case FUNC_AVEDEV: return dev / n;
    case FUNC_DEVSQ: return dev;
    case FUNC_VARP: return dev / n;
    case FUNC_STDP: return std::sqrt(dev / n);
    case FUNC_VAR: return dev / (n - 1);
    default: return std::sqrt(dev / (n - 1));
    }
}

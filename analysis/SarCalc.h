#pragma once
// The Parabolic SAR of one SAR call of a formula, bar by bar over raw bar prices.
#include <climits>
#include <memory>
#include <vector>

#include "formula/CompiledFormula.h"
#include "market/KLineBar.h"

enum : BYTE { SAR_FALLING = 0, SAR_RISING = 1, SAR_NO_VALUE = 0x10 };

class CSarCalc {
public:
    virtual ~CSarCalc() = default;

    void Setup(float step, int period, float maximum);
    // Computes bars [from, to); from 0 starts afresh.
    void Calc(const KLineBar* pBars, int from, int to);

    int m_nNext { 0 };
    int m_nCapacity { 0 };
    std::unique_ptr<CSarCalc> m_pNext;      // the next state of the object's list
    const FormulaNode* m_pCall { nullptr };
    float m_fAF { 0 };
    BYTE m_nTrend { SAR_FALLING };
    int32_t m_nHH { INT_MIN };
    int32_t m_nLL { INT_MAX };
    float m_fStep { 0.02f };
    float m_fMaximum { 0.2f };
    int m_nPeriod { 4 };
    std::vector<BYTE> m_Trend;              // per bar: SAR_FALLING, SAR_RISING, SAR_NO_VALUE
    std::vector<float> m_Sar;               // per bar; FLT_MAX no value
};

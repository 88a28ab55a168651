#pragma once
// The formula indicator as the chart pane sees it: its formula, type, decimals and data leg.
// Running the formula and drawing its lines come with the formula indicator object; until then
// binding fails, so a pane creates no formula indicators.
#include "analysis/TechAnalysisObj.h"

class CDrawKLineChart;
struct CompiledFormula;

class CTechObjFormer : public CTechAnalysisObj {
    DECLARE_DYNAMIC(CTechObjFormer)
public:
    CompiledFormula* m_pFormula { nullptr };  // borrowed from the formula store
    BYTE m_nFormulaType { 0 };
    BYTE m_nDataLeg { 0 };       // 0 own bars, 1 or 2 a spread leg
    BYTE m_bExtraFlag { 0 };     // its K-lines in blue
    BYTE m_bReadout { 0 };       // "FenShiTu": answers the cursor read-out
    int16_t m_nDecimals { 0 };

    // Binds the formula of the index entry to the pane; FALSE when it cannot run there.
    virtual BOOL Bind(CChartPane* pPane, int nFormula, const float* pParams, const BYTE* pLayoutEntry);
    // Takes decimals and flags from the chart before the pane sets its scale.
    virtual void UpdateDisplaySettings(CDrawKLineChart* pChart);
    // The formula store changed (a formula was saved).
    virtual void OnStoreChanged();
};

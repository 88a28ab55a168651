#include "analysis/TechObjFormer.h"

IMPLEMENT_DYNAMIC(CTechObjFormer, CTechAnalysisObj)

BOOL CTechObjFormer::Bind(CChartPane* pPane, int nFormula, const float* pParams, const BYTE* pLayoutEntry) {
    UNUSED_ALWAYS(pPane);
    UNUSED_ALWAYS(nFormula);
    UNUSED_ALWAYS(pParams);
    UNUSED_ALWAYS(pLayoutEntry);
    return FALSE;
}

void CTechObjFormer::UpdateDisplaySettings(CDrawKLineChart* pChart) { UNUSED_ALWAYS(pChart); }

void CTechObjFormer::OnStoreChanged() {}

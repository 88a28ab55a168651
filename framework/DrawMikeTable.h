#pragma once
// The three-level resistance and support table of the MIKE indicator.
#include "framework/DrawTable.h"

class CDrawMikeTable : public CDrawTable {
    DECLARE_DYNCREATE(CDrawMikeTable)
public:
    CDrawMikeTable() : CDrawMikeTable(CRect(0, 0, 0, 0)) {}
    explicit CDrawMikeTable(const RECT& rect);

    void Build(CBasePageView* pView);
    // Values 0 to 2 are the resistances, 3 to 5 the supports; bSupport selects the support row.
    void SetValues(const int32_t* pValues, int32_t nReference, BOOL bSupport, int32_t nDivisor, int16_t nDecimals,
                   CDC* pDC);
};

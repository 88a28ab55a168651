#pragma once
// The index summary panel of the market-trend pages: the latest value and change of three or
// four indexes, then the market totals, as labelled rows.
#include "framework/DrawTable.h"

class CDrawCodeList : public CDrawTable {
    DECLARE_DYNCREATE(CDrawCodeList)
public:
    CDrawCodeList() : CDrawCodeList(CRect(0, 0, 0, 0)) {}
    explicit CDrawCodeList(const RECT& rect);

    // Set 3: three indexes (17 rows); any other: four (19 rows).
    void Build(CBasePageView* pView, int nSet);
    // The indexes' names become the labels of their latest-value rows.
    void SetCodes(CodeItem* pCodes, int nCount, CBasePageView* pView) override;
};

#pragma once
// The empty page: the first view of the document and the page of page id 2.
#include "framework/BasePageView.h"

class CBlankView : public CBasePageView {
    DECLARE_DYNCREATE(CBlankView)
public:
    CBlankView();

    void OnDraw(CDC* pDC) override;
};

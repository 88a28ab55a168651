#pragma once
// The empty page: the first view of the document and the page of page id 2.
#include "platform/View.h"

class CBlankView : public CView {
    DECLARE_DYNCREATE(CBlankView)
public:
    CBlankView();

    void OnDraw(CDC* pDC) override;
};

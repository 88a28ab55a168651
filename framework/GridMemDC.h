#pragma once
// An off-screen DC over the clip box of a paint DC: drawing goes to a bitmap, which is copied
// to the paint DC when this DC goes.
#include "platform/gdi/DC.h"

class CGridMemDC : public CDC {
public:
    explicit CGridMemDC(CDC* pDC);
    ~CGridMemDC() override;

private:
    CDC* m_pDC;
    CRect m_rect;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap { nullptr };
};

#pragma once
// A line of text on a page: a page title or a label, in the title colour of the registry.
#include "framework/DrawObj.h"
#include "platform/core/String.h"

class CDrawTitle : public CDrawObj {
    DECLARE_DYNCREATE(CDrawTitle)
public:
    CDrawTitle() = default;
    CDrawTitle(const RECT& rect, const char* text, HFONT font, UINT format);

    CString m_strText;
    UINT m_nFormat { 0 };          // DrawText format
    HFONT m_hFont { nullptr };     // null: the DC's font

    void Draw(CDC* pDC, const RECT* pClip) override;
    void SetText(const char* text, CBasePageView* pView);
};

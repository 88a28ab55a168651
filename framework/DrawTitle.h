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

// A title on a filled, outlined background, shown only while its page asks for it.
class CDrawTitleEx : public CDrawTitle {
    DECLARE_DYNCREATE(CDrawTitleEx)
public:
    CDrawTitleEx() = default;
    CDrawTitleEx(const RECT& rect, const char* text, HFONT font, UINT format) : CDrawTitle(rect, text, font, format) {}

    int m_bShown { 0 };

    void SetShown(int bShown, CBasePageView* pView);
    int IsShown() override { return m_bShown; }
    void Draw(CDC* pDC, const RECT* pClip) override;
};

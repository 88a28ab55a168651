#pragma once
// An owner-drawn tab button of a group: the group's selected button is drawn open towards the
// area below it, the others closed.
#include "platform/controls/Button.h"
#include "platform/gdi/Gdi.h"

class CSelfdrawButton : public CButton {
    DECLARE_DYNAMIC(CSelfdrawButton)
public:
    CSelfdrawButton() = default;

    // Takes the window text as caption and joins the group whose selected button's id
    // *pGroupSelection holds (shared by all its buttons); a null font draws in the window's.
    void SetGroup(UINT* pGroupSelection, CFont* pFont);
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    CString m_strCaption;
    int m_bPressed { 0 };
    UINT* m_pGroupSelection { nullptr };
    CFont* m_pFont { nullptr };

protected:
    DECLARE_MESSAGE_MAP()
};

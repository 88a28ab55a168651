// CCmdUI: the state an update handler gives a menu item, or a control standing for a command.
#include "platform/wm/CmdUI.h"

#include "platform/wm/Menu.h"
#include "platform/wm/Wnd.h"

namespace {

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1

}  // namespace

void CCmdUI::Enable(BOOL bOn) {
    if (m_pMenu) {
        if (m_pSubMenu) return;  // a popup is not changed through its first command
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        // Taking the focus away from a control before disabling it, as a dialog needs.
        if (!bOn && CWnd::GetFocus() == m_pOther) {
            if (CWnd* parent = m_pOther->GetParent()) parent->SetFocus();
        }
        m_pOther->EnableWindow(bOn);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
    if (m_pMenu) {
        if (m_pSubMenu) return;
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        // Only buttons take a check (DLGC_BUTTON).
        if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON) m_pOther->SendMessage(BM_SETCHECK, (WPARAM)nCheck);
    }
}

void CCmdUI::SetRadio(BOOL bOn) {
    if (m_pMenu) {
        if (m_pSubMenu) return;
        MENUITEMINFO info {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE;
        if (!m_pMenu->GetMenuItemInfo(m_nIndex, &info, TRUE)) return;
        info.fType |= MFT_RADIOCHECK;
        info.fState = (info.fState & ~MFS_CHECKED) | (bOn ? MFS_CHECKED : 0);
        m_pMenu->SetMenuItemInfo(m_nIndex, &info, TRUE);
    } else {
        SetCheck(bOn ? 1 : 0);
    }
}

void CCmdUI::SetText(LPCTSTR lpszText) {
    if (!lpszText) lpszText = "";
    if (m_pMenu) {
        if (m_pSubMenu) return;
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        state &= ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP | MF_HILITE | MF_DEFAULT);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
    } else if (m_pOther) {
        CString old;
        m_pOther->GetWindowText(old);
        if (old != lpszText) m_pOther->SetWindowText(lpszText);
    }
}

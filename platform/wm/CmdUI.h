#pragma once
// CCmdUI: what an update handler (ON_UPDATE_COMMAND_UI) changes about a command's menu item,
// tool bar button, status bar pane or dialog bar control. Menus fill one before they pop up;
// bars fill one per button or pane when the program is idle.
#include "platform/wm/MessageMap.h"
#include "platform/core/Types.h"

class CMenu;
class CWnd;

class LIRANO_EXPORT CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID { 0 };
    UINT m_nIndex { 0 };              // menu position, button or pane index
    CMenu* m_pMenu { nullptr };       // the menu holding the item
    CMenu* m_pSubMenu { nullptr };    // the popup the item opens (its first command is updated)
    CMenu* m_pParentMenu { nullptr };
    CWnd* m_pOther { nullptr };       // a bar or a control when not a menu
    BOOL m_bEnableChanged { FALSE };
    BOOL m_bContinueRouting { FALSE };
    UINT m_nIndexMax { 0 };

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);  // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);

    // The next target in the route gets its turn too (from inside an update handler).
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Routes the update to pTarget; with bDisableIfNoHndler a command that nobody handles is
    // disabled. TRUE when a handler (or the disabling) decided the state.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

// Finds out whether a command is enabled, without changing any user interface.
class LIRANO_EXPORT CTestCmdUI : public CCmdUI {
public:
    BOOL m_bEnabled { TRUE };
    void Enable(BOOL bOn) override;
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}
};

template <class F>
BOOL AfxCallUpdateHandler(const AFX_MSGCALL& c, F&& call) {
    auto* pCmdUI = static_cast<CCmdUI*>(c.pExtra);
    pCmdUI->m_bContinueRouting = FALSE;
    call(pCmdUI);
    return !pCmdUI->m_bContinueRouting;
}

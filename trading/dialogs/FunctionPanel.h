#pragma once
// The keyboard mode's function panel (dialog 1108, a child of the trade bar): its buttons send
// the bar the keys of the functions, start another login or leave trading; its key filter
// hands digits, Tab and Esc to the bar.
#include "platform/dialogs/Dialog.h"

class CTradeBar;

class CFunctionPanel : public CDialog {
public:
    explicit CFunctionPanel(CTradeBar* pTradeBar);

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void OnOK() override {}
    void OnCancel() override {}
    void OnFunctionKey(UINT nId);
    void OnLogin();
    void OnLeave();
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    DECLARE_MESSAGE_MAP()

private:
    CTradeBar* m_pTradeBar;
};

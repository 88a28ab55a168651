#pragma once
// The triggered-alert list (dialog 314 "条件预警"), modeless, owned by the frame. Until the
// price alerts are built it is the hidden window alone (see Placeholders.cpp).
#include "platform/dialogs/Dialog.h"

class CAlertListDlg : public CDialog {
public:
    explicit CAlertListDlg(CWnd* pParent);
};

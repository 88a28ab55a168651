#pragma once
// The keyboard wizard's popup (dialog 262), created hidden by the frame. Until the popup is
// built it is the window alone: no list, no lookup (see CodeLookupPopup.cpp).
#include "platform/dialogs/Dialog.h"

class CCodeLookupPopup : public CDialog {
public:
    CCodeLookupPopup();

    BOOL Create(CWnd* pParentWnd);

    int m_nPickedKey { -1 };
};

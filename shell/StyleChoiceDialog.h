#pragma once
// The style choice of the first start (dialog 307): which tabs come first and whether the
// screen is one window or split.
#include "platform/dialogs/Dialog.h"

class CStyleChoiceDialog : public CDialog {
public:
    CStyleChoiceDialog() : CDialog(307) {}

    int m_nTabStyle { 0 };     // 0 futures first, 1 securities first
    int m_nWindowStyle { 0 };  // 0 one window, 1 split screen

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

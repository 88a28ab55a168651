#pragma once
// The tip window (dialog 294) that pages show short notes in. Until it is built it is the
// hidden window alone (see TipWindow.cpp).
#include "platform/dialogs/Dialog.h"

class CTipWindow : public CDialog {
public:
    CTipWindow() : CDialog(294) {}

    void HideTip() { ShowWindow(SW_HIDE); }
};

extern CTipWindow* g_pTipWindow;

#pragma once
// The user-block editor (dialog 210), a floating panel that reports as panel 0x800. Until the
// block pages are built it has no template and does not open (see Placeholders.cpp).
#include "framework/FloatingPanel.h"

class CBlockSetDlg : public CFloatingPanel {
public:
    // nMode 1: the user's own blocks; 0: the manager's block settings.
    CBlockSetDlg(BYTE nMode, CWnd* pOwner);

    BYTE m_nMode;
};

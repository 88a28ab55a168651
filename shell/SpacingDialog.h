#pragma once
// The extra spacing between the rows and between the columns of the quote tables and
// information lists (dialog 240).
#include "platform/dialogs/Dialog.h"

class CSpacingDialog : public CDialog {
public:
    explicit CSpacingDialog(CWnd* pParent = nullptr) : CDialog(240, pParent) {}

    int m_nRowGap { 0 };     // 0..20 pixels
    int m_nColumnGap { 0 };  // 0..80 pixels

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

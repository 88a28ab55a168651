#pragma once
// The user's feedback to the station's operator (dialog 1089), or, for the privileged user, a
// notice to one user or all; and the request that carries either to the station.
#include <vector>

#include "platform/dialogs/Dialog.h"

class CFeedbackDialog : public CDialog {
public:
    enum { IDD = 1089, IDC_TEXT = 1002, IDC_USER_ID = 1257, IDC_USER_ID_LABEL = 1258 };
    CFeedbackDialog(BYTE mode, CWnd* pParent);  // mode 1: a notice; 0: feedback

    BYTE m_nMode;
    CString m_strText;
    CString m_strUserId;  // the notice's target user, empty for all

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// Request 0x0C00: {type, 6 bytes, u16 length of U, u16 length of T, T and its 0, U}; empty when
// T is empty or either text is too long for its length field.
std::vector<BYTE> BuildFeedbackRequest(const CString& text, const CString& userId);

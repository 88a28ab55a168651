#pragma once
// The feedback dialog (1089): a message to the station's operator ("用户意见输入"), or, for the
// privileged user, a notice to one user or to all ("通知消息输入"). The text can be read from
// and saved to a text file; "发 送" ends the dialog with IDOK for the caller to send it.
#include <vector>

#include "platform/dialogs/Dialog.h"

enum : BYTE {
    FEEDBACK_MODE = 0,
    NOTICE_MODE = 1,
};
// The text's length travels in 16 bits; a longer text is refused.
constexpr int FEEDBACK_MAX_TEXT = 0xFFFF;
constexpr int FEEDBACK_MAX_FILE = 5000;
constexpr int FEEDBACK_MAX_TARGET = 20;

class CFeedbackDialog : public CDialog {
public:
    CFeedbackDialog(BYTE nMode, CWnd* pParent);

    CString m_strText;        // 1002
    CString m_strTargetUser;  // 1257: empty for all users
    BYTE m_nMode;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnReadFile();  // 1001
    afx_msg void OnSaveFile();  // 1000
    DECLARE_MESSAGE_MAP()
};

// Message 0x0C00 for the station: {type, 6 bytes the send stamps, u16 target length, u16 text
// length, text and its zero, target without a zero}. The target is left out in feedback mode.
// Empty when there is no text or it is too long.
std::vector<BYTE> BuildFeedbackMessage(const CString& text, const CString& target, BYTE nMode);

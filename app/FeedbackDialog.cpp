#include "app/FeedbackDialog.h"

#include <cstring>

#include "platform/controls/Edit.h"

namespace {
constexpr int kTextMax = 5000;
constexpr int kUserIdMax = 20;
}  // namespace

CFeedbackDialog::CFeedbackDialog(BYTE mode, CWnd* pParent) : CDialog(IDD, pParent), m_nMode(mode) {}

BOOL CFeedbackDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_nMode ? "通知消息输入" : "用户意见输入");
    if (CEdit* pText = static_cast<CEdit*>(GetDlgItem(IDC_TEXT))) pText->SetLimitText(kTextMax);
    if (CEdit* pUser = static_cast<CEdit*>(GetDlgItem(IDC_USER_ID))) {
        pUser->SetLimitText(kUserIdMax);
        pUser->ShowWindow(m_nMode ? SW_SHOW : SW_HIDE);
    }
    if (CWnd* pLabel = GetDlgItem(IDC_USER_ID_LABEL)) pLabel->ShowWindow(m_nMode ? SW_SHOW : SW_HIDE);
    return TRUE;
}

void CFeedbackDialog::OnOK() {
    GetDlgItemText(IDC_TEXT, m_strText);
    if (m_nMode) GetDlgItemText(IDC_USER_ID, m_strUserId);
    CDialog::OnOK();
}

std::vector<BYTE> BuildFeedbackRequest(const CString& text, const CString& userId) {
    const size_t t = std::strlen(text), u = std::strlen(userId);
    if (t == 0 || t > 0xFFFF || u > 0xFFFF) return {};
    std::vector<BYTE> request(13 + t + u, 0);
    const WORD type = 0x0C00, lengthU = (WORD)u, lengthT = (WORD)t;
    std::memcpy(&request[0], &type, 2);
    std::memcpy(&request[8], &lengthU, 2);
    std::memcpy(&request[10], &lengthT, 2);
    std::memcpy(&request[12], text.c_str(), t);  // its 0 is already there
    std::memcpy(&request[13 + t], userId.c_str(), u);
    return request;
}

/*
 * Shows a message with up to three confirm buttons and a back button, and reports the choice in
 * m_nResult. The confirm buttons all close the dialog with IDOK, so a caller has to read m_nResult
 * (1, 2 or 4) to tell them apart. Button texts and focus come from members that must be set before
 * the dialog runs.
 */
#include "trading/dialogs/TradeConfirmDlg.h"

namespace {
constexpr int IDC_CONFIRM2 = 3, IDC_CONFIRM3 = 4, IDC_MESSAGE = 1397;
constexpr COLORREF kRed = RGB(255, 0, 0);
}

BEGIN_MESSAGE_MAP(CTradeConfirmDlg, CDialog)
    ON_BN_CLICKED(3, &CTradeConfirmDlg::OnConfirm2)
    ON_BN_CLICKED(4, &CTradeConfirmDlg::OnConfirm3)
END_MESSAGE_MAP()

CTradeConfirmDlg::CTradeConfirmDlg(const char* pszCaption, const char* pszMessage, const char* pszFirst, const char* pszSecond,
                                   BYTE bHighlightFirst, BYTE nFocus, CWnd* pParent)
    : CDialog(1104, pParent), m_strMessage(pszMessage), m_bHighlightFirst(bHighlightFirst), m_nFocus(nFocus), m_strCaption(pszCaption),
      m_strFirst(pszFirst), m_strSecond(pszSecond) {}

void CTradeConfirmDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnConfirm);
    DDX_Control(pDX, IDC_CONFIRM2, m_btnConfirm2);
    DDX_Control(pDX, IDC_CONFIRM3, m_btnConfirm3);
    DDX_Control(pDX, IDCANCEL, m_btnBack);
}

BOOL CTradeConfirmDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // 1.
    SetWindowText(m_strCaption);
    // An empty first text keeps the caption of the dialog template, unlike the other two buttons,
    // which are hidden.
    if (!m_strFirst.IsEmpty()) m_btnConfirm.SetWindowText(m_strFirst);
    if (m_bHighlightFirst) m_btnConfirm.SetColors(RGB(0, 0, 0), kRed, 0);
    // 2.
    const auto extra = [](CColorButton& button, const CString& text) {
        if (text.IsEmpty()) {
            button.ShowWindow(SW_HIDE);
            return;
        }
        button.SetWindowText(text);
        button.SetColors(RGB(0, 0, 0), kRed, 0);
    };
    extra(m_btnConfirm2, m_strSecond);
    extra(m_btnConfirm3, m_strThird);
    // 3.
    CWnd* pFocus = m_nFocus == 1 ? (CWnd*)&m_btnConfirm2 : m_nFocus == 2 ? (CWnd*)&m_btnBack : (CWnd*)&m_btnConfirm;
    SetDlgItemText(IDC_MESSAGE, m_strMessage);
    GotoDlgCtrl(pFocus);
    // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
    // default control and undo GotoDlgCtrl.
    return FALSE;
}

void CTradeConfirmDlg::OnOK() {
    m_nResult = 1;
    EndDialog(IDOK);
}

void CTradeConfirmDlg::OnConfirm2() {
    m_nResult = 2;
    EndDialog(IDOK);
}

void CTradeConfirmDlg::OnConfirm3() {
    m_nResult = 4;
    EndDialog(IDOK);
}

void CTradeConfirmDlg::OnCancel() {
    // Written explicitly, so a dialog object that is run again does not keep an earlier choice.
    m_nResult = 0;
    EndDialog(IDCANCEL);
}

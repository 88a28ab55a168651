/*
 * Shows ten shuffled digit buttons and edits a target field from the button numbers they post.
 * OpenSoftKeypad stores the target and layout in shared variables, then runs the dialog modally.
 * The owner passes each WM_KEYPAD_KEY to KeypadKey, which reads those variables, so one keypad can
 * be in use at a time.
 */
#include "framework/KeypadDlg.h"

#include <cstring>

#include "market/AppMessages.h"
#include "market/FrameGlobals.h"
#include "platform/wm/Cursor.h"

const char g_KeypadLayouts[KEYPAD_LAYOUTS][11] = {
    "7305198246", "2964013587", "5810647932", "0479385621", "6152790348", "3048561279", "9526831704",
};

namespace {

constexpr int IDC_FIRST_KEY = 1408, IDC_LAST_KEY = 1419;

// No layout has this index, so the first opening keeps the one the time gives.
int g_nLastKeypadLayout = -1;
HWND g_hKeypadTarget = nullptr;
int g_nKeypadLayout = 0;

}  // namespace

BEGIN_MESSAGE_MAP(CKeypadDlg, CDialog)
    ON_CONTROL_RANGE(BN_CLICKED, 1408, 1419, &CKeypadDlg::OnKey)
    ON_CONTROL_RANGE(BN_DOUBLECLICKED, 1408, 1419, &CKeypadDlg::OnKey)
END_MESSAGE_MAP()

CKeypadDlg::CKeypadDlg(const CRect& rcTarget, const char* pszLayout, CWnd* pOwner)
    : CDialog(343, pOwner), m_rcTarget(rcTarget), m_pOwner(pOwner) {
    // Ten characters at most: the eleventh byte stays zero from the initializer and ends the
    // string.
    std::strncpy(m_szLayout, pszLayout ? pszLayout : "", 10);
}

void CKeypadDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < 12; ++i) DDX_Control(pDX, IDC_LAST_KEY - i, m_btnKeys[i]);
}

BOOL CKeypadDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // 1. Just under the field's top, so that the typed stars stay in sight above it.
    SetWindowPos(nullptr, m_rcTarget.left, m_rcTarget.top + 23, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    for (int k = 0; k < 10 && m_szLayout[k]; ++k) {
        const char text[2] = { m_szLayout[k], 0 };
        SetDlgItemText(IDC_FIRST_KEY + k, text);
    }
    return TRUE;
}

// 2. The keypad stays open.
void CKeypadDlg::OnKey(UINT nId) {
    // The button's position is posted, not its digit; KeypadKey looks the digit up.
    if (m_pOwner && nId >= IDC_FIRST_KEY && nId <= IDC_LAST_KEY) m_pOwner->PostMessage(WM_KEYPAD_KEY, nId - IDC_FIRST_KEY, 0);
}

// 3.
void CKeypadDlg::OnOK() {
    if (m_pOwner) m_pOwner->PostMessage(WM_KEYPAD_KEY, KEYPAD_CLOSED, 0);
    EndDialog(IDOK);
}

void CKeypadDlg::OnCancel() { OnOK(); }

int NextKeypadLayout(time_t now) {
    int n = (int)(now % KEYPAD_LAYOUTS);
    // With 6 used last and a time that gives 6 again, the layout wraps to 0; a repeated 3 becomes
    // 4.
    if (n == g_nLastKeypadLayout) n = n == KEYPAD_LAYOUTS - 1 ? 0 : n + 1;
    return n;
}

void OpenSoftKeypad(CWnd* pOwner, HWND hTarget) {
    // Target and layout are set before DoModal, because keys arrive while it runs.
    g_hKeypadTarget = hTarget;
    const int n = NextKeypadLayout(g_CurTimeT);
    g_nKeypadLayout = n;
    CRect r;
    ::GetWindowRect(hTarget, &r);
    CKeypadDlg dlg(r, g_KeypadLayouts[n], pOwner);
    dlg.DoModal();
    g_nLastKeypadLayout = n;
}

void KeypadKey(WPARAM wParam) {
    if (!g_hKeypadTarget || !::IsWindow(g_hKeypadTarget)) return;
    CWnd* pTarget = CWnd::FromHandle(g_hKeypadTarget);
    CString text;
    pTarget->GetWindowText(text);
    if (wParam < 10) {
        text += g_KeypadLayouts[g_nKeypadLayout][wParam];
    } else if (wParam == KEYPAD_BACKSPACE) {
        if (!text.IsEmpty()) text = text.Left(text.GetLength() - 1);
    } else if (wParam == KEYPAD_CLEAR) {
        text.Empty();
    } else if (wParam == KEYPAD_CLOSED) {
        pTarget->SetFocus();
        // The target is forgotten here rather than in OpenSoftKeypad, as the posted close message
        // may arrive after DoModal has returned.
        g_hKeypadTarget = nullptr;
        return;
    } else {
        return;
    }
    pTarget->SetWindowText(text);
}

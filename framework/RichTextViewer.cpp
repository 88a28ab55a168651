/*
 * Shows text in a rich-edit dialog that sizes itself from its mode, and keeps a ring of three
 * modeless viewers for system messages. ShowTextFile loads a file and hands it to
 * ShowSystemMessage, which picks a slot, destroys the viewer there and creates a new one. A
 * modeless viewer deletes itself when its window goes and clears the slot that pointed to it.
 */
#include "framework/RichTextViewer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "market/Utilities.h"
#include "platform/afx/App.h"
#include "platform/dialogs/MessageBox.h"

RECT g_OrderPanelRect {};

namespace {

constexpr UINT IDD_RICH_TEXT_VIEWER = 260;
constexpr int IDC_VIEWER_TEXT = 1206;

CRichTextViewer* s_SystemViewers[3] {};
// The slot filled last; choosing the next one starts from here.
int s_nSystemSlot = 0;

bool IsShown(CRichTextViewer* pViewer) { return pViewer && pViewer->IsWindowVisible(); }

struct PlainTextSource {
    const char* p;
    size_t left;
};

// Stream callback: copies the next piece of at most cb bytes and moves the source on. Reporting
// zero bytes once the text is used up ends the stream; the result 0 means no error.
DWORD ReadPlainText(DWORD_PTR cookie, LPBYTE pBuffer, LONG cb, LONG* pcb) {
    auto* src = reinterpret_cast<PlainTextSource*>(cookie);
    const size_t n = cb > 0 ? std::min(src->left, (size_t)cb) : 0;
    std::memcpy(pBuffer, src->p, n);
    src->p += n;
    src->left -= n;
    *pcb = (LONG)n;
    return 0;
}

}  // namespace

CRichTextViewer::CRichTextViewer(const char* pszTitle, const char* pszText, BYTE nMode, CWnd* pParent)
    : CDialog(IDD_RICH_TEXT_VIEWER, pParent), m_strTitle(pszTitle), m_strText(pszText), m_nMode(nMode) {}

BOOL CRichTextViewer::CreateModeless(CRichTextViewer** ppOwner) {
    m_ppOwner = ppOwner;
    m_bModeless = true;
    if (!Create(IDD_RICH_TEXT_VIEWER, m_pParentWnd)) return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CRichTextViewer::OnInitDialog() {
    CDialog::OnInitDialog();
    const BYTE size = SizeMode();
    if (size != 0) {
        CRect r;
        GetWindowRect(&r);
        switch (size) {
        // The amounts apply to each side, so mode 1 ends 80 narrower and 240 lower, while mode 2
        // gains 200 both ways.
        case 1: r.DeflateRect(40, 120); break;
        case 2: r.InflateRect(100, 100); break;
        case 3:
        case 4: r.InflateRect(160, 180); break;
        case 5:
            r.top = g_OrderPanelRect.top;
            r.bottom = g_OrderPanelRect.bottom;
            r.left = g_OrderPanelRect.right + 1;
            // As wide as the order panel plus 10: a panel from 100 to 400 puts the viewer at 401
            // to 711.
            r.right = r.left + (g_OrderPanelRect.right - g_OrderPanelRect.left) + 10;
            if (CWnd* pButton = GetDlgItem(IDOK)) pButton->ShowWindow(SW_HIDE);
            break;
        default: break;
        }
        MoveWindow(&r);
        if (m_nMode & 0x10) SetDlgItemText(IDOK, "返 回");
    }
    SetWindowText(m_strTitle);
    if (m_Edit.SubclassDlgItem(IDC_VIEWER_TEXT, this)) {
        m_Edit.SetTargetDevice(nullptr, size == 3 ? 1 : 0);  // wraps except in size mode 3
        SetRichEditPlainText(m_Edit, m_strText);
    }
    CRect client;
    GetClientRect(&client);
    // Size mode 0 never moves the window, so the controls are laid out here explicitly.
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
    return TRUE;
}

void CRichTextViewer::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    CWnd* pEdit = GetDlgItem(IDC_VIEWER_TEXT);
    // A size message can arrive before the dialog's controls exist.
    if (!pEdit) return;
    if (SizeMode() == 5) {
        pEdit->MoveWindow(0, 0, cx, cy);
        return;
    }
    // Keeps a strip of 26 pixels for the button, whose top then lies 2 pixels below the edit.
    pEdit->MoveWindow(0, 0, cx, cy - 26);
    if (CWnd* pButton = GetDlgItem(IDOK)) {
        CRect b;
        pButton->GetWindowRect(&b);
        pButton->MoveWindow((cx - b.Width()) / 2, cy - 24, b.Width(), b.Height());
    }
}

void CRichTextViewer::OnOK() {
    // EndDialog would only hide a modeless dialog; destroying the window is what leads to
    // PostNcDestroy and frees the object.
    if (m_bModeless) DestroyWindow();
    else CDialog::OnOK();
}

void CRichTextViewer::OnCancel() {
    if (m_bModeless) DestroyWindow();
    else CDialog::OnCancel();
}

void CRichTextViewer::PostNcDestroy() {
    if (!m_bModeless) return;
    // Cleared only while it still points here, so a pointer that has moved on to another viewer is
    // left alone.
    if (m_ppOwner && *m_ppOwner == this) *m_ppOwner = nullptr;
    delete this;
}

void SetRichEditPlainText(CRichEditCtrl& edit, const char* text) {
    // StreamIn calls back before it returns, so a source on the stack lives long enough.
    PlainTextSource src { text ? text : "", text ? std::strlen(text) : 0 };
    EDITSTREAM es { reinterpret_cast<DWORD_PTR>(&src), 0, ReadPlainText };
    edit.StreamIn(SF_TEXT, es);
}

void ShowSystemMessage(const char* pszText, const char* pszTitle, BYTE nMode) {
    if (!pszText) pszText = "";
    // When the current viewer is closed or hidden, its own slot is used again and the ring does
    // not advance.
    CRichTextViewer* pCurrent = s_SystemViewers[s_nSystemSlot];
    if (IsShown(pCurrent)) {
        if (pCurrent->m_strText == pszText) return;
        // The next slot holds the oldest message; it is spared only for a slot whose viewer the
        // user has closed, so that the ring always keeps the latest three.
        const int nNext = (s_nSystemSlot + 1) % 3, nAfter = (s_nSystemSlot + 2) % 3;
        // From slot 0: with 1 and 2 both visible slot 1 is taken, with only 1 visible slot 2, and
        // with both closed slot 1.
        s_nSystemSlot = IsShown(s_SystemViewers[nNext]) && !IsShown(s_SystemViewers[nAfter]) ? nAfter : nNext;
    }
    // Destroying a viewer clears its slot.
    if (CRichTextViewer* pOld = s_SystemViewers[s_nSystemSlot]) pOld->DestroyWindow();
    // Asked for from inside a box or modal dialog (a bank's answer, a formula's notes), the
    // viewer is that box's: any other window would be held by it until it closes.
    const HWND hModal = platform::ModalWindow();
    CWnd* pParent = hModal ? CWnd::FromHandle(hModal) : AfxGetMainWnd();
    auto* pViewer = new CRichTextViewer(pszTitle ? pszTitle : "系统消息", pszText, nMode, pParent);
    s_SystemViewers[s_nSystemSlot] = pViewer;
    if (!pViewer->CreateModeless(&s_SystemViewers[s_nSystemSlot])) {
        s_SystemViewers[s_nSystemSlot] = nullptr;
        delete pViewer;
    }
}

int ShowTextFile(const char* pszTitle, const char* pszPath, int nMaxLength, BYTE nMode) {
    std::string text;
    // A maximum of zero or less becomes a limit of 0, and then any text read counts as too long.
    const size_t limit = nMaxLength > 0 ? (size_t)nMaxLength : 0;
    if (!pszPath || !ReadFileBytes(pszPath, text, limit)) {
        AfxMessageBox("打开文件失败!");
        return 0;
    }
    if (text.size() > limit) {
        AfxMessageBox("文件太长!");
        return 0;
    }
    // Passed on as a C string, so a file with a zero byte in it is shown only up to that byte.
    ShowSystemMessage(text.c_str(), pszTitle, nMode);
    return 1;
}

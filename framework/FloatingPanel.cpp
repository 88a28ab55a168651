#include "framework/FloatingPanel.h"

#include "framework/CodeLookupPopup.h"
#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/FrameGlobals.h"
#include "market/TradeState.h"
#include "platform/afx/App.h"

PanelPosition g_PanelPositions[PANEL_POSITION_SLOTS] = {};

namespace {

constexpr int kStayOpenOption = 11;  // trade option byte: OK leaves such a panel open
constexpr POINT kFirstPlace { 300, 60 };
constexpr UINT kFirstCodeField = 1295;
constexpr UINT kLastCodeField = 1298;

}  // namespace

BEGIN_MESSAGE_MAP(CFloatingPanel, CDialog)
END_MESSAGE_MAP()

CFloatingPanel::CFloatingPanel(UINT nPanelId, UINT nDialogId, CWnd* pOwner)
    : CDialog(nDialogId, pOwner), m_nDialogId(nDialogId), m_nPanelId(nPanelId) {
    m_hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
}

CFloatingPanel::~CFloatingPanel() {
    // The popup is free again, owned by the window it came from, and hidden.
    if (CCodeLookupPopup* pPopup = HeldPopup()) pPopup->GiveBack(CWnd::FromHandle(m_hPopupParent));
}

CCodeLookupPopup* CFloatingPanel::HeldPopup() const {
    if (!m_pCodePopup || !::IsWindow(m_hCodePopup)) return nullptr;
    return CWnd::FromHandlePermanent(m_hCodePopup) == m_pCodePopup ? m_pCodePopup : nullptr;
}

BOOL CFloatingPanel::OnInitDialog() {
    // 1.
    CDialog::OnInitDialog();
    // 2.
    CCodeLookupPopup* pPopup = g_pMainFrame ? g_pMainFrame->CodeLookup() : nullptr;
    if (pPopup && pPopup->GetSafeHwnd()) {
        m_pCodePopup = pPopup;
        m_hCodePopup = pPopup->m_hWnd;
        m_hPopupParent = ::GetParent(pPopup->m_hWnd);
        // 3.
        m_nSavedScope = pPopup->Hold(this, m_nPreferredScope, m_bShowPopup);
    }
    // 4.
    POINT at = kFirstPlace;
    if (m_nPosSlot < PANEL_POSITION_SLOTS && g_PanelPositions[m_nPosSlot].dialogId == (int32_t)m_nDialogId)
        at = {g_PanelPositions[m_nPosSlot].x, g_PanelPositions[m_nPosSlot].y};
    SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!m_pCodePopup) return TRUE;
    // 5. The popup's right edge against the panel's left edge, tops level.
    CRect panel, popup;
    GetWindowRect(&panel);
    m_pCodePopup->GetWindowRect(&popup);
    m_pCodePopup->SetWindowPos(nullptr, panel.left - popup.Width(), panel.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // 6.
    if (m_bShowEmptyContract) m_pCodePopup->ShowEmptyContract(TRUE);
    return TRUE;
}

void CFloatingPanel::DetachCodePopup() {
    if (CCodeLookupPopup* pPopup = HeldPopup()) {
        // 1.
        pPopup->Release(m_nSavedScope);
        // 2.
        if (m_bShowEmptyContract) {
            pPopup->ShowEmptyContract(FALSE);
            m_bShowEmptyContract = 0;
        }
    }
    // 3.
    if (m_nPosSlot < PANEL_POSITION_SLOTS && m_hWnd) {
        CRect window;
        GetWindowRect(&window);
        g_PanelPositions[m_nPosSlot] = {(int32_t)m_nDialogId, window.left, window.top};
    }
}

int CFloatingPanel::IsKeyForPopup(MSG*) {
    HWND hFocus = ::GetFocus();
    if (!hFocus || ::GetParent(hFocus) != m_hWnd) return 0;
    const UINT id = (UINT)::GetDlgCtrlID(hFocus);
    return id >= kFirstCodeField && id <= kLastCodeField ? 1 : 0;
}

// The owner given, else the main window as it is now (a panel may be made before the main
// window is); none when neither exists, or the owner given has gone.
void CFloatingPanel::ReportToOwner(UINT nId) {
    HWND hOwner = m_hOwner;
    if (!hOwner) {
        CWnd* pMain = AfxGetMainWnd();
        hOwner = pMain ? pMain->GetSafeHwnd() : nullptr;
    }
    if (::IsWindow(hOwner)) ::PostMessage(hOwner, WM_FRAME_COMMAND, nId, g_TradeBarFocused);
}

void CFloatingPanel::OnOK() {
    ReportToOwner(m_nPanelId | PANEL_OK);
    if (g_TradeBaseOptions[kStayOpenOption] && (m_nOptions & PANEL_STAYS_OPEN)) return;
    DetachCodePopup();
    CDialog::OnOK();
}

void CFloatingPanel::OnCancel() {
    DetachCodePopup();
    ReportToOwner(m_nPanelId);
    CDialog::OnCancel();
}

BOOL CFloatingPanel::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) {
        switch (pMsg->wParam) {
        case VK_RETURN:
        case VK_ESCAPE: return TRUE;  // neither key ends a panel
        case VK_TAB:
        case VK_SPACE: return CDialog::PreTranslateMessage(pMsg);
        default:
            if (KeyGoesToPopup(pMsg)) {
                // Its characters are made only while the key is handled: asked for now, they
                // come this way as WM_CHAR and follow the key to the popup.
                if (pMsg->message == WM_KEYDOWN) ::TranslateMessage(pMsg);
                PassKeyNow(m_hCodePopup, *pMsg);
                return TRUE;
            }
            break;
        }
    }
    if (pMsg->message == WM_CHAR && KeyGoesToPopup(pMsg)) {
        PassKeyNow(m_hCodePopup, *pMsg);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// A key for a code field, and one the window system still gives the panel after the popup's line
// took the keyboard (the popup's window has it only after us).
bool CFloatingPanel::KeyGoesToPopup(MSG* pMsg) {
    CCodeLookupPopup* pPopup = HeldPopup();
    if (!pPopup) return false;
    const HWND hFocus = ::GetFocus();
    return IsKeyForPopup(pMsg) || (hFocus && hFocus == pPopup->GetInputWnd());
}

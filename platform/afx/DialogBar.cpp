// CDialogBar: a bar window made from a dialog template with its controls.
#include "platform/afx/DialogBar.h"

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

CDialogBar::CDialogBar() { m_bAutoDelete = FALSE; }

CDialogBar::~CDialogBar() = default;

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID) {
    if (!pParentWnd || !lpszTemplateName) return FALSE;
    m_dwStyle = nStyle & CBRS_ALL;
    // The window and its controls come from the template; the bar's style and id replace the
    // template's.
    if (!CreateDlg(lpszTemplateName, pParentWnd)) return FALSE;
    ModifyStyle(WS_POPUP | WS_CAPTION | WS_BORDER | WS_THICKFRAME, WS_CHILD | WS_CLIPSIBLINGS | (nStyle & WS_VISIBLE));
    SetDlgCtrlID((int)nID);
    CRect rect;
    GetWindowRect(&rect);
    m_sizeDefault = rect.Size();
    SetOwner(pParentWnd);
    CWnd* parent = GetParent();
    if (parent && parent->IsFrameWnd() && !m_pDockSite) {
        m_pDockSite = static_cast<CFrameWnd*>(parent);
        m_pDockSite->AddControlBar(this);
    }
    if (nStyle & WS_VISIBLE) ShowWindow(SW_SHOWNA);
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CSize size = m_sizeDefault;
    if (bStretch) {
        if (bHorz) size.cx = 32767;
        else size.cy = 32767;
    }
    return size;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

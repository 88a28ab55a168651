// Property sheets: a dialog window with a tab control, the pages as child dialogs over its
// display area, and the buttons "确定", "取消" and "应用(&A)".
#include "platform/dialogs/PropertySheet.h"

#include <cstdio>

#include "platform/core/Module.h"
#include "platform/core/Sync.h"
#include "platform/wm/WinThread.h"
#include "platform/controls/TabCtrl.h"
#include "platform/dialogs/detail/DialogImpl.h"
#include "platform/wm/detail/WndImpl.h"

using namespace platform::detail;

namespace {

// Dialog units, so the sheet scales with its font. CreateSheetWindow uses these to size the window
// and Layout to place the controls; a change has to suit both.
constexpr int kMarginDlu = 7;
constexpr int kButtonWidthDlu = 50;
constexpr int kButtonHeightDlu = 14;
constexpr int kButtonGapDlu = 4;
constexpr int kTabExtraHeightDlu = 20;  // the tab row and the frame around a page
constexpr int kTabExtraWidthDlu = 6;

// C++ has no empty arrays, so one unused entry gives the sheet's template a valid items pointer;
// its itemCount is 0.
const DialogItemTemplate kNoItems[] = {{0, "STATIC", "", 0, 0, 0, 0, 0, 0}};

}  // namespace

// ---- CPropertyPage -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage() { m_psp.dwSize = sizeof m_psp; }

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate) {
    m_psp.dwSize = sizeof m_psp;
    // With id 0 the caption stays empty, and the tab takes its text from the template instead.
    if (nIDCaption) {
        m_strCaption.LoadString(nIDCaption);
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName) {
    m_psp.dwSize = sizeof m_psp;
    if (nIDCaption) {
        m_strCaption.LoadString(nIDCaption);
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

const DialogTemplate* CPropertyPage::GetTemplate() const { return CDialog::GetTemplate(); }

void CPropertyPage::PreInitDialog() {}

// Does nothing before the sheet has a window. A later SetModified recomputes the state of "应用(&A)"
// and can enable it again.
void CPropertyPage::CancelToClose() {
    if (!m_pSheet || !m_pSheet->m_hWnd) return;
    m_pSheet->SetDlgItemText(IDCANCEL, "关闭");
    if (CWnd* apply = m_pSheet->GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(FALSE);
}

// The mark is kept even without a sheet. The sheet looks at the marks of its other pages too, so
// clearing this one need not disable the button.
void CPropertyPage::SetModified(BOOL bChanged) {
    m_bChanged = bChanged;
    if (m_pSheet) m_pSheet->PageChanged();
}

// An override that returns FALSE stops the sheet's Apply at this page and keeps the sheet open.
BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::OnSetActive() {
    // The first call comes right after the page's window is made. Later ones copy the members into
    // the controls again, so changes made by another page show up.
    if (m_bFirstSetActive) m_bFirstSetActive = false;
    else UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg) { return CDialog::PreTranslateMessage(pMsg); }

// ---- CPropertySheet ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

CPropertySheet::CPropertySheet() { m_psh.dwSize = sizeof m_psh; }

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd), m_nStartPage(iSelectPage) {
    m_psh.dwSize = sizeof m_psh;
    m_strCaption.LoadString(nIDCaption);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd), m_strCaption(pszCaption), m_nStartPage(iSelectPage) {
    m_psh.dwSize = sizeof m_psh;
}

CPropertySheet::~CPropertySheet() {
    // The window is destroyed while the page list still exists. The pages are then told to forget
    // the sheet, so a page that was added must still be alive here or have been removed before.
    if (m_hWnd) DestroyWindow();
    for (CPropertyPage* p : m_pages) p->m_pSheet = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
    if (!pPage) return;
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    // Without a window, listing the page is enough: the tabs are made from m_pages on
    // WM_INITDIALOG. With one, only the tab is added now, and the page's own window waits for
    // ShowPage.
    if (!m_hWnd) return;
    CString caption = pPage->m_strCaption;
    if (caption.IsEmpty()) {
        if (const DialogTemplate* t = pPage->GetTemplate()) caption = t->caption;
    }
    GetTabControl()->InsertItem((int)m_pages.size() - 1, caption);
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

void CPropertySheet::RemovePage(int nPage) {
    // Also catches the -1 that GetPageIndex gives for a page that is not in the sheet.
    if (nPage < 0 || nPage >= (int)m_pages.size()) return;
    CPropertyPage* page = m_pages[(size_t)nPage];
    if (m_hWnd) {
        if (nPage == m_nActive) {
            // Cleared first so that ShowPage does not treat the page being removed as the old one.
            // The page is not asked through OnKillActive, so it cannot refuse. Its neighbour is
            // shown while tabs and m_pages still have matching indices.
            m_nActive = -1;
            if (m_pages.size() > 1) ShowPage(nPage == 0 ? 1 : 0);
        }
        if (page->m_hWnd) page->DestroyWindow();
        GetTabControl()->DeleteItem(nPage);
    }
    m_pages.erase(m_pages.begin() + nPage);
    // Pages after the removed one move down by one. Removing active page 0 shows page 1, which
    // then becomes index 0; removing active page 2 shows page 0, which stays.
    if (m_nActive > nPage) --m_nActive;
    if (m_hWnd && m_nActive >= 0) GetTabControl()->SetCurSel(m_nActive);
    page->m_pSheet = nullptr;
}

int CPropertySheet::GetPageCount() const { return (int)m_pages.size(); }

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    return nPage >= 0 && nPage < (int)m_pages.size() ? m_pages[(size_t)nPage] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) {
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i] == pPage) return (int)i;
    }
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    // Before the window exists, the active page is the one the sheet will start with.
    int i = m_hWnd ? m_nActive : (int)m_nStartPage;
    return GetPage(i);
}

int CPropertySheet::GetActiveIndex() const { return m_hWnd ? m_nActive : (int)m_nStartPage; }

// Without a window this only picks the start page. Otherwise the current page must agree to be
// left before the new one is shown, and either can refuse, giving FALSE. Choosing the page already
// active succeeds without asking it.
BOOL CPropertySheet::SetActivePage(int nPage) {
    if (nPage < 0 || nPage >= (int)m_pages.size()) return FALSE;
    if (!m_hWnd) {
        m_nStartPage = (UINT)nPage;
        return TRUE;
    }
    if (nPage == m_nActive) return TRUE;
    if (!LeaveActivePage()) return FALSE;
    return ShowPage(nPage) ? TRUE : FALSE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle) {
    m_strCaption = lpszText ? lpszText : "";
    // The suffix becomes part of m_strCaption, so it also appears when the title is set before the
    // window is made.
    if (nStyle & PSH_PROPTITLE) m_strCaption += " 属性";
    if (m_hWnd) SetWindowText(m_strCaption);
}

CTabCtrl* CPropertySheet::GetTabControl() const {
    // The control's own object is a plain window; CTabCtrl only sends it messages.
    return static_cast<CTabCtrl*>(GetDlgItem(AFX_IDC_TAB_CONTROL));
}

bool CPropertySheet::CreateSheetWindow(HWND hOwner, DWORD style, DWORD exStyle) {
    // The sheet is as large as its largest page, with the tabs around it and the buttons below.
    int pageCx = 100, pageCy = 60;
    // The starting 100 by 60 is a minimum, which also serves when no page has a template.
    for (CPropertyPage* p : m_pages) {
        if (const DialogTemplate* t = p->GetTemplate()) {
            pageCx = std::max<int>(pageCx, t->cx);
            pageCy = std::max<int>(pageCy, t->cy);
        }
    }
    DialogTemplate t {};
    t.caption = nullptr;
    t.style = style | DS_SETFONT | DS_3DLOOK;
    t.exStyle = exStyle;
    // For a largest page of 200 by 150 the sheet is 200 + 14 + 6 = 220 wide and 150 + 21 + 20 + 14
    // = 205 high. The three vertical margins lie above the tabs, between tabs and buttons, and
    // below the buttons.
    t.cx = (short)(pageCx + 2 * kMarginDlu + kTabExtraWidthDlu);
    t.cy = (short)(pageCy + 3 * kMarginDlu + kTabExtraHeightDlu + kButtonHeightDlu);
    t.pointSize = 9;
    t.fontFace = "宋体";
    // Dialog units depend on the font, so the sheet takes the first page's font; with a different
    // one, the room computed from the page sizes would not match the pages.
    if (const DialogTemplate* first = m_pages.empty() ? nullptr : m_pages.front()->GetTemplate()) {
        if ((first->style & DS_SETFONT) && first->fontFace) {
            t.pointSize = first->pointSize;
            t.fontFace = first->fontFace;
        }
    }
    // The tab control and buttons are not in the template; OnWndMsg makes them on WM_INITDIALOG.
    t.items = kNoItems;
    t.itemCount = 0;
    m_pageSize = CSize(pageCx, pageCy);
    return CreateDialogWindow(this, t, hOwner, 0, 0, 0);
}

// Works upward from the bottom edge and leftward from the right one, then fits the pages into what
// the tab control leaves. It runs once the controls exist and again whenever ShowPage makes a
// page.
void CPropertySheet::Layout() {
    CWnd* tab = GetDlgItem(AFX_IDC_TAB_CONTROL);
    if (!tab) return;
    CSize base = DialogUnitsOf(m_hWnd);
    // Converts a rectangle from the origin, so its bottom right corner is the size in pixels. With
    // a base of 6 by 12 the button is 75 by 21 and the margin 11 by 11.
    auto px = [&](int dluX, int dluY) {
        return platform::DialogUnitsToPixels(CRect(0, 0, dluX, dluY), base).BottomRight();
    };
    CRect client;
    GetClientRect(&client);
    CPoint margin = px(kMarginDlu, kMarginDlu);
    CPoint button = px(kButtonWidthDlu, kButtonHeightDlu);
    CPoint gap = px(kButtonGapDlu, kButtonGapDlu);
    // In a client area 300 high this is 300 - 11 - 21 = 268, and the tab control runs from 11 to
    // 257, one margin short of it.
    int buttonsTop = client.bottom - margin.y - button.y;
    tab->MoveWindow(margin.x, margin.x, client.Width() - 2 * margin.x, buttonsTop - margin.y - margin.x);
    int x = client.right - margin.x;
    // Placed from right to left. A missing "应用(&A)" takes no room, so "取消" moves to the right
    // edge. In a client area 330 wide the left edges are 244, 163 and 82.
    for (int id : {ID_APPLY_NOW, IDCANCEL, IDOK}) {
        CWnd* b = GetDlgItem(id);
        if (!b) continue;
        x -= button.x;
        b->MoveWindow(x, buttonsTop, button.x, button.y);
        x -= gap.x;
    }
    // The pages cover the tab control's display area.
    CRect area;
    tab->GetWindowRect(&area);
    ScreenToClient(&area);
    // TCM_ADJUSTRECT with FALSE shrinks the control's rectangle to the part below the tabs. It is
    // given in the control's own coordinates, so the control's position in the sheet is added back
    // for the pages.
    RECT display = {0, 0, area.Width(), area.Height()};
    tab->SendMessage(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    for (CPropertyPage* p : m_pages) {
        if (p->m_hWnd)
            p->MoveWindow(area.left + display.left, area.top + display.top, display.right - display.left,
                          display.bottom - display.top);
    }
}

// Used for the start page, tab clicks, SetActivePage, removal and a refused apply. It does not ask
// the current page; callers that need its consent call LeaveActivePage first.
bool CPropertySheet::ShowPage(int nPage) {
    CPropertyPage* page = GetPage(nPage);
    if (!page) return false;
    if (!page->m_hWnd) {
        const DialogTemplate* t = page->GetTemplate();
        if (!t) {
            fprintf(stderr, "property page without a template\n");
            return false;
        }
        // Set before the window is made, so that the page can reach its sheet while it
        // initialises.
        page->m_pSheet = this;
        page->m_pParentWnd = this;
        // Style bits to take out of the page's template: one written as a popup with a caption has
        // to become a plain child. WS_VISIBLE goes too, as the page is shown only after
        // OnSetActive agrees.
        DWORD remove = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_DISABLED | WS_THICKFRAME | WS_BORDER |
                       DS_MODALFRAME | DS_CENTER;
        if (!CreateDialogWindow(page, *t, m_hWnd, WS_CHILD | DS_CONTROL | DS_3DLOOK, remove, 0)) return false;
        // Over the tab control, which is made before the pages.
        ::SetWindowPos(page->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Layout();
    }
    // Asked before anything is switched, so a refusal leaves the old page visible and m_nActive as
    // it was.
    if (!page->OnSetActive()) return false;
    CPropertyPage* old = GetPage(m_nActive);
    if (old && old != page && old->m_hWnd) old->ShowWindow(SW_HIDE);
    m_nActive = nPage;
    page->ShowWindow(SW_SHOW);
    // After a tab click the selection is already right; calls from code have to move it.
    if (CTabCtrl* tab = GetTabControl(); tab && tab->GetCurSel() != nPage) tab->SetCurSel(nPage);
    return true;
}

// A page without a window has no controls to read and counts as agreeing.
bool CPropertySheet::LeaveActivePage() {
    CPropertyPage* page = GetPage(m_nActive);
    return !page || !page->m_hWnd || page->OnKillActive();
}

bool CPropertySheet::Apply() {
    for (size_t i = 0; i < m_pages.size(); ++i) {
        CPropertyPage* p = m_pages[i];
        // A page never shown has no window and nothing to apply.
        if (!p->m_hWnd) continue;
        if (!p->OnApply()) {
            // Brings the refusing page forward so the user can see what to correct. Pages applied
            // before it stay applied and keep their cleared marks.
            if ((int)i != m_nActive) ShowPage((int)i);
            return false;
        }
        p->m_bChanged = FALSE;
    }
    PageChanged();
    return true;
}

void CPropertySheet::PageChanged() {
    // There is no such button before the window is made or with PSH_NOAPPLYNOW.
    CWnd* apply = m_hWnd ? GetDlgItem(ID_APPLY_NOW) : nullptr;
    if (!apply) return;
    bool any = false;
    for (CPropertyPage* p : m_pages) any |= p->m_bChanged != FALSE;
    apply->EnableWindow(any);
}

void CPropertySheet::DoOK() {
    // The order matters: leaving the active page moves its controls' values into its members,
    // which OnApply then works with. A refusal at either step keeps the sheet open.
    if (!LeaveActivePage() || !Apply()) return;
    EndDialog(IDOK);
}

void CPropertySheet::DoCancel() {
    CPropertyPage* active = GetPage(m_nActive);
    // Only the active page can veto; after that, the pages that have windows are reset before the
    // sheet ends.
    if (active && active->m_hWnd && !active->OnQueryCancel()) return;
    for (CPropertyPage* p : m_pages) {
        if (p->m_hWnd) p->OnReset();
    }
    EndDialog(IDCANCEL);
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
    if (m_hWnd || m_pages.empty()) return FALSE;
    // The default style includes WS_VISIBLE, unlike DoModal's, because a modeless sheet has no
    // modal loop to show it later.
    if (dwStyle == (DWORD)-1) dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    if (!pParentWnd) pParentWnd = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    // Lets EndDialog destroy the window itself, as there is no loop to end.
    m_bModal = false;
    return CreateSheetWindow(pParentWnd ? pParentWnd->m_hWnd : nullptr, dwStyle, dwExStyle) ? TRUE : FALSE;
}

INT_PTR CPropertySheet::DoModal() {
    platform::CheckNoLockHeld("CPropertySheet::DoModal");
    if (m_hWnd || m_pages.empty()) return -1;
    HWND owner = ModalOwner(m_pParentWnd);
    // Remembered so that an owner that was already disabled is not enabled again afterwards.
    bool enableOwner = owner && ::IsWindowEnabled(owner);
    if (enableOwner) ::EnableWindow(owner, FALSE);
    m_bModal = true;
    m_nResult = IDCANCEL;
    // Set before the window is made, so that an EndDialog during initialisation already takes the
    // modal path in EndDialog.
    m_nFlags |= WF_CONTINUEMODAL;
    // Made without WS_VISIBLE; OnWndMsg shows it when the modal hook message arrives.
    bool created = CreateSheetWindow(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0);
    RunModalAndClose(this, created, owner, enableOwner, MLF_SHOWONIDLE);
    // The page windows are gone with the sheet, so no page may count as active when it is opened
    // again.
    m_nActive = -1;
    m_bModal = false;
    return created ? m_nResult : -1;
}

void CPropertySheet::EndDialog(int nEndID) {
    m_nResult = nEndID;
    // A modal sheet only ends its loop here, and DoModal does the closing; a modeless one is
    // destroyed at once.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nEndID);
    else if (m_hWnd && !m_bModal) DestroyWindow();
}

BOOL CPropertySheet::PressButton(int nButton) {
    switch (nButton) {
    case PSBTN_OK: DoOK(); return TRUE;
    case PSBTN_CANCEL: DoCancel(); return TRUE;
    case PSBTN_APPLYNOW:
        if (LeaveActivePage()) Apply();
        return TRUE;
    default: return FALSE;
    }
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
    // Only keyboard messages go to the dialog handling, which gives Tab, Enter and Esc their
    // meaning in the sheet.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) return ::IsDialogMessage(m_hWnd, pMsg);
    return FALSE;
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The base class goes first, so a handler in a derived sheet can take over a button before the
    // default action.
    if (CWnd::OnCommand(wParam, lParam)) return TRUE;
    switch (LOWORD(wParam)) {
    case IDOK: DoOK(); return TRUE;
    case IDCANCEL: DoCancel(); return TRUE;
    case ID_APPLY_NOW:
        if (LeaveActivePage()) Apply();
        return TRUE;
    default: return FALSE;
    }
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->idFrom == AFX_IDC_TAB_CONTROL) {
        // Sent before the tab changes: a result of TRUE forbids the change, so a failed data
        // exchange keeps the page.
        if (hdr->code == TCN_SELCHANGING) {
            *pResult = LeaveActivePage() ? FALSE : TRUE;
            return TRUE;
        }
        if (hdr->code == TCN_SELCHANGE) {
            // By now the tab control has already moved its selection. If the new page refuses, the
            // selection is put back on the page still shown.
            int want = GetTabControl()->GetCurSel();
            if (!ShowPage(want) && m_nActive >= 0) GetTabControl()->SetCurSel(m_nActive);
            return TRUE;
        }
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

BOOL CPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == ModalHookMessage()) {
        // The modal sheet appears here, after initialisation, so it is not seen half built.
        if (!IsWindowVisible()) {
            ShowWindow(SW_SHOWNORMAL);
            UpdateWindow();
        }
        RunModalHook(this);
        *pResult = 0;
        return TRUE;
    }
    if (message != WM_INITDIALOG) return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    SetWindowText(m_strCaption);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    // The 10 by 10 size is provisional, as Layout sets the real one. If the window cannot be made,
    // the object is deleted here and the sheet goes on without that control.
    auto make = [&](LPCTSTR cls, LPCTSTR text, DWORD style, int id) {
        CWnd* w = NewPlatformObject(cls);
        if (!w->CreateEx(0, cls, text, style | WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_hWnd,
                         reinterpret_cast<HMENU>(uintptr_t(id)))) {
            delete w;
            return;
        }
        SetPlatformOwned(w->m_hWnd);
        w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    };
    make("SysTabControl32", "", WS_TABSTOP | WS_CLIPSIBLINGS, AFX_IDC_TAB_CONTROL);
    make("Button", "确定", WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, IDOK);
    make("Button", "取消", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
    // Starts disabled because nothing is modified yet; PageChanged enables it.
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) make("Button", "应用(&A)", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, ID_APPLY_NOW);
    ::SendMessage(m_hWnd, DM_SETDEFID, IDOK, 0);
    CTabCtrl* tab = GetTabControl();
    for (size_t i = 0; i < m_pages.size(); ++i) {
        CPropertyPage* p = m_pages[i];
        CString caption = p->m_strCaption;
        if (caption.IsEmpty()) {
            if (const DialogTemplate* t = p->GetTemplate()) caption = t->caption;
        }
        tab->InsertItem((int)i, caption);
    }
    Layout();
    // A start index past the last page falls back to the first.
    int start = m_nStartPage < m_pages.size() ? (int)m_nStartPage : 0;
    // Comes before OnInitDialog, so an override finds the controls, the tabs and normally an
    // active page in place. If the page refuses, m_nActive stays -1 and the focus step below is
    // skipped.
    ShowPage(start);
    OnInitDialog();
    if (CPropertyPage* page = GetPage(m_nActive)) {
        // Gives the focus to the page's first tab stop instead of the sheet's own controls. The
        // FALSE result below then tells the dialog code not to set a default focus over it.
        if (HWND first = ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE))
            ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    }
    *pResult = FALSE;
    return TRUE;
}

#pragma once
// Property sheets: a dialog with a tab per page and the buttons "确定", "取消" and "应用(&A)".
// Pages come from their templates (child dialogs made when first shown). Changing the tab asks
// the page being left (OnKillActive, which takes its data back: a failed exchange keeps it) and
// tells the new one (OnSetActive). OK takes the current page's data and applies every page that
// was shown (OnApply, whose default calls OnOK) before the sheet closes with IDOK; Cancel resets
// them (OnReset, default OnCancel). "应用(&A)" is enabled while a page is marked modified
// (SetModified) and applies without closing.
#include <vector>

#include "platform/dialogs/Dialog.h"

class CPropertySheet;
class CTabCtrl;

#define PSP_DEFAULT 0x00000000u
#define PSP_USETITLE 0x00000008u
#define PSP_HASHELP 0x00000020u

#define PSH_DEFAULT 0x00000000u
#define PSH_PROPTITLE 0x00000001u
#define PSH_NOAPPLYNOW 0x00000080u
#define PSH_HASHELP 0x00000200u
#define PSH_MODELESS 0x00000400u

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

#define ID_APPLY_NOW 0x3021
#define AFX_IDC_TAB_CONTROL 0x3020

struct PROPSHEETPAGE {
    DWORD dwSize;
    DWORD dwFlags;
    LPCSTR pszTitle;  // with PSP_USETITLE
};

struct PROPSHEETHEADER {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    LPCSTR pszCaption;
    UINT nPages;
    UINT nStartPage;
};

class LIRANO_EXPORT CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);

    PROPSHEETPAGE m_psp {};
    CString m_strCaption;  // the tab's text (the template's caption unless given)

    void CancelToClose();  // "取消" reads "关闭"; "确定" stays
    void SetModified(BOOL bChanged = TRUE);
    BOOL IsModified() const { return m_bChanged; }
    CPropertySheet* GetSheet() const { return m_pSheet; }

    virtual BOOL OnApply();       // OnOK, TRUE
    virtual void OnReset();       // OnCancel
    void OnOK() override;         // nothing (the sheet closes itself)
    void OnCancel() override;     // nothing
    virtual BOOL OnSetActive();   // TRUE; reloads the controls after the first time
    virtual BOOL OnKillActive();  // UpdateData(TRUE)
    virtual BOOL OnQueryCancel(); // TRUE: cancel allowed

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    const DialogTemplate* GetTemplate() const override;
    void PreInitDialog() override;

private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet { nullptr };
    BOOL m_bChanged { FALSE };
    bool m_bFirstSetActive { true };
};

class LIRANO_EXPORT CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    PROPSHEETHEADER m_psh {};

    void AddPage(CPropertyPage* pPage);  // the page stays the caller's
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const;
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage);
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
    CTabCtrl* GetTabControl() const;

    virtual INT_PTR DoModal();  // IDOK or IDCANCEL
    virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);
    void EndDialog(int nEndID);
    BOOL PressButton(int nButton);  // PSBTN_OK, PSBTN_CANCEL, PSBTN_APPLYNOW
    virtual BOOL OnInitDialog();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CWnd* m_pParentWnd { nullptr };
    CString m_strCaption;

private:
    friend class CPropertyPage;
    bool CreateSheetWindow(HWND hOwner, DWORD style, DWORD exStyle);
    bool ShowPage(int nPage);     // makes and shows it; false when the page refused
    bool LeaveActivePage();       // OnKillActive of the active page
    bool Apply();                 // OnApply of every page made; false when one refused
    void PageChanged();           // enables "应用(&A)" per the pages' marks
    void Layout();
    void DoOK();
    void DoCancel();

    std::vector<CPropertyPage*> m_pages;
    int m_nActive { -1 };
    UINT m_nStartPage { 0 };
    bool m_bModal { false };
    int m_nResult { IDCANCEL };
    CSize m_pageSize;
};

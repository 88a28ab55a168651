#pragma once
// Dialog boxes: CDialog from a template by id, modal (DoModal runs a nested loop with the owner
// disabled until EndDialog) or modeless (Create / DestroyWindow; a self-deleting dialog deletes
// itself in PostNcDestroy). The dialog manager's keyboard interface: Tab and Shift+Tab walk the
// WS_TABSTOP controls, the arrows walk a WS_GROUP group, Enter presses the focused push button
// or else the default button (DM_GETDEFID, IDOK without one), Esc sends IDCANCEL, and Alt with a
// mnemonic letter ("&A") presses or focuses its control.
#include <functional>

#include "platform/dialogs/DataExchange.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/wm/Wnd.h"

// WM_CTLCOLOR reaches the virtual OnCtlColor; its message-map entry adds nothing.
#ifndef ON_WM_CTLCOLOR
#define ON_WM_CTLCOLOR()
#endif

class LIRANO_EXPORT CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless: a null parent means the main window (as the owner of a popup dialog).
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const DialogTemplate* lpDialogTemplate, CWnd* pParentWnd = nullptr);

    // Modal: the id of the button that ended it (IDOK, IDCANCEL or EndDialog's value); -1 when
    // the dialog could not be made.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // TRUE: the first tab-stop control gets the focus. The base moves the members into the
    // controls (UpdateData(FALSE)).
    virtual BOOL OnInitDialog();
    virtual void OnOK();      // UpdateData(TRUE), then EndDialog(IDOK)
    virtual void OnCancel();  // EndDialog(IDCANCEL)
    virtual void OnSetFont(CFont* pFont);

    void SetDefID(UINT nID);
    DWORD GetDefID() const;  // MAKELONG(id, DC_HASDEFID), or 0
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void MapDialogRect(LPRECT lpRect) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    LPCTSTR m_lpszTemplateName { nullptr };  // MAKEINTRESOURCE(id) or a name
    UINT m_nIDHelp { 0 };
    CWnd* m_pParentWnd { nullptr };
    LPARAM m_lInitParam { 0 };  // WM_INITDIALOG's lParam

protected:
    // The template this dialog is made from (the id's, unless a subclass answers another).
    virtual const DialogTemplate* GetTemplate() const;
    // The owner of a modal dialog: the parent's top-level window, else the main window (or the
    // popup that is active over it).
    HWND PreModal();
    void PostModal();
    // Called before the controls are made (property pages adjust the style here).
    virtual void PreInitDialog();

private:
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    bool m_bModal { false };
};

// ---- Win32 dialog functions on handles ---------------------------------------------------------

LIRANO_EXPORT BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg);
LIRANO_EXPORT BOOL EndDialog(HWND hDlg, INT_PTR nResult);  // hides the dialog; CDialog ends its loop
LIRANO_EXPORT HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
LIRANO_EXPORT HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

namespace platform {

// Tests drive modal dialogs without a person: when set, the hook is called once the modal
// dialog (CDialog, CPropertySheet) is shown, from inside its loop; it fills controls and ends
// the dialog (a button's BM_CLICK, EndDialog). Common dialogs (CFileDialog, CColorDialog,
// CFontDialog) call it instead of showing the system's dialog: the hook sets the answer in the
// dialog's record (m_ofn, m_cc, m_cf) and calls EndDialog(IDOK) or EndDialog(IDCANCEL).
using ModalDialogHook = std::function<void(CWnd* dialog)>;
LIRANO_EXPORT void SetModalDialogHook(ModalDialogHook hook);  // an empty function removes it

}  // namespace platform

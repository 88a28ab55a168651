#pragma once
// Inside the platform only: the dialog manager's creation of a window from a template, the
// dialogs a window takes part in, and the modal loops of dialogs and property sheets.
#include "platform/dialogs/DialogTemplate.h"
#include "platform/wm/Wnd.h"

class QDialog;

namespace platform::detail {

// Runs a toolkit dialog or box modally, as the modal loop runs ours (every other window of ours
// disabled); what its exec gives.
int ExecQtModal(QDialog& dialog);

// Makes wnd the window of a template: the dialog window of class "#32770", its font, its
// controls, WM_INITDIALOG (initial focus when it answers TRUE) and the placing. styleAdd and
// styleRemove adjust the template's style (WS_VISIBLE is applied last). False when the window
// or a control could not be made.
bool CreateDialogWindow(CWnd* wnd, const DialogTemplate& tmpl, HWND hParent, DWORD styleAdd,
                        DWORD styleRemove, LPARAM initParam);

// The dialog whose keyboard interface a window takes part in (the outermost of nested
// DS_CONTROL dialogs); null when the window is no dialog.
HWND DialogRoot(HWND hDlg);
bool IsDialogWindow(HWND hWnd);

// The base units a dialog window was made with (the default font's when it has none).
CSize DialogUnitsOf(HWND hDlg);

// Called by a modal CDialog, CPropertySheet or common dialog inside its loop. A modal window
// posts itself the message once its loop runs and calls the hook when it arrives.
void RunModalHook(CWnd* dlg);
bool HasModalHook();
UINT ModalHookMessage();
// The window a modal one disables: its parent, else the innermost modal window, else the main
// window; a popup is never owned by a child, so the top-level one above it.
HWND ModalOwner(CWnd* parent);
// Runs the loop of a modal window just created (unless it ended already), then hides it,
// gives its owner back input and activation, and destroys it; the owner gets its input back
// even when the window could not be created.
void RunModalAndClose(CWnd* wnd, bool created, HWND owner, bool enableOwner, DWORD loopFlags);

}  // namespace platform::detail

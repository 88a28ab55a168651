#pragma once
// Message boxes: modal, with the MB_ buttons, icon and default button, answering IDOK, IDYES
// ... as Windows does. Tests set a hook that answers instead of showing the box.
#include <functional>

#include "platform/wm/Wnd.h"

// The caption is the application's name; nIDHelp is accepted and not used.
LIRANO_EXPORT int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
LIRANO_EXPORT int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
// hWnd owns the box (null: none); a null caption reads "Error", as on Windows.
LIRANO_EXPORT int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);

namespace platform {

// When set, message boxes are not shown: the hook gets what would be asked and answers.
using MessageBoxHook = std::function<int(const CString& text, const CString& caption, UINT type)>;
LIRANO_EXPORT void SetMessageBoxHook(MessageBoxHook hook);  // an empty function removes it

}  // namespace platform

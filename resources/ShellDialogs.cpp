// The templates of the shell's small windows: the connect progress dialog and the text viewer.
#include "platform/dialogs/DialogTemplate.h"
#include "resources/Resources.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// 102: the connect progress (the bar is drawn inside the hidden frame 1000).
const DialogItemTemplate kConnectProgress[] = {
    {1003, "STATIC", "", kChild | SS_CENTER, 0, 7, 9, 186, 10},
    {1000, "STATIC", "", WS_CHILD | SS_BLACKFRAME, 0, 7, 24, 186, 10},
    {IDCANCEL, "BUTTON", "取消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 75, 40, 50, 14},
};

// 260: the text viewer.
const DialogItemTemplate kRichTextViewer[] = {
    {1206, "RICHEDIT", "", kChild | WS_VSCROLL | WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 0, 260, 150},
    {IDOK, "BUTTON", "确 认", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 105, 154, 50, 14},
};

const DialogTemplate kShellDialogs[] = {
    {102, "连接到主站", WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 200, 60, 9, "宋体",
     kConnectProgress, std::size(kConnectProgress)},
    {260, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 260, 172, 9, "宋体",
     kRichTextViewer, std::size(kRichTextViewer)},
};

}  // namespace

void RegisterShellDialogResources() { platform::RegisterDialogTemplates(kShellDialogs, std::size(kShellDialogs)); }

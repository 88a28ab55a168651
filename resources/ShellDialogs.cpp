// The templates of the shell's small windows: the connect progress dialog, the text viewer and
// the exit confirmation and the feedback.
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

// 1094: the exit confirmation. The warning 1368 shows only while a download runs, and button 4
// only when the screen can be saved.
const DialogItemTemplate kExitDialog[] = {
    {IDC_STATIC, "STATIC", "您确定要退出系统吗?", kChild | SS_LEFT, 0, 14, 12, 190, 10},
    {1368, "STATIC", "警告:后台下载未完成!", WS_CHILD | SS_LEFT, 0, 14, 28, 190, 10},
    {IDC_STATIC, "STATIC", "行情或交易有疑问时, 请与您的期货公司客户服务部门联系。", kChild | SS_LEFT, 0, 14, 44, 190, 20},
    {IDOK, "BUTTON", "退出", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 14, 72, 56, 14},
    {4, "BUTTON", "保存后退出", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 81, 72, 56, 14},
    {IDCANCEL, "BUTTON", "取消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 148, 72, 56, 14},
};

// 1089: the feedback, or the privileged user's notice (the user id line shows only then).
const DialogItemTemplate kFeedbackDialog[] = {
    {1002, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, 7, 7, 246, 110},
    {1258, "STATIC", "用户ID(空为所有用户):", WS_CHILD | SS_LEFT, 0, 7, 124, 90, 10},
    {1257, "EDIT", "", WS_CHILD | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 98, 122, 90, 12},
    {IDOK, "BUTTON", "发 送", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 140, 142, 50, 14},
    {IDCANCEL, "BUTTON", "取 消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 200, 142, 50, 14},
};

const DialogTemplate kShellDialogs[] = {
    {102, "连接到主站", WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 200, 60, 9, "宋体",
     kConnectProgress, std::size(kConnectProgress)},
    {260, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 260, 172, 9, "宋体",
     kRichTextViewer, std::size(kRichTextViewer)},
    {1094, "退出确认", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 218, 94, 9, "宋体",
     kExitDialog, std::size(kExitDialog)},
    {1089, "用户意见输入", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 260, 162, 9, "宋体",
     kFeedbackDialog, std::size(kFeedbackDialog)},
};

}  // namespace

void RegisterShellDialogResources() { platform::RegisterDialogTemplates(kShellDialogs, std::size(kShellDialogs)); }

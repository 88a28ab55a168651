// The templates of the shell's small windows: the connect progress dialog, the text viewer, the
// exit confirmation and the two name prompts.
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

constexpr DWORD kPrompt = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;

// 255: the name of a new column header.
const DialogItemTemplate kHeaderSaveAs[] = {
    {IDC_STATIC, "STATIC", "新抬头名称", kChild | SS_LEFT, 0, 7, 9, 50, 9},
    {1188, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 58, 7, 90, 13},
    {IDOK, "BUTTON", "确定", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 22, 30, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 86, 30, 50, 14},
};

// 258: the name of a user block; the hot-key edit stays hidden.
const DialogItemTemplate kBlockName[] = {
    {IDC_STATIC, "STATIC", "输入板块名称", kChild | SS_LEFT, 0, 7, 9, 50, 9},
    {1123, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE, 0, 58, 7, 90, 13},
    {1170, "EDIT", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 58, 24, 90, 13},
    {IDOK, "BUTTON", "确定", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 22, 30, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 86, 30, 50, 14},
};

const DialogTemplate kShellDialogs[] = {
    {102, "连接到主站", WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 200, 60, 9, "宋体",
     kConnectProgress, std::size(kConnectProgress)},
    {260, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 260, 172, 9, "宋体",
     kRichTextViewer, std::size(kRichTextViewer)},
    {1094, "退出确认", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 218, 94, 9, "宋体",
     kExitDialog, std::size(kExitDialog)},
    {255, "抬头另存为", kPrompt, 0, 0, 0, 158, 52, 9, "宋体", kHeaderSaveAs, std::size(kHeaderSaveAs)},
    {258, "板块名称", kPrompt, 0, 0, 0, 158, 52, 9, "宋体", kBlockName, std::size(kBlockName)},
};

}  // namespace

void RegisterShellDialogResources() { platform::RegisterDialogTemplates(kShellDialogs, std::size(kShellDialogs)); }

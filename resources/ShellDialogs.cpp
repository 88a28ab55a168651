// The templates of the shell's small windows: the connect progress dialog, the text viewer and
// the two name prompts.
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
    {255, "抬头另存为", kPrompt, 0, 0, 0, 158, 52, 9, "宋体", kHeaderSaveAs, std::size(kHeaderSaveAs)},
    {258, "板块名称", kPrompt, 0, 0, 0, 158, 52, 9, "宋体", kBlockName, std::size(kBlockName)},
};

}  // namespace

void RegisterShellDialogResources() { platform::RegisterDialogTemplates(kShellDialogs, std::size(kShellDialogs)); }

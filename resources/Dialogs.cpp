// The dialog templates of the program, by id, in dialog units of the dialogs' font (9-point
// "宋体"). The link library carries its own (the station list dialogs).
#include "platform/DialogTemplate.h"
#include "resources/Resources.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// 110: the login dialog with the station list.
const DialogItemTemplate kLogin[] = {
    {IDC_STATIC, "STATIC", "", kChild | SS_BITMAP | SS_CENTERIMAGE, 0, 7, 7, 50, 30},
    {IDC_STATIC, "STATIC", "财富之道", kChild | SS_CENTER, 0, 7, 42, 50, 9},
    {IDC_STATIC, "STATIC", "顺势而为", kChild | SS_CENTER, 0, 7, 54, 50, 9},
    {IDC_STATIC, "STATIC", "用户ID：", kChild | SS_LEFT, 0, 64, 9, 34, 8},
    {1007, "EDIT", "", kEdit | WS_GROUP, WS_EX_CLIENTEDGE, 100, 7, 90, 12},
    {IDC_STATIC, "STATIC", "口  令：", kChild | SS_LEFT, 0, 64, 25, 34, 8},
    {1008, "EDIT", "", kEdit | ES_PASSWORD, WS_EX_CLIENTEDGE, 100, 23, 90, 12},
    {1006, "LISTBOX", "",
     kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
     WS_EX_CLIENTEDGE, 64, 41, 126, 86},
    {IDOK, "BUTTON", "连接主站", kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 64, 135, 58, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 132, 135, 58, 14},
    {1003, "BUTTON", "找最快主站", kButton, 0, 198, 41, 54, 14},
    {1001, "BUTTON", "通讯设置", kButton, 0, 198, 60, 54, 14},
    {1002, "BUTTON", "代理服务器", kButton, 0, 198, 79, 54, 14},
    {1191, "BUTTON", "免责声明", kButton, 0, 198, 98, 54, 14},
};

// 121: the small progress window (the bar is drawn where the hidden static 1002 lies).
const DialogItemTemplate kInitProgress[] = {
    {1002, "STATIC", "", WS_CHILD | SS_BLACKFRAME, 0, 7, 7, 186, 10},
    {1007, "BUTTON", "隐藏", kButton, 0, 75, 22, 50, 14},
};

const DialogTemplate kDialogs[] = {
    {110, "登录", kDialog, 0, 0, 0, 259, 156, 9, "宋体", kLogin, std::size(kLogin)},
    {121, "初始化数据文件,请稍候...", WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 200, 43, 9, "宋体",
     kInitProgress, std::size(kInitProgress)},
};

}  // namespace

void RegisterDialogResources() { platform::RegisterDialogTemplates(kDialogs, std::size(kDialogs)); }

// The templates of the quote pages' dialogs: the block editor, the alert settings panel, the
// alert price dialog and the feedback dialog.
#include "platform/dialogs/DialogTemplate.h"
#include "resources/Resources.h"

namespace {

// Holds the layouts of the block editor, the alert list, the alert price box and the feedback
// form, and registers them in one table. Each layout is a constant array of controls, and a
// template entry joins it to a dialog id, caption, size and font. Control ids count only within
// their own dialog: 1022 is a price field in 313 and a rich edit in 210.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// For single-line fields. The message box 1002 spells out its own style, since it leaves out
// ES_AUTOHSCROLL so that lines wrap, and needs ES_WANTRETURN to make Enter start a new line
// instead of pressing the default button.
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// Enter presses this button, so a dialog should have only one. 210 has none.
constexpr DWORD kDefButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kLabel = kChild | SS_LEFT;
// The frame of 313 and 1089. Templates 210 and 1093 leave out DS_MODALFRAME and take
// WS_EX_TOOLWINDOW, which gives them a smaller title bar.
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// 1093: the alerts being edited, with their buttons on the right.
const DialogItemTemplate kAlertSettings[] = {
    {1365, "SysListView32", nullptr,
     kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, 0, 4, 4,
     262, 150},
    {1369, "BUTTON", "添加品种", kButton, 0, 272, 4, 50, 14},
    {1364, "BUTTON", "预警价格", kButton, 0, 272, 22, 50, 14},
    {1367, "BUTTON", "删除品种", kButton, 0, 272, 40, 50, 14},
    {1363, "BUTTON", "清空列表", kButton, 0, 272, 58, 50, 14},
    {IDOK, "BUTTON", "确认", kDefButton, 0, 272, 122, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 272, 140, 50, 14},
};

// 313: the two break prices of one alert.
const DialogItemTemplate kAlertPrice[] = {
    {IDC_STATIC, "STATIC", "当最新价上穿上破价或下穿下破价时预警, 0或空表示不启用", kLabel, 0, 7, 7, 196, 18},
    {IDC_STATIC, "STATIC", "上破价", kLabel, 0, 20, 32, 30, 9},
    {1022, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 56, 30, 80, 12},
    {IDC_STATIC, "STATIC", "下破价", kLabel, 0, 20, 50, 30, 9},
    {1023, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 56, 48, 80, 12},
    {IDOK, "BUTTON", "确定", kDefButton, 0, 150, 30, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 150, 48, 50, 14},
};

// 1089: a message to the station's operator, or a notice to users.
const DialogItemTemplate kFeedback[] = {
    {1258, "STATIC", "用户ID(空为所有用户):", kLabel, 0, 7, 9, 90, 9},
    {1257, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 98, 7, 100, 12},
    {1002, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
     WS_EX_CLIENTEDGE, 7, 24, 276, 150},
    {1001, "BUTTON", "读 取", kButton, 0, 7, 182, 50, 14},
    {1000, "BUTTON", "保 存", kButton, 0, 63, 182, 50, 14},
    {IDOK, "BUTTON", "发 送", kDefButton, 0, 177, 182, 50, 14},
    {IDCANCEL, "BUTTON", "取 消", kButton, 0, 233, 182, 50, 14},
};

// 210: the user blocks, the entries of the current one, a new block's name and the selector of
// the selected entry.
const DialogItemTemplate kBlockSet[] = {
    {IDC_STATIC, "STATIC", "自选板块", kLabel, 0, 7, 9, 36, 9},
    {1028, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 44, 7, 96, 120},
    {1125, "LISTBOX", "", kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS, 0, 7, 24, 133, 160},
    {IDC_STATIC, "STATIC", "名称", kLabel, 0, 148, 9, 20, 9},
    {1123, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 170, 7, 56, 12},
    {1029, "BUTTON", "新建确认", kButton, 0, 170, 22, 56, 14},
    {IDC_STATIC, "BUTTON", "相对合约或全部合约", kChild | BS_GROUPBOX, 0, 146, 42, 84, 74},
    {1022, "RICHEDIT", "", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 152, 54, 40, 12},
    {IDC_STATIC, "STATIC", "注:空为非相对合约", kLabel, 0, 152, 70, 76, 9},
    {IDC_STATIC, "STATIC", "255 为全部合约", kLabel, 0, 152, 82, 76, 9},
    {IDC_STATIC, "STATIC", "240 为主力合约", kLabel, 0, 152, 94, 76, 9},
    {1009, "BUTTON", "清空当前板块", kButton, 0, 150, 122, 76, 14},
    {1031, "BUTTON", "删除当前板块", kButton, 0, 150, 139, 76, 14},
    {1128, "BUTTON", "保存当前板块", kButton, 0, 150, 156, 76, 14},
    {IDCANCEL, "BUTTON", "返回", kButton, 0, 150, 173, 76, 14},
};

// 210 contains a RICHEDIT control, whose class comes from the rich edit library, so that library
// has to be loaded before the dialog is created. The sizes enclose the items: in 1093 the buttons
// end at 272 + 50 = 322 in a width of 326, so wider buttons need a wider dialog.
const DialogTemplate kPageDialogs[] = {
    {210, "板块设定", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, WS_EX_TOOLWINDOW, 0, 0, 236, 192, 9, "宋体",
     kBlockSet, std::size(kBlockSet)},
    {1093, "预警设置", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, WS_EX_TOOLWINDOW, 0, 0, 326, 158, 9, "宋体",
     kAlertSettings, std::size(kAlertSettings)},
    {313, "修改预警价位", kDialog | DS_CENTER, 0, 0, 0, 210, 70, 9, "宋体", kAlertPrice, std::size(kAlertPrice)},
    {1089, "用户意见输入", kDialog, 0, 0, 0, 290, 203, 9, "宋体", kFeedback, std::size(kFeedback)},
};

}  // namespace

// Has to run before one of these dialogs is opened by its id.
void RegisterPageDialogResources() { platform::RegisterDialogTemplates(kPageDialogs, std::size(kPageDialogs)); }

// The templates of the settings dialogs: the column headers, the list picker, the proxy server,
// the colour style, the indicators of a chart pane, the built-in indicators' parameters, the row
// and column spacing, the page tab editor and the one-number prompt.
#include "platform/dialogs/DialogTemplate.h"
#include "resources/Resources.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kList = kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
constexpr DWORD kFirstRadio = kRadio | WS_GROUP | WS_TABSTOP;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kGroup = kChild | BS_GROUPBOX;
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;

// 208: the quote-table column headers. The alignment and width controls stay hidden.
const DialogItemTemplate kHeaderFields[] = {
    {IDC_STATIC, "STATIC", "可选字段:", kLabel, 0, 7, 7, 100, 9},
    {1119, "LISTBOX", nullptr, kList, 0, 7, 18, 100, 193},
    {1113, "BUTTON", "  选中->", kButton, 0, 113, 52, 50, 14},
    {1120, "BUTTON", "<-移出  ", kButton, 0, 113, 72, 50, 14},
    {1114, "BUTTON", "前移", kButton, 0, 113, 106, 50, 14},
    {1115, "BUTTON", "后移", kButton, 0, 113, 124, 50, 14},
    {1116, "BUTTON", "左对齐", WS_CHILD | BS_AUTORADIOBUTTON | WS_GROUP, 0, 113, 150, 50, 10},
    {1117, "BUTTON", "居中", WS_CHILD | BS_AUTORADIOBUTTON, 0, 113, 162, 50, 10},
    {1118, "BUTTON", "右对齐", WS_CHILD | BS_AUTORADIOBUTTON, 0, 113, 174, 50, 10},
    {1121, "EDIT", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 113, 188, 50, 12},
    {IDC_STATIC, "STATIC", "抬头:", kLabel, 0, 169, 9, 24, 9},
    {1122, "COMBOBOX", nullptr, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 193, 6, 90, 120},
    {1112, "LISTBOX", nullptr, kList, 0, 169, 24, 114, 110},
    {1128, "BUTTON", "保存设定", kButton, 0, 169, 140, 54, 14},
    {1132, "BUTTON", "删除抬头", kButton, 0, 229, 140, 54, 14},
    {IDC_STATIC, "STATIC", "新抬头名:", kLabel, 0, 169, 163, 54, 9},
    {1130, "EDIT", "", kEdit, 0, 169, 174, 54, 13},
    {1131, "BUTTON", "增加新抬头", kButton, 0, 229, 173, 54, 14},
    {IDOK, "BUTTON", "确定", kDefButton | WS_GROUP, 0, 169, 197, 54, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 229, 197, 54, 14},
};

// 213: the list picker; Enter and Esc answer for the hidden buttons.
const DialogItemTemplate kPickList[] = {
    {1129, "LISTBOX", nullptr, kList, 0, 4, 4, 152, 116},
    {IDOK, "BUTTON", "确定", WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 30, 104, 44, 14},
    {IDCANCEL, "BUTTON", "取消", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 86, 104, 44, 14},
};

// 214: the proxy server; the kind is the radio button's place in the group.
const DialogItemTemplate kProxy[] = {
    {IDC_STATIC, "BUTTON", "代理服务器类型", kGroup, 0, 7, 4, 256, 84},
    {1174, "BUTTON", "不通过代理服务器访问", kFirstRadio, 0, 16, 16, 200, 10},
    {1175, "BUTTON", "SOCKET4 (若选该项,主站地址请选用数字IP地址)", kRadio, 0, 16, 30, 236, 10},
    {1176, "BUTTON", "SOCKET5", kRadio, 0, 16, 44, 60, 10},
    {IDC_STATIC, "STATIC", "(建议不要选用SOCKET4)", kLabel, 0, 84, 45, 120, 9},
    {1177, "BUTTON", "HTTP/1.0代理服务器", kRadio, 0, 16, 58, 200, 10},
    {1178, "BUTTON", "HTTP/1.1代理服务器", kRadio, 0, 16, 72, 200, 10},
    {IDC_STATIC, "STATIC", "代理服务器地址:", kLabel, 0, 10, 98, 64, 9},
    {1134, "EDIT", "", kEdit | WS_GROUP, 0, 76, 96, 110, 12},
    {IDC_STATIC, "STATIC", "端口:", kLabel, 0, 194, 98, 22, 9},
    {1135, "EDIT", "", kEdit, 0, 216, 96, 47, 12},
    {IDC_STATIC, "BUTTON", "请输入代理服务器帐户ID和口令：", kGroup, 0, 7, 114, 256, 48},
    {IDC_STATIC, "STATIC", "帐户ID:", kLabel, 0, 18, 129, 40, 9},
    {1179, "EDIT", "", kEdit, 0, 60, 127, 120, 12},
    {IDC_STATIC, "STATIC", "口令:", kLabel, 0, 18, 145, 40, 9},
    {1180, "EDIT", "", kEdit | ES_PASSWORD, 0, 60, 143, 120, 12},
    {IDOK, "BUTTON", "确定", kDefButton | WS_GROUP, 0, 74, 170, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 146, 170, 50, 14},
};

// 241: the colour style: the colours as swatch rows and the quote-table style settings.
const DialogItemTemplate kColorStyle[] = {
    {1167, "VmGridCtrl", nullptr, kChild | WS_TABSTOP | WS_BORDER, 0, 7, 7, 150, 216},
    {1132, "BUTTON", "报价表为简洁风格", kCheck, 0, 166, 9, 126, 10},
    {1189, "BUTTON", "报价表奇偶行背景不同色", kCheck, 0, 166, 23, 126, 10},
    {IDC_STATIC, "BUTTON", "行情变化字段显示", kGroup, 0, 163, 40, 130, 54},
    {1273, "BUTTON", "高亮字串", kFirstRadio, 0, 172, 53, 100, 10},
    {1274, "BUTTON", "高亮背景", kRadio, 0, 172, 66, 100, 10},
    {1275, "BUTTON", "不区分", kRadio, 0, 172, 79, 100, 10},
    {IDC_STATIC, "BUTTON", "光栅设置", kGroup, 0, 163, 100, 130, 67},
    {1276, "BUTTON", "无光栅", kFirstRadio, 0, 172, 113, 100, 10},
    {1277, "BUTTON", "横向光栅", kRadio, 0, 172, 126, 100, 10},
    {1278, "BUTTON", "纵向光栅", kRadio, 0, 172, 139, 100, 10},
    {1279, "BUTTON", "网格光栅", kRadio, 0, 172, 152, 100, 10},
    {IDC_STATIC, "STATIC", "双击颜色行修改颜色", kLabel, 0, 166, 176, 126, 9},
    {IDOK, "BUTTON", "确认", kDefButton | WS_GROUP, 0, 170, 209, 54, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 236, 209, 54, 14},
};

// 257: the indicators of a chart pane; a double click opens one's parameters.
const DialogItemTemplate kMultiIndicator[] = {
    {1190, "LISTBOX", nullptr, kList, 0, 7, 7, 146, 116},
    {IDOK, "BUTTON", "确定", kDefButton, 0, 55, 129, 50, 14},
};

// 119 and 145: the integer parameters of the MIKE and tick-volume indicators.
const DialogItemTemplate kMikeParams[] = {
    {IDC_STATIC, "STATIC", "MIKE天数参数", kLabel, 0, 12, 14, 60, 9},
    {1002, "EDIT", "", kEdit | ES_NUMBER, 0, 76, 12, 40, 13},
    {IDOK, "BUTTON", "确 认", kDefButton | WS_GROUP, 0, 14, 40, 46, 14},
    {IDCANCEL, "BUTTON", "取 消", kButton, 0, 72, 40, 46, 14},
};
const DialogItemTemplate kVolumeParams[] = {
    {IDC_STATIC, "STATIC", "成交量平均天数A", kLabel, 0, 12, 14, 66, 9},
    {1002, "EDIT", "", kEdit | ES_NUMBER, 0, 82, 12, 40, 13},
    {IDC_STATIC, "STATIC", "成交量平均天数B", kLabel, 0, 12, 34, 66, 9},
    {1003, "EDIT", "", kEdit | ES_NUMBER, 0, 82, 32, 40, 13},
    {IDOK, "BUTTON", "确 认", kDefButton | WS_GROUP, 0, 16, 58, 46, 14},
    {IDCANCEL, "BUTTON", "取 消", kButton, 0, 76, 58, 46, 14},
};

// 240: the extra spacing of the quote tables and information lists.
const DialogItemTemplate kSpacing[] = {
    {IDC_STATIC, "STATIC", "行间隔(0-20)", kLabel, 0, 10, 12, 60, 9},
    {1166, "EDIT", "", kEdit | ES_NUMBER, WS_EX_CLIENTEDGE, 74, 10, 40, 12},
    {IDC_STATIC, "STATIC", "列间隔(0-80)", kLabel, 0, 10, 32, 60, 9},
    {1167, "EDIT", "", kEdit | ES_NUMBER, WS_EX_CLIENTEDGE, 74, 30, 40, 12},
    {IDOK, "BUTTON", "确定", kDefButton | WS_GROUP, 0, 130, 9, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 130, 29, 50, 14},
};

// 247: a page tab (or a hot key) bound to an item of the borrowed market menus above it. The
// hot-key controls stay hidden in tab mode, the sub-menu box in hot-key mode.
const DialogItemTemplate kTabEdit[] = {
    {IDC_STATIC, "STATIC", "请从上面的菜单中选择选项卡对应的菜单项", kLabel, 0, 7, 7, 216, 9},
    {1294, "STATIC", "选项卡对应菜单项:", kLabel, 0, 7, 24, 72, 9},
    {1185, "EDIT", "", kEdit | ES_READONLY, WS_EX_CLIENTEDGE, 82, 22, 141, 12},
    {1295, "STATIC", "选项卡名称:", kLabel, 0, 7, 42, 72, 9},
    {1183, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 82, 40, 141, 12},
    {1297, "STATIC", "快捷键:", WS_CHILD | SS_LEFT, 0, 7, 60, 72, 9},
    {1184, "EDIT", "", WS_CHILD | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE, WS_EX_CLIENTEDGE, 82, 58, 60, 12},
    {1296, "STATIC", "", kLabel, 0, 146, 60, 77, 9},
    {1132, "BUTTON", "选项卡对应菜单项所在子菜单(不选中对应菜单项)", kCheck, 0, 7, 76, 216, 10},
    {IDOK, "BUTTON", "确定", kDefButton | WS_GROUP, 0, 60, 94, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 120, 94, 50, 14},
};

// 1100: one number asked for, under a label.
const DialogItemTemplate kPrompt[] = {
    {1002, "STATIC", "", kLabel, 0, 10, 12, 60, 9},
    {1001, "EDIT", "", kEdit | ES_NUMBER, WS_EX_CLIENTEDGE, 74, 10, 50, 12},
    {IDOK, "BUTTON", "确定", kDefButton | WS_GROUP, 0, 140, 9, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 140, 29, 50, 14},
};

const DialogTemplate kSettingsDialogs[] = {
    {119, "MIKE技术指标参数修改", kDialog, 0, 0, 0, 132, 62, 9, "宋体", kMikeParams, std::size(kMikeParams)},
    {145, "成交量平均参数修改", kDialog, 0, 0, 0, 138, 80, 9, "宋体", kVolumeParams, std::size(kVolumeParams)},
    {208, "抬头字段设置", kDialog, 0, 0, 0, 290, 218, 9, "宋体", kHeaderFields, std::size(kHeaderFields)},
    {213, "请选择", kDialog, 0, 0, 0, 160, 124, 9, "宋体", kPickList, std::size(kPickList)},
    {214, "代理服务器设置", kDialog, 0, 0, 0, 270, 190, 9, "宋体", kProxy, std::size(kProxy)},
    {241, "颜色设置", kDialog, 0, 0, 0, 300, 230, 9, "宋体", kColorStyle, std::size(kColorStyle)},
    {257, "多重指标 用法,颜色,参数", kDialog, 0, 0, 0, 160, 150, 9, "宋体", kMultiIndicator,
     std::size(kMultiIndicator)},
    {240, "报价表/信息列表行列间隔设置", kDialog, 0, 0, 0, 190, 50, 9, "宋体", kSpacing, std::size(kSpacing)},
    {247, "修改选项卡", kDialog, 0, 0, 0, 230, 114, 9, "宋体", kTabEdit, std::size(kTabEdit), 249},
    {1100, nullptr, kDialog, 0, 0, 0, 200, 50, 9, "宋体", kPrompt, std::size(kPrompt)},
};

}  // namespace

void RegisterSettingsDialogResources() {
    platform::RegisterDialogTemplates(kSettingsDialogs, std::size(kSettingsDialogs));
}

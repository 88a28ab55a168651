// The trading subsystem's dialog templates, by id, in dialog units of 9-point "宋体".
#include "platform/dialogs/DialogTemplate.h"
#include "resources/Resources.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kHidden = WS_CHILD;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kBar = WS_CHILD | DS_CONTROL | DS_SETFONT;
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kDefButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kNumber = kEdit | ES_NUMBER;
constexpr DWORD kPasswordEdit = kEdit | ES_PASSWORD;
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kRightLabel = kChild | SS_RIGHT;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kIconButton = kChild | WS_TABSTOP | BS_PUSHBUTTON | BS_ICON;

// 326: the trade bar: the list tabs, the command buttons, the one-key strip over the top row
// and the message line at the bottom; the bar lays them out again at every size.
const DialogItemTemplate kTradeBar[] = {
    {1381, "SysTabControl32", nullptr, kChild | WS_TABSTOP | TCS_FOCUSNEVER, 0, 4, 3, 588, 146},
    {1392, "BUTTON", "设置", kButton, 0, 566, 1, 26, 12},
    {1390, "BUTTON", "多帐户", kButton, 0, 502, 1, 34, 12},
    {1391, "BUTTON", "刷新", kButton, 0, 538, 1, 26, 12},
    {1398, "BUTTON", "一键", kHidden | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 470, 2, 28, 10},
    {1316, "RICHEDIT", "", kChild | WS_DISABLED | ES_READONLY | ES_AUTOHSCROLL, 0, 4, 152, 588, 11},
    {1403, "STATIC", "", kChild | SS_NOTIFY | SS_RIGHT, 0, 400, 3, 60, 9},
    {1400, "STATIC", "", kHidden | SS_LEFT, 0, 210, 3, 50, 9},
    {1402, "EDIT", "1", kHidden | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, 0, 262, 2, 22, 11},
    {1404, "BUTTON", "全部", kHidden | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 286, 2, 30, 10},
    {1405, "BUTTON", "可撤", kHidden | BS_AUTORADIOBUTTON, 0, 318, 2, 30, 10},
    {1406, "BUTTON", "不可撤", kHidden | BS_AUTORADIOBUTTON, 0, 350, 2, 38, 10},
    {1393, "BUTTON", "套利", kHidden | WS_TABSTOP | BS_PUSHBUTTON, 0, 440, 1, 26, 12},
    {1394, "BUTTON", "退出", kHidden | WS_TABSTOP | BS_PUSHBUTTON, 0, 412, 1, 26, 12},
    {1395, "BUTTON", "", kHidden | BS_OWNERDRAW, 0, 286, 1, 48, 12},
    {1396, "BUTTON", "", kHidden | BS_OWNERDRAW, 0, 344, 1, 48, 12},
    {1397, "BUTTON", "对价", kHidden | WS_TABSTOP | BS_PUSHBUTTON, 0, 180, 1, 26, 12},
    {1399, "BUTTON", "超", kHidden | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 394, 2, 18, 10},
    {1370, "msctls_updown32", nullptr, kHidden, 0, 334, 1, 8, 12},
    {1371, "msctls_updown32", nullptr, kHidden, 0, 392, 1, 8, 12},
};

// 148: a trade list page, its grid covering it.
const DialogItemTemplate kTradeListPage[] = {
    {1027, "VmGridCtrl", nullptr, kChild | WS_BORDER | WS_TABSTOP, 0, 0, 0, 300, 100},
};

// 1098: the trade login: broker, account, passwords, remember mode, servers, group number.
const DialogItemTemplate kTradeLogin[] = {
    {IDC_STATIC, "STATIC", "经纪平台", kLabel, 0, 10, 12, 40, 9},
    {1026, "COMBOBOX", nullptr, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 52, 10, 120, 120},
    {IDC_STATIC, "STATIC", "交易帐号", kLabel, 0, 10, 30, 40, 9},
    {1027, "COMBOBOX", nullptr, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 52, 28, 120, 120},
    {IDC_STATIC, "STATIC", "交易密码", kLabel, 0, 10, 48, 40, 9},
    {1008, "EDIT", "", kPasswordEdit, WS_EX_CLIENTEDGE, 52, 46, 100, 12},
    {1114, "BUTTON", "", kIconButton, 0, 156, 45, 16, 14},
    {IDC_STATIC, "STATIC", "动态密码", kLabel, 0, 10, 66, 40, 9},
    {1009, "EDIT", "", kPasswordEdit | WS_DISABLED, WS_EX_CLIENTEDGE, 52, 64, 100, 12},
    {1132, "BUTTON", "", kCheck, 0, 158, 65, 12, 10},
    {1273, "BUTTON", "全记住", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 10, 84, 44, 10},
    {1274, "BUTTON", "记一个", kChild | BS_AUTORADIOBUTTON, 0, 62, 84, 44, 10},
    {1275, "BUTTON", "不记住", kChild | BS_AUTORADIOBUTTON, 0, 114, 84, 44, 10},
    {1006, "LISTBOX", nullptr, kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
     0, 182, 10, 120, 86},
    {IDC_STATIC, "STATIC", "组号(0表示不使用组登录)", kLabel, 0, 10, 104, 96, 9},
    {1424, "EDIT", "0", kNumber, WS_EX_CLIENTEDGE, 108, 102, 30, 12},
    {1436, "BUTTON", "CTP流清空(仅CTP异常时使用:报单总是未确认)", kCheck, 0, 10, 120, 200, 10},
    {1191, "BUTTON", "使用软件 风险揭示", kButton, 0, 10, 138, 80, 14},
    {IDOK, "BUTTON", "登录", kDefButton, 0, 196, 138, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 252, 138, 50, 14},
    {1003, "BUTTON", "找最快主站", kHidden | BS_PUSHBUTTON, 0, 182, 100, 56, 14},
    {1002, "BUTTON", "经纪设置", kHidden | BS_PUSHBUTTON, 0, 240, 100, 30, 14},
    {1001, "BUTTON", "通讯设置", kHidden | BS_PUSHBUTTON, 0, 272, 100, 30, 14},
};

// 1106: the login wait: one status line and the cancel button.
const DialogItemTemplate kLoginWait[] = {
    {1003, "STATIC", "", kChild | SS_CENTER, 0, 10, 14, 180, 20},
    {IDCANCEL, "BUTTON", "取消交易登录", kButton, 0, 70, 40, 60, 14},
};

// 1108: the keyboard mode's function panel beside the lists.
const DialogItemTemplate kFunctionPanel[] = {
    {1409, "BUTTON", "1 买入委托", kButton, 0, 2, 2, 56, 13},
    {1410, "BUTTON", "2 卖出委托", kButton, 0, 2, 16, 56, 13},
    {1411, "BUTTON", "3 撤单", kButton, 0, 2, 30, 56, 13},
    {1412, "BUTTON", "4 成交查询", kButton, 0, 2, 44, 56, 13},
    {1413, "BUTTON", "5 持仓查询", kButton, 0, 2, 58, 56, 13},
    {1414, "BUTTON", "6 委托查询", kButton, 0, 2, 72, 56, 13},
    {1416, "BUTTON", "8 资金查询", kButton, 0, 2, 86, 56, 13},
    {1419, "BUTTON", "多帐户登录", kButton, 0, 2, 100, 56, 13},
    {1418, "BUTTON", "  退出", kButton, 0, 2, 114, 56, 13},
};

// 343: the soft keypad: ten digits in a random layout, backspace, clear and back.
const DialogItemTemplate kKeypad[] = {
    {1408, "BUTTON", "", kButton, 0, 2, 2, 18, 14},
    {1409, "BUTTON", "", kButton, 0, 22, 2, 18, 14},
    {1410, "BUTTON", "", kButton, 0, 42, 2, 18, 14},
    {1411, "BUTTON", "", kButton, 0, 62, 2, 18, 14},
    {1412, "BUTTON", "", kButton, 0, 82, 2, 18, 14},
    {1413, "BUTTON", "", kButton, 0, 2, 18, 18, 14},
    {1414, "BUTTON", "", kButton, 0, 22, 18, 18, 14},
    {1415, "BUTTON", "", kButton, 0, 42, 18, 18, 14},
    {1416, "BUTTON", "", kButton, 0, 62, 18, 18, 14},
    {1417, "BUTTON", "", kButton, 0, 82, 18, 18, 14},
    {1418, "BUTTON", "←", kButton, 0, 2, 34, 30, 14},
    {1419, "BUTTON", "清空", kButton, 0, 36, 34, 30, 14},
    {IDOK, "BUTTON", "返回", kButton, 0, 70, 34, 30, 14},
};

// 1104: the order confirmation: the message and up to three confirm buttons.
const DialogItemTemplate kTradeConfirm[] = {
    {1397, "STATIC", "", kLabel, 0, 10, 8, 220, 50},
    {IDOK, "BUTTON", "确 认", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 10, 64, 50, 14},
    {3, "BUTTON", "确认2", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 66, 64, 50, 14},
    {4, "BUTTON", "确认3", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 122, 64, 50, 14},
    {IDCANCEL, "BUTTON", "返 回", kButton, 0, 180, 64, 50, 14},
};

// 348: a list window: one list control filling it.
const DialogItemTemplate kTradeList[] = {
    {1006, "SysListView32", "", kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 0, 300, 160},
};

// 352: the day of the settlement statement to show.
const DialogItemTemplate kSettlementDate[] = {
    {IDC_STATIC, "STATIC", "结算日期", kLabel, 0, 10, 12, 40, 9},
    {1362, "SysDateTimePick32", "", kChild | WS_TABSTOP, 0, 52, 10, 80, 13},
    {IDOK, "BUTTON", "确 认", kDefButton, 0, 20, 34, 50, 14},
    {IDCANCEL, "BUTTON", "取 消", kButton, 0, 82, 34, 50, 14},
};

// 1105: up to four numbers under their labels.
const DialogItemTemplate kFourField[] = {
    {1278, "STATIC", "", kRightLabel, 0, 4, 10, 80, 9},
    {1394, "EDIT", "", kNumber, WS_EX_CLIENTEDGE, 88, 8, 60, 12},
    {1279, "STATIC", "", kRightLabel, 0, 4, 26, 80, 9},
    {1395, "EDIT", "", kNumber, WS_EX_CLIENTEDGE, 88, 24, 60, 12},
    {1280, "STATIC", "", kRightLabel, 0, 4, 42, 80, 9},
    {1396, "EDIT", "", kNumber, WS_EX_CLIENTEDGE, 88, 40, 60, 12},
    {1281, "STATIC", "", kRightLabel, 0, 4, 58, 80, 9},
    {1397, "EDIT", "", kNumber, WS_EX_CLIENTEDGE, 88, 56, 60, 12},
    {IDOK, "BUTTON", "确 认", kDefButton, 0, 20, 76, 50, 14},
    {IDCANCEL, "BUTTON", "取 消", kButton, 0, 90, 76, 50, 14},
};

// 1113: stop loss, take profit and trailing stop of a filled order or a position; the trigger
// and lots rows stay hidden, the edits and spins of a stop until its box is checked.
const DialogItemTemplate kStopProfit[] = {
    {1110, "STATIC", "原开仓委托单", kLabel, 0, 8, 6, 140, 9},
    {1397, "STATIC", "", kLabel | WS_BORDER, 0, 8, 17, 139, 50},
    {1132, "BUTTON", "触发&T", kHidden | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 8, 72, 34, 10},
    {1388, "STATIC", "最新价", kHidden | SS_LEFT, 0, 44, 73, 26, 9},
    {1030, "COMBOBOX", nullptr, kHidden | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 70, 71, 24, 60},
    {1039, "EDIT", "", kHidden | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 96, 71, 42, 12},
    {1375, "msctls_updown32", nullptr, kHidden, 0, 138, 71, 8, 12},
    {1135, "BUTTON", "追踪止损&Z", kCheck, 0, 8, 74, 52, 10},
    {1385, "STATIC", "止损价差", kHidden | SS_LEFT, 0, 62, 75, 32, 9},
    {1042, "EDIT", "", kHidden | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 96, 73, 42, 12},
    {1378, "msctls_updown32", nullptr, kHidden, 0, 138, 73, 8, 12},
    {1133, "BUTTON", "止损&S", kCheck, 0, 8, 92, 52, 10},
    {1040, "EDIT", "", kHidden | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 96, 91, 42, 12},
    {1376, "msctls_updown32", nullptr, kHidden, 0, 138, 91, 8, 12},
    {1134, "BUTTON", "止盈&H", kCheck, 0, 8, 110, 52, 10},
    {1041, "EDIT", "", kHidden | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 96, 109, 42, 12},
    {1377, "msctls_updown32", nullptr, kHidden, 0, 138, 109, 8, 12},
    {IDC_STATIC, "STATIC", "手数&V", kHidden | SS_LEFT, 0, 62, 128, 30, 9},
    {1038, "EDIT", "", kHidden | WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 96, 127, 42, 12},
    {1374, "msctls_updown32", nullptr, kHidden, 0, 138, 127, 8, 12},
    {IDOK, "BUTTON", "确 认", kDefButton, 0, 8, 146, 42, 14},
    {IDCANCEL, "BUTTON", "取 消", kButton, 0, 56, 146, 42, 14},
    {1120, "BUTTON", "撤 消", kHidden | WS_TABSTOP | BS_PUSHBUTTON, 0, 104, 146, 42, 14},
};

const DialogTemplate kDialogs[] = {
    {326, "交易管理", kBar, 0, 0, 0, 597, 166, 9, "宋体", kTradeBar, std::size(kTradeBar)},
    {148, "", kBar, 0, 0, 0, 300, 100, 9, "宋体", kTradeListPage, std::size(kTradeListPage)},
    {1098, "交易登录", kDialog | DS_CENTER, 0, 0, 0, 310, 160, 9, "宋体", kTradeLogin, std::size(kTradeLogin)},
    {1106, "登录上期综合平台,请等待...", kDialog | DS_CENTER, 0, 0, 0, 200, 62, 9, "宋体", kLoginWait, std::size(kLoginWait)},
    {1108, nullptr, WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 0, 60, 130, 9, "宋体", kFunctionPanel, std::size(kFunctionPanel)},
    {343, nullptr, WS_POPUP | WS_BORDER | DS_SETFONT, 0, 0, 0, 102, 50, 9, "宋体", kKeypad, std::size(kKeypad)},
    {1104, nullptr, kDialog | DS_CENTER, 0, 0, 0, 240, 84, 9, "宋体", kTradeConfirm, std::size(kTradeConfirm)},
    {348, "Dialog", kDialog | WS_THICKFRAME, 0, 0, 0, 300, 160, 9, "宋体", kTradeList, std::size(kTradeList)},
    {352, "按日期查阅结算单", kDialog | DS_CENTER, 0, 0, 0, 152, 56, 9, "宋体", kSettlementDate, std::size(kSettlementDate)},
    {1105, nullptr, kDialog | DS_CENTER, 0, 0, 0, 160, 96, 9, "宋体", kFourField, std::size(kFourField)},
    {1113, "止盈止损设置", kDialog | DS_CENTER, 0, 0, 0, 155, 167, 9, "宋体", kStopProfit, std::size(kStopProfit)},
};

}  // namespace

void RegisterTradeDialogResources() { platform::RegisterDialogTemplates(kDialogs, std::size(kDialogs)); }

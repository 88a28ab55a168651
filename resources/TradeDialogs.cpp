// The trading subsystem's dialog templates, by id, in dialog units of 9-point "宋体".
#include "platform/dialogs/DialogTemplate.h"
#include "resources/Resources.h"

namespace {

// Base for the items shown as soon as their dialog is created, and the part that the visible
// button, edit and label styles below are built on. WS_TABSTOP is left out on purpose of use:
// labels must not stop the Tab key, and later radio buttons of a group are reached with the arrow
// keys, so an item that should take the focus by Tab has to add the flag itself.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// For items that are created with the dialog but stay invisible until code shows them. The visible
// styles below already contain WS_VISIBLE, so OR-ing this to one of them hides nothing; a hidden
// row has to spell out its class styles again. Hidden rows may share a place with others: in
// kTradeBar the radio button 1404 covers x 286 to 316 and the owner-drawn button 1395 covers 286
// to 334, so showing both at once would draw one over the other.
constexpr DWORD kHidden = WS_CHILD;
// BS_PUSHBUTTON is zero and stands here for the reader. Button kinds are numbers in the low four
// bits, not separate flags, so two kinds must never be combined: BS_AUTOCHECKBOX (3) with
// BS_AUTORADIOBUTTON (9) gives 11, which is BS_OWNERDRAW. That is why each kind below starts again
// from kChild. Flags above those bits, such as WS_GROUP or BS_ICON, can be added freely.
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// For dialogs embedded in another window. DS_CONTROL lets the keyboard move between the parent's
// controls and the ones inside, and DS_SETFONT says that the template carries a font size and
// face. WS_VISIBLE is missing, so the window stays hidden until it is shown by code. There is no
// WS_CAPTION either, so a title given in kDialogs is the window text but is not drawn. Templates
// 1107 and 1108 spell out the same three flags.
constexpr DWORD kBar = WS_CHILD | DS_CONTROL | DS_SETFONT;
// For windows with a title bar of their own. WS_SYSMENU adds the close box, which the standard
// dialog procedure turns into an IDCANCEL command; closing the login wait 1106 therefore arrives
// like a press of its cancel button, and 319 can be closed this way though it has no cancel
// button. Rows in kDialogs add DS_CENTER where the window should open centred, and WS_THICKFRAME
// for 348 and 349, whose contents then have to be resized by code.
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// The button that Enter presses while the focus is on a control that does not take Enter itself. A
// dialog should have at most one, and in these tables each use sits on IDOK. The order
// confirmation 1104 does without it because its confirm buttons are owner-drawn, and BS_OWNERDRAW
// takes the place of the default kind in the same four bits.
constexpr DWORD kDefButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
// ES_AUTOHSCROLL lets the text run past the visible width; without it, typing would stop at the
// right edge, which matters for boxes as narrow as the hot key fields of 12 units. It does not
// limit the length. Rows that want the sunken look pass WS_EX_CLIENTEDGE in the extended style
// field, since that is not part of this value.
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// Typing is limited to digits, so no minus sign or decimal point can be entered; fields that need
// one, such as the transfer amount 1429 in kBankTransfer, use kEdit instead. The style checks
// characters and not the value: the list font size 1432 is labelled 0-2, yet the box itself
// accepts 7, and it may also be left empty. Range and empty input are for the code that reads the
// field.
constexpr DWORD kNumber = kEdit | ES_NUMBER;
// Masks what is drawn, while the window text still holds the typed characters, so code reads it
// like another edit. It builds on kEdit and not on kNumber, so letters can be typed as well as
// digits. The second password of the login, 1009, adds WS_DISABLED and has to be enabled at run
// time before it accepts input.
constexpr DWORD kPasswordEdit = kEdit | ES_PASSWORD;
// SS_LEFT wraps at the right edge and cuts off what does not fit the height. A label 9 units high
// therefore shows one line, and a longer text loses its end without notice, while the message 1397
// of the order confirmation has 220 by 50 units for several lines. An ampersand in the text is
// taken as a shortcut mark and not drawn, so a text set at run time must double it. Labels with
// IDC_STATIC share that id; those that change at run time have their own.
constexpr DWORD kLabel = kChild | SS_LEFT;
// Right-aligned so that captions of different length end next to their field. The gap is 4 units
// where it is used: in kFourField a label starts at 4 and is 80 wide, ending at 84, and its edit
// starts at 88; in kTradeCfgBase 180 plus 110 ends at 290 and the edit starts at 294. Widening a
// label without moving its field closes that gap.
constexpr DWORD kRightLabel = kChild | SS_RIGHT;
// The AUTO kind flips its own mark on a click before the parent is notified, so a handler reads
// the new state and must not toggle it again. An empty text leaves just the box, as with 1132 in
// the login. For a two-line caption, 1141 adds BS_MULTILINE and BS_TOP, which lie above the kind
// bits and can be combined with this value.
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
// BS_ICON makes the button draw an image instead of text, but the template has no field for one,
// so the button looks blank until code assigns the icon with BM_SETIMAGE. It is used for the 16 by
// 14 buttons that stand 4 units to the right of a password edit: in the login the edit ends at 52
// + 100 = 152 and the button starts at 156.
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

// 1107: the keyboard mode's quick order panel: side, quote, contract shorthand, lots and price,
// what may be opened and closed, the input help and the varieties with their numbers.
const DialogItemTemplate kQuickOrderPanel[] = {
    {1420, "BUTTON", "买入委托", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 4, 2, 84, 13},
    {IDC_STATIC, "STATIC", "卖", kLabel, 0, 4, 19, 10, 9},
    {1401, "STATIC", "", kLabel, 0, 16, 19, 40, 9},
    {1406, "STATIC", "", kLabel, 0, 58, 19, 30, 9},
    {IDC_STATIC, "STATIC", "买", kLabel, 0, 4, 29, 10, 9},
    {1402, "STATIC", "", kLabel, 0, 16, 29, 40, 9},
    {1407, "STATIC", "", kLabel, 0, 58, 29, 30, 9},
    {IDC_STATIC, "STATIC", "涨停", kLabel, 0, 96, 19, 18, 9},
    {1404, "STATIC", "", kLabel, 0, 116, 19, 50, 9},
    {IDC_STATIC, "STATIC", "跌停", kLabel, 0, 96, 29, 18, 9},
    {1405, "STATIC", "", kLabel, 0, 116, 29, 50, 9},
    {IDC_STATIC, "STATIC", "合约", kLabel, 0, 4, 43, 18, 9},
    {1036, "EDIT", "", kEdit, 0, 24, 41, 64, 12},
    {IDC_STATIC, "STATIC", "手数", kLabel, 0, 4, 57, 18, 9},
    {1037, "EDIT", "", kEdit, 0, 24, 55, 64, 12},
    {IDC_STATIC, "STATIC", "价格", kLabel, 0, 4, 71, 18, 9},
    {1038, "EDIT", "", kEdit, 0, 24, 69, 64, 12},
    {1391, "STATIC", "", kLabel, 0, 4, 87, 60, 9},
    {1392, "STATIC", "", kLabel, 0, 66, 87, 60, 9},
    {IDC_STATIC, "STATIC", "合约输入方法:", kLabel, 0, 96, 41, 126, 9},
    {IDC_STATIC, "STATIC", "默认品种:2位月份数字", kLabel, 0, 100, 51, 122, 9},
    {IDC_STATIC, "STATIC", "其他:2位序号2位月份", kLabel, 0, 100, 61, 122, 9},
    {IDC_STATIC, "STATIC", "跨年品种(如白糖)在月份前加1位年数字", kLabel, 0, 100, 71, 140, 9},
    {IDC_STATIC, "STATIC", "空白回车则调入当前行情合约", kLabel, 0, 100, 81, 122, 9},
    {1422, "SysListView32", nullptr, kChild | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, 0, 244, 2, 130, 98},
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

// 1102: the base page of the trade settings: the option check boxes in two columns, the risk
// formula, the trading keys and the one-click hot keys.
constexpr DWORD kPage = WS_CHILD | WS_CAPTION | WS_DISABLED | DS_SETFONT;
// Selecting one of these clears the others of its group, and a group runs in table order from an
// item with WS_GROUP up to the next one that has it. The first radio button therefore adds
// WS_GROUP and WS_TABSTOP: 1273 opens the group, 1274 joins it, and the label after them closes it
// with its own WS_GROUP. In kOptionSelfHedge the same flag on 1354 keeps the self-hedge kind from
// clearing the hedge kind chosen in 1357 to 1360.
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
// Row order is the Tab order, so a new option belongs beside its neighbours on the page and not at
// the end. The columns start at x 7 and 180, with rows 12 units apart; the two-line box 1141 ends
// at 54 + 19 = 73, so the rows under it start at 75. The combo box height of 120 includes its
// dropped list and may exceed the page: 233 + 120 is 353 on a page 252 high. Ids need to be unique
// within one dialog only; 1132 also occurs in kTradeLogin and kStopProfit.
const DialogItemTemplate kTradeCfgBase[] = {
    {1131, "BUTTON", "一键下单需确认", kCheck, 0, 7, 6, 165, 10},
    {1132, "BUTTON", "普通下单和快速平仓需确认", kCheck, 0, 7, 18, 165, 10},
    {1133, "BUTTON", "撤单需确认", kCheck, 0, 7, 30, 165, 10},
    {1134, "BUTTON", "预埋单委托发送需确认", kCheck, 0, 7, 42, 165, 10},
    {1135, "BUTTON", "一键下单开仓采用默认止损点数止损", kCheck, 0, 7, 54, 165, 10},
    {1136, "BUTTON", "一键下单开仓采用默认止盈点数止盈", kCheck, 0, 7, 66, 165, 10},
    {1149, "BUTTON", "一键下单按默认追踪止损点数追踪止损", kCheck, 0, 7, 78, 165, 10},
    {1143, "BUTTON", "一键下单的报单,", kCheck, 0, 7, 90, 66, 10},
    {1424, "EDIT", "", kNumber, WS_EX_CLIENTEDGE, 74, 89, 20, 11},
    {IDC_STATIC, "STATIC", "秒不成交则撤单", kLabel, 0, 97, 91, 70, 9},
    {1145, "BUTTON", "采用键盘一键下单(不选:用鼠标一键下单)", kCheck, 0, 7, 102, 165, 10},
    {1137, "BUTTON", "反手单与平仓单同时申报(会冻结双份资金)", kCheck, 0, 7, 114, 165, 10},
    {1144, "BUTTON", "清除上次报单手数", kCheck, 0, 7, 126, 165, 10},
    {1151, "BUTTON", "启用对价快速平仓", kCheck, 0, 7, 138, 165, 10},
    {1148, "BUTTON", "性能优化(若帐户很多或委托单很多,启用)", kCheck, 0, 7, 150, 165, 10},
    {1130, "BUTTON", "提示音关闭", kCheck, 0, 7, 162, 165, 10},
    {IDC_STATIC, "STATIC", "风险度:", kLabel, 0, 7, 178, 30, 9},
    {1273, "BUTTON", "保证金/权益*100% ", kRadio | WS_GROUP | WS_TABSTOP, 0, 38, 177, 76, 10},
    {1274, "BUTTON", "权益/保证金", kRadio, 0, 116, 177, 56, 10},
    {IDC_STATIC, "STATIC", "一键下单热键:", kLabel | WS_GROUP, 0, 7, 194, 80, 9},
    {IDC_STATIC, "STATIC", "对卖价买", kLabel, 0, 7, 208, 34, 9},
    {1426, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 42, 206, 12, 11},
    {IDC_STATIC, "STATIC", "挂买价买", kLabel, 0, 63, 208, 34, 9},
    {1427, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 98, 206, 12, 11},
    {IDC_STATIC, "STATIC", "对买价卖", kLabel, 0, 119, 208, 34, 9},
    {1428, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 154, 206, 12, 11},
    {IDC_STATIC, "STATIC", "挂卖价卖", kLabel, 0, 7, 224, 34, 9},
    {1429, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 42, 222, 12, 11},
    {IDC_STATIC, "STATIC", "最新价买", kLabel, 0, 63, 224, 34, 9},
    {1430, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 98, 222, 12, 11},
    {IDC_STATIC, "STATIC", "最新价卖", kLabel, 0, 119, 224, 34, 9},
    {1431, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 154, 222, 12, 11},
    {1140, "BUTTON", "1.启用多帐户批量下单", kCheck, 0, 180, 6, 160, 10},
    {1138, "BUTTON", "2.选用简易下单窗口", kCheck, 0, 180, 18, 160, 10},
    {1142, "BUTTON", "3.下单后窗口继续保留以便连续下单", kCheck, 0, 180, 30, 160, 10},
    {1139, "BUTTON", "4.启用小键盘下单模式", kCheck, 0, 180, 42, 160, 10},
    {1141, "BUTTON", "如果开仓下单启用了与行情联动\n则采用默认止损点数止损并联动", kCheck | BS_MULTILINE | BS_TOP, 0, 180, 54, 160, 19},
    {1150, "BUTTON", "简易下单窗口止损止盈按一键下单规则", kCheck, 0, 180, 75, 160, 10},
    {1147, "BUTTON", "委托价格排在委托手数后", kCheck, 0, 180, 87, 160, 10},
    {1146, "BUTTON", "隐藏手数快捷输入按钮", kCheck, 0, 180, 99, 160, 10},
    {1152, "BUTTON", "隐藏FAK FOK交易指令选择", kCheck, 0, 180, 111, 160, 10},
    {1153, "BUTTON", "隐藏价格联动选择", kCheck, 0, 180, 123, 160, 10},
    {1154, "BUTTON", "隐藏下单窗口行情显示", kCheck, 0, 180, 135, 160, 10},
    {1155, "BUTTON", "最简洁", kCheck, 0, 180, 147, 160, 10},
    {IDC_STATIC, "STATIC", "价格输入框默认修改位数:", kRightLabel, 0, 180, 164, 110, 9},
    {1421, "EDIT", "", kNumber, WS_EX_CLIENTEDGE, 294, 162, 30, 11},
    {IDC_STATIC, "STATIC", "小键盘下单默认品种:", kRightLabel, 0, 180, 178, 110, 9},
    {1422, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 294, 176, 30, 11},
    {IDC_STATIC, "STATIC", "挂价时超价点数:", kRightLabel, 0, 180, 192, 110, 9},
    {1423, "EDIT", "", kNumber, WS_EX_CLIENTEDGE, 294, 190, 30, 11},
    {IDC_STATIC, "STATIC", "对价时超价点数:", kRightLabel, 0, 180, 206, 110, 9},
    {1425, "EDIT", "", kNumber, WS_EX_CLIENTEDGE, 294, 204, 30, 11},
    {IDC_STATIC, "STATIC", "交易管理窗列表字号(0-2):", kRightLabel, 0, 180, 220, 110, 9},
    {1432, "EDIT", "", kNumber, WS_EX_CLIENTEDGE, 294, 218, 30, 11},
    {IDC_STATIC, "STATIC", "下单后光标停留位置", kRightLabel, 0, 180, 235, 80, 9},
    {1435, "COMBOBOX", nullptr, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 264, 233, 70, 120},
};

// 334: the variety page of the trade settings: one row per variety, a double click edits it.
const DialogItemTemplate kTradeCfgVarieties[] = {
    {1006, "SysListView32", "", kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 7, 7, 331, 238},
};

// 319: the external order programs: their names, and buttons to add, change and delete.
const DialogItemTemplate kOrderPrograms[] = {
    {1006, "LISTBOX", nullptr, kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 0, 7, 7, 150, 110},
    {IDOK, "BUTTON", "确定(&O)", kDefButton, 0, 164, 7, 50, 14},
    {1071, "BUTTON", "增加(&A)", kButton, 0, 164, 29, 50, 14},
    {1074, "BUTTON", "修改(&T)", kButton, 0, 164, 47, 50, 14},
    {1073, "BUTTON", "删除(&D)", kButton, 0, 164, 65, 50, 14},
};

// 320: one order program: its name and where it lies.
const DialogItemTemplate kOrderProgramEdit[] = {
    {IDC_STATIC, "STATIC", "程序名称:", kLabel, 0, 7, 10, 40, 9},
    {1002, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 50, 8, 160, 12},
    {IDC_STATIC, "STATIC", "程序位置:", kLabel, 0, 7, 28, 40, 9},
    {1003, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 50, 26, 160, 12},
    {3, "BUTTON", "浏览(&D)", kButton, 0, 214, 25, 40, 14},
    {IDOK, "BUTTON", "确定(&O)", kDefButton, 0, 70, 48, 50, 14},
    {IDCANCEL, "BUTTON", "取消(&C)", kButton, 0, 140, 48, 50, 14},
};

// 1109: the bank-futures transfer: bank account, passwords with their keypads, amount,
// currency and the four actions.
const DialogItemTemplate kBankTransfer[] = {
    {IDC_STATIC, "STATIC", "选择银行帐号", kLabel, 0, 10, 12, 56, 9},
    {1427, "COMBOBOX", nullptr, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 68, 10, 150, 100},
    {IDC_STATIC, "STATIC", "资金帐户密码", kLabel, 0, 10, 30, 56, 9},
    {1008, "EDIT", "", kPasswordEdit, WS_EX_CLIENTEDGE, 68, 28, 100, 12},
    {1114, "BUTTON", "", kIconButton, 0, 172, 27, 16, 14},
    {IDC_STATIC, "STATIC", "银行帐户密码", kLabel, 0, 10, 48, 56, 9},
    {1009, "EDIT", "", kPasswordEdit, WS_EX_CLIENTEDGE, 68, 46, 100, 12},
    {1115, "BUTTON", "", kIconButton, 0, 172, 45, 16, 14},
    {IDC_STATIC, "STATIC", "转帐金额", kLabel, 0, 10, 66, 56, 9},
    {1429, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 68, 64, 100, 12},
    {IDC_STATIC, "STATIC", "币种选择", kLabel, 0, 10, 84, 56, 9},
    {1428, "COMBOBOX", "", kChild | WS_DISABLED | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 68, 82, 60, 60},
    {1430, "BUTTON", "查询银行帐户", kButton, 0, 10, 104, 100, 14},
    {1431, "BUTTON", "查询转帐明细", kButton, 0, 118, 104, 100, 14},
    {1433, "BUTTON", "转帐: 银行=>期货", kButton, 0, 10, 122, 100, 14},
    {1432, "BUTTON", "转帐: 期货=>银行", kButton, 0, 118, 122, 100, 14},
    {IDCANCEL, "BUTTON", "返回", kButton, 0, 84, 142, 60, 14},
    {IDOK, "BUTTON", "登录", kHidden | BS_DEFPUSHBUTTON, 0, 160, 142, 50, 14},
};

// 355: the option self-hedge application: lots, hedge kind and self-hedge kind.
const DialogItemTemplate kOptionSelfHedge[] = {
    {IDC_STATIC, "STATIC", "帐号", kLabel, 0, 10, 10, 24, 9},
    {1442, "STATIC", "", kLabel, 0, 36, 10, 120, 9},
    {IDC_STATIC, "STATIC", "合约", kLabel, 0, 10, 24, 24, 9},
    {1443, "STATIC", "", kLabel, 0, 36, 24, 120, 9},
    {IDC_STATIC, "STATIC", "手数", kLabel, 0, 10, 40, 24, 9},
    {1038, "EDIT", "", kNumber, WS_EX_CLIENTEDGE, 36, 38, 50, 12},
    {1357, "BUTTON", "1.投机", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 10, 58, 40, 10},
    {1358, "BUTTON", "2.保值", kChild | BS_AUTORADIOBUTTON, 0, 54, 58, 40, 10},
    {1359, "BUTTON", "3.套利", kChild | BS_AUTORADIOBUTTON, 0, 98, 58, 40, 10},
    {1360, "BUTTON", "4.做市商", kChild | BS_AUTORADIOBUTTON, 0, 142, 58, 48, 10},
    {1354, "BUTTON", "1.期权自对冲", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 10, 74, 60, 10},
    {1355, "BUTTON", "2.履约方期货自对冲", kChild | BS_AUTORADIOBUTTON, 0, 72, 74, 80, 10},
    {1356, "BUTTON", "3.做市商留仓", kChild | BS_AUTORADIOBUTTON, 0, 10, 88, 60, 10},
    {IDOK, "BUTTON", "确认", kDefButton | WS_GROUP, 0, 40, 106, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 110, 106, 50, 14},
};

// 349: the margin monitoring centre: a browser covering the window.
const DialogItemTemplate kMarginCentre[] = {
    {1441, "WebBrowser", nullptr, kChild | WS_TABSTOP, 0, 0, 0, 400, 260},
};

// Joins each id to its title, style, size, font and item array. A new dialog needs a row here as
// well as its array; a new control needs only its item row, because std::size takes the count from
// the array, and that works only while the name is a real array and not a pointer. The size must
// enclose the items by hand: the message line of 326 ends at 152 + 11 = 163 in a height of 166.
// Dialog units follow the font, so changing the size or face in a row rescales that whole layout.
const DialogTemplate kDialogs[] = {
    {326, "交易管理", kBar, 0, 0, 0, 597, 166, 9, "宋体", kTradeBar, std::size(kTradeBar)},
    {148, "", kBar, 0, 0, 0, 300, 100, 9, "宋体", kTradeListPage, std::size(kTradeListPage)},
    {1098, "交易登录", kDialog | DS_CENTER, 0, 0, 0, 310, 160, 9, "宋体", kTradeLogin, std::size(kTradeLogin)},
    {1106, "登录上期综合平台,请等待...", kDialog | DS_CENTER, 0, 0, 0, 200, 62, 9, "宋体", kLoginWait, std::size(kLoginWait)},
    {1108, nullptr, WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 0, 60, 130, 9, "宋体", kFunctionPanel, std::size(kFunctionPanel)},
    {1107, nullptr, WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 0, 377, 102, 9, "宋体", kQuickOrderPanel, std::size(kQuickOrderPanel)},
    {343, nullptr, WS_POPUP | WS_BORDER | DS_SETFONT, 0, 0, 0, 102, 50, 9, "宋体", kKeypad, std::size(kKeypad)},
    {1104, nullptr, kDialog | DS_CENTER, 0, 0, 0, 240, 84, 9, "宋体", kTradeConfirm, std::size(kTradeConfirm)},
    {348, "Dialog", kDialog | WS_THICKFRAME, 0, 0, 0, 300, 160, 9, "宋体", kTradeList, std::size(kTradeList)},
    {352, "按日期查阅结算单", kDialog | DS_CENTER, 0, 0, 0, 152, 56, 9, "宋体", kSettlementDate, std::size(kSettlementDate)},
    {1105, nullptr, kDialog | DS_CENTER, 0, 0, 0, 160, 96, 9, "宋体", kFourField, std::size(kFourField)},
    {1113, "止盈止损设置", kDialog | DS_CENTER, 0, 0, 0, 155, 167, 9, "宋体", kStopProfit, std::size(kStopProfit)},
    {1102, "基本", kPage, 0, 0, 0, 345, 252, 9, "宋体", kTradeCfgBase, std::size(kTradeCfgBase)},
    {319, "下单程序(或其它外挂程序)", kDialog | DS_CENTER, 0, 0, 0, 222, 124, 9, "宋体", kOrderPrograms, std::size(kOrderPrograms)},
    {320, "下单(或外挂)程序设置", kDialog | DS_CENTER, 0, 0, 0, 262, 70, 9, "宋体", kOrderProgramEdit, std::size(kOrderProgramEdit)},
    {1109, "银期转帐", kDialog | DS_CENTER, 0, 0, 0, 228, 164, 9, "宋体", kBankTransfer, std::size(kBankTransfer)},
    {355, "期权自对冲申请", kDialog | DS_CENTER, 0, 0, 0, 200, 128, 9, "宋体", kOptionSelfHedge, std::size(kOptionSelfHedge)},
    {349, "保证金监管中心", kDialog | DS_CENTER | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX, 0, 0, 0, 400, 260, 9, "宋体", kMarginCentre, std::size(kMarginCentre)},
    {334, "期货合约", kPage, 0, 0, 0, 345, 252, 9, "宋体", kTradeCfgVarieties, std::size(kTradeCfgVarieties)},
};

}  // namespace

// The tables above have internal linkage, so this call is the way the rest of the program gets at
// them, and it has to come before the first of these dialogs is opened by id. The arrays and their
// strings live as long as the program, so pointers into them stay valid after the call. Nothing is
// returned to the caller.
void RegisterTradeDialogResources() { platform::RegisterDialogTemplates(kDialogs, std::size(kDialogs)); }

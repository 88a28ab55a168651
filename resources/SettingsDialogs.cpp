// The templates of the settings dialogs: the column headers, the list picker, the proxy server,
// the colour style, the indicators of a chart pane, the indicators' parameters, the row and column
// spacing, the page tab editor, the one-number prompt, a chart's data list and interval
// statistics, and the drawing tools' settings and text note.
#include "platform/dialogs/DialogTemplate.h"
#include "resources/Resources.h"

namespace {

// Base of the controls that are visible from the start. A row that writes WS_CHILD alone, or
// kHidden further down, creates its control invisible until code shows it, as with the alignment
// buttons 1116 to 1118 of 208.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// ES_AUTOHSCROLL lets the text run past the box; without it typing stops at the right edge. Rows
// add ES_NUMBER, ES_PASSWORD or ES_READONLY as needed. ES_NUMBER limits typing to digits but sets
// no range: the 0-20 and 0-80 of dialog 240 stand only in its label texts here.
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// BS_PUSHBUTTON is 0, so a row can add a state flag without changing the button type, as row 1168
// of dialog 1091 does with WS_DISABLED.
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// The button that Enter presses. Button types are numbers in the low bits, not flags, so two of
// them must not be combined: BS_AUTOCHECKBOX (3) with BS_AUTORADIOBUTTON (9) gives 11, which is
// BS_OWNERDRAW.
constexpr DWORD kDefButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
// LBS_NOTIFY is what makes the list report selection changes and double clicks to the dialog.
// LBS_NOINTEGRALHEIGHT keeps the exact height instead of shrinking it to whole rows: in 208 the
// left list ends at 18 + 193 = 211, level with the buttons at 197 + 14. LBS_SORT is left out, so
// items keep the order they are inserted in.
constexpr DWORD kList = kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
// Checking one of these clears the others of its group. The group follows the order of the rows,
// from a control with WS_GROUP up to the next one that has it, so moving a row can move a button
// into another group.
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
// Opens a radio group. In 241 button 1276 needs it: without WS_GROUP there, 1273 to 1279 would
// form one group and choosing a raster would clear the highlight choice. The control after the
// last radio button has to carry WS_GROUP too, as edit 1134 does in 214. There the ids follow the
// row order, so 1177 is 3 places after 1174.
constexpr DWORD kFirstRadio = kRadio | WS_GROUP | WS_TABSTOP;
// Toggles its own tick on a click, so no handler is needed for that. Each box is a tab stop of its
// own and independent of its neighbours.
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
// Only a drawn frame: it neither groups radio buttons, which WS_GROUP does, nor moves its
// contents. The controls inside keep dialog coordinates, so a moved frame needs their rows changed
// as well. In 214 the first frame spans 4 to 88 and its last radio button ends at 82.
constexpr DWORD kGroup = kChild | BS_GROUPBOX;
// SS_LEFT is 0, which is why kLabel | SS_RIGHT gives a right-aligned text. With SS_CENTER (1) as
// the base the same expression would give 3, SS_ICON. Long text wraps within the given height, as
// the two-line note of 1096 relies on.
constexpr DWORD kLabel = kChild | SS_LEFT;
// DS_CENTER centres the window, so the x and y of 0 in the table have no effect. DS_SETFONT makes
// the font size and face of the template count; all coordinates are dialog units scaled by that
// font, so another font resizes the whole dialog.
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
// Edit 1002 is also the id of the single MIKE parameter in 119; the ids only have to differ within
// one dialog. The second row lies 20 units below the first, and each label sits 2 units below the
// top of its edit to line up with the text.
const DialogItemTemplate kVolumeParams[] = {
    {IDC_STATIC, "STATIC", "成交量平均天数A", kLabel, 0, 12, 14, 66, 9},
    {1002, "EDIT", "", kEdit | ES_NUMBER, 0, 82, 12, 40, 13},
    {IDC_STATIC, "STATIC", "成交量平均天数B", kLabel, 0, 12, 34, 66, 9},
    {1003, "EDIT", "", kEdit | ES_NUMBER, 0, 82, 32, 40, 13},
    {IDOK, "BUTTON", "确 认", kDefButton | WS_GROUP, 0, 16, 58, 46, 14},
    {IDCANCEL, "BUTTON", "取 消", kButton, 0, 76, 58, 46, 14},
};

// 304: a formula indicator's parameters (six rows, shown as the formula uses them), the number
// of lines shown, the personal-only switch, the intraday moving-average option and, on the right,
// the line colours.
constexpr DWORD kHidden = WS_CHILD;
// Unlike the spin bars of 1096, these have neither UDS_AUTOBUDDY nor UDS_SETBUDDYINT: they do not
// attach themselves to the edit created before them, nor write a number into it. Code has to make
// both links.
constexpr DWORD kSpin = kHidden | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
// One parameter row, i from 0 to 5: name, current value, spin bar and read-only default. Rows are
// 18 units apart, so row 5 has its edits at 22 + 90 = 112, ending at 125, above the line count at
// 132. The id ranges leave no room for a seventh row: i = 6 would give the name id 1266, the edit
// of row 0, and the default 1278, the line-count edit. The last brace has no comma, since the
// table supplies it.
#define PARAM_ROW(i)                                                                                 \
    {1260 + (i), "STATIC", "a", kHidden | SS_LEFT, 0, 10, 24 + 18 * (i), 66, 9},                     \
    {1266 + (i), "EDIT", "", kHidden | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 80, 22 + 18 * (i), 44, 13}, \
    {1369 + (i), "msctls_updown32", "", kSpin, 0, 124, 22 + 18 * (i), 10, 13},                      \
    {1272 + (i), "EDIT", "", kHidden | WS_BORDER | ES_READONLY, 0, 140, 22 + 18 * (i), 50, 13}
// The headings are visible although every parameter row starts hidden, so code must show the rows
// a formula uses. The controls below are placed for all six rows and do not move up when fewer are
// shown. The line count 1278 has no ES_NUMBER and may stay empty, which its label describes as
// showing all lines.
const DialogItemTemplate kIndicatorParams[] = {
    {IDC_STATIC, "STATIC", "参数名", kLabel, 0, 10, 8, 60, 9},
    {IDC_STATIC, "STATIC", "当前值", kLabel, 0, 80, 8, 50, 9},
    {IDC_STATIC, "STATIC", "缺省值", kLabel, 0, 140, 8, 50, 9},
    PARAM_ROW(0), PARAM_ROW(1), PARAM_ROW(2), PARAM_ROW(3), PARAM_ROW(4), PARAM_ROW(5),
    {1321, "STATIC", "只显示指标线条数(空表示全部显示):", kHidden | SS_LEFT, 0, 10, 134, 146, 9},
    {1278, "EDIT", "", kHidden | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 160, 132, 30, 13},
    {1333, "BUTTON", "本次参数设置仅为个性化设置", kCheck, 0, 10, 150, 180, 10},
    {1335, "BUTTON", "用移动平均线代替分时均线", kHidden | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 10, 163, 180, 10},
    {1332, "STATIC", "指标线颜色修改", kLabel, 0, 205, 8, 80, 9},
    {1334, "STATIC", "双击鼠标左键修改", kLabel, 0, 205, 19, 80, 9},
    {1359, "VmGridCtrl", nullptr, kChild | WS_TABSTOP | WS_BORDER, 0, 205, 30, 80, 128},
    {5, "BUTTON", "指标用法注释", kButton, 0, 10, 180, 60, 14},
    {IDOK, "BUTTON", "确 认", kDefButton | WS_GROUP, 0, 120, 180, 46, 14},
    {IDCANCEL, "BUTTON", "取 消", kButton, 0, 172, 180, 46, 14},
};
#undef PARAM_ROW

// 239: a chart's bars or ticks as a list that fills the dialog, under the menu bar 324.
const DialogItemTemplate kDataList[] = {
    {1165, "SysListView32", nullptr, kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 0, 400, 250},
};

// 299: statistics of a range of bars; the statics 1112 and 1113 stand in for the date pickers on
// periods without a date.
#define STATS_ROW(caption, id, y) \
    {IDC_STATIC, "STATIC", caption, kLabel, 0, 10, (y), 50, 9}, {(id), "STATIC", "", kLabel | SS_RIGHT, 0, 62, (y), 90, 9}
// Each picker shares its place with a hidden static, 1303 with 1112 and 1304 with 1113, so only
// one of a pair should be visible at a time. The values step by 12 units from 46 to 154. The
// turnover row continues at 166 but is written out, because its caption needs the id 1314 to be
// reachable; STATS_ROW gives its captions IDC_STATIC. The value ids do not follow one sequence.
// The default button is IDCANCEL, so Enter closes the dialog just as Esc does.
const DialogItemTemplate kIntervalStats[] = {
    {IDC_STATIC, "STATIC", "起始时间", kLabel, 0, 10, 10, 50, 9},
    {1303, "SysDateTimePick32", nullptr, kChild | WS_TABSTOP, 0, 62, 8, 90, 13},
    {1112, "STATIC", "", WS_CHILD | SS_RIGHT, 0, 62, 10, 90, 9},
    {IDC_STATIC, "STATIC", "终止时间", kLabel, 0, 10, 26, 50, 9},
    {1304, "SysDateTimePick32", nullptr, kChild | WS_TABSTOP, 0, 62, 24, 90, 13},
    {1113, "STATIC", "", WS_CHILD | SS_RIGHT, 0, 62, 26, 90, 9},
    STATS_ROW("周期数", 1110, 46), STATS_ROW("开盘价", 1111, 58), STATS_ROW("最高价", 1305, 70),
    STATS_ROW("最低价", 1306, 82), STATS_ROW("收盘价", 1307, 94), STATS_ROW("成交量", 1308, 106),
    STATS_ROW("成交额", 1309, 118), STATS_ROW("加权均价", 1310, 130), STATS_ROW("涨幅", 1311, 142),
    STATS_ROW("震幅", 1312, 154),
    {1314, "STATIC", "换手率", kLabel, 0, 10, 166, 50, 9},
    {1313, "STATIC", "", kLabel | SS_RIGHT, 0, 62, 166, 90, 9},
    {1007, "BUTTON", "区间放大", kButton, 0, 18, 184, 56, 14},
    {IDCANCEL, "BUTTON", "返回", kDefButton, 0, 88, 184, 56, 14},
};
#undef STATS_ROW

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

// 1100: one number (or in text mode one text) asked for beside a label, under a message.
const DialogItemTemplate kPrompt[] = {
    {1279, "STATIC", "", kLabel, 0, 10, 4, 180, 9},
    {1278, "STATIC", "", kChild | SS_RIGHT, 0, 4, 18, 66, 9},
    {1394, "EDIT", "", kEdit | ES_NUMBER, WS_EX_CLIENTEDGE, 74, 16, 60, 12},
    {1395, "EDIT", "", WS_CHILD | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 74, 16, 60, 12},
    {IDOK, "BUTTON", "确 认", kDefButton | WS_GROUP, 0, 10, 36, 50, 14},
    {1008, "BUTTON", "撤单", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 74, 36, 50, 14},
    {IDCANCEL, "BUTTON", "取 消", kButton, 0, 140, 36, 50, 14},
};

// 1096: the custom periods; only the minutes are edited (days and seconds shown disabled, the
// radio buttons and spin bars hidden).
const DialogItemTemplate kCustomPeriod[] = {
    {1013, "BUTTON", "分钟", WS_CHILD | BS_AUTORADIOBUTTON | WS_GROUP, 0, 12, 12, 40, 10},
    {1014, "BUTTON", "日", WS_CHILD | BS_AUTORADIOBUTTON, 0, 12, 30, 40, 10},
    {1015, "BUTTON", "秒", WS_CHILD | BS_AUTORADIOBUTTON, 0, 12, 48, 40, 10},
    {IDC_STATIC, "STATIC", "分钟周期(2-1439)", kLabel, 0, 12, 12, 70, 9},
    {1022, "EDIT", "", kEdit | ES_NUMBER, WS_EX_CLIENTEDGE, 86, 10, 44, 12},
    {1023, "msctls_updown32", "", WS_CHILD | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_SETBUDDYINT, 0, 130, 10, 10, 12},
    {IDC_STATIC, "STATIC", "日周期(2-366)", kLabel, 0, 12, 30, 70, 9},
    {1030, "EDIT", "", kEdit | ES_NUMBER | WS_DISABLED, WS_EX_CLIENTEDGE, 86, 28, 44, 12},
    {1031, "msctls_updown32", "", WS_CHILD | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_SETBUDDYINT, 0, 130, 28, 10, 12},
    {IDC_STATIC, "STATIC", "秒周期(2-120)", kLabel, 0, 12, 48, 70, 9},
    {1012, "EDIT", "", kEdit | ES_NUMBER | WS_DISABLED, WS_EX_CLIENTEDGE, 86, 46, 44, 12},
    {1011, "msctls_updown32", "", WS_CHILD | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_SETBUDDYINT, 0, 130, 46, 10, 12},
    {IDC_STATIC, "STATIC", "注意:1.分钟周期如果大于5, 最好为5的倍数。2.自定义周期改变后,图表需重新调入才有效", kLabel, 0, 12, 66,
     196, 20},
    {IDOK, "BUTTON", "确定", kDefButton | WS_GROUP, 0, 158, 9, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 158, 29, 50, 14},
};

// 283: the drawing tools that stay active after a figure.
const DialogItemTemplate kDrawToolSet[] = {
    {IDC_STATIC, "BUTTON", "可连续使用工具", kGroup, 0, 7, 7, 129, 78},
    {1132, "BUTTON", "线段", kCheck, 0, 16, 20, 50, 10},
    {1133, "BUTTON", "直线", kCheck, 0, 16, 34, 50, 10},
    {1134, "BUTTON", "射线", kCheck, 0, 16, 48, 50, 10},
    {1135, "BUTTON", "矩形", kCheck, 0, 16, 62, 50, 10},
    {1136, "BUTTON", "圆和椭圆", kCheck, 0, 74, 20, 56, 10},
    {1137, "BUTTON", "上涨标记", kCheck, 0, 74, 34, 56, 10},
    {1138, "BUTTON", "下跌标记", kCheck, 0, 74, 48, 56, 10},
    {IDC_STATIC, "STATIC", "说明:按鼠标右键停用", kLabel, 0, 7, 92, 129, 9},
    {IDOK, "BUTTON", "确认", kDefButton | WS_GROUP, 0, 20, 108, 44, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 80, 108, 44, 14},
};

// 1091: a text note: its text, colour and font height.
const DialogItemTemplate kTextNote[] = {
    {1280, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 7, 7, 179, 13},
    {IDOK, "BUTTON", "确认", kDefButton | WS_GROUP, 0, 148, 26, 38, 14},
    {1007, "BUTTON", "颜色", kButton, 0, 7, 26, 30, 14},
    {1168, "BUTTON", "", kButton | WS_DISABLED, 0, 40, 26, 16, 14},
    {IDC_STATIC, "STATIC", "字体大小", kLabel, 0, 66, 29, 34, 9},
    {1278, "EDIT", "", kEdit | ES_NUMBER, WS_EX_CLIENTEDGE, 102, 27, 26, 12},
    {1369, "msctls_updown32", "", WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 128, 27, 10, 12},
};

// Each entry holds id, title, style, extended style, x, y, width, height, font size, face,
// controls and their count; 239 and 247 add a menu id, which the other entries leave at its
// default. The controls and std::size must name the same array, or the count would cut rows off or
// run past the end. 304 and 1100 have no title here, so their caption has to come from code.
// VmGridCtrl is not a Windows class and must be registered before 241 or 304 is created.
const DialogTemplate kSettingsDialogs[] = {
    {119, "MIKE技术指标参数修改", kDialog, 0, 0, 0, 132, 62, 9, "宋体", kMikeParams, std::size(kMikeParams)},
    {145, "成交量平均参数修改", kDialog, 0, 0, 0, 138, 80, 9, "宋体", kVolumeParams, std::size(kVolumeParams)},
    {208, "抬头字段设置", kDialog, 0, 0, 0, 290, 218, 9, "宋体", kHeaderFields, std::size(kHeaderFields)},
    {213, "请选择", kDialog, 0, 0, 0, 160, 124, 9, "宋体", kPickList, std::size(kPickList)},
    {214, "代理服务器设置", kDialog, 0, 0, 0, 270, 190, 9, "宋体", kProxy, std::size(kProxy)},
    {241, "颜色设置", kDialog, 0, 0, 0, 300, 230, 9, "宋体", kColorStyle, std::size(kColorStyle)},
    {257, "多重指标 用法,颜色,参数", kDialog, 0, 0, 0, 160, 150, 9, "宋体", kMultiIndicator,
     std::size(kMultiIndicator)},
    {304, nullptr, kDialog, 0, 0, 0, 292, 202, 9, "宋体", kIndicatorParams, std::size(kIndicatorParams)},
    {239, "查看图表数据", kDialog | WS_THICKFRAME, 0, 0, 0, 400, 250, 9, "宋体", kDataList, std::size(kDataList), 324},
    {299, "区间统计", kDialog, 0, 0, 0, 162, 206, 9, "宋体", kIntervalStats, std::size(kIntervalStats)},
    {240, "报价表/信息列表行列间隔设置", kDialog, 0, 0, 0, 190, 50, 9, "宋体", kSpacing, std::size(kSpacing)},
    {247, "修改选项卡", kDialog, 0, 0, 0, 230, 114, 9, "宋体", kTabEdit, std::size(kTabEdit), 249},
    {283, "画线工具设置", kDialog, 0, 0, 0, 143, 130, 9, "宋体", kDrawToolSet, std::size(kDrawToolSet)},
    {1091, "画线工具-文字注释", kDialog, 0, 0, 0, 193, 46, 9, "宋体", kTextNote, std::size(kTextNote)},
    {1096, "自定义周期设置", kDialog, 0, 0, 0, 220, 92, 9, "宋体", kCustomPeriod, std::size(kCustomPeriod)},
    {1100, nullptr, kDialog, 0, 0, 0, 200, 56, 9, "宋体", kPrompt, std::size(kPrompt)},
};

}  // namespace

// Hands over the whole table in one call. A new template takes effect only once it has an entry in
// kSettingsDialogs; the count then follows by itself.
void RegisterSettingsDialogResources() {
    // The tables have static storage, so pointers into them stay valid for the whole run.
    platform::RegisterDialogTemplates(kSettingsDialogs, std::size(kSettingsDialogs));
}

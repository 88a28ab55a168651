// The dialog templates of the program, by id, in dialog units of the dialogs' font (9-point
// "宋体"). The link library carries its own (the station list dialogs).
#include "platform/dialogs/DialogTemplate.h"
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

constexpr DWORD kBar = WS_CHILD | DS_CONTROL | DS_SETFONT;
constexpr DWORD kPopup = WS_POPUP | DS_SETFONT;

// 245: the page tabs, with the news ticker that takes their place in turns.
const DialogItemTemplate kTabBar[] = {
    {1182, "SysTabControl32", nullptr, kChild | WS_TABSTOP | TCS_FOCUSNEVER, 0, 0, 0, 600, 14},
    {1400, "STATIC", "资讯", WS_CHILD | SS_LEFT | SS_NOTIFY, 0, 2, 2, 20, 11},
    {1396, "STATIC", "", WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 26, 3, 560, 10},
};

// 1095: the quick order bar "闪电手": six order buttons, each with its lots field and spinner,
// three spinners that step the focused lots field by the number on their label, and the grab
// and hedge check boxes.
constexpr DWORD kLots = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kLotsSpin = kChild | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
#define QUICK_ORDER_GROUP(i, text)                                                              \
    {1007 + (i), "BUTTON", text, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 2 + 56 * (i), 1, 26, 14}, \
    {1030 + (i), "EDIT", "1", kLots, 0, 29 + 56 * (i), 2, 18, 12},                               \
    {1370 + (i), "msctls_updown32", nullptr, kLotsSpin, 0, 47 + 56 * (i), 2, 8, 12}
const DialogItemTemplate kQuickOrderBar[] = {
    QUICK_ORDER_GROUP(0, "买开"),
    QUICK_ORDER_GROUP(1, "卖开"),
    QUICK_ORDER_GROUP(2, "买今"),
    QUICK_ORDER_GROUP(3, "卖今"),
    QUICK_ORDER_GROUP(4, "买平"),
    QUICK_ORDER_GROUP(5, "卖平"),
    {1260, "STATIC", "5", kChild | SS_NOTIFY | SS_CENTERIMAGE | SS_RIGHT, 0, 340, 3, 8, 10},
    {1376, "msctls_updown32", nullptr, kLotsSpin, 0, 349, 2, 8, 12},
    {1261, "STATIC", "20", kChild | SS_NOTIFY | SS_CENTERIMAGE | SS_RIGHT, 0, 360, 3, 10, 10},
    {1377, "msctls_updown32", nullptr, kLotsSpin, 0, 371, 2, 8, 12},
    {1262, "STATIC", "50", kChild | SS_NOTIFY | SS_CENTERIMAGE | SS_RIGHT, 0, 382, 3, 10, 10},
    {1378, "msctls_updown32", nullptr, kLotsSpin, 0, 393, 2, 8, 12},
    {1208, "BUTTON", "最高/低价抢单", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 408, 3, 62, 10},
    {1210, "BUTTON", "保值", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 474, 3, 28, 10},
};
#undef QUICK_ORDER_GROUP

// 262: the keyboard wizard: input, scope and the list of codes.
const DialogItemTemplate kCodeLookup[] = {
    {1276, "EDIT", "", kChild | WS_BORDER | WS_TABSTOP | ES_UPPERCASE | ES_AUTOHSCROLL, 0, 2, 2, 62, 12},
    {1284, "STATIC", "范围(`)", kChild | SS_NOTIFY, 0, 67, 4, 28, 9},
    {1280, "STATIC", "全部", kChild | SS_LEFTNOWORDWRAP, 0, 96, 4, 40, 9},
    {1120, "STATIC", "空合约", WS_CHILD | SS_NOTIFY, 0, 138, 4, 26, 9},
    {1277, "VmGridCtrl", nullptr, kChild | WS_BORDER | WS_TABSTOP, 0, 2, 16, 162, 118},
};

// 1090: the date box: year, month and day with a spin bar, inside a disabled frame (last, so
// that it lies under the fields).
const DialogItemTemplate kDateEditBox[] = {
    {1004, "EDIT", "", kChild | WS_TABSTOP | ES_NUMBER | ES_CENTER, 0, 2, 2, 17, 10},
    {1008, "EDIT", "/", kChild | WS_DISABLED | ES_CENTER, 0, 19, 2, 4, 10},
    {1005, "EDIT", "", kChild | WS_TABSTOP | ES_NUMBER | ES_CENTER, 0, 23, 2, 10, 10},
    {1007, "EDIT", "/", kChild | WS_DISABLED | ES_CENTER, 0, 33, 2, 4, 10},
    {1006, "EDIT", "", kChild | WS_TABSTOP | ES_NUMBER | ES_CENTER, 0, 37, 2, 10, 10},
    {1001, "SCROLLBAR", nullptr, kChild | SBS_VERT, 0, 50, 1, 9, 11},
    {1108, "EDIT", "", kChild | WS_BORDER | WS_DISABLED, 0, 0, 0, 60, 13},
};

// 294: the tip window, a borderless note; the frame sizes the text to the window.
const DialogItemTemplate kTip[] = {
    {1299, "RICHEDIT", "", kChild | ES_MULTILINE | ES_READONLY, 0, 0, 0, 160, 40},
};

// 314: the triggered price alerts, one line each.
const DialogItemTemplate kAlertList[] = {
    {1366, "SysListView32", nullptr,
     kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0, 0,
     210, 80},
};

// 307: the style of the first start.
const DialogItemTemplate kStyleChoice[] = {
    {IDC_STATIC, "BUTTON", "选项卡", kChild | BS_GROUPBOX, 0, 7, 4, 196, 42},
    {1273, "BUTTON", "期货风格(期货、外盘选项卡靠前)", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 16, 16, 180, 10},
    {1274, "BUTTON", "证券风格(证券选项卡靠前)", kChild | BS_AUTORADIOBUTTON, 0, 16, 30, 180, 10},
    {IDC_STATIC, "BUTTON", "窗口", kChild | BS_GROUPBOX, 0, 7, 50, 196, 42},
    {1275, "BUTTON", "单窗口风格(国内证券传统风格)", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 16, 62, 180, 10},
    {1276, "BUTTON", "屏幕切分多窗口风格(国际资讯终端常用风格)", kChild | BS_AUTORADIOBUTTON, 0, 16, 76, 184, 10},
    {IDOK, "BUTTON", "确认", kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 80, 100, 50, 14},
};

// 312: the news category of interest, chosen from the news popup the dialog borrows as its menu.
const DialogItemTemplate kNewsCategory[] = {
    {IDC_STATIC, "STATIC", "请从菜单\"财经信息分类菜单\"中选择关注的信息类别:", kChild | SS_LEFT, 0, 7, 8, 186, 9},
    {IDC_STATIC, "STATIC", "关注类别:", kChild | SS_LEFT, 0, 7, 26, 40, 9},
    {1185, "EDIT", "", kEdit | ES_READONLY, WS_EX_CLIENTEDGE, 50, 24, 143, 12},
    {IDOK, "BUTTON", "确定", kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 46, 46, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 104, 46, 50, 14},
};

const DialogTemplate kDialogs[] = {
    {110, "登录", kDialog, 0, 0, 0, 259, 156, 9, "宋体", kLogin, std::size(kLogin)},
    {121, "初始化数据文件,请稍候...", WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 200, 43, 9, "宋体",
     kInitProgress, std::size(kInitProgress)},
    {245, nullptr, kBar, 0, 0, 0, 600, 14, 9, "宋体", kTabBar, std::size(kTabBar)},
    {1095, nullptr, kBar, 0, 0, 0, 506, 16, 9, "宋体", kQuickOrderBar, std::size(kQuickOrderBar)},
    {262, nullptr, kPopup | WS_BORDER, WS_EX_TOOLWINDOW, 0, 0, 166, 136, 9, "宋体", kCodeLookup, std::size(kCodeLookup)},
    {1090, nullptr, kBar, 0, 0, 0, 60, 13, 9, "宋体", kDateEditBox, std::size(kDateEditBox)},
    {294, nullptr, kPopup | WS_BORDER, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0, 0, 160, 40, 9, "宋体", kTip, std::size(kTip)},
    {314, "条件预警", kPopup | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, 0, 0, 210, 80, 9, "宋体", kAlertList, std::size(kAlertList)},
    {307, "Lirano信息  风格选择", kDialog | DS_CENTER, 0, 0, 0, 210, 120, 9, "宋体", kStyleChoice, std::size(kStyleChoice)},
    {312, "选择关注信息", kDialog | DS_CENTER, 0, 0, 0, 200, 67, 9, "宋体", kNewsCategory, std::size(kNewsCategory), 249},
};

}  // namespace

void RegisterDialogResources() { platform::RegisterDialogTemplates(kDialogs, std::size(kDialogs)); }

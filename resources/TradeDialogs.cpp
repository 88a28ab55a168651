// The trading subsystem's dialog templates, by id, in dialog units of 9-point "宋体".
#include "platform/dialogs/DialogTemplate.h"
#include "resources/Resources.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kHidden = WS_CHILD;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kBar = WS_CHILD | DS_CONTROL | DS_SETFONT;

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

const DialogTemplate kDialogs[] = {
    {326, "交易管理", kBar, 0, 0, 0, 597, 166, 9, "宋体", kTradeBar, std::size(kTradeBar)},
    {148, "", kBar, 0, 0, 0, 300, 100, 9, "宋体", kTradeListPage, std::size(kTradeListPage)},
};

}  // namespace

void RegisterTradeDialogResources() { platform::RegisterDialogTemplates(kDialogs, std::size(kDialogs)); }

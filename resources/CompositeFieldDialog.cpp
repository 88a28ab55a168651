// The templates of the quote table's composite-field settings (1092) and of the multi-contract
// analysis set-up (231).
#include "platform/dialogs/DialogTemplate.h"
#include "resources/Resources.h"

namespace {

// Describes two dialogs as constant data and hands them to the platform's template registry. The
// style constants below are shared building blocks: each row of the two item tables combines one
// with extra flags, an id, a text and a rectangle in dialog units. The dialog table then ties each
// item table to its dialog id, caption, size and font, and the registering function at the end
// passes that table on. Nothing here creates a window or handles a message.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// WS_GROUP is left out on purpose: an automatic radio button clears the others of its group, and a
// group runs until the next control with WS_GROUP. The first button of each set adds the flag, as
// 1295 does for 1295 to 1298, and combo box 1031 adds it again to end that set.
constexpr DWORD kRadio = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
// For the sunken fields that start empty and have ids of their own, so that code can fill them;
// fixed captions use plain SS_LEFT and mostly id -1.
constexpr DWORD kLabel = kChild | SS_LEFT | SS_SUNKEN;
// The height of 150 in the combo rows takes in the dropped list, which is why rows only 17 units
// apart do not collide.
constexpr DWORD kCombo = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// LVS_SHOWSELALWAYS keeps the chosen row marked when the focus moves on to a button, such as one
// that deletes the entry.
constexpr DWORD kList = kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
// BS_PUSHBUTTON is zero, so the IDOK rows can add BS_DEFPUSHBUTTON with a plain OR.
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;

// Four contract rows (slot button, code, name, relative contract), the field list beside them,
// the stored links below.
const DialogItemTemplate kCompositeField[] = {
    {-1, "BUTTON", "关联合约", kChild | BS_GROUPBOX, 0, 5, 3, 200, 84},
    {1295, "BUTTON", "合约A", kRadio | WS_GROUP, 0, 11, 15, 34, 12},
    {1296, "BUTTON", "合约B", kRadio, 0, 11, 32, 34, 12},
    {1297, "BUTTON", "合约C", kRadio, 0, 11, 49, 34, 12},
    {1298, "BUTTON", "合约D", kRadio, 0, 11, 66, 34, 12},
    {1305, "STATIC", "", kLabel, 0, 48, 16, 40, 11},
    {1306, "STATIC", "", kLabel, 0, 48, 33, 40, 11},
    {1307, "STATIC", "", kLabel, 0, 48, 50, 40, 11},
    {1308, "STATIC", "", kLabel, 0, 48, 67, 40, 11},
    {1299, "STATIC", "", kLabel, 0, 91, 16, 54, 11},
    {1300, "STATIC", "", kLabel, 0, 91, 33, 54, 11},
    {1301, "STATIC", "", kLabel, 0, 91, 50, 54, 11},
    {1302, "STATIC", "", kLabel, 0, 91, 67, 54, 11},
    {1031, "COMBOBOX", nullptr, kCombo | WS_GROUP, 0, 149, 14, 50, 150},
    {1032, "COMBOBOX", nullptr, kCombo, 0, 149, 31, 50, 150},
    {1033, "COMBOBOX", nullptr, kCombo, 0, 149, 48, 50, 150},
    {1034, "COMBOBOX", nullptr, kCombo, 0, 149, 65, 50, 150},
    {-1, "STATIC", "复合字段:", kChild | SS_LEFT, 0, 212, 4, 170, 9},
    {1327, "SysListView32", "", kList, 0, 212, 15, 170, 58},
    {1324, "BUTTON", "增加字段", kButton, 0, 212, 76, 56, 14},
    {1330, "STATIC", "", kChild | SS_LEFT, 0, 276, 79, 106, 9},
    {-1, "STATIC", "已存关联:", kChild | SS_LEFT, 0, 5, 94, 120, 9},
    {1328, "SysListView32", "", kList, 0, 5, 105, 200, 100},
    {1329, "BUTTON", "删除当前关联", kButton, 0, 212, 105, 64, 14},
    {1331, "BUTTON", "删除全部关联", kButton, 0, 212, 123, 64, 14},
    {IDOK, "BUTTON", "确认", kButton | BS_DEFPUSHBUTTON, 0, 212, 173, 64, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 212, 191, 64, 14},
};

// The spread set-up: four contract rows, the first display, the spread's factors, the period;
// the saved set-ups on the right.
const DialogItemTemplate kSpreadSetup[] = {
    {-1, "BUTTON", "合约", kChild | BS_GROUPBOX, 0, 5, 3, 200, 84},
    {1295, "BUTTON", "合约A", kRadio | WS_GROUP, 0, 11, 15, 34, 12},
    {1296, "BUTTON", "合约B", kRadio, 0, 11, 32, 34, 12},
    {1297, "BUTTON", "合约D", kRadio, 0, 11, 49, 34, 12},
    {1298, "BUTTON", "合约E", kRadio, 0, 11, 66, 34, 12},
    {1305, "STATIC", "", kLabel, 0, 48, 16, 40, 11},
    {1306, "STATIC", "", kLabel, 0, 48, 33, 40, 11},
    {1307, "STATIC", "", kLabel, 0, 48, 50, 40, 11},
    {1308, "STATIC", "", kLabel, 0, 48, 67, 40, 11},
    {1299, "STATIC", "", kLabel, 0, 91, 16, 54, 11},
    {1300, "STATIC", "", kLabel, 0, 91, 33, 54, 11},
    {1301, "STATIC", "", kLabel, 0, 91, 50, 54, 11},
    {1302, "STATIC", "", kLabel, 0, 91, 67, 54, 11},
    {-1, "STATIC", "相对合约", kChild | SS_LEFT, 0, 149, 4, 50, 9},
    {1031, "COMBOBOX", nullptr, kCombo | WS_GROUP, 0, 149, 14, 50, 150},
    {1032, "COMBOBOX", nullptr, kCombo, 0, 149, 31, 50, 150},
    {1033, "COMBOBOX", nullptr, kCombo, 0, 149, 48, 50, 150},
    {1034, "COMBOBOX", nullptr, kCombo, 0, 149, 65, 50, 150},
    {-1, "BUTTON", "首先显示", kChild | BS_GROUPBOX, 0, 5, 90, 200, 50},
    {1146, "BUTTON", "比价", kRadio | WS_GROUP, 0, 11, 101, 40, 12},
    {1147, "BUTTON", "差价 (分析中可通过F5切换)", kRadio, 0, 60, 101, 140, 12},
    {-1, "STATIC", "差价: 合约C = 合约A x", kChild | SS_LEFT, 0, 11, 122, 82, 9},
    {1159, "EDIT", "", kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | WS_GROUP, 0, 94, 120, 32, 12},
    {-1, "STATIC", "- 合约B +", kChild | SS_LEFT, 0, 130, 122, 36, 9},
    {1160, "EDIT", "", kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 166, 120, 32, 12},
    {-1, "BUTTON", "周期", kChild | BS_GROUPBOX, 0, 5, 143, 200, 50},
    {1148, "BUTTON", "日", kRadio | WS_GROUP, 0, 11, 154, 44, 11},
    {1149, "BUTTON", "周", kRadio, 0, 60, 154, 44, 11},
    {1150, "BUTTON", "月", kRadio, 0, 109, 154, 44, 11},
    {1151, "BUTTON", "5分钟", kRadio, 0, 11, 166, 44, 11},
    {1152, "BUTTON", "15分钟", kRadio, 0, 60, 166, 44, 11},
    {1153, "BUTTON", "30分钟", kRadio, 0, 109, 166, 44, 11},
    {1154, "BUTTON", "60分钟", kRadio, 0, 11, 178, 44, 11},
    {1155, "BUTTON", "120分钟", kRadio, 0, 60, 178, 44, 11},
    {1156, "BUTTON", "分钟即时", kRadio, 0, 109, 178, 50, 11},
    {-1, "STATIC", "经典套利记录", kChild | SS_LEFT, 0, 212, 4, 120, 9},
    {1331, "SysListView32", "", kList, 0, 212, 15, 176, 150},
    {IDOK, "BUTTON", "确认", kButton | BS_DEFPUSHBUTTON, 0, 212, 172, 54, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 270, 172, 54, 14},
    {3, "BUTTON", "删除套利记录", kButton, 0, 328, 172, 60, 14},
};

// Control ids are unique only within one dialog: 1331 is a button in 1092 but the list of saved
// records in 231. The sizes must enclose the items: in 1092 the field list ends at 212 + 170 = 382
// of 388, and the lowest button at 191 + 14 = 205 of 212.
const DialogTemplate kDialogs[] = {
    {1092, "行情表复合字段关联设置(常用于套利)", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 388, 212, 9,
     "宋体", kCompositeField, std::size(kCompositeField)},
    {231, "多合约分析(套利分析)", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 394, 198, 9,
     "宋体", kSpreadSetup, std::size(kSpreadSetup)},
};

}  // namespace

// The tables are local to this source, so their templates reach the platform only through this
// call, which has to come before either dialog is opened by id.
void RegisterCompositeFieldDialogResources() { platform::RegisterDialogTemplates(kDialogs, std::size(kDialogs)); }

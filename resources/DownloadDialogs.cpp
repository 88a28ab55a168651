// The templates of the after-hours download: its settings dialog with the two pages, and the
// window that shows the transfer and the processing.
#include "platform/dialogs/DialogTemplate.h"
#include "resources/Resources.h"

namespace {

// Describes three dialogs as constant data and hands them to the platform's dialog registry under
// the ids 1087, 1084 and 191. Control rows name a window class, a caption, styles and a rectangle
// in dialog units, and the dialog table joins each row array to its frame. The style constants
// below keep the rows short and separate visible controls from those created hidden. Nothing is
// created here, so the register function has to run before a dialog is opened by one of these ids.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Leaves out WS_VISIBLE: the control exists and GetDlgItem finds it, but it stays unseen until
// shown. Hidden rows may therefore share a place with visible ones, as 1000 and 1001 do at 146, 6.
constexpr DWORD kHidden = WS_CHILD;
// Button types are numbers in the low bits, not separate flags. BS_PUSHBUTTON is 0, so OR-ing in
// another type would silently change this one.
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kLabel = kChild | SS_LEFT;
// The auto type flips its own check mark on a click, without help from the dialog procedure.
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
// Has no WS_TABSTOP, so Tab passes over these fields; text can still be selected and copied.
constexpr DWORD kReadOnly = kChild | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;
// LBS_NOTIFY is what sends double clicks to the dialog; LBS_USETABSTOPS expands tab characters in
// an item into columns.
constexpr DWORD kList = kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS;
// Owner-drawn: the dialog must paint the button on WM_DRAWITEM, or its face stays empty.
constexpr DWORD kPageButton = kChild | WS_TABSTOP | BS_OWNERDRAW;

// 1087: all stocks on the left, the two page buttons and the page area on the right.
const DialogItemTemplate kDownloadSettings[] = {
    {1094, "BUTTON", "所有股票列表", kChild | BS_GROUPBOX, 0, 6, 4, 132, 206},
    {1006, "BUTTON", "按拼音简称", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 12, 16, 56, 10},
    {1007, "BUTTON", "按股票代码", kChild | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 72, 16, 56, 10},
    {1008, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE, 0, 12, 30, 60, 12},
    {1095, "STATIC", "双击股票可以添加到右边的已选列表中:", kLabel, 0, 12, 46, 122, 18},
    {1005, "LISTBOX", nullptr, kList, 0, 12, 66, 120, 140},
    {1000, "BUTTON", " 日  线", kHidden | BS_OWNERDRAW, 0, 146, 6, 50, 14},
    {1001, "BUTTON", "K线数据", kPageButton, 0, 146, 6, 50, 14},
    {1002, "BUTTON", " 分   时", kHidden | BS_OWNERDRAW, 0, 198, 6, 50, 14},
    {1003, "BUTTON", " 个 股 资 料", kPageButton, 0, 198, 6, 56, 14},
    {1023, "BUTTON", "下载新程序", kHidden | BS_OWNERDRAW, 0, 256, 6, 50, 14},
    {1088, "BUTTON", "", kChild | WS_DISABLED | BS_GROUPBOX, 0, 144, 20, 196, 172},
    {IDOK, "BUTTON", " 确 定", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 206, 196, 50, 14},
    {IDCANCEL, "BUTTON", " 取 消", kButton, 0, 266, 196, 50, 14},
    {1096, "BUTTON", "Add", kHidden | BS_PUSHBUTTON, 0, 146, 196, 20, 14},
    {1097, "BUTTON", "None", kHidden | BS_PUSHBUTTON, 0, 168, 196, 20, 14},
    {1109, "BUTTON", "自动断开连接", kHidden | BS_AUTOCHECKBOX, 0, 146, 196, 56, 10},
};

// 1084: one page: the categories, the chosen stocks, the two bar periods and the date range.
const DialogItemTemplate kDownloadPage[] = {
    {IDC_STATIC, "STATIC", "选择类别", kLabel, 0, 4, 4, 60, 9},
    {1037, "LISTBOX", nullptr, kList | LBS_EXTENDEDSEL, 0, 4, 14, 70, 92},
    {1032, "BUTTON", "自选股(双击清除股票)", kCheck, 0, 80, 4, 100, 10},
    {1031, "LISTBOX", nullptr, kList, 0, 80, 14, 104, 92},
    {1132, "BUTTON", "日线", kCheck, 0, 4, 112, 40, 10},
    {1199, "BUTTON", "五分钟", kCheck, 0, 50, 112, 40, 10},
    {1110, "STATIC", "起始日期", kLabel, 0, 4, 130, 36, 9},
    {1020, "EDIT", "", kHidden | WS_BORDER, 0, 44, 128, 60, 12},
    {1111, "STATIC", "终止日期", kLabel, 0, 4, 148, 36, 9},
    {1021, "EDIT", "", kHidden | WS_BORDER, 0, 44, 146, 60, 12},
    {1036, "BUTTON", "", kHidden | BS_AUTOCHECKBOX, 0, 120, 112, 10, 10},
    {1022, "BUTTON", "", kHidden | BS_AUTOCHECKBOX, 0, 132, 112, 10, 10},
    {1025, "BUTTON", "", kHidden | BS_AUTOCHECKBOX, 0, 144, 112, 10, 10},
    {1026, "BUTTON", "", kHidden | BS_AUTOCHECKBOX, 0, 156, 112, 10, 10},
    {1027, "BUTTON", "", kHidden | BS_AUTOCHECKBOX, 0, 168, 112, 10, 10},
    {1028, "BUTTON", "", kHidden | BS_AUTOCHECKBOX, 0, 120, 124, 10, 10},
    {1029, "BUTTON", "", kHidden | BS_AUTOCHECKBOX, 0, 132, 124, 10, 10},
    {1030, "BUTTON", "", kHidden | BS_AUTOCHECKBOX, 0, 144, 124, 10, 10},
};

// 191: the transfer (or processing) of the after-hours data; the labels follow the mode.
const DialogItemTemplate kDownload[] = {
    {1097, "STATIC", "正在传输", kLabel, 0, 8, 9, 44, 9},
    {1098, "EDIT", "等候接收盘后数据", kReadOnly, 0, 54, 7, 150, 12},
    {1004, "STATIC", "传输内容", kLabel, 0, 8, 25, 44, 9},
    {1102, "EDIT", "", kReadOnly, 0, 54, 23, 150, 12},
    {1101, "STATIC", "传输指示", kLabel, 0, 8, 41, 44, 9},
    {1002, "STATIC", "", WS_CHILD | SS_LEFT, 0, 54, 40, 150, 10},
    {1103, "STATIC", "传输总长度", kLabel, 0, 8, 59, 44, 9},
    {1099, "EDIT", "", kReadOnly, 0, 54, 57, 150, 12},
    {1104, "STATIC", "现在已传输", kLabel, 0, 8, 75, 44, 9},
    {1100, "EDIT", "", kReadOnly, 0, 54, 73, 150, 12},
    {1106, "STATIC", "", WS_CHILD | SS_LEFT, 0, 54, 90, 150, 10},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 84, 106, 50, 14},
};

// Page 1084 is a WS_CHILD of 188 by 164 units, which fits the 196 by 172 group box 1088 with 4
// units to spare on each side. DS_CONTROL lets Tab move between the page and its parent. Control
// ids need to be unique only within one dialog: 1002 is a button in 1087 and a label in 191.
const DialogTemplate kDownloadDialogs[] = {
    {1087, " 数 据 下 载 设 置", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 346,
     216, 9, "宋体", kDownloadSettings, std::size(kDownloadSettings)},
    {1084, nullptr, WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 0, 188, 164, 9, "宋体", kDownloadPage, std::size(kDownloadPage)},
    {191, "数据下载", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, WS_EX_TOOLWINDOW, 0, 0, 212, 126, 9, "宋体", kDownload,
     std::size(kDownload)},
};

}  // namespace

void RegisterDownloadDialogResources() {
    // The count is taken from the array type, so a dialog added to the table is registered without
    // a change here.
    platform::RegisterDialogTemplates(kDownloadDialogs, std::size(kDownloadDialogs));
}

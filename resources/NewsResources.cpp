// The templates and menus of the news: the information viewer (233 with its menu 234), the
// category-of-interest and title-supplement dialogs (312 and 235, which borrow the news popup
// into their menu 249) and the news page's context menu (303).
#include <iterator>

#include "platform/afx/FrameIds.h"
#include "platform/core/Resources.h"
#include "platform/dialogs/DialogTemplate.h"
#include "resources/Resources.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
constexpr DWORD kReadOnlyEdit = kChild | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;

// 233: the information viewer: the item list over the browser and the text box, which share
// the rest; OK and Cancel only take Enter and Esc.
const DialogItemTemplate kInfoView[] = {
    {1006, "LISTBOX", nullptr, WS_CHILD | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0,
     0, 0, 420, 64},
    {1367, "WebBrowser", nullptr, kChild | WS_TABSTOP, 0, 0, 64, 420, 236},
    {1161, "RICHEDIT", "", WS_CHILD | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
     0, 0, 64, 420, 236},
    {IDOK, "BUTTON", "确定", WS_CHILD | BS_DEFPUSHBUTTON, 0, 0, 0, 1, 1},
    {IDCANCEL, "BUTTON", "取消", WS_CHILD | BS_PUSHBUTTON, 0, 0, 0, 1, 1},
};

// 312: the category of interest, chosen from the borrowed menu.
const DialogItemTemplate kNewsCategory[] = {
    {IDC_STATIC, "STATIC", "请从菜单\"财经信息分类菜单\"中选择关注的信息类别:", kChild | SS_LEFT, 0, 7, 7, 206, 9},
    {IDC_STATIC, "STATIC", "关注类别:", kChild | SS_LEFT, 0, 7, 23, 40, 9},
    {1185, "EDIT", "", kReadOnlyEdit, WS_EX_CLIENTEDGE, 50, 21, 163, 12},
    {IDOK, "BUTTON", "确定", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 50, 42, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 120, 42, 50, 14},
};

// 235: the title supplement: the category from the borrowed menu, the period by date and hour.
const DialogItemTemplate kNewsSupplement[] = {
    {IDC_STATIC, "STATIC", "信息分类:", kChild | SS_LEFT, 0, 7, 9, 40, 9},
    {1185, "EDIT", "", kReadOnlyEdit, WS_EX_CLIENTEDGE, 50, 7, 163, 12},
    {IDC_STATIC, "STATIC", "开始日期:", kChild | SS_LEFT, 0, 7, 29, 40, 9},
    {1362, "SysDateTimePick32", nullptr, kChild | WS_TABSTOP, 0, 50, 27, 80, 13},
    {1162, "EDIT", "0", kChild | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 136, 27, 24, 13},
    {IDC_STATIC, "STATIC", "时", kChild | SS_LEFT, 0, 164, 29, 12, 9},
    {IDC_STATIC, "STATIC", "结束日期:", kChild | SS_LEFT, 0, 7, 49, 40, 9},
    {1364, "SysDateTimePick32", nullptr, kChild | WS_TABSTOP, 0, 50, 47, 80, 13},
    {1164, "EDIT", "23", kChild | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 136, 47, 24, 13},
    {IDC_STATIC, "STATIC", "时", kChild | SS_LEFT, 0, 164, 49, 12, 9},
    {IDC_STATIC, "STATIC", "(小时 0-23)", kChild | SS_LEFT, 0, 178, 49, 44, 9},
    {IDOK, "BUTTON", "确定", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 56, 72, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 126, 72, 50, 14},
};

const DialogTemplate kNewsDialogs[] = {
    {233, nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | DS_SETFONT | DS_CENTER, 0, 0, 0,
     420, 300, 9, "宋体", kInfoView, std::size(kInfoView), 234},
    {312, "选择关注信息", kDialog, 0, 0, 0, 220, 63, 9, "宋体", kNewsCategory, std::size(kNewsCategory), 249},
    {235, "信息标题补充", kDialog, 0, 0, 0, 230, 93, 9, "宋体", kNewsSupplement, std::size(kNewsSupplement), 249},
};

// 234: the viewer's menu bar; company items are appended behind these.
const MenuTemplateItem kInfoViewMenu[] = {
    MenuItem(ID_FILE_PRINT_DIRECT, "打印"),
    MenuItem(32999, "前条"),
    MenuItem(33000, "后条"),
};

// 303: the news page's context menu.
const MenuTemplateItem kNewsPageMenu[] = {
    MenuPopup("财经信息"),
        MenuItem(35321, "选择关注信息类别"),
        MenuItem(33003, "信息标题补充"),
        MenuSeparator(),
        MenuItem(33158, "窗口放大/恢复(F11)"),
        MenuPopup("功能键"),
            MenuItem(32903, "上页(PgUp)"),
            MenuItem(32904, "下页(PgDn)"),
            MenuItem(32905, "首页(Home)"),
            MenuItem(32906, "末页(End)"),
            MenuItem(32907, "F5"),
            MenuItem(32908, "F8"),
            MenuItem(32909, "F10"),
        MenuEnd(),
        MenuSeparator(),
        MenuItem(32902, "返回(Esc)"),
    MenuEnd(),
};

// 249: the menu bar of the dialogs that borrow a popup of the frame; empty of its own.
const MenuResource kNewsMenus[] = {
    {234, kInfoViewMenu, std::size(kInfoViewMenu)},
    {249, nullptr, 0},
    {303, kNewsPageMenu, std::size(kNewsPageMenu)},
};

const StringResource kNewsStrings[] = {
    {61702, "Could not start print job."},
};

}  // namespace

void RegisterNewsResources() {
    platform::RegisterDialogTemplates(kNewsDialogs, std::size(kNewsDialogs));
    platform::RegisterMenuTable(kNewsMenus, std::size(kNewsMenus));
    platform::RegisterStringTable(kNewsStrings, std::size(kNewsStrings));
}

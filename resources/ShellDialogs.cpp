// The templates of the shell's small windows: the connect progress dialog, the text viewer, the
// exit confirmation, the about box, the two name prompts and the care-varieties panel.
#include "platform/dialogs/DialogTemplate.h"
#include "resources/Resources.h"

namespace {

// Visible controls start from this; the others are written with WS_CHILD alone: the frame 1000,
// the warning 1368 and the edit 1170. Button 4 of the exit dialog is the opposite case: it is
// created visible, so code has to hide it when the screen cannot be saved. Edit 1170 spans y 24 to
// 37 while the buttons below it begin at 30, so showing it would also require moving them.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// 102: the connect progress (the bar is drawn inside the hidden frame 1000).
const DialogItemTemplate kConnectProgress[] = {
    {1003, "STATIC", "", kChild | SS_CENTER, 0, 7, 9, 186, 10},
    {1000, "STATIC", "", WS_CHILD | SS_BLACKFRAME, 0, 7, 24, 186, 10},
    {IDCANCEL, "BUTTON", "取消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 75, 40, 50, 14},
};

// 260: the text viewer.
const DialogItemTemplate kRichTextViewer[] = {
    {1206, "RICHEDIT", "", kChild | WS_VSCROLL | WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 0, 260, 150},
    {IDOK, "BUTTON", "确 认", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 105, 154, 50, 14},
};

// 1094: the exit confirmation. The warning 1368 shows only while a download runs, and button 4
// only when the screen can be saved.
const DialogItemTemplate kExitDialog[] = {
    {IDC_STATIC, "STATIC", "您确定要退出系统吗?", kChild | SS_LEFT, 0, 14, 12, 190, 10},
    {1368, "STATIC", "警告:后台下载未完成!", WS_CHILD | SS_LEFT, 0, 14, 28, 190, 10},
    {IDC_STATIC, "STATIC", "行情或交易有疑问时, 请与您的期货公司客户服务部门联系。", kChild | SS_LEFT, 0, 14, 44, 190, 20},
    {IDOK, "BUTTON", "退出", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 14, 72, 56, 14},
    {4, "BUTTON", "保存后退出", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 81, 72, 56, 14},
    {IDCANCEL, "BUTTON", "取消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 148, 72, 56, 14},
};

// Frame style of the two name prompts, 255 and 258. WS_SYSMENU supplies the close box, which a
// dialog receives as IDCANCEL, so closing and cancelling take the same path. In the settings
// templates the name kPrompt belongs to an array of controls; the unnamed namespaces keep the two
// apart.
constexpr DWORD kPrompt = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;

// 255: the name of a new column header.
const DialogItemTemplate kHeaderSaveAs[] = {
    {IDC_STATIC, "STATIC", "新抬头名称", kChild | SS_LEFT, 0, 7, 9, 50, 9},
    {1188, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 58, 7, 90, 13},
    {IDOK, "BUTTON", "确定", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 22, 30, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 86, 30, 50, 14},
};

// 258: the name of a user block; the hot-key edit stays hidden.
const DialogItemTemplate kBlockName[] = {
    {IDC_STATIC, "STATIC", "输入板块名称", kChild | SS_LEFT, 0, 7, 9, 50, 9},
    {1123, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE, 0, 58, 7, 90, 13},
    {1170, "EDIT", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 58, 24, 90, 13},
    {IDOK, "BUTTON", "确定", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 22, 30, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 86, 30, 50, 14},
};

// 193: the about box; 1323 and 1324 are filled when it opens.
const DialogItemTemplate kAbout[] = {
    {IDC_STATIC, "STATIC", "Lirano 期货行情交易系统", kChild | SS_LEFT, 0, 14, 10, 200, 10},
    {IDC_STATIC, "STATIC", "版本:", kChild | SS_LEFT, 0, 14, 28, 24, 10},
    {1323, "STATIC", "", kChild | SS_LEFT, 0, 40, 28, 170, 10},
    {1324, "STATIC", "", kChild | SS_LEFT, 0, 14, 42, 200, 10},
    {IDC_STATIC, "STATIC", "行情或交易有疑问时, 请与您的期货公司客户服务部门联系。", kChild | SS_LEFT, 0, 14, 58, 200, 20},
    {IDOK, "BUTTON", "确定", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 88, 84, 50, 14},
};

// 300: the care varieties, one row per care pane; the fourth row is not used.
const DialogItemTemplate kWatchList[] = {
    {IDC_STATIC, "STATIC", "代码", kChild | SS_LEFT, 0, 58, 6, 34, 10},
    {IDC_STATIC, "STATIC", "名称", kChild | SS_LEFT, 0, 94, 6, 44, 10},
    {IDC_STATIC, "STATIC", "相关合约", kChild | SS_LEFT, 0, 140, 6, 36, 10},
    {IDC_STATIC, "STATIC", "简称", kChild | SS_LEFT, 0, 180, 6, 50, 10},
    {1295, "BUTTON", "关注品种1", kChild | WS_TABSTOP | BS_AUTORADIOBUTTON | WS_GROUP, 0, 7, 20, 48, 10},
    {1305, "STATIC", "", kChild | SS_LEFT, 0, 58, 21, 34, 10},
    {1299, "STATIC", "", kChild | SS_LEFT, 0, 94, 21, 44, 10},
    {1031, "COMBOBOX", nullptr, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 140, 19, 36, 100},
    {1022, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 180, 19, 50, 12},
    {1296, "BUTTON", "关注品种2", kChild | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 7, 36, 48, 10},
    {1306, "STATIC", "", kChild | SS_LEFT, 0, 58, 37, 34, 10},
    {1300, "STATIC", "", kChild | SS_LEFT, 0, 94, 37, 44, 10},
    {1032, "COMBOBOX", nullptr, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 140, 35, 36, 100},
    {1023, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 180, 35, 50, 12},
    {1297, "BUTTON", "关注品种3", kChild | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 7, 52, 48, 10},
    {1307, "STATIC", "", kChild | SS_LEFT, 0, 58, 53, 34, 10},
    {1301, "STATIC", "", kChild | SS_LEFT, 0, 94, 53, 44, 10},
    {1033, "COMBOBOX", nullptr, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 140, 51, 36, 100},
    {1024, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 180, 51, 50, 12},
    {1298, "BUTTON", "关注品种4", kChild | WS_DISABLED | BS_AUTORADIOBUTTON, 0, 7, 68, 48, 10},
    {IDC_STATIC, "STATIC", "从代码列表中选择品种, 放入选中的一栏。", kChild | SS_LEFT, 0, 7, 86, 224, 10},
    {IDOK, "BUTTON", "确定", kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 62, 102, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 126, 102, 50, 14},
};

// The columns are those of the settings table. 102 has no WS_SYSMENU and therefore no close box,
// leaving its cancel button and Esc. 260 has a sizing frame, but its rows give only the starting
// layout, so code must resize the text and move the button. Its RICHEDIT class comes from a
// separate library on Windows and must be registered before the dialog is created. 300 lacks
// DS_CENTER, so its position of 0, 0 does count.
const DialogTemplate kShellDialogs[] = {
    {102, "连接到主站", WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 200, 60, 9, "宋体",
     kConnectProgress, std::size(kConnectProgress)},
    {260, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 260, 172, 9, "宋体",
     kRichTextViewer, std::size(kRichTextViewer)},
    {1094, "退出确认", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 218, 94, 9, "宋体",
     kExitDialog, std::size(kExitDialog)},
    {255, "抬头另存为", kPrompt, 0, 0, 0, 158, 52, 9, "宋体", kHeaderSaveAs, std::size(kHeaderSaveAs)},
    {258, "板块名称", kPrompt, 0, 0, 0, 158, 52, 9, "宋体", kBlockName, std::size(kBlockName)},
    {193, "关于Lirano信息", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 226, 104, 9,
     "宋体", kAbout, std::size(kAbout)},
    {300, "关注品种设置", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, WS_EX_TOOLWINDOW, 0, 0, 238, 122, 9, "宋体",
     kWatchList, std::size(kWatchList)},
};

}  // namespace

// Registers all seven templates at once. In 300 the radio buttons form a single group although
// labels, combo boxes and edits stand between them: 1295 opens it, and the next WS_GROUP is on
// IDOK. A WS_GROUP added to a row in between would split the choice, and two varieties could then
// be selected together. The disabled 1298 belongs to the same group.
void RegisterShellDialogResources() { platform::RegisterDialogTemplates(kShellDialogs, std::size(kShellDialogs)); }

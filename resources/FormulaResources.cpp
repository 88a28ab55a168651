// The templates of the formula language's dialogs: the formula editor (263), the formula
// manager (264) with its menu (268), the insert-function dialog (291), the password dialog
// (309) and the source control's context menu (325).
#include "platform/afx/FrameIds.h"
#include "platform/core/Resources.h"
#include "platform/dialogs/DialogTemplate.h"
#include "resources/Resources.h"

namespace {

// Builds the tables for four dialogs and two menus of the formula tools and registers them with
// the platform by number. Style constants feed the control rows, two macros produce the repeated
// parameter rows, and the dialog and menu tables at the end collect the arrays with their sizes.
// The manager dialog refers to its menu bar by number only, so both registrations have to be done
// before that dialog is opened. All of the tables are constant and live as long as the program.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// ES_AUTOHSCROLL lets the text run past the visible width; without it typing stops at the edge of
// the narrow fields.
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// The default button is the one Enter presses while the focus is on a control that does not take
// the key itself.
constexpr DWORD kDefButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
// Carries neither WS_GROUP nor WS_TABSTOP. The first radio button of a set adds both, and the next
// control with WS_GROUP ends the set: 1252 starts the overlay choice and 1134 closes it, so
// checking one of 1252 to 1254 clears only the other two.
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
// DS_SETFONT makes the dialog use the font size and face given in its template; the dialog units,
// and so all rectangles, scale with that font.
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// ES_WANTRETURN makes Enter start a new line instead of pressing the default button. Without
// ES_AUTOHSCROLL long lines wrap, as in the message box 1250; the source box 1251 adds it together
// with WS_HSCROLL to keep each source line whole. The rows using this style name the class
// RichEdit20A, which exists only once the rich edit library is loaded; otherwise creating the
// dialog fails.
constexpr DWORD kRich = kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
// The pick-mode controls of the manager start hidden.
constexpr DWORD kHiddenLabel = WS_CHILD | SS_LEFT;
// Same as the visible edit style but without WS_VISIBLE, so a field shown later looks and tabs
// like the others.
constexpr DWORD kHiddenEdit = WS_CHILD | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;

// One parameter row: a mark and five edits for name, minimum, maximum, default and note, in the
// order of the headings above them. Each row takes five ids and 14 units of height: for i = 2 the
// edits are 1223 to 1227 at y = 64, and the mark sits 2 units lower to line up with the text. Row
// 5 ends at id 1242 and y = 118. A seventh row would take 1243 to 1247 and run into the axis
// fields, which start at 1243.
#define PARAM_ROW(i, mark)                                                                  \
    {IDC_STATIC, "STATIC", mark, kLabel, 0, 9, 38 + 14 * (i), 14, 9},                        \
    {1213 + 5 * (i), "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 25, 36 + 14 * (i), 54, 12},         \
    {1214 + 5 * (i), "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 83, 36 + 14 * (i), 40, 12},         \
    {1215 + 5 * (i), "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 126, 36 + 14 * (i), 40, 12},        \
    {1216 + 5 * (i), "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 169, 36 + 14 * (i), 40, 12},        \
    {1217 + 5 * (i), "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 212, 36 + 14 * (i), 70, 12}

// 263: one formula: name, type, parameters, display settings, source and messages.
const DialogItemTemplate kFormulaEditor[] = {
    {IDC_STATIC, "STATIC", "名称", kLabel, 0, 7, 9, 18, 9},
    {1209, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 25, 7, 54, 12},
    {IDC_STATIC, "STATIC", "类型", kLabel, 0, 86, 9, 18, 9},
    {1211, "COMBOBOX", nullptr, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 106, 7, 80, 150},
    {IDC_STATIC, "STATIC", "描述", kLabel, 0, 193, 9, 18, 9},
    {1212, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 212, 7, 120, 12},
    {1132, "BUTTON", "加密", kCheck, 0, 340, 8, 32, 10},
    {1210, "EDIT", "", WS_CHILD | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 374, 7, 40, 12},
    {IDC_STATIC, "STATIC", "参数ID", kLabel, 0, 27, 25, 40, 9},
    {IDC_STATIC, "STATIC", "最小", kLabel, 0, 85, 25, 30, 9},
    {IDC_STATIC, "STATIC", "最大", kLabel, 0, 128, 25, 30, 9},
    {IDC_STATIC, "STATIC", "缺省", kLabel, 0, 171, 25, 30, 9},
    {IDC_STATIC, "STATIC", "注释", kLabel, 0, 214, 25, 30, 9},
    PARAM_ROW(0, "①"), PARAM_ROW(1, "②"), PARAM_ROW(2, "③"),
    PARAM_ROW(3, "④"), PARAM_ROW(4, "⑤"), PARAM_ROW(5, "⑥"),
    {1255, "STATIC", "叠加图型指标:", kLabel, 0, 292, 25, 80, 9},
    {1252, "BUTTON", "不叠加", kRadio | WS_GROUP | WS_TABSTOP, 0, 292, 37, 40, 10},
    {1253, "BUTTON", "蜡烛线", kRadio, 0, 334, 37, 40, 10},
    {1254, "BUTTON", "美国线", kRadio, 0, 376, 37, 40, 10},
    {1134, "BUTTON", "纵向反转显示", kCheck | WS_GROUP, 0, 292, 53, 80, 10},
    {1256, "STATIC", "纵向刻度小数位数(P同价格,空自动)", kLabel, 0, 292, 69, 124, 18},
    {1244, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 292, 89, 24, 12},
    {1257, "STATIC", "坐标线,最多7条  (可:#条数 最小 最大刻度)", kLabel, 0, 7, 123, 176, 9},
    {1243, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 186, 121, 228, 12},
    {1258, "STATIC", "额外Y轴分界,最多4条(空自动,空格隔开,上同)", kLabel, 0, 7, 138, 176, 9},
    {1245, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, 186, 136, 228, 12},
    {1251, "RichEdit20A", "", kRich | ES_AUTOHSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, 7, 152, 407, 104},
    {IDC_STATIC, "STATIC", "公式源代码↑", kLabel, 0, 7, 262, 50, 9},
    {1289, "STATIC", "提示信息", kLabel, 0, 60, 262, 60, 9},
    {1007, "BUTTON", "插入函数", kButton, 0, 196, 259, 42, 14},
    {1008, "BUTTON", "测试公式", kButton, 0, 240, 259, 42, 14},
    {1011, "BUTTON", "用法注释", kButton, 0, 284, 259, 42, 14},
    {IDOK, "BUTTON", "确定", kDefButton, 0, 332, 259, 40, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 374, 259, 40, 14},
    {1250, "RichEdit20A", "", kRich, WS_EX_CLIENTEDGE, 7, 276, 407, 58},
};

// One label and edit pair, 68 units wide. Labels use 1260 to 1265 and edits 1266 to 1271, so the
// index must stay within 0 to 5: an index of 6 would give its label the id of the first edit. For
// i = 5 the edit starts at x = 402 and ends at 436, just inside the dialog's 440 units.
#define PICK_PARAM(i)                                                                        \
    {1260 + (i), "STATIC", "", kHiddenLabel, 0, 30 + 68 * (i), 212, 30, 9},                   \
    {1266 + (i), "EDIT", "", kHiddenEdit, WS_EX_CLIENTEDGE, 62 + 68 * (i), 210, 34, 12}

// 264: formula types on the left, their formulas on the right; the pick-mode controls below.
const DialogItemTemplate kFormulaManager[] = {
    {1255, "SysTreeView32", nullptr,
     kChild | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 0, 4, 4,
     100, 200},
    {1256, "SysListView32", nullptr,
     kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 108, 4, 328, 200},
    {1259, "STATIC", "参数:", kHiddenLabel, 0, 4, 212, 24, 9},
    PICK_PARAM(0), PICK_PARAM(1), PICK_PARAM(2), PICK_PARAM(3), PICK_PARAM(4), PICK_PARAM(5),
    {1272, "STATIC", "数据来源:", kHiddenLabel, 0, 4, 230, 40, 9},
    {1273, "BUTTON", "合约A", WS_CHILD | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 46, 229, 40, 10},
    {1274, "BUTTON", "合约B", WS_CHILD | BS_AUTORADIOBUTTON, 0, 88, 229, 40, 10},
    {1275, "BUTTON", "虚拟合约C", WS_CHILD | BS_AUTORADIOBUTTON, 0, 130, 229, 56, 10},
    {1276, "STATIC", "字段小数位,缺省同合约A价格", kHiddenLabel, 0, 4, 230, 112, 9},
    {1277, "EDIT", "", kHiddenEdit, WS_EX_CLIENTEDGE, 118, 228, 30, 12},
    {1278, "STATIC", "字段名", kHiddenLabel, 0, 156, 230, 28, 9},
    {1279, "EDIT", "", kHiddenEdit, WS_EX_CLIENTEDGE, 186, 228, 80, 12},
    {5, "BUTTON", "用法注释", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 280, 246, 48, 14},
    {IDOK, "BUTTON", "确认", WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 332, 246, 48, 14},
    {IDCANCEL, "BUTTON", "取消", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 384, 246, 48, 14},
};

// 291: categories, their functions and the help text of the chosen one.
const DialogItemTemplate kInsertFunction[] = {
    {1006, "LISTBOX", nullptr, kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 7,
     7, 70, 170},
    {1007, "LISTBOX", nullptr, kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 82,
     7, 236, 110},
    {1292, "EDIT", "", kChild | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE, 82, 121, 236, 56},
    {IDOK, "BUTTON", "确定", kDefButton, 0, 214, 182, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 268, 182, 50, 14},
};

// 309: old, new and confirmed password; the verify mode shows only the new one.
const DialogItemTemplate kPassword[] = {
    {1305, "STATIC", "原密码:", kLabel, 0, 10, 10, 48, 9},
    {1010, "EDIT", "", kEdit | ES_PASSWORD, WS_EX_CLIENTEDGE, 60, 8, 90, 12},
    {1116, "BUTTON", "", kButton | BS_ICON, 0, 154, 8, 14, 12},
    {IDC_STATIC, "STATIC", "新密码:", kLabel, 0, 10, 28, 48, 9},
    {1008, "EDIT", "", kEdit | ES_PASSWORD, WS_EX_CLIENTEDGE, 60, 26, 90, 12},
    {1114, "BUTTON", "", kButton | BS_ICON, 0, 154, 26, 14, 12},
    {1111, "STATIC", "确认新密码:", kLabel, 0, 10, 46, 48, 9},
    {1009, "EDIT", "", kEdit | ES_PASSWORD, WS_EX_CLIENTEDGE, 60, 44, 90, 12},
    {1115, "BUTTON", "", kButton | BS_ICON, 0, 154, 44, 14, 12},
    {IDOK, "BUTTON", "确认", kDefButton, 0, 40, 66, 50, 14},
    {IDCANCEL, "BUTTON", "取消", kButton, 0, 100, 66, 50, 14},
};

// Only 264 gives the last field, the number of its menu bar. The password dialog has a null title,
// so its caption text does not come from the template. The manager's tree and list are common
// controls, whose window classes must be registered before the dialog is created. When a control
// is moved, check it against the width and height here: the editor's lowest box ends at y = 334 of
// 340.
const DialogTemplate kFormulaDialogs[] = {
    {263, "指标公式编辑器", kDialog | DS_CENTER, 0, 0, 0, 421, 340, 9, "宋体", kFormulaEditor, std::size(kFormulaEditor)},
    {264, "指标公式管理器", kDialog | DS_CENTER, 0, 0, 0, 440, 264, 9, "宋体", kFormulaManager,
     std::size(kFormulaManager), 268},
    {291, "插入函数", kDialog | DS_CENTER, 0, 0, 0, 325, 202, 9, "宋体", kInsertFunction, std::size(kInsertFunction)},
    {309, nullptr, kDialog | DS_CENTER, 0, 0, 0, 178, 86, 9, "宋体", kPassword, std::size(kPassword)},
};

// 268: the manager's menu bar.
const MenuTemplateItem kManagerMenu[] = {
    MenuItem(33186, "新建"),
    MenuItem(33187, "修改"),
    MenuItem(33188, "删除"),
    MenuItem(35320, "口令设置"),
    MenuItem(35002, "批量导入"),
};

// 325: the formula source's context menu.
const MenuTemplateItem kSourceMenu[] = {
    MenuPopup("公式源代码"),
        MenuItem(ID_EDIT_CUT, "剪切(&T)"),
        MenuItem(ID_EDIT_COPY, "复制(&C)"),
        MenuItem(ID_EDIT_PASTE, "粘贴(&P)"),
        MenuItem(ID_EDIT_UNDO, "撤消(&U)"),
    MenuEnd(),
};

// The two menus differ in shape. 268 has plain commands at its top level because it serves as a
// menu bar, while 325 wraps its commands in one popup, since a context menu is shown from a popup
// and not from a bar.
const MenuResource kFormulaMenus[] = {
    {268, kManagerMenu, std::size(kManagerMenu)},
    {325, kSourceMenu, std::size(kSourceMenu)},
};

}  // namespace

void RegisterFormulaResources() {
    // Passes all four templates at once; their item arrays are reached through the pointers stored
    // in the table.
    platform::RegisterDialogTemplates(kFormulaDialogs, std::size(kFormulaDialogs));
    // Menu numbers are matched with the 268 in the manager's template, so renumbering one means
    // changing the other.
    platform::RegisterMenuTable(kFormulaMenus, std::size(kFormulaMenus));
}

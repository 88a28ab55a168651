// The order panel's two dialogs "Lirano下单": 259 with the price row above the lots row, 1110
// with the lots row first; the multi-account panel's 1099 and 1111 likewise; and the spread panel's dialog
// 1101. The conditional rows and the account row sit below the separator,
// so the simple form is the upper part alone.
#include "platform/dialogs/DialogTemplate.h"
#include "resources/Resources.h"

namespace {

// Describes the order-entry dialogs as constant tables of controls and registers them with the
// platform under their dialog ids. One macro spells out the part that four of the forms share,
// taking the positions of the price and lots rows and the id of the lots label; a second macro
// adds the rows below it, either one account box or the customer, method and list rows. The spread
// form has a table of its own but reuses many control ids, so code that finds controls by id can
// serve several forms.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Without WS_VISIBLE the control is created but not shown: its id can be looked up and its text
// set, and ShowWindow brings it up later. Tab skips it while hidden, even with WS_TABSTOP.
constexpr DWORD kHidden = WS_CHILD;
constexpr DWORD kLabel = kChild | SS_LEFT;
// ES_AUTOHSCROLL lets text run past the box width; without it typing stops at the right edge.
// ES_NUMBER is added only for lots, copies and ratios, because it would keep a decimal point out
// of a price.
constexpr DWORD kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// The user picks from the list and can't type. The height of such an item counts the dropped list
// too, so 60 or 100 is not the height of the closed box.
constexpr DWORD kList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// There is no UDS_AUTOBUDDY or UDS_SETBUDDYINT, so the style alone neither ties the arrows to a
// field nor writes a number there. They look joined because the x values meet: the price box ends
// at 28 + 50 = 78, where its arrows start.
constexpr DWORD kSpin = kChild | UDS_ARROWKEYS;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
// SS_NOTIFY makes a static report clicks to the dialog. 1401 has it and can be clicked, while 1406
// beside it is a plain label.
constexpr DWORD kClick = kChild | SS_NOTIFY | SS_LEFT;
// DS_SETFONT makes the dialog use the font named in its template. Coordinates are dialog units
// based on that font, so another font or size rescales the whole layout.
constexpr DWORD kPanel = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;

// Upper of the two swappable rows; a 12-unit box here ends at 64, 4 units above the lower row. The
// names fit the price-first form, and the lots-first form passes them the other way round.
constexpr short kPriceRow = 52;
// A box in this row ends at 80, and the sell line below is fixed at 86, so there are 6 units to
// spare before they overlap.
constexpr short kLotsRow = 68;

// Each use expands to the same controls in the same order, and only the two row positions and one
// label id vary. Labels sit 2 units below the row's y to line up with the text in the boxes. The
// check boxes under the separator are visible, but the fields they belong to start hidden, as does
// 1045, whose place between 1044 and 1046 stays empty until it is shown. 1044 and 1045 are
// owner-drawn, so the dialog must paint them on WM_DRAWITEM. Id 2 is IDCANCEL, so Esc acts as that
// button.
#define ORDER_PANEL_ITEMS(PRICE_Y, LOTS_Y, LOTS_LABEL)                                                               \
    {-1, "STATIC", "合约", kLabel, 0, 4, 22, 22, 9},                                                    \
    {1036, "EDIT", "", kEdit, 0, 28, 20, 62, 12},                                                       \
    {1348, "BUTTON", "保值&B", kCheck, 0, 98, 21, 40, 10},                                              \
    {-1, "STATIC", "买卖", kLabel, 0, 4, 38, 22, 9},                                                    \
    {1028, "COMBOBOX", nullptr, kList, 0, 28, 36, 38, 60},                                              \
    {1029, "COMBOBOX", nullptr, kList, 0, 70, 36, 48, 60},                                              \
    {1033, "COMBOBOX", nullptr, kList, 0, 122, 36, 44, 80},                                             \
    {-1, "STATIC", "价格", kLabel, 0, 4, PRICE_Y + 2, 22, 9},                                           \
    {1038, "EDIT", "", kEdit, 0, 28, PRICE_Y, 50, 12},                                                  \
    {1374, "msctls_updown32", nullptr, kSpin, 0, 78, PRICE_Y, 9, 12},                                   \
    {1032, "COMBOBOX", nullptr, kList, 0, 92, PRICE_Y, 74, 100},                                        \
    {LOTS_LABEL, "STATIC", "手数", kLabel, 0, 4, LOTS_Y + 2, 22, 9},                                            \
    {1037, "EDIT", "", kEdit | ES_NUMBER, 0, 28, LOTS_Y, 36, 12},                                       \
    {1370, "msctls_updown32", nullptr, kSpin, 0, 64, LOTS_Y, 9, 12},                                    \
    {1010, "BUTTON", "5", kChild | BS_PUSHBUTTON, 0, 78, LOTS_Y, 18, 12},                               \
    {1371, "msctls_updown32", nullptr, kSpin, 0, 96, LOTS_Y, 9, 12},                                    \
    {1012, "BUTTON", "20", kChild | BS_PUSHBUTTON, 0, 108, LOTS_Y, 18, 12},                             \
    {1372, "msctls_updown32", nullptr, kSpin, 0, 126, LOTS_Y, 9, 12},                                   \
    {1015, "BUTTON", "50", kChild | BS_PUSHBUTTON, 0, 138, LOTS_Y, 18, 12},                             \
    {1373, "msctls_updown32", nullptr, kSpin, 0, 156, LOTS_Y, 9, 12},                                   \
    {1437, "STATIC", "卖", kLabel, 0, 4, 86, 12, 9},                                                    \
    {1401, "STATIC", "", kClick, 0, 18, 86, 46, 9},                                                     \
    {1406, "STATIC", "", kLabel, 0, 66, 86, 30, 9},                                                     \
    {1439, "STATIC", "涨停", kLabel, 0, 100, 86, 20, 9},                                                \
    {1404, "STATIC", "", kClick, 0, 122, 86, 44, 9},                                                    \
    {1438, "STATIC", "买", kLabel, 0, 4, 98, 12, 9},                                                    \
    {1402, "STATIC", "", kClick, 0, 18, 98, 46, 9},                                                     \
    {1407, "STATIC", "", kLabel, 0, 66, 98, 30, 9},                                                     \
    {1440, "STATIC", "跌停", kLabel, 0, 100, 98, 20, 9},                                                \
    {1405, "STATIC", "", kClick, 0, 122, 98, 44, 9},                                                    \
    {1391, "STATIC", "", kClick, 0, 4, 111, 76, 9},                                                     \
    {1392, "STATIC", "", kClick, 0, 84, 111, 82, 9},                                                    \
    {1390, "STATIC", "", kLabel, 0, 4, 123, 162, 9},                                                    \
    {1044, "BUTTON", "下单", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 4, 135, 44, 16},                   \
    {1045, "BUTTON", "反手", kHidden | WS_TABSTOP | BS_OWNERDRAW, 0, 50, 135, 36, 16},                 \
    {1046, "BUTTON", "预埋", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 90, 135, 36, 16},                 \
    {2, "BUTTON", "取消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 130, 135, 36, 16},                   \
    {-1, "STATIC", nullptr, kChild | SS_ETCHEDHORZ, 0, 4, 156, 162, 2},                                 \
    {1132, "BUTTON", "触发&T", kCheck, 0, 4, 161, 40, 10},                                              \
    {1388, "STATIC", "最新价", kHidden | SS_LEFT, 0, 48, 162, 26, 9},                                   \
    {1030, "COMBOBOX", nullptr, kHidden | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 76, 160, 30, 40}, \
    {1039, "EDIT", "", kHidden | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 110, 160, 46, 12},         \
    {1375, "msctls_updown32", nullptr, kHidden | UDS_ARROWKEYS, 0, 156, 160, 9, 12},                    \
    {1135, "BUTTON", "追踪止损&Z", kCheck, 0, 4, 175, 56, 10},                                          \
    {1385, "STATIC", "止损价差", kHidden | SS_LEFT, 0, 70, 176, 36, 9},                                 \
    {1042, "EDIT", "", kHidden | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 110, 174, 46, 12},         \
    {1378, "msctls_updown32", nullptr, kHidden | UDS_ARROWKEYS, 0, 156, 174, 9, 12},                    \
    {1133, "BUTTON", "止损&S", kCheck, 0, 4, 189, 40, 10},                                              \
    {1040, "EDIT", "", kHidden | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 110, 188, 46, 12},         \
    {1376, "msctls_updown32", nullptr, kHidden | UDS_ARROWKEYS, 0, 156, 188, 9, 12},                    \
    {1134, "BUTTON", "止盈&H", kCheck, 0, 4, 203, 40, 10},                                              \
    {1041, "EDIT", "", kHidden | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 110, 202, 46, 12},         \
    {1377, "msctls_updown32", nullptr, kHidden | UDS_ARROWKEYS, 0, 156, 202, 9, 12}

// 1027 is the account box here, but MULTI_ROWS gives the same id to the method box, so a handler
// that reads 1027 has to know which form it is in. The macro ends without a comma; the table
// supplies the separators.
#define ACCOUNT_ROW                                                                                      \
    {-1, "STATIC", "帐号", kLabel, 0, 4, 220, 22, 9},                                                   \
    {1027, "COMBOBOX", nullptr, kList, 0, 28, 218, 138, 100}

// The multi-account panel: the customer and method boxes in the account row's place, the list below.
#define MULTI_ROWS                                                                                       \
    {-1, "STATIC", "客户", kLabel, 0, 4, 220, 22, 9},                                                   \
    {1031, "COMBOBOX", nullptr, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 28, 218, 138, 100}, \
    {1434, "STATIC", "方式", kLabel, 0, 4, 236, 22, 9},                                                 \
    {1027, "COMBOBOX", nullptr, kList, 0, 28, 234, 138, 100},                                           \
    {1006, "SysListView32", nullptr, kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 4, 250, 162, 86}

// Puts the price box at 52 and the lots box at 68, with their labels at 54 and 70. The lots label
// gets -1, an id it shares with other captions.
const DialogItemTemplate kPriceFirst[] = { ORDER_PANEL_ITEMS(kPriceRow, kLotsRow, -1), ACCOUNT_ROW };
// The swapped arguments put lots at 52 and price at 68. The price controls still come first in the
// table, so whatever follows item order, such as the tab order, is the same as in kPriceFirst.
const DialogItemTemplate kLotsFirst[] = { ORDER_PANEL_ITEMS(kLotsRow, kPriceRow, -1), ACCOUNT_ROW };
// The lots label gets its own id 1423, so code can find that one label, which -1 would not allow.
const DialogItemTemplate kMultiPriceFirst[] = { ORDER_PANEL_ITEMS(kPriceRow, kLotsRow, 1423), MULTI_ROWS };
const DialogItemTemplate kMultiLotsFirst[] = { ORDER_PANEL_ITEMS(kLotsRow, kPriceRow, 1423), MULTI_ROWS };

#undef ORDER_PANEL_ITEMS
#undef ACCOUNT_ROW
#undef MULTI_ROWS

// The spread panel 1101 "套利下单": the legs and their ratios, the two spreads, direction and leg
// combination, the trigger spread, the copies and the three stop spreads. The order panel's
// price, contract, trigger box, reverse and park controls are there but hidden.
const DialogItemTemplate kSpreadItems[] = {
    {-1, "STATIC", "合约A", kLabel, 0, 4, 6, 24, 9},
    {1051, "EDIT", "", kEdit | ES_READONLY, 0, 30, 4, 70, 12},
    {-1, "STATIC", "*", kLabel, 0, 104, 6, 6, 9},
    {1061, "EDIT", "", kEdit | ES_NUMBER, 0, 112, 4, 30, 12},
    {-1, "STATIC", "手", kLabel, 0, 146, 6, 12, 9},
    {-1, "STATIC", "合约B", kLabel, 0, 4, 20, 24, 9},
    {1052, "EDIT", "", kEdit | ES_READONLY, 0, 30, 18, 70, 12},
    {-1, "STATIC", "*", kLabel, 0, 104, 20, 6, 9},
    {1062, "EDIT", "", kEdit | ES_NUMBER, 0, 112, 18, 30, 12},
    {-1, "STATIC", "手", kLabel, 0, 146, 20, 12, 9},
    {-1, "STATIC", "看涨", kLabel, 0, 4, 36, 20, 9},
    {1067, "EDIT", "", kEdit | ES_READONLY, 0, 26, 34, 54, 12},
    {-1, "STATIC", "看跌", kLabel, 0, 88, 36, 20, 9},
    {1066, "EDIT", "", kEdit | ES_READONLY, 0, 110, 34, 56, 12},
    {1028, "COMBOBOX", nullptr, kList, 0, 4, 50, 60, 60},
    {1029, "COMBOBOX", nullptr, kList, 0, 68, 50, 60, 100},
    {1388, "STATIC", "看涨", kHidden | SS_LEFT, 0, 4, 68, 20, 9},
    {1030, "COMBOBOX", nullptr, kHidden | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 26, 66, 30, 40},
    {1039, "EDIT", "", kHidden | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 58, 66, 46, 12},
    {1375, "msctls_updown32", nullptr, kHidden | UDS_ARROWKEYS, 0, 104, 66, 9, 12},
    {1032, "COMBOBOX", nullptr, kList, 0, 116, 66, 50, 60},
    {-1, "STATIC", "份数", kLabel, 0, 4, 84, 22, 9},
    {1037, "EDIT", "", kEdit | ES_NUMBER, 0, 28, 82, 36, 12},
    {1370, "msctls_updown32", nullptr, kSpin, 0, 64, 82, 9, 12},
    {1010, "BUTTON", "5", kChild | BS_PUSHBUTTON, 0, 78, 82, 18, 12},
    {1371, "msctls_updown32", nullptr, kSpin, 0, 96, 82, 9, 12},
    {1012, "BUTTON", "20", kChild | BS_PUSHBUTTON, 0, 108, 82, 18, 12},
    {1372, "msctls_updown32", nullptr, kSpin, 0, 126, 82, 9, 12},
    {1015, "BUTTON", "50", kChild | BS_PUSHBUTTON, 0, 138, 82, 18, 12},
    {1373, "msctls_updown32", nullptr, kSpin, 0, 156, 82, 9, 12},
    {1135, "BUTTON", "追踪止损&Z", kCheck, 0, 4, 100, 56, 10},
    {1385, "STATIC", "止损价差", kHidden | SS_LEFT, 0, 70, 101, 36, 9},
    {1042, "EDIT", "", kHidden | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 110, 99, 46, 12},
    {1378, "msctls_updown32", nullptr, kHidden | UDS_ARROWKEYS, 0, 156, 99, 9, 12},
    {1133, "BUTTON", "止损&S", kCheck, 0, 4, 114, 40, 10},
    {1040, "EDIT", "", kHidden | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 110, 113, 46, 12},
    {1376, "msctls_updown32", nullptr, kHidden | UDS_ARROWKEYS, 0, 156, 113, 9, 12},
    {1134, "BUTTON", "止盈&H", kCheck, 0, 4, 128, 40, 10},
    {1041, "EDIT", "", kHidden | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 110, 127, 46, 12},
    {1377, "msctls_updown32", nullptr, kHidden | UDS_ARROWKEYS, 0, 156, 127, 9, 12},
    {1348, "BUTTON", "保值&B", kCheck, 0, 120, 142, 40, 10},
    {-1, "STATIC", "帐号", kLabel, 0, 4, 144, 22, 9},
    {1027, "COMBOBOX", nullptr, kList, 0, 28, 142, 138, 100},
    {1391, "STATIC", "", kHidden | SS_NOTIFY | SS_LEFT, 0, 4, 158, 76, 9},
    {1392, "STATIC", "", kHidden | SS_NOTIFY | SS_LEFT, 0, 84, 158, 82, 9},
    {1390, "STATIC", "", kLabel, 0, 4, 170, 162, 9},
    {1044, "BUTTON", "下单", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 30, 182, 50, 16},
    {2, "BUTTON", "取消", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 96, 182, 50, 16},
    {1132, "BUTTON", "触发&T", kHidden | BS_AUTOCHECKBOX, 0, 4, 200, 40, 10},
    {1038, "EDIT", "", kHidden | WS_BORDER | ES_AUTOHSCROLL, 0, 48, 200, 30, 12},
    {1374, "msctls_updown32", nullptr, kHidden | UDS_ARROWKEYS, 0, 78, 200, 9, 12},
    {1036, "EDIT", "", kHidden | WS_DISABLED | WS_BORDER, 0, 90, 200, 30, 12},
    {1045, "BUTTON", "反手", kHidden | BS_OWNERDRAW, 0, 122, 200, 20, 12},
    {1046, "BUTTON", "预埋", kHidden | BS_PUSHBUTTON, 0, 144, 200, 20, 12},
    {1387, "STATIC", "", kHidden | SS_LEFT, 0, 4, 214, 20, 9},
};

// The taller forms leave 4 units below the last visible row: the multi-account list ends at 250 +
// 86 = 336 of 340, and the spread form's buttons at 182 + 16 = 198 of 202. The hidden controls of
// 1101 at y 200 and 214 reach past that edge, so showing one also means moving it. 1101 has no
// 1033 and no quote lines such as 1401, so a lookup of those ids finds nothing there.
const DialogTemplate kDialogs[] = {
    {259, "Lirano下单", kPanel, 0, 0, 0, 170, 234, 9, "宋体", kPriceFirst, std::size(kPriceFirst)},
    {1110, "Lirano下单", kPanel, 0, 0, 0, 170, 234, 9, "宋体", kLotsFirst, std::size(kLotsFirst)},
    {1101, "套利下单", kPanel, 0, 0, 0, 170, 202, 9, "宋体", kSpreadItems, std::size(kSpreadItems)},
    {1099, "Lirano多帐户下单", kPanel, 0, 0, 0, 170, 340, 9, "宋体", kMultiPriceFirst, std::size(kMultiPriceFirst)},
    {1111, "Lirano多帐户下单", kPanel, 0, 0, 0, 170, 340, 9, "宋体", kMultiLotsFirst, std::size(kMultiLotsFirst)},
};

}  // namespace

// The tables have static storage, so pointers to them stay valid until the program ends. Call this
// before one of the five dialogs is opened by id.
void RegisterOrderPanelDialogResources() { platform::RegisterDialogTemplates(kDialogs, std::size(kDialogs)); }

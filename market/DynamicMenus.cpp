/*
 * Fills the menu bar with popups read from the configuration files and answers questions about
 * their entries afterwards. BuildDynamicMenus loads the block, hot key and category tables first,
 * because the builders look names and hot keys up in them while they append entries. Entries that
 * stand for a block or category are also recorded in g_DynamicMenuItems, which the Find functions
 * search to get from a command id to a key and back. The page titles and lookup rows combine that
 * list with the text of the live menus. ReleaseDynamicMenus drops the list and the popups
 * together.
 */
#include "market/DynamicMenus.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "market/AppPaths.h"
#include "market/IniFile.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/core/Process.h"
#include "platform/core/Unaligned.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/Menu.h"

// Owns its items: AddItem allocates them, RebuildUserBlockPopup and ReleaseDynamicMenus delete
// them. Separators, submenus, trade commands, colour styles and '~' entries have no item here.
CArray<DynamicMenuItem*, DynamicMenuItem*> g_DynamicMenuItems;
UINT g_NextQuoteMenuId = QUOTE_MENU_FIRST_ID;
// Counted apart from the quote ids, so that the user block popup can be rebuilt from its first id
// without disturbing the other entries.
UINT g_NextUserBlockMenuId = USER_BLOCK_FIRST_ID;
int g_NextUserBlockId = 5000;
// The counter as ReadBlockTables found it. TakeNewUserBlockId leaves this one alone, so the two
// differ once an id has been taken.
int g_NextUserBlockIdAtStart = 5000;
int g_ColorStyleCount = 0;
// Names and paths run in parallel: entry i has the command EXT_PROGRAM_FIRST_ID + i, and
// RunExternalProgram takes that same i.
CStringArray g_ExtProgramNames;
CStringArray g_ExtProgramPaths;
UINT g_F12Command = 0;

namespace {

constexpr uint16_t PAGE_QUOTE_LIST = 114;
constexpr uint16_t PAGE_RANKING = 272;
constexpr int SECTION_DEPTH_LIMIT = 8;  // a section that names itself ends here

// The popups created here; the menu bar holds their handles, these objects free them.
std::vector<std::unique_ptr<CMenu>> g_CreatedMenus;
// Points into g_CreatedMenus and is null before the first build and after a release, which the
// functions using it test for.
CMenu* g_pUserBlockMenu = nullptr;

// The tables below are parallel arrays: names with ids, hot key blocks with their texts and names,
// category names with codes. An element added to one must be added to its partners too.
CStringArray g_BlockNames;      // "BlkIdSys.cfg" [BlkId]
CDWordArray g_BlockIds;
CDWordArray g_HotKeyBlocks;     // "BlkAttr.cfg" [HotKey]
CStringArray g_HotKeyTexts;
CStringArray g_HotKeyNames;
CStringArray g_CategoryNames;   // "Menu.Cfg" [Stock]
CByteArray g_CategoryCodes;

struct QuickCode {
    const char* code;
    const char* name;
};
const QuickCode kQuickCodes[] = {
    {"01", "成交明细"}, {"02", "分价表"}, {"05", "类型切换"}, {"06", "默认自选板"}, {"08", "周期切换"}, {"10", "个股资料"},
};

// Both arrays are emptied first because the global tables are passed in again on each build. The
// callers rely on keys[i] belonging to values[i].
void ReadPairs(const char* section, const char* file, CStringArray& keys, CStringArray& values) {
    keys.RemoveAll();
    values.RemoveAll();
    ReadIniSectionPairs(section, keys, values, file);
}

// The vector holds pointers rather than CMenu objects, so a returned pointer stays valid when
// later popups make the vector grow.
CMenu* NewPopup() {
    g_CreatedMenus.push_back(std::make_unique<CMenu>());
    CMenu* pMenu = g_CreatedMenus.back().get();
    pMenu->CreatePopupMenu();
    return pMenu;
}

// The entry's menu text: the name, then a tab and the block's hot key when it has one.
CString EntryText(const CString& name, DWORD blockId) {
    CString hotKey;
    if (GetHotKeyText(blockId, hotKey)) return name + "\t" + hotKey;
    return name;
}

// The item and the menu entry share one id, and nextId selects which of the two id ranges it comes
// from. The popup handle is stored so that GetMenuItemText can fetch the text later and
// RebuildUserBlockPopup can recognise its own items.
void AddItem(CMenu* pPopup, const CString& text, DWORD key, char type, const CString& param, UINT& nextId) {
    pPopup->AppendMenu(MF_STRING, nextId, text);
    g_DynamicMenuItems.Add(new DynamicMenuItem { nextId, key, type, param, pPopup->GetSafeHmenu() });
    ++nextId;
}

// Case matters: 'c' and 'e' are accepted while 'C' and 'E' are not, and 'B' and 'b' are different
// types. '-', 'T' and '~' are handled by BuildSection itself.
bool IsBlockLetter(char c) {
    return c == 'A' || c == 'B' || c == 'D' || c == 'F' || c == 'G' || (c >= 'J' && c <= 'N') || c == 'P' ||
           c == 'Z' || c == 'X' || (c >= 'b' && c <= 'f') || c == 'm';
}

// A section of "Menu.Cfg" into a popup, with its submenus.
void BuildSection(const char* section, CMenu* pPopup, CMenu* pQuoteMenu, int depth) {
    // The first letter of a value decides the entry: '-' a separator, 'T' a submenu filled from
    // the section named after it, a block letter or '~' a command. Empty values and other letters
    // are skipped. The arrays are local because the function calls itself between reads.
    CStringArray keys, values;
    ReadPairs(section, g_MenuCfgPath, keys, values);
    for (int i = 0; i < keys.GetSize(); ++i) {
        const CString& value = values[i];
        char letter = value.IsEmpty() ? 0 : value[0];
        if (letter == '-') {
            pPopup->AppendMenu(MF_SEPARATOR);
        } else if (letter == 'T') {
            CString name = value.Mid(1);
            name.Trim();
            CMenu* pSub = NewPopup();
            // The submenu is attached before it is filled, so a '~' entry further down can already
            // find the items inside it through pQuoteMenu.
            pPopup->AppendMenu(MF_POPUP, (UINT_PTR)pSub->GetSafeHmenu(), keys[i]);
            // At the depth limit the submenu still appears but stays empty.
            if (depth < SECTION_DEPTH_LIMIT) BuildSection(name, pSub, pQuoteMenu, depth + 1);
        } else if (IsBlockLetter(letter) || letter == '~') {
            // A command value is the letter, one blank and the parameter: "P abc" gives type 'P'
            // and parameter "abc".
            if (value.GetLength() < 2 || value[1] != ' ') continue;
            DWORD id = BlockIdByName(keys[i]);
            if (id > BLOCK_ID_LIMIT) continue;
            if (letter == '~') {
                // A '~' entry repeats an item built earlier: it gets the same command id and text,
                // hot key included, and no item of its own. The original must therefore come first
                // in the build order. Its text is looked up from the top of the quote menu, since
                // a search by command also goes through the submenus.
                DynamicMenuItem* pItem = FindMenuItemByKey(id);
                if (!pItem) {
                    AfxMessageBox("Menu Init Fail!");
                    continue;
                }
                CString text;
                pQuoteMenu->GetMenuString(pItem->commandId, text, MF_BYCOMMAND);
                pPopup->AppendMenu(MF_STRING, pItem->commandId, text);
                continue;
            }
            // 'X' is stored as 'Z', the type that block tree leaves and user blocks also get, so
            // later code sees no 'X' items.
            AddItem(pPopup, EntryText(keys[i], id), id, letter == 'X' ? 'Z' : letter, value.Mid(2), g_NextQuoteMenuId);
        }
    }
}

// One entry per stock category, keyed base + index; 'r' lists end with the whole A-share market
// (category 1) unless the categories name it already.
void AddCategoryEntries(CMenu* pPopup, char letter, DWORD baseKey) {
    int n = g_CategoryNames.GetSize();
    bool wholeMarket = false;
    for (int i = 0; i < n; ++i) {
        // The key counts positions while the parameter carries the code: with base 600 and codes 1
        // and 7, the items are key 600 with "1" and key 601 with "7".
        CString code;
        code.Format("%d", g_CategoryCodes[i]);
        AddItem(pPopup, g_CategoryNames[i], baseKey + (DWORD)i, letter, code, g_NextQuoteMenuId);
        wholeMarket = wholeMarket || g_CategoryCodes[i] == 1;
    }
    if (letter == 'r' && !wholeMarket) {
        pPopup->AppendMenu(MF_SEPARATOR);
        // Takes the first key after the categories: base 600 with three categories uses 600 to
        // 602, and this entry gets 603.
        AddItem(pPopup, "沪深Ａ股", baseKey + (DWORD)n, 'r', "1", g_NextQuoteMenuId);
    }
}

// A section of "BlkIdSys.cfg" as a block tree.
void BuildBlockTree(CMenu* pPopup, const char* section, bool topLevel, int depth) {
    CStringArray keys, values;
    ReadPairs(section, g_BlkIdSysCfgPath, keys, values);
    for (int i = 0; i < keys.GetSize(); ++i) {
        const CString& value = values[i];
        // A value starting with '@' is a branch, and the whole value, '@' included, names the
        // section with its children. Other values are leaves holding a block id.
        if (!value.IsEmpty() && value[0] == '@') {
            CMenu* pSub = NewPopup();
            pPopup->AppendMenu(MF_POPUP, (UINT_PTR)pSub->GetSafeHmenu(), keys[i]);
            if (depth >= SECTION_DEPTH_LIMIT) continue;
            // Top-level branches are mere headings, so no id is read from them. Deeper ones are
            // blocks themselves.
            if (topLevel) {
                BuildBlockTree(pSub, value, false, depth + 1);
                continue;
            }
            // The number follows the '@': "@12" gives block 12, an 'H' entry for the block as a
            // whole above a separator, then the children from section "@12". With an id over the
            // limit the submenu stays empty.
            DWORD id = (DWORD)std::atoi(value.c_str() + 1);
            if (id > BLOCK_ID_LIMIT) continue;
            AddItem(pSub, EntryText(keys[i] + " 总汇", id), id, 'H', value, g_NextQuoteMenuId);
            pSub->AppendMenu(MF_SEPARATOR);
            BuildBlockTree(pSub, value, false, depth + 1);
        } else {
            DWORD id = (DWORD)std::atoi(value);
            if (id <= BLOCK_ID_LIMIT) AddItem(pPopup, EntryText(keys[i], id), id, 'Z', value, g_NextQuoteMenuId);
        }
    }
}

void BuildUserBlocks(CMenu* pPopup) {
    CStringArray keys, values;
    ReadPairs("UserBlock", g_BlkAttrCfgPath, keys, values);
    // Ids start over on each call, so the entries of an earlier call must be gone from the popup
    // and from g_DynamicMenuItems, or two items would share an id.
    g_NextUserBlockMenuId = USER_BLOCK_FIRST_ID;
    for (int i = 0; i < keys.GetSize(); ++i) {
        DWORD id = (DWORD)std::atoi(values[i]);
        AddItem(pPopup, EntryText(keys[i], id), id, 'Z', values[i], g_NextUserBlockMenuId);
    }
}

void BuildRankings(CMenu* pRanking) {
    CStringArray keys, values;
    ReadPairs("沪深排行", g_MenuCfgPath, keys, values);
    for (int i = 0; i < keys.GetSize(); ++i) {
        if (values[i].IsEmpty()) continue;
        if (values[i][0] == '-') {
            pRanking->AppendMenu(MF_SEPARATOR);
            continue;
        }
        // The id of the ranking's name is the base key for its categories, and the first letter of
        // the value becomes the type of the items, so 'r' here brings in the whole-market entry.
        DWORD baseKey = BlockIdByName(keys[i]);
        if (baseKey == BLOCK_ID_NONE) continue;
        CMenu* pSub = NewPopup();
        pRanking->AppendMenu(MF_POPUP, (UINT_PTR)pSub->GetSafeHmenu(), keys[i]);
        AddCategoryEntries(pSub, values[i][0], baseKey);
    }
}

// The external flag adds two commands and renumbers the label of 33181, whose command id is the
// same either way.
void BuildTradeMenu(CMenu* pTrade, bool external) {
    pTrade->AppendMenu(MF_STRING, 35339, "登录, 或交易窗口显示隐藏");
    pTrade->AppendMenu(MF_SEPARATOR);
    pTrade->AppendMenu(MF_STRING, 33179, "双击买卖价调:1.Lirano交易师");
    if (external) {
        pTrade->AppendMenu(MF_STRING, 33180, "             2.外挂交易");
        pTrade->AppendMenu(MF_STRING, 33181, "             3.禁用");
    } else {
        pTrade->AppendMenu(MF_STRING, 33181, "             2.禁用");
    }
    pTrade->AppendMenu(MF_SEPARATOR);
    pTrade->AppendMenu(MF_STRING, 35337, "启用闪电手");
    pTrade->AppendMenu(MF_STRING, 35336, "忽略委托、成交刷新");
    if (external) pTrade->AppendMenu(MF_STRING, 35338, "外挂下单程序设置");

    // Read into the globals because RunExternalProgram needs the paths long after the menu is
    // built.
    ReadPairs("交易", g_AppDir + "MenuTrade.Cfg", g_ExtProgramNames, g_ExtProgramPaths);
    if (g_ExtProgramNames.GetSize() == 0) return;
    if (!external) pTrade->AppendMenu(MF_SEPARATOR);
    g_F12Command = EXT_PROGRAM_FIRST_ID;
    // Only the commands the frame handles get an entry.
    int count = std::min(g_ExtProgramNames.GetSize(), (int)(EXT_PROGRAM_LAST_ID - EXT_PROGRAM_FIRST_ID + 1));
    for (int i = 0; i < count; ++i) pTrade->AppendMenu(MF_STRING, EXT_PROGRAM_FIRST_ID + (UINT)i, g_ExtProgramNames[i]);
}

// Must run before any popup is filled: EntryText depends on the hot keys, BlockIdByName on the
// block names and AddCategoryEntries on the categories.
void ReadBlockTables() {
    g_NextUserBlockId = (int)GetPrivateProfileInt("System", "NewBlkId", 5000, g_BlkAttrCfgPath);
    g_NextUserBlockIdAtStart = g_NextUserBlockId;

    CStringArray values;
    ReadPairs("BlkId", g_BlkIdSysCfgPath, g_BlockNames, values);
    g_BlockIds.RemoveAll();
    for (int i = 0; i < values.GetSize(); ++i) g_BlockIds.Add((DWORD)std::atoi(values[i]));

    CStringArray keys;
    ReadPairs("HotKey", g_BlkAttrCfgPath, keys, values);
    g_HotKeyBlocks.RemoveAll();
    g_HotKeyTexts.RemoveAll();
    g_HotKeyNames.RemoveAll();
    for (int i = 0; i < keys.GetSize(); ++i) {
        // The value holds the hot key and, after blanks or tabs, an optional name that ends at the
        // next blank. Tokenize makes pos negative when no word is left; the name is then empty and
        // MenuCodeRows uses the menu text instead.
        int pos = 0;
        CString text = values[i].Tokenize(" \t", pos);
        CString name;
        if (pos >= 0) name = values[i].Tokenize(" \t", pos);
        if (pos < 0) name.Empty();
        g_HotKeyBlocks.Add((DWORD)std::atoi(keys[i]));
        g_HotKeyTexts.Add(text);
        g_HotKeyNames.Add(name);
    }

    ReadPairs("Stock", g_MenuCfgPath, g_CategoryNames, values);
    g_CategoryCodes.RemoveAll();
    for (int i = 0; i < values.GetSize(); ++i) g_CategoryCodes.Add((BYTE)std::atoi(values[i]));
}

LookupRow MenuRow(UINT key, const CString& code, const CString& pinyin, const CString& name) {
    LookupRow row;
    row.key = key;
    row.texts[0] = code;
    row.texts[1] = pinyin;
    row.texts[2] = name;
    row.textColour = 5;
    row.backColour = 0;
    return row;
}

// A program path of "MenuTrade.Cfg" in the desktop's folders: "%DeskTop%name" on the user's
// desktop, any other "%...%name" in the user's programs, then in the programs of all users.
std::vector<CString> ProgramCandidates(const CString& value) {
    // For "%DeskTop%\a.exe" the second '%' is at 8, so the folder word is the 7 characters from 1
    // and the rest starts at 9. A value without two '%' is returned as it is. The value must not
    // be empty, which RunExternalProgram checks beforehand.
    int second = value[0] == '%' ? value.Find('%', 1) : -1;
    if (second < 0) return {value};
    CString rest = value.Mid(second + 1);
    char folder[MAX_PATH];
    std::vector<CString> out;
    bool desktop = value.Mid(1, second - 1).CompareNoCase("DeskTop") == 0;
    for (int csidl : desktop ? std::vector<int> {CSIDL_DESKTOPDIRECTORY} : std::vector<int> {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
        // A folder the system cannot name is left out, so the list may come back empty.
        if (!SHGetSpecialFolderPath(nullptr, folder, csidl, FALSE)) continue;
        CString path(folder);
        if (!rest.IsEmpty() && rest[0] != '\\' && rest[0] != '/') path += "\\";
        out.push_back(path + rest);
    }
    return out;
}

// The program and its arguments: the whole value when it names a file, else blank-separated
// words where double quotes keep blanks inside one word.
std::vector<CString> SplitCommand(const CString& value) {
    // Testing the whole value first lets a path with blanks work without quotes as long as no
    // arguments follow.
    if (PathFileExists(value)) return {value};
    std::vector<CString> words;
    CString word;
    bool quoted = false, any = false;
    for (int i = 0; i < value.GetLength(); ++i) {
        char c = value[i];
        if (c == '"') {
            quoted = !quoted;
            // Marks a word as begun even if nothing stands between the quotes, so "" yields an
            // empty argument. Quotes may also open inside a word: a"b c"d becomes the one word ab
            // cd.
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) words.push_back(word);
            word.Empty();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

CString FolderOf(const CString& path) {
    int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return slash > 0 ? path.Left(slash) : CString();
}

}  // namespace

int TakeNewUserBlockId() {
    // The ids in use are read from the file each time, so the counter steps over them even if it
    // lags behind. With the counter at 5000 and blocks 5000 and 5001 listed, 5002 is returned and
    // 5003 written as the next candidate.
    CStringArray ids;
    ReadIniSectionValues("UserBlock", ids, g_BlkAttrCfgPath);
    const auto listed = [&ids](int id) {
        for (int i = 0; i < ids.GetSize(); ++i)
            if (std::atoi(ids[i]) == id) return true;
        return false;
    };
    while (listed(g_NextUserBlockId)) ++g_NextUserBlockId;
    const int id = g_NextUserBlockId++;
    CString next;
    next.Format("%d", g_NextUserBlockId);
    WriteIniString("System", "NewBlkId", next, g_BlkAttrCfgPath);
    return id;
}

// Without a menu bar or "Menu.Cfg" nothing is built. Ids restart while g_DynamicMenuItems is not
// cleared here, so a second build needs ReleaseDynamicMenus before it; otherwise lookups would
// meet the old items first.
void BuildDynamicMenus(CMenu* pMenuBar) {
    if (!pMenuBar || !PathFileExists(g_MenuCfgPath)) return;
    bool external = ProfileGetInt("System", "外挂", 0) != 0;
    ReadBlockTables();

    CMenu* pQuote = NewPopup();
    pMenuBar->InsertMenu(2, MF_BYPOSITION | MF_POPUP, (UINT_PTR)pQuote->GetSafeHmenu(), "行情报价");
    g_NextQuoteMenuId = QUOTE_MENU_FIRST_ID;
    BuildSection("报价菜单", pQuote, pQuote, 0);

    g_pUserBlockMenu = NewPopup();
    pQuote->AppendMenu(MF_POPUP, (UINT_PTR)g_pUserBlockMenu->GetSafeHmenu(), "自选板块");
    BuildUserBlocks(g_pUserBlockMenu);
    pQuote->AppendMenu(MF_SEPARATOR);
    pQuote->AppendMenu(MF_SEPARATOR);

    CMenu* pCategories = NewPopup();
    pQuote->AppendMenu(MF_POPUP, (UINT_PTR)pCategories->GetSafeHmenu(), "沪深分类股");
    DWORD categoryKey = BlockIdByName("沪深分类股");
    // An unknown name only costs the category entries; the adjustable section below is still
    // built.
    if (categoryKey != BLOCK_ID_NONE) AddCategoryEntries(pCategories, 'm', categoryKey);
    pCategories->AppendMenu(MF_SEPARATOR);
    BuildSection("沪深可调", pCategories, pQuote, 0);

    BuildBlockTree(pQuote, "ChkStkBlk", true, 0);

    CMenu* pRanking = NewPopup();
    pMenuBar->InsertMenu(4, MF_BYPOSITION | MF_POPUP, (UINT_PTR)pRanking->GetSafeHmenu(), "沪深排行");
    BuildRankings(pRanking);

    CMenu* pTrade = NewPopup();
    pMenuBar->InsertMenu(7, MF_BYPOSITION | MF_POPUP, (UINT_PTR)pTrade->GetSafeHmenu(), "交易");
    BuildTradeMenu(pTrade, external);

    CMenu* pStyles = NewPopup();
    // Position 6 counts the popups inserted at 2 and 4, so this is the submenu that stood at 4 in
    // the bar as passed in. Changing the insert positions or their order means changing this
    // number.
    if (CMenu* pSettings = pMenuBar->GetSubMenu(6))
        pSettings->InsertMenu(0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)pStyles->GetSafeHmenu(), "颜色风格");
    CStringArray keys, values;
    ReadPairs("颜色风格", g_MenuCfgPath, keys, values);
    g_ColorStyleCount = keys.GetSize();
    for (int i = 0; i < keys.GetSize(); ++i) pStyles->AppendMenu(MF_STRING, COLOR_STYLE_FIRST_ID + (UINT)i, keys[i]);
}

bool RebuildUserBlockPopup() {
    if (!g_pUserBlockMenu) return false;
    HMENU hPopup = g_pUserBlockMenu->GetSafeHmenu();
    // Goes backwards so that removing an entry does not shift those still to be visited. The popup
    // itself is kept, so its place in the quote menu and its handle stay valid. The block list is
    // read again from the file, but hot keys come from the tables of the last full build.
    for (int pos = (int)g_pUserBlockMenu->GetMenuItemCount() - 1; pos >= 0; --pos) {
        int index = FindMenuItemIndexById(g_pUserBlockMenu->GetMenuItemID(pos));
        // The handle check makes sure that only items belonging to this popup are deleted.
        if (index >= 0 && g_DynamicMenuItems[index]->hPopup == hPopup) {
            delete g_DynamicMenuItems[index];
            g_DynamicMenuItems.RemoveAt(index);
        }
        g_pUserBlockMenu->RemoveMenu(pos, MF_BYPOSITION);
    }
    BuildUserBlocks(g_pUserBlockMenu);
    return true;
}

void ReleaseDynamicMenus() {
    for (DynamicMenuItem* pItem : g_DynamicMenuItems) delete pItem;
    g_DynamicMenuItems.RemoveAll();
    // Cleared before the popups go, as it points to one of them. From here on
    // RebuildUserBlockPopup answers false and UserBlockCodeRows gives no rows.
    g_pUserBlockMenu = nullptr;
    g_CreatedMenus.clear();
}

DynamicMenuItem* FindMenuItemById(UINT commandId) {
    for (DynamicMenuItem* pItem : g_DynamicMenuItems)
        if (pItem->commandId == commandId) return pItem;
    return nullptr;
}

// A block may appear in several places of the menus; the entry built first is the one found.
DynamicMenuItem* FindMenuItemByKey(DWORD key) {
    for (DynamicMenuItem* pItem : g_DynamicMenuItems)
        if (pItem->key == key) return pItem;
    return nullptr;
}

UINT FindMenuItemIdByKey(DWORD key, DynamicMenuItem** ppItem) {
    // Bit 30 is masked off, so a key finds the same item with or without it: 0x40001388 is looked
    // up as 0x1388, which is 5000. When nothing matches, the result is 0 and *ppItem is null.
    DynamicMenuItem* pItem = FindMenuItemByKey(key & ~0x40000000u);
    if (ppItem) *ppItem = pItem;
    return pItem ? pItem->commandId : 0;
}

DWORD FindMenuItemKeyById(UINT commandId) {
    DynamicMenuItem* pItem = FindMenuItemById(commandId);
    return pItem ? pItem->key : 0;
}

int FindMenuItemIndexById(UINT commandId) {
    for (int i = 0; i < g_DynamicMenuItems.GetSize(); ++i)
        if (g_DynamicMenuItems[i]->commandId == commandId) return i;
    return -1;
}

// The text comes from the live menu, so it still has the tab and hot key that EntryText added;
// callers wanting the bare name cut it at the tab. A null item gives an empty text.
CString GetMenuItemText(const DynamicMenuItem* pItem) {
    CString text;
    CMenu* pPopup = pItem ? CMenu::FromHandle(pItem->hPopup) : nullptr;
    if (pPopup) pPopup->GetMenuString(pItem->commandId, text, MF_BYCOMMAND);
    return text;
}

// When the block has no hot key, the answer is 0 and out keeps its old content.
int GetHotKeyText(DWORD blockId, CString& out) {
    for (int i = 0; i < g_HotKeyBlocks.GetSize(); ++i) {
        if (g_HotKeyBlocks[i] != blockId) continue;
        out = g_HotKeyTexts[i];
        return 1;
    }
    return 0;
}

CString GetCategoryName(BYTE code) {
    for (int i = 0; i < g_CategoryCodes.GetSize(); ++i)
        if (g_CategoryCodes[i] == code) return g_CategoryNames[i];
    // Category 1 has a name even if "Menu.Cfg" does not list it, matching the entry that
    // AddCategoryEntries appends in that case.
    return code == 1 ? CString("沪深Ａ股") : CString();
}

// The name must match exactly. An unknown one shows a message and returns BLOCK_ID_NONE, and the
// build goes on without that entry.
DWORD BlockIdByName(const char* name) {
    for (int i = 0; i < g_BlockNames.GetSize(); ++i)
        if (g_BlockNames[i] == name) return g_BlockIds[i];
    AfxMessageBox(CString("Menu Init2 Fail! Not found BlkID By BlkName: ") + name);
    return BLOCK_ID_NONE;
}

CString GetReportPageTitle(const PageDescriptor& pd) {
    BYTE category = pd.code.key.market;
    if (pd.pageId == PAGE_QUOTE_LIST) {
        // Bits 8 to 11 select the kind: 0x0100 is a category, 0x0200 all securities. For other
        // kinds the code bytes hold a menu item key, and the title is that item's text without its
        // hot key.
        int kind = (pd.subId >> 8) & 0x0F;
        if (kind == 1) return GetCategoryName(category);
        if (kind == 2) return "沪深全部证券";
        CString text = GetMenuItemText(FindMenuItemByKey(platform::ReadUnaligned<DWORD>(pd.code.key.code)));
        int tab = text.Find('\t');
        return tab >= 0 ? text.Left(tab) : text;
    }
    if (pd.pageId != PAGE_RANKING) return CString();
    static const struct {
        uint32_t subId;
        const char* name;
    } kRankings[] = {
        {320, "涨跌幅排名"}, {321, "成交价震幅排名"}, {322, "成交量排名"}, {323, "成交量变化(量比)排名"},
        {328, "资金流向排名"}, {329, "买卖量差(委比)排名"}, {330, "综合指标排名"},
    };
    // Category name and ranking name are joined; a subId not in the table leaves the category name
    // alone.
    CString title = GetCategoryName(category);
    for (const auto& r : kRankings)
        if (r.subId == pd.subId) title += r.name;
    return title;
}

LookupRows MenuCodeRows() {
    LookupRows rows;
    for (int i = 0; i < g_HotKeyBlocks.GetSize(); ++i) {
        DWORD block = g_HotKeyBlocks[i];
        // User blocks are left to UserBlockCodeRows, which lists them with their hot keys.
        if (block >= USER_BLOCK_ID_FIRST && block <= USER_BLOCK_ID_LAST) continue;
        DynamicMenuItem* pItem = nullptr;
        UINT command = FindMenuItemIdByKey(block, &pItem);
        if (command == 0) continue;
        CString name = g_HotKeyNames[i];
        if (name.IsEmpty()) {
            name = GetMenuItemText(pItem);
            int tab = name.Find('\t');
            // The part after the tab is dropped only if it begins with an ASCII character;
            // otherwise the text stays whole. The BYTE cast is needed because a signed char of
            // 0x80 or more would be negative and pass the test.
            if (tab >= 0 && tab + 1 < name.GetLength() && (BYTE)name[tab + 1] < 0x80) name = name.Left(tab);
        }
        rows.push_back(MenuRow(command + LOOKUP_MENU_ROW_OFFSET, g_HotKeyTexts[i], "", name));
    }
    // The key is made from character codes, not digit values: "01" gives 10 * 48 + 49 = 529 above
    // the base. Code that maps a key back must count the same way.
    for (const QuickCode& q : kQuickCodes)
        rows.push_back(MenuRow(LOOKUP_QUICK_CODE_BASE + 10 * q.code[0] + q.code[1], q.code, "", q.name));
    return rows;
}

LookupRows UserBlockCodeRows() {
    LookupRows rows;
    if (!g_pUserBlockMenu) return rows;
    for (UINT pos = 0; pos < g_pUserBlockMenu->GetMenuItemCount(); ++pos) {
        CString text;
        g_pUserBlockMenu->GetMenuString(pos, text, MF_BYPOSITION);
        int tab = text.Find('\t');
        CString name = tab >= 0 ? text.Left(tab) : text;
        CString hotKey = tab >= 0 ? text.Mid(tab + 1) : CString();
        // The block name goes into the first text and the hot key into the second, unlike
        // MenuCodeRows, which puts the hot key first.
        rows.push_back(MenuRow(g_pUserBlockMenu->GetMenuItemID((int)pos) + LOOKUP_MENU_ROW_OFFSET, name, hotKey, "自选板"));
    }
    return rows;
}

void RunExternalProgram(int index) {
    if (index < 0 || index >= g_ExtProgramPaths.GetSize() || g_ExtProgramPaths[index].GetLength() < 2) return;
    const CString& name = g_ExtProgramNames[index];
    std::vector<CString> words;
    // Stops at the first candidate whose program exists. If none does, words keeps the last
    // attempt, or stays empty without candidates, which is why the test is repeated after the
    // loop.
    for (const CString& candidate : ProgramCandidates(g_ExtProgramPaths[index])) {
        words = SplitCommand(candidate);
        if (!words.empty() && PathFileExists(words[0])) break;
    }
    if (words.empty() || !PathFileExists(words[0])) {
        AfxMessageBox(name + " 未安装!");
        return;
    }
    const CString program = words[0];
    // A file can exist and still not be a program, so this case gets its own message with the
    // path.
    if (!platform::IsExecutableFile(program)) {
        AfxMessageBox(name + " 不是可运行的程序: " + program);
        return;
    }
    std::vector<CString> args(words.begin() + 1, words.end());
    if (!platform::StartProgram(program, args, FolderOf(program))) AfxMessageBox(name + " 启动失败!");
}

/*
 * Builds the quote, ranking, trade and colour-style popups of the menu bar from configuration
 * files. BuildDynamicMenus loads the name, hot-key and category tables first, since the section
 * builders look ids and texts up in them. AddItem makes a menu entry and its record together, and
 * the Find functions scan those records in creation order to turn a command id into a block key or
 * back. ReleaseDynamicMenus has to run before a second build, or the old records win the lookups.
 */
#include "app/DynamicMenus.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/AppPaths.h"
#include "app/IniFile.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/wm/Menu.h"
#include "platform/dialogs/MessageBox.h"

CArray<DynamicMenuItem*, DynamicMenuItem*> g_DynamicMenuItems;
UINT g_NextQuoteMenuId = QUOTE_MENU_FIRST_ID;
UINT g_NextUserBlockMenuId = USER_BLOCK_FIRST_ID;
int g_NextUserBlockId = 5000;
int g_NextUserBlockIdAtStart = 5000;
int g_ColorStyleCount = 0;
CStringArray g_ExtProgramNames;
CStringArray g_ExtProgramPaths;
UINT g_F12Command = 0;

namespace {

// The popups created here; the menu bar holds their handles, these objects free them.
std::vector<std::unique_ptr<CMenu>> g_CreatedMenus;

// These tables are parallel arrays: index i in one belongs to index i in its partners, so they
// must be cleared and filled together.
CStringArray g_BlockNames;      // "BlkIdSys.cfg" [BlkId]
CDWordArray g_BlockIds;
CDWordArray g_HotKeyBlocks;     // "BlkAttr.cfg" [HotKey]
CStringArray g_HotKeyTexts;
CStringArray g_HotKeyNames;
CStringArray g_CategoryNames;   // "Menu.Cfg" [Stock]
CByteArray g_CategoryCodes;

void ReadPairs(const char* section, const char* file, CStringArray& keys, CStringArray& values) {
    keys.RemoveAll();
    values.RemoveAll();
    ReadIniSectionPairs(section, keys, values, file);
}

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

// The counter passed as nextId decides the command range and moves on by one per entry. The record
// belongs to g_DynamicMenuItems until ReleaseDynamicMenus deletes it.
void AddItem(CMenu* pPopup, const CString& text, DWORD key, char type, const CString& param, UINT& nextId) {
    pPopup->AppendMenu(MF_STRING, nextId, text);
    g_DynamicMenuItems.Add(new DynamicMenuItem { nextId, key, type, param, pPopup->GetSafeHmenu() });
    ++nextId;
}

bool IsBlockLetter(char c) {
    return c == 'A' || c == 'B' || c == 'D' || c == 'F' || c == 'G' || (c >= 'J' && c <= 'N') || c == 'P' ||
           c == 'Z' || c == 'X' || (c >= 'b' && c <= 'f') || c == 'm';
}

// A section of "Menu.Cfg" into a popup, with its submenus.
void BuildSection(const char* section, CMenu* pPopup, CMenu* pQuoteMenu, int depth) {
    CStringArray keys, values;
    ReadPairs(section, g_MenuCfgPath, keys, values);
    for (int i = 0; i < keys.GetSize(); ++i) {
        const CString& value = values[i];
        char letter = value.IsEmpty() ? 0 : value[0];
        if (letter == '-') {
            pPopup->AppendMenu(MF_SEPARATOR);
        } else if (letter == 'T') {
            // The rest of the value names the section to descend into, while the key is the title.
            // Past the depth limit the submenu is still attached, but stays empty.
            CString name = value.Mid(1);
            name.Trim();
            CMenu* pSub = NewPopup();
            pPopup->AppendMenu(MF_POPUP, (UINT_PTR)pSub->GetSafeHmenu(), keys[i]);
            if (depth < 8) BuildSection(name, pSub, pQuoteMenu, depth + 1);  // a loop in the file ends here
        } else if (IsBlockLetter(letter) || letter == '~') {
            // A block entry is a letter, a space and a parameter: "J 12" gives type 'J' and
            // parameter "12". Without the space the line is skipped.
            if (value.GetLength() < 2 || value[1] != ' ') continue;
            DWORD id = BlockIdByName(keys[i]);
            if (id > BLOCK_ID_LIMIT) continue;
            // '~' repeats a block that already has an entry. It borrows that entry's command id
            // and text, hot key included, and makes no record, so both lead to the same item. The
            // first entry must have been built earlier and sit under the quote menu, where its
            // text is read.
            if (letter == '~') {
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
            AddItem(pPopup, EntryText(keys[i], id), id, letter == 'X' ? 'Z' : letter, value.Mid(2), g_NextQuoteMenuId);
        }
    }
}

// One entry per stock category, keyed base + index; 'r' lists end with the whole A-share market.
void AddCategoryEntries(CMenu* pPopup, char letter, DWORD baseKey) {
    // Keys follow the position in [Stock], not the category code: with base 300 and 12 categories
    // they are 300 to 311, and the extra 'r' entry gets 312. The code travels as the parameter, so
    // reordering the section changes the keys.
    int n = g_CategoryNames.GetSize();
    for (int i = 0; i < n; ++i) {
        CString code;
        code.Format("%d", g_CategoryCodes[i]);
        AddItem(pPopup, g_CategoryNames[i], baseKey + (DWORD)i, letter, code, g_NextQuoteMenuId);
    }
    if (letter == 'r') {
        pPopup->AppendMenu(MF_SEPARATOR);
        AddItem(pPopup, "沪深Ａ股", baseKey + (DWORD)n, 'r', "1", g_NextQuoteMenuId);
    }
}

// A section of "BlkIdSys.cfg" as a block tree.
void BuildBlockTree(CMenu* pPopup, const char* section, bool topLevel, int depth) {
    CStringArray keys, values;
    ReadPairs(section, g_BlkIdSysCfgPath, keys, values);
    for (int i = 0; i < keys.GetSize(); ++i) {
        const CString& value = values[i];
        if (!value.IsEmpty() && value[0] == '@') {
            CMenu* pSub = NewPopup();
            pPopup->AppendMenu(MF_POPUP, (UINT_PTR)pSub->GetSafeHmenu(), keys[i]);
            if (depth >= 8) continue;
            // Top-level groups are mere headings without a summary entry. Below them the digits
            // after '@' are a block id: "@120" puts an 'H' entry for block 120 on top, then fills
            // the submenu from section "@120".
            if (topLevel) {
                BuildBlockTree(pSub, value, false, depth + 1);
                continue;
            }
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
    // User blocks count in a range of their own, so their command ids do not depend on the number
    // of quote entries. Their records still join the common list.
    g_NextUserBlockMenuId = USER_BLOCK_FIRST_ID;
    for (int i = 0; i < keys.GetSize(); ++i) {
        DWORD id = (DWORD)std::atoi(values[i]);
        AddItem(pPopup, EntryText(keys[i], id), id, 'Z', values[i], g_NextUserBlockMenuId);
    }
}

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
        int pos = 0;
        // The ini key is the block id; the value holds the hot key, then an optional name. 120=F3
        // Metals gives text "F3" and name "Metals", 120=F3 an empty name. Each array gets an entry
        // either way, which keeps them in step.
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

}  // namespace

void BuildDynamicMenus(CMenu* pMenuBar) {
    if (!pMenuBar || !PathFileExists(g_MenuCfgPath)) return;
    bool external = ProfileGetInt("System", "外挂", 0) != 0;
    ReadBlockTables();

    CMenu* pQuote = NewPopup();
    // Positions count the popups already inserted, so the order of these calls matters. With bar
    // entries A to F, the inserts at 2, 4 and 7 give A, B, quote, C, ranking, D, E, trade, F, and
    // GetSubMenu(6) below finds E.
    pMenuBar->InsertMenu(2, MF_BYPOSITION | MF_POPUP, (UINT_PTR)pQuote->GetSafeHmenu(), "行情报价");
    g_NextQuoteMenuId = QUOTE_MENU_FIRST_ID;
    BuildSection("报价菜单", pQuote, pQuote, 0);

    CMenu* pUser = NewPopup();
    pQuote->AppendMenu(MF_POPUP, (UINT_PTR)pUser->GetSafeHmenu(), "自选板块");
    BuildUserBlocks(pUser);
    pQuote->AppendMenu(MF_SEPARATOR);
    pQuote->AppendMenu(MF_SEPARATOR);

    CMenu* pCategories = NewPopup();
    pQuote->AppendMenu(MF_POPUP, (UINT_PTR)pCategories->GetSafeHmenu(), "沪深分类股");
    AddCategoryEntries(pCategories, 'm', BlockIdByName("沪深分类股"));
    pCategories->AppendMenu(MF_SEPARATOR);
    // Runs after the main quote section, so '~' lines here can refer to blocks entered there.
    BuildSection("沪深可调", pCategories, pQuote, 0);

    BuildBlockTree(pQuote, "ChkStkBlk", true, 0);

    CMenu* pRanking = NewPopup();
    pMenuBar->InsertMenu(4, MF_BYPOSITION | MF_POPUP, (UINT_PTR)pRanking->GetSafeHmenu(), "沪深排行");
    CStringArray keys, values;
    ReadPairs("沪深排行", g_MenuCfgPath, keys, values);
    for (int i = 0; i < keys.GetSize(); ++i) {
        if (values[i].IsEmpty()) continue;
        if (values[i][0] == '-') {
            pRanking->AppendMenu(MF_SEPARATOR);
            continue;
        }
        CMenu* pSub = NewPopup();
        pRanking->AppendMenu(MF_POPUP, (UINT_PTR)pSub->GetSafeHmenu(), keys[i]);
        AddCategoryEntries(pSub, values[i][0], BlockIdByName(keys[i]));
    }

    CMenu* pTrade = NewPopup();
    pMenuBar->InsertMenu(7, MF_BYPOSITION | MF_POPUP, (UINT_PTR)pTrade->GetSafeHmenu(), "交易");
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

    ReadPairs("交易", g_AppDir + "MenuTrade.Cfg", g_ExtProgramNames, g_ExtProgramPaths);
    if (g_ExtProgramNames.GetSize() > 0) {
        if (!external) pTrade->AppendMenu(MF_SEPARATOR);
        // A program's command id is EXT_PROGRAM_FIRST_ID plus its index in both the name and the
        // path list. With an empty list g_F12Command keeps its former value.
        g_F12Command = EXT_PROGRAM_FIRST_ID;
        for (int i = 0; i < g_ExtProgramNames.GetSize(); ++i)
            pTrade->AppendMenu(MF_STRING, EXT_PROGRAM_FIRST_ID + (UINT)i, g_ExtProgramNames[i]);
    }

    CMenu* pStyles = NewPopup();
    if (CMenu* pSettings = pMenuBar->GetSubMenu(6))
        pSettings->InsertMenu(0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)pStyles->GetSafeHmenu(), "颜色风格");
    ReadPairs("颜色风格", g_MenuCfgPath, keys, values);
    g_ColorStyleCount = keys.GetSize();
    for (int i = 0; i < keys.GetSize(); ++i) pStyles->AppendMenu(MF_STRING, COLOR_STYLE_FIRST_ID + (UINT)i, keys[i]);
}

void ReleaseDynamicMenus() {
    // The array holds bare pointers, so the records are deleted by hand. Pointers obtained from
    // the Find functions are dead afterwards.
    for (DynamicMenuItem* pItem : g_DynamicMenuItems) delete pItem;
    g_DynamicMenuItems.RemoveAll();
    g_CreatedMenus.clear();
}

DynamicMenuItem* FindMenuItemById(UINT commandId) {
    for (DynamicMenuItem* pItem : g_DynamicMenuItems)
        if (pItem->commandId == commandId) return pItem;
    return nullptr;
}

DynamicMenuItem* FindMenuItemByKey(DWORD key) {
    for (DynamicMenuItem* pItem : g_DynamicMenuItems)
        if (pItem->key == key) return pItem;
    return nullptr;
}

// Bit 30 is a flag on the key and is cleared before the search. Without a match the cleared key
// itself comes back: 0x40000064 gives 100. Only a null *ppItem tells that case from a real command
// id.
UINT FindMenuItemIdByKey(DWORD key, DynamicMenuItem** ppItem) {
    key &= ~0x40000000u;
    DynamicMenuItem* pItem = FindMenuItemByKey(key);
    if (ppItem) *ppItem = pItem;
    return pItem ? pItem->commandId : key;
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

// On 0 the caller's string is left as it was. A block listed with an empty hot key still returns
// 1.
int GetHotKeyText(DWORD blockId, CString& out) {
    for (int i = 0; i < g_HotKeyBlocks.GetSize(); ++i) {
        if (g_HotKeyBlocks[i] != blockId) continue;
        out = g_HotKeyTexts[i];
        return 1;
    }
    return 0;
}

// The table comes first; code 1 falls back to the whole-market name, matching the parameter "1"
// that AddCategoryEntries gives its last 'r' entry. Other unknown codes give an empty string.
CString GetCategoryName(BYTE code) {
    for (int i = 0; i < g_CategoryCodes.GetSize(); ++i)
        if (g_CategoryCodes[i] == code) return g_CategoryNames[i];
    return code == 1 ? CString("沪深Ａ股") : CString();
}

// Names must match exactly, and the first of two equal names counts. A miss holds the menu build
// at a message box.
DWORD BlockIdByName(const char* name) {
    for (int i = 0; i < g_BlockNames.GetSize(); ++i)
        if (g_BlockNames[i] == name) return g_BlockIds[i];
    AfxMessageBox(CString("Menu Init2 Fail! Not found BlkID By BlkName: ") + name);
    return BLOCK_ID_LIMIT;
}

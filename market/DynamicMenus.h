#pragma once
// The market menus built at start-up from the configuration files: the quote menu with its
// block tree and user blocks, the stock categories, the rankings, the trading menu with the
// external order programs and the colour styles. Every market entry is a DynamicMenuItem that
// ties a command id to a block key and a type letter.
#include <vector>

#include "market/InitData.h"
#include "market/PageDescriptor.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"

class CMenu;

// One market entry; lives in memory only, so it keeps native sizes.
struct DynamicMenuItem {
    UINT commandId;
    DWORD key;        // block id, or block id + index for category and ranking entries
    char type;        // list kind: 'A'..'Z', 'b'..'f', 'm', 'r'..'x', 'H'
    CString param;    // the configuration value after its letter
    HMENU hPopup;     // the popup that holds the entry
};

enum : UINT {
    QUOTE_MENU_FIRST_ID = 34200,
    USER_BLOCK_FIRST_ID = 34800,
    EXT_PROGRAM_FIRST_ID = 33900,
    EXT_PROGRAM_LAST_ID = 33998,  // every program of the list has its command, up to the news categories
    COLOR_STYLE_FIRST_ID = 34900,
    NEWS_CATEGORY_CHOICE_ID = 35321,
    BLOCK_ID_LIMIT = 10000,
    BLOCK_ID_NONE = 0xFFFFFFFF,      // a name without an id in "BlkIdSys.cfg"
    USER_BLOCK_ID_FIRST = 5000,
    USER_BLOCK_ID_LAST = 5999,
    LOOKUP_MENU_ROW_OFFSET = 0x0FFF7FFD,  // lookup row of a menu entry: its command + this
    LOOKUP_QUICK_CODE_BASE = 0x100002DF,  // + 10 x first code character + second character
};

extern CArray<DynamicMenuItem*, DynamicMenuItem*> g_DynamicMenuItems;  // in creation order
extern UINT g_NextQuoteMenuId;         // next command of the quote menus
extern UINT g_NextUserBlockMenuId;     // next command of the user-block menu
extern int g_NextUserBlockId;          // "BlkAttr.cfg" [System] "NewBlkId": next new block id
extern int g_NextUserBlockIdAtStart;
extern int g_ColorStyleCount;          // entries of the colour-style menu
extern CStringArray g_ExtProgramNames; // "MenuTrade.Cfg" [交易]
extern CStringArray g_ExtProgramPaths;
extern UINT g_F12Command;              // the command F12 posts (0: none)

// The id of a new user block: g_NextUserBlockId, passing over ids "UserBlock" already lists;
// the next one is written to "NewBlkId" at once, so that no later run hands out an id again.
int TakeNewUserBlockId();

// Builds the market menus into the frame's menu bar; nothing when "Menu.Cfg" is missing.
void BuildDynamicMenus(CMenu* pMenuBar);
// Empties the user-block popup (freeing its items) and builds it again from "BlkAttr.cfg";
// false when the menus were never built.
bool RebuildUserBlockPopup();
// Deletes the created popups and items (the frame's menu bar must be gone or not hold them).
void ReleaseDynamicMenus();

DynamicMenuItem* FindMenuItemById(UINT commandId);
// The page a quote-menu or user-block entry opens (its list, or the composite ranking); false
// for a type that opens none.
bool QuoteMenuPage(const DynamicMenuItem& item, PageDescriptor* pd);
DynamicMenuItem* FindMenuItemByKey(DWORD key);
// The command of the first item with the key (bit 0x40000000 ignored); 0 when none.
UINT FindMenuItemIdByKey(DWORD key, DynamicMenuItem** ppItem = nullptr);
DWORD FindMenuItemKeyById(UINT commandId);  // 0 when none
int FindMenuItemIndexById(UINT commandId);  // -1 when none
// The item's text in its popup ("" when none).
CString GetMenuItemText(const DynamicMenuItem* pItem);
// 1 and the hot-key text when "BlkAttr.cfg" [HotKey] has the block, else 0.
int GetHotKeyText(DWORD blockId, CString& out);
// The name of a stock category of "Menu.Cfg" [Stock]; "沪深Ａ股" for an unlisted 1.
CString GetCategoryName(BYTE code);
// The block id of a name of "BlkIdSys.cfg" [BlkId]; BLOCK_ID_NONE after telling the user.
DWORD BlockIdByName(const char* name);
// The caption of a quote list (114) or ranking (272) page; "" for other pages.
CString GetReportPageTitle(const PageDescriptor& pd);

// Keyboard-wizard rows of the hot-key blocks and quick codes, and of the user blocks.
LookupRows MenuCodeRows();
LookupRows UserBlockCodeRows();

// Starts external program i of "MenuTrade.Cfg"; tells the user when it cannot.
void RunExternalProgram(int index);

// The quote menu and the user-block menu: a chosen entry opens its quote list or the composite
// ranking page.
#include <cstdlib>
#include <cstring>

#include "market/DynamicMenus.h"
#include "market/FrameConfig.h"
#include "shell/MainFrame.h"

namespace {

// Market lists sorted by the station on a column, with the column set some of them choose.
struct SortedMarketList {
    char type;
    BYTE column;
    int16_t columnSet;
};
const SortedMarketList kSortedMarketLists[] = {
    { 'r', 43, -1 }, { 's', 53, 9 }, { 't', 8, -1 }, { 'u', 49, 11 }, { 'v', 9, 10 }, { 'w', 47, 12 },
};

}  // namespace

bool QuoteMenuPage(const DynamicMenuItem& item, PageDescriptor* pd) {
    InitPageDescriptor(pd);
    pd->pageId = 114;
    pd->viewOption = -1;
    const BYTE type = (BYTE)item.type;
    const BYTE market = (BYTE)std::atoi(item.param);
    if (type <= 'Z' || (type >= 'b' && type <= 'f')) {
        pd->subId = 0x8400;
    } else if (type == 'm') {
        pd->subId = 0x8100;
        pd->code.key.market = market;
    } else if (type == 'x') {
        pd->pageId = 272;
        pd->subId = 330;
        pd->code.key.market = market;
    } else {
        const SortedMarketList* list = nullptr;
        for (const SortedMarketList& l : kSortedMarketLists)
            if (l.type == (char)type) list = &l;
        if (!list) return false;
        pd->subId = 0x8100 | 0x21 | (DWORD)list->column << 16;
        pd->code.key.market = market;
        pd->viewOption = list->columnSet;
    }
    std::memcpy((BYTE*)&pd->code + 1, &item.key, sizeof item.key);
    for (int i = 0; i < g_BlockTitles.GetSize(); ++i)
        if ((DWORD)g_BlockTitles[i].key == item.key) pd->viewOption = g_BlockTitles[i].header;
    return true;
}

void CMainFrame::OnDynamicQuoteMenu(UINT nId) {
    if (nId < QUOTE_MENU_FIRST_ID || (nId >= g_NextQuoteMenuId && nId < USER_BLOCK_FIRST_ID) || nId >= g_NextUserBlockMenuId)
        return;
    const DynamicMenuItem* item = FindMenuItemById(nId);
    if (!item || !QuoteMenuPage(*item, &m_PendingPage)) return;
    SwitchPage();
}

/*
 * Sets up page descriptors, sorts page ids into groups and moves an instrument page to the id that
 * suits its key's market byte. NormalizePageId rewrites the descriptor in place and, for an index,
 * asks IsOtherIndex, which compares the key with the main index codes held here.
 */
#include "market/PageDescriptor.h"

#include <cstring>

void InitPageDescriptor(PageDescriptor* pd) {
    std::memset(pd, 0, sizeof(*pd));
    pd->pageId = 1;
    pd->code.index = -1;
    pd->viewOption = -1;
}

int IsInstrumentPage(const PageDescriptor* pd) {
    const int id = pd->pageId;
    if ((id >= 16 && id <= 23) || (id >= 29 && id <= 36)) return 1;
    switch (id) {
    case 39: case 47: case 96: case 99: case 611: case 0x8060: case 0x8063:
        return 1;
    default:
        return 0;
    }
}

int IsListPage(const PageDescriptor* pd) {
    return pd->pageId == 64 || pd->pageId == 114;
}

int IsNonReportPage(const PageDescriptor* pd) {
    if (pd->pageId == 114) return 0;
    if (pd->pageId == 272 && pd->subId != 330) return 0;
    return 1;
}

CString g_ShMainIndexCode = "0A0001";
CString g_SzMainIndexCode = "399001";

int IsOtherIndex(InstrumentKey key) {
    const CString& mainIndex = (key.market >> 4) == 1 ? g_ShMainIndexCode : g_SzMainIndexCode;
    // The extra zero byte ends the string even when the code fills its whole field.
    char code[sizeof key.code + 1] = {};
    std::memcpy(code, key.code, sizeof key.code);
    return mainIndex.Find(code) >= 0 ? 0 : 1;
}

void NormalizePageId(PageDescriptor* pd) {
    const BYTE market = pd->code.key.market;
    const bool futures = market >= '0';
    const bool index = !futures && (market & 0x0F) == 0;
    const int id = pd->pageId;
    if (id == 99 || id == 611 || id == 0x8063) {
        pd->pageId = futures ? 0x8063 : index ? 611 : 99;
    } else if (id == 96) {
        // Market 0x10 has low nibble 0, so it goes to page 20, and 0x20 to 33; stocks and futures
        // stay on 96.
        if (index) pd->pageId = (market >> 4) == 1 ? 20 : 33;
    } else if (id >= 16 && id <= 39) {
        if (futures) {
            pd->pageId = 96;
            pd->subId = 0x30;
        } else if (!index) {
            pd->pageId = 96;
        } else if (IsOtherIndex(pd->code.key)) {
            pd->pageId = 39;
        }
    }
}

/*
 * Finds a composite-field link by comparing raw key bytes in array order; the pointer returned
 * aims into the array itself, so growing or shrinking the array can invalidate it.
 */
#include "app/CompositeFields.h"

#include <cstring>

CArray<CompositeFieldLink> g_CompositeFieldLinks;
BYTE g_CompositeLinksChanged = 0;
CArray<DWORD> g_CompositeBlockKeys;
BYTE g_CompositeBlocksChanged = 0;

CompositeFieldLink* FindCompositeFieldLink(const CodeItem* item) {
    if (!item) return nullptr;
    for (int i = 0; i < g_CompositeFieldLinks.GetSize(); ++i) {
        CompositeFieldLink& link = g_CompositeFieldLinks[i];
        const size_t n = link.contractA.selector == CODE_PRODUCT ? 4 : sizeof(InstrumentKey);
        if (memcmp(&link.contractA.key, &item->key, n) == 0) return &link;
    }
    return nullptr;
}

/*
 * Looks up composite-field links by contract and gives their fields quote-table column ids. Fields
 * with the same name in different links share one id and so one column. New ids come from one
 * counter, which must stay above the ids in use; AssignCompositeFieldIds therefore raises it over
 * the links before it hands any out.
 */
#include "market/CompositeFields.h"

#include <cstring>

#include "market/InstrumentLookup.h"

CArray<CompositeFieldLink> g_CompositeFieldLinks;
BYTE g_CompositeLinksChanged = 0;
CArray<DWORD> g_CompositeBlockKeys;
BYTE g_CompositeBlocksChanged = 0;
WORD g_NextCompositeFieldId = FIRST_COMPOSITE_FIELD_ID;

CompositeFieldLink* FindCompositeFieldLink(const CodeItem* item) {
    if (!item) return nullptr;
    for (int i = 0; i < g_CompositeFieldLinks.GetSize(); ++i) {
        CompositeFieldLink& link = g_CompositeFieldLinks[i];
        // A link for a whole product matches on the first 4 key bytes, so it also covers that
        // product's single contracts.
        const size_t n = link.contractA.selector == CODE_PRODUCT ? 4 : sizeof(InstrumentKey);
        if (memcmp(&link.contractA.key, &item->key, n) == 0) return &link;
    }
    return nullptr;
}

int ResolveLinkContract(CodeItem* item) {
    if (!item) return 0;
    // Saved first because the resolving call works on the item in place.
    const BYTE selector = item->selector;
    const int resolved = ResolveContinuousContract(item);
    if (selector == CODE_PRODUCT) item->selector = CODE_PRODUCT;
    return resolved;
}

void RaiseNextCompositeFieldId(const CompositeFieldLink& link) {
    for (const CompositeFieldDef& field : link.fields) {
        const WORD id = field.fieldId;
        // 0xFFFF is passed over because adding 1 would wrap the counter to 0. With the counter at
        // 4096, id 4100 moves it to 4101.
        if (id >= g_NextCompositeFieldId && id < 0xFFFF) g_NextCompositeFieldId = (WORD)(id + 1);
    }
}

namespace {

// The id of a used field named `name` in any link but `nSkip`; 0 when none.
WORD SharedFieldId(const char* name, int nSkip) {
    for (int i = 0; i < g_CompositeFieldLinks.GetSize(); ++i) {
        if (i == nSkip) continue;
        for (const CompositeFieldDef& field : g_CompositeFieldLinks[i].fields) {
            // Fields are filled from the front; the first without a formula ends the list.
            if (!field.formulaName[0]) break;
            if (strncmp(field.fieldName, name, sizeof field.fieldName) == 0) return field.fieldId;
        }
    }
    return 0;
}

}  // namespace

void AssignCompositeFieldIds(int nLink) {
    if (nLink < 0 || nLink >= g_CompositeFieldLinks.GetSize()) return;
    // Ids handed out must not meet ids in use, even before the first rebuild raised the counter.
    for (int i = 0; i < g_CompositeFieldLinks.GetSize(); ++i) RaiseNextCompositeFieldId(g_CompositeFieldLinks[i]);
    for (CompositeFieldDef& field : g_CompositeFieldLinks[nLink].fields) {
        if (!field.formulaName[0]) break;
        // A shared id takes precedence even over an id the field already has, which keeps equal
        // names in one column.
        const WORD shared = SharedFieldId(field.fieldName, nLink);
        if (shared) field.fieldId = shared;
        // A field saved again keeps its column.
        else if (field.fieldId < FIRST_COMPOSITE_FIELD_ID) field.fieldId = g_NextCompositeFieldId++;
    }
}

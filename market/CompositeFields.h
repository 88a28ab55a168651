#pragma once
// Composite-field links: formula-computed quote-table columns tied to a contract and up to
// three related contracts ("FmFld.dat").
#include <cstddef>

#include "market/Instrument.h"
#include "platform/core/Collections.h"

#pragma pack(push, 1)
struct CompositeFieldDef {
    char formulaName[9];
    char fieldName[17];    // the column title
    BYTE paramCount;       // 0..6
    BYTE params[6][4];     // as the formula's parameter records hold them
    BYTE decimals;         // 255: the price decimals of contract A
    WORD fieldId;          // quote-table column id, 4096 or more
    double lastValue;
};
struct CompositeFieldLink {
    CodeItem contractA;
    CodeItem related[3];   // B, C, D; all zero when not used
    int16_t stamps[3];     // quote counters of B, C, D at the last fill
    CompositeFieldDef fields[5];
};
#pragma pack(pop)
static_assert(sizeof(CompositeFieldDef) == 62);
static_assert(offsetof(CompositeFieldDef, decimals) == 51);
static_assert(offsetof(CompositeFieldDef, lastValue) == 54);
static_assert(sizeof(CompositeFieldLink) == 356);
static_assert(offsetof(CompositeFieldLink, stamps) == 40);
static_assert(offsetof(CompositeFieldLink, fields) == 46);

constexpr int COMPOSITE_FIELD_COUNT = 5;
constexpr int COMPOSITE_RELATED_COUNT = 3;
constexpr WORD FIRST_COMPOSITE_FIELD_ID = 4096;
constexpr BYTE COMPOSITE_OWN_DECIMALS = 255;  // the price decimals of contract A

extern CArray<CompositeFieldLink> g_CompositeFieldLinks;
extern BYTE g_CompositeLinksChanged;
// The menu keys of the lists that show composite-field columns, and whether that list changed.
extern CArray<DWORD> g_CompositeBlockKeys;
extern BYTE g_CompositeBlocksChanged;
// The next quote-table column id for a field name no link uses yet.
extern WORD g_NextCompositeFieldId;

// A link's contract made concrete as ResolveContinuousContract does, except that a whole
// product stays one: its selector is kept.
int ResolveLinkContract(CodeItem* item);
// Raises g_NextCompositeFieldId above the field ids of the link.
void RaiseNextCompositeFieldId(const CompositeFieldLink& link);
// Gives the used fields of a saved link their ids: the id of a field of the same name in
// another link, else the field's own id, else a new one.
void AssignCompositeFieldIds(int nLink);

// The first link whose contract A is the item: the first 4 key bytes for a link of a whole
// product (selector 0xFF), else all 7. Null when none.
CompositeFieldLink* FindCompositeFieldLink(const CodeItem* item);

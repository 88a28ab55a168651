#pragma once
// Composite-field links: formula-computed quote-table columns tied to a contract and up to
// three related contracts ("FmFld.dat").
#include <cstddef>

#include "app/Instrument.h"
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

extern CArray<CompositeFieldLink> g_CompositeFieldLinks;
extern BYTE g_CompositeLinksChanged;
// The menu keys of the lists that show composite-field columns, and whether that list changed.
extern CArray<DWORD> g_CompositeBlockKeys;
extern BYTE g_CompositeBlocksChanged;

// The first link whose contract A is the item: the first 4 key bytes for a link of a whole
// product (selector 0xFF), else all 7. Null when none.
CompositeFieldLink* FindCompositeFieldLink(const CodeItem* item);

#pragma once
// The remembered widths of the side quote panels, one per instrument class ("FormWid.dat").
#include <cstddef>

#include "market/Instrument.h"
#include "platform/core/Collections.h"

#pragma pack(push, 1)
struct PanelWidthEntry {
    CodeItem code;
    int32_t width;
};
#pragma pack(pop)
static_assert(sizeof(PanelWidthEntry) == 14);

extern CArray<PanelWidthEntry> g_PanelWidths;
extern BYTE g_PanelWidthsDirty;

// Whether two keys are of one class: stocks of one category, '5' with '5', futures markets '0'
// to '?', 'P' to 'S', '`' to 'd', else the same market byte.
bool SamePanelClass(const InstrumentKey& a, const InstrumentKey& b);
// Width -1 only finds the entry of the code's class (null when none); another width sets it,
// appending an entry with the code when there is none.
PanelWidthEntry* RememberPanelWidth(const CodeItem& code, int nWidth);

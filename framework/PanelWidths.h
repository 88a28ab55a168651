#pragma once
// The remembered widths of the side quote panels, one per instrument class ("FormWid.dat").
#include <cstddef>

#include "app/Instrument.h"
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

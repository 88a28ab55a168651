#include "framework/PanelWidths.h"

CArray<PanelWidthEntry> g_PanelWidths;
BYTE g_PanelWidthsDirty = 0;

#pragma once
// Colour files (".clr"): the user's deviations from the colours of "InitColor.cfg" and four
// quote-table style settings, and the drawing colours cached from the registry.
#include "app/AppPaths.h"  // g_GridRaster
#include "platform/core/Types.h"

extern BYTE g_CompactQuoteStyle;  // [Setup] "简洁风格"
extern BYTE g_OddEvenBackDiff;    // [Setup] "OddEvenBackDiff": alternate rows differ
extern BYTE g_RefreshWay;         // [Setup] "RefreshWay": 0 text, 1 background, 2 no highlight

// Colours 21, 80, 51, 65, 21, 34, 51, 41 and 22 of the registry, in this order, for the chart
// and list drawing code.
enum { CACHED_DRAW_COLOURS = 9 };
extern COLORREF g_CachedDrawColours[CACHED_DRAW_COLOURS];

// Applies a colour file over the defaults of "InitColor.cfg" and reads its style settings.
void LoadColorFile(const char* path);
void CacheDrawColours();

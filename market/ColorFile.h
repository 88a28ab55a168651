#pragma once
// Colour files (".clr"): the user's deviations from the colours of "InitColor.cfg" and four
// quote-table style settings, and the drawing colours cached from the registry.
#include <vector>

#include "market/AppPaths.h"  // g_GridRaster
#include "platform/core/String.h"
#include "platform/core/Types.h"

extern BYTE g_CompactQuoteStyle;  // [Setup] "简洁风格"
extern BYTE g_OddEvenBackDiff;    // [Setup] "OddEvenBackDiff": alternate rows differ
extern BYTE g_RefreshWay;         // [Setup] "RefreshWay": 0 text, 1 background, 2 no highlight

// Colours 21, 80, 51, 65, 21, 34, 51, 41 and 22 of the registry, in this order, for the chart
// and list drawing code.
enum { CACHED_DRAW_COLOURS = 9 };
extern COLORREF g_CachedDrawColours[CACHED_DRAW_COLOURS];

// The cross-hair colour: the registry and the colour files hold it as a mask that is XORed
// with the background colour 1, so the line shows on any background and a second draw removes it.
enum { COLOR_ID_BACKGROUND = 1, COLOR_ID_CROSSHAIR_MASK = 39 };
COLORREF CrosshairMaskToColor(COLORREF mask, COLORREF background);  // also the inverse

// One colour of the catalogue, "InitColor.cfg" [颜色], in its display order.
struct ColorCatalogueEntry {
    CString name;      // the key: the colour's name as the user sees it
    DWORD id { 0 };
    COLORREF value { 0 };  // the default
};
// The catalogue of the program folder; empty when the file is missing.
std::vector<ColorCatalogueEntry> ReadColorCatalogue();

// Applies a colour file over the defaults of "InitColor.cfg" and reads its style settings.
void LoadColorFile(const char* path);
void CacheDrawColours();

// Rewrites [颜色] of a colour file with the catalogue colours whose value differs from their
// default ("id value" in hexadecimal), in one write: a failure leaves the file as it was. A
// missing file is created. FALSE when the file could not be written.
BOOL WriteColorDeviations(const char* path, const std::vector<ColorCatalogueEntry>& catalogue,
                          const std::vector<COLORREF>& values);
// One [Setup] value of a colour file; a missing file is created. FALSE when it could not be written.
BOOL WriteColorSetup(const char* path, const char* key, int value);

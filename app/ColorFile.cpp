/*
 * Turns colour settings on disk into the colours and style bytes the drawing code uses. The
 * defaults form a catalogue, the user's file overwrites single entries in it, and only then does
 * each entry go to g_SysControl. The drawing cache is refilled last because it holds copies: a
 * colour set later stays out of it until CacheDrawColours runs again.
 */
#include "app/ColorFile.h"

#include <cstdio>
#include <vector>

#include "app/AppPaths.h"
#include "app/IniFile.h"
#include "app/SysControl.h"
#include "platform/core/Ini.h"

BYTE g_CompactQuoteStyle = 0;
BYTE g_OddEvenBackDiff = 0;
BYTE g_RefreshWay = 0;
COLORREF g_CachedDrawColours[CACHED_DRAW_COLOURS] = {};

namespace {

struct CatalogueColour {
    unsigned id;
    COLORREF value;
};

BYTE SetupByte(const char* key, int max, const char* path) {
    int v = (int)GetPrivateProfileInt("Setup", key, 0, path);
    return (v < 0 || v > max) ? 0 : (BYTE)v;
}

}  // namespace

void LoadColorFile(const char* path) {
    CStringArray values;
    ReadIniSectionValues("颜色", values, g_AppDir + "InitColor.cfg");
    std::vector<CatalogueColour> catalogue;
    for (int i = 0; i < values.GetSize(); ++i) {
        unsigned id = 0, r = 0, g = 0, b = 0;
        std::sscanf(values[i], "%x%u%u%u", &id, &r, &g, &b);
        catalogue.push_back({ id, RGB(r, g, b) });
    }

    values.RemoveAll();
    ReadIniSectionValues("颜色", values, path);
    for (int i = 0; i < values.GetSize(); ++i) {
        unsigned id = 0, value = 0;
        // Ids are hexadecimal in both files, but here the colour is one hexadecimal COLORREF with
        // red in the low byte: "15 ff" makes colour 21 pure red. Ids without a default are
        // ignored.
        if (std::sscanf(values[i], "%x%x", &id, &value) != 2) continue;
        for (CatalogueColour& c : catalogue) {
            if (c.id != id) continue;
            c.value = value;
            break;
        }
    }
    for (const CatalogueColour& c : catalogue) g_SysControl.SetColor((int)c.id, c.value, 1);

    g_CompactQuoteStyle = (BYTE)GetPrivateProfileInt("Setup", "简洁风格", 0, path);
    g_OddEvenBackDiff = (BYTE)GetPrivateProfileInt("Setup", "OddEvenBackDiff", 0, path);
    g_RefreshWay = SetupByte("RefreshWay", 2, path);
    g_GridRaster = SetupByte("Grid", 3, path);
    CacheDrawColours();
}

void CacheDrawColours() {
    static const int kIds[CACHED_DRAW_COLOURS] = { 21, 80, 51, 65, 21, 34, 51, 41, 22 };
    for (int i = 0; i < CACHED_DRAW_COLOURS; ++i) g_CachedDrawColours[i] = GetColor(kIds[i]);
}

/*
 * Reads the colour catalogue, lays a user's colour file over it, and writes changed colours and
 * settings back. Loading goes from catalogue defaults through the file's overrides into
 * g_SysControl, then reads the style settings and refreshes the drawing cache. The writing
 * functions touch only the file, so neither the registry nor the cache follows a write by itself.
 */
#include "market/ColorFile.h"

#include <cstdio>
#include <string>

#include "market/AppPaths.h"
#include "market/IniFile.h"
#include "market/SysControl.h"
#include "platform/core/Ini.h"

BYTE g_CompactQuoteStyle = 0;
BYTE g_OddEvenBackDiff = 0;
BYTE g_RefreshWay = 0;
COLORREF g_CachedDrawColours[CACHED_DRAW_COLOURS] = {};

namespace {

constexpr COLORREF kRgbMask = 0xFFFFFF;

BYTE SetupByte(const char* key, int max, const char* path) {
    // A value out of range falls back to 0 and is not clamped: with a maximum of 2, a stored 3
    // reads as 0.
    int v = (int)GetPrivateProfileInt("Setup", key, 0, path);
    return (v < 0 || v > max) ? 0 : (BYTE)v;
}

}  // namespace

// XOR undoes itself: mask 0x0000FF on background 0x00FFFF gives 0x00FF00, and the same call on
// that gives 0x0000FF again.
COLORREF CrosshairMaskToColor(COLORREF mask, COLORREF background) { return (mask ^ background) & kRgbMask; }

std::vector<ColorCatalogueEntry> ReadColorCatalogue() {
    CStringArray names, values;
    ReadIniSectionPairs("颜色", names, values, g_AppDir + "InitColor.cfg");
    std::vector<ColorCatalogueEntry> catalogue;
    for (int i = 0; i < values.GetSize(); ++i) {
        unsigned id = 0, r = 0, g = 0, b = 0;
        // The id is hexadecimal and the components decimal: "15 255 128 0" is id 21 with RGB(255,
        // 128, 0). An id alone is enough; missing components stay 0.
        if (std::sscanf(values[i], "%x%u%u%u", &id, &r, &g, &b) < 1) continue;  // not a colour line
        catalogue.push_back({ names[i], id, RGB(r, g, b) });
    }
    return catalogue;
}

void LoadColorFile(const char* path) {
    std::vector<ColorCatalogueEntry> catalogue = ReadColorCatalogue();

    CStringArray values;
    ReadIniSectionValues("颜色", values, path);
    for (int i = 0; i < values.GetSize(); ++i) {
        unsigned id = 0, value = 0;
        // Both numbers are hexadecimal here and both are required. Ids outside the catalogue are
        // dropped, and of two lines with one id the later wins.
        if (std::sscanf(values[i], "%x%x", &id, &value) != 2) continue;
        for (ColorCatalogueEntry& c : catalogue) {
            if (c.id != id) continue;
            // Only the colour bits: a value with the top byte set would read as "no colour".
            c.value = value & kRgbMask;
            break;
        }
    }
    // Sets defaults as well as overrides, so a catalogue colour changed by an earlier file returns
    // to its default when this file does not name it.
    for (const ColorCatalogueEntry& c : catalogue) g_SysControl.SetColor((int)c.id, c.value, 1);

    g_CompactQuoteStyle = GetPrivateProfileInt("Setup", "简洁风格", 0, path) != 0;
    g_OddEvenBackDiff = GetPrivateProfileInt("Setup", "OddEvenBackDiff", 0, path) != 0;
    g_RefreshWay = SetupByte("RefreshWay", 2, path);
    g_GridRaster = SetupByte("Grid", 3, path);
    // Must follow the SetColor loop, because the cache is a snapshot of the registry.
    CacheDrawColours();
}

void CacheDrawColours() {
    static const int kIds[CACHED_DRAW_COLOURS] = { 21, 80, 51, 65, 21, 34, 51, 41, 22 };
    for (int i = 0; i < CACHED_DRAW_COLOURS; ++i) g_CachedDrawColours[i] = GetColor(kIds[i]);
}

BOOL WriteColorDeviations(const char* path, const std::vector<ColorCatalogueEntry>& catalogue,
                          const std::vector<COLORREF>& values) {
    // The whole section as "key=value\0...\0\0", written at once.
    std::string section;
    // The two lists are paired by index, so values must be in catalogue order.
    for (size_t i = 0; i < catalogue.size() && i < values.size(); ++i) {
        if (values[i] == catalogue[i].value) continue;
        CString line;
        line.Format("%s=%x %x", catalogue[i].name.c_str(), (unsigned)catalogue[i].id, (unsigned)values[i]);
        // The extra character takes the line's terminator along, which separates the entries.
        section.append(line.c_str(), (size_t)line.GetLength() + 1);
    }
    // With no deviations left the null key deletes the section, so the next load yields pure
    // defaults.
    if (section.empty()) return WritePrivateProfileString("颜色", nullptr, nullptr, path);
    section.push_back('\0');
    return WritePrivateProfileSection("颜色", section.data(), path);
}

BOOL WriteColorSetup(const char* path, const char* key, int value) {
    CString text;
    text.Format("%d", value);
    return WritePrivateProfileString("Setup", key, text, path);
}

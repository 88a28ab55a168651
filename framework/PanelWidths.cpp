/*
 * Keeps one width per instrument class in a global array, searched in order by SamePanelClass; the
 * code stored in an entry stands for its whole class.
 */
#include "framework/PanelWidths.h"

#include <algorithm>

CArray<PanelWidthEntry> g_PanelWidths;
BYTE g_PanelWidthsDirty = 0;

namespace {

bool Within(BYTE m, BYTE low, BYTE high) { return m >= low && m <= high; }

}  // namespace

bool SamePanelClass(const InstrumentKey& a, const InstrumentKey& b) {
    const BYTE x = a.market, y = b.market;
    if (IsStockKey(&a) && IsStockKey(&b)) return (x & 0x0F) == (y & 0x0F);
    // Must come before the range test below, since '5' also lies between '0' and '?' and would
    // join the other futures markets.
    if (x == '5' || y == '5') return x == y;
    if (Within(x, '0', '?') && Within(y, '0', '?')) return true;
    if (Within(x, 'P', 'S') && Within(y, 'P', 'S')) return true;
    if (Within(x, '`', 'd') && Within(y, '`', 'd')) return true;
    return x == y;
}

PanelWidthEntry* RememberPanelWidth(const CodeItem& code, int nWidth) {
    for (int i = 0; i < g_PanelWidths.GetSize(); ++i) {
        if (!SamePanelClass(g_PanelWidths[i].code.key, code.key)) continue;
        if (nWidth != -1) g_PanelWidths[i].width = nWidth;
        return &g_PanelWidths[i];
    }
    if (nWidth == -1) return nullptr;
    PanelWidthEntry entry {};
    entry.code = code;
    entry.width = nWidth;
    // The array grows by an eighth of its size, 8 to 1024 entries at a time.
    const int size = g_PanelWidths.GetSize();
    // Growing can move the array, so entry pointers returned earlier must not be kept across a
    // call that appends.
    g_PanelWidths.SetSize(size + 1, std::clamp(size / 8, 8, 1024));
    g_PanelWidths[size] = entry;
    return &g_PanelWidths[size];
}

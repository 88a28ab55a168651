/*
 * Finds the saved layout for a chart and picks the record a changed layout goes to. The lookups
 * compare class, flags and period, or the two contracts of a spread. The slot functions return
 * null when nothing changed; otherwise they reuse the matching record, add one, or, in a full
 * table, recycle the one with the lowest lastUsed. They hand out pointers into the tables, so room
 * up to the limit is reserved before a pointer is given out.
 */
#include "analysis/ChartLayouts.h"

#include <cmath>
#include <cstring>

namespace {

// Contracts compare by key and selector: a cached table index says nothing about a layout.
bool SameContract(const BYTE* a, const BYTE* b) {
    return std::memcmp(a, b, sizeof(InstrumentKey)) == 0 && a[offsetof(CodeItem, selector)] == b[offsetof(CodeItem, selector)];
}

template <class RECORD>
void Reserve(CArray<RECORD>& records, int nLimit) {
    const int n = records.GetSize();
    if (n >= nLimit) return;
    // Growing to the limit and back keeps the capacity: no later append moves a record.
    records.SetSize(nLimit);
    records.RemoveAt(n, nLimit - n);
}

// Equal ages give the lowest index. An empty table would also give 0, so callers ask only once a
// table is full.
template <class RECORD>
int OldestRecord(const CArray<RECORD>& records) {
    int oldest = 0;
    for (int i = 1; i < records.GetSize(); ++i) {
        if (records[i].lastUsed < records[oldest].lastUsed) oldest = i;
    }
    return oldest;
}

}  // namespace

void ReserveLayoutRecords(LayoutTable<ChartLayoutRecord>& table) { Reserve(table.records, LAYOUT_TABLE_LIMIT); }
void ReserveLayoutRecords(LayoutTable<SpreadLayoutRecord>& table) { Reserve(table.records, SPREAD_LAYOUT_LIMIT); }

int LayoutFamily(int nDayCount, int nPeriod) {
    if (nDayCount != 0) return LAYOUT_INTRADAY;
    return nPeriod == 0 ? LAYOUT_TICK : LAYOUT_KLINE;
}

int CompareLayoutKeyAnyPeriod(const ChartLayoutRecord& record, const LayoutKey& key) {
    // A record of period 0 matches on flags alone, where bit 0x04 on both sides is enough: 0x04
    // serves 0x06.
    if (record.period == 0) {
        if (record.chartFlags == key.chartFlags) return 0;
        return (record.chartFlags & 0x04) && (key.chartFlags & 0x04) ? 0 : 1;
    }
    if (record.chartFlags != key.chartFlags) return 1;
    // Without flags the low four bits of the market decide: 0x11 and 0x21 share a layout, 0x11 and
    // 0x12 do not.
    if (key.chartFlags == 0) return (record.code.key.market & 0x0F) == (key.code.key.market & 0x0F) ? 0 : 1;
    if (key.chartFlags & 0x02) return std::memcmp(&record.code.key, &key.code.key, 4) == 0 ? 0 : 1;
    return 0;
}

int CompareLayoutKey(const ChartLayoutRecord& record, const LayoutKey& key) {
    if (record.period != 0 && record.period != key.period) return 1;
    return CompareLayoutKeyAnyPeriod(record, key);
}

ChartLayoutBlock* FindLayout(int nFamily, const LayoutKey& key, int16_t* pIndex, BYTE* pMatch) {
    LayoutTable<ChartLayoutRecord>& table = g_ChartLayouts[nFamily];
    ReserveLayoutRecords(table);
    CArray<ChartLayoutRecord>& records = table.records;
    for (int i = 0; i < records.GetSize(); ++i) {
        if (CompareLayoutKey(records[i], key) == 0) {
            *pIndex = (int16_t)i;
            *pMatch = LAYOUT_MATCH_EXACT;
            return &records[i].block;
        }
    }
    // A second pass, so that an exact match late in the table wins over an earlier one of another
    // period.
    if (key.period != 0) {
        for (int i = 0; i < records.GetSize(); ++i) {
            if (CompareLayoutKeyAnyPeriod(records[i], key) == 0) {
                *pIndex = (int16_t)i;
                *pMatch = LAYOUT_MATCH_OTHER_PERIOD;
                return &records[i].block;
            }
        }
    }
    *pIndex = LAYOUT_INDEX_DEFAULT;
    *pMatch = LAYOUT_MATCH_DEFAULT;
    return &table.defaultBlock;
}

ChartLayoutRecord* FindLayoutSlot(int nFamily, const LayoutKey& key, const ChartLayoutBlock& block,
                                  int16_t nBoundIndex) {
    LayoutTable<ChartLayoutRecord>& table = g_ChartLayouts[nFamily];
    ReserveLayoutRecords(table);
    CArray<ChartLayoutRecord>& records = table.records;
    ChartLayoutRecord* bound = nullptr;
    // The bound record may have been recycled for another chart since, so its key is checked
    // before its block is compared.
    if (nBoundIndex >= 0 && nBoundIndex < records.GetSize() &&
        CompareLayoutKeyAnyPeriod(records[nBoundIndex], key) == 0) {
        bound = &records[nBoundIndex];
        if (std::memcmp(&bound->block, &block, sizeof block) == 0) return nullptr;
    } else if (nBoundIndex == LAYOUT_INDEX_DEFAULT && std::memcmp(&table.defaultBlock, &block, sizeof block) == 0) {
        return nullptr;
    }
    // A layout borrowed from another period is not overwritten; the search goes on for a record of
    // this period.
    if (bound && CompareLayoutKey(*bound, key) == 0) return bound;
    for (int i = 0; i < records.GetSize(); ++i) {
        if (CompareLayoutKey(records[i], key) == 0) return &records[i];
    }
    // The recycled record still holds its old code, flags and period; only a fresh one has them
    // filled in here.
    if (records.GetSize() >= LAYOUT_TABLE_LIMIT) return &records[OldestRecord(records)];
    ChartLayoutRecord fresh {};
    fresh.code = key.code;
    fresh.chartFlags = key.chartFlags;
    fresh.period = key.period;
    return &records[records.Add(fresh)];
}

int CompareSpreadKey(const SpreadLayoutRecord& record, const BYTE* pHeader) {
    const BYTE* r = (const BYTE*)&record;
    return SameContract(r, pHeader) && SameContract(r + sizeof(CodeItem), pHeader + sizeof(CodeItem)) ? 0 : 1;
}

int FindSpreadLayout(const BYTE* pHeader) {
    CArray<SpreadLayoutRecord>& records = g_SpreadLayouts.records;
    for (int i = 0; i < records.GetSize(); ++i) {
        if (CompareSpreadKey(records[i], pHeader) == 0) return i;
    }
    return -1;
}

SpreadLayoutRecord* FindSpreadLayoutSlot(const BYTE* pHeader, const ChartLayoutBlock& block) {
    ReserveLayoutRecords(g_SpreadLayouts);
    CArray<SpreadLayoutRecord>& records = g_SpreadLayouts.records;
    const int found = FindSpreadLayout(pHeader);
    if (found >= 0) {
        SpreadLayoutRecord& r = records[found];
        // Only the first 40 of the 56 header bytes count as a change; a difference in the last 16
        // alone still returns null.
        if (std::memcmp(&r, pHeader, SPREAD_HEADER_COMPARED) == 0 && std::memcmp(&r.block, &block, sizeof block) == 0)
            return nullptr;
        return &r;
    }
    if (records.GetSize() >= SPREAD_LAYOUT_LIMIT) return &records[OldestRecord(records)];
    SpreadLayoutRecord fresh {};
    std::memcpy(&fresh, pHeader, SPREAD_HEADER_SIZE);
    return &records[records.Add(fresh)];
}

bool IsValidLayoutBlock(const ChartLayoutBlock& block) {
    const int panes = block.paneCount;
    if (panes > 15) return false;
    // All 15 heights are checked, whatever paneCount says; the isfinite test is needed because NaN
    // would pass both comparisons.
    for (int i = 0; i < 15; ++i) {
        float h;
        std::memcpy(&h, (const BYTE*)&block + offsetof(ChartLayoutBlock, paneHeights) + 4 * i, sizeof h);
        if (!std::isfinite(h) || h < 0 || h > 1) return false;
    }
    for (const LayoutIndicatorEntry& e : block.indicators) {
        // An empty name ends the list, and the entries behind it are not checked.
        if (e.name[0] == 0) break;
        if (!std::memchr(e.name, 0, sizeof e.name)) return false;
        // The top bit of pane is masked off: 0x83 counts as pane 3 and passes, 0x8F counts as 15
        // and fails.
        if ((e.pane & 0x7F) >= 15 || e.paramCount > 6 || e.colorCount > 6) return false;
    }
    return true;
}

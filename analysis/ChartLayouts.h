#pragma once
// Saved chart layouts: which layout serves a chart (by instrument class, flags and period, or
// by the two contracts of a spread), which record a changed layout is written to (the least
// recently used one once a table is full), and the checks a layout read from a file must pass.
#include "market/ChartData.h"

// What a single-instrument chart looks its layout up by: the first 12 bytes of its record.
struct LayoutKey {
    CodeItem code;
    BYTE chartFlags;
    BYTE period;
};

// How a layout was found.
enum : BYTE { LAYOUT_MATCH_EXACT = 0, LAYOUT_MATCH_OTHER_PERIOD = 1, LAYOUT_MATCH_DEFAULT = 4 };
enum { LAYOUT_INDEX_DEFAULT = -2, LAYOUT_TABLE_LIMIT = 300, SPREAD_LAYOUT_LIMIT = 100 };
enum { SPREAD_HEADER_SIZE = 56, SPREAD_HEADER_COMPARED = 40 };

// The family of a chart: intraday with a day count, else ticks for period 0, else K-line.
int LayoutFamily(int nDayCount, int nPeriod);

// 0 when the record serves the key.
int CompareLayoutKey(const ChartLayoutRecord& record, const LayoutKey& key);
int CompareLayoutKeyAnyPeriod(const ChartLayoutRecord& record, const LayoutKey& key);
// The block for the key: exact, else (not for ticks) of the same class in another period, else
// the family's default block (index LAYOUT_INDEX_DEFAULT).
ChartLayoutBlock* FindLayout(int nFamily, const LayoutKey& key, int16_t* pIndex, BYTE* pMatch);
// The record a captured block goes to; null when it equals the layout the view is bound to.
ChartLayoutRecord* FindLayoutSlot(int nFamily, const LayoutKey& key, const ChartLayoutBlock& block,
                                  int16_t nBoundIndex);

// Spread layouts are told apart by their two contracts (keys and selectors).
int CompareSpreadKey(const SpreadLayoutRecord& record, const BYTE* pHeader);
int FindSpreadLayout(const BYTE* pHeader);  // index or -1
SpreadLayoutRecord* FindSpreadLayoutSlot(const BYTE* pHeader, const ChartLayoutBlock& block);

// A block read from a file: counts, names and heights within their bounds.
bool IsValidLayoutBlock(const ChartLayoutBlock& block);
// Room for the table's limit, taken once: views point into the records, which must never move.
void ReserveLayoutRecords(LayoutTable<ChartLayoutRecord>& table);
void ReserveLayoutRecords(LayoutTable<SpreadLayoutRecord>& table);

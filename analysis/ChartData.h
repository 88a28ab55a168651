#pragma once
// The chart data the frame loads and saves for the technical analysis: chart layouts, default
// indicator lists, the user-drawing ring and the dividend files.
#include <cstddef>

#include "platform/core/Collections.h"
#include "platform/core/File.h"

enum {
    CHART_LAYOUT_HEADER_SIZE = 1261,
    KLINE_LAYOUT_RECORD_SIZE = 1317,  // "Cvi.dat"
    CHART_LAYOUT_RECORD_SIZE = 1277,  // "TorPanhou.dat", "TorTick.dat", "TorZoushi.dat"
};
// Chart kinds, in the order of the layout files and the default indicator lists.
enum { CHART_KLINE, CHART_MULTI, CHART_TICK, CHART_MINUTE, CHART_KIND_COUNT };

// The header block and layout records of one chart kind.
struct ChartLayoutSet {
    BYTE header[CHART_LAYOUT_HEADER_SIZE];
    int recordSize;
    CByteArray records;  // whole records, back to back
    BYTE changed;
    int GetCount() const { return records.GetSize() / recordSize; }
};
extern ChartLayoutSet g_ChartLayouts[CHART_KIND_COUNT];

extern CStringArray g_DefaultIndicatorLists[CHART_KIND_COUNT];

// The multi-contract analysis set-up (1316 bytes) followed by its display mode byte.
enum { SPREAD_SETUP_SIZE = 1316 };
extern BYTE g_SpreadAnalysisSetup[SPREAD_SETUP_SIZE + 1];
enum { SPREAD_CONTRACT_A = 0, SPREAD_CONTRACT_B = 10 };  // CodeItems in the set-up

// The chart pages' double-click toggle; a page switch to another instrument resets it.
extern int16_t g_DblClkToggle;

#pragma pack(push, 1)
struct DrawingIndexHeader {
    int32_t magic;     // 462
    int32_t capacity;  // ring slots, 1..200
    int32_t count;     // entries that follow
    int32_t nextFree;  // next free offset in "TechDraw.dat", 0..10000
};
struct DrawingEntry {
    BYTE chartKey[23];
    int32_t offset;  // of the drawing block in "TechDraw.dat"
    int16_t length;
};
struct DividendIndexRecord {
    char code[6];
    int32_t offset;  // of the stock's block in the data file; negative: none
    int16_t count9;  // 9-byte items
    int16_t count5;  // 5-byte items
};
#pragma pack(pop)
static_assert(sizeof(DrawingIndexHeader) == 16);
static_assert(sizeof(DrawingEntry) == 29);
static_assert(offsetof(DrawingEntry, offset) == 23);
static_assert(sizeof(DividendIndexRecord) == 14);
static_assert(offsetof(DividendIndexRecord, count9) == 10);

enum { DRAWING_MAGIC = 462, DRAWING_DEFAULT_CAPACITY = 20 };

// The user drawings: a ring of entries (a slot whose first byte is 0 is free).
struct DrawingRing {
    CArray<DrawingEntry> slots;  // capacity slots
    int nextWrite { 0 };
    int nextFree { 0 };
    int GetCapacity() const { return slots.GetSize(); }
};
extern DrawingRing g_DrawingRing;

// The dividend files of one market, open for the whole run.
struct DividendFileSet {
    CFile indexFile;
    CFile dataFile;
    int count { 0 };
    int capacity { 0 };
    CArray<DividendIndexRecord> records;  // sorted by code
};
enum { DIVIDEND_SH, DIVIDEND_SZ };
extern DividendFileSet g_DividendFiles[2];

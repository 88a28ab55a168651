#pragma once
// The chart data the frame loads and saves for the technical analysis: chart layouts, default
// indicator lists, the user-drawing ring and the dividend files.
#include <cstddef>

#include "market/Instrument.h"
#include "platform/core/Collections.h"
#include "platform/core/File.h"

#pragma pack(push, 1)
// One indicator of a layout block.
struct LayoutIndicatorEntry {
    char name[9];        // NUL-terminated; an empty name ends the list
    BYTE pane;           // bits 0-6 the pane; bit 7: the pane's overlay indicator
    BYTE paramCount;     // 0: the formula's defaults
    float params[6];
    BYTE colorCount;     // 0: the formula's colours
    DWORD colors[6];
};
// What a chart remembers of its panes: their heights and their indicators in pane order.
struct ChartLayoutBlock {
    BYTE paneCount;
    float paneHeights[15];  // fractions of the page's client height
    LayoutIndicatorEntry indicators[20];
};
// A layout of the K-line, tick and intraday families.
struct ChartLayoutRecord {
    CodeItem code;       // the instrument the record was made for
    BYTE chartFlags;
    BYTE period;
    int32_t lastUsed;    // time of last use
    ChartLayoutBlock block;
};
// A layout of the spread family: the head of the spread set-up, then the block.
struct SpreadLayoutRecord {
    CodeItem contracts[4];  // A, B, D, E
    BYTE contractTypes[2];  // of A's and B's futures contracts
    BYTE ratioFirst;
    float multiplier;
    float addend;
    BYTE period;
    int32_t lastUsed;
    ChartLayoutBlock block;
};
#pragma pack(pop)
static_assert(sizeof(LayoutIndicatorEntry) == 60);
static_assert(offsetof(LayoutIndicatorEntry, params) == 11);
static_assert(offsetof(LayoutIndicatorEntry, colors) == 36);
static_assert(sizeof(ChartLayoutBlock) == 1261);
static_assert(offsetof(ChartLayoutBlock, indicators) == 61);
static_assert(sizeof(ChartLayoutRecord) == 1277);
static_assert(offsetof(ChartLayoutRecord, lastUsed) == 12);
static_assert(offsetof(ChartLayoutRecord, block) == 16);
static_assert(sizeof(SpreadLayoutRecord) == 1317);
static_assert(offsetof(SpreadLayoutRecord, multiplier) == 43);
static_assert(offsetof(SpreadLayoutRecord, lastUsed) == 52);
static_assert(offsetof(SpreadLayoutRecord, block) == 56);

// One layout family: its default block and records, as its file holds them. The chart code
// sets `changed`; the frame writes the file back at exit only then.
template <class RECORD>
struct LayoutTable {
    ChartLayoutBlock defaultBlock {};
    CArray<RECORD> records;
    BYTE changed { 0 };
};
enum { LAYOUT_KLINE, LAYOUT_TICK, LAYOUT_INTRADAY, LAYOUT_FAMILY_COUNT };
extern LayoutTable<ChartLayoutRecord> g_ChartLayouts[LAYOUT_FAMILY_COUNT];  // "TorPanhou.dat", "TorTick.dat", "TorZoushi.dat"
extern LayoutTable<SpreadLayoutRecord> g_SpreadLayouts;                    // "Cvi.dat"

// Chart kinds, in the order of the default indicator lists.
enum { CHART_KLINE, CHART_MULTI, CHART_TICK, CHART_MINUTE, CHART_KIND_COUNT };
extern CStringArray g_DefaultIndicatorLists[CHART_KIND_COUNT];

// The multi-contract analysis set-up (1316 bytes) followed by its display mode byte.
enum { SPREAD_SETUP_SIZE = 1316 };
extern BYTE g_SpreadAnalysisSetup[SPREAD_SETUP_SIZE + 1];
static_assert(sizeof(SpreadLayoutRecord) == SPREAD_SETUP_SIZE + 1);  // the set-up has the same shape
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

enum { DRAWING_MAGIC = 462, DRAWING_DEFAULT_CAPACITY = 20, DRAWING_MAX_CAPACITY = 200, DRAWING_MAX_OFFSET = 10000 };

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

#pragma once
// The user drawings of a chart pane: the tool ids, the byte image of one drawing (the same in
// memory and in "TechDraw.dat") and the drawing store of the panes ("TechDraw.idx" ring in
// g_DrawingRing, blocks in "TechDraw.dat").
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/Types.h"

class CChartPane;

// Tool ids are the command ids of the drawing tools.
enum : int {
    TOOL_STOP = 32920,
    TOOL_SEGMENT = 32921,
    TOOL_LINE = 32922,
    TOOL_RAY = 32923,
    TOOL_RECTANGLE = 32924,
    TOOL_PARALLEL = 32925,
    TOOL_GOLDEN = 32926,
    TOOL_GANN = 32927,
    TOOL_SPEED = 32928,
    TOOL_CHANNEL = 32929,
    TOOL_ELLIPSE = 32930,
    TOOL_GOLDEN_CIRCLES = 32931,
    TOOL_GOLDEN_VERTICAL = 32932,
    TOOL_CYCLE = 32933,
    TOOL_FIBONACCI = 32934,
    TOOL_POLYLINE = 32935,
    TOOL_HORIZONTAL = 32936,
    TOOL_VERTICAL = 32937,
    TOOL_RISE_MARK = 32938,
    TOOL_FALL_MARK = 32939,
    TOOL_TEXT = 32940,
    TOOL_ERASE_ALL = 32941,
    TOOL_HIDE = 32942,
    TOOL_SETTINGS = 32943,
};

// Points a tool's figure takes; 0 for every id outside 32921..32940.
int ToolPointCount(int nTool);
// The tool's bit in the continuous-use mask, 0 when it always ends after one figure.
uint32_t ToolContinuousBit(int nTool);

// One anchor of a drawing: the bar's time, the value, and the pixel offset from the bar's
// centre at the record's stored spacing. In the record it takes 10 bytes.
struct DrawingPoint {
    int32_t time { 0 };
    float value { 0 };
    int16_t offset { 0 };
};

// Byte offsets of a drawing record: i32 tool, f32 spacing, u8 count, then 10-byte points.
// A text note has one point, then i32 font height, colour, width and height, then its text.
enum : size_t {
    DRAWING_HEAD = 9,
    DRAWING_POINT_SIZE = 10,
    NOTE_HEIGHT = 19,
    NOTE_COLOUR = 23,
    NOTE_WIDTH = 27,
    NOTE_TEXT_HEIGHT = 31,
    NOTE_TEXT = 35,
    NOTE_MAX_TEXT = 255,
};

using DrawingBytes = std::vector<BYTE>;

// A zeroed record for n points (at least room for one) with its tool and count set.
DrawingBytes AllocDrawingRecord(int nTool, int nPoints);
// A text note record of the text (cut to 255 bytes on a whole GBK character).
DrawingBytes MakeTextNote(const DrawingPoint& point, float spacing, int nHeight, COLORREF colour, const char* pszText);
// Size of the record starting at p from its first bytes; 0 when fewer than `avail` bytes hold it.
size_t DrawingRecordSize(const BYTE* p, size_t avail);

template <class T>
T RecordField(const DrawingBytes& r, size_t at) {
    T v {};
    if (at + sizeof v <= r.size()) std::memcpy(&v, r.data() + at, sizeof v);
    return v;
}
template <class T>
void SetRecordField(DrawingBytes& r, size_t at, T v) {
    if (at + sizeof v <= r.size()) std::memcpy(r.data() + at, &v, sizeof v);
}
inline int RecordTool(const DrawingBytes& r) { return RecordField<int32_t>(r, 0); }
inline float RecordSpacing(const DrawingBytes& r) { return RecordField<float>(r, 4); }
DrawingPoint GetDrawingPoint(const DrawingBytes& r, int i);
void SetDrawingPoint(DrawingBytes& r, int i, const DrawingPoint& point);
// The text of a note (empty for other records).
const char* NoteText(const DrawingBytes& r);

// ---- the drawing store ----
// The 23-byte chart key of a pane and the 29-byte image of its index entry.
enum { CHART_KEY_SIZE = 23, DRAWING_ENTRY_SIZE = 29, DRAWING_BLOCK_LIMIT = 32767 };

// Writes the pane's drawings as one block, updates (or takes) its ring entry, then frees them.
// A failed write leaves the ring and the data file as they were. TRUE when nothing failed.
BOOL SaveTechDrawings(CChartPane* pPane);
// Builds the pane's key and appends the drawings of its block, when the ring holds one.
void LoadTechDrawings(CChartPane* pPane);

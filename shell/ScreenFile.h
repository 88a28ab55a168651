#pragma once
// Screen files (".scr"): a saved layout of the main window. A 25-byte header (the magic
// "ThisIsKelScr", the size block with the layout's width and height when saved) is followed by
// the records of the splitter tree, depth first, parents before children: a leaf record with
// its pane's page (and the spread chart's set-up, the pane's font), a node record with the
// sizes of its rows or columns, then its children.
#include <cstddef>
#include <vector>

#include "market/ChartData.h"
#include "market/PageDescriptor.h"
#include "platform/gdi/Gdi.h"

#pragma pack(push, 1)
struct ScreenFileHeader {
    char magic[13];      // "ThisIsKelScr" and a NUL
    uint32_t sizeBlock;  // 12
    uint32_t width;      // of the root splitter's client area
    uint32_t height;
};
struct ScreenRecordHeader {
    uint32_t size;  // of the whole record, this field included (children not included)
    uint32_t flags;
};
struct ScreenLeafRecord {
    ScreenRecordHeader header;
    uint16_t paneId;  // when saved; not restored
    PageDescriptor page;
};
#pragma pack(pop)
static_assert(sizeof(ScreenFileHeader) == 25);
static_assert(offsetof(ScreenFileHeader, width) == 17);
static_assert(sizeof(ScreenLeafRecord) == 30);
static_assert(offsetof(ScreenLeafRecord, page) == 10);

extern const char SCREEN_MAGIC[13];

enum : uint32_t {
    SCREEN_SPREAD = 0x001,   // leaf: the spread chart's set-up and display mode follow
    SCREEN_FONT = 0x002,     // leaf: the pane's font follows
    SCREEN_NODE = 0x200,
    SCREEN_ROWS = 0x201,     // node: rows stacked in one column
    SCREEN_COLUMNS = 0x202,  // node: columns side by side
    SCREEN_LEAF = 0x400,
};
constexpr int SCREEN_SPREAD_SIZE = SPREAD_SETUP_SIZE + 1;
// A layout deeper or with more panes than this is not one the program saves: the file is bad.
constexpr int SCREEN_MAX_DEPTH = 16;
constexpr int SCREEN_MAX_LEAVES = 225;
constexpr int SCREEN_MAX_CHILDREN = 15;  // rows or columns of one splitter

// One record of a checked screen file, with its subtree.
struct ScreenRecord {
    uint32_t flags { 0 };
    PageDescriptor page {};         // leaves
    std::vector<BYTE> spread;       // leaves with SCREEN_SPREAD: the set-up and the display mode
    bool bHasFont { false };        // leaves with SCREEN_FONT
    LOGFONT font {};
    std::vector<int32_t> sizes;     // nodes: row heights or column widths when saved
    std::vector<ScreenRecord> children;

    bool IsLeaf() const { return (flags & SCREEN_LEAF) != 0; }
    bool IsRows() const { return (flags & 0x3) == 1; }
};

struct ScreenLayout {
    uint32_t width { 0 };
    uint32_t height { 0 };
    ScreenRecord root;
};

// True for a file longer than its magic that begins with it.
bool HasScreenMagic(const BYTE* pData, size_t nLength);
// The whole file checked and read: false when a record or a count does not fit the bytes, a
// record is neither leaf nor node, the layout nests too deep or holds too many panes, or the
// saved size is empty.
bool ParseScreenFile(const BYTE* pData, size_t nLength, ScreenLayout* pLayout);
void AppendScreenHeader(std::vector<BYTE>& out, int width, int height);

// Drawing records and the drawing store: a pane's drawings are one block of "TechDraw.dat",
// found through its entry of the ring that "TechDraw.idx" holds between runs.
#include <algorithm>
#include <cstdio>
#include <string>

#include "analysis/ChartPane.h"
#include "analysis/DrawingRecords.h"
#include "analysis/KLineChart.h"
#include "analysis/TechObjFormer.h"
#include "market/AppPaths.h"
#include "market/ChartData.h"
#include "market/ErrorLog.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/core/Gbk.h"

// ---- records ----

int ToolPointCount(int nTool) {
    switch (nTool) {
    case TOOL_PARALLEL:
    case TOOL_CHANNEL:
        return 3;
    case TOOL_FIBONACCI:
    case TOOL_HORIZONTAL:
    case TOOL_VERTICAL:
    case TOOL_RISE_MARK:
    case TOOL_FALL_MARK:
    case TOOL_TEXT:
        return 1;
    case TOOL_POLYLINE:
        return 0;
    default:
        return nTool >= TOOL_SEGMENT && nTool <= TOOL_TEXT ? 2 : 0;
    }
}

uint32_t ToolContinuousBit(int nTool) {
    switch (nTool) {
    case TOOL_SEGMENT: return 0x01;
    case TOOL_LINE: return 0x02;
    case TOOL_RAY: return 0x04;
    case TOOL_RECTANGLE: return 0x08;
    case TOOL_ELLIPSE: return 0x10;
    case TOOL_RISE_MARK: return 0x20;
    case TOOL_FALL_MARK: return 0x40;
    default: return 0;
    }
}

DrawingBytes AllocDrawingRecord(int nTool, int nPoints) {
    DrawingBytes r(DRAWING_HEAD + DRAWING_POINT_SIZE * (size_t)std::max(nPoints, 1), 0);
    SetRecordField<int32_t>(r, 0, nTool);
    r[8] = (BYTE)nPoints;
    return r;
}

DrawingBytes MakeTextNote(const DrawingPoint& point, float spacing, int nHeight, COLORREF colour, const char* pszText) {
    const std::string text = platform::GbkCut(pszText ? pszText : "", NOTE_MAX_TEXT);
    DrawingBytes r(NOTE_TEXT + text.size() + 1, 0);
    SetRecordField<int32_t>(r, 0, TOOL_TEXT);
    SetRecordField<float>(r, 4, spacing);
    r[8] = (BYTE)text.size();
    SetDrawingPoint(r, 0, point);
    SetRecordField<int32_t>(r, NOTE_HEIGHT, nHeight);
    SetRecordField<int32_t>(r, NOTE_COLOUR, (int32_t)colour);
    std::memcpy(r.data() + NOTE_TEXT, text.data(), text.size());
    return r;
}

size_t DrawingRecordSize(const BYTE* p, size_t avail) {
    if (avail < DRAWING_HEAD) return 0;
    int32_t tool;
    std::memcpy(&tool, p, sizeof tool);
    size_t size = 0;
    if (tool == TOOL_TEXT) {
        size = NOTE_TEXT + p[8] + 1;
    } else if (ToolPointCount(tool) > 0) {
        size = DRAWING_HEAD + DRAWING_POINT_SIZE * (size_t)ToolPointCount(tool);
    }
    return size && size <= avail ? size : 0;
}

DrawingPoint GetDrawingPoint(const DrawingBytes& r, int i) {
    const size_t at = DRAWING_HEAD + DRAWING_POINT_SIZE * (size_t)i;
    return DrawingPoint { RecordField<int32_t>(r, at), RecordField<float>(r, at + 4), RecordField<int16_t>(r, at + 8) };
}

void SetDrawingPoint(DrawingBytes& r, int i, const DrawingPoint& point) {
    const size_t at = DRAWING_HEAD + DRAWING_POINT_SIZE * (size_t)i;
    SetRecordField<int32_t>(r, at, point.time);
    SetRecordField<float>(r, at + 4, point.value);
    SetRecordField<int16_t>(r, at + 8, point.offset);
}

const char* NoteText(const DrawingBytes& r) {
    if (RecordTool(r) != TOOL_TEXT || r.size() <= NOTE_TEXT) return "";
    return (const char*)r.data() + NOTE_TEXT;
}

// ---- the store ----

namespace {

CString DataFilePath() { return g_DataDir + "TechDraw.dat"; }

bool SlotInUse(const DrawingEntry& e) { return e.chartKey[0] != 0; }

// Slots that hold an entry: all when the ring is full, else those before the write position.
int UsedSlots(const DrawingRing& ring) {
    const int capacity = ring.GetCapacity();
    if (capacity <= 0) return 0;
    if (ring.nextWrite >= 0 && ring.nextWrite < capacity && SlotInUse(ring.slots[ring.nextWrite])) return capacity;
    return std::clamp(ring.nextWrite, 0, capacity);
}

// The slot of a key, searched from the newest entry backwards; -1 none.
int FindSlot(const DrawingRing& ring, const BYTE* key) {
    const int capacity = ring.GetCapacity();
    const int used = UsedSlots(ring);
    for (int k = 1, i = ring.nextWrite - 1; k <= used; ++k, --i) {
        if (i < 0) i = capacity - 1;
        if (SlotInUse(ring.slots[i]) && std::memcmp(ring.slots[i].chartKey, key, CHART_KEY_SIZE) == 0) return i;
    }
    return -1;
}

// The pane's own slot, when it still holds the pane's key (a full ring hands the oldest slot to
// another chart, whose entry must not be taken over).
int OwnSlot(const DrawingRing& ring, const CChartPane* pPane) {
    const int slot = pPane->m_nDrawingSlot;
    if (slot < 0 || slot >= ring.GetCapacity()) return -1;
    const DrawingEntry& e = ring.slots[slot];
    return SlotInUse(e) && std::memcmp(e.chartKey, pPane->m_DrawingEntry, CHART_KEY_SIZE) == 0 ? slot : -1;
}

// The first offset behind every block the ring still points at and behind the running offset:
// a new block there overwrites no chart's drawings.
int64_t FreeOffset(const DrawingRing& ring) {
    int64_t end = std::max(ring.nextFree, 0);
    for (int i = 0; i < ring.GetCapacity(); ++i) {
        const DrawingEntry& e = ring.slots[i];
        if (SlotInUse(e) && e.length > 0) end = std::max<int64_t>(end, (int64_t)e.offset + e.length);
    }
    return end;
}

// Writes the bytes at the offset of the data file (created when missing).
bool WriteAt(const CString& path, int64_t offset, const std::string& bytes) {
    FILE* f = FileOpen(path, "r+b");
    if (!f) f = FileOpen(path, "w+b");
    if (!f) return false;
    bool ok = std::fseek(f, (long)offset, SEEK_SET) == 0;
    if (ok && !bytes.empty()) ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

// Rewrites the data file with the live blocks packed from its start and the pane's block
// behind them; on success the ring's offsets follow. *pOffset gets the pane's block offset.
bool CompactWith(DrawingRing& ring, int nOwnSlot, const std::string& block, int64_t* pOffset) {
    std::string old;
    // Blocks the file does not hold are lost already; a file that cannot be read is not, and
    // packing without it would write zeros over every other chart's drawings.
    if (!ReadFileBytes(DataFilePath(), old) && PathFileExists(DataFilePath())) return false;
    std::string packed;
    std::vector<std::pair<int, int32_t>> moved;
    for (int i = 0; i < ring.GetCapacity(); ++i) {
        const DrawingEntry& e = ring.slots[i];
        if (i == nOwnSlot || !SlotInUse(e) || e.length <= 0) continue;
        moved.emplace_back(i, (int32_t)packed.size());
        if (e.offset >= 0 && (size_t)e.offset < old.size())
            packed.append(old, (size_t)e.offset, std::min<size_t>((size_t)e.length, old.size() - (size_t)e.offset));
        packed.resize((size_t)moved.back().second + (size_t)e.length, '\0');
    }
    *pOffset = (int64_t)packed.size();
    packed += block;
    if (!ReplaceFileContents(DataFilePath(), packed.data(), packed.size())) return false;
    for (const auto& [slot, offset] : moved) ring.slots[slot].offset = offset;
    return true;
}

void LogWriteFailure() {
    CString text;
    text.Format("写数据文件失败: %s", (const char*)DataFilePath());
    LogError(200, 2000, 106, text);
}

}  // namespace

BOOL SaveTechDrawings(CChartPane* pPane) {
    DrawingRing& ring = g_DrawingRing;
    auto freeDrawings = [pPane] {
        pPane->m_Drawings.clear();
        pPane->m_nSelectedDrawing = -1;
    };
    const int capacity = ring.GetCapacity();
    int slot = OwnSlot(ring, pPane);
    if (capacity <= 0 || pPane->m_DrawingEntry[0] == 0
        || (pPane->m_Drawings.empty() && (slot < 0 || UsedSlots(ring) == 0))) {
        freeDrawings();
        return TRUE;
    }

    // One block of whole records; what would pass the 16-bit length stays out.
    std::string block;
    for (const DrawingBytes& r : pPane->m_Drawings) {
        if (block.size() + r.size() > DRAWING_BLOCK_LIMIT) break;
        block.append((const char*)r.data(), r.size());
    }

    int64_t offset = 0;
    bool ok;
    if (slot >= 0 && ring.slots[slot].length >= (int)block.size()) {
        offset = ring.slots[slot].offset;
        ok = WriteAt(DataFilePath(), offset, block);
    } else {
        offset = FreeOffset(ring);
        // Past the bound the file is packed again instead of being overwritten from its start.
        if (offset > DRAWING_MAX_OFFSET) ok = CompactWith(ring, slot, block, &offset);
        else ok = WriteAt(DataFilePath(), offset, block);
        if (ok) ring.nextFree = (int)(offset + (int64_t)block.size());
    }
    if (!ok) {
        LogWriteFailure();
        freeDrawings();
        return FALSE;
    }

    if (slot < 0) {
        slot = std::clamp(ring.nextWrite, 0, capacity - 1);
        ring.nextWrite = (slot + 1) % capacity;
    }
    const int32_t offset32 = (int32_t)offset;
    const int16_t length = (int16_t)block.size();
    std::memcpy(pPane->m_DrawingEntry + CHART_KEY_SIZE, &offset32, sizeof offset32);
    std::memcpy(pPane->m_DrawingEntry + CHART_KEY_SIZE + 4, &length, sizeof length);
    std::memcpy(&ring.slots[slot], pPane->m_DrawingEntry, DRAWING_ENTRY_SIZE);
    pPane->m_nDrawingSlot = slot;
    freeDrawings();
    return TRUE;
}

void LoadTechDrawings(CChartPane* pPane) {
    BYTE image[DRAWING_ENTRY_SIZE] {};
    pPane->m_nDrawingSlot = -1;
    if (!pPane->m_pChart) {
        std::memset(pPane->m_DrawingEntry, 0, sizeof pPane->m_DrawingEntry);
        return;
    }
    pPane->m_pChart->GetDrawingKey(image);
    std::memset(image + CHART_KEY_SIZE, 0, DRAWING_ENTRY_SIZE - CHART_KEY_SIZE);
    image[16] = (BYTE)pPane->m_nPaneIndex;
    CTechAnalysisObj* pFirst = pPane->m_Indicators.empty() ? nullptr : pPane->m_Indicators.front().get();
    if (pPane->m_pChart->m_nChartKind == CHART_KIND_SPREAD && pFirst && pFirst->IsKindOf(RUNTIME_CLASS(CTechObjFormer)))
        image[17] = pPane->m_nDataLeg;
    if (pFirst && !pPane->m_nStyleByCommand && !pPane->m_nStyleByIndicator) {
        const int32_t id = pFirst->m_nId;
        std::memcpy(image + 19, &id, sizeof id);
    }
    std::memcpy(pPane->m_DrawingEntry, image, sizeof image);
    if (image[0] == 0) return;  // no instrument: such a key would read as a free slot

    const DrawingRing& ring = g_DrawingRing;
    const int slot = FindSlot(ring, image);
    if (slot < 0) return;
    std::memcpy(pPane->m_DrawingEntry, &ring.slots[slot], DRAWING_ENTRY_SIZE);
    pPane->m_nDrawingSlot = slot;
    const DrawingEntry& e = ring.slots[slot];
    if (e.length <= 0 || e.offset < 0) return;

    FILE* f = FileOpen(DataFilePath(), "rb");
    if (!f) return;
    std::string block((size_t)e.length, '\0');
    size_t got = 0;
    if (std::fseek(f, e.offset, SEEK_SET) == 0) got = std::fread(block.data(), 1, block.size(), f);
    std::fclose(f);
    const BYTE* p = (const BYTE*)block.data();
    for (size_t at = 0; at < got;) {
        const size_t size = DrawingRecordSize(p + at, got - at);
        if (!size) break;
        DrawingBytes& r = pPane->m_Drawings.emplace_back(p + at, p + at + size);
        if (RecordTool(r) == TOOL_TEXT) r.back() = 0;  // the text ends inside its record
        at += size;
    }
}

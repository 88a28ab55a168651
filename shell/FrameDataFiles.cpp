/*
 * Loads the program's local data files into global tables and writes them back. Most are plain
 * memory images of fixed-size records, read whole and checked by size, while the layout, drawing
 * and grid column files add a leading block or header. Loading clears a table's changed flag;
 * SaveChangedDataFiles writes the flagged tables and clears a flag only after its write succeeded.
 * Writes go through WriteDataFile, which collects failed paths until ReportFailedWrites shows them
 * in one message. The dividend files differ: they stay open between OpenDividendFiles and
 * CloseDividendFiles.
 */
#include "shell/FrameDataFiles.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "analysis/ChartLayouts.h"
#include "framework/PanelWidths.h"
#include "market/AppPaths.h"
#include "market/CompositeFields.h"
#include "market/ErrorLog.h"
#include "market/FrameSettings.h"
#include "market/PriceAlerts.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"

namespace {

// Opens the block of each list in GridColInfo.dat; LoadGridColInfo stops at the first block
// without it.
constexpr DWORD GRID_COLUMN_LAYOUT_MAGIC = 0xE13AB6C4;

// The paths of the writes that failed since the last report.
CStringArray& FailedWrites() {
    static CStringArray failed;
    return failed;
}

// The whole file through a temporary file and a rename; a failure keeps the old file and is
// logged and remembered for the report.
BOOL WriteDataFile(const char* path, const void* data, size_t length) {
    if (ReplaceFileContents(path, data, length)) return TRUE;
    CString text;
    text.Format("写数据文件失败: %s", path);
    LogError(200, 2000, 106, text);
    // Only collected here, so several failures in one save give one message box. A path that fails
    // twice before the report is listed twice.
    FailedWrites().Add(path);
    return FALSE;
}

// The whole file; empty when it is missing or unreadable.
std::string ReadWholeFile(const char* path) {
    std::string bytes;
    // Clearing drops whatever a failed read may have left, so callers need to check only the size.
    if (!ReadFileBytes(path, bytes)) bytes.clear();
    return bytes;
}

// Every whole record of a file of fixed-size records; a partial last record is ignored.
template <class T, class ARG>
void LoadRecords(const char* path, CArray<T, ARG>& out) {
    // The record's memory layout is the file format: changing a field of T changes how existing
    // files are read. With 40-byte records a file of 100 bytes gives 2 records and the last 20
    // bytes are dropped.
    std::string bytes = ReadWholeFile(path);
    int count = (int)(bytes.size() / sizeof(T));
    out.SetSize(count);
    if (count > 0) std::memcpy((void*)out.GetData(), bytes.data(), (size_t)count * sizeof(T));
}

// No count or header is stored; LoadRecords gets the count back from the file size.
template <class T, class ARG>
BOOL SaveRecords(const char* path, const CArray<T, ARG>& records) {
    return WriteDataFile(path, records.GetData(), (size_t)records.GetSize() * sizeof(T));
}

// The cached table indexes of a stored record are never trusted: they are looked up again.
void ForgetCodeIndexes(ChartLayoutRecord& record) { record.code.index = -1; }
// One overload for each record type lets LoadLayouts treat both alike; a spread has several
// contracts, each with its own cached index.
void ForgetCodeIndexes(SpreadLayoutRecord& record) {
    for (CodeItem& code : record.contracts) code.index = -1;
}
// The argument only selects the overload; the table itself is not read.
int LayoutLimit(const LayoutTable<ChartLayoutRecord>&) { return LAYOUT_TABLE_LIMIT; }
int LayoutLimit(const LayoutTable<SpreadLayoutRecord>&) { return SPREAD_LAYOUT_LIMIT; }

// An index of -1 stands for the default block, other values for the record's position in the file.
void LogLayoutSkipped(const char* path, const char* what, int index) {
    CString text;
    text.Format("版面文件%s: %s %d", what, path, index);
    LogError(100, 2000, 107, text);
}

// The default block, then as many whole records as follow, at most the table's limit; a file
// shorter than the block is ignored and leaves the block zero and the table empty. A block whose
// counts, names or heights are out of bounds is skipped with a log line.
template <class RECORD>
void LoadLayouts(const char* path, LayoutTable<RECORD>& table) {
    // Everything is reset before the file is read, so the early return below leaves an empty table
    // and not the previous contents.
    std::memset((void*)&table.defaultBlock, 0, sizeof table.defaultBlock);
    table.records.RemoveAll();
    table.changed = 0;
    ReserveLayoutRecords(table);
    std::string bytes = ReadWholeFile(path);
    if (bytes.size() < sizeof(ChartLayoutBlock)) return;
    std::memcpy((void*)&table.defaultBlock, bytes.data(), sizeof(ChartLayoutBlock));
    if (!IsValidLayoutBlock(table.defaultBlock)) {
        LogLayoutSkipped(path, "缺省版面有误", -1);
        // Only the block is dropped. The records begin at a fixed offset after it and are still
        // loaded.
        std::memset((void*)&table.defaultBlock, 0, sizeof table.defaultBlock);
    }
    // The size check above keeps this unsigned subtraction from wrapping round.
    const size_t count = (bytes.size() - sizeof(ChartLayoutBlock)) / sizeof(RECORD);
    for (size_t i = 0; i < count; ++i) {
        // Compares the records accepted so far, so skipped ones do not use up the limit.
        if (table.records.GetSize() >= LayoutLimit(table)) {
            LogLayoutSkipped(path, "记录超出上限", (int)i);
            break;
        }
        RECORD record;
        std::memcpy((void*)&record, bytes.data() + sizeof(ChartLayoutBlock) + i * sizeof(RECORD), sizeof(RECORD));
        if (!IsValidLayoutBlock(record.block)) {
            LogLayoutSkipped(path, "记录有误, 已跳过", (int)i);
            continue;
        }
        ForgetCodeIndexes(record);
        table.records.Add(record);
    }
}

template <class RECORD>
BOOL SaveLayouts(const char* path, const LayoutTable<RECORD>& table) {
    // Mirrors LoadLayouts: the block first, then the records without a count. The changed flag is
    // left to the caller, who knows whether the write succeeded.
    std::string bytes((const char*)&table.defaultBlock, sizeof(ChartLayoutBlock));
    bytes.append((const char*)table.records.GetData(), (size_t)table.records.GetSize() * sizeof(RECORD));
    return WriteDataFile(path, bytes.data(), bytes.size());
}

// In the order the files are loaded: the spread family first.
const char* const kSpreadLayoutFile = "Cvi.dat";
// Indexed by family number, in step with g_ChartLayouts; swapping two names would load one
// family's layouts into another.
const char* const kLayoutFiles[LAYOUT_FAMILY_COUNT] = { "TorPanhou.dat", "TorTick.dat", "TorZoushi.dat" };

CString AppFile(const char* name) { return g_AppDir + name; }

}  // namespace

void LoadTradeBaseOptions() {
    std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
    std::string bytes = ReadWholeFile(AppFile("TaBaseCfg.dat"));
    // A shorter file leaves the remaining options zero, and a longer one is cut at the size of the
    // array.
    std::memcpy(g_TradeBaseOptions, bytes.data(), std::min(bytes.size(), sizeof g_TradeBaseOptions));
    NormaliseTradeOptions(g_TradeBaseOptions, sizeof g_TradeBaseOptions);
    // The start: the steps begin small and rise with option 18.
    g_TradeArrayGrowBy[0] = 3000;
    g_TradeArrayGrowBy[1] = 2000;
    // Follows both the normalised options and the fresh start values, so loading again raises the
    // steps from 3000 and 2000 and not from steps already raised.
    RaiseTradeGrowSteps();
}

BOOL SaveTradeBaseOptions() {
    return WriteDataFile(AppFile("TaBaseCfg.dat"), g_TradeBaseOptions, sizeof g_TradeBaseOptions);
}

// These overloads are the way in for other code, which keeps the templates private to this file.
void LoadLayoutFile(const char* path, LayoutTable<ChartLayoutRecord>& table) { LoadLayouts(path, table); }
void LoadLayoutFile(const char* path, LayoutTable<SpreadLayoutRecord>& table) { LoadLayouts(path, table); }
BOOL SaveLayoutFile(const char* path, const LayoutTable<ChartLayoutRecord>& table) { return SaveLayouts(path, table); }
BOOL SaveLayoutFile(const char* path, const LayoutTable<SpreadLayoutRecord>& table) { return SaveLayouts(path, table); }

void LoadChartLayouts() {
    LoadLayoutFile(AppFile(kSpreadLayoutFile), g_SpreadLayouts);
    for (int family = 0; family < LAYOUT_FAMILY_COUNT; ++family)
        LoadLayoutFile(AppFile(kLayoutFiles[family]), g_ChartLayouts[family]);
    LoadPanelWidths();
}

void LoadPanelWidths() {
    LoadRecords(AppFile("FormWid.dat"), g_PanelWidths);
    // The table now equals the file, so there is nothing to save until someone changes it.
    g_PanelWidthsDirty = 0;
}
BOOL SavePanelWidths() { return SaveRecords(AppFile("FormWid.dat"), g_PanelWidths); }

void LoadFmFldBlk() {
    LoadRecords(AppFile("FmFldBlk.dat"), g_FmFldBlkValues);
    g_FmFldBlkChanged = 0;
}
BOOL SaveFmFldBlk() { return SaveRecords(AppFile("FmFldBlk.dat"), g_FmFldBlkValues); }

void LoadCompositeFieldLinks() {
    LoadRecords(AppFile("FmFld.dat"), g_CompositeFieldLinks);
    g_CompositeLinksChanged = 0;
}
BOOL SaveCompositeFieldLinks() { return SaveRecords(AppFile("FmFld.dat"), g_CompositeFieldLinks); }

void LoadPriceAlerts() {
    LoadRecords(AppFile("PredictAlert.dat"), g_PriceAlerts);
    g_PriceAlertsChanged = 0;
}

BOOL SavePriceAlerts() {
    // Resets the states in the live table and not in a copy, so saving also changes the alerts in
    // memory.
    for (int i = 0; i < g_PriceAlerts.GetSize(); ++i) g_PriceAlerts[i].state = 0;
    return SaveRecords(AppFile("PredictAlert.dat"), g_PriceAlerts);
}

void LoadFieldAndAlertFiles() {
    LoadFmFldBlk();
    LoadCompositeFieldLinks();
    LoadPriceAlerts();
}

// Each table is tried on its own, so one failed write does not keep the others from being saved.
void SaveChangedDataFiles() {
    // A table whose file could not be written stays marked: a later try may still save it.
    if (g_SpreadLayouts.changed && SaveLayoutFile(AppFile(kSpreadLayoutFile), g_SpreadLayouts))
        g_SpreadLayouts.changed = 0;
    for (int family = 0; family < LAYOUT_FAMILY_COUNT; ++family) {
        LayoutTable<ChartLayoutRecord>& table = g_ChartLayouts[family];
        if (table.changed && SaveLayoutFile(AppFile(kLayoutFiles[family]), table)) table.changed = 0;
    }
    if (g_PanelWidthsDirty && SavePanelWidths()) g_PanelWidthsDirty = 0;
    if (g_FmFldBlkChanged && SaveFmFldBlk()) g_FmFldBlkChanged = 0;
    if (g_CompositeLinksChanged && SaveCompositeFieldLinks()) g_CompositeLinksChanged = 0;
    if (g_PriceAlertsChanged && SavePriceAlerts()) g_PriceAlertsChanged = 0;
}

bool OpenDividendFiles() {
    const char* const names[2] = { "FhkgSh", "FhkgSz" };
    for (int market = 0; market < 2; ++market) {
        DividendFileSet& set = g_DividendFiles[market];
        CString dat = g_ZqzxDir + names[market] + ".dat";
        CString idx = g_ZqzxDir + names[market] + ".Idx";
        const UINT flags = CFile::modeReadWrite | CFile::typeBinary | CFile::shareDenyNone;
        for (const CString& path : { dat, idx }) {
            // Only missing files are created, because modeCreate would empty an existing one. A
            // failed creation shows up when the file is opened below.
            if (PathFileExists(path)) continue;
            CFile created;
            created.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        }
        // Lets the function run again while files from an earlier call are still open.
        set.dataFile.Close();
        set.indexFile.Close();
        if (!set.dataFile.Open(dat, flags) || !set.indexFile.Open(idx, flags)) {
            AfxMessageBox("无法打开Fhkg文件！");
            return false;
        }
        std::string bytes(set.indexFile.GetLength(), '\0');
        // Cuts the buffer to what was really read, so the record count below never includes unread
        // bytes.
        bytes.resize(set.indexFile.Read(bytes.data(), (UINT)bytes.size()));
        set.count = (int)(bytes.size() / sizeof(DividendIndexRecord));
        set.capacity = set.count + 100;
        set.records.SetSize(set.count);
        if (set.count > 0) std::memcpy(set.records.GetData(), bytes.data(), (size_t)set.count * sizeof(DividendIndexRecord));
    }
    return true;
}

void CloseDividendFiles() {
    for (DividendFileSet& set : g_DividendFiles) {
        set.indexFile.Close();
        set.dataFile.Close();
        set.records.RemoveAll();
        // Reset together with the records, so the counts do not outlive the array they describe.
        set.count = set.capacity = 0;
    }
}

void LoadTechDrawIndex() {
    DrawingRing& ring = g_DrawingRing;
    ring.nextWrite = 0;
    ring.nextFree = 0;
    CFile file;
    // Zeroed first because a read that covers only the magic is accepted: the fields it did not
    // reach are then 0, and a capacity of 0 fails the range check below.
    DrawingIndexHeader header {};
    if (!file.Open(g_DataDir + "TechDraw.idx", CFile::modeReadWrite | CFile::typeBinary | CFile::shareDenyNone)
        || file.Read(&header, sizeof header) < sizeof header.magic || header.magic != DRAWING_MAGIC) {
        // A missing file or one with another magic gives an empty ring of the default capacity,
        // without a message.
        ring.slots.RemoveAll();
        ring.slots.SetSize(DRAWING_DEFAULT_CAPACITY);
        return;
    }
    bool rewrite = false;
    // Capacity is settled first because the count is checked against it further down.
    if (header.capacity < 1 || header.capacity > DRAWING_MAX_CAPACITY) {
        AfxMessageBox("画线数据文件有误！");
        header.capacity = DRAWING_DEFAULT_CAPACITY;
        header.count = 0;
        header.nextFree = 0;
        rewrite = true;
    }
    if (header.nextFree < 0 || header.nextFree > DRAWING_MAX_OFFSET) {
        header.nextFree = 0;
        rewrite = true;
    }
    if (header.count < 0 || header.count > header.capacity) {
        header.count = 0;
        rewrite = true;
    }
    // The corrected header goes back to the file, so the next start does not report the same
    // capacity again. The seek is needed since reading the header moved the position.
    if (rewrite) {
        file.SeekToBegin();
        file.Write(&header, sizeof header);
    }
    ring.slots.RemoveAll();
    // The ring gets its full capacity even if few entries are stored; SaveTechDrawIndex also looks
    // at the slot after the last entry.
    ring.slots.SetSize(header.capacity);
    file.Seek(sizeof header, CFile::begin);
    UINT got = file.Read(ring.slots.GetData(), (UINT)(header.count * sizeof(DrawingEntry)));
    // Counted from the bytes read and not from the header, so a file cut short gives only its
    // whole entries.
    int count = (int)(got / sizeof(DrawingEntry));
    // With capacity 100, 40 entries continue at slot 40, while 100 entries continue at slot 0.
    // That slot holds the oldest entry, because the save writes oldest first.
    ring.nextWrite = count == header.capacity ? 0 : count;
    ring.nextFree = header.nextFree;
}

// Writes the ring and then empties it whether or not the write succeeded, so it belongs at the end
// of the ring's use; LoadTechDrawIndex must run before drawings are used again.
BOOL SaveTechDrawIndex() {
    DrawingRing& ring = g_DrawingRing;
    const int capacity = ring.GetCapacity();
    BOOL ok = TRUE;
    // A ring whose slot at the write position is in use has wrapped: every slot holds an entry.
    bool wrapped = ring.nextWrite >= 0 && ring.nextWrite < capacity && ring.slots[ring.nextWrite].chartKey[0] != 0;
    // Before the first wrap the write position equals the number of used slots; the clamp keeps a
    // position outside the ring from reading past the array.
    int used = wrapped ? capacity : std::clamp(ring.nextWrite, 0, capacity);
    if (used > 0) {
        DrawingIndexHeader header { DRAWING_MAGIC, capacity, used, ring.nextFree };
        std::string bytes((const char*)&header, sizeof header);
        const char* slots = (const char*)ring.slots.GetData();
        // With capacity 5 and the write position at 2, the slots go out as 2, 3, 4, 0, 1. After
        // loading, the oldest entry is in slot 0 and is the next to be overwritten.
        if (wrapped) {
            // Oldest first: from the write position to the end, then the slots before it.
            bytes.append(slots + (size_t)ring.nextWrite * sizeof(DrawingEntry), (size_t)(capacity - ring.nextWrite) * sizeof(DrawingEntry));
            bytes.append(slots, (size_t)ring.nextWrite * sizeof(DrawingEntry));
        } else {
            bytes.append(slots, (size_t)used * sizeof(DrawingEntry));
        }
        ok = WriteDataFile(g_DataDir + "TechDraw.idx", bytes.data(), bytes.size());
    }
    ring.slots.RemoveAll();
    ring.nextWrite = 0;
    ring.nextFree = 0;
    return ok;
}

void LoadGridColInfo() {
    for (TradeListLayout& layout : g_TradeListLayouts) layout.changed = 0;
    std::string bytes = ReadWholeFile(g_Trade2Dir + "GridColInfo.dat");
    if (bytes.size() <= 50) return;
    size_t pos = 0;
    // Copies the bytes because a position need not be aligned for a DWORD. It checks no bounds;
    // the loop below does that before each use.
    auto u32 = [&bytes](size_t at) {
        DWORD v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    for (TradeListLayout& layout : g_TradeListLayouts) {
        // The blocks have no names and belong to the lists by order alone. After a bad block the
        // start of the next is unknown, so this list and the later ones keep the columns they
        // have.
        if (pos + 8 > bytes.size() || u32(pos) != GRID_COLUMN_LAYOUT_MAGIC) break;
        DWORD n = u32(pos + 4);
        // Divides the bytes left instead of multiplying n, so a huge n cannot overflow and pass.
        // It also bounds the SetSize calls.
        if (n > (bytes.size() - pos - 8) / 8) break;
        layout.columns.SetSize((int)n);
        layout.widths.SetSize((int)n);
        for (DWORD i = 0; i < n; ++i) {
            layout.columns[(int)i] = u32(pos + 8 + 4 * i);
            // The widths follow all the columns. For n = 3 the columns start at pos + 8, the
            // widths at pos + 20 and the next block at pos + 32.
            layout.widths[(int)i] = u32(pos + 8 + 4 * (n + i));
        }
        pos += 8 + 8 * (size_t)n;
    }
}

// One changed list causes all of them to be written, since the loader matches blocks to lists by
// position.
BOOL SaveGridColInfo() {
    bool changed = std::any_of(std::begin(g_TradeListLayouts), std::end(g_TradeListLayouts),
                               [](const TradeListLayout& layout) { return layout.changed != 0; });
    if (!changed) return TRUE;
    std::string bytes;
    auto u32 = [&bytes](DWORD v) { bytes.append((const char*)&v, 4); };
    for (const TradeListLayout& layout : g_TradeListLayouts) {
        // The two arrays are written with one count: a longer one gives only its first n.
        int n = std::min(layout.columns.GetSize(), layout.widths.GetSize());
        u32(GRID_COLUMN_LAYOUT_MAGIC);
        u32((DWORD)n);
        for (int i = 0; i < n; ++i) u32(layout.columns[i]);
        for (int i = 0; i < n; ++i) u32(layout.widths[i]);
    }
    CreateDirectoryTree(g_Trade2Dir);
    // On failure the changed flags stay set, so a later call tries again.
    if (!WriteDataFile(g_Trade2Dir + "GridColInfo.dat", bytes.data(), bytes.size())) return FALSE;
    for (TradeListLayout& layout : g_TradeListLayouts) layout.changed = 0;
    return TRUE;
}

void ReportFailedWrites() {
    CStringArray& failed = FailedWrites();
    if (failed.IsEmpty()) return;
    CString text = "以下数据文件未能保存, 原文件保持不变:";
    for (int i = 0; i < failed.GetSize(); ++i) text += "\r\n" + failed[i];
    // Emptied before the box opens: a message box runs its own message loop, and a write that
    // fails meanwhile is then kept for the next report.
    failed.RemoveAll();
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

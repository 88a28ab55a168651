#include "app/FrameDataFiles.h"

#include <cstring>
#include <string>

#include "analysis/ChartData.h"
#include "app/AppPaths.h"
#include "app/CompositeFields.h"
#include "app/FrameSettings.h"
#include "framework/PanelWidths.h"
#include "pages/PriceAlerts.h"
#include "platform/core/File.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/TradeGlobals.h"

namespace {

// The whole file; empty when it is missing or unreadable.
std::string ReadWholeFile(const char* path) {
    std::string bytes;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return bytes;
    bytes.resize((size_t)file.GetLength());
    bytes.resize(file.Read(bytes.data(), (UINT)bytes.size()));
    return bytes;
}

// Every whole record of a file of fixed-size records; a partial last record is ignored.
template <class T, class ARG>
void LoadRecords(const char* path, CArray<T, ARG>& out) {
    std::string bytes = ReadWholeFile(path);
    int count = (int)(bytes.size() / sizeof(T));
    out.SetSize(count);
    if (count > 0) std::memcpy((void*)out.GetData(), bytes.data(), (size_t)count * sizeof(T));
}

const char* const kLayoutFiles[CHART_KIND_COUNT] = { "Cvi.dat", "TorPanhou.dat", "TorTick.dat", "TorZoushi.dat" };

}  // namespace

void LoadTradeBaseOptions() {
    std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
    std::string bytes = ReadWholeFile(g_AppDir + "TaBaseCfg.dat");
    std::memcpy(g_TradeBaseOptions, bytes.data(), std::min(bytes.size(), sizeof g_TradeBaseOptions));
    for (int i = 0; i < TRADE_BASE_OPTION_COUNT; ++i) {
        if (i != 21 && g_TradeBaseOptions[i] > 1) g_TradeBaseOptions[i] = 1;
    }
    g_TradeArrayGrowBy[0] = g_TradeBaseOptions[18] ? 12000 : 3000;
    g_TradeArrayGrowBy[1] = g_TradeBaseOptions[18] ? 8000 : 2000;
}

void LoadChartLayouts() {
    for (int kind = 0; kind < CHART_KIND_COUNT; ++kind) {
        ChartLayoutSet& set = g_ChartLayouts[kind];
        std::memset(set.header, 0, sizeof set.header);
        set.records.RemoveAll();
        std::string bytes = ReadWholeFile(g_AppDir + kLayoutFiles[kind]);
        if (bytes.size() < CHART_LAYOUT_HEADER_SIZE) continue;
        std::memcpy(set.header, bytes.data(), CHART_LAYOUT_HEADER_SIZE);
        size_t count = (bytes.size() - CHART_LAYOUT_HEADER_SIZE) / (size_t)set.recordSize;
        set.records.SetSize((int)(count * (size_t)set.recordSize));
        if (count > 0) std::memcpy(set.records.GetData(), bytes.data() + CHART_LAYOUT_HEADER_SIZE, (size_t)set.records.GetSize());
    }
    LoadRecords(g_AppDir + "FormWid.dat", g_PanelWidths);
}

void LoadFieldAndAlertFiles() {
    LoadRecords(g_AppDir + "FmFldBlk.dat", g_FmFldBlkValues);
    LoadRecords(g_AppDir + "FmFld.dat", g_CompositeFieldLinks);
    LoadRecords(g_AppDir + "PredictAlert.dat", g_PriceAlerts);
}

bool OpenDividendFiles() {
    const char* const names[2] = { "FhkgSh", "FhkgSz" };
    for (int market = 0; market < 2; ++market) {
        DividendFileSet& set = g_DividendFiles[market];
        CString dat = g_ZqzxDir + names[market] + ".dat";
        CString idx = g_ZqzxDir + names[market] + ".Idx";
        const UINT flags = CFile::modeReadWrite | CFile::typeBinary | CFile::shareDenyNone;
        for (const CString& path : { dat, idx }) {
            if (PathFileExists(path)) continue;
            CFile created;
            created.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        }
        set.dataFile.Close();
        set.indexFile.Close();
        if (!set.dataFile.Open(dat, flags) || !set.indexFile.Open(idx, flags)) {
            AfxMessageBox("无法打开Fhkg文件！");
            return false;
        }
        std::string bytes(set.indexFile.GetLength(), '\0');
        bytes.resize(set.indexFile.Read(bytes.data(), (UINT)bytes.size()));
        set.count = (int)(bytes.size() / sizeof(DividendIndexRecord));
        set.capacity = set.count + 100;
        set.records.SetSize(set.count);
        if (set.count > 0) std::memcpy(set.records.GetData(), bytes.data(), (size_t)set.count * sizeof(DividendIndexRecord));
    }
    return true;
}

void LoadTechDrawIndex() {
    DrawingRing& ring = g_DrawingRing;
    ring.nextWrite = 0;
    ring.nextFree = 0;
    CFile file;
    DrawingIndexHeader header {};
    if (!file.Open(g_AppDir + "TechDraw.idx", CFile::modeReadWrite | CFile::typeBinary | CFile::shareDenyNone)
        || file.Read(&header, sizeof header) < sizeof header.magic || header.magic != DRAWING_MAGIC) {
        ring.slots.RemoveAll();
        ring.slots.SetSize(DRAWING_DEFAULT_CAPACITY);
        return;
    }
    bool rewrite = false;
    if (header.capacity < 1 || header.capacity > 200) {
        AfxMessageBox("画线数据文件有误！");
        header.capacity = DRAWING_DEFAULT_CAPACITY;
        header.count = 0;
        header.nextFree = 0;
        rewrite = true;
    }
    if (header.nextFree < 0 || header.nextFree > 10000) {
        header.nextFree = 0;
        rewrite = true;
    }
    if (header.count < 0 || header.count > header.capacity) {
        header.count = 0;
        rewrite = true;
    }
    if (rewrite) {
        file.SeekToBegin();
        file.Write(&header, sizeof header);
    }
    ring.slots.RemoveAll();
    ring.slots.SetSize(header.capacity);
    file.Seek(sizeof header, CFile::begin);
    UINT got = file.Read(ring.slots.GetData(), (UINT)(header.count * sizeof(DrawingEntry)));
    int count = (int)(got / sizeof(DrawingEntry));
    ring.nextWrite = count == header.capacity ? 0 : count;
    ring.nextFree = header.nextFree;
}

void LoadGridColInfo() {
    std::string bytes = ReadWholeFile(g_Trade2Dir + "GridColInfo.dat");
    if (bytes.size() <= 50) return;
    size_t pos = 0;
    auto u32 = [&bytes](size_t at) {
        DWORD v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    for (TradeListLayout& layout : g_TradeListLayouts) {
        if (pos + 8 > bytes.size() || u32(pos) != 0xE13AB6C4) break;
        DWORD n = u32(pos + 4);
        if (n > (bytes.size() - pos - 8) / 8) break;
        layout.columns.SetSize((int)n);
        layout.widths.SetSize((int)n);
        for (DWORD i = 0; i < n; ++i) {
            layout.columns[(int)i] = u32(pos + 8 + 4 * i);
            layout.widths[(int)i] = u32(pos + 8 + 4 * (n + i));
        }
        pos += 8 + 8 * (size_t)n;
    }
}

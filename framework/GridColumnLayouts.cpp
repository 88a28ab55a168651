/*
 * Keeps column orders and widths in a binary file, as a run of blocks that each start with a magic
 * number and a count. Loading fills the caller's layouts block by block and leaves those after the
 * first unusable block as they were. Saving builds all blocks in memory first, so that the file is
 * opened only once there is something to write.
 */
#include "framework/GridColumnLayouts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/File.h"
#include "platform/core/Unaligned.h"

namespace {

void AppendU32(std::vector<BYTE>& out, DWORD v) {
    BYTE b[4];
    memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

}  // namespace

int LoadGridColumnLayouts(const char* path, GridColumnLayout* layouts) {
    LONGLONG size = GetFileSizeByName(path);
    if (size <= 50 || !layouts) return 0;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return 0;
    std::vector<BYTE> data((size_t)size);
    // Read may deliver fewer bytes than asked for; cutting the buffer to what came keeps the bound
    // checks below true.
    data.resize(file.Read(data.data(), (UINT)data.size()));
    size_t pos = 0;
    int read = 0;
    for (; read < GRID_LAYOUT_KINDS; ++read) {
        if (data.size() - pos < 8 || platform::ReadU32(&data[pos]) != GRID_LAYOUT_MAGIC) break;
        size_t n = platform::ReadU32(&data[pos + 4]);
        // Dividing the bytes left, instead of multiplying n, cannot overflow on a huge count. With
        // 52 bytes left, 44 follow the block's header, so n may be at most 5.
        if (n > (data.size() - pos - 8) / 8) break;  // not held whole
        const BYTE* order = &data[pos + 8];
        const BYTE* widths = order + 4 * n;
        GridColumnLayout& layout = layouts[read];
        layout.order.SetSize((int)n);
        layout.widths.SetSize((int)n);
        for (size_t i = 0; i < n; ++i) {
            layout.order[(int)i] = platform::ReadU32(order + 4 * i);
            layout.widths[(int)i] = platform::ReadU32(widths + 4 * i);
        }
        pos += 8 + 8 * n;
    }
    return read;
}

BOOL SaveGridColumnLayouts(const char* path, const GridColumnLayout* layouts) {
    if (!layouts) return FALSE;
    bool modified = false;
    for (int k = 0; k < GRID_LAYOUT_KINDS; ++k) modified = modified || layouts[k].modified;
    if (!modified) return FALSE;
    std::vector<BYTE> out;
    for (int k = 0; k < GRID_LAYOUT_KINDS; ++k) {
        const GridColumnLayout& layout = layouts[k];
        // Both arrays describe the same columns; a shorter one is written padded with zeros.
        int n = std::max(layout.order.GetSize(), layout.widths.GetSize());
        AppendU32(out, GRID_LAYOUT_MAGIC);
        AppendU32(out, (DWORD)n);
        for (int i = 0; i < n; ++i) AppendU32(out, i < layout.order.GetSize() ? layout.order[i] : 0);
        for (int i = 0; i < n; ++i) AppendU32(out, i < layout.widths.GetSize() ? layout.widths[i] : 0);
    }
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return FALSE;
    return file.Write(out.data(), (UINT)out.size());
}

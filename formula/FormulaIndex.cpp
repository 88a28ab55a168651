/*
 * Keeps the formulas in memory as an index of fixed-size records and one image of compiled blocks,
 * next to byte copies of the two files they came from. LoadFormulaIndex must run first: it checks
 * each block and rebases its addresses in the image. A save starts at SaveEditedFormula, which
 * compiles and then adds or rewrites an entry, updates its header fields, or hangs the new code on
 * a built-in entry as an override. File changes go through StoreWrite, built from the byte copies,
 * and the index and image follow only after it has committed.
 */
#include "formula/FormulaIndex.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/DrawTable.h"
#include "framework/RichTextViewer.h"
#include "market/AppPaths.h"
#include "market/ErrorLog.h"
#include "market/FrameConfig.h"
#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/Wnd.h"

BYTE g_ArbitrageDataSource = 0;

namespace {

// The quote tables compute their formula columns through the run-time wherever the formula
// store is part of the program.
[[maybe_unused]] const bool kFormulaColumnsInstalled = (g_pfnEvalFormulaColumn = [](CDrawTable* pTable, int nFieldId, char* pszOut) {
    // Runs whenever a table calls the hook. The hook itself is set during static initialisation,
    // as the left side of a comma expression that yields true.
    pTable->EvalFormulaColumn(nFieldId, pszOut);
}, true);

}  // namespace
FormulaIndexRecord* g_FormulaIndex = nullptr;
int16_t g_FormulaCount = 0;
int16_t g_FormulaCapacity = 0;
BYTE* g_FormulaConImage = nullptr;
int g_FormulaConSize = 0;
int g_FormulaConCapacity = 0;
CString g_FormulaPassword;

namespace {

constexpr int kRecordSize = sizeof(FormulaIndexRecord);
// Zeroed slots allocated behind the used records, so that most new formulas need no reallocation.
constexpr int kSpareRecords = 10;
constexpr int kSpareBytes = 2048;
// Count and capacity are int16_t. With 32757 formulas plus 10 spare records the capacity is
// exactly 32767, the largest value that fits.
constexpr int kMaxFormulas = 32767 - kSpareRecords;

// Owners of the index and the image the globals point into.
std::unique_ptr<FormulaIndexRecord[]> s_index;
std::unique_ptr<BYTE[]> s_image;
// The two files as they are on disk: a change is made to copies of these, written whole, and
// taken over only when every file of the change was written. Blocks loaded from a file keep
// their stored addresses here while the image holds them rebased.
std::string s_idxFile;
std::string s_conFile;
// Entries whose block did not check out: FORMULA_NO_CODE in memory only.
std::vector<bool> s_damaged;
bool s_loaded = false;
// "former.idx" loaded but "former.con" missing: nothing may be written over the index.
bool s_unusable = false;

void Log(int level, int place, const char* text) { LogError(level, 330, place, text); }

void TellWriteFailed() { AfxMessageBox("写指标公式文件失败!", MB_OK | MB_ICONEXCLAMATION); }

CString RecordName(const FormulaIndexRecord& r) {
    char name[10] {};
    // The field may use all 9 bytes without a terminator; the tenth byte of the zeroed buffer
    // supplies it.
    std::memcpy(name, r.name, 9);
    return name;
}

// The 48 bytes of a record as the index file keeps them.
void PutRecord(std::string& idx, int index, const FormulaIndexRecord& record) {
    // Strips what exists in memory only. The override handle becomes 0, and a damaged entry gets
    // its flags byte back from the file copy, so the FORMULA_NO_CODE set at load does not reach
    // the disk. For entry 2 that byte is at 2 * 48 + 1 = 97.
    FormulaIndexRecord stored = record;
    stored.override = 0;
    if (index < (int)s_damaged.size() && s_damaged[index] && (size_t)(index + 1) * kRecordSize <= s_idxFile.size())
        stored.flags = (BYTE)s_idxFile[(size_t)index * kRecordSize + 1];
    size_t at = (size_t)index * kRecordSize;
    if (idx.size() < at + kRecordSize) idx.resize(at + kRecordSize);
    std::memcpy(&idx[at], &stored, kRecordSize);
}

void PutBytes(std::string& file, size_t at, const void* bytes, size_t count) {
    // Grows the contents with zero bytes when needed but does not shorten them, so a file whose
    // last block became smaller keeps its old length.
    if (file.size() < at + count) file.resize(at + count);
    std::memcpy(&file[at], bytes, count);
}

// Writes new contents of the store's files (and one text file) together; the store keeps the
// new file contents only when all were written.
struct StoreWrite {
    std::string idx = s_idxFile;
    std::string con = s_conFile;
    bool idxChanged = false;
    bool conChanged = false;
    CString textPath;
    std::string text;

    // The views in `contents` point into this object's strings, so these must stay unchanged until
    // ReplaceFiles returns; the swaps come after it. On failure the store's copies are untouched
    // and the prepared contents go away with this object.
    bool Commit() {
        std::vector<const char*> paths;
        std::vector<std::string_view> contents;
        if (idxChanged) paths.push_back(g_FormulaIdxPath), contents.push_back(idx);
        if (conChanged) paths.push_back(g_FormulaConPath), contents.push_back(con);
        if (!textPath.IsEmpty()) {
            CreateDirectoryTree(g_FormulaDir);
            paths.push_back(textPath), contents.push_back(text);
        }
        // No change counts as success, so a caller can commit without first testing whether
        // anything differed.
        if (paths.empty()) return true;
        if (!ReplaceFiles(paths.data(), contents.data(), (int)paths.size())) return false;
        if (idxChanged) s_idxFile.swap(idx);
        if (conChanged) s_conFile.swap(con);
        return true;
    }
};

// A protected source is stored with every byte combined with one key ([System] "FormerSrKey").
BYTE ScrambleKey() { return (BYTE)ProfileGetInt("System", "FormerSrKey", 0x5A); }

// XOR undoes itself, so the same call scrambles and descrambles: with a key of 0x0F, 0x41 becomes
// 0x4E and 0x4E becomes 0x41 again. A different FormerSrKey makes protected sources stored earlier
// unreadable.
std::string Scrambled(std::string text) {
    const BYTE key = ScrambleKey();
    for (char& c : text) c = (char)((BYTE)c ^ key);
    return text;
}

// Index of a formula other than `self` with the name, -1 when none.
int FindOtherFormula(const char* name, int self) {
    // Passing -1 as `self` excludes no entry, which is what a new formula needs. Names that agree
    // in their first 9 bytes count as equal, because a record has no room for more.
    for (int i = 0; i < g_FormulaCount; ++i)
        if (i != self && std::strncmp(g_FormulaIndex[i].name, name, 9) == 0) return i;
    return -1;
}

// Added in 64 bits: offset and size come from a file, and an offset of 2147483000 with a size of
// 1000 would overflow an int.
int64_t BlockEnd(const FormulaIndexRecord& r) { return (int64_t)r.offset + r.size; }

bool BlockInImage(const FormulaIndexRecord& r) {
    return r.offset >= 0 && r.size >= FORMULA_HEAD_SIZE && BlockEnd(r) <= g_FormulaConSize;
}

// The entries whose block shares bytes with another entry's. The program writes one block per
// entry, so only a damaged or copied-in index names such blocks, and rebasing one of them would
// shift the other's addresses a second time: none of them is trusted.
std::vector<bool> FindOverlappingBlocks() {
    std::vector<int> byOffset;
    for (int i = 0; i < g_FormulaCount; ++i)
        if (!(g_FormulaIndex[i].flags & FORMULA_NO_CODE) && BlockInImage(g_FormulaIndex[i])) byOffset.push_back(i);
    // Sorted by offset, one pass is enough to find the overlaps.
    std::sort(byOffset.begin(), byOffset.end(),
              [](int a, int b) { return g_FormulaIndex[a].offset < g_FormulaIndex[b].offset; });
    std::vector<bool> overlapping(g_FormulaCount, false);
    // Comparing neighbours alone would miss cases. With blocks 0-5000, 1000-2000 and 3000-4000 the
    // third does not touch the second, but it starts before 5000, where the first one ends.
    int furthest = -1;  // of the blocks so far, the one that ends last
    for (int i : byOffset) {
        const FormulaIndexRecord& r = g_FormulaIndex[i];
        if (furthest >= 0 && r.offset < BlockEnd(g_FormulaIndex[furthest])) overlapping[i] = overlapping[furthest] = true;
        if (furthest < 0 || BlockEnd(r) > BlockEnd(g_FormulaIndex[furthest])) furthest = i;
    }
    return overlapping;
}

void RebaseFormulaImage() {
    // Worked out before the loop, because the loop sets FORMULA_NO_CODE on bad entries and the
    // search skips entries with that flag.
    const std::vector<bool> overlapping = FindOverlappingBlocks();
    for (int i = 0; i < g_FormulaCount; ++i) {
        FormulaIndexRecord& r = g_FormulaIndex[i];
        if (r.flags & FORMULA_NO_CODE) continue;
        bool ok = !overlapping[i] && BlockInImage(r);
        auto* block = ok ? (CompiledFormula*)(g_FormulaConImage + r.offset) : nullptr;
        // The order matters: the block has to fit its size before Rebase writes to it, and
        // CheckBlock then tests the rebased result.
        ok = ok && block->FitsBlock(r.size);
        if (ok) {
            // The unsigned difference wraps on purpose: a base of 0x1000 gives 0xFFFFF000, and
            // adding that to address 0x1040 leaves 0x40, an offset from the block's start. r.base
            // keeps its value, since it still describes the addresses in the file copy and is
            // written back with the record.
            block->Rebase(0u - r.base);
            ok = block->CheckBlock(r.size);
        }
        if (ok) continue;
        CString text;
        text.Format("指标%s的编译代码损坏!", RecordName(r).c_str());
        Log(200, 610, text);
        r.flags |= FORMULA_NO_CODE;
        // Lets PutRecord tell this flag from a FORMULA_NO_CODE that was already stored in the
        // file.
        s_damaged[i] = true;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading

void LoadFormulaIndex() {
    if (s_loaded) return;
    // Set before reading, so a failed load is not repeated until FreeFormulaStore clears it.
    s_loaded = true;
    if (!ReadFileBytes(g_FormulaIdxPath, s_idxFile)) {
        Log(200, 580, "打开文件former.idx失败!");
        return;
    }
    // An incomplete record at the end is ignored: 100 bytes hold two records of 48, and the last 4
    // bytes are not used.
    int count = (int)std::min<size_t>(s_idxFile.size() / kRecordSize, kMaxFormulas);
    if (count == 0) {
        Log(200, 590, "former.idx空!");
        return;
    }
    // The limit leaves room for kSpareBytes, so that the capacity computed below still fits an
    // int.
    if (!ReadFileBytes(g_FormulaConPath, s_conFile, 0x7FFFFFFF - kSpareBytes)
        || s_conFile.size() > (size_t)0x7FFFFFFF - kSpareBytes) {
        Log(200, 600, "打开文件former.con失败!");
        s_conFile.clear();
        s_unusable = true;
        return;
    }
    s_index.reset(new FormulaIndexRecord[count + kSpareRecords]());
    std::memcpy(s_index.get(), s_idxFile.data(), (size_t)count * kRecordSize);
    // A handle left in the file would mean nothing in this run, yet GetFormulaCode would prefer it
    // to the block.
    for (int i = 0; i < count; ++i) s_index[i].override = 0;
    g_FormulaIndex = s_index.get();
    g_FormulaCount = (int16_t)count;
    g_FormulaCapacity = (int16_t)(count + kSpareRecords);
    s_damaged.assign(count, false);

    g_FormulaConSize = (int)s_conFile.size();
    g_FormulaConCapacity = g_FormulaConSize + kSpareBytes;
    s_image.reset(new BYTE[g_FormulaConCapacity]());
    std::memcpy(s_image.get(), s_conFile.data(), g_FormulaConSize);
    g_FormulaConImage = s_image.get();
    // Comes last because it needs the index, the count, the image, its size and s_damaged all in
    // place.
    RebaseFormulaImage();
}

void FreeFormulaStore() {
    // The overrides go first, since their handles are known only from the records released below.
    for (int i = 0; i < g_FormulaCount; ++i) {
        if (g_FormulaIndex[i].override) DeleteWorkingFormula(g_FormulaIndex[i].override);
    }
    s_index.reset();
    s_image.reset();
    g_FormulaIndex = nullptr;
    g_FormulaConImage = nullptr;
    g_FormulaCount = g_FormulaCapacity = 0;
    g_FormulaConSize = g_FormulaConCapacity = 0;
    s_idxFile.clear();
    s_conFile.clear();
    s_damaged.clear();
    s_loaded = s_unusable = false;
}

int FindFormulaByName(const char* name, FormulaIndexRecord** ppRecord) {
    if (ppRecord) *ppRecord = nullptr;
    for (int i = 0; i < g_FormulaCount; ++i) {
        if (std::strncmp(g_FormulaIndex[i].name, name, 9) != 0) continue;
        // Points into the live index, so it becomes invalid when WriteFormula has to allocate a
        // larger one.
        if (ppRecord) *ppRecord = &g_FormulaIndex[i];
        return i;
    }
    return -1;
}

CompiledFormula* GetFormulaCode(const FormulaIndexRecord* record) {
    if (!record) return nullptr;
    // The override comes before the flag test, so a recompiled built-in formula has code even if
    // its stored block was damaged.
    if (record->override) return (CompiledFormula*)FormulaMemory(record->override);
    if ((record->flags & FORMULA_NO_CODE) || !g_FormulaConImage) return nullptr;
    // Valid only until the image is reallocated or a rewritten formula shifts the blocks behind
    // it; do not keep it across a save.
    return (CompiledFormula*)(g_FormulaConImage + record->offset);
}

// ---------------------------------------------------------------------------------------------
// Writing

BOOL SaveFormulaParams(const FormulaIndexRecord* record, const CompiledFormula* block) {
    // The caller has already changed the image. A failure here leaves those values in use for this
    // run while the file keeps the old ones.
    if (s_unusable) return FALSE;
    StoreWrite write;
    // Goes into the file copy, not out of the whole image, because the image holds rebased
    // addresses that do not match the stored base. The record's offset must be that of a real
    // block; it is not checked here.
    PutBytes(write.con, record->offset, block, FORMULA_PARAM_BLOCK);
    write.conChanged = true;
    if (write.Commit()) return TRUE;
    Log(200, 800, "打开文件former.con失败!");
    TellWriteFailed();
    return FALSE;
}

namespace {

// A refusal before anything is touched.
int RefuseName(const CString& name) {
    if (!IsFormulaFileName(name)) {
        AfxMessageBox("指标名称不能含有路径符号、控制字符或设备名!", MB_OK | MB_ICONEXCLAMATION);
        return FORMULA_NAME_REFUSED;
    }
    // FORMULA_SAVED is 0, which lets callers return on any non-zero answer.
    return FORMULA_SAVED;
}

void FillRecord(FormulaIndexRecord& r, const FormulaEditValues& v) {
    r.type = v.nType;
    // Cleared over the full width, so that no characters of a longer earlier name stay in the
    // record. SaveFormulaHeader compares whole records byte by byte. Flags, offset, size and base
    // are left to the caller.
    std::memset(r.name, 0, sizeof r.name);
    CopyGbk(r.name, sizeof r.name, v.strName);
    std::memset(r.description, 0, sizeof r.description);
    CopyGbk(r.description, sizeof r.description, v.strDescription);
}

// Writes a compiled formula: a new entry at the end of both files, or an entry rewritten in
// place with the blocks after it moved by the change of its size.
int WriteFormula(FormulaEditValues& v, const CompiledFormula& working) {
    // Works in a fixed order: refusals, then the block and new buffers, then the files, then the
    // image and index. Each return before the last stage leaves the store as it was.
    const bool isNew = v.nIndex < 0;
    if (int refused = RefuseName(v.strName)) return refused;
    if (FindOtherFormula(v.strName, v.nIndex) >= 0) {
        Log(100, 300, "指标ID重复");
        return FORMULA_NAME_REFUSED;
    }
    if (s_unusable || (isNew && g_FormulaCount >= kMaxFormulas)) {
        Log(200, 540, "打开文件former.idx失败!");
        TellWriteFailed();
        return FORMULA_FILE_FAILED;
    }

    const int size = working.GetBlockSize();
    std::vector<BYTE> block(size);
    working.WriteBlock(block.data());

    const int index = isNew ? g_FormulaCount : v.nIndex;
    FormulaIndexRecord record = isNew ? FormulaIndexRecord {} : g_FormulaIndex[index];
    const int offset = isNew ? g_FormulaConSize : record.offset;
    // A block growing from 800 to 900 bytes gives a delta of 100; one shrinking to 700 gives -100.
    const int delta = isNew ? size : size - record.size;
    // The bytes after the old block move by delta, and with them every block stored there. They
    // are found by where they lie: a copied-in index need not list the blocks in the file's order.
    if (!isNew && !BlockInImage(record)) {
        // An entry whose offset or size lies outside the image has no place where it could be
        // rewritten.
        Log(200, 510, "打开文件former.con失败!");
        TellWriteFailed();
        return FORMULA_FILE_FAILED;
    }
    // An empty range means that nothing moves, as for a new formula or an unchanged size: no
    // offset is both >= 0 and < 0.
    int from = 0, to = 0;
    if (!isNew && delta != 0) {
        from = record.offset + record.size;
        to = g_FormulaConSize;
    }
    const auto moves = [&](int j) { return j != index && g_FormulaIndex[j].offset >= from && g_FormulaIndex[j].offset < to; };
    const int used = g_FormulaConSize + delta;
    FillRecord(record, v);
    record.flags = v.nFlags;
    record.offset = offset;
    record.size = size;
    record.base = 0;  // the block's addresses are offsets from the block itself
    record.override = 0;

    // Room first, so that taking the change over cannot fail once the files are written.
    std::unique_ptr<FormulaIndexRecord[]> index2;
    if (isNew && g_FormulaCount >= g_FormulaCapacity) {
        // Allocated without throwing, so lack of memory ends in an ordinary result code before any
        // file is touched.
        index2.reset(new (std::nothrow) FormulaIndexRecord[g_FormulaCount + kSpareRecords]());
        if (!index2) return FORMULA_FILE_FAILED;
    }
    std::unique_ptr<BYTE[]> image2;
    if (used > g_FormulaConCapacity) {
        image2.reset(new (std::nothrow) BYTE[(size_t)used + kSpareBytes]());
        if (!image2) return FORMULA_FILE_FAILED;
    }

    StoreWrite write;
    if (to > from) {
        // The tail is copied out first because its old and new places can overlap, and before the
        // new block is written over its start. The min keeps substr from throwing if the file copy
        // were shorter than `from`.
        std::string tail = write.con.substr(std::min<size_t>(from, write.con.size()), to - from);
        PutBytes(write.con, from + delta, tail.data(), tail.size());
        for (int j = 0; j < g_FormulaCount; ++j) {
            if (!moves(j)) continue;
            FormulaIndexRecord moved = g_FormulaIndex[j];
            moved.offset += delta;
            // Only the offset differs. The base stays, because the addresses in a stored block do
            // not depend on where it lies in the file.
            PutRecord(write.idx, j, moved);
        }
    }
    // After a shrink the bytes past `used` remain in the file contents but belong to the moved
    // tail no longer; a new formula added in this run starts at `used` and overwrites them.
    PutBytes(write.con, offset, block.data(), size);
    PutRecord(write.idx, index, record);
    write.idxChanged = write.conChanged = true;
    // Source is kept as plain text for flags 0 and scrambled when FORMULA_PROTECTED is set. With
    // FORMULA_LOCKED alone no source file is written.
    if (v.nFlags == 0 || (v.nFlags & FORMULA_PROTECTED)) {
        write.textPath = GetFormulaSourcePath(v.strName);
        write.text = v.nFlags ? Scrambled(v.strSource.str()) : v.strSource.str();
    }
    if (!write.Commit()) {
        Log(200, 550, "打开文件former.con失败!");
        TellWriteFailed();
        return FORMULA_FILE_FAILED;
    }

    // From here on nothing may fail: the files already hold the change, and memory only has to
    // catch up.
    if (image2) {
        if (g_FormulaConSize) std::memcpy(image2.get(), g_FormulaConImage, g_FormulaConSize);
        s_image = std::move(image2);
        g_FormulaConImage = s_image.get();
        g_FormulaConCapacity = used + kSpareBytes;
    }
    if (to > from) {
        // Must be memmove, as the ranges overlap whenever the tail is longer than the shift.
        std::memmove(g_FormulaConImage + from + delta, g_FormulaConImage + from, to - from);
        for (int j = 0; j < g_FormulaCount; ++j)
            if (moves(j)) g_FormulaIndex[j].offset += delta;
    }
    std::memcpy(g_FormulaConImage + offset, block.data(), size);
    g_FormulaConSize = used;
    if (index2) {
        if (g_FormulaCount) std::memcpy(index2.get(), g_FormulaIndex, (size_t)g_FormulaCount * kRecordSize);
        s_index = std::move(index2);
        g_FormulaIndex = s_index.get();
        g_FormulaCapacity = (int16_t)(g_FormulaCount + kSpareRecords);
    }
    // Assigned after a possible switch to the larger index, so that the record lands in the array
    // that stays in use.
    g_FormulaIndex[index] = record;
    if (isNew) {
        ++g_FormulaCount;
        // Keeps s_damaged as long as the index, entry for entry.
        s_damaged.push_back(false);
        // A later save with the same values then rewrites this entry instead of adding a second
        // one.
        v.nIndex = index;
    }
    return FORMULA_SAVED;
}

// The source was not edited: parameters, type, name, description and display settings of a
// user formula, each written only when it changed.
int SaveFormulaHeader(FormulaEditValues& v, const CompiledFormula& working) {
    const int index = v.nIndex;
    FormulaIndexRecord record = g_FormulaIndex[index];
    // Null for an entry without code; then only the index record and the file names can change.
    CompiledFormula* block = GetFormulaCode(&record);
    const CString oldName = RecordName(record);
    const bool renamed = std::strncmp(record.name, v.strName, 9) != 0;
    // The name is checked only when it changes, so an entry that already carries an unusable file
    // name can still have its other values saved.
    if (renamed) {
        if (int refused = RefuseName(v.strName)) return refused;
        if (FindOtherFormula(v.strName, index) >= 0) {
            Log(100, 300, "指标ID重复");
            return FORMULA_NAME_REFUSED;
        }
    }
    if (s_unusable) return FORMULA_FILE_FAILED;

    StoreWrite write;
    const bool params = block && std::memcmp(block->m_Params, working.m_Params, sizeof working.m_Params) != 0;
    // The display settings lie directly behind the parameter block. Only these two parts are
    // compared and copied, so the rest of the stored block stays as it is.
    const BYTE* display = (const BYTE*)&working + FORMULA_PARAM_BLOCK;
    const bool displayChanged = block && std::memcmp((BYTE*)block + FORMULA_PARAM_BLOCK, display, FORMULA_DISPLAY_BLOCK) != 0;
    if (params) PutBytes(write.con, record.offset, working.m_Params, sizeof working.m_Params);
    if (displayChanged) PutBytes(write.con, record.offset + FORMULA_PARAM_BLOCK, display, FORMULA_DISPLAY_BLOCK);
    write.conChanged = params || displayChanged;
    FormulaIndexRecord updated = record;
    FillRecord(updated, v);
    // A changed description alone is kept too.
    write.idxChanged = std::memcmp(&updated, &record, kRecordSize) != 0;
    if (write.idxChanged) PutRecord(write.idx, index, updated);
    if (!write.Commit()) {
        Log(200, 940, "打开文件former.idx失败!");
        TellWriteFailed();
        return FORMULA_FILE_FAILED;
    }
    // The block pointer is still good here, because this path changes bytes in place and does not
    // reallocate the image.
    if (params) std::memcpy(block->m_Params, working.m_Params, sizeof working.m_Params);
    if (displayChanged) std::memcpy((BYTE*)block + FORMULA_PARAM_BLOCK, display, FORMULA_DISPLAY_BLOCK);
    g_FormulaIndex[index] = updated;
    if (renamed) {
        CString oldSource = GetFormulaSourcePath(oldName), oldNotes = GetFormulaNotesPath(oldName);
        // Done after the commit, so a failed move cannot be undone with it: it is logged, and the
        // formula keeps its new name.
        if (!oldSource.IsEmpty() && PathFileExists(oldSource) && !MoveFile(oldSource, GetFormulaSourcePath(v.strName)))
            Log(50, 960, "公式源文件改名失败!");
        if (!oldNotes.IsEmpty()) MoveFile(oldNotes, GetFormulaNotesPath(v.strName));
    }
    // Tells the caller that the source was unchanged, even if header values were written; notes
    // are still saved after it.
    return FORMULA_UNCHANGED;
}

}  // namespace

int SaveEditedFormula(FormulaEditValues& v, int state, const std::function<int()>& compile) {
    const bool edited = state != FORMULA_SOURCE_UNCHANGED;
    const bool isNew = v.nIndex < 0 || v.nIndex >= g_FormulaCount;
    // An index past the end is treated like a new formula, and -1 is what WriteFormula tests for.
    if (isNew) v.nIndex = -1;
    // Built-in formulas occupy the first g_SysTechObjCount entries of the index.
    const bool builtIn = !isNew && v.nIndex < g_SysTechObjCount;
    const CString storedName = isNew ? CString() : RecordName(g_FormulaIndex[v.nIndex]);
    auto* working = (CompiledFormula*)FormulaMemory(v.hWorking);
    if (!working) return FORMULA_COMPILE_FAILED;

    int result = edited ? FORMULA_SAVED : FORMULA_UNCHANGED;
    if (edited) {
        if (compile() != 0) {
            // Not an early return: nothing of the formula is stored, but changed notes are still
            // written below.
            result = FORMULA_COMPILE_FAILED;
        } else if (builtIn) {
            FormulaIndexRecord& r = g_FormulaIndex[v.nIndex];
            if (r.override) DeleteWorkingFormula(r.override);
            // Ownership of the working record passes to the index. Clearing hWorking keeps the
            // editor from releasing memory that is now in use.
            r.override = v.hWorking;
            v.hWorking = 0;
        } else {
            result = WriteFormula(v, *working);
        }
    } else if (!isNew && !builtIn) {
        result = SaveFormulaHeader(v, *working);
    }
    if (result == FORMULA_NAME_REFUSED || result == FORMULA_FILE_FAILED) return result;

    if (v.strNotes != v.strNotesLoaded) {
        // The name of a built-in entry is not changed by a save, so its notes stay under the
        // stored name.
        const CString name = builtIn ? storedName : v.strName;
        // A new formula that was not stored may carry the name of an existing one, whose notes
        // would otherwise be overwritten.
        const bool taken = isNew && result != FORMULA_SAVED && FindFormulaByName(name) >= 0;
        CString path = GetFormulaNotesPath(name);
        if (!taken && !path.IsEmpty() && !WriteFormulaTextFile(path, v.strNotes)) TellWriteFailed();
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Formula types

int GetFormulaCategoryGroup(int type) {
    // Types up to 8 are groups themselves; the others fall into ranges: 26 gives 0, 70 gives 1 and
    // 81 gives 8.
    if (type <= 8) return type;
    if (type <= 60) return 0;
    if (type <= 80) return 1;
    return 8;
}

int FindFormulaCategory(int type) {
    for (int i = 0; i < g_FormulaTypeNumbers.GetSize(); ++i)
        if (g_FormulaTypeNumbers[i] == type) return i;
    // Also the answer for a type at position 0, so a caller cannot tell the two apart.
    return 0;
}

const char* GetFormulaCategoryName(int type) {
    if (type >= 0 && type <= 8) {
        for (int i = 0; i < g_FormulaTypeNumbers.GetSize() && i < g_FormulaTypeNames.GetSize(); ++i)
            if (g_FormulaTypeNumbers[i] == type) return g_FormulaTypeNames[i];
        return nullptr;
    }
    // A type found past position 0 of the top-level list gets no name; the remaining ones are
    // looked up in the second list.
    if (FindFormulaCategory(type) > 0) return nullptr;
    for (int i = 0; i < g_FormulaFirstTypeValues.GetSize() && i < g_FormulaFirstTypeKeys.GetSize(); ++i)
        if (g_FormulaFirstTypeValues[i] == type) return g_FormulaFirstTypeKeys[i];
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Source and notes files

bool IsFormulaFileName(const char* name) {
    if (!platform::IsSafeFileName(name) || std::strstr(name, "..")) return false;
    // Device names stay reserved whatever follows the first point.
    std::string stem(name, std::strcspn(name, "."));
    // The cast is needed because toupper is undefined for negative values, which GBK bytes are in
    // a signed char. Only this copy is changed.
    for (char& c : stem) c = (char)std::toupper((unsigned char)c);
    static const char* const kDevices[] = { "CON", "PRN", "AUX", "NUL" };
    for (const char* d : kDevices)
        if (stem == d) return false;
    // Refuses COM1 to COM9 and LPT1 to LPT9; COM0 and COM10 pass.
    if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1'
        && stem[3] <= '9')
        return false;
    return true;
}

CString GetFormulaSourcePath(const char* name) {
    // No separator is added, so g_FormulaDir has to end with one.
    return IsFormulaFileName(name) ? g_FormulaDir + name + ".sr" : CString();
}

CString GetFormulaNotesPath(const char* name) {
    return IsFormulaFileName(name) ? g_FormulaDir + name + ".exp" : CString();
}

BOOL LoadFormulaTextFile(const char* path, CWnd* pEdit, CString& text, bool descramble) {
    std::string bytes;
    if (!path || !*path || !ReadFileBytes(path, bytes)) return FALSE;
    text = CString(descramble ? Scrambled(std::move(bytes)) : std::move(bytes));
    if (pEdit) pEdit->SetWindowText(text);
    return TRUE;
}

BOOL WriteFormulaTextFile(const char* path, const CString& text, bool scramble) {
    // The path functions answer an empty string for a refused name, which ends here as a plain
    // failure.
    if (!path || !*path) return FALSE;
    CreateDirectoryTree(g_FormulaDir);
    std::string bytes = scramble ? Scrambled(text.str()) : text.str();
    std::string_view content(bytes);
    return ReplaceFiles(&path, &content, 1);
}

void ShowFormulaNotes(const char* name) {
    CString text;
    // A formula without a notes file shows no window and no error.
    if (!LoadFormulaTextFile(GetFormulaNotesPath(name), nullptr, text, false)) return;
    ShowSystemMessage(text, CString(name) + " 指标用法注释", 0);
}

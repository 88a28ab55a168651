/*
 * Converts between block files and lists of CodeItem, both ways. Reading turns each packed record
 * into an item: a stock's server id becomes a table index, and a relative entry is resolved,
 * expanded or kept as it is. Both whole-file writers pass their items through RecordOf, which maps
 * stocks back to server ids, and then through WriteRecords. AppendToBlock works on the open file
 * instead, comparing the new entry with the records there before adding it at the end. The
 * instrument tables must be loaded for stocks to be found and for products to expand.
 */
#include "pages/BlockFiles.h"

#include <algorithm>
#include <cstring>

#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/ErrorLog.h"
#include "market/InstrumentLookup.h"
#include "pages/ReportPageView.h"
#include "platform/core/File.h"
#include "platform/wm/WinThread.h"
#include "platform/wm/Wnd.h"

const char kBadBlockNameText[] = "板块名称不能为空, 不能与系统设置同名, 也不能含有 = ; [ ] 字符!";

namespace {

constexpr int kRecordSize = 10;
constexpr int kProductSpan = 36;  // contracts of one product looked at around the found one
// Market byte and the 3-character product code: what relative entries of one variety share, for
// the duplicate test as for folding.
constexpr size_t kVarietyKeyBytes = 4;

#pragma pack(push, 1)
// Packed because the struct is read and written as raw bytes; padding before the 16-bit index
// would shift the fields against existing files.
struct BlockRecord {
    InstrumentKey key;
    int16_t index;
    BYTE selector;
};
#pragma pack(pop)
// The key takes 7 of the 10 bytes (7 + 2 + 1), so a change to InstrumentKey stops the build here
// instead of misreading stored blocks.
static_assert(sizeof(BlockRecord) == kRecordSize);

bool IsStock(const CodeItem& item) { return IsStockKey(&item.key); }

// A stock's table index from its server id (the table of its market half); -1 when unknown.
int16_t StockIndexOfServerId(const InstrumentKey& key, int16_t id) {
    // The high half of the market byte picks the id table: 0x10 to 0x1F use table 0, the rest
    // table 1.
    const int t = (key.market & 0xF0) == 0x10 ? 0 : 1;
    if (id < 0 || !g_StockTable || !g_StockIdIndex[t] || id >= g_StockIdCounts[t]) return -1;
    const int i = g_StockIdIndex[t][id];
    // The record found must carry the same id, so an id map that does not match the stock table
    // gives -1 and not another stock.
    if (i < 0 || i >= g_StockCount || g_StockTable[i].id != id) return -1;
    return (int16_t)i;
}

// Looks the stock up by key, so the index in the item need not be current; when the key is not
// found that index is returned unchanged.
int16_t ServerIdOfStock(const CodeItem& item) {
    int index = -1;
    const InstrumentRecord* r = LookupInstrument(&item.key, &index);
    return r ? r->id : item.index;
}

// The listed contracts of a product, by the first four key bytes (market and variety).
std::vector<int> ProductContracts(const InstrumentKey& key) {
    // Collects table indexes in table order, at most kProductSpan of them. Which contracts count
    // depends on the market: above '5' the test is IsCurrentContract, otherwise IsListedContract.
    // Empty while the tables are not loaded.
    std::vector<int> out;
    if (!g_FuturesTable || !g_FuturesContracts) return out;
    for (int i = 0; i < g_FuturesCount && (int)out.size() < kProductSpan; ++i) {
        if (std::memcmp(&g_FuturesTable[i].key, &key, kVarietyKeyBytes) != 0) continue;
        if (key.market > '5' ? IsCurrentContract(i) : IsListedContract(i)) out.push_back(i);
    }
    return out;
}

// A relative entry whose variety this client does not know (a product no longer listed, or
// tables not loaded) stays in the block as stored, reported, so that saving keeps it.
bool KeepUnknownVariety(std::vector<CodeItem>& items, CodeItem item) {
    if (item.selector == CODE_EXACT || FindFuturesVariety(&item.key)) return false;
    // One byte longer than the key's code field, so the copy ends in a null even when the code
    // fills the field.
    char code[sizeof item.key.code + 1] {};
    std::memcpy(code, item.key.code, sizeof item.key.code);
    CString text;
    text.Format("Block entry of unknown variety kept: %c%s", item.key.market, code);
    LogError(200, 3300, 111, text);
    // Index -1 together with a nonzero selector is how the block editor recognizes such an entry
    // when it saves.
    item.index = -1;
    items.push_back(item);
    return true;
}

bool WriteRecords(const std::vector<BlockRecord>& records, const char* pszPath, int place) {
    CFile file;
    if (!file.Open(pszPath, CFile::modeCreate | CFile::modeWrite)) {
        LogError(200, 3300, place, "Open file error!");
        return false;
    }
    // An empty list succeeds without a write: opening with modeCreate has already emptied the
    // file.
    return records.empty() || file.Write(records.data(), (UINT)(records.size() * sizeof(BlockRecord)));
}

BlockRecord RecordOf(const CodeItem& item) {
    BlockRecord r { item.key, item.index, item.selector };
    if (IsStock(item)) r.index = ServerIdOfStock(item);
    return r;
}

}  // namespace

CString BlockFilePath(DWORD nBlockId) {
    CString path;
    path.Format("%sblk\\%u.blk", (const char*)g_AppDir, (unsigned)nBlockId);
    return path;
}

std::vector<CodeItem> ReadBlockFile(const char* pszPath, bool bKeepRelative) {
    std::vector<CodeItem> items;
    CFile file;
    if (!file.Open(pszPath, CFile::modeRead)) {
        LogError(200, 3300, 110, "Open file error!");
        return items;
    }
    const ULONGLONG length = file.GetLength();
    const size_t n = (size_t)(length / kRecordSize);  // a partial record at the end is ignored
    std::vector<BlockRecord> records(n);
    // A short read gives an empty list, not a partly filled one.
    if (n == 0 || file.Read(records.data(), (UINT)(n * kRecordSize)) != n * kRecordSize) return items;

    for (const BlockRecord& r : records) {
        CodeItem item { r.key, r.index, r.selector };
        if (IsStock(item)) {
            item.index = StockIndexOfServerId(item.key, r.index);
            // A stock whose id no longer leads to a record is dropped; stocks never reach the
            // selector tests below.
            if (item.index < 0) continue;
        } else if (KeepUnknownVariety(items, item)) {
            continue;
        } else if (!bKeepRelative && item.selector == CODE_PRODUCT) {
            // A product with three contracts gives three items, the first marked CODE_PRODUCT and
            // the others CODE_EXACT. WriteBlockFileFolded drops the two exact ones again because
            // they share the variety of the first. A product without contracts adds nothing.
            const std::vector<int> contracts = ProductContracts(item.key);
            for (size_t k = 0; k < contracts.size(); ++k) {
                // The first keeps the mark of the whole product.
                items.push_back(CodeItem { g_FuturesTable[contracts[k]].key, (int16_t)contracts[k],
                                           (BYTE)(k == 0 ? CODE_PRODUCT : CODE_EXACT) });
            }
            continue;
        } else if (!bKeepRelative && item.selector != CODE_EXACT) {
            if (!ResolveContinuousContract(&item)) continue;
        }
        if (!FindInstrument(&item, !bKeepRelative)) continue;
        items.push_back(item);
    }
    return items;
}

bool WriteBlockFile(const CodeItem* pItems, int nCount, const char* pszPath) {
    std::vector<BlockRecord> records;
    for (int i = 0; i < nCount; ++i) records.push_back(RecordOf(pItems[i]));
    return WriteRecords(records, pszPath, 100);
}

bool WriteBlockFileFolded(const CodeItem* pItems, int nCount, const char* pszPath) {
    // The product keys are gathered in a pass of their own, so that a contract listed before its
    // product entry is folded too.
    std::vector<InstrumentKey> products;
    for (int i = 0; i < nCount; ++i)
        if (pItems[i].selector == CODE_PRODUCT) products.push_back(pItems[i].key);
    std::vector<BlockRecord> records;
    for (int i = 0; i < nCount; ++i) {
        const CodeItem& item = pItems[i];
        // Product entries are never covered themselves; months and main contracts of the variety
        // are, as well as exact contracts.
        const bool covered = item.selector != CODE_PRODUCT &&
            std::any_of(products.begin(), products.end(), [&](const InstrumentKey& k) { return std::memcmp(&k, &item.key, kVarietyKeyBytes) == 0; });
        if (!covered) records.push_back(RecordOf(item));
    }
    return WriteRecords(records, pszPath, 100);
}

int AppendToBlock(UINT nCommand, CodeItem item, DWORD nBlockId) {
    if (IsStock(item)) {
        item.index = ServerIdOfStock(item);
        item.selector = CODE_EXACT;
    } else if (nCommand != 0 && nCommand != 34934 && item.index >= 0 && item.index < g_FuturesCount && g_FuturesContracts
               && (g_FuturesContracts[item.index].type & CONTRACT_IN_VARIETY_ROW)) {
        // The month is the low byte of the command less 118: 34935 is 0x8877, so 119 - 118 = 1,
        // and 34946 gives 130 - 118 = 12. The item is a copy, so the caller's stays as it was.
        item.selector = nCommand == 34947 ? (BYTE)CODE_MAIN : nCommand == 34948 ? (BYTE)CODE_PRODUCT : (BYTE)((nCommand & 0xFF) - 118);
        ResolveContinuousContract(&item);
    }
    const CString path = BlockFilePath(nBlockId);
    CFile file;
    // modeNoTruncate keeps the records of an existing file, while modeCreate still makes a missing
    // one.
    if (!file.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite)) {
        LogError(200, 3300, 1222, "Open file error!");
        return -1;
    }
    const size_t n = (size_t)(file.GetLength() / kRecordSize);
    std::vector<BlockRecord> records(n);
    if (n && file.Read(records.data(), (UINT)(n * kRecordSize)) != n * kRecordSize) return -1;
    // Two exact entries are the same when all 7 key bytes match, two relative ones when selector
    // and variety match. An exact contract and a relative entry that resolves to it can therefore
    // stand side by side.
    for (const BlockRecord& r : records) {
        const bool same = (r.selector == 0 && item.selector == 0 && std::memcmp(&r.key, &item.key, 7) == 0)
                       || (r.selector != 0 && r.selector == item.selector && std::memcmp(&r.key, &item.key, kVarietyKeyBytes) == 0);
        if (same) return 0;
    }
    const BlockRecord record { item.key, item.index, item.selector };
    // Writes after the last whole record: in a file of 25 bytes n is 2, so the record goes to
    // offset 20 and replaces the partial one.
    file.Seek((LONGLONG)(n * kRecordSize), CFile::begin);
    if (!file.Write(&record, sizeof record)) return -1;
    // Closed before the frame is told, so that the record is in the file when the message is
    // handled.
    file.Close();
    if (CWnd* pFrame = AfxGetMainWnd()) pFrame->PostMessage(WM_FRAME_COMMAND, 273, (LPARAM)nBlockId);
    return 1;
}

bool ParseBlockId(const char* pszText, DWORD* pId) {
    if (!pszText) return false;
    while (*pszText == ' ') ++pszText;
    DWORD id = 0;
    int digits = 0;
    for (; *pszText >= '0' && *pszText <= '9'; ++pszText, ++digits) {
        id = id * 10 + (DWORD)(*pszText - '0');
        // Tested after each digit, so id is below 100000000 before the next multiplication and
        // cannot overflow a DWORD. Leading zeros are accepted, and *pId is left alone on failure.
        if (id >= 100000000) return false;
    }
    while (*pszText == ' ') ++pszText;
    if (!digits || *pszText) return false;
    *pId = id;
    return true;
}

bool IsValidBlockName(const CString& strName) {
    // A block's name is a key in the "UserBlock" section, and deleting the block also removes the
    // section of that name. A block called "UserBlock" would take the whole list of blocks with
    // it. The comparison ignores case, as section names do.
    static const char* const kReserved[] = { "System", "UserBlock", "BlkTitle", "HotKey", "Scr", "LrTab",
                                             "_ShOpt", "_DceOpt", "_ZzOpt", "_IneOpt", "_GfexOpt", "_CffexOpt",
                                             "_ShComb", "_DceComb", "_ZzComb", "_IneComb", "_GfexComb", "_CffexComb" };
    CString name = strName;
    name.Trim();
    if (name.IsEmpty() || std::strpbrk(name, "=;[]\r\n")) return false;
    for (const char* r : kReserved)
        if (name.CompareNoCase(r) == 0) return false;
    return true;
}

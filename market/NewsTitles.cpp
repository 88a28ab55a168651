/*
 * Keeps the news titles in one block of NEWS_STORE_SLOTS records that the searches expect in
 * ascending serial order. OpenNewsTitleStore must come first; LoadNewsTitleFile then fills the
 * block from the end of the title file, MergeNewsTitleItems works received batches into it, and
 * WriteBackNewsTitles saves it. Titles are deciphered as they are stored, so memory and file hold
 * plain text. The record count and g_NewsFileOffset are shared by all these steps and must change
 * together with the records.
 */
#include "market/NewsTitles.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "market/ErrorLog.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/NewsCipher.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/FileMapping.h"
#include "platform/core/Gbk.h"
#include "platform/core/Ini.h"
#include "platform/core/Unaligned.h"

NewsTitleRecord* g_NewsTitles = nullptr;
int g_NewsTitleCount = 0;
// Bytes at the start of the title file that were not loaded. WriteBackNewsTitles keeps them in
// front of the stored records; 0 means the store replaces the whole file.
int32_t g_NewsFileOffset = 0;
CString g_NewsFilePath;
DWORD g_FirstPushedNewsSerial = 0;
DWORD g_LastPushedNewsSerial = 0;
NewsTitleRecord g_CurrentNewsTitle {};
char g_CurrentNewsCaption[NEWS_CAPTION_LENGTH + 1] = {};
uint16_t g_CurrentNewsSeq = 0;
// Factors of the cipher's key number, not whole keys. The title factor must be set before items
// are stored, because StoreNewsTitleItems deciphers at once.
int32_t g_NewsTitleKey = 0;
int32_t g_NewsTextKey = 0;
std::vector<std::vector<WORD>> g_NewsCategoryTypes;
std::vector<DWORD> g_NewsCategoryMenuMap;
int g_NewsCareType = 0;

namespace {

constexpr int kRecordSize = (int)sizeof(NewsTitleRecord);
HANDLE g_hNewsMapping = nullptr;

void MoveRecords(int to, int from, int n) {
    if (n > 0) std::memmove(g_NewsTitles + to, g_NewsTitles + from, (size_t)n * kRecordSize);
}

// Drops the oldest k records (the pages are told first); the file is then rewritten whole.
void DropOldest(int k, const std::function<void(int)>& dropped) {
    // The callback runs while the old records are still in place and the count is unchanged.
    if (k <= 0) return;
    if (dropped) dropped(k);
    MoveRecords(0, k, g_NewsTitleCount - k);
    g_NewsTitleCount -= k;
    g_NewsFileOffset = 0;
}

// r items newer than every stored record go after the last one; a batch larger than the store
// keeps its newest 5000.
void AppendNewer(const BYTE* items, int r, const std::function<void(int)>& dropped) {
    if (r > NEWS_STORE_SLOTS) {
        items += (size_t)(r - NEWS_STORE_SLOTS) * NEWS_ITEM_SIZE;
        r = NEWS_STORE_SLOTS;
    }
    // With 4900 records stored and 200 arriving, the oldest 100 go first, and the batch then fills
    // the store to 5000.
    if (g_NewsTitleCount + r > NEWS_STORE_SLOTS) DropOldest(g_NewsTitleCount + r - NEWS_STORE_SLOTS, dropped);
    StoreNewsTitleItems(g_NewsTitles + g_NewsTitleCount, items, r);
    g_NewsTitleCount += r;
}

}  // namespace

uint32_t NewsItemSerial(const BYTE* item) { return platform::ReadUnaligned<uint32_t>(item + offsetof(NewsTitleRecord, serial)); }
int16_t NewsItemType(const BYTE* item) { return platform::ReadUnaligned<int16_t>(item + offsetof(NewsTitleRecord, type)); }

// Serials must rise strictly, and since the comparison starts from 0, a first serial of 0 fails
// too. An empty batch passes.
bool NewsItemsAscend(const BYTE* items, int n) {
    uint32_t last = 0;
    for (int i = 0; i < n; ++i) {
        const uint32_t serial = NewsItemSerial(items + (size_t)i * NEWS_ITEM_SIZE);
        if (serial <= last) return false;
        last = serial;
    }
    return true;
}

// Category 0 takes every type; the others count from 1, so category 3 reads entry 2. Codes are
// compared as signed 16-bit values, as the records hold them.
BOOL IsNewsTypeInCategory(int16_t type, WORD category) {
    if (category == 0) return TRUE;
    if (category > g_NewsCategoryTypes.size()) return FALSE;
    for (WORD code : g_NewsCategoryTypes[category - 1u])
        if ((int16_t)code == type) return TRUE;
    return FALSE;
}

// Needs ascending serials from lo to hi, both inclusive. Returns the slot, -2 for a serial below
// the range, -3 for one above it, and -1 for a gap or an unusable range, which includes the empty
// store with hi = -1.
int FindNewsTitleBySerial(const NewsTitleRecord* store, uint32_t serial, int lo, int hi) {
    if (!store || lo < 0 || hi < lo) return -1;
    const uint32_t a = store[lo].serial, b = store[hi].serial;
    if (serial <= a) return serial == a ? lo : -2;
    if (serial >= b) return serial == b ? hi : -3;
    if (b <= a) return -1;
    // The first probe guesses from the serials, nudged off the ends; halving follows.
    double f = (double)(b - serial) / (double)(b - a);
    // f is the distance from the high end. With serials 100 to 200 in slots 0 to 10, serial 180
    // gives 0.2, nudged to 0.23, so e is 2 and the first probe is slot 8. Both ends were compared
    // above, so the probe is kept off them where it can be.
    if (f < 0.4) f += 0.03;
    else if (f > 0.6) f -= 0.03;
    const int e = (int)(f * (hi - lo));
    int probe = e == 0 ? hi - 1 : hi - e;
    if (probe == lo) probe = lo + 1;
    while (lo <= hi) {
        const uint32_t s = store[probe].serial;
        if (s == serial) return probe;
        if (serial < s) hi = probe - 1;
        else lo = probe + 1;
        probe = (lo + hi) / 2;
    }
    return -1;
}

int FindNewsTitleIndex(uint32_t serial) {
    if (!g_NewsTitles) return -1;
    int slot = FindNewsTitleBySerial(g_NewsTitles, serial, 0, g_NewsTitleCount - 1);
    if (slot >= 0) return slot;
    // The halving relies on order; this scan from the newest record back still finds a serial in a
    // store that is out of order. Serial 0 never matches here.
    for (int i = g_NewsTitleCount - 1; i >= 0; --i)
        if (serial != 0 && g_NewsTitles[i].serial == serial) return i;
    return -1;
}

void StoreNewsTitleItems(NewsTitleRecord* dest, const BYTE* items, int n) {
    for (int k = 0; k < n; ++k) {
        NewsTitleRecord& r = dest[k];
        std::memcpy(&r, items + (size_t)k * NEWS_ITEM_SIZE, NEWS_ITEM_SIZE);
        // The wire pads with blanks; the store ends the text with zeros.
        int length = 1;
        // The scan stops before index 0, so length is at least 1. A length of 0 would make
        // NewsStreamCipher measure the text with strlen instead. A title of "AB" and blanks gets
        // length 2.
        for (int i = (int)sizeof r.title - 1; i >= 1; --i) {
            if (r.title[i] == ' ') {
                r.title[i] = 0;
            } else if (r.title[i] != 0) {
                length = i + 1;
                break;
            }
        }
        NewsStreamCipher(reinterpret_cast<BYTE*>(r.title), r.serial, r.type, 0, (int16_t)length);
        r.serverId = g_ServerId;
    }
}

// Works in place and returns the byte count, or -1 with the buffer untouched. A length of 0 needs
// a zero-terminated buffer. With serial 1000, type 3 and title factor 7, chunk 0 uses key number
// 1021; with text factor 5, chunk 2 uses 1010.
int16_t NewsStreamCipher(BYTE* buffer, uint32_t serial, int16_t type, int16_t chunk, int16_t length) {
    if (!buffer) return -1;
    int n = length == 0 ? (int)std::strlen(reinterpret_cast<const char*>(buffer)) : length;
    if (n < 0 || n > NEWS_CIPHER_CHUNK) return -1;
    NewsCipherBytes(buffer, n, NewsKeyNumber(serial, type, chunk, g_NewsTitleKey, g_NewsTextKey));
    return (int16_t)n;
}

// caption must hold NEWS_CAPTION_LENGTH characters and the closing zero. The title follows the
// time without a separator, and strnlen covers a title that fills its whole field.
void FormatNewsCaption(char* caption, const NewsTitleRecord& title) {
    const CString time = CTime((time_t)title.time).Format("%m-%d %H:%M");
    std::string text(time.c_str());
    text.append(title.title, strnlen(title.title, sizeof title.title));
    const std::string cut = platform::GbkCut(text, NEWS_CAPTION_LENGTH);
    std::memcpy(caption, cut.data(), cut.size());
    caption[cut.size()] = 0;
}

// Walking from the end means a removal shifts only records already compared. Serials 5, 7, 7, 9
// become 5, 7, 9. The return value is the new count; the slots behind it keep stale bytes.
int RepairNewsTitles(NewsTitleRecord* store, int count) {
    // A serial that does not rise above the one before it is damage; duplicates are too.
    for (int i = count - 1; i >= 1; --i) {
        if (store[i].serial != 0 && store[i].serial > store[i - 1].serial) continue;
        std::memmove(store + i, store + i + 1, (size_t)(count - i - 1) * kRecordSize);
        --count;
    }
    // The loop never tests the first record for a zero serial, as it has no predecessor.
    if (count > 0 && store[0].serial == 0) {
        std::memmove(store, store + 1, (size_t)(count - 1) * kRecordSize);
        --count;
    }
    return count;
}

bool LoadNewsTitleFile(const char* path) {
    g_NewsTitleCount = 0;
    g_NewsFileOffset = 0;
    if (!g_NewsTitles) return false;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
    // Rounding down to whole records ignores a partly written one at the end of the file.
    const ULONGLONG whole = file.GetLength() / kRecordSize * kRecordSize;
    int n = (int)(whole / kRecordSize);
    if (n > NEWS_LOAD_LIMIT) {
        // A file 30 records over the limit gets an offset of 30 records, and only the newest
        // NEWS_LOAD_LIMIT are read. That limit must not exceed NEWS_STORE_SLOTS, since the read
        // goes straight into the store.
        g_NewsFileOffset = (int32_t)(whole - (ULONGLONG)NEWS_LOAD_LIMIT * kRecordSize);
        n = NEWS_LOAD_LIMIT;
    }
    file.Seek(g_NewsFileOffset, CFile::begin);
    const UINT got = file.Read(g_NewsTitles, (UINT)(n * kRecordSize));
    g_NewsTitleCount = RepairNewsTitles(g_NewsTitles, (int)(got / kRecordSize));
    return true;
}

// The items must ascend by serial, as NewsItemsAscend tests: the first and last alone decide
// whether the batch lies after or before the store. False means only that the position search
// failed; items merged before that stay.
bool MergeNewsTitleItems(const BYTE* items, int n, const std::function<void(int)>& dropped) {
    if (!g_NewsTitles || n <= 0) return true;
    NewsTitleRecord* store = g_NewsTitles;
    if (g_NewsTitleCount == 0) {
        AppendNewer(items, n, dropped);
        g_NewsFileOffset = 0;
        return true;
    }
    if (NewsItemSerial(items) > store[g_NewsTitleCount - 1].serial) {
        AppendNewer(items, n, dropped);
        return true;
    }
    if (NewsItemSerial(items + (size_t)(n - 1) * NEWS_ITEM_SIZE) < store[0].serial) {
        if (g_NewsTitleCount + n >= NEWS_STORE_SLOTS) return true;  // older than anything kept: not room enough
        MoveRecords(n, 0, g_NewsTitleCount);
        StoreNewsTitleItems(store, items, n);
        g_NewsTitleCount += n;
        return true;
    }

    // The ranges overlap: item by item, each search starting where the last item went.
    int lo = 0, hi = g_NewsTitleCount - 1;
    for (int i = 0; i < n; ++i) {
        const BYTE* item = items + (size_t)i * NEWS_ITEM_SIZE;
        const uint32_t serial = NewsItemSerial(item);
        SortedRecordRange range { store, (int16_t)kRecordSize, (int16_t)offsetof(NewsTitleRecord, serial), KEY_U32,
                                  (int16_t)lo, (int16_t)hi };
        BYTE where = 0;
        const int p = BinarySearchInsertPos(&range, &serial, &where);
        if (p < 0) {
            LogError(100, 114, 1, "BinarySearchPos error!");
            return false;
        }
        // The same serial again: the new item overwrites the stored record and the count stays.
        if (where == 0) {
            StoreNewsTitleItems(store + p, item, 1);
            lo = p;
        } else if (where == 1 && g_NewsTitleCount < NEWS_STORE_SLOTS - 1) {
            MoveRecords(p + 1, p, g_NewsTitleCount - p);
            StoreNewsTitleItems(store + p, item, 1);
            ++g_NewsTitleCount;
            lo = p;
            hi = g_NewsTitleCount - 1;
        } else if (where == 1) {
            // Full: the oldest record makes room.
            if (dropped) dropped(1);
            g_NewsFileOffset = 0;
            // Only the records before the insert position move down. For p = 4, records 1 to 3 go
            // to slots 0 to 2 and the item takes slot 3; the rest stay, and so does the count.
            const int slot = p <= 1 ? 0 : p - 1;
            MoveRecords(0, 1, p - 1);
            StoreNewsTitleItems(store + slot, item, 1);
            lo = slot;
            hi = g_NewsTitleCount - 1;
        } else {
            // This item is newer than the last record, and as the batch ascends, so are all that
            // follow it.
            AppendNewer(item, n - i, dropped);
            return true;
        }
    }
    return true;
}

void WriteBackNewsTitles() {
    // A pushed serial sets the counter outright; without one, the last stored serial can only
    // raise it.
    if (g_LastPushedNewsSerial != 0) {
        g_NewsNum = g_LastPushedNewsSerial;
    } else if (g_NewsTitles && g_NewsTitleCount > 0 && g_NewsTitles[g_NewsTitleCount - 1].serial > g_NewsNum) {
        g_NewsNum = g_NewsTitles[g_NewsTitleCount - 1].serial;
    }
    CString counter;
    counter.Format("%u", g_NewsNum);
    ProfileWriteString("System", "NewsNum", counter);

    if (!g_NewsTitles || g_NewsFilePath.IsEmpty()) return;
    std::string bytes;
    if (g_NewsFileOffset > 0) {
        ReadFileBytes(g_NewsFilePath, bytes, (size_t)g_NewsFileOffset);
        // ReadFileBytes reads in chunks of 65536 and may overshoot: for an offset of 100000 it can
        // return 131072 bytes. The surplus would duplicate records the store holds.
        if (bytes.size() > (size_t)g_NewsFileOffset) bytes.resize((size_t)g_NewsFileOffset);
    }
    bytes.append((const char*)g_NewsTitles, (size_t)std::max(g_NewsTitleCount, 0) * sizeof(NewsTitleRecord));
    ReplaceFileContents(g_NewsFilePath, bytes.data(), bytes.size());
}

// Returns 0 on success, 1 if the mapping cannot be created and 2 if it cannot be viewed. The count
// starts at 0 whatever the block contains.
int OpenNewsTitleStore() {
    g_hNewsMapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                       NEWS_STORE_SLOTS * (DWORD)kRecordSize, "NewsTitleMMF");
    if (!g_hNewsMapping) return 1;
    g_NewsTitles = static_cast<NewsTitleRecord*>(MapViewOfFile(g_hNewsMapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    g_NewsTitleCount = 0;
    return g_NewsTitles ? 0 : 2;
}

// Each part is tested on its own, so this also cleans up after an open that returned 1 or 2, and a
// second call does nothing.
void CloseNewsTitleStore() {
    if (g_NewsTitles) UnmapViewOfFile(g_NewsTitles);
    g_NewsTitles = nullptr;
    g_NewsTitleCount = 0;
    if (g_hNewsMapping) CloseHandle(g_hNewsMapping);
    g_hNewsMapping = nullptr;
}

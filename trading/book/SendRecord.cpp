#include "trading/book/SendRecord.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <iterator>
#include <numeric>
#include <utility>

#include "market/Utilities.h"
#include "trading/book/Crc.h"
#include "trading/book/TradeBook.h"

namespace {

#pragma pack(push, 1)
struct EntryHead {
    uint32_t length;  // the whole entry, this head included
    uint32_t crc;     // CrcUpdate of the entry's bytes after this field
    uint16_t magic;
    BYTE kind;
    BYTE flags;
    uint32_t seq;     // 0 for the writer's marks
    uint16_t count;   // items that follow
};
// An item of records: where the record stands, its identity and which images follow (the before
// image first).
struct ItemHead {
    BYTE list;
    int32_t index;
    uint32_t identity;
    BYTE parts;
};
struct WrittenItem {
    BYTE list;
    uint32_t seq;
    uint32_t fileCheck;
    uint64_t fileLength;
};
struct KeyBytes {
    int16_t accountKey;
    int32_t frontId;
    int32_t sessionId;
    int32_t orderRef;
};
struct DamageItem {
    uint64_t offset;
    uint64_t length;
};
struct HeldItem {
    uint32_t identity;
    int32_t createTime;
};
// An earlier build's entry: one image after each item's list and index, no identity.
struct LegacyHead {
    uint32_t length;
    uint32_t crc;
    uint16_t magic;
    BYTE kind;
    BYTE count;
    uint32_t seq;
};
struct LegacyItemHead {
    BYTE list;
    int32_t index;
};
#pragma pack(pop)
static_assert(sizeof(EntryHead) == 18);
static_assert(sizeof(ItemHead) == 10);
static_assert(sizeof(WrittenItem) == 17);
static_assert(sizeof(KeyBytes) == 14);
static_assert(sizeof(DamageItem) == 16);
static_assert(sizeof(HeldItem) == 8);
static_assert(std::size(SendRecordPlayed {}.written) == BOOK_LIST_COUNT);
static_assert(sizeof(LegacyHead) == 16);
static_assert(sizeof(LegacyItemHead) == 5);

constexpr uint16_t kMagic = 0x3253;        // "S2"
constexpr uint16_t kLegacyMagic = 0x5253;  // "SR"
constexpr size_t kCrcFrom = offsetof(EntryHead, magic);
static_assert(offsetof(LegacyHead, magic) == kCrcFrom);
enum : BYTE { PART_BEFORE = 1, PART_AFTER = 2 };
// No entry is larger: a firing's records with both their images.
constexpr uint32_t kLargestEntry = 64 * 1024;

// The file bytes of a record of the list; 0 for a list no entry names.
size_t RecordBytes(BYTE list) {
    switch (list) {
    case BOOK_ORDERS: return sizeof(OrderRecord);
    case BOOK_CONDITIONAL: return sizeof(ConditionalOrderRecord);
    case BOOK_ARBITRAGE: return sizeof(ArbitrageOrderRecord);
    default: return 0;
    }
}

uint32_t IdentityOfBytes(BYTE list, const std::string& bytes) {
    switch (list) {
    case BOOK_ORDERS: {
        OrderRecord r;
        DecodeRecord((const BYTE*)bytes.data(), r);
        return RecordIdentity(r);
    }
    case BOOK_CONDITIONAL: {
        ConditionalOrderRecord r;
        DecodeRecord((const BYTE*)bytes.data(), r);
        return RecordIdentity(r);
    }
    default: {
        ArbitrageOrderRecord r;
        DecodeRecord((const BYTE*)bytes.data(), r);
        return RecordIdentity(r);
    }
    }
}

// Reads the items of an entry; false when they do not fill it exactly.
bool ParseItems(const char* p, size_t nLength, size_t at, int nCount, CSendRecord::Entry& entry) {
    for (int i = 0; i < nCount; ++i) {
        switch (entry.kind) {
        case CSendRecord::ENTRY_RECORDS:
        case CSendRecord::ENTRY_REMOVAL: {
            ItemHead head;
            if (nLength - at < sizeof head) return false;
            std::memcpy(&head, p + at, sizeof head);
            at += sizeof head;
            const size_t nBytes = RecordBytes(head.list);
            const size_t nImages = ((head.parts & PART_BEFORE) ? 1 : 0) + ((head.parts & PART_AFTER) ? 1 : 0);
            if (nBytes == 0 || nImages == 0 || (head.parts & ~(PART_BEFORE | PART_AFTER)) || nLength - at < nImages * nBytes) return false;
            CSendRecord::Item item { head.list, head.index, head.identity, {}, {} };
            if (head.parts & PART_BEFORE) {
                item.before.assign(p + at, nBytes);
                at += nBytes;
            }
            if (head.parts & PART_AFTER) {
                item.after.assign(p + at, nBytes);
                at += nBytes;
            }
            entry.items.push_back(std::move(item));
            break;
        }
        case CSendRecord::ENTRY_WRITTEN: {
            WrittenItem w;
            if (nCount != 1 || nLength - at < sizeof w) return false;
            std::memcpy(&w, p + at, sizeof w);
            at += sizeof w;
            if (RecordBytes(w.list) == 0) return false;
            entry.list = w.list;
            entry.seq = w.seq;
            entry.fileCheck = w.fileCheck;
            entry.fileLength = w.fileLength;
            break;
        }
        case CSendRecord::ENTRY_NOT_LISTED: {
            KeyBytes k;
            if (nCount != 1 || nLength - at < sizeof k) return false;
            std::memcpy(&k, p + at, sizeof k);
            at += sizeof k;
            entry.key = { k.accountKey, k.frontId, k.sessionId, k.orderRef };
            break;
        }
        case CSendRecord::ENTRY_HELD_FOR_TRADER: {
            HeldItem h;
            if (nCount != 1 || nLength - at < sizeof h) return false;
            std::memcpy(&h, p + at, sizeof h);
            at += sizeof h;
            entry.held = { h.identity, h.createTime };
            break;
        }
        case CSendRecord::ENTRY_DAMAGE_SEEN: {
            DamageItem d;
            if (nCount != 1 || nLength - at < sizeof d) return false;
            std::memcpy(&d, p + at, sizeof d);
            at += sizeof d;
            entry.offset = d.offset;
            entry.fileLength = d.length;
            break;
        }
        default: return false;
        }
    }
    return at == nLength;
}

// An earlier build's entry; its records get their identities from their images.
size_t ParseLegacyEntry(const char* p, size_t nLeft, CSendRecord::Entry& entry) {
    LegacyHead head;
    std::memcpy(&head, p, sizeof head);
    if (head.length < sizeof head || head.length > nLeft || head.count == 0) return 0;
    if (CrcUpdate(p + kCrcFrom, (int)(head.length - kCrcFrom)) != head.crc) return 0;
    if (head.kind < CSendRecord::ENTRY_RECORDS || head.kind > CSendRecord::ENTRY_NOT_LISTED) return 0;
    entry = CSendRecord::Entry {};
    entry.kind = head.kind;
    entry.seq = head.seq;
    entry.bLegacy = true;
    // Its automatic sends were the only ones it wrote down.
    entry.flags = CSendRecord::ENTRY_AUTOMATIC;
    size_t at = sizeof head;
    for (int i = 0; i < head.count; ++i) {
        LegacyItemHead item;
        if (head.length - at < sizeof item) return 0;
        std::memcpy(&item, p + at, sizeof item);
        at += sizeof item;
        if (head.kind == CSendRecord::ENTRY_WRITTEN) {
            if (item.list >= BOOK_LIST_COUNT) return 0;
            entry.list = item.list;
            continue;
        }
        if (head.kind == CSendRecord::ENTRY_NOT_LISTED) {
            KeyBytes k;
            if (head.length - at < sizeof k) return 0;
            std::memcpy(&k, p + at, sizeof k);
            at += sizeof k;
            entry.key = { k.accountKey, k.frontId, k.sessionId, k.orderRef };
            continue;
        }
        const size_t nBytes = RecordBytes(item.list);
        if (nBytes == 0 || head.length - at < nBytes) return 0;
        CSendRecord::Item r { item.list, item.index, 0, {}, {} };
        std::string& image = head.kind == CSendRecord::ENTRY_REMOVAL ? r.before : r.after;
        image.assign(p + at, nBytes);
        r.identity = IdentityOfBytes(item.list, image);
        at += nBytes;
        entry.items.push_back(std::move(r));
    }
    return at == head.length ? at : 0;
}

// One entry at the start of the bytes; its length, 0 when it is torn, damaged or not an entry.
size_t ParseEntry(const char* p, size_t nLeft, CSendRecord::Entry& entry) {
    if (nLeft < sizeof(LegacyHead)) return 0;
    uint16_t magic;
    std::memcpy(&magic, p + offsetof(EntryHead, magic), sizeof magic);
    if (magic == kLegacyMagic) return ParseLegacyEntry(p, nLeft, entry);
    EntryHead head;
    if (magic != kMagic || nLeft < sizeof head) return 0;
    std::memcpy(&head, p, sizeof head);
    if (head.length < sizeof head || head.length > nLeft || head.length > kLargestEntry || head.count == 0) return 0;
    if (CrcUpdate(p + kCrcFrom, (int)(head.length - kCrcFrom)) != head.crc) return 0;
    entry = CSendRecord::Entry {};
    entry.kind = head.kind;
    entry.flags = head.flags;
    entry.seq = head.seq;
    return ParseItems(p, head.length, sizeof head, head.count, entry) ? head.length : 0;
}

// Fills in the head of a built entry, whose kind and flags are in place already: its length,
// mark, item count and sequence number, then the checksum over them and the items.
void SealEntry(std::string& entry, uint16_t count, uint32_t seq) {
    EntryHead head;
    std::memcpy(&head, entry.data(), sizeof head);
    head.length = (uint32_t)entry.size();
    head.magic = kMagic;
    head.count = count;
    head.seq = seq;
    std::memcpy(entry.data(), &head, sizeof head);
    head.crc = CrcUpdate(entry.data() + kCrcFrom, (int)(entry.size() - kCrcFrom));
    std::memcpy(entry.data(), &head, sizeof head);
}

std::string BeginEntry(BYTE kind, BYTE flags) {
    std::string entry(sizeof(EntryHead), '\0');
    entry[offsetof(EntryHead, kind)] = (char)kind;
    entry[offsetof(EntryHead, flags)] = (char)flags;
    return entry;
}

// An entry and its copy, written with one write to the end of the file.
bool AppendTwice(CFile& file, const std::string& entry, std::string& twice) {
    twice.assign(entry);
    twice.append(entry);
    return file.Write(twice.data(), (UINT)twice.size()) != FALSE;
}

template <class T>
T Decoded(const std::string& bytes) {
    T record;
    DecodeRecord((const BYTE*)bytes.data(), record);
    return record;
}

// A list read from its file with the entries it lacks played over it. An entry names a record by
// its index in the list as the program had it then and by its identity. Between the file and an
// entry the list changed in ways only some entries tell (a removal does; an order of another
// terminal or a return's order does not), so each record keeps the index the entries know it by,
// and is taken to be the one named only when its identity agrees. A file the writer's marks do
// not place (an earlier build's) may hold some entries already: there the record named is looked
// for by its identity too.
template <class T>
class CPlayedList {
public:
    CPlayedList(CArray<T>& records, bool bSearch) : m_records(records), m_at((size_t)records.GetSize()), m_bSearch(bSearch) {
        std::iota(m_at.begin(), m_at.end(), 0);
        m_placed.resize(m_at.size());
    }
    // Where the record the entries know by the index is; -1 when the list has not got it.
    int Find(int32_t index) const {
        if (index >= 0 && index < (int32_t)m_at.size() && m_at[(size_t)index] == index) return index;
        for (size_t i = 0; i < m_at.size(); ++i)
            if (m_at[i] == index) return (int)i;
        return -1;
    }
    int16_t Map(int16_t index) const {
        const int i = Find(index);
        return i >= 0 ? (int16_t)i : index;
    }
    // The record as the entry has it, over the one named or after the list; where it is now.
    int Put(int32_t index, uint32_t identity, const T& record) {
        int i = Where(index, identity);
        if (i < 0) {
            // A record that holds the place under another identity is one no entry names.
            if (const int other = Find(index); other >= 0) m_at[(size_t)other] = kNamedByNone;
            i = m_records.Add(record);
            m_at.push_back(index);
            m_placed.push_back(false);
        }
        m_at[(size_t)i] = index;
        m_placed[(size_t)i] = true;
        m_records[i] = record;
        m_bChanged = true;
        return i;
    }
    // The record named leaves the list; the records after its index move down, whether it was
    // here or not. Nothing else changes when it is not here. Where it stood; -1 when not here.
    int Remove(int32_t index, uint32_t identity) {
        const int i = Where(index, identity);
        if (i >= 0) {
            m_records.RemoveAt(i);
            m_at.erase(m_at.begin() + i);
            m_placed.erase(m_placed.begin() + i);
            m_bChanged = true;
        }
        for (int32_t& at : m_at)
            if (at > index) --at;
        return i;
    }
    T& operator[](int i) { return m_records[i]; }
    bool Changed() const { return m_bChanged; }

private:
    static constexpr int32_t kNamedByNone = INT32_MIN;
    int Where(int32_t index, uint32_t identity) const {
        const int i = Find(index);
        if (i >= 0 && RecordIdentity(m_records[i]) == identity) return i;
        if (!m_bSearch) return -1;
        // The same record where no entry has placed another.
        for (int j = 0; j < m_records.GetSize(); ++j)
            if (!m_placed[(size_t)j] && RecordIdentity(m_records[j]) == identity) return j;
        return -1;
    }

    CArray<T>& m_records;
    std::vector<int32_t> m_at;  // per record, its index in the entries' terms
    std::vector<bool> m_placed;  // per record, an entry has placed it
    bool m_bSearch;
    bool m_bChanged { false };
};

}  // namespace

CSendRecord::CSendRecord() : m_mtxFlush(LOCK_SEND_RECORD_FLUSH, "m_mtxSendRecordFlush") {}

CSendRecord::~CSendRecord() {
    {
        CSingleLock lock(&m_mtxFlush, TRUE);
        m_bStop = true;
    }
    m_cvFlush.notify_all();
    if (m_flusher.joinable()) m_flusher.join();
}

bool CSendRecord::Read(const char* pszPath, Contents& contents) {
    contents = Contents {};
    std::string bytes;
    if (!ReadFileBytes(pszPath, bytes)) return GetFileSizeByName(pszPath) < 0;
    contents.nLength = bytes.size();
    const char* p = bytes.data();
    size_t at = 0;
    uint32_t nLastSeq = 0;
    std::string lastMark;  // the writer's last mark as written, whose copy follows it
    Entry entry;
    std::vector<Damage> damage;
    std::vector<std::pair<uint64_t, uint64_t>> seen;
    while (at < bytes.size()) {
        size_t n = ParseEntry(p + at, bytes.size() - at, entry);
        if (n == 0) {
            // A stretch that holds no entry, up to the next whole one.
            size_t next = at + 1;
            while (next < bytes.size() && ParseEntry(p + next, bytes.size() - next, entry) == 0) ++next;
            if (next >= bytes.size()) break;  // a torn end
            damage.push_back({ at, next - at, false });
            at = next;
            continue;
        }
        const std::string_view raw(p + at, n);
        contents.nWhole = at + n;
        at += n;
        if (entry.seq != 0 && entry.kind != ENTRY_WRITTEN) {
            if (entry.seq <= nLastSeq) continue;  // the copy of one read already
            if (entry.seq > nLastSeq + 1 && !damage.empty()) {
                damage.back().bLost = true;
                contents.lost.emplace_back(nLastSeq + 1, entry.seq - 1);
            }
            nLastSeq = entry.seq;
        } else if (raw == lastMark) {
            continue;
        } else {
            lastMark.assign(raw);
        }
        if (entry.kind == ENTRY_DAMAGE_SEEN) seen.emplace_back(entry.offset, entry.fileLength);
        contents.entries.push_back(std::move(entry));
    }
    for (const Damage& d : damage)
        if (std::find(seen.begin(), seen.end(), std::make_pair(d.offset, d.length)) == seen.end()) contents.damage.push_back(d);
    return true;
}

bool CSendRecord::Open(const CString& path, Contents& contents) {
    m_file.Close();
    m_path = path;
    m_nSeq = 0;
    const bool bRead = Read(path, contents);
    for (const Entry& e : contents.entries)
        if (e.kind != ENTRY_WRITTEN && e.seq > m_nSeq) m_nSeq = e.seq;
    // The file is made by the first entry; one there has its torn end cut off before any other.
    const LONGLONG nLength = GetFileSizeByName(path);
    if (nLength < 0) return bRead;
    if (!m_file.Open(path, CFile::modeWrite | CFile::modeNoTruncate | CFile::modeAppend)) return false;
    if ((ULONGLONG)nLength > contents.nWhole) m_file.SetLength(contents.nWhole);
    // The damage found is said by the caller, and marked said here.
    for (const Damage& d : contents.damage) {
        Begin(ENTRY_DAMAGE_SEEN);
        const DamageItem item { d.offset, d.length };
        m_entry.append((const char*)&item, sizeof item);
        m_nItems = 1;
        Commit();
    }
    return bRead;
}

void CSendRecord::Begin(EntryKind kind, BYTE flags) {
    m_entry = BeginEntry(kind, flags);
    m_nItems = 0;
    m_nKind = kind;
}

BYTE* CSendRecord::AddItem(BYTE list, int32_t index, uint32_t identity, size_t nBefore, size_t nAfter) {
    const ItemHead item { list, index, identity, (BYTE)((nBefore ? PART_BEFORE : 0) | (nAfter ? PART_AFTER : 0)) };
    m_entry.append((const char*)&item, sizeof item);
    m_entry.append(nBefore + nAfter, '\0');
    ++m_nItems;
    return (BYTE*)m_entry.data() + m_entry.size() - nBefore - nAfter;
}

namespace {

template <class T>
void AddImages(BYTE* out, const T* pBefore, const T* pAfter) {
    if (pBefore) {
        EncodeRecord(*pBefore, out);
        out += sizeof(T);
    }
    if (pAfter) EncodeRecord(*pAfter, out);
}

}  // namespace

void CSendRecord::Add(BYTE list, int32_t index, const OrderRecord* pBefore, const OrderRecord* pAfter) {
    const uint32_t identity = RecordIdentity(pAfter ? *pAfter : *pBefore);
    AddImages(AddItem(list, index, identity, pBefore ? sizeof *pBefore : 0, pAfter ? sizeof *pAfter : 0), pBefore, pAfter);
}

void CSendRecord::Add(BYTE list, int32_t index, const ConditionalOrderRecord* pBefore, const ConditionalOrderRecord* pAfter) {
    const uint32_t identity = RecordIdentity(pAfter ? *pAfter : *pBefore);
    AddImages(AddItem(list, index, identity, pBefore ? sizeof *pBefore : 0, pAfter ? sizeof *pAfter : 0), pBefore, pAfter);
}

void CSendRecord::Add(BYTE list, int32_t index, const ArbitrageOrderRecord* pBefore, const ArbitrageOrderRecord* pAfter) {
    const uint32_t identity = RecordIdentity(pAfter ? *pAfter : *pBefore);
    AddImages(AddItem(list, index, identity, pBefore ? sizeof *pBefore : 0, pAfter ? sizeof *pAfter : 0), pBefore, pAfter);
}

void CSendRecord::Add(const OrderFrontKey& key) {
    const KeyBytes bytes { key.accountKey, key.frontId, key.sessionId, key.orderRef };
    m_entry.append((const char*)&bytes, sizeof bytes);
    ++m_nItems;
}

void CSendRecord::Add(const HeldOrderMark& held) {
    const HeldItem item { held.identity, held.createTime };
    m_entry.append((const char*)&item, sizeof item);
    ++m_nItems;
}

bool CSendRecord::Commit() {
    if (m_nItems == 0 || m_path.IsEmpty()) return false;
    bool bMade = false;
    if (!m_file.IsOpen()) {
        bMade = GetFileSizeByName(m_path) < 0;
        if (!m_file.Open(m_path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::modeAppend)) return false;
    }
    SealEntry(m_entry, m_nItems, ++m_nSeq);
    m_nItems = 0;
    // A write the disk cuts short leaves a stretch the reading steps over: nothing is cut back,
    // as the writer's marks may follow it already.
    if (!AppendTwice(m_file, m_entry, m_twice)) return false;
    {
        CSingleLock lock(&m_mtxFlush, TRUE);
        ++m_nCommitted;
        m_pendingTimes.push_back(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
        if (m_flushPath != m_path) m_flushPath = m_path;
        m_bFlushFolder |= bMade;
        if (!m_flusher.joinable()) m_flusher = std::thread([this] { RunFlusher(); });
    }
    m_cvFlush.notify_one();
    return true;
}

void CSendRecord::RunFlusher() {
    CFile file;
    CString open;
    CSingleLock lock(&m_mtxFlush, TRUE);
    for (;;) {
        m_cvFlush.wait(lock, [this] { return m_bStop || m_nFlushed < m_nCommitted; });
        if (m_nFlushed >= m_nCommitted) return;
        const uint64_t nTarget = m_nCommitted;
        const CString path = m_flushPath;
        const bool bFolder = std::exchange(m_bFlushFolder, false);
        std::vector<int64_t> times;
        times.swap(m_pendingTimes);
        lock.Unlock();
        // A new file's name goes to the disk with its folder, before its first entry's data.
        if (bFolder) FlushDirectoryOf(path);
        if (open != path) {
            file.Close();
            open = file.Open(path, CFile::modeRead) ? path : CString();
        }
        file.Flush();
        const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
        lock.Lock();
        for (int64_t t : times) m_flushTimes.push_back(now - t);
        if (m_flushTimes.size() > 100000) m_flushTimes.clear();
        m_nFlushed = nTarget;
        m_cvFlushed.notify_all();
    }
}

void CSendRecord::WaitFlushed() {
    CSingleLock lock(&m_mtxFlush, TRUE);
    const uint64_t nTarget = m_nCommitted;
    m_cvFlushed.wait(lock, [&] { return m_nFlushed >= nTarget; });
}

void CSendRecord::WaitFlushIdle() {
    CSingleLock lock(&m_mtxFlush, TRUE);
    m_cvFlushed.wait_for(lock, std::chrono::milliseconds(50), [&] { return m_nFlushed >= m_nCommitted; });
}

std::vector<int64_t> CSendRecord::TakeFlushTimes() {
    CSingleLock lock(&m_mtxFlush, TRUE);
    return std::exchange(m_flushTimes, {});
}

bool CSendRecord::AppendWritten(const char* pszPath, BYTE list, uint32_t nSeq, uint32_t fileCheck, uint64_t fileLength) {
    std::string entry = BeginEntry(ENTRY_WRITTEN, 0);
    const WrittenItem item { list, nSeq, fileCheck, fileLength };
    entry.append((const char*)&item, sizeof item);
    SealEntry(entry, 1, 0);
    CFile file;
    std::string twice;
    if (!file.Open(pszPath, CFile::modeWrite | CFile::modeNoTruncate | CFile::modeAppend) || !AppendTwice(file, entry, twice)) return false;
    file.Flush();
    return true;
}

unsigned PlaySendRecord(const std::vector<CSendRecord::Entry>& entries, SendRecordLists lists, std::set<OrderFrontKey>& notListed,
                        SendRecordPlayed* pPlayed) {
    // 1. Which entries each list's file holds: the writer marks every file it writes while the
    // day has entries, with the file's length and check, before the file takes its name. A file
    // no mark names was written before the first entry (or by hand): it holds none. A file of an
    // earlier build, whose marks said only how far its files went and came after their renames,
    // may hold some entries past its mark: there each record is looked for by its identity too.
    static constexpr OrderBookList kLists[3] = { BOOK_ORDERS, BOOK_CONDITIONAL, BOOK_ARBITRAGE };
    uint32_t written[BOOK_LIST_COUNT] {};
    unsigned unmatched = 0, search = 0;
    for (int k = 0; k < 3; ++k) {
        const OrderBookList list = kLists[k];
        const std::string& bytes = *lists.files[k];
        const uint32_t check = CrcUpdate(bytes.data(), (int)bytes.size());
        bool bMarked = false, bMatched = false, bLegacy = false;
        for (const CSendRecord::Entry& e : entries) {
            if (e.kind != CSendRecord::ENTRY_WRITTEN || e.list != list) continue;
            if (e.bLegacy) {
                bLegacy = true;
                if (!bMarked) written[list] = std::max(written[list], e.seq);
                continue;
            }
            if (!bMarked) written[list] = 0;
            bMarked = true;
            if (e.fileLength != bytes.size() || e.fileCheck != check) continue;
            // The latest mark of the file: two files of the same bytes hold the same book.
            written[list] = bMatched ? std::max(written[list], e.seq) : e.seq;
            bMatched = true;
        }
        if (bLegacy && !bMarked) search |= 1u << list;
        if (bMarked && !bMatched && !bytes.empty()) unmatched |= 1u << list;
    }
    if (pPlayed) {
        pPlayed->unmatched = unmatched;
        std::copy(std::begin(written), std::end(written), pPlayed->written);
    }
    // 2. What they lack, in the order it came.
    CPlayedList<OrderRecord> orders(lists.orders, search & (1u << BOOK_ORDERS));
    CPlayedList<ConditionalOrderRecord> conditional(lists.conditional, search & (1u << BOOK_CONDITIONAL));
    CPlayedList<ArbitrageOrderRecord> arbitrage(lists.arbitrage, search & (1u << BOOK_ARBITRAGE));
    std::vector<int> placed;
    for (const CSendRecord::Entry& e : entries) {
        if (e.kind == CSendRecord::ENTRY_NOT_LISTED) {
            notListed.insert(e.key);
            continue;
        }
        if (e.kind == CSendRecord::ENTRY_REMOVAL) {
            for (const CSendRecord::Item& item : e.items) {
                if (e.seq <= written[item.list]) continue;
                if (item.list == BOOK_ORDERS) orders.Remove(item.index, item.identity);
            }
            continue;
        }
        if (e.kind != CSendRecord::ENTRY_RECORDS) continue;
        placed.clear();
        for (const CSendRecord::Item& item : e.items) {
            if (e.seq <= written[item.list]) continue;
            // A record the entry took out of its list, after its changes.
            if (item.after.empty()) {
                if (item.list == BOOK_ORDERS) {
                    const int gone = orders.Remove(item.index, item.identity);
                    for (int& i : placed)
                        if (gone >= 0 && i > gone) --i;
                }
                continue;
            }
            if (item.list == BOOK_CONDITIONAL) conditional.Put(item.index, item.identity, Decoded<ConditionalOrderRecord>(item.after));
            else if (item.list == BOOK_ARBITRAGE) arbitrage.Put(item.index, item.identity, Decoded<ArbitrageOrderRecord>(item.after));
            else if (item.list == BOOK_ORDERS) placed.push_back(orders.Put(item.index, item.identity, Decoded<OrderRecord>(item.after)));
        }
        // The indexes an order keeps of other records, in the places these have now.
        for (int i : placed) {
            OrderRecord& o = orders[i];
            if (o.originFlags & ORIGIN_ARBITRAGE) o.originIndex = arbitrage.Map(o.originIndex);
            else if (o.originFlags & ORIGIN_CONDITIONAL) o.originIndex = conditional.Map(o.originIndex);
            if (o.followUp < 0) continue;
            // A conditional order made from the order, or the roll it asks for; else the order
            // sent for its rest or its reverse.
            const bool bConditional = (o.originFlags & ORIGIN_MADE_CONDITIONAL) ||
                                      (o.originStage == ORIGIN_STAGE_ROLL && !(o.progressFlags & PROGRESS_REST_SENT));
            o.followUp = bConditional ? conditional.Map(o.followUp) : orders.Map(o.followUp);
        }
    }
    return (orders.Changed() ? 1u << BOOK_ORDERS : 0) | (conditional.Changed() ? 1u << BOOK_CONDITIONAL : 0) |
           (arbitrage.Changed() ? 1u << BOOK_ARBITRAGE : 0);
}

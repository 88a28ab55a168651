#include "trading/book/SendRecord.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <iterator>
#include <map>
#include <numeric>
#include <utility>

#include "market/Utilities.h"
#include "trading/book/BookThreads.h"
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

// ---- the staging ------------------------------------------------------------------------

namespace {

#pragma pack(push, 1)
// The staging's head; the ring of entries follows it.
struct StageHead {
    char magic[8];
    // The day's file once it holds an entry, by the check of its first (kFirstBound with it); 0
    // before. A staging whose file is gone or another file now is no longer that day's; a copy of
    // the file put back is the file.
    uint64_t fileFirst;
    uint64_t unused;
    uint32_t ringBytes;
    uint32_t pathLength;
    uint32_t check;       // CrcUpdate of ringBytes, pathLength and the path
    char path[4060];      // the day's file's absolute native path
};
#pragma pack(pop)
static_assert(sizeof(StageHead) == 4096);
static_assert(offsetof(StageHead, fileFirst) % 8 == 0);  // one store: a kill leaves it old or new
constexpr uint64_t kFirstBound = 1ull << 32;

constexpr char kStageMagic[8] = { 'L', 'R', 'S', 'T', 'A', 'G', 'E', '1' };
// Room for four of the largest entries; a stall of the disk that fills it makes the sending wait.
constexpr uint32_t kStageRing = 256 * 1024;
constexpr size_t kStageBytes = sizeof(StageHead) + kStageRing;
constexpr size_t kCheckFrom = offsetof(StageHead, ringBytes), kCheckTo = offsetof(StageHead, check);

// The native folder and name of a day's file.
std::pair<std::string, std::string> SplitNative(const std::string& native) {
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos) return { std::string(), native };
    return { native.substr(0, slash), native.substr(slash + 1) };
}

// The staging of the trade folder the day's file is in: one per folder, named from the folder
// alone (FNV-1a of its absolute path), never from what a file or a front says.
std::string StageName(const std::string& native) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : SplitNative(native).first) h = (h ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "sent-%016llx", (unsigned long long)h);
    return name;
}

uint32_t HeadCheck(const StageHead& head) {
    std::string bytes((const char*)&head + kCheckFrom, kCheckTo - kCheckFrom);
    bytes.append(head.path, std::min<size_t>(head.pathLength, sizeof head.path));
    return CrcUpdate(bytes.data(), (int)bytes.size());
}

// The head of staging bytes, when they are a whole staging (or its head alone, without bRing).
bool ReadHead(const std::string& bytes, StageHead& head, bool bRing = true) {
    if (bytes.size() < sizeof head) return false;
    std::memcpy(&head, bytes.data(), sizeof head);
    return std::memcmp(head.magic, kStageMagic, sizeof kStageMagic) == 0 && head.pathLength <= sizeof head.path &&
           (!bRing || head.ringBytes <= bytes.size() - sizeof head) && HeadCheck(head) == head.check;
}

std::string HeadPath(const StageHead& head) { return std::string(head.path, head.pathLength); }

// Whether the day's file, whose first entry has the check (0: it has none), is still the file the
// staging is for.
bool StillItsFile(const StageHead& head, uint32_t nFirstCheck) {
    return head.fileFirst == 0 || head.fileFirst == (kFirstBound | nFirstCheck);
}

// The entries of a staging's ring that follow on from nLastSeq, in order, as sealed. The ring
// holds earlier laps' entries too, copied on long ago, and a kill may have torn the last one.
std::vector<std::string> StagedAfter(const std::string& bytes, const StageHead& head, uint32_t nLastSeq) {
    std::map<uint32_t, std::string> bySeq;
    const std::string_view ring(bytes.data() + sizeof head, head.ringBytes);
    static constexpr char kMark[2] = { (char)(kMagic & 0xFF), (char)(kMagic >> 8) };
    CSendRecord::Entry entry;
    for (size_t at = 0; at + sizeof(EntryHead) <= ring.size();) {
        const size_t n = ParseEntry(ring.data() + at, ring.size() - at, entry);
        if (n == 0) {
            // On to the next place an entry's mark could be: the ring is mostly zeros.
            const size_t mark = ring.find(std::string_view(kMark, 2), at + offsetof(EntryHead, magic) + 1);
            if (mark == std::string_view::npos) break;
            at = mark - offsetof(EntryHead, magic);
            continue;
        }
        if (entry.seq > nLastSeq && entry.kind != CSendRecord::ENTRY_WRITTEN) bySeq[entry.seq].assign(ring.data() + at, n);
        at += n;
    }
    std::vector<std::string> out;
    for (auto& [seq, raw] : bySeq) {
        if (seq != nLastSeq + 1 + out.size()) break;
        out.push_back(std::move(raw));
    }
    return out;
}

// The last sequence number of entries read.
uint32_t LastSeqOf(const std::vector<CSendRecord::Entry>& entries) {
    uint32_t n = 0;
    for (const CSendRecord::Entry& e : entries)
        if (e.kind != CSendRecord::ENTRY_WRITTEN) n = std::max(n, e.seq);
    return n;
}

// The program path of a file named natively in the same folder as the day's file at pszPath;
// empty for a name that is not a plain one.
CString SiblingPath(const char* pszPath, const std::string& name) {
    if (name.empty() || !platform::IsSafeFileName(name.c_str())) return CString();
    for (unsigned char c : name)
        if (c >= 0x80) return CString();
    const std::string_view path(pszPath);
    const size_t sep = path.find_last_of("\\/");
    return CString((std::string(path.substr(0, sep == std::string_view::npos ? 0 : sep + 1)) + name).c_str());
}

// The day's file alone; its last sequence number into nLastSeq, the check of its first whole
// entry into nFirstCheck (0 for none). False when it cannot be read (a missing file holds nothing).
bool ReadDayFile(const char* pszPath, CSendRecord::Contents& contents, uint32_t& nLastSeq, uint32_t& nFirstCheck) {
    contents = CSendRecord::Contents {};
    nLastSeq = 0;
    nFirstCheck = 0;
    std::string bytes;
    // A file missing when it is read holds nothing, even when a live record's thread makes it
    // a moment later: the staging, read first, has what that thread copies on. Only a file that
    // is there before and after and cannot be read fails.
    const bool bThere = GetFileSizeByName(pszPath) >= 0;
    if (!ReadFileBytes(pszPath, bytes)) return !bThere || GetFileSizeByName(pszPath) < 0;
    contents.nLength = bytes.size();
    const char* p = bytes.data();
    size_t at = 0;
    std::string lastMark;  // the writer's last mark as written, whose copy follows it
    CSendRecord::Entry entry;
    std::vector<CSendRecord::Damage> damage;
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
        if (nFirstCheck == 0) std::memcpy(&nFirstCheck, p + at + offsetof(EntryHead, crc), sizeof nFirstCheck);
        contents.nWhole = at + n;
        at += n;
        if (entry.seq != 0 && entry.kind != CSendRecord::ENTRY_WRITTEN) {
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
        if (entry.kind == CSendRecord::ENTRY_DAMAGE_SEEN) seen.emplace_back(entry.offset, entry.fileLength);
        contents.entries.push_back(std::move(entry));
    }
    for (const CSendRecord::Damage& d : damage)
        if (std::find(seen.begin(), seen.end(), std::make_pair(d.offset, d.length)) == seen.end()) contents.damage.push_back(d);
    return true;
}

// What a killed run staged for the day's file named by a staging, and its file lacks, appended to
// that file (after its torn end, cut off first) and flushed; the file is made when it has none.
// pszPath is a day's file in the same folder. False when they could not be written.
bool CopyOnStaged(const std::string& bytes, const char* pszPath) {
    StageHead head;
    if (!ReadHead(bytes, head) || SplitNative(HeadPath(head)).first != SplitNative(platform::AbsoluteNativePath(pszPath)).first) return true;
    const CString target = SiblingPath(pszPath, SplitNative(HeadPath(head)).second);
    if (target.IsEmpty()) return true;
    CSendRecord::Contents contents;
    uint32_t nLastSeq = 0, nFirstCheck = 0;
    if (!ReadDayFile(target, contents, nLastSeq, nFirstCheck)) return false;
    if (!StillItsFile(head, nFirstCheck)) return true;
    const std::vector<std::string> staged = StagedAfter(bytes, head, nLastSeq);
    if (staged.empty()) return true;
    const bool bMade = GetFileSizeByName(target) < 0;
    CFile file;
    if (!file.Open(target, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::modeAppend)) return false;
    if (file.GetLength() > contents.nWhole && !file.SetLength(contents.nWhole)) return false;
    std::string twice;
    for (const std::string& entry : staged) {
        twice.append(entry);
        twice.append(entry);
    }
    if (!file.Write(twice.data(), (UINT)twice.size())) return false;
    file.Flush();
    if (bMade) FlushDirectoryOf(target);
    return true;
}

int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CSendRecord::CSendRecord() : m_mtxFlush(LOCK_SEND_RECORD_FLUSH, "m_mtxSendRecordFlush") {}

CSendRecord::~CSendRecord() {
    m_aStop = true;
    RingFlusher();
    if (m_flusher.joinable()) m_flusher.join();
    // A clean end leaves no staging behind, unless its entries could not be copied on.
    if (m_stage.IsOpen() && m_aCopied == m_aCommitted) {
        m_stage.Close();
        CRuntimeFile::Remove(StageName(platform::AbsoluteNativePath(m_path)).c_str());
    }
}

namespace {

// The day's file with what is staged for it and not in it yet (a killed run's, or a live one's on
// its way); the check of the file's first entry into nFirstCheck.
bool ReadDay(const char* pszPath, CSendRecord::Contents& contents, uint32_t& nFirstCheck) {
    // The staging first: a live record binds it to its file only once the file has the entry, and
    // takes nothing from the file, so the file read after it is never older than its binding.
    const std::string native = platform::AbsoluteNativePath(pszPath);
    std::string staging;
    const bool bStaged = CRuntimeFile::Read(StageName(native).c_str(), staging);
    uint32_t nLastSeq = 0;
    if (!ReadDayFile(pszPath, contents, nLastSeq, nFirstCheck)) return false;
    StageHead head;
    if (!bStaged || !ReadHead(staging, head) || HeadPath(head) != native || !StillItsFile(head, nFirstCheck)) return true;
    CSendRecord::Entry entry;
    for (const std::string& raw : StagedAfter(staging, head, nLastSeq)) {
        ParseEntry(raw.data(), raw.size(), entry);
        contents.entries.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

bool CSendRecord::Read(const char* pszPath, Contents& contents) {
    uint32_t nFirstCheck = 0;
    return ReadDay(pszPath, contents, nFirstCheck);
}

CString CSendRecord::StagedDayFile(const char* pszFolder) {
    // A name in the folder stands for it: the staging is named from the folder of a day's file.
    const CString inFolder = CString(pszFolder) + "x";
    const std::string native = platform::AbsoluteNativePath(inFolder);
    std::string staging;
    StageHead head;
    if (!CRuntimeFile::Read(StageName(native).c_str(), staging, sizeof head) || !ReadHead(staging, head, false) ||
        SplitNative(HeadPath(head)).first != SplitNative(native).first)
        return CString();
    return SiblingPath(inFolder, SplitNative(HeadPath(head)).second);
}

bool CSendRecord::Open(const CString& path, Contents& contents) {
    // Every entry of the day open so far goes to its file before another day's are read; a
    // staging whose entries could not all go stays for a later start, and is not taken again.
    const bool bCopied = WaitFlushed();
    const std::string name = StageName(platform::AbsoluteNativePath(path));
    if (m_stage.IsOpen() && (!bCopied || StageName(platform::AbsoluteNativePath(m_path)) != name)) {
        const std::string old = StageName(platform::AbsoluteNativePath(m_path));
        CSingleLock lock(&m_mtxFlush, TRUE);
        m_stage.Close();
        if (bCopied) CRuntimeFile::Remove(old.c_str());
    }
    // Held by this run from here on; held by another program on the folder, it is theirs.
    if (!m_stage.IsOpen() && bCopied && m_stage.Open(name.c_str(), kStageBytes)) {
        const std::string bytes((const char*)m_stage.Data(), m_stage.Size());
        if (!CopyOnStaged(bytes, path)) m_stage.Close();  // kept for a start that can copy it on
    }
    m_file.Close();
    m_path = path;
    uint32_t nFirstCheck = 0;
    const bool bRead = ReadDay(path, contents, nFirstCheck);
    m_nSeq = LastSeqOf(contents.entries);
    const LONGLONG nLength = GetFileSizeByName(path);
    bool bOpen = true;
    if (nLength >= 0 && (ULONGLONG)nLength > contents.nWhole) {
        // A torn end is cut off before anything else appends to the file.
        CFile file;
        bOpen = file.Open(path, CFile::modeWrite | CFile::modeNoTruncate) && file.SetLength(contents.nWhole);
    }
    {
        CSingleLock lock(&m_mtxFlush, TRUE);
        ++m_nGeneration;
        m_flushPath = path;
        m_bFlushFolder = false;
        m_nStaged = 0;
        m_aCommitted = 0;
        m_aCopied = 0;
        m_aWanted = 0;
        m_aCopyFailed = false;
        if (m_stage.IsOpen() && !OpenStaging(path, nFirstCheck)) m_stage.Close();
    }
    // Unstaged, the file is made by the first entry.
    if (!m_stage.IsOpen() && nLength >= 0 && bOpen) bOpen = m_file.Open(path, CFile::modeWrite | CFile::modeNoTruncate | CFile::modeAppend);
    if (!bOpen) {
        CSingleLock lock(&m_mtxFlush, TRUE);
        m_stage.Close();
        m_file.Close();
        return false;
    }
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

bool CSendRecord::OpenStaging(const CString& path, uint32_t nFirstCheck) {
    const std::string native = platform::AbsoluteNativePath(path);
    StageHead head {};
    std::memcpy(head.magic, kStageMagic, sizeof kStageMagic);
    if (native.size() > sizeof head.path) return false;
    head.ringBytes = kStageRing;
    head.pathLength = (uint32_t)native.size();
    std::memcpy(head.path, native.data(), native.size());
    // A file with an entry binds it now; an empty or missing one, with the first entry copied on.
    m_bBound = nFirstCheck != 0;
    head.fileFirst = m_bBound ? kFirstBound | nFirstCheck : 0;
    head.check = HeadCheck(head);
    // The ring starts empty: whatever an earlier lap left is not read as this day's.
    std::memset(m_stage.Data() + sizeof head, 0, kStageRing);
    return m_stage.Store(0, &head, sizeof head);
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
    SealEntry(m_entry, m_nItems, ++m_nSeq);
    m_nItems = 0;
    if (m_stage.IsOpen()) {
        if (!Stage(m_entry)) return false;
    } else {
        bool bMade = false;
        if (!m_file.IsOpen()) {
            bMade = GetFileSizeByName(m_path) < 0;
            if (!m_file.Open(m_path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::modeAppend)) return false;
        }
        // A write the disk cuts short leaves a stretch the reading steps over: nothing is cut
        // back, as the writer's marks may follow it already.
        if (!AppendTwice(m_file, m_entry, m_twice)) return false;
        if (bMade) {
            CSingleLock lock(&m_mtxFlush, TRUE);
            m_bFlushFolder = true;
        }
    }
    m_aCommitTimes[m_nSeq % kCommitTimes].store(NowMicros(), std::memory_order_relaxed);
    m_aCommitted.store(m_stage.IsOpen() ? m_nStaged : m_aCommitted.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    if (!m_flusher.joinable()) m_flusher = std::thread([this] { RunFlusher(); });
    RingFlusher();
    return true;
}

bool CSendRecord::Stage(const std::string& entry) {
    const uint64_t nLength = entry.size();
    uint64_t at = m_nStaged % kStageRing;
    // An entry that does not fit before the ring's end starts it again: a zero length says so.
    const uint64_t nSkip = kStageRing - at < nLength ? kStageRing - at : 0;
    if (nSkip + nLength > kStageRing - (m_nStaged - m_aCopied.load(std::memory_order_acquire))) {
        // Full of entries not copied on: only a stalled or full disk leaves them.
        if (m_aCopyFailed) return false;
        CSingleLock lock(&m_mtxFlush, TRUE);
        if (!WaitCopied(lock, m_nStaged)) return false;
    }
    if (nSkip) {
        static constexpr uint32_t kZero = 0;
        if (nSkip >= sizeof(EntryHead) && !m_stage.Store(sizeof(StageHead) + at, &kZero, sizeof kZero)) return false;
        m_nStaged += nSkip;
        at = 0;
    }
    if (!m_stage.Store(sizeof(StageHead) + at, entry.data(), entry.size())) return false;
    m_nStaged += nLength;
    return true;
}

void CSendRecord::RingFlusher() {
    m_aBell.fetch_add(1, std::memory_order_release);
    m_aBell.notify_one();
}

void CSendRecord::RunFlusher() {
    CFile file;
    CString open;
    uint32_t nFailedAt = 0;
    bool bFailed = false;
    for (;;) {
        const uint32_t bell = m_aBell.load(std::memory_order_acquire);
        const uint64_t nCommitted = m_aCommitted.load(std::memory_order_acquire);
        const uint64_t nCopied = m_aCopied.load(std::memory_order_relaxed);
        // A stepped test lets it work only for a waiter; a failed copy is tried again at the next bell.
        const bool bDue = nCommitted > nCopied && (!BookThreadsStepped() || m_aWanted.load() > nCopied || m_aStop) &&
                          !(bFailed && bell == nFailedAt);
        if (bDue) {
            bFailed = !CopyOn(nCopied, nCommitted, file, open);
            nFailedAt = bell;
            continue;
        }
        if (m_aStop) return;
        m_aBell.wait(bell, std::memory_order_acquire);
    }
}

bool CSendRecord::CopyOn(uint64_t nFrom, uint64_t nTo, CFile& file, CString& open) {
    CSingleLock lock(&m_mtxFlush, TRUE);
    const uint64_t nGeneration = m_nGeneration;
    const CString path = m_flushPath;
    const bool bStaged = m_stage.IsOpen();
    const bool bFolder = std::exchange(m_bFlushFolder, false);
    // The staged entries from the ring, each with its copy as the day's file takes them; the
    // sending thread stores past them only (Stage), and Open remakes the ring only under this lock.
    m_copy.clear();
    std::vector<uint32_t> seqs;
    for (uint64_t n = nFrom; bStaged && n < nTo;) {
        const uint64_t at = n % kStageRing;
        uint32_t nLength = 0;
        if (kStageRing - at >= sizeof(EntryHead)) std::memcpy(&nLength, m_stage.Data() + sizeof(StageHead) + at, sizeof nLength);
        if (nLength == 0) {
            n += kStageRing - at;
            continue;
        }
        const char* p = (const char*)m_stage.Data() + sizeof(StageHead) + at;
        m_copy.append(p, nLength);
        m_copy.append(p, nLength);
        uint32_t seq = 0;
        std::memcpy(&seq, p + offsetof(EntryHead, seq), sizeof seq);
        seqs.push_back(seq);
        n += nLength;
    }
    lock.Unlock();
    // A file this copy makes has its name flushed with its folder, before its first entry's data.
    bool bMade = false;
    if (open != path || !file.IsOpen()) {
        file.Close();
        open = path;
        bMade = GetFileSizeByName(path) < 0;
        const UINT flags = bStaged ? CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::modeAppend : CFile::modeRead;
        if (bStaged && bMade) {
            // The day's first entry may come before any list's file made the trade folder.
            const size_t sep = std::string_view(path).find_last_of("\\/");
            if (sep != std::string_view::npos) CreateDirectoryTree(path.Left((int)sep + 1));
        }
        if (!file.Open(path, flags)) open.Empty();
    }
    bool ok = file.IsOpen();
    if (ok && bStaged) {
        const bool bFirst = !m_copy.empty() && file.GetLength() == 0;
        ok = m_copy.empty() || file.Write(m_copy.data(), (UINT)m_copy.size());
        // Bound to the file by its first entry once that is in it (a kill before leaves the
        // staging unbound, taken by whatever file is there): a staging whose file was moved away
        // is no longer its day's.
        if (ok && bFirst) {
            uint64_t first = kFirstBound;
            uint32_t check = 0;
            std::memcpy(&check, m_copy.data() + offsetof(EntryHead, crc), sizeof check);
            first |= check;
            CSingleLock relock(&m_mtxFlush, TRUE);
            if (m_nGeneration == nGeneration && m_stage.IsOpen() && !m_bBound)
                m_bBound = m_stage.Store(offsetof(StageHead, fileFirst), &first, sizeof first);
        }
    }
    if (ok && (bFolder || bMade)) ok = FlushDirectoryOf(path) != FALSE;
    if (ok) file.Flush();
    const int64_t now = NowMicros();
    lock.Lock();
    if (m_nGeneration != nGeneration) {
        // Open made the record another day's meanwhile: this copy counts for nothing.
    } else if (ok) {
        m_aCopied.store(nTo, std::memory_order_release);
        for (uint32_t seq : seqs)
            if (seq != 0) m_flushTimes.push_back(now - m_aCommitTimes[seq % kCommitTimes].load(std::memory_order_relaxed));
        if (m_flushTimes.size() > 100000) m_flushTimes.clear();
    } else {
        ++m_nFailures;
        m_aCopyFailed = true;
        file.Close();
        open.Empty();
    }
    lock.Unlock();
    m_cvFlushed.notify_all();
    return ok;
}

bool CSendRecord::WaitCopied(CSingleLock& lock, uint64_t nTarget) {
    const uint64_t nFailures = m_nFailures;
    for (uint64_t n = m_aWanted.load(); n < nTarget && !m_aWanted.compare_exchange_weak(n, nTarget);) {
    }
    RingFlusher();
    m_cvFlushed.wait(lock, [&] { return m_aCopied.load() >= nTarget || m_nFailures != nFailures; });
    return m_aCopied.load() >= nTarget;
}

bool CSendRecord::WaitFlushed() {
    CSingleLock lock(&m_mtxFlush, TRUE);
    return WaitCopied(lock, m_aCommitted.load(std::memory_order_acquire));
}

void CSendRecord::WaitFlushIdle() {
    // Stepped, the record's thread works only when waited for.
    if (BookThreadsStepped()) return;
    CSingleLock lock(&m_mtxFlush, TRUE);
    m_cvFlushed.wait_for(lock, std::chrono::milliseconds(50), [&] { return m_aCopied.load() >= m_aCommitted.load() || m_aCopyFailed; });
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

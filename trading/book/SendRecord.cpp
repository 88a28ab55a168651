#include "trading/book/SendRecord.h"

#include <cstring>
#include <numeric>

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
    BYTE count;       // items that follow
    uint32_t seq;
};
// An item: its list and index, then the record's file bytes (or a not-listed key).
struct ItemHead {
    BYTE list;
    int32_t index;
};
struct KeyBytes {
    int16_t accountKey;
    int32_t frontId;
    int32_t sessionId;
    int32_t orderRef;
};
#pragma pack(pop)
static_assert(sizeof(EntryHead) == 16);
static_assert(sizeof(ItemHead) == 5);
static_assert(sizeof(KeyBytes) == 14);

constexpr uint16_t kMagic = 0x5253;  // "SR"
constexpr size_t kCrcFrom = offsetof(EntryHead, magic);

// The bytes of an item of the entry kind and list; 0 for a list no entry names.
size_t ItemBytes(BYTE kind, BYTE list) {
    if (kind == CSendRecord::ENTRY_NOT_LISTED) return sizeof(KeyBytes);
    if (kind == CSendRecord::ENTRY_WRITTEN) return 0;
    switch (list) {
    case BOOK_ORDERS: return sizeof(OrderRecord);
    case BOOK_CONDITIONAL: return sizeof(ConditionalOrderRecord);
    case BOOK_ARBITRAGE: return sizeof(ArbitrageOrderRecord);
    default: return 0;
    }
}

// One entry at the start of the bytes; its length, 0 when it is torn or not an entry.
size_t ParseEntry(const char* p, size_t nLeft, CSendRecord::Entry& entry) {
    EntryHead head;
    if (nLeft < sizeof head) return 0;
    std::memcpy(&head, p, sizeof head);
    if (head.magic != kMagic || head.length < sizeof head || head.length > nLeft) return 0;
    if (CrcUpdate(p + kCrcFrom, (int)(head.length - kCrcFrom)) != head.crc) return 0;
    if (head.kind < CSendRecord::ENTRY_RECORDS || head.kind > CSendRecord::ENTRY_NOT_LISTED || head.count == 0) return 0;
    entry = CSendRecord::Entry {};
    entry.kind = head.kind;
    entry.seq = head.seq;
    size_t at = sizeof head;
    for (int i = 0; i < head.count; ++i) {
        ItemHead item;
        if (head.length - at < sizeof item) return 0;
        std::memcpy(&item, p + at, sizeof item);
        at += sizeof item;
        const size_t nBytes = ItemBytes(head.kind, item.list);
        if (item.list >= BOOK_LIST_COUNT || (nBytes == 0 && head.kind != CSendRecord::ENTRY_WRITTEN) || head.length - at < nBytes) return 0;
        entry.items.push_back({ item.list, item.index, std::string(p + at, nBytes) });
        at += nBytes;
    }
    return at == head.length ? at : 0;
}

// What keeps a record the same record while a day goes on: its account and contract, and for
// conditional and arbitrage orders the time they were made. A place that holds another record
// is one the entries cannot be played over.
bool SameRecord(const OrderRecord& a, const OrderRecord& b) {
    return a.accountKey == b.accountKey && std::memcmp(&a.code.key, &b.code.key, sizeof a.code.key) == 0 && a.lots == b.lots;
}
bool SameRecord(const ConditionalOrderRecord& a, const ConditionalOrderRecord& b) {
    return a.order.accountKey == b.order.accountKey && std::memcmp(&a.order.code.key, &b.order.code.key, sizeof a.order.code.key) == 0 &&
           a.createTime == b.createTime;
}
bool SameRecord(const ArbitrageOrderRecord& a, const ArbitrageOrderRecord& b) {
    return a.accountKey == b.accountKey && a.createTime == b.createTime &&
           std::memcmp(&a.leg[0].code.key, &b.leg[0].code.key, sizeof a.leg[0].code.key) == 0 &&
           std::memcmp(&a.leg[1].code.key, &b.leg[1].code.key, sizeof a.leg[1].code.key) == 0;
}

// A list read from its file with the entries played over it. An entry names a record by its
// index in the list as the program had it then: the file's records, less those taken out since
// (each removal is an entry), and the records added since, some of which (a return's, an order
// the trader placed) the file and the entries never got. Each record keeps the index the
// entries know it by.
template <class T>
class CPlayedList {
public:
    explicit CPlayedList(CArray<T>& records) : m_records(records), m_at((size_t)records.GetSize()) {
        std::iota(m_at.begin(), m_at.end(), 0);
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
    // The record as the entry has it, in its place or after the list; where it is now, -1 when
    // its place holds another record.
    int Put(int32_t index, const T& record) {
        int i = Find(index);
        if (i >= 0 && !SameRecord(m_records[i], record)) return -1;
        if (i < 0) {
            i = m_records.Add(record);
            m_at.push_back(index);
        }
        m_records[i] = record;
        m_bChanged = true;
        return i;
    }
    void Remove(int32_t index, const T& record) {
        const int i = Find(index);
        if (i >= 0 && SameRecord(m_records[i], record)) {
            m_records.RemoveAt(i);
            m_at.erase(m_at.begin() + i);
            m_bChanged = true;
        }
        for (int32_t& at : m_at)
            if (at > index) --at;
    }
    T& operator[](int i) { return m_records[i]; }
    bool Changed() const { return m_bChanged; }

private:
    CArray<T>& m_records;
    std::vector<int32_t> m_at;  // per record, its index in the entries' terms
    bool m_bChanged { false };
};

// Fills in the head of a built entry, whose kind is in place already: its length, mark, item
// count and sequence number, then the checksum over them and the items.
void SealEntry(std::string& entry, BYTE count, uint32_t seq) {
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

template <class T>
T Decoded(const std::string& bytes) {
    T record;
    DecodeRecord((const BYTE*)bytes.data(), record);
    return record;
}

}  // namespace

size_t CSendRecord::Read(const char* pszPath, std::vector<Entry>& entries) {
    entries.clear();
    std::string bytes;
    if (!ReadFileBytes(pszPath, bytes)) return 0;
    size_t at = 0;
    Entry entry;
    while (size_t n = ParseEntry(bytes.data() + at, bytes.size() - at, entry)) {
        entries.push_back(std::move(entry));
        at += n;
    }
    return at;
}

bool CSendRecord::Open(const CString& path, std::vector<Entry>& entries) {
    m_file.Close();
    m_path = path;
    m_nSeq = 0;
    const size_t nWhole = Read(path, entries);
    for (const Entry& e : entries)
        if (e.seq > m_nSeq) m_nSeq = e.seq;
    // The file is made by the first entry; one there has its torn end cut off before any other.
    const LONGLONG nLength = GetFileSizeByName(path);
    if (nLength < 0) return true;
    if (!m_file.Open(path, CFile::modeWrite | CFile::modeNoTruncate | CFile::modeAppend)) return false;
    if ((ULONGLONG)nLength > nWhole) m_file.SetLength(nWhole);
    return true;
}

void CSendRecord::Begin(EntryKind kind) {
    m_entry.assign(sizeof(EntryHead), '\0');
    m_entry[offsetof(EntryHead, kind)] = (char)kind;
    m_nItems = 0;
}

BYTE* CSendRecord::AddItem(BYTE list, int32_t index, size_t nSize) {
    const ItemHead item { list, index };
    m_entry.append((const char*)&item, sizeof item);
    m_entry.append(nSize, '\0');
    ++m_nItems;
    return (BYTE*)m_entry.data() + m_entry.size() - nSize;
}

void CSendRecord::Add(BYTE list, int32_t index, const OrderRecord& record) {
    EncodeRecord(record, AddItem(list, index, sizeof record));
}

void CSendRecord::Add(BYTE list, int32_t index, const ConditionalOrderRecord& record) {
    EncodeRecord(record, AddItem(list, index, sizeof record));
}

void CSendRecord::Add(BYTE list, int32_t index, const ArbitrageOrderRecord& record) {
    EncodeRecord(record, AddItem(list, index, sizeof record));
}

void CSendRecord::Add(const NotListedKey& key) {
    const KeyBytes bytes { key.accountKey, key.frontId, key.sessionId, key.orderRef };
    std::memcpy(AddItem(BOOK_ORDERS, 0, sizeof bytes), &bytes, sizeof bytes);
}

bool CSendRecord::Commit() {
    if (m_nItems == 0 || m_path.IsEmpty()) return false;
    if (!m_file.IsOpen() && !m_file.Open(m_path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::modeAppend))
        return false;
    SealEntry(m_entry, m_nItems, ++m_nSeq);
    m_nItems = 0;
    // A write the disk cut short (a full disk) is taken back: the entries after it stay readable.
    const ULONGLONG nBefore = m_file.GetLength();
    if (m_file.Write(m_entry.data(), (UINT)m_entry.size())) return true;
    m_file.SetLength(nBefore);
    return false;
}

bool CSendRecord::AppendWritten(const char* pszPath, BYTE list, uint32_t nSeq) {
    std::string entry(sizeof(EntryHead), '\0');
    entry[offsetof(EntryHead, kind)] = (char)ENTRY_WRITTEN;
    const ItemHead item { list, 0 };
    entry.append((const char*)&item, sizeof item);
    SealEntry(entry, 1, nSeq);
    CFile file;
    return file.Open(pszPath, CFile::modeWrite | CFile::modeNoTruncate | CFile::modeAppend) && file.Write(entry.data(), (UINT)entry.size());
}

unsigned PlaySendRecord(const std::vector<CSendRecord::Entry>& entries, SendRecordLists lists, std::set<NotListedKey>& notListed) {
    // 1. How far each list's file goes.
    uint32_t written[BOOK_LIST_COUNT] {};
    for (const CSendRecord::Entry& e : entries)
        if (e.kind == CSendRecord::ENTRY_WRITTEN && e.seq > written[e.items[0].list]) written[e.items[0].list] = e.seq;
    // 2. What came after it, in the order it came.
    CPlayedList<OrderRecord> orders(lists.orders);
    CPlayedList<ConditionalOrderRecord> conditional(lists.conditional);
    CPlayedList<ArbitrageOrderRecord> arbitrage(lists.arbitrage);
    std::vector<int> placed;
    for (const CSendRecord::Entry& e : entries) {
        if (e.kind == CSendRecord::ENTRY_NOT_LISTED) {
            KeyBytes k;
            std::memcpy(&k, e.items[0].bytes.data(), sizeof k);
            notListed.insert({ k.accountKey, k.frontId, k.sessionId, k.orderRef });
            continue;
        }
        if (e.kind == CSendRecord::ENTRY_REMOVAL) {
            const CSendRecord::Item& item = e.items[0];
            if (item.list == BOOK_ORDERS && e.seq > written[BOOK_ORDERS]) orders.Remove(item.index, Decoded<OrderRecord>(item.bytes));
            continue;
        }
        if (e.kind != CSendRecord::ENTRY_RECORDS) continue;
        placed.clear();
        for (const CSendRecord::Item& item : e.items) {
            if (e.seq <= written[item.list]) continue;
            if (item.list == BOOK_CONDITIONAL) conditional.Put(item.index, Decoded<ConditionalOrderRecord>(item.bytes));
            else if (item.list == BOOK_ARBITRAGE) arbitrage.Put(item.index, Decoded<ArbitrageOrderRecord>(item.bytes));
            else if (const int i = orders.Put(item.index, Decoded<OrderRecord>(item.bytes)); i >= 0) placed.push_back(i);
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

// The trade bar's order book: its seven record lists, their growth, and the per-day files.
#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "trading/book/BookWriter.h"
#include "trading/book/Crc.h"
#include "trading/book/DayCarry.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeBook.h"
#include "trading/book/TradeGlobals.h"

namespace {

const char* const kFileSuffixes[BOOK_LIST_COUNT] = { "Wt", "Cc", "Cj", "Cf", "Ymd", "Taoli", "Exec" };
// The ledger of what went on into a day from the days before it (DayCarry.h).
constexpr char kCarriedSuffix[] = "Carried";
// The day's send record (SendRecord.h).
constexpr char kSendRecordSuffix[] = "Sent";
// An earlier build kept the not-listed mark in an order's progress byte, where the file format
// has no bit for it; a file that still has it is read into the send record's marks.
constexpr BYTE kOldNotListedBit = 0x20;

// A file of a day's book: the trade folder, yyyymmdd and the suffix.
CString DayFilePath(int32_t nDay, const char* pszSuffix) {
    CString path;
    path.Format("%s%d%s", (const char*)g_TradeDir, (int)nDay, pszSuffix);
    return path;
}

CString WriteFailureText(const char* pszPath) {
    CString text;
    text.Format("交易记录文件写入失败: %s", pszPath);
    return text;
}

// Records reserved at a list's first use and added each time it grows; trade option 18 raises
// the steps of orders and fills.
int GrowStep(OrderBookList list) {
    switch (list) {
    case BOOK_ORDERS: return g_TradeArrayGrowBy[0];
    case BOOK_FILLS: return g_TradeArrayGrowBy[1];
    case BOOK_POSITIONS: return 800;
    case BOOK_EXERCISE: return 100;
    default: return 200;
    }
}

// A list's records copied under its lock, encoded on the writer's thread. The room is made
// before the lock is taken: a fresh copy's first touches of its memory are not the wait of a
// session that wants the list.
template <class T>
class CListCopy final : public IBookRecords {
public:
    static_assert(std::is_trivially_copyable_v<T>);
    explicit CListCopy(size_t nRoom) {
        m_records.resize(nRoom);
        m_records.clear();
    }
    void Take(const CArray<T>& records) { m_records.assign(records.GetData(), records.GetData() + records.GetSize()); }
    size_t Room() const override { return m_records.capacity(); }
    void Encode(std::string& out, const std::function<void()>& pause) const override {
        out.resize(m_records.size() * sizeof(T));
        // A stretch at a time, as the file is written (see CBookWriter::SetPause).
        constexpr size_t kStretch = 256 * 1024 / sizeof(T) + 1;
        for (size_t i = 0; i < m_records.size(); ++i) {
            if (i % kStretch == 0) pause();
            EncodeRecord(m_records[i], (BYTE*)out.data() + i * sizeof(T));
        }
    }

private:
    std::vector<T> m_records;
};

// The whole records of a file; a list whose file holds none keeps what it has.
template <class T>
void DecodeList(const std::string& bytes, CArray<T>& records, OrderBookList list) {
    int count = (int)(bytes.size() / sizeof(T));
    if (count == 0) return;
    records.SetSize(count, GrowStep(list));
    for (int i = 0; i < count; ++i) DecodeRecord((const BYTE*)bytes.data() + (size_t)i * sizeof(T), records[i]);
}

// Calls f with the list's array.
template <class F>
auto WithList(CTradeBook& book, OrderBookList list, F f) {
    switch (list) {
    case BOOK_ORDERS: return f(book.m_arOrders);
    case BOOK_POSITIONS: return f(book.m_arPositions);
    case BOOK_FILLS: return f(book.m_arFills);
    case BOOK_CONDITIONAL: return f(book.m_arConditional);
    case BOOK_PARKED: return f(book.m_arParked);
    case BOOK_ARBITRAGE: return f(book.m_arArbitrage);
    default: return f(book.m_arExercise);
    }
}

CMutex* ListLock(CTradeBook& book, OrderBookList list) {
    switch (list) {
    case BOOK_POSITIONS: return &book.m_mtxPositions;
    case BOOK_FILLS: return &book.m_mtxFills;
    case BOOK_EXERCISE: return &book.m_mtxExercise;
    default: return &book.m_mtxOrderBook;
    }
}

BYTE& DirtyFlag(CTradeBook& book, OrderBookList list) {
    switch (list) {
    case BOOK_ORDERS: return book.m_bOrdersDirty;
    case BOOK_POSITIONS: return book.m_bPositionsDirty;
    case BOOK_FILLS: return book.m_bFillsDirty;
    case BOOK_CONDITIONAL: return book.m_bConditionalDirty;
    case BOOK_PARKED: return book.m_bParkedDirty;
    case BOOK_ARBITRAGE: return book.m_bArbitrageDirty;
    default: return book.m_bExerciseDirty;
    }
}

// A new record at the end of the list, which is marked changed; the caller holds its lock.
template <class T>
T* AppendRecord(CTradeBook& book, CArray<T>& records, OrderBookList list) {
    DirtyFlag(book, list) = 1;
    int n = records.GetSize();
    records.SetSize(n + 1, GrowStep(list));
    return &records[n];
}

int ListSize(CTradeBook& book, OrderBookList list) {
    return WithList(book, list, [](const auto& records) { return records.GetSize(); });
}

// Room for the list's records and a few more that may come before its lock is taken again: the
// writer's spare of the list when it is large enough.
std::unique_ptr<IBookRecords> ListRoom(CTradeBook& book, OrderBookList list, int nRecords, std::unique_ptr<IBookRecords> pSpare) {
    if (pSpare && pSpare->Room() >= (size_t)nRecords + 16) return pSpare;
    return WithList(book, list, [&](const auto& records) -> std::unique_ptr<IBookRecords> {
        using Record = std::decay_t<decltype(records[0])>;
        return std::make_unique<CListCopy<Record>>((size_t)nRecords + (size_t)nRecords / 16 + 16);
    });
}

// The list's records into room ListRoom made for the same list; the caller holds its lock.
void CopyList(CTradeBook& book, OrderBookList list, IBookRecords& room) {
    WithList(book, list, [&](const auto& records) {
        using Record = std::decay_t<decltype(records[0])>;
        static_cast<CListCopy<Record>&>(room).Take(records);
    });
}

template <class T>
T* RecordAt(CArray<T>& records, int index) {
    return index >= 0 && index < records.GetSize() ? &records[index] : nullptr;
}

enum : BYTE { STAGE_NUMBER_BITS = 0x1F, STAGE_ENDED_BITS = 0xC0 };

// A conditional or arbitrage order that still watches: its trigger (stages 0, 1) or the stops
// of what it holds (stage 4). One whose order is under way belongs to the day that order had.
bool StillWatching(BYTE stage) {
    const int n = stage & STAGE_NUMBER_BITS;
    return !(stage & STAGE_ENDED_BITS) && (n <= 1 || n == 4);
}

// A file of a day's book by its suffix: one of its lists, its ledger or its send record.
enum BookFileKind { BOOK_FILE_LIST, BOOK_FILE_LEDGER, BOOK_FILE_SEND_RECORD };

// The day of a file of a day's book (yyyymmdd and a suffix of its lists, ledger or send record),
// its kind and, for a list, which; false for another file or a date that names no day.
bool BookFileDay(const char* pszName, int32_t& nDay, BookFileKind& kind, int& nList) {
    nDay = 0;
    for (int i = 0; i < 8; ++i) {
        if (pszName[i] < '0' || pszName[i] > '9') return false;
        nDay = nDay * 10 + (pszName[i] - '0');
    }
    if (!platform::IsCalendarDay(nDay)) return false;
    const char* suffix = pszName + 8;
    kind = BOOK_FILE_LIST;
    for (nList = 0; nList < BOOK_LIST_COUNT; ++nList)
        if (std::strcmp(suffix, kFileSuffixes[nList]) == 0) return true;
    kind = std::strcmp(suffix, kCarriedSuffix) == 0 ? BOOK_FILE_LEDGER : BOOK_FILE_SEND_RECORD;
    return kind == BOOK_FILE_LEDGER || std::strcmp(suffix, kSendRecordSuffix) == 0;
}

// Whether a file of a day's book holds a record: a whole record of its list, the ledger's old mark
// or an entry, a whole entry of the send record.
bool HoldsRecords(const CString& path, ULONGLONG nBytes, BookFileKind kind, int nList) {
    static constexpr size_t kRecordBytes[BOOK_LIST_COUNT] = { sizeof(OrderRecord), sizeof(PositionRecord), sizeof(FillRecord),
                                                              sizeof(ConditionalOrderRecord), sizeof(OrderRecord),
                                                              sizeof(ArbitrageOrderRecord), sizeof(ExerciseOrderRecord) };
    switch (kind) {
    case BOOK_FILE_LIST: return nBytes >= kRecordBytes[nList];
    // The old mark, or a head with an entry (an old ledger's entries are longer than a head).
    case BOOK_FILE_LEDGER: return nBytes == sizeof(int32_t) || nBytes > sizeof(CarryLedgerHead);
    default: {
        CSendRecord::Contents contents;
        return CSendRecord::Read(path, contents) && !contents.entries.empty();
    }
    }
}

// The latest day a front could be on now: the China date plus twice the longest the exchanges
// close (about ten days, the Spring Festival and National Day weeks with their weekends), as a
// front may answer the day after such a closing from its eve.
int32_t LatestFrontDay() {
    constexpr time_t kDaysAhead = 20;
    return TimeToDateInt(CTime(platform::Now() + kDaysAhead * 86400), false);
}

// The latest trading day before nDay that left a record of its book in the trade folder; 0 none.
// A file named by a day no front could be on yet or by no day at all, and one without records
// (a stray copy, an empty file), make no day and are left as they are.
int32_t LatestBookDayBefore(int32_t nDay) {
    struct Found {
        int32_t day;
        BookFileKind kind;
        int list;
        ULONGLONG bytes;
        CString path;
    };
    const int32_t nLast = std::min(nDay - 1, LatestFrontDay());
    std::vector<Found> files;
    CFileFind finder;
    BOOL more = finder.FindFile(g_TradeDir + "*");
    while (more) {
        more = finder.FindNextFile();
        Found f {};
        if (finder.IsDirectory() || !BookFileDay(finder.GetFileName(), f.day, f.kind, f.list) || f.day > nLast) continue;
        f.bytes = finder.GetLength();
        f.path = g_TradeDir + finder.GetFileName();
        files.push_back(std::move(f));
    }
    // A killed run's day may hold its entries in the send record's staging alone.
    if (const CString staged = CSendRecord::StagedDayFile(g_TradeDir); !staged.IsEmpty() && !PathFileExists(staged)) {
        Found f {};
        const CString name = staged.Mid(g_TradeDir.GetLength());
        if (BookFileDay(name, f.day, f.kind, f.list) && f.day <= nLast) {
            f.path = staged;
            files.push_back(std::move(f));
        }
    }
    // The newest day first, its send record last: only what can decide is read.
    std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) {
        return a.day != b.day ? a.day > b.day : (a.kind == BOOK_FILE_SEND_RECORD) < (b.kind == BOOK_FILE_SEND_RECORD);
    });
    for (const Found& f : files)
        if (HoldsRecords(f.path, f.bytes, f.kind, f.list)) return f.day;
    return 0;
}

// The newest day the trade folder holds a book of; 0 none.
int32_t NewestBookDay() { return LatestBookDayBefore(INT32_MAX); }

// Adds what goes on from the day's lists to the carry: parked orders, orders held for the opening,
// and the conditional and arbitrage orders that still watch or that sent a held order.
void TakeDayCarry(int32_t nDay, const CArray<OrderRecord>& orders, const CArray<ConditionalOrderRecord>& conditional,
                  const CArray<OrderRecord>& parked, const CArray<ArbitrageOrderRecord>& arbitrage, DayCarry& carry) {
    std::vector<bool> conditionalGoes((size_t)conditional.GetSize()), arbitrageGoes((size_t)arbitrage.GetSize());
    for (int i = 0; i < conditional.GetSize(); ++i) conditionalGoes[(size_t)i] = StillWatching(conditional[i].stage);
    for (int i = 0; i < arbitrage.GetSize(); ++i) arbitrageGoes[(size_t)i] = StillWatching(arbitrage[i].stage);
    for (int i = 0; i < orders.GetSize(); ++i) {
        const OrderRecord& o = orders[i];
        if (o.status != ORDER_WAIT_OPEN) continue;
        carry.held.push_back({ nDay, i, o });
        carry.held.back().record.progressFlags &= (BYTE)~kOldNotListedBit;
        if ((o.originFlags & ORIGIN_ARBITRAGE) && o.originIndex >= 0 && o.originIndex < arbitrage.GetSize())
            arbitrageGoes[(size_t)o.originIndex] = true;
        else if ((o.originFlags & ORIGIN_CONDITIONAL) && o.originIndex >= 0 && o.originIndex < conditional.GetSize())
            conditionalGoes[(size_t)o.originIndex] = true;
    }
    for (int i = 0; i < conditional.GetSize(); ++i)
        if (conditionalGoes[(size_t)i]) carry.conditional.push_back({ nDay, i, conditional[i] });
    for (int i = 0; i < arbitrage.GetSize(); ++i)
        if (arbitrageGoes[(size_t)i]) carry.arbitrage.push_back({ nDay, i, arbitrage[i] });
    for (int i = 0; i < parked.GetSize(); ++i) carry.parked.push_back({ nDay, i, parked[i] });
}

// A day's list from its file; the file's bytes into pBytes when given.
template <class T>
void ReadDayList(int32_t nDay, OrderBookList list, CArray<T>& records, std::string* pBytes = nullptr) {
    std::string bytes;
    if (ReadFileBytes(DayFilePath(nDay, kFileSuffixes[list]), bytes)) DecodeList(bytes, records, list);
    if (pBytes) *pBytes = std::move(bytes);
}

// The lists that a send record is kept for.
bool IsSentList(OrderBookList list) { return list == BOOK_ORDERS || list == BOOK_CONDITIONAL || list == BOOK_ARBITRAGE; }

constexpr char kLedgerMagic[4] = { 'L', 'C', 'L', '2' };
// An earlier build's ledger entry: no head, no identity, every entry landed.
#pragma pack(push, 1)
struct LegacyCarryEntry {
    int32_t fromDay;
    uint8_t list;
    int32_t fromIndex;
    uint32_t check;
    int32_t toIndex;
};
#pragma pack(pop)
static_assert(sizeof(LegacyCarryEntry) == 17);

// A day's ledger as the trade folder holds it.
struct CarryLedger {
    bool bFile { false };
    // The 4-byte mark earlier builds wrote instead: everything of the day it names went on.
    bool bEverything { false };
    bool bDamaged { false };  // a file that is no ledger: read as none, and said
    std::vector<CarryEntry> entries;
    std::vector<bool> legacy;  // per entry, an earlier build's: matched by where it left alone
};

// A value a ledger may hold: a list of the carry, an index a list can have, a place in the day.
bool IsCarriedList(int list) { return list == BOOK_ORDERS || list == BOOK_CONDITIONAL || list == BOOK_PARKED || list == BOOK_ARBITRAGE; }
bool IsListIndex(int32_t index) { return index >= 0 && index < INT16_MAX; }

CarryLedger ReadCarryLedger(int32_t nDay) {
    CarryLedger ledger;
    std::string bytes;
    if (!ReadFileBytes(DayFilePath(nDay, kCarriedSuffix), bytes)) return ledger;
    ledger.bFile = true;
    if (bytes.size() == sizeof(int32_t)) {
        ledger.bEverything = true;
        return ledger;
    }
    CarryLedgerHead head;
    if (bytes.size() >= sizeof head && std::memcmp(bytes.data(), kLedgerMagic, sizeof kLedgerMagic) == 0) {
        std::memcpy(&head, bytes.data(), sizeof head);
        const size_t nBody = bytes.size() - sizeof head;
        if (nBody != (size_t)head.count * sizeof(CarryEntry) || CrcUpdate(bytes.data() + sizeof head, (int)nBody) != head.check) {
            ledger.bDamaged = true;
            return ledger;
        }
        for (size_t i = 0; i < head.count; ++i) {
            CarryEntry e;
            std::memcpy(&e, bytes.data() + sizeof head + i * sizeof e, sizeof e);
            if (!IsCarriedList(e.list) || !IsListIndex(e.fromIndex) || !IsListIndex(e.toIndex) ||
                (e.state != CARRY_PLANNED && e.state != CARRY_LANDED)) {
                ledger.bDamaged = true;
                continue;
            }
            ledger.entries.push_back(e);
            ledger.legacy.push_back(false);
        }
        return ledger;
    }
    if (bytes.size() % sizeof(LegacyCarryEntry) != 0) {
        ledger.bDamaged = true;
        return ledger;
    }
    for (size_t at = 0; at < bytes.size(); at += sizeof(LegacyCarryEntry)) {
        LegacyCarryEntry old;
        std::memcpy(&old, bytes.data() + at, sizeof old);
        if (!IsCarriedList(old.list) || !IsListIndex(old.fromIndex) || !IsListIndex(old.toIndex)) continue;
        ledger.entries.push_back({ old.fromDay, old.list, old.fromIndex, 0, old.toIndex, CARRY_LANDED });
        ledger.legacy.push_back(true);
    }
    return ledger;
}

bool WriteCarryLedger(int32_t nDay, const std::vector<CarryEntry>& entries) {
    CarryLedgerHead head;
    std::memcpy(head.magic, kLedgerMagic, sizeof head.magic);
    head.count = (uint32_t)entries.size();
    head.check = CrcUpdate(entries.data(), (int)(entries.size() * sizeof(CarryEntry)));
    std::string bytes((const char*)&head, sizeof head);
    bytes.append((const char*)entries.data(), entries.size() * sizeof(CarryEntry));
    const CString path = DayFilePath(nDay, kCarriedSuffix);
    return ReplaceFileContents(path, bytes.data(), bytes.size()) && FlushDirectoryOf(path);
}

// Where a carried record stands in the day, as the carrying placed it or found it placed.
struct CarriedPlace {
    int32_t fromDay;
    int list;
    int fromIndex;
    int toIndex;
};

int PlaceInDay(const std::vector<CarriedPlace>& places, int32_t nFromDay, OrderBookList list, int nFromIndex) {
    for (const CarriedPlace& p : places)
        if (p.fromDay == nFromDay && p.list == list && p.fromIndex == nFromIndex) return p.toIndex;
    return -1;
}

// The carrying of one day's records: the day's ledger as it is to be written, and where each
// record stands.
struct CarryPlan {
    std::vector<CarryEntry> entries;
    std::vector<bool> legacy;
    std::vector<bool> taken;    // entries that named a record of this carrying
    std::vector<size_t> going;  // entries whose records go into the day now
    bool bChanged { false };    // the ledger is to be written again
    std::vector<CarriedPlace> places;
};

// The ledger's entry of a record that left nFromDay at nFromIndex, or -1: the one of its list,
// index and identity, else one not yet taken with its identity (its list lost a record before it
// since). Each entry names one record.
int FindCarried(CarryPlan& plan, int32_t nFromDay, OrderBookList list, int nFromIndex, uint32_t identity) {
    int found = -1;
    for (size_t i = 0; i < plan.entries.size(); ++i) {
        const CarryEntry& e = plan.entries[i];
        if (plan.taken[i] || e.fromDay != nFromDay || e.list != list) continue;
        if (plan.legacy[i] ? e.fromIndex != nFromIndex : e.identity != identity) continue;
        found = (int)i;
        if (e.fromIndex == nFromIndex) break;
    }
    if (found >= 0) plan.taken[(size_t)found] = true;
    return found;
}

// When a record was made (an order: made or held); with its identity, what tells a record the
// carry put into a day, an untouched copy, from one made there like it.
int32_t MadeAt(const OrderRecord& r) { return r.createTime; }
int32_t MadeAt(const ConditionalOrderRecord& r) { return r.createTime; }
int32_t MadeAt(const ArbitrageOrderRecord& r) { return r.createTime; }
template <class T>
bool IsCopyOf(const T& day, const T& carried) {
    return RecordIdentity(day) == RecordIdentity(carried) && MadeAt(day) == MadeAt(carried);
}

// The day's copy of the carried record that no other carried record claimed, at the place given
// when it is there; -1 when the day holds none.
template <class T>
int HeldInDay(const CArray<T>& day, const T& carried, int nPlace, std::vector<bool>& claimed) {
    if (nPlace >= 0 && nPlace < day.GetSize() && !claimed[(size_t)nPlace] && IsCopyOf(day[nPlace], carried)) {
        claimed[(size_t)nPlace] = true;
        return nPlace;
    }
    for (int i = 0; i < day.GetSize(); ++i) {
        if (claimed[(size_t)i] || !IsCopyOf(day[i], carried)) continue;
        claimed[(size_t)i] = true;
        return i;
    }
    return -1;
}

// A carried held order the day's send record names as it was carried in (it went out, or left,
// in the day): it was in the day, whatever the day's list holds now. Each mark names one.
bool NamedInDay(std::multiset<HeldOrderMark>* pNamed, const OrderRecord& carried) {
    if (!pNamed) return false;
    const auto it = pNamed->find(HeldOrderMark::Of(carried));
    if (it == pNamed->end()) return false;
    pNamed->erase(it);
    return true;
}
bool NamedInDay(std::multiset<HeldOrderMark>*, const ConditionalOrderRecord&) { return false; }
bool NamedInDay(std::multiset<HeldOrderMark>*, const ArbitrageOrderRecord&) { return false; }

// Sorts one list's carried records into those the day has (landed; or planned, or with no entry
// of a lost ledger, and held by the day's list as carried or named by its send record) and those
// that go in (in, in order after the day's records); each gets its place and, when new to the
// ledger, its entry. The landed ones claim their records of the day first, so that a record
// carried later with the same identity is not taken for one of them; a record made in the day
// like a carried one is never taken for it.
template <class T>
void PlanList(CarryPlan& plan, OrderBookList list, const std::vector<CarriedRecord<T>>& records, const CArray<T>& day,
              std::vector<const CarriedRecord<T>*>& in, std::multiset<HeldOrderMark>* pNamed = nullptr) {
    std::vector<bool> claimed((size_t)day.GetSize());
    std::vector<int> entry(records.size(), -1);
    for (size_t k = 0; k < records.size(); ++k) {
        const CarriedRecord<T>& r = records[k];
        const uint32_t identity = RecordIdentity(r.record);
        const int e = entry[k] = FindCarried(plan, r.fromDay, list, r.fromIndex, identity);
        // An earlier build's entry names no identity: it holds only where the day has a record.
        if (e >= 0 && plan.legacy[(size_t)e] && plan.entries[(size_t)e].toIndex >= day.GetSize()) plan.entries[(size_t)e].state = CARRY_PLANNED;
        if (e < 0 || plan.entries[(size_t)e].state != CARRY_LANDED) continue;
        HeldInDay(day, r.record, plan.entries[(size_t)e].toIndex, claimed);
        plan.places.push_back({ r.fromDay, list, r.fromIndex, plan.entries[(size_t)e].toIndex });
    }
    for (size_t k = 0; k < records.size(); ++k) {
        const CarriedRecord<T>& r = records[k];
        const int e = entry[k];
        if (e >= 0 && plan.entries[(size_t)e].state == CARRY_LANDED) continue;
        const uint32_t identity = RecordIdentity(r.record);
        int to = HeldInDay(day, r.record, e >= 0 ? plan.entries[(size_t)e].toIndex : -1, claimed);
        // In the day's file already, or gone on from it: the crash came before its landing was
        // written, or the ledger was lost.
        bool bHeld = to >= 0;
        if (!bHeld && NamedInDay(pNamed, r.record)) {
            bHeld = true;
            to = e >= 0 ? plan.entries[(size_t)e].toIndex : 0;
        }
        if (!bHeld) {
            to = day.GetSize() + (int)in.size();
            in.push_back(&r);
        }
        const CarryEntry now { r.fromDay, (uint8_t)list, r.fromIndex, identity, to, bHeld ? CARRY_LANDED : CARRY_PLANNED };
        size_t at = (size_t)e;
        if (e < 0) {
            at = plan.entries.size();
            plan.entries.push_back(now);
            plan.legacy.push_back(false);
            plan.taken.push_back(true);
        } else {
            plan.entries[at] = now;
            plan.legacy[at] = false;
        }
        if (!bHeld) plan.going.push_back(at);
        plan.bChanged = true;
        plan.places.push_back({ r.fromDay, list, r.fromIndex, to });
    }
}

// The batch counter goes past the batch of every order of the day, so that a new batch never
// takes in an order of an old one.
void RaiseBatchCounter(const OrderRecord& order) {
    if ((uint32_t)order.batchNo >= (uint32_t)g_BatchCounter) g_BatchCounter = (int32_t)((uint32_t)order.batchNo + 1);
}

}  // namespace

OrderRecord* CTradeBook::AppendOrder() { return AppendRecord(*this, m_arOrders, BOOK_ORDERS); }
ConditionalOrderRecord* CTradeBook::AppendConditional() { return AppendRecord(*this, m_arConditional, BOOK_CONDITIONAL); }
OrderRecord* CTradeBook::AppendParked() { return AppendRecord(*this, m_arParked, BOOK_PARKED); }
ArbitrageOrderRecord* CTradeBook::AppendArbitrage() { return AppendRecord(*this, m_arArbitrage, BOOK_ARBITRAGE); }
PositionRecord* CTradeBook::AppendPosition() { return AppendRecord(*this, m_arPositions, BOOK_POSITIONS); }
FillRecord* CTradeBook::AppendFill() { return AppendRecord(*this, m_arFills, BOOK_FILLS); }
ExerciseOrderRecord* CTradeBook::AppendExercise() { return AppendRecord(*this, m_arExercise, BOOK_EXERCISE); }

CString CTradeBook::OrderBookFilePath(OrderBookList list) const { return DayFilePath(m_nTradingDay, kFileSuffixes[list]); }
CString CTradeBook::SendRecordPath() const { return DayFilePath(m_nTradingDay, kSendRecordSuffix); }

CString CTradeBook::BookDayFileNames() const {
    CString names;
    const auto add = [&](const char* pszSuffix) {
        if (!PathFileExists(DayFilePath(m_nTradingDay, pszSuffix))) return;
        CString name;
        name.Format("%s%d%s", names.IsEmpty() ? "" : ", ", (int)m_nTradingDay, pszSuffix);
        names += name;
    };
    for (const char* suffix : kFileSuffixes) add(suffix);
    add(kCarriedSuffix);
    add(kSendRecordSuffix);
    return names;
}

// Only a book that holds the trading day's records goes under that day's name: a book left
// from an earlier day waits for the clearing, while a night session that ends after midnight
// still belongs to the trading day it opened.
void CTradeBook::SaveOrderBook() {
    RetryCarry();
    QueueDayLists();
    m_nSavedLocalNo = g_NextLocalNo;
    if (!g_TradeIniPath.IsEmpty()) m_pBookWriter->QueueLocalNumber(g_TradeIniPath, g_NextLocalNo);
    m_pBookWriter->RetryFailed();
    // A landing that waited for the day's lists follows them now they are on disk.
    if (FlushOrderBook()) RetryCarry();
}

void CTradeBook::QueueDayLists() {
    if (m_nTradingDay == 0 || m_nBookDay != m_nTradingDay || DayUnreported()) return;
    for (int i = 0; i < BOOK_LIST_COUNT; ++i) {
        const OrderBookList list = (OrderBookList)i;
        CSingleLock lock(ListLock(*this, list), TRUE);
        QueueOrderBookList(list);
    }
    m_pBookWriter->Wake();
}

void CTradeBook::QueueOrderBookList(OrderBookList list) {
    HandOverList(list, ListRoom(*this, list, ListSize(*this, list), m_pBookWriter->TakeSpare(list)));
}

void CTradeBook::HandOverList(OrderBookList list, std::unique_ptr<IBookRecords> pRoom) {
    CopyList(*this, list, *pRoom);
    DirtyFlag(*this, list) = 0;
    // The copy holds every entry of the day's send record so far: the list's lock is the one the
    // entries are written under.
    CString sendRecord;
    uint32_t nSeq = 0;
    // Every file of the list is marked once the day has entries: a file no mark names is one
    // written before the first.
    if (IsSentList(list) && m_pSendRecord->LastSeq() != 0 && m_pSendRecord->IsOpen() && m_pSendRecord->Path() == SendRecordPath()) {
        sendRecord = m_pSendRecord->Path();
        nSeq = m_pSendRecord->LastSeq();
    }
    m_pBookWriter->QueueList(list, g_TradeDir, OrderBookFilePath(list), std::move(pRoom), sendRecord, nSeq);
}

void CTradeBook::SaveChangedBookList(OrderBookList list) {
    if (DayUnreported()) return;
    int nRecords = 0;
    {
        CSingleLock lock(ListLock(*this, list), TRUE);
        if (!DirtyFlag(*this, list)) return;
        nRecords = ListSize(*this, list);
    }
    std::unique_ptr<IBookRecords> pRoom = ListRoom(*this, list, nRecords, m_pBookWriter->TakeSpare(list));
    {
        CSingleLock lock(ListLock(*this, list), TRUE);
        if (!DirtyFlag(*this, list)) return;  // a day change wrote it meanwhile
        HandOverList(list, std::move(pRoom));
    }
    m_pBookWriter->Wake();
}

bool CTradeBook::SaveChangedBookLists() {
    const bool bCarried = RetryCarry();
    const bool bReported = ReportWriteFailures();
    for (int i = 0; i < BOOK_LIST_COUNT; ++i) SaveChangedBookList((OrderBookList)i);
    m_pBookWriter->RetryFailed();  // what the lists do not write again themselves
    if (m_nSavedLocalNo != g_NextLocalNo && !g_TradeIniPath.IsEmpty()) {
        m_nSavedLocalNo = g_NextLocalNo;
        m_pBookWriter->QueueLocalNumber(g_TradeIniPath, g_NextLocalNo);
    }
    return bCarried && bReported && m_pBookWriter->AllWritten();
}

bool CTradeBook::FlushOrderBook() {
    m_pBookWriter->Flush();
    return ReportWriteFailures();
}

bool CTradeBook::ReportWriteFailures() {
    const std::vector<std::pair<int, CString>> failures = m_pBookWriter->TakeFailures();
    for (const auto& [nList, path] : failures) {
        const OrderBookList list = (OrderBookList)nList;
        LogBookError(WriteFailureText(path));
        // Written again from the list by the next save while it is still the list's file; an
        // earlier day's, whose records have left the book, the writer writes again as it had it.
        CSingleLock lock(ListLock(*this, list), TRUE);
        if (OrderBookFilePath(list) != path) continue;
        DirtyFlag(*this, list) = 1;
        m_pBookWriter->ForgetFailed(nList, path);
    }
    return failures.empty();
}

unsigned CTradeBook::LoadOrderBook() {
    if (m_nTradingDay == 0) return 0;
    // A file whose write still waits would be read as it was.
    FlushOrderBook();
    ClearOrderBookLists();
    unsigned read = 0;
    std::string sentFiles[3];  // the orders', conditional and arbitrage files as read, for the marks
    for (int i = 0; i < BOOK_LIST_COUNT; ++i) {
        OrderBookList list = (OrderBookList)i;
        std::string bytes;
        const bool bRead = ReadFileBytes(OrderBookFilePath(list), bytes);
        if (list == BOOK_ORDERS) sentFiles[0] = bytes;
        if (list == BOOK_CONDITIONAL) sentFiles[1] = bytes;
        if (list == BOOK_ARBITRAGE) sentFiles[2] = bytes;
        CSingleLock lock(ListLock(*this, list), TRUE);
        // The whole records, as the list holds them now: a torn tail is written away later, and
        // so are the positions and exercise orders a day without their file keeps.
        const size_t nTorn = bytes.size() % WithList(*this, list, [](const auto& records) { return sizeof records[0]; });
        bytes.resize(bytes.size() - nTorn);
        const bool bKept = bytes.empty() && WithList(*this, list, [](const auto& records) { return !records.IsEmpty(); });
        DirtyFlag(*this, list) = nTorn != 0 || bKept ? 1 : 0;
        if (!bRead || bytes.empty()) continue;
        WithList(*this, list, [&](auto& records) { DecodeList(bytes, records, list); });
        read |= 1u << list;
    }

    CSingleLock lock(&m_mtxOrderBook, TRUE);
    // What was sent after the files were written, and the marks the files have no room for; read
    // only while no front has reported the day.
    CSendRecord::Contents record;
    if (DayUnreported()) CSendRecord::Read(SendRecordPath(), record);
    else if (!m_pSendRecord->Open(SendRecordPath(), record)) LogBookError(WriteFailureText(SendRecordPath()));
    for (const CSendRecord::Damage& d : record.damage) {
        CString text;
        text.Format("交易记录文件%s第%llu字节起%llu字节损坏, 已跳过%s", (const char*)SendRecordPath(), (unsigned long long)d.offset,
                    (unsigned long long)d.length, d.bLost ? ", 其中的委托记录已丢失, 请核对当日委托" : "(有副本, 未丢失记录)");
        LogBookError(text);
    }
    m_NotListed.clear();
    SendRecordPlayed filesHeld;
    const unsigned played = PlaySendRecord(record.entries, { m_arOrders, m_arConditional, m_arArbitrage, { &sentFiles[0], &sentFiles[1], &sentFiles[2] } },
                                           m_NotListed, &filesHeld);
    for (OrderBookList list : { BOOK_ORDERS, BOOK_CONDITIONAL, BOOK_ARBITRAGE }) {
        if (played & (1u << list)) DirtyFlag(*this, list) = 1;
        if (!(filesHeld.unmatched & (1u << list))) continue;
        CString text;
        text.Format("交易记录文件%s不是本程序最后写入的版本, 已按交易记录重放", (const char*)OrderBookFilePath(list));
        LogBookError(text);
    }
    read |= played;
    for (OrderRecord& order : m_arOrders) {
        if (!(order.progressFlags & kOldNotListedBit)) continue;
        m_NotListed.insert({ order.accountKey, order.frontId, order.sessionId, order.orderRef });
        order.progressFlags &= (BYTE)~kOldNotListedBit;
        m_bOrdersDirty = 1;
    }
    LeaveUncertainHeldOrders(record, filesHeld);
    // The held orders the day's entries name as they stood before a change: what a carry put in
    // the day and went on from there (sent, refused, removed) is named so.
    m_HeldNamedInDay.clear();
    for (const CSendRecord::Entry& e : record.entries) {
        for (const CSendRecord::Item& item : e.items) {
            if (item.list != BOOK_ORDERS || item.before.empty()) continue;
            OrderRecord o;
            DecodeRecord((const BYTE*)item.before.data(), o);
            if (o.status == ORDER_WAIT_OPEN) m_HeldNamedInDay.insert(HeldOrderMark::Of(o));
        }
    }
    TakeEarlierRunSends(record.entries);
    if (g_BatchCounter == 1) g_BatchCounter = m_arOrders.GetSize() + 1;
    for (const OrderRecord& order : m_arOrders) RaiseBatchCounter(order);
    return read;
}

void CTradeBook::LeaveUncertainHeldOrders(const CSendRecord::Contents& record, const SendRecordPlayed& filesHeld) {
    m_HeldForTrader.clear();
    for (const CSendRecord::Entry& e : record.entries)
        if (e.kind == CSendRecord::ENTRY_HELD_FOR_TRADER) m_HeldForTrader.insert(e.held);
    // An entry lost to damage after what the orders file holds may have sent any held order.
    bool bUncertain = false;
    for (const auto& [nFrom, nTo] : record.lost) bUncertain |= nTo > filesHeld.written[BOOK_ORDERS];
    if (!bUncertain) return;
    for (const OrderRecord& o : m_arOrders) {
        if (o.status != ORDER_WAIT_OPEN || !HoldForTrader(o)) continue;
        CString line;
        FormatOrderMessage(o, line, "无法确认是否已发出", 0, "交易记录文件损坏, 此单可能已发出, 程序不再自动发出, 请核对后撤单或自行下单");
        SayInErrorLog(line);
    }
}

bool CTradeBook::IsHeldForTrader(const OrderRecord& order) const { return m_HeldForTrader.count(HeldOrderMark::Of(order)) != 0; }

bool CTradeBook::HoldForTrader(const OrderRecord& order) {
    return RecordMarkOnce(m_HeldForTrader, HeldOrderMark::Of(order), CSendRecord::ENTRY_HELD_FOR_TRADER);
}

template <class Mark>
bool CTradeBook::RecordMarkOnce(std::set<Mark>& marks, const Mark& mark, CSendRecord::EntryKind kind) {
    if (!marks.insert(mark).second) return false;
    if (OpenSendRecord()) {
        m_pSendRecord->Begin(kind);
        m_pSendRecord->Add(mark);
        CommitSendEntry();
    }
    return true;
}

void CTradeBook::TakeEarlierRunSends(std::vector<CSendRecord::Entry>& entries) {
    m_EarlierSends.clear();
    m_EarlierRunOrders.clear();
    m_RecheckAt.clear();
    m_RecheckAsked.clear();
    m_Settled.clear();
    // Every order sent and not answered was sent by an earlier run: this one has sent nothing yet.
    for (const OrderRecord& o : m_arOrders)
        if (IsSentUnanswered(o) && o.frontId != 0) m_EarlierRunOrders[OrderFrontKey::Of(o)] = kNoSendEntry;
    for (CSendRecord::Entry& e : entries) {
        if (e.kind != CSendRecord::ENTRY_RECORDS) continue;
        // The orders an earlier settlement took for never arrived, as they were sent: a return
        // that comes late takes its record back.
        if (e.flags & CSendRecord::ENTRY_SETTLEMENT) {
            const CSendRecord::Item* pOrigin = nullptr;
            for (const CSendRecord::Item& item : e.items)
                if (item.list != BOOK_ORDERS && !item.before.empty() && !item.after.empty()) pOrigin = &item;
            for (const CSendRecord::Item& item : e.items) {
                if (item.list != BOOK_ORDERS || item.before.empty()) continue;
                OrderRecord sent;
                DecodeRecord((const BYTE*)item.before.data(), sent);
                if (!IsSentUnanswered(sent) || sent.frontId == 0) continue;
                const SettledHow how = !item.after.empty() ? SETTLED_HELD : pOrigin ? SETTLED_FIRING : SETTLED_FAILED;
                m_Settled[OrderFrontKey::Of(sent)] = { sent, how, how == SETTLED_FIRING ? *pOrigin : CSendRecord::Item {} };
            }
            continue;
        }
        // With the entry that sent each, the last one that did.
        bool bKept = false;
        for (const CSendRecord::Item& item : e.items) {
            if (item.list != BOOK_ORDERS || item.after.empty()) continue;
            OrderRecord o;
            DecodeRecord((const BYTE*)item.after.data(), o);
            if (o.status != ORDER_SENT) continue;
            const auto it = m_EarlierRunOrders.find(OrderFrontKey::Of(o));
            if (it == m_EarlierRunOrders.end()) continue;
            it->second = m_EarlierSends.size();
            bKept = true;
        }
        if (bKept) m_EarlierSends.push_back(std::move(e));
    }
}

bool CTradeBook::AwaitsEarlierRunSettling(const OrderRecord& order) const {
    return m_EarlierRunOrders.count(OrderFrontKey::Of(order)) != 0;
}

OrderRecord* CTradeBook::FindFrontOrder(const OrderFrontKey& key) {
    for (int i = m_arOrders.GetSize() - 1; i >= 0; --i)
        if (key.Names(m_arOrders[i])) return &m_arOrders[i];
    return nullptr;
}

bool CTradeBook::OpenTradingDay(int32_t nDay) {
    CLoudAfterLocks unsettled(*this, "上一交易日的委托未能核实");
    CLoudAfterLocks unreported(*this, "交易记录的交易日晚于交易前置");
    CSingleLock positions(&m_mtxPositions, TRUE);
    CSingleLock fills(&m_mtxFills, TRUE);
    CSingleLock orders(&m_mtxOrderBook, TRUE);
    CSingleLock exercise(&m_mtxExercise, TRUE);
    // The book's day never goes back, from the start on: a front that answers a day before the
    // newest one the trade folder holds finds the book on that newest day, shown only until a
    // front reports it.
    const int32_t nFrontDay = nDay;
    if (m_nTradingDay == 0 && nDay != 0) nDay = std::max(nDay, NewestBookDay());
    if (nDay <= m_nTradingDay) {
        // A front now reports the day the book showed: what waited for that goes in.
        if (nFrontDay == m_nTradingDay && DayUnreported()) {
            m_nShownOnlyDay = 0;
            if (m_pPendingCarry && !m_bCarryWaiting) CarryIntoDay();
        }
        return false;
    }
    // 1. The old day, written under its name.
    const int32_t nOld = m_nTradingDay;
    // Its files that cannot be written are reported once the day has moved: the writer writes
    // them again, as the lists will hold the new day's records. The trade INI is the GUI
    // thread's to write.
    if (nOld != 0) {
        QueueDayLists();
        m_pBookWriter->Flush();
    }
    // 2. What goes on, from the latest earlier day: the book's own when it is that day, else the
    // one whose files an earlier run left (the client closed during the day change); and what
    // still waited to go into the old day.
    std::unique_ptr<PendingCarry> pCarry = m_pPendingCarry ? std::move(m_pPendingCarry) : std::make_unique<PendingCarry>();
    m_bCarryWaiting = false;
    pCarry->nDay = nDay;
    const int32_t nFrom = LatestBookDayBefore(nDay);
    const bool bFromBook = nOld != 0 && nOld >= nFrom;
    // What an earlier run sent on that day and no order query settled: the front of a later day
    // lists that day's orders no more, so it is said, never silently gone.
    std::vector<OrderRecord> unsettledSends;
    // The held orders left to the trader stay his in the new day.
    std::set<HeldOrderMark>& heldForTrader = pCarry->heldForTrader;
    if (bFromBook) {
        TakeDayCarry(nOld, m_arOrders, m_arConditional, m_arParked, m_arArbitrage, pCarry->carry);
        for (const OrderRecord& o : m_arOrders)
            if (AwaitsEarlierRunSettling(o)) unsettledSends.push_back(o);
        heldForTrader.insert(m_HeldForTrader.begin(), m_HeldForTrader.end());
    } else if (nFrom != 0) {
        CArray<OrderRecord> dayOrders, dayParked;
        CArray<ConditionalOrderRecord> dayConditional;
        CArray<ArbitrageOrderRecord> dayArbitrage;
        std::string files[3];
        ReadDayList(nFrom, BOOK_ORDERS, dayOrders, &files[0]);
        ReadDayList(nFrom, BOOK_CONDITIONAL, dayConditional, &files[1]);
        ReadDayList(nFrom, BOOK_PARKED, dayParked);
        ReadDayList(nFrom, BOOK_ARBITRAGE, dayArbitrage, &files[2]);
        // What went out from that day is in its send record, not yet in its files.
        CSendRecord::Contents record;
        std::set<OrderFrontKey> marks;
        CSendRecord::Read(DayFilePath(nFrom, kSendRecordSuffix), record);
        PlaySendRecord(record.entries, { dayOrders, dayConditional, dayArbitrage, { &files[0], &files[1], &files[2] } }, marks);
        TakeDayCarry(nFrom, dayOrders, dayConditional, dayParked, dayArbitrage, pCarry->carry);
        // Every order of an earlier run: this one has sent nothing on that day.
        for (const OrderRecord& o : dayOrders)
            if (IsSentUnanswered(o) && o.frontId != 0) unsettledSends.push_back(o);
        for (const CSendRecord::Entry& e : record.entries)
            if (e.kind == CSendRecord::ENTRY_HELD_FOR_TRADER) heldForTrader.insert(e.held);
    }
    // 3. The new day's files.
    m_nTradingDay = nDay;
    m_nShownOnlyDay = nDay > nFrontDay ? nDay : 0;
    const unsigned read = LoadOrderBook();
    if (DayUnreported()) {
        unreported.text.Format("交易记录目录%s中有交易日%d的交易记录(%s), 而交易前置在交易日%d: 该日记录只显示, 不结转也不写入, "
                               "待交易前置登录到交易日%d后才处理. 若不是本帐户的记录, 请将这些文件移出该目录后重新启动",
                               (const char*)g_TradeDir, (int)nDay, (const char*)BookDayFileNames(), (int)nFrontDay, (int)nDay);
    }
    SayUnsettledSends(unsettledSends, bFromBook ? nOld : nFrom, unsettled.text);
    // The positions kept from the book's old day hold their stops by the old day's indexes: the
    // stops that go on are found again where they land, the others are gone.
    if (bFromBook && !(read & (1u << BOOK_POSITIONS))) {
        for (PositionRecord& p : m_arPositions) {
            for (BYTE side = 0; side < 2; ++side) {
                const int stop = side ? p.shortStop : p.longStop;
                for (const auto& c : pCarry->carry.conditional)
                    if (stop > 0 && c.fromDay == nOld && c.fromIndex == stop - 1)
                        pCarry->stops.push_back({ p.accountKey, p.code.key, p.hedge, side, nOld, c.fromIndex });
            }
            p.longStop = p.shortStop = 0;
        }
    }
    // 4. Into the day, each record once.
    m_pPendingCarry = std::move(pCarry);
    CarryIntoDay();
    return true;
}

void CTradeBook::SayUnsettledSends(const std::vector<OrderRecord>& sends, int32_t nFromDay, CString& summary) {
    // Said once: the day's send record keeps each one as named.
    CString detail;
    detail.Format("程序退出前于交易日%d发出, 交易前置已到交易日%d, 查不到该日委托, 程序不再发出, 请核对该日成交", (int)nFromDay,
                  (int)m_nTradingDay);
    int nSaid = 0;
    for (const OrderRecord& o : sends) {
        if (!MarkNotListed(o)) continue;
        CString line;
        FormatOrderMessage(o, line, "委托未能核实", 0, detail);
        SayInErrorLog(line);
        ++nSaid;
    }
    if (nSaid > 0) summary.Format("交易日%d程序退出前发出的%d笔委托未能核实是否送达, 程序不再发出, 请核对该日成交(见信息栏)", (int)nFromDay, nSaid);
}

void CTradeBook::CarryIntoDay() {
    // Nothing goes into a day no front has reported: it waits for one.
    if (DayUnreported()) return;
    std::unique_ptr<PendingCarry> pCarry = std::move(m_pPendingCarry);
    m_bCarryWaiting = false;
    if (!pCarry || pCarry->nDay != m_nTradingDay) return;
    const int32_t nDay = pCarry->nDay;
    const CarryLedger ledger = ReadCarryLedger(nDay);
    if (ledger.bEverything) return;
    if (ledger.bDamaged) {
        CString text;
        text.Format("交易记录文件%s已损坏, 按当日委托核对结转的委托", (const char*)DayFilePath(nDay, kCarriedSuffix));
        LogBookError(text);
    }
    // The records the day has, named landed by its ledger or planned and held by its lists, and
    // those that go in.
    CarryPlan plan;
    plan.entries = ledger.entries;
    plan.legacy = ledger.legacy;
    plan.taken.resize(plan.entries.size());
    const DayCarry& carry = pCarry->carry;
    std::vector<const CarriedRecord<ConditionalOrderRecord>*> conditional;
    std::vector<const CarriedRecord<ArbitrageOrderRecord>*> arbitrage;
    std::vector<const CarriedRecord<OrderRecord>*> parked, held;
    PlanList(plan, BOOK_CONDITIONAL, carry.conditional, m_arConditional, conditional);
    PlanList(plan, BOOK_ARBITRAGE, carry.arbitrage, m_arArbitrage, arbitrage);
    PlanList(plan, BOOK_PARKED, carry.parked, m_arParked, parked);
    PlanList(plan, BOOK_ORDERS, carry.held, m_arOrders, held, &m_HeldNamedInDay);
    const CString ledgerPath = DayFilePath(nDay, kCarriedSuffix);
    // 1. The ledger plans them on disk before they are in the day: a record the day has sent, or
    // carried on again, is never carried into it a second time. Without it they wait outside the
    // day, and the saves try again.
    if (plan.bChanged && !WriteCarryLedger(nDay, plan.entries)) {
        LogBookError(WriteFailureText(ledgerPath));
        m_pPendingCarry = std::move(pCarry);
        m_bCarryWaiting = true;
        return;
    }
    const bool bIn = !(conditional.empty() && arbitrage.empty() && parked.empty() && held.empty());
    // A held order left to the trader is marked so in the day before it is there: none goes out
    // by itself.
    for (const auto* r : held)
        if (pCarry->heldForTrader.count(HeldOrderMark::Of(r->record))) HoldForTrader(r->record);
    if (bIn) {
        // 2. Into the day, and the day's lists on disk with them.
        for (const auto* r : conditional) *AppendConditional() = r->record;
        for (const auto* r : arbitrage) *AppendArbitrage() = r->record;
        for (const auto* r : parked) *AppendParked() = r->record;
        for (const auto* r : held) {
            // It still tells the record that sent it where it stands.
            OrderRecord o = r->record;
            if (o.originFlags & ORIGIN_ARBITRAGE) o.originIndex = (int16_t)PlaceInDay(plan.places, r->fromDay, BOOK_ARBITRAGE, o.originIndex);
            else if (o.originFlags & ORIGIN_CONDITIONAL) o.originIndex = (int16_t)PlaceInDay(plan.places, r->fromDay, BOOK_CONDITIONAL, o.originIndex);
            *AppendOrder() = o;
            RaiseBatchCounter(o);
        }
        for (OrderBookList list : { BOOK_ORDERS, BOOK_CONDITIONAL, BOOK_PARKED, BOOK_ARBITRAGE }) QueueOrderBookList(list);
        m_pBookWriter->Wake();
        // 3. Landed once the lists are on disk with them. Until then they stay in the day (a held
        // order goes out at the opening whatever the disk): the saves write the lists again and
        // then the landing; a crash before it finds them planned, and in again unless the lists
        // the crash left hold them.
        for (size_t e : plan.going) plan.entries[e].state = CARRY_LANDED;
        m_nLandingDay = nDay;
        m_Landing = plan.entries;
        m_bLandingWaits = true;
        if (FlushOrderBook()) LandCarry();
    }
    // 4. The positions find their stops where they landed.
    for (const CarriedStop& s : pCarry->stops) {
        const int to = PlaceInDay(plan.places, s.fromDay, BOOK_CONDITIONAL, s.fromIndex);
        if (to < 0 || to >= m_arConditional.GetSize() || to + 1 > INT16_MAX) continue;
        for (PositionRecord& p : m_arPositions) {
            if (p.accountKey != s.accountKey || p.hedge != s.hedge || std::memcmp(&p.code.key, &s.key, sizeof s.key) != 0) continue;
            if (s.side) p.shortStop = (int16_t)(to + 1);
            else p.longStop = (int16_t)(to + 1);
            m_bPositionsDirty = 1;
        }
    }
}

void CTradeBook::LandCarry() {
    if (!m_bLandingWaits || m_nLandingDay != m_nTradingDay) {
        m_bLandingWaits = false;
        return;
    }
    if (!WriteCarryLedger(m_nLandingDay, m_Landing)) {
        LogBookError(WriteFailureText(DayFilePath(m_nLandingDay, kCarriedSuffix)));
        return;
    }
    m_bLandingWaits = false;
    m_Landing.clear();
}

bool CTradeBook::RetryCarry() {
    // A landing waits for the day's lists, which the saves write again.
    if (m_bLandingWaits && m_pBookWriter->AllWritten()) {
        CSingleLock positions(&m_mtxPositions, TRUE);
        CSingleLock fills(&m_mtxFills, TRUE);
        CSingleLock orders(&m_mtxOrderBook, TRUE);
        CSingleLock exercise(&m_mtxExercise, TRUE);
        if (!m_bOrdersDirty && !m_bConditionalDirty && !m_bParkedDirty && !m_bArbitrageDirty) LandCarry();
    }
    if (!m_bCarryWaiting) return !m_bLandingWaits;
    CSingleLock positions(&m_mtxPositions, TRUE);
    CSingleLock fills(&m_mtxFills, TRUE);
    CSingleLock orders(&m_mtxOrderBook, TRUE);
    CSingleLock exercise(&m_mtxExercise, TRUE);
    CarryIntoDay();
    return !m_bCarryWaiting && !m_bLandingWaits;
}

bool CTradeBook::ClearOrderBookLists() {
    bool hadRecords = false;
    m_nBookDay = m_nTradingDay.load();
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        hadRecords |= !m_arOrders.IsEmpty() || !m_arConditional.IsEmpty();
        m_NotListed.clear();
        m_arOrders.RemoveAll();
        m_bOrdersDirty = 1;
        m_arConditional.RemoveAll();
        m_bConditionalDirty = 1;
    }
    {
        CSingleLock lock(&m_mtxFills, TRUE);
        hadRecords |= !m_arFills.IsEmpty();
        m_arFills.RemoveAll();
        m_bFillsDirty = 1;
    }
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    hadRecords |= !m_arArbitrage.IsEmpty() || !m_arParked.IsEmpty();
    m_arArbitrage.RemoveAll();
    m_bArbitrageDirty = 1;
    m_arParked.RemoveAll();
    m_bParkedDirty = 1;
    return hadRecords;
}

bool CTradeBook::OpenSendRecord() {
    if (m_nTradingDay == 0 || DayUnreported()) return false;
    if (m_pSendRecord->Path() != SendRecordPath()) {
        // A day the book was not loaded for (nothing plays it back now): appended to as it is.
        CSendRecord::Contents contents;
        m_pSendRecord->Open(SendRecordPath(), contents);
    }
    // The day's first send can come before any list's file made the trade folder.
    if (!m_pSendRecord->IsOpen() && !PathIsDirectory(g_TradeDir)) CreateDirectoryTree(g_TradeDir);
    return true;
}

namespace {

template <class T>
void AddChange(CSendRecord& record, OrderBookList list, int index, const void* pBefore, const T& now) {
    record.Add((BYTE)list, index, static_cast<const T*>(pBefore), &now);
}

}  // namespace

void CTradeBook::RecordSend(std::span<const BookRecordRef> records, bool bAutomatic, bool bSettlement) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    if (!OpenSendRecord()) return;
    m_pSendRecord->Begin(CSendRecord::ENTRY_RECORDS,
                         (BYTE)((bAutomatic ? CSendRecord::ENTRY_AUTOMATIC : 0) | (bSettlement ? CSendRecord::ENTRY_SETTLEMENT : 0)));
    for (const BookRecordRef& r : records) {
        if (r.bRemoved) {
            if (r.list == BOOK_ORDERS && OrderAt(r.index)) m_pSendRecord->Add(BOOK_ORDERS, r.index, &m_arOrders[r.index], nullptr);
        } else if (r.list == BOOK_ORDERS && OrderAt(r.index)) AddChange(*m_pSendRecord, r.list, r.index, r.pBefore, m_arOrders[r.index]);
        else if (r.list == BOOK_CONDITIONAL && ConditionalAt(r.index)) AddChange(*m_pSendRecord, r.list, r.index, r.pBefore, m_arConditional[r.index]);
        else if (r.list == BOOK_ARBITRAGE && ArbitrageAt(r.index)) AddChange(*m_pSendRecord, r.list, r.index, r.pBefore, m_arArbitrage[r.index]);
    }
    CommitSendEntry();
}

void CTradeBook::RecordChange(OrderBookList list, int nIndex, const void* pBefore, bool bAutomatic) {
    const BookRecordRef ref { list, nIndex, pBefore };
    RecordSend(std::span(&ref, 1), bAutomatic);
}

void CTradeBook::RecordOrderRemoval(int nIndex) {
    if (!OrderAt(nIndex) || !OpenSendRecord()) return;
    m_pSendRecord->Begin(CSendRecord::ENTRY_REMOVAL);
    m_pSendRecord->Add(BOOK_ORDERS, nIndex, &m_arOrders[nIndex], nullptr);
    CommitSendEntry();
}

bool CTradeBook::MarkNotListed(const OrderRecord& order) {
    return RecordMarkOnce(m_NotListed, OrderFrontKey::Of(order), CSendRecord::ENTRY_NOT_LISTED);
}

bool CTradeBook::CommitSendEntry() {
    // A copy on to the day's file that failed is said as a write that failed: its entries wait
    // in the staging, which a kill does not lose but a power loss would.
    const bool bWritten = m_pSendRecord->Commit() && !m_pSendRecord->TakeCopyFailure();
    if (!bWritten && !m_bSendRecordFailed) LogBookError(WriteFailureText(m_pSendRecord->Path()));
    m_bSendRecordFailed = !bWritten;
    return bWritten;
}

bool CTradeBook::WaitSendRecordFlushed() { return m_pSendRecord->WaitFlushed(); }

std::vector<int64_t> CTradeBook::TakeSendRecordFlushTimes() { return m_pSendRecord->TakeFlushTimes(); }

OrderRecord* CTradeBook::OrderAt(int index) { return RecordAt(m_arOrders, index); }
ConditionalOrderRecord* CTradeBook::ConditionalAt(int index) { return RecordAt(m_arConditional, index); }
ArbitrageOrderRecord* CTradeBook::ArbitrageAt(int index) { return RecordAt(m_arArbitrage, index); }

ConditionalOrderRecord* CTradeBook::PositionStop(const PositionRecord& position, int side) {
    int stop = side ? position.shortStop : position.longStop;
    return stop > 0 ? ConditionalAt(stop - 1) : nullptr;
}

void CTradeBook::SetFileWriteHook(std::function<void(const char*)> hook) { m_pBookWriter->SetWriteHook(std::move(hook)); }

void CTradeBook::LogBookError(const char* text) {
    if (!g_TradeErrLogPath.IsEmpty()) AppendLogLine(g_TradeErrLogPath, text);
}

void CTradeBook::SayInErrorLog(const char* pszText) {
    AddMessage(pszText, TRADE_MSG_ERROR, 1);
    CTradeBook::LogBookError(pszText);
}

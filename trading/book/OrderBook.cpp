// The trade bar's order book: its seven record lists, their growth, and the per-day files.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "trading/book/BookWriter.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeBook.h"
#include "trading/book/TradeGlobals.h"

namespace {

const char* const kFileSuffixes[BOOK_LIST_COUNT] = { "Wt", "Cc", "Cj", "Cf", "Ymd", "Taoli", "Exec" };
// The mark that a day holds what the day before it carried on; it holds that earlier day.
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
    void Encode(std::string& out) const override {
        out.resize(m_records.size() * sizeof(T));
        for (size_t i = 0; i < m_records.size(); ++i) EncodeRecord(m_records[i], (BYTE*)out.data() + i * sizeof(T));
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

// The day of a file of a day's book (yyyymmdd and a suffix of its lists or of its mark).
bool BookFileDay(const char* pszName, int32_t& nDay) {
    nDay = 0;
    for (int i = 0; i < 8; ++i) {
        if (pszName[i] < '0' || pszName[i] > '9') return false;
        nDay = nDay * 10 + (pszName[i] - '0');
    }
    const char* suffix = pszName + 8;
    for (const char* s : kFileSuffixes)
        if (std::strcmp(suffix, s) == 0) return true;
    return std::strcmp(suffix, kCarriedSuffix) == 0 || std::strcmp(suffix, kSendRecordSuffix) == 0;
}

// The latest trading day before nDay that left a file of its book in the trade folder; 0 none.
int32_t LatestBookDayBefore(int32_t nDay) {
    int32_t latest = 0;
    CFileFind finder;
    BOOL more = finder.FindFile(g_TradeDir + "*");
    while (more) {
        more = finder.FindNextFile();
        int32_t day = 0;
        if (!finder.IsDirectory() && BookFileDay(finder.GetFileName(), day) && day < nDay && day > latest) latest = day;
    }
    return latest;
}

// What goes on from a day into the next: parked orders, orders held for the opening, and the
// conditional and arbitrage orders that still watch or that sent a held order (it tells them of
// its progress in the new day), with their indexes of the day they leave.
struct DayCarry {
    std::vector<std::pair<int, ConditionalOrderRecord>> conditional;
    std::vector<std::pair<int, ArbitrageOrderRecord>> arbitrage;
    std::vector<OrderRecord> parked;
    std::vector<OrderRecord> held;
    bool Empty() const { return conditional.empty() && arbitrage.empty() && parked.empty() && held.empty(); }
};

DayCarry TakeDayCarry(const CArray<OrderRecord>& orders, const CArray<ConditionalOrderRecord>& conditional, const CArray<OrderRecord>& parked,
                      const CArray<ArbitrageOrderRecord>& arbitrage) {
    DayCarry carry;
    std::vector<bool> conditionalGoes((size_t)conditional.GetSize()), arbitrageGoes((size_t)arbitrage.GetSize());
    for (int i = 0; i < conditional.GetSize(); ++i) conditionalGoes[(size_t)i] = StillWatching(conditional[i].stage);
    for (int i = 0; i < arbitrage.GetSize(); ++i) arbitrageGoes[(size_t)i] = StillWatching(arbitrage[i].stage);
    for (const OrderRecord& o : orders) {
        if (o.status != ORDER_WAIT_OPEN) continue;
        carry.held.push_back(o);
        if ((o.originFlags & ORIGIN_ARBITRAGE) && o.originIndex >= 0 && o.originIndex < arbitrage.GetSize())
            arbitrageGoes[(size_t)o.originIndex] = true;
        else if ((o.originFlags & ORIGIN_CONDITIONAL) && o.originIndex >= 0 && o.originIndex < conditional.GetSize())
            conditionalGoes[(size_t)o.originIndex] = true;
    }
    for (int i = 0; i < conditional.GetSize(); ++i)
        if (conditionalGoes[(size_t)i]) carry.conditional.emplace_back(i, conditional[i]);
    for (int i = 0; i < arbitrage.GetSize(); ++i)
        if (arbitrageGoes[(size_t)i]) carry.arbitrage.emplace_back(i, arbitrage[i]);
    for (const OrderRecord& r : parked) carry.parked.push_back(r);
    return carry;
}

template <class T>
void ReadDayList(int32_t nDay, OrderBookList list, CArray<T>& records) {
    std::string bytes;
    if (ReadFileBytes(DayFilePath(nDay, kFileSuffixes[list]), bytes)) DecodeList(bytes, records, list);
}

// The lists that a send record is kept for.
bool IsSentList(OrderBookList list) { return list == BOOK_ORDERS || list == BOOK_CONDITIONAL || list == BOOK_ARBITRAGE; }

// The bytes a carried record is known by in the day it went to: its file's, without the indexes
// the carrying moves.
void ClearCarriedIndexes(OrderRecord& o) {
    o.originIndex = 0;
    o.followUp = 0;
}
void ClearCarriedIndexes(ConditionalOrderRecord& c) { ClearCarriedIndexes(c.order); }
void ClearCarriedIndexes(ArbitrageOrderRecord&) {}

template <class T>
std::string CarriedBytes(T record) {
    ClearCarriedIndexes(record);
    std::string bytes(sizeof(T), '\0');
    EncodeRecord(record, (BYTE*)bytes.data());
    return bytes;
}

// The index of the record's copy among the day's records loaded before the carrying (taken),
// each copy matched once; -1 when there is none.
template <class T>
int CarriedCopy(const CArray<T>& records, const T& record, std::vector<bool>& taken) {
    const std::string bytes = CarriedBytes(record);
    for (size_t i = 0; i < taken.size(); ++i) {
        if (taken[i] || CarriedBytes(records[(int)i]) != bytes) continue;
        taken[i] = true;
        return (int)i;
    }
    return -1;
}

// A carried record after what the day holds, unless a copy there is the record itself; where it
// stands now.
template <class T, class Append>
int CarryRecord(CArray<T>& records, const T& record, std::vector<bool>& taken, Append append) {
    int n = CarriedCopy(records, record, taken);
    if (n < 0) {
        *append() = record;
        n = records.GetSize() - 1;
    }
    return n;
}

// Where a record of the day left stands in the new day; -1 when it did not go on.
int16_t CarriedIndex(const std::vector<std::pair<int, int>>& moved, int nOld) {
    for (const auto& [from, to] : moved)
        if (from == nOld) return (int16_t)to;
    return -1;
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

// Only a book that holds the trading day's records goes under that day's name: a book left
// from an earlier day waits for the clearing, while a night session that ends after midnight
// still belongs to the trading day it opened.
void CTradeBook::SaveOrderBook() {
    QueueDayLists();
    m_nSavedLocalNo = g_NextLocalNo;
    if (!g_TradeIniPath.IsEmpty()) m_pBookWriter->QueueLocalNumber(g_TradeIniPath, g_NextLocalNo);
    FlushOrderBook();
}

void CTradeBook::SaveOrderBookLists() {
    QueueDayLists();
    FlushOrderBook();
}

void CTradeBook::QueueDayLists() {
    if (m_nTradingDay == 0 || m_nBookDay != m_nTradingDay) return;
    for (int i = 0; i < BOOK_LIST_COUNT; ++i) {
        const OrderBookList list = (OrderBookList)i;
        CSingleLock lock(ListLock(*this, list), TRUE);
        QueueOrderBookList(list);
    }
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
    if (IsSentList(list) && m_pSendRecord->LastSeq() > m_nHandedSeq[list] && m_pSendRecord->Path() == SendRecordPath()) {
        sendRecord = m_pSendRecord->Path();
        nSeq = m_nHandedSeq[list] = m_pSendRecord->LastSeq();
    }
    m_pBookWriter->QueueList(list, g_TradeDir, OrderBookFilePath(list), std::move(pRoom), sendRecord, nSeq);
}

void CTradeBook::SaveChangedBookList(OrderBookList list) {
    int nRecords = 0;
    {
        CSingleLock lock(ListLock(*this, list), TRUE);
        if (!DirtyFlag(*this, list)) return;
        nRecords = ListSize(*this, list);
    }
    std::unique_ptr<IBookRecords> pRoom = ListRoom(*this, list, nRecords, m_pBookWriter->TakeSpare(list));
    CSingleLock lock(ListLock(*this, list), TRUE);
    if (!DirtyFlag(*this, list)) return;  // a day change wrote it meanwhile
    HandOverList(list, std::move(pRoom));
}

bool CTradeBook::SaveChangedBookLists() {
    const bool bReported = ReportWriteFailures();
    for (int i = 0; i < BOOK_LIST_COUNT; ++i) SaveChangedBookList((OrderBookList)i);
    if (m_nSavedLocalNo != g_NextLocalNo && !g_TradeIniPath.IsEmpty()) {
        m_nSavedLocalNo = g_NextLocalNo;
        m_pBookWriter->QueueLocalNumber(g_TradeIniPath, g_NextLocalNo);
    }
    return bReported && m_pBookWriter->AllWritten();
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
        // Written again by the next save while it is still the list's file; an earlier day's
        // records are not the list's any more.
        CSingleLock lock(ListLock(*this, list), TRUE);
        if (OrderBookFilePath(list) == path) DirtyFlag(*this, list) = 1;
        m_nHandedSeq[list] = 0;  // the next copy tells the send record again
    }
    return failures.empty();
}

unsigned CTradeBook::LoadOrderBook() {
    if (m_nTradingDay == 0) return 0;
    // A file whose write still waits would be read as it was.
    FlushOrderBook();
    ClearOrderBookLists();
    unsigned read = 0;
    for (int i = 0; i < BOOK_LIST_COUNT; ++i) {
        OrderBookList list = (OrderBookList)i;
        std::string bytes;
        const bool bRead = ReadFileBytes(OrderBookFilePath(list), bytes);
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
    // What was sent after the files were written, and the marks the files have no room for.
    std::vector<CSendRecord::Entry> entries;
    if (!m_pSendRecord->Open(SendRecordPath(), entries)) LogBookError(WriteFailureText(SendRecordPath()));
    std::fill(std::begin(m_nHandedSeq), std::end(m_nHandedSeq), 0);
    m_NotListed.clear();
    const unsigned played = PlaySendRecord(entries, { m_arOrders, m_arConditional, m_arArbitrage }, m_NotListed);
    for (OrderBookList list : { BOOK_ORDERS, BOOK_CONDITIONAL, BOOK_ARBITRAGE })
        if (played & (1u << list)) DirtyFlag(*this, list) = 1;
    read |= played;
    for (OrderRecord& order : m_arOrders) {
        if (!(order.progressFlags & kOldNotListedBit)) continue;
        m_NotListed.insert({ order.accountKey, order.frontId, order.sessionId, order.orderRef });
        order.progressFlags &= (BYTE)~kOldNotListedBit;
        m_bOrdersDirty = 1;
    }
    if (g_BatchCounter == 1) g_BatchCounter = m_arOrders.GetSize() + 1;
    for (const OrderRecord& order : m_arOrders) RaiseBatchCounter(order);
    return read;
}

bool CTradeBook::OpenTradingDay(int32_t nDay) {
    CSingleLock positions(&m_mtxPositions, TRUE);
    CSingleLock fills(&m_mtxFills, TRUE);
    CSingleLock orders(&m_mtxOrderBook, TRUE);
    CSingleLock exercise(&m_mtxExercise, TRUE);
    if (nDay <= m_nTradingDay) return false;
    // 1. The old day, written under its name.
    if (m_nTradingDay != 0) SaveOrderBookLists();  // the trade INI is the GUI thread's to write
    // 2. What goes on, once: from the latest earlier day, the book's own when it is that day,
    // else the one whose files an earlier run left (the client closed during the day change).
    DayCarry carry;
    int32_t nFrom = 0;
    bool bFromBook = false;
    if (!PathFileExists(DayFilePath(nDay, kCarriedSuffix))) {
        nFrom = LatestBookDayBefore(nDay);
        bFromBook = m_nTradingDay != 0 && m_nTradingDay >= nFrom;
        if (bFromBook) {
            nFrom = m_nTradingDay;
            carry = TakeDayCarry(m_arOrders, m_arConditional, m_arParked, m_arArbitrage);
        } else if (nFrom != 0) {
            CArray<OrderRecord> dayOrders, dayParked;
            CArray<ConditionalOrderRecord> dayConditional;
            CArray<ArbitrageOrderRecord> dayArbitrage;
            ReadDayList(nFrom, BOOK_ORDERS, dayOrders);
            ReadDayList(nFrom, BOOK_CONDITIONAL, dayConditional);
            ReadDayList(nFrom, BOOK_PARKED, dayParked);
            ReadDayList(nFrom, BOOK_ARBITRAGE, dayArbitrage);
            std::vector<CSendRecord::Entry> entries;
            std::set<NotListedKey> marks;
            CSendRecord::Read(DayFilePath(nFrom, kSendRecordSuffix), entries);
            PlaySendRecord(entries, { dayOrders, dayConditional, dayArbitrage }, marks);
            carry = TakeDayCarry(dayOrders, dayConditional, dayParked, dayArbitrage);
        }
    }
    // 3. The new day's files.
    m_nTradingDay = nDay;
    const unsigned read = LoadOrderBook();
    if (carry.Empty()) return true;
    // 4. Carried after what the day already holds. A copy there is the record itself, carried
    // before a crash kept the mark below from being written.
    std::vector<bool> takenOrders((size_t)m_arOrders.GetSize()), takenConditional((size_t)m_arConditional.GetSize()),
        takenParked((size_t)m_arParked.GetSize()), takenArbitrage((size_t)m_arArbitrage.GetSize());
    std::vector<std::pair<int, int>> moved, movedArbitrage;  // old index, new index
    for (const auto& [nOld, record] : carry.conditional)
        moved.emplace_back(nOld, CarryRecord(m_arConditional, record, takenConditional, [this] { return AppendConditional(); }));
    for (const auto& [nOld, record] : carry.arbitrage)
        movedArbitrage.emplace_back(nOld, CarryRecord(m_arArbitrage, record, takenArbitrage, [this] { return AppendArbitrage(); }));
    for (const OrderRecord& r : carry.parked) CarryRecord(m_arParked, r, takenParked, [this] { return AppendParked(); });
    for (OrderRecord r : carry.held) {
        if (r.originFlags & ORIGIN_ARBITRAGE) r.originIndex = CarriedIndex(movedArbitrage, r.originIndex);
        else if (r.originFlags & ORIGIN_CONDITIONAL) r.originIndex = CarriedIndex(moved, r.originIndex);
        CarryRecord(m_arOrders, r, takenOrders, [this] { return AppendOrder(); });
        RaiseBatchCounter(r);
    }
    // The positions kept from the book's old day follow their stops to where these now stand.
    if (bFromBook && !(read & (1u << BOOK_POSITIONS))) {
        for (PositionRecord& p : m_arPositions) {
            p.longStop = (int16_t)(p.longStop > 0 ? CarriedIndex(moved, p.longStop - 1) + 1 : 0);
            p.shortStop = (int16_t)(p.shortStop > 0 ? CarriedIndex(moved, p.shortStop - 1) + 1 : 0);
        }
    }
    // 5. Written at once, then marked: a start into this day carries nothing again.
    for (OrderBookList list : { BOOK_ORDERS, BOOK_CONDITIONAL, BOOK_PARKED, BOOK_ARBITRAGE }) QueueOrderBookList(list);
    const CString mark = DayFilePath(nDay, kCarriedSuffix);
    if (FlushOrderBook() && !ReplaceFileContents(mark, &nFrom, sizeof nFrom)) LogBookError(WriteFailureText(mark));
    return true;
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
    if (m_nTradingDay == 0) return false;
    if (m_pSendRecord->Path() != SendRecordPath()) {
        // A day the book was not loaded for (nothing plays it back now): appended to as it is.
        std::vector<CSendRecord::Entry> entries;
        m_pSendRecord->Open(SendRecordPath(), entries);
        std::fill(std::begin(m_nHandedSeq), std::end(m_nHandedSeq), 0);
    }
    // The day's first send can come before any list's file made the trade folder.
    if (!m_pSendRecord->IsOpen() && !PathIsDirectory(g_TradeDir)) CreateDirectoryTree(g_TradeDir);
    return true;
}

void CTradeBook::RecordSend(std::span<const BookRecordRef> records) {
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    if (!OpenSendRecord()) return;
    m_pSendRecord->Begin(CSendRecord::ENTRY_RECORDS);
    for (const BookRecordRef& r : records) {
        if (r.list == BOOK_ORDERS && OrderAt(r.index)) m_pSendRecord->Add(BOOK_ORDERS, r.index, m_arOrders[r.index]);
        else if (r.list == BOOK_CONDITIONAL && ConditionalAt(r.index)) m_pSendRecord->Add(BOOK_CONDITIONAL, r.index, m_arConditional[r.index]);
        else if (r.list == BOOK_ARBITRAGE && ArbitrageAt(r.index)) m_pSendRecord->Add(BOOK_ARBITRAGE, r.index, m_arArbitrage[r.index]);
    }
    const bool bWritten = m_pSendRecord->Commit();
    ReportSendRecordFailure(bWritten);
    if (bWritten) m_pBookWriter->QueueSync(m_pSendRecord->Path());
}

void CTradeBook::RecordOrderRemoval(int nIndex) {
    if (!OrderAt(nIndex) || !OpenSendRecord()) return;
    m_pSendRecord->Begin(CSendRecord::ENTRY_REMOVAL);
    m_pSendRecord->Add(BOOK_ORDERS, nIndex, m_arOrders[nIndex]);
    ReportSendRecordFailure(m_pSendRecord->Commit());
}

bool CTradeBook::MarkNotListed(const OrderRecord& order) {
    const NotListedKey key { order.accountKey, order.frontId, order.sessionId, order.orderRef };
    if (!m_NotListed.insert(key).second) return false;
    if (OpenSendRecord()) {
        m_pSendRecord->Begin(CSendRecord::ENTRY_NOT_LISTED);
        m_pSendRecord->Add(key);
        ReportSendRecordFailure(m_pSendRecord->Commit());
    }
    return true;
}

void CTradeBook::ReportSendRecordFailure(bool bWritten) {
    if (bWritten || m_bSendRecordFailed) {
        m_bSendRecordFailed = !bWritten;
        return;
    }
    m_bSendRecordFailed = true;
    LogBookError(WriteFailureText(m_pSendRecord->Path()));
}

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

// The trade bar's order book: its seven record lists, their growth, and the per-day files.
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "trading/book/BookWriter.h"
#include "trading/book/TradeBook.h"
#include "trading/book/TradeGlobals.h"

namespace {

const char* const kFileSuffixes[BOOK_LIST_COUNT] = { "Wt", "Cc", "Cj", "Cf", "Ymd", "Taoli", "Exec" };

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

}  // namespace

OrderRecord* CTradeBook::AppendOrder() { return AppendRecord(*this, m_arOrders, BOOK_ORDERS); }
ConditionalOrderRecord* CTradeBook::AppendConditional() { return AppendRecord(*this, m_arConditional, BOOK_CONDITIONAL); }
OrderRecord* CTradeBook::AppendParked() { return AppendRecord(*this, m_arParked, BOOK_PARKED); }
ArbitrageOrderRecord* CTradeBook::AppendArbitrage() { return AppendRecord(*this, m_arArbitrage, BOOK_ARBITRAGE); }
PositionRecord* CTradeBook::AppendPosition() { return AppendRecord(*this, m_arPositions, BOOK_POSITIONS); }
FillRecord* CTradeBook::AppendFill() { return AppendRecord(*this, m_arFills, BOOK_FILLS); }
ExerciseOrderRecord* CTradeBook::AppendExercise() { return AppendRecord(*this, m_arExercise, BOOK_EXERCISE); }

CString CTradeBook::OrderBookFilePath(OrderBookList list) const {
    CString path;
    path.Format("%s%d%s", (const char*)g_TradeDir, (int)m_nTradingDay, kFileSuffixes[list]);
    return path;
}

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
    m_pBookWriter->QueueList(list, g_TradeDir, OrderBookFilePath(list), std::move(pRoom));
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
        CString text;
        text.Format("交易记录文件写入失败: %s", (const char*)path);
        LogBookError(text);
        // Written again by the next save while it is still the list's file; an earlier day's
        // records are not the list's any more.
        CSingleLock lock(ListLock(*this, list), TRUE);
        if (OrderBookFilePath(list) == path) DirtyFlag(*this, list) = 1;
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
    if (g_BatchCounter == 1) g_BatchCounter = m_arOrders.GetSize() + 1;
    for (const OrderRecord& order : m_arOrders)
        if ((uint32_t)order.batchNo >= (uint32_t)g_BatchCounter) g_BatchCounter = (int32_t)((uint32_t)order.batchNo + 1);
    return read;
}

bool CTradeBook::OpenTradingDay(int32_t nDay) {
    CSingleLock positions(&m_mtxPositions, TRUE);
    CSingleLock fills(&m_mtxFills, TRUE);
    CSingleLock orders(&m_mtxOrderBook, TRUE);
    CSingleLock exercise(&m_mtxExercise, TRUE);
    if (nDay <= m_nTradingDay) return false;
    // 1. The old day, written under its name, and what goes on beyond it.
    std::vector<std::pair<int, ConditionalOrderRecord>> conditional;  // with its index of the old day
    std::vector<ArbitrageOrderRecord> arbitrage;
    std::vector<OrderRecord> parked;
    if (m_nTradingDay != 0) {
        SaveOrderBookLists();  // the trade INI is the GUI thread's to write
        for (int i = 0; i < m_arConditional.GetSize(); ++i)
            if (StillWatching(m_arConditional[i].stage)) conditional.emplace_back(i, m_arConditional[i]);
        for (const ArbitrageOrderRecord& r : m_arArbitrage)
            if (StillWatching(r.stage)) arbitrage.push_back(r);
        for (const OrderRecord& r : m_arParked) parked.push_back(r);
    }
    // 2. The new day's files.
    m_nTradingDay = nDay;
    const unsigned read = LoadOrderBook();
    // 3. Carried after what the day already holds; the positions kept from the old day follow
    // their stops to where these now stand.
    std::vector<std::pair<int, int>> moved;  // old index, new index
    for (const auto& [nOld, record] : conditional) {
        *AppendConditional() = record;
        moved.emplace_back(nOld, m_arConditional.GetSize() - 1);
    }
    for (const ArbitrageOrderRecord& r : arbitrage) *AppendArbitrage() = r;
    for (const OrderRecord& r : parked) *AppendParked() = r;
    if (!(read & (1u << BOOK_POSITIONS))) {
        const auto follow = [&moved](int16_t stop) {
            for (const auto& [nOld, nNew] : moved)
                if (stop == nOld + 1) return (int16_t)(nNew + 1);
            return (int16_t)0;
        };
        for (PositionRecord& p : m_arPositions) {
            p.longStop = follow(p.longStop);
            p.shortStop = follow(p.shortStop);
        }
    }
    return true;
}

bool CTradeBook::ClearOrderBookLists() {
    bool hadRecords = false;
    m_nBookDay = m_nTradingDay.load();
    {
        CSingleLock lock(&m_mtxOrderBook, TRUE);
        hadRecords |= !m_arOrders.IsEmpty() || !m_arConditional.IsEmpty();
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

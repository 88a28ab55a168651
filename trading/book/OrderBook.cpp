// The trade bar's order book: its seven record lists, their growth, and the per-day files.
#include <string>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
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

template <class T>
T* AppendRecord(CArray<T>& records, OrderBookList list) {
    int n = records.GetSize();
    records.SetSize(n + 1, GrowStep(list));
    return &records[n];
}

template <class T>
std::string EncodeList(const CArray<T>& records) {
    std::string bytes((size_t)records.GetSize() * sizeof(T), '\0');
    for (int i = 0; i < records.GetSize(); ++i) EncodeRecord(records[i], (BYTE*)bytes.data() + (size_t)i * sizeof(T));
    return bytes;
}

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

// The dirty flag of the lists the timer writes when they changed; null for the others.
BYTE* DirtyFlag(CTradeBook& book, OrderBookList list) {
    switch (list) {
    case BOOK_ORDERS: return &book.m_bOrdersDirty;
    case BOOK_CONDITIONAL: return &book.m_bConditionalDirty;
    case BOOK_ARBITRAGE: return &book.m_bArbitrageDirty;
    default: return nullptr;
    }
}

template <class T>
T* RecordAt(CArray<T>& records, int index) {
    return index >= 0 && index < records.GetSize() ? &records[index] : nullptr;
}

}  // namespace

OrderRecord* CTradeBook::AppendOrder() {
    m_bOrdersDirty = 1;
    return AppendRecord(m_arOrders, BOOK_ORDERS);
}

ConditionalOrderRecord* CTradeBook::AppendConditional() {
    m_bConditionalDirty = 1;
    return AppendRecord(m_arConditional, BOOK_CONDITIONAL);
}

OrderRecord* CTradeBook::AppendParked() { return AppendRecord(m_arParked, BOOK_PARKED); }

ArbitrageOrderRecord* CTradeBook::AppendArbitrage() {
    m_bArbitrageDirty = 1;
    return AppendRecord(m_arArbitrage, BOOK_ARBITRAGE);
}

PositionRecord* CTradeBook::AppendPosition() { return AppendRecord(m_arPositions, BOOK_POSITIONS); }
FillRecord* CTradeBook::AppendFill() { return AppendRecord(m_arFills, BOOK_FILLS); }
ExerciseOrderRecord* CTradeBook::AppendExercise() { return AppendRecord(m_arExercise, BOOK_EXERCISE); }

CString CTradeBook::OrderBookFilePath(OrderBookList list) const {
    CString path;
    path.Format("%s%d%s", (const char*)g_TradeDir, m_nTradingDay, kFileSuffixes[list]);
    return path;
}

// Only a book that holds the trading day's records goes under that day's name: a book left
// from an earlier day waits for the clearing, while a night session that ends after midnight
// still belongs to the trading day it opened.
void CTradeBook::SaveOrderBook() {
    if (m_nTradingDay != 0 && m_nBookDay == m_nTradingDay) {
        for (int i = 0; i < BOOK_LIST_COUNT; ++i) {
            OrderBookList list = (OrderBookList)i;
            CSingleLock lock(ListLock(*this, list), TRUE);
            WriteOrderBookFile(list);
        }
        m_nBookDay = m_nTradingDay;
    }
    if (g_TradeIniPath.IsEmpty()) return;
    CString next;
    next.Format("%u", (unsigned)g_NextLocalNo);
    WritePrivateProfileString("System", "TaIndex", next, g_TradeIniPath);
}

BOOL CTradeBook::WriteOrderBookFile(OrderBookList list) {
    CString path = OrderBookFilePath(list);
    BYTE* dirty = DirtyFlag(*this, list);
    if (dirty) *dirty = 0;
    std::string bytes = WithList(*this, list, [](const auto& records) { return EncodeList(records); });
    if (bytes.empty()) {
        DeleteFileQuiet(path);
        return TRUE;
    }
    if (!PathIsDirectory(g_TradeDir)) CreateDirectoryTree(g_TradeDir);
    if (ReplaceFileContents(path, bytes.data(), bytes.size())) return TRUE;
    if (dirty) *dirty = 1;  // the next periodic save tries again
    CString text;
    text.Format("交易记录文件写入失败: %s", (const char*)path);
    LogBookError(text);
    return FALSE;
}

void CTradeBook::LoadOrderBook() {
    if (m_nTradingDay == 0) return;
    ClearOrderBookLists();
    for (int i = 0; i < BOOK_LIST_COUNT; ++i) {
        OrderBookList list = (OrderBookList)i;
        std::string bytes;
        if (!ReadFileBytes(OrderBookFilePath(list), bytes)) continue;
        CSingleLock lock(ListLock(*this, list), TRUE);
        WithList(*this, list, [&](auto& records) { DecodeList(bytes, records, list); });
    }

    CSingleLock lock(&m_mtxOrderBook, TRUE);
    if (g_BatchCounter == 1) g_BatchCounter = m_arOrders.GetSize() + 1;
    for (const OrderRecord& order : m_arOrders)
        if ((uint32_t)order.batchNo >= (uint32_t)g_BatchCounter) g_BatchCounter = (int32_t)((uint32_t)order.batchNo + 1);
}

bool CTradeBook::ClearOrderBookLists() {
    bool hadRecords = false;
    m_nBookDay = m_nTradingDay;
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
    }
    CSingleLock lock(&m_mtxOrderBook, TRUE);
    hadRecords |= !m_arArbitrage.IsEmpty() || !m_arParked.IsEmpty();
    m_arArbitrage.RemoveAll();
    m_bArbitrageDirty = 1;
    m_arParked.RemoveAll();
    return hadRecords;
}

OrderRecord* CTradeBook::OrderAt(int index) { return RecordAt(m_arOrders, index); }
ConditionalOrderRecord* CTradeBook::ConditionalAt(int index) { return RecordAt(m_arConditional, index); }
ArbitrageOrderRecord* CTradeBook::ArbitrageAt(int index) { return RecordAt(m_arArbitrage, index); }

ConditionalOrderRecord* CTradeBook::PositionStop(const PositionRecord& position, int side) {
    int stop = side ? position.shortStop : position.longStop;
    return stop > 0 ? ConditionalAt(stop - 1) : nullptr;
}

void CTradeBook::LogBookError(const char* text) {
    if (!g_TradeErrLogPath.IsEmpty()) AppendLogLine(g_TradeErrLogPath, text);
}

#pragma once
// The trade bar's tables without its window: the order book, the accounts and the message ring
// with the mutexes that guard them. The bar derives from it, so the members keep the bar's names,
// and the sessions below the bar (CTP callbacks, the own-gateway answers) work on it alone.
// Lock order where two are held together: held packets, positions, fills, order book, accounts;
// the message ring's mutex last; the exercise orders' alone.
#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/core/Sync.h"
#include "platform/core/Types.h"
#include "trading/book/Account.h"
#include "trading/book/OrderBookRecords.h"

// The seven lists of the order book in the order of their per-day files.
enum OrderBookList {
    BOOK_ORDERS,       // "Wt"
    BOOK_POSITIONS,    // "Cc"
    BOOK_FILLS,        // "Cj"
    BOOK_CONDITIONAL,  // "Cf"
    BOOK_PARKED,       // "Ymd"
    BOOK_ARBITRAGE,    // "Taoli"
    BOOK_EXERCISE,     // "Exec"
    BOOK_LIST_COUNT
};

class CTradeBook {
public:
    CTradeBook();
    virtual ~CTradeBook();

    // ---- Order book: the seven record lists and their per-day files ----------------------
    // A new order at the end of the orders list, zero but for its follow-up index of -1; the
    // caller holds m_mtxOrderBook. The pointer holds until the list grows again.
    OrderRecord* AppendOrder();
    // The same for the other lists; the caller holds the list's lock (conditional, parked and
    // arbitrage orders: m_mtxOrderBook).
    ConditionalOrderRecord* AppendConditional();
    OrderRecord* AppendParked();
    ArbitrageOrderRecord* AppendArbitrage();
    PositionRecord* AppendPosition();
    FillRecord* AppendFill();
    ExerciseOrderRecord* AppendExercise();

    // Writes the seven files of the trading day and "TaIndex" (always).
    void SaveOrderBook();
    // Empties the book and reads the seven files of the trading day; nothing while it is 0.
    void LoadOrderBook();
    // Writes one list's file of the trading day (an empty list deletes it); FALSE when it
    // could not be written. The caller holds the list's lock.
    BOOL WriteOrderBookFile(OrderBookList list);
    // The file of a list for the trading day: the trade folder, yyyymmdd and the suffix.
    CString OrderBookFilePath(OrderBookList list) const;
    // Empties the day-bound lists (all but positions and exercise orders) for the trading day;
    // true when any of them held records.
    bool ClearOrderBookLists();

    // The records an index of another record names; null when it lies outside its list, as
    // a record read from a file may say anything. The caller holds the list's lock.
    OrderRecord* OrderAt(int index);
    ConditionalOrderRecord* ConditionalAt(int index);
    ArbitrageOrderRecord* ArbitrageAt(int index);
    // The position stop watching one side (0 long, 1 short) of a position.
    ConditionalOrderRecord* PositionStop(const PositionRecord& position, int side);

    // An order-book file that could not be written; the bar shows it in its message line too.
    virtual void LogBookError(const char* text);

    CArray<OrderRecord> m_arOrders;                  // m_mtxOrderBook
    CArray<PositionRecord> m_arPositions;            // m_mtxPositions
    CArray<FillRecord> m_arFills;                    // m_mtxFills
    CArray<ConditionalOrderRecord> m_arConditional;  // m_mtxOrderBook
    CArray<OrderRecord> m_arParked;                  // m_mtxOrderBook
    CArray<ArbitrageOrderRecord> m_arArbitrage;      // m_mtxOrderBook
    CArray<ExerciseOrderRecord> m_arExercise;        // m_mtxExercise, taken alone
    CMutex m_mtxExercise;
    CMutex m_mtxOrderBook;
    CMutex m_mtxFills;
    CMutex m_mtxPositions;
    // Lists changed since their file was last written ("Wt", "Cf", "Taoli").
    BYTE m_bOrdersDirty { 0 };
    BYTE m_bConditionalDirty { 0 };
    BYTE m_bArbitrageDirty { 0 };
    int32_t m_nTradingDay { 0 };  // yyyymmdd, 0 until a login tells it; names the files
    int32_t m_nBookDay { 0 };     // the trading day the lists hold records of
    // ---- end of the order book ----------------------------------------------------------

    // ---- Accounts, trading-day rollover and exchange status (TradeAccounts.cpp,
    // ExchangeStatus.cpp) -------------------------------------------------------------------
    // Appends a zero record whose slot is its index; the index. The first record makes room for
    // 100 at once, later ones grow the table by 100.
    int AddAccount();
    // Closes the record and removes it; the records after it move down with stale slots.
    void RemoveAccount(int nIndex);
    // The index of the account with the key, or -1. A hint that misses makes the search repair
    // every slot it passes and receive the index found.
    int16_t FindAccount(WORD& nSlotHint, WORD nKey);
    // The same lookup among the first nCount records, changing nothing (the gateway handlers).
    int16_t FindAccountQuiet(int nCount, DWORD nAccountWord);
    // Empties the day-bound lists when the order book still belongs to an older trading day,
    // and posts a refresh of the shown list when they held anything.
    void CheckTradingDayRollover();
    // A trading state of an exchange slot from the gateway or CTP (source 0) or the quote feed
    // (source 1): shown on the message line unless repeated, out of hours or too soon.
    void OnExchangeStatus(BYTE slot, BYTE state, BYTE source);
    // Whether a list refresh (kind, sequence) is to be shown with tab nTab on screen: only for
    // the shown kinds, and only once per newer change (the shown sequence jumps to the latest,
    // so later posts with older numbers are absorbed).
    bool AcceptListRefresh(int nKind, DWORD nSequence, int nTab);

    // The account table has a lock of its own: the group login appends from its thread and the
    // CTP threads write funds, so records move (growth, removal) only under it, and a thread
    // other than the GUI thread holds it while it keeps a record.
    CMutex m_mtxAccounts;
    CArray<AccountRecord> m_arAccounts;
    int32_t m_nListSeq { 0 };       // the last sequence handed to a list refresh
    int32_t m_nLatestSeq[8] {};     // per list kind, the newest change
    int32_t m_nShownSeq[8] {};      // per list kind, what the list last showed

protected:
    // Sends the orders held for the exchange of the slot; the bar does it.
    virtual void ResendWaitingOrders(BYTE market, BYTE slot);
    // The list kind the bar shows (g_TradeTab); -1 without a bar.
    virtual int ShownListKind() const { return -1; }
    // ---- end of accounts and exchange status ----------------------------------------------

public:
    // ---- Stand-ins until the message ring joins this class ---------------------------------
    void AddMessage(const char* pszText, BYTE nKind, BYTE nBeep);
    virtual HWND MessageWindow() const { return nullptr; }
    CString m_strLastMessage;
    BYTE m_nLastMessageKind { 0 };
    // ---- end of stand-ins -----------------------------------------------------------------
};

#pragma once
// The trade bar's tables without its window: the order book, the accounts and the message ring
// with the mutexes that guard them. The bar derives from it, so the members keep the bar's names,
// and the sessions below the bar (CTP callbacks, the own-gateway answers) work on it alone.
//
// What of the book is on disk when (the send record's entries and marks, the lists' files and
// their renames, the carry ledger, the restart's settlement): trading/book/README.md, the one
// statement of the book's commit protocol.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "ctp/ThostFtdcUserApiStruct.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/core/Sync.h"
#include "platform/core/Types.h"
#include "trading/book/Account.h"
#include "trading/book/DayCarry.h"
#include "trading/book/OrderBookRecords.h"
#include "trading/book/SendRecord.h"
#include "trading/book/TradeMessages.h"

// The one order of every lock of the trade code. A thread that holds one of them takes only locks
// further down this list; the debug and sanitizer builds stop at the first lock taken out of
// order, and at a box, modal dialog, popup menu or nested pump entered with any of them held
// (platform/core/Sync.h).
enum TradeLockRank {
    LOCK_HELD_PACKETS = 1,  // CTradeBar::m_mtxHeldPackets: the replay re-delivers packets holding it
    LOCK_POSITIONS,         // m_mtxPositions
    LOCK_FILLS,             // m_mtxFills
    LOCK_ORDER_BOOK,        // m_mtxOrderBook: orders, conditional, parked and arbitrage orders
    LOCK_ACCOUNTS,          // m_mtxAccounts
    LOCK_EXERCISE,          // m_mtxExercise
    LOCK_SELF_CLOSES,       // CCtpTraderSpi::m_mtxSelfCloses, one session's at a time
    LOCK_MARGIN_QUEUE,      // CCtpTraderSpi::m_mtxMarginQueue, one session's at a time
    LOCK_BANK_LISTS,        // CCtpTraderSpi::m_mtxBanks, one session's at a time
    LOCK_GATEWAY_SEND,      // CTradeBar::m_mtxGatewaySend: around one link's send pump
    LOCK_GATEWAY_QUEUE,     // CGatewayLink::m_mtxQueue, one link's at a time
    LOCK_LIST_STAMPS,       // m_mtxListStamps: list stamps, the bar's login and transfer texts
    LOCK_MESSAGES,          // m_mtxMessages: the message ring
    // Leaves: nothing else is taken under them.
    LOCK_BOOK_WRITER,       // CBookWriter::m_mtx: the queue of the book's files, under a list's lock
    LOCK_SEND_RECORD_FLUSH, // CSendRecord::m_mtxFlush: the entries its thread flushes, under the orders lock
    LOCK_RANDOM_DIGITS,     // the generator of the gateway links' session codes
    LOCK_MARGIN_CENTRE,     // a margin centre request shared with its worker
};

class CBookWriter;
class IBookRecords;
struct PendingCarry;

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

    // The files are written by the book's writer thread: a list's records are copied under its
    // lock and handed over, and the encoding, the write and the flushes to disk happen there.
    // Writes the seven files of the trading day and "TaIndex" (always), waits until they are on
    // disk, and then lands a carry that waited for them.
    void SaveOrderBook();
    // Empties the book and reads the seven files of the trading day, once what was handed to the
    // writer is on disk, and plays the day's send record over them; nothing while the day is 0.
    // The lists read from a file or the record, as bits (1 << OrderBookList).
    unsigned LoadOrderBook();
    // Hands the list's records to the writer for its file of the trading day (an empty list
    // deletes it) and clears its changed mark. The caller holds the list's lock, so that two
    // saves of a list land in the order they copied it.
    void QueueOrderBookList(OrderBookList list);
    // Hands the writer every list whose changed mark is set, and "TaIndex" when the next local
    // number moved; each list's lock is held only to copy it; a carry waiting for its ledger is
    // tried first. True when every file handed over, these included, is on disk already: false
    // while one is still being written, or when one could not be written (reported; its list is
    // written again, and an earlier day's file as it was handed over). GUI thread.
    bool SaveChangedBookLists();
    // The same for one list.
    void SaveChangedBookList(OrderBookList list);
    // Waits until everything handed to the writer is on disk; false when a file could not be
    // written (reported; a list whose file it still is is written again).
    bool FlushOrderBook();
    // Moves the book to a later trading day as a login or reconnection brings it: the old day's
    // lists are on disk under its name before the new day's files are read, and what stands
    // beyond the latest earlier day goes on into it once: parked orders, orders held for the
    // opening, and the conditional and arbitrage orders that still watch a trigger or the stops
    // of what they hold or that sent a held order. That day is the book's own or, at a start,
    // the latest one with files. The day's ledger names each carried record by where it left
    // and is on disk before the records are in the day; when it cannot be written they wait
    // outside the day for RetryCarry. Nothing for a day not after the book's; from a start on,
    // the book's day is no earlier than the newest one the trade folder holds a book of, so a
    // day before that opens the newest one, shown and named but never carried into, written or
    // settled until a front reports it (m_nShownOnlyDay). Holds every list's lock throughout;
    // true when the day moved.
    bool OpenTradingDay(int32_t nDay);
    // Puts a carry that waits for its ledger into the day once the ledger can be written; true
    // when none waits any more. Takes every list's lock when one waits.
    bool RetryCarry();
    // The file of a list for the trading day: the trade folder, yyyymmdd and the suffix.
    CString OrderBookFilePath(OrderBookList list) const;
    // The names of the trading day's files in the trade folder (lists, ledger, send record),
    // comma-separated: what holds the book on that day.
    CString BookDayFileNames() const;
    // Empties the day-bound lists (all but positions and exercise orders) for the trading day;
    // true when any of them held records.
    bool ClearOrderBookLists();

    // ---- The day's send record (SendRecord.h) --------------------------------------------
    // A record of the orders, conditional or arbitrage list by its index, and a copy of it as it
    // was before the change (its list's record type), or null for one the change made.
    struct BookRecordRef {
        OrderBookList list;
        int index;
        const void* pBefore { nullptr };
        // The order leaves the list right after the entry: removals come after the changes, the
        // highest index first, and the caller removes them in that order.
        bool bRemoved { false };
    };
    // The records, as they stand now, into the day's send record, in one entry: what a send or a
    // firing changed goes there before its first request leaves, and a restart then finds it
    // sent and never sends it again; the front's order queries settle it (SettleEarlierRunOrders).
    // bAutomatic: the program sent it by itself. The caller holds m_mtxOrderBook, under which the
    // entry (a few hundred bytes) is staged; the record's thread writes it on to the day's file
    // and flushes it. A record outside its list is left out. A record that cannot be written is
    // reported and the send goes on: a stop that does not go out costs more than a send twice
    // after a crash on a full disk. Nothing while the trading day is 0. bSettlement: the
    // restart's settlement of what an earlier run sent (every record one decision changes).
    void RecordSend(std::span<const BookRecordRef> records, bool bAutomatic, bool bSettlement = false);
    // A record made or changed outside a send into the send record the same way (a conditional
    // or arbitrage order the trader made, changed or cancelled; the rest a re-price sends once its
    // cancel is answered): a crash neither loses it nor brings it back as it was (a cancelled
    // trigger watching again). pBefore as in BookRecordRef. The caller holds m_mtxOrderBook.
    void RecordChange(OrderBookList list, int nIndex, const void* pBefore = nullptr, bool bAutomatic = false);
    // The order at the index leaves the orders list: the records after it move down. The caller
    // holds m_mtxOrderBook and removes it right after.
    void RecordOrderRemoval(int nIndex);
    // The order was named as not found at its front; true the first time (m_mtxOrderBook held).
    bool MarkNotListed(const OrderRecord& order);
    // The newest order of the key; null when the list has none. m_mtxOrderBook held.
    OrderRecord* FindFrontOrder(const OrderFrontKey& key);
    // A held order the record cannot tell went out or not: it is the trader's to send or cancel,
    // never sent by the program itself. m_mtxOrderBook held.
    bool IsHeldForTrader(const OrderRecord& order) const;
    // Marks it so, on record; true the first time. m_mtxOrderBook held.
    bool HoldForTrader(const OrderRecord& order);
    // The file of the day's send record.
    CString SendRecordPath() const;
    // Waits until every entry of the send record is in its file and flushed to the disk (tests,
    // the bench); false when a copy or flush failed meanwhile.
    bool WaitSendRecordFlushed();
    // The times from entries' writes to their flushes since the last call, in microseconds.
    std::vector<int64_t> TakeSendRecordFlushTimes();
    // Whether the entries go through the staging in the runtime folder (SendRecord.h).
    bool SendRecordStaged() const { return m_pSendRecord->IsStaged(); }

    // The records an index of another record names; null when it lies outside its list, as
    // a record read from a file may say anything. The caller holds the list's lock.
    OrderRecord* OrderAt(int index);
    ConditionalOrderRecord* ConditionalAt(int index);
    ArbitrageOrderRecord* ArbitrageAt(int index);
    // The position stop watching one side (0 long, 1 short) of a position.
    ConditionalOrderRecord* PositionStop(const PositionRecord& position, int side);

    // An order-book file that could not be written; the bar shows it in its message line too.
    virtual void LogBookError(const char* text);
    // Tests: called with the path of each list's file just before it is written, on the writer's
    // thread.
    void SetFileWriteHook(std::function<void(const char* pszPath)> hook);

    CArray<OrderRecord> m_arOrders;                  // m_mtxOrderBook
    CArray<PositionRecord> m_arPositions;            // m_mtxPositions
    CArray<FillRecord> m_arFills;                    // m_mtxFills
    CArray<ConditionalOrderRecord> m_arConditional;  // m_mtxOrderBook
    CArray<OrderRecord> m_arParked;                  // m_mtxOrderBook
    CArray<ArbitrageOrderRecord> m_arArbitrage;      // m_mtxOrderBook
    CArray<ExerciseOrderRecord> m_arExercise;        // m_mtxExercise, taken alone
    CRankedMutex m_mtxExercise { LOCK_EXERCISE, "m_mtxExercise" };
    CRankedMutex m_mtxOrderBook { LOCK_ORDER_BOOK, "m_mtxOrderBook" };
    CRankedMutex m_mtxFills { LOCK_FILLS, "m_mtxFills" };
    CRankedMutex m_mtxPositions { LOCK_POSITIONS, "m_mtxPositions" };
    // Per list, changed since its records were last handed to the writer or read: whatever adds,
    // removes or changes a record sets its list's mark under the list's lock, in the same hold,
    // since the save writes only marked lists. Two things need none: an account slot repaired by
    // a lookup (a hint, repaired again at every use) and an arbitrage leg's quote (read again on
    // every pass).
    BYTE m_bOrdersDirty { 0 };
    BYTE m_bPositionsDirty { 0 };
    BYTE m_bFillsDirty { 0 };
    BYTE m_bConditionalDirty { 0 };
    BYTE m_bParkedDirty { 0 };
    BYTE m_bArbitrageDirty { 0 };
    BYTE m_bExerciseDirty { 0 };
    // Moved only while every list's lock is held (OpenTradingDay), so that one list's lock keeps
    // them with its records; read by any thread.
    std::atomic<int32_t> m_nTradingDay { 0 };  // yyyymmdd, 0 until a login tells it; names the files
    std::atomic<int32_t> m_nBookDay { 0 };     // the trading day the lists hold records of
    // The book's day while no front has reported it (a later day's files found at a start), else
    // 0: that day is shown only; nothing is carried into it, written or settled until a front
    // reports it.
    std::atomic<int32_t> m_nShownOnlyDay { 0 };
    bool DayUnreported() const { return m_nShownOnlyDay != 0 && m_nShownOnlyDay == m_nTradingDay; }
    uint16_t m_nSavedLocalNo { 0 };  // "TaIndex" as last handed to the writer; GUI thread
    // ---- end of the order book ----------------------------------------------------------

private:
    // The send record of the trading day made the one appended to; false while the day is 0.
    bool OpenSendRecord();
    // Writes the send record's entry built; one that could not be written is reported, once until
    // one is written again. True when written.
    bool CommitSendEntry();
    // A mark the lists' format has no room for, into its set and, the first time, the send record
    // as an entry of its kind; true the first time.
    template <class Mark>
    bool RecordMarkOnce(std::set<Mark>& marks, const Mark& mark, CSendRecord::EntryKind kind);
    // The day's send record and its marks, m_mtxOrderBook's.
    std::unique_ptr<CSendRecord> m_pSendRecord;
    std::set<OrderFrontKey> m_NotListed;
    bool m_bSendRecordFailed { false };
    // The entries of the day's send record in which an earlier run of the program sent an order
    // the front has not answered, and those orders by the key the front knows them by (to their
    // entry): the front's order queries settle them. m_mtxOrderBook's.
    std::vector<CSendRecord::Entry> m_EarlierSends;
    std::map<OrderFrontKey, size_t> m_EarlierRunOrders;
    static constexpr size_t kNoSendEntry = SIZE_MAX;  // an order no entry names (a lost entry)
    // Per account, when the order query that settles its unlisted orders of an earlier run is
    // due, and whether it was asked for. m_mtxOrderBook's.
    std::map<int16_t, int32_t> m_RecheckAt;
    std::set<int16_t> m_RecheckAsked;
    // An order of an earlier run the settlement took for never arrived, by its key: as it was
    // sent, and how it was settled, for its return should it come late after all.
    enum SettledHow : BYTE { SETTLED_FAILED, SETTLED_HELD, SETTLED_FIRING };
    struct SettledOrder {
        OrderRecord sent;
        SettledHow how { SETTLED_FAILED };
        CSendRecord::Item origin;  // SETTLED_FIRING: the record that fired, put back (before: fired)
    };
    std::map<OrderFrontKey, SettledOrder> m_Settled;  // m_mtxOrderBook's
    // The held orders left to the trader, by identity and creation time. m_mtxOrderBook's.
    std::set<HeldOrderMark> m_HeldForTrader;
    // After the day's files were read and played: the marks of held orders left to the trader, and
    // every held order when an entry lost to damage (both copies gone) came after what the orders
    // file holds, said once.
    void LeaveUncertainHeldOrders(const CSendRecord::Contents& record, const SendRecordPlayed& filesHeld);
    // Keeps the entries of sends still unanswered after the day's files were read and played, and
    // the orders earlier settlements of the day took for never arrived.
    void TakeEarlierRunSends(std::vector<CSendRecord::Entry>& entries);
    // The return of a settled order that came late: its record back with its origin, said at
    // once with the order that doubles it. The record's index; -1 when the key is not settled.
    // m_mtxOrderBook held.
    int TakeBackLateOrder(const OrderFrontKey& key, CString& said);
    // A text said loudly once the book's locks taken after it are let go: a box may open for it.
    class CLoudAfterLocks {
    public:
        CLoudAfterLocks(CTradeBook& book, const char* pszCaption) : m_book(book), m_pszCaption(pszCaption) {}
        ~CLoudAfterLocks() {
            if (!text.IsEmpty()) m_book.SayLoud(text, m_pszCaption);
        }
        CLoudAfterLocks(const CLoudAfterLocks&) = delete;
        CLoudAfterLocks& operator=(const CLoudAfterLocks&) = delete;
        CString text;

    private:
        CTradeBook& m_book;
        const char* m_pszCaption;
    };

    // The seven lists handed to the writer when they hold the trading day's records.
    void QueueDayLists();
    // The list's records copied into the room, its mark cleared and the copy queued for its
    // file; the caller holds the list's lock.
    void HandOverList(OrderBookList list, std::unique_ptr<IBookRecords> pRoom);
    // Reports the files the writer could not write and marks their lists again; false when
    // there was one.
    bool ReportWriteFailures();
    // The waiting carry into the day, in once its ledger is on disk; every list's lock held.
    void CarryIntoDay();
    // The orders an earlier run sent on an earlier day that no query settled, said once in the
    // book's day; the summary for a box when any was said.
    void SayUnsettledSends(const std::vector<OrderRecord>& sends, int32_t nFromDay, CString& summary);
    std::unique_ptr<CBookWriter> m_pBookWriter;
    std::unique_ptr<PendingCarry> m_pPendingCarry;  // every list's lock
    // The held orders the day's send record names as they were before a change (LoadOrderBook):
    // a carried one named so was in the day. Every list's lock.
    std::multiset<HeldOrderMark> m_HeldNamedInDay;
    std::atomic<bool> m_bCarryWaiting { false };    // m_pPendingCarry waits for its ledger
    // The ledger of a carry whose records are in the day, with them landed, to be written once
    // the day's lists are on disk; every list's lock.
    void LandCarry();
    std::vector<CarryEntry> m_Landing;
    int32_t m_nLandingDay { 0 };
    std::atomic<bool> m_bLandingWaits { false };

public:
    // ---- The message ring (MessageRing.cpp) ------------------------------------------------
    // Stores a message as the newest entry (the oldest goes once 100 are held) and posts
    // WM_TRADE_EVENT 0xFE01 to the bar's window. Any thread.
    void AddMessage(const char* pszText, BYTE nKind, BYTE nBeep);
    // 100 empty entries and no newest one.
    void ResetMessageRing();
    // The ring from a "TradeMsg.Log": its whole records, at most 100; the number read.
    int LoadMessageLog(const char* pszPath);
    // The ring into the file, oldest first; an empty ring deletes the file. FALSE (and a line
    // in "log.txt") when the file cannot be written.
    BOOL WriteMessageLog(const char* pszPath);
    // The entry to put on the message line after a 0xFE01, or false: nothing new, or the newest
    // is too old to show (an index out of the ring resets the newest to 0).
    bool TakeMessageToShow(TradeMessage& out, time_t now);
    // The texts of the last 16 hours, newest first, one a line, at most 20000 characters.
    CString MessageSummary(time_t now);
    // The window the ring's posts go to (the bar's; none below it).
    virtual HWND MessageWindow() const { return nullptr; }

    CRankedMutex m_mtxMessages { LOCK_MESSAGES, "m_mtxMessages" };
    CArray<TradeMessage> m_arMessages;
    int m_nLastMessage { -1 };
    int m_nShownMessage { -1 };  // the entry on the message line
    // ---- end of the message ring ----------------------------------------------------------

    // ---- Accounts, trading-day rollover and exchange status (TradeAccounts.cpp,
    // ExchangeStatus.cpp) -------------------------------------------------------------------
    // Appends a zero record whose slot is its index; the index. The first record makes room for
    // 100 at once, later ones grow the table by 100.
    int AddAccount();
    // Closes the record and removes it; the records after it move down with stale slots.
    void RemoveAccount(int nIndex);
    // Closes every record and empties the table; the sessions end outside the table's lock, as
    // their threads may be waiting for it. The table's destruction runs it.
    void CloseAllAccounts();
    // The index of the account with the key, or -1. A hint that misses makes the search repair
    // every slot it passes and receive the index found.
    int16_t FindAccount(WORD& nSlotHint, WORD nKey);
    // The same lookup among the first nCount records, changing nothing (the gateway handlers).
    int16_t FindAccountQuiet(int nCount, DWORD nAccountWord);
    // The first account of the broker with the id (a login-wait window), or -1.
    int FindAccountById(BYTE nBrokerIndex, const char* pszAccountId);
    // The account a settlement block names (TradeEvents.h); -1 none.
    int FindSettlementAccount(const char* pBlock);
    // A session of the account with the key was cut: the account is marked reconnecting. True
    // when trading is then offline: the account was the only one, or none is left logged in.
    bool MarkAccountDisconnected(WORD nKey);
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
    CRankedMutex m_mtxAccounts { LOCK_ACCOUNTS, "m_mtxAccounts" };
    CArray<AccountRecord> m_arAccounts;
    // Guards the list stamps, and for the bar the pending password and the transfer request the
    // sessions read.
    mutable CRankedMutex m_mtxListStamps { LOCK_LIST_STAMPS, "m_mtxListStamps" };
    int32_t m_nListSeq { 0 };       // the last sequence handed to a list refresh (NewListStamp)
    int32_t m_nLatestSeq[8] {};     // per list kind, the newest change (NewListStamp)
    int32_t m_nShownSeq[8] {};      // per list kind, what the list last showed


    // ---- CTP merges: orders and trades (CtpOrderMerge.cpp), positions, funds, margins and
    // status (CtpAccountMerge.cpp), the adjustment of positions and funds between queries and
    // the closable lots (PositionAdjust.cpp). The merges run on a session's thread and take the
    // book's locks in its order; an order or account record is used only while its lock is held.
    void SfitRtnOrder(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcOrderField* pOrder, int nRow);
    void SfitRtnTrade(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradeField* pTrade, int nRow);
    void OnOrderInsertRefused(const OrderRecord& order);
    void OnOrderInsertError(const CThostFtdcInputOrderField* pInput, const CThostFtdcRspInfoField* pInfo, int32_t nFrontId,
                            int32_t nSessionId);
    // After the account's order query: its orders still unanswered that an earlier login of the
    // session sent (not the front and session given) are not on the front's list yet. Each stays
    // open as not confirmed ("未确认"), its lots held, its later returns taken in full, and is
    // named once in the message line as not found at the front and possibly still to come.
    // The orders an earlier run of the program sent are settled first (SettleEarlierRunOrders).
    // True when an order was put back to go: the bar sends what is held.
    bool MarkUnreceivedOrders(BYTE nBrokerIndex, const char* pszAccountId, int32_t nFrontId, int32_t nSessionId);
    // After the account's order query, the orders an earlier run of the program sent that the
    // front does not list. The list can lag the requests (a loaded front, bytes of the killed
    // process still on their way): after the first query they are being checked, said once and
    // sent nothing of, until the query asked for g_UnlistedRecheckSecs later (TakeDueRechecks).
    // What that one does not list either is settled as never arrived, every decision with every
    // record it changes in one entry, and the trader told which order of which record: a firing
    // none of whose orders arrived lets its conditional or arbitrage order watch again; an order
    // sent from being held is held again; any other order the program sent by itself is held
    // until it can go; the trader's own order leaves the list as failed. A return that comes
    // later still takes its record back (TakeBackLateOrder). True when an order is held to go.
    bool SettleEarlierRunOrders(int16_t nAccountKey);
    // An order an earlier run sent that its account's order queries have not settled yet: its
    // send time is that run's, so no wait for its answer has begun. m_mtxOrderBook held.
    bool AwaitsEarlierRunSettling(const OrderRecord& order) const;
    // The accounts whose second order query after a restart is due now (each once): the query
    // that settles what the first one did not list. Takes m_mtxOrderBook.
    std::vector<int16_t> TakeDueRechecks(int32_t now);
    // A fault the trader must see at once: the message line in red with a beep, and the error
    // log; the bar shows it in a box too. Any thread, no lock held.
    virtual void SayLoud(const char* pszText, const char* pszCaption);
    // The message line in red with a beep, and the error log, once each (LogBookError would show
    // it on the bar's line a second time). Any thread.
    void SayInErrorLog(const char* pszText);
    // The decisions of one settlement, on record in one entry (CtpOrderMerge.cpp).
    class CSettlement;
    // The orders an entry of an earlier run sent that never arrived, settled into the settlement;
    // true when one is held to go. m_mtxOrderBook held.
    bool SettleSend(size_t nEntry, const std::vector<OrderFrontKey>& keys, CSettlement& settlement, std::vector<CString>& lines);
    // The conditional or arbitrage order of a firing none of whose orders arrived, back as it was
    // before it fired; false when something moved it since. m_mtxOrderBook held.
    bool PutBackFiring(const CSendRecord::Item& origin, CSettlement& settlement);
    // The unanswered order of the key, refused by the API or the front, removed as failed.
    void RemoveRefusedOrder(const OrderFrontKey& key, const char* pszDetail);
    // Removes the order at nIndex with an error message; the caller holds m_mtxOrderBook.
    void RemoveFailedOrder(int nIndex, const OrderRecord& order, const char* pszDetail);
    // The one-line order text of the message line ("报单回报: ...").
    static void FormatOrderMessage(const OrderRecord& order, CString& out, const char* pszTitle, int32_t nTraded,
                                   const char* pszDetail);
    void MergeCtpFunds(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradingAccountField* pFunds);
    void MergeCtpPosition(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInvestorPositionField* pPosition, int16_t nRow);
    void SetInvestorName(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInvestorField* pInvestor);
    void SetTradingCode(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradingCodeField* pCode, bool bLast);
    void MergeMarginRate(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInstrumentMarginRateField* pRate);
    void OnCtpInstrumentStatus(const CThostFtdcInstrumentStatusField* pStatus, int32_t nLoginTime, int32_t nTradingDay);

    // Result bits of AdjustPositionAndFunds.
    enum : BYTE { ADJUST_COUNTER_CLAMPED = 1, ADJUST_QUERY_FUNDS = 2 };
    // Moves margin, closable lots, lots, averages and funds for a state change of the order
    // (nLots 0) or a fill of nLots at its last fill price. The caller holds m_mtxPositions,
    // m_mtxOrderBook and m_mtxAccounts (in that order) and asks for the funds query of bit 2
    // once it has released them.
    BYTE AdjustPositionAndFunds(AccountRecord& account, OrderRecord& order, int32_t nLots);
    // A zeroed position after the last one whose account slot is not greater; the caller holds
    // m_mtxPositions. The pointer holds until the list changes again.
    PositionRecord* InsertPositionRecord(WORD nSlot);
    // The lots of the account's position in the contract that may be closed, long and short, all
    // and today's; the caller zeroes the outputs. Takes the positions, fills and orders locks.
    void GetClosablePosition(AccountRecord& account, const CodeItem& code, int32_t& nLong, int32_t& nShort, int32_t& nLongToday,
                             int32_t& nShortToday, PositionRecord* pPosition);
    // The lots a closing order may close now: a sell closes the long side, a buy the short;
    // bToday today's lots (close today), else the older ones where the exchange keeps them
    // apart, the whole side elsewhere.
    int32_t ClosableLots(AccountRecord& account, const CodeItem& code, bool bSell, bool bToday);
    // Takes from the long, short, long today's and short today's counts the remaining lots of the
    // account's pending closing orders in the contract; with bUnfrozenOnly only those no fund
    // adjustment has frozen yet. With the own gateway's position (pReported) also the closing
    // fills its positions answer did not know of. Takes the fills and order-book locks.
    void SubtractPendingCloses(const AccountRecord& account, const CodeItem& code, bool bUnfrozenOnly, int32_t& L, int32_t& S,
                               int32_t& LT, int32_t& ST, const PositionRecord* pReported = nullptr);
    // Floating profits at the position's last price; true when one changed. m_mtxPositions held.
    bool MarkPositionToMarket(PositionRecord& position, const FutVarityRecord& variety);
    // The slot and key of the first account of the broker with the id, for the merge of a row of
    // its session; false when there is none, or when its session is on an earlier trading day
    // than the book's (a front not rolled over yet): its rows are that day's.
    bool FindCtpAccountWord(BYTE nBrokerIndex, const char* pszAccountId, WORD& nSlot, int16_t& nKey);
    // The account's session logged in to an earlier trading day than the book's; the caller holds
    // m_mtxAccounts.
    bool IsOnEarlierDay(const AccountRecord& account) const { return account.tradingDay != 0 && account.tradingDay < m_nTradingDay; }
    // The trading day of a CTP account's front when it is earlier than the book's, whose rows the
    // merges keep out; else 0. Takes m_mtxAccounts.
    int32_t EarlierFrontDay(const AccountRecord& account);
    // The account's margin ratio entry for the instrument, copied under the accounts lock.
    bool FindAccountRatio(AccountRecord& account, const InstrumentKey& key, MarginRatioEntry& out);
    // Posts the list refresh of a kind with a new sequence, when the list page shows it (or the
    // two-list tab 4 for kinds 1 and 2) or bAlways.
    void PostListRefresh(int nKind, bool bAlways);

    // What the merges tell the layers above: the order progress hooks, the positions' change,
    // the session's queries, the main frame and the day start.
    virtual void OnOrderNumberKnown(OrderRecord& order, int nIndex);
    virtual void OnOrderFilled(OrderRecord& order);
    // A leg of an arbitrage order failed and left the orders list (m_mtxOrderBook held).
    virtual void OnArbitrageLegFailed(const OrderRecord&) {}
    virtual void OnPositionsChanged(WORD nSlot, WORD nKey, BYTE bSkipRebase);
    enum CtpQueryKind { CTP_QUERY_FUNDS, CTP_QUERY_POSITIONS };
    // Called with no book lock held, on the session's own thread (the session outlives it).
    virtual void AskCtpQuery(CCtpSession* pSession, CtpQueryKind kind);
    virtual void PostToMainFrame(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void RenewDayStart(time_t tDayStart);
    // The list-change counter incremented and stored as the kind's newest change, and the
    // kind's newest change (any thread; the counter has a lock of its own).
    int32_t NewListStamp(int nKind);
    int32_t LatestListStamp(int nKind) const;
    // ---- end of the CTP merges ------------------------------------------------------------

protected:
    // Sends the orders held for the exchange of the slot; the bar does it.
    virtual void ResendWaitingOrders(BYTE market, BYTE slot);
    // The list kind the bar shows (g_TradeTab); -1 without a bar.
    virtual int ShownListKind() const { return -1; }
    // ---- end of accounts and exchange status ----------------------------------------------

public:
};

#pragma once
// The trade bar's tables without its window: the order book, the accounts and the message ring
// with the mutexes that guard them. The bar derives from it, so the members keep the bar's names,
// and the sessions below the bar (CTP callbacks, the own-gateway answers) work on it alone.
// Lock order where two are held together: held packets, positions, fills, order book, accounts;
// the message ring's mutex last; the exercise orders' alone.
#include "platform/core/Collections.h"
#include "platform/core/Sync.h"
#include "platform/core/Types.h"
#include "trading/book/Account.h"

class CTradeBook {
public:
    CTradeBook();
    virtual ~CTradeBook();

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
    // Empties the day-bound lists when the order book still belongs to an older trading day.
    void CheckTradingDayRollover();
    // Empties orders, conditional, fills, arbitrage and parked orders for the current trading
    // day and posts a refresh of the shown list; true when a list held anything.
    bool ClearOrderBookLists();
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
    int32_t m_nTradingDay { 0 };   // yyyymmdd, set by a successful login
    int32_t m_nBookDay { 0 };      // the trading day the order-book lists belong to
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
    // ---- Stand-ins until the message ring and the order-book lists join this class ---------
    void AddMessage(const char* pszText, BYTE nKind, BYTE nBeep);
    virtual HWND MessageWindow() const { return nullptr; }
    CString m_strLastMessage;
    BYTE m_nLastMessageKind { 0 };
    CMutex m_mtxOrderBook;
    CMutex m_mtxFills;
    CArray<BYTE> m_arOrders, m_arConditional, m_arFills, m_arArbitrage, m_arParked;
    BYTE m_bOrdersDirty { 0 }, m_bConditionalDirty { 0 }, m_bArbitrageDirty { 0 };
    // ---- end of stand-ins -----------------------------------------------------------------
};

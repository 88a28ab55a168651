#pragma once
// The trade bar's tables without its window: the order book, the accounts and the message ring
// with the mutexes that guard them. The bar derives from it, so the members keep the bar's names,
// and the sessions below the bar (CTP callbacks, the own-gateway answers) work on it alone.
// Lock order where two are held together: held packets, positions, fills, order book; the
// message ring's mutex last; the exercise orders' alone.
#include "platform/core/Collections.h"
#include "platform/core/Sync.h"
#include "platform/core/Types.h"
#include "trading/book/TradeMessages.h"

class CTradeBook {
public:
    CTradeBook();
    virtual ~CTradeBook();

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

    CMutex m_mtxMessages;  // taken last of the book's locks
    CArray<TradeMessage> m_arMessages;
    int m_nLastMessage { -1 };
    int m_nShownMessage { -1 };  // the entry on the message line
    // ---- end of the message ring ----------------------------------------------------------
};

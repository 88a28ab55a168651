#include "trading/book/TradeBook.h"

#include "trading/book/BookWriter.h"
#include "trading/book/DayCarry.h"

CTradeBook::CTradeBook() : m_pSendRecord(std::make_unique<CSendRecord>()), m_pBookWriter(std::make_unique<CBookWriter>()) {
    // The lists' files give the disk to the send record's flushes, which a send may not wait for.
    m_pBookWriter->SetPause([this] { m_pSendRecord->WaitFlushIdle(); });
    m_pBookWriter->SetBeforeMark([this] { m_pSendRecord->WaitFlushed(); });
    m_arAccounts.SetSize(0, 100);
    // Set once: a step set again at each first position would free the list's room every time
    // an account's positions are answered anew.
    m_arPositions.SetSize(0, 800);
}
// The writer ends with the book, once what it was handed is on disk.
CTradeBook::~CTradeBook() { CloseAllAccounts(); }

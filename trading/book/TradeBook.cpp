#include "trading/book/TradeBook.h"

CTradeBook::CTradeBook() {
    m_arAccounts.SetSize(0, 100);
    // Set once: a step set again at each first position would free the list's room every time
    // an account's positions are answered anew.
    m_arPositions.SetSize(0, 800);
}
CTradeBook::~CTradeBook() { CloseAllAccounts(); }


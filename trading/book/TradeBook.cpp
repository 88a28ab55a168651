#include "trading/book/TradeBook.h"

CTradeBook::CTradeBook() {
    m_arAccounts.SetSize(0, 100);
}
CTradeBook::~CTradeBook() { CloseAllAccounts(); }


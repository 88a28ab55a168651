#include "trading/book/TradeBook.h"

CTradeBook::CTradeBook() {
    m_arAccounts.SetSize(0, 100);
}
CTradeBook::~CTradeBook() = default;

// Until the message ring joins: the newest message only.
void CTradeBook::AddMessage(const char* pszText, BYTE nKind, BYTE) {
    m_strLastMessage = pszText;
    m_nLastMessageKind = nKind;
}

// Placeholder until the trade settings sheet is built: it has no pages and shows nothing.
#include "trading/dialogs/TradeConfigSheet.h"

CTradeConfigSheet::CTradeConfigSheet(const char* pszCaption, CWnd*, UINT) : m_strCaption(pszCaption) {}
INT_PTR CTradeConfigSheet::DoModal() { return IDCANCEL; }

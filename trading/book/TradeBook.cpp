#include "trading/book/TradeBook.h"

CTradeBook::CTradeBook() = default;
CTradeBook::~CTradeBook() = default;

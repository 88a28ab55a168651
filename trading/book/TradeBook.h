#pragma once
// The trade bar's tables without its window: the order book, the accounts and the message ring
// with the mutexes that guard them. The bar derives from it, so the members keep the bar's names,
// and the sessions below the bar (CTP callbacks, the own-gateway answers) work on it alone.
// Lock order where two are held together: held packets, positions, fills, order book; the
// message ring's mutex last; the exercise orders' alone.
#include "platform/core/Types.h"

class CTradeBook {
public:
    CTradeBook();
    virtual ~CTradeBook();
};

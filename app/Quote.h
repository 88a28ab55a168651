#pragma once
// Live quote snapshots, parallel to the instrument tables. Word n is the i32 at byte 4n; the
// quote push gives the words their meaning.
#include "platform/core/Types.h"

#pragma pack(push, 1)

struct FuturesQuote {
    int32_t word[32];
};
static_assert(sizeof(FuturesQuote) == 128);

struct StockQuote {
    int32_t word[31];
    BYTE bigOrders[20];  // sell and buy big-order blocks
};
static_assert(sizeof(StockQuote) == 144);

#pragma pack(pop)

enum {
    QUOTE_OPEN_INTEREST = 23,  // futures, unsigned
    QUOTE_REF_PRICE = 26,      // futures: previous settlement
};

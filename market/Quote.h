#pragma once
// Live quote snapshots, parallel to the instrument tables. Word n is the i32 at byte 4n: the
// quote push stores field n of its mask into word n + 4 and the column catalogue reads word n
// as value type n, so both views of a record (by word and by name) are kept in one union.
#include <cstddef>

#include "platform/core/Types.h"

#pragma pack(push, 1)

// Flags in the high half of word 0.
enum : WORD {
    QUOTE_TRADED = 0x01,       // traded in the push cycle of the update counter
    QUOTE_ROSE = 0x02,         // the last price rose
    QUOTE_FELL = 0x04,         // the last price fell
    QUOTE_SELL_SIDE = 0x10,    // the last trade was sell-initiated
    QUOTE_BUY_SIDE = 0x20,     // the last trade was buy-initiated
};

// Words both kinds of quote share.
enum {
    QUOTE_STAMP = 0,          // update counter (low half) and flags (high half)
    QUOTE_TIME = 1,
    QUOTE_OUTER_VOLUME = 2,   // buy-initiated
    QUOTE_INNER_VOLUME = 3,   // sell-initiated
    QUOTE_LAST_VOLUME = 4,
    QUOTE_FIRST_PUSH_FIELD = 5,  // push fields 1 to 26 fill words 5 to 30
    QUOTE_HIGH = 6,
    QUOTE_LOW = 7,
    QUOTE_LAST_PRICE = 8,
    QUOTE_VOLUME = 9,
    QUOTE_AMOUNT = 10,
    QUOTE_BID_PRICE = 11,
    QUOTE_BID_VOLUME = 12,
    QUOTE_FUTURES_AVG_PRICE = 15,   // futures quoted at one level (market bytes other than 'P' to 'S')
    QUOTE_ASK_PRICE = 17,
    QUOTE_ASK_VOLUME = 18,
    QUOTE_UPPER_LIMIT = 19,         // futures quoted at one level: the day's limit prices
    QUOTE_LOWER_LIMIT = 21,
    QUOTE_OPEN_INTEREST = 23,       // futures, unsigned
    QUOTE_PREV_OPEN_INTEREST = 24,  // futures
    QUOTE_REF_PRICE = 26,           // futures: previous settlement
    QUOTE_OPEN_INTEREST_CHANGE = 31,  // futures: push field 30
};

// A stock's running count of big trades on one side.
struct BigOrderBlock {
    WORD count;
    float amount;
    float volume;
};
static_assert(sizeof(BigOrderBlock) == 10);

// Words 0 to 30 of both quote kinds.
#define LIRANO_QUOTE_COMMON_WORDS                                                            \
    WORD updateCounter;  /* push cycle of the last change; 0 = never */                     \
    WORD flags;          /* QUOTE_TRADED ... */                                             \
    int32_t time;        /* futures: a time value; stocks: minute index in the low half */  \
    int32_t outerVolume; /* buy-initiated */                                                \
    int32_t innerVolume; /* sell-initiated */                                               \
    int32_t lastVolume;  /* of the last trade */                                            \
    int32_t open;                                                                           \
    int32_t high;                                                                           \
    int32_t low;                                                                            \
    int32_t lastPrice;                                                                      \
    int32_t volume;                                                                         \
    int32_t amount;                                                                         \
    int32_t bidPrice;                                                                       \
    int32_t bidVolume;                                                                      \
    int32_t bidPrice2;                                                                      \
    int32_t bidVolume2;                                                                     \
    int32_t bidPrice3;                                                                      \
    int32_t bidVolume3;                                                                     \
    int32_t askPrice;                                                                       \
    int32_t askVolume;                                                                      \
    int32_t askPrice2;                                                                      \
    int32_t askVolume2;                                                                     \
    int32_t askPrice3;                                                                      \
    int32_t askVolume3;

struct FuturesQuote {
    union {
        int32_t word[32];
        struct {
            LIRANO_QUOTE_COMMON_WORDS
            int32_t openInterest;      // word 23
            int32_t prevOpenInterest;
            int32_t settlement;
            int32_t refPrice;          // word 26: previous settlement
            int32_t longOpen;
            int32_t longClose;
            int32_t shortOpen;
            int32_t shortClose;
            int32_t openInterestChange;  // word 31: push field 30
        };
    };
};
static_assert(sizeof(FuturesQuote) == 128);
static_assert(offsetof(FuturesQuote, time) == 4 * QUOTE_TIME);
static_assert(offsetof(FuturesQuote, lastVolume) == 4 * QUOTE_LAST_VOLUME);
static_assert(offsetof(FuturesQuote, lastPrice) == 4 * QUOTE_LAST_PRICE);
static_assert(offsetof(FuturesQuote, volume) == 4 * QUOTE_VOLUME);
static_assert(offsetof(FuturesQuote, bidPrice) == 4 * QUOTE_BID_PRICE);
static_assert(offsetof(FuturesQuote, askPrice) == 4 * QUOTE_ASK_PRICE);
static_assert(offsetof(FuturesQuote, openInterest) == 4 * QUOTE_OPEN_INTEREST);
static_assert(offsetof(FuturesQuote, refPrice) == 4 * QUOTE_REF_PRICE);
static_assert(offsetof(FuturesQuote, openInterestChange) == 4 * QUOTE_OPEN_INTEREST_CHANGE);

struct StockQuote {
    union {
        int32_t word[31];
        struct {
            LIRANO_QUOTE_COMMON_WORDS
            int32_t bidPrice4;  // word 23
            int32_t bidVolume4;
            int32_t bidPrice5;
            int32_t bidVolume5;
            int32_t askPrice4;
            int32_t askVolume4;
            int32_t askPrice5;
            int32_t askVolume5;  // word 30
        };
    };
    BigOrderBlock sellBigOrders;  // byte 124
    BigOrderBlock buyBigOrders;   // byte 134
};
static_assert(sizeof(StockQuote) == 144);
static_assert(offsetof(StockQuote, time) == 4 * QUOTE_TIME);
static_assert(offsetof(StockQuote, lastPrice) == 4 * QUOTE_LAST_PRICE);
static_assert(offsetof(StockQuote, volume) == 4 * QUOTE_VOLUME);
static_assert(offsetof(StockQuote, amount) == 4 * QUOTE_AMOUNT);
static_assert(offsetof(StockQuote, bidPrice) == 4 * QUOTE_BID_PRICE);
static_assert(offsetof(StockQuote, askPrice) == 4 * QUOTE_ASK_PRICE);
static_assert(offsetof(StockQuote, askVolume5) == 120);
static_assert(offsetof(StockQuote, sellBigOrders) == 124);
static_assert(offsetof(StockQuote, buyBigOrders) == 134);

#undef LIRANO_QUOTE_COMMON_WORDS

#pragma pack(pop)

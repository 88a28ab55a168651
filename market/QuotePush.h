#pragma once
// The station's quote push (reply 0x0500): items of stock and futures quote changes merged into
// g_StockQuotes and g_FuturesQuotes, with the trade side, direction and big-order statistics
// derived on the way.
#include "platform/core/Types.h"

class ITradeBarHooks;

enum : WORD { QUOTE_PUSH = 0x0500 };

// Flags of a push item.
enum : BYTE {
    PUSH_FULL = 0x01,        // a full snapshot: fields not sent become 0
    PUSH_ROSE = 0x02,        // full snapshots: the price rose
    PUSH_FELL = 0x04,
    PUSH_SELL_SIDE = 0x10,   // the last trade was sell-initiated
    PUSH_BUY_SIDE = 0x20,
    PUSH_SELL_BLOCK = 0x40,  // stock full snapshots: a sell big-order block follows
    PUSH_BUY_BLOCK = 0x80,
};

// Mask bits of a push item besides bits 1 to 26 (words 5 to 30).
enum : DWORD {
    PUSH_BIT_REF_PRICE = 1u << 0,        // futures: into the instrument record
    PUSH_BIT_OUTER_VOLUME = 1u << 27,    // words 2, 3 and 4; stocks only in full snapshots
    PUSH_BIT_INNER_VOLUME = 1u << 28,
    PUSH_BIT_LAST_VOLUME = 1u << 29,
    PUSH_BIT_OI_CHANGE = 1u << 30,       // futures: word 31
    PUSH_BIT_TIME = 1u << 31,            // word 1
};

#pragma pack(push, 1)
struct QuotePushHead {
    WORD type;
    int16_t stockCount;
    int16_t futuresCount;
};
struct QuotePushItemHead {
    BYTE flags;
    BYTE market;
    int16_t index;  // stocks within their market's part of the quote array, futures the table index
    DWORD mask;
};
#pragma pack(pop)
static_assert(sizeof(QuotePushHead) == 6);
static_assert(sizeof(QuotePushItemHead) == 8);

// The push cycle: 1 at start, advanced after every push that was merged whole, 0xFFFF wrapping
// to 1, so that an update counter of 0 always means "never".
extern WORD g_QuotePushCycle;
void AdvanceQuotePushCycle();

// 0 to 4: trades above 50, 100, 200, 300 or 500 (ten thousand yuan) count as big orders; 5:
// trades of at least 500 lots; 6 and above: none.
extern BYTE g_BigOrderLevel;

// Number of i32 values an item carries for its flags and mask.
int QuotePushValueCount(bool bStock, BYTE flags, DWORD mask);

// Merges one push. 1 when every item was merged; 0 when an item names no quote (the items
// before it stay merged); -1 when the push does not hold the items it declares (nothing
// changes). The trade bar, when given, hears of exchanges that the feed shows open.
int MergeQuotePush(const BYTE* pPush, int nLength, ITradeBarHooks* pTradeBar);

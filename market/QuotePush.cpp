#include "market/QuotePush.h"

#include <cstdlib>
#include <cstring>

#include "market/FrameGlobals.h"
#include "market/InstrumentTables.h"
#include "market/TradeState.h"
#include "market/Utilities.h"
#include "platform/core/Unaligned.h"

WORD g_QuotePushCycle = 1;
BYTE g_BigOrderLevel = 1;

namespace {

constexpr int kStockBlockSize = 10;  // {u16 count, f32 amount, f32 volume}
constexpr DWORD kValueBitsBelowTime = 0x7FFFFFFF;
constexpr DWORD kTradeVolumeBits = PUSH_BIT_OUTER_VOLUME | PUSH_BIT_INNER_VOLUME | PUSH_BIT_LAST_VOLUME;
// Big-order thresholds of levels 0 to 4, in ten thousand yuan.
constexpr float kBigOrderValues[5] = { 50, 100, 200, 300, 500 };

void LogPush(int nLength, const char* why) {
    CString line;
    line.Format("QuotePush 0500 dropped (%d bytes): %s", nLength, why);
    WriteLogLine(line.c_str());
}

// Bits set, counted in halves, nibbles and bytes: without the popcnt instruction in the
// processor baseline the builtin is a call into the compiler's runtime, three an item here.
int CountBits(DWORD v) {
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return (int)((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// The mask bits that carry a value for this kind of item.
DWORD ValueBits(bool bStock, BYTE flags, DWORD mask) {
    if (!bStock) return mask;
    DWORD bits = mask & ~(PUSH_BIT_REF_PRICE | PUSH_BIT_OI_CHANGE);
    if (!(flags & PUSH_FULL)) bits &= ~kTradeVolumeBits;
    return bits;
}

int BlockCount(bool bStock, BYTE flags) {
    if (!bStock || !(flags & PUSH_FULL)) return 0;
    return ((flags & PUSH_SELL_BLOCK) ? 1 : 0) + ((flags & PUSH_BUY_BLOCK) ? 1 : 0);
}

// Bytes of an item: its head, its values and the big-order blocks of a stock full snapshot.
int ItemSize(bool bStock, const QuotePushItemHead& item) {
    return (int)sizeof item + 4 * QuotePushValueCount(bStock, item.flags, item.mask)
           + kStockBlockSize * BlockCount(bStock, item.flags);
}

// Word of a mask bit: bits 1 to 26 are words 5 to 30, 27 to 29 words 2 to 4, 30 word 31, 31
// word 1; bit 0 has none.
int WordOfBit(int bit) {
    if (bit >= 1 && bit <= 26) return bit + 4;
    if (bit >= 27 && bit <= 29) return bit - 25;
    if (bit == 30) return 31;
    if (bit == 31) return 1;
    return -1;
}

// The quote an item names: its words, its counter and flag half, and what kind it is.
struct QuoteRef {
    int32_t* words { nullptr };
    WORD* counter { nullptr };
    WORD* flags { nullptr };
    StockQuote* stock { nullptr };  // null for futures
    int futuresIndex { -1 };
};

template <class Quote>
QuoteRef RefOf(Quote& quote) {
    return QuoteRef { quote.word, &quote.updateCounter, &quote.flags, nullptr, -1 };
}

// Null words when the item's market byte or index names no quote.
QuoteRef ItemQuote(bool bStock, const QuotePushItemHead& item) {
    if (item.index < 0) return {};
    if (bStock) {
        StockQuote* quote = nullptr;
        if (item.market >= '0' || !g_StockQuotes) return {};
        if (item.market < 0x20) quote = item.index < g_ShStockCount ? &g_StockQuotes[item.index] : nullptr;
        else quote = g_SzStockQuotes && item.index < g_SzStockCount ? &g_SzStockQuotes[item.index] : nullptr;
        if (!quote) return {};
        QuoteRef ref = RefOf(*quote);
        ref.stock = quote;
        return ref;
    }
    if (item.market < '0' || !g_FuturesQuotes || item.index >= g_FuturesCount) return {};
    QuoteRef ref = RefOf(g_FuturesQuotes[item.index]);
    ref.futuresIndex = item.index;
    return ref;
}

void ApplyDirection(WORD& flags, int32_t oldPrice, int32_t newPrice) {
    if (oldPrice != 0 && newPrice != 0) {
        if (newPrice > oldPrice) flags = (WORD)((flags | QUOTE_ROSE) & ~QUOTE_FELL);
        else if (newPrice < oldPrice) flags = (WORD)((flags | QUOTE_FELL) & ~QUOTE_ROSE);
    } else {
        flags &= (WORD)~(QUOTE_ROSE | QUOTE_FELL);
    }
}

WORD SideFromItem(BYTE itemFlags) {
    if (itemFlags & PUSH_SELL_SIDE) return QUOTE_SELL_SIDE;
    if (itemFlags & PUSH_BUY_SIDE) return QUOTE_BUY_SIDE;
    return 0;
}

void CopyBigOrderBlocks(StockQuote& quote, BYTE itemFlags, const BYTE* pBlocks) {
    if (itemFlags & PUSH_SELL_BLOCK) {
        std::memcpy(&quote.sellBigOrders, pBlocks, kStockBlockSize);
        pBlocks += kStockBlockSize;
    }
    if (itemFlags & PUSH_BUY_BLOCK) std::memcpy(&quote.buyBigOrders, pBlocks, kStockBlockSize);
}

// The value of a trade when it counts as a big order at the current level, else a negative.
float BigOrderValue(int32_t traded, int32_t price, int32_t amountDiff) {
    if (traded <= 100) return -1;
    if (g_BigOrderLevel <= 4) {
        float value = (float)((double)traded * price * 0.00001);
        return value > kBigOrderValues[g_BigOrderLevel] ? value : -1;
    }
    if (g_BigOrderLevel == 5 && traded >= 500) return (float)amountDiff;
    return -1;
}

// A stock trade between two snapshots: its side from where the price met the old book, and
// the big-order block of that side.
void ApplyStockTrade(StockQuote& quote, int32_t traded, int32_t oldBid, int32_t oldAsk, int32_t oldAmount) {
    quote.flags &= (WORD)~(QUOTE_SELL_SIDE | QUOTE_BUY_SIDE);
    quote.lastVolume = traded;
    // A trade that took the old ask was bought, one at or below the old bid sold; one inside the
    // spread, or against a book with bid equal to ask, took neither side.
    WORD side = 0;
    if (oldBid != oldAsk) {
        if (oldAsk != 0 && quote.lastPrice >= oldAsk) side = QUOTE_BUY_SIDE;
        else if (quote.lastPrice <= oldBid) side = QUOTE_SELL_SIDE;
    }
    if (side == QUOTE_BUY_SIDE) {
        quote.outerVolume = Clamp32((int64_t)quote.outerVolume + traded);
    } else if (side == QUOTE_SELL_SIDE) {
        quote.innerVolume = Clamp32((int64_t)quote.innerVolume + traded);
    } else {
        quote.innerVolume = Clamp32((int64_t)quote.innerVolume + traded / 2);
        quote.outerVolume = Clamp32((int64_t)quote.outerVolume + traded - traded / 2);
        return;
    }
    quote.flags |= side;
    float value = BigOrderValue(traded, quote.lastPrice, Clamp32((int64_t)quote.amount - oldAmount));
    if (value < 0) return;
    BigOrderBlock& block = side == QUOTE_BUY_SIDE ? quote.buyBigOrders : quote.sellBigOrders;
    block.count++;
    block.amount += value;
    block.volume += (float)traded;
}

bool InBreak(const QuoteBreakGroup& group, time_t t) {
    for (int i = 0; i < group.count && i < 5; ++i) {
        if (t >= group.interval[i].start && t < group.interval[i].end) return true;
    }
    return false;
}

// A traded futures contract tells the trade bar that its exchange is open, when the feed is
// live and outside the exchange's breaks.
void ReportExchangeOpen(const QuotePushItemHead& item, int futuresIndex, int32_t quoteTime, ITradeBarHooks* pTradeBar) {
    if (!pTradeBar || !g_QuoteStatusSwitch || item.market >= 0x40 || !g_FuturesContracts) return;
    char id[31] = {};
    std::memcpy(id, g_FuturesContracts[futuresIndex].instrumentId, 30);
    BYTE slot = ExchangeStatusSlot(item.market, id);
    if (slot >= 8 || pTradeBar->ExchangeState(slot) == 8) return;
    if (std::llabs((long long)quoteTime - (long long)g_CurTimeT) >= 120) return;
    if (InBreak(g_QuoteBreakIntervals[item.market == '5' ? 1 : 0], quoteTime)) return;
    pTradeBar->OnExchangeStatus(slot, 8, 1);
}

// One item whose quote is known and whose values lie inside the push.
void MergeItem(bool bStock, const QuotePushItemHead& item, const QuoteRef& ref, const BYTE* pValues,
               ITradeBarHooks* pTradeBar) {
    int32_t* q = ref.words;
    const bool bFull = (item.flags & PUSH_FULL) != 0;
    const DWORD bits = ValueBits(bStock, item.flags, item.mask);
    const BYTE* pBlocks = pValues + 4 * QuotePushValueCount(bStock, item.flags, item.mask);
    const bool bNoVolume = !bStock && g_FuturesContracts && (g_FuturesContracts[ref.futuresIndex].type & CONTRACT_NO_VOLUME);

    // What the trade rules compare against.
    const int32_t oldTime = q[QUOTE_TIME];
    const int32_t oldVolume = bNoVolume ? q[QUOTE_LAST_PRICE] : q[QUOTE_VOLUME];
    const int32_t oldBid = q[QUOTE_BID_PRICE], oldAsk = q[QUOTE_ASK_PRICE], oldAmount = q[QUOTE_AMOUNT];
    const int32_t oldPrice = q[QUOTE_LAST_PRICE];

    // A time alone is no change.
    if (!(bits & kValueBitsBelowTime)) {
        if (ref.stock && bFull) CopyBigOrderBlocks(*ref.stock, item.flags, pBlocks);
        return;
    }
    if (bFull) {
        for (int w = QUOTE_FIRST_PUSH_FIELD; w <= 30; ++w) q[w] = 0;
        q[QUOTE_OUTER_VOLUME] = q[QUOTE_INNER_VOLUME] = 0;
        if (bStock) q[QUOTE_LAST_VOLUME] = 0;
    }
    if (!bStock) {
        q[QUOTE_LAST_VOLUME] = 0;
        q[QUOTE_OPEN_INTEREST_CHANGE] = 0;
        if (bFull && !(bits & PUSH_BIT_REF_PRICE) && g_FuturesTable) g_FuturesTable[ref.futuresIndex].refPrice = 0;
    }
    const BYTE* p = pValues;
    // The values follow their bits upward: only the set bits are visited.
    for (DWORD rest = bits; rest; rest &= rest - 1) {
        const int bit = __builtin_ctz(rest);
        const auto value = platform::ReadUnaligned<int32_t>(p);
        p += 4;
        if (bit == 0) {
            if (g_FuturesTable) g_FuturesTable[ref.futuresIndex].refPrice = value;
        } else {
            q[WordOfBit(bit)] = value;
        }
    }

    WORD& flags = *ref.flags;
    if (*ref.counter == g_QuotePushCycle && q[QUOTE_TIME] == oldTime) {
        if (ref.stock && bFull) CopyBigOrderBlocks(*ref.stock, item.flags, pBlocks);
        return;
    }
    *ref.counter = g_QuotePushCycle;

    if (ref.stock) {
        StockQuote& quote = *ref.stock;
        if (bFull) {
            flags = (item.flags & PUSH_ROSE) ? QUOTE_ROSE : (item.flags & PUSH_FELL) ? QUOTE_FELL : 0;
            if (quote.volume != oldVolume) flags |= QUOTE_TRADED;
            flags |= SideFromItem(item.flags);
            CopyBigOrderBlocks(quote, item.flags, pBlocks);
            return;
        }
        flags &= (WORD)~QUOTE_TRADED;
        // Station values: the difference is taken wide.
        const int32_t traded = Clamp32((int64_t)quote.volume - oldVolume);
        if (traded == 0) return;
        flags |= QUOTE_TRADED;
        ApplyDirection(flags, oldPrice, quote.lastPrice);
        ApplyStockTrade(quote, traded, oldBid, oldAsk, oldAmount);
        return;
    }

    if (bFull) {
        flags = (item.flags & PUSH_ROSE) ? QUOTE_ROSE : (item.flags & PUSH_FELL) ? QUOTE_FELL : 0;
    } else {
        flags &= (WORD)~QUOTE_TRADED;
        ApplyDirection(flags, oldPrice, q[QUOTE_LAST_PRICE]);
    }
    // Contracts without volume trade when their price moves; their side flags stay.
    if (bNoVolume) {
        if (q[QUOTE_LAST_PRICE] != oldVolume) flags |= QUOTE_TRADED;
        return;
    }
    const int32_t newVolume = q[QUOTE_VOLUME];
    if (newVolume != oldVolume) {
        flags |= QUOTE_TRADED;
        if (oldVolume != 0 && newVolume != 0) ReportExchangeOpen(item, ref.futuresIndex, q[QUOTE_TIME], pTradeBar);
    }
    flags &= (WORD)~(QUOTE_SELL_SIDE | QUOTE_BUY_SIDE);
    flags |= SideFromItem(item.flags);
}

}  // namespace

void AdvanceQuotePushCycle() {
    g_QuotePushCycle = g_QuotePushCycle == 0xFFFF ? 1 : (WORD)(g_QuotePushCycle + 1);
}

int QuotePushValueCount(bool bStock, BYTE flags, DWORD mask) {
    return CountBits(ValueBits(bStock, flags, mask));
}

int MergeQuotePush(const BYTE* pPush, int nLength, ITradeBarHooks* pTradeBar) {
    if (!pPush || nLength < (int)sizeof(QuotePushHead)) {
        LogPush(nLength, "no header");
        return -1;
    }
    const auto head = platform::ReadUnaligned<QuotePushHead>(pPush);
    if (head.stockCount < 0 || head.futuresCount < 0) {
        LogPush(nLength, "negative count");
        return -1;
    }
    const int nItems = head.stockCount + head.futuresCount;

    // Every item must lie inside the bytes received before any is merged.
    int offset = (int)sizeof(QuotePushHead);
    for (int i = 0; i < nItems; ++i) {
        if (nLength - offset < (int)sizeof(QuotePushItemHead)) {
            LogPush(nLength, "items beyond the end");
            return -1;
        }
        const auto item = platform::ReadUnaligned<QuotePushItemHead>(pPush + offset);
        const bool bStock = i < head.stockCount;
        const int size = ItemSize(bStock, item);
        if (nLength - offset < size) {
            LogPush(nLength, "items beyond the end");
            return -1;
        }
        offset += size;
    }

    CInstrumentTablesWriteLock lock;  // the reference prices of the futures records change in place
    offset = (int)sizeof(QuotePushHead);
    for (int i = 0; i < nItems; ++i) {
        const auto item = platform::ReadUnaligned<QuotePushItemHead>(pPush + offset);
        const bool bStock = i < head.stockCount;
        const QuoteRef ref = ItemQuote(bStock, item);
        if (!ref.words) {
            CString line;
            line.Format("QuotePush 0500: %s item %d names no quote (market %02X, index %d); rest dropped",
                        bStock ? "stock" : "futures", i, item.market, item.index);
            WriteLogLine(line.c_str());
            return 0;
        }
        MergeItem(bStock, item, ref, pPush + offset + sizeof item, pTradeBar);
        offset += ItemSize(bStock, item);
    }
    return 1;
}

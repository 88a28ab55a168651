#pragma once
// The order book's records: orders (also parked orders and the head of a conditional order),
// fills, positions, conditional, arbitrage and exercise orders. In memory and in the per-day
// files they have the same packed little-endian layout; the files are read and written field by
// field through the serialisers at the end, which write reserved bytes and the in-memory slots
// of an arbitrage leg as zeros.
#include <cstddef>
#include <cstdint>

#include "market/Instrument.h"
#include "platform/core/Types.h"

// Order flags byte of orders, fills and conditional orders. Close and close today are never
// both set; neither means open.
enum : BYTE {
    ORDER_SELL = 0x01,
    ORDER_CLOSE = 0x02,
    ORDER_HEDGE = 0x04,
    ORDER_CLOSE_TODAY = 0x08,
};

// Stop flags (byte 106 of an order, byte 164 of an arbitrage order for the first three).
enum : BYTE {
    STOP_TRAILING = 0x01,
    STOP_LOSS = 0x02,
    STOP_TAKE_PROFIT = 0x04,
    STOP_TRIGGER = 0x08,         // conditional orders: fire on the trigger price first
    STOP_FROM_FILL = 0x10,       // stop loss and take profit are offsets from the fill price
    STOP_TRAIL_LEVEL_SET = 0x20,
};

// Origin flags (byte 155 of an order).
enum : BYTE {
    ORIGIN_CONDITIONAL = 0x01,   // sent by a conditional order
    ORIGIN_MADE_CONDITIONAL = 0x02,  // a conditional order was made from this order
    ORIGIN_ARBITRAGE = 0x10,     // a leg of an arbitrage order
};

// Stage byte of conditional and arbitrage orders: the number in the low five bits.
enum : BYTE {
    STAGE_NUMBER_MASK = 0x1F,
    STAGE_CANCELLED = 0x40,
    STAGE_FINISHED = 0x80,
};

#pragma pack(push, 1)

struct OrderRecord {
    CodeItem code {};             // the contract; its cached index is only a hint
    uint16_t accountSlot { 0 };   // cached index in the account table
    int16_t accountKey { 0 };
    char market { 0 };            // copy of the key's first byte
    char instrumentId[31] {};     // "TAS" at 21 for a TAS order sent through CTP
    BYTE flags { 0 };             // ORDER_ flags
    double price { 0 };           // 0 = market order
    int32_t lots { 0 };
    int32_t orderNo { 0 };        // exchange local id (CTP) or the gateway's number; 0 until confirmed
    char status { 0 };            // see OrderStatus.h
    int32_t orderTime { 0 };      // sent; replaced by the exchange's insert time
    double fillPrice { 0 };
    int32_t lotsFilled { 0 };
    int32_t lotsRemaining { 0 };
    int32_t systemNo { 0 };       // numeric value of the last ten characters of the system id
    int32_t reportTime { 0 };
    int32_t cancelTime { 0 };
    int32_t orderRef { 0 };       // CTP OrderRef, or the gateway's local number in the low half
    BYTE decimals { 0 };
    char cancelMark { 0 };        // 'h': a cancel waits for the exchange to open
    int32_t createTime { 0 };
    BYTE stopFlags { 0 };         // STOP_ flags
    double stopLossPrice { 0 };
    double takeProfitPrice { 0 };
    double trailDistance { 0 };
    double stopLossOffset { 0 };
    double takeProfitOffset { 0 };
    double trailLevel { 0 };
    BYTE originFlags { 0 };       // ORIGIN_ flags
    BYTE arbitrageLeg { 0 };      // 0 leg A, 1 leg B
    BYTE originStage { 0 };       // stage when sent; plain orders: 0x80 reverse, 0xC0 roll once filled
    int16_t followUp { -1 };      // the rest, reverse or roll order, or the conditional made from it
    int16_t originIndex { 0 };    // the originating conditional or arbitrage order
    BYTE fundState { 0 };         // 1 frozen, 2 released, 4 a fill applied
    double frozenMargin { 0 };
    int32_t frontId { 0 };
    int32_t sessionId { 0 };
    int32_t ctpSequence { 0 };
    BYTE handlingFlags { 0 };     // HANDLING_ flags
    BYTE progressFlags { 0 };     // parked orders: the list's check box
    int32_t batchNo { 0 };
    double resendPrice { 0 };
    int16_t rollTarget { 0 };     // futures-table index to roll into
    BYTE attributes { 0 };        // 1 FAK, 2 FOK, 4 TAS, 8 good for the section
};
static_assert(sizeof(OrderRecord) == 200);
// The bits of OrderRecord::attributes.
enum : BYTE { ORDER_ATTR_FAK = 1, ORDER_ATTR_FOK = 2, ORDER_ATTR_TAS = 4, ORDER_ATTR_GFS = 8 };
// fundState bits: the order's margin or lots frozen, released again, a fill of it applied to
// its position (a positions answer shows it).
enum : BYTE { FUND_FROZEN = 1, FUND_RELEASED = 2, FUND_FILL_APPLIED = 4 };
// Handling flags (byte 183 of an order): how the order is to be handled.
enum : BYTE {
    HANDLING_ONE_KEY = 0x01,      // a one-key order, cancelled by the clock when it waits too long
    HANDLING_RESEND_REST = 0x10,  // re-priced: its unfilled rest goes again at resendPrice once it ends
    HANDLING_REF_ALIGNED = 0x80,  // its CTP reference is right-aligned in 12 characters
};
// Progress flags (byte 184 of an order): what the order's progress has set going, each once.
enum : BYTE {
    PROGRESS_TOLD = 0x01,       // the originating record heard of the order number
    PROGRESS_FILLED = 0x02,     // the complete fill was handled
    PROGRESS_REST_SENT = 0x10,  // the unfilled rest was sent again
};
// Origin stages of a plain order (byte 157): what its complete fill sends or makes.
enum : BYTE {
    ORIGIN_STAGE_REVERSE = 0x80,  // the opening order of the same side and lots
    ORIGIN_STAGE_ROLL = 0xC0,     // the roll order into the roll target
};
static_assert(offsetof(OrderRecord, accountSlot) == 10);
static_assert(offsetof(OrderRecord, instrumentId) == 15);
static_assert(offsetof(OrderRecord, flags) == 46);
static_assert(offsetof(OrderRecord, price) == 47);
static_assert(offsetof(OrderRecord, orderNo) == 59);
static_assert(offsetof(OrderRecord, status) == 63);
static_assert(offsetof(OrderRecord, fillPrice) == 68);
static_assert(offsetof(OrderRecord, systemNo) == 84);
static_assert(offsetof(OrderRecord, orderRef) == 96);
static_assert(offsetof(OrderRecord, cancelMark) == 101);
static_assert(offsetof(OrderRecord, createTime) == 102);
static_assert(offsetof(OrderRecord, stopFlags) == 106);
static_assert(offsetof(OrderRecord, trailLevel) == 147);
static_assert(offsetof(OrderRecord, originFlags) == 155);
static_assert(offsetof(OrderRecord, followUp) == 158);
static_assert(offsetof(OrderRecord, originIndex) == 160);
static_assert(offsetof(OrderRecord, frozenMargin) == 163);
static_assert(offsetof(OrderRecord, frontId) == 171);
static_assert(offsetof(OrderRecord, handlingFlags) == 183);
static_assert(offsetof(OrderRecord, batchNo) == 185);
static_assert(offsetof(OrderRecord, resendPrice) == 189);
static_assert(offsetof(OrderRecord, rollTarget) == 197);
static_assert(offsetof(OrderRecord, attributes) == 199);

// One trade.
struct FillRecord {
    CodeItem code {};
    uint16_t accountSlot { 0 };
    int16_t accountKey { 0 };
    char market { 0 };
    char instrumentId[31] {};
    BYTE flags { 0 };
    double price { 0 };
    int32_t lots { 0 };
    int32_t tradeTime { 0 };
    int32_t tradeNo { 0 };
    int32_t orderSystemNo { 0 };
    int32_t orderNo { 0 };
    int32_t orderLotsRemaining { 0 };  // after this fill; -1 until the order is found
    BYTE tasContract { 0 };
    int32_t ctpSequence { 0 };
};
static_assert(sizeof(FillRecord) == 84);
static_assert(offsetof(FillRecord, price) == 47);
static_assert(offsetof(FillRecord, tradeTime) == 59);
static_assert(offsetof(FillRecord, orderLotsRemaining) == 75);
static_assert(offsetof(FillRecord, tasContract) == 79);
static_assert(offsetof(FillRecord, ctpSequence) == 80);

// One account, contract and hedge kind; "long" is the bought side, "short" the sold side.
struct PositionRecord {
    CodeItem code {};
    uint16_t accountSlot { 0 };
    int16_t accountKey { 0 };
    char market { 0 };
    char instrumentId[31] {};
    int32_t longLots { 0 };
    double longAvgPrice { 0 };
    double longOpenAvgPrice { 0 };
    double longMarkProfit { 0 };
    int32_t longTodayLots { 0 };
    int32_t shortLots { 0 };
    double shortAvgPrice { 0 };
    double shortOpenAvgPrice { 0 };
    double shortMarkProfit { 0 };
    int32_t shortTodayLots { 0 };
    double lastPrice { 0 };
    BYTE hedge { 0 };             // 0 speculation, 4 hedge, 0x10 arbitrage, 0x20 market making
    double markProfit { 0 };
    int32_t lastTradeNo { 0 };
    int32_t updateTime { 0 };
    int32_t longFrozen { 0 };
    int32_t shortFrozen { 0 };
    int32_t longFrozenToday { 0 };
    int32_t shortFrozenToday { 0 };
    double longOldAvgPrice { 0 };
    double shortOldAvgPrice { 0 };
    double longTodayAvgPrice { 0 };
    double shortTodayAvgPrice { 0 };
    int32_t longClosable { 0 };   // as the own gateway reports them
    int32_t shortClosable { 0 };
    int32_t longTodayClosable { 0 };
    int32_t shortTodayClosable { 0 };
    double longOldPositionCost { 0 };
    double shortOldPositionCost { 0 };
    double longOldOpenCost { 0 };
    double shortOldOpenCost { 0 };
    double longTodayOpenCost { 0 };
    double shortTodayOpenCost { 0 };
    double longMargin { 0 };
    double shortMargin { 0 };
    double longFloatProfit { 0 };
    double shortFloatProfit { 0 };
    int16_t longStop { 0 };       // 1-based index of the position stop (conditional kind 2); 0 none
    int16_t shortStop { 0 };
    int32_t exerciseFrozen { 0 };
    int32_t abandonFrozen { 0 };
};
static_assert(sizeof(PositionRecord) == 291);
static_assert(offsetof(PositionRecord, longLots) == 46);
static_assert(offsetof(PositionRecord, shortLots) == 78);
static_assert(offsetof(PositionRecord, lastPrice) == 110);
static_assert(offsetof(PositionRecord, hedge) == 118);
static_assert(offsetof(PositionRecord, markProfit) == 119);
static_assert(offsetof(PositionRecord, longFrozen) == 135);
static_assert(offsetof(PositionRecord, longOldAvgPrice) == 151);
static_assert(offsetof(PositionRecord, longClosable) == 183);
static_assert(offsetof(PositionRecord, longOldPositionCost) == 199);
static_assert(offsetof(PositionRecord, longMargin) == 247);
static_assert(offsetof(PositionRecord, shortFloatProfit) == 271);
static_assert(offsetof(PositionRecord, longStop) == 279);
static_assert(offsetof(PositionRecord, shortStop) == 281);
static_assert(offsetof(PositionRecord, exerciseFrozen) == 283);
static_assert(offsetof(PositionRecord, abandonFrozen) == 287);

// An order the bar sends itself when a price is reached, with the stops that close it. The
// order part keeps the sent order's number at 59, fill price at 68, lots at 76 and 80 and
// bit 6 of the status byte when it ended cancelled; a position stop keeps today's lots at 92
// and the whole position at 102.
struct ConditionalOrderRecord {
    ConditionalOrderRecord() { order.followUp = 0; }  // a new conditional order is all zero

    OrderRecord order;
    BYTE stage { 0 };             // STAGE_ bits; the number in OrderStatus.h
    BYTE kind { 0 };              // 0 trigger or profit-and-loss, 1 roll, 2 position stop
    double triggerPrice { 0 };
    BYTE triggerAbove { 0 };      // 0: fires at or below the trigger price
    int32_t closeOrderNo { 0 };
    BYTE reserved215[4] {};
    BYTE closeState { 0 };        // bit 6: the closing order ended cancelled
    double closeFillPrice { 0 };
    BYTE closeReason { 0 };       // 1 trailing stop, 2 stop loss, 4 take profit
    int32_t createTime { 0 };
    BYTE reserved233[4] {};
};
static_assert(sizeof(ConditionalOrderRecord) == 237);
static_assert(offsetof(ConditionalOrderRecord, stage) == 200);
static_assert(offsetof(ConditionalOrderRecord, triggerPrice) == 202);
static_assert(offsetof(ConditionalOrderRecord, closeOrderNo) == 211);
static_assert(offsetof(ConditionalOrderRecord, closeState) == 219);
static_assert(offsetof(ConditionalOrderRecord, closeReason) == 228);
static_assert(offsetof(ConditionalOrderRecord, createTime) == 229);

// One leg of an arbitrage order. The variety and quote of the leg are looked up from its
// contract on every pass; their 32-bit slots stay zero, in memory and in the file.
struct ArbitrageLeg {
    CodeItem code {};
    char instrumentId[31] {};
    int16_t ratio { 0 };          // lots per copy
    BYTE decimals { 0 };
    int32_t priceDivisor { 0 };
    uint32_t varietySlot { 0 };
    double bid { 0 };
    double ask { 0 };
    uint32_t quoteSlot { 0 };
    BYTE reserved72[8] {};
};
static_assert(sizeof(ArbitrageLeg) == 80);
static_assert(offsetof(ArbitrageLeg, ratio) == 41);
static_assert(offsetof(ArbitrageLeg, varietySlot) == 48);
static_assert(offsetof(ArbitrageLeg, bid) == 52);
static_assert(offsetof(ArbitrageLeg, quoteSlot) == 68);

struct ArbitrageOrderRecord {
    uint16_t accountSlot { 0 };
    int16_t accountKey { 0 };
    ArbitrageLeg leg[2];          // A, B
    BYTE flags { 0 };             // STOP_TRAILING, STOP_LOSS, STOP_TAKE_PROFIT, 8 open on the trigger, 0x20 level set
    BYTE stage { 0 };             // STAGE_ bits
    BYTE direction { 0 };         // 0 buy A sell B, 1 sell A buy B
    BYTE offsets { 0 };           // 0 open-open ... 4 close today-close
    int32_t copies { 0 };
    BYTE spreadDecimals { 0 };
    BYTE reserved173 { 0 };
    double triggerSpread { 0 };
    BYTE triggerAbove { 0 };      // 0: fires at or below the trigger spread
    int32_t openOrderNo[2] {};
    int32_t openTime { 0 };
    double openFillPrice[2] {};
    double entrySpread { 0 };
    double trailDistance { 0 };
    double stopLossSpread { 0 };
    double takeProfitSpread { 0 };
    double trailLevel { 0 };
    int32_t closeOrderNo[2] {};
    int32_t closeTime { 0 };
    double closeFillPrice[2] {};
    BYTE closeReason { 0 };       // 1 trailing stop, 2 stop loss, 4 take profit
    BYTE legState[2] {};          // bit 6 last order cancelled, bit 7 completely filled
    int32_t legRemaining[2] {};
    int32_t createTime { 0 };
    BYTE reserved294[4] {};
};
static_assert(sizeof(ArbitrageOrderRecord) == 298);
static_assert(offsetof(ArbitrageOrderRecord, leg) == 4);
static_assert(offsetof(ArbitrageOrderRecord, flags) == 164);
static_assert(offsetof(ArbitrageOrderRecord, copies) == 168);
static_assert(offsetof(ArbitrageOrderRecord, triggerSpread) == 174);
static_assert(offsetof(ArbitrageOrderRecord, openOrderNo) == 183);
static_assert(offsetof(ArbitrageOrderRecord, openTime) == 191);
static_assert(offsetof(ArbitrageOrderRecord, entrySpread) == 211);
static_assert(offsetof(ArbitrageOrderRecord, trailLevel) == 243);
static_assert(offsetof(ArbitrageOrderRecord, closeOrderNo) == 251);
static_assert(offsetof(ArbitrageOrderRecord, closeFillPrice) == 263);
static_assert(offsetof(ArbitrageOrderRecord, closeReason) == 279);
static_assert(offsetof(ArbitrageOrderRecord, legRemaining) == 282);
static_assert(offsetof(ArbitrageOrderRecord, createTime) == 290);

// One option exercise or abandonment request.
struct ExerciseOrderRecord {
    CodeItem code {};
    uint16_t accountSlot { 0 };
    int16_t accountKey { 0 };
    char instrumentId[31] {};
    int32_t todayLongLots { 0 };  // of the position when the record was made
    BYTE reserved49[4] {};
    BYTE flags { 0 };             // ORDER_CLOSE, ORDER_CLOSE_TODAY, ORDER_HEDGE, 0x40 exercise
    BYTE reserved54 { 0 };
    int32_t lots { 0 };
    int32_t insertTime { 0 };
    int32_t cancelTime { 0 };
    int32_t exchangeLocalId { 0 };
    int32_t systemNo { 0 };
    BYTE reserved75 { 0 };
    char result { 0 };
    int32_t frontId { 0 };
    int32_t sessionId { 0 };
    int32_t execRef { 0 };
    BYTE refFlags { 0 };          // bit 7: the reference is right-aligned in 12 characters
};
static_assert(sizeof(ExerciseOrderRecord) == 90);
static_assert(offsetof(ExerciseOrderRecord, instrumentId) == 14);
static_assert(offsetof(ExerciseOrderRecord, todayLongLots) == 45);
static_assert(offsetof(ExerciseOrderRecord, flags) == 53);
static_assert(offsetof(ExerciseOrderRecord, lots) == 55);
static_assert(offsetof(ExerciseOrderRecord, systemNo) == 71);
static_assert(offsetof(ExerciseOrderRecord, result) == 76);
static_assert(offsetof(ExerciseOrderRecord, frontId) == 77);
static_assert(offsetof(ExerciseOrderRecord, execRef) == 85);
static_assert(offsetof(ExerciseOrderRecord, refFlags) == 89);

#pragma pack(pop)

// Serialisers of the per-day files: `out` and `in` hold sizeof(record) bytes. Encoding writes
// every field at its offset and zeros in the reserved bytes; decoding reads every field back
// and ends each text field with a terminator, so nothing read from a file runs past its field.
void EncodeRecord(const OrderRecord& record, BYTE* out);
void EncodeRecord(const FillRecord& record, BYTE* out);
void EncodeRecord(const PositionRecord& record, BYTE* out);
void EncodeRecord(const ConditionalOrderRecord& record, BYTE* out);
void EncodeRecord(const ArbitrageOrderRecord& record, BYTE* out);
void EncodeRecord(const ExerciseOrderRecord& record, BYTE* out);
void DecodeRecord(const BYTE* in, OrderRecord& record);
void DecodeRecord(const BYTE* in, FillRecord& record);
void DecodeRecord(const BYTE* in, PositionRecord& record);
void DecodeRecord(const BYTE* in, ConditionalOrderRecord& record);
void DecodeRecord(const BYTE* in, ArbitrageOrderRecord& record);
void DecodeRecord(const BYTE* in, ExerciseOrderRecord& record);

// What keeps a record the same record from its making to its end, through its sends, saves,
// restarts and day changes: a check over the fields nothing changes once it is made (an order's
// account, contract, side, lots, price and origin; a conditional or arbitrage order's account,
// contracts and the time it was made). The send record, the carry ledger and the replay of a
// day's files name a record by where it stands and this, never by an index alone.
uint32_t RecordIdentity(const OrderRecord& record);
uint32_t RecordIdentity(const ConditionalOrderRecord& record);
uint32_t RecordIdentity(const ArbitrageOrderRecord& record);

// A held order as a mark names it: its identity and creation time, which stay while it is held.
struct HeldOrderMark {
    uint32_t identity { 0 };
    int32_t createTime { 0 };
    static HeldOrderMark Of(const OrderRecord& o) { return { RecordIdentity(o), o.createTime }; }
    bool operator<(const HeldOrderMark& o) const { return identity != o.identity ? identity < o.identity : createTime < o.createTime; }
};

// Lots counts a peer sent (the own gateway, the CTP front), kept to what a count can mean before
// the book adds or subtracts them: none below 0, no more of today's lots than the side holds,
// and no more filled than ordered. A fill's lots after it (-1 while its order is not found)
// keep their meaning.
void KeepLotsInRange(OrderRecord& record);
void KeepLotsInRange(FillRecord& record);
void KeepLotsInRange(PositionRecord& record);
// The lots (or copies) a quotient of amounts comes to, truncated: funds a peer sent may be of
// any size, so the count is held to 0..INT32_MAX (0 for a quotient that is not a number).
inline int32_t WholeLots(double v) { return v >= 1 ? (v < 2147483647.0 ? (int32_t)v : INT32_MAX) : 0; }
// A sum or difference of lots counts, held to the range of a count.
inline int32_t AddLots(int64_t a, int64_t b) {
    const int64_t sum = a + b;
    return (int32_t)(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
}

/*
 * Turns orders, fills, positions, conditional, arbitrage and exercise orders into fixed byte
 * images and back, computes check values that identify orders, and forces lot counts into a
 * consistent range. One table of field offsets and sizes per layout drives both directions, so
 * encoding and decoding cannot disagree about where a field lies, and compile-time checks compare
 * the tables with the expected byte counts. Encoding clears the buffer first and decoding resets
 * the record first, so whatever the tables leave out never carries over. Neither direction
 * computes an identity or corrects lots; a caller that wants these calls RecordIdentity or
 * KeepLotsInRange itself.
 */
#include "trading/book/OrderBookRecords.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "trading/book/Crc.h"

// A field copied as it stands is its little-endian encoding only on a little-endian host.
static_assert(std::endian::native == std::endian::little);

namespace {

// One field of a record: where it lies and how long it is; text fields get a terminator when read.
struct RecordField {
    // Counted from the start of the type the table is written for. For a leg that is the leg
    // itself, so Encode and Decode need a base to find it inside the arbitrage order.
    uint16_t offset;
    uint16_t size;
    bool text;
};

// The field is taken whole, arrays and nested structs included, so one entry can stand for many
// bytes. The narrowing casts are needed because offsetof and sizeof give size_t, which braces
// would refuse to narrow silently.
#define FIELD(T, f) RecordField { (uint16_t)offsetof(T, f), (uint16_t)sizeof(T::f), false }
#define TEXT_FIELD(T, f) RecordField { (uint16_t)offsetof(T, f), (uint16_t)sizeof(T::f), true }

// The fields shared by the head of orders, fills and positions (the contract and the account).
#define HEAD_FIELDS(T) FIELD(T, code), FIELD(T, accountSlot), FIELD(T, accountKey), FIELD(T, market), \
                       TEXT_FIELD(T, instrumentId)

// Entries must stand in the order of their offsets, since CoveredBytes rejects a table that steps
// backwards. The same table also serves the order embedded at the start of a conditional order.
constexpr RecordField kOrderFields[] = {
    HEAD_FIELDS(OrderRecord),
    FIELD(OrderRecord, flags), FIELD(OrderRecord, price), FIELD(OrderRecord, lots),
    FIELD(OrderRecord, orderNo), FIELD(OrderRecord, status), FIELD(OrderRecord, orderTime),
    FIELD(OrderRecord, fillPrice), FIELD(OrderRecord, lotsFilled), FIELD(OrderRecord, lotsRemaining),
    FIELD(OrderRecord, systemNo), FIELD(OrderRecord, reportTime), FIELD(OrderRecord, cancelTime),
    FIELD(OrderRecord, orderRef), FIELD(OrderRecord, decimals), FIELD(OrderRecord, cancelMark),
    FIELD(OrderRecord, createTime), FIELD(OrderRecord, stopFlags), FIELD(OrderRecord, stopLossPrice),
    FIELD(OrderRecord, takeProfitPrice), FIELD(OrderRecord, trailDistance), FIELD(OrderRecord, stopLossOffset),
    FIELD(OrderRecord, takeProfitOffset), FIELD(OrderRecord, trailLevel), FIELD(OrderRecord, originFlags),
    FIELD(OrderRecord, arbitrageLeg), FIELD(OrderRecord, originStage), FIELD(OrderRecord, followUp),
    FIELD(OrderRecord, originIndex), FIELD(OrderRecord, fundState), FIELD(OrderRecord, frozenMargin),
    FIELD(OrderRecord, frontId), FIELD(OrderRecord, sessionId), FIELD(OrderRecord, ctpSequence),
    FIELD(OrderRecord, handlingFlags), FIELD(OrderRecord, progressFlags), FIELD(OrderRecord, batchNo),
    FIELD(OrderRecord, resendPrice), FIELD(OrderRecord, rollTarget), FIELD(OrderRecord, attributes),
};

constexpr RecordField kFillFields[] = {
    HEAD_FIELDS(FillRecord),
    FIELD(FillRecord, flags), FIELD(FillRecord, price), FIELD(FillRecord, lots), FIELD(FillRecord, tradeTime),
    FIELD(FillRecord, tradeNo), FIELD(FillRecord, orderSystemNo), FIELD(FillRecord, orderNo),
    FIELD(FillRecord, orderLotsRemaining), FIELD(FillRecord, tasContract), FIELD(FillRecord, ctpSequence),
};

constexpr RecordField kPositionFields[] = {
    HEAD_FIELDS(PositionRecord),
    FIELD(PositionRecord, longLots), FIELD(PositionRecord, longAvgPrice), FIELD(PositionRecord, longOpenAvgPrice),
    FIELD(PositionRecord, longMarkProfit), FIELD(PositionRecord, longTodayLots), FIELD(PositionRecord, shortLots),
    FIELD(PositionRecord, shortAvgPrice), FIELD(PositionRecord, shortOpenAvgPrice),
    FIELD(PositionRecord, shortMarkProfit), FIELD(PositionRecord, shortTodayLots), FIELD(PositionRecord, lastPrice),
    FIELD(PositionRecord, hedge), FIELD(PositionRecord, markProfit), FIELD(PositionRecord, lastTradeNo),
    FIELD(PositionRecord, updateTime), FIELD(PositionRecord, longFrozen), FIELD(PositionRecord, shortFrozen),
    FIELD(PositionRecord, longFrozenToday), FIELD(PositionRecord, shortFrozenToday),
    FIELD(PositionRecord, longOldAvgPrice), FIELD(PositionRecord, shortOldAvgPrice),
    FIELD(PositionRecord, longTodayAvgPrice), FIELD(PositionRecord, shortTodayAvgPrice),
    FIELD(PositionRecord, longClosable), FIELD(PositionRecord, shortClosable),
    FIELD(PositionRecord, longTodayClosable), FIELD(PositionRecord, shortTodayClosable),
    FIELD(PositionRecord, longOldPositionCost), FIELD(PositionRecord, shortOldPositionCost),
    FIELD(PositionRecord, longOldOpenCost), FIELD(PositionRecord, shortOldOpenCost),
    FIELD(PositionRecord, longTodayOpenCost), FIELD(PositionRecord, shortTodayOpenCost),
    FIELD(PositionRecord, longMargin), FIELD(PositionRecord, shortMargin), FIELD(PositionRecord, longFloatProfit),
    FIELD(PositionRecord, shortFloatProfit), FIELD(PositionRecord, longStop), FIELD(PositionRecord, shortStop),
    FIELD(PositionRecord, exerciseFrozen), FIELD(PositionRecord, abandonFrozen),
};

// The conditional part after the 200 bytes of its order.
constexpr RecordField kConditionalFields[] = {
    FIELD(ConditionalOrderRecord, stage), FIELD(ConditionalOrderRecord, kind),
    FIELD(ConditionalOrderRecord, triggerPrice), FIELD(ConditionalOrderRecord, triggerAbove),
    FIELD(ConditionalOrderRecord, closeOrderNo), FIELD(ConditionalOrderRecord, closeState),
    FIELD(ConditionalOrderRecord, closeFillPrice), FIELD(ConditionalOrderRecord, closeReason),
    FIELD(ConditionalOrderRecord, createTime),
};

// Offsets within the leg; the variety and quote slots are not among them.
constexpr RecordField kLegFields[] = {
    FIELD(ArbitrageLeg, code), TEXT_FIELD(ArbitrageLeg, instrumentId), FIELD(ArbitrageLeg, ratio),
    FIELD(ArbitrageLeg, decimals), FIELD(ArbitrageLeg, priceDivisor), FIELD(ArbitrageLeg, bid),
    FIELD(ArbitrageLeg, ask),
};

// The arbitrage order without its two legs.
constexpr RecordField kArbitrageFields[] = {
    FIELD(ArbitrageOrderRecord, accountSlot), FIELD(ArbitrageOrderRecord, accountKey),
    FIELD(ArbitrageOrderRecord, flags), FIELD(ArbitrageOrderRecord, stage), FIELD(ArbitrageOrderRecord, direction),
    FIELD(ArbitrageOrderRecord, offsets), FIELD(ArbitrageOrderRecord, copies),
    FIELD(ArbitrageOrderRecord, spreadDecimals), FIELD(ArbitrageOrderRecord, triggerSpread),
    FIELD(ArbitrageOrderRecord, triggerAbove), FIELD(ArbitrageOrderRecord, openOrderNo),
    FIELD(ArbitrageOrderRecord, openTime), FIELD(ArbitrageOrderRecord, openFillPrice),
    FIELD(ArbitrageOrderRecord, entrySpread), FIELD(ArbitrageOrderRecord, trailDistance),
    FIELD(ArbitrageOrderRecord, stopLossSpread), FIELD(ArbitrageOrderRecord, takeProfitSpread),
    FIELD(ArbitrageOrderRecord, trailLevel), FIELD(ArbitrageOrderRecord, closeOrderNo),
    FIELD(ArbitrageOrderRecord, closeTime), FIELD(ArbitrageOrderRecord, closeFillPrice),
    FIELD(ArbitrageOrderRecord, closeReason), FIELD(ArbitrageOrderRecord, legState),
    FIELD(ArbitrageOrderRecord, legRemaining), FIELD(ArbitrageOrderRecord, createTime),
};

// This table lists its own leading fields instead of using HEAD_FIELDS, because the exercise order
// has no market entry among them.
constexpr RecordField kExerciseFields[] = {
    FIELD(ExerciseOrderRecord, code), FIELD(ExerciseOrderRecord, accountSlot),
    FIELD(ExerciseOrderRecord, accountKey), TEXT_FIELD(ExerciseOrderRecord, instrumentId),
    FIELD(ExerciseOrderRecord, todayLongLots), FIELD(ExerciseOrderRecord, flags), FIELD(ExerciseOrderRecord, lots),
    FIELD(ExerciseOrderRecord, insertTime), FIELD(ExerciseOrderRecord, cancelTime),
    FIELD(ExerciseOrderRecord, exchangeLocalId), FIELD(ExerciseOrderRecord, systemNo),
    FIELD(ExerciseOrderRecord, result), FIELD(ExerciseOrderRecord, frontId), FIELD(ExerciseOrderRecord, sessionId),
    FIELD(ExerciseOrderRecord, execRef), FIELD(ExerciseOrderRecord, refFlags),
};

#undef HEAD_FIELDS
#undef TEXT_FIELD
#undef FIELD

// The fields of a table follow each other without overlap and end by `end`; the bytes they
// cover, so that a field left out of a table shows as a wrong count at compile time.
template <size_t N>
constexpr int CoveredBytes(const RecordField (&fields)[N], int end) {
    // `last` is the first byte after the previous field. A gap between fields is allowed and
    // merely stays uncounted: fields at 0 and 6 of 4 bytes each cover 8 bytes, not 10.
    int covered = 0, last = 0;
    for (const RecordField& f : fields) {
        // An offset below `last` means an overlap or a wrong order. The sum is computed as int, so
        // it cannot wrap at 16 bits. The result -1 equals none of the expected counts, so the
        // build stops.
        if (f.offset < last || f.offset + f.size > end) return -1;
        last = f.offset + f.size;
        covered += f.size;
    }
    return covered;
}
// A count equal to the end means there is no gap: every byte up to there belongs to a listed
// field. A change of layout has to be followed in both the table and these numbers.
static_assert(CoveredBytes(kOrderFields, 200) == 200);
static_assert(CoveredBytes(kFillFields, 84) == 84);
static_assert(CoveredBytes(kPositionFields, 291) == 291);
// Offsets count from the start of the whole record, so the 200 bytes of the order pass as one
// leading gap. Of the 37 bytes up to 237, 29 are covered.
static_assert(CoveredBytes(kConditionalFields, 237) == 37 - 8);     // two reserved blocks of 4
static_assert(CoveredBytes(kLegFields, 80) == 80 - 16);             // two slots of 4, 8 reserved
// The two legs take 2 * 80 = 160 bytes and are checked through kLegFields, which leaves 133 bytes
// for this table.
static_assert(CoveredBytes(kArbitrageFields, 298) == 298 - 160 - 5);  // the legs, 173 and 294-297
static_assert(CoveredBytes(kExerciseFields, 90) == 90 - 6);           // 49-52, 54 and 75

// Copies each field to the same offset it has in memory, shifted by `base` on both sides. Bytes
// outside the table are not written, so the caller clears `out` beforehand.
template <size_t N>
void Encode(const void* record, BYTE* out, const RecordField (&fields)[N], int base = 0) {
    const BYTE* src = (const BYTE*)record;
    for (const RecordField& f : fields) std::memcpy(out + base + f.offset, src + base + f.offset, f.size);
}

template <size_t N>
void Decode(const BYTE* in, void* record, const RecordField (&fields)[N], int base = 0) {
    BYTE* dst = (BYTE*)record;
    for (const RecordField& f : fields) {
        std::memcpy(dst + base + f.offset, in + base + f.offset, f.size);
        // The last byte of a text field is overwritten, so input that fills the whole width still
        // ends in a terminator, at the cost of its last character. A text field of size 8 at
        // offset 10 with base 0 gets its zero at byte 17.
        if (f.text) dst[base + f.offset + f.size - 1] = 0;
    }
}

}  // namespace

// `out` must have room for the whole record; no length is passed or checked. The same holds for
// the other overloads.
void EncodeRecord(const OrderRecord& record, BYTE* out) {
    // `record` is a reference, so sizeof gives the size of the record and not of a pointer.
    // Clearing comes before copying, otherwise it would wipe the fields.
    std::memset(out, 0, sizeof record);
    Encode(&record, out, kOrderFields);
}

void EncodeRecord(const FillRecord& record, BYTE* out) {
    std::memset(out, 0, sizeof record);
    Encode(&record, out, kFillFields);
}

void EncodeRecord(const PositionRecord& record, BYTE* out) {
    std::memset(out, 0, sizeof record);
    Encode(&record, out, kPositionFields);
}

void EncodeRecord(const ConditionalOrderRecord& record, BYTE* out) {
    // Clears the order and the conditional part together, so that the reserved blocks come out as
    // zeros whatever the record holds there in memory.
    std::memset(out, 0, sizeof record);
    // The order table fits unchanged because the order lies at offset 0 of the conditional order;
    // the second table already counts from the start of the whole record.
    Encode(&record, out, kOrderFields);
    Encode(&record, out, kConditionalFields);
}

void EncodeRecord(const ArbitrageOrderRecord& record, BYTE* out) {
    std::memset(out, 0, sizeof record);
    Encode(&record, out, kArbitrageFields);
    // The base moves from the first leg to the second by the size of one leg, 80 bytes. The slots
    // that kLegFields leaves out stay zero in the image.
    for (int i = 0; i < 2; ++i) Encode(&record, out, kLegFields, (int)(offsetof(ArbitrageOrderRecord, leg) + i * sizeof(ArbitrageLeg)));
}

void EncodeRecord(const ExerciseOrderRecord& record, BYTE* out) {
    // Bytes 49-52, 54 and 75 are in no table entry, so this is what gives them a defined value.
    std::memset(out, 0, sizeof record);
    Encode(&record, out, kExerciseFields);
}

// `in` must hold a complete image, as no length is checked. Values are taken as they come, apart
// from the text terminators; lot counts are not corrected here.
void DecodeRecord(const BYTE* in, OrderRecord& record) {
    record = OrderRecord {};
    Decode(in, &record, kOrderFields);
}

void DecodeRecord(const BYTE* in, FillRecord& record) {
    record = FillRecord {};
    Decode(in, &record, kFillFields);
}

void DecodeRecord(const BYTE* in, PositionRecord& record) {
    record = PositionRecord {};
    Decode(in, &record, kPositionFields);
}

void DecodeRecord(const BYTE* in, ConditionalOrderRecord& record) {
    // Resets the reserved blocks along with the rest, so a reused record keeps nothing of its
    // former content.
    record = ConditionalOrderRecord {};
    Decode(in, &record, kOrderFields);
    Decode(in, &record, kConditionalFields);
}

void DecodeRecord(const BYTE* in, ArbitrageOrderRecord& record) {
    record = ArbitrageOrderRecord {};
    Decode(in, &record, kArbitrageFields);
    // The variety and quote slots of both legs keep the values of a fresh record, since an image
    // carries none for them.
    for (int i = 0; i < 2; ++i) Decode(in, &record, kLegFields, (int)(offsetof(ArbitrageOrderRecord, leg) + i * sizeof(ArbitrageLeg)));
}

void DecodeRecord(const BYTE* in, ExerciseOrderRecord& record) {
    record = ExerciseOrderRecord {};
    Decode(in, &record, kExerciseFields);
}

namespace {

// The bytes of the fields that name a record, gathered in order for their check.
class CIdentityBytes {
public:
    // By value: the records are packed, and their fields bind to no reference.
    template <class T>
    CIdentityBytes& Add(T value) {
        // The value is gathered by its raw bytes, which is only meaningful for a type that memcpy
        // may copy.
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(m_bytes + m_n, &value, sizeof value);
        // Advances by the width of the deduced type, so the type of each argument is part of the
        // result. The widths added for one record must sum to no more than the 64 bytes of the
        // buffer.
        m_n += sizeof value;
        return *this;
    }
    // Only the bytes added so far enter the check, not the unused rest of the buffer.
    uint32_t Check() const { return CrcUpdate(m_bytes, (int)m_n); }

private:
    BYTE m_bytes[64] {};
    size_t m_n { 0 };
};

}  // namespace

// Built from what was ordered, not from how far it got: status, fills, order numbers and times do
// not enter, so the value stays the same while they change. The casts to BYTE matter, as the
// masked flags are an int and would otherwise add four bytes. Changing the order or width of the
// parts changes the value for every order. Being 32 bits, it can coincide for different orders.
uint32_t RecordIdentity(const OrderRecord& o) {
    // The close flags are left out: a send turns close today into close where the exchange
    // does not keep today's lots apart.
    return CIdentityBytes()
        .Add(o.accountKey)
        .Add(o.code.key)
        .Add((BYTE)(o.flags & (ORDER_SELL | ORDER_HEDGE)))
        .Add(o.lots)
        .Add(o.price)
        .Add((BYTE)(o.originFlags & (ORIGIN_CONDITIONAL | ORIGIN_ARBITRAGE)))
        .Add(o.arbitrageLeg)
        .Add(o.originStage)
        .Add(o.attributes)
        .Check();
}

// Stage, trigger and closing state are left out, so the value survives a change of them; the
// creation time tells apart otherwise equal orders of one account.
uint32_t RecordIdentity(const ConditionalOrderRecord& c) {
    return CIdentityBytes().Add(c.order.accountKey).Add(c.order.code.key).Add(c.kind).Add(c.createTime).Check();
}

// The legs enter in their order, so the same two contracts swapped give different bytes to check.
uint32_t RecordIdentity(const ArbitrageOrderRecord& a) {
    return CIdentityBytes().Add(a.accountKey).Add(a.leg[0].code.key).Add(a.leg[1].code.key).Add(a.createTime).Check();
}

namespace {

// A negative count becomes 0; zero and positive counts pass unchanged.
int32_t LotsCount(int32_t n) { return n < 0 ? 0 : n; }

}  // namespace

// `lots` is settled first because it bounds the other two: with lots 5, filled 7 becomes 5 and
// remaining -2 becomes 0, while lots -3 turns all three into 0. Filled and remaining are bounded
// separately, and their sum is not compared with `lots`. Since `lots` enters RecordIdentity,
// correcting a negative value also changes the identity.
void KeepLotsInRange(OrderRecord& record) {
    record.lots = LotsCount(record.lots);
    // The cast makes a temporary copy of the packed field, as std::min takes its arguments by
    // reference and needs both of one type.
    record.lotsFilled = std::min(LotsCount(record.lotsFilled), (int32_t)record.lots);
    record.lotsRemaining = std::min(LotsCount(record.lotsRemaining), (int32_t)record.lots);
}

void KeepLotsInRange(FillRecord& record) { record.lots = LotsCount(record.lots); }

// Works from the totals down: total lots, then today's lots, then what is closable or frozen of
// each. With 10 long lots, 12 today and 15 closable today, today's lots become 10 and then the
// closable ones 10; in the reverse order the closable count would stop at 12, above the corrected
// lots. Closable and frozen counts are not compared with each other.
void KeepLotsInRange(PositionRecord& record) {
    record.longLots = LotsCount(record.longLots);
    record.shortLots = LotsCount(record.shortLots);
    record.longTodayLots = std::min(LotsCount(record.longTodayLots), (int32_t)record.longLots);
    record.shortTodayLots = std::min(LotsCount(record.shortTodayLots), (int32_t)record.shortLots);
    record.longClosable = std::min(LotsCount(record.longClosable), (int32_t)record.longLots);
    record.shortClosable = std::min(LotsCount(record.shortClosable), (int32_t)record.shortLots);
    record.longTodayClosable = std::min(LotsCount(record.longTodayClosable), (int32_t)record.longTodayLots);
    record.shortTodayClosable = std::min(LotsCount(record.shortTodayClosable), (int32_t)record.shortTodayLots);
    record.longFrozen = std::min(LotsCount(record.longFrozen), (int32_t)record.longLots);
    record.shortFrozen = std::min(LotsCount(record.shortFrozen), (int32_t)record.shortLots);
    record.longFrozenToday = std::min(LotsCount(record.longFrozenToday), (int32_t)record.longTodayLots);
    record.shortFrozenToday = std::min(LotsCount(record.shortFrozenToday), (int32_t)record.shortTodayLots);
}

// The order book's records as the per-day files hold them: every field at its offset, reserved
// bytes and the in-memory slots of arbitrage legs as zeros, texts ended when read back.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Collections.h"
#include "trading/book/OrderBookRecords.h"

namespace {

// The bytes of one record, each field written at the offset the file format gives it.
class Golden {
public:
    // All bytes start at zero, so a gap that no field is written to states that the file must hold
    // zeros there.
    explicit Golden(size_t size) : m_v(size, 0) {}
    // at() throws when the offset lies past the record.
    Golden& u8(size_t at, int v) { m_v.at(at) = (BYTE)v; return *this; }
    // The width is part of the name, so a value is written in the size the format needs whatever
    // type the record's member has.
    Golden& i16(size_t at, int16_t v) { return raw(at, &v, 2); }
    Golden& i32(size_t at, int32_t v) { return raw(at, &v, 4); }
    Golden& f64(size_t at, double v) { return raw(at, &v, 8); }
    // The ending zero is not copied; the zero fill already provides it and the rest of the field.
    Golden& text(size_t at, const char* s) { return raw(at, s, std::strlen(s)); }
    // Seven key bytes and a two-byte index take nine bytes. In the records the next field starts
    // at offset 10, so byte 9 stays zero.
    Golden& code(size_t at, const char* key7, int16_t index) {
        raw(at, key7, 7);
        return i16(at + 7, index);
    }
    const std::vector<BYTE>& bytes() const { return m_v; }

private:
    Golden& raw(size_t at, const void* p, size_t n) {
        EXPECT_LE(at + n, m_v.size());
        std::memcpy(m_v.data() + at, p, n);
        return *this;
    }
    std::vector<BYTE> m_v;
};

// key7 must offer seven readable bytes, which is why a shorter code is passed with a zero added,
// as in "1m2409\0".
CodeItem Code(const char* key7, int16_t index) {
    CodeItem c {};
    std::memcpy(&c.key, key7, 7);
    c.index = index;
    return c;
}

template <class T>
std::vector<BYTE> Encoded(const T& record) {
    // The buffer is filled with 0xCC first. A byte the encoder skipped would keep that value and
    // differ from the expected zero.
    std::vector<BYTE> out(sizeof(T), 0xCC);
    EncodeRecord(record, out.data());
    return out;
}

// Decoding the golden bytes and encoding again gives the same bytes.
template <class T>
void ExpectRoundTrip(const Golden& g) {
    // Encoding compares the whole record at once, so a field that decoding misses shows up as a
    // difference unless its golden bytes equal the default.
    T back;
    DecodeRecord(g.bytes().data(), back);
    EXPECT_EQ(Encoded(back), g.bytes());
}

// An order with its fields filled, including negative numbers for the signed ones. It must be kept
// in step with SampleOrderBytes, which states the same values by offset.
OrderRecord SampleOrder() {
    OrderRecord o;
    o.code = Code("0cu2409", 17);
    o.accountSlot = 3;
    o.accountKey = -7;
    o.market = '0';
    std::strcpy(o.instrumentId, "cu2409");
    // The two flags combine to the 0x09 expected at offset 46.
    o.flags = ORDER_SELL | ORDER_CLOSE_TODAY;
    o.price = 71230.5;
    o.lots = 12;
    o.orderNo = 5501;
    o.status = 'p';
    o.orderTime = 1717580000;
    o.fillPrice = 71220.0;
    o.lotsFilled = 4;
    o.lotsRemaining = 8;
    o.systemNo = 998877;
    o.reportTime = 1717580003;
    o.cancelTime = 1717580100;
    o.orderRef = 0x00010203;
    o.decimals = 1;
    o.cancelMark = 'h';
    o.createTime = 1717579999;
    // Combines to 0x12, which is expected at offset 106.
    o.stopFlags = STOP_LOSS | STOP_FROM_FILL;
    o.stopLossPrice = 70000.25;
    o.takeProfitPrice = 73000.75;
    o.trailDistance = 50.0;
    o.stopLossOffset = -120.0;
    o.takeProfitOffset = 240.0;
    o.trailLevel = 71100.0;
    o.originFlags = ORIGIN_CONDITIONAL;
    o.arbitrageLeg = 1;
    o.originStage = 5;
    o.followUp = 42;
    o.originIndex = 9;
    o.fundState = 5;
    o.frozenMargin = 85476.6;
    o.frontId = 2;
    o.sessionId = -559038737;
    o.ctpSequence = 314;
    o.handlingFlags = 0x91;
    o.progressFlags = 0x13;
    o.batchNo = 41;
    o.resendPrice = 71240.0;
    o.rollTarget = 18;
    o.attributes = 0x05;
    return o;
}

// Fields follow each other without alignment: the flags take byte 46, the price bytes 47 to 54,
// and the lots start at 55. The conditional order reuses these bytes, as its record begins with a
// whole order.
Golden& SampleOrderBytes(Golden& g) {
    return g.code(0, "0cu2409", 17).i16(10, 3).i16(12, -7).u8(14, '0').text(15, "cu2409").u8(46, 0x09)
        .f64(47, 71230.5).i32(55, 12).i32(59, 5501).u8(63, 'p').i32(64, 1717580000).f64(68, 71220.0)
        .i32(76, 4).i32(80, 8).i32(84, 998877).i32(88, 1717580003).i32(92, 1717580100).i32(96, 0x00010203)
        .u8(100, 1).u8(101, 'h').i32(102, 1717579999).u8(106, 0x12).f64(107, 70000.25).f64(115, 73000.75)
        .f64(123, 50.0).f64(131, -120.0).f64(139, 240.0).f64(147, 71100.0).u8(155, 1).u8(156, 1).u8(157, 5)
        .i16(158, 42).i16(160, 9).u8(162, 5).f64(163, 85476.6).i32(171, 2).i32(175, -559038737).i32(179, 314)
        .u8(183, 0x91).u8(184, 0x13).i32(185, 41).f64(189, 71240.0).i16(197, 18).u8(199, 0x05);
}

// Lots worked out from a peer's funds stay a count, whatever the funds.
TEST(OrderBookRecordTest, LotsFromAQuotientAreAWholeCountInRange) {
    // Fractions are cut off and not rounded, so 2.9 gives 2. Negative values and NaN give 0, and
    // anything too large stops at INT32_MAX, since converting such a double directly to an integer
    // is undefined in C++.
    const struct {
        double quotient;
        int32_t lots;
    } cases[] = { { 2.9, 2 }, { 0.99, 0 }, { -5, 0 }, { 2147483646.5, 2147483646 }, { 1e300, INT32_MAX },
                  { std::numeric_limits<double>::infinity(), INT32_MAX }, { std::numeric_limits<double>::quiet_NaN(), 0 } };
    for (const auto& c : cases) EXPECT_EQ(WholeLots(c.quotient), c.lots) << c.quotient;
    // Adding stops at the ends of the range instead of wrapping round to the other sign.
    EXPECT_EQ(AddLots(INT32_MAX, 5), INT32_MAX);
    EXPECT_EQ(AddLots(INT32_MIN, -5), INT32_MIN);
    // The minus is applied in 64 bits because 2147483648 does not fit in 32, so the second
    // argument has to be that wide too.
    EXPECT_EQ(AddLots(3, -(int64_t)INT32_MIN), INT32_MAX);
}

TEST(OrderBookRecordTest, AnOrderIsWrittenFieldByFieldAtItsOffsets) {
    Golden g(200);
    SampleOrderBytes(g);
    // Encoding is checked against the hand-written offsets first. A round trip alone would also
    // pass if encoder and decoder shared the same wrong offset.
    EXPECT_EQ(Encoded(SampleOrder()), g.bytes());
    ExpectRoundTrip<OrderRecord>(g);
}

TEST(OrderBookRecordTest, AFillIsWrittenFieldByFieldAtItsOffsets) {
    FillRecord f;
    // The code has five characters, so the sixth byte of its part of the key is an explicit zero.
    f.code = Code("1m2409\0", 230);
    f.accountSlot = 1;
    f.accountKey = 300;
    f.market = '1';
    std::strcpy(f.instrumentId, "m2409");
    f.flags = ORDER_CLOSE;
    f.price = 3456.0;
    f.lots = 2;
    f.tradeTime = 1717580010;
    f.tradeNo = 77;
    f.orderSystemNo = 12345;
    f.orderNo = 5501;
    // -1 is stored as a signed number, four bytes of 0xFF at offset 75.
    f.orderLotsRemaining = -1;
    f.tasContract = 1;
    f.ctpSequence = 88;
    Golden g(84);
    g.code(0, "1m2409\0", 230).i16(10, 1).i16(12, 300).u8(14, '1').text(15, "m2409").u8(46, 2).f64(47, 3456.0)
        .i32(55, 2).i32(59, 1717580010).i32(63, 77).i32(67, 12345).i32(71, 5501).i32(75, -1).u8(79, 1).i32(80, 88);
    EXPECT_EQ(Encoded(f), g.bytes());
    ExpectRoundTrip<FillRecord>(g);
}

TEST(OrderBookRecordTest, APositionIsWrittenFieldByFieldAtItsOffsets) {
    PositionRecord p;
    p.code = Code("0au2412", 40);
    p.accountSlot = 2;
    p.accountKey = 11;
    p.market = '0';
    std::strcpy(p.instrumentId, "au2412");
    Golden g(291);
    g.code(0, "0au2412", 40).i16(10, 2).i16(12, 11).u8(14, '0').text(15, "au2412");
    // Every number field gets a value made from its offset, so a field one byte off shows.
    auto i32 = [&](int32_t& field, size_t at) { field = (int32_t)(at * 1000 + 7); g.i32(at, field); };
    // longAvgPrice at offset 50 becomes 50.25, and by the rule for integers longLots at 46 becomes
    // 46007. Field and expected bytes are set in one call, so the two cannot drift apart.
    auto f64 = [&](double& field, size_t at) { field = at + 0.25; g.f64(at, field); };
    i32(p.longLots, 46); f64(p.longAvgPrice, 50); f64(p.longOpenAvgPrice, 58); f64(p.longMarkProfit, 66);
    i32(p.longTodayLots, 74); i32(p.shortLots, 78); f64(p.shortAvgPrice, 82); f64(p.shortOpenAvgPrice, 90);
    f64(p.shortMarkProfit, 98); i32(p.shortTodayLots, 106); f64(p.lastPrice, 110);
    // The hedge is a single byte and too small for the offset rule, so it gets a fixed value on
    // both sides.
    p.hedge = 0x10;
    g.u8(118, 0x10);
    f64(p.markProfit, 119); i32(p.lastTradeNo, 127); i32(p.updateTime, 131); i32(p.longFrozen, 135);
    i32(p.shortFrozen, 139); i32(p.longFrozenToday, 143); i32(p.shortFrozenToday, 147);
    f64(p.longOldAvgPrice, 151); f64(p.shortOldAvgPrice, 159); f64(p.longTodayAvgPrice, 167);
    f64(p.shortTodayAvgPrice, 175); i32(p.longClosable, 183); i32(p.shortClosable, 187);
    i32(p.longTodayClosable, 191); i32(p.shortTodayClosable, 195); f64(p.longOldPositionCost, 199);
    f64(p.shortOldPositionCost, 207); f64(p.longOldOpenCost, 215); f64(p.shortOldOpenCost, 223);
    f64(p.longTodayOpenCost, 231); f64(p.shortTodayOpenCost, 239); f64(p.longMargin, 247); f64(p.shortMargin, 255);
    f64(p.longFloatProfit, 263); f64(p.shortFloatProfit, 271);
    // The stops are 16-bit fields. Together they take bytes 279 to 282, so the next number starts
    // at 283.
    p.longStop = 3;
    p.shortStop = -2;
    g.i16(279, 3).i16(281, -2);
    // The last field covers bytes 287 to 290, which completes the 291 bytes.
    i32(p.exerciseFrozen, 283); i32(p.abandonFrozen, 287);
    EXPECT_EQ(Encoded(p), g.bytes());
    ExpectRoundTrip<PositionRecord>(g);
}

TEST(OrderBookRecordTest, AConditionalOrderIsItsOrderThenItsOwnFieldsWithReservedBytesZero) {
    ConditionalOrderRecord c;
    c.order = SampleOrder();
    c.stage = 0x85;
    c.kind = 2;
    c.triggerPrice = 70500.5;
    c.triggerAbove = 1;
    c.closeOrderNo = 6602;
    // The expected bytes 215 to 218 stay zero although memory holds a value here.
    c.reserved215[1] = 0x5A;  // whatever memory holds there never reaches the file
    c.closeState = 0x40;
    c.closeFillPrice = 70480.0;
    c.closeReason = 4;
    c.createTime = 1717581234;
    // These are the last four bytes, 233 to 236, and they must be written as zero too.
    c.reserved233[3] = 0xA5;
    Golden g(237);
    // The order fills bytes 0 to 199, so the fields of the conditional order itself start at 200.
    SampleOrderBytes(g);
    g.u8(200, 0x85).u8(201, 2).f64(202, 70500.5).u8(210, 1).i32(211, 6602).u8(219, 0x40).f64(220, 70480.0)
        .u8(228, 4).i32(229, 1717581234);
    EXPECT_EQ(Encoded(c), g.bytes());
    ExpectRoundTrip<ConditionalOrderRecord>(g);
}

TEST(OrderBookRecordTest, AnArbitrageOrderWritesItsLegsWithoutTheirVarietyAndQuoteSlots) {
    ArbitrageOrderRecord a;
    a.accountSlot = 4;
    a.accountKey = 21;
    const char* keys[2] = { "0rb2410", "0rb2501" };
    const char* ids[2] = { "rb2410", "rb2501" };
    for (int i = 0; i < 2; ++i) {
        ArbitrageLeg& leg = a.leg[i];
        // The two legs get different values, so legs written in swapped order would show.
        leg.code = Code(keys[i], (int16_t)(100 + i));
        std::strcpy(leg.instrumentId, ids[i]);
        leg.ratio = (int16_t)(1 + i);
        leg.decimals = 0;
        leg.priceDivisor = 1;
        leg.varietySlot = 0xDEADBEEF;  // a run-time reference must not reach the file
        leg.bid = 3500.0 + i;
        leg.ask = 3501.0 + i;
        leg.quoteSlot = 0xFEEDFACE;
        // Reserved memory is filled too, and the golden bytes have no entry for it.
        leg.reserved72[0] = 0x77;
    }
    a.flags = 0x27;
    a.stage = 0x46;
    a.direction = 1;
    a.offsets = 3;
    a.copies = 5;
    a.spreadDecimals = 2;
    a.triggerSpread = -12.5;
    a.triggerAbove = 1;
    a.openOrderNo[0] = 11;
    a.openOrderNo[1] = 12;
    a.openTime = 1717582000;
    a.openFillPrice[0] = 3500.0;
    a.openFillPrice[1] = 3512.0;
    a.entrySpread = -12.0;
    a.trailDistance = 4.0;
    a.stopLossSpread = -20.0;
    a.takeProfitSpread = 8.0;
    a.trailLevel = -9.0;
    a.closeOrderNo[0] = 21;
    a.closeOrderNo[1] = 22;
    a.closeTime = 1717583000;
    a.closeFillPrice[0] = 3510.0;
    a.closeFillPrice[1] = 3519.0;
    a.closeReason = 1;
    a.legState[0] = 0x80;
    a.legState[1] = 0x40;
    a.legRemaining[0] = 0;
    a.legRemaining[1] = 3;
    a.createTime = 1717581000;
    Golden g(298);
    g.i16(0, 4).i16(2, 21);
    for (int i = 0; i < 2; ++i) {
        // A leg takes 80 bytes after the four bytes of account fields: the first starts at 4 and
        // the second at 84, which puts the order's flags at 164.
        size_t at = 4 + 80 * i;
        // The gaps from leg offset 48 and from 68 are the two slots, and they are expected as
        // zeros despite the values set above.
        g.code(at, keys[i], (int16_t)(100 + i)).text(at + 10, ids[i]).i16(at + 41, (int16_t)(1 + i)).u8(at + 43, 0)
            .i32(at + 44, 1).f64(at + 52, 3500.0 + i).f64(at + 60, 3501.0 + i);
    }
    g.u8(164, 0x27).u8(165, 0x46).u8(166, 1).u8(167, 3).i32(168, 5).u8(172, 2).f64(174, -12.5).u8(182, 1)
        .i32(183, 11).i32(187, 12).i32(191, 1717582000).f64(195, 3500.0).f64(203, 3512.0).f64(211, -12.0)
        .f64(219, 4.0).f64(227, -20.0).f64(235, 8.0).f64(243, -9.0).i32(251, 21).i32(255, 22)
        .i32(259, 1717583000).f64(263, 3510.0).f64(271, 3519.0).u8(279, 1).u8(280, 0x80).u8(281, 0x40)
        .i32(282, 0).i32(286, 3).i32(290, 1717581000);
    EXPECT_EQ(Encoded(a), g.bytes());
    ExpectRoundTrip<ArbitrageOrderRecord>(g);

    // Slots filled in a file are not taken over either.
    std::vector<BYTE> file = g.bytes();
    // 52 and 132 are leg offset 48 of the two legs, and 72 and 152 are leg offset 68.
    for (size_t at : { 52, 72, 132, 152 }) std::memset(file.data() + at, 0xAB, 4);
    ArbitrageOrderRecord back;
    DecodeRecord(file.data(), back);
    EXPECT_EQ(back.leg[0].varietySlot, 0u);
    EXPECT_EQ(back.leg[0].quoteSlot, 0u);
    EXPECT_EQ(back.leg[1].varietySlot, 0u);
    EXPECT_EQ(back.leg[1].quoteSlot, 0u);
    // The bid starts right after the variety slot, at offset 136, so this shows that skipping the
    // slot did not shift the fields after it.
    EXPECT_EQ(back.leg[1].bid, 3501.0);
}

TEST(OrderBookRecordTest, AnExerciseOrderIsWrittenFieldByFieldAtItsOffsets) {
    ExerciseOrderRecord e;
    // The key uses all seven bytes, so there is no zero between it and the index.
    e.code = Code("1m2409C", 501);
    e.accountSlot = 6;
    e.accountKey = 8;
    std::strcpy(e.instrumentId, "m2409-C-3000");
    e.todayLongLots = 3;
    e.flags = 0x42;
    e.lots = 2;
    e.insertTime = 1717584000;
    e.cancelTime = 1717584500;
    e.exchangeLocalId = 1234;
    e.systemNo = 567890;
    e.result = '1';
    e.frontId = 3;
    e.sessionId = 4;
    e.execRef = 99;
    e.refFlags = 0x80;
    Golden g(90);
    // This record has no market byte, so the instrument id starts at 14 and not at 15 as in the
    // order. Bytes 49 to 52, 54 and 75 have no entry and must be zero.
    g.code(0, "1m2409C", 501).i16(10, 6).i16(12, 8).text(14, "m2409-C-3000").i32(45, 3).u8(53, 0x42).i32(55, 2)
        .i32(59, 1717584000).i32(63, 1717584500).i32(67, 1234).i32(71, 567890).u8(76, '1').i32(77, 3).i32(81, 4)
        .i32(85, 99).u8(89, 0x80);
    EXPECT_EQ(Encoded(e), g.bytes());
    ExpectRoundTrip<ExerciseOrderRecord>(g);
}

TEST(OrderBookRecordTest, ANewOrderIsZeroButItsFollowUpIndexAndANewConditionalOrderIsAllZero) {
    std::vector<BYTE> order = Encoded(OrderRecord {});
    std::vector<BYTE> expected(200, 0);
    // Bytes 158 and 159 hold followUp, and 0xFFFF is -1. A zero there would link a new order to
    // the first one in the list.
    expected[158] = expected[159] = 0xFF;
    EXPECT_EQ(order, expected);

    ConditionalOrderRecord c;
    // The order inside a conditional order starts with followUp 0, not with the -1 of an order
    // standing alone, so that the whole new record is zero.
    EXPECT_EQ(c.order.followUp, 0);
    EXPECT_EQ(Encoded(c), std::vector<BYTE>(237, 0));
    // As the lists make them: value-initialised elements.
    CArray<ConditionalOrderRecord> list;
    // Two elements, growing by 200. The list makes them itself, so this checks that they get the
    // same zeros as a record declared directly.
    list.SetSize(2, 200);
    EXPECT_EQ(Encoded(list[1]), std::vector<BYTE>(237, 0));
}

TEST(OrderBookRecordTest, ATextFieldReadFromAFileAlwaysEnds) {
    // With no zero byte in the whole record, the text can end only where the decoder puts an end.
    std::vector<BYTE> file(200, 'x');
    OrderRecord o;
    DecodeRecord(file.data(), o);
    // The field has 31 bytes; the last is overwritten with zero and 30 characters remain.
    EXPECT_EQ(std::strlen(o.instrumentId), 30u);
    std::vector<BYTE> legs(298, 'y');
    ArbitrageOrderRecord a;
    DecodeRecord(legs.data(), a);
    // Both legs are checked, as each has an instrument id of its own that needs an end.
    EXPECT_EQ(std::strlen(a.leg[0].instrumentId), 30u);
    EXPECT_EQ(std::strlen(a.leg[1].instrumentId), 30u);
}

}  // namespace

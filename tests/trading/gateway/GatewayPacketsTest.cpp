// The own gateway's packets byte for byte, and the answer header's length checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "trading/gateway/GatewayPackets.h"

namespace {

// Builds gateway packets from sample records and compares them with bytes written out as hex, so a
// moved field, a changed width or another byte order fails. Hex turns a range of a packet into
// that text, clipped at the packet's end, and SampleOrder with kOrderBytes gives the order and its
// expected 49 bytes for both insert and cancel. The later tests build answers, overwrite single
// header fields and read them back.
std::string Hex(const std::vector<BYTE>& p, size_t from = 0, size_t n = std::string::npos) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string out;
    const size_t end = n == std::string::npos ? p.size() : std::min(p.size(), from + n);
    for (size_t i = from; i < end; ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
    return out;
}

OrderRecord SampleOrder() {
    OrderRecord o;
    o.accountSlot = 2;
    o.accountKey = 0x0107;
    o.market = '0';
    std::strcpy(o.instrumentId, "rb2610");
    o.flags = ORDER_SELL | ORDER_CLOSE;
    o.price = 3650.0;
    o.lots = 5;
    o.lotsFilled = 2;
    o.orderNo = 0x01020304;
    o.systemNo = 0x0A0B0C0D;
    // The header has two bytes for this number, so only the low word 0x1234 is sent, as 3412.
    o.orderRef = 0x7FFF1234;
    o.decimals = 1;
    return o;
}

// Slot, key, market character, 31 bytes of instrument id, flags, price 3650.0, 5 lots.
const std::string kOrderBytes = "0200" "0701" "30" "726232363130" + std::string(50, '0') + "03" "000000000084AC40" "05000000";

TEST(GatewayPacketsTest, OrderInsertAndCancelAreTheOrdersBytesBehindTheHeader) {
    const OrderRecord o = SampleOrder();
    const std::vector<BYTE> insert = MakeGatewayOrderInsert(o);
    ASSERT_EQ(insert.size(), 61u);
    // Type 0x0800, length 61, the order's local number, its decimals, count 1.
    EXPECT_EQ(Hex(insert, 0, 12), "00083D000000" "3412" "0100" "0100");
    EXPECT_EQ(Hex(insert, 12), kOrderBytes);

    const std::vector<BYTE> cancel = MakeGatewayCancel(o, 2);
    ASSERT_EQ(cancel.size(), 73u);
    // The word after the order's number is the second argument, 2, not the record's own decimals
    // of 1. Length 0x49 is 73: an insert's 61 bytes and three four-byte fields.
    EXPECT_EQ(Hex(cancel, 0, 12), "000949000000" "3412" "0200" "0100");
    EXPECT_EQ(Hex(cancel, 12, 49), kOrderBytes);
    // Lots still open, the order number, the exchange system number.
    EXPECT_EQ(Hex(cancel, 61), "03000000" "04030201" "0D0C0B0A");
}

TEST(GatewayPacketsTest, AccountPacketsCarrySlotAndKey) {
    const struct {
        WORD type;
        const char* head;
    } cases[] = {
        { GW_QUERY_FUNDS, "0040" }, { GW_QUERY_FUNDS + 0x100, "0041" }, { GW_QUERY_FUNDS + 0x200, "0042" },
        { GW_QUERY_FUNDS + 0x300, "0043" }, { GW_SETTLEMENT_CONFIRM, "0011" },
    };
    for (const auto& c : cases) {
        const std::vector<BYTE> p = MakeGatewayAccountPacket(c.type, 3, -2, 0xABCD);
        // The key -2 goes out as a signed 16-bit number, low byte first: FEFF.
        EXPECT_EQ(Hex(p), std::string(c.head) + "10000000" "CDAB" "0000" "0100" "0300" "FEFF") << c.head;
    }
}

TEST(GatewayPacketsTest, TheAccountsMessageCarriesOnlyTheAccountsOfTheKey) {
    AccountRecord accounts[3];
    const char* ids[] = { "88001", "88002", "88003" };
    for (int i = 0; i < 3; ++i) {
        accounts[i].accountSlot = (WORD)i;
        accounts[i].accountKey = (int16_t)(10 + i);
        std::strcpy(accounts[i].accountId, ids[i]);
        std::strcpy(accounts[i].password, "secret");
    }
    // The keys are 10, 11 and 12, so key 11 picks slot 1 alone: the 12-byte header and one 39-byte
    // entry make 51, or 0x33.
    const std::vector<BYTE> p = MakeGatewayAccountsMessage(accounts, 3, 11, 9);
    ASSERT_EQ(p.size(), 12u + 39u);
    EXPECT_EQ(Hex(p, 0, 12), "0001" "33000000" "0900" "0000" "0100");
    EXPECT_EQ(Hex(p, 12, 4), "0100" "0B00");
    EXPECT_EQ(std::string((const char*)p.data() + 16), "88002");
    EXPECT_EQ(std::string((const char*)p.data() + 34), "secret");
    // A key without accounts gives an empty vector, not a header with count 0.
    EXPECT_TRUE(MakeGatewayAccountsMessage(accounts, 3, 99, 9).empty());
}

TEST(GatewayPacketsTest, TheLegCheckHasItsFieldsAtTheirOffsets) {
    const GatewayLegCheck check { 1, 4, 7, '1', "m2609", 4, 2950.5, 321 };
    const std::vector<BYTE> p = MakeGatewayLegCheck(check, 0x0102);
    ASSERT_EQ(p.size(), 59u);
    EXPECT_EQ(Hex(p, 0, 17), "000D" "3B000000" "0201" "0100" "0100" "0400" "0700" "31");
    EXPECT_EQ(std::string((const char*)p.data() + 17), "m2609");
    // The id field covers bytes 17 to 47. After the five characters of m2609 come 26 zeros, 25
    // checked here and the last one below.
    EXPECT_EQ(Hex(p, 22, 25), std::string(50, '0'));
    EXPECT_EQ(Hex(p, 47), "00" "04" "00000000000DA740" "4101");
}

TEST(GatewayPacketsTest, AnAnswerIsReadOnlyWhenItsLengthFitsThePacket) {
    std::vector<BYTE> good = MakeGatewayAnswer(0x8801, 5, 0, 1, 0, 0, 7, "123456789", 9);
    GatewayAnswer a {};
    ASSERT_TRUE(ReadGatewayAnswer(good.data(), (int)good.size(), a));
    EXPECT_EQ(a.Class(), 0x88);
    EXPECT_TRUE(a.Ok());
    EXPECT_EQ(a.length, 27u);
    // Padding after the length (an envelope's last block) is allowed.
    good.resize(32);
    EXPECT_TRUE(ReadGatewayAnswer(good.data(), (int)good.size(), a));
    const struct {
        int n;
        DWORD length;
    } bad[] = { { 17, 17 }, { 27, 28 }, { 27, 17 }, { 27, 0 }, { 27, 0xFFFFFFFF } };
    // The header takes 18 bytes, the data 9. Refused are a packet shorter than the header, a
    // length past the packet's end and lengths under 18. Read as signed, 0xFFFFFFFF would be -1
    // and slip past a check of the upper bound alone.
    for (const auto& c : bad) {
        std::vector<BYTE> p = MakeGatewayAnswer(0x8801, 5, 0, 1, 0, 0, 7, "123456789", 9);
        GwPut<DWORD>(p.data(), 2, c.length);
        p.resize((size_t)c.n);
        EXPECT_FALSE(ReadGatewayAnswer(p.data(), c.n, a)) << c.n << " " << c.length;
    }
}

TEST(GatewayPacketsTest, AnErrorTextStaysInsideItsPacket) {
    std::vector<BYTE> p = MakeGatewayAnswer(0x8800, 5, 0, 1, 200, 0, 7, "refused", 7);
    GatewayAnswer a {};
    ASSERT_TRUE(ReadGatewayAnswer(p.data(), (int)p.size(), a));
    EXPECT_EQ(std::string(GatewayErrorText(p.data(), a)), "refused");
    // The word at offset 12 limits the text: with 3 there, only "ref" comes back although all
    // seven characters are still in the packet.
    GwPut<WORD>(p.data(), 12, 3);
    ASSERT_TRUE(ReadGatewayAnswer(p.data(), (int)p.size(), a));
    EXPECT_EQ(std::string(GatewayErrorText(p.data(), a)), "ref");
}

}  // namespace

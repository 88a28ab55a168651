// The enciphered envelope of the gateway link and the 8-digit codes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "trading/book/Crc.h"
#include "trading/gateway/Des.h"
#include "trading/gateway/GatewayEnvelope.h"

namespace {

// The gateway key is global state, so it is set before each test and cleared after it. A test that
// clears or changes it midway therefore does not affect the next one.
class EnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SetGatewayKey("Tq3#Lw8z")); }
    void TearDown() override { SetGatewayKey(""); }

    // The length and CRC sit at offsets 2 and 6, which need not be aligned for a DWORD, hence the
    // copy. The caller must leave four bytes from the offset on.
    static DWORD U32(const std::vector<BYTE>& v, size_t at) {
        DWORD x;
        std::memcpy(&x, v.data() + at, 4);
        return x;
    }
};

// The layout adds up as 2 marker bytes, 4 of length, 4 of CRC, 8 of enciphered session code and 8
// of enciphered body: 26. The length field counts the whole envelope, itself included.
TEST_F(EnvelopeTest, AnEightByteBodyMakesTwentySixBytesAsTheGatewayReadsThem) {
    const BYTE body[8] = { 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H' };
    std::vector<BYTE> env = MakeGatewayEnvelope(body, 8, "00071234");
    ASSERT_EQ(env.size(), 26u);
    EXPECT_EQ(env[0], 0xFF);
    EXPECT_EQ(env[1], 0xFF);
    EXPECT_EQ(U32(env, 2), 26u);
    // The CRC starts after its own field, at offset 10, and runs to the end: 26 - 10 = 16 bytes,
    // all of them enciphered.
    EXPECT_EQ(U32(env, 6), CrcUpdate(env.data() + 10, 16));
    BYTE code[8], plain[8];
    // Two keys are in play: the gateway key opens only the session code, and the code's 8 digits
    // are then the key of the body.
    DesDecipherBlock(env.data() + 10, "Tq3#Lw8z", code);
    EXPECT_EQ(std::string((const char*)code, 8), "00071234");
    DesDecipherBlock(env.data() + 18, "00071234", plain);
    EXPECT_EQ(std::vector<BYTE>(plain, plain + 8), std::vector<BYTE>(body, body + 8));

    std::vector<BYTE> opened;
    ASSERT_TRUE(OpenGatewayEnvelope(env.data(), (int)env.size(), opened));
    EXPECT_EQ(opened, std::vector<BYTE>(body, body + 8));
}

TEST_F(EnvelopeTest, AShortBodyComesBackPaddedToWholeBlocks) {
    std::vector<BYTE> env = MakeGatewayEnvelope("hello", 5, "12345678");
    // Five bytes fill up to one block, so the size is the same 26 as for eight. Nothing in the
    // envelope records the 5, which is why the zeros stay in the opened body.
    ASSERT_EQ(env.size(), 26u);
    std::vector<BYTE> opened;
    ASSERT_TRUE(OpenGatewayEnvelope(env.data(), (int)env.size(), opened));
    EXPECT_EQ(opened, (std::vector<BYTE> { 'h', 'e', 'l', 'l', 'o', 0, 0, 0 }));
    EXPECT_TRUE(MakeGatewayEnvelope("x", 0, "12345678").empty());
}

// Every byte the CRC covers, and a length field outside the payload, make the envelope fail
// before anything is deciphered.
TEST_F(EnvelopeTest, AnAlteredOrMislabelledEnvelopeIsDropped) {
    std::vector<BYTE> good = MakeGatewayEnvelope("0123456789abcdef", 16, "87654321");
    std::vector<BYTE> body;
    // The loop starts at the CRC field, since the marker and length before it are outside the CRC.
    // Flipping one bit there or in the covered bytes breaks the match.
    for (size_t i = 6; i < good.size(); ++i) {
        std::vector<BYTE> bad = good;
        bad[i] ^= 0x20;
        EXPECT_FALSE(OpenGatewayEnvelope(bad.data(), (int)bad.size(), body)) << "byte " << i;
    }
    // The fixed part takes 18 bytes, so 17 is one too few, and one more than the 34 bytes present
    // points past the end. The last value would be -1 if read as a signed int.
    for (DWORD n : { 0u, 17u, (DWORD)good.size() + 1, 0xFFFFFFFFu }) {
        std::vector<BYTE> bad = good;
        std::memcpy(bad.data() + 2, &n, 4);
        EXPECT_FALSE(OpenGatewayEnvelope(bad.data(), (int)bad.size(), body)) << "n " << n;
    }
    EXPECT_FALSE(OpenGatewayEnvelope(good.data(), 17, body));
    // Without a key both directions refuse, even for an envelope that opened under the key it was
    // made with.
    SetGatewayKey("");
    EXPECT_FALSE(OpenGatewayEnvelope(good.data(), (int)good.size(), body));
    EXPECT_TRUE(MakeGatewayEnvelope("x", 1, "12345678").empty());
}

// An envelope of a sender whose key is another passes the CRC (it covers the enciphered bytes)
// but its session code comes out as no 8 digits: it is dropped, not opened into noise.
TEST_F(EnvelopeTest, AnEnvelopeUnderAnotherKeyIsNotOpened) {
    std::vector<BYTE> env = MakeGatewayEnvelope("0123456789abcdef", 16, "87654321", "Other#Ky");
    ASSERT_EQ(env.size(), 34u);
    EXPECT_EQ(U32(env, 6), CrcUpdate(env.data() + 10, 24));
    std::vector<BYTE> body;
    EXPECT_FALSE(OpenGatewayEnvelope(env.data(), (int)env.size(), body));
    EXPECT_TRUE(body.empty());
    ASSERT_TRUE(OpenGatewayEnvelope(env.data(), (int)env.size(), body, "Other#Ky"));
    EXPECT_EQ(std::string((const char*)body.data(), 16), "0123456789abcdef");
}

TEST(RandomDigitsTest, AlwaysEightDigitsWithLeadingZeros) {
    char out[9];
    // Each number supplies four digits, its remainder by 10000 with leading zeros: 7 gives 0007
    // and 32767 gives 2767. The buffer needs a ninth byte for the terminator.
    FormatRandomDigits8(7, 32767, out);
    EXPECT_STREQ(out, "00072767");
    FormatRandomDigits8(0, 10000, out);
    EXPECT_STREQ(out, "00000000");
    // The set counts distinct codes. At least 16 of the 20 must differ, which leaves room for a
    // chance repeat.
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        MakeRandomDigits8(out);
        ASSERT_EQ(std::strlen(out), 8u);
        EXPECT_EQ(std::string(out).find_first_not_of("0123456789"), std::string::npos);
        seen.insert(out);
    }
    EXPECT_GT(seen.size(), 15u);  // codes made together differ
}

TEST(GatewayKeyTest, OnlyEightCharactersMakeAKey) {
    EXPECT_FALSE(SetGatewayKey("short"));
    // A refused key leaves the stored one empty, not partly filled.
    EXPECT_EQ(g_GatewayKey[0], 0);
    EXPECT_FALSE(SetGatewayKey("ninechars"));
    EXPECT_TRUE(SetGatewayKey("Tq3#Lw8z"));
    EXPECT_STREQ(g_GatewayKey, "Tq3#Lw8z");
    SetGatewayKey("");
}

}  // namespace

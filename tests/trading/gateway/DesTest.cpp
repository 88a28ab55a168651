// DES against the published known answers, the ECB padding rules and the program's CRC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trading/book/Crc.h"
#include "trading/gateway/Des.h"

namespace {

std::vector<BYTE> Hex(const std::string& hex) {
    std::vector<BYTE> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back((BYTE)std::stoul(hex.substr(i, 2), nullptr, 16));
    return out;
}

struct DesCase {
    const char* key;
    const char* plain;
    const char* cipher;
};
class DesKnownAnswerTest : public ::testing::TestWithParam<DesCase> {};

// The ECB example of FIPS 81 and entries of the variable-plaintext and variable-key tables of
// NIST SP 800-17.
TEST_P(DesKnownAnswerTest, EnciphersAndDeciphersTheStandardsVectors) {
    const DesCase& c = GetParam();
    std::vector<BYTE> key = Hex(c.key), plain = Hex(c.plain), cipher = Hex(c.cipher);
    std::vector<BYTE> out(plain.size());
    ASSERT_EQ(DesEncipherEcb(plain.data(), (int)plain.size(), key.data(), out.data()), (int)plain.size());
    EXPECT_EQ(out, cipher);
    ASSERT_EQ(DesDecipherEcb(cipher.data(), (int)cipher.size(), key.data(), out.data()), (int)cipher.size());
    EXPECT_EQ(out, plain);
}
INSTANTIATE_TEST_SUITE_P(Fips, DesKnownAnswerTest, ::testing::Values(
    DesCase{"0123456789ABCDEF", "4E6F772069732074" "68652074696D6520" "666F7220616C6C20",
            "3FA40E8A984D4815" "6A271787AB8883F9" "893D51EC4B563B53"},
    DesCase{"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    DesCase{"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    DesCase{"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    // The parity bits play no part: the same key with every low bit flipped.
    DesCase{"0000000000000000", "8000000000000000", "95F8A5E5DD31D900"}));

TEST(DesEcbTest, PadsATailWithZerosAndDeciphersWholeBlocksOnly) {
    const char* key = "12345678";
    BYTE nine[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    BYTE out[16] = {};
    ASSERT_EQ(DesEncipherEcb(nine, 9, key, out), 16);
    BYTE tail[8] = { 9, 0, 0, 0, 0, 0, 0, 0 }, expected[8];
    DesEncipherBlock(tail, key, expected);
    EXPECT_EQ(std::vector<BYTE>(out + 8, out + 16), std::vector<BYTE>(expected, expected + 8));

    BYTE plain[16] = {};
    EXPECT_EQ(DesDecipherEcb(out, 15, key, plain), 8);
    EXPECT_EQ(std::vector<BYTE>(plain, plain + 8), std::vector<BYTE>(nine, nine + 8));
    EXPECT_EQ(DesDecipherEcb(out, 7, key, plain), 0);
    EXPECT_EQ(DesEncipherEcb(nine, 0, key, out), 0);
}

TEST(CrcTest, IsTheReflectedCrcWithoutInversions) {
    // The same polynomial with the usual inversions gives the catalogue's E3069283.
    EXPECT_EQ(CrcUpdate("123456789", 9), 0x58E3FA20u);
    EXPECT_EQ(CrcUpdate("", 0), 0u);
}

}  // namespace

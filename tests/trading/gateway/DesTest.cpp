// DES against the published known answers, the ECB padding rules and the program's CRC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trading/book/Crc.h"
#include "trading/gateway/Des.h"

namespace {

// Two digits make one byte, so "95F8" gives 0x95, 0xF8. The bound i + 1 leaves out a last digit
// without a partner, and an empty string gives an empty vector.
std::vector<BYTE> Hex(const std::string& hex) {
    std::vector<BYTE> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back((BYTE)std::stoul(hex.substr(i, 2), nullptr, 16));
    return out;
}

// All three are hex text. The key has 16 digits, the 8 bytes a DES key takes. Plain and cipher
// must be equally long and fill whole blocks of 16 digits, because one buffer of the plain text's
// size receives both results and no padding is expected.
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
    // The returned count is asserted before the bytes: whole blocks must come back as long as they
    // went in, so the 24-byte FIPS case returns 24 and gains no padding block.
    ASSERT_EQ(DesEncipherEcb(plain.data(), (int)plain.size(), key.data(), out.data()), (int)plain.size());
    EXPECT_EQ(out, cipher);
    // Deciphering starts from the table's cipher text, not from the output above, so an error made
    // alike in both directions cannot cancel itself out.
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
    DesCase{"0000000000000000", "8000000000000000", "95F8A5E5DD31D900"},
    // The substitution-table test of SP 800-17, which between its entries reaches every S-box entry.
    DesCase{"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    DesCase{"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
    DesCase{"07A1133E4A0B2686", "0248D43806F67172", "868EBB51CAB4599A"},
    DesCase{"3849674C2602319E", "51454B582DDF440A", "7178876E01F19B2A"},
    DesCase{"04B915BA43FEB5B6", "42FD443059577FA2", "AF37FB421F8C4095"},
    DesCase{"0113B970FD34F2CE", "059B5E0851CF143A", "86A560F10EC6D85B"},
    DesCase{"0170F175468FB5E6", "0756D8E0774761D2", "0CD3DA020021DC09"},
    DesCase{"43297FAD38E373FE", "762514B829BF486A", "EA676B2CB7DB2B7A"},
    DesCase{"07A7137045DA2A16", "3BDD119049372802", "DFD64A815CAF1A0F"},
    DesCase{"04689104C2FD3B2F", "26955F6835AF609A", "5C513C9C4886C088"},
    DesCase{"37D06BB516CB7546", "164D5E404F275232", "0A2AEEAE3FF4AB77"},
    DesCase{"1F08260D1AC2465E", "6B056E18759F5CCA", "EF1BF03E5DFA575A"},
    DesCase{"584023641ABA6176", "004BD6EF09176062", "88BF0DB6D70DEE56"},
    DesCase{"025816164629B007", "480D39006EE762F2", "A1F9915541020B56"},
    DesCase{"49793EBC79B3258F", "437540C8698F3CFA", "6FBF1CAFCFFD0556"},
    DesCase{"4FB05E1515AB73A7", "072D43A077075292", "2F22E49BAB7CA1AC"},
    DesCase{"49E95D6D4CA229BF", "02FE55778117F12A", "5A6B612CC26CCE4A"},
    DesCase{"018310DC409B26D6", "1D9D5C5018F728C2", "5F4C038ED12B2E41"},
    DesCase{"1C587F1C13924FEF", "305532286D6F295A", "63FAC0D034D9F793"}));

TEST(DesEcbTest, PadsATailWithZerosAndDeciphersWholeBlocksOnly) {
    const char* key = "12345678";
    BYTE nine[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    BYTE out[16] = {};
    // Nine bytes round up to two blocks, so the output buffer needs 16 bytes although the input
    // has 9.
    ASSERT_EQ(DesEncipherEcb(nine, 9, key, out), 16);
    // ECB does not chain its blocks, so the second one must equal the padded tail enciphered by
    // itself: the 9 followed by seven zeros.
    BYTE tail[8] = { 9, 0, 0, 0, 0, 0, 0, 0 }, expected[8];
    DesEncipherBlock(tail, key, expected);
    EXPECT_EQ(std::vector<BYTE>(out + 8, out + 16), std::vector<BYTE>(expected, expected + 8));

    BYTE plain[16] = {};
    // Fifteen bytes hold one whole block, 15 / 8 = 1, so 8 bytes are deciphered and the other 7
    // are left out.
    EXPECT_EQ(DesDecipherEcb(out, 15, key, plain), 8);
    EXPECT_EQ(std::vector<BYTE>(plain, plain + 8), std::vector<BYTE>(nine, nine + 8));
    // Less than a block deciphers to nothing, and an empty message enciphers to nothing: the
    // padding fills a started block but never adds one.
    EXPECT_EQ(DesDecipherEcb(out, 7, key, plain), 0);
    EXPECT_EQ(DesEncipherEcb(nine, 0, key, out), 0);
}

TEST(CrcTest, IsTheReflectedCrcWithoutInversions) {
    // The same polynomial with the usual inversions gives the catalogue's E3069283.
    EXPECT_EQ(CrcUpdate("123456789", 9), 0x58E3FA20u);
    // No input gives 0. An inversion at only one end of the calculation would show here as
    // FFFFFFFF.
    EXPECT_EQ(CrcUpdate("", 0), 0u);
}

}  // namespace

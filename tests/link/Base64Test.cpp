// Base64 of the HTTP proxy credentials, against the test vectors of RFC 4648.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/Base64.h"

namespace {

// Checks the Base64 codec in both directions, with its text and its byte array overloads. A table
// of clear and encoded pairs goes through both encoders and both decoders. Separate tests then fix
// how decoding treats blanks, padding and foreign characters, and that all 256 byte values survive
// a round trip.
std::string Text(const CByteArray& a) { return std::string((const char*)a.GetData(), (size_t)a.GetSize()); }

}  // namespace

struct Base64Case { const char* clear; const char* encoded; };
class Base64VectorTest : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64VectorTest, EncodesAndDecodesBothWays) {
    const auto& c = GetParam();
    CBase64 codec;
    int n = (int)std::strlen(c.clear);
    EXPECT_EQ(codec.Encode(c.clear, n), c.encoded);
    CByteArray bytes;
    codec.Encode(c.clear, n, bytes);
    EXPECT_EQ(Text(bytes), c.encoded);

    CByteArray out;
    ASSERT_TRUE(codec.Decode(c.encoded, out));
    EXPECT_EQ(Text(out), c.clear);
    ASSERT_TRUE(codec.Decode(bytes, out));
    EXPECT_EQ(Text(out), c.clear);
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64VectorTest, ::testing::Values(
    Base64Case{"", ""},
    Base64Case{"f", "Zg=="},
    Base64Case{"fo", "Zm8="},
    Base64Case{"foo", "Zm9v"},
    Base64Case{"foob", "Zm9vYg=="},
    Base64Case{"fooba", "Zm9vYmE="},
    Base64Case{"foobar", "Zm9vYmFy"},
    Base64Case{"user:pass", "dXNlcjpwYXNz"},           // 9 bytes: no padding at all
    Base64Case{"\xFF\xFE\xFD\xFC", "//79/A=="}));     // the last two letters of the alphabet

// The exclamation mark is outside the alphabet, yet decoding succeeds because nothing after the
// first padding sign is examined.
TEST(Base64Test, DecodingSkipsBlanksAndStopsAtPadding) {
    CBase64 codec;
    CByteArray out;
    ASSERT_TRUE(codec.Decode(" Zm9v\r\nYm\tFy ", out));
    EXPECT_EQ(Text(out), "foobar");
    ASSERT_TRUE(codec.Decode("Zm8=ignored!", out));
    EXPECT_EQ(Text(out), "fo");
}

// The output must be empty after a failure, even though the leading "Zm9v" would by itself decode
// to "foo". The minus and underscore belong to the URL variant of Base64, which is refused here.
TEST(Base64Test, DecodingFailsOnACharacterOutsideTheAlphabet) {
    CBase64 codec;
    CByteArray out;
    for (const char* bad : { "Zm9v-YmFy", "Zm9v_", "Zm\x80v", "Zm9v.YmFy" }) {
        EXPECT_FALSE(codec.Decode(bad, out)) << bad;
        EXPECT_EQ(out.GetSize(), 0) << bad;
    }
}

TEST(Base64Test, EncodesAllByteValues) {
    CBase64 codec;
    BYTE all[256];
    for (int i = 0; i < 256; ++i) all[i] = (BYTE)i;
    CString text = codec.Encode(all, 256);
    // 256 bytes make 85 groups of three and one byte left over: 85 * 4 + 4 = 344 characters, with
    // no line breaks put in.
    EXPECT_EQ(text.GetLength(), 344);
    EXPECT_EQ(text.Find('\n'), -1);
    CByteArray out;
    ASSERT_TRUE(codec.Decode(text, out));
    ASSERT_EQ(out.GetSize(), 256);
    EXPECT_EQ(std::memcmp(out.GetData(), all, 256), 0);
}

/*
 * Pins down the exact text the value formatters write and how a cell's first byte is read back.
 * The formatters compare a value with a reference to choose a leading '+', '-' or space, then
 * write the number with the asked decimals. DecodeCellSign goes the other way: it takes the first
 * byte off as sign and mark and leaves the rest as the text to draw, which the last test compares
 * by its pixels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/ValueText.h"
#include "tests/platform/GdiTestSupport.h"

namespace {

const std::string kEmpty = " －";

// The sign comes from value against reference, the digits from value over divisor: 1234 against
// 1200 with divisor 100 and 2 decimals gives '+' and 12.34. Negative decimals ask for a
// zero-padded integer, so -3 turns the magnitude 5 into 005.
struct RatioCase {
    int32_t value;
    int32_t reference;
    int32_t divisor;
    int16_t decimals;
    const char* expected;
};

class SignedRatioTest : public ::testing::TestWithParam<RatioCase> {};

TEST_P(SignedRatioTest, SignAgainstReferenceThenMagnitude) {
    const RatioCase& c = GetParam();
    char out[VALUE_TEXT_SIZE];
    FormatSignedRatioText(c.value, c.reference, c.divisor, c.decimals, out);
    EXPECT_EQ(std::string(out), c.expected);
}
// The INT32_MIN row needs the magnitude 2147483648, one more than int32_t can hold, so negating
// the value in 32 bits would overflow.
INSTANTIATE_TEST_SUITE_P(Values, SignedRatioTest, ::testing::Values(
    RatioCase {1234, 1200, 100, 2, "+12.34"},       // rise
    RatioCase {1200, 1200, 100, 2, " 12.00"},       // flat
    RatioCase {1100, 1200, 100, 2, "-11.00"},       // fall
    RatioCase {-5, 0, 1, -3, "-005"},               // padded integer of the magnitude
    RatioCase {987, 0, 10, 0, "+98"},               // integer division
    RatioCase {0, 1200, 100, 2, " －"},             // zero is missing
    RatioCase {1234, 1200, 0, 2, " －"},            // no divisor
    RatioCase {1234, 1200, -100, 2, " －"},
    RatioCase {INT32_MIN, 0, 1, 0, "-2147483648"}));

// The first sign is the comparison, the second the value's own: 250 lies below 300 but is
// positive, hence '-' followed by '+2.5'.
TEST(ValueTextTest, TwoSignsForValuesWithTheirOwnSign) {
    char out[VALUE_TEXT_SIZE];
    FormatTwoSignRatioText(-250, 0, 100, 2, out);
    EXPECT_STREQ(out, "--2.50");
    FormatTwoSignRatioText(250, 300, 100, 1, out);
    EXPECT_STREQ(out, "-+2.5");
    FormatTwoSignRatioText(0, 300, 100, 1, out);
    EXPECT_EQ(std::string(out), kEmpty);
}

TEST(ValueTextTest, RatioWithoutSignCharacter) {
    char out[VALUE_TEXT_SIZE];
    FormatRatioText(-5, 1, -3, out);
    EXPECT_STREQ(out, "-05");  // the sign takes one of the three places
    FormatRatioText(12345, 100, 2, out);
    EXPECT_STREQ(out, "123.45");
    FormatRatioText(-12345, 100, 0, out);
    EXPECT_STREQ(out, "-123");
    FormatRatioText(0, 1, 2, out);
    // A missing value keeps its leading blank even from the formatter that writes no comparison
    // sign.
    EXPECT_EQ(std::string(out), kEmpty);
}

// One input, three texts: -3.25 against -4 is a rise, so the signed form puts '+' before the
// value's own minus, while the magnitude form drops that minus.
struct DoubleCase {
    double value;
    double reference;
    int16_t decimals;
    const char* plain;      // FormatDoubleText
    const char* signedText; // FormatSignedDoubleText
    const char* absText;    // FormatSignedAbsDoubleText
};

class DoubleTextTest : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleTextTest, PlainSignedAndMagnitude) {
    const DoubleCase& c = GetParam();
    char out[VALUE_TEXT_SIZE];
    FormatDoubleText(c.value, c.decimals, out);
    EXPECT_EQ(std::string(out), c.plain);
    FormatSignedDoubleText(c.value, c.reference, c.decimals, out);
    EXPECT_EQ(std::string(out), c.signedText);
    FormatSignedAbsDoubleText(c.value, c.reference, c.decimals, out);
    EXPECT_EQ(std::string(out), c.absText);
}
// With no decimals the fraction is cut, not rounded: 7.9 becomes 7.
INSTANTIATE_TEST_SUITE_P(Values, DoubleTextTest, ::testing::Values(
    DoubleCase {-1.5, 0, 1, "-1.5", "--1.5", "-1.5"},
    DoubleCase {12.5, 12.5, 0, "12", " 12", " 12"},
    DoubleCase {-3.25, -4, 2, "-3.25", "+-3.25", "+3.25"},
    DoubleCase {7.9, 0, -2, "7", "+7", "+7"},              // decimals below 0 count as 0
    DoubleCase {1e-8, 0, 2, " －", " －", " －"},           // below 1e-7
    DoubleCase {0, 0, 2, " －", " －", " －"},
    DoubleCase {3.5e25, 0, 0, " －", " －", " －"},          // beyond the largest shown
    DoubleCase {1e20, 0, 0, "100000000000000000000", "+100000000000000000000", "+100000000000000000000"}));

TEST(ValueTextTest, ExcessivePlacesStayInsideTheBuffer) {
    // The 'x' fill leaves no zero byte behind, so strlen first stops at a terminator the formatter
    // wrote. The eight spare bytes keep a slight overrun within the array.
    char out[VALUE_TEXT_SIZE + 8];
    std::memset(out, 'x', sizeof(out));
    FormatSignedRatioText(INT32_MAX, 0, 1, 30000, out);
    EXPECT_LT(std::strlen(out), (size_t)VALUE_TEXT_SIZE);
    FormatDoubleText(-3.4e25, 32000, out);
    EXPECT_LT(std::strlen(out), (size_t)VALUE_TEXT_SIZE);
    FormatRatioText(-1, 1, -32000, out);
    EXPECT_LT(std::strlen(out), (size_t)VALUE_TEXT_SIZE);
}

struct SignCase {
    std::string text;
    char sign;
    BYTE mark;
    int colour;
};

class CellSignTest : public ::testing::TestWithParam<SignCase> {};

TEST_P(CellSignTest, FirstByteGivesSignMarkAndColour) {
    const SignCase& c = GetParam();
    const CellSign s = DecodeCellSign(c.text.c_str());
    EXPECT_EQ(s.chSign, c.sign);
    EXPECT_EQ(s.nMark, c.mark);
    EXPECT_EQ(SignColorId(s.chSign), c.colour);
    // The text is a pointer into the caller's string, one byte on, so that string has to outlive
    // the CellSign.
    EXPECT_EQ(s.pszText, c.text.c_str() + 1);
}
// A marked sign is the plain character with high bits added: 0xAB is '+' (0x2B) with 0x80, 0x6D is
// '-' (0x2D) with 0x40. The literals are split because a hex escape would swallow the digits after
// it.
INSTANTIATE_TEST_SUITE_P(Signs, CellSignTest, ::testing::Values(
    SignCase {"+12.34", '+', 0, 0x10},
    SignCase {"-1.00", '-', 0, 0x12},
    SignCase {" 12.00", ' ', 0, 0x11},
    SignCase {"\xAB" "12.34", '+', SIGN_MARK_UP, 0x10},
    SignCase {"\x6D" "3.5", '-', SIGN_MARK_DOWN, 0x12},
    SignCase {"\xE0" "7", ' ', SIGN_MARK_NONE, 0x11},
    SignCase {"8", '8', 0, 0x10}));  // anything else takes the rise colour

// On empty text the pointer must stay at the terminator; stepping over a sign byte as usual would
// leave the string.
TEST(CellSignTest, EmptyTextHasNoSign) {
    const CellSign s = DecodeCellSign("");
    EXPECT_EQ(s.chSign, 0);
    EXPECT_EQ(s.nMark, 0);
    EXPECT_STREQ(s.pszText, "");
}

// A marked sign before Chinese text: the mark byte would pair with the first GBK byte if the
// text were read from its start; decoded at the first byte, the name draws as itself.
TEST(CellSignTest, GbkTextAfterAMarkedSignDrawsIntact) {
    const std::string name = "螺纹钢";
    for (BYTE mark : {SIGN_MARK_UP, SIGN_MARK_DOWN, SIGN_MARK_NONE}) {
        const std::string cell = std::string(1, (char)(mark | ' ')) + name;
        const CellSign s = DecodeCellSign(cell.c_str());
        ASSERT_EQ(std::string(s.pszText), name);
        EXPECT_EQ(s.nMark, mark);

        MemoryCanvas expected(120, 24), drawn(120, 24);
        CRect rc(0, 0, 120, 24);
        expected.dc.DrawText(name.c_str(), -1, rc, DT_SINGLELINE | DT_NOPREFIX);
        drawn.dc.DrawText(s.pszText, -1, rc, DT_SINGLELINE | DT_NOPREFIX);
        // Two blank canvases would also compare equal, so the reference must first show some ink.
        EXPECT_FALSE(expected.Ink().IsRectEmpty());
        EXPECT_EQ(drawn.Snapshot(), expected.Snapshot());
    }
}

}  // namespace

/*
 * Pins down the text helpers for fixed-width fields, bounded copies and price formatting, and the
 * conversions between times and packed date integers. The text tests compare whole strings, in
 * part after filling the buffer with x so that a lost terminator shows. Dates are in China time;
 * tests that depend on today's date set a fake clock, and the fixtures go back to the real one
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "market/Utilities.h"

// ---- fixed-width text ----

TEST(TrimRightCopy, DropsTrailingBlanksOfTheField) {
    char out[16];
    EXPECT_STREQ(TrimRightCopy(out, "浦发    ", 8), "浦发");
    EXPECT_STREQ(TrimRightCopy(out, "ab cd   XYZ", 8), "ab cd");  // bytes past the width are not read
    // The length is given explicitly because the literal holds a zero byte. The text ends at that
    // byte, and what follows inside the field is ignored.
    EXPECT_STREQ(TrimRightCopy(out, std::string("ab\0cd   ", 8).data(), 8), "ab");
    EXPECT_STREQ(TrimRightCopy(out, "        ", 8), "");
    EXPECT_STREQ(TrimRightCopy(out, "abcdefgh", 8), "abcdefgh");
}

TEST(PadRight, FillsWithBlanksToWidth) {
    char out[16];
    memset(out, 'x', sizeof out);
    EXPECT_STREQ(PadRight(out, "ab", 5), "ab   ");
    // Longer text is cut to the width, so the buffer needs the width plus one byte for the
    // terminator.
    EXPECT_STREQ(PadRight(out, "abcdefg", 5), "abcde");
    EXPECT_STREQ(PadRight(out, "", 3), "   ");
    EXPECT_STREQ(PadRight(out, "中文", 6), "中文  ");
}

struct BoundedCase {
    const char* text;
    unsigned limit;
    // The characters copied plus the terminator, but no more than the limit: abc gives 4, while
    // abcd and abcde both give 5. A result equal to the limit therefore does not prove that the
    // text was cut.
    int result;
    const char* out;
};
class CopyBoundedTest : public ::testing::TestWithParam<BoundedCase> {};

TEST_P(CopyBoundedTest, CopiesAtMostLimit) {
    const auto& c = GetParam();
    char out[16];
    memset(out, 'x', sizeof out);
    // With abcde and a limit of 5 the terminator lands in the sixth byte, so the buffer must hold
    // limit + 1 bytes. Even a limit of 0 writes the terminator.
    EXPECT_EQ(CopyBounded(out, c.text, c.limit), c.result);
    EXPECT_STREQ(out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyBoundedTest, ::testing::Values(
    BoundedCase{"abc", 5, 4, "abc"},
    BoundedCase{"abcd", 5, 5, "abcd"},
    BoundedCase{"abcde", 5, 5, "abcde"},
    BoundedCase{"abcdefgh", 5, 5, "abcde"},
    BoundedCase{"", 5, 1, ""},
    BoundedCase{"abc", 0, 0, ""}));

TEST(InsertCharAtFront, ShiftsTextRight) {
    char text[8] = "1.5";
    InsertCharAtFront(text, '+');
    EXPECT_STREQ(text, "+1.5");
    // Two bytes are the least that works here: the inserted sign and the terminator. The caller
    // must provide the extra byte.
    char empty[2] = "";
    InsertCharAtFront(empty, '-');
    EXPECT_STREQ(empty, "-");
}

struct SeparatorCase {
    const char* in;
    const char* out;
};
class ThousandsTest : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(ThousandsTest, GroupsDigitsFromThePoint) {
    char text[64];
    strcpy(text, GetParam().in);
    // Separators go in place, so the buffer needs spare room. Groups of three are counted away
    // from the point on both sides, and a minus sign is not a digit: -123456.78 becomes
    // -123,456.78 without a comma after the sign.
    InsertThousandsSeparators(text, ',');
    EXPECT_STREQ(text, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThousandsTest, ::testing::Values(
    SeparatorCase{"1234567.1234567", "1,234,567.123,456,7"},
    SeparatorCase{"1234567", "1,234,567"},
    SeparatorCase{"123456", "123,456"},
    SeparatorCase{"123", "123"},
    SeparatorCase{"1234", "1,234"},
    SeparatorCase{"-1234", "-1,234"},
    SeparatorCase{"-123456.78", "-123,456.78"},
    SeparatorCase{"0.1234", "0.123,4"},
    SeparatorCase{"12.123", "12.123"},
    SeparatorCase{"", ""}));

struct PriceCase {
    float value;
    const char* text;
};
class FormatPriceTest : public ::testing::TestWithParam<PriceCase> {};

// The nearest float to 3500.05 is about 3500.050049, so the value has to be rounded to a few
// decimals before the zeros are trimmed. Trimming stops at the point, which keeps 10 from becoming
// 1.
TEST_P(FormatPriceTest, TrimsZerosAndPoint) {
    char out[64];
    const char* text = FormatPriceTrimZeros(GetParam().value, out);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatPriceTest, ::testing::Values(
    PriceCase{1.5f, "1.5"}, PriceCase{2.0f, "2"}, PriceCase{0.25f, "0.25"}, PriceCase{10.0f, "10"},
    PriceCase{100.5f, "100.5"}, PriceCase{-3.0f, "-3"}, PriceCase{0.0f, "0"}, PriceCase{3500.05f, "3500.05"}));

TEST(FormatPriceTrimZeros, ShortTextIsNull) {
    char out[64];
    // NaN prints as fewer characters than a price with decimals, and the result is null; callers
    // must check it before using the text.
    EXPECT_EQ(FormatPriceTrimZeros(NAN, out), nullptr);
}

TEST(ClampNonNegative, ClampsBelowZero) {
    EXPECT_EQ(ClampNonNegative(-1), 0);
    EXPECT_EQ(ClampNonNegative(0), 0);
    EXPECT_EQ(ClampNonNegative(7), 7);
}

// ---- dates (China time) ----

class DateTest : public ::testing::Test {
protected:
    void TearDown() override { platform::UseRealClock(); }
};

TEST_F(DateTest, DayStartIsLocalMidnight) {
    EXPECT_EQ(DayStartTime(CTime(2024, 2, 29, 15, 30, 7)), CTime(2024, 2, 29, 0, 0, 0));
    EXPECT_EQ(DayStartTime(CTime(2024, 12, 31, 23, 59, 59)), CTime(2024, 12, 31, 0, 0, 0));
    EXPECT_EQ(DayStartTime(CTime(2024, 3, 1, 0, 0, 0)), CTime(2024, 3, 1, 0, 0, 0));
    EXPECT_EQ(DayStartTime(CTime(2040, 6, 1, 8, 0, 0)), CTime(2040, 6, 1, 0, 0, 0));  // past 2038
}

TEST_F(DateTest, DayStartOfEarlyTimesIsZero) {
    // 22118400 seconds are exactly 256 days. Times up to and including this one give 0, and one
    // second later the normal local midnight applies.
    EXPECT_EQ(DayStartTime(CTime((time_t)22118400)).GetTime(), 0);
    EXPECT_EQ(DayStartTime(CTime((time_t)0)).GetTime(), 0);
    CTime next((time_t)22118401);  // 1970-09-14 08:00:01 China time
    EXPECT_EQ(DayStartTime(next), CTime(1970, 9, 14, 0, 0, 0));
}

TEST_F(DateTest, TimeToDateInt) {
    CTime leap(2024, 2, 29, 9, 5, 59);
    EXPECT_EQ(TimeToDateInt(leap, false), 20240229);
    // With true the result is MMDDhhmm: 2 * 1000000 + 29 * 10000 + 905 = 2290905. The seconds are
    // dropped and the month has no leading zero.
    EXPECT_EQ(TimeToDateInt(leap, true), 2290905);
    CTime end(2024, 12, 31, 23, 59, 0);
    EXPECT_EQ(TimeToDateInt(end, false), 20241231);
    EXPECT_EQ(TimeToDateInt(end, true), 12312359);
    // The first second that does not fit a signed 32-bit time.
    EXPECT_EQ(TimeToDateInt(CTime(2038, 1, 19, 11, 14, 8), false), 20380119);
}

struct IntDateCase {
    int value;
    int year, month, day, hour, minute;  // year 0: the invalid time -1
};
class IntDateToTimeTest : public ::testing::TestWithParam<IntDateCase> {
protected:
    void TearDown() override { platform::UseRealClock(); }
};

TEST_P(IntDateToTimeTest, OnMarch15th2024) {
    // Values in the MMDDhhmm form carry no year, so the result depends on the current month and
    // the clock has to be fixed.
    platform::SetFakeClock(CTime(2024, 3, 15, 10, 0, 0).GetTime(), 0);
    const auto& c = GetParam();
    CTime t = IntDateToTime(c.value);
    if (c.year == 0) {
        EXPECT_EQ(t.GetTime(), -1) << c.value;
        return;
    }
    EXPECT_EQ(t, CTime(c.year, c.month, c.day, c.hour, c.minute, 0)) << c.value << " gave " << t.Format("%Y-%m-%d %H:%M");
}

// A value whose first four digits make a year from 1900 on is read as YYYYMMDD, and years after
// 2037 give -1. Anything lower is MMDDhhmm: a month later than the current one belongs to last
// year, so in March 4011200 is 1 April 2023 while 3151000 is in 2024. A month or day out of range
// becomes 1.
INSTANTIATE_TEST_SUITE_P(Cases, IntDateToTimeTest, ::testing::Values(
    IntDateCase{20240229, 2024, 2, 29, 0, 0},
    IntDateCase{20241231, 2024, 12, 31, 0, 0},
    IntDateCase{20241300, 2024, 1, 1, 0, 0},    // month 13, day 0 become 1
    IntDateCase{20240532, 2024, 5, 1, 0, 0},    // day 32 becomes 1
    IntDateCase{19000101, 1900, 1, 1, 0, 0},
    IntDateCase{20371231, 2037, 12, 31, 0, 0},
    IntDateCase{20380101, 0, 0, 0, 0, 0},
    IntDateCase{99991231, 0, 0, 0, 0, 0},
    IntDateCase{12311530, 2023, 12, 31, 15, 30},  // December has not come yet: last year
    IntDateCase{4011200, 2023, 4, 1, 12, 0},
    IntDateCase{3151000, 2024, 3, 15, 10, 0},     // this month: this year
    IntDateCase{2291430, 2024, 2, 29, 14, 30},
    IntDateCase{0, 2024, 1, 1, 0, 0},
    IntDateCase{18991231, 2024, 1, 1, 12, 31}));  // below 1900: MMDDhhmm with month 18, day 99

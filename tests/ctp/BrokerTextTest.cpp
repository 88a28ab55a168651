// The simulated front's numbers and times, written digit by digit, read as printf writes them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "tools/broker/BrokerText.h"

TEST(BrokerTextTest, NumbersReadAsPrintfWritesThem) {
    // The width of 12 pads on the left, so 7 is eleven blanks and a digit. INT_MIN matters because
    // its positive value does not fit an int, so digits cannot be taken from a plain negation.
    for (int n : { 0, 7, -7, 42, 1000000, 1234567890, -999999999, INT_MAX, INT_MIN }) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "%12d", n);
        EXPECT_EQ(brokertext::Number12(n), expected) << n;
    }
}

struct MomentCase {
    int year, month, day, hour, minute, second;
};
class BrokerMomentTest : public ::testing::TestWithParam<MomentCase> {};

TEST_P(BrokerMomentTest, DatesAndTimesReadAsPrintfWritesThem) {
    const MomentCase& c = GetParam();
    struct tm t {};
    // tm counts years from 1900 and months from 0: March 2026 is stored as 126 and 2, and must
    // read 20260310 for the 10th.
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", c.year, c.month, c.day);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", c.hour, c.minute, c.second);
    EXPECT_EQ(brokertext::DateText(t), date);
    EXPECT_EQ(brokertext::TimeText(t), time);
}

// The cases cover single digits that need a leading zero, the last second of a year and a midnight
// of all zeros.
INSTANTIATE_TEST_SUITE_P(Moments, BrokerMomentTest, ::testing::Values(
    MomentCase{2026, 3, 10, 9, 5, 7},
    MomentCase{1999, 12, 31, 23, 59, 59},
    MomentCase{2000, 1, 1, 0, 0, 0},
    MomentCase{2030, 10, 20, 20, 0, 0}));

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Clock.h"

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { platform::UseRealClock(); }
};

TEST_F(ClockTest, FakeClockMovesOnlyWhenTold) {
    CTime start(2026, 3, 2, 9, 0, 59);  // a Monday, China time
    platform::SetFakeClock(start.GetTime(), 1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(CTime::GetCurrentTime(), start);
    platform::AdvanceFakeClock(1500);
    EXPECT_EQ(GetTickCount(), 2500u);
    EXPECT_EQ(CTime::GetCurrentTime().GetMinute(), 1);
    Sleep(70000);  // sleeping on a fixed clock moves it instead of waiting
    EXPECT_EQ(GetTickCount(), 72500u);
    SYSTEMTIME st;
    GetLocalTime(&st);
    EXPECT_EQ(st.wHour, 9);
    EXPECT_EQ(st.wMinute, 2);
    EXPECT_EQ(st.wDayOfWeek, 1);
}

TEST_F(ClockTest, LocalTimeIsChinaTime) {
    CTime t((time_t)0);
    EXPECT_EQ(t.GetHour(), 8);
    EXPECT_EQ(t.Format("%Y%m%d"), "19700101");
    EXPECT_EQ(CTime(2024, 2, 29, 0, 0, 0).GetDayOfWeek(), 5);
}

// The program's local time is China time whatever zone the machine is in (the test main puts the
// zone back after each test).
class ChinaTimeTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        setenv("TZ", GetParam(), 1);
        tzset();
    }
    void TearDown() override { platform::UseRealClock(); }
};

TEST_P(ChinaTimeTest, LocalTimeAndItsInverseAreChinaTime) {
    const time_t tenInBeijing = 1773108000;  // 2026-03-10 02:00 UTC, a Tuesday
    struct tm t {};
    ASSERT_TRUE(platform::LocalTime(tenInBeijing, &t));
    EXPECT_EQ(t.tm_hour, 10);
    EXPECT_EQ(t.tm_mday, 10);
    EXPECT_EQ(t.tm_wday, 2);
    EXPECT_EQ(CTime(2026, 3, 10, 10, 0, 0).GetTime(), tenInBeijing);
    EXPECT_EQ(CTime(tenInBeijing).Format("%H:%M %z"), "10:00 +0800");
    platform::SetFakeClock(tenInBeijing, 0);
    SYSTEMTIME st {};
    GetLocalTime(&st);
    EXPECT_EQ(st.wHour, 10);
    EXPECT_EQ(st.wDay, 10);

    // Every half hour of three days around New York's spring change reads back as itself, and
    // the fields normalise as mktime's do (March 32nd is April 1st).
    for (time_t u = tenInBeijing - 2 * 86400; u < tenInBeijing + 86400; u += 1800) {
        struct tm local {};
        ASSERT_TRUE(platform::LocalTime(u, &local));
        EXPECT_EQ(local.tm_hour, (u / 3600 + 8) % 24);
        EXPECT_EQ(platform::MakeTime(&local), u);
    }
    struct tm fields {};
    fields.tm_year = 2026 - 1900;
    fields.tm_mon = 2;
    fields.tm_mday = 32;
    fields.tm_isdst = -1;
    EXPECT_EQ(platform::MakeTime(&fields), tenInBeijing + 22 * 86400 - 10 * 3600);
    EXPECT_EQ(fields.tm_mon, 3);
    EXPECT_EQ(fields.tm_mday, 1);
}
INSTANTIATE_TEST_SUITE_P(MachineZones, ChinaTimeTest,
                         ::testing::Values("Asia/Shanghai", "UTC", "America/New_York", "Pacific/Chatham"));

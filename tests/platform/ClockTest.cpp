#include <gtest/gtest.h>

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

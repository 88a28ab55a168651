#pragma once
// The station tests' clock.
#include <ctime>

// 2026-03-25 10:00 China time: after the March expiries of SHFE, DCE and CZCE, before the
// last trading day of crude oil's April contract.
inline constexpr time_t kWednesday = 1774404000;

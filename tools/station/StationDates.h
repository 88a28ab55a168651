#pragma once
// Calendar numbers of the station's replies, in China time.
#include <ctime>

#include "platform/core/Clock.h"

// Local midnight of a yyyymmdd date.
inline time_t LocalMidnight(int date) {
    struct tm t {};
    t.tm_year = date / 10000 - 1900;
    t.tm_mon = date / 100 % 100 - 1;
    t.tm_mday = date % 100;
    return platform::MakeTime(&t);
}

// yyyymmdd of a time.
inline int DateNumber(time_t t) {
    struct tm l {};
    platform::LocalTime(t, &l);
    return (l.tm_year + 1900) * 10000 + (l.tm_mon + 1) * 100 + l.tm_mday;
}

// MMDDhhmm of a time, as stock minute bars are dated.
inline int MinuteNumber(time_t t) {
    struct tm l {};
    platform::LocalTime(t, &l);
    return (l.tm_mon + 1) * 1000000 + l.tm_mday * 10000 + l.tm_hour * 100 + l.tm_min;
}

// The point of the stock day (9:30-11:30, 13:00-15:00) at a time: 9:30 and earlier 0, 11:30 and
// the lunch break 120, 13:01 121, 15:00 and later 240.
inline int StockMinuteIndexAt(time_t t) {
    struct tm l {};
    platform::LocalTime(t, &l);
    const int m = l.tm_hour * 60 + l.tm_min;
    if (m <= 570) return 0;
    if (m <= 690) return m - 570;
    if (m <= 780) return 120;
    if (m <= 900) return 120 + m - 780;
    return 240;
}

// The points of the stock day begun by a time: none before 9:30, then up to the one it stands at.
inline int StockPointsAt(time_t t) {
    struct tm l {};
    platform::LocalTime(t, &l);
    return l.tm_hour * 60 + l.tm_min < 570 ? 0 : StockMinuteIndexAt(t) + 1;
}

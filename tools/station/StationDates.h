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

inline bool IsWeekend(time_t t) {
    struct tm l {};
    platform::LocalTime(t, &l);
    return l.tm_wday == 0 || l.tm_wday == 6;
}

// Local midnight of the last weekday before a time's date.
inline time_t PreviousWeekday(time_t t) {
    time_t day = LocalMidnight(DateNumber(t));
    do day = LocalMidnight(DateNumber(day - 12 * 3600));
    while (IsWeekend(day));
    return day;
}

// Local midnight of the first weekday after a time's date.
inline time_t NextWeekday(time_t t) {
    time_t day = LocalMidnight(DateNumber(t));
    do day = LocalMidnight(DateNumber(day + 36 * 3600));
    while (IsWeekend(day));
    return day;
}

// The moment of the stock day the station serves at a time: the time itself on a weekday from
// 9:30 on; before the opening and at a weekend the close (15:00) of the last weekday before, a
// finished day, which a station serves whole until the next day opens. Quotes, minutes, deals
// and the category blocks' date all follow it, so they agree at any hour.
inline time_t StockDayClock(time_t t) {
    struct tm l {};
    platform::LocalTime(t, &l);
    if (!IsWeekend(t) && l.tm_hour * 60 + l.tm_min >= 570) return t;
    return PreviousWeekday(t) + 15 * 3600;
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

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

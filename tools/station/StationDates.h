#pragma once
// Calendar numbers of the station's replies, in local time.
#include <ctime>

#include "platform/core/Clock.h"

// Local midnight of a yyyymmdd date.
inline time_t LocalMidnight(int date) {
    struct tm t {};
    t.tm_year = date / 10000 - 1900;
    t.tm_mon = date / 100 % 100 - 1;
    t.tm_mday = date % 100;
    t.tm_isdst = -1;
    return mktime(&t);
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

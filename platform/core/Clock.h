#pragma once
// The system's clock calls go through here so that tests can set the clock.
#include <cstdint>
#include <ctime>

#include "platform/core/String.h"

LIRANO_EXPORT DWORD GetTickCount();  // milliseconds, wraps as Windows does
LIRANO_EXPORT void Sleep(DWORD ms);

struct SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
LIRANO_EXPORT void GetLocalTime(SYSTEMTIME* out);

namespace platform {

// Local time is China time (UTC+8, no summer time) whatever zone the machine is in: the
// exchanges' sessions, the trading day and every time on the wire are China time.
LIRANO_EXPORT time_t Now();                              // seconds since 1970 (time(nullptr))
LIRANO_EXPORT bool LocalTime(time_t t, struct tm* out);  // localtime_r in China time
LIRANO_EXPORT time_t MakeTime(struct tm* t);             // mktime in China time: normalises *t

// The days of a month (1-12) of the Gregorian calendar.
LIRANO_EXPORT int DaysInMonth(int year, int month);
// A date yyyymmdd that names a day of the calendar from 1970, the clock's first year, on.
LIRANO_EXPORT bool IsCalendarDay(int64_t nDate);

// Test control: a fixed clock that only moves when told. Sleep on a fixed clock advances it.
LIRANO_EXPORT void SetFakeClock(time_t seconds, DWORD tickMs);
LIRANO_EXPORT void AdvanceFakeClock(DWORD ms);
LIRANO_EXPORT void UseRealClock();

}  // namespace platform

namespace platform::detail {

// On the fake clock a sleep, or a wait that runs out, only moves the clock: true when the fake
// clock is in use and moved by ms.
LIRANO_EXPORT bool SleepOnFakeClock(DWORD ms);

}  // namespace platform::detail

class CTimeSpan {
public:
    CTimeSpan() = default;
    explicit CTimeSpan(time_t seconds) : m_span(seconds) {}
    CTimeSpan(long days, int hours, int minutes, int seconds)
        : m_span(((time_t)days * 24 + hours) * 3600 + minutes * 60 + seconds) {}
    time_t GetTotalSeconds() const { return m_span; }
    long GetDays() const { return (long)(m_span / 86400); }
    int GetHours() const { return (int)(m_span / 3600 % 24); }
    int GetMinutes() const { return (int)(m_span / 60 % 60); }
    int GetSeconds() const { return (int)(m_span % 60); }

private:
    time_t m_span { 0 };
};

// MFC CTime: seconds since 1970, its fields in China time.
class LIRANO_EXPORT CTime {
public:
    CTime() = default;
    CTime(time_t t) : m_time(t) {}
    CTime(int year, int month, int day, int hour, int minute, int second);
    static CTime GetCurrentTime();

    time_t GetTime() const { return m_time; }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday
    struct tm* GetLocalTm(struct tm* out) const;
    CString Format(const char* fmt) const;  // strftime

    CTimeSpan operator-(CTime other) const { return CTimeSpan(m_time - other.m_time); }
    CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTotalSeconds()); }
    CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTotalSeconds()); }
    bool operator==(CTime o) const { return m_time == o.m_time; }
    bool operator!=(CTime o) const { return m_time != o.m_time; }
    bool operator<(CTime o) const { return m_time < o.m_time; }
    bool operator>(CTime o) const { return m_time > o.m_time; }
    bool operator<=(CTime o) const { return m_time <= o.m_time; }
    bool operator>=(CTime o) const { return m_time >= o.m_time; }

private:
    time_t m_time { 0 };
};

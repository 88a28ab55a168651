/*
 * Supplies the time of day, the tick count and sleeping, from the machine's clocks or from one
 * shared fake clock. Changes to the fake clock are made under its lock, and its seconds and tick
 * move together. Calendar fields come from shifting the seconds by eight hours and using the UTC
 * conversions, so the machine's zone setting plays no part. CTime and GetLocalTime read their
 * fields through LocalTime, and CTime's field constructor goes back through MakeTime.
 */
#include "platform/core/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace platform {
namespace {

struct FakeClock {
    std::mutex lock;
    std::atomic<bool> active { false };  // read without the lock on the real clock's path
    time_t seconds { 0 };
    DWORD tick { 0 };
    DWORD msIntoSecond { 0 };
};

// A function-local static is built on the first call, so code running during static initialisation
// can already ask for the time.
FakeClock& Fake() {
    static FakeClock clock;
    return clock;
}

// The caller holds the clock's lock.
void MoveFakeClock(FakeClock& f, DWORD ms) {
    f.tick += ms;
    // Milliseconds short of a full second are carried over, so many small steps add up: with 900
    // held, a step of 250 makes 1150, which adds one second and leaves 150.
    f.msIntoSecond += ms;
    f.seconds += f.msIntoSecond / 1000;
    f.msIntoSecond %= 1000;
}

}  // namespace

time_t Now() {
    auto& f = Fake();
    std::lock_guard<std::mutex> guard(f.lock);
    return f.active ? f.seconds : std::time(nullptr);
}

namespace {
constexpr long kChinaOffset = 8 * 3600;
}  // namespace

bool LocalTime(time_t t, struct tm* out) {
    // Second 0 becomes 28800, which gmtime_r splits into 1970-01-01 08:00, the China reading of
    // that instant.
    const time_t shifted = t + kChinaOffset;
    if (!gmtime_r(&shifted, out)) return false;
    out->tm_gmtoff = kChinaOffset;
    out->tm_zone = "CST";
    return true;
}

time_t MakeTime(struct tm* t) {
    const time_t utc = timegm(t);  // normalises the fields as mktime does
    t->tm_isdst = 0;
    t->tm_gmtoff = kChinaOffset;
    t->tm_zone = "CST";
    // The fields were read as if they were UTC, so eight hours come off again: 1970-01-01 08:00
    // gives 28800, then 0. A result of -1, timegm's error value, is passed on unshifted.
    return utc == (time_t)-1 ? utc : utc - kChinaOffset;
}

int DaysInMonth(int year, int month) {
    static const int kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool bLeap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be 1 to 12, since it indexes the table directly.
    return month == 2 && bLeap ? 29 : kDays[month - 1];
}

bool IsCalendarDay(int64_t nDate) {
    const int64_t year = nDate / 10000, month = nDate / 100 % 100, day = nDate % 100;
    // The month is tested before DaysInMonth runs, which keeps its table index in range. 20230229
    // splits into 2023, 2 and 29 and fails, as that February has 28 days.
    return year >= 1970 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth((int)year, (int)month);
}

void SetFakeClock(time_t seconds, DWORD tickMs) {
    auto& f = Fake();
    std::lock_guard<std::mutex> guard(f.lock);
    f.active = true;
    f.seconds = seconds;
    f.tick = tickMs;
    f.msIntoSecond = 0;
}

void AdvanceFakeClock(DWORD ms) {
    auto& f = Fake();
    std::lock_guard<std::mutex> guard(f.lock);
    MoveFakeClock(f, ms);
}

void UseRealClock() {
    auto& f = Fake();
    std::lock_guard<std::mutex> guard(f.lock);
    f.active = false;
}

}  // namespace platform

DWORD GetTickCount() {
    auto& f = platform::Fake();
    if (f.active.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(f.lock);
        // Checked again under the lock, because UseRealClock may have run since the first look;
        // the real clock then answers below.
        if (f.active) return f.tick;
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return (DWORD)ms.count();
}

namespace platform::detail {

bool SleepOnFakeClock(DWORD ms) {
    auto& f = platform::Fake();
    std::lock_guard<std::mutex> guard(f.lock);
    if (!f.active) return false;
    MoveFakeClock(f, ms);
    return true;
}

}  // namespace platform::detail

void Sleep(DWORD ms) {
    if (!platform::detail::SleepOnFakeClock(ms)) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void GetLocalTime(SYSTEMTIME* out) {
    struct tm t {};
    platform::LocalTime(platform::Now(), &t);
    out->wYear = (WORD)(t.tm_year + 1900);
    out->wMonth = (WORD)(t.tm_mon + 1);
    out->wDayOfWeek = (WORD)t.tm_wday;
    out->wDay = (WORD)t.tm_mday;
    out->wHour = (WORD)t.tm_hour;
    out->wMinute = (WORD)t.tm_min;
    out->wSecond = (WORD)t.tm_sec;
    out->wMilliseconds = 0;
}

// Fields out of range are carried over by MakeTime: 30 February 2023 becomes 2 March.
CTime::CTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    m_time = platform::MakeTime(&t);
}

CTime CTime::GetCurrentTime() { return CTime(platform::Now()); }

struct tm* CTime::GetLocalTm(struct tm* out) const {
    return platform::LocalTime(m_time, out) ? out : nullptr;
}

namespace {
struct tm Local(time_t t) {
    struct tm out {};
    platform::LocalTime(t, &out);
    return out;
}
}  // namespace

int CTime::GetYear() const { return Local(m_time).tm_year + 1900; }
int CTime::GetMonth() const { return Local(m_time).tm_mon + 1; }
int CTime::GetDay() const { return Local(m_time).tm_mday; }
int CTime::GetHour() const { return Local(m_time).tm_hour; }
int CTime::GetMinute() const { return Local(m_time).tm_min; }
int CTime::GetSecond() const { return Local(m_time).tm_sec; }
int CTime::GetDayOfWeek() const { return Local(m_time).tm_wday + 1; }

CString CTime::Format(const char* fmt) const {
    struct tm t = Local(m_time);
    char buf[256];
    size_t n = strftime(buf, sizeof buf, fmt, &t);
    // strftime returns 0 when the text does not fit the buffer, so the length, not the buffer's
    // content, decides what is taken.
    return CString(buf, (int)n);
}

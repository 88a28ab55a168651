#include "market/SlashDates.h"

#include "platform/core/Clock.h"

namespace {

constexpr int kFirstYear = 1990;

// Up to `maxDigits` decimal digits at *p, at least one; advances p.
bool ReadNumber(const char*& p, int maxDigits, int& out) {
    out = 0;
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        if (++n > maxDigits) return false;
        out = out * 10 + (*p++ - '0');
    }
    return n > 0;
}

}  // namespace

// A malformed text or a day the month does not have is refused outright: a stand-in date
// would let a typing error pass as a valid range.
int ParseSlashDate(const char* text) {
    if (!text) return 0;
    const char* p = text;
    int year = 0, month = 0, day = 0;
    if (!ReadNumber(p, 4, year) || *p++ != '/') return 0;
    if (!ReadNumber(p, 2, month) || *p++ != '/') return 0;
    if (!ReadNumber(p, 2, day) || *p != '\0') return 0;
    if (year < kFirstYear || month < 1 || month > 12 || day < 1 || day > platform::DaysInMonth(year, month)) return 0;
    return year * 10000 + month * 100 + day;
}

int IsValidDateRange(const char* from, const char* to) {
    const CTime now = CTime::GetCurrentTime();
    const int today = now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay();
    const int nFrom = ParseSlashDate(from);
    const int nTo = ParseSlashDate(to);
    if (!nFrom || !nTo) return 0;
    if (today < nFrom || today < nTo) return 0;
    return nTo >= nFrom ? 1 : 0;
}

/*
 * Compares typed keys, searches sorted record arrays, and converts fixed-width text, number text
 * and dates. Both searches reach a key through RecordKey and order it with CompareTypedKey, so the
 * array must already be sorted by the key type its range names. The text helpers write into
 * buffers that the caller sizes, and the date helpers work on local calendar fields.
 */
#include "market/Utilities.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Less-than is tried both ways, so a NaN compares equal to every number.
template <class T>
int CompareValues(const void* a, const void* b) {
    T x, y;
    memcpy(&x, a, sizeof x);  // keys inside packed records are unaligned
    memcpy(&y, b, sizeof y);
    if (x < y) return -1;
    if (y < x) return 1;
    return 0;
}

// With 20-byte records and key offset 4, the key of record 3 starts at byte 64.
const void* RecordKey(const SortedRecordRange* range, int index) {
    return (const BYTE*)range->pRecords + (ptrdiff_t)index * range->recordSize + range->keyOffset;
}

}  // namespace

int CompareTypedKey(const void* a, const void* b, int16_t type) {
    if (type > 0) {
        size_t n = (size_t)type;
        size_t la = strnlen((const char*)a, n);
        size_t lb = strnlen((const char*)b, n);
        // Only the shorter length is compared, so "IF" equals "IF2406" and an empty text equals
        // any text.
        int c = memcmp(a, b, la < lb ? la : lb);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    switch (type) {
    case KEY_I32:
    case KEY_I32_B: return CompareValues<int32_t>(a, b);
    case KEY_U32:
    case KEY_U32_B: return CompareValues<uint32_t>(a, b);
    case KEY_I16: return CompareValues<int16_t>(a, b);
    case KEY_U16: return CompareValues<uint16_t>(a, b);
    case KEY_FLOAT: return CompareValues<float>(a, b);
    case KEY_DOUBLE: return CompareValues<double>(a, b);
    case KEY_U32_DESC: return -CompareValues<uint32_t>(a, b);
    default: return 0;
    }
}

int BinarySearchRecords(const SortedRecordRange* range, const void* key) {
    if (!range || !range->pRecords || !key) return -1;
    int low = range->low, high = range->high;
    while (low <= high) {
        int mid = (low + high) / 2;
        int c = CompareTypedKey(RecordKey(range, mid), key, range->keyType);
        // Among records with equal keys this is whichever one the halving meets first, not
        // necessarily the lowest index.
        if (c == 0) return mid;
        if (c > 0) high = mid - 1;
        else low = mid + 1;
    }
    return -1;
}

int BinarySearchInsertPos(const SortedRecordRange* range, const void* key, BYTE* out) {
    if (!range || !key) return -1;
    int low = range->low, high = range->high;
    BYTE where = 0;
    int result = -1;
    // Tested before pRecords is looked at, so the first insert also works while the array pointer
    // is still null.
    if (low == 0 && high == -1) {
        where = 2;
        result = 0;
    } else if (low <= high && range->pRecords) {
        // high shrinks during the search; only a key beyond the original last record is an append,
        // beyond a later high it is an insert before high + 1.
        const int top = high;
        auto cmp = [&](int i) { return CompareTypedKey(key, RecordKey(range, i), range->keyType); };
        for (;;) {
            // 1. the last record of what is left
            int c = cmp(high);
            if (c == 0) { where = 0; result = high; break; }
            if (c > 0) { where = high == top ? 2 : 1; result = high + 1; break; }
            // 2. the key lies before it
            if (high == low) { where = 1; result = high; break; }
            // Two records are left and the key lies before the upper one, so the next pass tests
            // the lower one alone.
            if (high == low + 1) { high = low; continue; }
            --high;
            c = cmp(low);
            if (c == 0) { where = 0; result = low; break; }
            if (c < 0) { where = 1; result = low; break; }
            ++low;
            // mid lies strictly between low and high, so either half keeps at least one record for
            // the next pass. Keys 10, 20, 30, 40, 50 and key 35: after both ends and 30 are
            // tested, only 40 at index 3 is left, and the result is 3 with where 1.
            if (high - low >= 2) {
                int mid = (low + high) / 2;
                c = cmp(mid);
                if (c == 0) { where = 0; result = mid; break; }
                if (c < 0) high = mid - 1;
                else low = mid + 1;
            }
            // 3.
            if (low > high) break;
        }
    }
    // On -1 the caller's byte stays untouched.
    if (out && result >= 0) *out = where;
    return result;
}

int TrimmedFieldLength(const char* field, int width) {
    if (!field) return 0;
    int n = (int)strnlen(field, (size_t)width);
    while (n > 0 && field[n - 1] == ' ') --n;  // a GBK trail byte is never a blank
    return n;
}

// out needs width + 1 bytes, since a field filled to its width gets its terminator behind it. A
// null field gives an empty text.
char* TrimRightCopy(char* out, const char* field, int width) {
    const int n = TrimmedFieldLength(field, width);
    if (n > 0) memcpy(out, field, (size_t)n);
    out[n] = 0;
    return out;
}

// out needs width + 1 bytes. Longer text is cut at width, and null gives blanks only.
char* PadRight(char* out, const char* text, int width) {
    int n = 0;
    if (text) {
        while (n < width && text[n]) ++n;
        memcpy(out, text, (size_t)n);
    }
    if (width > n) memset(out + n, ' ', (size_t)(width - n));
    out[width < 0 ? 0 : width] = 0;
    return out;
}

// The result counts the terminator only when the text fits: "abc" returns 4 with limit 5, but 3
// with limit 3.
int CopyBounded(char* out, const char* text, unsigned limit) {
    if (!text) text = "";
    size_t len = strnlen(text, limit);
    if (len < limit) {
        memcpy(out, text, len + 1);
        return (int)len + 1;
    }
    memcpy(out, text, limit);
    out[limit] = 0;
    return (int)limit;
}

void InsertCharAtFront(char* text, char c) {
    size_t len = strlen(text);
    // The ranges overlap, hence memmove; len + 1 takes the terminator along, so the buffer needs
    // one spare byte.
    memmove(text + 1, text, len + 1);
    text[0] = c;
}

void InsertThousandsSeparators(char* text, char separator) {
    // The sign is skipped so that it does not count as a digit. The fraction is grouped from the
    // point onwards: "-1234567.12345" becomes "-1,234,567.123,45" with a comma.
    char* digits = text[0] == '-' ? text + 1 : text;
    std::string in(digits);
    size_t point = in.find('.');
    size_t intLen = point == std::string::npos ? in.size() : point;
    std::string result;
    result.reserve(in.size() * 4 / 3 + 2);
    for (size_t i = 0; i < intLen; ++i) {
        if (i > 0 && (intLen - i) % 3 == 0) result += separator;
        result += in[i];
    }
    if (point != std::string::npos) {
        result += '.';
        for (size_t i = point + 1, k = 0; i < in.size(); ++i, ++k) {
            if (k > 0 && k % 3 == 0) result += separator;
            result += in[i];
        }
    }
    memcpy(digits, result.c_str(), result.size() + 1);
}

char* FormatPriceTrimZeros(float value, char* out) {
    int len = snprintf(out, 64, "%.2f", (double)value);
    if (len < 4) return nullptr;
    // At most the two decimals go, then a bare point: 3.50 gives "3.5", 3.00 gives "3", and 100.00
    // keeps its integer zeros.
    if (out[len - 1] == '0') {
        out[--len] = 0;
        if (out[len - 1] == '0') out[--len] = 0;
    }
    if (out[len - 1] == '.') out[--len] = 0;
    return out;
}

CTime DayStartTime(CTime t) {
    if (t.GetTime() <= 22118400) return CTime((time_t)0);
    struct tm tm {};
    if (!platform::LocalTime(t.GetTime(), &tm)) return CTime((time_t)0);
    // Rebuilt from the local date, because rounding the seconds down to a whole day would give
    // midnight UTC, not local midnight.
    return CTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0, 0, 0);
}

int TimeToDateInt(CTime t, bool withTime) {
    struct tm tm {};
    platform::LocalTime(t.GetTime(), &tm);
    // 15 March 09:30 gives 3150930; the year is dropped.
    if (withTime) return (tm.tm_mon + 1) * 1000000 + tm.tm_mday * 10000 + tm.tm_hour * 100 + tm.tm_min;
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

CTime IntDateToTime(int v) {
    int year = v / 10000;
    if (year >= 2038) return CTime((time_t)-1);
    int month, day, hour = 0, minute = 0;
    // The largest MMDDhhmm, 12312359, gives only 1231 here, so 1900 separates the two forms.
    if (year >= 1900) {
        month = v / 100 % 100;
        day = v % 100;
    } else {
        month = v / 1000000;
        day = v / 10000 % 100;
        hour = v / 100 % 100;
        minute = v % 100;
    }
    // An impossible day or month becomes 1: 20240500 is read as 1 May 2024.
    if (day < 1 || day > 31) day = 1;
    if (month < 1 || month > 12) month = 1;
    if (year < 1900) {
        struct tm now {};
        platform::LocalTime(platform::Now(), &now);
        year = now.tm_year + 1900;
        if (month > now.tm_mon + 1) --year;  // that month has not come yet this year
    }
    return CTime(year, month, day, hour, minute, 0);
}

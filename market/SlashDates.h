#pragma once
// Dates typed as "year/month/day" in the download settings, as yyyymmdd numbers.

// yyyymmdd of a text "y/m/d"; 0 when the text is not such a date or names no day of the
// calendar (years before 1990 among them).
int ParseSlashDate(const char* text);
// 1 when both texts are dates, neither lies after today (local time) and `to` is not before
// `from`; else 0.
int IsValidDateRange(const char* from, const char* to);

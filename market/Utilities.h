#pragma once
// Small helpers used everywhere: typed keys and binary searches over sorted record arrays,
// fixed-width text fields, number text, dates, unique file names and the log files.
#include <cstdint>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

// A sorted array of fixed-size records with its key; low 0 and high -1 describe an empty array.
struct SortedRecordRange {
    const void* pRecords { nullptr };
    int16_t recordSize { 0 };
    int16_t keyOffset { 0 };
    int16_t keyType { 0 };  // see CompareTypedKey
    int16_t low { 0 };
    int16_t high { -1 };
};

// Key types: n > 0 text of at most n bytes (a prefix compares equal), 0 always equal,
// -1/-3 i32, -2/-4 u32, -5 i16, -6 u16, -7 float, -8 double, -9 u32 larger first,
// anything below -9 always equal. Returns -1, 0 or 1.
enum : int16_t {
    KEY_I32 = -1, KEY_U32 = -2, KEY_I32_B = -3, KEY_U32_B = -4, KEY_I16 = -5, KEY_U16 = -6,
    KEY_FLOAT = -7, KEY_DOUBLE = -8, KEY_U32_DESC = -9,
};
int CompareTypedKey(const void* a, const void* b, int16_t type);

// Index of a record whose key equals `key`, or -1.
int BinarySearchRecords(const SortedRecordRange* range, const void* key);
// Where `key` is or belongs: *out 0 found at the index, 1 insert before the index, 2 append
// after the last record. Probes the last record first: keys mostly arrive at the end.
int BinarySearchInsertPos(const SortedRecordRange* range, const void* key, BYTE* out);

// Fixed-width fields.
char* TrimRightCopy(char* out, const char* field, int width);
// The length TrimRightCopy keeps of a field: up to its first zero, without trailing blanks.
int TrimmedFieldLength(const char* field, int width);
char* PadRight(char* out, const char* text, int width);
int CopyBounded(char* out, const char* text, unsigned limit);  // out holds limit + 1 bytes
void InsertCharAtFront(char* text, char c);
void InsertThousandsSeparators(char* text, char separator);  // the buffer must have room
char* FormatPriceTrimZeros(float value, char* out);         // null for texts under 4 chars
inline int ClampNonNegative(int v) { return v < 0 ? 0 : v; }
// Sums and differences of 32-bit outside values (station, gateway, files), taken in 64 bits and
// held to the 32-bit range; the lowest value stays free as the minute series' no-value mark.
inline int32_t Clamp32(int64_t v) { return (int32_t)(v < INT32_MIN + 1 ? INT32_MIN + 1 : v > INT32_MAX ? INT32_MAX : v); }

// Local (China) time.
CTime DayStartTime(CTime t);                 // 0 for times up to 256 days after 1970
int TimeToDateInt(CTime t, bool withTime);   // MMDDhhmm or yyyymmdd
CTime IntDateToTime(int v);                  // yyyymmdd, or MMDDhhmm of the last such date

// A name in `folder` that no file has yet: prefix + counter + "." + extension. The buffer is
// shared by all calls (valid until the next one); null for a null folder or a name too long.
char* UniqueFileName(const char* folder, const char* prefix, const char* extension);
void DeleteFileQuiet(const char* path);
// The bytes of a file, read until its end or until more than `limit` bytes are in; false when
// it cannot be opened or read.
bool ReadFileBytes(const char* path, std::string& out, size_t limit = SIZE_MAX);

// "log.txt" in the program folder; start-up makes it absolute.
extern CString g_LogPath;
// Time-stamped lines, appended whole under one lock (the trader threads log too). With a
// length the data are a request: its type in hex and at most LOG_MAX_RAW_BYTES raw bytes.
enum { LOG_MAX_RAW_BYTES = 4096 };
void AppendLogLine(const char* path, const void* data, int length = 0);
void WriteLogLine(const void* data, int length = 0);
void LogBinaryLine(const void* data, int length = 0);  // 0: up to the terminator

#pragma once
// INI helpers of the system: every one takes the file's full path and does nothing (0) when
// the file is missing, so a missing configuration file reads as empty and is never created
// (the exit's write-back relies on it).
#include "platform/core/Collections.h"
#include "platform/core/String.h"

// 0 when the file is missing or empty, else 1; appends the section's key names in file order.
int ReadIniSectionKeys(const char* section, CStringArray& out, const char* file);
// As above; appends the values (at most 255 characters each) in key order.
int ReadIniSectionValues(const char* section, CStringArray& out, const char* file);
// Both of the above from one read of the file: keys[i] belongs to values[i].
int ReadIniSectionPairs(const char* section, CStringArray& keys, CStringArray& values, const char* file);
// At most 126 characters; 0 when the value is empty (out untouched), else 1.
int ReadIniString(const char* section, const char* key, CString& out, const char* file);
// The integer (or def) into *out; 1 (0 for a missing file, out untouched).
int ReadIniInt(const char* section, const char* key, int* out, const char* file, int def);
// A null key deletes the section, a null value the key; 1, or 0 when the file is missing or
// cannot be written.
int WriteIniString(const char* section, const char* key, const char* value, const char* file);
// ";"-separated integers of a key of vmClient.cfg; 0 when the key is missing or empty.
int ReadIniIntList(const char* section, const char* key, CArray<int, int>& out);
// Writes the items as "%d;" one after another to the key in vmClient.cfg.
int WriteIniIntList(const char* section, const char* key, const CArray<int, int>& values);

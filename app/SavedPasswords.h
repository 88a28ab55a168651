#pragma once
// "Enter.dat": the saved station password (field 0) and the formula-management password
// (field 1), each protected for the current user. A file of the older form (complemented
// bytes at offsets 0 and 20) is still read, and written in the protected form at the next save.
#include "platform/String.h"

enum { ENTER_STATION_PASSWORD = 0, ENTER_FORMULA_PASSWORD = 1, ENTER_PASSWORD_MAX = 19 };

// The password of one field; empty when there is none or it cannot be read.
CString LoadSavedPassword(int field, const char* path);
// Writes one field and keeps the other. Nothing is written for a password of 20 bytes or more.
bool SaveSavedPassword(int field, const CString& password, const char* path);

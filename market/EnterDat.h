#pragma once
// "Enter.dat": the saved station password and the formula-management password, each protected
// for the current user. The older form (complemented bytes at offsets 0 and 20) is still read
// and is written back protected at once.
#include "platform/core/String.h"

constexpr int kMaxSavedPasswordBytes = 19;

// The saved station password (empty when none).
void LoadSavedPassword(CString& out);
// Saves a password shorter than 20 bytes and answers TRUE; a longer one is not saved (FALSE).
BOOL SaveSavedPassword(const char* password);

void LoadFormulaPassword(CString& out);
BOOL SaveFormulaPassword(const char* password);

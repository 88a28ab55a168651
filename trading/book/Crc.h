#pragma once
// The program's 32-bit CRC: reflected and table-driven, started from 0, without a final
// inversion, over its own polynomial. Gateway envelopes, account-group files and the trade
// INI's broker lines all check with it, so the polynomial never changes.
#include "platform/core/Types.h"

// Fills the table; the frame calls it once at start-up, CrcUpdate also on first use.
void InitCrcTable();
DWORD CrcUpdate(const void* pData, int nLength);

#pragma once
// DES (FIPS 46-3) in ECB mode: the cipher of the own gateway's envelopes and the account-group
// files. A key is 8 bytes taken as the 64-bit DES key, first byte most significant; the parity
// bits are ignored as the standard prescribes.
#include "platform/core/Types.h"

void DesEncipherBlock(const BYTE in[8], const void* pKey, BYTE out[8]);
void DesDecipherBlock(const BYTE in[8], const void* pKey, BYTE out[8]);

// Every whole block, then a tail of 1 to 7 bytes padded with zero bytes to a block; returns
// the length rounded up to a multiple of 8, which pOut must hold.
int DesEncipherEcb(const void* pData, int nLength, const void* pKey, BYTE* pOut);
// The whole blocks only (the length rounded down to a multiple of 8, returned); padding stays.
int DesDecipherEcb(const void* pData, int nLength, const void* pKey, BYTE* pOut);

#pragma once
// The enciphered envelope of the own gateway's link (the payload of one frame, little-endian):
// u16 0xFFFF, u32 n (18 + the enciphered body), u32 CRC of bytes 10..n-1, the sender's session
// code DES-enciphered under the gateway key, the body DES-ECB-enciphered under the session code.
// Single DES under a code the envelope carries, checked by a CRC: it keeps a message from a
// casual look, never from anyone who holds the program and its key setting.
#include <vector>

#include "platform/core/Types.h"

constexpr WORD GATEWAY_ENVELOPE_MARK = 0xFFFF;
constexpr int GATEWAY_ENVELOPE_HEAD = 18;

// The 8-character key both ends share, [System] "GatewayKey" of the trade INI; empty when the
// setting is missing, and then no envelope goes out or is opened.
extern char g_GatewayKey[9];
// Takes a key of exactly 8 characters; anything else empties it (false).
bool SetGatewayKey(const char* pszKey);
// Reads the key from the trade INI; false with a line in "log.txt" when it is missing or bad.
bool LoadGatewayKey(const char* pszTradeIniPath);

// 8 random decimal digits and a terminator (9 bytes), from a generator seeded once from the
// system's random source.
void MakeRandomDigits8(char* pszOut);
// Two generator values (0..32767) as the digits show them: each mod 10000 in four digits.
void FormatRandomDigits8(unsigned r1, unsigned r2, char* pszOut);

// Whether the key is set: without one no envelope goes out.
inline bool HasGatewayKey() { return g_GatewayKey[0] != 0; }

// The envelope of a body under a session code of 8 digits; empty for an empty body or without
// a key. The key is the process's unless told (a simulated gateway keeps its own).
std::vector<BYTE> MakeGatewayEnvelope(const void* pBody, int nLength, const char* pszSessionCode,
                                      const char* pszKey = g_GatewayKey);
// The plain body of an envelope (its length n - 18 rounded down to whole blocks, the padding
// kept); false when the length field lies outside the payload, the CRC does not match, there is
// no key, or the session code does not come out as 8 digits (the sender's key is another).
bool OpenGatewayEnvelope(const BYTE* pPayload, int nLength, std::vector<BYTE>& body, const char* pszKey = g_GatewayKey);

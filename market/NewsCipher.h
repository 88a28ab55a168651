#pragma once
// The news stream cipher that both ends of the news protocol speak, shared by the client and
// the station simulator: an RC4-style key schedule and output on signed bytes over a 512-byte
// state, keyed by a decimal key number. Blanks and the bytes whose result would be a control
// byte the texts never hold are left as they are, so one pass enciphers and the same pass
// deciphers.
#include <cstdio>
#include <utility>

#include "platform/core/Types.h"

// The working state of one run: the permutation, then the expanded key that the schedule can
// reach into through negative indexes.
struct NewsCipherState {
    int8_t bytes[512];

    // State index n from -255 to 255: 0 and up address the permutation, below 0 the key.
    int8_t& At(int n) { return bytes[n >= 0 ? n : 512 + n]; }
};

// The key number of a title (chunk 0: serial + type x title factor) or of chunk k of a text
// (serial + k x text factor), in 32-bit signed arithmetic that wraps.
inline int32_t NewsKeyNumber(uint32_t serial, int16_t type, int16_t chunk, int32_t titleFactor, int32_t textFactor) {
    const int64_t add = chunk != 0 ? (int64_t)chunk * textFactor : (int64_t)type * titleFactor;
    return (int32_t)(serial + (uint32_t)add);
}

// The results a byte is never turned into: a deciphered text holds none of them.
inline bool IsNewsCipherKept(BYTE x) {
    switch (x) {
    case 0x00: case 0x02: case 0x03: case 0x06: case 0x1C: case 0x1D: case 0x1E: case 0x1F: case 0x20: return true;
    default: return false;
    }
}

// Runs the cipher over n bytes in place.
inline void NewsCipherBytes(BYTE* p, int n, int32_t keyNumber) {
    char keyText[16];
    std::snprintf(keyText, sizeof keyText, "%.8d", (int)keyNumber);  // with exactly 8 digits the ninth is its zero
    NewsCipherState s;
    for (int i = 0; i < 256; ++i) s.bytes[i] = (int8_t)i;
    for (int j = 0; j < 256; ++j) s.bytes[256 + j] = (int8_t)keyText[1 + j % 8];

    int j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (s.bytes[256 + i] + s.bytes[i] + j) % 256;
        std::swap(s.bytes[i], s.At(j));
    }
    int i = 0;
    j = 0;
    for (int k = 0; k < n; ++k) {
        i = (i + 1) % 256;
        j = (j + s.bytes[i]) % 256;
        std::swap(s.bytes[i], s.At(j));
        const int t = (s.At(j) + s.bytes[i]) % 256;
        const BYTE x = (BYTE)(p[k] ^ (BYTE)s.At(t));
        if (p[k] == 0x20 || IsNewsCipherKept(x)) continue;
        p[k] = x;
    }
}

/*
 * Enciphers and deciphers data with DES, one 8-byte block at a time. The bit tables are turned at
 * compile time into lookup tables, so that a permutation costs one lookup per input byte and a
 * round eight S-box lookups. Each call derives sixteen subkeys from the key, then sends its blocks
 * through the initial permutation, sixteen rounds and the final permutation. Both directions share
 * that path and differ only in the order of the subkeys. The ECB functions derive the subkeys once
 * for all their blocks; nothing is kept between calls.
 */
#include "trading/gateway/Des.h"

#include <cstring>

namespace {

// The tables of the standard: bit positions counted from 1 at the most significant bit.
constexpr BYTE kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7,
};
// The inverse of the initial permutation: that one moves input bit 1 to place 40, and the first
// entry here fetches it from 40.
constexpr BYTE kFinalPermutation[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25,
};
// Widens 32 bits to 48 by using the edge bits of each group of four twice; the first six outputs
// are bits 32, 1, 2, 3, 4 and 5.
constexpr BYTE kExpansion[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1,
};
// Spreads the four output bits of each S-box over the word. It is not applied at run time, as
// SpBoxes works it into its entries.
constexpr BYTE kPermutation[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};
// Bits 8, 16 and so on to 64 do not occur here, which is how the parity bits drop out. The first
// 28 entries form one half of the key state, the last 28 the other.
constexpr BYTE kPermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};
// Picks 48 of the 56 key-state bits, the first 24 from the upper half and the rest from the lower.
constexpr BYTE kPermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};
// The shifts add up to 28, so after sixteen rounds each half is back where it began.
constexpr BYTE kShifts[16] = { 1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1 };
// Each box is stored as four rows of sixteen columns, with values from 0 to 15.
constexpr BYTE kSBoxes[8][64] = {
    { 14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
      0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
      4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
      15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13 },
    { 15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
      3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
      0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
      13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9 },
    { 10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
      13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
      13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
      1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12 },
    { 7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
      13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
      10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
      3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14 },
    { 2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
      14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
      4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
      11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3 },
    { 12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
      10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
      9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
      4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13 },
    { 4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
      13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
      1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
      6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12 },
    { 13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
      1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
      7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
      2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11 },
};

// A permutation of the standard's kind (output bit i is input bit table[i], both counted from
// the most significant) as one table per input byte: each byte's value looks up the output bits
// it gives, and the permuted value is the OR of the bytes' entries. Built at compile time.
template <int InBits, int Count>
struct BytePermutation {
    // The first index is the input byte, 0 being the most significant, and the second its value.
    uint64_t part[InBits / 8][256] {};

    constexpr explicit BytePermutation(const BYTE (&table)[Count]) {
        // For the first entry of kInitialPermutation, 58, bit is 57: input byte 7 under mask 0x40.
        // Each value of that byte with this bit set gains output bit 63, the top one of 64.
        for (int i = 0; i < Count; ++i) {
            const int bit = table[i] - 1;
            const int mask = 0x80 >> (bit % 8);
            for (int v = 0; v < 256; ++v)
                if (v & mask) part[bit / 8][v] |= uint64_t(1) << (Count - 1 - i);
        }
    }
    // Input and output are right-aligned in their 64 bits: a 56-bit value has its first byte at
    // bits 48 to 55, and anything above is masked away.
    uint64_t operator()(uint64_t in) const {
        uint64_t out = 0;
        for (int b = 0; b < InBits / 8; ++b) out |= part[b][(in >> (InBits - 8 - 8 * b)) & 0xFF];
        return out;
    }
};

constexpr BytePermutation<64, 64> kInitial(kInitialPermutation);
constexpr BytePermutation<64, 64> kFinal(kFinalPermutation);
constexpr BytePermutation<32, 48> kExpand(kExpansion);
constexpr BytePermutation<64, 56> kChoice1(kPermutedChoice1);
constexpr BytePermutation<56, 48> kChoice2(kPermutedChoice2);

// Each S-box's output for each six bits it takes, already moved through the permutation P.
struct SpBoxes {
    uint32_t sp[8][64] {};

    constexpr SpBoxes() {
        for (int box = 0; box < 8; ++box) {
            for (int six = 0; six < 64; ++six) {
                // The outer two bits choose the row and the inner four the column: 45, or 101101
                // in binary, gives row 3 and column 6, which in the first box holds 1.
                const int row = (six & 0x20) >> 4 | (six & 1), column = (six >> 1) & 0xF;
                // Box 0 fills the top four bits of the word and box 7 the lowest four, the order
                // the permutation's positions refer to.
                const uint32_t s = (uint32_t)kSBoxes[box][row * 16 + column] << (28 - 4 * box);
                uint32_t p = 0;
                // Builds the result from its most significant bit down, fetching bit
                // kPermutation[i] of s, counted from 1 at the top.
                for (int i = 0; i < 32; ++i) p = p << 1 | ((s >> (32 - kPermutation[i])) & 1);
                sp[box][six] = p;
            }
        }
    }
};
constexpr SpBoxes kSp;

// The first byte becomes the most significant on any machine, as the bit tables expect; Store is
// the exact reverse.
uint64_t Load(const BYTE* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
    return v;
}

void Store(uint64_t v, BYTE* p) {
    for (int i = 7; i >= 0; --i, v >>= 8) p[i] = (BYTE)v;
}

// Expects a half with its upper four bits clear, since the right shift would otherwise bring them
// into the result; the mask clears them again for the next turn.
uint32_t Rotate28(uint32_t half, int n) { return ((half << n) | (half >> (28 - n))) & 0x0FFFFFFFu; }

struct DesSubkeys {
    uint64_t k[16];  // 48 bits each
};

DesSubkeys MakeSubkeys(const void* pKey) {
    DesSubkeys s;
    uint64_t cd = kChoice1(Load((const BYTE*)pKey));
    uint32_t c = (uint32_t)(cd >> 28), d = (uint32_t)(cd & 0x0FFFFFFFu);
    for (int round = 0; round < 16; ++round) {
        // The rotations build up from round to round, so the subkeys must be made in this order,
        // also when they are later used in reverse.
        c = Rotate28(c, kShifts[round]);
        d = Rotate28(d, kShifts[round]);
        s.k[round] = kChoice2((uint64_t)c << 28 | d);
    }
    return s;
}

uint32_t Feistel(uint32_t r, uint64_t subkey) {
    const uint64_t x = kExpand(r) ^ subkey;
    uint32_t f = 0;
    // Box 0 takes the top six of the 48 bits, at shift 42, and box 7 the lowest six, at shift 0.
    // The entries of different boxes occupy different bits, so OR joins them without loss.
    for (int box = 0; box < 8; ++box) f |= kSp.sp[box][(x >> (42 - 6 * box)) & 0x3F];
    return f;
}

// Decipherment is the same network with the subkeys in reverse order.
void Crypt(const BYTE in[8], const DesSubkeys& keys, bool decipher, BYTE out[8]) {
    uint64_t block = kInitial(Load(in));
    uint32_t l = (uint32_t)(block >> 32), r = (uint32_t)block;
    for (int round = 0; round < 16; ++round) {
        // The new right half needs the old l and r, so it is held in next until l has been
        // replaced.
        uint32_t next = l ^ Feistel(r, keys.k[decipher ? 15 - round : round]);
        l = r;
        r = next;
    }
    // The halves go in swapped, undoing the exchange of the last round; this is what lets the same
    // network decipher. The input was read in full before this write, so in and out may be the
    // same block.
    Store(kFinal((uint64_t)r << 32 | l), out);
}

}  // namespace

void DesEncipherBlock(const BYTE in[8], const void* pKey, BYTE out[8]) { Crypt(in, MakeSubkeys(pKey), false, out); }

void DesDecipherBlock(const BYTE in[8], const void* pKey, BYTE out[8]) { Crypt(in, MakeSubkeys(pKey), true, out); }

int DesEncipherEcb(const void* pData, int nLength, const void* pKey, BYTE* pOut) {
    // Empty input writes nothing, not even a padding block.
    if (nLength <= 0) return 0;
    DesSubkeys keys = MakeSubkeys(pKey);
    const BYTE* p = (const BYTE*)pData;
    int whole = nLength / 8 * 8;
    for (int i = 0; i < whole; i += 8) Crypt(p + i, keys, false, pOut + i);
    // A length that is already a multiple of 8 gets no padding, so the output does not show how
    // long the plain data was. A caller that needs the exact length must store it, as
    // GroupFileHeader does.
    if (whole == nLength) return nLength;
    BYTE tail[8] = {};
    // The tail is copied to a zeroed block of its own so that Crypt does not read past the end of
    // pData. With 13 bytes, 8 are done as a whole block, 5 are padded, and 16 is returned.
    std::memcpy(tail, p + whole, (size_t)(nLength - whole));
    Crypt(tail, keys, false, pOut + whole);
    return whole + 8;
}

int DesDecipherEcb(const void* pData, int nLength, const void* pKey, BYTE* pOut) {
    if (nLength < 8) return 0;
    DesSubkeys keys = MakeSubkeys(pKey);
    const BYTE* p = (const BYTE*)pData;
    // Bytes after the last whole block are neither read nor written: a length of 21 deciphers 16
    // bytes and returns 16, and pOut needs room only for those.
    int whole = nLength / 8 * 8;
    for (int i = 0; i < whole; i += 8) Crypt(p + i, keys, true, pOut + i);
    return whole;
}

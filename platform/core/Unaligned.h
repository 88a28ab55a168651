#pragma once
// Fields of wire records and files sit at any byte offset: they are read and written through a
// copy, never through a cast pointer.
#include <cstdint>
#include <cstring>

namespace platform {

template <class T>
T ReadUnaligned(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The wire's little-endian words and double words.
inline uint16_t ReadU16(const void* p) { return ReadUnaligned<uint16_t>(p); }
inline uint32_t ReadU32(const void* p) { return ReadUnaligned<uint32_t>(p); }

}  // namespace platform

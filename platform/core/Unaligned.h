#pragma once
// Fields of wire records and files sit at any byte offset: they are read and written through a
// copy, never through a cast pointer.
#include <cstring>

namespace platform {

template <class T>
T ReadUnaligned(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace platform

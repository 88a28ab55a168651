#pragma once
// GBK text helpers: the program's narrow strings are GBK bytes; only the screen and file names
// see Unicode. Code that walks GBK text byte by byte must step over double-byte characters.
#include <string>
#include <string_view>

#include "platform/core/Types.h"

namespace platform {

// A lead byte starts a double-byte character (its trail byte may be 0x5C '\').
inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Length in bytes of the character starting at s[i] (1 or 2; 1 for a lone lead byte at the end).
inline size_t GbkCharLength(std::string_view s, size_t i) {
    return (IsGbkLeadByte((unsigned char)s[i]) && i + 1 < s.size()) ? 2 : 1;
}

// The longest prefix of at most maxBytes bytes that does not split a character.
LIRANO_EXPORT size_t GbkCutLength(std::string_view s, size_t maxBytes);
LIRANO_EXPORT std::string GbkCut(std::string_view s, size_t maxBytes);

// Whether byte i of s is the trail byte of a double-byte character (scans from the start).
LIRANO_EXPORT bool GbkIsTrailByte(std::string_view s, size_t i);

// Conversions; bytes that do not convert become '?' (to UTF-8) or are dropped.
LIRANO_EXPORT std::string GbkToUtf8(std::string_view gbk);
LIRANO_EXPORT std::string Utf8ToGbk(std::string_view utf8);

}  // namespace platform

#pragma once
// Text fields of the CTP records: copied bounded and always terminated, read only within their
// arrays (a field the front filled to its last byte has no terminator), wiped when they held
// a secret.
#include <cstddef>
#include <cstring>

// The length of a text in a field of n bytes: up to its terminator, at most n.
inline size_t BoundedLength(const char* text, size_t n) { return text ? strnlen(text, n) : 0; }
template <size_t N>
size_t BoundedLength(const char (&field)[N]) {
    return strnlen(field, N);
}

// Copies as much of the text as fits and terminates the field.
template <size_t N>
void CopyText(char (&field)[N], const char* text) {
    const size_t n = BoundedLength(text, N - 1);
    std::memcpy(field, text, n);
    field[n] = 0;
}
// The same from another field, read within its own array.
template <size_t N, size_t M>
void CopyField(char (&field)[N], const char (&from)[M]) {
    const size_t n = strnlen(from, M < N ? M : N - 1);
    std::memcpy(field, from, n < N ? n : N - 1);
    field[n < N ? n : N - 1] = 0;
}

// Overwrites memory that held a password so that no copy outlives its use.
void WipeBytes(void* p, size_t n);
// The same for a string, which is left empty.
class CString;
void WipeString(CString& s);

// A line in "log.txt" (any thread).
void CtpTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

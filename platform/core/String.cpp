/*
 * Implements a byte string that holds GBK text, where a character takes one or two bytes.
 * Positions, counts and lengths are in bytes, but the searching, trimming and replacing methods
 * mostly step through m_s by GbkCharLength. They do so because the second byte of a pair can equal
 * an ASCII letter or a backslash and must not match one. Formatting builds its result outside m_s
 * and stores it at the end, and LoadString takes its text from the resource tables.
 */
#include "platform/core/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/Gbk.h"
#include "platform/core/Resources.h"

using platform::GbkCharLength;
using platform::IsGbkLeadByte;

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Whether the character at i (1 or 2 bytes) is one of the characters of set.
bool InSet(std::string_view s, size_t i, size_t n, const char* set) {
    // A null set is an empty one, so nothing matches. The set is stepped through by character too:
    // a pair 0x81 0x41 in it does not match a plain 'A', because the lengths differ.
    std::string_view cs(set ? set : "");
    for (size_t j = 0; j < cs.size();) {
        size_t m = GbkCharLength(cs, j);
        if (m == n && cs.compare(j, m, s.substr(i, n)) == 0) return true;
        j += m;
    }
    return false;
}

}  // namespace

// Reduces strcmp's result to -1, 0 or 1 and treats null as an empty string.
int CString::Compare(const char* s) const {
    int r = std::strcmp(m_s.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const {
    const unsigned char* a = (const unsigned char*)m_s.c_str();
    // The bytes are compared as unsigned, so GBK lead bytes sort after ASCII as they do in
    // Compare.
    const unsigned char* b = (const unsigned char*)(s ? s : "");
    for (;; ++a, ++b) {
        unsigned char ca = (unsigned char)AsciiLower((char)*a), cb = (unsigned char)AsciiLower((char)*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// Out-of-range arguments are pulled in instead of failing: Mid(2, 10) on "abcdef" takes min(10, 4)
// bytes and gives "cdef".
CString CString::Mid(int first, int count) const {
    if (first < 0) first = 0;
    if (count < 0) count = 0;
    if (first >= GetLength()) return CString();
    return CString(m_s.substr((size_t)first, (size_t)std::min(count, GetLength() - first)));
}

CString CString::Left(int count) const {
    if (count <= 0) return CString();
    return CString(m_s.substr(0, (size_t)std::min(count, GetLength())));
}

CString CString::Right(int count) const {
    if (count <= 0) return CString();
    // Without this limit the subtraction below would wrap for a count longer than the text.
    count = std::min(count, GetLength());
    return CString(m_s.substr(m_s.size() - (size_t)count));
}

CString CString::SpanIncluding(const char* set) const {
    size_t i = 0;
    while (i < m_s.size()) {
        size_t n = GbkCharLength(m_s, i);
        if (!InSet(m_s, i, n, set)) break;
        i += n;
    }
    return CString(m_s.substr(0, i));
}

CString CString::SpanExcluding(const char* set) const {
    size_t i = 0;
    while (i < m_s.size()) {
        size_t n = GbkCharLength(m_s, i);
        if (InSet(m_s, i, n, set)) break;
        i += n;
    }
    return CString(m_s.substr(0, i));
}

// Walks from the beginning even when start is larger, because only that shows where characters
// begin. For the bytes 0x81 0x41 0x41, Find('A', 1) passes over the pair and returns 2.
int CString::Find(char ch, int start) const {
    if (start < 0) start = 0;
    for (size_t i = 0; i < m_s.size(); i += GbkCharLength(m_s, i)) {
        if ((int)i >= start && m_s[i] == ch && GbkCharLength(m_s, i) == 1) return (int)i;
    }
    return -1;
}

int CString::Find(const char* sub, int start) const {
    if (!sub) return -1;
    if (start < 0) start = 0;
    std::string_view needle(sub);
    for (size_t i = 0; i + needle.size() <= m_s.size(); i += GbkCharLength(m_s, i)) {
        if ((int)i >= start && m_s.compare(i, needle.size(), needle) == 0) return (int)i;
        // Only an empty needle gets here with i at the end; leaving now avoids asking for the
        // length of a character past the text.
        if (i == m_s.size()) break;
    }
    return -1;
}

// Goes forward and remembers the last match, since stepping backwards cannot tell a trail byte
// from a single-byte character.
int CString::ReverseFind(char ch) const {
    int found = -1;
    for (size_t i = 0; i < m_s.size(); i += GbkCharLength(m_s, i)) {
        if (m_s[i] == ch && GbkCharLength(m_s, i) == 1) found = (int)i;
    }
    return found;
}

int CString::FindOneOf(const char* set) const {
    for (size_t i = 0; i < m_s.size(); i += GbkCharLength(m_s, i)) {
        if (InSet(m_s, i, GbkCharLength(m_s, i), set)) return (int)i;
    }
    return -1;
}

int CString::Replace(char oldCh, char newCh) {
    int count = 0;
    for (size_t i = 0; i < m_s.size(); i += GbkCharLength(m_s, i)) {
        if (m_s[i] == oldCh && GbkCharLength(m_s, i) == 1) {
            m_s[i] = newCh;
            ++count;
        }
    }
    return count;
}

// Matches are tried only at character starts, and replaced text is not scanned again: turning "aa"
// into "a" in "aaa" gives "aa" with a count of 1. A null newText deletes the matches.
int CString::Replace(const char* oldText, const char* newText) {
    if (!oldText || !*oldText) return 0;
    std::string_view from(oldText);
    std::string_view to(newText ? newText : "");
    std::string out;
    int count = 0;
    size_t i = 0;
    while (i < m_s.size()) {
        if (m_s.compare(i, from.size(), from) == 0 && i + from.size() <= m_s.size()) {
            out += to;
            i += from.size();
            ++count;
        } else {
            size_t n = GbkCharLength(m_s, i);
            out.append(m_s, i, n);
            i += n;
        }
    }
    if (count) m_s = std::move(out);
    return count;
}

int CString::Remove(char ch) {
    std::string out;
    int count = 0;
    for (size_t i = 0; i < m_s.size();) {
        size_t n = GbkCharLength(m_s, i);
        if (n == 1 && m_s[i] == ch) {
            ++count;
        } else {
            out.append(m_s, i, n);
        }
        i += n;
    }
    m_s = std::move(out);
    return count;
}

// An index outside the text is moved to the nearest end, so 99 appends and -1 puts the character
// in front.
int CString::Insert(int index, char ch) {
    index = std::clamp(index, 0, GetLength());
    m_s.insert((size_t)index, 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* s) {
    index = std::clamp(index, 0, GetLength());
    if (s) m_s.insert((size_t)index, s);
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index < 0) index = 0;
    // erase stops at the end of the text, so a count that is too large deletes just what is there.
    if (count > 0 && index < GetLength()) m_s.erase((size_t)index, (size_t)count);
    return GetLength();
}

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < m_s.size() && IsSpace(m_s[i])) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char ch) {
    size_t i = 0;
    while (i < m_s.size() && m_s[i] == ch) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(const char* set) {
    size_t i = 0;
    while (i < m_s.size()) {
        size_t n = GbkCharLength(m_s, i);
        if (!InSet(m_s, i, n, set)) break;
        i += n;
    }
    m_s.erase(0, i);
    return *this;
}

// Trimming from the right walks forward so that a trail byte is never taken for a character.
CString& CString::TrimRight() {
    // keep is the offset just past the last character that stays. For "ab  " it stops at 2; for
    // text that is all blanks it remains 0 and the string becomes empty.
    size_t keep = 0;
    for (size_t i = 0; i < m_s.size(); i += GbkCharLength(m_s, i)) {
        size_t n = GbkCharLength(m_s, i);
        if (n == 2 || !IsSpace(m_s[i])) keep = i + n;
    }
    m_s.resize(keep);
    return *this;
}

CString& CString::TrimRight(char ch) {
    size_t keep = 0;
    for (size_t i = 0; i < m_s.size(); i += GbkCharLength(m_s, i)) {
        size_t n = GbkCharLength(m_s, i);
        if (n == 2 || m_s[i] != ch) keep = i + n;
    }
    m_s.resize(keep);
    return *this;
}

CString& CString::TrimRight(const char* set) {
    size_t keep = 0;
    for (size_t i = 0; i < m_s.size(); i += GbkCharLength(m_s, i)) {
        size_t n = GbkCharLength(m_s, i);
        if (!InSet(m_s, i, n, set)) keep = i + n;
    }
    m_s.resize(keep);
    return *this;
}

CString& CString::MakeUpper() {
    for (size_t i = 0; i < m_s.size(); i += GbkCharLength(m_s, i)) {
        // Pairs are left alone, since changing the case of a trail byte would turn the pair into a
        // different character.
        if (GbkCharLength(m_s, i) == 1) m_s[i] = AsciiUpper(m_s[i]);
    }
    return *this;
}

CString& CString::MakeLower() {
    for (size_t i = 0; i < m_s.size(); i += GbkCharLength(m_s, i)) {
        if (GbkCharLength(m_s, i) == 1) m_s[i] = AsciiLower(m_s[i]);
    }
    return *this;
}

CString& CString::MakeReverse() {
    std::string out(m_s.size(), '\0');
    size_t end = m_s.size();
    for (size_t i = 0; i < m_s.size();) {
        size_t n = GbkCharLength(m_s, i);
        // Characters are placed from the back, with the bytes of a pair kept in order: 'a' 0x81
        // 0x40 becomes 0x81 0x40 'a'.
        end -= n;
        out.replace(end, n, m_s, i, n);
        i += n;
    }
    m_s = std::move(out);
    return *this;
}

// Takes the next token from pos and moves pos on. With "," as delimiter, "a,b" gives "a" (pos 2),
// "b" (pos 3), then an empty string with pos -1, which tells the caller to stop. Leading
// delimiters are skipped, so "a,,b" yields no empty token.
CString CString::Tokenize(const char* delims, int& pos) const {
    if (pos < 0) return CString();
    size_t i = (size_t)pos;
    while (i < m_s.size() && InSet(m_s, i, GbkCharLength(m_s, i), delims)) i += GbkCharLength(m_s, i);
    if (i >= m_s.size()) {
        pos = -1;
        return CString();
    }
    size_t start = i;
    while (i < m_s.size() && !InSet(m_s, i, GbkCharLength(m_s, i), delims)) i += GbkCharLength(m_s, i);
    pos = (int)(i < m_s.size() ? i + 1 : i);
    return CString(m_s.substr(start, i - start));
}

void CString::FormatV(const char* fmt, va_list args) {
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets a copy and args stays fresh for a
    // second pass.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) {
        m_s.clear();
        return;
    }
    // vsnprintf returns the full length without the NUL: 255 characters fit the small buffer, 256
    // need the second pass.
    if ((size_t)n < sizeof small) {
        m_s.assign(small, (size_t)n);
        return;
    }
    std::string out((size_t)n + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize((size_t)n);
    // m_s changes only after formatting is done, so an argument may point at this string's own
    // text.
    m_s = std::move(out);
}

void CString::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::AppendFormat(const char* fmt, ...) {
    // Formatting into a separate string keeps the present text, which the arguments may refer to,
    // intact until the append.
    CString tail;
    va_list args;
    va_start(args, fmt);
    tail.FormatV(fmt, args);
    va_end(args);
    m_s += tail.m_s;
}

// Growing pads with NULs and the length stays at minLength until ReleaseBuffer. After
// GetBuffer(10) on "abc", ReleaseBuffer(-1) cuts at the first NUL and restores length 3.
char* CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) m_s.resize((size_t)minLength);
    return m_s.data();
}

char* CString::GetBufferSetLength(int length) {
    m_s.resize(length < 0 ? 0 : (size_t)length);
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        m_s.resize(std::strlen(m_s.c_str()));
    } else if ((size_t)newLength <= m_s.size()) {
        // A length beyond the present size is ignored, so this can only shorten the text.
        m_s.resize((size_t)newLength);
    }
}

BOOL CString::LoadString(UINT id) {
    const char* text = platform::FindStringResource(id);
    // An unknown id leaves the old text in place.
    if (!text) return FALSE;
    m_s = text;
    return TRUE;
}

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
CString operator+(const CString& a, const char* b) { return CString(a.str() + (b ? b : "")); }
CString operator+(const char* a, const CString& b) { return CString(std::string(a ? a : "") + b.str()); }
CString operator+(const CString& a, char b) { return CString(a.str() + b); }
CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.str()); }

void CopyGbk(char* dst, size_t dstSize, const char* src) {
    if (!dst || dstSize == 0) return;
    // One byte of dst is held back for the closing NUL, so a dstSize of 1 yields an empty string.
    size_t n = platform::GbkCutLength(src ? src : "", dstSize - 1);
    std::memcpy(dst, src ? src : "", n);
    dst[n] = '\0';
}

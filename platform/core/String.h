#pragma once
// CString: a GBK byte string with the MFC operations. Lengths and indexes count bytes, as the
// records and formats of the system do; the searching and case operations step over
// double-byte characters so that a trail byte never matches on its own.
#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/core/Types.h"

class LIRANO_EXPORT CString {
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const char* s, int n) : m_s(s ? std::string(s, n < 0 ? 0 : (size_t)n) : std::string()) {}
    CString(char ch, int repeat = 1) : m_s(repeat > 0 ? (size_t)repeat : 0, ch) {}
    CString(const unsigned char* s) : CString((const char*)s) {}
    explicit CString(std::string s) : m_s(std::move(s)) {}
    explicit CString(std::string_view s) : m_s(s) {}

    operator LPCTSTR() const { return m_s.c_str(); }
    const char* c_str() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string_view view() const { return m_s; }

    int GetLength() const { return (int)m_s.size(); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    void SetString(const char* s, int n) { m_s.assign(s ? s : "", s && n > 0 ? (size_t)n : 0); }
    char GetAt(int i) const { return m_s[(size_t)i]; }
    void SetAt(int i, char ch) { m_s[(size_t)i] = ch; }
    char operator[](int i) const { return m_s[(size_t)i]; }

    CString& operator=(const char* s) { m_s = s ? s : ""; return *this; }
    CString& operator=(char ch) { m_s.assign(1, ch); return *this; }
    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    CString& operator+=(const char* s) { if (s) m_s += s; return *this; }
    CString& operator+=(char ch) { m_s += ch; return *this; }

    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;  // ASCII letters fold; other bytes compare as bytes
    int Collate(const char* s) const { return Compare(s); }

    // Byte counts, clamped as MFC clamps them.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;

    // -1 when absent; indexes are byte offsets of whole characters.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    CString& Trim() { TrimRight(); return TrimLeft(); }
    CString& Trim(char ch) { TrimRight(ch); return TrimLeft(ch); }
    CString& Trim(const char* set) { TrimRight(set); return TrimLeft(set); }
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* set);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* set);

    CString& MakeUpper();   // ASCII letters only; double-byte characters untouched
    CString& MakeLower();
    CString& MakeReverse(); // by character

    // Next token after `pos` separated by any of `delims`; pos becomes -1 at the end.
    CString Tokenize(const char* delims, int& pos) const;

    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* fmt, va_list args);
    void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Buffer access: the buffer holds at least minLength bytes plus a terminator until
    // ReleaseBuffer, which cuts at newLength (or at the first NUL when -1).
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    BOOL LoadString(UINT id);  // from the string tables registered with the platform

private:
    std::string m_s;
};

LIRANO_EXPORT CString operator+(const CString& a, const CString& b);
LIRANO_EXPORT CString operator+(const CString& a, const char* b);
LIRANO_EXPORT CString operator+(const char* a, const CString& b);
LIRANO_EXPORT CString operator+(const CString& a, char b);
LIRANO_EXPORT CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const CString& b) { return !(b == a); }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }

template <>
struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};

// Byte-safe strncpy that always terminates and never splits a double-byte character.
LIRANO_EXPORT void CopyGbk(char* dst, size_t dstSize, const char* src);

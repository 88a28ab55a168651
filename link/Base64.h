#pragma once
// Base64 of RFC 4648 section 4 (standard alphabet, '=' padding, one line without breaks): the
// credentials of the HTTP proxy's Basic authorisation. Exported so that the tests reach it.
#include "platform/core/Collections.h"
#include "platform/core/String.h"

class LIRANO_EXPORT CBase64 {
public:
    CBase64();
    // Fills the 256-entry decoding table; the constructor has done it already.
    virtual void BuildDecodeTable();
    virtual ~CBase64();
    // Tab, line feed, carriage return and space are skipped and the first '=' ends the text;
    // any other character outside the alphabet: FALSE with an empty result.
    virtual BOOL Decode(const char* pszText, CByteArray& out) const;
    virtual BOOL Decode(const CByteArray& text, CByteArray& out) const;
    virtual CString Encode(const void* pData, int nLength) const;
    // The same text as bytes, without a terminator.
    virtual void Encode(const void* pData, int nLength, CByteArray& out) const;

private:
    BOOL DecodeBytes(const BYTE* pText, int nLength, CByteArray& out) const;

    static constexpr BYTE kSkip = 0xFE;
    static constexpr BYTE kInvalid = 0xFF;
    BYTE m_DecodeTable[256] {};
};

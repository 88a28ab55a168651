/*
 * Turns bytes into Base64 text and back. Both Decode overloads end in DecodeBytes, which looks
 * every character up in the member table that the constructor builds, while the CString form of
 * Encode wraps the byte form, which reads kAlphabet directly. The const methods only read the
 * table, so it has to be filled before the first Decode.
 */
#include "link/Base64.h"

#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

CBase64::CBase64() { BuildDecodeTable(); }

CBase64::~CBase64() = default;

void CBase64::BuildDecodeTable() {
    std::memset(m_DecodeTable, kInvalid, sizeof m_DecodeTable);
    // Alphabet values stay within 0 to 63, so kSkip and kInvalid can share the table with them.
    for (int i = 0; i < 64; ++i) m_DecodeTable[(BYTE)kAlphabet[i]] = (BYTE)i;
    for (char c : { '\t', '\n', '\r', ' ' }) m_DecodeTable[(BYTE)c] = kSkip;
}

BOOL CBase64::Decode(const char* pszText, CByteArray& out) const {
    // A null text counts as an empty one: TRUE with an empty result.
    return DecodeBytes((const BYTE*)(pszText ? pszText : ""), pszText ? (int)std::strlen(pszText) : 0, out);
}

BOOL CBase64::Decode(const CByteArray& text, CByteArray& out) const {
    return DecodeBytes(text.GetData(), text.GetSize(), out);
}

BOOL CBase64::DecodeBytes(const BYTE* pText, int nLength, CByteArray& out) const {
    out.RemoveAll();
    DWORD bits = 0;
    int nBits = 0;
    for (int i = 0; i < nLength && pText[i] != '='; ++i) {
        BYTE v = m_DecodeTable[pText[i]];
        if (v == kSkip) continue;
        if (v == kInvalid) {
            out.RemoveAll();
            return FALSE;
        }
        bits = bits << 6 | v;
        nBits += 6;
        if (nBits >= 8) {
            nBits -= 8;
            out.Add((BYTE)(bits >> nBits));
            // For "TW" bits is 19 << 6 | 22 = 1238: 1238 >> 4 gives 77, 'M', and the low four
            // bits, 6, wait for the next character.
            bits &= (1u << nBits) - 1;
        }
    }
    return TRUE;
}

CString CBase64::Encode(const void* pData, int nLength) const {
    CByteArray text;
    Encode(pData, nLength, text);
    return CString((const char*)text.GetData(), text.GetSize());
}

void CBase64::Encode(const void* pData, int nLength, CByteArray& out) const {
    out.RemoveAll();
    if (!pData || nLength <= 0) return;
    const BYTE* p = (const BYTE*)pData;
    // Every started group of three takes four characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.SetSize((nLength + 2) / 3 * 4);
    BYTE* q = out.GetData();
    int i = 0;
    for (; i + 3 <= nLength; i += 3) {
        DWORD v = (DWORD)p[i] << 16 | (DWORD)p[i + 1] << 8 | p[i + 2];
        *q++ = (BYTE)kAlphabet[v >> 18];
        *q++ = (BYTE)kAlphabet[v >> 12 & 63];
        *q++ = (BYTE)kAlphabet[v >> 6 & 63];
        *q++ = (BYTE)kAlphabet[v & 63];
    }
    if (i < nLength) {
        // A final group of one or two bytes only is padded.
        DWORD v = (DWORD)p[i] << 16 | (i + 1 < nLength ? (DWORD)p[i + 1] << 8 : 0);
        *q++ = (BYTE)kAlphabet[v >> 18];
        *q++ = (BYTE)kAlphabet[v >> 12 & 63];
        *q++ = i + 1 < nLength ? (BYTE)kAlphabet[v >> 6 & 63] : (BYTE)'=';
        *q++ = '=';
    }
}

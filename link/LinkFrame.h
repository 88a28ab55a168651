#pragma once
// The framing both ends of the link speak, shared by the link library and the station
// simulator: the mark, the complement of the length's low word, the u32 length, the payload.
// A lone alive byte may stand between frames.
#include <cstring>

#include "platform/core/Types.h"

constexpr BYTE kFrameMark = 0xFD;
constexpr BYTE kAliveByte = 0xFB;
constexpr int kFrameHeaderSize = 7;
// A frame declaring more than this is taken for a corrupt stream.
constexpr DWORD kMaxFramePayload = 64u << 20;

inline void WriteFrameHeader(BYTE* pHeader, DWORD nLength) {
    WORD wComplement = (WORD)~(WORD)nLength;
    pHeader[0] = kFrameMark;
    pHeader[1] = LOBYTE(wComplement);
    pHeader[2] = HIBYTE(wComplement);
    std::memcpy(pHeader + 3, &nLength, 4);
}

// Whether the kFrameHeaderSize bytes at pHeader form a header; nLength is the length it declares.
inline bool ReadFrameHeader(const BYTE* pHeader, DWORD& nLength) {
    WORD wComplement = (WORD)(pHeader[1] | pHeader[2] << 8);
    std::memcpy(&nLength, pHeader + 3, 4);
    return pHeader[0] == kFrameMark && (WORD)~wComplement == (WORD)nLength;
}

// Finds the next frame header in the bytes between frames, one byte at a time: alive bytes are
// told apart, and bytes that do not form a header are skipped one by one.
class CFrameHeaderReader {
public:
    enum Step { kMore, kAlive, kHeader };
    // At kHeader, nLength holds the payload length the header declares.
    Step Take(BYTE b, DWORD& nLength);
    void Reset() { m_nCount = 0; }
    // No header begun: a whole header in hand may be read at once.
    bool Empty() const { return m_nCount == 0; }

private:
    BYTE m_Header[kFrameHeaderSize] {};
    int m_nCount { 0 };
};

inline CFrameHeaderReader::Step CFrameHeaderReader::Take(BYTE b, DWORD& nLength) {
    if (m_nCount == 0 && b == kAliveByte) return kAlive;
    m_Header[m_nCount++] = b;
    if (m_nCount < kFrameHeaderSize) return kMore;
    if (!ReadFrameHeader(m_Header, nLength)) {
        // Not a header: the search goes on from its second byte.
        std::memmove(m_Header, m_Header + 1, kFrameHeaderSize - 1);
        m_nCount = kFrameHeaderSize - 1;
        return kMore;
    }
    m_nCount = 0;
    return kHeader;
}

#pragma once
// Building the station's replies: little-endian bytes, the echoed request header, and the
// seeded random numbers of the synthetic market data.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Types.h"

class CRandom {
public:
    explicit CRandom(DWORD seed) : m_rng(seed) {}
    double Unit() { return m_rng() / 4294967296.0; }               // [0, 1)
    double Between(double low, double high) { return low + (high - low) * Unit(); }

private:
    std::mt19937 m_rng;
};

// Little-endian bytes of a reply.
class CBytes {
public:
    CBytes& u8(int v) { m_v.push_back((BYTE)v); return *this; }
    CBytes& u16(int v) { return Raw(&v, 2); }
    CBytes& i16(int v) { return Raw(&v, 2); }
    CBytes& i32(int32_t v) { return Raw(&v, 4); }
    CBytes& u32(uint32_t v) { return Raw(&v, 4); }
    CBytes& f32(float v) { return Raw(&v, 4); }
    CBytes& f64(double v) { return Raw(&v, 8); }
    CBytes& zeros(size_t n) { m_v.insert(m_v.end(), n, 0); return *this; }
    // A fixed-width text field, padded with `fill`.
    CBytes& text(const std::string& s, size_t width, char fill) {
        for (size_t i = 0; i < width; ++i) m_v.push_back((BYTE)(i < s.size() ? s[i] : fill));
        return *this;
    }
    CBytes& Raw(const void* p, size_t n) {  // little-endian host
        m_v.insert(m_v.end(), (const BYTE*)p, (const BYTE*)p + n);
        return *this;
    }
    size_t size() const { return m_v.size(); }
    std::vector<BYTE> Take() { return std::move(m_v); }

private:
    std::vector<BYTE> m_v;
};

// Type, pane id 0, the echoed requester and sequence.
inline void ReplyHeader(CBytes& out, WORD type, const BYTE* request, int length) {
    uint32_t requester = 0;
    WORD seq = 0;
    if (request && length >= 10) {
        memcpy(&requester, request + 4, 4);
        memcpy(&seq, request + 8, 2);
    }
    out.u16(type).u16(0).u32(requester).u16(seq);
}


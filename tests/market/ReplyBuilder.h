/*
 * Builds a byte vector by appending fields in call order, with no padding between them; Take then
 * hands the bytes over, and PatchAt can overwrite a value, such as a count, once it is known.
 */
#pragma once
// Little-endian bytes of a station reply, field by field.
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Types.h"

class ReplyBuilder {
public:
    ReplyBuilder& u8(int v) { m_v.push_back((BYTE)v); return *this; }
    // Copies the low two bytes of the int, which are the right ones on a little-endian machine;
    // higher bits are dropped.
    ReplyBuilder& u16(int v) { return raw(&v, 2); }
    ReplyBuilder& i16(int v) { return raw(&v, 2); }
    ReplyBuilder& i32(int32_t v) { return raw(&v, 4); }
    ReplyBuilder& u32(uint32_t v) { return raw(&v, 4); }
    ReplyBuilder& zeros(size_t n) { m_v.insert(m_v.end(), n, 0); return *this; }
    // A fixed-width text field.
    ReplyBuilder& text(const char* s, size_t width, char fill = ' ') {
        // Text longer than the width is cut, and no terminator is added.
        size_t n = strnlen(s, width);
        m_v.insert(m_v.end(), (const BYTE*)s, (const BYTE*)s + n);
        m_v.insert(m_v.end(), width - n, (BYTE)fill);
        return *this;
    }
    ReplyBuilder& raw(const void* p, size_t n) {
        m_v.insert(m_v.end(), (const BYTE*)p, (const BYTE*)p + n);
        return *this;
    }
    ReplyBuilder& bytes(const std::vector<BYTE>& v) { return raw(v.data(), v.size()); }
    size_t size() const { return m_v.size(); }
    // Moves the bytes out, leaving the builder empty.
    std::vector<BYTE> Take() { return std::move(m_v); }
    const std::vector<BYTE>& Bytes() const { return m_v; }

private:
    std::vector<BYTE> m_v;
};

template <class T>
void PatchAt(std::vector<BYTE>& v, size_t offset, T value) {
    // The offset plus the value's size must lie within the vector, as nothing here checks it.
    memcpy(v.data() + offset, &value, sizeof value);
}

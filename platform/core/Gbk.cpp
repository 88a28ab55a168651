/*
 * Measures and cuts GBK text and converts it to and from UTF-8. The byte helpers walk from the
 * start with GbkCharLength, since a byte value alone does not say whether it leads or trails. Both
 * conversions return pure ASCII as it is and otherwise use a Converter their thread keeps for
 * later calls.
 */
#include "platform/core/Gbk.h"

#include <iconv.h>

#include <cerrno>

namespace platform {

size_t GbkCutLength(std::string_view s, size_t maxBytes) {
    size_t i = 0;
    while (i < s.size()) {
        size_t n = GbkCharLength(s, i);
        // With "a" and one double-byte character, maxBytes 2 gives 1: at i = 1 the pair would end
        // at 3.
        if (i + n > maxBytes) break;
        i += n;
    }
    return i;
}

std::string GbkCut(std::string_view s, size_t maxBytes) {
    return std::string(s.substr(0, GbkCutLength(s, maxBytes)));
}

bool GbkIsTrailByte(std::string_view s, size_t i) {
    size_t p = 0;
    while (p < s.size() && p <= i) {
        size_t n = GbkCharLength(s, p);
        if (n == 2 && p + 1 == i) return true;
        p += n;
    }
    return false;
}

namespace {

// One converter per direction and thread: iconv_t carries shift state and is not shareable.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != (iconv_t)-1) iconv_close(m_cd);
    }
    std::string Convert(std::string_view in, const char* replacement) {
        std::string out;
        if (m_cd == (iconv_t)-1) return std::string(in);
        // Clears what an earlier call left in the descriptor, which outlives the call.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // Usually enough at once: a double-byte GBK character takes three bytes in UTF-8. E2BIG
        // covers the rest.
        out.resize(in.size() * 2 + 8);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        size_t done = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + done;
            size_t dstLeft = out.size() - done;
            size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            // iconv has moved src and srcLeft too, so the next round continues where it stopped,
            // after growth or bad input alike.
            done = out.size() - dstLeft;
            if (r != (size_t)-1) break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
            } else {
                // EILSEQ or EINVAL: skip one byte of bad input.
                out.resize(std::max(out.size(), done + 8));
                for (const char* p = replacement; *p; ++p) out[done++] = *p;
                ++src;
                --srcLeft;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        out.resize(done);
        return out;
    }

private:
    iconv_t m_cd;
};

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    bool ascii = true;
    for (unsigned char c : gbk) ascii &= c < 0x80;
    if (ascii) return std::string(gbk);
    thread_local Converter conv("UTF-8", "GB18030");
    return conv.Convert(gbk, "?");
}

std::string Utf8ToGbk(std::string_view utf8) {
    bool ascii = true;
    for (unsigned char c : utf8) ascii &= c < 0x80;
    if (ascii) return std::string(utf8);
    thread_local Converter conv("GB18030", "UTF-8");
    return conv.Convert(utf8, "");
}

}  // namespace platform

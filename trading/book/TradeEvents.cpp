/*
 * Builds the heap texts and blocks that trade events carry, and turns broker notices and
 * near-expiry positions into text for display. Each block comes from new[] and passes to the
 * receiver, which frees it. A settlement block has a fixed layout, so the builder and
 * SettlementBlockNames must agree on its offsets and on where an id is cut. SafeNoticeHtml
 * rebuilds a notice from an allow-list: it writes each kept tag afresh and copies nothing of the
 * original tag but checked font values.
 */
#include "trading/book/TradeEvents.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

// A null text gives a one-byte block holding just the terminator, so the receiver has a string to
// read and free either way.
char* MakeEventText(const char* pszText) {
    const size_t n = std::strlen(pszText ? pszText : "");
    char* p = new char[n + 1];
    std::memcpy(p, pszText ? pszText : "", n + 1);
    return p;
}

char* MakeSettlementBlock(BYTE nBrokerIndex, const char* pszAccountId, const char* pszText) {
    const char* text = pszText ? pszText : "";
    const size_t n = std::strlen(text);
    // The braces zero the block. For the text "AB" it takes 14 + 2 + 1 = 17 bytes.
    char* p = new char[SETTLEMENT_TEXT_OFFSET + n + 1] {};
    p[0] = (char)nBrokerIndex;
    // snprintf cuts the id to 12 bytes and terminates it, so it can't run into the statement at
    // 14.
    std::snprintf(p + SETTLEMENT_ID_OFFSET, SETTLEMENT_ID_SIZE, "%s", pszAccountId ? pszAccountId : "");
    std::memcpy(p + SETTLEMENT_TEXT_OFFSET, text, n + 1);
    return p;
}

bool SettlementBlockNames(const char* pBlock, BYTE nBrokerIndex, const char* pszAccountId, size_t nIdSize) {
    if (SettlementBroker(pBlock) != nBrokerIndex) return false;
    // The caller's id is cut as the block's was: an id of 15 characters is compared by its first
    // 12. nIdSize bounds the read when the id fills its field without a terminator.
    const size_t n = std::min(strnlen(pszAccountId, nIdSize), (size_t)SETTLEMENT_ID_SIZE - 1);
    const char* pszBlockId = SettlementAccountId(pBlock);
    // The lengths must match too, or "123" would be taken for "1234".
    return strnlen(pszBlockId, SETTLEMENT_ID_SIZE) == n && std::memcmp(pszBlockId, pszAccountId, n) == 0;
}

void AppendNearExpiryLine(CString& summary, const char* pszInstrumentId, bool bLong, int nVolume, int nAvailable,
                          int32_t nLastDay, int nDays) {
    char line[36 + 64];
    std::memset(line, ' ', 36);
    // The id keeps to the columns before the side word.
    const size_t n = std::min<size_t>(std::strlen(pszInstrumentId ? pszInstrumentId : ""), 30);
    std::memcpy(line, pszInstrumentId, n);
    // The two sides start in different columns, 31 and 33, so buys and sells stand apart in the
    // list.
    std::memcpy(line + (bLong ? 31 : 33), bLong ? "买" : "卖", 2);
    // The numbers start right after the 36 prepared columns, and this call also writes the
    // terminator the line lacks until now.
    std::snprintf(line + 36, sizeof line - 36, "%9d %9d %10d %6d\r\n", nVolume, nAvailable, nLastDay, nDays);
    summary += line;
}

bool IsHtmlNotice(const char* pszText) {
    return pszText && (std::strstr(pszText, "<br") || std::strstr(pszText, "&nbsp"));
}

namespace {

bool IsFormattingTag(const std::string& name) {
    static const char* const kTags[] = { "br", "p", "b", "i", "u", "em", "strong", "font", "span", "div", "center",
                                         "hr", "table", "tr", "td", "th", "tbody", "thead", "pre", "h1", "h2",
                                         "h3", "h4", "ul", "ol", "li", "sub", "sup", "small", "big" };
    for (const char* t : kTags)
        if (name == t) return true;
    return false;
}

// The value of a font attribute when it is one of colour, size or face; quotes kept out.
void AppendFontAttributes(std::string& out, const std::string& attrs) {
    static const char* const kNames[] = { "color", "size", "face" };
    for (const char* name : kNames) {
        const size_t n = std::strlen(name);
        for (size_t at = attrs.find(name); at != std::string::npos; at = attrs.find(name, at + 1)) {
            // A letter or digit before the name means a longer word: "bgcolor" doesn't count as
            // "color".
            if (at > 0 && std::isalnum((unsigned char)attrs[at - 1])) continue;
            size_t i = at + n;
            while (i < attrs.size() && attrs[i] == ' ') ++i;
            if (i >= attrs.size() || attrs[i] != '=') continue;
            ++i;
            while (i < attrs.size() && attrs[i] == ' ') ++i;
            std::string value;
            // An unquoted value ends at the next space, a quoted one at the same quote character
            // that opened it.
            const char quote = i < attrs.size() && (attrs[i] == '"' || attrs[i] == '\'') ? attrs[i++] : 0;
            while (i < attrs.size() && (quote ? attrs[i] != quote : attrs[i] != ' ')) value += attrs[i++];
            // Plain words, numbers and #rrggbb only.
            bool plain = !value.empty();
            // Bytes from 0x80 up let double-byte font names through. One character outside the
            // set, such as a colon or bracket, drops the whole attribute.
            for (char ch : value) plain = plain && (std::isalnum((unsigned char)ch) || ch == '#' || ch == ' ' || ch == '+' || ch == '-' || (unsigned char)ch >= 0x80);
            if (plain) out += std::string(" ") + name + "=\"" + value + "\"";
            break;
        }
    }
}

}  // namespace

CString SafeNoticeHtml(const char* pszText) {
    const std::string in(pszText ? pszText : "");
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] != '<') {
            out += in[i++];
            continue;
        }
        const size_t close = in.find('>', i);
        const char next = i + 1 < in.size() ? in[i + 1] : 0;
        // A '<' opens a tag only if a '>' follows somewhere and the next character fits one; "3<5"
        // becomes "3&lt;5".
        if (close == std::string::npos || !(std::isalpha((unsigned char)next) || next == '/' || next == '!')) {
            out += "&lt;";
            ++i;
            continue;
        }
        std::string tag = in.substr(i + 1, close - i - 1);
        i = close + 1;
        const bool bEnd = !tag.empty() && tag[0] == '/';
        size_t p = bEnd ? 1 : 0;
        std::string name;
        while (p < tag.size() && std::isalnum((unsigned char)tag[p])) name += (char)std::tolower((unsigned char)tag[p++]);
        if (!bEnd && (name == "script" || name == "style")) {
            // Their content is code, not text: it goes with them.
            std::string lower = in.substr(i);
            // Lowering works byte for byte, so positions found in the copy hold for the input as
            // well. Without a closing tag the rest of the notice is dropped.
            for (char& ch : lower) ch = (char)std::tolower((unsigned char)ch);
            const size_t end = lower.find("</" + name);
            const size_t endClose = end == std::string::npos ? std::string::npos : lower.find('>', end);
            i = endClose == std::string::npos ? in.size() : i + endClose + 1;
            continue;
        }
        // Only the tag goes, its inner text stays: "<a href=x>link</a>" comes out as "link".
        if (!IsFormattingTag(name)) continue;
        out += bEnd ? "</" : "<";
        out += name;
        if (!bEnd && name == "font") {
            std::string attrs = tag.substr(p);
            // The attribute names are searched in lower case, so COLOR= is found as well.
            for (char& ch : attrs) ch = (char)std::tolower((unsigned char)ch);
            AppendFontAttributes(out, attrs);
        }
        out += '>';
    }
    return CString(out.c_str());
}

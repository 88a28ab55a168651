#pragma once
// News titles and replies as the station sends them, for the tests of the title store, the
// news page and the viewer. The key factors are those of the shipped profile.
#include <cstring>
#include <vector>

#include "market/NewsCipher.h"
#include "market/NewsTitles.h"
#include "tests/market/ReplyBuilder.h"

constexpr int32_t kTestTitleKey = 37;
constexpr int32_t kTestTextKey = 113;

// One title item: its text enciphered and padded with blanks, the locators after the type.
inline std::vector<BYTE> NewsItem(uint32_t serial, int16_t type, const char* title, uint32_t time = 1717200000u,
                                  BYTE flags = 0, uint32_t locator = 0, uint16_t locator2 = 0) {
    BYTE text[82];
    const size_t n = strnlen(title, sizeof text);
    std::memcpy(text, title, n);
    NewsCipherBytes(text, (int)n, NewsKeyNumber(serial, type, 0, kTestTitleKey, kTestTextKey));
    std::memset(text + n, ' ', sizeof text - n);
    return ReplyBuilder().raw(text, sizeof text).u32(time).u32(serial).u8(flags).i16(type).u32(locator).u16(locator2).zeros(2).Take();
}

// A title reply of the type (0x0A01 pushed, 0x0A02 asked for) with the items.
inline std::vector<BYTE> NewsTitleReply(WORD wType, const std::vector<std::vector<BYTE>>& items) {
    ReplyBuilder b;
    b.u16(wType).u16(0).u32(0).u16(0).u32((uint32_t)items.size());
    for (const auto& item : items) b.bytes(item);
    return b.Take();
}

// The items of a reply, back to back.
inline std::vector<BYTE> NewsItems(const std::vector<std::vector<BYTE>>& items) {
    std::vector<BYTE> all;
    for (const auto& item : items) all.insert(all.end(), item.begin(), item.end());
    return all;
}

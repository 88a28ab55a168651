#pragma once
// Information-mark and company-file replies as the station sends them.
#include <cstring>
#include <string>
#include <vector>

#include "market/InfoFiles.h"
#include "tests/market/ReplyBuilder.h"

inline InfoItem MakeInfoItem(int32_t date, int32_t time, const char* title, int32_t textLength = 0, int32_t textPos = 0) {
    InfoItem item {};
    item.date = date;
    item.time = time;
    std::strncpy(item.title, title, sizeof item.title - 1);
    item.textLength = textLength;
    item.textPos = textPos;
    return item;
}

// Head, items, then whatever follows them (text, or slots and texts).
inline std::vector<BYTE> InfoReplyBytes(WORD type, DWORD requester, WORD marker, const InstrumentKey& key,
                                        const std::vector<InfoItem>& items, int32_t textLength, const std::string& after) {
    ReplyBuilder b;
    b.u16(type).u16(0).u32(requester).u16(marker).raw(&key, sizeof key).i32((int32_t)items.size()).i32(textLength);
    b.text("head", 44, '\0').i16(7).u8(9);
    if (!items.empty()) b.raw(items.data(), items.size() * sizeof(InfoItem));
    b.raw(after.data(), after.size());
    return b.Take();
}

// The slot numbers and the texts of an update.
inline std::string SlotsAndTexts(const std::vector<int16_t>& slots, const std::string& texts) {
    std::string s(reinterpret_cast<const char*>(slots.data()), slots.size() * 2);
    return s + texts;
}

#pragma once
// One information item of an instrument: an information-mine entry or a company file entry,
// as the station sends them and the information files keep them.
#include <cstddef>

#include "platform/core/Types.h"

#pragma pack(push, 1)
struct InfoItem {
    int32_t date;       // yyyymmdd; 0 for none
    int32_t time;       // hhmmss
    char title[64];     // GBK, zero-terminated when shorter
    int32_t textLength;
    int32_t textPos;    // offset of the text in the company text; -1 the whole text
};
#pragma pack(pop)
static_assert(sizeof(InfoItem) == 80);
static_assert(offsetof(InfoItem, textLength) == 72);
static_assert(offsetof(InfoItem, textPos) == 76);

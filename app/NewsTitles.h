#pragma once
// The news title store that the news lists show: title records sorted by ascending serial. The
// news subsystem owns and fills it; lists read it on the GUI thread only.
#include <cstddef>

#include "platform/core/String.h"
#include "platform/core/Types.h"

#pragma pack(push, 1)
struct NewsTitleRecord {
    char title[82];   // zero-terminated GBK
    int32_t time;     // seconds since 1970-01-01 UTC, shown in local time
    uint32_t serial;  // the store is sorted by it
    BYTE flags;       // 2 and 4 select the lists' flag colours
    int16_t type;     // news type code
    BYTE reserved93[10];
};
#pragma pack(pop)
static_assert(sizeof(NewsTitleRecord) == 103);
static_assert(offsetof(NewsTitleRecord, time) == 82);
static_assert(offsetof(NewsTitleRecord, serial) == 86);
static_assert(offsetof(NewsTitleRecord, flags) == 90);
static_assert(offsetof(NewsTitleRecord, type) == 91);

extern NewsTitleRecord* g_NewsTitles;  // null before the store exists
extern int g_NewsTitleCount;
extern int g_NewsCareType;  // the chosen news category of interest, 0 for all

// Whether a news type belongs to a category (0: every category). Until the news categories
// are read, only category 0 holds any type.
BOOL IsNewsTypeInCategory(int16_t type, WORD category);

extern int32_t g_NewsFileOffset;      // where in "news.dat" the store was loaded from; 0: whole file
extern CString g_NewsFilePath;        // "news.dat" in the program folder; empty before the news start
extern DWORD g_LastPushedNewsSerial;  // last title of the latest pushed list; 0 none

// At exit: the news counter g_NewsNum becomes the newest serial known and goes to the profile,
// and the store is written back to "news.dat" from g_NewsFileOffset on (the file before that
// offset is kept) through a new file renamed over the old one. Without a store the file stays.
void WriteBackNewsTitles();
// Releases the store's memory (owned by the store's loader).
void CloseNewsTitleStore();

#pragma once
// The news title store: every title received, sorted by ascending serial, in one mapped block
// of 5000 records that "news.dat" carries from one run to the next; the merge of title replies
// into it, the lookups by serial, the news categories of "Newsfl.cfg" and the news cipher keyed
// by the title's serial. GUI thread only.
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/Types.h"

#pragma pack(push, 1)
struct NewsTitleRecord {
    char title[82];       // GBK; blanks at the end are zeros once stored
    uint32_t time;        // seconds since 1970, shown in local time
    uint32_t serial;      // the title's identity and sort key; 0 is none
    BYTE flags;           // NEWS_...
    int16_t type;         // its categories are those of "Newsfl.cfg" that list it
    uint32_t textPos;     // where the sending station keeps the text
    uint16_t textPos2;
    BYTE unused[2];
    int16_t serverId;     // the station connection it came on; not on the wire
};
#pragma pack(pop)
static_assert(sizeof(NewsTitleRecord) == 103);
static_assert(offsetof(NewsTitleRecord, time) == 82);
static_assert(offsetof(NewsTitleRecord, serial) == 86);
static_assert(offsetof(NewsTitleRecord, flags) == 90);
static_assert(offsetof(NewsTitleRecord, type) == 91);
static_assert(offsetof(NewsTitleRecord, textPos) == 93);
static_assert(offsetof(NewsTitleRecord, textPos2) == 97);
static_assert(offsetof(NewsTitleRecord, serverId) == 101);

enum : BYTE {
    NEWS_HIGHLIGHT = 0x02,   // the list's first highlight colour
    NEWS_HIGHLIGHT2 = 0x04,  // the second
    NEWS_PREFORMATTED = 0x08,
    NEWS_HTML = 0x10,
};

constexpr int NEWS_STORE_SLOTS = 5000;
constexpr int NEWS_ITEM_SIZE = 101;        // a title on the wire: the record without the server id
constexpr int NEWS_LOAD_LIMIT = 3000;      // records of "news.dat" loaded at start
constexpr int NEWS_CAPTION_LENGTH = 92;    // time and title of the viewer's caption
constexpr int NEWS_CIPHER_CHUNK = 200;     // longest run the cipher takes

// The store (null while it does not exist) and its count.
extern NewsTitleRecord* g_NewsTitles;
extern int g_NewsTitleCount;
// Byte offset in "news.dat" the store was loaded from and is written back at; 0 rewrites it all.
extern int32_t g_NewsFileOffset;
extern CString g_NewsFilePath;
// The first and last title pushed since the station login; 0 after a disconnect.
extern DWORD g_FirstPushedNewsSerial;
extern DWORD g_LastPushedNewsSerial;
// The title whose text was asked for last, its caption and the request's sequence number.
extern NewsTitleRecord g_CurrentNewsTitle;
extern char g_CurrentNewsCaption[NEWS_CAPTION_LENGTH + 1];
extern uint16_t g_CurrentNewsSeq;
// The key factors of the news cipher ([System] "NewsTitleKey" and "NewsTextKey" of the profile).
extern int32_t g_NewsTitleKey;
extern int32_t g_NewsTextKey;

// The categories of "Newsfl.cfg" in file order (category number - 1): their type codes and
// where their items are in the news popup (bit 31 and the index for a top-level item, the
// submenu's position << 16 and the index for a submenu member, 0 for none).
extern std::vector<std::vector<WORD>> g_NewsCategoryTypes;
extern std::vector<DWORD> g_NewsCategoryMenuMap;
extern int g_NewsCareType;  // the category of interest, 0 none

// Fields of a received item.
uint32_t NewsItemSerial(const BYTE* item);
int16_t NewsItemType(const BYTE* item);
// Items of one reply rise strictly in serial, none of them 0: anything else would break the
// store's order.
bool NewsItemsAscend(const BYTE* items, int n);

// True for category 0, false above the last category, else whether the type is listed.
BOOL IsNewsTypeInCategory(int16_t type, WORD category);

// Slot of `serial` within lo..hi: -1 absent (or an empty or bad range), -2 below, -3 above.
int FindNewsTitleBySerial(const NewsTitleRecord* store, uint32_t serial, int lo, int hi);
// Slot of `serial` in the store, -1 when absent.
int FindNewsTitleIndex(uint32_t serial);
// Makes n received items into records at dest: trailing blanks become zeros, the text is
// deciphered, the server id is the current one.
void StoreNewsTitleItems(NewsTitleRecord* dest, const BYTE* items, int n);
// Deciphers length bytes in place (0: up to the first zero byte); the length, or -1 for more
// than 200 bytes (the buffer is left as it was).
int16_t NewsStreamCipher(BYTE* buffer, uint32_t serial, int16_t type, int16_t chunk, int16_t length);
// "%m-%d %H:%M" of the title's time and its text, at most 92 bytes, cut between characters.
void FormatNewsCaption(char* caption, const NewsTitleRecord& title);

// Reads "news.dat" into the store: the last 3000 whole records at most, repaired (zero and
// falling serials removed). Sets g_NewsTitleCount and g_NewsFileOffset; false when the file
// cannot be read (the store is then empty).
bool LoadNewsTitleFile(const char* path);
// Removes the records whose serial is 0 or below that of the record before them.
int RepairNewsTitles(NewsTitleRecord* store, int count);
// The store's memory: the mapping "NewsTitleMMF" of 5000 records and its view as g_NewsTitles.
// 0 made, 1 the mapping failed, 2 its view failed (the store then does not exist).
int OpenNewsTitleStore();
// At exit: the news counter g_NewsNum becomes the newest serial known and goes to the profile,
// and the store is written back to "news.dat" from g_NewsFileOffset on (the file before that
// offset is kept) through a new file renamed over the old one. Without a store the file stays.
void WriteBackNewsTitles();
// Unmaps the store and closes its mapping.
void CloseNewsTitleStore();

// Merges n received items in ascending serial order into the store. dropped(k) is called
// before the oldest k records leave the store. False when an item cannot be placed (the rest
// of the reply is then dropped).
bool MergeNewsTitleItems(const BYTE* items, int n, const std::function<void(int)>& dropped);

// The news title store: the cipher, the searches, storing and merging title replies, and
// "news.dat" from one run to the next.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "market/NewsTitles.h"
#include "shell/MainFrame.h"
#include "tests/market/NewsItems.h"
#include "tests/platform/TempDir.h"

namespace {

// The terminating zero is not included, so the ciphers get exactly the visible bytes.
std::vector<BYTE> Bytes(const char* s) { return std::vector<BYTE>(s, s + std::strlen(s)); }

// ---- The cipher ----------------------------------------------------------------------------

// Worked out by hand from the cipher's steps (a separate program of them).
struct CipherCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique.
    const char* name;
    int32_t keyNumber;
    std::vector<BYTE> plain;
    std::vector<BYTE> ciphered;
};

class NewsCipherVectorTest : public ::testing::TestWithParam<CipherCase> {};

// The cipher is its own inverse: the same call with the same key number turns the plain bytes into
// the ciphered ones and back again.
TEST_P(NewsCipherVectorTest, EnciphersAndDeciphersTheSameWay) {
    const auto& c = GetParam();
    std::vector<BYTE> buf = c.plain;
    NewsCipherBytes(buf.data(), (int)buf.size(), c.keyNumber);
    EXPECT_EQ(buf, c.ciphered);
    NewsCipherBytes(buf.data(), (int)buf.size(), c.keyNumber);
    EXPECT_EQ(buf, c.plain);
}

// Three of the key numbers also come out of NewsKeyNumber in the test below: 12345715, 20000226
// and -182. A change to either side therefore shows up in its own test.
INSTANTIATE_TEST_SUITE_P(Vectors, NewsCipherVectorTest, ::testing::Values(
    // Eight digits: the ninth key character is the text's terminating zero.
    CipherCase{"EightDigits", 12345715, Bytes("News flash 2024"),
               {0x31, 0x61, 0x12, 0x6C, 0x20, 0xDC, 0x59, 0x70, 0x40, 0x5B, 0x20, 0xE1, 0x66, 0x4C, 0xFB}},
    CipherCase{"NineDigits", 123457159, Bytes("Copper up"), {0x66, 0x46, 0x85, 0x9E, 0x68, 0xFB, 0x20, 0xE1, 0x49}},
    CipherCase{"Negative", -182, Bytes("abc def"), {0xD5, 0x52, 0x53, 0x20, 0x72, 0x3F, 0x54}},
    CipherCase{"TextChunk", 20000226, Bytes("line one\r\nline two"),
               {0xAD, 0x59, 0x6E, 0x6C, 0x20, 0xF9, 0xEB, 0x68, 0x3B, 0xEA, 0x5A, 0xA0, 0x5C, 0x55, 0x20, 0x9D, 0x41, 0x59}},
    CipherCase{"Gbk", 7655431, Bytes("沪铜走高"), {0x84, 0x91, 0xF8, 0x21, 0x6D, 0xEC, 0x8E, 0x9A}}),
    [](const auto& info) { return std::string(info.param.name); });

// For chunk 0 the key is serial + type * first factor: 12345678 + 37 = 12345715. For other chunks
// it is serial + chunk * second factor: 20000000 + 2 * 113 = 20000226. The serial is taken as
// 32-bit signed, so 0xFFFFFF00 counts as -256, and -256 + 74 = -182. A negative type lowers the
// key: 100 - 111 = -11.
TEST(NewsCipherTest, KeyNumbersFromSerialTypeAndChunk) {
    EXPECT_EQ(NewsKeyNumber(12345678, 1, 0, 37, 113), 12345715);
    EXPECT_EQ(NewsKeyNumber(20000000, 5, 2, 37, 113), 20000226);   // chunks ignore the type
    EXPECT_EQ(NewsKeyNumber(0xFFFFFF00u, 2, 0, 37, 113), -182);     // 32-bit signed, wrapping
    EXPECT_EQ(NewsKeyNumber(100, -3, 0, 37, 113), -11);
}

class NewsStreamCipherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected bytes hold only for these factors, which the cipher reads from globals on
        // each call.
        g_NewsTitleKey = kTestTitleKey;
        g_NewsTextKey = kTestTextKey;
    }
};

TEST_F(NewsStreamCipherTest, UsesTheFactorsOfTheSettings) {
    // Same text and key as the "EightDigits" vector, so its first byte, 0x31, must appear here
    // too. The return value is the number of bytes handled.
    std::vector<BYTE> buf = Bytes("News flash 2024");
    EXPECT_EQ(NewsStreamCipher(buf.data(), 12345678, 1, 0, (int16_t)buf.size()), 15);
    EXPECT_EQ(buf[0], 0x31);
    g_NewsTitleKey = 38;  // another factor, another key
    std::vector<BYTE> other = Bytes("News flash 2024");
    NewsStreamCipher(other.data(), 12345678, 1, 0, (int16_t)other.size());
    EXPECT_NE(other, buf);
}

// With length 0 the end is looked for in the text, and the 7 bytes before the zero are ciphered
// and counted. The 11 compared bytes are those 7, the zero and "xyz", so anything written past the
// end would show.
TEST_F(NewsStreamCipherTest, LengthZeroRunsToTheTerminatingZero) {
    char text[] = "abc def\0xyz";
    EXPECT_EQ(NewsStreamCipher(reinterpret_cast<BYTE*>(text), 0xFFFFFF00u, 2, 0, 0), 7);
    EXPECT_EQ(std::memcmp(text, "\xD5\x52\x53\x20\x72\x3F\x54\0xyz", 11), 0);
}

// 200 is the last length accepted. One more returns -1 before any byte is changed, so a caller can
// tell that the buffer is still as it was.
TEST_F(NewsStreamCipherTest, RefusesMoreThan200BytesAndLeavesThemAlone) {
    std::vector<BYTE> buf(201, 'a');
    EXPECT_EQ(NewsStreamCipher(buf.data(), 1, 1, 1, 201), -1);
    EXPECT_EQ(buf, std::vector<BYTE>(201, 'a'));
    EXPECT_EQ(NewsStreamCipher(buf.data(), 1, 1, 1, 200), 200);
}

// Because a blank passes through unchanged, the blank padding of a title can still be recognised
// while the title is ciphered.
TEST_F(NewsStreamCipherTest, BlanksStayBlanks) {
    std::vector<BYTE> buf(200, ' ');
    NewsStreamCipher(buf.data(), 987654321, 7, 3, 200);
    EXPECT_EQ(buf, std::vector<BYTE>(200, ' '));
}

// ---- The store -----------------------------------------------------------------------------

class NewsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store has its full number of slots from the start, and only g_NewsTitleCount says
        // how many are in use. g_NewsTitles points into this vector, so it must not be resized
        // during a test.
        m_store.assign(NEWS_STORE_SLOTS, NewsTitleRecord {});
        g_NewsTitles = m_store.data();
        g_NewsTitleCount = 0;
        // An arbitrary mark: a merge that leaves the file position alone keeps 1234, and one that
        // requires the whole file to be rewritten sets it to 0.
        g_NewsFileOffset = 1234;
        g_NewsTitleKey = kTestTitleKey;
        g_NewsTextKey = kTestTextKey;
        // Differs from the 3 that Fill gives its records, so a test can tell a freshly stored
        // title from an earlier one.
        g_ServerId = 7;
    }
    void TearDown() override {
        // The pointer leads into m_store, which goes away with the fixture.
        g_NewsTitles = nullptr;
        g_NewsTitleCount = 0;
        g_NewsCategoryTypes.clear();
    }

    // Records with these serials, oldest first, as if received earlier on station 3.
    void Fill(const std::vector<uint32_t>& serials) {
        // Writes straight into the slots, so there may be no more than NEWS_STORE_SLOTS serials.
        // They should ascend, as the searches expect, except where a test breaks the order on
        // purpose.
        for (size_t i = 0; i < serials.size(); ++i) {
            NewsTitleRecord& r = m_store[i];
            r = NewsTitleRecord {};
            std::snprintf(r.title, sizeof r.title, "old %u", serials[i]);
            r.serial = serials[i];
            r.serverId = 3;
        }
        g_NewsTitleCount = (int)serials.size();
    }
    void FillRange(uint32_t first, int n) {
        std::vector<uint32_t> serials;
        for (int i = 0; i < n; ++i) serials.push_back(first + (uint32_t)i);
        Fill(serials);
    }
    std::vector<uint32_t> Serials() const {
        std::vector<uint32_t> out;
        for (int i = 0; i < g_NewsTitleCount; ++i) out.push_back(m_store[(size_t)i].serial);
        return out;
    }
    // Joins the items into one block, as a reply carries them, and notes for each drop both the
    // number reported and the serial then in front. The second value shows whether the callback
    // ran before or after the records were moved.
    bool Merge(const std::vector<std::vector<BYTE>>& items) {
        const std::vector<BYTE> all = NewsItems(items);
        return MergeNewsTitleItems(all.data(), (int)items.size(), [this](int k) {
            m_dropped.push_back(k);
            m_firstAtDrop.push_back(g_NewsTitles[0].serial);
        });
    }
    static std::vector<BYTE> Item(uint32_t serial, const char* title = "new") { return NewsItem(serial, 1, title); }

    std::vector<NewsTitleRecord> m_store;
    std::vector<int> m_dropped;
    std::vector<uint32_t> m_firstAtDrop;
};

// The expected value is an index, or else -2 for a serial below the range, -3 for one above it,
// and -1 for a gap inside it or an unusable range.
struct SearchCase { uint32_t serial; int lo; int hi; int expected; };
class NewsSearchTest : public NewsStoreTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(NewsSearchTest, FindsBySerialWithinTheRange) {
    Fill({10, 20, 30, 40, 50, 60, 70, 80, 95, 1000});
    const auto& c = GetParam();
    EXPECT_EQ(FindNewsTitleBySerial(g_NewsTitles, c.serial, c.lo, c.hi), c.expected);
}

// Below and above refer to the range searched, not to the whole store: 20 is stored at index 1,
// yet within 3 to 6, where the serials run from 40 to 70, it gives -2. A range with lo above hi or
// a negative lo gives -1 even though 30 is stored.
INSTANTIATE_TEST_SUITE_P(Serials, NewsSearchTest, ::testing::Values(
    SearchCase{10, 0, 9, 0}, SearchCase{1000, 0, 9, 9}, SearchCase{5, 0, 9, -2}, SearchCase{2000, 0, 9, -3},
    SearchCase{20, 0, 9, 1}, SearchCase{30, 0, 9, 2}, SearchCase{40, 0, 9, 3}, SearchCase{50, 0, 9, 4},
    SearchCase{60, 0, 9, 5}, SearchCase{70, 0, 9, 6}, SearchCase{80, 0, 9, 7}, SearchCase{95, 0, 9, 8},
    SearchCase{45, 0, 9, -1}, SearchCase{999, 0, 9, -1}, SearchCase{11, 0, 9, -1},
    SearchCase{50, 3, 6, 4}, SearchCase{20, 3, 6, -2}, SearchCase{95, 3, 6, -3}, SearchCase{45, 3, 4, -1},
    SearchCase{30, 5, 4, -1}, SearchCase{30, -1, 4, -1}));

// With 90 standing before 40 and 50, halving the range can go the wrong way, so a miss must be
// followed by a full scan. An unknown serial, serial 0 and a missing store all give -1.
TEST_F(NewsStoreTest, IndexFallsBackToAScanWhenTheOrderIsBroken) {
    Fill({10, 20, 90, 40, 50});
    EXPECT_EQ(FindNewsTitleIndex(90), 2);
    EXPECT_EQ(FindNewsTitleIndex(40), 3);
    EXPECT_EQ(FindNewsTitleIndex(41), -1);
    EXPECT_EQ(FindNewsTitleIndex(0), -1);
    g_NewsTitles = nullptr;
    EXPECT_EQ(FindNewsTitleIndex(10), -1);
}

TEST_F(NewsStoreTest, StoringTrimsBlanksDeciphersAndStampsTheConnection) {
    const std::vector<BYTE> item = NewsItem(12345678, 1, "【期货要闻】铜价 走高", 1717200000u, NEWS_HIGHLIGHT, 4242, 17);
    NewsTitleRecord r;
    // Filled with a non-zero pattern so that any byte of the title not written by the call shows
    // up in the loop below.
    std::memset(&r, 0x55, sizeof r);
    StoreNewsTitleItems(&r, item.data(), 1);
    // The blank inside the title stays; only the padding at the end is removed.
    EXPECT_STREQ(r.title, "【期货要闻】铜价 走高");
    for (size_t i = std::strlen("【期货要闻】铜价 走高"); i < sizeof r.title; ++i) EXPECT_EQ(r.title[i], 0) << i;
    EXPECT_EQ(r.serial, 12345678u);
    EXPECT_EQ(r.time, 1717200000u);
    EXPECT_EQ(r.flags, NEWS_HIGHLIGHT);
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.textPos, 4242u);
    EXPECT_EQ(r.textPos2, 17);
    EXPECT_EQ(r.serverId, 7);
}

TEST_F(NewsStoreTest, AnEmptyTitleKeepsItsFirstByte) {
    std::vector<BYTE> item = NewsItem(5, 1, "");
    NewsTitleRecord r;
    StoreNewsTitleItems(&r, item.data(), 1);
    EXPECT_EQ(r.title[0], ' ');  // byte 0 is never examined
    EXPECT_EQ(r.title[1], 0);
}

// The offset leaves its mark for 0, since nothing in the file belongs to the new content. Nothing
// was stored before, so no drop is reported.
TEST_F(NewsStoreTest, IntoAnEmptyStore) {
    EXPECT_TRUE(Merge({Item(5), Item(6), Item(9)}));
    EXPECT_EQ(Serials(), (std::vector<uint32_t>{5, 6, 9}));
    EXPECT_EQ(g_NewsFileOffset, 0);
    EXPECT_TRUE(m_dropped.empty());
}

// Of 5003 items the first three are skipped, so 4 to 5003 fill the 5000 slots.
TEST_F(NewsStoreTest, MoreThanTheStoreHoldsKeepsTheNewest) {
    std::vector<std::vector<BYTE>> items;
    for (uint32_t s = 1; s <= 5003; ++s) items.push_back(Item(s));
    EXPECT_TRUE(Merge(items));
    ASSERT_EQ(g_NewsTitleCount, NEWS_STORE_SLOTS);
    EXPECT_EQ(m_store[0].serial, 4u);
    EXPECT_EQ(m_store[NEWS_STORE_SLOTS - 1].serial, 5003u);
}

// The store holds 100 to 5099. Three newer titles need three slots, so 100 to 102 leave in one
// step, with a single report of 3.
TEST_F(NewsStoreTest, NewerTitlesAtAFullStorePushTheOldestOut) {
    FillRange(100, NEWS_STORE_SLOTS);
    EXPECT_TRUE(Merge({Item(6000), Item(6001), Item(6002)}));
    EXPECT_EQ(m_dropped, std::vector<int>{3});
    EXPECT_EQ(m_firstAtDrop, std::vector<uint32_t>{100});  // the pages are told before the records go
    ASSERT_EQ(g_NewsTitleCount, NEWS_STORE_SLOTS);
    EXPECT_EQ(m_store[0].serial, 103u);
    EXPECT_EQ(m_store[NEWS_STORE_SLOTS - 3].serial, 6000u);
    EXPECT_EQ(m_store[NEWS_STORE_SLOTS - 1].serial, 6002u);
    EXPECT_EQ(g_NewsFileOffset, 0);  // the file is rewritten whole
}

// Appending moves no stored record, so the file position stays valid and keeps its mark.
TEST_F(NewsStoreTest, NewerTitlesAppendWhileThereIsRoom) {
    Fill({10, 20});
    EXPECT_TRUE(Merge({Item(30), Item(40)}));
    EXPECT_EQ(Serials(), (std::vector<uint32_t>{10, 20, 30, 40}));
    EXPECT_EQ(g_NewsFileOffset, 1234);
}

TEST_F(NewsStoreTest, OlderTitlesArePrependedWhileTheStoreStaysBelow5000) {
    Fill({10, 20});
    EXPECT_TRUE(Merge({Item(3), Item(4)}));
    EXPECT_EQ(Serials(), (std::vector<uint32_t>{3, 4, 10, 20}));
    // The old records are moved up whole, not just their serials.
    EXPECT_STREQ(m_store[2].title, "old 10");
}

// 4998 + 2 would make 5000, which is no longer below the limit, so the older titles are left out.
// The merge still returns true and nothing is evicted to make room for them.
TEST_F(NewsStoreTest, OlderTitlesAreIgnoredWhenTheyWouldFillTheStore) {
    FillRange(100, NEWS_STORE_SLOTS - 2);
    EXPECT_TRUE(Merge({Item(3), Item(4)}));
    EXPECT_EQ(g_NewsTitleCount, NEWS_STORE_SLOTS - 2);
    EXPECT_EQ(m_store[0].serial, 100u);
}

// Serial 20 is already stored and takes no new slot, while 25 is inserted in order, so two items
// add only one record.
TEST_F(NewsStoreTest, AStoredTitleIsReplacedInPlace) {
    Fill({10, 20, 30});
    EXPECT_TRUE(Merge({Item(20, "again"), Item(25)}));
    EXPECT_EQ(Serials(), (std::vector<uint32_t>{10, 20, 25, 30}));
    EXPECT_STREQ(m_store[1].title, "again");
    EXPECT_EQ(m_store[1].serverId, 7);  // now the current connection's
    EXPECT_EQ(m_store[0].serverId, 3);
}

// One reply mixes all the cases: 5 goes before the first, 15 into a gap, 30 replaces its stored
// record, and 31 and 40 go to the end. Three records and five items make seven because of the
// replacement.
TEST_F(NewsStoreTest, OverlappingTitlesGoInAndTheNewerRestIsAppended) {
    Fill({10, 20, 30});
    EXPECT_TRUE(Merge({Item(5), Item(15), Item(30, "same"), Item(31), Item(40)}));
    EXPECT_EQ(Serials(), (std::vector<uint32_t>{5, 10, 15, 20, 30, 31, 40}));
    EXPECT_STREQ(m_store[4].title, "same");
}

// The store holds the 4999 even serials from 100 to 10096. The second item is 10096, the last one
// stored, so it only replaces; 105 needs a place of its own. An insertion may not fill the last
// slot, so 100 is dropped, the count stays at 4999 and the file has to be rewritten whole.
TEST_F(NewsStoreTest, InsertingIntoAStoreOf4999DropsTheOldest) {
    std::vector<uint32_t> serials;
    for (uint32_t i = 0; i < (uint32_t)NEWS_STORE_SLOTS - 1; ++i) serials.push_back(100 + 2 * i);
    Fill(serials);
    EXPECT_TRUE(Merge({Item(105), Item(100 + 2 * (NEWS_STORE_SLOTS - 2))}));
    EXPECT_EQ(m_dropped, std::vector<int>{1});
    EXPECT_EQ(g_NewsTitleCount, NEWS_STORE_SLOTS - 1);
    EXPECT_EQ(m_store[0].serial, 102u);
    EXPECT_EQ(m_store[1].serial, 104u);
    EXPECT_EQ(m_store[2].serial, 105u);
    EXPECT_EQ(m_store[3].serial, 106u);
    EXPECT_EQ(g_NewsFileOffset, 0);
}

// One record fewer than above: 101 is inserted, 102 replaces its record, and the count reaches
// 4999 without dropping anything.
TEST_F(NewsStoreTest, InsertingBelowAStoreOf4998Grows) {
    std::vector<uint32_t> serials;
    for (uint32_t i = 0; i < (uint32_t)NEWS_STORE_SLOTS - 2; ++i) serials.push_back(100 + 2 * i);
    Fill(serials);
    EXPECT_TRUE(Merge({Item(101), Item(102)}));
    EXPECT_EQ(g_NewsTitleCount, NEWS_STORE_SLOTS - 1);
    EXPECT_TRUE(m_dropped.empty());
}

// A missing store is not an error for the merge: it returns true and leaves the count at 0.
TEST_F(NewsStoreTest, WithoutAStoreNothingHappens) {
    g_NewsTitles = nullptr;
    EXPECT_TRUE(Merge({Item(1)}));
    EXPECT_EQ(g_NewsTitleCount, 0);
}

TEST_F(NewsStoreTest, CaptionIsTimeAndTitleCutBetweenCharacters) {
    NewsTitleRecord r {};
    r.time = 1717200000u;  // 2024-06-01 08:00 in China
    std::strcpy(r.title, "【期货要闻】铜价走高");
    char caption[NEWS_CAPTION_LENGTH + 1];
    FormatNewsCaption(caption, r);
    EXPECT_STREQ(caption, "06-01 08:00【期货要闻】铜价走高");

    // 82 bytes of title: 11 + 81 would split the 41st character.
    std::string wide;
    for (int i = 0; i < 41; ++i) wide += "铜";
    // Fills the title field to its last byte with no terminating zero, so the caption must be
    // bounded by the size of the field.
    std::memcpy(r.title, wide.data(), sizeof r.title);
    FormatNewsCaption(caption, r);
    // The result is 40 whole two-byte characters after the 11 bytes of date and time.
    EXPECT_EQ(std::strlen(caption), 11u + 80u);
    EXPECT_EQ(std::string(caption + 11), wide.substr(0, 80));
}

struct CategoryCase { int16_t type; WORD category; BOOL expected; };
class NewsCategoryTest : public NewsStoreTest, public ::testing::WithParamInterface<CategoryCase> {};

TEST_P(NewsCategoryTest, TypeInCategory) {
    // Categories count from 1, so category n uses list n - 1: 1 holds types 1 to 3, 2 holds none,
    // and 3 holds 10 and 11. Category 0 needs no list and accepts every type.
    g_NewsCategoryTypes = {{1, 2, 3}, {}, {10, 11}};
    const auto& c = GetParam();
    EXPECT_EQ(IsNewsTypeInCategory(c.type, c.category), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Categories, NewsCategoryTest, ::testing::Values(
    CategoryCase{99, 0, TRUE},     // all
    CategoryCase{2, 1, TRUE}, CategoryCase{4, 1, FALSE},
    CategoryCase{1, 2, FALSE},     // an empty list holds nothing
    CategoryCase{11, 3, TRUE},     // the last category
    CategoryCase{11, 4, FALSE}));  // beyond the categories

// ---- "news.dat" ----------------------------------------------------------------------------

class NewsFileTest : public NewsStoreTest {
protected:
    // Builds the file image record by record; extra adds stray bytes at the end, like a record cut
    // short.
    std::string FileOf(const std::vector<uint32_t>& serials, size_t extra = 0) {
        std::string bytes;
        for (uint32_t s : serials) {
            NewsTitleRecord r {};
            std::snprintf(r.title, sizeof r.title, "t%u", s);
            r.serial = s;
            bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        bytes.append(extra, 'x');
        return bytes;
    }
    std::vector<uint32_t> SerialsOfFile() const {
        const std::string bytes = TempDir::Read(m_path);
        std::vector<uint32_t> out;
        // The condition stops at the last whole record, so an incomplete tail is not read. Copying
        // into a record avoids reading one at an unaligned address.
        for (size_t at = 0; at + sizeof(NewsTitleRecord) <= bytes.size(); at += sizeof(NewsTitleRecord)) {
            NewsTitleRecord r;
            std::memcpy(&r, bytes.data() + at, sizeof r);
            out.push_back(r.serial);
        }
        return out;
    }
    void SetUp() override {
        NewsStoreTest::SetUp();
        g_NewsFilePath = m_path.c_str();
    }

    // Must be declared before m_path, whose initializer uses it; members are initialized in the
    // order of declaration.
    TempDir m_dir;
    std::string m_path { m_dir / "news.dat" };
};

// The false result only says that nothing was loaded. The count and the offset are still reset, so
// the 1234 from SetUp does not survive.
TEST_F(NewsFileTest, AMissingFileIsAnEmptyStore) {
    EXPECT_FALSE(LoadNewsTitleFile(m_path.c_str()));
    EXPECT_EQ(g_NewsTitleCount, 0);
    EXPECT_EQ(g_NewsFileOffset, 0);
}

// A record takes 103 bytes, so the 50 extra bytes cannot form a fourth one.
TEST_F(NewsFileTest, OnlyWholeRecordsAreLoaded) {
    TempDir::Write(m_path, FileOf({5, 6, 7}, 50));
    EXPECT_TRUE(LoadNewsTitleFile(m_path.c_str()));
    EXPECT_EQ(Serials(), (std::vector<uint32_t>{5, 6, 7}));
    EXPECT_STREQ(m_store[2].title, "t7");
}

// Only serials greater than the last one kept get through. In the first file 0 and 6 (after 7) go,
// in the second 0 and the repeated 3. The second load also shows that loading replaces the store
// and does not add to it.
TEST_F(NewsFileTest, DamageIsRepairedOnLoading) {
    TempDir::Write(m_path, FileOf({5, 0, 7, 6, 9}));
    EXPECT_TRUE(LoadNewsTitleFile(m_path.c_str()));
    EXPECT_EQ(Serials(), (std::vector<uint32_t>{5, 7, 9}));
    TempDir::Write(m_path, FileOf({0, 3, 3, 4}));
    EXPECT_TRUE(LoadNewsTitleFile(m_path.c_str()));
    EXPECT_EQ(Serials(), (std::vector<uint32_t>{3, 4}));
}

// One record more than the limit: the first is skipped, so the offset is the 103 bytes of one
// record and the store begins with 2. After 4000 is merged, the 3001 stored records go behind the
// skipped one, which makes 3002 in the file.
TEST_F(NewsFileTest, TheLast3000AreLoadedAndWrittenBackInPlace) {
    std::vector<uint32_t> serials;
    for (uint32_t s = 1; s <= 3001; ++s) serials.push_back(s);
    TempDir::Write(m_path, FileOf(serials));
    EXPECT_TRUE(LoadNewsTitleFile(m_path.c_str()));
    EXPECT_EQ(g_NewsTitleCount, NEWS_LOAD_LIMIT);
    EXPECT_EQ(g_NewsFileOffset, 103);
    EXPECT_EQ(m_store[0].serial, 2u);

    ASSERT_TRUE(Merge({Item(4000)}));
    WriteBackNewsTitles();
    const std::vector<uint32_t> file = SerialsOfFile();
    ASSERT_EQ(file.size(), 3002u);
    EXPECT_EQ(file.front(), 1u);  // before the offset: untouched
    EXPECT_EQ(file[1], 2u);
    EXPECT_EQ(file.back(), 4000u);
}

TEST_F(NewsFileTest, AnEvictionRewritesTheWholeFile) {
    TempDir::Write(m_path, FileOf({1, 2, 3}));
    EXPECT_TRUE(LoadNewsTitleFile(m_path.c_str()));
    // Sets by hand what an eviction leaves behind, so the write starts at the beginning of the
    // file.
    g_NewsFileOffset = 0;
    WriteBackNewsTitles();
    EXPECT_EQ(SerialsOfFile(), (std::vector<uint32_t>{1, 2, 3}));
}

// Loading skips record 1 and drops the damaged last one, which leaves 2999. Written back behind
// record 1 they make 3000 records, one fewer than before, so the file must be cut after them or
// the damaged record would still be at its end.
TEST_F(NewsFileTest, RecordsDroppedByTheRepairDoNotComeBack) {
    std::vector<uint32_t> serials;
    for (uint32_t s = 1; s <= 3001; ++s) serials.push_back(s);
    serials[3000] = 0;  // a damaged last record
    TempDir::Write(m_path, FileOf(serials));
    EXPECT_TRUE(LoadNewsTitleFile(m_path.c_str()));
    EXPECT_EQ(g_NewsTitleCount, 2999);
    WriteBackNewsTitles();
    const std::vector<uint32_t> file = SerialsOfFile();
    ASSERT_EQ(file.size(), 3000u);
    EXPECT_EQ(file.back(), 3000u);
}

// The offset points ten records into a file that does not exist. Writing there would leave a gap
// of zeros, so the store has to start at the beginning instead.
TEST_F(NewsFileTest, AFileGoneMeanwhileIsWrittenAnew) {
    Fill({8, 9});
    g_NewsFileOffset = 103 * 10;
    WriteBackNewsTitles();
    EXPECT_EQ(SerialsOfFile(), (std::vector<uint32_t>{8, 9}));
}

}  // namespace

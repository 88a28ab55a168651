// The simulated station's news: titles and texts the client's store and cipher read back, the
// archive that stands still across runs, and the categories of the shipped "Newsfl.cfg".
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "market/NewsTitles.h"
#include "shell/MainFrame.h"
#include "tests/market/NewsItems.h"
#include "tests/market/ReplyBuilder.h"
#include "tools/station/StationNews.h"

namespace {

// 2026-03-10 10:00 China time.
constexpr time_t kNow = 1773108000;

class StationNewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_NewsTitleKey = kTestTitleKey;
        g_NewsTextKey = kTestTextKey;
    }
    CStationNews m_news { 0, kTestTitleKey, kTestTextKey };
};

TEST_F(StationNewsTest, TheArchiveIsTheSameWheneverTheStationRuns) {
    const auto titles = m_news.Archive(kNow - 2 * 86400, kNow);
    ASSERT_GE(titles.size(), 70u);
    const auto later = CStationNews(0, kTestTitleKey, kTestTextKey).Archive(kNow - 86400, kNow + 3600);
    ASSERT_FALSE(later.empty());
    StationNewsTitle again;
    ASSERT_TRUE(m_news.Title(later.front().serial, again));
    EXPECT_EQ(again.title, later.front().title);
    std::set<int16_t> types;
    for (size_t i = 0; i < titles.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(titles[i].serial, titles[i - 1].serial);
        }
        EXPECT_LE(titles[i].time, (uint32_t)kNow);
        EXPECT_NE(StationNewsCategory(titles[i].type), 0) << titles[i].type;
        types.insert(titles[i].type);
    }
    EXPECT_GE(types.size(), 15u);  // every category of "Newsfl.cfg" has titles
}

TEST_F(StationNewsTest, TitlesReachTheStoreAsTheyWereWritten) {
    for (const StationNewsTitle& t : m_news.Archive(kNow - 86400, kNow)) {
        const std::vector<BYTE> item = m_news.WireItem(t);
        ASSERT_EQ(item.size(), (size_t)NEWS_ITEM_SIZE);
        NewsTitleRecord r;
        StoreNewsTitleItems(&r, item.data(), 1);
        EXPECT_EQ(std::string(r.title), t.title);
        EXPECT_EQ(std::memcmp(r.title, "【", 2), 0) << "tagged";
        EXPECT_EQ(r.serial, t.serial);
        EXPECT_EQ(r.flags, t.flags);
    }
}

TEST_F(StationNewsTest, TextsComeInEncipheredChunksOf200) {
    // A title with a text of several chunks.
    StationNewsTitle title;
    bool found = false;
    for (const StationNewsTitle& t : m_news.Archive(kNow - 2 * 86400, kNow)) {
        if (t.text.size() > 400) {
            title = t;
            found = true;
            break;
        }
    }
    ASSERT_TRUE(found);
    for (WORD wType : { 0x0A04, 0x6A08 }) {
        const std::vector<BYTE> request =
            ReplyBuilder().u16(wType).u16(0).u32(77).u16(9).u16(1).u8(0).u32(title.serial).u16((uint16_t)title.type).Take();
        std::vector<BYTE> reply = m_news.TextReply(request.data(), (int)request.size());
        ASSERT_GE(reply.size(), 12u);
        EXPECT_EQ(reply[0] | reply[1] << 8, wType);
        EXPECT_EQ(reply[4], 77);  // the requester and the sequence come back
        EXPECT_EQ(reply[8], 9);
        const int L = reply[10] | reply[11] << 8;
        ASSERT_EQ((size_t)L, title.text.size() + 1);
        ASSERT_EQ(reply.size(), 12u + (size_t)L);
        for (int start = 0, chunk = 1; start < L; start += 200, ++chunk)
            NewsStreamCipher(reply.data() + 12 + start, title.serial, title.type, (int16_t)chunk, (int16_t)std::min(200, L - start));
        EXPECT_EQ(std::string((const char*)reply.data() + 12, title.text.size()), title.text);
    }
}

TEST_F(StationNewsTest, UnknownTitlesGetNoText) {
    const std::vector<BYTE> request = ReplyBuilder().u16(0x0A04).zeros(8).u16(1).u8(0).u32(12345).u16(1).Take();
    EXPECT_TRUE(m_news.TextReply(request.data(), (int)request.size()).empty());
    EXPECT_TRUE(m_news.TextReply(request.data(), 18).empty());
}

TEST_F(StationNewsTest, FlashesFollowTheClock) {
    const StationNewsTitle a = m_news.Flash(kNow);
    const StationNewsTitle b = m_news.Flash(kNow + 30);
    EXPECT_GT(b.serial, a.serial);
    EXPECT_GT(a.serial, m_news.Archive(kNow - 3600, kNow).back().serial);
    StationNewsTitle again;
    ASSERT_TRUE(m_news.Title(a.serial, again));
    EXPECT_EQ(again.title, a.title);
    EXPECT_FALSE(m_news.Title(a.serial + 2, again));  // the fourth quarter of a minute stands for nothing
}

TEST(StationNewsCategoryTest, TypesOfTheShippedCategories) {
    EXPECT_EQ(StationNewsCategory(1), 1);
    EXPECT_EQ(StationNewsCategory(13), 2);
    EXPECT_EQ(StationNewsCategory(23), 4);
    EXPECT_EQ(StationNewsCategory(41), 8);
    EXPECT_EQ(StationNewsCategory(99), 0);
}

}  // namespace

// The simulated station's news: titles and texts the client's store and cipher read back, the
// archive that stands still across runs, and the categories of the shipped "Newsfl.cfg".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "market/NewsTitles.h"
#include "shell/MainFrame.h"
#include "tests/market/NewsItems.h"
#include "tests/market/ReplyBuilder.h"
#include "platform/core/Clock.h"
#include "tools/station/InitialData.h"
#include "tools/station/MarketDay.h"
#include "tools/station/StationNews.h"
#include "tools/station/StationServer.h"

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

// A flash quotes a main contract as the station's market shows it at the flash's moment, and
// tells only of products that trade then: none after the close.
TEST(StationFlashTest, FlashesQuoteTheMarketOfTheirMoment) {
    g_NewsTitleKey = kTestTitleKey;
    g_NewsTextKey = kTestTextKey;
    platform::SetFakeClock(kNow, 0);
    StationConfig config;
    config.nQuoteIntervalMs = 0;
    config.nNewsTitleKey = kTestTitleKey;
    config.nNewsTextKey = kTestTextKey;
    CStationServer server(config);
    const CStationNews& news = server.News();
    StationNewsTitle a, b;
    ASSERT_TRUE(news.Flash(kNow, a));
    ASSERT_TRUE(news.Flash(kNow + 30, b));
    EXPECT_GT(b.serial, a.serial);
    EXPECT_GT(a.serial, news.Archive(kNow - 3600, kNow).back().serial);
    StationNewsTitle again;
    ASSERT_TRUE(news.Title(a.serial, again));
    EXPECT_EQ(again.title, a.title);
    EXPECT_FALSE(news.Title(a.serial + 2, again));  // the fourth quarter of a minute stands for nothing

    // Its figures are the main contract's at that moment: the product's contract with the most
    // open interest, its price and its change against the previous settlement.
    const CStationInitialData& data = server.InitialData();
    int checked = 0;
    for (time_t t = kNow; t < kNow + 600; t += 30) {
        StationNewsTitle flash;
        ASSERT_TRUE(news.Flash(t, flash));
        for (const StationProduct& p : data.Products()) {
            if (flash.title.find(p.stem) == std::string::npos) continue;
            int main = p.contracts.front();
            for (int c : p.contracts)
                if (data.Contracts()[(size_t)c].openInterest > data.Contracts()[(size_t)main].openInterest) main = c;
            const StationQuote q = server.Market().QuoteAt({ false, main }, t);
            char price[32];
            std::snprintf(price, sizeof price, " 报%d", q.last);
            if (data.Contracts()[(size_t)main].decimals != 0) continue;
            EXPECT_NE(flash.title.find(price), std::string::npos) << flash.title;
            const bool up = flash.title.find("上涨") != std::string::npos, down = flash.title.find("下跌") != std::string::npos;
            EXPECT_EQ(up, std::lround((q.last - q.ref) * 1000.0 / q.ref) > 0) << flash.title;
            EXPECT_EQ(down, std::lround((q.last - q.ref) * 1000.0 / q.ref) < 0) << flash.title;
            ++checked;
        }
    }
    EXPECT_GT(checked, 5);
    // At 15:30 no product of the flashes trades; at 22:00 only those with a night do.
    StationNewsTitle none;
    EXPECT_FALSE(news.Flash(kNow + 5 * 3600 + 1800, none));
    for (time_t t = kNow + 12 * 3600; t < kNow + 12 * 3600 + 600; t += 30) {
        StationNewsTitle night;
        ASSERT_TRUE(news.Flash(t, night));
        EXPECT_EQ(night.title.find("生猪"), std::string::npos) << night.title;
    }
    platform::UseRealClock();
}

TEST(StationNewsCategoryTest, TypesOfTheShippedCategories) {
    EXPECT_EQ(StationNewsCategory(1), 1);
    EXPECT_EQ(StationNewsCategory(13), 2);
    EXPECT_EQ(StationNewsCategory(23), 4);
    EXPECT_EQ(StationNewsCategory(41), 8);
    EXPECT_EQ(StationNewsCategory(99), 0);
}

}  // namespace

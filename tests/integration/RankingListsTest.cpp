// The ranking pages and the station-sorted stock lists through the client and the station
// simulator: what the menus open over the combined categories (沪深Ａ股 is category 1 of both
// exchanges) fills its tables and shows live quotes without a quote request of its own.
#include <algorithm>

#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "pages/ReportPageView.h"
#include "tests/integration/LinkClientFixture.h"
#include "tools/station/InitialData.h"
#include "tools/station/QuoteFeed.h"

namespace {

constexpr BYTE kShenzhenAndShanghaiA = 1;

class RankingListsTest : public LinkClientTest {
protected:
    void SetUp() override {
        LinkClientTest::SetUp();
        ASSERT_NE(StartClient(), nullptr);
        ASSERT_TRUE(WaitForLoginQuotes());
    }
    CBasePageView* Open(uint16_t pageId, uint32_t subId, BYTE market) { return OpenPage(pageId, subId, market); }
    // Stocks of the category at the station.
    int CategoryCount(BYTE category) {
        return (int)CategoryStocks(m_station[0]->InitialData(), category).size();
    }
    static bool Quoted(const CodeItem& item) {
        return item.index >= 0 && item.index < g_StockCount && g_StockQuotes[item.index].lastPrice != 0;
    }
    // Quote requests (0x300, 0x3A0) the station received that name a stock.
    int StockQuoteRequests() {
        int n = 0;
        for (const std::vector<BYTE>& f : m_station[0]->Frames()) {
            const WORD type = TypeOf(f) & ~0x08;
            if ((type != 0x300 && type != 0x3A0) || f.size() < 12) continue;
            for (size_t at = 12; at + 7 <= f.size(); at += 7) n += f[at] < '0' ? 1 : 0;
        }
        return n;
    }
};

TEST_F(RankingListsTest, CompositeRankingFillsAllNineListsOfBothExchanges) {
    auto* pPage = DYNAMIC_DOWNCAST(CSpecialReportPageView11, Open(272, 330, kShenzhenAndShanghaiA));
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(Pump([&] {
        return std::all_of(std::begin(pPage->m_pTables), std::end(pPage->m_pTables),
                           [](CRankingTable* t) { return t && t->m_Received.size() == 6; });
    }));
    bool shenzhen = false, shanghai = false;
    for (CRankingTable* pTable : pPage->m_pTables) {
        for (const CodeItem& item : pTable->m_Received) {
            EXPECT_EQ(item.key.market & 0x0F, 1);
            shenzhen = shenzhen || (item.key.market & 0xF0) == 0x20;
            shanghai = shanghai || (item.key.market & 0xF0) == 0x10;
        }
    }
    EXPECT_TRUE(shenzhen && shanghai);
    // The ranked stocks are pushed: their prices are there for the price column.
    ASSERT_TRUE(Pump([&] { return std::all_of(pPage->m_pTables[0]->m_Received.begin(), pPage->m_pTables[0]->m_Received.end(), Quoted); }));
}

TEST_F(RankingListsTest, SingleRankingListsTheCombinedCategoryWithItsQuotes) {
    auto* pPage = DYNAMIC_DOWNCAST(CSpecialReportPageView, Open(272, 320, kShenzhenAndShanghaiA));
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(Pump([&] { return pPage->m_nReceived > 0; }));
    EXPECT_EQ(pPage->m_nReceived, std::min(pPage->m_nVisibleRows, CategoryCount(kShenzhenAndShanghaiA)));
    ASSERT_TRUE(Pump([&] { return std::all_of(pPage->m_pCodes.get(), pPage->m_pCodes.get() + pPage->m_nReceived, Quoted); }));
}

TEST_F(RankingListsTest, StationSortedStockListIsReplacedInOrderAndQuotedWithoutAQuoteRequest) {
    // The quote menu's 涨跌幅排名 of a category: sorted by the station on the change rate,
    // descending, and holding the category's stocks alone: 0 is the indexes of both exchanges
    // (a key of the category alone, unlike a code prefix over every stock), 0x21 one exchange.
    const uint32_t subId = 0x8100 | 0x21 | 43u << 16;
    CStationQuoteFeed& feed = m_station[0]->QuoteFeed();
    const CStationInitialData& data = m_station[0]->InitialData();
    for (BYTE category : { kShenzhenAndShanghaiA, (BYTE)0, (BYTE)3, (BYTE)0x21 }) {
        SCOPED_TRACE((int)category);
        auto* pPage = DYNAMIC_DOWNCAST(CReportPageView, Open(114, subId, category));
        ASSERT_NE(pPage, nullptr);
        const int total = CategoryCount(category);
        ASSERT_GT(total, 2);
        auto inCategory = [&](BYTE market) {
            return category < 0x10 ? (market & 0x0F) == category : market == category;
        };
        // The reply's order replaces the category's table order: the change rate falls down
        // the list, by the station's quotes (the feed stands still in these tests).
        auto sortedByChange = [&] {
            if (pPage->m_nCodeCount != total) return false;
            double previous = 1e9;
            for (int i = 0; i < pPage->m_nCodeCount; ++i) {
                const CodeItem& item = pPage->m_pCodeList[(size_t)i];
                const int station = data.FindStock(&item.key.market);
                if (station < 0 || !inCategory(data.Stocks()[(size_t)station].market)) return false;
                const StationQuote& q = feed.Quote({ true, station });
                const double change = (double)(q.last - q.ref) / q.ref;
                if (change > previous + 1e-4) return false;
                previous = change;
            }
            return true;
        };
        ASSERT_TRUE(Pump(sortedByChange)) << pPage->m_nCodeCount << " rows of " << total;
        // The rows shown have their quotes from the pushes alone.
        const int shown = std::min(pPage->m_nVisibleRows, pPage->m_nCodeCount);
        ASSERT_GT(shown, 0);
        ASSERT_TRUE(Pump([&] { return std::all_of(pPage->m_pCodeList.get(), pPage->m_pCodeList.get() + shown, Quoted); }));
    }
    EXPECT_EQ(StockQuoteRequests(), 0);
}

}  // namespace

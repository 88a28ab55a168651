// The chart pages: the period after F8, the request words of a period, the main contract of a
// variety, and switching period or instrument on a page.
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/TechAnalisysPageView.h"
#include "market/Quote.h"
#include "shell/MainFrame.h"
#include "tests/market/InstrumentFixture.h"

namespace {

struct PeriodCase {
    int period;
    BOOL dayOrLonger;
    int next;
};

class NextPeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(NextPeriodTest, F8StepsThePeriod) {
    const PeriodCase& c = GetParam();
    EXPECT_EQ(NextChartPeriod(c.period, c.dayOrLonger), c.next) << c.period;
}

// Without the day limit the period climbs from 5 to 14 and wraps to 5, and values outside that
// range, such as 4, 15 and 0, also give 5. With it the cycle is 12, 13, 14, and a shorter period
// such as 5 goes to 12.
INSTANTIATE_TEST_SUITE_P(Periods, NextPeriodTest,
                         ::testing::Values(PeriodCase { 14, FALSE, 5 }, PeriodCase { 4, FALSE, 5 },
                                           PeriodCase { 5, FALSE, 6 }, PeriodCase { 13, FALSE, 14 },
                                           PeriodCase { 15, FALSE, 5 }, PeriodCase { 0, FALSE, 5 },
                                           PeriodCase { 12, TRUE, 13 }, PeriodCase { 13, TRUE, 14 },
                                           PeriodCase { 14, TRUE, 12 }, PeriodCase { 5, TRUE, 12 }));

// ---- the main contract ------------------------------------------------------------------------

struct Contract {
    const char* code;
    int32_t expiry;  // yyyymmdd of the contract table, 0 none
    int32_t openInterest;
    int32_t volume;
};

class MainContractTest : public ::testing::Test {
protected:
    // Installs the contracts first and only then writes expiry dates and quotes, because those are
    // reached by the position a contract has in the installed table.
    void Install(std::initializer_list<Contract> contracts) {
        FuturesTableBuilder b;
        for (const Contract& c : contracts) b.AddFutures('0', c.code, "", c.code, 1);
        b.AddFutures('0', "hc0701", "", "hc0701", 1);  // another variety with more open interest
        b.Install();
        int i = 0;
        for (const Contract& c : contracts) {
            const int index = IndexOf(c.code);
            const_cast<FuturesProductRecord*>(GetContractProduct(&g_FuturesContracts[index]))->expiryDate = c.expiry;
            g_FuturesQuotes[index].openInterest = c.openInterest;
            g_FuturesQuotes[index].volume = c.volume;
            ++i;
        }
        // More open interest than any contract in these tests, so a search that left the variety
        // would return hc0701.
        g_FuturesQuotes[IndexOf("hc0701")].openInterest = 999999;
    }
    void TearDown() override {
        FreeInstrumentTables();
        g_CurTimeT = 0;
    }
    static int IndexOf(const char* code) {
        InstrumentKey key = MakeKey('0', code);
        return SearchInstrumentKey(&key, nullptr);
    }
    // FindMainContract replaces the key in place and returns 0 if it finds none, which becomes an
    // empty string here.
    static std::string Main(const char* code) {
        InstrumentKey key = MakeKey('0', code);
        if (!FindMainContract(&key)) return "";
        return std::string(key.code, 6);
    }
};

TEST_F(MainContractTest, LargestOpenInterestAmongContractsNotPast) {
    g_CurTimeT = 1796900000;  // 2026-12-11
    // rb0610 has the largest open interest, 900000, but expired in October 2026, before the clock.
    // Of the others 5000 beats 100 and 3000, and the larger volume of rb0710 does not matter.
    Install({ { "rb0610", 20261015, 900000, 1 },  // delivered already
              { "rb0612", 20261215, 100, 50 },   // this month still counts
              { "rb0705", 20270515, 5000, 10 },
              { "rb0710", 20271015, 3000, 90 } });
    EXPECT_EQ(Main("rb0612"), "rb0705");
    InstrumentKey stock = MakeKey(0x11, "600000");
    EXPECT_EQ(FindMainContract(&stock), 0);
}

TEST_F(MainContractTest, WithoutOpenInterestTheLargerVolumeWins) {
    g_CurTimeT = 1796900000;
    // All three have open interest 0, so volume decides: 70 beats 10 and 30.
    Install({ { "rb0701", 20270115, 0, 10 }, { "rb0705", 20270515, 0, 70 }, { "rb0710", 20271015, 0, 30 } });
    EXPECT_EQ(Main("rb0701"), "rb0705");
}

// In December 2028 the contracts of 2030 are already listed: their year comes from the table,
// not from a guess on the code's year digit.
TEST_F(MainContractTest, TheYearComesFromTheContractTable) {
    g_CurTimeT = 1859500000;  // 2028-12-04
    // The expiry 20300115 keeps rb0001 in the running although the digits of its code begin with
    // 00; its 700 then beats 100 and 50.
    Install({ { "rb0905", 20290515, 100, 0 }, { "rb0001", 20300115, 700, 0 }, { "rb0812", 20281215, 50, 0 } });
    EXPECT_EQ(Main("rb0905"), "rb0001");
}

TEST_F(MainContractTest, NoContractLeftGivesNone) {
    g_CurTimeT = 1796900000;
    Install({ { "rb0601", 20260115, 10, 10 } });
    // Calls the search directly instead of through Main, which would hide whether a failed search
    // left the key alone.
    InstrumentKey key = MakeKey('0', "rb0601");
    EXPECT_EQ(FindMainContract(&key), 0);
    EXPECT_EQ(std::memcmp(key.code, "rb0601", 6), 0);
}

// ---- a futures K-line page --------------------------------------------------------------------

class FuturesChartPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        FuturesTableBuilder b;
        b.AddFutures('0', "rb0705", "螺纹", "rb2705", 1);
        b.AddFutures('0', "rb0710", "螺纹", "rb2710", 2);
        b.Install();
        m_pView = new CQhTechAnalisysPageView;
        Open(12);
    }
    void TearDown() override {
        delete m_pView;
        FreeInstrumentTables();
    }
    // The descriptor is initialised before its fields are set, and the view's contract and period
    // are in place before the chart is built. Layout set-up comes last, when the chart is attached
    // to the view.
    void Open(uint32_t subId) {
        InitPageDescriptor(&m_pView->m_Page);
        m_pView->m_Page.pageId = 0x8063;
        m_pView->m_Page.subId = subId;
        m_pView->m_Page.code = MakeItem('0', "rb0705", 0);
        m_pView->m_Code = m_pView->m_Page.code;
        m_pView->m_nContractType = CONTRACT_IN_VARIETY_ROW;
        m_pView->SetPeriodCode((BYTE)subId);
        // The chart receives the address of the view's m_Code, not a copy, so a later change of
        // that member shows through m_pCode.
        m_pView->m_pChart = new CDrawKLineChart(CRect(0, 0, 0, 0), m_pView, &m_pView->m_Code, (BYTE)subId, 0x02, 0);
        m_pView->m_pChart->AddToView(m_pView);
        m_pView->InitChartLayout();
    }
    int Period() const { return (BYTE)m_pView->m_Page.subId; }

    CQhTechAnalisysPageView* m_pView { nullptr };
};

TEST_F(FuturesChartPageTest, F8ChangesThePeriodAndKeepsTheInstrument) {
    EXPECT_EQ(m_pView->m_nRequestWords[CTechAnalisysPageView::REQUEST_WORD_PLAIN], 0x8990);
    EXPECT_EQ(m_pView->HandleKey(VK_F8, 1, 0), 1);
    EXPECT_EQ(Period(), 13);
    EXPECT_EQ(m_pView->m_pChart->m_nPeriod, 13);
    // The three words of one period share a base: 0x89A0 plus 0, 1 and 3.
    EXPECT_EQ(m_pView->m_nRequestWords[CTechAnalisysPageView::REQUEST_WORD_PLAIN], 0x89A0);
    EXPECT_EQ(m_pView->m_nRequestWords[CTechAnalisysPageView::REQUEST_WORD_PERIOD], 0x89A1);
    EXPECT_EQ(m_pView->m_nRequestWords[CTechAnalisysPageView::REQUEST_WORD_NEW], 0x89A3);
    EXPECT_EQ(std::memcmp(m_pView->m_Page.code.key.code, "rb0705", 6), 0);
    EXPECT_EQ(m_pView->m_pChart->m_pCode, &m_pView->m_Code);
    EXPECT_EQ(std::memcmp(m_pView->m_Code.key.code, "rb0705", 6), 0);
    // From 13 the two steps go to 14 and then wrap to 5, since the chart of a single contract may
    // go below the day.
    m_pView->HandleKey(VK_F8, 1, 0);
    m_pView->HandleKey(VK_F8, 1, 0);
    EXPECT_EQ(Period(), 5);  // month, then the 1-minute chart
}

TEST_F(FuturesChartPageTest, AContinuousChartNeverGoesBelowTheDay) {
    m_pView->m_Page.subId = 0x070C;  // the main-contract chart, day
    for (int expected : { 13, 14, 12, 13 }) {
        m_pView->HandleKey(VK_F8, 1, 0);
        EXPECT_EQ(Period(), expected);
    }
    // The shift binds tighter than the mask, so this reads the second byte, the 7 of 0x070C. F8
    // must replace the low byte alone, or the page would lose its continuous kind.
    EXPECT_EQ(m_pView->m_Page.subId >> 8 & 0xFF, 7u);
}

TEST_F(FuturesChartPageTest, ChangeCodeKeepsThePeriodAndAnUnknownKeyChangesNothing) {
    // Period 7 differs from the 12 the page opened with, so a change of contract that reset the
    // period would be noticed.
    m_pView->SetPeriod(7);
    m_pView->ChangeCode(MakeKey('0', "rb0710"));
    EXPECT_EQ(std::memcmp(m_pView->m_Page.code.key.code, "rb0710", 6), 0);
    // The key passed in has no index; 1 is the position found in the table, after rb0705.
    EXPECT_EQ(m_pView->m_Code.index, 1);
    EXPECT_EQ(std::memcmp(m_pView->m_pChart->m_pCode->key.code, "rb0710", 6), 0);
    EXPECT_EQ(Period(), 7);
    EXPECT_EQ(m_pView->m_pChart->m_nPeriod, 7);

    m_pView->ChangeCode(MakeKey('0', "zz0101"));
    EXPECT_EQ(std::memcmp(m_pView->m_Code.key.code, "rb0710", 6), 0);
    EXPECT_EQ(std::memcmp(m_pView->m_Page.code.key.code, "rb0710", 6), 0);
}

TEST_F(FuturesChartPageTest, PeriodsOutsideTheKLineRangeBecomeOneMinute) {
    m_pView->SetPeriod(2);
    EXPECT_EQ(Period(), 5);
    EXPECT_EQ(m_pView->m_nRequestWords[CTechAnalisysPageView::REQUEST_WORD_PLAIN], 0x8910);
}

TEST_F(FuturesChartPageTest, ALowerPaneTakesTheWholeLowerAreaAndGivesItBack) {
    std::vector<PaneRecord>& rows = m_pView->m_Grid.m_Rows;
    rows.assign(4, PaneRecord {});
    const int sizes[] = { 300, 100, 80, 60 };
    for (int i = 0; i < 4; ++i) rows[(size_t)i].size = sizes[i];
    m_pView->TogglePaneZoom(2, 1, nullptr);
    EXPECT_EQ(rows[0].size, 300);
    EXPECT_EQ(rows[1].size, 0);
    // 100 + 80 + 60 = 240: the chosen row takes the height of all lower rows and the top row keeps
    // its 300, so the total stays 540.
    EXPECT_EQ(rows[2].size, 240);
    EXPECT_EQ(rows[3].size, 0);
    // The second call on the same row restores the heights, so they have to be kept somewhere
    // while the other lower rows read 0.
    m_pView->TogglePaneZoom(2, 1, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[(size_t)i].size, sizes[i]) << i;
    // One lower row alone is not enlarged.
    rows.resize(2);
    m_pView->TogglePaneZoom(1, 1, nullptr);
    EXPECT_EQ(rows[1].size, 100);
}

TEST_F(FuturesChartPageTest, TradeContractIsThePageContract) {
    // Cleared first so that a value left by an earlier test cannot pass for the 5 expected below.
    g_CurInstrumentKind = 0;
    EXPECT_EQ(m_pView->IsTradableCode(), 1);
    EXPECT_EQ(m_pView->SelectTradeContract(2), 1);
    EXPECT_EQ(g_CurInstrumentKind, 5);
    ASSERT_NE(g_pCurInstrument, nullptr);
    EXPECT_EQ(std::memcmp(g_pCurInstrument->key.code, "rb0705", 6), 0);
    // Both globals outlive the page, so they are cleared before the fixture deletes it.
    g_CurInstrumentKind = 0;
    g_pCurInstrument = nullptr;
    m_pView->m_nContractType = 0x08;
    EXPECT_EQ(m_pView->IsTradableCode(), 0);
}

}  // namespace

// The bar chart: periods and captions, construction forms, panes from layouts and default lists,
// zoom steps, bars needed, drawing keys; bar replies (current request only, counts checked,
// merged by time) and the live bar following the quote.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "analysis/KLineChart.h"
#include "analysis/TechAnalisysPageView.h"
#include "analysis/TechObjFormer.h"
#include "formula/FormulaVocabulary.h"
#include "framework/DrawQuoteStrip.h"
#include "market/ChartData.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/RequestHeader.h"
#include "shell/MainFrame.h"
#include "tests/analysis/FormulaRun.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/platform/TempDir.h"
#include "tests/shell/ShippedTables.h"

namespace {

// ---- periods ----

struct PeriodCase {
    // The arguments period and custom go to PeriodCaption and PeriodSeconds. In the table custom
    // is 7 for period 4, where it is the number of minutes, and 3 for period 15, and it is 0 in
    // the other rows.
    int period;
    int custom;
    const char* caption;
    // A negative nibble means the request code is not checked for that row. The Tick row uses it,
    // as it states no expected value.
    int nibble;
    // Seconds are given for the minute periods, so 7 custom minutes are 7 * 60 = 420. Tick, day,
    // week, month and the two rows with an empty caption expect 0, so a caller has to treat 0 as
    // "no fixed length" and not divide by it.
    int seconds;
};

class PeriodTableTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodTableTest, CaptionNibbleAndLength) {
    const PeriodCase& c = GetParam();
    EXPECT_STREQ(PeriodCaption(c.period, c.custom).c_str(), c.caption);
    if (c.nibble >= 0) {
        EXPECT_EQ(PeriodRequestNibble(c.period), c.nibble);
    }
    EXPECT_EQ(PeriodSeconds(c.period, c.custom), c.seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodTableTest,
    ::testing::Values(PeriodCase { 0, 0, "Tick", -1, 0 }, PeriodCase { 4, 7, "7分钟", 0x30, 420 },
                      PeriodCase { 5, 0, "1分钟", 0x10, 60 }, PeriodCase { 6, 0, "3分钟", 0x20, 180 },
                      PeriodCase { 7, 0, "5分钟", 0x40, 300 }, PeriodCase { 8, 0, "15分钟", 0x50, 900 },
                      PeriodCase { 9, 0, "30分钟", 0x60, 1800 }, PeriodCase { 10, 0, "60分钟", 0x70, 3600 },
                      PeriodCase { 11, 0, "120分钟", 0x80, 7200 }, PeriodCase { 12, 0, "日线", 0x90, 0 },
                      PeriodCase { 13, 0, "周线", 0xA0, 0 }, PeriodCase { 14, 0, "月线", 0xB0, 0 },
                      PeriodCase { 15, 3, "", 0x90, 0 }, PeriodCase { 16, 0, "", 0x10, 0 }));

// ---- product names cut on whole GBK characters ----

struct NameCase {
    // The literals are split after the last hex escape, as in "\xc6" "2505", because a hex escape
    // takes in every hex digit that follows it. Joined, \xc62505 would be read as one oversized
    // character.
    const char* name;  // 8 bytes
    int length;
};

class ProductNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProductNameTest, CutsOnCharacterBoundaries) {
    char name[9] {};
    // Exactly eight bytes are copied, without a terminator. The ninth byte stays zero from the
    // initializer, so the name is a terminated string even when all eight bytes are in use.
    std::memcpy(name, GetParam().name, 8);
    EXPECT_EQ(ProductNameLength(name), GetParam().length);
}

// The rows show that four bytes are the base length and that a two-byte character is neither split
// nor left behind. With 'a' in front, byte 4 falls inside the second character, so the cut moves
// to 5. With "ab" in front, byte 4 is a boundary, but another two-byte character follows and the
// length becomes 6. Digits after the fourth byte end the name.
INSTANTIATE_TEST_SUITE_P(Cases, ProductNameTest,
                         ::testing::Values(NameCase { "rb2505  ", 4 },           // ASCII: four bytes
                                           NameCase { "\xc2\xdd\xce\xc6" "2505", 4 },  // two characters
                                           NameCase { "\xc2\xdd\xce\xc6\xb8\xd6" "05", 6 },
                                           NameCase { "a\xc2\xdd\xce\xc6" "505", 5 },  // 'a' then two: 5
                                           NameCase { "a\xc2\xdd\xce\xc6\xb8\xd6" "5", 7 },
                                           NameCase { "ab\xc2\xdd\xce\xc6" "05", 6 }));

// ---- a chart on a page ----

class ChartFixture : public ::testing::Test {
protected:
    // gtest calls this once per suite and not per test, so the formulas are loaded before the
    // first chart is built. The fixtures derived from this one inherit it and get the same load
    // for their own suites.
    static void SetUpTestSuite() { LoadShippedFormulaStore(); }
    void SetUp() override {
        // One row per chart kind, in the order of the kind constants. Tests compare pane names
        // with these rows, so a changed name here changes their expected results. The first row
        // serves the bar chart and the last the chart over several days.
        const char* const lists[CHART_KIND_COUNT][3] = {
            { "MA", "VOL", "MACD" }, { "C.MA", "RATIO", "SPREAD" }, { "TICK", "VOLTICK", "MACD" },
            { "FenShiTu", "VOLFS", "MACD" } };
        for (int k = 0; k < CHART_KIND_COUNT; ++k) {
            // The lists are globals, and Add appends, so they are emptied first. Names left by
            // something that ran earlier would otherwise give the charts extra panes.
            g_DefaultIndicatorLists[k].RemoveAll();
            for (const char* name : lists[k]) g_DefaultIndicatorLists[k].Add(name);
        }
        FuturesTableBuilder builder;
        // This is the single futures contract in the tables, at index 0. The tests therefore write
        // its live quote straight into g_FuturesQuotes[0].
        builder.AddFutures('0', "rb2505", "\xc2\xdd\xce\xc6" "2505", "rb2505", 1);
        builder.Install();
        m_code = MakeItem('0', "rb2505", 0);
        // The live bar tests move the clock and the page tests set the request sequence. Both
        // values are kept here so that TearDown can put them back for the next test.
        m_savedNow = g_CurTimeT;
        m_savedSeq = g_RequestSeq;
    }
    // The views are members or locals of the tests. m_view is destroyed with the fixture object,
    // after TearDown, so the charts it owns are still alive when the instrument tables are freed
    // here.
    void TearDown() override {
        g_CurTimeT = m_savedNow;
        g_RequestSeq = m_savedSeq;
        FreeInstrumentTables();
        for (auto& list : g_DefaultIndicatorLists) list.RemoveAll();
    }
    // A chart built by the full form and handed to the view, which owns it.
    CDrawKLineChart* Make(int period, BYTE flags, BYTE last, CBasePageView* pView = nullptr) {
        // Tests that build several charts pass their own view, so that every chart is looked at on
        // a page by itself. Without one the chart goes to the fixture's view.
        CBasePageView* view = pView ? pView : &m_view;
        auto* chart = new CDrawKLineChart(CRect(0, 0, 0, 0), view, &m_code, period, flags, last);
        // From here on the view owns the chart. A test must not delete the returned pointer, and
        // must not use it after the view has gone out of scope.
        chart->AddToView(view);
        return chart;
    }
    // Gives the name of the first indicator in each pane, in pane order. A pane without indicators
    // gives an empty string and is not skipped, so the list also shows how many panes there are.
    // Further indicators in a pane have to be checked separately.
    std::vector<CString> PaneNames(const CDrawKLineChart* chart) const {
        std::vector<CString> names;
        for (const CChartPane* p : chart->m_Panes)
            names.push_back(p->m_Indicators.empty() ? CString() : CString(p->m_Indicators.front()->m_szName));
        return names;
    }

    // Make passes the address of this record to the charts, so it has to outlive them. It is
    // declared before m_view for that reason: members are destroyed in reverse order, and the view
    // goes first. One reply test changes its key in place.
    CodeItem m_code {};
    CBasePageView m_view;
    time_t m_savedNow { 0 };
    uint16_t m_savedSeq { 0 };
};

TEST_F(ChartFixture, ConstructionFormsTellDayCountFromVariant) {
    // The top bit of the last byte decides what the rest means. 0x83 has it set, so the low part 3
    // is a day count and the variant stays 0; the panes then come from the intraday list. 0x03 has
    // it clear, so the same 3 is a variant and the day count is 0.
    CDrawKLineChart* multi = Make(5, 0x02, 0x83);
    EXPECT_EQ(multi->m_nDayCount, 3);
    EXPECT_EQ(multi->m_nVariant, 0);
    EXPECT_EQ(PaneNames(multi), (std::vector<CString> { "FenShiTu", "VOLFS", "MACD" }));

    CBasePageView other;
    CDrawKLineChart* kept = Make(5, 0x02, 0x03, &other);
    EXPECT_EQ(kept->m_nDayCount, 0);
    EXPECT_EQ(kept->m_nVariant, 3);
    EXPECT_STREQ(kept->m_strCaption.c_str(), "1分钟");
    EXPECT_EQ(PaneNames(kept), (std::vector<CString> { "MA", "VOL", "MACD" }));

    CBasePageView third;
    // The same last byte as for the chart before, but with flags 0. The variant is kept when the
    // flags carry 0x02 and dropped to 0 here.
    CDrawKLineChart* dropped = Make(5, 0x00, 0x03, &third);
    EXPECT_EQ(dropped->m_nVariant, 0);  // the contract's own type byte has no delivery months
}

TEST_F(ChartFixture, DayChartOfAContractTakesItsFormatAndCaption) {
    // Flags are passed as 0, yet the chart ends up with CONTRACT_IN_VARIETY_ROW, so the value has
    // to come from the contract's own record. The title is the code, a space and the full name.
    CDrawKLineChart* chart = Make(12, 0, 0);
    EXPECT_STREQ(chart->m_strCaption.c_str(), "日线");
    EXPECT_EQ(chart->m_nChartFlags, CONTRACT_IN_VARIETY_ROW);  // from the contract record
    EXPECT_EQ(chart->m_nPriceDivisor, 1);
    EXPECT_EQ(chart->m_nPriceDecimals, 0);
    EXPECT_STREQ(chart->m_strInstrumentText.c_str(), "rb2505 \xc2\xdd\xce\xc6" "2505");
    EXPECT_EQ(chart->m_nBarCount, 0);
    // View: panes, chart, quote strip, data window, two labels.
    EXPECT_EQ(m_view.m_DrawList.GetCount(), 3 + 1 + 1 + 1 + 2);
}

TEST_F(ChartFixture, ContinuousChartTitleIsTheProductAndItsVariant) {
    CDrawKLineChart* chart = Make(12, 0x02, VARIANT_MAIN);
    // The name in the table is eight bytes, two characters and "2505". The title keeps its first
    // four bytes, the length ProductNameTest expects for this name, and puts the variant's text in
    // place of the delivery month.
    EXPECT_STREQ(chart->m_strInstrumentText.c_str(), "\xc2\xdd\xce\xc6" "主力");
}

// A stock chart finds its capital record, which the formula indicators read as CAPITAL; a
// futures chart has none.
TEST_F(ChartFixture, AStockChartGivesItsFormulasTheCapital) {
    StockTableBuilder stocks;
    stocks.Add(0x11, "600000", "浦发银行", "PFYH", 3, 1050);
    StockTableSet set = stocks.Build(5, 0);
    // The capital goes into slot 3 of five, the same number the Add call gives, while the item
    // below is made with 0. A chart that took its record from another slot would not find 1234.5.
    set.shFinance.resize(5);
    set.shFinance[3].value8 = 1234.5;
    InstallStockTables(std::move(set));
    CodeItem pufa = MakeItem(0x11, "600000", 0);
    CBasePageView view;
    auto* chart = new CDrawKLineChart(CRect(0, 0, 0, 0), &view, &pufa, 12, 0, 0);
    chart->AddToView(&view);
    ASSERT_NE(chart->m_pCapital, nullptr);
    EXPECT_EQ(chart->m_pCapital->value8, 1234.5);
    for (CChartPane* p : chart->m_Panes) {
        auto* f = dynamic_cast<CTechObjFormer*>(p->m_Indicators.front().get());
        ASSERT_NE(f, nullptr);
        // The formula reads the capital field multiplied by 10000, so 1234.5 becomes 12345000.
        // Both factors and the product are exact in a double, which allows a plain equality check.
        EXPECT_EQ(f->GetFinanceField(FINANCE_CAPITAL, 0), 1234.5 * 10000);
    }

    // The stock tables are still installed at this point. The futures chart must have no capital
    // record all the same, and its formulas read 0 instead of a value belonging to some stock.
    CDrawKLineChart* futures = Make(12, 0, 0);
    EXPECT_EQ(futures->m_pCapital, nullptr);
    auto* f = dynamic_cast<CTechObjFormer*>(futures->m_Panes.front()->m_Indicators.front().get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFinanceField(FINANCE_CAPITAL, 0), 0);
}

// The formula indicators of a chart read the live quote of the chart's own contract
// (REAL_NEW, DYNAINFO): the chart hands them its code.
TEST_F(ChartFixture, AChartGivesItsFormulasItsOwnLiveQuote) {
    ASSERT_NE(g_FuturesQuotes, nullptr);
    g_FuturesQuotes[0].word[8] = 3512000;
    CDrawKLineChart* chart = Make(12, 0, 0);
    // The divisor is checked before it is used below. Zero would turn the expected value into a
    // division by zero.
    ASSERT_GT(chart->m_nPriceDivisor, 0);
    for (CChartPane* p : chart->m_Panes) {
        auto* f = dynamic_cast<CTechObjFormer*>(p->m_Indicators.front().get());
        ASSERT_NE(f, nullptr);
        // The quote holds a raw integer price, and the formula sees it divided by the chart's
        // price divisor. The literal is a double so that the expected value is not cut to a whole
        // number for a divisor above 1.
        EXPECT_EQ(f->GetQuoteField(QUOTE_FIELD_NEW, 0), 3512000.0 / chart->m_nPriceDivisor);
    }
}

// A continuous chart's style-0 quote strip shows the built text in its name column.
TEST_F(ChartFixture, TheQuoteStripOfAContinuousChartShowsItsText) {
    TempDir folder;
    // The strip finds its columns in global tables, so they have to be loaded before the chart
    // creates its strip.
    ASSERT_EQ(LoadShippedQuoteTables(folder.path()), 1);
    CDrawKLineChart* chart = Make(12, 0x02, VARIANT_MAIN);
    ASSERT_NE(chart->m_pQuoteStrip, nullptr);
    ASSERT_EQ(chart->m_pQuoteStrip->m_nStyle, 0);
    CString name;
    chart->m_pQuoteStrip->GetCellText(0, 0, name);
    EXPECT_STREQ(name.c_str(), "\xc2\xdd\xce\xc6" "主力");
    CBasePageView other;
    // A numbered variant is shown as C and its number, so 3 gives "C3" after the product name
    // where VARIANT_MAIN gives a word.
    CDrawKLineChart* third = Make(12, 0x02, 3, &other);
    third->m_pQuoteStrip->GetCellText(0, 0, name);
    EXPECT_STREQ(name.c_str(), "\xc2\xdd\xce\xc6" "C3");
    // These two globals were filled by the table load above, and the fixture's TearDown does not
    // cover them. They are emptied here so that later tests start without quote columns.
    g_QuoteColumns.DeleteAll();
    g_SysControl.Clear();
}

TEST_F(ChartFixture, NoVolumeFlagLeavesVolumePanesOutOfTheDefaults) {
    // The flag removes VOL from the list MA, VOL, MACD before panes are made. The chart therefore
    // has two panes and not a third, empty one.
    CDrawKLineChart* chart = Make(12, CONTRACT_NO_VOLUME, 0);
    EXPECT_EQ(PaneNames(chart), (std::vector<CString> { "MA", "MACD" }));
}

TEST_F(ChartFixture, PanesFollowTheBoundLayoutAndSkipOverlayAndStrayEntries) {
    ChartLayoutBlock block {};
    // The block asks for panes 0, 1 and 2. It is zero-initialized, so the entries that are not
    // filled in have empty names.
    block.paneCount = 3;
    auto put = [&](int i, const char* name, BYTE pane) {
        std::strcpy(block.indicators[i].name, name);
        block.indicators[i].pane = pane;
    };
    put(0, "MACD", 0);
    put(1, "MA", 0x80);  // the overlay of pane 0: matches nothing
    put(2, "KDJ", 1);
    put(3, "RSI", 1);    // appended to pane 1
    put(4, "VOL", 5);    // no such pane: skipped
    put(5, "NOSUCH", 2); // cannot be created: the default list's third name stands in
    m_view.m_pLayoutBlock = reinterpret_cast<BYTE*>(&block);
    m_view.m_nLayoutBlockSize = (int)sizeof block;
    // This chart lives on the stack and is not added to a view. CreatePanes is called directly, so
    // the instrument pointer that the full constructor would take is set by hand first.
    CDrawKLineChart chart(CRect(0, 0, 0, 0));
    chart.m_pCode = &m_code;
    chart.CreatePanes(&m_view, g_DefaultIndicatorLists[CHART_KLINE]);
    ASSERT_EQ(chart.m_Panes.size(), 3u);
    // Pane 0 takes MACD, its overlay entry being passed over. Pane 1 takes KDJ first and RSI
    // second, which is why the next check finds two indicators. Pane 2 cannot have NOSUCH and
    // falls back to the name at its own position in the default list, MACD.
    EXPECT_EQ(PaneNames(&chart), (std::vector<CString> { "MACD", "KDJ", "MACD" }));
    EXPECT_EQ(chart.m_Panes[1]->m_Indicators.size(), 2u);
    // With no view to own them, the panes are deleted by the test. The vector is cleared straight
    // after, so the chart's destructor does not meet pointers to deleted panes.
    for (CChartPane* p : chart.m_Panes) delete p;
    chart.m_Panes.clear();
    // The block is a local, but the view is a member and lives longer. The pointer is dropped
    // before the block goes out of scope.
    m_view.m_pLayoutBlock = nullptr;
}

TEST_F(ChartFixture, VolumeDivisorOfStockWeekAndMonthCharts) {
    CodeItem stock = MakeItem(0, "600000");
    CDrawKLineChart chart(CRect(0, 0, 0, 0));
    chart.m_pCode = &stock;
    // One chart is taken through all the periods, so every SetPeriod call has to set the divisor
    // anew. A stock week chart gives 10, the day chart goes back to 1, and the month chart gives
    // 1000 on the big page. The futures week chart must not keep that 1000.
    chart.SetPeriod(13, &stock, nullptr, FALSE);
    EXPECT_EQ(chart.m_nVolumeDivisor, 10);
    chart.SetPeriod(12, &stock, nullptr, FALSE);
    EXPECT_EQ(chart.m_nVolumeDivisor, 1);
    CBigTechAnalisysPageView big;
    chart.SetPeriod(14, &stock, &big, FALSE);
    EXPECT_EQ(chart.m_nVolumeDivisor, 1000);
    chart.SetPeriod(13, &m_code, nullptr, FALSE);  // futures divide nothing
    EXPECT_EQ(chart.m_nVolumeDivisor, 1);
    chart.SetPeriod(15, &m_code, nullptr, FALSE);
    EXPECT_STREQ(chart.m_strCaption.c_str(), "");
}

TEST_F(ChartFixture, DrawingKeyHoldsInstrumentVariantAndPeriod) {
    CDrawKLineChart* chart = Make(13, 0x02, 5);
    BYTE key[29];
    // The buffer starts with a non-zero pattern, so the zero checks below prove that GetDrawingKey
    // writes the gaps itself. A gap left unwritten would make keys of the same drawing differ from
    // call to call.
    std::memset(key, 0xEE, sizeof key);
    chart->GetDrawingKey(key);
    // The first seven bytes are the instrument key, the variant is at 14 and the period at 18. The
    // other positions looked at must be 0.
    EXPECT_EQ(std::memcmp(key, &m_code.key, 7), 0);
    EXPECT_EQ(key[14], 5);
    EXPECT_EQ(key[18], 13);
    for (int i : { 7, 13, 15, 16, 17, 19, 28 }) EXPECT_EQ(key[i], 0) << i;
}

// ---- zoom ----

struct ZoomCase {
    float from;
    // 1 widens the bars and -1 narrows them.
    int direction;
    float to;
};

class ZoomTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomTest, SpacingSteps) {
    CDrawKLineChart chart(CRect(0, 0, 400, 300));
    // The unique_ptr owns the pane, and m_Panes holds a borrowed pointer to it. A chart destructor
    // that deleted its panes would free this one twice.
    std::unique_ptr<CChartPane> pane(
        new CChartPane(nullptr, &chart, 0, CRect(0, 0, 400, 300), CRect(0, 0, 0, 0), "", 0, nullptr));
    chart.m_Panes.push_back(pane.get());
    // The chart and its pane each hold a spacing. They start equal here and must be equal after
    // the zoom, or the bars would be drawn at another width than the chart reckons with.
    chart.m_fSpacing = pane->m_fSpacing = GetParam().from;
    chart.Zoom(GetParam().direction, nullptr);
    EXPECT_FLOAT_EQ(chart.m_fSpacing, GetParam().to);
    EXPECT_FLOAT_EQ(pane->m_fSpacing, GetParam().to);
}

// A step in multiplies by 1.25 and a step out by 0.8, and results above one pixel are cut to whole
// pixels. So 6 gives 7.5 and then 7, and 8 gives 6.4 and then 6. 100 may still grow to 125, while
// 100.5 is past the limit and stays as it is.
INSTANTIATE_TEST_SUITE_P(Cases, ZoomTest,
                         ::testing::Values(ZoomCase { 6, 1, 7 }, ZoomCase { 16, 1, 20 },
                                           ZoomCase { 1, 1, 2 },       // 1.25 truncates to no gain: one pixel
                                           ZoomCase { 0.8f, 1, 1 },    // from below one pixel back to one
                                           ZoomCase { 100, 1, 125 }, ZoomCase { 100.5f, 1, 100.5f },  // too wide
                                           ZoomCase { 1, -1, 0.8f },   // fractions below one are kept
                                           ZoomCase { 8, -1, 6 }, ZoomCase { 20, -1, 16 }));

// ---- bars needed ----

struct NeedCase {
    int visible;
    int held;
    int need;
};

class BarsNeededTest : public ::testing::TestWithParam<NeedCase> {};

// The lack is the visible count less the bars held. A lack below 20 is raised to 200: 100 - 81 =
// 19 asks for 200, while 100 - 80 = 20 asks for just 20. With no lack, or more bars than fit, the
// answer is 0.
TEST_P(BarsNeededTest, SmallLacksAskForTwoHundred) {
    CDrawKLineChart chart(CRect(0, 0, 400, 300));
    std::unique_ptr<CChartPane> pane(
        new CChartPane(nullptr, &chart, 0, CRect(0, 0, 400, 300), CRect(0, 0, 0, 0), "", 0, nullptr));
    chart.m_Panes.push_back(pane.get());
    pane->m_nVisible = GetParam().visible;
    pane->SetPointCount(GetParam().held);
    EXPECT_EQ(chart.GetBarsNeeded(), GetParam().need);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarsNeededTest,
                         ::testing::Values(NeedCase { 100, 95, 200 }, NeedCase { 100, 80, 20 },
                                           NeedCase { 100, 100, 0 }, NeedCase { 100, 150, 0 },
                                           NeedCase { 100, 81, 200 }));

// The day chart's time axis marks the first bar of each month, as the bars' times are now: bars
// replaced in the same places give their own months.
class CAxisChart : public CDrawKLineChart {
public:
    // The period is set directly, so the chart needs no instrument, view or panes. The using lines
    // make the two base methods callable from the test.
    CAxisChart() : CDrawKLineChart(CRect(0, 0, 400, 300)) { m_nPeriod = KPERIOD_DAY; }
    using CDrawKLineChart::NextAxisLabel;
    using CDrawKLineChart::SetBars;
};

std::vector<KLineBar> DayBarsOn(std::initializer_list<std::pair<int, int>> monthDays) {
    std::vector<KLineBar> bars;
    for (const auto& [month, day] : monthDays) {
        struct tm t {};
        t.tm_year = 2026 - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = 15;
        // The time is built as local time, and -1 leaves it to mktime to find out whether summer
        // time applies on that date.
        t.tm_isdst = -1;
        bars.push_back(KLineBar { (int32_t)std::mktime(&t), 100, 110, 90, 105, 1000, 0 });
    }
    return bars;
}

TEST(DayChartTimeAxis, MarksTheFirstBarOfEachMonthOfTheBarsAsTheyAreNow) {
    CAxisChart chart;
    // The months begin at positions 0, 3 and 5. NextAxisLabel looks from the first argument up to
    // and including the second and gives the first such position, or -1. From 1 it finds 3; from 4
    // it finds 5 if the range reaches that far, and nothing if it ends at 4.
    chart.SetBars(DayBarsOn({ { 4, 28 }, { 4, 29 }, { 4, 30 }, { 5, 6 }, { 5, 7 }, { 6, 1 } }));
    EXPECT_EQ(chart.NextAxisLabel(0, 5), 0);
    EXPECT_EQ(chart.NextAxisLabel(1, 5), 3);
    EXPECT_EQ(chart.NextAxisLabel(4, 5), 5);
    EXPECT_EQ(chart.NextAxisLabel(4, 4), -1);
    // The months now begin at 0, 1 and 4. Marks kept from the bars before, at 0, 3 and 5, would
    // answer 3 for the first question below instead of 1.
    chart.SetBars(DayBarsOn({ { 1, 30 }, { 2, 2 }, { 2, 3 }, { 2, 4 }, { 3, 2 }, { 3, 3 }, { 3, 4 } }));
    EXPECT_EQ(chart.NextAxisLabel(1, 6), 1);
    EXPECT_EQ(chart.NextAxisLabel(2, 6), 4);
    EXPECT_EQ(chart.NextAxisLabel(5, 6), -1);
}

// The time axis writes inside the chart: a label at the last bar ends at the chart's right edge
// instead of running on under whatever stands beside the chart (the quote panel of a page).
TEST_F(ChartFixture, TheLastAxisLabelEndsInsideTheChart) {
    CDrawKLineChart* chart = Make(KPERIOD_5MIN, 0, 0);
    // Fifty five-minute bars of one day, then the next day's first bar at the right end.
    const int kRight = 300;
    chart->m_BarStore.clear();
    for (int i = 0; i < 51; ++i) {
        // The fifty bars run from 9:00 to 13:05 on the 10th, and the last bar is at 9:00 on the
        // 11th. The change of day puts a label at that last bar.
        const int32_t t = (int32_t)CTime(2026, 3, i < 50 ? 10 : 11, 9, 0, 0).GetTime() + (i < 50 ? i * 300 : 0);
        chart->m_BarStore.push_back(KLineBar { t, 100, 110, 90, 105, 1000, 0 });
    }
    // The pointer is taken after the last push_back, since a growing vector may move its contents
    // and leave an earlier pointer dangling.
    chart->m_pBars = chart->m_BarStore.data();
    chart->m_nBarCount = (int)chart->m_BarStore.size();
    chart->m_rcPosition = CRect(0, 0, kRight, 200);
    chart->m_fSpacing = 5.8f;
    CChartPane* pane = chart->m_Panes.front();
    pane->m_nFirstBar = 0;
    pane->m_nVisible = chart->m_nBarCount;
    pane->m_XPositions.clear();
    // The last bar is at 6 + 50 * 5.8 = 296, four pixels from the chart's right edge at 300. A
    // label that started there would run out of the chart.
    for (int i = 0; i < chart->m_nBarCount; ++i) pane->m_XPositions.push_back(6.0f + i * 5.8f);  // the last at 296

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    // The bitmap is 100 pixels wider than the chart, so anything drawn past the right edge lands
    // on real pixels and can be counted.
    bitmap.CreateBitmap(kRight + 100, 200, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, kRight + 100, 200, RGB(0, 0, 0));
    chart->Draw(&dc, nullptr);
    int outside = 0, nearEnd = 0;
    // The bottom 19 rows are scanned, from 40 pixels inside the edge to the end of the bitmap. Any
    // pixel that is no longer the black fill counts as drawn, on one side of the edge or the
    // other.
    for (int y = 200 - 19; y < 200; ++y) {
        for (int x = kRight - 40; x < kRight + 100; ++x) {
            if (dc.GetPixel(x, y) == RGB(0, 0, 0)) continue;
            ++(x < kRight ? nearEnd : outside);
        }
    }
    // The bitmap is declared after the device context and so is destroyed first. GDI does not
    // delete a bitmap that is still selected, so the old one is put back.
    dc.SelectObject(old);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(nearEnd, 0);  // the label is there, moved in
}

TEST(ChartWithoutPanes, OperationsDoNothing) {
    CDrawKLineChart chart(CRect(0, 0, 400, 300));
    EXPECT_EQ(chart.Zoom(1, nullptr), 0);
    EXPECT_EQ(chart.GetBarsNeeded(), 0);
    CBasePageView view;
    // LayoutPanes and Draw have no result to compare. The test passes if neither touches a first
    // pane that is not there.
    chart.LayoutPanes(&view);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    chart.Draw(&dc, nullptr);
}

}  // namespace

namespace {

// ---- replies ----

// A bar reply to sequence `seq`: type, header echo, count, bars, then (bit 0) the running totals.
constexpr int kCountOfBars = -100000;  // the count field says how many bars follow

// The header is 12 bytes with the type at 0, the sequence at 8 and a 16-bit count at 10; the rest
// of it is zero. A caller can give a count that does not match the bars. The default lies outside
// the 16-bit range, so it cannot be mistaken for such a count.
std::vector<BYTE> Reply(uint16_t type, uint16_t seq, const std::vector<KLineBar>& bars, int count = kCountOfBars,
                        int32_t runVolume = 0) {
    std::vector<BYTE> out(12);
    std::memcpy(&out[0], &type, 2);
    std::memcpy(&out[8], &seq, 2);
    const auto n = (int16_t)(count != kCountOfBars ? count : (int)bars.size());
    std::memcpy(&out[10], &n, 2);
    for (const KLineBar& b : bars) {
        const auto* p = reinterpret_cast<const BYTE*>(&b);
        out.insert(out.end(), p, p + sizeof b);
    }
    // Bit 0 of the type announces 28 bytes of totals, beginning with the running volume. For
    // 0x8990 or 0x8994 there is no such block, and runVolume is ignored.
    if (type & 1) {
        out.resize(out.size() + 28);
        std::memcpy(&out[out.size() - 28], &runVolume, 4);
    }
    return out;
}

KLineBar DayBar(int day, int32_t close, int32_t volume = 100) {
    const auto t = (int32_t)CTime(2025, 3, day, 15, 0, 0).GetTime();
    // The other prices follow from the close: DayBar(4, 3510) opens at 3508 with a high of 3515
    // and a low of 3505. Tests that blank out one price count on these.
    return KLineBar { t, close - 2, close + 5, close - 5, close, volume, 9000 };
}

class BarReplyTest : public ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        m_chart = Make(12, 0, 0);
        m_chart->m_pRequestState = &m_state;
        // This makes 40 the sequence the chart waits for. Replies built with another number count
        // as answers to some other request.
        m_chart->NoteRequest(40);
    }
    bool Take(const std::vector<BYTE>& packet) {
        return m_chart->TakeBarReply(packet.data(), (int)packet.size(), &m_view);
    }
    std::vector<int32_t> Closes() const {
        std::vector<int32_t> v;
        for (int i = 0; i < m_chart->m_nBarCount; ++i) v.push_back(m_chart->m_pBars[i].close);
        return v;
    }
    CDrawKLineChart* m_chart { nullptr };
    int32_t m_state { REQ_STATE_MORE };
};

TEST_F(BarReplyTest, TheAnswerToTheCurrentRequestIsTaken) {
    ASSERT_TRUE(Take(Reply(0x8993, 40, { DayBar(3, 3500), DayBar(4, 3510), DayBar(5, 3520) }, kCountOfBars, 4321)));
    EXPECT_EQ(Closes(), (std::vector<int32_t> { 3500, 3510, 3520 }));
    // The type has bit 0 set, so the packet carries totals, and the running volume is taken from
    // them.
    EXPECT_EQ(m_chart->m_nRunVolume, 4321);
    EXPECT_EQ(m_chart->m_bDataReceived, 1);
    // TakeReplyCount hands out the size of the last reply once and resets it, hence 3 and then 0.
    EXPECT_EQ(m_chart->TakeReplyCount(), 3);
    EXPECT_EQ(m_chart->TakeReplyCount(), 0);
    EXPECT_EQ(m_state, REQ_STATE_MORE);
    for (CChartPane* p : m_chart->m_Panes) EXPECT_EQ(p->m_nPointCount, 3);
}

TEST_F(BarReplyTest, RepliesOfOtherRequestsOrBadCountsChangeNothing) {
    const std::vector<KLineBar> bars { DayBar(3, 3500), DayBar(4, 3510) };
    // One byte is missing, so the count still says two bars while the second is incomplete. The
    // whole packet must be refused, not just its last bar.
    std::vector<BYTE> cut = Reply(0x8990, 40, bars);
    cut.pop_back();
    // Bit 0 of 0x8991 promises the 28 bytes of totals, which are cut off here. The bars themselves
    // are intact.
    std::vector<BYTE> noTotals = Reply(0x8991, 40, bars);
    noTotals.resize(noTotals.size() - 28);
    struct Case {
        const char* what;
        std::vector<BYTE> packet;
    } cases[] = {
        { "older sequence", Reply(0x8990, 38, bars) },
        { "count beyond the bytes", cut },
        { "totals missing", noTotals },
        { "negative count", Reply(0x8990, 40, bars, -2) },
        { "not a bar reply", Reply(0x8A90, 40, bars) },
        { "information marks", Reply(0x0B21, 40, bars) },
        { "header only", std::vector<BYTE>(8, 0) },
    };
    // The cases share one chart, so bars let in by any of them would also show in the counts
    // checked after the later ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Take(c.packet));
        EXPECT_EQ(m_chart->m_nBarCount, 0);
        EXPECT_EQ(m_chart->m_bDataReceived, 0);
    }
}

TEST_F(BarReplyTest, ALateReplyForTheInstrumentBeforeIsDropped) {
    // The page's instrument record changes in place before the chart is told.
    m_code.key = MakeKey('0', "rb2510");
    EXPECT_FALSE(Take(Reply(0x8993, 40, { DayBar(3, 3500) })));
    CodeItem other = MakeItem('0', "rb2510", -1);
    // SetInstrument makes the chart forget the sequence it waited for. Reply 40 is refused both
    // before a new request is noted and after 42 has been noted, and 42 is then accepted.
    m_chart->SetInstrument(&other, &m_view);
    EXPECT_FALSE(Take(Reply(0x8993, 40, { DayBar(3, 3500) })));  // nothing asked since
    m_chart->NoteRequest(42);
    EXPECT_FALSE(Take(Reply(0x8993, 40, { DayBar(3, 3500) })));
    EXPECT_EQ(m_chart->m_nBarCount, 0);
    EXPECT_TRUE(Take(Reply(0x8993, 42, { DayBar(3, 3500) })));
    EXPECT_EQ(m_chart->m_nBarCount, 1);
}

TEST_F(BarReplyTest, FurtherRepliesAreMergedByTime) {
    // One sequence may be answered in several pieces, so the replies below use 40 again and are
    // still accepted.
    ASSERT_TRUE(Take(Reply(0x8993, 40, { DayBar(10, 3600), DayBar(11, 3610), DayBar(12, 3620) })));
    // An older piece goes in front; the panes keep their place by the bars put before them.
    ASSERT_TRUE(Take(Reply(0x8990, 40, { DayBar(6, 3560), DayBar(7, 3570) })));
    EXPECT_EQ(Closes(), (std::vector<int32_t> { 3560, 3570, 3600, 3610, 3620 }));
    // A piece that is not older is placed by its times, never in front; a bar of a time held
    // already keeps the held one; bars out of order are put in order.
    ASSERT_TRUE(Take(Reply(0x8994, 40, { DayBar(12, 9999), DayBar(13, 3630), DayBar(8, 3580) })));
    EXPECT_EQ(Closes(), (std::vector<int32_t> { 3560, 3570, 3580, 3600, 3610, 3620, 3630 }));
    EXPECT_EQ(m_state, REQ_STATE_COMPLETE);  // bit 2: the history is complete
}

TEST_F(BarReplyTest, MissingPricesAreFilledFromTheirNeighbours) {
    KLineBar holes = DayBar(4, 3510);
    holes.open = 0;
    holes.low = 0;
    holes.volume = -5;
    KLineBar noClose = DayBar(5, 3520);
    noClose.close = 0;
    ASSERT_TRUE(Take(Reply(0x8993, 40, { DayBar(3, 3500), holes, noClose })));
    EXPECT_EQ(m_chart->m_pBars[1].open, 3500);  // the bar before's close
    // A missing low takes the bar's own high, 3515 here, while a missing open takes the close of
    // the bar before. A negative volume becomes 0.
    EXPECT_EQ(m_chart->m_pBars[1].low, m_chart->m_pBars[1].high);
    EXPECT_EQ(m_chart->m_pBars[1].volume, 0);
    // A missing close takes the bar's own open: 3520 - 2 = 3518.
    EXPECT_EQ(m_chart->m_pBars[2].close, m_chart->m_pBars[2].open);
}

// A day bar's time from the station moved by the exchange's offset (from the station's market
// table too) is taken wide and held to the 32-bit range at either end.
TEST_F(BarReplyTest, BarTimesMovedByTheExchangeOffsetStayInRange) {
    // Added in 32 bits, the first two sums would overflow. They are held at the limits instead,
    // and the lower limit is INT32_MIN + 1, not INT32_MIN. The third row shows an ordinary shift,
    // 1000 + 3600 = 4600.
    struct Case {
        int32_t offset;
        int32_t time;
        int32_t expected;
    } cases[] = {
        { 3600, INT32_MAX - 10, INT32_MAX },
        { -3600, INT32_MIN + 5, INT32_MIN + 1 },
        { 3600, 1000, 4600 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        m_chart = Make(12, 0, 0);
        m_chart->m_pRequestState = &m_state;
        m_chart->NoteRequest(40);
        // The offset is applied while a reply is taken in, so it has to be set before Take.
        m_chart->m_nTimeOffset = c.offset;
        KLineBar bar = DayBar(3, 3500);
        bar.time = c.time;
        ASSERT_TRUE(Take(Reply(0x8993, 40, { bar })));
        ASSERT_EQ(m_chart->m_nBarCount, 1);
        EXPECT_EQ(m_chart->m_pBars[0].time, c.expected);
    }
}

// ---- the intraday merge by minute ----

class IntradayMergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A day count of 1 makes this an intraday chart, whose bars are merged by minute. The
        // session record is created here because no instrument is set that could supply one.
        m_chart.m_nDayCount = 1;
        m_chart.m_pSession = std::make_unique<TradingSessionRecord>();
        Insert({ M(9, 0), M(9, 1), M(9, 2), M(9, 3), M(9, 4) });
    }
    static time_t T(int h, int m) { return CTime(2025, 3, 10, h, m, 0).GetTime(); }
    static KLineBar M(int h, int m, int32_t close = 0) {
        // Without a close the bar gets 3000 plus its minute of the day, so 9:00 to 9:04 give 3540
        // to 3544. The tests give new bars the closes 1, 2 and 3, which shows at once which bar
        // survived a merge.
        const int32_t c = close ? close : 3000 + h * 60 + m;
        return KLineBar { (int32_t)T(h, m), c, c + 1, c - 1, c, 10, 0 };
    }
    void Insert(const std::vector<KLineBar>& bars) { m_chart.InsertBars(bars.data(), (int)bars.size()); }
    std::vector<int32_t> Closes() const {
        std::vector<int32_t> v;
        for (int i = 0; i < m_chart.m_nBarCount; ++i) v.push_back(m_chart.m_pBars[i].close);
        return v;
    }
    CDrawKLineChart m_chart { CRect(0, 0, 0, 0) };
};

TEST_F(IntradayMergeTest, SameMinuteAsTheLastReplacesItAndAppendsTheRest) {
    Insert({ M(9, 4, 1), M(9, 5, 2), M(9, 6, 3) });
    EXPECT_EQ(Closes(), (std::vector<int32_t> { 3540, 3541, 3542, 3543, 1, 2, 3 }));
}

TEST_F(IntradayMergeTest, OlderBarsEndingAMinuteBeforeArePrepended) {
    // The new bars end at 8:59, one minute before the first held bar, so nothing overlaps and all
    // eight bars remain. In the next test they end at 9:00 itself, and the new bar of that minute
    // takes the place of 3540.
    Insert({ M(8, 57, 1), M(8, 58, 2), M(8, 59, 3) });
    EXPECT_EQ(Closes(), (std::vector<int32_t> { 1, 2, 3, 3540, 3541, 3542, 3543, 3544 }));
}

TEST_F(IntradayMergeTest, OlderBarsEndingInTheFirstMinuteReplaceIt) {
    Insert({ M(8, 58, 1), M(8, 59, 2), M(9, 0, 3) });
    EXPECT_EQ(Closes(), (std::vector<int32_t> { 1, 2, 3, 3541, 3542, 3543, 3544 }));
}

TEST_F(IntradayMergeTest, PositionsByMinute) {
    // FIND_START looks for the bar at or after the time and FIND_END for the bar at or before it.
    // -2 means the time is before the first bar and -3 that it is after the last. Seconds do not
    // count: 9:02:30 is position 2 either way.
    struct Case {
        time_t t;
        int mode;
        int pos;
    } cases[] = {
        { T(8, 59), CDrawKLineChart::FIND_START, 0 },  { T(8, 59), CDrawKLineChart::FIND_END, -2 },
        { T(9, 0), CDrawKLineChart::FIND_END, 0 },     { T(9, 4), CDrawKLineChart::FIND_START, 4 },
        { T(9, 5), CDrawKLineChart::FIND_START, -3 },  { T(9, 5), CDrawKLineChart::FIND_END, 4 },
        { T(9, 2), CDrawKLineChart::FIND_START, 2 },   { T(9, 2) + 30, CDrawKLineChart::FIND_START, 2 },
        { T(9, 2) + 30, CDrawKLineChart::FIND_END, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CTime(c.t).Format("%H:%M:%S") + (c.mode ? " end" : " start"));
        EXPECT_EQ(m_chart.FindBarPosition(c.t, c.mode), c.pos);
    }
}

// ---- the live bar ----

class LiveBarTest : public ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        // The base SetUp has to run first, since it saves the clock that is changed here. The
        // current time becomes 11:00 on the day of the bars.
        g_CurTimeT = T0() + 3600;
    }
    static time_t T0() { return CTime(2025, 3, 10, 10, 0, 0).GetTime(); }
    CDrawKLineChart* Chart(int period, std::vector<KLineBar> bars, int32_t runVolume) {
        CDrawKLineChart* chart = Make(period, 0, 0);
        chart->NoteRequest(40);
        // The running volume in the totals is the contract's volume at the time of the reply.
        // Later quotes are measured against it, so it decides how much the first live quote adds
        // to the last bar.
        std::vector<BYTE> packet = Reply(0x8991, 40, bars, kCountOfBars, runVolume);
        EXPECT_TRUE(chart->TakeBarReply(packet.data(), (int)packet.size(), &m_view));
        return chart;
    }
    // The contract's quote: a new tick counter each time unless told otherwise.
    void Quote(time_t t, int32_t last, int32_t volume, int32_t dayHigh = 0, int32_t dayLow = 0, int stamp = -1) {
        FuturesQuote& q = g_FuturesQuotes[0];
        // Without a stamp the counter goes up by one, so the chart sees a new quote. A test that
        // wants a repeated quote passes the same stamp twice.
        q.updateCounter = (WORD)(stamp >= 0 ? stamp : q.updateCounter + 1);
        q.time = (int32_t)t;
        q.open = 3500;
        q.high = dayHigh ? dayHigh : std::max(last, 3520);
        q.low = dayLow ? dayLow : std::min(last, 3480);
        q.lastPrice = last;
        q.volume = volume;
        q.openInterest = 77000;
    }
    int Update(CDrawKLineChart* chart) {
        int index = -1;
        // Gives the position of the bar that was changed or added, or -1 if the quote left the
        // bars alone.
        return chart->UpdateLastBar(&index, &m_view) ? index : -1;
    }
};

TEST_F(LiveBarTest, FiveMinuteBarExtendsTo299SecondsThenANewBarStartsOnTheBoundary) {
    CDrawKLineChart* chart = Chart(7, { KLineBar { (int32_t)T0(), 3500, 3505, 3495, 3502, 40, 70000 } }, 1000);
    // The bar covers 300 seconds, so 299 is still inside it. The volume grows by 1012 - 1000 = 12
    // to 52. The high becomes the last price, 3510, and not the day's high of 3520.
    Quote(T0() + 299, 3510, 1012);
    EXPECT_EQ(Update(chart), 0);
    EXPECT_EQ(chart->m_pBars[0].close, 3510);
    EXPECT_EQ(chart->m_pBars[0].high, 3510);
    EXPECT_EQ(chart->m_pBars[0].volume, 52);
    EXPECT_EQ(chart->m_pBars[0].openInterest, 77000);  // contracts with delivery months
    EXPECT_EQ(chart->m_pBars[0].time, T0());

    // The new bar starts on the boundary at 300 seconds, not at the quote's 302. Its prices all
    // begin at the last price, and its volume is 1015 - 1012 = 3, counted from the quote before.
    Quote(T0() + 302, 3490, 1015);
    chart->Refresh(&m_view);  // the panes take the new bar too
    ASSERT_EQ(chart->m_nBarCount, 2);
    const KLineBar& b = chart->m_pBars[1];
    EXPECT_EQ(b.time, T0() + 300);
    EXPECT_EQ(b.open, 3490);
    EXPECT_EQ(b.high, 3490);
    EXPECT_EQ(b.low, 3490);
    EXPECT_EQ(b.volume, 3);
    for (CChartPane* p : chart->m_Panes) {
        // Adding a bar can move the store in memory, so the panes need the new pointer as well as
        // the new count.
        EXPECT_EQ(p->m_pBars, chart->m_pBars);
        EXPECT_EQ(p->m_nPointCount, 2);
    }
}

TEST_F(LiveBarTest, UnchangedCounterOrMissingPricesLeaveTheBar) {
    CDrawKLineChart* chart = Chart(7, { KLineBar { (int32_t)T0(), 3500, 3505, 3495, 3502, 40, 70000 } }, 1000);
    Quote(T0() + 10, 3510, 1012, 0, 0, 5);
    EXPECT_EQ(Update(chart), 0);
    Quote(T0() + 20, 3530, 1020, 0, 0, 5);  // the same counter: nothing read
    EXPECT_EQ(Update(chart), -1);
    EXPECT_EQ(chart->m_pBars[0].close, 3510);
    Quote(T0() + 30, 3530, 1020);
    // The low is cleared after Quote, because a dayLow of 0 passed to Quote stands for its
    // default. The counter is new here, so it is the missing price that makes the chart refuse the
    // quote.
    g_FuturesQuotes[0].low = 0;
    EXPECT_EQ(Update(chart), -1);
    EXPECT_EQ(chart->m_pBars[0].close, 3510);
}

TEST_F(LiveBarTest, DayBarTakesTheDaysPricesAndTheNextDayStartsANewOne) {
    const time_t day = CTime(2025, 3, 10, 0, 0, 0).GetTime();
    CDrawKLineChart* chart = Chart(12, { KLineBar { (int32_t)(day + 9 * 3600), 3500, 3505, 3495, 3502, 400, 0 } }, 400);
    // A day bar takes the quote's high, low and volume as they are. The volume becomes 900 and is
    // not added to the 400 held.
    Quote(day + 10 * 3600, 3512, 900, 3540, 3470);
    EXPECT_EQ(Update(chart), 0);
    EXPECT_EQ(chart->m_pBars[0].high, 3540);
    EXPECT_EQ(chart->m_pBars[0].low, 3470);
    EXPECT_EQ(chart->m_pBars[0].close, 3512);
    EXPECT_EQ(chart->m_pBars[0].volume, 900);  // the day's volume
    // One day later the quote starts bar 1. Its open is the quote's open, 3500, and not the last
    // price of 3520 as on a minute chart, and its volume is the new day's 30.
    Quote(day + 86400 + 9 * 3600, 3520, 30, 3525, 3515);
    EXPECT_EQ(Update(chart), 1);
    EXPECT_EQ(chart->m_pBars[1].open, 3500);
    EXPECT_EQ(chart->m_pBars[1].high, 3525);
    EXPECT_EQ(chart->m_pBars[1].volume, 30);
}

// Running and cumulative volumes at the 32-bit limits: the difference is taken wide and the
// bar's volume held at the limit.
TEST_F(LiveBarTest, VolumesAtThe32BitLimitsStayInRange) {
    // The volume expected is held + (cumulative - running). In the first row the difference alone
    // is close to twice INT32_MAX. In the second it fits, but the sum with the held volume does
    // not. The third goes the other way and stops at INT32_MIN + 1.
    struct Case {
        const char* what;
        int32_t running, cumulative, held, expected;
    };
    const Case cases[] = {
        {"same bar, running near the bottom", INT32_MIN + 1, INT32_MAX, 40, INT32_MAX},
        {"same bar, the sum passes the top", 1000, INT32_MAX, INT32_MAX - 5, INT32_MAX},
        {"same bar, falling far", INT32_MAX, INT32_MIN + 1, 40, INT32_MIN + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh view and chart, so neither bars nor running volume carry over
        // from the row before.
        CBasePageView view;
        CDrawKLineChart* chart = Make(7, 0, 0, &view);
        chart->NoteRequest(40);
        std::vector<BYTE> packet = Reply(0x8991, 40, { KLineBar { (int32_t)T0(), 3500, 3505, 3495, 3502, c.held, 70000 } },
                                         kCountOfBars, c.running);
        ASSERT_TRUE(chart->TakeBarReply(packet.data(), (int)packet.size(), &view));
        Quote(T0() + 10, 3510, c.cumulative);
        int index = -1;
        ASSERT_TRUE(chart->UpdateLastBar(&index, &view));
        EXPECT_EQ(chart->m_pBars[0].volume, c.expected);
    }
    // A new bar's volume from a running volume near the bottom.
    CDrawKLineChart* chart = Chart(7, { KLineBar { (int32_t)T0(), 3500, 3505, 3495, 3502, 40, 70000 } }, INT32_MIN + 1);
    // 400 seconds is past the end of the five-minute bar, so a second bar starts. Its volume is
    // the difference alone, held at the top limit.
    Quote(T0() + 400, 3510, INT32_MAX);
    EXPECT_EQ(Update(chart), 1);
    EXPECT_EQ(chart->m_pBars[1].volume, INT32_MAX);
}

// The first live quote of an adjusted day chart keeps the panes on adjusted bars.
TEST_F(LiveBarTest, AnAdjustedDayChartStaysAdjustedAtTheLiveQuote) {
    std::vector<KLineBar> bars;
    for (int d = 1; d <= 5; ++d) {
        const int32_t t = (int32_t)CTime(2024, 7, d, 0, 0, 0).GetTime();
        bars.push_back(KLineBar { t, 1000, 1000, 1000, 1000, 10, 0 });
    }
    CDrawKLineChart* chart = Chart(12, bars, 50);
    chart->m_StockData.exRights.records = { ExRightsRecord { EXR_DIVIDEND, 20240703, 0.0f, 20.0f } };
    chart->m_StockData.exRights.details = { { ExRightsDetail { 0x20, 2.0f } } };
    chart->SetAdjustMode(ADJUST_FORWARD, &m_view);
    // The dividend of 20 falls on 3 July. Adjusting forward lowers the bars before that day, so
    // 1000 becomes 980, while the bars from that day on keep their prices.
    ASSERT_EQ(chart->m_Panes.front()->m_pBars[0].close, 980);

    Quote(CTime(2024, 7, 5, 10, 0, 0).GetTime(), 1010, 60, 1020, 990);  // the last day's bar
    chart->Refresh(&m_view);
    // The first refresh changes the last bar and this one adds a sixth. In both cases the adjusted
    // copy has to be made again from the raw bars, or the panes would show old prices or one bar
    // too few.
    Quote(CTime(2024, 7, 8, 10, 0, 0).GetTime(), 1015, 20, 1020, 1005);  // a new day
    chart->Refresh(&m_view);
    ASSERT_EQ(chart->m_nBarCount, 6);
    for (CChartPane* p : chart->m_Panes) {
        // The panes must not point at the chart's raw bars while adjustment is on. The raw first
        // bar keeps its 1000, as the last check shows.
        ASSERT_NE(p->m_pBars, chart->m_pBars);
        EXPECT_EQ(p->m_nPointCount, 6);
        EXPECT_EQ(p->m_pBars[0].close, 980);
        EXPECT_EQ(p->m_pBars[4].close, 1010);
        EXPECT_EQ(p->m_pBars[5].close, 1015);
    }
    EXPECT_EQ(chart->m_pBars[0].close, 1000);
}

TEST_F(LiveBarTest, RefreshWaitsForTheFirstReply) {
    CDrawKLineChart* chart = Make(7, 0, 0);
    Quote(T0(), 3510, 1012);
    // A quote is waiting, but no reply has been taken yet. The chart must not start a bar from it,
    // since there is no history or running volume to place it against.
    chart->Refresh(&m_view);
    EXPECT_EQ(chart->m_nBarCount, 0);
}

// Ex-rights adjustment: the panes see the adjusted bars, the chart keeps the raw ones.
TEST_F(ChartFixture, AdjustModeGivesThePanesAdjustedBars) {
    CDrawKLineChart* chart = Make(12, 0, 0);
    std::vector<KLineBar> bars;
    for (int d = 1; d <= 5; ++d) {
        const int32_t t = (int32_t)CTime(2024, 7, d, 0, 0, 0).GetTime();
        bars.push_back(KLineBar { t, 1000, 1000, 1000, 1000, 10, 0 });
    }
    // The bars go in through MergeReply directly, so no request, sequence or packet is needed.
    chart->MergeReply(bars.data(), (int)bars.size(), &m_view);
    ASSERT_EQ(chart->m_nBarCount, 5);
    chart->m_StockData.exRights.records = { ExRightsRecord { EXR_DIVIDEND, 20240703, 0.0f, 20.0f } };
    chart->m_StockData.exRights.details = { { ExRightsDetail { 0x20, 2.0f } } };
    chart->SetAdjustMode(ADJUST_FORWARD, &m_view);
    ASSERT_FALSE(chart->m_Panes.empty());
    EXPECT_EQ(chart->m_Panes.front()->m_pBars[0].close, 980);
    EXPECT_EQ(chart->m_Panes.front()->m_pBars[2].close, 1000);
    EXPECT_EQ(chart->m_pBars[0].close, 1000);
    // Switching the adjustment off points the panes back at the raw bars. The pointers are
    // compared, so an unadjusted copy would not pass.
    chart->SetAdjustMode(ADJUST_NONE, &m_view);
    EXPECT_EQ(chart->m_Panes.front()->m_pBars, chart->m_pBars);
    EXPECT_EQ(chart->m_nAdjustMode, ADJUST_NONE);
}

}  // namespace

namespace {

// ---- the page's requests ----

class PageRequestTest : public ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        m_page.m_Code = m_code;
        // The low byte holds the period and the next byte the variant: 12 | 7 << 8 is 0x070C. The
        // chart below is made with the same two numbers, so page and chart agree.
        m_page.m_Page.subId = 12 | 7 << 8;  // day chart of the main contract
        m_page.m_pChart = Make(12, 0x02, 7, &m_page);
        // Page and chart share one state. What the chart learns from a reply, such as a complete
        // history, decides whether the page sends another request.
        m_page.m_pChart->m_pRequestState = &m_page.m_nRequestState;
        m_page.SetPeriodCode(12);
        g_RequestSeq = 7;
    }
    CQhTechAnalisysPageView m_page;
};

TEST_F(PageRequestTest, StatesPickTheWordAndSequencesStayEven) {
    m_page.RequestMore(200, FALSE, 0);
    // The word depends on the state: 0x8993 for the first request, 0x8990 for more bars, and
    // 0x8991 when the period changes. The count is sent negative, so asking for 200 bars gives
    // -200.
    EXPECT_EQ(m_page.m_Request.type, 0x8993);  // first request for the instrument
    EXPECT_EQ(m_page.m_Request.seq, 8);        // 7 is odd: the next even number
    EXPECT_EQ(m_page.m_Request.count, -200);
    EXPECT_EQ(m_page.m_nRequestState, REQ_STATE_MORE);
    EXPECT_EQ(m_page.m_Request.instrument[0], '0');
    int32_t index = -1;
    // The index starts at byte 1, after the type byte, and is not aligned for a 32-bit read, so it
    // is copied out.
    std::memcpy(&index, m_page.m_Request.instrument + 1, 4);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(m_page.m_Request.instrument[5], 7);  // the variant on day-or-longer kinds

    m_page.RequestMore(150, FALSE, 0);
    EXPECT_EQ(m_page.m_Request.type, 0x8990);
    EXPECT_EQ(m_page.m_Request.seq, 10);
    m_page.RequestMore(150, FALSE, REQ_STATE_PERIOD);
    EXPECT_EQ(m_page.m_Request.type, 0x8991);
    EXPECT_EQ(m_page.m_Request.seq, 12);

    m_page.m_nRequestState = REQ_STATE_COMPLETE;
    m_page.RequestMore(150, FALSE, 0);
    EXPECT_EQ(m_page.m_Request.seq, 12);  // the history is complete: nothing sent
}

TEST_F(PageRequestTest, ScrollingLeftAfterAShortReplySendsNothing) {
    m_page.RequestMore(200, FALSE, 0);
    // RequestMore has told the chart its sequence, so the reply is accepted without a NoteRequest
    // here. It brings 2 bars where 200 were asked for, which means the station has no older ones.
    // The scroll request below therefore sends nothing, and the sequence stays at 8.
    const std::vector<BYTE> reply = Reply(0x8993, m_page.m_Request.seq, { DayBar(3, 3500), DayBar(4, 3510) });
    ASSERT_TRUE(m_page.m_pChart->TakeBarReply(reply.data(), (int)reply.size(), &m_page));
    m_page.RequestMore(200, TRUE, 0);
    EXPECT_EQ(m_page.m_Request.seq, 8);

    // A full piece lets the next one be asked for.
    m_page.RequestMore(2, FALSE, 0);
    const std::vector<BYTE> full = Reply(0x8990, m_page.m_Request.seq, { DayBar(1, 3480), DayBar(2, 3490) });
    ASSERT_TRUE(m_page.m_pChart->TakeBarReply(full.data(), (int)full.size(), &m_page));
    m_page.RequestMore(2, TRUE, 0);
    EXPECT_EQ(m_page.m_Request.seq, 12);
    EXPECT_EQ(m_page.m_pChart->m_nBarCount, 4);
}

}  // namespace

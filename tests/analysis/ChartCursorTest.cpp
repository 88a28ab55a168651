// The bar chart's selected bar under the keys, the read-out of a bar, the pane and indicator
// commands, and zooming to a range picked with the mouse.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <set>
#include <vector>

#include "analysis/ChartPane.h"
#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"
#include "analysis/TechAnalisysPageView.h"
#include "analysis/TechAnalysisObj.h"
#include "formula/FormulaIndex.h"
#include "framework/DrawDataWindow.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/analysis/FormulaRun.h"
#include "tests/analysis/PanesComeBack.h"
#include "tests/market/InstrumentFixture.h"

namespace {

// 100 daily bars from 2024-03-01 (a Friday); close 3500 + i, open interest 1000 + 10 i.
std::vector<KLineBar> DailyBars(int count = 100) {
    std::vector<KLineBar> bars((size_t)count);
    for (int i = 0; i < count; ++i) {
        KLineBar& b = bars[(size_t)i];
        // The first bar is stamped 15:00 China time and each next one is 86400 seconds later,
        // weekends included, so bar 10 falls on 11 March.
        b.time = (int32_t)(1709276400 + i * 86400);
        b.open = 3490 + i;
        b.high = 3520 + i;
        b.low = 3480 + i;
        b.close = 3500 + i;
        b.volume = 2000 + i;
        b.openInterest = 1000 + 10 * i;
    }
    return bars;
}

// A futures day chart with two panes over 100 bars, built anew for each test. The view owns the
// chart; the bars belong to the fixture, and the chart only points at them, so a test that changes
// m_bars changes what the chart reads.
class ChartCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is global to the process: it is kept here and put back in TearDown. Emptied, it
        // keeps the chart from depending on what an earlier test left in it.
        m_saved = g_DefaultIndicatorLists[CHART_KLINE];
        g_DefaultIndicatorLists[CHART_KLINE].RemoveAll();
        m_code = MakeItem('0', "rb0505", 0);
        m_pChart = new CDrawKLineChart(CRect(0, 0, 400, 420), nullptr, &m_code, 12, 0x02, 0);
        m_pChart->AddToView(&m_view);
        m_pChart->SetPaneCount(2, &m_view);
        m_bars = DailyBars();
        m_pChart->m_pBars = m_bars.data();
        m_pChart->m_nBarCount = (int)m_bars.size();
        for (size_t i = 0; i < m_pChart->m_Panes.size(); ++i) {
            // Pane 0 covers y 0 to 200 and pane 1 covers 200 to 400; the tests that press at a
            // point count on this.
            const CRect r(0, (int)i * 200, 400, (int)(i + 1) * 200);
            m_pChart->m_Panes[i]->MoveTo(&r, &m_view);
        }
        // Comes after the bars and the rectangles are set, since the panes need both to work out
        // which bars they show.
        m_pChart->GiveBarsToPanes(&m_view, 0);
        // Answers each message box at once and keeps its text for the test to compare. The hook
        // holds this fixture's address, so TearDown has to take it away.
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_message = text;
            return IDOK;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxHook({});
        g_DefaultIndicatorLists[CHART_KLINE].RemoveAll();
        g_DefaultIndicatorLists[CHART_KLINE].Append(m_saved);
    }
    // The result is 1 when the chart took the key and 0 when it leaves the key to the page.
    int Key(UINT nChar) { return m_pChart->OnKeyDown(nChar, 1, 0, &m_view); }
    int First() const { return m_pChart->FirstVisibleBar(); }
    int Visible() const { return m_pChart->VisibleBarCount(); }

    // The shipped formulas a test loads go once the view's indicators are gone.
    struct FormulaStoreGuard {
        // Members are destroyed in reverse order, so m_formulas, declared first, goes last, after
        // m_view and the indicators in it.
        ~FormulaStoreGuard() { FreeFormulaStore(); }
    } m_formulas;
    CStringArray m_saved;
    CodeItem m_code {};
    // Declared before m_view and so destroyed after it: the chart's bar pointer stays valid as
    // long as the chart lives.
    std::vector<KLineBar> m_bars;
    CBasePageView m_view;
    CDrawKLineChart* m_pChart { nullptr };  // the view's
    CString m_message;
};

TEST_F(ChartCursorTest, TheNewestBarsShowFirstAndInsertPutsTheCursorOnTheLastVisibleBar) {
    ASSERT_GT(Visible(), 8);
    // The window ends just behind bar 99, the last of the 100.
    EXPECT_EQ(First() + Visible(), 100);
    EXPECT_EQ(Key(VK_INSERT), 1);
    EXPECT_EQ(m_pChart->m_bCursorShown, 1);
    EXPECT_EQ(m_pChart->m_nCursorBar, 99);
    EXPECT_EQ(Key(VK_INSERT), 0);  // already on
}

struct CursorKeyCase {
    const char* what;
    int start;      // selected bar with the cursor on; -1 cursor off
    UINT key;
    int handled;
    int bar;        // selected bar afterwards; as an offset from the first visible bar when relative
    bool relative;
};

// Each row of the table runs as a test of its own on a fresh chart, so no case sees the cursor or
// scroll position of another.
class CursorKeyTest : public ChartCursorTest, public ::testing::WithParamInterface<CursorKeyCase> {};

TEST_P(CursorKeyTest, KeyMovesTheSelectedBar) {
    const CursorKeyCase& c = GetParam();
    if (c.start >= 0) {
        m_pChart->MoveCursor(c.start, &m_view, -1);
        ASSERT_EQ(m_pChart->m_bCursorShown, 1);
    }
    // Read before the key is sent, so a relative bar counts from the window in which the key was
    // pressed, even if the key scrolls.
    const int firstBefore = First();
    EXPECT_EQ(Key(c.key), c.handled) << c.what;
    // A bar of -2 in the table means that only the return value is checked.
    if (c.bar != -2) {
        EXPECT_EQ(m_pChart->m_nCursorBar, c.relative ? firstBefore + c.bar : c.bar) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CursorKeyTest,
    ::testing::Values(CursorKeyCase { "left by one", 50, VK_LEFT, 1, 49, false },
                      CursorKeyCase { "right by one", 50, VK_RIGHT, 1, 51, false },
                      CursorKeyCase { "right stops at the last bar", 99, VK_RIGHT, 1, 99, false },
                      CursorKeyCase { "home: first visible bar", 95, VK_HOME, 1, 0, true },
                      CursorKeyCase { "end: last visible bar", 90, VK_END, 1, 99, false },
                      CursorKeyCase { "escape turns the cursor off", 50, VK_ESCAPE, 1, -1, false },
                      CursorKeyCase { "escape without cursor is not taken", -1, VK_ESCAPE, 0, -2, false },
                      CursorKeyCase { "left at bar 0 is left to the page", 0, VK_LEFT, 0, -2, false }));

TEST_F(ChartCursorTest, EscapeHidesTheCursor) {
    m_pChart->MoveCursor(40, &m_view, -1);
    Key(VK_ESCAPE);
    EXPECT_EQ(m_pChart->m_bCursorShown, 0);
    // The shown flag and the bar are separate members; both have to be reset, the bar to -1.
    EXPECT_EQ(m_pChart->m_nCursorBar, -1);
}

TEST_F(ChartCursorTest, LeftWithTheCursorOffScrollsAQuarterWindowUntilTheFirstBar) {
    const int visible = Visible();
    int first = First();
    int steps = 0;
    // The key itself ends the loop: it returns 0 once bar 0 is the first visible one.
    while (Key(VK_LEFT) == 1) {
        // With 40 visible bars and bar 60 first, the steps go to 50, 40 and so on down to 0; the
        // last step is cut short at 0 when less than a quarter window is left.
        const int expected = std::max(0, first - visible / 4);
        // The selected bar follows the left edge of the window although the cursor is not shown.
        EXPECT_EQ(m_pChart->m_nCursorBar, expected);
        EXPECT_EQ(First(), expected);
        first = expected;
        // Ends the loop if the key is taken without end. The window holds more than 8 bars, so a
        // step is at least 2 bars and fewer than 50 steps reach bar 0.
        ASSERT_LT(++steps, 100);
    }
    EXPECT_EQ(First(), 0);  // at the first bar the key goes to the page, which asks for older bars
    EXPECT_EQ(m_pChart->m_bCursorShown, 0);
}

TEST_F(ChartCursorTest, RightWithTheCursorOffScrollsIntoEmptySpaceOnlyWhileHalfTheWindowShowsBars) {
    const int visible = Visible();
    int moves = 0;
    // The condition presses the key too, so one round makes up to two moves. The loop ends when
    // the key is refused, when under half a window of bars is left, when the second press moves
    // nothing, or after 20 rounds.
    while (Key(VK_RIGHT) == 1 && moves < 20) {
        const int shown = 100 - First();
        if (shown < visible / 2) break;
        ++moves;
        const int before = First();
        Key(VK_RIGHT);
        if (First() == before) break;
    }
    // The last step may start with just half the window filled and take a quarter away: with 40
    // visible bars, at least 20 - 10 = 10 still show bars.
    EXPECT_GE(100 - First(), visible / 2 - visible / 4);
    EXPECT_GT(First() + visible, 100);  // some empty space at the right
}

TEST_F(ChartCursorTest, ReadoutOfAFuturesBarHasOpenInterestAndItsChange) {
    int32_t r[10];
    // Bar 10 carries its index in each value: open 3490 + 10, high 3520 + 10, low 3480 + 10, close
    // 3500 + 10, volume 2000 + 10 and open interest 1000 + 10 * 10.
    ASSERT_EQ(m_pChart->GetReadoutValues(10, r, 10), 10);
    EXPECT_EQ(r[0], 20240311);  // day charts: yyyymmdd
    EXPECT_EQ(r[1], 3500);
    EXPECT_EQ(r[2], 3530);
    EXPECT_EQ(r[3], 3490);
    EXPECT_EQ(r[4], 3510);
    EXPECT_EQ(r[6], 2010);
    EXPECT_EQ(r[7], 1100);
    EXPECT_EQ(r[8], 3509);  // the previous bar's close
    // Bar 9 closed at 3500 + 9. The change after it is the open interest 1100 less bar 9's 1090.
    EXPECT_EQ(r[9], 10);
    ASSERT_EQ(m_pChart->GetReadoutValues(0, r, 10), 10);
    EXPECT_EQ(r[8], 3490);  // the first bar: its own open
    // With no bar before it, the first bar has no change to show.
    EXPECT_EQ(r[9], 0);
    // Valid bars are 0 to 99; just outside either end no values are returned.
    EXPECT_EQ(m_pChart->GetReadoutValues(100, r, 10), 0);
    EXPECT_EQ(m_pChart->GetReadoutValues(-1, r, 10), 0);
    // Open interest of the station at the 32-bit limits: the change is held to the range.
    m_bars[9].openInterest = INT32_MIN + 1;
    // The true difference is 4294967294, about twice what an int32_t holds, so it cannot be taken
    // in 32 bits before it is limited.
    m_bars[10].openInterest = INT32_MAX;
    ASSERT_EQ(m_pChart->GetReadoutValues(10, r, 10), 10);
    EXPECT_EQ(r[9], INT32_MAX);
}

TEST_F(ChartCursorTest, ReadoutOfAStockBarHasAmountAndTurnover) {
    // Without the futures flag the bar's openInterest member is read as the amount: it shows in
    // value 5, and value 7 stays 0.
    m_pChart->m_nChartFlags = 0;
    m_pChart->m_nVolumeDivisor = 100;
    m_bars[5].volume = 123456;       // 1234 lots of 100
    m_bars[5].openInterest = 98765;  // the amount
    int32_t r[10];
    m_pChart->m_pCapital = nullptr;
    ASSERT_EQ(m_pChart->GetReadoutValues(5, r, 10), 10);
    EXPECT_EQ(r[5], 98765);
    // 123456 / 100 in whole numbers: the odd 56 shares are dropped.
    EXPECT_EQ(r[6], 1234);
    EXPECT_EQ(r[7], 0);
    // -1 stands for an unknown turnover, to keep it apart from a real turnover of 0.
    EXPECT_EQ(r[9], -1);  // no capital record
    StockFinanceRecord capital {};
    m_pChart->m_pCapital = &capital;
    m_pChart->GetReadoutValues(5, r, 10);
    // A share count of 0 must give the same answer as a missing record, as nothing can be divided
    // by it.
    EXPECT_EQ(r[9], -1);  // a record without shares
    capital.value8 = 123400;
    m_pChart->GetReadoutValues(5, r, 10);
    EXPECT_EQ(r[9], 100);
    // The record is a local of this test while the chart lives until the fixture goes, so the
    // pointer must not stay behind.
    m_pChart->m_pCapital = nullptr;
}

TEST_F(ChartCursorTest, CursorTimeTexts) {
    EXPECT_EQ(m_pChart->FormatCursorTime(0), CString("24/03/01,五"));
    // Bar 2 is a Sunday, which is written 天.
    EXPECT_EQ(m_pChart->FormatCursorTime(2), CString("24/03/03,天"));
    // Period 7 is an intraday one: the text drops the year and the weekday and gains the time.
    m_pChart->m_nPeriod = 7;
    EXPECT_EQ(m_pChart->FormatCursorTime(0), CString("03/01 15:00"));
    // Month, day, hour and minute, two digits each: 03 01 15 00, with the leading zero lost in the
    // number.
    EXPECT_EQ(m_pChart->ToDateNumber(m_bars[0].time), 3011500);
    // One past the last bar gives an empty text.
    EXPECT_EQ(m_pChart->FormatCursorTime(100), CString());
}

struct PaneCountCase {
    int from;
    int to;
};

TEST_F(ChartCursorTest, PaneCountAddsEmptyPanesBeyondTheDefaultListAndRemovesFromTheBottom) {
    g_DefaultIndicatorLists[CHART_KLINE].RemoveAll();
    for (const char* name : {"MA", "VOL", "MACD"}) g_DefaultIndicatorLists[CHART_KLINE].Add(name);
    // Keeps the addresses, to show that the panes already there stay the same objects and are not
    // made again.
    std::vector<CChartPane*> before = m_pChart->m_Panes;
    m_pChart->OnCommand(33092, &m_view);  // 8 panes
    ASSERT_EQ(m_pChart->m_Panes.size(), 8u);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(m_pChart->m_Panes[i], before[i]);
    // The list names three indicators, so the panes from index 3 on have none to take.
    for (size_t i = 3; i < 8; ++i) {
        EXPECT_TRUE(m_pChart->m_Panes[i]->m_Indicators.empty()) << i;
        EXPECT_EQ(m_pChart->m_Panes[i]->m_nPaneIndex, (int16_t)i);
        EXPECT_EQ(m_pChart->m_Panes[i]->m_pBars, m_bars.data());  // the first pane's view of the bars
        EXPECT_EQ(m_pChart->m_Panes[i]->m_nFirstBar, First());
        // A pane must also be in the view's draw list, which is separate from the chart's own
        // vector.
        EXPECT_NE(m_view.m_DrawList.Find(m_pChart->m_Panes[i]), nullptr);
    }
    // Pane 6 is among those about to go; a selection left on it would point at a pane that is no
    // longer there.
    m_pChart->m_pSelectedPane = m_pChart->m_Panes[6];
    m_pChart->OnCommand(33086, &m_view);  // back to 2
    ASSERT_EQ(m_pChart->m_Panes.size(), 2u);
    EXPECT_EQ(m_pChart->m_pSelectedPane, nullptr);
    // Counts the panes in the draw list itself, since a removed pane could be gone from m_Panes
    // and still be listed there.
    int panesInList = 0;
    for (POSITION pos = m_view.m_DrawList.GetHeadPosition(); pos;)
        if (DYNAMIC_DOWNCAST(CChartPane, m_view.m_DrawList.GetNext(pos))) ++panesInList;
    EXPECT_EQ(panesInList, 2);
    m_pChart->OnCommand(33086, &m_view);  // the same count: nothing
    EXPECT_EQ(m_pChart->m_Panes.size(), 2u);
}

// ---- the read-out of a multi-day intraday chart ----

// The price pane's lines: the price and its average, in price units over the divisor.
class IntradayLines : public CTechAnalysisObj {
public:
    // Both lines are flat, so the bar under the cursor does not matter. The values are prices
    // already divided by 100: 3508 becomes 35.08.
    IntradayLines(int n, float average) {
        Init("PRICE", 0, 2, 0);
        SetLength(n);
        std::fill(m_Lines[0].get(), m_Lines[0].get() + n, 35.08f);
        std::fill(m_Lines[1].get(), m_Lines[1].get() + n, average);
    }
};

// The data window of a contract priced in hundredths shows its price and average with their
// decimals.
TEST(IntradayReadoutTest, PriceAndAverageKeepTheirDecimals) {
    // A failed ASSERT returns from the test at once; the destructor puts the global list back on
    // that way out too. The initialiser copies the list before it is emptied below.
    struct ListGuard {
        CStringArray saved;
        ~ListGuard() {
            g_DefaultIndicatorLists[CHART_MINUTE].RemoveAll();
            g_DefaultIndicatorLists[CHART_MINUTE].Append(saved);
        }
    } guard { g_DefaultIndicatorLists[CHART_MINUTE] };
    g_DefaultIndicatorLists[CHART_MINUTE].RemoveAll();
    g_DefaultIndicatorLists[CHART_MINUTE].Add("VOL");
    CodeItem code = MakeItem('0', "rb0505", 0);
    CBasePageView view;
    auto* pChart = new CDrawKLineChart(CRect(0, 0, 400, 420), nullptr, &code, KPERIOD_1MIN, 0x02, 0x81);  // the view's
    pChart->AddToView(&view);
    ASSERT_EQ(pChart->m_nDayCount, 1);
    ASSERT_EQ(pChart->m_nPriceDecimals, 2);
    // Prices are whole hundredths: the close of 3508 means 35.08 and the reference price of 3500
    // means 35.00.
    pChart->m_nPriceDivisor = 100;
    pChart->m_nRefPrice = 3500;
    std::vector<KLineBar> bars = DailyBars(10);
    for (KLineBar& b : bars) b.close = 3508;
    pChart->m_pBars = bars.data();
    pChart->m_nBarCount = (int)bars.size();
    ASSERT_FALSE(pChart->m_Panes.empty());
    CChartPane* pPane = pChart->m_Panes.front();
    pPane->RemoveIndicator(nullptr);
    // The average of 35.07 differs from the price of 35.08 only in the last decimal, so a swapped
    // or rounded value would show.
    pPane->AppendIndicator(new IntradayLines(10, 35.07f), FALSE);

    pChart->m_nCursorBar = 5;
    pChart->UpdateReadout(&view, nullptr);
    CDrawDataWindow& window = *pChart->m_pDataWindow;
    CString text;
    window.GetCellText(0, 3, text);
    EXPECT_EQ(text, CString("+35.08"));
    window.GetCellText(0, 4, text);
    // The change from the reference price: (3508 - 3500) / 100.
    EXPECT_EQ(text, CString("+0.08"));
    window.GetCellText(0, 7, text);
    EXPECT_EQ(text, CString("+35.07"));
}

// ---- panes taken away and brought back ----

struct PanesBackCase {
    const char* what;
    BYTE flags;  // the chart's: 0x02 futures, 0 stocks
    std::vector<const char*> list;
    int panes;   // the chart makes from the list
    // The smaller pane count the chart is taken to before the panes are brought back.
    int via;
};

// Found by googletest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const PanesBackCase& c, std::ostream* os) { *os << c.what; }

class PanesBackTest : public ::testing::TestWithParam<PanesBackCase> {
protected:
    void SetUp() override {
        // Loaded before the test body makes the chart, whose indicators are created from these
        // formulas.
        LoadShippedFormulaStore();
        m_saved = g_DefaultIndicatorLists[CHART_KLINE];
        g_DefaultIndicatorLists[CHART_KLINE].RemoveAll();
        for (const char* name : GetParam().list) g_DefaultIndicatorLists[CHART_KLINE].Add(name);
    }
    void TearDown() override {
        g_DefaultIndicatorLists[CHART_KLINE].RemoveAll();
        g_DefaultIndicatorLists[CHART_KLINE].Append(m_saved);
    }

    // As in the fixture above, declared ahead of m_view so that the formulas outlive the
    // indicators.
    struct FormulaStoreGuard {
        ~FormulaStoreGuard() { FreeFormulaStore(); }
    } m_formulas;
    CStringArray m_saved;
    CBasePageView m_view;
};

// A day chart with its panes laid out and given the bars as a reply gives them.
TEST_P(PanesBackTest, APaneBroughtBackShowsItsLinesAgain) {
    const PanesBackCase& c = GetParam();
    CodeItem code = MakeItem('0', "rb0505", 0);
    auto* pChart = new CDrawKLineChart(CRect(0, 0, 400, 600), nullptr, &code, 12, c.flags, 0);  // the view's
    pChart->AddToView(&m_view);
    // Checked first, because a chart that starts with fewer panes would have none to lose and the
    // rest would prove nothing.
    ASSERT_EQ((int)pChart->m_Panes.size(), c.panes);
    std::vector<KLineBar> bars = FixedBars(120);
    pChart->m_pBars = bars.data();
    pChart->m_nBarCount = (int)bars.size();
    // Four panes of 150 fill the chart's height of 600, enough for the longest list in the table.
    LayOutPanes(pChart, &m_view, 400, 150);
    pChart->Recalculate(&m_view, 0);
    ExpectPanesComeBack(pChart, &m_view, c.via);
}

// In every case the chart starts with more panes than it is cut to: 3 to 2 takes one away, 4 to 1
// takes three.
INSTANTIATE_TEST_SUITE_P(
    Counts, PanesBackTest,
    ::testing::Values(PanesBackCase { "futures: MACD after two panes", 0x02, { "MA", "VOL", "MACD" }, 3, 2 },
                      PanesBackCase { "futures: VOL and MACD after one pane", 0x02, { "MA", "VOL", "MACD" }, 3, 1 },
                      PanesBackCase { "stocks: MACD after two panes", 0, { "MA", "VOL", "MACD" }, 3, 2 },
                      PanesBackCase { "stocks: KDJ, RSI and BOLL after one pane", 0, { "MA", "KDJ", "RSI", "BOLL" }, 4, 1 },
                      // The chart left VOL out: MACD is its second pane.
                      PanesBackCase { "contract without volume: MACD after one pane", 0x02 | CONTRACT_NO_VOLUME,
                                      { "MA", "VOL", "MACD" }, 2, 1 }));

TEST_F(ChartCursorTest, CommandsWithoutASelectedPaneTakeTheLastPane) {
    m_pChart->OnCommand(33079, &m_view);
    // The command selects the pane it falls back on, so the commands after it have a selected
    // pane.
    EXPECT_EQ(m_pChart->m_pSelectedPane, m_pChart->m_Panes.back());
    EXPECT_EQ(m_pChart->m_Panes.back()->m_nStyleByCommand, 2);
    EXPECT_EQ(m_pChart->m_Panes.front()->m_nStyleByCommand, 0);
    const BYTE overlay = g_IndicatorOverlay;
    m_pChart->OnCommand(33096, &m_view);
    EXPECT_NE(g_IndicatorOverlay, overlay);
    // The overlay setting is a global switch; the second command puts it back for the tests that
    // follow.
    m_pChart->OnCommand(33096, &m_view);
    EXPECT_EQ(g_IndicatorOverlay, overlay);
    // This is a plain futures chart, so the command is refused with a message, which the hook has
    // kept.
    m_pChart->OnCommand(33084, &m_view);
    EXPECT_EQ(m_message, CString("错误:仅套利分析有第二坐标!"));
}

TEST_F(ChartCursorTest, RangeSelectionZoomsThePanesToTheBars) {
    CChartPane* pPane = m_pChart->m_Panes.front();
    // The bars begin 2 pixels inside the pane's inner rectangle; the extra pixel in the positions
    // below puts each point inside its bar.
    const int left = pPane->m_rcInner.left + 2;
    const float spacing = pPane->m_fSpacing;
    const int first = First();
    // From the 3rd to the 12th visible bar.
    const int x1 = left + (int)(2 * spacing + 1), x2 = left + (int)(11 * spacing + 1);
    m_pChart->m_nChartKind = 2;  // no statistics dialog
    m_pChart->SelectRange(x1, 50, x2, 50, &m_view, FALSE);
    // Bars 2 to 11 of the window are 10 bars, and they share the inner width less those 2 pixels.
    const float expected = (float)(pPane->m_rcInner.Width() - 2) / 10.0f;
    EXPECT_FLOAT_EQ(m_pChart->m_fSpacing, expected);
    for (CChartPane* p : m_pChart->m_Panes) {
        // The third visible bar moves to the left edge, in both panes alike.
        EXPECT_EQ(p->m_nFirstBar, first + 2);
        EXPECT_FLOAT_EQ(p->m_fSpacing, expected);
    }
    // Fewer than five bars, or backwards: nothing.
    m_pChart->SelectRange(x1, 50, x1 + 1, 50, &m_view, FALSE);
    EXPECT_FLOAT_EQ(m_pChart->m_fSpacing, expected);
    m_pChart->SelectRange(x2, 50, x1, 50, &m_view, FALSE);
    EXPECT_FLOAT_EQ(m_pChart->m_fSpacing, expected);
}

TEST_F(ChartCursorTest, TheIntradayMainPaneKeepsItsIndicator) {
    // A day count above 0 makes the chart an intraday one, whose first pane is then protected.
    m_pChart->m_nDayCount = 3;
    // Compares addresses, so even a new indicator of the same kind in the old one's place would be
    // noticed.
    const auto indicators = [&] {
        std::vector<const CTechAnalysisObj*> list;
        for (const auto& p : m_pChart->m_Panes.front()->m_Indicators) list.push_back(p.get());
        return list;
    };
    const auto before = indicators();
    auto* pObj = new CTechAnalysisTow;
    EXPECT_EQ(m_pChart->ReplaceIndicator(pObj, &m_view, m_pChart->m_Panes.front(), 0, FALSE), 0);
    EXPECT_EQ(m_message, CString("分时走势主图不能更换指标!"));
    EXPECT_EQ(indicators(), before);
}

TEST_F(ChartCursorTest, PressingABarSelectsThePaneAndMovesTheCursor) {
    m_view.m_Grid.m_Rows.resize(2);
    CChartPane* pLower = m_pChart->m_Panes[1];
    // Three spacings and a pixel in from the first bar: the fourth visible bar. At y 300 the point
    // lies in the lower pane.
    const int x = pLower->m_rcInner.left + 2 + (int)(3 * pLower->m_fSpacing + 1);
    const int hit = m_pChart->HitTest(x, 300, &m_view, 0x21);
    // The result is one more than the bar's index, so that bar 0 can be told from the 0 that means
    // nothing was hit; the value axis gives -1.
    EXPECT_EQ(hit, First() + 4);
    EXPECT_EQ(m_pChart->m_pSelectedPane, pLower);
    EXPECT_EQ(m_pChart->m_nSelectedPaneNo, 1);
    EXPECT_EQ(m_pChart->m_nCursorBar, First() + 3);
    EXPECT_EQ(m_pChart->m_nCursorY, 300);
    // On the value axis: the cursor goes off.
    EXPECT_EQ(m_pChart->HitTest(pLower->m_rcInner.left - 10, 300, &m_view, 0x21), -1);
    EXPECT_EQ(m_pChart->m_bCursorShown, 0);
    // Hovering does nothing; outside every pane the selection is cleared.
    EXPECT_EQ(m_pChart->HitTest(x, 300, &m_view, 0), 0);
    // The panes end at y 400, so 900 is outside both.
    EXPECT_EQ(m_pChart->HitTest(x, 900, &m_view, 1), 0);
    EXPECT_EQ(m_pChart->m_pSelectedPane, nullptr);
}

// Home and End with the cursor off step the last pane's indicator through the formula numbers
// 1 to 20, passing over numbers that make no indicator; both directions reach the same ones.
TEST_F(ChartCursorTest, HomeAndEndCycleTheIndicatorsBothWays) {
    LoadShippedFormulaStore();
    ASSERT_GT(g_FormulaCount, 2);
    CChartPane* pPane = m_pChart->m_Panes.back();
    // Starts the walk from a known number, with the store loaded so that formula 1 can be made.
    ASSERT_TRUE(m_pChart->ReplaceIndicator(pPane->CreateIndicatorById(1, 0x02), &m_view, pPane, 0, FALSE));
    auto walk = [&](UINT key) {
        std::set<int> seen;
        // The numbers form a ring of at most 20, so 25 presses go all the way round from any
        // start.
        for (int i = 0; i < 25; ++i) {
            EXPECT_EQ(Key(key), 1);
            // The pane's current indicator is looked up again after each press, as each step puts
            // another one there.
            seen.insert(pPane->m_pCurrent->m_nId);
        }
        return seen;
    };
    const std::set<int> forward = walk(VK_END);
    const std::set<int> backward = walk(VK_HOME);
    // The backward walk starts wherever the forward one stopped; that does not matter, as both go
    // round the whole ring.
    EXPECT_EQ(forward, backward);
    EXPECT_TRUE(forward.count(1));
    EXPECT_GT(forward.size(), 5u);
    // The set is sorted, so its first and last elements are the lowest and highest numbers
    // reached.
    EXPECT_GE(*forward.begin(), 1);
    EXPECT_LE(*forward.rbegin(), 20);
    // One step back from the first number lands on the highest one there is.
    for (int i = 0; i < 25 && pPane->m_pCurrent->m_nId != 1; ++i) Key(VK_END);
    // The loop above also ends after 25 presses, so reaching number 1 has to be checked before
    // stepping back from it.
    ASSERT_EQ(pPane->m_pCurrent->m_nId, 1);
    Key(VK_HOME);
    EXPECT_EQ(pPane->m_pCurrent->m_nId, *forward.rbegin());
}

}  // namespace

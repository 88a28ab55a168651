// A chart's data list (bars and ticks, new ticks appended, the export of the last bars) and the
// statistics of a range of bars.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/ChartDataDialogs.h"
#include "analysis/ChartLayouts.h"
#include "analysis/ChartPane.h"
#include "analysis/KLineChart.h"
#include "framework/BasePageView.h"
#include "framework/ValueText.h"
#include "market/AppPaths.h"
#include "tests/analysis/ModalDialogTest.h"

namespace {

// The day's close in China time, worked out when a test asks (the test main sets the zone).
int32_t CloseOfDay() { return (int32_t)CTime(2024, 3, 4, 15, 0, 0).GetTime(); }

// Exactly six bytes are copied and no terminator is added, so the literal must supply at least six
// readable bytes. The item is zeroed first, which leaves the rest of the key defined.
CodeItem Code(BYTE market, const char* code) {
    CodeItem item {};
    item.key.market = market;
    std::memcpy(item.key.code, code, 6);
    item.index = -1;
    return item;
}

// Each field rises by one per bar, so a wrong index shows up as a wrong number: bar 2 has open
// 102, high 112, low 97, close 107, volume 12 and open interest 502. With the default step the
// bars lie a day apart and keep the 15:00 close.
std::vector<KLineBar> Bars(int n, int32_t step = 86400) {
    std::vector<KLineBar> bars((size_t)n);
    for (int i = 0; i < n; ++i) bars[(size_t)i] = {CloseOfDay() + i * step, 100 + i, 110 + i, 95 + i, 105 + i, 10 + i, 500 + i};
    return bars;
}

// Counts by asking for columns 0, 1, 2 and so on until GetColumn fails, so n ends as the number of
// columns.
int ColumnCount(CListCtrl& list) {
    int n = 0;
    LVCOLUMN column {};
    column.mask = LVCF_WIDTH;
    while (list.GetColumn(n, &column)) ++n;
    return n;
}

using ChartDialogTest = ModalDialogTest;

TEST_F(ChartDialogTest, BarListsShowTheTimeOnlyForIntradayPeriods) {
    std::vector<KLineBar> bars = Bars(3);
    struct Case {
        BYTE period, flags;
        int columns;
    };
    // A day chart has six columns. Period 7 adds the time after the date, and the open interest
    // flag adds one more at the end.
    for (const Case c : {Case {12, 0, 6}, Case {7, 0, 7}, Case {7, CHART_FLAG_OPEN_INTEREST, 8}}) {
        SCOPED_TRACE(c.period);
        CChartDataListDlg dlg(bars.data(), 3, c.flags, Code('0', "rb2405"), DATA_LIST_BARS, c.period, 0, "螺纹");
        // The hook runs while DoModal has the dialog open, when the list control exists. It has to
        // be set before DoModal, and what it captures by reference must live until that call
        // returns.
        m_drive = [&](CWnd*) {
            EXPECT_EQ(ColumnCount(dlg.m_List), c.columns);
            ASSERT_EQ(dlg.m_List.GetItemCount(), 3);
            EXPECT_EQ(dlg.m_List.GetItemText(0, 0).str(), "2024-03-04");
            // Column 1 is the open on a day chart, 100 + 2 for bar 2. With a time column in its
            // place the same cell reads 15:00:00.
            EXPECT_EQ(dlg.m_List.GetItemText(2, 1).str(), c.period == 12 ? "102" : "15:00:00");
        };
        dlg.DoModal();
    }
}

ChartTick FuturesTick(int32_t time, char side, int32_t volume, int32_t change) {
    ChartTick t {};
    t.time = time;
    t.price = 3500;
    t.volume = volume;
    t.side = side;
    t.openInterest = 1000;
    SetTickOiChange(t, change);
    return t;
}

TEST_F(ChartDialogTest, TickRowsShowSideOpenedAndClosed) {
    struct Case {
        char side;
        int32_t volume, change;
        const char *shownSide, *nature, *opened, *closed;
    };
    // Opened is (volume + change) / 2 and closed is (volume - change) / 2: volume 10 with change 4
    // gives 7 and 3, and no change gives 5 and 5. A change of -12 exceeds the volume, so opened
    // would be -1 and is shown as 0, closed is 11, and the nature is dashes.
    const Case cases[] = {
        {'B', 10, 4, "B", "多头开仓", "7", "3"},
        {'S', 10, 4, "S", "空头开仓", "7", "3"},
        {'S', 10, -12, "S", "--------", "0", "11"},
        {'-', 10, 0, "", "换手", "5", "5"},
    };
    for (const Case& c : cases) {
        const ChartTick tick = FuturesTick(CloseOfDay(), c.side, c.volume, c.change);
        CChartDataListDlg dlg(&tick, 1, CHART_FLAG_OPEN_INTEREST, Code('0', "rb2405"), DATA_LIST_TICKS, 0, 0, "");
        // The row texts are built from the tick alone, so the dialog needs no window here and
        // DoModal is not called.
        const std::vector<CString> row = dlg.RowTexts(0);
        ASSERT_EQ(row.size(), 11u);
        EXPECT_EQ(row[3].str(), c.shownSide);
        EXPECT_EQ(row[5].str(), c.nature);
        EXPECT_EQ(row[9].str(), c.opened);
        EXPECT_EQ(row[10].str(), c.closed);
    }
}

TEST_F(ChartDialogTest, NewTicksAreAppendedAndAFreshStartEmptiesTheList) {
    std::vector<ChartTick> ticks {FuturesTick(CloseOfDay(), 'B', 1, 1), FuturesTick(CloseOfDay() + 1, 'S', 2, 0)};
    CChartDataListDlg dlg(ticks.data(), 2, 0, Code('0', "rb2405"), DATA_LIST_TICKS, 0, 0, "");
    m_drive = [&](CWnd*) {
        EXPECT_EQ(ColumnCount(dlg.m_List), 5);
        ticks.push_back(FuturesTick(CloseOfDay() + 2, 'B', 3, 0));
        // The arguments are the new total and the index of the first new tick. The array is passed
        // again because push_back may have moved it.
        dlg.AppendTicks(3, 2, ticks.data());
        ASSERT_EQ(dlg.m_List.GetItemCount(), 3);
        EXPECT_EQ(dlg.m_List.GetItemText(2, 2).str(), "3");
        ticks.erase(ticks.begin());
        // Starting from index 0 replaces the rows instead of adding to them: two remain, not five,
        // and row 0 is now the tick of volume 2.
        dlg.AppendTicks(2, 0, ticks.data());
        ASSERT_EQ(dlg.m_List.GetItemCount(), 2);
        EXPECT_EQ(dlg.m_List.GetItemText(0, 2).str(), "2");
    };
    dlg.DoModal();
}

TEST_F(ChartDialogTest, ExportWritesTheLastHundredBarsShown) {
    // One count above the limit of 100 and one below it: 250 bars give 100 lines, 30 bars give 30.
    for (const int n : {250, 30}) {
        std::vector<KLineBar> bars = Bars(n, 300);
        CChartDataListDlg dlg(bars.data(), n, CHART_FLAG_OPEN_INTEREST, Code('0', "rb2405"), DATA_LIST_BARS, 7, 0, "");
        ASSERT_TRUE(dlg.ExportBars(Native("out.txt").c_str()));
        const std::string text = Read("out.txt");
        size_t lines = 0;
        // Each line ends in CR LF, the last one included, so counting the pairs counts the lines.
        // A heading line would make the count one too high.
        for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++lines;
        EXPECT_EQ(lines, (size_t)std::min(n, 100));
        const KLineBar& last = bars.back();
        // The newest bar must come last, with tabs between the fields. Date and time are separate
        // fields for this intraday period, and the open interest ends the line because the flag is
        // set.
        const std::string tail = CTime(last.time).Format("%Y-%m-%d\t%H:%M:%S").str() + "\t" +
                                 std::to_string(last.open) + "\t" + std::to_string(last.high) + "\t" +
                                 std::to_string(last.low) + "\t" + std::to_string(last.close) + "\t" +
                                 std::to_string(last.volume) + "\t" + std::to_string(last.openInterest) + "\r\n";
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    }
}

TEST_F(ChartDialogTest, TheProposedFileNameKeepsOnlySafeCharacters) {
    g_ExportDir = "/export/";
    struct Case {
        BYTE market;
        const char* code;
        const char* title;
        const char* name;
    };
    // The market becomes a prefix, or its two hex digits when it has no name ('Z' is 5a). Spaces,
    // slashes and characters such as : * ? | < > are dropped from code and title, while dots and
    // bytes above 0x7F stay. The literal is split before "day" because the hex escape would
    // otherwise take in the d and the a.
    const Case cases[] = {
        {0x11, "600000", "\xC6\xD6\xB7\xA2 day", "/export/sh_600000_\xC6\xD6\xB7\xA2" "day"},
        {'0', "rb2405", "../../etc/passwd", "/export/shfe_rb2405_....etcpasswd"},
        {'Z', "ab:c*?", "a|b<c>", "/export/5a_abc_abc"},
    };
    for (const Case& c : cases) {
        CChartDataListDlg dlg(nullptr, 0, 0, Code(c.market, c.code), DATA_LIST_BARS, 12, 0, c.title);
        EXPECT_EQ(dlg.DefaultExportName().str(), c.name);
    }
}

TEST(IntervalStats, RangesAddUp) {
    std::vector<KLineBar> bars = Bars(5);
    struct Case {
        int first, last;
        int n;
        int32_t open, high, low, close;
        double volume;
        int32_t oiChange;
    };
    // Both ends are included: bars 0 to 4 open at 100, close at 109 and have volume 10 + 11 + 12 +
    // 13 + 14 = 60. The open interest change is last minus first within the range, 504 - 500 = 4,
    // hence 0 for a single bar. A range whose first bar lies after its last gives zeros
    // throughout.
    const Case cases[] = {
        {0, 4, 5, 100, 114, 95, 109, 60, 4},
        {2, 2, 1, 102, 112, 97, 107, 12, 0},
        {3, 2, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const IntervalStats s = ComputeIntervalStats(bars.data(), c.first, c.last, false, 1);
        EXPECT_EQ(s.n, c.n);
        EXPECT_EQ(s.open, c.open);
        EXPECT_EQ(s.high, c.high);
        EXPECT_EQ(s.low, c.low);
        EXPECT_EQ(s.close, c.close);
        EXPECT_EQ(s.volume, c.volume);
        EXPECT_EQ(s.oiChange, c.oiChange);
    }
    // Weighted by volume over the bars' mean prices.
    const IntervalStats one = ComputeIntervalStats(bars.data(), 0, 0, false, 1);
    // With a single bar the volume cancels out, leaving its mean price, 410 / 4 = 102.5.
    EXPECT_DOUBLE_EQ(one.average, (100 + 110 + 95 + 105) / 4.0);
    // Stock amounts count only when every bar has one.
    bars[1].openInterest = 0;
    // With the stock argument true, the openInterest field is read as the bar's amount. Bar 1 has
    // none, which spoils the range 0 to 2 but not 2 to 4.
    EXPECT_FALSE(ComputeIntervalStats(bars.data(), 0, 2, true, 1).amountsComplete);
    EXPECT_TRUE(ComputeIntervalStats(bars.data(), 2, 4, true, 1).amountsComplete);
    // Open interest of the station at the 32-bit limits: the change is held to the range.
    bars[0].openInterest = INT32_MIN + 1;
    bars[4].openInterest = INT32_MAX;
    // The true difference is 4294967294, which does not fit 32 bits, so the result stops at
    // INT32_MAX.
    EXPECT_EQ(ComputeIntervalStats(bars.data(), 0, 4, false, 1).oiChange, INT32_MAX);
    EXPECT_EQ(ComputeIntervalStats(bars.data(), 4, 4, false, 1).oiChange, 0);
}

TEST_F(ChartDialogTest, StatisticsOfOneBarAndNoValueWithoutAnOpen) {
    std::vector<KLineBar> bars = Bars(5);
    KLineBar* pBars = bars.data();
    int count = 5;
    {
        // The dialog takes the addresses of the count and of the bar pointer, so both variables
        // must outlive it.
        CIntervalStatsDlg dlg(12, Code('0', "rb2405"), 2, 2, &count, &pBars);
        m_drive = [](CWnd* w) {
            EXPECT_EQ(Text(w, 1110), "1");
            EXPECT_EQ(Text(w, 1111), "102");
            EXPECT_EQ(Text(w, 1307), "107");
            // Bar 2 goes from 102 to 107: 5 / 102 is 4.90%. Its range is 112 - 97 = 15, and 15 /
            // 102 is 14.71%.
            EXPECT_EQ(Text(w, 1311), "5 4.90%");
            EXPECT_EQ(Text(w, 1312), "14.71%");
            w->GetDlgItem(1007)->SendMessage(BM_CLICK);
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_bZoom, 1);
    }
    // The open of the first bar is the divisor of both percentages, so at zero both fields show
    // the empty value text.
    bars[0].open = 0;
    CIntervalStatsDlg dlg(12, Code('0', "rb2405"), 0, 1, &count, &pBars);
    m_drive = [](CWnd* w) {
        EXPECT_EQ(Text(w, 1311), g_EmptyValueText);
        EXPECT_EQ(Text(w, 1312), g_EmptyValueText);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_bZoom, 0);
}

// Station prices at the 32-bit limits: the change and the range are taken wide.
TEST_F(ChartDialogTest, StatisticsOfPricesAtThe32BitLimits) {
    std::vector<KLineBar> bars = Bars(2);
    bars[0].open = bars[0].low = INT32_MIN + 1;
    bars[1].close = bars[1].high = INT32_MAX;
    KLineBar* pBars = bars.data();
    int count = 2;
    CIntervalStatsDlg dlg(12, Code('0', "rb2405"), 0, 1, &count, &pBars);
    m_drive = [](CWnd* w) {
        // The change is 2147483647 - (-2147483647) = 4294967294. The shown number is held to 32
        // bits, but the percentage uses the full difference: divided by the open of -2147483647 it
        // is -200%.
        EXPECT_EQ(Text(w, 1311), "2147483647 -200.00%");
        EXPECT_EQ(Text(w, 1312), "-200.00%");
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(ChartDialogTest, PickingAStartAfterTheEndClosesTheDialog) {
    std::vector<KLineBar> bars = Bars(5);
    KLineBar* pBars = bars.data();
    int count = 5;
    CIntervalStatsDlg dlg(12, Code('0', "rb2405"), 0, 2, &count, &pBars);
    m_drive = [&](CWnd* w) {
        auto* picker = static_cast<CDateTimeCtrl*>(w->GetDlgItem(1304));
        // The end moves to the bar of the picked day.
        picker->SetTime(CTime((time_t)bars[1].time));
        // The test sends the change notification itself after setting the picker, so that the
        // dialog's handler runs at a known point.
        NMHDR nm {picker->m_hWnd, 1304, DTN_DATETIMECHANGE};
        w->SendMessage(WM_NOTIFY, 1304, reinterpret_cast<LPARAM>(&nm));
        EXPECT_EQ(dlg.m_nLast, 1);
        EXPECT_EQ(Text(w, 1110), "2");
        picker = static_cast<CDateTimeCtrl*>(w->GetDlgItem(1303));
        // The end is at bar 1 by now, so a start at bar 3 leaves no range, and the dialog ends its
        // modal loop as if cancelled.
        picker->SetTime(CTime((time_t)bars[3].time));
        nm = {picker->m_hWnd, 1303, DTN_DATETIMECHANGE};
        w->SendMessage(WM_NOTIFY, 1303, reinterpret_cast<LPARAM>(&nm));
        EXPECT_FALSE(w->ContinueModal());
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// ---- opened from the bar chart's commands ----

class ChartCommandDialogTest : public ChartDialogTest {
protected:
    void SetUp() override {
        ChartDialogTest::SetUp();
        m_saved = g_DefaultIndicatorLists[CHART_KLINE];
        // Emptied before the chart is built, so that the indicators set as defaults do not affect
        // its panes. TearDown puts the saved list back.
        g_DefaultIndicatorLists[CHART_KLINE].RemoveAll();
        m_code = Code('0', "rb2405");
        m_pChart = new CDrawKLineChart(CRect(0, 0, 400, 420), nullptr, &m_code, 12, CHART_FLAG_OPEN_INTEREST, 0);
        m_pChart->AddToView(&m_view);
        m_pChart->SetPaneCount(2, &m_view);
        m_bars = Bars(60);
        // The chart points into m_bars and has no copy, so the vector must not grow or shrink
        // while the chart is in use.
        m_pChart->m_pBars = m_bars.data();
        m_pChart->m_nBarCount = (int)m_bars.size();
        for (size_t i = 0; i < m_pChart->m_Panes.size(); ++i) {
            const CRect r(0, (int)i * 200, 400, (int)(i + 1) * 200);
            m_pChart->m_Panes[i]->MoveTo(&r, &m_view);
        }
        // Comes last, once the bars are set and the panes have their rectangles.
        m_pChart->GiveBarsToPanes(&m_view, 0);
    }
    void TearDown() override {
        // Append adds to the end, so the list is emptied first to avoid duplicates.
        g_DefaultIndicatorLists[CHART_KLINE].RemoveAll();
        g_DefaultIndicatorLists[CHART_KLINE].Append(m_saved);
        ChartDialogTest::TearDown();
    }
    // The x of visible bar n of the first pane.
    int BarX(int n) const {
        const CChartPane* pPane = m_pChart->m_Panes.front();
        // The extra 1 puts the point just inside the bar's slot, so that truncation does not land
        // it on the bar before. At a spacing of 6, bar 11 is at left + 2 + 67.
        return pPane->m_rcInner.left + 2 + (int)((float)n * pPane->m_fSpacing + 1);
    }

    CStringArray m_saved;
    CodeItem m_code {};
    // Declared before m_view and therefore destroyed after it, so the bars outlast the view.
    std::vector<KLineBar> m_bars;
    CBasePageView m_view;
    CDrawKLineChart* m_pChart { nullptr };  // the view's
};

TEST_F(ChartCommandDialogTest, ViewChartDataListsTheBarsOnce) {
    int opened = 0, rows = -1;
    std::string title, lastDate;
    m_drive = [&](CWnd* w) {
        ++opened;
        CString caption;
        w->GetWindowText(caption);
        title = caption.str();
        auto* pList = static_cast<CListCtrl*>(w->GetDlgItem(1165));
        rows = pList->GetItemCount();
        lastDate = pList->GetItemText(rows - 1, 0).str();
        m_pChart->OnCommand(35322, &m_view);  // already open: nothing
    };
    m_pChart->OnCommand(35322, &m_view);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(title, "查看图表数据");
    EXPECT_EQ(rows, 60);
    EXPECT_EQ(lastDate, CTime((time_t)m_bars.back().time).Format("%Y-%m-%d").str());
    // Cleared when the dialog closes; while it is open, a repeated command opens no second one.
    EXPECT_EQ(m_pChart->m_pDataList, nullptr);
    // No bars: nothing opens.
    m_pChart->m_nBarCount = 0;
    m_pChart->OnCommand(35322, &m_view);
    EXPECT_EQ(opened, 1);
}

// A range picked with the mouse shows its statistics; "区间放大" zooms to it, "返回" does not.
TEST_F(ChartCommandDialogTest, ARangeSelectionOpensItsStatistics) {
    const int first = m_pChart->FirstVisibleBar();
    const float spacing = m_pChart->m_fSpacing;
    // The pass without zoom goes first, because zooming changes the spacing and the first visible
    // bar, on which BarX and the expected values depend.
    for (const bool zoom : {false, true}) {
        SCOPED_TRACE(zoom);
        std::string count, open;
        m_drive = [&](CWnd* w) {
            count = Text(w, 1110);
            open = Text(w, 1111);
            if (zoom) w->GetDlgItem(1007)->SendMessage(BM_CLICK);
        };
        // Visible bars 2 to 11, both included, make 10 bars. In the array they start at first + 2.
        m_pChart->SelectRange(BarX(2), 50, BarX(11), 50, &m_view, FALSE);
        EXPECT_EQ(count, "10");
        EXPECT_EQ(open, std::to_string(m_bars[(size_t)(first + 2)].open));
        if (!zoom) {
            EXPECT_FLOAT_EQ(m_pChart->m_fSpacing, spacing);
            continue;
        }
        // Zooming spreads the ten bars over the pane's inner width, less the same 2 pixels that
        // BarX skips at the left.
        EXPECT_FLOAT_EQ(m_pChart->m_fSpacing, (float)(m_pChart->m_Panes.front()->m_rcInner.Width() - 2) / 10.0f);
        EXPECT_EQ(m_pChart->m_Panes.front()->m_nFirstBar, first + 2);
    }
}

}  // namespace

// Saved chart layouts: which record serves a chart, where a changed layout is written, the
// least recently used record reused in a full table, spread layouts by their contracts, and
// what a chart saves when its page closes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "analysis/ChartLayouts.h"
#include "analysis/DrawToolDialogs.h"
#include "analysis/KLineChart.h"
#include "framework/BasePageView.h"
#include "shell/MainFrame.h"
#include "tests/market/InstrumentFixture.h"

namespace {

// The item gets cached index 3 while Key uses 7, so a match between the two shows that the index
// plays no part.
ChartLayoutRecord Record(BYTE market, const char* code, BYTE flags, BYTE period, int32_t lastUsed = 0) {
    ChartLayoutRecord r {};
    r.code = MakeItem(market, code, 3);
    r.chartFlags = flags;
    r.period = period;
    r.lastUsed = lastUsed;
    r.block.paneCount = 1;
    return r;
}

LayoutKey Key(BYTE market, const char* code, BYTE flags, BYTE period) {
    return LayoutKey { MakeItem(market, code, 7), flags, period };
}

// The block is zeroed first, so two calls with the same arguments give equal layouts. The copy has
// no length check: a name must fit the field with its closing zero.
ChartLayoutBlock Block(const char* name, BYTE panes = 2) {
    ChartLayoutBlock b {};
    b.paneCount = panes;
    std::strcpy(b.indicators[0].name, name);
    return b;
}

// The layout tables are globals that outlive a test. A record, default block or changed mark left
// behind would alter which slot the next test is given.
class LayoutTables : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        for (auto& t : g_ChartLayouts) {
            t.records.RemoveAll();
            t.defaultBlock = ChartLayoutBlock {};
            t.changed = 0;
        }
        g_SpreadLayouts.records.RemoveAll();
        g_SpreadLayouts.defaultBlock = ChartLayoutBlock {};
        g_SpreadLayouts.changed = 0;
    }
};

struct MatchCase {
    const char* what;
    ChartLayoutRecord record;
    LayoutKey key;
    // Both comparers return 0 for a match. These hold 1 where a match is expected and 0 where the
    // result must be nonzero; the sign of a mismatch is not checked.
    int exact;
    int anyPeriod;
};
class LayoutMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(LayoutMatchTest, RecordServesKey) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(CompareLayoutKey(c.record, c.key) == 0, c.exact == 1) << c.what;
    EXPECT_EQ(CompareLayoutKeyAnyPeriod(c.record, c.key) == 0, c.anyPeriod == 1) << c.what;
}

// In the stock rows the low four bits of the market byte decide: 0x11 and 0x21 share 1, 0x12 has
// 2. With flags 0x02 futures go by the letters of the code, so rb2505 serves rb2510 but not
// hc2505; with 0x08 the product is ignored. Period 0 ignores it too, and there flags 0x06 and 0x04
// agree because both contain 0x04, while 0x02 does not.
INSTANTIATE_TEST_SUITE_P(
    Rules, LayoutMatchTest,
    ::testing::Values(
        MatchCase { "stocks of one category", Record(0x11, "600000", 0, 12), Key(0x11, "600519", 0, 12), 1, 1 },
        MatchCase { "same category, other market", Record(0x11, "600000", 0, 12), Key(0x21, "000001", 0, 12), 1, 1 },
        MatchCase { "other category", Record(0x11, "600000", 0, 12), Key(0x12, "510050", 0, 12), 0, 0 },
        MatchCase { "stock in another period", Record(0x11, "600000", 0, 12), Key(0x11, "600519", 0, 7), 0, 1 },
        MatchCase { "same product", Record('0', "rb2505", 0x02, 12), Key('0', "rb2510", 0x02, 12), 1, 1 },
        MatchCase { "other product", Record('0', "rb2505", 0x02, 12), Key('0', "hc2505", 0x02, 12), 0, 0 },
        MatchCase { "futures without months share", Record('0', "rb2505", 0x08, 12), Key('1', "m2505", 0x08, 12), 1, 1 },
        MatchCase { "other flags", Record('0', "rb2505", 0x08, 12), Key('0', "rb2505", 0x02, 12), 0, 0 },
        MatchCase { "tick, same flags", Record('0', "rb2505", 0x02, 0), Key('1', "m2505", 0x02, 0), 1, 1 },
        MatchCase { "tick, both bid-ask", Record('0', "rb2505", 0x06, 0), Key('1', "m2505", 0x04, 0), 1, 1 },
        MatchCase { "tick, one bid-ask", Record('0', "rb2505", 0x02, 0), Key('1', "m2505", 0x04, 0), 0, 0 }));

TEST_F(LayoutTables, FindLayoutTakesExactThenAnotherPeriodThenTheDefault) {
    auto& table = g_ChartLayouts[LAYOUT_KLINE];
    table.records.Add(Record('0', "rb2505", 0x02, 7));
    table.records.Add(Record('0', "rb2505", 0x02, 12));
    ReserveLayoutRecords(table);  // as loading does, before any view points into the table
    int16_t index = 0;
    BYTE match = 9;
    EXPECT_EQ(FindLayout(LAYOUT_KLINE, Key('0', "rb2510", 0x02, 12), &index, &match), &table.records[1].block);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(match, LAYOUT_MATCH_EXACT);
    // No record has period 13. Both records fit in another period, and the earlier one, with
    // period 7, is taken.
    EXPECT_EQ(FindLayout(LAYOUT_KLINE, Key('0', "rb2510", 0x02, 13), &index, &match), &table.records[0].block);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(match, LAYOUT_MATCH_OTHER_PERIOD);
    EXPECT_EQ(FindLayout(LAYOUT_KLINE, Key('0', "cu2505", 0x02, 12), &index, &match), &table.defaultBlock);
    EXPECT_EQ(index, LAYOUT_INDEX_DEFAULT);
    EXPECT_EQ(match, LAYOUT_MATCH_DEFAULT);
    // A nonzero day count decides before the period does: 3 days with period 5 is intraday, while
    // period 5 without a day count is a K-line.
    EXPECT_EQ(LayoutFamily(3, 5), LAYOUT_INTRADAY);
    EXPECT_EQ(LayoutFamily(0, 0), LAYOUT_TICK);
    EXPECT_EQ(LayoutFamily(0, 5), LAYOUT_KLINE);
}

TEST_F(LayoutTables, AnUnchangedLayoutIsNotWrittenAndAChangedOneGoesToItsOwnRecord) {
    auto& table = g_ChartLayouts[LAYOUT_KLINE];
    ChartLayoutRecord weekly = Record('0', "rb2505", 0x02, 13);
    weekly.block = Block("MACD");
    // The weekly record lies at index 0, the index passed as the bound one in the next two calls.
    // Its period 13 differs from the key's 12, so it is compared with but not overwritten.
    table.records.Add(weekly);
    const LayoutKey day = Key('0', "rb2505", 0x02, 12);
    // Bound in another period and unchanged: nothing to write.
    EXPECT_EQ(FindLayoutSlot(LAYOUT_KLINE, day, Block("MACD"), 0), nullptr);
    // Changed: a new record for the day period, the weekly one left alone.
    ChartLayoutRecord* slot = FindLayoutSlot(LAYOUT_KLINE, day, Block("KDJ"), 0);
    ASSERT_EQ(slot, &table.records[1]);
    EXPECT_EQ(slot->period, 12);
    EXPECT_EQ(slot->chartFlags, 0x02);
    // Bound to the exact record: overwritten in place.
    EXPECT_EQ(FindLayoutSlot(LAYOUT_KLINE, day, Block("RSI"), 1), &table.records[1]);
    // Bound to the default block and equal to it: nothing.
    table.defaultBlock = Block("VOL");
    // The day record at index 1 still exists, but the bound index picks what is compared, so
    // equality with the default block is enough for null.
    EXPECT_EQ(FindLayoutSlot(LAYOUT_KLINE, day, Block("VOL"), LAYOUT_INDEX_DEFAULT), nullptr);
}

TEST_F(LayoutTables, TheNextDistinctLayoutOfAFullTableReplacesTheLeastRecentlyUsed) {
    auto& table = g_ChartLayouts[LAYOUT_KLINE];
    // 300 stock categories x periods, used at distinct times; record 123 the oldest.
    for (int i = 0; i < LAYOUT_TABLE_LIMIT; ++i) {
        // Sixteen categories for each period keep the keys distinct: i = 2 gives market 0x12 with
        // period 1, the record the last check asks for. The use times rise from 1000, so the 5 set
        // below is the lowest.
        ChartLayoutRecord r = Record((BYTE)(0x10 + i % 16), "600000", 0, (BYTE)(i / 16 + 1), 1000 + i);
        if (i == 123) r.lastUsed = 5;
        table.records.Add(r);
    }
    const ChartLayoutRecord* first = table.records.GetData();
    ChartLayoutRecord* slot = FindLayoutSlot(LAYOUT_KLINE, Key('0', "rb2505", 0x02, 12), Block("MA"), -1);
    EXPECT_EQ(slot, &table.records[123]);
    EXPECT_EQ(table.records.GetSize(), LAYOUT_TABLE_LIMIT);
    EXPECT_EQ(table.records.GetData(), first);  // records never move under a bound view
    // An exact match in a full table is still taken before the oldest.
    EXPECT_EQ(FindLayoutSlot(LAYOUT_KLINE, Key(0x12, "000001", 0, 1), Block("MA"), -1), &table.records[2]);
}

TEST_F(LayoutTables, SpreadLayoutsGoByTheirTwoContracts) {
    BYTE header[SPREAD_HEADER_SIZE] = {};
    CodeItem a = MakeItem('0', "rb2505", 5), b = MakeItem('0', "hc2505", 6);
    // The header holds the first contract from byte 0, the second from byte 10 and the period at
    // byte 51. Byte 9, changed further down, lies between the two items.
    std::memcpy(header, &a, sizeof a);
    std::memcpy(header + 10, &b, sizeof b);
    header[51] = 12;
    SpreadLayoutRecord* made = FindSpreadLayoutSlot(header, Block("SPREAD"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->period, 12);  // taken from the set-up bytes
    made->block = Block("SPREAD");
    EXPECT_EQ(FindSpreadLayoutSlot(header, Block("SPREAD")), nullptr);  // nothing changed
    EXPECT_EQ(FindSpreadLayoutSlot(header, Block("RATIO")), made);
    // The same contracts under another cached index are the same spread, its set-up changed.
    header[7] = 99;
    // Byte 7 follows the seven key bytes of the first contract, so the search still finds record
    // 0.
    EXPECT_EQ(FindSpreadLayout(header), 0);
    EXPECT_EQ(FindSpreadLayoutSlot(header, Block("SPREAD")), made);
    header[9] = 1;  // another selector: another spread
    EXPECT_EQ(FindSpreadLayout(header), -1);
    // Starts at 1 because the record made above is already in the table. Adding may move the
    // records, so the pointer made is not used from here on.
    for (int i = 1; i < SPREAD_LAYOUT_LIMIT; ++i) {
        SpreadLayoutRecord r {};
        r.contracts[0] = MakeItem('1', "m2505");
        r.contracts[1].key.code[0] = (char)i;
        r.lastUsed = 100 + i;
        g_SpreadLayouts.records.Add(r);
    }
    // Record 0 is moved out of the way, which leaves record 1 with time 101 as the least recently
    // used.
    g_SpreadLayouts.records[0].lastUsed = 1000;
    EXPECT_EQ(FindSpreadLayoutSlot(header, Block("RATIO")), &g_SpreadLayouts.records[1]);
}

struct BlockCase {
    const char* what;
    // Changes at most one field of a block that is valid before the call, so a failing row points
    // at a single rule.
    void (*spoil)(ChartLayoutBlock&);
    bool valid;
};
class LayoutBlockCheckTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(LayoutBlockCheckTest, BoundsOfAStoredBlock) {
    ChartLayoutBlock b = Block("MACD");
    b.paneHeights[0] = 0.6f;
    std::strcpy(b.indicators[1].name, "KDJ");
    b.indicators[1].pane = 1;
    GetParam().spoil(b);
    EXPECT_EQ(IsValidLayoutBlock(b), GetParam().valid) << GetParam().what;
}

// The first row changes nothing and shows that the starting block passes. In the pane row the low
// four bits of 0x8F are 15. In the last row indicator 2 has an empty name and ends the list, so
// the 200 in indicator 3 does not count.
INSTANTIATE_TEST_SUITE_P(
    Checks, LayoutBlockCheckTest,
    ::testing::Values(BlockCase { "as written", [](ChartLayoutBlock&) {}, true },
                      BlockCase { "16 panes", [](ChartLayoutBlock& b) { b.paneCount = 16; }, false },
                      BlockCase { "height not a number", [](ChartLayoutBlock& b) { b.paneHeights[3] = NAN; }, false },
                      BlockCase { "height above the page", [](ChartLayoutBlock& b) { b.paneHeights[1] = 1.5f; }, false },
                      BlockCase { "name without its end",
                                  [](ChartLayoutBlock& b) { std::memset(b.indicators[1].name, 'A', 9); }, false },
                      BlockCase { "seven parameters", [](ChartLayoutBlock& b) { b.indicators[0].paramCount = 7; }, false },
                      BlockCase { "pane 15", [](ChartLayoutBlock& b) { b.indicators[1].pane = 0x8F; }, false },
                      BlockCase { "rubbish after the list end",
                                  [](ChartLayoutBlock& b) { b.indicators[3].paramCount = 200; }, true }));

// A chart with two panes on a view whose rows have heights.
class ChartLayoutSave : public LayoutTables {
protected:
    void SetUp() override {
        LayoutTables::SetUp();
        m_code = MakeItem('0', "rb2505", 0);
        m_chart.m_pCode = &m_code;
        m_chart.m_nChartFlags = 0x02;
        m_chart.m_nPeriod = 12;
        for (int i = 0; i < 2; ++i) {
            // The fixture owns the panes and the chart gets raw pointers. Removing one from the
            // chart's list in a test therefore does not delete it.
            m_panes[i].reset(new CChartPane(nullptr, &m_chart, (int16_t)i, CRect(0, 0, 400, 100), CRect(0, 0, 0, 0),
                                            nullptr, 0x02, nullptr));
            m_chart.m_Panes.push_back(m_panes[i].get());
        }
        m_view.m_Grid.m_Rows.resize(2);
        m_view.m_Grid.m_Rows[0].size = 300;
        m_view.m_Grid.m_Rows[1].size = 100;
        // The save stamps a record with this clock value, which the first test looks for in
        // lastUsed.
        g_CurTimeT = 1741500000;
    }
    CodeItem m_code {};
    CDrawKLineChart m_chart { CRect(0, 0, 400, 400) };
    std::unique_ptr<CChartPane> m_panes[2];
    CBasePageView m_view;
};

TEST_F(ChartLayoutSave, AFirstCloseFillsTheEmptyDefaultThenRecordsFollow) {
    m_chart.BindLayout(&m_code, 12, &m_view);
    ASSERT_EQ(m_view.m_nLayoutIndex, LAYOUT_INDEX_DEFAULT);
    m_view.m_pLayoutBlock = nullptr;  // none bound: the family's empty default takes the layout
    m_chart.SaveLayout(&m_view);
    const auto& table = g_ChartLayouts[LAYOUT_KLINE];
    EXPECT_EQ(table.defaultBlock.paneCount, 2);
    EXPECT_EQ(table.changed, 1);
    EXPECT_EQ(table.records.GetSize(), 0);

    // Bound to that default and unchanged: nothing is written.
    m_chart.BindLayout(&m_code, 12, &m_view);
    m_chart.SaveLayout(&m_view);
    EXPECT_EQ(table.records.GetSize(), 0);

    // One pane less: a record of its own with the time of use.
    m_chart.m_Panes.pop_back();
    // The view is still bound to the two-pane default, so one pane now counts as a change. That
    // default is no longer empty, so the layout goes into a new record.
    m_chart.SaveLayout(&m_view);
    ASSERT_EQ(table.records.GetSize(), 1);
    EXPECT_EQ(table.records[0].block.paneCount, 1);
    EXPECT_EQ(table.records[0].lastUsed, 1741500000);
    // Seven bytes cover the market and the six code characters, leaving the cached index out of
    // the comparison.
    EXPECT_EQ(std::memcmp(&table.records[0].code.key, &m_code.key, 7), 0);
}

TEST_F(ChartLayoutSave, WithALowerPaneEnlargedNothingIsSaved) {
    m_chart.BindLayout(&m_code, 12, &m_view);
    m_view.m_Grid.m_Rows[0].size = 0;
    m_chart.m_Panes.pop_back();
    m_chart.SaveLayout(&m_view);
    EXPECT_EQ(g_ChartLayouts[LAYOUT_KLINE].records.GetSize(), 0);
    EXPECT_EQ(g_ChartLayouts[LAYOUT_KLINE].changed, 0);
}

TEST_F(ChartLayoutSave, SaveAsDefaultWritesTheFamilysDefaultBlock) {
    // Two days make the chart intraday although its period stays 12, so the K-line table must
    // remain unchanged.
    m_chart.m_nDayCount = 2;
    m_chart.OnCommand(33098, &m_view);
    EXPECT_EQ(g_ChartLayouts[LAYOUT_INTRADAY].defaultBlock.paneCount, 2);
    EXPECT_EQ(g_ChartLayouts[LAYOUT_INTRADAY].changed, 1);
    EXPECT_EQ(g_ChartLayouts[LAYOUT_KLINE].changed, 0);
}

}  // namespace

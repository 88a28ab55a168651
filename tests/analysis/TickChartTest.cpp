// The tick chart's data: replies checked against their bytes and put in front of the held
// ticks, live trades built from the quote, hour labels of the time axis.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "analysis/ChartLayouts.h"
#include "analysis/ChartPane.h"
#include "analysis/TechAnalisysPageView.h"
#include "analysis/TickChart.h"
#include "framework/BasePageView.h"
#include "framework/DrawDataWindow.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "platform/controls/ListCtrl.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/dialogs/Dialog.h"
#include "resources/Resources.h"
#include "shell/MainFrame.h"
#include "tests/analysis/FormulaRun.h"
#include "tests/analysis/PanesComeBack.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/platform/GdiTestSupport.h"

namespace {

// Nine o'clock in China time, worked out when a test asks (the test main sets the zone).
int32_t Nine() { return (int32_t)CTime(2024, 3, 4, 9, 0, 0).GetTime(); }

// Fields not set here stay zero, so a test fills in just what it looks at. The side '-' is also
// what a quote with neither side flag gives, as the last step of NewTradesOnlyWhenTheVolumeGrows
// shows.
ChartTick Tick(int32_t time, int32_t price, int32_t volume = 1) {
    ChartTick t {};
    t.time = time;
    t.price = price;
    t.volume = volume;
    t.side = '-';
    return t;
}

// A reply as the station sends it: header, ticks (16-bit change at +12), optionally the
// running volume after them.
std::vector<BYTE> Reply(const std::vector<ChartTick>& ticks, const std::vector<int16_t>& changes = {},
                        bool withVolume = false, int32_t running = 0) {
    // The vector starts zeroed, so header bytes not written below read as 0. That includes the
    // sequence number at +8, which the chart tests patch in afterwards.
    std::vector<BYTE> out(TICK_REPLY_HEADER + ticks.size() * sizeof(ChartTick) + (withVolume ? 4 : 0));
    // The lowest bit of the type announces the running volume: 0x89D1 with it, 0x89D0 without.
    const uint16_t type = 0x89D0 | (withVolume ? 1 : 0);
    std::memcpy(out.data(), &type, 2);
    const int16_t n = (int16_t)ticks.size();
    std::memcpy(out.data() + 10, &n, 2);
    for (size_t i = 0; i < ticks.size(); ++i) {
        BYTE* p = out.data() + TICK_REPLY_HEADER + i * sizeof(ChartTick);
        // The whole tick has to be copied first. The change and the zero byte after it then
        // overwrite part of it, and in the other order the copy would wipe them out.
        std::memcpy(p, &ticks[i], sizeof(ChartTick));
        // Ticks beyond the end of the changes list get a change of 0, so most callers can leave
        // the list empty.
        const int16_t change = i < changes.size() ? changes[i] : 0;
        std::memcpy(p + 12, &change, 2);
        p[14] = 0;
    }
    if (withVolume) std::memcpy(out.data() + out.size() - 4, &running, 4);
    return out;
}

// Gives times as seconds from nine o'clock, so that expectations stay short. A trade before nine
// comes out negative.
std::vector<int32_t> Times(const std::vector<ChartTick>& ticks) {
    std::vector<int32_t> out;
    for (const ChartTick& t : ticks) out.push_back(t.time - Nine());
    return out;
}

TEST(TickReply, CountsAreCheckedAndAnOutOfOrderLastTickIsDropped) {
    struct Case {
        const char* what;
        std::vector<int32_t> offsets;
        std::vector<int32_t> kept;
    };
    // The order check on the last tick starts at three ticks. In {0, 9, 5} the last time 5 lies
    // before 9 and goes, while {5, 0} is kept as sent, and an equal time is not an earlier one.
    const Case cases[] = {
        {"in order", {0, 5, 9}, {0, 5, 9}},
        {"two, second earlier: both kept", {5, 0}, {5, 0}},
        {"three, last earlier: dropped", {0, 9, 5}, {0, 9}},
        {"equal times stay", {0, 5, 5}, {0, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ChartTick> sent;
        for (int32_t o : c.offsets) sent.push_back(Tick(Nine() + o, 3500));
        std::vector<ChartTick> got;
        const std::vector<BYTE> reply = Reply(sent);
        ASSERT_TRUE(ParseTickReply(reply.data(), reply.size(), &got, nullptr));
        EXPECT_EQ(Times(got), c.kept);
    }

    // A count beyond the bytes, a negative count or another reply type is refused.
    std::vector<BYTE> reply = Reply({Tick(Nine(), 1), Tick(Nine() + 1, 2)});
    std::vector<ChartTick> got;
    // The count still says 2, but one byte of the second tick is missing, so the ticks no longer
    // fit in the given size.
    EXPECT_FALSE(ParseTickReply(reply.data(), reply.size() - 1, &got, nullptr));
    const int16_t negative = -1;
    std::memcpy(reply.data() + 10, &negative, 2);
    EXPECT_FALSE(ParseTickReply(reply.data(), reply.size(), &got, nullptr));
    // A fresh reply is needed here, because the old one still holds the count of -1 and would be
    // refused for that before its type mattered.
    reply = Reply({Tick(Nine(), 1)});
    // The type is stored low byte first, so changing byte 1 turns 0x89D0 into 0x88D0.
    reply[1] = 0x88;  // bar reply of another kind
    EXPECT_FALSE(ParseTickReply(reply.data(), reply.size(), &got, nullptr));
    EXPECT_FALSE(ParseTickReply(reply.data(), 11, &got, nullptr));
}

TEST(TickReply, RunningVolumeAndNegativeChangesComeThrough) {
    // The change travels as a signed 16-bit word. Read without its sign, -12 would come out as
    // 65524.
    const std::vector<BYTE> reply = Reply({Tick(Nine(), 3500, 4), Tick(Nine() + 3, 3501, 6)}, {-12, 300}, true, 777);
    std::vector<ChartTick> got;
    int32_t running = 0;
    ASSERT_TRUE(ParseTickReply(reply.data(), reply.size(), &got, &running));
    EXPECT_EQ(running, 777);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(GetTickOiChange(got[0]), -12);
    EXPECT_EQ(GetTickOiChange(got[1]), 300);
    // Without the trailing word the running volume stays.
    const std::vector<BYTE> cut(reply.begin(), reply.end() - 4);
    // 5 differs from both the 777 read before and 0, so a value left over from the bytes and a
    // cleared one would both show up.
    running = 5;
    // The type word still announces a running volume, so it is the length that tells the parser
    // there is none to read. The reply is accepted all the same.
    ASSERT_TRUE(ParseTickReply(cut.data(), cut.size(), &got, &running));
    EXPECT_EQ(running, 5);
}

TEST(TickInsert, OlderPiecesGoInFrontWithoutRepeatsAndTheSelectionFollows) {
    std::vector<ChartTick> ticks;
    int selected = -1;
    // Two trades share second 21, so a time alone does not identify a trade, and both have to
    // stay.
    const std::vector<ChartTick> newest {Tick(Nine() + 20, 1), Tick(Nine() + 21, 2), Tick(Nine() + 21, 3)};
    // With nothing selected before (-1), the selection lands on the newest trade, index 2 of
    // three.
    EXPECT_EQ(InsertTicks(ticks, newest.data(), 3, false, 1, &selected), 3);
    EXPECT_EQ(selected, 2);

    // The next piece repeats the two held first trades and brings two older ones.
    const std::vector<ChartTick> older {Tick(Nine() + 10, 7), Tick(Nine() + 15, 8), Tick(Nine() + 20, 1),
                                         Tick(Nine() + 21, 2)};
    // Of the four trades sent, 10 and 15 are new while 20 and the first 21 are already held, so 2
    // is returned. The selection moves by the same 2, from index 2 to 4, and so stays on the same
    // trade.
    EXPECT_EQ(InsertTicks(ticks, older.data(), 4, false, 1, &selected), 2);
    EXPECT_EQ(Times(ticks), (std::vector<int32_t> {10, 15, 20, 21, 21}));
    EXPECT_EQ(selected, 4);

    // A piece of nothing older adds nothing.
    const std::vector<ChartTick> same {Tick(Nine() + 10, 7)};
    EXPECT_EQ(InsertTicks(ticks, same.data(), 1, false, 1, &selected), 0);
    EXPECT_EQ(ticks.size(), 5u);
}

TEST(TickInsert, StockVolumesArriveInSharesAndShowInLots) {
    std::vector<ChartTick> ticks;
    ChartTick t = Tick(Nine(), 1050, 500);
    t.dayVolume = 12000;
    // The shares are divided by the lot size of 100: 500 becomes 5 lots and the day's 12000
    // becomes 120. The selection pointer may be null when the caller keeps none.
    EXPECT_EQ(InsertTicks(ticks, &t, 1, true, 100, nullptr), 1);
    EXPECT_EQ(ticks[0].volume, 5);
    EXPECT_EQ(ticks[0].dayVolume, 120);
}

// A futures quote (contract type 0x02) at 09:30 with the given cumulative volume and flags.
FuturesQuote Quote(int32_t cumulative, int32_t last, WORD flags) {
    FuturesQuote q {};
    q.flags = flags;
    q.time = Nine() + 1800;
    q.lastPrice = last;
    q.volume = cumulative;
    q.lastVolume = 6;
    // The two open interest figures differ by 250, which the built tick must carry as the day's
    // change.
    q.openInterest = 100250;
    q.prevOpenInterest = 100000;
    q.openInterestChange = 70000;  // beyond 16 bits
    return q;
}

TEST(TickQuote, NewTradesOnlyWhenTheVolumeGrows) {
    InstrumentRecord record {};
    // Starting from 0, the first volume of 100 already counts as growth and makes a trade. Holding
    // back the first quote is the chart's doing, tested in
    // WithoutAReplyTheFirstQuoteOnlySeedsTheVolume.
    int32_t running = 0;
    ChartTick tick {};
    struct Step {
        int32_t cumulative, last;
        WORD flags;
        int expected;
        char side;
    };
    // One tick is reused through the steps, and a quote that makes no trade must leave it alone.
    // That is why such a row expects the side of the row before it: 'B' after the repeated 100,
    // 'S' after the quote without a price.
    const Step steps[] = {
        {100, 3500, QUOTE_BUY_SIDE, 1, 'B'},
        {100, 3501, 0, 0, 'B'},              // the same volume: no trade
        {106, 3499, QUOTE_SELL_SIDE, 1, 'S'},
        {110, 0, 0, 0, 'S'},                 // no price
        {112, 3498, 0, 1, '-'},
    };
    for (const Step& s : steps) {
        const FuturesQuote q = Quote(s.cumulative, s.last, s.flags);
        EXPECT_EQ(BuildQuoteTick(&tick, q.word, &record, CONTRACT_IN_VARIETY_ROW, false, q.time, &running), s.expected);
        EXPECT_EQ(tick.side, s.side);
    }
    EXPECT_EQ(running, 112);
    EXPECT_EQ(tick.price, 3498);
    EXPECT_EQ(tick.dayVolume, 112);
    EXPECT_EQ(tick.volume, 6);
    EXPECT_EQ(tick.openInterest, 100250);
    EXPECT_EQ(tick.dayOiChange, 250);
    EXPECT_EQ(GetTickOiChange(tick), 70000);  // whole, not its low 16 bits

    // A quote without price and volume clears the running volume.
    const FuturesQuote empty = Quote(0, 0, 0);
    EXPECT_EQ(BuildQuoteTick(&tick, empty.word, &record, CONTRACT_IN_VARIETY_ROW, false, empty.time, &running), 0);
    // Were 112 kept, a volume that starts again from nothing would not count as growth until it
    // had passed 112.
    EXPECT_EQ(running, 0);
}

// Open interest of the station at the 32-bit limits: the day's change is held to the range.
TEST(TickQuote, OpenInterestChangeAtThe32BitLimitsStaysInRange) {
    InstrumentRecord record {};
    int32_t running = 0;
    ChartTick tick {};
    FuturesQuote q = Quote(100, 3500, 0);
    // The true difference is 2147483647 + 2147483647 = 4294967294, which does not fit in 32 bits,
    // so the result is held at INT32_MAX instead of wrapping round.
    q.openInterest = INT32_MAX;
    q.prevOpenInterest = INT32_MIN + 1;
    ASSERT_EQ(BuildQuoteTick(&tick, q.word, &record, CONTRACT_IN_VARIETY_ROW, false, q.time, &running), 1);
    EXPECT_EQ(tick.dayOiChange, INT32_MAX);
}

TEST(TickQuote, BidAskContractsTakeBothPrices) {
    InstrumentRecord record {};
    int32_t running = 0;
    ChartTick tick {};
    FuturesQuote q = Quote(10, 3500, 0);
    // The last price and the volume would be enough for a trade of the other contract type. Here
    // both calls use the same volume of 10, so it is the bid and ask prices that turn the refusal
    // into a trade.
    EXPECT_EQ(BuildQuoteTick(&tick, q.word, &record, CONTRACT_BID_ASK, false, q.time, &running), 0);
    q.bidPrice = 3499;
    q.askPrice = 3502;
    EXPECT_EQ(BuildQuoteTick(&tick, q.word, &record, CONTRACT_BID_ASK, false, q.time, &running), 1);
    // For this contract type the two open interest fields carry prices: the bid in dayOiChange and
    // the ask in openInterest. Code reading them must know the contract type first.
    EXPECT_EQ(tick.dayOiChange, 3499);
    EXPECT_EQ(tick.openInterest, 3502);
}

TEST(TickAxis, HourLabelsWhereTheHourChanges) {
    // The trades stand at 08:59, 09:00, 09:01 and 10:00. The search from index 0 stops at 1 with
    // "09", and from 1 it passes 09:01 and stops at 3 with "10". Feeding each result back in walks
    // the labels along the axis until -2 says there are no more.
    const std::vector<ChartTick> ticks {Tick(Nine() - 60, 1), Tick(Nine(), 1), Tick(Nine() + 60, 1),
                                         Tick(Nine() + 3600, 1)};
    char text[8] = {};
    EXPECT_EQ(NextHourLabel(ticks.data(), 4, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "09");
    EXPECT_EQ(NextHourLabel(ticks.data(), 4, 1, text, sizeof text), 3);
    EXPECT_STREQ(text, "10");
    EXPECT_EQ(NextHourLabel(ticks.data(), 4, 3, text, sizeof text), -2);
}

// ---- the chart object on a page ----

class TickChartTest : public ::testing::Test {
protected:
    // The formula store is loaded once for the whole suite and shared by its tests, while the
    // indicator list, tables and chart are set up again for each test.
    static void SetUpTestSuite() { LoadShippedFormulaStore(); }
    static void TearDownTestSuite() { FreeFormulaStore(); }
    void SetUp() override {
        // The list is global, so it is emptied before filling. The three names must be in place
        // before the chart is made, which then has three panes, TICK in the first.
        g_DefaultIndicatorLists[CHART_TICK].RemoveAll();
        for (const char* name : {"TICK", "VOLTICK", "MACD"}) g_DefaultIndicatorLists[CHART_TICK].Add(name);
        FuturesTableBuilder builder;
        builder.AddFutures('0', "rb2505", "\xc2\xdd\xce\xc6" "2505", "rb2505", 1);
        builder.Install();
        m_code = MakeItem('0', "rb2505", 0);
        m_chart = new CQhTickChart(CRect(0, 0, 0, 0), &m_view, &m_code, CONTRACT_IN_VARIETY_ROW, 0);
        m_chart->AddToView(&m_view);
    }
    // The view and its chart are still alive here, since members are destroyed after TearDown.
    // Their destruction therefore cannot count on the instrument tables.
    void TearDown() override {
        FreeInstrumentTables();
        g_DefaultIndicatorLists[CHART_TICK].RemoveAll();
    }
    bool Take(const std::vector<BYTE>& reply) { return m_chart->TakeTickReply(reply.data(), (int)reply.size(), &m_view); }
    // Writes the next quote straight into row 0 of the global table, where the chart finds it on
    // the next Refresh. Inside the fixture this name hides the free Quote function above. Without
    // QUOTE_TRADED among the flags, Refresh adds no trade.
    void Quote(int32_t cumulative, int32_t last, WORD flags = QUOTE_TRADED) {
        FuturesQuote& q = g_FuturesQuotes[0];
        q.updateCounter = (WORD)(q.updateCounter + 1);
        q.flags = flags;
        q.time = Nine() + 1800;
        q.lastPrice = last;
        q.volume = cumulative;
        q.lastVolume = 3;
    }

    // Declared before the view so that it outlives it: members are destroyed in reverse order, and
    // the chart owned by the view was given this address.
    CodeItem m_code {};
    CBasePageView m_view;
    CQhTickChart* m_chart { nullptr };  // the view owns it
};

TEST_F(TickChartTest, RepliesOfTheCurrentRequestBecomeTheBarsAndLiveTradesFollow) {
    EXPECT_EQ(m_chart->m_nChartKind, CHART_KIND_TICK);
    ASSERT_EQ(m_chart->m_Panes.size(), 3u);
    EXPECT_STREQ(m_chart->m_Panes[0]->m_Indicators.front()->m_szName, "TICK");

    // The third trade, at +1, is earlier than the one at +5, so the parser drops it and two
    // remain. The running volume of 6 becomes the level that live quotes have to exceed.
    std::vector<BYTE> reply = Reply({Tick(Nine(), 3500, 2), Tick(Nine() + 5, 3502, 4), Tick(Nine() + 1, 3499, 1)}, {},
                                    true, 6);
    std::memcpy(reply.data() + 8, "\x2a\x00", 2);  // sequence 42
    EXPECT_FALSE(Take(reply));                     // nothing asked yet
    m_chart->NoteRequest(40);
    EXPECT_FALSE(Take(reply));                     // an older request's answer
    m_chart->NoteRequest(42);
    ASSERT_TRUE(Take(reply));
    ASSERT_EQ(m_chart->TickCount(), 2);            // the late third trade dropped
    ASSERT_EQ(m_chart->m_nBarCount, 2);
    EXPECT_EQ(m_chart->m_pBars[1].close, 3502);    // a trade's price reads as a bar's close
    EXPECT_EQ(m_chart->m_nRunVolume, 6);
    EXPECT_EQ(m_chart->m_nSelectedTick, 1);

    // The price has moved, but the volume equals the running 6 from the reply, and a new price
    // alone is no trade.
    Quote(6, 3503);      // nothing new
    m_chart->Refresh(&m_view);
    EXPECT_EQ(m_chart->TickCount(), 2);
    Quote(9, 3504, 0);   // not traded in this cycle
    m_chart->Refresh(&m_view);
    EXPECT_EQ(m_chart->TickCount(), 2);
    // The same volume of 9 now makes a trade, so the untraded quote before it must not have moved
    // the running volume on from 6.
    Quote(9, 3504, QUOTE_TRADED | QUOTE_BUY_SIDE);
    m_chart->Refresh(&m_view);
    ASSERT_EQ(m_chart->TickCount(), 3);
    EXPECT_EQ(m_chart->Ticks()[2].price, 3504);
    EXPECT_EQ(m_chart->Ticks()[2].side, 'B');
    EXPECT_EQ(m_chart->m_nBarCount, 3);
    // The selection was on the newest trade and moves along with the one just added.
    EXPECT_EQ(m_chart->m_nSelectedTick, 2);
    int32_t readout[8];
    // The index counts from 0, so with three trades 2 is the last valid one and 3 is refused. Slot
    // 2 of the readout holds the price and slot 7 the side.
    ASSERT_TRUE(m_chart->GetReadout(2, readout));
    EXPECT_EQ(readout[2], 3504);
    EXPECT_EQ(readout[7], 'B');
    EXPECT_FALSE(m_chart->GetReadout(3, readout));
}

// F1's data list shows the held trades, opens once, and gets the live trades while it is open.
TEST_F(TickChartTest, TheDataListShowsTheTicksAndTheLiveTrades) {
    platform::EnsureApplication();
    RegisterResources();
    std::vector<BYTE> reply = Reply({Tick(Nine(), 3500, 2), Tick(Nine() + 5, 3502, 4)}, {}, true, 6);
    std::memcpy(reply.data() + 8, "\x2a\x00", 2);
    m_chart->NoteRequest(42);
    ASSERT_TRUE(Take(reply));
    int opened = 0, rows = -1, rowsAfterTrade = -1;
    CString title;
    // ShowDataList blocks while its dialog is open, so whatever should happen meanwhile runs in
    // this hook. The hook has to close the dialog itself with IDCANCEL, or the call below would
    // not return.
    platform::SetModalDialogHook([&](CWnd* w) {
        ++opened;
        w->GetWindowText(title);
        auto* pList = static_cast<CListCtrl*>(w->GetDlgItem(1165));
        rows = pList->GetItemCount();
        m_chart->ShowDataList(&m_view);  // already open: nothing
        // Volume 9 exceeds the 6 of the reply, so Refresh adds one trade, and the open list must
        // grow from 2 rows to 3.
        Quote(9, 3504, QUOTE_TRADED | QUOTE_BUY_SIDE);
        m_chart->Refresh(&m_view);
        rowsAfterTrade = pList->GetItemCount();
        w->SendMessage(WM_COMMAND, IDCANCEL);
    });
    m_chart->ShowDataList(&m_view);
    // The hook captures local variables by reference, so it must be removed before they go out of
    // scope.
    platform::SetModalDialogHook(nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(title, CString("成交、持仓变化、开平仓明细列表"));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(rowsAfterTrade, 3);
    // The chart drops its pointer once the dialog has closed. A pointer kept here would make the
    // list look open still.
    EXPECT_EQ(m_chart->m_pDataList, nullptr);
}

// Older trades replace the bar array; the laid-out panes take the new one before they re-range.
TEST_F(TickChartTest, OlderTradesReplaceTheBarsUnderLaidOutPanes) {
    // The panes are stacked 100 high and laid out before any reply arrives, so they are already in
    // use when the bars are replaced.
    for (size_t i = 0; i < m_chart->m_Panes.size(); ++i) {
        const CRect r(0, 100 * (int)i, 600, 100 * (int)i + 100);
        m_chart->m_Panes[i]->MoveTo(&r, &m_view);
    }
    std::vector<BYTE> first = Reply({Tick(Nine(), 3500, 2), Tick(Nine() + 5, 3502, 4), Tick(Nine() + 9, 3501, 1),
                                     Tick(Nine() + 12, 3503, 3)});
    std::memcpy(first.data() + 8, "\x2a\x00", 2);
    m_chart->NoteRequest(42);
    ASSERT_TRUE(Take(first));
    // Both trades lie before nine, so they go in front of the four held ones. The sequence must
    // match the newly noted request, 0x2c for 44.
    std::vector<BYTE> older = Reply({Tick(Nine() - 300, 3490, 1), Tick(Nine() - 200, 3495, 2)});
    std::memcpy(older.data() + 8, "\x2c\x00", 2);
    m_chart->NoteRequest(44);
    ASSERT_TRUE(Take(older));
    ASSERT_EQ(m_chart->TickCount(), 6);
    EXPECT_EQ(Times(std::vector<ChartTick>(m_chart->Ticks(), m_chart->Ticks() + 6)),
              (std::vector<int32_t> {-300, -200, 0, 5, 9, 12}));
    for (CChartPane* p : m_chart->m_Panes) {
        // Each pane keeps its own pointer to the bars. One that was not updated would still point
        // at the replaced array, with a point count that no longer fits.
        EXPECT_EQ(p->m_pBars, m_chart->m_pBars);
        EXPECT_EQ(p->m_nPointCount, 6);
    }
    EXPECT_EQ(m_chart->m_pBars[0].close, 3490);
}

// The data window shows the trade under the cursor, each figure on the line of its label.
TEST_F(TickChartTest, TheDataWindowShowsTheTradeUnderTheCursor) {
    ChartTick trade = Tick(Nine() + 5, 3502, 7);
    trade.side = 'B';
    trade.dayOiChange = 120;
    trade.dayVolume = 5000;
    trade.openInterest = 88000;
    // The change of 3 has to be passed to Reply, which writes its own change over that part of the
    // tick. It is the trade's own change, apart from the day's 120.
    std::vector<BYTE> reply = Reply({Tick(Nine(), 3500, 2), trade}, {0, 3}, true, 5000);
    std::memcpy(reply.data() + 8, "\x2a\x00", 2);
    m_chart->NoteRequest(42);
    ASSERT_TRUE(Take(reply));
    m_chart->m_nCursorBar = 1;
    m_chart->UpdateReadout(&m_view, nullptr);
    const CDrawDataWindow& window = *m_chart->m_pDataWindow;
    ASSERT_EQ(window.m_Rows.GetSize(), 14);  // the futures lines
    // The sign is part of the cell text and need not be the figure's own: a buyer's volume of 7
    // reads "-7".
    const std::pair<int, const char*> lines[] = {
        {3, "+3502"},   // 最新价
        {5, "+120"},    // 增仓: the day's change
        {7, "+3"},      // 单笔增仓: the trade's
        {9, "+5000"},   // 总成交
        {11, "-7"},     // 成交量, a buyer's trade
        {13, "+88000"}, // 持仓量
    };
    for (const auto& [row, text] : lines) {
        CString cell;
        window.GetCellText(0, row, cell);
        EXPECT_EQ(cell, CString(text)) << "row " << row;
    }
}

// Fewer panes and more again: the tick chart's panes come back with their lines.
TEST_F(TickChartTest, PanesBroughtBackShowTheirLinesAgain) {
    LayOutPanes(m_chart, &m_view, 600, 100);
    std::vector<ChartTick> ticks;
    // Prices move between 3494 and 3506 (3494, 3501, 3495 for the first three) and volumes cycle
    // from 1 to 4, so the lines have some shape. Fifteen cycles of 10 give the running volume of
    // 150 sent below.
    for (int i = 0; i < 60; ++i) ticks.push_back(Tick(Nine() + 5 * i, 3500 + (7 * i) % 13 - 6, 1 + i % 4));
    std::vector<BYTE> reply = Reply(ticks, {}, true, 150);
    std::memcpy(reply.data() + 8, "\x2a\x00", 2);
    m_chart->NoteRequest(42);
    ASSERT_TRUE(Take(reply));
    // Both rounds use the same chart, so the second starts from panes that have already been taken
    // away and brought back once.
    for (int via : {2, 1}) {
        SCOPED_TRACE(via);
        ExpectPanesComeBack(m_chart, &m_view, via);
    }
}

// A trade whose volume word is below 0 counts as no volume, and the volume pane draws every
// trade within itself.
TEST_F(TickChartTest, ATradeOfANegativeVolumeWordShowsNoVolume) {
    for (size_t i = 0; i < m_chart->m_Panes.size(); ++i) {
        const CRect r(0, 100 * (int)i, 600, 100 * (int)i + 100);
        m_chart->m_Panes[i]->MoveTo(&r, &m_view);
    }
    // INT32_MIN has no positive counterpart in 32 bits, so turning the sign round would overflow.
    // It must become 0, just as the plain -7 does.
    std::vector<BYTE> reply = Reply({Tick(Nine(), 3500, INT32_MIN), Tick(Nine() + 5, 3502, 4), Tick(Nine() + 9, 3501, -7)});
    std::memcpy(reply.data() + 8, "\x2a\x00", 2);
    m_chart->NoteRequest(42);
    ASSERT_TRUE(Take(reply));
    ASSERT_EQ(m_chart->TickCount(), 3);
    EXPECT_EQ(m_chart->Ticks()[0].volume, 0);
    EXPECT_EQ(m_chart->Ticks()[1].volume, 4);
    EXPECT_EQ(m_chart->Ticks()[2].volume, 0);
    CChartPane* pVolume = m_chart->m_Panes[1];
    // The range is set by hand to 0 to 4, so the one trade with a volume, 4, reaches the top of
    // the scale.
    pVolume->m_fRangeMax = 4;
    pVolume->m_fRangeMin = 0;
    MemoryCanvas canvas(600, 300);
    pVolume->DrawVolumeBars(&canvas.dc, nullptr, 0, 3, TRUE);
    m_chart->Draw(&canvas.dc, nullptr);
}

TEST_F(TickChartTest, WithoutAReplyTheFirstQuoteOnlySeedsTheVolume) {
    // The chart does not yet know how much was traded before it opened. A trade made from this
    // quote would follow from the whole day's 100, so the volume is just noted, and the step to
    // 104 makes the first trade.
    Quote(100, 3500);
    m_chart->Refresh(&m_view);
    EXPECT_EQ(m_chart->TickCount(), 0);
    EXPECT_EQ(m_chart->m_nRunVolume, 100);
    Quote(104, 3501);
    m_chart->Refresh(&m_view);
    ASSERT_EQ(m_chart->TickCount(), 1);
    EXPECT_EQ(m_chart->Ticks()[0].dayVolume, 104);
}

TEST_F(TickChartTest, TheTickPageMakesATickChartAndAsksWithTheTickBase) {
    CQhTickPageView page;
    page.m_Page.code = m_code;
    // The type has to be in the contract table before OnInitialUpdate, which creates the chart.
    // The last check expects to find it in the chart's flags.
    g_FuturesContracts[0].type = CONTRACT_IN_VARIETY_ROW;
    page.OnInitialUpdate();
    ASSERT_FALSE(page.m_bPageFailed);
    ASSERT_NE(dynamic_cast<CQhTickChart*>(page.m_pChart), nullptr);
    EXPECT_EQ(page.m_nRequestWords[CTechAnalisysPageView::REQUEST_WORD_NEW], 0x89D3);
    // The plain request word is the same 0x89D0 that a tick reply without running volume carries
    // as its type.
    EXPECT_EQ(page.m_nRequestWords[CTechAnalisysPageView::REQUEST_WORD_PLAIN], 0x89D0);
    EXPECT_EQ(page.m_pChart->m_nChartFlags, CONTRACT_IN_VARIETY_ROW);
}

}  // namespace

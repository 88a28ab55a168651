// The station's minute-trend replies with their last trades and its tick chart pieces, read by
// the client's tick list and charts, directly and through the real link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "analysis/TickChart.h"
#include "framework/BasePageView.h"
#include "framework/DrawTickList.h"
#include "market/InstrumentLookup.h"
#include "market/SysControl.h"
#include "pages/MinutePages.h"
#include "platform/core/Clock.h"
#include "tests/framework/LinkReply.h"
#include "tests/market/InitDataFixture.h"
#include "tests/station/StationLink.h"
#include "tests/station/StationTime.h"
#include "tools/station/InitialData.h"
#include "tools/station/MarketDay.h"
#include "tools/station/StationServer.h"
#include "tools/station/Ticks.h"

namespace {

// Fixes the seed so that a station's made-up day is the same in each run of these tests.
StationConfig Seeded(DWORD seed) {
    StationConfig config;
    config.nSeed = seed;
    config.nQuoteIntervalMs = 0;
    return config;
}

// Lays out 19 bytes, the length the tests pass with it: type at 0, sequence at 8, a count of 1 at
// 10 and the 7-byte key at 12.
std::vector<BYTE> Request(WORD type, WORD seq, const InstrumentKey& key) {
    return ReplyBuilder().u16(type).u16(0).u32(0).u16(seq).u16(1).raw(&key, sizeof key).Take();
}

// The id must be one the station lists, since the position found is used as an index without a
// check. The code bytes come from keyCode, not from the id's own text.
InstrumentKey ContractKey(const CStationInitialData& data, const char* id) {
    const StationContract& c = data.Contracts()[(size_t)data.FindContract(id)];
    InstrumentKey key {};
    key.market = c.market;
    std::memcpy(key.code, c.keyCode.data(), 6);
    return key;
}

// Market byte and six digits with no terminator, the same 7 bytes that FindStock reads through a
// BYTE pointer.
const InstrumentKey kPufa { 0x11, { '6', '0', '0', '0', '0', '0' } };

// Ticks start right after the 12-byte header. The record is copied out because its place in the
// buffer need not be aligned. Nothing checks i against the reply, so callers assert the reply's
// size first.
TickRecord TickAt(const std::vector<BYTE>& reply, int i) {
    TickRecord t;
    std::memcpy(&t, reply.data() + 12 + i * sizeof t, sizeof t);
    return t;
}

// The tests hand kWednesday to each reply as well, so what they expect follows from that moment.
// TearDown puts the real clock back, or the fake one would leak into later tests.
class StationTicksTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetFakeClock(kWednesday, 0); }
    void TearDown() override { platform::UseRealClock(); }
    CStationServer server { Seeded(7) };
};

TEST_F(StationTicksTest, RepliesCarryElevenTicksThenTheMinutes) {
    const CStationInitialData& data = server.InitialData();
    const InstrumentKey rb = ContractKey(data, "rb2605");
    const std::vector<BYTE> reply = MinuteTickReply(server, kWednesday, Request(0x401, 9, rb).data(), 19);
    // 10:00 begins the day's 181st minute: 120 of the night, 60 of the morning.
    ASSERT_EQ(reply.size(), (size_t)STATION_MINUTES_AT + 181 * 8);
    // Words are sent low byte first. The sequence 9 comes back at 8, where the request had it, and
    // the count of minutes stands at 10.
    EXPECT_EQ(reply[0] | reply[1] << 8, 0x401);
    EXPECT_EQ(reply[8], 9);
    EXPECT_EQ(reply[10] | reply[11] << 8, 181);
    const int32_t tick = data.Contracts()[(size_t)data.FindContract("rb2605")].tickNumerator;
    for (int i = 0; i < STATION_TICKS; ++i) {
        const TickRecord t = TickAt(reply, i);
        // For a contract the low byte of flags is a sign character; for a stock the flags hold the
        // minute and side bits instead, as the next test reads them.
        EXPECT_TRUE((t.flags & 0xFF) == '+' || (t.flags & 0xFF) == '-');
        // The gtest macros take their arguments by reference, and a packed field cannot be bound
        // to one. Local copies, or a unary plus as in the time check below, make plain values of
        // them.
        const int32_t price = t.price, volume = t.volume, change = t.change, time = t.time;  // packed
        EXPECT_GT(price, 0);
        EXPECT_EQ(price % tick, 0);
        EXPECT_GT(volume, 0);
        EXPECT_LE(change < 0 ? -change : change, volume + 1);
        EXPECT_LE(time, (int32_t)kWednesday);
        if (i) {
            // Strictly greater: the ticks run oldest first and no two share a second.
            EXPECT_GT(time, +TickAt(reply, i - 1).time);
        }
    }
    // Half a minute on, the minutes that had ended are as they were.
    const std::vector<BYTE> later = MinuteTickReply(server, kWednesday + 30, Request(0x401, 9, rb).data(), 19);
    // 10:00:30 is still in the 181st minute, so the size stays. Only 180 minutes are compared,
    // because the last one is under way and may still change.
    ASSERT_EQ(later.size(), reply.size());
    EXPECT_EQ(std::memcmp(later.data() + STATION_MINUTES_AT, reply.data() + STATION_MINUTES_AT, 180 * 8), 0);

    const std::vector<BYTE> both = MinuteTickReply(server, kWednesday, Request(0x403, 9, rb).data(), 19);
    // With 0x403 each minute takes 16 bytes: 8 as in 0x401, then the bought and sold volumes in
    // the other 8.
    EXPECT_EQ(both.size(), (size_t)STATION_MINUTES_AT + 181 * 16);
    // The bought and sold volumes alone are those of the minutes with them.
    const std::vector<BYTE> bidAsk = MinuteTickReply(server, kWednesday, Request(0x402, 9, rb).data(), 19);
    // A 0x402 reply has no ticks: its minutes begin at 12, not at STATION_MINUTES_AT. Minute 2,
    // for example, lies at 12 + 16 = 28 here and 32 + 8 = 40 bytes into the minutes of the 0x403
    // reply.
    ASSERT_EQ(bidAsk.size(), 12u + 181 * 8);
    for (int m = 0; m < 181; ++m)
        EXPECT_EQ(std::memcmp(bidAsk.data() + 12 + 8 * m, both.data() + STATION_MINUTES_AT + 16 * m + 8, 8), 0) << m;
    const InstrumentKey unknown { '0', { 'z', 'z', '9', '9', '9', '9' } };
    // A contract the station does not have, and a request one byte short of 19, both get the bare
    // 12-byte header rather than no reply.
    EXPECT_EQ(MinuteTickReply(server, kWednesday, Request(0x401, 9, unknown).data(), 19).size(), 12u);
    EXPECT_EQ(MinuteTickReply(server, kWednesday, Request(0x401, 9, rb).data(), 18).size(), 12u);
}

// A stock's points from the opening auction to the one under way: each at its close, inside
// the day's range, the running volume ending at the quote's; its ticks carry the day's running
// volume and the point they belong to.
TEST_F(StationTicksTest, StockMinutesAndTicksEndAtTheQuote) {
    const std::vector<BYTE> reply = MinuteTickReply(server, kWednesday, Request(0x403, 3, kPufa).data(), 19);
    // Both ends count: 9:30 is point 0 and 10:00 point 30, which makes 31 records of 16 bytes. The
    // last one therefore starts 30 * 16 = 480 bytes into the minutes.
    ASSERT_EQ(reply.size(), (size_t)STATION_MINUTES_AT + 31 * 16);  // 9:30 to 10:00
    const StationQuoteKey key { true, server.InitialData().FindStock((const BYTE*)&kPufa) };
    const StationQuote q = server.Market().QuoteAt(key, kWednesday);
    // A record holds the price, the day's running volume, then the two sided volumes. Only the
    // price of the first point is checked, so 8 bytes of it are enough.
    int32_t first[2], last[4];
    std::memcpy(first, reply.data() + STATION_MINUTES_AT, 8);
    std::memcpy(last, reply.data() + STATION_MINUTES_AT + 30 * 16, 16);
    EXPECT_EQ(first[0], q.open);
    EXPECT_EQ(last[0], q.last);
    EXPECT_EQ(last[1], q.volume);
    std::set<int32_t> prices;
    for (int m = 0; m < 31; ++m) {
        int32_t r[4];
        std::memcpy(r, reply.data() + STATION_MINUTES_AT + 16 * m, 16);
        EXPECT_GE(r[0], q.low);
        EXPECT_LE(r[0], q.high);
        EXPECT_GE(r[2], 0);
        EXPECT_GE(r[3], 0);
        prices.insert(r[0]);
    }
    EXPECT_GE(prices.size(), 5u);  // it walks
    const CTradingDay& day = server.Market().DayAt(key, kWednesday).Calendar();
    for (int i = 0; i < STATION_TICKS; ++i) {
        const TickRecord t = TickAt(reply, i);
        if (i) {
            EXPECT_GT(+t.volume, +TickAt(reply, i - 1).volume);
        }
        // The point in the flags must be the one the trading calendar gives for the tick's own
        // time, so the two ways of dating a tick cannot drift apart.
        EXPECT_EQ(t.flags & TICK_MINUTE_MASK, StockPointAt(day, t.time));
        EXPECT_NE(t.flags & (TICK_SOLD | TICK_BOUGHT), 0);
    }
    EXPECT_EQ(+TickAt(reply, STATION_TICKS - 1).volume, q.volume);
    EXPECT_EQ(+TickAt(reply, STATION_TICKS - 1).price, q.last);
}

// A futures tick chart request: market, contract index, variant, 0; count -n.
std::vector<BYTE> ChartRequest(WORD type, int16_t wanted, BYTE market, int32_t index) {
    return ReplyBuilder().u16(type).u16(0).u32(7).u16(2).u16((WORD)wanted).u8(market).raw(&index, 4).u8(0).u8(0).Take();
}

TEST_F(StationTicksTest, TickChartPiecesGoBackToTheFirstTradeOfTheDay) {
    const CStationInitialData& data = server.InitialData();
    const int rb = data.FindContract("rb2605");
    const BYTE market = data.Contracts()[(size_t)rb].market;
    // Carries the progress from call to call: each reply is told how much went before and writes
    // the new figure back, so the calls must be made in order with the same variable.
    int sent = 0;
    std::vector<ChartTick> all;
    // The first piece brings the newest 2000 trades and the running volume; older pieces follow.
    std::vector<BYTE> reply = TickChartReply(server, kWednesday, ChartRequest(0x89D3, -2000, market, rb).data(), 19, sent, &sent);
    std::vector<ChartTick> piece;
    int32_t running = 0;
    ASSERT_TRUE(ParseTickReply(reply.data(), reply.size(), &piece, &running));
    ASSERT_EQ(piece.size(), 2000u);
    // The running volume is that of the newest trade in the piece, which is the last one, as
    // pieces are in time order.
    EXPECT_EQ(running, piece.back().dayVolume);
    EXPECT_EQ(InsertTicks(all, piece.data(), (int)piece.size(), false, 1, nullptr), 2000);
    WORD type = 0;
    // Asks for older pieces until bit 2 of the reply's type marks the start of the day. The empty
    // piece is a second way out, without which a reply lacking that bit would keep the loop going
    // forever.
    do {
        reply = TickChartReply(server, kWednesday, ChartRequest(0x89D0, -2000, market, rb).data(), 19, sent, &sent);
        ASSERT_TRUE(ParseTickReply(reply.data(), reply.size(), &piece, nullptr));
        InsertTicks(all, piece.data(), (int)piece.size(), false, 1, nullptr);
        std::memcpy(&type, reply.data(), 2);
    } while (!(type & 4) && !piece.empty());
    // The night's and the morning's trades, in order, the day's volume adding up to the quote's,
    // the sides known after the opening trade.
    ASSERT_GT(all.size(), 2000u);
    EXPECT_EQ(all.front().time, (int32_t)kWednesday - 13 * 3600);  // 21:00 the evening before
    // The first trade's day volume equals its own lots only if no earlier trade is missing, so
    // this shows that the pieces really reached the start.
    EXPECT_EQ(all.front().dayVolume, all.front().volume);
    for (size_t i = 1; i < all.size(); ++i) {
        EXPECT_GT(all[i].time, all[i - 1].time);
        // Each trade must continue the one before it, in volume and in open interest. A trade lost
        // or doubled where two pieces meet would break the chain here.
        EXPECT_EQ(all[i].dayVolume, all[i - 1].dayVolume + all[i].volume);
        EXPECT_EQ(all[i].openInterest, all[i - 1].openInterest + GetTickOiChange(all[i]));
        EXPECT_TRUE(all[i].side == 'B' || all[i].side == 'S');
    }
    const StationQuote q = server.Market().QuoteAt({ false, rb }, kWednesday);
    EXPECT_EQ(all.back().price, q.last);
    EXPECT_EQ(all.back().dayVolume, q.volume);
    EXPECT_EQ(all.back().openInterest, q.openInterest);
    // An unknown contract gets an empty, complete reply.
    reply = TickChartReply(server, kWednesday, ChartRequest(0x89D3, -300, market, 999999).data(), 19, 0, &sent);
    ASSERT_TRUE(ParseTickReply(reply.data(), reply.size(), &piece, nullptr));
    EXPECT_TRUE(piece.empty());
}

// The base fixture is set up first and torn down last, since the tests lean on its directory and
// its Process; the client's global tables are cleared in between so that the next test starts
// without them.
class StationTickListTest : public InitDataTest {
protected:
    void SetUp() override {
        InitDataTest::SetUp();
        platform::EnsureApplication();
        platform::SetFakeClock(kWednesday, 1000);
    }
    void TearDown() override {
        platform::UseRealClock();
        g_SysControl.Clear();
        InitDataTest::TearDown();
    }
};

// A request whose reply a page's tick list reads: a contract's by its table index, a stock's
// by its key.
struct TickListCase {
    const char* name;
    WORD type;
    bool stock;
};

class StationTickListReplyTest : public StationTickListTest, public ::testing::WithParamInterface<TickListCase> {};

// Whatever reply brings them, the tick list shows the station's last trades: their times, their
// prices and their lots (a stock's first record gives the running volume before the others).
TEST_P(StationTickListReplyTest, TheTickListReadsTheStationsLastTrades) {
    const TickListCase& c = GetParam();
    // No seed is needed: what the list should show is read further down from this same station's
    // market.
    CStationServer station;
    CReplyCatcher catcher;
    VMHANDLE link = ConnectToStation(station, dir / "vmClient.ini", catcher);
    ASSERT_NE(link, nullptr);
    // The client loads the station's own tables before it looks anything up. The index it finds
    // for a contract is then the station's table position, which the request below sends back.
    ASSERT_EQ(Process(station.InitialData().StockReply(nullptr, 0)), 1);
    ASSERT_EQ(Process(station.InitialData().FuturesReply(nullptr, 0)), 1);
    CodeItem code {};
    if (c.stock) {
        code.key = kPufa;
        ASSERT_NE(FindInstrument(&code, false), nullptr);
    } else {
        ASSERT_NE(FindContractByInstrumentId(&code, "rb2605"), nullptr);
        g_FuturesQuotes[code.index].word[1] = (int32_t)kWednesday;  // the contract has traded today
    }
    ReplyBuilder r;
    // The sequence 21 must stay equal to the view's m_nReqSeq below. Minutes are asked for with a
    // count of 1, the chart types with -100 for the newest trades.
    r.u16(c.type).u16(0).u32(0).u16(21).i16(c.type == 0x401 ? 1 : -100);
    // Types with the top bit set name a contract by market and index, 1 + 4 + 2 = 7 bytes after
    // the header; the others carry the 7-byte key and two zeros. The contract's 0x401 case thus
    // goes by key.
    if (c.type & 0x8000) r.u8(code.key.market).i32(code.index).zeros(2);
    else r.raw(&code.key, sizeof code.key).zeros(2);
    const std::vector<BYTE> request = r.Take();
    VMSendData(link, request.data(), (int)request.size());
    auto reply = [&]() -> const std::vector<BYTE>* {
        // The mask drops bit 2, which marks a complete reply, and the top four bits. A request
        // 0x89D3 answered by 0x89D7 still matches, as both come down to 0x09D3.
        for (const auto& r : catcher.replies)
            if (r.size() > 2 && ((r[0] | r[1] << 8) & 0x0FFB) == (c.type & 0x0FFB)) return &r;
        return nullptr;
    };
    ASSERT_TRUE(PumpUntil([&] { return reply() != nullptr; }));

    CBasePageView view;
    view.m_nReqSeq = 21;
    CDrawTickList list(CRect(0, 0, 300, 400));
    list.m_nMarketClass = c.stock ? 0 : 2;
    list.Build(nullptr);
    list.SetCodes(&code, 1, nullptr);
    LinkReply notice(*reply());
    list.OnLinkNotify(notice.Notify(), &view);
    // A stock's ticks carry only the running volume, so lots come from the difference between
    // neighbours and the oldest tick gives no row of its own.
    const int rows = c.stock ? STATION_TICKS - 1 : STATION_TICKS;
    ASSERT_EQ(list.m_nUsedRows, rows);
    const StationQuoteKey key = c.stock ? StationQuoteKey { true, station.InitialData().FindStock((const BYTE*)&kPufa) }
                                        : StationQuoteKey { false, station.InitialData().FindContract("rb2605") };
    const std::vector<MarketTrade> trades = station.Market().DayAt(key, kWednesday).TradesTo(kWednesday);
    ASSERT_GE(trades.size(), (size_t)STATION_TICKS);
    for (int row : { 0, rows - 1 }) {
        // Rows run from old to new and end at the latest trade. With 500 trades and 10 rows, row 0
        // is trade 490 and row 9 is trade 499.
        const MarketTrade& trade = trades[trades.size() - (size_t)rows + (size_t)row];
        // The cells carry the sign of the price against the reference and of the side.
        CString time, price, volume;
        list.GetCellText(0, row, time);
        if (!c.stock) {
            EXPECT_EQ(time, CTime(trade.time).Format("%H:%M"));
        }
        list.GetCellText(1, row, price);
        // Stock prices are held in hundredths, so 1050 shows as 10.50, while a contract's are
        // whole. The sign in the cell is only a marker and is taken off before comparing.
        EXPECT_DOUBLE_EQ(std::fabs(std::atof(price.c_str())), trade.price / (c.stock ? 100.0 : 1.0)) << price.c_str();
        list.GetCellText(2, row, volume);
        EXPECT_EQ(std::abs(std::atoi(volume.c_str())), trade.lots) << volume.c_str();
    }
    if (!c.stock) {
        CString nature;
        list.GetCellText(4, 0, nature);
        EXPECT_FALSE(nature.IsEmpty());
    }
    // The link is closed and its pending events are run while the catcher and the station still
    // exist, as both are locals that go at the end of the test.
    VMCloseAll(nullptr);
    platform::ProcessPendingEvents();
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Replies, StationTickListReplyTest,
    ::testing::Values(TickListCase { "ContractMinutes", 0x401, false }, TickListCase { "ContractsDay", 0x8913, false },
                      TickListCase { "ContractChart", 0x8913 | 0x80, false }, TickListCase { "ContractTicks", 0x89D3, false },
                      TickListCase { "StockChart", 0x0993, true }, TickListCase { "StockTicks", 0x09D3, true }),
    [](const ::testing::TestParamInfo<TickListCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class StationCompositePageTest : public StationTickListTest {};

// The composite page of a station stock draws the station's minutes of the day so far.
TEST_F(StationCompositePageTest, CompositePageTakesTheStationsStockMinutes) {
    StationConfig config;
    config.nSeed = 7;
    config.nQuoteIntervalMs = 0;
    CStationServer server(config);
    const CStationInitialData& data = server.InitialData();
    ASSERT_EQ(Process(data.StockReply(nullptr, 0)), 1);
    ASSERT_EQ(Process(data.FuturesReply(nullptr, 0)), 1);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "pages", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, 0));
    auto* view = new CStockAnalisysPageView;
    // The page and its instrument are set before the window is created and OnInitialUpdate runs,
    // so that the page is built for this stock.
    view->m_Page.pageId = 96;
    view->m_Page.subId = 48;
    view->m_Page.code = CodeItem { kPufa, -1, 0 };
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 600), &parent, AFX_IDW_PANE_FIRST, nullptr));
    view->OnInitialUpdate();
    // Has to hold before the chart pointer is used below, since a page that failed to build may
    // have no chart.
    ASSERT_FALSE(view->m_bPageFailed);
    // The bytes 01 04 are the type 0x401, low byte first. The view's own sequence goes in at 8 and
    // its key at 12, so the reply is an answer to this view; the count stays zero.
    BYTE request[19] = { 0x01, 0x04 };
    std::memcpy(request + 8, &view->m_nReqSeq, 2);
    std::memcpy(request + 12, &view->m_Code.key, 7);
    const std::vector<BYTE> reply = MinuteTickReply(server, kWednesday, request, sizeof request);
    LinkReply notice(reply);
    // SendMessage returns only after the view has handled the notice, so the local reply outlives
    // its use and the chart can be read at once.
    view->SendMessage(g_WmLinkNotify, 0, reinterpret_cast<LPARAM>(notice.Notify()));
    EXPECT_EQ(view->m_pMinChart->m_nCount, 31);  // 09:30 to 10:00
    EXPECT_GT(view->m_pMinChart->m_Price[30], 0);
    parent.DestroyWindow();
    platform::ProcessPendingEvents();
}

}  // namespace

// What the program sends by itself, across a kill and a start on the same trade folder: a
// firing's requests each reach their own order, and a restart settles what the earlier run sent
// from what the front lists, in time for a front that lags, never sending it twice nor losing it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/trading/bar/RepricePrompt.h"
#include "tests/trading/bar/RestartWorld.h"

namespace restartworld {
namespace {

using SettlementTest = RestartTest;

// A request the API refuses at once (its link down, flow control) takes its order out of the
// list inside the firing: the next request of the firing still goes out with its own order.
TEST_F(SettlementTest, ARequestRefusedAtOnceInsideAFiringLeavesTheNextItsOwnOrder) {
    auto w = Run(100);
    w->SplitPositionStop(8, 5);
    w->Api().QueueResults({ -1 });
    SetQuote(kRebar, 3440);
    w->bar.CheckConditionalOrders();
    const std::vector<FakeCall> calls = w->Api().Calls("ReqOrderInsert");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].As<CThostFtdcInputOrderField>().VolumeTotalOriginal, 3);
    CSingleLock lock(&w->bar.m_mtxOrderBook, TRUE);
    ASSERT_EQ(w->bar.m_arOrders.GetSize(), 1);
    EXPECT_EQ(w->bar.m_arOrders[0].lots, 3);
    EXPECT_EQ(w->bar.m_arOrders[0].status, ORDER_SENT);
    EXPECT_EQ(w->bar.m_arOrders[0].orderRef, std::atoi(calls[1].As<CThostFtdcInputOrderField>().OrderRef));
    lock.Unlock();
    EXPECT_NE(w->Said().find("报单失败: rb2410"), std::string::npos) << w->Said();
}

// A re-price lets the order's cancel leave and sends its rest at the new price once the cancel is
// answered: the rest and its price are on record before the cancel leaves, so that a kill right
// after it still sends the rest when the restarted client hears of the cancel.
TEST_F(SettlementTest, ARepriceKilledAfterItsCancelLeftSendsTheRestAfterTheRestart) {
    CRepricePrompt prompt;
    struct PromptInstalled {
        ITradeBarDialogs* pSaved { g_pTradeBarDialogs };
        ~PromptInstalled() { g_pTradeBarDialogs = pSaved; }
    } installed;
    g_pTradeBarDialogs = &prompt;
    {
        auto w = Run(100);
        w->Place(w->Order(kRebar, 0, 4));
        w->Save();
        {
            CSingleLock lock(&w->bar.m_mtxOrderBook, TRUE);
            w->bar.m_arOrders[0].orderNo = 901;
            w->bar.m_arOrders[0].status = ORDER_QUEUED;
        }
        w->bar.RepriceOrders(0, w->bar.m_arOrders[0], 0);
        ASSERT_EQ(w->Api().Calls("ReqOrderAction").size(), 1u);
    }  // killed: the lists were not saved again
    auto again = Run(200);
    again->QueryOrders();
    again->QueryOrders();
    ASSERT_EQ(m_front.orders.size(), 2u) << again->Said();
    EXPECT_EQ(m_front.orders[0].status, '5');
    EXPECT_EQ(m_front.orders[1].lots, 4);
    EXPECT_EQ(m_front.orders[1].price, 3600);
}

// ---- what an earlier run sent, settled at the restart ----------------------------------------

// What the earlier run sends by itself or for the trader, up to the kill: a trigger's order, an
// order held for the opening that goes out as the exchange opens, or the trader's own order.
enum class Sent { Trigger, HeldAtOpening, TradersOrder };

void SendBeforeTheKill(CWorld& w, Sent what) {
    switch (what) {
    case Sent::Trigger:
        w.Trigger(kRebar, 3500, (int32_t)kMorning);
        w.Save();
        SetQuote(kRebar, 3500);
        w.bar.CheckConditionalOrders();
        break;
    case Sent::HeldAtOpening:
        g_ExchangeState[0] = 9;
        w.Place(w.Order(kRebar, 0, 2));
        w.Save();
        w.bar.OnExchangeStatus(0, 8, 0);
        break;
    case Sent::TradersOrder:
        w.Place(w.Order(kRebar, 0, 3));
        break;
    }
}
int32_t LotsOf(Sent what) { return what == Sent::Trigger ? 1 : what == Sent::HeldAtOpening ? 2 : 3; }
// What the restarted client does on its own after the settlement: it watches with the same
// prices and sends what it holds.
void RunOn(CWorld& w) {
    w.bar.ResendOrdersOfOpenExchanges();
    SetQuote(kRebar, 3500);
    w.bar.CheckConditionalOrders();
}

// A front that holds a request (loaded, or the bytes still on their way) lists it only later: an
// order of the earlier run that the restart's order query does not list is being checked, not
// sent again, until the front has had time to show it; asked for again after the delay, it is
// settled only then. The front lets the request go before the recheck: the order is the one at
// the front, once; after it: what the settlement sent again doubles it, and the late order takes
// its record back with its origin, the trader told at once which order doubles it.
struct LagCase {
    const char* name;
    Sent what;
    bool bAfterRecheck;
    int orders;           // at the front in the end
    const char* said;     // on the message line once the front let the request go; "" nothing
};
class LaggingFrontTest : public RestartTest, public ::testing::WithParamInterface<LagCase> {};

TEST_P(LaggingFrontTest, AnUnlistedOrderIsCheckedAgainAfterTheDelayAndALateOneIsSaid) {
    const LagCase& c = GetParam();
    {
        auto w = Run(100);
        m_front.bHold = true;
        SendBeforeTheKill(*w, c.what);
        ASSERT_EQ(m_front.Count("rb2410", LotsOf(c.what)), 1);
    }  // killed
    m_front.bHold = false;
    auto w = Run(200);
    platform::AdvanceFakeClock(5000);
    w->QueryOrders();
    RunOn(*w);
    EXPECT_EQ(m_front.Count("rb2410", LotsOf(c.what)), 1) << "sent again before the recheck:\n" << w->Said();
    EXPECT_NE(w->Said().find("核对中: rb2410"), std::string::npos) << w->Said();
    EXPECT_EQ(w->Said().find("报单失败"), std::string::npos) << w->Said();
    if (!c.bAfterRecheck) w->ReleaseHeld();
    platform::AdvanceFakeClock(40000);
    w->QueryOrders();
    RunOn(*w);
    const std::string before = w->Said();
    if (c.bAfterRecheck) w->ReleaseHeld();
    RunOn(*w);
    std::string front;
    for (const FrontOrder& f : m_front.orders) front += std::to_string(f.sessionId) + "/" + std::to_string(f.orderRef) + " ";
    EXPECT_EQ(m_front.Count("rb2410", LotsOf(c.what)), c.orders) << front << w->Said();
    const std::string late = w->Said().substr(before.size());
    if (*c.said) EXPECT_NE(late.find(c.said), std::string::npos) << late;
    else EXPECT_EQ(late, "");
    // The late order is in the book with its origin, once.
    CSingleLock lock(&w->bar.m_mtxOrderBook, TRUE);
    int late_orders = 0;
    for (const OrderRecord& o : w->bar.m_arOrders) {
        if (o.sessionId != 100) continue;
        ++late_orders;
        EXPECT_EQ(o.status, ORDER_QUEUED);
        if (c.what == Sent::Trigger) {
            EXPECT_EQ(o.originFlags & ORIGIN_CONDITIONAL, ORIGIN_CONDITIONAL);
            EXPECT_NE(w->bar.ConditionalAt(o.originIndex), nullptr);
        }
    }
    EXPECT_EQ(late_orders, 1);
}
INSTANTIATE_TEST_SUITE_P(Fronts, LaggingFrontTest, ::testing::Values(
    LagCase{"TriggerLetGoBeforeTheRecheck", Sent::Trigger, false, 1, ""},
    LagCase{"TriggerLetGoAfterTheRecheck", Sent::Trigger, true, 2, "迟到"},
    LagCase{"HeldOrderLetGoBeforeTheRecheck", Sent::HeldAtOpening, false, 1, ""},
    LagCase{"HeldOrderLetGoAfterTheRecheck", Sent::HeldAtOpening, true, 2, "迟到"},
    LagCase{"TradersOrderLetGoBeforeTheRecheck", Sent::TradersOrder, false, 1, ""},
    LagCase{"TradersOrderLetGoAfterTheRecheck", Sent::TradersOrder, true, 1, "迟到"}),
    [](const auto& info) { return std::string(info.param.name); });

// A trigger's order taken for never arrived comes late after all: the trigger, watching again,
// stands as fired again and sends nothing more when it has not fired since; when it has, the
// late order names the order that doubles it. The same after another restart, from the record.
struct LateCase {
    const char* name;
    bool bFiredAgain, bRestartBetween;
};
class LateOrderTest : public RestartTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateOrderTest, TakesItsRecordBackAndNamesWhatDoublesIt) {
    const LateCase& c = GetParam();
    {
        auto w = Run(100);
        m_front.bHold = true;
        SendBeforeTheKill(*w, Sent::Trigger);
    }
    m_front.bHold = false;
    auto w = Run(200);
    w->QueryOrders();
    platform::AdvanceFakeClock(40000);
    w->QueryOrders();
    if (c.bFiredAgain) RunOn(*w);
    if (c.bRestartBetween) {
        w.reset();
        w = Run(300);
    }
    ASSERT_EQ(m_front.Count("rb2410", 1), c.bFiredAgain ? 2 : 1);
    const int32_t again = m_front.orders.back().orderRef;
    const std::string before = w->Said();
    w->ReleaseHeld();
    RunOn(*w);
    const std::string late = w->Said().substr(before.size());
    EXPECT_EQ(m_front.Count("rb2410", 1), c.bFiredAgain ? 2 : 1) << late;
    EXPECT_NE(late.find("报单迟到: rb2410"), std::string::npos) << late;
    if (c.bFiredAgain) EXPECT_NE(late.find("与引用" + std::to_string(again) + "的委托重复"), std::string::npos) << late;
    else EXPECT_NE(late.find("不再重新发出"), std::string::npos) << late;
    CSingleLock lock(&w->bar.m_mtxOrderBook, TRUE);
    ASSERT_EQ(w->bar.m_arConditional.GetSize(), 1);
    EXPECT_EQ(w->bar.m_arConditional[0].stage, COND_REPORTED);
    int lateOrders = 0;
    for (const OrderRecord& o : w->bar.m_arOrders)
        if (o.sessionId == 100) {
            ++lateOrders;
            EXPECT_EQ(o.originFlags & ORIGIN_CONDITIONAL, ORIGIN_CONDITIONAL);
            EXPECT_EQ(o.originIndex, 0);
        }
    EXPECT_EQ(lateOrders, 1);
}
INSTANTIATE_TEST_SUITE_P(Cases, LateOrderTest, ::testing::Values(
    LateCase{"NotFiredAgain", false, false},
    LateCase{"FiredAgain", true, false},
    LateCase{"NotFiredAgainAfterAnotherRestart", false, true},
    LateCase{"FiredAgainAfterAnotherRestart", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes of a send record's entries from an offset on: each entry is written with its copy,
// so each ends twice its length further on.
std::vector<uint64_t> EntryEnds(const std::string& bytes, uint64_t from) {
    std::vector<uint64_t> ends;
    for (uint64_t at = from; at + 4 <= bytes.size();) {
        uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at, sizeof length);
        if (length == 0) break;
        at += 2 * (uint64_t)length;
        ends.push_back(at);
    }
    return ends;
}

// A kill at any point of the settlement leaves one of its two whole outcomes: the trigger whose
// order never arrived watches again, its order gone, or the settlement is made again; either way
// its order reaches the front once.
TEST_F(SettlementTest, AKillAtEveryPointOfTheSettlementSendsTheTriggersOrderOnce) {
    {
        auto w = Run(100);
        m_front.bDrop = true;
        SendBeforeTheKill(*w, Sent::Trigger);
    }
    m_front.bDrop = false;
    const std::filesystem::path sent = m_dir / ("LrTrade/" + std::to_string(kDay) + "Sent");
    uint64_t from = 0;
    {
        auto w = Run(200);
        from = std::filesystem::file_size(sent);
        w->QueryOrders();
        platform::AdvanceFakeClock(40000);
        w->QueryOrders();
    }  // killed right after the settlement, before any save
    const std::string bytes = TempDir::Read(sent.string());
    std::vector<uint64_t> points = EntryEnds(bytes, from);
    points.insert(points.begin(), from);
    ASSERT_GE(points.size(), 2u);
    for (size_t k = 0; k < points.size(); ++k) {
        SCOPED_TRACE("killed after " + std::to_string(k) + " of the settlement's entries");
        const std::filesystem::path folder = m_dir / ("cut" + std::to_string(k));
        std::filesystem::create_directories(folder);
        std::filesystem::copy(m_dir / "LrTrade", folder / "LrTrade", std::filesystem::copy_options::recursive);
        std::filesystem::resize_file(folder / ("LrTrade/" + std::to_string(kDay) + "Sent"), points[k]);
        CFront front = m_front;
        {
            CWorld w(folder, front, 300 + (int32_t)k);
            w.OpenDay(kDay);
            w.QueryOrders();
            platform::AdvanceFakeClock(40000);
            w.QueryOrders();
            RunOn(w);
            RunOn(w);
            EXPECT_EQ(front.Count("rb2410", 1), 1) << w.Said();
        }
    }
}

// An order held because its exchange was closed when its trigger, spread or position stop fired
// keeps the firing recoverable until its request leaves: killed after the opening's entry and
// before the request left, the restart holds it again and sends it once at the opening, every
// order of the firing; the record that fired does not watch again.
enum class Firing { Trigger, Spread, SplitStop };
class HeldFiringTest : public RestartTest, public ::testing::WithParamInterface<Firing> {};

TEST_P(HeldFiringTest, KilledBeforeItsRequestLeftAtTheOpeningItGoesOnceAtTheOpening) {
    g_ExchangeState[0] = 9;
    {
        auto w = Run(100);
        switch (GetParam()) {
        case Firing::Trigger:
            w->Trigger(kRebar, 3500, (int32_t)kMorning);
            break;
        case Firing::Spread:
            w->Spread();
            break;
        case Firing::SplitStop:
            w->SplitPositionStop(8, 5);
            break;
        }
        w->Save();
        SetQuote(kRebar, GetParam() == Firing::SplitStop ? 3440 : 3500);
        SetQuote(kRebarNext, 3520);
        w->bar.CheckConditionalOrders();
        w->bar.CheckArbitrageOrders();
        w->Save();
        ASSERT_TRUE(m_front.orders.empty());
        m_front.bDrop = true;
        w->bar.OnExchangeStatus(0, 8, 0);
    }  // killed before the requests left
    m_front.bDrop = false;
    auto w = Run(200);
    w->QueryOrders();
    platform::AdvanceFakeClock(40000);
    w->QueryOrders();
    for (int i = 0; i < 2; ++i) {
        w->bar.ResendOrdersOfOpenExchanges();
        w->bar.CheckConditionalOrders();
        w->bar.CheckArbitrageOrders();
    }
    const std::vector<std::pair<const char*, int32_t>> expected =
        GetParam() == Firing::Trigger ? std::vector<std::pair<const char*, int32_t>> { { "rb2410", 1 } }
        : GetParam() == Firing::Spread ? std::vector<std::pair<const char*, int32_t>> { { "rb2410", 2 }, { "rb2501", 2 } }
                                        : std::vector<std::pair<const char*, int32_t>> { { "rb2410", 5 }, { "rb2410", 3 } };
    for (const auto& [id, lots] : expected) EXPECT_EQ(m_front.Count(id, lots), 1) << id << " " << lots << "\n" << w->Said();
    EXPECT_EQ(m_front.orders.size(), expected.size()) << w->Said();
    EXPECT_EQ(w->Said().find("已恢复监控"), std::string::npos) << w->Said();
}
std::string FiringName(const ::testing::TestParamInfo<Firing>& info) {
    static const char* const names[] = { "Trigger", "Spread", "SplitStop" };
    return names[(int)info.param];
}
INSTANTIATE_TEST_SUITE_P(Firings, HeldFiringTest, ::testing::Values(Firing::Trigger, Firing::Spread, Firing::SplitStop), FiringName);

// A restart only once the front has moved on to the next trading day cannot settle what the
// earlier run sent on its day: the front lists that day's orders no more. Whatever was sent and
// never settled is said at the start, each order with the day, never silently gone.
class NextDayRestartTest : public RestartTest, public ::testing::WithParamInterface<Sent> {};

TEST_P(NextDayRestartTest, WhatTheEarlierRunSentAndNeverSettledIsSaid) {
    {
        auto w = Run(100);
        m_front.bDrop = true;
        SendBeforeTheKill(*w, GetParam());
    }
    m_front.bDrop = false;
    auto w = Run(200, kNextDay);
    const std::string said = w->Said() + TempDir::Read(m_dir / "TradeErrlog.txt");
    const size_t at = said.find("未能核实: rb2410");
    ASSERT_NE(at, std::string::npos) << said;
    const std::string line = said.substr(at, said.find('\n', at) - at);
    EXPECT_NE(line.find(std::to_string(kDay)), std::string::npos) << line;
    w->QueryOrders();
    RunOn(*w);
    EXPECT_TRUE(m_front.orders.empty()) << "sent by itself across the day:\n" << w->Said();
}
std::string SentName(const ::testing::TestParamInfo<Sent>& info) {
    static const char* const names[] = { "Trigger", "HeldAtOpening", "TradersOrder" };
    return names[(int)info.param];
}
INSTANTIATE_TEST_SUITE_P(Sends, NextDayRestartTest, ::testing::Values(Sent::Trigger, Sent::HeldAtOpening, Sent::TradersOrder), SentName);

// Both copies of the entry that sent a held order at the opening damaged: the record cannot
// establish whether it went out. The program sends nothing of it by itself: the order is shown
// held and said, for the trader to decide, and a second start finds the same book.
TEST_F(SettlementTest, AHeldOrderWhoseSendIsLostToDamageIsLeftToTheTrader) {
    const std::filesystem::path sent = m_dir / ("LrTrade/" + std::to_string(kDay) + "Sent");
    uint64_t from = 0;
    {
        auto w = Run(100);
        g_ExchangeState[0] = 9;
        w->Place(w->Order(kRebar, 0, 2));
        w->Save();
        from = std::filesystem::file_size(sent);
        w->bar.OnExchangeStatus(0, 8, 0);
        w->Place(w->Order(kMeal, 0, 1));  // an entry after it tells that one is missing
    }
    ASSERT_EQ(m_front.Count("rb2410", 2), 1);
    std::string bytes = TempDir::Read(sent.string());
    const std::vector<uint64_t> ends = EntryEnds(bytes, from);
    ASSERT_GE(ends.size(), 2u);
    bytes[from + 20] ^= 0x5A;                           // the entry
    bytes[from + (ends[0] - from) / 2 + 20] ^= 0x5A;   // and its copy
    std::ofstream(sent, std::ios::binary | std::ios::trunc) << bytes;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start ? "the second start" : "the first start");
        auto w = Run(200 + start);
        w->QueryOrders();
        platform::AdvanceFakeClock(40000);
        w->QueryOrders();
        RunOn(*w);
        EXPECT_EQ(m_front.Count("rb2410", 2), 1) << w->Said();
        const std::string said = w->Said() + TempDir::Read(m_dir / "TradeErrlog.txt");
        EXPECT_NE(said.find("无法确认是否已发出: rb2410"), std::string::npos) << said;
        CSingleLock lock(&w->bar.m_mtxOrderBook, TRUE);
        int held = 0;
        for (const OrderRecord& o : w->bar.m_arOrders) held += o.status == ORDER_WAIT_OPEN && o.lots == 2;
        EXPECT_EQ(held, 1);
    }
    // Carried into the next day, it is still his.
    auto w = Run(300, kNextDay);
    RunOn(*w);
    EXPECT_EQ(m_front.Count("rb2410", 2), 1) << w->Said();
    CSingleLock lock(&w->bar.m_mtxOrderBook, TRUE);
    ASSERT_EQ(w->bar.m_arOrders.GetSize(), 1);
    EXPECT_EQ(w->bar.m_arOrders[0].status, ORDER_WAIT_OPEN);
}

}  // namespace
}  // namespace restartworld

// The book survives a crash at every point its trade folder, its send record's staging and its
// front see: before and after every write, flush, rename, append, store and request, the points
// between a firing's requests among them (CrashHarness.h). Each scenario runs whole once, the
// folder taken before each event, and again to show that it makes the same events; then the book
// starts again on each distinct folder a kill could leave, on each one a failed change (a full
// disk) leaves, and on one whose send record has a changed byte. The restarted book logs in, gets
// the front's order query, sends what it holds due and watches its triggers with the same prices
// again, and for every point: each intent reached the front once (refused ones at most once; the
// trader's own order that never left is said in its own message instead), each order a trigger
// sent names its own conditional order, and what went on into a new day is there once.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "market/TradeState.h"
#include "platform/core/Clock.h"
#include "tests/trading/bar/CrashHarness.h"
#include "tests/trading/bar/RepricePrompt.h"
#include "trading/book/OrderStatus.h"

namespace crashpoint {
namespace {

using namespace crash;

constexpr int32_t kRunSession = 100, kSettleSession = 200, kCheckSession = 300;

struct Scenario {
    const char* name;
    int32_t day;
    // The run that is killed.
    std::function<void(CCrashWorld&)> run;
    // The restarted book's day as its login brings it, then its clock and quotes as they were.
    int32_t restartDay;
    std::function<void(CCrashWorld&)> again;
    std::vector<Intent> intents;
    // Extra checks of the restarted book (what went on into a new day), with what had been made.
    std::function<void(CCrashWorld&, const std::set<std::string>&)> check;
    // A restart killed at each of its points instead: the run is killed once, where this picks
    // among its events, and the restart that logs in and settles it runs from there.
    std::function<size_t(const std::vector<Event>&)> settleFrom;
};

void TheOpening(CCrashWorld& w) {
    w.bar.OnExchangeStatus(0, 8, 0);
    w.Answer();
}

// The first request of a run: the entry that names it is on record, the request not sent.
size_t BeforeFirstRequest(const std::vector<Event>& events) {
    for (size_t k = 0; k < events.size(); ++k)
        if (events[k].kind == Event::kRequest) return k;
    return events.size();
}

std::vector<Scenario> Scenarios() {
    std::vector<Scenario> all;
    // Three orders held for the opening, the front refusing the first; saved before the opening.
    all.push_back({ "HeldOrdersAtTheOpening", kDay,
                    [](CCrashWorld& w) {
                        g_ExchangeState[0] = 9;
                        w.Place(w.Order(kRebar, 0, kRefusedLots));
                        w.Made("H1");
                        w.Place(w.Order(kRebar, 0, 2));
                        w.Made("H2");
                        w.Place(w.Order(kRebarNext, 0, 3));
                        w.Made("H3");
                        w.Save();
                        platform::AdvanceFakeClock(20000);
                        TheOpening(w);
                        w.Save();
                    },
                    kDay, [](CCrashWorld& w) { w.bar.ResendOrdersOfOpenExchanges(); },
                    { { "the refused", "rb2410", '0', '0', kRefusedLots, "H1" }, { "the second", "rb2410", '0', '0', 2, "H2" },
                      { "the third", "rb2501", '0', '0', 3, "H3" } },
                    nullptr, nullptr });
    // Two triggers, the second firing first; the orders list is saved alone in between, as after
    // a panel's batch.
    all.push_back({ "TwoTriggersTheSecondFirst", kDay,
                    [](CCrashWorld& w) {
                        w.Trigger(kRebar, 3500, (int32_t)kMorning);
                        w.Made("C1");
                        w.Trigger(kMeal, 3000, (int32_t)kMorning + 1);
                        w.Made("C2");
                        w.Save();
                        w.Quote(kMeal, 3000);
                        w.bar.SaveChangedBookList(BOOK_ORDERS);
                        w.bar.FlushOrderBook();
                        w.Quote(kRebar, 3500);
                        w.Save();
                    },
                    kDay,
                    [](CCrashWorld& w) {
                        SetQuote(kMeal, 3000);
                        w.Quote(kRebar, 3500);
                    },
                    { { "the first trigger's", "rb2410", '0', '0', 1, "C1" }, { "the second trigger's", "m2409", '0', '0', 1, "C2" } },
                    nullptr, nullptr });
    // A spread's two legs go out together.
    all.push_back({ "SpreadLegs", kDay,
                    [](CCrashWorld& w) {
                        w.Spread(2, (int32_t)kMorning);
                        w.Made("spread");
                        w.Save();
                        SetQuote(kRebar, 3500);
                        SetQuote(kRebarNext, 3520);
                        w.bar.CheckArbitrageOrders();
                        w.Save();
                    },
                    kDay,
                    [](CCrashWorld& w) {
                        SetQuote(kRebar, 3500);
                        SetQuote(kRebarNext, 3520);
                        w.bar.CheckArbitrageOrders();
                    },
                    { { "leg A", "rb2410", '0', '0', 2, "spread" }, { "leg B", "rb2501", '1', '0', 2, "spread" } }, nullptr, nullptr });
    // A position stop on SHFE closes today's lots and the older ones apart, in one firing.
    all.push_back({ "SplitPositionStop", kDay,
                    [](CCrashWorld& w) {
                        w.PositionStop(8, 5, (int32_t)kMorning);
                        w.Made("stop");
                        w.Save();
                        w.Quote(kRebar, 3440);
                        w.Save();
                    },
                    kDay,
                    [](CCrashWorld& w) {
                        w.Quote(kRebar, 3440);
                    },
                    { { "today's lots", "rb2410", '1', '3', 5, "stop" }, { "the older lots", "rb2410", '1', '1', 3, "stop" } }, nullptr,
                    nullptr });
    // An order whose rest goes again once it ends partly cancelled, and a close that opens the
    // same lots again once filled.
    all.push_back({ "RestAndReverse", kDay,
                    [](CCrashWorld& w) {
                        OrderRecord first = w.Order(kRebar, 0, 10);
                        first.handlingFlags = 0x10;
                        first.resendPrice = 3490;
                        w.Place(first);
                        w.Made("first");
                        OrderRecord close = w.Order(kRebarNext, ORDER_SELL | ORDER_CLOSE_TODAY, 4);
                        close.originStage = ORIGIN_STAGE_REVERSE;
                        w.Place(close);
                        w.Made("close");
                        w.Save();
                        w.Fill(0, 3, true);
                        w.Fill(1, 4, false);
                        w.Save();
                    },
                    kDay, [](CCrashWorld& w) { w.bar.ResendOrdersOfOpenExchanges(); },
                    { { "the first", "rb2410", '0', '0', 10, "first", true },
                      { "its rest", "rb2410", '0', '0', 7, "first", false, "the first", '2' },
                      { "the close", "rb2501", '1', '3', 4, "close", true },
                      { "its reverse", "rb2501", '1', '0', 4, "close", false, "the close", '0' } },
                    nullptr, nullptr });
    // A day change carries the held order, the parked order and the watching trigger on.
    all.push_back({ "DayChangeCarry", kDay,
                    [](CCrashWorld& w) {
                        g_ExchangeState[0] = 9;
                        w.Place(w.Order(kRebar, 0, 1));
                        w.Made("held");
                        {
                            CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
                            OrderRecord& parked = *w.bar.AppendParked();
                            parked = w.Order(kRebarNext, 0, 6);
                            parked.createTime = (int32_t)kMorning;
                            w.bar.m_bParkedDirty = 1;
                        }
                        w.Trigger(kMeal, 2000, (int32_t)kMorning);
                        w.Made("trigger");
                        w.Save();
                        w.Made("parked");  // a parked order is on disk with its list
                        w.OpenDay(kNextDay);
                        w.Save();
                    },
                    kNextDay,
                    [](CCrashWorld& w) {
                        w.bar.ResendOrdersOfOpenExchanges();
                        w.Quote(kMeal, 3000);
                    },
                    { { "the held order", "rb2410", '0', '0', 1, "held" } },
                    [](CCrashWorld& w, const std::set<std::string>& made) {
                        CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
                        const int parked = w.bar.m_arParked.GetSize(), conditional = w.bar.m_arConditional.GetSize();
                        EXPECT_EQ(parked, made.count("parked") ? 1 : parked > 1 ? -1 : parked) << "parked orders";
                        EXPECT_EQ(conditional, made.count("trigger") ? 1 : conditional > 1 ? -1 : conditional) << "conditional orders";
                        int held = 0;
                        for (const OrderRecord& o : w.bar.m_arOrders) held += std::strcmp(o.instrumentId, "rb2410") == 0;
                        EXPECT_LE(held, 1) << "held orders";
                    },
                    nullptr });
    // A trigger and a spread fire while their exchange is closed: their orders are held, and go
    // out at the opening, every order of each firing once.
    all.push_back({ "FiringsHeldByAClosedExchange", kDay,
                    [](CCrashWorld& w) {
                        g_ExchangeState[0] = 9;
                        w.Trigger(kRebar, 3500, (int32_t)kMorning);
                        w.Made("trigger");
                        w.Spread(2, (int32_t)kMorning);
                        w.Made("spread");
                        w.Save();
                        SetQuote(kRebar, 3500);
                        w.Quote(kRebarNext, 3520);
                        w.bar.CheckArbitrageOrders();
                        w.Save();
                        platform::AdvanceFakeClock(20000);
                        TheOpening(w);
                        w.Save();
                    },
                    kDay,
                    [](CCrashWorld& w) {
                        w.bar.ResendOrdersOfOpenExchanges();
                        SetQuote(kRebar, 3500);
                        w.Quote(kRebarNext, 3520);
                        w.bar.CheckArbitrageOrders();
                    },
                    { { "the trigger's", "rb2410", '0', '0', 1, "trigger" }, { "leg A", "rb2410", '0', '0', 2, "spread" },
                      { "leg B", "rb2501", '1', '0', 2, "spread" } },
                    nullptr, nullptr });
    // The run sends by itself and for the trader, and the restart comes only once the front is on
    // the next trading day, whose order query lists that day's orders alone: what the run sent and
    // never reached the front is said, never sent again, and what had not gone yet goes on.
    all.push_back({ "ARestartOnTheNextTradingDay", kDay,
                    [](CCrashWorld& w) {
                        g_ExchangeState[0] = 9;
                        w.Place(w.Order(kRebarNext, 0, 2));
                        w.Made("held");
                        w.Trigger(kMeal, 3000, (int32_t)kMorning);
                        w.Made("trigger");
                        w.Save();
                        w.Quote(kMeal, 3000);
                        w.Place(w.Order(kRebar, 0, 3));
                        w.Made("order");
                        platform::AdvanceFakeClock(20000);
                        TheOpening(w);
                        w.Save();
                    },
                    kNextDay,
                    [](CCrashWorld& w) {
                        w.bar.ResendOrdersOfOpenExchanges();
                        w.Quote(kMeal, 3000);
                    },
                    { { "the held order", "rb2501", '0', '0', 2, "held" }, { "the trigger's", "m2409", '0', '0', 1, "trigger" },
                      { "the trader's", "rb2410", '0', '0', 3, "order", true } },
                    nullptr, nullptr });
    // The API refuses the first request of a position stop's firing at once (its link down, flow
    // control): that order leaves the list inside the firing, and the next request still goes out
    // with its own order, once.
    all.push_back({ "ARequestRefusedAtOnceInsideAFiring", kDay,
                    [](CCrashWorld& w) {
                        w.PositionStop(10, 4, (int32_t)kMorning);
                        w.Made("stop");
                        w.Save();
                        w.Api().QueueResults({ -1 });
                        w.Quote(kRebar, 3440);
                        w.Save();
                    },
                    kDay,
                    [](CCrashWorld& w) {
                        w.Quote(kRebar, 3440);
                    },
                    // The refused one is never due again: it may reach the front once at most.
                    { { "today's lots", "rb2410", '1', '3', 4, "refused at once" }, { "the older lots", "rb2410", '1', '1', 6, "stop" } },
                    nullptr, nullptr });
    // Two held orders alike in every way, made in the same second, and one the front refuses go on
    // into the next day, where the opening sends them: the twins go out twice, each once, and the
    // refused one is never sent again (a failed write at the day change among the points).
    all.push_back({ "AlikeHeldOrdersAndARefusalAcrossTheDayChange", kDay,
                    [](CCrashWorld& w) {
                        g_ExchangeState[0] = 9;
                        w.Place(w.Order(kRebar, 0, 2));
                        w.Made("twin");
                        w.Place(w.Order(kRebar, 0, 2));
                        w.Made("twin too");
                        w.Place(w.Order(kRebarNext, 0, kRefusedLots));
                        w.Made("refused");
                        w.Save();
                        w.OpenDay(kNextDay);
                        w.Save();
                        TheOpening(w);
                        w.Save();
                    },
                    kNextDay, [](CCrashWorld& w) { w.bar.ResendOrdersOfOpenExchanges(); },
                    { { "the refused", "rb2501", '0', '0', kRefusedLots, "refused" } },
                    [](CCrashWorld& w, const std::set<std::string>& made) {
                        const int twins = (int)(made.count("twin") + made.count("twin too"));
                        int sent = 0;
                        for (const FrontOrder& f : w.Front().Orders()) sent += std::strcmp(f.instrument, "rb2410") == 0 && f.lots == 2;
                        // One that came late after it was sent again is said naming the order it doubles.
                        int doubled = 0;
                        std::istringstream lines(w.Said());
                        for (std::string line; std::getline(lines, line);)
                            doubled += line.find("报单迟到: rb2410 ") != std::string::npos && line.find("的委托重复") != std::string::npos;
                        EXPECT_EQ(sent, twins + doubled) << "the twins at the front:\n" << w.Said();
                    },
                    nullptr });
    // A re-price of an order with lots filled: its cancel leaves, and its rest goes at the new
    // price once the cancel is answered; the rest and its price are on record before the cancel
    // leaves, so that a kill right after it still sends the rest once.
    all.push_back({ "ARepriceKilledAfterItsCancelLeft", kDay,
                    [](CCrashWorld& w) {
                        w.Place(w.Order(kRebar, 0, 4));
                        w.Made("order");
                        w.Fill(0, 1, false);
                        w.Save();
                        CRepricePrompt prompt;
                        ITradeBarDialogs* const pSaved = g_pTradeBarDialogs;
                        g_pTradeBarDialogs = &prompt;
                        w.bar.RepriceOrders(0, w.bar.m_arOrders[0], 0);
                        g_pTradeBarDialogs = pSaved;
                        w.Made("repriced");
                        w.Save();
                    },
                    kDay, [](CCrashWorld&) {},
                    { { "the order", "rb2410", '0', '0', 4, "order", true },
                      { "its rest", "rb2410", '0', '0', 3, "order", false, "the order", '2', "repriced" } },
                    nullptr, nullptr });
    // A trigger's order on record and not sent when the run was killed: the restart's settlement
    // (the trigger back to watching, its order gone) is killed at each of its points, and the
    // next start sends the trigger's order once.
    all.push_back({ "TheSettlementOfAFiringThatNeverLeft", kDay,
                    [](CCrashWorld& w) {
                        w.Trigger(kRebar, 3500, (int32_t)kMorning);
                        w.Made("trigger");
                        w.Save();
                        w.Quote(kRebar, 3500);
                    },
                    kDay,
                    [](CCrashWorld& w) {
                        w.Quote(kRebar, 3500);
                    },
                    { { "the trigger's", "rb2410", '0', '0', 1, "trigger" } }, nullptr, BeforeFirstRequest });
    return all;
}

std::string ScenarioName(const ::testing::TestParamInfo<size_t>& info) { return Scenarios()[info.param].name; }

// The changes that can fail as a full disk makes them fail: not a flush (a failed flush leaves
// what a kill does), not a store into memory, not a request.
bool CanFail(const Event& e) { return e.kind != Event::kRequest && !e.IsSync() && e.file.rfind("run/", 0) != 0; }

class CrashPointTest : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override {
        if (!m_lab.Stepped()) GTEST_SKIP() << "a build without the test hooks";
    }
    // The book started again on the folder a crash left, logged in on the front's day, run on,
    // and checked.
    void Check(const Scenario& s, const Disk& at, int32_t nDay, const std::string& point, FrontLag lag = FrontLag::None) {
        SCOPED_TRACE(point);
        m_lab.Restart(at, kCheckSession, nDay, lag, s.again, [&](CCrashWorld& w) {
            const std::set<std::string> made = MadeIn(m_lab.Folder());
            CheckRestart(w, s.intents, made, w.Said());
            if (s.check) s.check(w, made);
        });
    }
    // A run whose every point is a crash: the folder before each distinct event (a flush leaves
    // the folder as it was), at its end, after each change that fails, and for the first run
    // after a byte of its send record changed.
    void EveryPoint(const Scenario& s, const char* what, const Disk* from, int32_t nSession, int32_t nDay,
                    const std::function<void(CCrashWorld&)>& run, int32_t nCheckDay) {
        CEventLog whole(m_lab.Folder());
        whole.bSnapshots = true;
        m_lab.Run(from, nSession, nDay, run, whole);
        ASSERT_FALSE(whole.events.empty());
        // The same events at every run: a point is the same point each time.
        CEventLog second(m_lab.Folder());
        m_lab.Run(from, nSession, nDay, run, second);
        ASSERT_EQ(whole.events.size(), second.events.size()) << what;
        for (size_t k = 0; k < whole.events.size(); ++k)
            ASSERT_EQ(whole.events[k], second.events[k]) << what << ": event " << k << " " << whole.events[k].Text() << " was "
                                                         << second.events[k].Text() << " the second time";
        const size_t n = whole.events.size();
        // The events in the test's output, to compare runs in other processes (--gtest_output=xml).
        std::string list;
        for (const Event& e : whole.events) list += (list.empty() ? "" : "; ") + e.Text();
        RecordProperty(std::string(what) == "the run" ? "events" : "settlement_events", (int)n);
        RecordProperty(std::string(what) == "the run" ? "event_list" : "settlement_event_list", list);
        std::set<uint64_t> seen;
        for (size_t k = 0; k <= n; ++k) {
            const std::string point = std::string(s.name) + ": " + what + " killed " +
                                      (k < n ? "before event " + std::to_string(k) + " of " + std::to_string(n) + " (" + whole.events[k].Text() + ")"
                                             : "at its end");
            Disk at = k < n ? whole.before[k] : whole.end;
            if (seen.insert(at.Hash()).second) Check(s, at, nCheckDay, point);
            if (HasFailure()) return;
            // The last request still in the killed program's socket, never at the front.
            // The front held it past the restart's first order query (a loaded front), and lets it
            // go before the query after the delay or only after that one.
            Disk held = at;
            if (held.HoldRequests(nSession, 1) == 1 && seen.insert(held.Hash()).second) {
                Check(s, held, nCheckDay, point + ", its last request held by the front until the recheck", FrontLag::LetGoBetween);
                Check(s, held, nCheckDay, point + ", its last request held by the front past the recheck", FrontLag::LetGoAfter);
            }
            if (HasFailure()) return;
            if (at.LoseRequests(nSession, 1) == 1 && seen.insert(at.Hash()).second) Check(s, at, nCheckDay, point + ", its last request lost");
            if (HasFailure()) return;
        }
        for (size_t k = 0; k < n; ++k) {
            if (!CanFail(whole.events[k])) continue;
            CEventLog failed(m_lab.Folder());
            failed.nFailAt = (int)k;
            m_lab.Run(from, nSession, nDay, run, failed);
            Check(s, failed.end, nCheckDay, std::string(s.name) + ": " + what + " with event " + std::to_string(k) + " failing (" +
                                                whole.events[k].Text() + ")");
            if (HasFailure()) return;
        }
    }

    CCrashLab m_lab;
};

// Each scenario in a process of its own, beside the others.
TEST_P(CrashPointTest, EveryPointLeavesABookThatSendsEachIntentOnce_OwnProcess) {
    const Scenario s = Scenarios()[GetParam()];
    if (s.settleFrom) {
        // Killed once, then the settlement at each of its points.
        CEventLog run(m_lab.Folder());
        run.bSnapshots = true;
        m_lab.Run(nullptr, kRunSession, s.day, s.run, run);
        const size_t k = s.settleFrom(run.events);
        ASSERT_LT(k, run.events.size());
        const Disk killed = run.before[k];
        EveryPoint(s, "the settlement", &killed, kSettleSession, s.restartDay, [](CCrashWorld& w) { w.LogInAgain(); }, s.restartDay);
        return;
    }
    EveryPoint(s, "the run", nullptr, kRunSession, s.day, s.run, s.restartDay);
    if (HasFailure()) return;
    // One byte of an entry in the middle of the send record changed, at a quarter, half and three
    // quarters of it.
    CEventLog whole(m_lab.Folder());
    m_lab.Run(nullptr, kRunSession, s.day, s.run, whole);
    for (int quarter = 1; quarter <= 3; ++quarter) {
        Disk damaged = whole.end;
        std::string* sent = damaged.Find("LrTrade/" + std::to_string(s.restartDay) + "Sent");
        if (!sent || sent->empty()) break;
        (*sent)[sent->size() * quarter / 4] ^= 0x5A;
        Check(s, damaged, s.restartDay, std::string(s.name) + ": a byte changed at " + std::to_string(quarter) + "/4 of the send record");
        if (HasFailure()) return;
    }
}

// The harness's folder before an event is what a real kill there leaves: a child process run to
// that event and killed (SIGKILL) leaves the same files (by name, temporary ones without what
// makes them unique, and bytes) as the run took there, at every event of a scenario with a
// firing's two requests. So a point is also the same point in a process of its own.
TEST(CrashHarnessTest, AKillLeavesTheFolderTheRunTookBeforeTheEvent_OwnProcess) {
    const Scenario s = Scenarios()[2];  // the spread's legs
    CCrashLab lab;
    if (!lab.Stepped()) GTEST_SKIP() << "a build without the test hooks";
    CEventLog whole(lab.Folder());
    whole.bSnapshots = true;
    lab.Run(nullptr, kRunSession, s.day, s.run, whole);
    const auto book = [](const Disk& d) {
        std::vector<std::pair<std::string, std::string>> files;
        for (const Disk::File& f : d.files)
            if (f.path.rfind("LrTrade", 0) == 0 || f.path.rfind("run/", 0) == 0 || f.path == "front" || f.path == "made")
                files.emplace_back(StableFileName(f.path), f.bytes);
        std::sort(files.begin(), files.end());
        return files;
    };
    for (size_t k = 0; k < whole.events.size(); ++k) {
        const pid_t child = fork();
        if (child == 0) {
            CEventLog killed(lab.Folder());
            killed.nKillAt = (int)k;
            lab.Run(nullptr, kRunSession, s.day, s.run, killed);
            _exit(0);  // not reached
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "event " << k;
        EXPECT_EQ(book(Disk::Take(lab.Folder())), book(whole.before[k])) << "killed before event " << k << " (" << whole.events[k].Text() << ")";
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CrashPointTest, ::testing::Range<size_t>(0, Scenarios().size()), ScenarioName);

}  // namespace
}  // namespace crashpoint

// Seeded random sequences of what the book does (orders placed, held for the opening and sent at
// it, refused; triggers, spreads and split position stops made, fired or cancelled; a rest and a
// reverse; parked orders; fills and cancels at the front; a day change; saves and copies of the
// send record at any moment), each run whole with the folder taken before every event
// (CrashHarness.h), then started again on a point of it the seed picks, its front having lost the
// killed run's last orders or not, and checked as the crash points are. A failing sequence is cut
// down to the fewest steps that still fail and printed with its seed.
//
// CI runs a few hundred sequences from fixed seeds; LIRANO_CRASH_SEQUENCES=N and
// LIRANO_CRASH_SEED=S run N of them from S instead (scripts/crash-sequences N S), and
// LIRANO_CRASH_EVERY_POINT=1 starts each again on every one of its points.
//
// An operation is a function that adds a step to the sequence (what it does to the world) and the
// intents it brings, the checks and what a restart does to bring them due again; the table
// kOperations draws them by weight. The front's answer to the restart's order query is a
// FrontAnswer.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "market/TradeState.h"
#include "tests/trading/bar/CrashHarness.h"
#include "trading/book/OrderStatus.h"

namespace crashsequence {
namespace {

using namespace crash;

constexpr int32_t kRunSession = 100, kCheckSession = 300;
const char* const kInstruments[3] = { "rb2410", "m2409", "rb2501" };

struct Step {
    std::string text;  // what it does, as a failure prints it
    std::function<void(CCrashWorld&)> run;
};

// A sequence as its operations build it, and what they need to know of the steps before.
struct Sequence {
    std::vector<Step> steps;
    std::vector<Intent> intents;
    // What a restart does to bring the intents due again, and what it checks beyond them.
    std::vector<std::function<void(CCrashWorld&)>> again;
    std::vector<std::function<void(CCrashWorld&, const std::set<std::string>&)>> checks;

    // Each intent's and each record's lots are its own, so that each order at the front matches
    // one intent; the front refuses only kRefusedLots, which no other intent has.
    int32_t Lots() {
        while (m_used.count(m_nLots)) ++m_nLots;
        m_used.insert(m_nLots);
        return m_nLots++;
    }
    // Lots made of others, kept from the later ones.
    bool Reserve(int32_t lots) { return m_used.insert(lots).second; }
    std::string Tag(const char* what) { return what + std::to_string(steps.size()); }
    bool bShfeClosed { false };
    bool bDayChanged { false };
    bool bRefused[3][2] {};  // per contract and side, a refused order
    struct Watching {
        int contract;
        int32_t lots;
        std::string tag;
    };
    std::vector<Watching> triggers;  // triggers that have not fired or been cancelled
    std::vector<Watching> working;   // trader's orders at the front that nothing has ended yet
    int nSpreads { 0 }, nStops { 0 };

private:
    int32_t m_nLots { kRefusedLots + 1 };
    std::set<int32_t> m_used;
};

using Rng = std::mt19937_64;

int Pick(Rng& rng, int n) { return (int)(rng() % (uint64_t)n); }

// The index of the order of the contract and lots the run placed; -1 when the book has none.
int FindOrder(CCrashWorld& w, int contract, int32_t lots) {
    CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
    for (int i = 0; i < w.bar.m_arOrders.GetSize(); ++i) {
        const OrderRecord& o = w.bar.m_arOrders[i];
        if (o.lots == lots && std::strcmp(o.instrumentId, kInstruments[contract]) == 0) return i;
    }
    return -1;
}

int IndexOf(int contract) { return contract == 0 ? kRebar : contract == 1 ? kMeal : kRebarNext; }
bool OnShfe(int contract) { return contract != 1; }

// The records of the contract and lots a restarted book holds are there once at most.
void AtMostOnce(Sequence& s, const char* what, int contract, int32_t lots) {
    s.checks.push_back([what, contract, lots](CCrashWorld& w, const std::set<std::string>&) {
        CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
        int n = 0;
        for (const ConditionalOrderRecord& c : w.bar.m_arConditional)
            n += c.order.lots == lots && std::strcmp(c.order.instrumentId, kInstruments[contract]) == 0;
        for (const ArbitrageOrderRecord& a : w.bar.m_arArbitrage) n += a.copies == lots;
        EXPECT_LE(n, 1) << what << " of " << lots << " lots is there " << n << " times";
    });
}

// ---- the operations ------------------------------------------------------------------------

void PlaceOrder(Sequence& s, Rng& rng) {
    const int contract = Pick(rng, 3);
    const bool bSell = Pick(rng, 2) != 0;
    const int32_t lots = s.Lots();
    const std::string tag = s.Tag("order");
    // Held while its exchange takes none, the program sends it at the opening.
    const bool bHeld = OnShfe(contract) && s.bShfeClosed;
    s.steps.push_back({ std::string(bHeld ? "place (held) " : "place ") + (bSell ? "a sell of " : "a buy of ") + std::to_string(lots) + " " +
                            kInstruments[contract],
                        [=](CCrashWorld& w) {
                            w.Place(w.Order(IndexOf(contract), bSell ? ORDER_SELL : 0, lots));
                            w.Made(tag);
                        } });
    s.intents.push_back({ tag, kInstruments[contract], bSell ? '1' : '0', '0', lots, tag, !bHeld });
    if (!bHeld) s.working.push_back({ contract, lots, tag });
}

void HoldAndPlace(Sequence& s, Rng& rng) {
    s.bShfeClosed = true;
    s.steps.push_back({ "SHFE closes", [](CCrashWorld&) { g_ExchangeState[0] = 9; } });
    const int contract = Pick(rng, 2) ? 0 : 2;
    const int32_t lots = s.Lots();
    const std::string tag = s.Tag("held");
    s.steps.push_back({ "place (held) a buy of " + std::to_string(lots) + " " + kInstruments[contract], [=](CCrashWorld& w) {
                           w.Place(w.Order(IndexOf(contract), 0, lots));
                           w.Made(tag);
                       } });
    s.intents.push_back({ tag, kInstruments[contract], '0', '0', lots, tag });
}

void Opening(Sequence& s, Rng&) {
    if (!s.bShfeClosed) return;
    s.bShfeClosed = false;
    s.steps.push_back({ "SHFE opens: the held orders go", [](CCrashWorld& w) {
                           w.bar.OnExchangeStatus(0, 8, 0);
                           w.Answer();
                       } });
}

void Refused(Sequence& s, Rng& rng) {
    const int contract = Pick(rng, 3), side = Pick(rng, 2);
    if (s.bRefused[contract][side] || (OnShfe(contract) && s.bShfeClosed)) return;
    s.bRefused[contract][side] = true;
    const std::string tag = s.Tag("refused");
    s.steps.push_back({ std::string("place a ") + (side ? "sell" : "buy") + " the front refuses, " + kInstruments[contract],
                        [=](CCrashWorld& w) {
                            w.Place(w.Order(IndexOf(contract), side ? ORDER_SELL : 0, kRefusedLots));
                            w.Made(tag);
                            w.Answer();
                        } });
    s.intents.push_back({ tag, kInstruments[contract], side ? '1' : '0', '0', kRefusedLots, tag, true });
}

void Trigger(Sequence& s, Rng& rng) {
    const int contract = Pick(rng, 3);
    const int32_t lots = s.Lots();
    const std::string tag = s.Tag("trigger");
    const int32_t created = (int32_t)kMorning + (int32_t)s.steps.size();
    s.steps.push_back({ "a trigger of " + std::to_string(lots) + " " + kInstruments[contract] + " at 3500", [=](CCrashWorld& w) {
                           w.Trigger(IndexOf(contract), 3500, created, lots);
                           w.Made(tag);
                       } });
    s.intents.push_back({ tag, kInstruments[contract], '0', '0', lots, tag, false, "", 0, "", "cancel-" + tag });
    s.triggers.push_back({ contract, lots, tag });
    AtMostOnce(s, "a trigger", contract, lots);
}

// The contract's price touches 3500: its watching triggers fire (never while its exchange is
// closed: an order held by a closed exchange is a firing of its own kind).
void FireTriggers(Sequence& s, Rng& rng) {
    const int contract = Pick(rng, 3);
    if (OnShfe(contract) && s.bShfeClosed) return;
    std::erase_if(s.triggers, [&](const Sequence::Watching& t) { return t.contract == contract; });
    s.steps.push_back({ std::string(kInstruments[contract]) + " touches 3500: its triggers fire", [=](CCrashWorld& w) {
                           w.Quote(IndexOf(contract), 3500);
                           SetQuote(IndexOf(contract), 4000);
                       } });
}

void CancelTrigger(Sequence& s, Rng& rng) {
    if (s.triggers.empty()) return;
    const size_t n = (size_t)Pick(rng, (int)s.triggers.size());
    const Sequence::Watching t = s.triggers[n];
    s.triggers.erase(s.triggers.begin() + (long)n);
    s.steps.push_back({ "the trader cancels the trigger of " + std::to_string(t.lots) + " " + kInstruments[t.contract], [=](CCrashWorld& w) {
                           CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
                           for (int i = 0; i < w.bar.m_arConditional.GetSize(); ++i) {
                               ConditionalOrderRecord& c = w.bar.m_arConditional[i];
                               if (c.order.lots != t.lots || std::strcmp(c.order.instrumentId, kInstruments[t.contract]) != 0 || c.stage > 1) continue;
                               const ConditionalOrderRecord before = c;
                               c.stage |= STAGE_CANCELLED;
                               w.bar.m_bConditionalDirty = 1;
                               w.bar.RecordChange(BOOK_CONDITIONAL, i, &before);
                               lock.Unlock();
                               w.Made("cancel-" + t.tag);
                               return;
                           }
                       } });
}

void Spread(Sequence& s, Rng&) {
    const int32_t copies = s.Lots();
    const std::string tag = s.Tag("spread");
    const int32_t created = (int32_t)kMorning + (int32_t)s.steps.size();
    ++s.nSpreads;
    s.steps.push_back({ "a spread of " + std::to_string(copies) + " of each leg", [=](CCrashWorld& w) {
                           w.Spread(copies, created);
                           w.Made(tag);
                       } });
    s.intents.push_back({ tag + " leg A", "rb2410", '0', '0', copies, tag });
    s.intents.push_back({ tag + " leg B", "rb2501", '1', '0', copies, tag });
    AtMostOnce(s, "a spread", 0, copies);
}

void FireSpreads(Sequence& s, Rng&) {
    if (s.nSpreads == 0 || s.bShfeClosed) return;
    s.nSpreads = 0;
    s.steps.push_back({ "the spreads fire", [](CCrashWorld& w) { w.bar.CheckArbitrageOrders(); } });
}

void PositionStop(Sequence& s, Rng&) {
    int32_t today = s.Lots(), older = s.Lots();
    while (!s.Reserve(today + older)) older = s.Lots();
    const std::string tag = s.Tag("stop");
    const int32_t created = (int32_t)kMorning + (int32_t)s.steps.size();
    ++s.nStops;
    s.steps.push_back({ "a position stop of " + std::to_string(today + older) + " rb2410, " + std::to_string(today) + " of them today's",
                        [=](CCrashWorld& w) {
                            w.PositionStop(today + older, today, created);
                            w.Made(tag);
                        } });
    s.intents.push_back({ tag + " today's", "rb2410", '1', '3', today, tag });
    s.intents.push_back({ tag + " older", "rb2410", '1', '1', older, tag });
    AtMostOnce(s, "a position stop", 0, today + older);
}

void FireStops(Sequence& s, Rng&) {
    if (s.nStops == 0 || s.bShfeClosed) return;
    s.nStops = 0;
    std::erase_if(s.triggers, [](const Sequence::Watching& t) { return t.contract == 0; });
    s.steps.push_back({ "rb2410 falls to 3440: its stops (and triggers) fire", [](CCrashWorld& w) {
                           w.Quote(kRebar, 3440);
                           SetQuote(kRebar, 4000);
                       } });
}

void RestOrReverse(Sequence& s, Rng& rng) {
    if (s.bShfeClosed) return;
    const bool bRest = Pick(rng, 2) != 0;
    const std::string tag = s.Tag(bRest ? "rest" : "reverse");
    if (bRest) {
        // Filled in part, the rest cancelled: the program sends the rest again, its lots too a
        // number of its own.
        const int32_t rest = s.Lots(), lots = s.Lots();
        const int32_t filled = lots - rest;
        s.steps.push_back({ "place " + std::to_string(lots) + " rb2410 to send its rest again; " + std::to_string(filled) +
                                " fill and the rest is cancelled",
                            [=](CCrashWorld& w) {
                                OrderRecord first = w.Order(kRebar, 0, lots);
                                first.handlingFlags = 0x10;
                                first.resendPrice = 3490;
                                w.Place(first);
                                w.Made(tag);
                                w.Fill(FindOrder(w, 0, lots), filled, true);
                            } });
        s.intents.push_back({ tag, "rb2410", '0', '0', lots, tag, true });
        s.intents.push_back({ tag + " its rest", "rb2410", '0', '0', rest, tag, false, tag, '2' });
        return;
    }
    const int32_t lots = s.Lots();
    s.steps.push_back({ "close " + std::to_string(lots) + " rb2501 to open them again; it fills", [=](CCrashWorld& w) {
                           OrderRecord close = w.Order(kRebarNext, ORDER_SELL | ORDER_CLOSE_TODAY, lots);
                           close.originStage = ORIGIN_STAGE_REVERSE;
                           w.Place(close);
                           w.Made(tag);
                           w.Fill(FindOrder(w, 2, lots), lots, false);
                       } });
    s.intents.push_back({ tag, "rb2501", '1', '3', lots, tag, true });
    s.intents.push_back({ tag + " its reverse", "rb2501", '1', '0', lots, tag, false, tag, '0' });
}

void Parked(Sequence& s, Rng&) {
    const int32_t lots = s.Lots();
    const std::string tag = s.Tag("parked");
    s.steps.push_back({ "park " + std::to_string(lots) + " rb2501, saved", [=](CCrashWorld& w) {
                           {
                               CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
                               OrderRecord& parked = *w.bar.AppendParked();
                               parked = w.Order(kRebarNext, 0, lots);
                               parked.createTime = (int32_t)kMorning;
                               w.bar.m_bParkedDirty = 1;
                           }
                           w.Save();
                           w.Made(tag);  // a parked order is on disk with its list
                       } });
    s.checks.push_back([=](CCrashWorld& w, const std::set<std::string>& made) {
        CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
        int n = 0;
        for (const OrderRecord& o : w.bar.m_arParked) n += o.lots == lots;
        if (made.count(tag)) EXPECT_EQ(n, 1) << "the parked order of " << lots;
        else EXPECT_LE(n, 1) << "the parked order of " << lots;
    });
}

void FrontEnds(Sequence& s, Rng& rng) {
    if (s.working.empty()) return;
    const size_t n = (size_t)Pick(rng, (int)s.working.size());
    const Sequence::Watching o = s.working[n];
    s.working.erase(s.working.begin() + (long)n);
    if (Pick(rng, 2)) {
        s.steps.push_back({ "the front fills the order of " + std::to_string(o.lots) + " " + kInstruments[o.contract],
                            [=](CCrashWorld& w) { w.Fill(FindOrder(w, o.contract, o.lots), o.lots, false); } });
        return;
    }
    s.steps.push_back({ "the trader cancels the order of " + std::to_string(o.lots) + " " + kInstruments[o.contract], [=](CCrashWorld& w) {
                           const int i = FindOrder(w, o.contract, o.lots);
                           CSingleLock lock(&w.bar.m_mtxOrderBook, TRUE);
                           if (i < 0) return;
                           OrderRecord order = w.bar.m_arOrders[i];
                           lock.Unlock();
                           w.bar.CancelOrder(order, 1);
                       } });
}

void DayChange(Sequence& s, Rng&) {
    if (s.bDayChanged) return;
    s.bDayChanged = true;
    s.working.clear();  // the new day's book holds none of them
    s.steps.push_back({ "the front moves to the next trading day", [](CCrashWorld& w) {
                           w.OpenDay(kNextDay);
                           w.Save();
                       } });
}

void Save(Sequence& s, Rng& rng) {
    switch (Pick(rng, 3)) {
    case 0: s.steps.push_back({ "the periodic save", [](CCrashWorld& w) { w.Save(); } }); break;
    case 1:
        s.steps.push_back({ "the orders list saved alone", [](CCrashWorld& w) {
                               w.bar.SaveChangedBookList(BOOK_ORDERS);
                               w.bar.FlushOrderBook();
                           } });
        break;
    default: s.steps.push_back({ "the send record copied on", [](CCrashWorld& w) { w.bar.WaitSendRecordFlushed(); } }); break;
    }
}

struct Operation {
    void (*add)(Sequence&, Rng&);
    int weight;
};
const Operation kOperations[] = {
    { PlaceOrder, 3 }, { HoldAndPlace, 1 }, { Opening, 2 }, { Refused, 1 }, { Trigger, 3 },      { FireTriggers, 3 },
    { CancelTrigger, 1 }, { Spread, 1 },     { FireSpreads, 2 }, { PositionStop, 1 }, { FireStops, 2 }, { RestOrReverse, 1 },
    { Parked, 1 },     { FrontEnds, 2 },     { DayChange, 1 }, { Save, 4 },
};

// What a restart does first, whatever the steps: every price at its triggers and stops, every
// exchange open (StartOfRun), the spreads checked, what is held sent.
void Again(CCrashWorld& w) {
    for (int i = 0; i < 3; ++i) SetQuote(i, 3500);
    w.bar.CheckConditionalOrders();
    w.Quote(kRebar, 3440);
    w.bar.CheckArbitrageOrders();
    w.bar.ResendOrdersOfOpenExchanges();
}

Sequence MakeSequence(uint64_t seed) {
    Rng rng(seed);
    Sequence s;
    int total = 0;
    for (const Operation& op : kOperations) total += op.weight;
    const int nSteps = 3 + Pick(rng, 8);
    while ((int)s.steps.size() < nSteps) {
        int draw = Pick(rng, total);
        for (const Operation& op : kOperations) {
            if ((draw -= op.weight) >= 0) continue;
            op.add(s, rng);
            break;
        }
    }
    return s;
}

// ---- runs ----------------------------------------------------------------------------------

// How the front answers the restart's order queries: the killed run's last orders it took and
// had not answered may never have reached it (still in the killed program's socket), or it may
// list them only later (a loaded front), before the query asked for after the delay or after it.
struct FrontAnswer {
    int nLost { 0 };
    int nHeld { 0 };
    FrontLag lag { FrontLag::None };
};

struct Point {
    size_t event;  // the event before which the run was killed; events.size(): its end
    FrontAnswer answer;
};

class CSequenceRunner {
public:
    explicit CSequenceRunner(CCrashLab& lab) : m_lab(lab) {}
    // The sequence run whole, the folder taken before each event, or before the one the log asks.
    void Run(const Sequence& s, CEventLog& log, bool bEveryPoint = true) const {
        log.bSnapshots = bEveryPoint;
        m_lab.Run(nullptr, kRunSession, kDay, [&](CCrashWorld& w) {
            for (const Step& step : s.steps) step.run(w);
        }, log);
    }
    // The restart at the point and its checks; failures go to the test.
    void Check(const Sequence& s, const CEventLog& log, const Point& p) const {
        const size_t n = log.events.size();
        Disk at = p.event < n ? log.before[p.event] : log.end;
        const int32_t nDay = p.event < n ? log.days[p.event] : log.endDay;
        // A request lost on a day before the front's is said at the restart; one held is the
        // front's day's.
        at.LoseRequests(kRunSession, p.answer.nLost);
        const FrontLag lag = at.HoldRequests(kRunSession, p.answer.nHeld, nDay) > 0 ? p.answer.lag : FrontLag::None;
        m_lab.Restart(at, kCheckSession, nDay, lag, Again, [&](CCrashWorld& w) {
            const std::set<std::string> made = MadeIn(m_lab.Folder());
            CheckRestart(w, s.intents, made, w.Said());
            for (const auto& check : s.checks) check(w, made);
        });
    }
    // Whether the restart at the point fails, its failures kept from the test.
    bool Fails(const Sequence& s, const CEventLog& log, const Point& p) const {
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
            Check(s, log, p);
        }
        for (int i = 0; i < results.size(); ++i)
            if (results.GetTestPartResult(i).failed()) return true;
        return false;
    }
    // A point of the sequence where it fails with the answer, if one; the first.
    bool FailingPoint(const Sequence& s, const FrontAnswer& answer, Point& out) const {
        CEventLog log(m_lab.Folder());
        Run(s, log);
        for (size_t k = 0; k <= log.events.size(); ++k) {
            if (!Fails(s, log, { k, answer })) continue;
            out = { k, answer };
            return true;
        }
        return false;
    }

private:
    CCrashLab& m_lab;
};

std::string Describe(const Sequence& s, const CEventLog& log, const Point& p) {
    std::ostringstream out;
    for (size_t i = 0; i < s.steps.size(); ++i) out << "  " << i + 1 << ". " << s.steps[i].text << "\n";
    out << "  killed " << (p.event < log.events.size() ? "before event " + std::to_string(p.event) + " of " + std::to_string(log.events.size()) + " (" +
                                                             log.events[p.event].Text() + ")"
                                                       : "at its end")
        << (p.answer.nLost ? ", the front lost the last " + std::to_string(p.answer.nLost) + " order(s) it took without a word back, if so many"
                           : "")
        << (p.answer.nHeld ? ", the front held the last " + std::to_string(p.answer.nHeld) +
                                 " order(s) it took without a word back, if so many, and let them go " +
                                 (p.answer.lag == FrontLag::LetGoBetween ? "before the restart's second order query" : "after it")
                           : "")
        << "\n";
    return out.str();
}

uint64_t EnvNumber(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// The sequences of CI: kShards processes of kPerShard each.
constexpr int kShards = 4, kPerShard = 75;
constexpr uint64_t kFirstSeed = 138000;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sequence running now, named when a sanitizer ends the process inside it.
uint64_t g_nRunningSeed = 0;
void SayRunningSeed() {
    std::fprintf(stderr, "in sequence %llu (scripts/crash-sequences 1 %llu runs it alone)\n", (unsigned long long)g_nRunningSeed,
                 (unsigned long long)g_nRunningSeed);
}
#endif

class CrashSequenceTest : public ::testing::TestWithParam<int> {};

TEST_P(CrashSequenceTest, EachSequenceKilledAnywhereSendsEachIntentOnce_OwnProcess) {
    const bool bChosen = std::getenv("LIRANO_CRASH_SEQUENCES") != nullptr;
    if (bChosen && GetParam() != 0) GTEST_SKIP() << "the chosen sequences run in the first shard";
    const uint64_t nSequences = bChosen ? EnvNumber("LIRANO_CRASH_SEQUENCES", 1) : kPerShard;
    const uint64_t first = bChosen ? EnvNumber("LIRANO_CRASH_SEED", kFirstSeed) : kFirstSeed + (uint64_t)GetParam() * kPerShard;
    const bool bEveryPoint = EnvNumber("LIRANO_CRASH_EVERY_POINT", 0) != 0;
    CCrashLab lab;
    if (!lab.Stepped()) GTEST_SKIP() << "a build without the test hooks";
    const CSequenceRunner runner(lab);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    __sanitizer_set_death_callback(SayRunningSeed);
#endif
    for (uint64_t seed = first; seed < first + nSequences; ++seed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        g_nRunningSeed = seed;
#endif
        Sequence s = MakeSequence(seed);
        Rng rng(seed * 7919);
        // One point drawn evenly among the events and the end as the run goes (each event replaces
        // the point drawn so far one time in as many as it is), the folder taken at the points
        // drawn only: a few times a run.
        size_t nKilled = 0;
        CEventLog log(lab.Folder());
        log.snapshotBefore = [&](size_t k) {
            if (Pick(rng, (int)k + 1) != 0) return false;
            if (nKilled < log.before.size()) log.before[nKilled] = Disk {};
            nKilled = k;
            return true;
        };
        runner.Run(s, log, bEveryPoint);
        const size_t n = log.events.size();
        if (Pick(rng, (int)n + 1) == 0) nKilled = n;
        std::vector<Point> points;
        const auto answer = [&] {
            const int n = Pick(rng, 4) == 0 ? 2 : 1;
            switch (Pick(rng, 4)) {
            case 0: return FrontAnswer {};
            case 1: return FrontAnswer { n };
            case 2: return FrontAnswer { 0, n, FrontLag::LetGoBetween };
            default: return FrontAnswer { 0, n, FrontLag::LetGoAfter };
            }
        };
        if (bEveryPoint) {
            for (size_t k = 0; k <= n; ++k) points.push_back({ k, answer() });
        } else {
            points.push_back({ nKilled, answer() });
        }
        for (const Point& p : points) {
            if (!runner.Fails(s, log, p)) continue;
            // The fewest steps that still fail, at any point, with the same answer of the front.
            Point fails = p;
            for (size_t i = 0; i < s.steps.size();) {
                Sequence shorter = s;
                shorter.steps.erase(shorter.steps.begin() + (long)i);
                Point at;
                if (runner.FailingPoint(shorter, fails.answer, at)) {
                    s = std::move(shorter);
                    fails = at;
                } else {
                    ++i;
                }
            }
            CEventLog shortest(lab.Folder());
            runner.Run(s, shortest);
            runner.Check(s, shortest, fails);  // its failures, in full
            ADD_FAILURE() << "sequence " << seed << " fails (scripts/crash-sequences 1 " << seed << " runs it alone); its fewest failing steps:\n"
                          << Describe(s, shortest, fails);
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, CrashSequenceTest, ::testing::Range(0, kShards));

}  // namespace
}  // namespace crashsequence

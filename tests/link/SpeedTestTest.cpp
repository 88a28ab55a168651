// The UDP speed test against simulated stations on loopback: what is counted, in which order,
// and what is ignored.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "link/UdpTestSpeed.h"
#include "platform/net/AsyncSocket.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/wm/Wnd.h"
#include "tools/station/StationServer.h"

namespace {

// Records a copy of the results at every WM_SPEEDTEST_RESULT.
class CResultWnd : public CWnd {
public:
    // Points at the caller's pointer, not at the records, so when MakeRecords swaps the array the
    // next report reads the new one. MakeRecords sets count along with it, and the two must match
    // because the copy below runs to *ppResults + count.
    ST_TestSpeedResult** ppResults { nullptr };
    int count { 0 };
    std::vector<std::vector<ST_TestSpeedResult>> reports;

    bool Create() { return CreateEx(0, nullptr, "speed", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SPEEDTEST_RESULT) {
            // The message carries no data of its own. The receiver reads the records through
            // ppResults, and the copy taken here keeps each report as it stood, whatever is
            // counted later.
            EXPECT_EQ(wParam, 0u);
            EXPECT_EQ(lParam, 0);
            reports.emplace_back(*ppResults, *ppResults + count);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The index of the one station whose replies grew between two reports.
int Grown(const std::vector<ST_TestSpeedResult>& before, const std::vector<ST_TestSpeedResult>& after) {
    // Stays -1 if no record grew and becomes -2 if more than one did, so a test that expects a
    // station index fails in both cases. The before list must be at least as long as after.
    int grown = -1;
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i].replies != before[i].replies) {
            if (grown >= 0) return -2;
            grown = (int)i;
        }
    }
    return grown;
}

// Builds the 64 bytes a station sends back. The first 14 come from the probe: complement at 0,
// index at 4, pass at 8, tick at 10. The station's limit goes to 30 and its load to 34, the rest
// stays zero. These offsets are not multiples of four, hence memcpy instead of a cast.
std::vector<BYTE> EchoOf(const std::vector<BYTE>& probe, DWORD limit = 0, DWORD load = 0) {
    std::vector<BYTE> echo(64, 0);
    std::memcpy(echo.data(), probe.data(), 14);
    std::memcpy(&echo[30], &limit, 4);
    std::memcpy(&echo[34], &load, 4);
    return echo;
}

}  // namespace

class SpeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        ASSERT_TRUE(m_Notify.Create());
    }
    void TearDown() override {
        // The test object goes first, while the stations and the window its worker and reports use
        // still exist. The real clock then comes back, so a fake one set by a test does not leak
        // into the next, and what is still queued is drained last.
        m_pTest.reset();
        platform::UseRealClock();
        platform::ProcessPendingEvents();
    }

    CStationServer& AddStation(int delayMs = 0, DWORD limit = 0, DWORD load = 0) {
        StationConfig cfg;
        cfg.nUdpDelayMs = delayMs;
        cfg.nStationLimit = limit;
        cfg.nStationLoad = load;
        // Held by pointer, so the reference returned here stays valid when a later AddStation
        // makes the vector grow.
        m_Stations.push_back(std::make_unique<CStationServer>(cfg));
        EXPECT_TRUE(m_Stations.back()->Start(0));
        EXPECT_TRUE(m_Stations.back()->AnswersProbes());
        return *m_Stations.back();
    }

    // The caller's records and the test object on a free local port.
    void MakeTest(int count, UINT localPort = 0) {
        // The records must exist before the test object, which gets the address of m_pResults and
        // the count that goes with it.
        MakeRecords(count);
        m_pTest = std::make_unique<CUdpTestSpeed>(&m_pResults, count, &m_Notify, localPort);
    }
    void MakeRecords(int count) {
        // This assignment frees the old array while m_pResults still points at it, until the line
        // below replaces it. With a test object alive, call this under its Lock() and give it the
        // new count there too.
        m_Records = std::make_unique<ST_TestSpeedResult[]>((size_t)count);
        std::memset(m_Records.get(), 0, sizeof(ST_TestSpeedResult) * (size_t)count);
        m_pResults = m_Records.get();
        m_Notify.ppResults = &m_pResults;
        m_Notify.count = count;
    }

    int Probe(int index, int pass) { return Probe(m_pTest.get(), index, pass); }
    // From a worker: the object itself, never the owner's pointer, which is cleared before the
    // object is destroyed.
    int Probe(CUdpTestSpeed* pTest, int index, int pass) {
        // The index picks both the station and the record its echo is counted in. The port passed
        // is the station's own; the probe itself goes to the next one up.
        return pTest->SendProbe(index, (int16_t)pass, "127.0.0.1", m_Stations[(size_t)index]->Port());
    }

    // The worker as the login dialog runs it: every station once per pass, 10 ms apart.
    void RunPasses(int passes) {
        // Taken here on the test's thread, so the worker never reads m_pTest. The worker does read
        // m_Stations, so no station may be added while it runs.
        CUdpTestSpeed* t = m_pTest.get();
        ASSERT_TRUE(t->StartWorker([this, t, passes] {
            // Passes count from 1, since an echo with pass 0 is not counted. The stop request is
            // looked at between passes, so a stop can take as long as one whole pass, about 10 ms
            // per station.
            for (int pass = 1; pass <= passes && !t->IsStopRequested(); ++pass) {
                for (size_t j = 0; j < m_Stations.size(); ++j) {
                    Probe(t, (int)j, pass);
                    Sleep(10);
                }
            }
        }));
    }

    bool Pump(const std::function<bool()>& done, int timeoutMs = 5000) { return platform::PumpUntil(done, timeoutMs); }
    // The condition never holds, so events are handled for the full time. Tests use it to show
    // that something does not happen.
    void PumpFor(int ms) { platform::PumpUntil([] { return false; }, ms); }
    const ST_TestSpeedResult& Result(int i) const { return m_pResults[i]; }

    CResultWnd m_Notify;
    std::vector<std::unique_ptr<CStationServer>> m_Stations;
    std::unique_ptr<ST_TestSpeedResult[]> m_Records;
    ST_TestSpeedResult* m_pResults { nullptr };
    std::unique_ptr<CUdpTestSpeed> m_pTest;
};

TEST_F(SpeedTest, ProbesGoToThePortPlusOneAsSpecifiedBytes) {
    CStationServer& s = AddStation();
    MakeTest(1);
    ASSERT_TRUE(m_pTest->IsOpen());
    UINT local = m_pTest->GetLocalPort();
    ASSERT_NE(local, 0u);
    EXPECT_EQ(Probe(0, 7), 64);
    ASSERT_TRUE(Pump([&] { return s.Count(StationLogEntry::kProbe) == 1; }));
    const StationLogEntry& e = s.Log().back();
    EXPECT_EQ((UINT)e.nSession, local);  // from the test's own socket
    ASSERT_EQ(e.data.size(), 64u);
    SpeedTestProbe p;
    std::memcpy(&p, e.data.data(), 64);
    EXPECT_EQ(p.check, ~p.tick);
    EXPECT_EQ(p.index, 0);
    EXPECT_EQ(p.pass, 7);
    // The fields fill 14 bytes (4 + 4 + 2 + 4); the remaining 50 must go out as zeros.
    EXPECT_EQ(std::vector<BYTE>(e.data.begin() + 14, e.data.end()), std::vector<BYTE>(50, 0));
}

TEST_F(SpeedTest, FasterStationIsReportedFirstAndAveragesLess) {
    AddStation(150, 500, 20);  // probed first, answers late
    AddStation(0, 0, 7);
    MakeTest(2);
    RunPasses(3);
    ASSERT_TRUE(Pump([&] { return Result(0).replies == 3 && Result(1).replies == 3; }));
    // One report per echo counted: two stations times three passes.
    ASSERT_EQ(m_Notify.reports.size(), 6u);
    std::vector<ST_TestSpeedResult> none(2, ST_TestSpeedResult {});
    // Six probes 10 ms apart take some 60 ms, well within the first station's 150 ms delay. So the
    // first report belongs to station 1 although station 0 was probed before it, and the last one
    // belongs to station 0.
    EXPECT_EQ(Grown(none, m_Notify.reports[0]), 1);
    EXPECT_EQ(Grown(m_Notify.reports[4], m_Notify.reports[5]), 0);
    EXPECT_LT(Result(1).averageMs, Result(0).averageMs);
    for (int i : { 0, 1 }) {
        EXPECT_EQ(Result(i).lastPass, 3);
        EXPECT_DOUBLE_EQ(Result(i).averageMs, Result(i).totalMs / 3.0);
    }
    EXPECT_EQ(Result(0).stationLimit, 500u);
    EXPECT_EQ(Result(0).stationLoad, 20u);
    EXPECT_EQ(Result(1).stationLimit, 0u);
    EXPECT_EQ(Result(1).stationLoad, 7u);
}

TEST_F(SpeedTest, SilentStationKeepsNoRepliesAfterAllTenPasses) {
    CStationServer& silent = AddStation();
    // The station still logs the probes it gets, which lets the test tell an unanswered probe from
    // one that never arrived.
    silent.Config().bUdpEcho = false;
    AddStation();
    MakeTest(2);
    RunPasses(10);
    ASSERT_TRUE(Pump([&] { return !m_pTest->IsWorkerRunning() && Result(1).replies == 10; }));
    PumpFor(100);
    EXPECT_EQ(silent.Count(StationLogEntry::kProbe), 10);
    EXPECT_EQ(Result(0).replies, 0);
    EXPECT_EQ(Result(0).totalMs, 0u);
    EXPECT_EQ(Result(0).lastPass, 0);
    EXPECT_EQ(Result(1).lastPass, 10);
    EXPECT_EQ(m_Notify.reports.size(), 10u);
}

TEST_F(SpeedTest, EchoFromAnotherAddressOrPortIsIgnored) {
    // The 200 ms delay leaves time for the forged echoes to arrive while the real one is still
    // outstanding. The forged limit and load of 999 differ from the real 1 and 2, so the record
    // shows whose values were taken.
    CStationServer& s = AddStation(200, 1, 2);
    CStationServer& other = AddStation();
    MakeTest(1);
    ASSERT_EQ(Probe(0, 1), 64);
    ASSERT_TRUE(Pump([&] { return s.Count(StationLogEntry::kProbe) == 1; }));
    std::vector<BYTE> forged = EchoOf(s.Log().back().data, 999, 999);
    UINT local = m_pTest->GetLocalPort();
    // The right bytes from another station's port, and from a socket of nobody's.
    ASSERT_EQ(other.SendDatagram(forged, local), 64);
    CAsyncSocket stranger;
    ASSERT_TRUE(stranger.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    ASSERT_EQ(stranger.SendTo(forged.data(), 64, local, "127.0.0.1"), 64);
    // Well short of the 200 ms, so any reply counted by now could only come from a forged echo.
    PumpFor(60);
    EXPECT_EQ(Result(0).replies, 0);
    EXPECT_TRUE(m_Notify.reports.empty());

    ASSERT_TRUE(Pump([&] { return Result(0).replies > 0; }));
    // The forged echoes did not use up the probe: the real one still counts, and counts once.
    EXPECT_EQ(Result(0).replies, 1);
    EXPECT_EQ(Result(0).stationLimit, 1u);
    EXPECT_EQ(Result(0).stationLoad, 2u);
}

struct EchoCase {
    const char* name;
    // Maps the probe received to the datagrams sent back for it, so a case can alter the echo or
    // send it more than once.
    std::function<std::vector<std::vector<BYTE>>(const std::vector<BYTE>&)> reply;
    int replies;  // counted
};
class EchoCheckTest : public SpeedTest, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(EchoCheckTest, CountsOnlyTheEchoOfAProbeSent) {
    CStationServer& s = AddStation();
    s.Config().udpReply = GetParam().reply;
    MakeTest(1);
    ASSERT_EQ(Probe(0, 1), 64);
    ASSERT_TRUE(Pump([&] { return s.Count(StationLogEntry::kProbe) == 1; }));
    // A fixed wait, because in the cases that count nothing there is no event to wait for.
    PumpFor(80);
    EXPECT_EQ(Result(0).replies, GetParam().replies);
    EXPECT_EQ((int)m_Notify.reports.size(), GetParam().replies);
}

namespace {

using Reply = std::vector<std::vector<BYTE>>;
// The echo with its bytes at offset changed by f.
template <class F>
std::function<Reply(const std::vector<BYTE>&)> Changed(F f) {
    return [f](const std::vector<BYTE>& probe) {
        std::vector<BYTE> e = EchoOf(probe);
        f(e);
        return Reply { e };
    };
}
void SetI32(std::vector<BYTE>& e, size_t at, int32_t v) { std::memcpy(&e[at], &v, 4); }

}  // namespace

// Each rejected case starts from a proper echo and spoils one thing. The test has one record and
// sends pass 1, so index 1 is just past the end, and OtherPass turns the pass into 2, which was
// never sent.
INSTANTIATE_TEST_SUITE_P(Echoes, EchoCheckTest, ::testing::Values(
    EchoCase{"Proper", Changed([](std::vector<BYTE>&) {}), 1},
    EchoCase{"Bytes63", Changed([](std::vector<BYTE>& e) { e.pop_back(); }), 0},
    EchoCase{"Bytes65", Changed([](std::vector<BYTE>& e) { e.push_back(0); }), 0},
    EchoCase{"WrongComplement", Changed([](std::vector<BYTE>& e) { e[0] ^= 1; }), 0},
    EchoCase{"PassZero", Changed([](std::vector<BYTE>& e) { e[8] = e[9] = 0; }), 0},
    EchoCase{"OtherPass", Changed([](std::vector<BYTE>& e) { e[8] += 1; }), 0},
    EchoCase{"IndexEqualToCount", Changed([](std::vector<BYTE>& e) { SetI32(e, 4, 1); }), 0},
    EchoCase{"NegativeIndex", Changed([](std::vector<BYTE>& e) { SetI32(e, 4, -1); }), 0},
    EchoCase{"TickNotTheOneSent", Changed([](std::vector<BYTE>& e) {
                 DWORD tick;
                 std::memcpy(&tick, &e[10], 4);
                 tick -= 1000;  // older, with a matching complement
                 DWORD check = ~tick;
                 std::memcpy(&e[10], &tick, 4);
                 std::memcpy(&e[0], &check, 4);
             }), 0},
    EchoCase{"RepeatedCountsOnce", [](const std::vector<BYTE>& probe) { return Reply { EchoOf(probe), EchoOf(probe) }; }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Round trips on a fixed clock: each probe's echo is read after the clock moved by its time.
struct PenaltyCase {
    const char* name;
    // Pairs with times by position: the probe of passes[i] is answered after times[i]
    // milliseconds. Both lists need the same length.
    std::vector<int> passes;
    std::vector<DWORD> times;
    DWORD totalMs;
    int lastPass;
};
class PenaltyTest : public SpeedTest, public ::testing::WithParamInterface<PenaltyCase> {};

TEST_P(PenaltyTest, MissedPassesMultiplyTheNextTime) {
    const auto& c = GetParam();
    AddStation();
    MakeTest(1);
    // Starts 16 ms before the wrap. With times 10 and 20 the first echo is read at 0xFFFFFFFA and
    // the second at 0x0000000E, and the unsigned difference must still come out as 20.
    platform::SetFakeClock(1700000000, 0xFFFFFFF0u);  // the tick count wraps on the way
    for (size_t i = 0; i < c.passes.size(); ++i) {
        ASSERT_EQ(Probe(0, c.passes[i]), 64);
        platform::AdvanceFakeClock(c.times[i]);
        // Waits for the echo before the next probe goes out, so that a later clock step is not
        // added to this round trip.
        ASSERT_TRUE(Pump([&] { return Result(0).replies == (int)i + 1; }));
    }
    EXPECT_EQ(Result(0).totalMs, c.totalMs);
    EXPECT_EQ(Result(0).replies, (int)c.passes.size());
    EXPECT_DOUBLE_EQ(Result(0).averageMs, (double)c.totalMs / c.passes.size());
    EXPECT_EQ(Result(0).lastPass, c.lastPass);
}

// Expected totals weigh a time by 1 + 5 per pass missed since the last one counted, starting from
// pass 0. Pass 4 after pass 1 misses two, so 20 ms counts as 20 * 11 = 220 and the total is 230.
// Ten missed give a factor of 51; eleven missed, or an older pass after a newer one, give 1. The
// last pass follows the latest echo even backwards, as in OlderAfterNewer, which ends at 2.
INSTANTIATE_TEST_SUITE_P(Passes, PenaltyTest, ::testing::Values(
    PenaltyCase{"InOrder", {1, 2, 3}, {10, 20, 30}, 60, 3},
    PenaltyCase{"TwoMissed", {1, 4}, {10, 20}, 10 + 20 * 11, 4},
    PenaltyCase{"OneMissed", {1, 3}, {10, 20}, 10 + 20 * 6, 3},
    PenaltyCase{"FirstEchoOfPassThree", {3}, {10}, 10 * 11, 3},
    PenaltyCase{"OlderAfterNewer", {3, 2}, {10, 20}, 10 * 11 + 20, 2},
    PenaltyCase{"TenMissed", {1, 12}, {10, 20}, 10 + 20 * 51, 12},
    PenaltyCase{"ElevenMissedNoPenalty", {1, 13}, {10, 20}, 30, 13}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpeedTest, TakenLocalPortMeasuresNothing) {
    CStationServer& s = AddStation();
    CAsyncSocket holder;
    ASSERT_TRUE(holder.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    CString address;
    UINT taken = 0;
    ASSERT_TRUE(holder.GetSockName(address, taken));
    MakeTest(1, taken);
    EXPECT_FALSE(m_pTest->IsOpen());
    EXPECT_EQ(m_pTest->GetLocalPort(), 0u);
    // Without a socket a probe fails at once, yet the worker below must still start, run through
    // its passes and end.
    EXPECT_EQ(Probe(0, 1), SOCKET_ERROR);
    RunPasses(2);
    ASSERT_TRUE(Pump([&] { return !m_pTest->IsWorkerRunning(); }));
    PumpFor(50);
    EXPECT_EQ(s.Count(StationLogEntry::kProbe), 0);
    EXPECT_EQ(Result(0).replies, 0);
    EXPECT_TRUE(m_Notify.reports.empty());
}

TEST_F(SpeedTest, RefilledListCountsIntoTheNewRecordsOnly) {
    // The delay keeps both echoes under way while the list is replaced below.
    AddStation(100);
    AddStation(100);
    MakeTest(2);
    ASSERT_EQ(Probe(0, 1), 64);
    ASSERT_EQ(Probe(1, 1), 64);
    {
        // The list now holds one station: its records are re-made under the one lock.
        std::lock_guard lock(m_pTest->Lock());
        MakeRecords(1);
        // Changed under the same lock as the records, so that no echo is counted with the new
        // array and the old count. Index 0 is valid in both lists, so a range check alone would
        // not keep the old echo for station 0 out of the new record.
        m_pTest->SetCount(1);
    }
    PumpFor(250);  // both echoes came back: they belonged to the old list
    EXPECT_EQ(Result(0).replies, 0);
    EXPECT_TRUE(m_Notify.reports.empty());
    // The same index and pass as before the change: a probe sent for the new list counts normally.
    ASSERT_EQ(Probe(0, 1), 64);
    ASSERT_TRUE(Pump([&] { return Result(0).replies == 1; }));
}

TEST_F(SpeedTest, ResetZeroesTheRecords) {
    AddStation();
    MakeTest(1);
    ASSERT_EQ(Probe(0, 1), 64);
    ASSERT_TRUE(Pump([&] { return Result(0).replies == 1; }));
    m_pTest->ResetResults();
    EXPECT_EQ(Result(0).replies, 0);
    EXPECT_EQ(Result(0).totalMs, 0u);
    EXPECT_EQ(Result(0).averageMs, 0.0);
}

TEST_F(SpeedTest, SocketOutlivesItsWorker) {
    AddStation();
    MakeTest(1);
    // Written by the worker and read here, hence atomic. The worker holds references to these
    // locals, so it must have ended before they go out of scope.
    std::atomic<bool> ended { false };
    std::atomic<int> sent { 0 };
    CUdpTestSpeed* t = m_pTest.get();
    ASSERT_TRUE(t->StartWorker([&] {
        while (!t->IsStopRequested()) {
            if (Probe(t, 0, 1) == 64) ++sent;
            Sleep(2);
        }
        ended = true;
    }));
    EXPECT_FALSE(m_pTest->StartWorker([] {}));  // one at a time
    ASSERT_TRUE(Pump([&] { return sent > 5; }));
    m_pTest.reset();  // asks the worker to stop and waits for it before the socket goes
    // Checked without handling events in between: the flag can be set by now only if the reset
    // waited for the worker.
    EXPECT_TRUE(ended);
    PumpFor(30);  // echoes to a closed socket change nothing
}

TEST_F(SpeedTest, WorkerCanRunAgainOnceEnded) {
    AddStation();
    MakeTest(1);
    RunPasses(1);
    // Waits for the worker as well as the reply, because StartWorker refuses while one is running.
    ASSERT_TRUE(Pump([&] { return !m_pTest->IsWorkerRunning() && Result(0).replies == 1; }));
    // Back to zero, so the second run's two passes give exactly 2 replies and not 3.
    m_pTest->ResetResults();
    RunPasses(2);
    ASSERT_TRUE(Pump([&] { return !m_pTest->IsWorkerRunning() && Result(0).replies == 2; }));
}

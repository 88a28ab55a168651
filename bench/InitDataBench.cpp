// The initial data as the client takes them: the station's stock and futures replies for N
// instruments arrive over the link and become the instrument tables and the lookup rows, timed
// from the request's send to the tables built, against a plain read of the same frames in the
// same run (64 KiB a recv() call, from its request's send to the last frame); and the refresh of
// a re-sent futures reply whose every price changed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/BenchStation.h"
#include "framework/CodeLookupPopup.h"
#include "market/AppPaths.h"
#include "market/DataPackages.h"
#include "market/InitData.h"
#include "market/InstrumentTables.h"
#include "market/Utilities.h"
#include "platform/core/EventLoop.h"
#include "tools/station/InitialData.h"

namespace {

const int kCounts[] = { 1000, 10000, 20000, 50000 };

// The frame's side of the initial data, with the frame's code lookup popup for the rows.
class CBenchHost : public CInitDataHost {
public:
    CBenchHost() { m_Lookup.Create(nullptr); }
    int RowCount() { return m_Lookup.GetList().m_nRows - m_Lookup.GetList().m_nFixedRows; }

    void PostFrameCommand(UINT) override {}
    void RefreshCarePanes(bool) override {}
    void RequestCareQuotes(BYTE) override {}
    void AddMenuRowsToLookupList() override {}
    int DeleteLookupRows(UINT low, UINT high) override { return m_Lookup.RemoveRowsInKeyRange(low, high); }
    bool AppendLookupRows(LookupRows&& add) override { return m_Lookup.AddRows(std::move(add)); }
    void RewriteLookupRow(const LookupRow& row) override { m_Lookup.RewriteRow(row); }
    bool AppendInstrumentRows(InstrumentRowKeys&& keys) override { return m_Lookup.AddInstrumentRows(keys); }
    void RefreshInstrumentRow(UINT key) override { m_Lookup.RefreshInstrumentRow(key); }
    void SelectFirstLookupRow() override { m_Lookup.SelectRow(m_Lookup.GetList().m_nFixedRows); }
    void ResetLookupScrollBars() override { m_Lookup.GetList().ResetScrollBars(); }
    void FatalStop(const char*) override {}

private:
    CCodeLookupPopup m_Lookup;
};

// A program folder for the cache files and the log.
struct ProgramFolder {
    std::filesystem::path dir;
    ProgramFolder() {
        dir = std::filesystem::temp_directory_path() / ("lirano-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        g_AppDir = (dir.string() + "/").c_str();
        g_LogPath = (dir / "log.txt").c_str();
    }
    ~ProgramFolder() {
        FinishFileWrites();  // the cache files written on the writer thread
        std::filesystem::remove_all(dir);
    }
};

// The two replies of a station with n instruments, framed one after the other.
struct InitBytes {
    std::vector<BYTE> stocks, futures, framed;
};

const InitBytes& Replies(int n) {
    static const auto all = [] {
        std::map<int, InitBytes> m;
        const BYTE stockRequest[10] = { 0x01, 0x01, 0, 0, 1, 0, 0, 0, 1, 0 };
        const BYTE futuresRequest[10] = { 0x01, 0x81, 0, 0, 1, 0, 0, 0, 2, 0 };
        for (int count : kCounts) {
            CStationInitialData data(7, std::time(nullptr), count);
            InitBytes& b = m[count];
            b.stocks = data.StockReply(stockRequest, sizeof stockRequest);
            b.futures = data.FuturesReply(futuresRequest, sizeof futuresRequest);
            AppendFrame(b.framed, b.stocks.data(), (int)b.stocks.size());
            AppendFrame(b.framed, b.futures.data(), (int)b.futures.size());
        }
        return m;
    }();
    return all.at(n);
}

CBenchStation& Station() {
    static CBenchStation station([](const BYTE* request, int length) -> const std::vector<BYTE>& {
        int n = 0;
        if (length >= 4) std::memcpy(&n, request, 4);
        return Replies(n).framed;
    });
    static bool started = station.Start();
    (void)started;
    return station;
}

void BM_InitialData(benchmark::State& state) {
    const int n = (int)state.range(0);
    const InitBytes& bytes = Replies(n);
    ProgramFolder folder;
    CBenchStation& station = Station();
    CBenchLink link;
    CPlainClient plain;
    CBenchHost* host = nullptr;
    int replies = 0;
    double processSeconds = 0;
    Clock::time_point built;
    // Each complete reply goes to the initial-data processing, as the frame hands it on.
    link.onData = [&](const VMNotifyData& rec) {
        const Clock::time_point start = Clock::now();
        ProcessInitData(*host, rec.data, rec.total);
        built = Clock::now();
        processSeconds += Seconds(start, built);
        ++replies;
    };
    if (!link.Open(station.Port(), (g_AppDir + "vmClient.ini").c_str()) || !plain.Connect(station.Port())) {
        state.SkipWithError("no station");
        return;
    }
    double linkSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreeInstrumentTables();
        CBenchHost fresh;
        host = &fresh;
        replies = 0;
        state.ResumeTiming();
        Clock::time_point sent = Clock::now();
        if (!link.Request(&n, 4, [&] { return replies == 2; })) {
            state.SkipWithError("link stalled");
            return;
        }
        const double seconds = Seconds(sent, built);
        linkSeconds += seconds;
        state.SetIterationTime(seconds);
        if (fresh.RowCount() != g_StockCount + g_FuturesCount) {
            state.SkipWithError("tables incomplete");
            return;
        }
        size_t plainBytes = 0;
        int plainReplies = 0;
        sent = Clock::now();
        const bool read = plain.Request(&n, 4) && plain.ReadFrames([&](const BYTE*, DWORD length) {
            plainBytes += length;
            return ++plainReplies < 2;
        });
        if (!read || plainBytes != bytes.stocks.size() + bytes.futures.size()) {
            state.SkipWithError("plain read failed");
            return;
        }
        plainSeconds += Seconds(sent, Clock::now());
    }
    const double iterations = (double)state.iterations();
    state.counters["link_ms"] = linkSeconds / iterations * 1e3;
    state.counters["recv_ms"] = plainSeconds / iterations * 1e3;
    state.counters["tables_ms"] = processSeconds / iterations * 1e3;  // of link_ms
    state.counters["times_recv"] = linkSeconds / plainSeconds;
    // The link's share (what is not the tables) against the plain read: at most what the link
    // bench allows frames larger than the read-ahead. The building itself is held by the
    // start bench, against a station that builds its replies.
    state.counters["receive_x"] = (linkSeconds - processSeconds) / plainSeconds;
    state.counters["target_x"] = 2;  // at most
    state.counters["instruments"] = g_StockCount + g_FuturesCount;
    state.SetBytesProcessed((int64_t)(bytes.framed.size() * (size_t)iterations));
    FreeInstrumentTables();
}

BENCHMARK(BM_InitialData)
    ->ArgName("instruments")
    ->Arg(1000)->Arg(10000)->Arg(20000)->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The futures reply again with every price moved by a tick and a new stamp, as the station
// sends it on a new trading day.
std::vector<BYTE> ChangedPrices(const std::vector<BYTE>& reply, int32_t step) {
    std::vector<BYTE> out = reply;
    int16_t count = 0;
    std::memcpy(&count, out.data() + FUTURES_INIT_COUNT, 2);
    int32_t stamp = 0;
    std::memcpy(&stamp, out.data() + FUTURES_INIT_STAMP, 4);
    stamp += step;
    std::memcpy(out.data() + FUTURES_INIT_STAMP, &stamp, 4);
    for (int e = 0; e < count; ++e) {
        BYTE* p = out.data() + FUTURES_INIT_RECORDS + (size_t)e * sizeof(FuturesInitRecord) +
                  offsetof(FuturesInitRecord, refPrice);
        int32_t price = 0;
        std::memcpy(&price, p, 4);
        price += step;
        std::memcpy(p, &price, 4);
    }
    out[2] = 0xFF;  // a replay: no cache file written
    out[3] = 0xFF;
    return out;
}

void BM_RefreshChangedPrices(benchmark::State& state) {
    const int n = (int)state.range(0);
    const InitBytes& bytes = Replies(n);
    ProgramFolder folder;
    FreeInstrumentTables();
    CBenchHost host;
    ProcessInitData(host, bytes.stocks.data(), (int)bytes.stocks.size());
    ProcessInitData(host, bytes.futures.data(), (int)bytes.futures.size());
    const std::vector<BYTE> changed[2] = { ChangedPrices(bytes.futures, 1), ChangedPrices(bytes.futures, 0) };
    int round = 0;
    for (auto _ : state) {
        const std::vector<BYTE>& reply = changed[round++ & 1];
        ProcessInitData(host, reply.data(), (int)reply.size());
    }
    state.counters["contracts"] = g_FuturesCount;
    FreeInstrumentTables();
}

BENCHMARK(BM_RefreshChangedPrices)
    ->ArgName("instruments")
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

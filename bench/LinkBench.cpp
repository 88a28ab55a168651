// Receive throughput of the link library over loopback against a plain loop fed by the same
// station in the same run, each from its request's send to its last frame handed on. The link
// side runs as the client runs it: the exports, an owner window and the platform's event loop.
// The plain side does the link's work the plain way: it reads 64 KiB a recv() call, as the
// link's stream reads ahead, and walks the same frames (the header's mark, complement and
// length checked, each payload handed to a callback).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "bench/BenchStation.h"

namespace {

constexpr size_t kBytesPerRound = 4u << 20;
const int kFrameSizes[] = { 64, 1024, 16 << 10, 256 << 10 };

// The station's answer to {u32 frame size}: frames of that size worth kBytesPerRound.
const std::map<int, std::vector<BYTE>>& Floods() {
    static const auto floods = [] {
        std::map<int, std::vector<BYTE>> m;
        for (int size : kFrameSizes) {
            std::vector<BYTE> payload((size_t)size);
            for (int i = 0; i < size; ++i) payload[(size_t)i] = (BYTE)(i * 7 % 0xF0);
            std::vector<BYTE>& out = m[size];
            for (size_t n = 0; n < kBytesPerRound / (size_t)size; ++n) AppendFrame(out, payload.data(), size);
        }
        return m;
    }();
    return floods;
}

CBenchStation& Station() {
    static CBenchStation station([](const BYTE* request, int length) -> const std::vector<BYTE>& {
        int size = 0;
        if (length >= 4) std::memcpy(&size, request, 4);
        return Floods().at(size);
    });
    static bool started = station.Start();
    (void)started;
    return station;
}

void BM_LinkReceive(benchmark::State& state) {
    const int size = (int)state.range(0);
    const size_t frames = Floods().at(size).size() / (size_t)(size + kFrameHeaderSize);
    const double payload = (double)(frames * (size_t)size);
    CBenchStation& station = Station();
    CBenchLink link;
    CPlainClient plain;
    const size_t payloadBytes = frames * (size_t)size;
    if (!link.Open(station.Port(), "/tmp/lirano-bench-" + std::to_string(::getpid()) + ".ini") ||
        !plain.Connect(station.Port())) {
        state.SkipWithError("no station");
        return;
    }
    double linkSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        link.CountUntil(payloadBytes);
        Clock::time_point sent = Clock::now();
        if (!link.Request(&size, 4, [&] { return link.bytes >= payloadBytes; })) {
            state.SkipWithError("link stalled");
            return;
        }
        const double seconds = Seconds(sent, link.reached);
        linkSeconds += seconds;
        state.SetIterationTime(seconds);

        size_t plainBytes = 0, plainFrames = 0;
        sent = Clock::now();
        const bool read = plain.Request(&size, 4) && plain.ReadFrames([&](const BYTE*, DWORD n) {
            plainBytes += n;
            return ++plainFrames < frames;
        });
        if (!read || plainBytes != payloadBytes) {
            state.SkipWithError("plain read failed");
            return;
        }
        plainSeconds += Seconds(sent, Clock::now());
    }
    const double n = (double)state.iterations();
    state.counters["link_MBps"] = payload * n / linkSeconds / 1e6;
    state.counters["recv_MBps"] = payload * n / plainSeconds / 1e6;
    state.counters["ratio"] = plainSeconds / linkSeconds;
    // At least: at 1 KiB and 16 KiB the link keeps up with the plain loop; small frames cost it
    // two notifications each, and frames larger than the read-ahead keep the target they had.
    state.counters["target"] = size == 1024 || size == (16 << 10) ? 1.0 : 0.5;
    state.SetBytesProcessed((int64_t)(payload * n));
}

BENCHMARK(BM_LinkReceive)
    ->ArgName("frame")
    ->Arg(64)->Arg(1024)->Arg(16 << 10)->Arg(256 << 10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

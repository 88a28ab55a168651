// Every bench runs in China time and without a display, like the tests.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include "platform/core/EventLoop.h"

int main(int argc, char** argv) {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

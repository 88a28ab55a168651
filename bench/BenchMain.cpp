// Every bench runs in China time and without a display, like the tests, with the program's
// resources (the windows it makes are the program's own).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include "platform/core/EventLoop.h"
#include "resources/Resources.h"

int main(int argc, char** argv) {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureApplication();
    RegisterResources();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

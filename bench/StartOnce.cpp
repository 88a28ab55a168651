// One start of the client in a process of its own, as a user starts the program: nothing of an
// earlier start is in its memory. `bench_start_once PORT` starts the client against the station on
// the port and writes the seconds from the start to the initial-data requests' send and from it
// to the tables, then the resident MiB once the start has settled and after a burst of 200 MiB
// given back ("0.041 0.032 88.1 90.3"); it fails without a line when the client did not get
// there.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "bench/ClientStart.h"
#include "platform/core/EventLoop.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_start_once PORT\n");
        return 2;
    }
    const UINT port = (UINT)std::strtoul(argv[1], nullptr, 10);
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureApplication(argc, argv);
    AnswerEveryDialog();
    ClientStartFigures figures;
    bool ok = false;
    {
        CProgramFolder folder(port);
        ok = StartClient(&figures, true);
    }
    StopAnsweringDialogs();
    if (!ok) return 1;
    std::printf("%.6f %.6f %.1f %.1f\n", figures.toRequests, figures.toTables, figures.residentMiB, figures.afterBurstMiB);
    return 0;
}

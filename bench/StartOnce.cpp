// One start of the client in a process of its own, as a user starts the program: nothing of an
// earlier start is in its memory. `bench_start_once PORT` starts the client against the station on
// the port and writes the seconds from the start to the initial-data requests and from them to
// the tables ("0.041 0.032"); it fails without a line when the client did not get there.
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
    double toRequests = 0, toTables = 0;
    bool ok = false;
    {
        CProgramFolder folder(port);
        ok = StartClient(&toRequests, &toTables);
    }
    StopAnsweringDialogs();
    if (!ok) return 1;
    std::printf("%.6f %.6f\n", toRequests, toTables);
    return 0;
}

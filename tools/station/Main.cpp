// lirano-station: the simulated market-data station for the demo. Runs until killed.
//   lirano-station [--port N] [--seed S]     (port 17709 by default; a partner on 17710)
//   The speed test's UDP probes are echoed on the port plus one.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/EventLoop.h"
#include "tools/station/StationServer.h"

int main(int argc, char** argv) {
    UINT nPort = 17709;
    StationConfig config;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            nPort = (UINT)std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            config.nSeed = (DWORD)std::strtoul(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: lirano-station [--port N] [--seed S]\n");
            return 2;
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // a server without windows
    platform::EnsureApplication();
    CStationServer server(config);
    if (!server.Start(nPort)) {
        std::fprintf(stderr, "lirano-station: cannot listen on 127.0.0.1:%u\n", nPort);
        return 1;
    }
    std::printf("lirano-station: listening on 127.0.0.1:%u\n", server.Port());
    std::fflush(stdout);
    for (;;) platform::ProcessPendingEvents(1000);
}

// lirano-station: the simulated market-data station for the demo. Runs until killed.
//   lirano-station [--port N] [--seed S] [--instruments N] [--always-open] [--silent] [--refuse TEXT]
//                  [--message TEXT] [--news-push SECONDS] [--write-exrights FOLDER] [--http-port N]
//   Port 17709 by default; the demo's partner station runs on 17710. The speed test's UDP
//   probes are echoed on the port plus one.
//   --instruments  pads the initial data to N instruments (synthetic A shares and options)
//   --always-open  every instrument trades at any hour, outside its sessions too; without it
//                  nothing trades outside them and a page shows the closed day
//   --http-port  also serves the signed updater and the web pages over HTTP on 127.0.0.1:N
//   --news-push  a news flash to every client that caught up, every SECONDS (45; 0 none)
//   --silent   logs clients in but answers nothing, not even their alive signs
//   --refuse   refuses every login with TEXT (typed in UTF-8, sent in GBK)
//   --message  sends TEXT as a station message after every login
//   --write-exrights  writes the dividend files of the demo's stocks into FOLDER and ends
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/EventLoop.h"
#include "platform/core/Gbk.h"
#include "tools/station/StationCompany.h"
#include "tools/station/StationServer.h"
#include "tools/station/UpdateFiles.h"

int main(int argc, char** argv) {
    UINT nPort = 17709;
    UINT nHttpPort = 0;
    StationConfig config;
    config.nNewsPushSeconds = 45;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            nPort = (UINT)std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            config.nSeed = (DWORD)std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--http-port") == 0 && i + 1 < argc) {
            nHttpPort = (UINT)std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--instruments") == 0 && i + 1 < argc) {
            config.nInstruments = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--always-open") == 0) {
            config.bAlwaysOpen = true;
        } else if (std::strcmp(argv[i], "--silent") == 0) {
            config.bSilent = true;
        } else if (std::strcmp(argv[i], "--refuse") == 0 && i + 1 < argc) {
            config.loginMode = StationConfig::kRefuse;
            config.strRefusal = platform::Utf8ToGbk(argv[++i]).c_str();
        } else if (std::strcmp(argv[i], "--news-push") == 0 && i + 1 < argc) {
            config.nNewsPushSeconds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--write-exrights") == 0 && i + 1 < argc) {
            return WriteStationExRightsFiles(argv[++i]) ? 0 : 1;
        } else if (std::strcmp(argv[i], "--message") == 0 && i + 1 < argc) {
            config.strLoginMessage = platform::Utf8ToGbk(argv[++i]).c_str();
        } else {
            std::fprintf(stderr, "usage: lirano-station [--port N] [--seed S] [--instruments N] [--always-open] [--silent] "
                                 "[--refuse TEXT] [--message TEXT] [--news-push SECONDS] [--write-exrights FOLDER] "
                                 "[--http-port N]\n");
            return 2;
        }
    }
    // Replies of megabytes are built on each request and freed once sent. The allocator keeps
    // that memory for the next one instead of mapping it afresh (or handing it back) by turns,
    // which made a reply's time swing by tens of milliseconds from one request to the next.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // a server without windows
    platform::EnsureApplication();
    CStationServer server(config);
    if (!server.Start(nPort)) {
        std::fprintf(stderr, "lirano-station: cannot listen on 127.0.0.1:%u\n", nPort);
        return 1;
    }
    CHttpFileServer web;
    if (nHttpPort != 0) {
        if (!web.Start(nHttpPort)) {
            std::fprintf(stderr, "lirano-station: cannot serve HTTP on 127.0.0.1:%u\n", nHttpPort);
            return 1;
        }
        web.ServeDemoUpdates();
        web.ServeDemoPages();
    }
    std::printf("lirano-station: listening on 127.0.0.1:%u\n", server.Port());
    std::fflush(stdout);
    for (;;) platform::ProcessPendingEvents(1000);
}

// lirano-gateway: the simulated own trade gateway for the demo. Runs until killed.
//   lirano-gateway [--port N] [--trade-ini PATH | --key KEY] [--alive SECONDS] [--silent]
//   Port 17713 by default. The envelope key is [System] "GatewayKey" of the trade INI given
//   (the client's), or KEY; without one, envelopes are refused.
//   --alive   an alive byte to every client every SECONDS (30; 0 none)
//   --silent  starts silent: no alive bytes, no answers
//   While it runs, SIGUSR1 toggles the silence and SIGUSR2 drops every link.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "tools/gateway/GatewaySim.h"
#include "trading/gateway/GatewayEnvelope.h"

namespace {

volatile std::sig_atomic_t g_ToggleSilence = 0;
volatile std::sig_atomic_t g_DropLinks = 0;

void OnSignal(int nSignal) {
    if (nSignal == SIGUSR1) g_ToggleSilence = 1;
    if (nSignal == SIGUSR2) g_DropLinks = 1;
}

}  // namespace

int main(int argc, char** argv) {
    UINT nPort = 17713;
    GatewaySimConfig config;
    const char* pszIni = nullptr;
    const char* pszKey = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            nPort = (UINT)std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--trade-ini") == 0 && i + 1 < argc) {
            pszIni = argv[++i];
        } else if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc) {
            pszKey = argv[++i];
        } else if (std::strcmp(argv[i], "--alive") == 0 && i + 1 < argc) {
            config.nAliveMs = std::atoi(argv[++i]) * 1000;
        } else if (std::strcmp(argv[i], "--silent") == 0) {
            config.bSilent = true;
        } else {
            std::fprintf(stderr, "usage: lirano-gateway [--port N] [--trade-ini PATH | --key KEY] [--alive SECONDS] [--silent]\n");
            return 2;
        }
    }
    char key[64] = {};
    if (pszIni) GetPrivateProfileString("System", "GatewayKey", "", key, sizeof key, pszIni);
    if (!SetGatewayKey(pszKey ? pszKey : key)) {
        std::fprintf(stderr, "lirano-gateway: no 8-character gateway key: envelopes are refused\n");
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // a server without windows
    platform::EnsureApplication();
    CGatewaySimServer server(config);
    if (!server.Start(nPort)) {
        std::fprintf(stderr, "lirano-gateway: cannot listen on 127.0.0.1:%u\n", nPort);
        return 1;
    }
    std::signal(SIGUSR1, OnSignal);
    std::signal(SIGUSR2, OnSignal);
    std::printf("lirano-gateway: listening on 127.0.0.1:%u\n", server.Port());
    std::fflush(stdout);
    for (;;) {
        platform::ProcessPendingEvents(200);
        if (g_ToggleSilence) {
            g_ToggleSilence = 0;
            server.SetSilent(!server.IsSilent());
            std::printf("lirano-gateway: %s\n", server.IsSilent() ? "silent" : "talking");
            std::fflush(stdout);
        }
        if (g_DropLinks) {
            g_DropLinks = 0;
            server.DropLinks();
            std::printf("lirano-gateway: links dropped\n");
            std::fflush(stdout);
        }
    }
}

// lirano-gateway: the simulated own trade gateway for the demo. Runs until killed.
//   lirano-gateway [--port N] [--trade-ini PATH | --key KEY] [--alive SECONDS] [--silent]
//                  [--seed S] [--always-open] [--account ID:PASSWORD[:FUNDS]]... [--fill-first] [--answer-twice]
//   Port 17713 by default. Orders fill at the station's price walk of the seed (0), always open
//   when the station is; without an --account the account 88001 with the password 123456 and
//   1000000 of funds trades.
//   --fill-first    a marketable order's fill report goes out before its insert answer
//   --answer-twice  every insert answer is sent twice The envelope key is [System] "GatewayKey" of the trade INI given
//   (the client's), or KEY; without one, envelopes are refused.
//   --alive   an alive byte to every client every SECONDS (30; 0 none)
//   --silent  starts silent: no alive bytes, no answers
//   While it runs, SIGUSR1 toggles the silence and SIGUSR2 drops every link.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "tools/gateway/GatewaySim.h"
#include "tools/gateway/GatewayTrade.h"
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
    uint32_t nSeed = 0;
    std::vector<GatewaySimAccountConfig> accounts;
    bool bFillFirst = false, bAnswerTwice = false, bAlwaysOpen = false;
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
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            nSeed = (uint32_t)std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--account") == 0 && i + 1 < argc) {
            // ID:PASSWORD[:FUNDS]
            std::string text = argv[++i];
            GatewaySimAccountConfig a;
            const size_t c1 = text.find(':');
            if (c1 == std::string::npos) {
                std::fprintf(stderr, "lirano-gateway: --account wants ID:PASSWORD[:FUNDS]\n");
                return 2;
            }
            a.id = text.substr(0, c1);
            const size_t c2 = text.find(':', c1 + 1);
            a.password = text.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
            if (c2 != std::string::npos) a.funds = std::atof(text.c_str() + c2 + 1);
            accounts.push_back(a);
        } else if (std::strcmp(argv[i], "--always-open") == 0) {
            bAlwaysOpen = true;
        } else if (std::strcmp(argv[i], "--fill-first") == 0) {
            bFillFirst = true;
        } else if (std::strcmp(argv[i], "--answer-twice") == 0) {
            bAnswerTwice = true;
        } else {
            std::fprintf(stderr, "usage: lirano-gateway [--port N] [--trade-ini PATH | --key KEY] [--alive SECONDS] [--silent] "
                         "[--seed S] [--always-open] [--account ID:PASSWORD[:FUNDS]]... [--fill-first] [--answer-twice]\n");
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
    if (accounts.empty()) accounts.push_back(GatewaySimAccountConfig { "88001", "123456", 1000000.0 });
    CGatewaySimTrade trade(server, nSeed, accounts, bAlwaysOpen);
    trade.SetFillBeforeAnswer(bFillFirst);
    trade.SetInsertAnswerTwice(bAnswerTwice);
    server.onLogEntry = [](const GatewaySimLogEntry& e) {
        static const char* const kNames[] = { "connected", "hello", "bad hello", "frame", "envelope", "bad envelope", "closed" };
        if (e.kind == GatewaySimLogEntry::kFrame || e.kind == GatewaySimLogEntry::kEnvelope) return;
        std::printf("lirano-gateway: session %d %s\n", e.nSession, kNames[e.kind]);
        std::fflush(stdout);
    };
    trade.onLog = [](const std::string& line) {
        std::printf("lirano-gateway: %s\n", line.c_str());
        std::fflush(stdout);
    };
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

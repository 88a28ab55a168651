// lirano-broker: the simulated CTP broker front for the demo and for trying a client by hand.
// Runs until killed.
//   lirano-broker [--port N] [--seed S] [--account BROKER:USER:PASSWORD:APPID:AUTHCODE[:FUNDS]]...
//                 [--accounts FILE] [--product-info TEXT] [--password-change-first BROKER:USER]
//                 [--control-port N] [--log FILE] [--heartbeat SECONDS]
//                 [--queries-per-second N] [--cfmmc-token] [--option-positions] [--day-file FILE]
//                 [--always-open]
//   Port 17711 by default, control port the port plus one (0: none); the seed is the station's,
//   and --always-open too when the station has it, so that orders fill at the prices the
//   station shows. Without accounts it serves
//   9999:10001, 10002 and 10003 with password 123456 (no terminal authentication). With a day
//   file the front keeps the latest trading day it opened there and opens no earlier one when
//   started again. See tools/broker/BrokerServer.h for the control commands.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/EventLoop.h"
#include "platform/core/HeapReserve.h"
#include "tools/broker/BrokerServer.h"

namespace {

// Enough for the records of some ten thousand orders.
constexpr size_t kHeapReserve = 64u << 20;

// A whole decimal number up to max; false for anything else.
bool Number(const char* text, unsigned long max, unsigned long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoul(text, &end, 10);
    return *text >= '0' && *text <= '9' && end && *end == 0 && errno == 0 && out <= max;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: lirano-broker [--port N] [--seed S] [--account BROKER:USER:PASSWORD:APPID:AUTHCODE[:FUNDS]]... "
                 "[--accounts FILE] [--product-info TEXT] [--password-change-first BROKER:USER] [--control-port N] [--log FILE] "
                 "[--heartbeat SECONDS] [--queries-per-second N] [--cfmmc-token] [--option-positions] [--day-file FILE] "
                 "[--always-open]\n");
}

}  // namespace

int main(int argc, char** argv) {
    UINT nPort = 17711;
    long nControlPort = -1;
    BrokerConfig config;
    config.logPath = "lirano-broker.log";
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        std::string error;
        unsigned long value = 0;
        // The numbers: a port, the seed, seconds, a count.
        const struct {
            const char* option;
            unsigned long max;
        } numbers[] = { { "--port", 65535 }, { "--seed", 0xFFFFFFFFul }, { "--control-port", 65535 }, { "--heartbeat", 3600 },
                        { "--queries-per-second", 1000 } };
        for (const auto& n : numbers) {
            if (std::strcmp(argv[i], n.option) == 0 && more && !Number(argv[i + 1], n.max, value)) {
                std::fprintf(stderr, "lirano-broker: %s %s: not a number from 0 to %lu\n", n.option, argv[i + 1], n.max);
                return 2;
            }
        }
        if (std::strcmp(argv[i], "--port") == 0 && more) {
            nPort = (UINT)value;
            ++i;
        } else if (std::strcmp(argv[i], "--seed") == 0 && more) {
            config.nSeed = (uint32_t)value;
            ++i;
        } else if (std::strcmp(argv[i], "--account") == 0 && more) {
            BrokerAccountConfig account;
            if (!ParseAccountSpec(argv[++i], account, error)) {
                std::fprintf(stderr, "lirano-broker: --account %s: %s\n", argv[i], error.c_str());
                return 2;
            }
            config.accounts.push_back(account);
        } else if (std::strcmp(argv[i], "--accounts") == 0 && more) {
            if (!LoadAccountsFile(argv[++i], config.accounts, error)) {
                std::fprintf(stderr, "lirano-broker: %s\n", error.c_str());
                return 2;
            }
        } else if (std::strcmp(argv[i], "--product-info") == 0 && more) {
            config.productInfo = argv[++i];
        } else if (std::strcmp(argv[i], "--cfmmc-token") == 0) {
            config.bCfmmcTokens = true;
        } else if (std::strcmp(argv[i], "--always-open") == 0) {
            config.bAlwaysOpen = true;
        } else if (std::strcmp(argv[i], "--option-positions") == 0) {
            config.bOptionPositions = true;
        } else if (std::strcmp(argv[i], "--password-change-first") == 0 && more) {
            // BROKER:USER of an account whose first login asks for a new password
            const std::string who = argv[++i];
            bool found = false;
            for (auto& a : config.accounts) {
                if (a.broker + ":" + a.user == who) a.passwordChangeFirst = found = true;
            }
            if (!found) {
                std::fprintf(stderr, "lirano-broker: --password-change-first %s: no such account (give it after the accounts)\n", who.c_str());
                return 2;
            }
        } else if (std::strcmp(argv[i], "--control-port") == 0 && more) {
            nControlPort = (long)value;
            ++i;
        } else if (std::strcmp(argv[i], "--log") == 0 && more) {
            config.logPath = argv[++i];
        } else if (std::strcmp(argv[i], "--day-file") == 0 && more) {
            config.dayPath = argv[++i];
        } else if (std::strcmp(argv[i], "--heartbeat") == 0 && more) {
            config.nHeartbeatSeconds = std::max(1, (int)value);
            ++i;
        } else if (std::strcmp(argv[i], "--queries-per-second") == 0 && more) {
            config.nQueriesPerSecond = (int)value;
            ++i;
        } else {
            Usage();
            return 2;
        }
    }
    // Without accounts: three of one broker, enough for an account group.
    if (config.accounts.empty()) {
        for (const char* spec : {"9999:10001:123456::", "9999:10002:123456::", "9999:10003:123456::"}) {
            BrokerAccountConfig account;
            std::string error;
            ParseAccountSpec(spec, account, error);
            config.accounts.push_back(account);
        }
    }
    // Every order adds a few KiB to the day's records: taken from memory written ahead, they
    // cost no page fault on the order's way.
    platform::ReserveHeap(kHeapReserve);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // a server without windows
    platform::EnsureApplication();
    CBrokerServer server(config);
    if (!server.Start(nPort)) {
        std::fprintf(stderr, "lirano-broker: cannot listen on 127.0.0.1:%u\n", nPort);
        return 1;
    }
    if (nControlPort < 0) nControlPort = server.Port() + 1;
    if (nControlPort > 0 && !server.StartControl((UINT)nControlPort)) {
        std::fprintf(stderr, "lirano-broker: cannot listen for controls on 127.0.0.1:%ld\n", nControlPort);
        return 1;
    }
    std::printf("lirano-broker: listening on 127.0.0.1:%u, controls on %u, trading day %s\n", server.Port(), server.ControlPort(),
                server.Book().TradingDay().c_str());
    std::fflush(stdout);
    for (;;) platform::WaitForEvents();
}

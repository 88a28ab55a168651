#pragma once
// How the simulated broker front runs: its accounts and the numbers of its link.
//
// An account is written "BROKER:USER:PASSWORD:APPID:AUTHCODE[:FUNDS]", in an --account option
// or as a line of an accounts file (blank lines and lines starting with '#' are skipped). An
// empty AUTHCODE lets the account log in without terminal authentication; FUNDS are the
// opening balance in yuan (one million when left out).
#include <cstdint>
#include <string>
#include <vector>

struct BrokerAccountConfig {
    std::string broker;
    std::string user;
    std::string password;
    std::string appId;
    std::string authCode;
    double funds { 1000000.0 };
    bool passwordChangeFirst { false };  // the first login is refused with 140 (a new password is due)
};

bool ParseAccountSpec(const std::string& spec, BrokerAccountConfig& out, std::string& error);
// Appends the file's accounts; false with the line and reason of the first bad one.
bool LoadAccountsFile(const char* path, std::vector<BrokerAccountConfig>& out, std::string& error);

struct BrokerConfig {
    uint32_t nSeed { 0 };                  // the station's seed: the same price walk
    bool bAlwaysOpen { false };            // as the station's option: its market trades at any hour
    std::vector<BrokerAccountConfig> accounts;
    int nFrontId { 1 };
    int nHeartbeatSeconds { 10 };
    int nQueriesPerSecond { 1 };           // told to the library, and held to by the front
    int nMatchIntervalMs { 1000 };         // resting orders are matched this often; 0: only by Step()
    std::string productInfo;               // the UserProductInfo authentication expects; empty: any
    std::string logPath;                   // one line per order, trade and link event; empty: none
    // The latest trading day the front opened, kept across its starts: started again with the
    // file, it opens no earlier day (a folder's book never goes back a day). Empty: none.
    std::string dayPath;
    // A real front hands out margin monitoring centre tokens only where the centre's service is
    // open; without it the query is answered and no token follows.
    bool bCfmmcTokens { false };
    // Every account starts with long call options: 5 lots on SHFE (2 of them bought today) and
    // 5 on DCE, to exercise from.
    bool bOptionPositions { false };
};

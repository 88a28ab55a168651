/*
 * Turns account specs written as colon-separated text into BrokerAccountConfig records, one from a
 * string or many from a file. LoadAccountsFile trims and numbers the lines and hands those with
 * content to ParseAccountSpec, which splits, measures and checks the fields. Both report failure
 * by returning false with a reason in error, and the file loader puts the path and line number
 * before that reason.
 */
#include "tools/broker/BrokerConfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Field widths of the interface's records the values go into.
constexpr size_t kBrokerIdMax = 10, kUserIdMax = 15, kPasswordMax = 40, kAppIdMax = 32, kAuthCodeMax = 16;

bool Printable(const std::string& s) {
    for (unsigned char c : s) {
        // The unsigned char matters: bytes from 0x80 up, as in Chinese text, pass instead of
        // turning negative and counting as control characters.
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

bool ParseAccountSpec(const std::string& spec, BrokerAccountConfig& out, std::string& error) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t colon = spec.find(':', start);
        // Empty pieces are kept, so 9999:u1:pw:: gives five parts with an empty appId and
        // authCode.
        parts.push_back(spec.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if (parts.size() != 5 && parts.size() != 6) return error = "expected BROKER:USER:PASSWORD:APPID:AUTHCODE[:FUNDS]", false;
    out = BrokerAccountConfig {};
    out.broker = parts[0];
    out.user = parts[1];
    out.password = parts[2];
    out.appId = parts[3];
    out.authCode = parts[4];
    if (out.broker.empty() || out.user.empty()) return error = "the broker and the user must not be empty", false;
    if (out.broker.size() > kBrokerIdMax || out.user.size() > kUserIdMax || out.password.size() > kPasswordMax
        || out.appId.size() > kAppIdMax || out.authCode.size() > kAuthCodeMax)
        return error = "a field is longer than its record allows", false;
    for (const std::string* s : { &out.broker, &out.user, &out.password, &out.appId, &out.authCode }) {
        if (!Printable(*s)) return error = "a field holds a control character", false;
    }
    if (parts.size() == 6) {
        char* end = nullptr;
        out.funds = std::strtod(parts[5].c_str(), &end);
        // strtod on an empty string leaves *end at the terminator, so emptiness has its own test;
        // the negated comparison also refuses NaN.
        if (parts[5].empty() || *end || !(out.funds >= 0) || out.funds > 1e12) return error = "the funds are not an amount", false;
    }
    return true;
}

bool LoadAccountsFile(const char* path, std::vector<BrokerAccountConfig>& out, std::string& error) {
    FILE* f = std::fopen(path, "r");
    if (!f) return error = std::string("cannot read ") + path, false;
    char line[1024];
    int number = 0;
    bool ok = true;
    while (ok && std::fgets(line, sizeof(line), f)) {
        ++number;
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
        const size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#') continue;
        BrokerAccountConfig account;
        std::string why;
        if (ParseAccountSpec(text.substr(first), account, why)) {
            // Accounts from lines before a bad one stay in out when the load fails.
            out.push_back(account);
        } else {
            error = std::string(path) + ":" + std::to_string(number) + ": " + why;
            ok = false;
        }
    }
    std::fclose(f);
    return ok;
}

#include "ctp/FrontAddress.h"

#include <cstdlib>
#include <cstring>

namespace ctpwire {

namespace {

// "host:port" with a port of 1 to 65535.
bool ParseHostPort(const std::string& text, std::string& host, int& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    host = text.substr(0, colon);
    const std::string digits = text.substr(colon + 1);
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::atoi(digits.c_str());
    return port > 0 && port < 65536 && host.find_first_of(" /@") == std::string::npos;
}

}  // namespace

bool ParseFrontAddress(const char* text, FrontAddress& out, std::string& error) {
    out = FrontAddress {};
    if (!text) return error = "no address", false;
    std::string s(text);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
    std::string proxy;
    const size_t blank = s.find(' ');
    if (blank != std::string::npos) {
        proxy = s.substr(s.find_first_not_of(' ', blank));
        s.resize(blank);
    }
    if (s.compare(0, 6, "tcp://") != 0) return error = "the address does not start with tcp://", false;
    if (!ParseHostPort(s.substr(6), out.host, out.port)) return error = "the address has no host and port", false;
    if (proxy.empty()) return true;

    static const struct {
        const char* scheme;
        int kind;
    } kSchemes[] = { { "sock4://", 4 }, { "sock5://", 5 }, { "socks4://", 4 }, { "socks5://", 5 } };
    size_t rest = 0;
    for (const auto& k : kSchemes) {
        if (proxy.compare(0, std::strlen(k.scheme), k.scheme) == 0) {
            out.proxyKind = k.kind;
            rest = std::strlen(k.scheme);
        }
    }
    if (out.proxyKind == 0) return error = "the proxy is neither sock4:// nor sock5://", false;
    std::string hostPart = proxy.substr(rest);
    const size_t at = hostPart.rfind('@');
    if (at != std::string::npos) {
        const std::string credentials = hostPart.substr(0, at);
        hostPart = hostPart.substr(at + 1);
        const size_t colon = credentials.find(':');
        out.proxyUser = credentials.substr(0, colon);
        if (colon != std::string::npos) out.proxyPassword = credentials.substr(colon + 1);
    }
    if (out.proxyUser.size() > 255 || out.proxyPassword.size() > 255) return error = "the proxy credentials are too long", false;
    if (!ParseHostPort(hostPart, out.proxyHost, out.proxyPort)) return error = "the proxy has no host and port", false;
    return true;
}

}  // namespace ctpwire

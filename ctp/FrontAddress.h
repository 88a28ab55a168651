#pragma once
// A front or name server address as a program registers it: "tcp://host:port", optionally
// followed by a blank and a proxy, "sock4://user:password@host:port" or "sock5://..." (the
// spellings "socks4" and "socks5" are taken too; user and password may be empty).
#include <string>

namespace ctpwire {

struct FrontAddress {
    std::string host;
    int port { 0 };
    int proxyKind { 0 };  // 0 none, 4 SOCKS4, 5 SOCKS5
    std::string proxyHost;
    int proxyPort { 0 };
    std::string proxyUser;
    std::string proxyPassword;
};

// False with the reason when the text is not such an address.
bool ParseFrontAddress(const char* text, FrontAddress& out, std::string& error);

}  // namespace ctpwire

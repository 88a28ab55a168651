// The POSIX interface list; no WinSock shapes in this file (their constants clash).
#include "platform/net/Adapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <algorithm>

namespace platform {

namespace {

NetworkAdapter& AdapterNamed(std::vector<NetworkAdapter>& list, const char* name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const NetworkAdapter& a) { return a.name == name; });
    if (it != list.end()) return *it;
    list.push_back(NetworkAdapter { name, {}, {} });
    return list.back();
}

}  // namespace

bool GetNetworkAdapters(std::vector<NetworkAdapter>& out) {
    out.clear();
    ifaddrs* head = nullptr;
    if (getifaddrs(&head) != 0) return false;
    // One entry per interface and address family: the link-layer entry carries the hardware
    // address, the AF_INET ones the addresses.
    for (ifaddrs* p = head; p; p = p->ifa_next) {
        if (!p->ifa_name || !p->ifa_addr) continue;
        if (p->ifa_addr->sa_family == AF_PACKET) {
            const auto* ll = (const sockaddr_ll*)p->ifa_addr;
            int n = std::min<int>(ll->sll_halen, (int)sizeof ll->sll_addr);
            AdapterNamed(out, p->ifa_name).hardwareAddress.assign(ll->sll_addr, ll->sll_addr + n);
        } else if (p->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* in = (const sockaddr_in*)p->ifa_addr;
            if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
                AdapterNamed(out, p->ifa_name).ipAddresses.push_back(text);
            }
        }
    }
    freeifaddrs(head);
    return true;
}

}  // namespace platform

#pragma once
// The machine's network adapters as the system lists them (the adapter query of IP Helper):
// each with its hardware address and its IPv4 addresses.
#include <string>
#include <vector>

#include "platform/core/Types.h"

namespace platform {

struct NetworkAdapter {
    std::string name;
    std::vector<BYTE> hardwareAddress;      // empty when the adapter has none
    std::vector<std::string> ipAddresses;   // IPv4, dotted
};

// The adapters in the system's order; false when the list cannot be read.
LIRANO_EXPORT bool GetNetworkAdapters(std::vector<NetworkAdapter>& out);

}  // namespace platform

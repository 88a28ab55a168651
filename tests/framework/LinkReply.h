#pragma once
// A reply as the link library hands it to a page view: the record of a complete frame around
// its bytes.
#include <utility>
#include <vector>

#include "link/VmTcp.h"

struct LinkReply {
    explicit LinkReply(std::vector<BYTE> data) : bytes(std::move(data)) {
        notify = VMNotifyData { (int32_t)sizeof(VMNotifyData), VMN_DATA, nullptr, VMN_DATA_COMPLETE, 0,
                                (int32_t)bytes.size(), (int32_t)bytes.size(), bytes.data() };
    }
    LinkReply(const LinkReply&) = delete;
    LinkReply& operator=(const LinkReply&) = delete;
    VMNotify* Notify() { return reinterpret_cast<VMNotify*>(&notify); }

    std::vector<BYTE> bytes;
    VMNotifyData notify;
};

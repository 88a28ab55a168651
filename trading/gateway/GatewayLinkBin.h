#pragma once
// Links the trade bar has let go of (an account removed, the frame closing): each one was told
// to close and waits here for its closed report, whose lParam still points to it, before it is
// deleted.
#include <memory>
#include <vector>

#include "trading/gateway/GatewayLink.h"

class CGatewayLinkBin {
public:
    // Marks the link closing, detaches it from its account (slot 0xFFFF, so that its report is
    // known for one of the bin's), closes it and keeps it.
    void Add(std::unique_ptr<CGatewayLink> pLink);
    // The closed report of a detached link: deletes it; false when the bin does not hold it.
    bool Release(CGatewayLink* pLink);
    bool IsEmpty() const { return m_Links.empty(); }

private:
    std::vector<std::unique_ptr<CGatewayLink>> m_Links;
};

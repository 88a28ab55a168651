#pragma once
// The header every station request begins with; the station echoes it at the start of the
// reply, and the requester matches the reply by type and sequence number.
#include <cstddef>

#include "platform/core/Types.h"

#pragma pack(push, 1)
struct RequestHeader {
    uint16_t type;
    uint16_t paneId;     // stamped by the send: the requesting view's pane, 0xFFFF when replayed
    uint32_t requester;  // stamped by the send: a live requester's id (never an address), 0 none
    uint16_t seq;
    uint16_t count;
};
#pragma pack(pop)
static_assert(sizeof(RequestHeader) == 12);
static_assert(offsetof(RequestHeader, requester) == 4);
static_assert(offsetof(RequestHeader, seq) == 8);

// The last sequence number handed out; a requester adds 1 and keeps the new value.
extern uint16_t g_RequestSeq;

// Id of the registered message "VM Message" that carries link notifications to the frame and
// from the frame to the requesting view.
extern const UINT g_WmLinkNotify;

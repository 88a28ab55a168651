#pragma once
// Live requesters by 32-bit id. A request header carries the requester's id, never its
// address: a reply whose id is no longer registered belongs to nobody and is dropped. Ids are
// not reused while the counter has not wrapped. GUI thread only.
#include "platform/core/Object.h"

// A fresh id (never 0) for the object.
DWORD RegisterRequester(CObject* pRequester);
void RevokeRequester(DWORD id);
// The live requester with that id, or null.
CObject* FindRequester(DWORD id);

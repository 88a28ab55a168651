#include "market/RequestHeader.h"

#include "platform/wm/Wnd.h"

uint16_t g_RequestSeq = 0;

// The link library registers the same name, so both sides agree on the id.
const UINT g_WmLinkNotify = ::RegisterWindowMessage("VM Message");

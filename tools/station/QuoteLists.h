#pragma once
// The quote list requests: the quote window (0x300, 0x3A0, with 0x08 for big-order columns)
// is acknowledged (its quotes come with the pushes), the station-sorted paging request
// (0x7000 + column, 0x100 ascending, 0x200 big-order) answers the whole list of its keys in
// the column's order, and a typed code (0x310, 0x311) is confirmed with the position echoed.
#include <vector>

#include "platform/core/Types.h"

class CStationInitialData;
class CStationServer;

// The reply to one quote-list request, empty when it is not one or does not fit.
std::vector<BYTE> QuoteListReply(const CStationInitialData& data, const BYTE* pRequest, int nLength);
void RegisterQuoteListHandlers(CStationServer& server);

#pragma once
// The quote list requests: the quote window (0x300, 0x3A0, with 0x08 for big-order columns)
// is acknowledged (its quotes come with the pushes), the station-sorted paging request
// (0x7000 + column, 0x100 ascending, 0x200 big-order) answers the whole list of its keys in
// the column's order, and a typed code (0x310, 0x311) is confirmed with the position echoed.
#include <functional>
#include <vector>

#include "platform/core/Types.h"

class CStationInitialData;
class CStationServer;

// A sort column's live figure of a contract (by its index), when the station has one.
using LiveColumnValue = std::function<bool(int nContract, int nColumn, int64_t* pValue)>;

// The reply to one quote-list request, empty when it is not one or does not fit. Without live
// figures the sort follows each contract's settlement and open interest.
std::vector<BYTE> QuoteListReply(const CStationInitialData& data, const BYTE* pRequest, int nLength,
                                 const LiveColumnValue& live = {});
void RegisterQuoteListHandlers(CStationServer& server);

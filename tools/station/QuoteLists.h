#pragma once
// The quote list requests: the quote window (0x300, 0x3A0, with 0x08 for big-order columns)
// is acknowledged (its quotes come with the pushes), the station-sorted paging request
// (0x7000 + column, 0x100 ascending, 0x200 big-order) answers the whole list of its keys, stocks
// or futures, in the column's order, and a typed code (0x310, 0x311) is confirmed with the
// position echoed.
#include <functional>
#include <vector>

#include "platform/core/Types.h"
#include "tools/station/QuoteFeed.h"

class CStationInitialData;
class CStationServer;

// A sort column's live figure of an instrument, when the station has one.
using LiveColumnValue = std::function<bool(const StationQuoteKey& key, int nColumn, int64_t* pValue)>;

// The reply to one quote-list request, empty when it is not one or does not fit. Without live
// figures the sort follows each contract's settlement and open interest, and each stock's close.
// With pWindow a sorted reply also gives the rows of the window the request asks for.
std::vector<BYTE> QuoteListReply(const CStationInitialData& data, const BYTE* pRequest, int nLength,
                                 const LiveColumnValue& live = {}, std::vector<StationQuoteKey>* pWindow = nullptr);
void RegisterQuoteListHandlers(CStationServer& server);

#pragma once
// The station's rankings of a stock market category: one ranking a window of rows at a time
// (0x801 change, 0x802 price range, 0x803 volume ratio, 0x804 volume, 0x808 money flow, 0x809
// order imbalance) or the nine short lists of the composite page (0x80A, one reply per list).
// The figures are the quote feed's, so a ranking follows the market the pushes show.
#include <functional>
#include <vector>

#include "platform/core/Types.h"
#include "tools/station/QuoteFeed.h"

class CStationInitialData;
class CStationServer;

// The station's market of a stock, by its index in Stocks().
using StockQuoteOf = std::function<const StationQuote&(int nStock)>;

// The replies to one ranking request (one, or one per asked list of 0x80A) and the stocks they
// name; empty when it is not one or does not fit.
struct RankingReplies {
    std::vector<std::vector<BYTE>> frames;
    std::vector<int> stocks;
};
RankingReplies RankingReply(const CStationInitialData& data, const StockQuoteOf& quote, const BYTE* pRequest,
                            int nLength);
void RegisterRankingHandlers(CStationServer& server);

#pragma once
// What the client's quote table shows in a quote column, worked out from the words of the
// client's quote record: the station sorts lists and ranks stocks by it, so that a sorted list
// reads in the order of the figures it shows.
#include <vector>

#include "platform/core/Types.h"
#include "tools/station/QuoteFeed.h"

class CStationInitialData;
struct StationFinance;
struct StationStock;

// The instrument beside its words, as the client's instrument tables have it.
struct ColumnSubject {
    bool stock { false };
    bool index { false };  // a stock market's index (category 0)
    BYTE market { 0 };
    int32_t divisor { 1 };   // of its prices
    int32_t refPrice { 0 };  // a stock's previous close; a contract's reference is its word 26
    int32_t avgDailyVolume { 0 };
    const StationFinance* pFinance { nullptr };  // a stock's report figures
    StationBigOrders bigOrders;                  // a stock's, at the client's big-order level
    int32_t expiryDate { 0 };                    // a contract's last day, yyyymmdd
    // An option's strike and side, and its underlying's price in the option's price units
    // (none when the client cannot compare the two).
    bool option { false };
    bool put { false };
    int32_t strike { 0 };
    bool hasUnderlyingPrice { false };
    int64_t underlyingPrice { 0 };
};

// The figure of a column (the client's column ids) as the client shows it: prices in yuan,
// ratios in percent, a date as its number, 0 where it shows none for the instrument. False for
// a column the station has no figure of: the names, codes and times.
bool QuoteColumnFigure(const std::vector<int32_t>& words, const ColumnSubject& subject, int nColumn, double* pValue);
// The subject of a stock, and of any of the station's instruments; the big orders and an
// option's underlying price, which the quote feed knows, are left to the caller.
ColumnSubject StockColumnSubject(const CStationInitialData& data, const StationStock& stock);
ColumnSubject StationColumnSubject(const CStationInitialData& data, const StationQuoteKey& key);

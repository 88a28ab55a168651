#pragma once
// The market figures an index carries beside its value: how many of its exchange's stocks are
// up, down and flat, the book's total bid and ask volume, the advance/decline line, the lead of
// the unweighted average and the long and short counts. Each point of the stock day has its
// figures, from the index's close at that point and noise of the seed, the index and the minute,
// so that the trend pages' minute replies and the live quote of the same point agree.
#include <string>
#include <vector>

#include "platform/core/Types.h"

class CStationInitialData;
struct StationStock;

struct IndexFigures {
    int32_t rising { 0 }, falling { 0 }, total { 0 };  // stocks of the exchange
    int32_t bidVolume { 0 }, askVolume { 0 };           // lots waiting to buy and to sell
    int32_t adl { 0 };                                  // rising less falling, summed over the day
    int32_t lead { 0 };                                 // the unweighted average's move, 1/10000
    int32_t longs { 0 }, shorts { 0 };
};

// The noise of an index's figures at a point of its stock day of nDate (yyyymmdd).
struct IndexNoise {
    double mood { 0 }, book { 0 };
};
IndexNoise IndexPointNoise(const StationStock& index, DWORD nSeed, int nDate, int nPoint);
// The stocks of the index's exchange, which its figures count.
int IndexStockCount(const CStationInitialData& data, const StationStock& index);
// The figures of a point from its close and noise; nAdl: the advance/decline line before it.
IndexFigures IndexPointFigures(const StationStock& index, int nTotal, int32_t nClose, const IndexNoise& noise,
                               int32_t nAdl);

// The index quote words that carry them (the client's StockQuote layout of an index).
enum {
    INDEX_WORD_BREADTH = 11,  // falling in the low half, rising in the high half
    INDEX_WORD_TOTAL = 12,    // the exchange's stock count in both halves
    INDEX_WORD_BID = 14,
    INDEX_WORD_ASK = 15,
    INDEX_WORD_ADL = 16,
    INDEX_WORD_LEAD = 17,
    INDEX_WORD_LONGS = 18,
    INDEX_WORD_SHORTS = 19,
};
void PutIndexWords(const IndexFigures& f, int32_t* pWords);

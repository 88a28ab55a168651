/*
 * Derives an index's market figures for one point of the day from its close and two noise values.
 * The noise depends on the seed, the index, the date and the point, so asking again for the same
 * point gives the same figures. The advance/decline line is a running sum: points must be worked
 * out in order, feeding one's adl into the next.
 */
#include "tools/station/IndexFigures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/station/InitialData.h"
#include "tools/station/PriceWalk.h"
#include "tools/station/StationDates.h"

namespace {

// The minute of the day a point of the stock day stands for: 9:30 is point 0, 11:30 point 120,
// 13:01 point 121, 15:00 point 240.
int PointMinute(int nPoint) { return nPoint <= 120 ? 570 + nPoint : 780 + (nPoint - 120); }

}  // namespace

IndexNoise IndexPointNoise(const StationStock& index, DWORD nSeed, int nDate, int nPoint) {
    const std::string id = char(index.market) + index.code;
    const int64_t step = (int64_t)LocalMidnight(nDate) + PointMinute(nPoint) * 60;
    return { WalkDrift(nSeed, id + ":mood", step), WalkDrift(nSeed, id + ":book", step) };
}

int IndexStockCount(const CStationInitialData& data, const StationStock& index) {
    int total = 0;
    for (const StationStock& s : data.Stocks())
        if ((s.market & 0xF0) == (index.market & 0xF0) && (s.market & 0x0F) != 0) ++total;
    return total;
}

IndexFigures IndexPointFigures(const StationStock& index, int nTotal, int32_t nClose, const IndexNoise& noise, int32_t nAdl) {
    // At least 1, as the move is divided by it.
    const int32_t ref = std::max<int32_t>(1, index.refPrice);
    const double base = 15000.0 * std::max(1, nTotal);
    const double move = (nClose - ref) / (double)ref;
    IndexFigures f;
    f.total = nTotal;
    const int flat = (int)std::lround(nTotal * (0.04 + 0.04 * std::fabs(noise.book)));
    const double up = std::clamp(0.5 + 15 * move + 0.15 * noise.mood, 0.04, 0.96);
    // With 100 stocks, no noise and a move of 1 percent: 4 flat, 0.65 of the other 96 rising (62),
    // the remaining 34 falling, so the three add up to the total and adl gains 28.
    f.rising = (int32_t)std::lround((nTotal - flat) * up);
    f.falling = nTotal - flat - f.rising;
    f.adl = nAdl + f.rising - f.falling;
    f.bidVolume = (int32_t)(base * std::max(0.2, 1 + 6 * move + 0.25 * noise.book));
    f.askVolume = (int32_t)(base * std::max(0.2, 1 - 6 * move - 0.25 * noise.mood));
    f.lead = (int32_t)std::lround(10000 * (1.3 * move + 0.004 * noise.mood));
    f.longs = (int32_t)std::lround(1000 * std::clamp(0.5 + 12 * move + 0.2 * noise.book, 0.05, 0.95));
    f.shorts = 1000 - f.longs;
    return f;
}

void PutIndexWords(const IndexFigures& f, int32_t* pWords) {
    // Through uint16_t, so that a negative value could not spill into the other half.
    pWords[INDEX_WORD_BREADTH] = (int32_t)((uint32_t)(uint16_t)f.falling | (uint32_t)(uint16_t)f.rising << 16);
    pWords[INDEX_WORD_TOTAL] = (int32_t)((uint32_t)(uint16_t)f.total | (uint32_t)(uint16_t)f.total << 16);
    pWords[INDEX_WORD_BID] = f.bidVolume;
    pWords[INDEX_WORD_ASK] = f.askVolume;
    pWords[INDEX_WORD_ADL] = f.adl;
    pWords[INDEX_WORD_LEAD] = f.lead;
    pWords[INDEX_WORD_LONGS] = f.longs;
    pWords[INDEX_WORD_SHORTS] = f.shorts;
}

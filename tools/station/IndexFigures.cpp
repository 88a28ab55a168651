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

std::vector<IndexFigures> IndexDayFigures(const CStationInitialData& data, const StationStock& index, DWORD nSeed,
                                          int nDate, const std::vector<int32_t>& closes) {
    std::vector<IndexFigures> day;
    int total = 0;
    for (const StationStock& s : data.Stocks())
        if ((s.market & 0xF0) == (index.market & 0xF0) && (s.market & 0x0F) != 0) ++total;
    const std::string id = char(index.market) + index.code;
    const int32_t ref = std::max<int32_t>(1, index.refPrice);
    const time_t midnight = LocalMidnight(nDate);
    const double base = 15000.0 * std::max(1, total);
    int32_t adl = 0;
    for (size_t k = 0; k < closes.size(); ++k) {
        const int64_t step = (int64_t)midnight + PointMinute((int)k) * 60;
        const double move = (closes[k] - ref) / (double)ref;
        const double mood = WalkDrift(nSeed, id + ":mood", step), book = WalkDrift(nSeed, id + ":book", step);
        IndexFigures f;
        f.total = total;
        const int flat = (int)std::lround(total * (0.04 + 0.04 * std::fabs(book)));
        const double up = std::clamp(0.5 + 15 * move + 0.15 * mood, 0.04, 0.96);
        f.rising = (int32_t)std::lround((total - flat) * up);
        f.falling = total - flat - f.rising;
        adl += f.rising - f.falling;
        f.adl = adl;
        f.bidVolume = (int32_t)(base * std::max(0.2, 1 + 6 * move + 0.25 * book));
        f.askVolume = (int32_t)(base * std::max(0.2, 1 - 6 * move - 0.25 * mood));
        f.lead = (int32_t)std::lround(10000 * (1.3 * move + 0.004 * mood));
        f.longs = (int32_t)std::lround(1000 * std::clamp(0.5 + 12 * move + 0.2 * book, 0.05, 0.95));
        f.shorts = 1000 - f.longs;
        day.push_back(f);
    }
    return day;
}

void PutIndexWords(const IndexFigures& f, int32_t* pWords) {
    pWords[INDEX_WORD_BREADTH] = (int32_t)((uint32_t)(uint16_t)f.falling | (uint32_t)(uint16_t)f.rising << 16);
    pWords[INDEX_WORD_TOTAL] = (int32_t)((uint32_t)(uint16_t)f.total | (uint32_t)(uint16_t)f.total << 16);
    pWords[INDEX_WORD_BID] = f.bidVolume;
    pWords[INDEX_WORD_ASK] = f.askVolume;
    pWords[INDEX_WORD_ADL] = f.adl;
    pWords[INDEX_WORD_LEAD] = f.lead;
    pWords[INDEX_WORD_LONGS] = f.longs;
    pWords[INDEX_WORD_SHORTS] = f.shorts;
}

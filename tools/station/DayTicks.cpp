#include "tools/station/DayTicks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/Clock.h"
#include "tools/station/Bars.h"
#include "tools/station/InitialData.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/ReplyBytes.h"
#include "tools/station/StationDates.h"
#include "tools/station/StationServer.h"

namespace {

struct Period {
    int open, close;  // minutes of the day; a night closing after midnight counts past 1440
};

// Night sessions by product letters, closing minute (past midnight + 1440).
int NightClose(const std::string& letters, BYTE market) {
    static const char* const kLate[] = { "au", "ag", "sc" };
    static const char* const kOne[] = { "cu", "al", "zn", "pb", "ni", "sn", "ss", "ao", "bc" };
    static const char* const kEleven[] = { "rb", "hc", "bu", "ru", "fu", "sp", "br", "nr", "lu", "a", "b", "m",
                                           "y", "p", "c", "i", "j", "jm", "l", "v", "pp", "eg", "eb", "pg",
                                           "CF", "SR", "TA", "MA", "RM", "OI", "FG", "SA" };
    if (market < 0x30 || market > 0x33) return 0;
    for (const char* s : kLate)
        if (letters == s) return 1440 + 150;
    for (const char* s : kOne)
        if (letters == s) return 1440 + 60;
    for (const char* s : kEleven)
        if (letters == s) return 1380;
    return 0;
}

std::vector<Period> DayPeriods(const std::string& letters, BYTE market) {
    if (market == 0x35) {
        const bool treasury = !letters.empty() && letters[0] == 'T';
        return { { 570, 690 }, { 780, treasury ? 915 : 900 } };
    }
    return { { 540, 615 }, { 630, 690 }, { 810, 900 } };
}

// The product letters whose sessions a contract keeps: a spread's are its first leg's, after
// the exchange's prefix ("SP m2605&m2609", "SPD SR605&SR609").
std::string Letters(const StationContract& c) {
    const size_t space = c.instrumentId.rfind(' ');
    const size_t from = space == std::string::npos ? 0 : space + 1;
    std::string letters;
    for (size_t i = from; i < c.instrumentId.size() && std::isalpha((unsigned char)c.instrumentId[i]); ++i)
        letters += c.instrumentId[i];
    return letters;
}

time_t Midnight(time_t t) {
    struct tm tm {};
    platform::LocalTime(t, &tm);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    return platform::MakeTime(&tm);
}

// Every trading minute of the trading day whose day part falls on the given midnight.
std::vector<time_t> AllMinutes(const std::string& letters, BYTE market, time_t day) {
    std::vector<time_t> out;
    if (const int close = NightClose(letters, market)) {
        const time_t evening = PreviousWeekday(day);
        for (int m = 1260; m < close; ++m) out.push_back(evening + 60 * (time_t)m);
    }
    for (const Period& p : DayPeriods(letters, market))
        for (int m = p.open; m < p.close; ++m) out.push_back(day + 60 * (time_t)m);
    return out;
}

}  // namespace

std::vector<time_t> FuturesSessionMinutes(const StationContract& contract, time_t now, bool* pEarlierDay) {
    const std::string letters = Letters(contract);
    struct tm tm {};
    platform::LocalTime(now, &tm);
    const time_t today = Midnight(now);
    // After the day's close a night product already trades for the next day; at a weekend the
    // next day is Monday's, whose night is Friday's evening.
    const bool weekend = IsWeekend(now);
    const bool nextDay = weekend || (tm.tm_hour >= 16 && NightClose(letters, contract.market));
    std::vector<time_t> minutes = AllMinutes(letters, contract.market, nextDay ? NextWeekday(now) : today);
    std::vector<time_t> begun;
    for (time_t m : minutes)
        if (m <= now) begun.push_back(m);
    if (pEarlierDay) *pEarlierDay = false;
    if (!begun.empty()) return begun;
    // Between the day's close and the night: the whole of today's day.
    if (nextDay && !weekend) return AllMinutes(letters, contract.market, today);
    // Before a day's first session: the whole of the last trading day, as finished.
    if (pEarlierDay) *pEarlierDay = true;
    return AllMinutes(letters, contract.market, PreviousWeekday(now));
}

time_t FuturesQuoteClock(const StationContract& contract, time_t now) {
    bool earlier = false;
    const std::vector<time_t> minutes = FuturesSessionMinutes(contract, now, &earlier);
    return earlier && !minutes.empty() ? minutes.back() + 60 : now;
}

std::vector<int32_t> DayPath(int32_t nOpen, int32_t nLast, int32_t nLow, int32_t nHigh, int32_t nTick, size_t n,
                             CRandom& random) {
    if (n == 0) return {};
    const int32_t tick = std::max(1, nTick);
    const int32_t low = std::min({ nLow, nOpen, nLast }), high = std::max({ nHigh, nOpen, nLast });
    // A random walk from 0 to d (d leaning as the day does), then its values mapped through one
    // rising piecewise-linear scale: its start to the open, its end to the last price, its
    // lowest point to the day's low and its highest to the high. So the extremes come out of
    // the walk itself, with no straight lines, cones or lone spikes drawn to reach them.
    std::vector<double> walk(n, 0.0);
    for (size_t i = 1; i < n; ++i) walk[i] = walk[i - 1] + random.Between(-1.0, 1.0);
    std::vector<double> r(n);
    double bMin = 0, bMax = 0;
    for (size_t i = 0; i < n; ++i) {
        const double f = n > 1 ? (double)i / (double)(n - 1) : 1.0;
        r[i] = walk[i] - walk[n - 1] * f;
        bMin = std::min(bMin, r[i]);
        bMax = std::max(bMax, r[i]);
    }
    const double d = high > low ? (double)(nLast - nOpen) / (high - low) * std::max(1.0, bMax - bMin) : 0.0;
    const bool openHigh = high == std::max(nOpen, nLast), openLow = low == std::min(nOpen, nLast);
    for (size_t i = 0; i < n; ++i) {
        const double line = d * (n > 1 ? (double)i / (double)(n - 1) : 1.0);
        r[i] += line;
        // A day whose high (or low) is its open or last price stays on its side of the line.
        if (openHigh && !openLow) r[i] = line - std::fabs(r[i] - line);
        else if (openLow && !openHigh) r[i] = line + std::fabs(r[i] - line);
    }
    const auto [minIt, maxIt] = std::minmax_element(r.begin(), r.end());
    const double rLow = *minIt, rHigh = *maxIt, rA = std::min(0.0, d), rB = std::max(0.0, d);
    const double pA = std::min(nOpen, nLast), pB = std::max(nOpen, nLast);
    auto scale = [](double x, double x0, double x1, double y0, double y1) {
        return x1 - x0 > 1e-12 ? y0 + (x - x0) * (y1 - y0) / (x1 - x0) : y1;
    };
    std::vector<int32_t> prices(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = r[i];
        const double v = x <= rA ? scale(x, rLow, rA, low, pA) : x <= rB ? scale(x, rA, rB, pA, pB) : scale(x, rB, rHigh, pB, high);
        prices[i] = std::clamp((int32_t)std::llround(v / tick) * tick, low, high);
    }
    prices[0] = nOpen;
    prices[n - 1] = nLast;
    // A walk too short to reach an extreme inside still touches it at one inner point; with one
    // inner point only, the high has it.
    if (n > 2) {
        size_t h = (size_t)(maxIt - r.begin()), l = (size_t)(minIt - r.begin());
        const bool needHigh = *std::max_element(prices.begin(), prices.end()) < high;
        const bool needLow = *std::min_element(prices.begin(), prices.end()) > low;
        if (needHigh && (h == 0 || h == n - 1)) h = n / 2;
        if (needLow && (l == 0 || l == n - 1 || l == h)) l = n > 3 ? (h + 1 < n - 1 ? h + 1 : h - 1) : 0;
        if (needHigh) prices[h] = high;
        if (needLow && l) prices[l] = low;
    }
    return prices;
}

std::vector<int32_t> SplitVolume(int64_t nTotal, size_t n, double lo, double hi, CRandom& random) {
    std::vector<double> weights(n);
    double sum = 0;
    for (double& w : weights) sum += (w = random.Between(lo, hi));
    const int64_t total = std::max<int64_t>(0, nTotal);
    std::vector<int32_t> pieces(n);
    double running = 0;
    int64_t given = 0;
    for (size_t i = 0; i < n; ++i) {
        running += weights[i];
        const int64_t upTo = i + 1 == n ? total : std::min<int64_t>(total, std::llround((double)total * running / sum));
        pieces[i] = (int32_t)std::max<int64_t>(0, upTo - given);
        given += pieces[i];
    }
    return pieces;
}

std::vector<StationTick> DayTicks(const StationContract& contract, const StationQuote& q, DWORD nSeed, time_t now) {
    const std::vector<time_t> minutes = FuturesSessionMinutes(contract, now);
    const size_t n = minutes.size();
    if (n == 0) return {};
    DWORD salt = 0;
    for (char ch : contract.instrumentId) salt = salt * 131 + (BYTE)ch;
    CRandom random(nSeed ^ salt ^ (DWORD)(Midnight(minutes.back()) / 86400));
    const int32_t tick = std::max(1, contract.tickNumerator);
    const int32_t high = std::max({ q.high, q.open, q.last }), low = std::min({ q.low, q.open, q.last });

    const std::vector<int32_t> prices = DayPath(q.open, q.last, low, high, tick, n, random);

    // Volumes adding up to the day's, the open interest from yesterday's to today's.
    const std::vector<int32_t> volumes = SplitVolume(q.volume, n, 0.4, 1.6, random);
    std::vector<StationTick> ticks(n);
    for (size_t i = 0; i < n; ++i) {
        StationTick& t = ticks[i];
        const int32_t volume = volumes[i];
        const double f = n > 1 ? (double)i / (double)(n - 1) : 1.0;
        const int32_t drift = (int32_t)std::llround((q.openInterest - q.prevOpenInterest) * f);
        t.openInterest = i + 1 == n ? q.openInterest : std::max(0, q.prevOpenInterest + drift + 2 * (int32_t)random.Between(-5, 5));
        t.time = (int32_t)(minutes[i] + (time_t)random.Between(3, 55));
        t.price = t.high = t.low = prices[i];
        t.volume = volume;
    }
    ticks[n - 1].time = (int32_t)std::max<time_t>(ticks[n - 1].time, std::min<time_t>(now, minutes[n - 1] + 59));
    if (n > 1) ticks[n - 1].time = std::max(ticks[n - 1].time, ticks[n - 2].time);
    return ticks;
}

std::vector<BYTE> DayTickReply(CStationServer& server, time_t now, const BYTE* p, int nLength) {
    CBytes out;
    const WORD type = nLength >= 2 ? (WORD)(p[0] | p[1] << 8) : 0x8913;
    ReplyHeader(out, type, p, nLength);
    if (nLength < 19) return out.i16(0).Take();
    int16_t count;
    int32_t position;
    std::memcpy(&count, p + 10, 2);
    std::memcpy(&position, p + 13, 4);
    const auto& contracts = server.InitialData().Contracts();
    if (position < 0 || (size_t)position >= contracts.size() || contracts[(size_t)position].market != p[12])
        return out.i16(0).Take();
    const StationContract& c = contracts[(size_t)position];
    const StationQuote& q = server.QuoteFeed().Quote({ false, position });
    std::vector<StationTick> ticks = DayTicks(c, q, server.Config().nSeed, now);
    // A negative count asks for that many of the latest ticks.
    if (count < 0 && ticks.size() > (size_t)-count) ticks.erase(ticks.begin(), ticks.end() - (-count));
    out.i16((int)ticks.size());
    // One-minute bars of the day: open, high, low and close at the minute's price.
    for (const StationTick& t : ticks)
        out.i32(t.time).i32(t.price).i32(t.high).i32(t.low).i32(t.price).i32(t.volume).i32(t.openInterest);
    // A first request's reply ends with the running totals, as the bar replies do.
    if (type & 1) out.i32(q.volume).zeros(24);
    return out.Take();
}

void RegisterDayTickHandlers(CStationServer& server) {
    CStationServer* s = &server;
    server.SetHandler(0x8913, [s](CStationSession& session, const BYTE* p, int n) {
        session.SendFrame(DayTickReply(*s, platform::Now(), p, n));
        // The contract whose day is shown is pushed from now on, as a bar request's is.
        s->QuoteFeed().Watch(session, { CStationBarBook::RequestInstrument(s->InitialData(), p, n) });
    });
}

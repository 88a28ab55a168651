#include "tools/station/DetailData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "platform/core/Clock.h"
#include "tools/station/InitialData.h"
#include "tools/station/QuoteFeed.h"
#include "tools/station/StationDates.h"
#include "tools/station/StationServer.h"

namespace {

constexpr int kHeaderSize = 12;

template <typename T>
void DetailPut(std::vector<BYTE>& out, T value) {
    const size_t at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(&out[at], &value, sizeof value);
}

// The request's header with the reply's type and item count.
std::vector<BYTE> ReplyHeader(const BYTE* pRequest, int nLength, WORD nType) {
    std::vector<BYTE> out(kHeaderSize, 0);
    std::memcpy(out.data(), pRequest, (size_t)std::min(nLength, kHeaderSize));
    std::memcpy(out.data(), &nType, 2);
    return out;
}

void SetCount(std::vector<BYTE>& reply, int n) {
    const int16_t count = (int16_t)n;
    std::memcpy(&reply[10], &count, 2);
}

DWORD SeedOf(const StationStock& s, DWORD nSeed) {
    DWORD h = nSeed * 2654435761u + s.market;
    for (char c : s.code) h = h * 31 + (BYTE)c;
    return h;
}

const StationStock* DetailStock(const CStationInitialData& data, const BYTE* pKey) {
    const int i = data.FindStock(pKey);
    return i < 0 ? nullptr : &data.Stocks()[(size_t)i];
}

}  // namespace

std::vector<BYTE> StationIndexMinutes(const StationStock& index, DWORD nSeed, int nMinutes) {
    std::mt19937 rng(SeedOf(index, nSeed));
    std::normal_distribution<double> step(0.0, 0.0006);
    std::uniform_int_distribution<int> volume(80000, 240000);  // hundreds of shares a minute
    std::vector<BYTE> out;
    const int listed = (index.market & 0xF0) == 0x10 ? 2200 : 2800;  // stocks of the market
    double value = index.refPrice;
    int64_t cumVolume = 0, cumAmount = 0;
    for (int m = 0; m <= nMinutes; ++m) {
        value *= 1.0 + step(rng);
        const int v = volume(rng);
        cumVolume += v;
        cumAmount += (int64_t)v * 1200;  // about 12 yuan a share
        const double drift = (value - index.refPrice) / std::max(1, index.refPrice);
        const int advancing = std::clamp((int)(listed / 2 * (1.0 + drift * 40)), 0, listed);
        DetailPut<int32_t>(out, (int32_t)std::lround(value));
        DetailPut<int32_t>(out, (int32_t)std::min<int64_t>(cumVolume, INT32_MAX));
        DetailPut<int32_t>(out, (int32_t)std::min<int64_t>(cumAmount / 10000, INT32_MAX));  // ten thousands
        DetailPut<int16_t>(out, (int16_t)advancing);
        DetailPut<int16_t>(out, (int16_t)(listed - advancing - listed / 20));
    }
    return out;
}

std::vector<BYTE> StationDeals(const StationStock& stock, DWORD nSeed, int nMinutes) {
    std::mt19937 rng(SeedOf(stock, nSeed));
    std::uniform_int_distribution<int> ticks(-2, 2);
    std::uniform_int_distribution<int> perMinute(1, 3);
    std::uniform_int_distribution<int> lots(1, 60);
    std::uniform_int_distribution<int> side(0, 2);
    std::vector<BYTE> out;
    const int tick = std::max(1, stock.refPrice / 1000);
    int32_t price = stock.refPrice;
    int32_t cumVolume = 0;
    for (int m = 0; m <= nMinutes; ++m) {
        for (int k = perMinute(rng); k > 0; --k) {
            price = std::max(tick, price + ticks(rng) * tick);
            cumVolume += lots(rng) * 100;
            const int s = side(rng);
            const uint16_t minute = (uint16_t)(m | (s == 1 ? 0x2000 : s == 2 ? 0x4000 : 0));
            DetailPut<uint16_t>(out, minute);
            DetailPut<int32_t>(out, price);
            DetailPut<int32_t>(out, cumVolume);
            DetailPut<int32_t>(out, price - tick);
            DetailPut<int32_t>(out, price);
        }
    }
    return out;
}

std::vector<BYTE> StationBigDeals(const CStationInitialData& data, DWORD nSeed, const BYTE* pRequest, int nLength,
                                  time_t now) {
    std::vector<BYTE> reply;
    const int points = StockPointsAt(StockDayClock(now));
    if (nLength < 19 || points < 1) return reply;
    std::mt19937 rng(nSeed * 7919u + pRequest[13]);
    std::vector<const StationStock*> stocks;
    for (const StationStock& stock : data.Stocks())
        if ((stock.market & 0x0F) == 1) stocks.push_back(&stock);
    if (stocks.empty()) return reply;
    std::uniform_int_distribution<size_t> pick(0, stocks.size() - 1);
    std::uniform_int_distribution<int> move(-30, 30);
    std::uniform_int_distribution<int> lots(500, 5000);
    std::uniform_int_distribution<int> side(0, 5);
    reply = ReplyHeader(pRequest, nLength, 0x10);
    constexpr int kDeals = 60;
    for (int i = 0; i < kDeals; ++i) {
        const StationStock& stock = *stocks[pick(rng)];
        const uint16_t shortId = (uint16_t)(stock.id + ((stock.market & 0xF0) == 0x20 ? 10000 : 0));
        const int32_t price = std::max(1, stock.refPrice + stock.refPrice * move(rng) / 1000);
        const int sd = side(rng);
        DetailPut<uint16_t>(reply, shortId);
        // The newest first, back over the day's minutes so far.
        DetailPut<uint16_t>(reply, (uint16_t)((points - 1) - (int64_t)i * points / kDeals));
        DetailPut<int32_t>(reply, price);
        DetailPut<float>(reply, (float)lots(rng) + 0.5f);
        reply.push_back(sd < 3 ? 0x20 : sd < 5 ? 0x10 : 0);
    }
    SetCount(reply, kDeals);
    return reply;
}

void RegisterDetailHandlers(CStationServer& server) {
    CStationServer* s = &server;
    // The index's minutes (16 bytes each) and the stock's deals (18 bytes) of the day so far.
    auto day = [s](WORD type, int itemSize, std::vector<BYTE> (*make)(const StationStock&, DWORD, int)) {
        return [s, type, itemSize, make](CStationSession& session, const BYTE* p, int n) {
            if (n < 19) return;
            const StationStock* pStock = DetailStock(s->InitialData(), p + 12);
            if (!pStock) return;
            std::vector<BYTE> reply = ReplyHeader(p, n, type);
            const int points = StockPointsAt(StockDayClock(platform::Now()));
            const std::vector<BYTE> items = points > 0 ? make(*pStock, s->Config().nSeed, points - 1) : std::vector<BYTE> {};
            SetCount(reply, (int)items.size() / itemSize);
            reply.insert(reply.end(), items.begin(), items.end());
            session.SendFrame(reply);
            // The stock or index whose table is shown is pushed from now on: its table follows it.
            s->QuoteFeed().Watch(session, { StationQuoteKey { true, s->InitialData().FindStock(p + 12) } });
        };
    };
    server.SetHandler(0x202, day(0x202, 16, StationIndexMinutes));
    server.SetHandler(0x201, day(0x201, 18, StationDeals));
    server.SetHandler(0x10, [s](CStationSession& session, const BYTE* p, int n) {
        const std::vector<BYTE> reply = StationBigDeals(s->InitialData(), s->Config().nSeed, p, n, platform::Now());
        if (!reply.empty()) session.SendFrame(reply);
    });
}

/*
 * Answers a client's request for after-hours data with generated bars and company texts. The
 * request is parsed part by part: each part names a kind, a date range and instrument keys, the
 * keys are looked up in the station's initial data, and the matches are written out in packages.
 * The bars are not stored anywhere; they are computed from the seed, the instrument key and the
 * time, so asking again with the same data and seed gives the same bars. The packages are
 * collected first, because their total size goes out ahead of them, between a start frame and the
 * closing end frame.
 */
#include "tools/station/AfterHours.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Gbk.h"
#include "tools/station/InitialData.h"
#include "tools/station/ReplyBytes.h"
#include "tools/station/StationDates.h"
#include "tools/station/StationServer.h"

namespace {

constexpr WORD kAfterHours = 0xDFFF;
constexpr WORD kFlag = 0x8000;
constexpr WORD kStart = 0x900, kEnd = 0xA00, kTotal = 0xB00;
constexpr WORD kDayBars = 0x110, kFiveMinuteBars = 0x130, kCompanyText = 0x305;
constexpr int kPartHead = 12;         // kind, start, end, count
// A part with 45 matching instruments goes out as packages of 20, 20 and 5.
constexpr int kInstrumentsPerPackage = 20;
constexpr int kMaxDays = 250;         // daily bars: about a year
constexpr int kMaxMinuteDays = 5;     // five-minute bars: the last week

// The key is the market byte followed by six code bytes, the same layout as a request entry, and
// it is written back unchanged in front of the instrument's data.
struct Instrument {
    BYTE key[7];
    int32_t refPrice;
    int divisor;  // stocks: the category's; futures 1
    std::string name;
    bool stock;
};

// Mixes the seed and all seven key bytes; the unsigned arithmetic wraps by design. Changing a
// constant changes every generated bar.
DWORD Hash(const BYTE* key, DWORD seed) {
    DWORD h = seed * 2654435761u + 17;
    for (int i = 0; i < 7; ++i) h = (h ^ key[i]) * 16777619u;
    return h;
}

// The weekdays from start to end (yyyymmdd), at most `limit`, the latest kept.
std::vector<int> AfterHoursDays(int start, int end, int limit) {
    std::vector<int> days;
    if (start > end) return days;
    time_t t = LocalMidnight(std::max(start, 19900101));
    const time_t last = LocalMidnight(end);
    for (; t <= last && t != (time_t)-1; t += 86400) {
        struct tm d {};
        if (!platform::LocalTime(t + 43200, &d)) break;  // noon: no daylight-saving edge
        if (d.tm_wday == 0 || d.tm_wday == 6) continue;
        days.push_back((d.tm_year + 1900) * 10000 + (d.tm_mon + 1) * 100 + d.tm_mday);
    }
    // Days are in ascending order, so the surplus is cut from the front: with 8 days and a limit
    // of 5, the 3 oldest go.
    if ((int)days.size() > limit) days.erase(days.begin(), days.end() - limit);
    return days;
}

// Resolves one 7-byte request entry. Six zero code bytes ask for the whole market, otherwise the
// code must match exactly. No match gives an empty list, which is not an error.
std::vector<Instrument> Instruments(const CStationInitialData& data, const BYTE* entry) {
    std::vector<Instrument> out;
    const BYTE market = entry[0];
    const bool whole = std::all_of(entry + 1, entry + 7, [](BYTE b) { return b == 0; });
    for (const StationStock& s : data.Stocks()) {
        // For a whole-market request, a market below 0x10 is compared with the low four bits only,
        // so 0x01 takes in stocks of 0x01, 0x11 and 0x21, while 0x11 takes in just its own.
        const bool match = whole ? (market >= 0x10 ? s.market == market : (s.market & 0x0F) == market)
                                 : s.market == market && std::memcmp(s.code.data(), entry + 1, 6) == 0;
        if (!match) continue;
        Instrument i {};
        i.key[0] = s.market;
        std::memcpy(i.key + 1, s.code.data(), std::min<size_t>(6, s.code.size()));
        i.refPrice = s.refPrice;
        i.divisor = 100;
        // The divisor stays 100 when no category has this market; when several do, the last one
        // wins.
        for (const StationCategory& c : data.Categories()) {
            if (c.market == s.market) i.divisor = c.divisor;
        }
        i.name = s.name;
        i.stock = true;
        out.push_back(i);
    }
    for (const StationContract& c : data.Contracts()) {
        // Contracts need the exact market byte, bit 0x01 of the kind set and bit 0x40 clear.
        if (c.market != market || !(c.kind & 0x01) || (c.kind & 0x40)) continue;
        if (!whole && std::memcmp(c.keyCode.data(), entry + 1, 6) != 0) continue;
        Instrument i {};
        i.key[0] = c.market;
        std::memcpy(i.key + 1, c.keyCode.data(), std::min<size_t>(6, c.keyCode.size()));
        i.refPrice = c.refPrice;
        i.divisor = 1;
        i.name = c.name;
        i.stock = false;
        out.push_back(i);
    }
    return out;
}

// One bar: a walk around the reference price, the same for the same instrument and time.
struct Bar {
    int32_t open, high, low, close, volume;
};
// Open and close are drawn around the reference price, then high is stretched up from the larger
// and low down from the smaller, so both always stay between low and high. With a reference of
// 10000 and a spread of 0.04, open and close lie in 9600 to 10400, high is at most 10608 and low
// at least 9408. The order of the draws is part of the result.
Bar MakeBar(const Instrument& in, DWORD seed, int64_t when, double spread) {
    CRandom r(Hash(in.key, seed) ^ (DWORD)(when * 2654435761u) ^ (DWORD)(when >> 32));
    const double base = std::max<double>(in.refPrice, 100);
    const double open = base * r.Between(1 - spread, 1 + spread);
    const double close = base * r.Between(1 - spread, 1 + spread);
    Bar b {};
    b.open = (int32_t)open;
    b.close = (int32_t)close;
    b.high = (int32_t)(std::max(open, close) * r.Between(1.0, 1 + spread / 2));
    b.low = (int32_t)(std::min(open, close) * r.Between(1 - spread / 2, 1.0));
    b.volume = (int32_t)r.Between(1000, 90000);
    return b;
}

// Stocks and futures have different records: a stock's bar is dated yyyymmdd and ends in an
// amount, the volume and 12 zero bytes; a future's carries the time of 15:00 that day and two
// volume-based numbers.
void DayBars(CBytes& out, const Instrument& in, DWORD seed, const std::vector<int>& days) {
    out.Raw(in.key, 7).i16((int)days.size());
    for (int day : days) {
        const Bar b = MakeBar(in, seed, day, 0.04);
        if (in.stock) {
            // Volume 1000 at close 1050 with divisor 100 gives 1050000, written in thousands as
            // 1050. The cap below keeps the value inside an int32.
            const double amount = (double)b.volume * b.close / std::max(in.divisor, 1) * 100;
            out.i32(day).i32(b.open).i32(b.high).i32(b.low).i32(b.close);
            out.i32((int32_t)std::min(amount / 1000, 2.0e9)).i32(b.volume).zeros(12);
        } else {
            out.i32((int32_t)(LocalMidnight(day) + 15 * 3600)).i32(b.open).i32(b.high).i32(b.low).i32(b.close);
            out.i32(b.volume).i32(b.volume * 3);
        }
    }
}

// The day sessions of the futures exchanges, as five-minute bar ends.
std::vector<int> FiveMinuteEnds() {
    std::vector<int> minutes;
    for (auto [from, to] : {std::pair {9 * 60, 10 * 60 + 15}, std::pair {10 * 60 + 30, 11 * 60 + 30},
                            std::pair {13 * 60 + 30, 15 * 60}}) {
        for (int m = from + 5; m <= to; m += 5) minutes.push_back(m);
    }
    return minutes;
}

// The count is written before the bars, so it must equal what the loops emit: 45 ends a day (15,
// 12 and 18 per session), 225 for five days.
void FiveMinuteBars(CBytes& out, const Instrument& in, DWORD seed, const std::vector<int>& days) {
    static const std::vector<int> ends = FiveMinuteEnds();
    out.Raw(in.key, 7).i16((int)(days.size() * ends.size()));
    for (int day : days) {
        const time_t midnight = LocalMidnight(day);
        for (int m : ends) {
            const time_t t = midnight + m * 60;
            const Bar b = MakeBar(in, seed, t, 0.004);
            out.i32((int32_t)t).i32(b.open).i32(b.high).i32(b.low).i32(b.close).i32(b.volume / 40).i32(b.volume);
        }
    }
}

void CompanyText(CBytes& out, const Instrument& in, DWORD seed) {
    CRandom r(Hash(in.key, seed));
    const std::string code(reinterpret_cast<const char*>(in.key + 1), 6);
    std::string text = "【公司概况】\r\n股票代码: " + code + "\r\n股票简称: " + platform::GbkToUtf8(in.name.c_str()) +
                       "\r\n所属行业: " + (r.Unit() < 0.5 ? "制造业" : "金融业") +
                       "\r\n总股本(万股): " + std::to_string((int)r.Between(10000, 900000)) +
                       "\r\n流通股本(万股): " + std::to_string((int)r.Between(5000, 400000)) + "\r\n";
    // The length field counts GBK bytes, so the text is converted before its size is taken.
    const std::string gbk = platform::Utf8ToGbk(text);
    out.Raw(in.key, 7).zeros(6).i32((int32_t)gbk.size()).Raw(gbk.data(), gbk.size());
}

std::vector<BYTE> Frame(WORD code, uint32_t value = 0) {
    CBytes b;
    b.u16(kAfterHours).u16(kFlag | code).u32(0).u32(value);
    return b.Take();
}

}  // namespace

// A request is a 10-byte head, with the type at 0 and the part count at 8, followed by the parts.
// A wrong type or a truncated request returns no frames at all, even if earlier parts were already
// built; a well-formed one that matches nothing still gets start, a total of 0 and end.
std::vector<std::vector<BYTE>> AfterHoursFrames(const CStationInitialData& data, DWORD nSeed, time_t now,
                                                const BYTE* p, int n) {
    std::vector<std::vector<BYTE>> frames;
    if (!p || n < 10) return frames;
    WORD type = 0, count = 0;
    std::memcpy(&type, p, 2);
    std::memcpy(&count, p + 8, 2);
    if (type != kAfterHours) return frames;
    struct tm t {};
    platform::LocalTime(now, &t);
    const int today = (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;

    std::vector<std::vector<BYTE>> packages;
    int at = 10;
    for (int part = 0; part < count; ++part) {
        if (n - at < kPartHead) return {};
        WORD kind = 0, entries = 0;
        int32_t start = 0, end = 0;
        std::memcpy(&kind, p + at, 2);
        std::memcpy(&start, p + at + 2, 4);
        std::memcpy(&end, p + at + 6, 4);
        std::memcpy(&entries, p + at + 10, 2);
        at += kPartHead;
        if (n - at < 7 * (int)entries) return {};
        std::vector<Instrument> instruments;
        for (int e = 0; e < entries; ++e) {
            const std::vector<Instrument> found = Instruments(data, p + at + 7 * e);
            instruments.insert(instruments.end(), found.begin(), found.end());
        }
        // Moves past the keys before the kind is judged, so that skipping an unserved kind leaves
        // the next part at the right offset.
        at += 7 * entries;
        if (kind == kFiveMinuteBars) {  // the stock files keep days only
            instruments.erase(std::remove_if(instruments.begin(), instruments.end(), [](const Instrument& i) { return i.stock; }),
                              instruments.end());
        } else if (kind == kCompanyText) {
            instruments.erase(std::remove_if(instruments.begin(), instruments.end(), [](const Instrument& i) { return !i.stock; }),
                              instruments.end());
        } else if (kind != kDayBars) {
            continue;  // nothing else is served
        }
        // The end is clamped to today, so no bars are made for future dates.
        const std::vector<int> days =
            AfterHoursDays(start, std::min<int>(end, today), kind == kFiveMinuteBars ? kMaxMinuteDays : kMaxDays);
        for (size_t first = 0; first < instruments.size(); first += kInstrumentsPerPackage) {
            const size_t last = std::min(instruments.size(), first + kInstrumentsPerPackage);
            CBytes b;
            b.u16(kAfterHours).u16(kFlag | kind).u32(0).i16((int)(last - first));
            for (size_t i = first; i < last; ++i) {
                if (kind == kDayBars) DayBars(b, instruments[i], nSeed, days);
                else if (kind == kFiveMinuteBars) FiveMinuteBars(b, instruments[i], nSeed, days);
                else CompanyText(b, instruments[i], nSeed);
            }
            packages.push_back(b.Take());
        }
    }
    // The total includes each package's own head but not the start, total and end frames.
    uint32_t total = 0;
    for (const auto& package : packages) total += (uint32_t)package.size();
    frames.push_back(Frame(kStart));
    frames.push_back(Frame(kTotal, total));
    frames.insert(frames.end(), packages.begin(), packages.end());
    frames.push_back(Frame(kEnd));
    return frames;
}

// The handler keeps a pointer to the server, and reads the data, seed and clock anew for each
// request.
void RegisterAfterHoursHandlers(CStationServer& server) {
    server.SetHandler(kAfterHours, [s = &server](CStationSession& session, const BYTE* p, int n) {
        for (const auto& frame : AfterHoursFrames(s->InitialData(), s->Config().nSeed, platform::Now(), p, n))
            session.SendFrame(frame);
    });
}

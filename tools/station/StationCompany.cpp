/*
 * Answers company-file, marks and item-text requests from a stock list, the request's bytes and
 * the current time, and writes a small set of ex-rights files. The reply functions check length
 * and marker, find the stock, build its items and encode them; an empty vector means no answer,
 * and the handlers then send nothing. No items are kept between requests: a list reply hands out
 * positions, and a later text request rebuilds the items to find the one at that position, so both
 * must compute positions the same way.
 */
#include "tools/station/StationCompany.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/core/Clock.h"
#include "tools/station/InitialData.h"
#include "tools/station/ReplyBytes.h"
#include "tools/station/StationDates.h"
#include "tools/station/StationServer.h"
#include "tools/station/StationSession.h"

namespace {

// kRequestLength is a minimum, so longer requests pass. kDetailsStamp is both the date on every
// chapter and the version the client's known date is compared with; raising it makes clients with
// an older file fetch the whole file again.
enum { kRequestLength = 26, kCompanyMarker = 29169, kMarksMarker = 29426, kItemTextMarker = 30454, kDetailsStamp = 20250430 };

// Copies instead of casting the pointer, because fields such as the one at +19 need not be
// aligned. The caller must have checked that the bytes are there.
template <class T>
T Read(const BYTE* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The key is a market byte followed by six code characters. The result points into `stocks`, so it
// holds only while that vector is left unchanged.
const StationStock* FindStock(const std::vector<StationStock>& stocks, const BYTE* key) {
    for (const StationStock& s : stocks)
        if (s.market == key[0] && std::memcmp(s.code.data(), key + 1, 6) == 0) return &s;
    return nullptr;
}

unsigned CodeNumber(const StationStock& stock) { return (unsigned)std::strtoul(stock.code.c_str(), nullptr, 10); }

std::string Line(const char* format, const std::string& a, const std::string& b = std::string()) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str());
    return buffer;
}

// The reply head: the request's 8 bytes, marker, key, count, text length, 47 header bytes.
CBytes ReplyHead(WORD type, const BYTE* pRequest, int marker, int count, int textLength) {
    // The request has its marker at +8 and its key at +12; the reply leaves out the two bytes
    // between them, so the key lands at +10.
    CBytes b;
    b.u16(type).Raw(pRequest + 2, 6).u16(marker).Raw(pRequest + 12, 7).i32(count).i32(textLength);
    b.text("LiranoStation", 44, '\0').i16(1).u8(0);
    return b;
}

void Item(CBytes& b, const StationInfoItem& item, int32_t textPos) {
    b.i32(item.date).i32(item.time).text(item.title, 64, '\0').i32((int32_t)item.text.size()).i32(textPos);
}

}  // namespace

std::vector<StationInfoItem> StationCompanyChapters(const StationStock& stock, time_t now) {
    (void)now;
    const std::string name = stock.name;
    const unsigned n = CodeNumber(stock);
    char capital[64];
    // 20 to 299 plus two decimals from the code's last digits: 600000 gives 600000 % 280 = 240,
    // hence "260.00", and 000001 gives "21.01".
    std::snprintf(capital, sizeof capital, "%u.%02u", 20 + n % 280, n % 100);
    std::vector<StationInfoItem> chapters {
        { kDetailsStamp, 90000, "公司概况", Line("【公司概况】\r\n公司名称：%s股份有限公司\r\n证券代码：%s\r\n", name, stock.code)
                                              + "主营业务：见公司定期报告。\r\n" },
        { kDetailsStamp, 90000, "股本结构", std::string("【股本结构】\r\n总股本(亿股)：") + capital + "\r\n流通A股比例：100%\r\n" },
        { kDetailsStamp, 90000, "财务分析", Line("【财务分析】\r\n%s近三年营业收入、净利润保持稳定，资产负债率处于行业平均水平。\r\n", name) },
        { kDetailsStamp, 90000, "分红扩股", Line("【分红扩股】\r\n%s近年分红方案详见除权除息记录。\r\n", name) },
        { kDetailsStamp, 93000, "公司公告", Line("【公司公告】\r\n%s关于召开年度股东大会的通知。\r\n", name) },
    };
    return chapters;
}

std::vector<StationInfoItem> StationInfoMarks(const StationStock& stock, time_t now) {
    static const char* const kTopics[] = { "年度报告", "季度报告", "股东大会决议公告", "董事会决议公告", "权益分派实施公告", "业绩预告" };
    std::vector<StationInfoItem> marks;
    const unsigned n = CodeNumber(stock);
    // One mark every 29 days back from now, the first a few days old by the code.
    for (int k = 11; k >= 0; --k) {
        // k runs down so that the oldest mark comes first. For 600000, n % 5 is 0 and the marks
        // are 321 to 2 days old. The 29-day step gives each mark of a stock its own date, which
        // ItemTextReply needs, as it finds a mark by date alone.
        const time_t t = now - (time_t)(k * 29 + 2 + (int)(n % 5)) * 86400;
        const std::string topic = kTopics[(n + (unsigned)k) % 6];
        // Times are 160000, 161000 or 162000. Whole minutes matter, because the client returns its
        // newest time divided by 100 and seconds would be lost in the comparison.
        marks.push_back({ DateNumber(t), 160000 + k % 3 * 1000, stock.name + topic, stock.name + topic + "。\r\n" });
    }
    return marks;
}

std::vector<BYTE> CompanyFileReply(const std::vector<StationStock>& stocks, const BYTE* pRequest, int nLength, time_t now) {
    if (nLength < kRequestLength || Read<uint16_t>(pRequest + 8) != kCompanyMarker) return {};
    const StationStock* stock = FindStock(stocks, pRequest + 12);
    if (!stock) return {};
    std::vector<StationInfoItem> chapters = StationCompanyChapters(*stock, now);
    const int32_t knownDate = Read<int32_t>(pRequest + 19);
    if (knownDate >= kDetailsStamp) return ReplyHead(0x0B10, pRequest, kCompanyMarker, 0, 0).Take();
    std::string text;
    for (const StationInfoItem& c : chapters) text += c.text;
    CBytes b = ReplyHead(0x0B11, pRequest, kCompanyMarker, (int)chapters.size(), (int)text.size());
    // A chapter's position is its byte offset in the joined text that follows the items: 0 for the
    // first, then the sum of the lengths before it.
    int32_t pos = 0;
    for (const StationInfoItem& c : chapters) {
        Item(b, c, pos);
        pos += (int32_t)c.text.size();
    }
    b.Raw(text.data(), text.size());
    return b.Take();
}

std::vector<BYTE> InfoMarksReply(const std::vector<StationStock>& stocks, const BYTE* pRequest, int nLength, time_t now) {
    if (nLength < kRequestLength || Read<uint16_t>(pRequest + 8) != kMarksMarker) return {};
    const StationStock* stock = FindStock(stocks, pRequest + 12);
    if (!stock) return {};
    std::vector<StationInfoItem> marks = StationInfoMarks(*stock, now);
    const int32_t knownDate = Read<int32_t>(pRequest + 19);
    // 1620 becomes 162000; the full hhmmss value would not fit the 16-bit field.
    const int32_t knownTime = Read<int16_t>(pRequest + 23) * 100;
    const bool whole = knownDate == 0;
    if (!whole)
        std::erase_if(marks, [&](const StationInfoItem& m) {
            return m.date < knownDate || (m.date == knownDate && m.time <= knownTime);
        });
    CBytes b = ReplyHead(whole ? 0x0B21 : 0x0B20, pRequest, kMarksMarker, (int)marks.size(), 0);
    // A mark's text is asked for by its position: the station numbers the marks by their date.
    for (const StationInfoItem& m : marks) Item(b, m, m.date);
    return b.Take();
}

std::vector<BYTE> ItemTextReply(const std::vector<StationStock>& stocks, const BYTE* pRequest, int nLength, time_t now) {
    if (nLength < kRequestLength || Read<uint16_t>(pRequest + 8) != kItemTextMarker) return {};
    const StationStock* stock = FindStock(stocks, pRequest + 12);
    if (!stock) return {};
    const uint32_t position = Read<uint32_t>(pRequest + 19);
    std::string text;
    // Only 0x0B50 looks among the chapters, where the position is a byte offset. These offsets
    // stay far below eight-digit dates, so a chapter position cannot be taken for a mark's date.
    if (Read<uint16_t>(pRequest) == 0x0B50) {
        uint32_t at = 0;
        for (const StationInfoItem& c : StationCompanyChapters(*stock, now)) {
            if (at == position) text = c.text;
            at += (uint32_t)c.text.size();
        }
    }
    if (text.empty())
        for (const StationInfoItem& m : StationInfoMarks(*stock, now))
            if ((uint32_t)m.date == position) text = m.text;
    // An unknown position still gets an answer, with this placeholder, whereas an unknown stock
    // gets none.
    if (text.empty()) text = "本条信息内容暂缺。\r\n";
    CBytes b;
    b.Raw(pRequest, 8).u16(kItemTextMarker).Raw(pRequest + 12, 7).u32((uint32_t)text.size());
    b.Raw(text.data(), text.size());
    return b.Take();
}

bool WriteStationExRightsFiles(const std::string& folder) {
    // 600000: 10送3股 in 2023, then cash dividends of 4.1 and 3.2 yuan per 10 shares.
    struct Event {
        BYTE flags;
        int32_t date;
        std::vector<std::pair<BYTE, float>> details;
    };
    const std::vector<Event> events {
        { 0, 20230714, { { 0x01 | 0x02, 3.0f } } },
        { 0, 20240719, { { 0x20, 4.1f } } },
        { 0, 20250711, { { 0x20, 3.2f } } },
    };
    CBytes dat;
    dat.u8(0);
    // Index of an event's first detail in the list of details behind all events. It runs 0, 1, 2
    // here and ends at 3, the total that goes into the index file.
    int first = 0;
    for (const Event& e : events) {
        dat.u8(e.flags).i32(e.date).i16(first).i16((int)e.details.size());
        first += (int)e.details.size();
    }
    for (const Event& e : events)
        for (const auto& [kind, value] : e.details) dat.u8(kind).f32(value);
    CBytes idx;
    idx.text("600000", 6, ' ').i32(0).i16((int)events.size()).i16(first);
    auto write = [&](const std::string& name, const std::vector<BYTE>& bytes) {
        std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        return (bool)out;
    };
    return write("FhkgSh.dat", dat.Take()) && write("FhkgSh.Idx", idx.Take()) && write("FhkgSz.dat", {})
           && write("FhkgSz.Idx", {});
}

void RegisterCompanyHandlers(CStationServer& server) {
    // The handlers keep this raw pointer, so the server must outlive them; the stocks are read
    // afresh for each request.
    CStationServer* s = &server;
    server.SetHandler(0x0B10, [s](CStationSession& session, const BYTE* p, int n) {
        std::vector<BYTE> reply = CompanyFileReply(s->InitialData().Stocks(), p, n, platform::Now());
        if (!reply.empty()) session.SendFrame(reply);
    });
    server.SetHandler(0x0B20, [s](CStationSession& session, const BYTE* p, int n) {
        std::vector<BYTE> reply = InfoMarksReply(s->InitialData().Stocks(), p, n, platform::Now());
        if (!reply.empty()) session.SendFrame(reply);
    });
    for (WORD type : { 0x0B40, 0x0B50 }) {
        server.SetHandler(type, [s](CStationSession& session, const BYTE* p, int n) {
            std::vector<BYTE> reply = ItemTextReply(s->InitialData().Stocks(), p, n, platform::Now());
            if (!reply.empty()) session.SendFrame(reply);
        });
    }
}

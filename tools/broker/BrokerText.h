#pragma once
// Small helpers of the simulated broker's books: answer records, times and texts as the
// interface writes them.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "ctp/CtpWire.h"
#include "platform/core/Clock.h"
#include "tools/broker/BrokerBook.h"

namespace brokertext {

using ctpwire::SetText;
using ctpwire::Text;

inline CThostFtdcRspInfoField Info(int id, const char* text) {
    CThostFtdcRspInfoField info {};
    info.ErrorID = id;
    SetText(info.ErrorMsg, text);
    return info;
}
inline const CThostFtdcRspInfoField kOk = Info(0, "CTP:正确");

inline struct tm LocalNow() {
    struct tm t {};
    platform::LocalTime(platform::Now(), &t);
    return t;
}

// printf into a string.
[[gnu::format(printf, 1, 2)]] inline std::string Format(const char* format, ...) {
    char text[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// Writes n as width digits, zero-padded, ending at end; the digits of the number that fit.
inline char* PutDigits(char* end, unsigned n, int width) {
    for (int i = 0; i < width; ++i, n /= 10) *--end = (char)('0' + n % 10);
    return end;
}

// Every order, return and log line writes these: digits placed by hand, not through printf.
inline std::string DateText(const struct tm& t) {
    char text[8];
    PutDigits(text + 4, (unsigned)(t.tm_year + 1900), 4);
    PutDigits(text + 6, (unsigned)(t.tm_mon + 1), 2);
    PutDigits(text + 8, (unsigned)t.tm_mday, 2);
    return std::string(text, sizeof(text));
}

// A date as DateText writes it: eight digits that name a day of the calendar.
inline bool IsDayText(const std::string& day) {
    if (day.size() != 8 || day.find_first_not_of("0123456789") != std::string::npos) return false;
    return platform::IsCalendarDay(std::atoll(day.c_str()));
}

inline std::string TimeText(const struct tm& t) {
    char text[8] = { 0, 0, ':', 0, 0, ':', 0, 0 };
    PutDigits(text + 2, (unsigned)t.tm_hour, 2);
    PutDigits(text + 5, (unsigned)t.tm_min, 2);
    PutDigits(text + 8, (unsigned)t.tm_sec, 2);
    return std::string(text, sizeof(text));
}

// The trading day of a moment: the night session from 20:00 belongs to the next weekday.
inline std::string TradingDayOf(time_t now) {
    struct tm t {};
    platform::LocalTime(now, &t);
    time_t day = now;
    if (t.tm_hour >= 20) day += 86400;
    platform::LocalTime(day, &t);
    while (t.tm_wday == 0 || t.tm_wday == 6) {
        day += 86400;
        platform::LocalTime(day, &t);
    }
    return DateText(t);
}

// Right-aligned in twelve places, as "%12d" writes it (an int takes at most eleven).
inline std::string Number12(int n) {
    char text[12];
    unsigned v = n < 0 ? 0u - (unsigned)n : (unsigned)n;
    char* at = text + sizeof(text);
    do {
        *--at = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    if (n < 0) *--at = '-';
    std::memset(text, ' ', (size_t)(at - text));
    return std::string(text, sizeof(text));
}

// A reference as it compares: a number by its value (a reference may come blank-padded), other
// text as it is. A key never holds a NUL, so the number's form (which starts with one) stays
// apart from every text.
inline std::string RefKey(const std::string& text) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() && *end == 0) return std::string(1, '\0') + std::to_string(n);
    return text;
}
inline bool SameRefText(const std::string& a, const std::string& b) { return RefKey(a) == RefKey(b); }
// Fields from the link need not end in a NUL: they are read up to their size.
template <size_t N, size_t M>
bool SameRef(const char (&a)[N], const char (&b)[M]) {
    return SameRefText(Text(a), Text(b));
}

template <class R>
void Answer(const BrokerCaller& c, int s, const CThostFtdcRspInfoField* info, const R* record, bool last = true) {
    if (c.answer) c.answer(s, info, record, record ? (uint32_t)sizeof(R) : 0, last);
}

// The error return of a refused cancel: the action as it was asked for, rejected, with the reason.
template <class Action, class Input>
Action RefusedAction(const Input& in, const CThostFtdcRspInfoField& info) {
    Action action {};
    std::memcpy(action.BrokerID, in.BrokerID, sizeof(action.BrokerID));
    std::memcpy(action.InvestorID, in.InvestorID, sizeof(action.InvestorID));
    action.FrontID = in.FrontID;
    action.SessionID = in.SessionID;
    std::memcpy(action.ExchangeID, in.ExchangeID, sizeof(action.ExchangeID));
    action.ActionFlag = in.ActionFlag;
    action.OrderActionStatus = THOST_FTDC_OAS_Rejected;
    std::memcpy(action.StatusMsg, info.ErrorMsg, sizeof(action.StatusMsg));
    std::memcpy(action.InstrumentID, in.InstrumentID, sizeof(action.InstrumentID));
    return action;
}

// Splits GBK text into pieces of at most n bytes without cutting a double-byte character.
inline std::vector<std::string> SplitText(const std::string& text, size_t n) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size()) {
            const size_t step = ((unsigned char)text[end] >= 0x81 && end + 1 < text.size()) ? 2 : 1;
            if (end + step - start > n) break;
            end += step;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    return pieces;
}

}  // namespace brokertext

/*
 * Turns session hours into the trading seconds of a concrete date. A schedule chosen by exchange
 * and product letters goes into the CTradingDay constructor, which lays it out as one list of
 * minutes in time order. The queries then search that list or, for an always-open day, divide the
 * seconds since the first one. TradingDateAt picks the date to build, since an evening can belong
 * to a later trading day.
 */
#include "tools/station/TradingCalendar.h"

#include <algorithm>
#include <cctype>

#include "tools/station/InitialData.h"
#include "tools/station/StationDates.h"

namespace {

constexpr int kNightOpen = 21 * 60;

// The night sessions of the shipped "NightTrade.cfg": 02:30, 01:00 and 23:00.
int NightClose(BYTE market, const std::string& letters) {
    static const char* const kLate[] = { "au", "ag", "sc" };
    static const char* const kOne[] = { "cu", "al", "zn", "pb", "ni", "sn", "ss", "ao", "bc" };
    static const char* const kEleven[] = { "rb", "hc", "bu", "ru", "fu", "sp", "br", "nr", "lu", "a",  "b",  "m",
                                           "y",  "p",  "c",  "cs", "i",  "j",  "jm", "l",  "v",  "pp", "eg", "eb",
                                           "pg", "rr", "CF", "SR", "CY", "TA", "MA", "FG", "RM", "OI", "SA", "PF",
                                           "SH", "PX" };
    // Relies on the order of the exchange constants. Below, letters must equal a whole entry in
    // the same case, so "a" is not taken for "ag".
    if (market < STATION_SHFE || market > STATION_INE) return 0;
    // Counted from the evening's midnight, 1590 stays above the 21:00 opening at 1260, so the
    // constructor's night loop runs 330 minutes.
    for (const char* s : kLate)
        if (letters == s) return 1440 + 150;
    for (const char* s : kOne)
        if (letters == s) return 1440 + 60;
    for (const char* s : kEleven)
        if (letters == s) return 23 * 60;
    return 0;
}

time_t MinuteOfDay(time_t midnight, int minute) { return midnight + 60 * (time_t)minute; }

}  // namespace

TradingSchedule StockSchedule() {
    TradingSchedule s;
    s.stock = true;
    s.day = { { 570, 690 }, { 780, 900 } };
    return s;
}

TradingSchedule ProductSchedule(BYTE market, const std::string& letters) {
    TradingSchedule s;
    if (market == STATION_CFFEX) {
        // The treasury futures trade a quarter of an hour longer than the index futures.
        const bool treasury = !letters.empty() && letters[0] == 'T';
        s.day = { { 570, 690 }, { 780, treasury ? 915 : 900 } };
        return s;
    }
    s.nightClose = NightClose(market, letters);
    s.day = { { 540, 615 }, { 630, 690 }, { 810, 900 } };
    return s;
}

// "SP m2605&m2609" is read from after its last blank up to the first digit, giving "m"; an id that
// starts with a digit gives an empty string.
std::string ContractLetters(const StationContract& c) {
    const size_t space = c.instrumentId.rfind(' ');
    const size_t from = space == std::string::npos ? 0 : space + 1;
    std::string letters;
    for (size_t i = from; i < c.instrumentId.size() && std::isalpha((unsigned char)c.instrumentId[i]); ++i)
        letters += c.instrumentId[i];
    return letters;
}

TradingSchedule ContractSchedule(const StationContract& c) { return ProductSchedule(c.market, ContractLetters(c)); }

time_t TradingDayFirst(const TradingSchedule& s, int nDate) {
    const time_t midnight = LocalMidnight(nDate);
    if (s.nightClose) return MinuteOfDay(PreviousWeekday(midnight), kNightOpen);
    return MinuteOfDay(midnight, s.day.front().first);
}

// Starts from the latest candidate and steps back to a day that has begun. On a Friday at 21:30 a
// night product's Monday began at 21:00, so Monday is returned; at 20:00 the loop goes back to
// Friday.
int TradingDateAt(const TradingSchedule& s, time_t t) {
    // A night product's evening already belongs to the next weekday.
    time_t day = NextWeekday(t);
    while (TradingDayFirst(s, DateNumber(day)) > t) day = PreviousWeekday(day);
    return DateNumber(day);
}

CTradingDay::CTradingDay(const TradingSchedule& s, int nDate, bool bAlwaysOpen)
    : m_nDate(nDate), m_bStock(s.stock), m_bAlwaysOpen(bAlwaysOpen) {
    const time_t midnight = LocalMidnight(nDate);
    int64_t index = 0;
    auto add = [&](time_t first, time_t last) {
        const int i = (int)m_Sessions.size();
        m_Sessions.push_back({ first, last, index, i, i });
        index += last - first + 1;
    };
    if (s.stock) {
        // The opening auction, then every minute up to the point it ends at.
        add(MinuteOfDay(midnight, 570), MinuteOfDay(midnight, 570));
        // These minutes leave out their opening second and include their closing one: 11:30:00
        // falls in point 120 and 13:00:01 begins 121. With the auction that makes 241 entries.
        for (const auto& [open, close] : s.day)
            for (int m = open; m < close; ++m) add(MinuteOfDay(midnight, m) + 1, MinuteOfDay(midnight, m + 1));
        m_tClose = m_Sessions.back().last;
    } else {
        if (s.nightClose) {
            // Minutes past 1440 count on from the evening's midnight, so a late Friday session
            // reaches into Saturday while belonging to Monday.
            const time_t evening = PreviousWeekday(midnight);
            for (int m = kNightOpen; m < s.nightClose; ++m) add(MinuteOfDay(evening, m), MinuteOfDay(evening, m) + 59);
        }
        for (const auto& [open, close] : s.day)
            for (int m = open; m < close; ++m) add(MinuteOfDay(midnight, m), MinuteOfDay(midnight, m) + 59);
        m_tClose = m_Sessions.back().last + 1;
    }
    m_tLast = m_Sessions.back().last;
    if (bAlwaysOpen) m_tLast = TradingDayFirst(s, DateNumber(NextWeekday(midnight))) - 1;
}

// Always open, a stock's day is its opening second, then minutes ending a minute on; a
// contract's minutes start at its first second. Both meet the sessions' minutes.
int CTradingDay::MinuteCount() const {
    if (!m_bAlwaysOpen) return SessionMinutes();
    // Both divisions round up. A span of 86400 seconds is 1440 minutes for a contract but 1441 for
    // a stock, whose opening second stands alone and whose last minute is a second short.
    const time_t span = m_tLast - First() + 1;
    return m_bStock ? 1 + (int)((span - 1 + 59) / 60) : (int)((span + 59) / 60);
}

TradingMinute CTradingDay::Minute(int i) const {
    if (!m_bAlwaysOpen) return m_Sessions[(size_t)i];
    TradingMinute m;
    m.first = m_bStock ? (i == 0 ? First() : First() + 60 * (time_t)(i - 1) + 1) : First() + 60 * (time_t)i;
    m.last = std::min<time_t>(m_bStock && i == 0 ? m.first : m.first + 59, m_tLast);
    m.index = m.first - First();
    const int session = SessionMinuteAt(m.last);
    // In a break SessionMinuteAt gives the earlier minute, whose first second differs, so session
    // becomes -1; a stock's point still stays at 120 through lunch.
    m.session = session >= 0 && m_Sessions[(size_t)session].first == m.first ? session : -1;
    m.point = m_bStock ? std::clamp(session, 0, 240) : i;
    return m;
}

int CTradingDay::SessionMinuteAt(time_t t) const {
    if (m_Sessions.empty() || t < First()) return -1;
    auto it = std::upper_bound(m_Sessions.begin(), m_Sessions.end(), t,
                               [](time_t value, const TradingMinute& m) { return value < m.first; });
    return (int)(it - m_Sessions.begin()) - 1;
}

int CTradingDay::MinuteAt(time_t t) const {
    if (!m_bAlwaysOpen) return SessionMinuteAt(t);
    if (m_Sessions.empty() || t < First()) return -1;
    const time_t since = std::min(t, m_tLast) - First();
    return m_bStock ? (since == 0 ? 0 : 1 + (int)((since - 1) / 60)) : (int)(since / 60);
}

time_t CTradingDay::Label(int nSession) const {
    const TradingMinute& m = m_Sessions[(size_t)nSession];
    return m_bStock ? m.last : m.first;
}

int64_t CTradingDay::SecondsTo(time_t t) const {
    const int i = MinuteAt(t);
    if (i < 0) return 0;
    const TradingMinute m = Minute(i);
    // In a break t is cut to the minute's end: at 10:20 a contract that opened at 9:00 is still in
    // minute 74, giving 4440 + 60 = 4500.
    return m.index + (std::min(t, m.last) - m.first + 1);
}

int StockPointAt(const CTradingDay& day, time_t t) { return std::clamp(day.SessionMinuteAt(t), 0, 240); }

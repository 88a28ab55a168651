#pragma once
// When the station's instruments trade: the sessions of the stocks and of each futures product,
// the trading day a moment belongs to and that day's trading seconds, minute by minute. Trading
// days are the weekdays; a night session opens its trading day on the weekday evening before.
//
// Stocks trade in an opening auction at 9:30:00, then to 11:30:00 and from 13:00:01 to the
// closing auction at 15:00:00; their minute k (0 to 240) is the point the client charts: 0 the
// opening, 1 the seconds up to 9:31:00, 121 those up to 13:01:00. A contract's minutes start at
// its sessions' whole minutes (21:00:00 to 21:00:59, ...), as the client folds its ticks.
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Types.h"

struct StationContract;

// The sessions of an instrument.
struct TradingSchedule {
    bool stock { false };
    // The night from 21:00 to this minute of the evening's day (past 1440 when it ends after
    // midnight); 0 for none.
    int nightClose { 0 };
    std::vector<std::pair<int, int>> day;  // the day's periods [open, close), minutes of the day
};

TradingSchedule StockSchedule();
// The schedule of a futures product by its exchange and letters ("rb", "IO", "T").
TradingSchedule ProductSchedule(BYTE market, const std::string& letters);
// A contract keeps its product's: an option's letters are its own, a spread's those of its
// first leg after the exchange's prefix ("SP m2605&m2609").
TradingSchedule ContractSchedule(const StationContract& contract);
std::string ContractLetters(const StationContract& contract);

// One minute of a trading day: its trading seconds from first to last, both traded.
struct TradingMinute {
    time_t first { 0 }, last { 0 };
    int64_t index { 0 };  // the day's trading seconds before it
    int session { -1 };   // its place among the minutes of the sessions; -1 outside them
    int point { 0 };      // a stock's chart point (0 to 240), a contract's minute of the day
};

class CTradingDay {
public:
    CTradingDay() = default;
    // With bAlwaysOpen the day trades every second from its first up to the next trading day's,
    // in whole minutes; the breaks and the hours after its sessions are minutes of no session.
    CTradingDay(const TradingSchedule& schedule, int nDate, bool bAlwaysOpen);

    int Date() const { return m_nDate; }
    bool Stock() const { return m_bStock; }
    time_t First() const { return m_Sessions.empty() ? 0 : m_Sessions.front().first; }
    // The end of its sessions: the closing second of stocks, the second after a contract's last.
    time_t Close() const { return m_tClose; }
    // The last second it trades: its sessions' last, or always open the one before the next
    // trading day's first.
    time_t Last() const { return m_tLast; }
    // The minutes of its sessions.
    int SessionMinutes() const { return (int)m_Sessions.size(); }
    const TradingMinute& SessionMinute(int i) const { return m_Sessions[(size_t)i]; }
    // The minutes it trades in: those of its sessions, or always open every minute.
    int MinuteCount() const;
    TradingMinute Minute(int i) const;
    // The minute that holds t or, in a break, the last one before it; -1 before the first.
    int MinuteAt(time_t t) const;
    // The session minute that holds t or the last one before it; -1 before the first.
    int SessionMinuteAt(time_t t) const;
    // The time a session minute is shown at: a stock's point time, a contract's minute start.
    time_t Label(int nSession) const;
    // The trading seconds up to t (the index of the next one).
    int64_t SecondsTo(time_t t) const;

private:
    int m_nDate { 0 };
    bool m_bStock { false };
    bool m_bAlwaysOpen { false };
    std::vector<TradingMinute> m_Sessions;
    time_t m_tClose { 0 }, m_tLast { 0 };
};

// The first trading second of a weekday's trading day.
time_t TradingDayFirst(const TradingSchedule& schedule, int nDate);
// The trading day a moment shows: the latest one whose first second has come by then.
int TradingDateAt(const TradingSchedule& schedule, time_t t);
// The stock point of a moment of its trading day: 0 up to the opening, 120 through the lunch
// break, 240 from the close on.
int StockPointAt(const CTradingDay& day, time_t t);

#pragma once
// The points of a minute-trend day: one point per trading minute plus the opening, laid out
// over the day's trading periods. The first period's points start at its opening minute; a
// later period's first point takes the minute before its opening too (an afternoon opening at
// 13:00 puts 13:00 and 13:01 on one point), so a day of n trading minutes has n + 1 points.
#include <ctime>
#include <vector>

struct TradingSessionRecord;

struct MinutePeriod {
    time_t start;   // time of the period's first point
    int first;      // its first point
    int points;
};

class CMinuteDay {
public:
    // Morning from morningStart with M points, afternoon points from afternoonStart up to N.
    void SetTwo(time_t morningStart, int nMorningPoints, time_t afternoonStart, int nPoints);
    // The periods of a session record on the trading day whose local midnight is given; a
    // night session opens the evening before.
    void SetFromSession(const TradingSessionRecord& record, time_t dayMidnight);

    int PointCount() const { return m_nPoints; }
    time_t Start() const { return m_Periods.empty() ? 0 : m_Periods.front().start; }
    // Time of the last point.
    time_t End() const;
    time_t PointTime(int nPoint) const;
    // The point of a time: -1 more than an hour before the day, -2 more than an hour after it;
    // a time in a break takes the last point before it, a time just before a period its first.
    int TimeToPoint(time_t t) const;
    void Shift(time_t seconds);
    bool operator==(const CMinuteDay& o) const;

    std::vector<MinutePeriod> m_Periods;
    int m_nPoints { 0 };
};

// Seconds to move a day by so that t falls within an hour of it: whole days, 0 when it does.
time_t DayAlignment(const CMinuteDay& day, time_t t);

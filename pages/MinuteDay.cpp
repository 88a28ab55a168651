/*
 * Maps the minutes of a trading day to chart points and back. SetTwo or SetFromSession fills the
 * period list and the point total; PointTime, TimeToPoint and End read that shared list, and Shift
 * moves it in time without renumbering points. Periods stand in point order, and a period's first
 * equals the number of points before it, which the searches from the back rely on. DayAlignment
 * tells how many whole days separate such a layout from a given time.
 */
#include "pages/MinuteDay.h"

#include <algorithm>

#include "market/TradingSession.h"

namespace {

constexpr time_t kDay = 86400;

}  // namespace

void CMinuteDay::SetTwo(time_t morningStart, int nMorningPoints, time_t afternoonStart, int nPoints) {
    m_Periods.clear();
    // Keeps at least one morning point even when nPoints is zero or negative, so the period list
    // is never left empty here.
    const int morning = std::clamp(nMorningPoints, 1, std::max(1, nPoints));
    m_Periods.push_back({ morningStart, 0, morning });
    if (nPoints > morning) m_Periods.push_back({ afternoonStart, morning, nPoints - morning });
    m_nPoints = std::max(nPoints, morning);
}

void CMinuteDay::SetFromSession(const TradingSessionRecord& r, time_t dayMidnight) {
    struct Span {
        int open, close;  // minutes from the day's midnight; a night counts back from it
    };
    std::vector<Span> spans;
    if (r.kind == 'N' && r.nightLength > 0) {
        // A night that passes midnight closes at a smaller minute than it opens: 1260 to 150
        // becomes 1260 to 1590, and less 1440 the span is -180 to 150.
        const int close = r.nightClose < r.nightOpen ? r.nightClose + 1440 : r.nightClose;
        spans.push_back({ r.nightOpen - 1440, close - 1440 });
    }
    // The day part: from the opening to the end of the last minute, cut by the breaks.
    struct Break {
        int start, length;
    };
    std::vector<Break> breaks;
    for (const Break& b : { Break { r.break1Start, r.break1Length }, Break { r.break2Start, r.break2Length },
                            Break { r.break3Start, r.break3Length } })
        if (b.start > 0 && b.length > 0) breaks.push_back(b);
    std::sort(breaks.begin(), breaks.end(), [](const Break& a, const Break& b) { return a.start < b.start; });
    int open = r.openMinute;
    for (const Break& b : breaks) {
        // A break at or before the current opening would give an empty or negative span. Otherwise
        // an opening at 540 with a break at 615 for 15 minutes yields 540-615 and goes on from
        // 630.
        if (b.start <= open) continue;
        spans.push_back({ open, b.start });
        open = b.start + b.length;
    }
    const int close = r.lastMinute > 0 ? r.lastMinute + 1 : r.openMinute + r.tradingMinutes;
    if (close > open) spans.push_back({ open, close });

    m_Periods.clear();
    m_nPoints = 0;
    for (size_t k = 0; k < spans.size(); ++k) {
        const Span& s = spans[k];
        // The first period counts its closing minute as a point of its own; later periods
        // share their opening minute with the next one.
        const int points = k == 0 ? s.close - s.open + 1 : s.close - s.open;
        // Spans 540-615 and 630-690 give 76 points from minute 540, then 60 points from minute
        // 631, 136 in all for 135 trading minutes.
        const int startMinute = k == 0 ? s.open : s.open + 1;
        if (points <= 0) continue;
        m_Periods.push_back({ dayMidnight + 60 * (time_t)startMinute, m_nPoints, points });
        m_nPoints += points;
    }
}

time_t CMinuteDay::End() const {
    if (m_Periods.empty()) return 0;
    const MinutePeriod& p = m_Periods.back();
    return p.start + 60 * (time_t)(p.points - 1);
}

time_t CMinuteDay::PointTime(int nPoint) const {
    if (m_Periods.empty()) return 0;
    // The last period whose first point is not after nPoint holds it. A point past the end gets
    // the last point's time, a negative one the day's start.
    for (auto it = m_Periods.rbegin(); it != m_Periods.rend(); ++it)
        if (nPoint >= it->first) return it->start + 60 * (time_t)(std::min(nPoint - it->first, it->points - 1));
    return m_Periods.front().start;
}

int CMinuteDay::TimeToPoint(time_t t) const {
    if (m_Periods.empty()) return -1;
    const time_t start = Start(), end = End();
    if (t + 3600 < start) return -1;
    if (t - 3600 > end) return -2;
    if (t >= end) return m_nPoints - 1;
    if (t <= start) return 0;
    for (size_t k = m_Periods.size(); k-- > 0;) {
        const MinutePeriod& p = m_Periods[k];
        // Up to five minutes before a later period count as its first point, so early data does
        // not land on the period before.
        if (k > 0 && t > p.start - 300) {
            const int offset = t > p.start ? (int)((t - p.start) / 60) : 0;
            return std::min(p.first + offset, p.first + p.points - 1);
        }
        if (k == 0) return std::min((int)((t - p.start) / 60), p.points - 1);
        // In the break before this period: the previous period's last point.
        const MinutePeriod& prev = m_Periods[k - 1];
        if (t >= prev.start + 60 * (time_t)prev.points) return prev.first + prev.points - 1;
    }
    return 0;
}

void CMinuteDay::Shift(time_t seconds) {
    for (MinutePeriod& p : m_Periods) p.start += seconds;
}

bool CMinuteDay::operator==(const CMinuteDay& o) const {
    if (m_nPoints != o.m_nPoints || m_Periods.size() != o.m_Periods.size()) return false;
    for (size_t k = 0; k < m_Periods.size(); ++k) {
        const MinutePeriod &a = m_Periods[k], &b = o.m_Periods[k];
        if (a.start != b.start || a.first != b.first || a.points != b.points) return false;
    }
    return true;
}

time_t DayAlignment(const CMinuteDay& day, time_t t) {
    const time_t start = day.Start(), end = day.End();
    if (t + 3600 < start) {
        // Rounding up to whole days keeps the clock times: for a day from 9:00 to 15:00 and t at
        // 10:00 the next day, the second branch has 18 hours left and returns one day.
        const time_t d = start - t - 3600;
        return -((d + kDay - 1) / kDay) * kDay;
    }
    if (t - 3600 > end) {
        const time_t d = t - end - 3600;
        return ((d + kDay - 1) / kDay) * kDay;
    }
    return 0;
}

/*
 * Computes a stop-and-reverse value and a trend mark for each bar, carrying the trend, extremes
 * and acceleration factor in the object between calls. Setup has to come before Calc, and a later
 * range continues from the state that the earlier one left. The first bars only gather extremes,
 * one bar then seeds the trend, and the rest follow it until a price crosses the value.
 */
#include "analysis/SarCalc.h"

#include <algorithm>
#include <cfloat>

void CSarCalc::Setup(float step, int period, float maximum) {
    m_fStep = step;
    m_nPeriod = period;
    m_fMaximum = maximum;
}

void CSarCalc::Calc(const KLineBar* pBars, int from, int to) {
    if (to > m_nCapacity) {
        m_Trend.resize(to, SAR_NO_VALUE);
        m_Sar.resize(to, FLT_MAX);
        m_nCapacity = to;
    }
    if (from < 0 || from >= to) return;
    const int n = std::max(m_nPeriod, 1);  // the first SAR needs one bar at least
    if (from == 0) {
        m_fAF = 0;
        m_nHH = pBars[0].high;
        m_nLL = pBars[0].low;
    }
    for (int i = from; i < to; ++i) {
        const KLineBar& b = pBars[i];
        if (i < n - 1) {
            m_nHH = std::max(m_nHH, b.high);
            m_nLL = std::min(m_nLL, b.low);
            m_Sar[i] = FLT_MAX;
            m_Trend[i] = SAR_NO_VALUE;
            continue;
        }
        if (i == n - 1) {
            // A bar nearer the low than the high seeds a falling trend. With extremes 110 and 100
            // and a bar of 104 to 101, 1 < 6, so it falls and starts from 110.
            if ((int64_t)b.low - m_nLL < (int64_t)m_nHH - b.high) {
                m_nTrend = SAR_FALLING;
                for (int k = 0; k <= i; ++k) m_nHH = std::max(m_nHH, pBars[k].high);
                m_Sar[i] = (float)m_nHH;
            } else {
                m_nTrend = SAR_RISING;
                for (int k = 0; k <= i; ++k) m_nLL = std::min(m_nLL, pBars[k].low);
                m_Sar[i] = (float)m_nLL;
            }
            m_Trend[i] = m_nTrend;
            continue;
        }
        // The factor grows by a step with each new extreme, never past the maximum.
        const bool extreme = m_nTrend == SAR_FALLING ? b.low < m_nLL : b.high > m_nHH;
        // Zero marks a trend just begun: its next bar takes one step, whether or not it makes an
        // extreme.
        if (m_fAF == 0) m_fAF = m_fStep;
        else if (m_fAF < m_fMaximum && extreme) m_fAF = std::min(m_fAF + m_fStep, m_fMaximum);
        m_nHH = std::max(m_nHH, b.high);
        m_nLL = std::min(m_nLL, b.low);
        const float previous = m_Sar[i - 1];
        const KLineBar& before = pBars[i - 1];
        bool reversed;
        if (m_nTrend == SAR_FALLING) {
            m_Trend[i] = SAR_FALLING;
            float sar = previous + m_fAF * ((float)m_nLL - previous);
            reversed = b.high > sar || before.high > sar;
            if (reversed) sar = b.high > sar ? (float)b.high : (float)before.high;
            m_Sar[i] = sar;
        } else {
            m_Trend[i] = SAR_RISING;
            float sar = previous + m_fAF * ((float)m_nHH - previous);
            reversed = b.low < sar || before.low < sar;
            if (reversed) sar = b.low < sar ? (float)b.low : (float)before.low;
            m_Sar[i] = sar;
        }
        if (!reversed || i + 1 >= to) continue;
        // The next bar starts the other trend from the extreme of the one that ended.
        const bool nowRising = m_nTrend == SAR_FALLING;
        // The loop consumes the following bar here, since it seeds the new trend instead of being
        // tested against the old one.
        ++i;
        m_fAF = 0;
        m_Sar[i] = (float)(nowRising ? m_nLL : m_nHH);
        m_nTrend = nowRising ? SAR_RISING : SAR_FALLING;
        m_Trend[i] = m_nTrend;
        m_nHH = pBars[i].high;
        m_nLL = pBars[i].low;
    }
    // Values of zero or below are turned into no value, and their trend marks with them.
    for (int i = 0; i < to; ++i) {
        if (m_Sar[i] == FLT_MAX || m_Sar[i] <= 0) {
            m_Sar[i] = FLT_MAX;
            m_Trend[i] = SAR_NO_VALUE;
        }
    }
    m_nNext = to;
}

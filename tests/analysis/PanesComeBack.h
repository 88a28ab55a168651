#pragma once
// A chart's panes taken away by a smaller pane count and brought back by the larger one: each
// pane that comes back shows what it showed, its indicators' lines over the bars and its range.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "analysis/ChartPane.h"
#include "analysis/KLineChart.h"

struct PaneShows {
    std::vector<std::string> names;
    std::vector<std::vector<float>> lines;  // every line of every indicator, FLT_MAX where none
    float fMax;                             // the pane's value range
    float fMin;
};

inline PaneShows WhatPaneShows(const CChartPane& pane) {
    PaneShows shows { {}, {}, pane.m_fRangeMax, pane.m_fRangeMin };
    for (const auto& p : pane.m_Indicators) {
        shows.names.push_back(p->m_szName);
        for (int l = 0; l < p->m_nLineCount && l < (int)p->m_Lines.size(); ++l) {
            const float* line = p->m_Lines[(size_t)l].get();
            shows.lines.emplace_back(line, line + (line ? p->m_nLength : 0));
        }
    }
    return shows;
}

// The panes one under the other, each nHeight high.
inline void LayOutPanes(CDrawKLineChart* pChart, CBasePageView* pView, int nWidth, int nHeight) {
    for (size_t i = 0; i < pChart->m_Panes.size(); ++i) {
        const CRect r(0, (int)i * nHeight, nWidth, (int)(i + 1) * nHeight);
        pChart->m_Panes[i]->MoveTo(&r, pView);
    }
}

// Down to nVia panes and back again.
inline void ExpectPanesComeBack(CDrawKLineChart* pChart, CBasePageView* pView, int nVia) {
    const int count = (int)pChart->m_Panes.size();
    std::vector<PaneShows> before;
    for (const CChartPane* p : pChart->m_Panes) before.push_back(WhatPaneShows(*p));
    pChart->SetPaneCount(nVia, pView);
    ASSERT_EQ((int)pChart->m_Panes.size(), nVia);
    pChart->SetPaneCount(count, pView);
    ASSERT_EQ((int)pChart->m_Panes.size(), count);
    for (int i = nVia; i < count; ++i) {
        SCOPED_TRACE(::testing::Message() << "pane " << i);
        const PaneShows& was = before[(size_t)i];
        const PaneShows now = WhatPaneShows(*pChart->m_Panes[(size_t)i]);
        ASSERT_FALSE(was.names.empty());
        EXPECT_EQ(now.names, was.names);
        // Lines of values, or a range from the bars for indicators drawn from them (tick volume).
        int values = 0;
        for (const std::vector<float>& line : was.lines)
            for (float v : line) values += v != FLT_MAX;
        ASSERT_TRUE(values > 0 || was.fMax > was.fMin) << "the pane showed nothing before";
        EXPECT_EQ(now.lines, was.lines);
        EXPECT_FLOAT_EQ(now.fMax, was.fMax);
        EXPECT_FLOAT_EQ(now.fMin, was.fMin);
    }
}

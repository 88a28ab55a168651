/*
 * Defines the shared chart data; each layout set starts with its record size filled in, because
 * GetCount divides by it.
 */
#include "analysis/ChartData.h"

ChartLayoutSet g_ChartLayouts[CHART_KIND_COUNT] = {
    { {}, KLINE_LAYOUT_RECORD_SIZE, {}, 0 },
    { {}, CHART_LAYOUT_RECORD_SIZE, {}, 0 },
    { {}, CHART_LAYOUT_RECORD_SIZE, {}, 0 },
    { {}, CHART_LAYOUT_RECORD_SIZE, {}, 0 },
};
CStringArray g_DefaultIndicatorLists[CHART_KIND_COUNT];
BYTE g_SpreadAnalysisSetup[SPREAD_SETUP_SIZE + 1] = {};
int16_t g_DblClkToggle = 0;
DrawingRing g_DrawingRing;
DividendFileSet g_DividendFiles[2];

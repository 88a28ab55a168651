/*
 * Defines the one shared instance of each chart table; the flags and the spread set-up start at
 * zero.
 */
#include "market/ChartData.h"

LayoutTable<ChartLayoutRecord> g_ChartLayouts[LAYOUT_FAMILY_COUNT];
LayoutTable<SpreadLayoutRecord> g_SpreadLayouts;
CStringArray g_DefaultIndicatorLists[CHART_KIND_COUNT];
BYTE g_SpreadAnalysisSetup[SPREAD_SETUP_SIZE + 1] = {};
int16_t g_DblClkToggle = 0;
DrawingRing g_DrawingRing;
DividendFileSet g_DividendFiles[2];

// The chart's saved layout: bound to the view when a period is set, captured from the panes,
// written to its family's table when the view goes, and applied to the panes' formulas.
#include <algorithm>
#include <cstring>

#include "analysis/ChartLayouts.h"
#include "analysis/KLineChart.h"
#include "framework/BasePageView.h"
#include "framework/FrameServices.h"
#include "market/FrameGlobals.h"

// The view keeps a plain pointer to the block that FindLayout returned, together with the index
// and match of that search. SaveLayout later hands the index back to FindLayoutSlot, and
// ApplyLayoutToPanes reads the pointer.
void CDrawKLineChart::BindLayout(CodeItem* pCode, int nPeriod, CBasePageView* pView) {
    if (!pView || !pCode) return;
    const LayoutKey key { *pCode, m_nChartFlags, (BYTE)nPeriod };
    int16_t index = LAYOUT_INDEX_DEFAULT;
    BYTE match = LAYOUT_MATCH_DEFAULT;
    ChartLayoutBlock* block = FindLayout(LayoutFamily(m_nDayCount, nPeriod), key, &index, &match);
    pView->m_pLayoutBlock = (BYTE*)block;
    pView->m_nLayoutBlockSize = (int)sizeof(ChartLayoutBlock);
    pView->m_nLayoutIndex = index;
    pView->m_nLayoutMatch = match;
}

// The block is zeroed first, so entries that no pane fills read as zero. At most 15 panes are
// described, and a null view still gives the indicators but leaves each height at 0.
void CDrawKLineChart::CaptureLayout(CBasePageView* pView, ChartLayoutBlock* pBlock) {
    std::memset((void*)pBlock, 0, sizeof *pBlock);
    const int panes = std::min<int>((int)m_Panes.size(), 15);
    pBlock->paneCount = (BYTE)panes;
    CRect client;
    if (pView) pView->GetLogicalClientRect(&client);
    int count = 0;
    for (int i = 0; i < panes; ++i) {
        // One counter runs through the panes, so their indicators follow one another in a single
        // array; once it reaches 20, later panes add none.
        if (count < 20) m_Panes[(size_t)i]->SaveLayout(pBlock->indicators, &count);
        float fraction = 0;
        // Heights are stored as a share of the client height, so they fit a window of another
        // size: a row of 150 in a client of 600 gives 0.25.
        if (pView && client.Height() > 0 && i < pView->m_Grid.GetRowCount())
            fraction = (float)pView->m_Grid.m_Rows[(size_t)i].size / (float)client.Height();
        pBlock->paneHeights[i] = fraction;
    }
}

bool CDrawKLineChart::CanSaveLayout(CBasePageView* pView) const {
    if (m_Panes.empty() || !pView) return false;
    // A lower pane enlarged leaves the others without height: that is no layout to keep.
    const int rows = std::min<int>((int)m_Panes.size(), pView->m_Grid.GetRowCount());
    for (int i = 0; i < rows; ++i) {
        if (pView->m_Grid.m_Rows[(size_t)i].size <= 0) return false;
    }
    return true;
}

void CDrawKLineChart::SaveLayout(CBasePageView* pView) {
    if (!CanSaveLayout(pView)) return;
    const int family = LayoutFamily(m_nDayCount, m_nPeriod);
    // Without a bound block the default comes first. A spread chart overwrites its default and
    // goes on to file a record as well; an ordinary chart fills the default only while its
    // paneCount is 0 and then stops, otherwise it goes on to a record.
    if (!pView->m_pLayoutBlock) {
        if (m_nChartKind == CHART_KIND_SPREAD) {
            g_SpreadLayouts.changed = 1;
            CaptureLayout(pView, &g_SpreadLayouts.defaultBlock);
        } else {
            LayoutTable<ChartLayoutRecord>& table = g_ChartLayouts[family];
            table.changed = 1;
            if (table.defaultBlock.paneCount == 0) {
                CaptureLayout(pView, &table.defaultBlock);
                return;
            }
        }
    }
    ChartLayoutBlock scratch;
    CaptureLayout(pView, &scratch);
    if (m_nChartKind == CHART_KIND_SPREAD) {
        if (!m_pSpreadSetup) return;
        SpreadLayoutRecord* record = FindSpreadLayoutSlot(m_pSpreadSetup, scratch);
        if (!record) return;
        const int32_t now = (int32_t)g_CurTimeT;
        // The time is stamped into the setup before the header copy below, which carries it into
        // the record.
        std::memcpy(m_pSpreadSetup + offsetof(SpreadLayoutRecord, lastUsed), &now, sizeof now);
        std::memcpy((void*)record, m_pSpreadSetup, SPREAD_HEADER_SIZE);
        g_SpreadLayouts.changed = 1;
        record->block = scratch;
        return;
    }
    if (!m_pCode) return;
    const LayoutKey key { *m_pCode, m_nChartFlags, (BYTE)m_nPeriod };
    // The finder gets the captured block and the index noted by BindLayout; a null answer means
    // that nothing is filed.
    ChartLayoutRecord* record = FindLayoutSlot(family, key, scratch, pView->m_nLayoutIndex);
    if (!record) return;
    record->code = key.code;
    record->chartFlags = key.chartFlags;
    record->period = key.period;
    record->lastUsed = (int32_t)g_CurTimeT;
    g_ChartLayouts[family].changed = 1;
    record->block = scratch;
}

void CDrawKLineChart::ApplyLayoutToPanes(CBasePageView* pView) {
    if (!pView || !pView->m_pLayoutBlock) return;
    const auto* block = (const ChartLayoutBlock*)pView->m_pLayoutBlock;
    for (CChartPane* p : m_Panes) p->ApplyLayoutParams(block);
}

// Replaces the default whatever it held, while SaveLayout leaves a filled ordinary default alone.
void CDrawKLineChart::SaveLayoutAsDefault(CBasePageView* pView) {
    if (m_nChartKind == CHART_KIND_SPREAD) {
        CaptureLayout(pView, &g_SpreadLayouts.defaultBlock);
        g_SpreadLayouts.changed = 1;
        return;
    }
    LayoutTable<ChartLayoutRecord>& table = g_ChartLayouts[LayoutFamily(m_nDayCount, m_nPeriod)];
    CaptureLayout(pView, &table.defaultBlock);
    table.changed = 1;
}

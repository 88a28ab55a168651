/*
 * Builds, lays out and feeds the four minute-trend pages. On its initial update a page resolves
 * its instrument, creates the chart and, except on the lead page, the side parts with empty
 * rectangles, sets up a pane grid and sends a request. Layout later turns the grid's cells into
 * positions and its row heights into the chart's pane ratios. The composite page also keeps a
 * layout mode in the low byte of m_Page.subId and steps through the modes by key or command. A
 * page whose instrument is not found sets m_bPageFailed and gets no chart, so its requests and
 * layout do nothing.
 */
#include "pages/MinutePages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/DrawCodeList.h"
#include "framework/DrawQuotePanel.h"
#include "framework/DrawQuoteStrip.h"
#include "framework/DrawTickList.h"
#include "framework/FrameServices.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/RequestHeader.h"
#include "market/SysControl.h"
#include "platform/gdi/DC.h"

IMPLEMENT_DYNCREATE(CDaPanPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CLeadPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CDaPanADMPageView, CBasePageView)
IMPLEMENT_DYNCREATE(CStockAnalisysPageView, CBasePageView)

BEGIN_MESSAGE_MAP(CStockAnalisysPageView, CBasePageView)
    ON_COMMAND(ID_TOGGLE_SMALL_CHART, &CStockAnalisysPageView::OnToggleSmallChart)
END_MESSAGE_MAP()

namespace {

// Both cell flags of the minute pages' panes.
constexpr int32_t kCellState = 1 | PANE_STATE_CHART;

PaneRecord Fill() {
    PaneRecord r;
    r.flags = PANE_FILL;
    return r;
}

PaneRecord Percent(int percent) {
    PaneRecord r;
    // The percentage shares the flags word with PANE_PERCENT, so the clamp also keeps a negative
    // or large value from spilling into other flag bits.
    r.flags = PANE_PERCENT | (DWORD)std::clamp(percent, 0, 100);
    return r;
}

PaneSpan Cell(int column, int row, int rowSpan = 1) {
    PaneSpan s;
    s.state = kCellState;
    s.column = column;
    s.row = row;
    s.rowSpan = rowSpan;
    return s;
}

// The page's index: the key of its descriptor with the table index found for it; false when
// the index is not in the stock table.
bool TakePageIndex(CBasePageView* pView, CodeItem* pCode) {
    *pCode = pView->m_Page.code;
    int index = -1;
    if (!LookupInstrument(&pCode->key, &index) || index < 0) {
        pView->m_bPageFailed = 1;
        return false;
    }
    pCode->index = (int16_t)index;
    return true;
}

// Height of the title strip: one line of font 7 and two pixels.
int TitleStripHeight(CBasePageView* pView) {
    CClientDC dc(pView);
    CFont* pFont = GetFont(7);
    CFont* pOld = pFont ? dc.SelectObject(pFont) : nullptr;
    TEXTMETRIC tm {};
    dc.GetTextMetrics(&tm);
    // The previous font goes back before dc is destroyed, since a font must not stay selected in a
    // device context that is being released.
    if (pOld) dc.SelectObject(pOld);
    return tm.tmHeight + tm.tmExternalLeading + 2;
}

// The title strip and the index list of a trend page, added to the page.
void AddIndexSide(CBasePageView* pView, CodeItem& code, CDrawTitleStrip** ppTitle, CDrawCodeList** ppList) {
    const CRect empty(0, 0, 0, 0);
    auto* pTitle = new CDrawTitleStrip(empty);
    pTitle->Build(pView);
    pTitle->SetCodes(&code, 1, pView);
    pView->AddDrawObject(pTitle);
    // Four slots are enough: the page's own index and at most three candidates from
    // BuildIndexCodeList.
    CodeItem list[4] {};
    // The high half of the market byte selects the candidates, so the list is built for 0x10 or
    // 0x20 whatever the low four bits hold.
    const int count = BuildIndexCodeList(FindInstrument(&code, false), code.key.market & 0xF0, list, 4);
    auto* pList = new CDrawCodeList(empty);
    pList->Build(pView, count);
    pList->SetCodes(list, count, pView);
    // The side panel takes the list's width, and the title's when that is wider, so that the
    // index's name and code show whole above the list.
    pView->m_nSideWidth = std::max(pView->m_nSideWidth, (int)pTitle->m_rcPosition.Width());
    pView->AddDrawObject(pList);
    *ppTitle = pTitle;
    *ppList = pList;
}

// A trend page's grid: the chart rows in column 0, the side panel over all rows in column 1.
void SetTrendGrid(CBasePageView* pView, const std::vector<PaneRecord>& rows, bool bSidePanel) {
    PaneRecord columns[2] = { Fill(), PaneRecord {} };
    // Without a side panel the column record is still prepared, but the grid is then set with one
    // column and does not use it.
    pView->ApplySidePanelWidth(&columns[1], bSidePanel ? TRUE : FALSE);
    std::vector<PaneSpan> spans;
    const int nRows = (int)rows.size();
    for (int row = 0; row < nRows; ++row) spans.push_back(Cell(0, row));
    if (bSidePanel) spans.push_back(Cell(1, 0, nRows));
    pView->SetPaneLayout(bSidePanel ? 2 : 1, nRows, columns, rows.data(), spans.data());
}

// The union of column 0's cells; H its height.
CRect ChartColumn(CBasePageView* pView) {
    CRect chart;
    for (int row = 0; row < pView->m_Grid.GetRowCount(); ++row) {
        CRect r;
        pView->GetPaneRect(0, row, r);
        // Rows without area are skipped, so a collapsed row cannot disturb the union; the result
        // stays empty when no row has any area.
        if (r.IsRectEmpty()) continue;
        if (chart.IsRectEmpty()) chart = r;
        else chart.UnionRect(chart, r);
    }
    return chart;
}

// The row's height as a fraction of the chart: 150 of 450 pixels gives 0.333. A row the grid
// lacks, or a chart without height, gives 0 and avoids the division.
float RowShare(CBasePageView* pView, int row, int H) {
    if (row >= pView->m_Grid.GetRowCount() || H <= 0) return 0;
    CRect r;
    pView->GetPaneRect(0, row, r);
    return (float)r.Height() / (float)H;
}

// A market or lead chart over column 0, its volume pane as high as row 1; false without height.
bool PlaceMarketChart(CBasePageView* pView, CMarketMinChart* pChart) {
    const CRect chart = ChartColumn(pView);
    const int H = chart.Height();
    if (H <= 0) return false;
    pChart->MoveTo(&chart, pView);
    // The row share replaces the volume ratio given at construction, so dragging the border
    // between the rows resizes the volume pane.
    pChart->SetVolumeRatio(RowShare(pView, 1, H), pView);
    return true;
}

// The side column of a trend page: the title strip at its height, the index list below.
void PlaceIndexSide(CBasePageView* pView, CDrawTitleStrip* pTitle, CDrawCodeList* pList, int nTitleHeight) {
    CRect side;
    // On a one-column grid side stays empty, and both parts are then collapsed to empty rectangles
    // instead of keeping an old place.
    if (pView->m_Grid.GetColumnCount() > 1) pView->GetPaneRect(1, 0, side);
    const CRect empty(0, 0, 0, 0);
    if (side.IsRectEmpty()) {
        pTitle->MoveTo(&empty, pView);
        pList->MoveTo(&empty, pView);
        return;
    }
    // In a column lower than the strip the title is cut at the column's bottom, which leaves the
    // list a height of zero and not an inverted rectangle.
    const CRect title(side.left, side.top, side.right, std::min<int>(side.bottom, side.top + nTitleHeight));
    const CRect list(side.left, title.bottom, side.right, side.bottom);
    pTitle->MoveTo(&title, pView);
    pList->MoveTo(&list, pView);
}

// The 19-byte request of the index pages: type, sequence, count 1, the index's key.
void SendIndexRequest(CBasePageView* pView, WORD type, const CodeItem& code) {
    BYTE request[19] = {};
    RequestHeader header {};
    header.type = type;
    header.seq = pView->NextRequestSeq();
    header.count = 1;
    std::memcpy(request, &header, sizeof header);
    // The key follows the header at byte 12; bytes not written stay zero from the initialisation.
    std::memcpy(request + 12, &code.key, sizeof code.key);
    pView->SendRequest(request, sizeof request);
}

}  // namespace

int BuildIndexCodeList(const InstrumentRecord* pPageIndex, BYTE market, CodeItem* pList, int nMax) {
    if (!pPageIndex || nMax < 1) return 0;
    int count = 0;
    auto add = [&](const InstrumentRecord* pRecord) {
        // The test on count keeps writes inside the caller's array; further records are dropped
        // silently.
        if (!pRecord || count >= nMax) return;
        int index = -1;
        LookupInstrument(&pRecord->key, &index);
        CodeItem& item = pList[count++];
        item = CodeItem {};
        item.key = pRecord->key;
        item.index = (int16_t)index;
    };
    // The page's own index goes in first and without the duplicate test, so it heads the list
    // whatever the market.
    add(pPageIndex);
    const InstrumentRecord* candidates[3] = { GetMarketIndexRecord(market), nullptr, nullptr };
    if (market == 0x10) {
        candidates[1] = GetIndexRecordForPage(17);
        candidates[2] = GetIndexRecordForPage(18);
    } else if (market == 0x20) {
        candidates[1] = GetIndexRecordForPage(30);
        candidates[2] = GetIndexRecordForPage(31);
    }
    // If the page shows the market's index itself in market 0x10, the first candidate is a
    // duplicate and up to two more follow, giving at most three entries.
    for (const InstrumentRecord* pRecord : candidates) {
        if (!pRecord) continue;
        // Each index once: the page's own one and a record listed twice are left out.
        bool listed = false;
        for (int i = 0; i < count; ++i)
            listed = listed || std::memcmp(&pList[i].key, &pRecord->key, sizeof pRecord->key) == 0;
        if (!listed) add(pRecord);
    }
    return count;
}

// ---- the market trend page ----

void CDaPanPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    // A second call must not build the parts again, and a failed lookup leaves m_pChart unset,
    // which RequestData and Layout test before they do anything.
    if (m_pChart || !TakePageIndex(this, &m_Code)) return;
    m_pChart = new CMarketMinChart(CRect(0, 0, 0, 0), 5.0f / 12.0f, m_Code, this);
    m_pChart->AddToPage(this);
    m_nTitleHeight = TitleStripHeight(this);
    AddIndexSide(this, m_Code, &m_pTitleStrip, &m_pIndexList);
    // The volume row takes what the 66 percent price row leaves, about 34 percent, and Layout
    // passes that share to the chart in place of the initial 5/12.
    SetTrendGrid(this, { Percent(66), Fill() }, true);
    m_strTitle = "大盘走势";
    UpdateFrameTitle();
    UpdateSidePanel();
    RequestData();
}

void CDaPanPageView::RequestData() {
    if (m_pChart) SendIndexRequest(this, 0x600, m_Code);
}

int CDaPanPageView::Layout() {
    // Having nothing to place yet counts as success; 0 is returned only when the grid exists but
    // the chart column has no height.
    if (!m_pChart || m_Grid.IsEmpty()) return 1;
    if (!PlaceMarketChart(this, m_pChart)) return 0;
    PlaceIndexSide(this, m_pTitleStrip, m_pIndexList, m_nTitleHeight);
    return 1;
}

// ---- the index trend page with a lower indicator ----

void CDaPanADMPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    if (m_pChart || !TakePageIndex(this, &m_Code)) return;
    m_pChart = new CIndexMinChart(CRect(0, 0, 0, 0), this, m_Code, m_Page.pageId);
    m_pChart->AddToPage(this);
    // The type comes from the chart, so the data requested belongs to the indicator its lower pane
    // was built for, for example 0x602 for ADL.
    m_nRequestType = m_pChart->RequestType();
    m_nTitleHeight = TitleStripHeight(this);
    AddIndexSide(this, m_Code, &m_pTitleStrip, &m_pIndexList);
    // The price row fills what the volume and indicator rows leave, 60 percent with two rows of
    // 20.
    SetTrendGrid(this, { Fill(), Percent(20), Percent(20) }, true);
    m_strTitle = "大盘走势";
    UpdateFrameTitle();
    UpdateSidePanel();
    RequestData();
}

void CDaPanADMPageView::RequestData() {
    if (m_pChart) SendIndexRequest(this, (WORD)m_nRequestType, m_Code);
}

int CDaPanADMPageView::Layout() {
    if (!m_pChart || m_Grid.IsEmpty()) return 1;
    const CRect chart = ChartColumn(this);
    const int H = chart.Height();
    if (H <= 0) return 0;
    m_pChart->MoveTo(&chart, this);
    // Row 1 drives the volume pane and row 2 the indicator pane; this order must match the rows
    // given to SetTrendGrid.
    m_pChart->SetPaneRatios(RowShare(this, 1, H), RowShare(this, 2, H), this);
    PlaceIndexSide(this, m_pTitleStrip, m_pIndexList, m_nTitleHeight);
    return 1;
}

// ---- the lead page ----

void CLeadPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    if (m_pChart || !TakePageIndex(this, &m_Code)) return;
    m_pChart = new CMarketMinChart(CRect(0, 0, 0, 0), 5.0f / 12.0f, m_Code, this);
    m_pChart->AddToPage(this);
    SetTrendGrid(this, { Fill(), Percent(34) }, false);
    // The first two characters of the index's name (four bytes, blanks cut) and "领先".
    CString title;
    if (const InstrumentRecord* pRecord = FindInstrument(&m_Code, false)) {
        char name[5] = {};
        // At most four bytes are copied into the zeroed five-byte buffer, so the text stays
        // terminated even when the record's name fills its field.
        std::memcpy(name, pRecord->name, std::min(sizeof name - 1, sizeof pRecord->name));
        for (int i = 3; i >= 0 && (name[i] == ' ' || name[i] == 0); --i) name[i] = 0;
        title = name;
    }
    m_strTitle = title + "领先";
    UpdateFrameTitle();
    RequestData();
}

void CLeadPageView::RequestData() {
    if (m_pChart) SendIndexRequest(this, 0x700, m_Code);
}

int CLeadPageView::Layout() {
    if (!m_pChart || m_Grid.IsEmpty()) return 1;
    return PlaceMarketChart(this, m_pChart) ? 1 : 0;
}

// ---- the composite page ----

void CStockAnalisysPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    if (m_pMinChart) return;
    m_Code = m_Page.code;
    // The negative index is refused here because the index is later used to address the contract
    // table, where only the upper bound is tested.
    if (!FindInstrument(&m_Code, true) || m_Code.index < 0) {
        m_bPageFailed = 1;
        return;
    }
    m_nContractType = 0;
    if (!IsStockKey(&m_Code.key)) {
        if (!g_FuturesContracts || m_Code.index >= g_FuturesCount) {
            m_bPageFailed = 1;
            return;
        }
        const BYTE type = g_FuturesContracts[m_Code.index].type;
        m_nContractType = ShownContractType(m_Code.key.market, type);
        if (type & CONTRACT_IN_VARIETY_ROW) m_nMenuKind = 1;
    }
    int mode = LayoutMode();
    // An unknown stored mode falls back to the plain layout, and so does a contract with a nonzero
    // m_nContractType.
    if (mode < MINUTE_LAYOUT_PLAIN || mode > MINUTE_LAYOUT_RATIO || m_nContractType) mode = MINUTE_LAYOUT_PLAIN;
    // Only the low byte of subId holds the mode; the mask preserves the upper 24 bits.
    m_Page.subId = (m_Page.subId & 0xFFFFFF00u) | (BYTE)mode;

    const CRect empty(0, 0, 0, 0);
    m_pMinChart = new CStockMinChart(empty, this, m_Code);
    m_pTitleStrip = new CDrawTitleStrip(empty);
    m_pQuotePanel = new CDrawQuotePanel(empty);
    m_pTickList = new CDrawTickList(empty);
    m_pQuotePanel->m_nMarketClass = m_pTickList->m_nMarketClass = m_nContractType;
    // The chart's panes and the chart first; its data window and quote strip over the tables.
    std::vector<CDrawObj*> floating;
    m_pMinChart->AddToPage(this);
    for (CDrawObj* pPart : { (CDrawObj*)m_pMinChart->m_pDataWindow, (CDrawObj*)m_pMinChart->m_pQuoteStrip }) {
        if (!pPart) continue;
        // AddToPage has already put these two in the draw list. Taking them out and adding them
        // again after the side parts moves them to the end of the drawing order.
        RemoveDrawObject(pPart);
        floating.push_back(pPart);
    }
    m_pTitleStrip->BuildForCode(this, &m_Code);
    m_pTitleStrip->SetCodes(&m_Code, 1, this);
    AddDrawObject(m_pTitleStrip);
    m_pQuotePanel->Build(this);
    m_pQuotePanel->SetCodes(&m_Code, 1, this);
    AddDrawObject(m_pQuotePanel);
    m_pTickList->Build(this);
    m_pTickList->SetCodes(&m_Code, 1, this);
    AddDrawObject(m_pTickList);
    for (CDrawObj* pPart : floating) AddDrawObject(pPart);

    if (mode == MINUTE_LAYOUT_PLAIN) m_pMinChart->SetLayoutMode(m_fPlainVolumeRatio, 0, this, mode);
    else m_pMinChart->SetLayoutMode(m_fVolumeRatio, m_fLowerRatio, this, mode);
    PaneRecord columns[2] = { Fill(), PaneRecord {} };
    ApplySidePanelWidth(&columns[1], TRUE);
    // The zero rows are placeholders. The grid must have its three rows before SetLayoutRows,
    // which returns without effect on a smaller one and otherwise fills in the mode's shares.
    const PaneRecord rows[3] = { Fill(), Percent(0), Percent(0) };
    const PaneSpan spans[4] = { Cell(0, 0), Cell(0, 1), Cell(0, 2), Cell(1, 0, 3) };
    m_Grid.Set(2, 3, columns, rows, spans);
    SetLayoutRows(mode);
    RecalcPaneLayout();
    m_strTitle = "分时走势";
    UpdateFrameTitle();
    UpdateSidePanel();
    RequestData();
}

void CStockAnalisysPageView::SetLayoutRows(int nMode) {
    if (m_Grid.GetRowCount() < 3) return;
    if (nMode == MINUTE_LAYOUT_PLAIN) {
        // The ratios are fractions but the grid takes whole percents, so 0.337 becomes 34. In the
        // plain layout row 2 gets nothing and the volume row stands alone below the price.
        m_Grid.m_Rows[1] = Percent((int)std::lround(m_fPlainVolumeRatio * 100));
        m_Grid.m_Rows[2] = Percent(0);
    } else {
        m_Grid.m_Rows[1] = Percent((int)std::lround(m_fVolumeRatio * 100));
        m_Grid.m_Rows[2] = Percent((int)std::lround(m_fLowerRatio * 100));
    }
}

// The continuous charts are those of a variety row, not of an option or a combination.
int CStockAnalisysPageView::IsTradableCode() {
    if (IsStockKey(&m_Code.key) || m_Code.index < 0 || !g_FuturesContracts || m_Code.index >= g_FuturesCount) return 0;
    return (g_FuturesContracts[m_Code.index].type & CONTRACT_IN_VARIETY_ROW) ? 1 : 0;
}

int CStockAnalisysPageView::SelectTradeContract(BYTE nSelector) {
    // The selector is stored offset by three, so selector 0 becomes kind 3. The return value does
    // not depend on whether the instrument was found.
    g_CurInstrumentKind = nSelector + 3;
    g_pCurInstrument = FindInstrument(&m_Code, false);
    return 1;
}

void CStockAnalisysPageView::RequestData() {
    if (!m_pMinChart || m_Code.index < 0) return;
    BYTE request[19] = {};
    RequestHeader header {};
    header.count = 1;
    if (IsStockKey(&m_Code.key)) {
        // The flag set by StepLayoutMode wins over the layout mode, so a switch to the buy and
        // sell layout asks for 0x402 alone, while a full load in that layout asks for 0x403.
        if (m_bBidAskRequest) {
            header.type = 0x402;
            m_bBidAskLoaded = 1;
        } else if (LayoutMode() == MINUTE_LAYOUT_BUY_SELL) {
            header.type = 0x403;
            m_bBidAskLoaded = 1;
        } else {
            header.type = 0x401;
            // A plain 0x401 load clears the mark, so the next step into the buy and sell layout
            // requests the bid and ask volumes again.
            m_bBidAskLoaded = 0;
        }
        header.seq = NextRequestSeq();
        std::memcpy(request + 12, &m_Code.key, sizeof m_Code.key);
    } else {
        // Tick requests of the chart pages carry even sequence numbers.
        header.type = 0x8913;
        header.seq = NextRequestSeq();
        // An odd number is spent and the next one taken in its place.
        if (header.seq & 1) header.seq = NextRequestSeq();
        // A negative count, carried in an unsigned field: 241 points give -291, sent as 65245. It
        // depends on the chart's day, so the chart must have its code before the request is made.
        header.count = (uint16_t)(int16_t)-(m_pMinChart->m_Day.PointCount() + 50);
        // Futures are addressed by the market byte and a four-byte table position at byte 13
        // instead of the instrument key.
        request[12] = m_Code.key.market;
        int index = -1;
        LookupInstrument(&m_Code.key, &index);
        const int32_t position = index;
        std::memcpy(request + 13, &position, 4);
    }
    // The header is copied last because its type, sequence and count are settled in the branches
    // above.
    std::memcpy(request, &header, sizeof header);
    SendRequest(request, sizeof request);
}

int CStockAnalisysPageView::Layout() {
    if (!m_pMinChart || m_Grid.IsEmpty()) return 1;
    CRect top, middle, bottom;
    GetPaneRect(0, 0, top);
    GetPaneRect(0, 1, middle);
    GetPaneRect(0, 2, bottom);
    // The lower of the two bottoms is taken because row 2 may be empty in the plain layout, which
    // must not pull the chart's bottom up.
    const CRect chart(top.left, top.top, top.right, std::max(top.bottom, bottom.bottom));
    const int H = chart.Height();
    if (H <= 0) return 0;
    m_pMinChart->MoveTo(&chart, this);
    const int mode = LayoutMode();
    // The rows the user dragged are the chart's proportions, kept for the next mode change.
    if (mode == MINUTE_LAYOUT_PLAIN) {
        // The volume pane runs from the top of row 1 to the lower end of both rows: in a chart 600
        // high with row 1 from 400 to 600 the ratio is 0.333. The division relies on the test of H
        // above.
        m_fPlainVolumeRatio = (float)(std::max(bottom.bottom, middle.bottom) - middle.top) / (float)H;
        m_pMinChart->SetLayoutMode(m_fPlainVolumeRatio, 0, this, mode);
    } else {
        m_fVolumeRatio = (float)middle.Height() / (float)H;
        m_fLowerRatio = (float)bottom.Height() / (float)H;
        m_pMinChart->SetLayoutMode(m_fVolumeRatio, m_fLowerRatio, this, mode);
    }
    CRect side;
    GetPaneRect(1, 0, side);
    const CRect empty(0, 0, 0, 0);
    if (side.IsRectEmpty()) {
        for (CDrawObj* pObj : { (CDrawObj*)m_pTitleStrip, (CDrawObj*)m_pQuotePanel, (CDrawObj*)m_pTickList })
            pObj->MoveTo(&empty, this);
        return 1;
    }
    // y walks down the column: a part starts where the one above ended and is cut at the column's
    // bottom, and the tick list takes the rest.
    int y = side.top;
    for (CDrawObj* pObj : { (CDrawObj*)m_pTitleStrip, (CDrawObj*)m_pQuotePanel }) {
        const CRect r(side.left, y, side.right, std::min<int>(side.bottom, y + pObj->m_rcPosition.Height()));
        pObj->MoveTo(&r, this);
        y = r.bottom;
    }
    const CRect rest(side.left, y, side.right, std::max<int>(y, side.bottom));
    m_pTickList->MoveTo(&rest, this);
    return 1;
}

int CStockAnalisysPageView::HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // The base class goes first, and any nonzero result ends the handling, so a key used there
    // does not also change the layout.
    if (int r = CBasePageView::HandleKey(nChar, nRepCnt, nFlags)) return r;
    // End and Home that the chart left (its cursor takes them first), and F10.
    switch (nChar) {
    case VK_END:
        StepLayoutMode(TRUE);
        return 1;
    case VK_HOME:
        StepLayoutMode(FALSE);
        return 1;
    case VK_F10:
        // Company information is for stocks only, but the key counts as handled for futures too.
        if (g_pMainFrame && IsStockKey(&m_Code.key)) g_pMainFrame->ShowCompanyInfo(m_Code.key, this);
        return 1;
    default:
        return 0;
    }
}

void CStockAnalisysPageView::StepLayoutMode(BOOL bUp) {
    // Futures stay in the layout they were opened with, since the other panes are fed only by the
    // stock requests.
    if (!m_pMinChart || !IsStockKey(&m_Code.key)) return;
    int mode = LayoutMode() + (bUp ? 1 : -1);
    // The modes form a ring: a step up from the ratio layout returns to the plain one, and a step
    // down from the plain one goes to the ratio layout.
    if (mode > MINUTE_LAYOUT_RATIO) mode = MINUTE_LAYOUT_PLAIN;
    if (mode < MINUTE_LAYOUT_PLAIN) mode = MINUTE_LAYOUT_RATIO;
    // The rows and the stored mode both change before the recalculation, because Layout reads the
    // cells together with LayoutMode() and would otherwise save the new heights as the old mode's
    // ratios.
    SetLayoutRows(mode);
    m_Page.subId = (m_Page.subId & 0xFFFFFF00u) | (BYTE)mode;
    RecalcPaneLayout();
    if (mode == MINUTE_LAYOUT_BUY_SELL && !m_bBidAskLoaded) {
        // The bid and ask volumes are fetched once, alone.
        m_bBidAskRequest = 1;
        RequestData();
    } else {
        m_bBidAskRequest = 0;
    }
}

void CStockAnalisysPageView::OnToggleSmallChart() { StepLayoutMode(TRUE); }

bool CStockAnalisysPageView::ChangeCode(const InstrumentKey& key) {
    if (!m_pMinChart) return false;
    int index = -1;
    // An unknown key is refused before anything is changed, so the page goes on showing its
    // present instrument.
    if (!LookupInstrument(&key, &index) || index < 0) return false;
    m_Code.key = key;
    m_Code.index = (int16_t)index;
    // The page descriptor keeps its own copy of the code and has to follow m_Code.
    m_Page.code.key = key;
    m_Page.code.index = (int16_t)index;
    m_pMinChart->SetCode(m_Code, this);
    m_pTitleStrip->SetCodes(&m_Code, 1, this);
    m_pQuotePanel->SetCodes(&m_Code, 1, this);
    m_pTickList->SetCodes(&m_Code, 1, this);
    UpdateFrameTitle();
    // With the flag cleared a stock gets a full load, 0x403 in the buy and sell layout and 0x401
    // otherwise, instead of the bid and ask volumes alone.
    m_bBidAskRequest = 0;
    RequestData();
    Redraw();
    return true;
}

// The chart is its own marker handler through its second base class. A null chart converts to a
// null interface pointer, so a caller has to test the result.
IChartMarkers* CDaPanPageView::MarkerChart() const { return m_pChart; }

IChartMarkers* CLeadPageView::MarkerChart() const { return m_pChart; }

IChartMarkers* CStockAnalisysPageView::MarkerChart() const { return m_pMinChart; }

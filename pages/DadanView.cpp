/*
 * Builds a four-column grid, requests the deals for it and turns each accepted reply into new
 * rows. OnInitialUpdate must create the grid before it calls RequestData, because TakeReply drops
 * a reply while m_pGrid is null. A reply reaches TakeReply through the link notification, is
 * matched by sequence number and is appended below the rows already there. Each filled row keeps
 * the stock's short id as its key, and a double-click uses that key to find the instrument again.
 * Redraw and Layout bring the grid back in line with the global colour, grid-line and row-gap
 * settings.
 */
#include "pages/DadanView.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/FrameServices.h"
#include "framework/ValueText.h"
#include "link/VmTcp.h"
#include "market/AppPaths.h"
#include "market/ErrorLog.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "market/QuotePush.h"
#include "market/RequestHeader.h"
#include "market/SysControl.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/WinThread.h"

IMPLEMENT_DYNCREATE(CDadanView, CBasePageView)

namespace {

constexpr int kColumnCount = 4;
constexpr int kLogModule = 64;  // the big-order page in "log.txt"

}  // namespace

// The buy bit is tested first, so a record with both bits reads as a buy. The sign or a space
// holds the first character in each case: 120 lots give "+120B", "-120S" or " 120".
CString BigOrderVolumeText(float volume, BYTE flags) {
    CString text;
    if (flags & 0x20) text.Format("+%.0lfB", (double)volume);
    else if (flags & 0x10) text.Format("-%.0lfS", (double)volume);
    else text.Format(" %.0lf", (double)volume);
    return text;
}

BEGIN_MESSAGE_MAP(CDadanView, CBasePageView)
    ON_REGISTERED_MESSAGE(g_WmLinkNotify, &CDadanView::OnDadanLinkNotify)
    ON_NOTIFY(NM_DBLCLK, CDadanView::kGridId, &CDadanView::OnGridDblClk)
    ON_NOTIFY(NM_RCLICK, CDadanView::kGridId, &CDadanView::OnGridRClick)
END_MESSAGE_MAP()

int CDadanView::RowHeight() const { return g_RowGap + 17; }

void CDadanView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    CRect rect;
    GetClientRect(rect);
    m_pGrid = std::make_unique<CGridCtrl>();
    if (!m_pGrid->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, rect, this, kGridId)) {
        // Dropping the grid leaves m_pGrid null, which the other methods test before they touch
        // it, so a page that failed here ignores replies, resizing and redraws.
        m_pGrid.reset();
        AfxMessageBox("DadanDetail窗口创建失败!", MB_OK);
        m_bPageFailed = 1;
        return;
    }
    SetGridColors();
    m_pGrid->m_bListMode = FALSE;
    m_pGrid->m_nMode = GRID_MODE_QUOTE;
    m_pGrid->m_bEditable = FALSE;
    m_pGrid->SetColumnCount(kColumnCount);
    // The header row first: the column formats write their titles into it.
    m_pGrid->SetRowCount(1);
    // The header is row 0 and counts in m_nRows, so the first deal goes into row 1.
    m_pGrid->SetFixedRowCount(1);
    static const struct {
        const char* header;
        int width;
        UINT format;
        BYTE type;
    } kColumns[kColumnCount] = {
        {"时间", 42, DT_CENTER, GRID_COL_TEXT},
        {"名称", 65, DT_CENTER, GRID_COL_TEXT},
        {"成交", 60, DT_RIGHT, GRID_COL_SIGNED},
        {"现手", 60, DT_RIGHT, GRID_COL_SIGNED},
    };
    for (int i = 0; i < kColumnCount; ++i) {
        m_pGrid->SetColumnFormat(i, kColumns[i].format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, kColumns[i].type,
                                 kColumns[i].header);
        m_pGrid->SetColumnWidth(i, kColumns[i].width, FALSE);
    }
    // The applied setting is remembered so that Redraw can tell when the global one has changed.
    m_nGridLines = g_GridRaster;
    m_pGrid->SetGridLines(m_nGridLines);
    m_pGrid->SetDefCellHeight(RowHeight());
    RequestData();
    m_strTitle = "主力大单成交明细";
    UpdateFrameTitle();
}

void CDadanView::SetGridColors() {
    if (!m_pGrid) return;
    m_pGrid->m_crBackground = GetColor(87);
    m_pGrid->m_crTextBk = GetColor(87);
    m_pGrid->m_crGridLine = GetColor(97);
}

// The request is a zero-filled 19-byte block with the header at its start and the big-order level
// in byte 13; the remaining bytes stay zero.
void CDadanView::RequestData() {
    BYTE request[19] = {};
    RequestHeader header {};
    header.type = 0x10;
    header.seq = NextRequestSeq();
    header.count = 1;
    std::memcpy(request, &header, sizeof header);
    request[13] = g_BigOrderLevel;
    SendRequest(request, sizeof request);
}

int CDadanView::Layout() {
    // The row height follows g_RowGap; comparing first avoids resetting the rows and repainting
    // when the gap has not changed.
    if (m_pGrid && m_pGrid->m_nDefRowHeight != RowHeight()) {
        m_pGrid->SetDefCellHeight(RowHeight());
        m_pGrid->Invalidate();
    }
    return 1;
}

void CDadanView::Redraw() {
    if (!m_pGrid) return;
    if (m_nGridLines != g_GridRaster) {
        m_nGridLines = g_GridRaster;
        m_pGrid->SetGridLines(m_nGridLines);
    }
    SetGridColors();
    m_pGrid->Invalidate();
}

void CDadanView::OnSize(UINT nType, int cx, int cy) {
    CBasePageView::OnSize(nType, cx, cy);
    // A size message can arrive before OnInitialUpdate has created the grid, hence both tests.
    if (m_pGrid && m_pGrid->GetSafeHwnd()) m_pGrid->MoveWindow(0, 0, cx, cy);
}

LRESULT CDadanView::OnDadanLinkNotify(WPARAM wParam, LPARAM lParam) {
    UNUSED_ALWAYS(wParam);
    TakeReply(reinterpret_cast<const VMNotify*>(lParam));
    return 0;
}

// The checks run from the outside in: the kind and size of the notification before it is copied as
// VMNotifyData, then the data length before the header is read. Structures are copied out with
// memcpy because the bytes need not be aligned.
int CDadanView::TakeReply(const VMNotify* pNotify) {
    if (!m_pGrid || !pNotify || pNotify->kind != VMN_DATA || pNotify->size < (int)sizeof(VMNotifyData)) return 0;
    VMNotifyData data;
    std::memcpy(&data, pNotify, sizeof data);
    if (data.event != VMN_DATA_COMPLETE || !data.data || data.total < (int)sizeof(RequestHeader)) return 0;
    RequestHeader header;
    std::memcpy(&header, data.data, sizeof header);
    // Only the answer to this page's request.
    if ((header.type != 0x10 && header.type != 0x11) || header.seq != (uint16_t)m_nReqSeq) return 0;
    // Read as a signed 16-bit number, so a count above 32767 turns negative and is refused by the
    // next test.
    const int n = (int16_t)header.count;
    if (n < 1) return 0;
    // The records must fit behind the header; 100 deals need 1300 bytes there. The product is
    // taken in 64 bits so that it cannot overflow.
    if ((int64_t)n * (int64_t)sizeof(BigOrderRecord) > data.total - (int64_t)sizeof(RequestHeader)) {
        char text[80];
        std::snprintf(text, sizeof text, "big-order reply of %d deals in %d bytes", n, data.total);
        LogError(1, kLogModule, 1, text);
        return 0;
    }
    const int oldRows = m_pGrid->m_nRows;
    const int selected = m_pGrid->GetSelectedRow();
    // The view follows new deals unless the user has selected a row between the header and the
    // last one. With 50 rows, selecting row 20 holds the view in place, while row 49, row 0 or no
    // selection lets it scroll. This must be worked out before the grid grows.
    const bool followEnd = !(selected > 0 && selected < oldRows - 1);
    if (!m_pGrid->SetRowCount(oldRows + n)) return 0;
    int unknown = 0;
    int row = oldRows;
    // The reply is written backwards, its last record first. With 10 rows and 3 deals, record 2
    // goes to row 10 and record 0 to row 12, the bottom.
    for (int i = n - 1; i >= 0; --i, ++row) {
        BigOrderRecord item;
        std::memcpy(&item, data.data + sizeof(RequestHeader) + (size_t)i * sizeof item, sizeof item);
        InstrumentRecord* pStock = FindStockByShortId((int16_t)item.stockId);
        if (!pStock) {
            ++unknown;
            // The loop step still advances the row, so the deals after this one keep the places
            // reserved by SetRowCount.
            continue;
        }
        InstrumentRecord stock;
        std::memcpy(&stock, pStock, sizeof stock);
        // The id is sign-extended into the key, and OnGridDblClk narrows it back to 16 bits:
        // 0xFFFE is stored as 0xFFFFFFFE and read back as -2, the same value looked up here.
        m_pGrid->SetRowKey(row, (UINT)(int)(int16_t)item.stockId);
        char text[VALUE_TEXT_SIZE];
        const int t = MinuteIndexToTime(stock.key.market, item.minute);
        // The time is in minutes of the day, 570 giving "09:30"; the remainder by 24 keeps times
        // past midnight within two digits.
        std::snprintf(text, sizeof text, "%02d:%02d", t / 60 % 24, t % 60);
        m_pGrid->SetItemText(row, 0, text);
        m_pGrid->SetItemText(row, 1, CString(stock.name, 8));
        FormatSignedRatioText(item.price, stock.refPrice, GetStockPriceDivisor(stock.key.market),
                              (int16_t)GetStockPriceDecimals(&stock.key), text);
        m_pGrid->SetItemText(row, 2, text);
        m_pGrid->SetItemText(row, 3, BigOrderVolumeText(item.volume, item.flags));
    }
    // One line for the whole reply, not one message per row.
    if (unknown) {
        char text[80];
        std::snprintf(text, sizeof text, "big-order reply: %d of %d deals of unknown stocks", unknown, n);
        LogError(1, kLogModule, 2, text);
    }
    if (followEnd) m_pGrid->ScrollToRow(m_pGrid->m_nRows - 1, TRUE);
    else m_pGrid->Invalidate();
    return n;
}

void CDadanView::OnGridDblClk(NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    GridNotify nm;
    std::memcpy(&nm, pNotify, sizeof nm);
    if (nm.iRow < 0 || !m_pGrid) return;
    InstrumentRecord* pStock = FindStockByShortId((int16_t)m_pGrid->GetRowKey(nm.iRow));
    if (!pStock) return;
    // The globals are set before the key is posted, because the frame handles the posted Enter
    // later and then needs to find the chosen stock. The pointer is the one the lookup returned,
    // not a local copy.
    g_pCurInstrument = pStock;
    g_CurInstrumentKind = 1;
    if (CWnd* pFrame = AfxGetMainWnd()) pFrame->PostMessage(WM_KEYDOWN, VK_RETURN, (LPARAM)(DWORD)0xFFFF0000u);
}

void CDadanView::OnGridRClick(NMHDR* pNotify, LRESULT* pResult) {
    UNUSED_ALWAYS(pNotify);
    *pResult = 0;
    // A right click jumps to the bottom row, provided there is a row besides the header.
    if (m_pGrid && m_pGrid->m_nRows > 1) m_pGrid->ScrollToRow(m_pGrid->m_nRows - 1, TRUE);
}

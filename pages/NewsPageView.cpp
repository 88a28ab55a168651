/*
 * Shows the news titles of one category in a child grid whose rows are keyed by news serial. Rows
 * come first from the title store and later from link replies, and both sources pass the same
 * category filter. When titles are dropped from the store, their rows are deleted by serial range.
 * Opening a row by double click, activation or stepping hands its key to the main frame, which is
 * asked for the text. Most handlers check the grid's window first, since they can run before it is
 * created or after its creation failed.
 */
#include "pages/NewsPageView.h"

#include "framework/FrameServices.h"
#include "link/VmTcp.h"
#include "market/AppPaths.h"
#include "market/FrameGlobals.h"
#include "market/NewsTitles.h"
#include "market/SysControl.h"
#include "platform/core/Unaligned.h"
#include "platform/dialogs/MessageBox.h"

IMPLEMENT_DYNCREATE(CNewsPageView, CBasePageView)

BEGIN_MESSAGE_MAP(CNewsPageView, CBasePageView)
    ON_REGISTERED_MESSAGE(g_WmLinkNotify, &CNewsPageView::OnLinkNotify)
    ON_MESSAGE(WM_NEWS_STEP, &CNewsPageView::OnNewsStep)
    ON_MESSAGE(WM_GRID_ACTIVATE, &CNewsPageView::OnGridActivate)
    ON_NOTIFY(NM_DBLCLK, IDC_GRID, &CNewsPageView::OnGridDblClk)
END_MESSAGE_MAP()

namespace {

constexpr UINT kCellFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
constexpr int kMenuKindNews = 5;

}  // namespace

CNewsPageView::CNewsPageView() = default;
CNewsPageView::~CNewsPageView() = default;

void CNewsPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    m_nMenuKind = kMenuKindNews;
    CRect client;
    GetClientRect(&client);
    // On failure the page is flagged and setup stops here; the handle checks in the other methods
    // then turn their grid work into no-ops.
    if (!m_NewsGrid.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, client, this, IDC_GRID)) {
        AfxMessageBox("财经信息窗口创建失败!");
        m_bPageFailed = 1;
        return;
    }
    SetNewsColors();
    m_NewsGrid.SetNotifyTarget(this);
    m_NewsGrid.SetColumnCount(2);
    m_NewsGrid.SetColumnWidth(0, 85, FALSE);
    m_NewsGrid.SetColumnWidth(1, 10, FALSE);
    // Column 1 gets only a nominal width of 10 before this call, which is repeated in OnSize.
    m_NewsGrid.ExpandLastColumn();
    m_NewsGrid.m_bListMode = TRUE;
    m_NewsGrid.m_nMode = GRID_MODE_NEWS;
    m_NewsGrid.SetGridLines(g_GridRaster);
    m_NewsGrid.SetFixedRowCount(0);
    m_NewsGrid.SetDefCellHeight(g_RowGap + 17);
    m_NewsGrid.SetColumnFormat(0, DT_RIGHT | kCellFormat, GRID_COL_TEXT, "");
    m_NewsGrid.SetColumnFormat(1, DT_LEFT | kCellFormat, GRID_COL_TEXT, "");
    OnPageFontChanged(GetPageFont());
    FillNewsRows(INITIAL_ROWS);
    if (g_pMainFrame) m_strTitle = g_pMainFrame->GetNewsCategoryTitle(Category());
    UpdateFrameTitle();
}

void CNewsPageView::SetNewsColors() {
    m_NewsGrid.m_crNewsFlag2 = GetColor(138);
    m_NewsGrid.m_crNewsFlag4 = GetColor(139);
    m_NewsGrid.m_crNewsWatched = GetColor(130);
    m_NewsGrid.m_crNewsText = GetColor(131);
    m_NewsGrid.m_crBackground = GetColor(87);
    m_NewsGrid.m_crGridLine = GetColor(97);
}

void CNewsPageView::OnPageFontChanged(CFont* pFont) {
    if (!m_NewsGrid.GetSafeHwnd()) return;
    m_NewsGrid.SendMessage(WM_SETFONT, (WPARAM)(pFont ? pFont->GetSafeHandle() : nullptr), TRUE);
    m_NewsGrid.AutoRowHeight(0);
}

void CNewsPageView::Redraw() {
    if (!m_NewsGrid.GetSafeHwnd()) return;
    if (m_NewsGrid.GetGridLines() != g_GridRaster) m_NewsGrid.SetGridLines(g_GridRaster);
    SetNewsColors();
    m_NewsGrid.Invalidate();
}

int CNewsPageView::Layout() {
    // The row height follows g_RowGap: a gap of 3 gives 20. The comparison avoids a repaint when
    // nothing changed.
    if (m_NewsGrid.GetSafeHwnd() && m_NewsGrid.m_nDefRowHeight != g_RowGap + 17) {
        m_NewsGrid.SetDefCellHeight(g_RowGap + 17);
        m_NewsGrid.Invalidate();
    }
    return 1;
}

// Walks the store from its end and stops after n matching titles; titles of other categories do
// not count towards n. Without a store the index starts at -1 and no row is added. Returns the
// number inserted.
int CNewsPageView::FillNewsRows(int n) {
    if (!m_NewsGrid.GetSafeHwnd()) return 0;
    int inserted = 0;
    for (int i = g_NewsTitles ? g_NewsTitleCount - 1 : -1; i >= 0 && inserted < n; --i) {
        if (!IsNewsTypeInCategory(g_NewsTitles[i].type, Category())) continue;
        m_NewsGrid.InsertNewsRow(g_NewsTitles[i].serial);
        ++inserted;
    }
    m_NewsGrid.ResetScrollBars();
    m_NewsGrid.Invalidate();
    return inserted;
}

// Accepts only completed data records of at least 14 bytes, the header length before the items.
// The type is read at offset 0 and the item count at offset 10, both through unaligned reads.
LRESULT CNewsPageView::OnLinkNotify(WPARAM, LPARAM lParam) {
    const auto* pRecord = reinterpret_cast<const VMNotifyData*>(lParam);
    if (!pRecord || pRecord->kind != VMN_DATA || pRecord->event != VMN_DATA_COMPLETE || !pRecord->data
        || pRecord->total < 14 || !m_NewsGrid.GetSafeHwnd())
        return 0;
    const BYTE* p = pRecord->data;
    const WORD wType = platform::ReadUnaligned<uint16_t>(p);
    if (wType != 0x0A01 && wType != 0x0A02) return 0;
    // The frame has checked the count against the reply's length.
    const uint32_t n = platform::ReadUnaligned<uint32_t>(p + 10);
    // Dividing the remaining length avoids the overflow that multiplying a huge count could cause.
    // A reply of exactly 14 bytes passes only with a count of 0.
    if (n > (uint32_t)(pRecord->total - 14) / NEWS_ITEM_SIZE) return 0;
    // Inserts from the last item to the first, as FillNewsRows does. Testing before the decrement
    // lets the unsigned index stop cleanly at 0 and handles an empty reply.
    for (uint32_t k = n; k-- > 0;) {
        const BYTE* item = p + 14 + (size_t)k * NEWS_ITEM_SIZE;
        if (IsNewsTypeInCategory(NewsItemType(item), Category())) m_NewsGrid.InsertNewsRow(NewsItemSerial(item));
    }
    m_NewsGrid.ResetScrollBars();
    m_NewsGrid.Invalidate();
    return 0;
}

// Relies on pStore being in ascending serial order, since only its first and last entries set the
// range. The end is passed one past the last serial: 100 to 120 go as 100 and 121.
void CNewsPageView::OnNewsTitlesDropped(const NewsTitleRecord* pStore, int n) {
    if (!pStore || n <= 0 || !m_NewsGrid.GetSafeHwnd()) return;
    m_NewsGrid.DeleteRowsInKeyRange(pStore[0].serial, pStore[n - 1].serial + 1);
}

void CNewsPageView::OpenNewsAtRow(int row) {
    if (g_pMainFrame) g_pMainFrame->RequestNewsText(m_NewsGrid.GetRowKey(row), this);
}

void CNewsPageView::OnGridDblClk(NMHDR* pNotify, LRESULT* pResult) {
    const auto* pGrid = reinterpret_cast<const GridNotify*>(pNotify);
    // Row -1 means that no row was hit.
    if (pGrid->iRow != -1) OpenNewsAtRow(pGrid->iRow);
    *pResult = 0;
}

LRESULT CNewsPageView::OnGridActivate(WPARAM, LPARAM) {
    const int row = m_NewsGrid.GetSelectedRow();
    if (row < 0) {
        AfxMessageBox("Error: LB_ERR!");
        return 0;
    }
    OpenNewsAtRow(row);
    return 0;
}

// 32999 steps up and 33000 steps down. The key is sent, not posted, so the grid has handled it
// before the selection is read again. At either end of the list the row stays the same and nothing
// is reopened.
LRESULT CNewsPageView::OnNewsStep(WPARAM, LPARAM lParam) {
    if (lParam != 32999 && lParam != 33000) return 0;
    const int before = m_NewsGrid.GetSelectedRow();
    if (before < 0) return 0;
    m_NewsGrid.SendMessage(WM_KEYDOWN, lParam == 32999 ? VK_UP : VK_DOWN, 0);
    const int after = m_NewsGrid.GetSelectedRow();
    if (after >= 0 && after != before) OpenNewsAtRow(after);
    return 0;
}

void CNewsPageView::OnSize(UINT nType, int cx, int cy) {
    CBasePageView::OnSize(nType, cx, cy);
    if (!m_NewsGrid.GetSafeHwnd()) return;
    m_NewsGrid.MoveWindow(0, 0, cx, cy);
    m_NewsGrid.ShowWindow(SW_SHOW);
    // Has to follow MoveWindow, so that the last column is fitted to the new width.
    m_NewsGrid.ExpandLastColumn();
}

// Passes the focus on to the grid, so that keyboard input reaches the list and not the page around
// it.
void CNewsPageView::OnSetFocus(CWnd* pOldWnd) {
    CBasePageView::OnSetFocus(pOldWnd);
    if (m_NewsGrid.GetSafeHwnd()) m_NewsGrid.SetFocus();
}

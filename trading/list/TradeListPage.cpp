// The trade list page: its grid for the list kind, the saved column layouts and the rows filled
// from the bar's tables.
#include "trading/list/TradeListPage.h"

#include <cstring>
#include <vector>

#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Quote.h"
#include "market/SysControl.h"
#include "platform/core/Clock.h"
#include "platform/dialogs/DataExchange.h"
#include "trading/book/OrderStatus.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeLoginIni.h"
#include "trading/book/TradeOptions.h"

namespace {

// Both the throttle in FillRows and the wait in OnRefreshTimer measure against this, in
// GetTickCount milliseconds.
constexpr DWORD kThrottleMs = 200;

// Turns a column's alignment code into DrawText flags; a code that is neither left nor centre
// falls through to right.
UINT ColumnFormat(BYTE align) {
    const UINT a = align == COLUMN_LEFT ? DT_LEFT : align == COLUMN_CENTRE ? DT_CENTER : DT_RIGHT;
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in a
    // text from being drawn as an underline.
    return a | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
}

// The futures contract a record names, when its key still matches the table: the index, else -1.
int MatchedFutures(const CodeItem& code) {
    const BYTE market = code.key.market;
    // Characters '0' to '?' are the sixteen consecutive codes 0x30 to 0x3F, so one range test
    // covers them.
    if (market < '0' || market > '?') return -1;
    const int i = code.index;
    if (i < 0 || i >= g_FuturesCount || !g_FuturesTable) return -1;
    // The index is only a remembered position. Comparing the whole key catches a record whose slot
    // now holds another contract, which a range test alone would let through.
    if (std::memcmp(&g_FuturesTable[i].key, &code.key, sizeof code.key) != 0) return -1;
    return i;
}

// Takes an index into the same numbering as g_FuturesTable. Without a contract table, or with an
// index outside it, the answer is 0 decimals rather than an error.
int FuturesDecimals(int index) {
    return g_FuturesContracts && index >= 0 && index < g_FuturesCount ? g_FuturesContracts[index].decimals : 0;
}

}  // namespace

// The list command ranges leave out 35389 and 35394, so those two ids are not handled by this map
// and go on along the command route. A new menu id needs an entry here to reach OnListCommand.
BEGIN_MESSAGE_MAP(CTradeListPage, CTradeListPageBase)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_NOTIFY(NM_DBLCLK, IDC_TRADE_LIST_GRID, &CTradeListPage::OnGridDblClk)
    ON_NOTIFY(NM_RCLICK, IDC_TRADE_LIST_GRID, &CTradeListPage::OnGridRightClick)
    ON_NOTIFY(GN_ROWSELECTED, IDC_TRADE_LIST_GRID, &CTradeListPage::OnGridFocusChanged)
    ON_COMMAND(35364, &CTradeListPage::OnCancelCommand)
    ON_COMMAND(35365, &CTradeListPage::OnModifyCommand)
    ON_COMMAND_RANGE(35387, 35388, &CTradeListPage::OnListCommand)
    ON_COMMAND_RANGE(35390, 35393, &CTradeListPage::OnListCommand)
    ON_COMMAND_RANGE(35395, 35404, &CTradeListPage::OnListCommand)
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_FRAME_COMMAND, &CTradeListPage::OnFrameCommand)
END_MESSAGE_MAP()

CTradeListPage::CTradeListPage(CTradeBar* pBar, int nKind, CWnd* pParent)
    : CTradeListPageBase(TRADE_LIST_PAGE_ID, pParent), m_pBar(pBar), m_nKind(nKind == LIST_BOTH ? LIST_POSITIONS : nKind) {}

CTradeListPage::~CTradeListPage() = default;

// Builds the page object and its window together and returns null when the window fails. Create
// runs OnInitDialog before it returns, so the grid is already set up and its first fill requested
// by the time the caller gets the pointer.
CTradeListPageBase* CTradeListPage::Make(CTradeBar* pBar, int nKind, CWnd* pParent) {
    auto* p = new CTradeListPage(pBar, nKind, pParent);
    if (!p->Create(TRADE_LIST_PAGE_ID, pParent)) {
        delete p;
        return nullptr;
    }
    return p;
}

void CTradeListPage::DoDataExchange(CDataExchange* pDX) {
    CTradeListPageBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TRADE_LIST_GRID, m_Grid);
}

// The base call comes first because it runs the data exchange that attaches m_Grid to the
// template's control. SetupGrid then finds a live window and takes its place and size from it.
BOOL CTradeListPage::OnInitDialog() {
    CTradeListPageBase::OnInitDialog();
    SetupGrid();
    return TRUE;
}

// Switches the page to another list by building the grid anew. The old grid is still bound to the
// old kind's layout slot when SetupGrid stores it, so changing m_nKind first does not send those
// widths to the new slot.
void CTradeListPage::SetKind(int nKind) {
    m_nKind = nKind == LIST_BOTH ? LIST_POSITIONS : nKind;
    SetupGrid();
}

void CTradeListPage::OnSize(UINT nType, int cx, int cy) {
    CTradeListPageBase::OnSize(nType, cx, cy);
    // A size message can arrive while the dialog is still being created, before the grid has a
    // window, hence the test.
    if (::IsWindow(m_Grid.GetSafeHwnd())) m_Grid.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTradeListPage::OnDestroy() {
    // The layout goes back into its slot while the page still stands.
    if (::IsWindow(m_Grid.GetSafeHwnd())) m_Grid.StoreLayoutAndClear();
    // The parent gets WM_DESTROY before its children are destroyed, which is why the grid could
    // still be read above.
    CTradeListPageBase::OnDestroy();
}

// Replaces the grid window with a fresh one at the same place, then columns, then rows. It serves
// both the first set-up and each change of kind, so every setting made on the grid has to be
// repeated here.
void CTradeListPage::SetupGrid() {
    // 1.
    CRect rect;
    if (::IsWindow(m_Grid.GetSafeHwnd())) {
        m_Grid.GetWindowRect(&rect);
        // GetWindowRect answers in screen coordinates, while Create below wants them relative to
        // this page.
        ScreenToClient(&rect);
        // 2.
        m_Grid.StoreLayoutAndClear();
        // m_Grid can hold only one window at a time, so the old one has to go before Create is
        // called on the same object.
        m_Grid.DestroyWindow();
    } else {
        GetClientRect(&rect);
    }
    // 3.
    if (!m_Grid.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | 0x0D, rect, this, IDC_TRADE_LIST_GRID)) return;
    // 4.
    m_Grid.SetNotifyTarget(m_pBar);
    m_Grid.SetOwner(this);
    m_Grid.m_bSortOnClick = TRUE;
    m_Grid.m_nScrollBarFlags = 0;
    m_Grid.SetFixedColumnCount(0);
    m_Grid.m_nMode = GRID_MODE_TYPED;
    m_Grid.SetGridLines(3);
    // 5.
    const BYTE size = g_TradeBaseOptions[TRADE_OPTION_LIST_FONT];
    // Option 1 picks font 26, option 2 picks font 8 and any other value font 22. If no font comes
    // back, the grid keeps the one it has.
    if (CFont* pFont = ::GetFont(size == 1 ? 26 : size == 2 ? 8 : 22)) m_Grid.SendMessage(WM_SETFONT, (WPARAM)pFont->GetSafeHandle(), TRUE);
    // 6.
    m_Grid.AutoRowHeight(10);
    // Row 0 is the header, so records start at row 1. PlaceRow, EndRows and the loops over check
    // boxes all count on this.
    m_Grid.SetFixedRowCount(1);
    // 7., 8.
    SetupColumns();
    // 9. With the performance option a fill right after another may wait for the timer's
    // catch-up, a new grid's too: its rows come within the throttle's 200 ms, as every list's.
    FillRows(0);
}

// Gives the grid the columns of the current kind, notes where the specially treated ones stand and
// binds the saved layout. A kind without columns or without a layout slot leaves the grid as it
// is.
void CTradeListPage::SetupColumns() {
    bool bTodayAvailable = false;
    if (m_pBar) {
        CSingleLock lock(&m_pBar->m_mtxAccounts, TRUE);
        // Only the first account decides which column set is used, and the lock is released at the
        // end of this block, before the grid is touched.
        bTodayAvailable = m_pBar->m_arAccounts.GetSize() > 0 && m_pBar->m_arAccounts[0].brokerFlags == BROKER_FLAGS_GATEWAY_CLOSABLE;
    }
    int n = 0;
    const TradeListColumn* columns = TradeListColumns(m_nKind, bTodayAvailable, &n);
    const int slot = TradeListLayoutSlot(m_nKind);
    if (!columns || slot < 0) return;
    m_Grid.SetColumnCount(n);
    for (int i = 0; i < n; ++i) {
        m_Grid.SetColumnWidth(i, columns[i].width, FALSE);
        m_Grid.SetColumnFormat(i, ColumnFormat(columns[i].align), columns[i].type, columns[i].title);
    }
    // These are positions, counted from 0, in the column table just applied. They are the same
    // whichever set bTodayAvailable selected, so inserting or moving a column in a table means
    // changing them here too.
    switch (m_nKind) {
    case LIST_FUNDS:
        m_nWeightCol = 15;
        m_nFundsCols = (int16_t)n;
        break;
    case LIST_POSITIONS:
        m_nPosContractCol = 0;
        m_nFloatProfitCol = 6;
        m_nInTheMoneyCol = 12;
        m_nPosAccountCol = 16;
        m_nPosStopCol = 19;
        m_nPositionCols = (int16_t)n;
        break;
    case LIST_ORDERS:
        m_nOrderNoCol = 0;
        m_nBatchCol = 9;
        m_nOrderStopCol = 11;
        m_nOrderAccountCol = 18;
        m_nOrderCols = (int16_t)n;
        break;
    default: break;
    }
    // This must stay a reference: the grid is handed the addresses of its members, and those of a
    // local copy would be dead once this method returns.
    TradeListLayout& layout = g_TradeListLayouts[slot];
    m_Grid.BindColumnLayout(&layout.changed, &layout.columns, &layout.widths);
}

// ---- Rows ----------------------------------------------------------------------------------

void CTradeListPage::FillRows(int bForce) {
    if (!::IsWindow(m_Grid.GetSafeHwnd()) || !m_pBar) return;
    if (!bForce && g_TradeBaseOptions[TRADE_OPTION_PERFORMANCE]) {
        // At most one refill per 200 ms from list changes; the timer catches up on the rest.
        const DWORD now = ::GetTickCount();
        // Noted even when the fill is skipped, so that OnRefreshTimer can tell how long the
        // requests have been quiet.
        m_tLastFillRequest = now;
        // Unsigned subtraction keeps this right when the tick count wraps to 0. With a fill at
        // 1000, requests at 1100 and 1150 are skipped; one at 1250 fills, since 250 is not below
        // 200.
        if (now - m_tLastCatchUp < kThrottleMs) {
            m_bFillSkipped = 1;
            return;
        }
        m_tLastCatchUp = now;
    }
    m_bFillSkipped = 0;
    // Stays raised over the row writes, the sort and the selection below. A filler that gives up
    // early still returns to this method, so the flag is always lowered at the end.
    m_bFilling = true;
    // Has to be taken before m_KeyNames is cleared, as it is the picture the new rows are compared
    // with after the sort.
    const std::vector<TradeRowName> before = ShownNames();
    m_KeyNames.clear();
    switch (m_nKind) {
    case LIST_FUNDS: FillFunds(); break;
    case LIST_POSITIONS: FillPositions(); break;
    case LIST_ORDERS: FillOrders(); break;
    case LIST_FILLS: FillFills(); break;
    case LIST_CONDITIONAL: FillConditional(); break;
    case LIST_PARKED: FillParked(); break;
    case LIST_ARBITRAGE: FillArbitrage(); break;
    default: break;
    }
    // The common ending.
    m_Grid.Resort();
    m_nFilledKind = m_nKind;
    // A row that shows another record than before, or is gone, moved under the pointer.
    m_RowMoves.Note(before, ShownNames(), [](const TradeRowName& a, const TradeRowName& b) { return a == b; }, ::GetTickCount());
    // Keeps a valid row selected. If five records shrink to three, m_nRows is 4, and a selection
    // still at row 5 moves to row 1. The funds list is left out; FillFunds scrolls to the current
    // account itself.
    if (m_nKind != LIST_FUNDS && m_Grid.m_nRows > 1) {
        const int selected = m_Grid.GetSelectedRow();
        if (selected < 1 || selected >= m_Grid.m_nRows) {
            m_Grid.ScrollToRow(1, FALSE);
            m_Grid.SetFocusCell(1, 0);
            m_Grid.SelectRows(1, FALSE, TRUE);
        }
    }
    m_bFilling = false;
}

// Makes up for a skipped fill once no request has come for more than 200 ms. If the last skipped
// request came at 1150, a tick at 1350 still waits and one at 1351 fills.
void CTradeListPage::OnRefreshTimer() {
    if (!m_bFillSkipped) return;
    const DWORD now = ::GetTickCount();
    if (now - m_tLastFillRequest <= kThrottleMs) return;
    // A forced fill bypasses the block in FillRows that records these times, so they are set here.
    // Otherwise the next list change could fill again at once.
    m_tLastFillRequest = m_tLastCatchUp = now;
    FillRows(1);
}

LRESULT CTradeListPage::OnFrameCommand(WPARAM wParam, LPARAM) {
    // Command 300 is an ordinary request and may be throttled; 301 only passes activity on to the
    // bar. Other values are ignored.
    if (wParam == 300) FillRows(0);
    else if (wParam == 301 && m_pBar) m_pBar->MarkActive();
    return 0;
}

// Writes one record into the grid. nRow counts records from 0, while nKey leads back to the record
// in the bar's table even after the grid is sorted.
void CTradeListPage::PlaceRow(int nRow, UINT nKey, const TradeCell* cells, const TradeRowName& name) {
    if (name.kind >= 0) {
        // Keys come in falling order and may have gaps, so the vector grows to the largest key
        // seen and unused places hold default names.
        if (nKey >= m_KeyNames.size()) m_KeyNames.resize((size_t)nKey + 1);
        m_KeyNames[nKey] = name;
    }
    // Rows left from the last fill are overwritten in place and only the surplus is appended.
    // EndRows afterwards cuts off what the new fill did not reach.
    const int row = nRow + 1;
    if (row < m_Grid.m_nRows) m_Grid.SetRowTexts(row, nKey, cells[0], 0, 0);
    else m_Grid.InsertRowAt(-1, nKey, cells[0], 0, 0);
}

void CTradeListPage::EndRows(int nRows) {
    // The extra row is the header. With six grid rows and three records filled, the count drops to
    // 4; with no records only the header remains.
    if (m_Grid.m_nRows > nRows + 1) m_Grid.SetRowCount(nRows + 1);
    m_Grid.ResetScrollBars();
    m_Grid.Invalidate(TRUE);
}

namespace {

// The account columns of every account of one fill, looked up once.
class AccountTexts {
public:
    explicit AccountTexts(CTradeBar& bar) : m_bar(bar) {
        // Held only while the texts are copied. The fillers construct this object before they take
        // their own list's lock, so the two are not nested here.
        CSingleLock lock(&bar.m_mtxAccounts, TRUE);
        const int n = bar.m_arAccounts.GetSize();
        m_rows.resize((size_t)n);
        for (int i = 0; i < n; ++i) {
            const AccountRecord& a = bar.m_arAccounts[i];
            Row& r = m_rows[(size_t)i];
            // The copy length is that of the record's field, so the buffers in Row must never be
            // smaller than those fields.
            std::memcpy(r.id, a.accountId, sizeof a.accountId);
            std::memcpy(r.name, a.shortName, sizeof a.shortName);
            r.broker = TradeBrokerName(a.brokerIndex);
        }
    }
    // The account of a record, or false when it is not logged in.
    template <class Record>
    bool Find(Record& record, TradeRowAccount& out) {
        const int i = FindAccountOf(m_bar, record);
        // The index is looked up at the time of the call, while m_rows is a copy from the start of
        // the fill. An account added in between has no row here and counts as not found.
        if (i < 0 || i >= (int)m_rows.size()) return false;
        const Row& r = m_rows[(size_t)i];
        // These pointers lead into m_rows and are good only while this object lives. Nothing
        // resizes the vector after the constructor, so they stay valid for the whole fill.
        out = {r.id, r.name, r.broker.c_str()};
        return true;
    }

private:
    struct Row {
        char id[19] {};
        char name[10] {};
        CString broker;
    };
    CTradeBar& m_bar;
    std::vector<Row> m_rows;
};

}  // namespace

void CTradeListPage::FillFunds() {
    // 1.
    CSingleLock lock(&m_pBar->m_mtxAccounts, TRUE);
    // Unlike the other fillers, this one reads the accounts directly and keeps their lock to the
    // end. Account i stands in row i + 1 with key i.
    const int n = m_pBar->m_arAccounts.GetSize();
    if (n == 0) {
        // The last account logged out: its row would go on showing funds of no account.
        if (m_Grid.m_nRows > 1 && m_Grid.SetRowCount(1)) m_Grid.Invalidate(TRUE);
        return;
    }
    // If the grid cannot take the new row count, the fill stops here rather than write to rows
    // that do not exist.
    if (m_Grid.m_nRows != n + 1 && !m_Grid.SetRowCount(n + 1)) return;
    // 2.
    TradeCell cells[TRADE_LIST_MAX_COLUMNS] {};
    for (int i = 0; i < n; ++i) {
        const AccountRecord& a = m_pBar->m_arAccounts[i];
        BuildFundsRow(a, TradeBrokerName(a.brokerIndex), cells);
        m_Grid.SetRowTexts(i + 1, (UINT)i, cells[0], 0, 0);
    }
    // 3.
    if (g_CurrentAccount >= 0 && g_CurrentAccount < n) m_Grid.ScrollToRow(g_CurrentAccount + 1, FALSE);
    m_Grid.ResetScrollBars();
    m_Grid.Invalidate(TRUE);
}

// Shows each position as up to two rows, one per side held. The accounts lock is released before
// the positions lock is taken; the order book lock is then taken inside the positions lock, an
// order other code holding both must respect.
void CTradeListPage::FillPositions() {
    AccountTexts accounts(*m_pBar);
    bool bGatewayClosable = false;
    {
        CSingleLock lock(&m_pBar->m_mtxAccounts, TRUE);
        bGatewayClosable = m_pBar->m_arAccounts.GetSize() > 0 && m_pBar->m_arAccounts[0].brokerFlags == BROKER_FLAGS_GATEWAY_CLOSABLE;
    }
    TradeCell cells[TRADE_LIST_MAX_COLUMNS] {};
    int nRows = 0;
    CSingleLock positions(&m_pBar->m_mtxPositions, TRUE);
    // Goes from the end, so the records added last come first. The other record lists do the same.
    for (int i = m_pBar->m_arPositions.GetSize() - 1; i >= 0; --i) {
        PositionRecord p = m_pBar->m_arPositions[i];  // the snapshot
        // 1.
        const int fi = MatchedFutures(p.code);
        TradeRowAccount account {};
        if (fi < 0 || !accounts.Find(p, account)) continue;
        // The account lookup works on the snapshot, so its slot is copied back to the stored
        // record by hand.
        m_pBar->m_arPositions[i].accountSlot = p.accountSlot;
        // 2.
        const FuturesContractRecord& contract = g_FuturesContracts[fi];
        PositionRowContext x;
        x.decimals = contract.decimals;
        int32_t last = g_FuturesQuotes ? g_FuturesQuotes[fi].word[QUOTE_LAST_PRICE] : 0;
        // Without a quote, or with a last price of 0, the reference price from the contract table
        // stands in.
        if (last == 0) last = g_FuturesTable[fi].refPrice;
        p.lastPrice = (double)last / GetPriceDivisor(contract.decimals);
        x.lastPrice = p.lastPrice;
        x.bGatewayClosable = bGatewayClosable;
        // 3.
        if (p.market >= '0' && p.market <= '5') x.product = GetContractProduct(&contract);
        if (x.product && (contract.kind & KIND_OPTION)) {
            // For an option this index names the underlying's entry in the same futures tables.
            const int ui = contract.varietyIndex;
            if (ui >= 0 && ui < g_FuturesCount && g_FuturesQuotes) {
                const int od = contract.decimals, ud = g_FuturesContracts[ui].decimals;
                // Brings the underlying's integer prices to the option's scale so one divisor
                // serves both. With 2 option decimals and 0 for the underlying, 3500 is multiplied
                // by 100 to 350000. The limit of 3 matches the four entries of kScale.
                if (ud <= od && od - ud <= 3) {
                    static const int32_t kScale[4] = {1, 10, 100, 1000};
                    x.bUnderlying = true;
                    x.underlyingAvg = g_FuturesQuotes[ui].word[QUOTE_FUTURES_AVG_PRICE] * kScale[od - ud];
                    x.underlyingLast = g_FuturesQuotes[ui].word[QUOTE_LAST_PRICE] * kScale[od - ud];
                    x.underlyingDecimals = ud;
                    x.optionDivisor = GetPriceDivisor(od);
                }
            }
        }
        // 4.
        for (int side = 0; side < 2; ++side) {
            // A side without lots gets no row, so a record with both sides empty does not appear
            // at all.
            if ((side == 0 ? p.longLots : p.shortLots) <= 0) continue;
            // The link is a position counted from 1, with 0 meaning no stop: link 3 leads to
            // m_arConditional[2].
            const int16_t link = side == 0 ? p.longStop : p.shortStop;
            ConditionalOrderRecord stop;
            x.stop = nullptr;
            if (link > 0) {
                CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
                // The link alone is not enough, since the list may be shorter or hold another
                // order there. The order found must also be a stop for this position and side.
                if (link <= m_pBar->m_arConditional.GetSize() && IsPositionStopFor(m_pBar->m_arConditional[link - 1], p, side)) {
                    // Copied so that x.stop can still be read by BuildPositionRow after the order
                    // book lock is released at the end of this block.
                    stop = m_pBar->m_arConditional[link - 1];
                    x.stop = &stop;
                } else if (side == 0) {
                    p.longStop = 0;  // only the snapshot's
                } else {
                    p.shortStop = 0;
                }
            }
            BuildPositionRow(p, side, x, account, cells);
            // Two keys per record keep the sides apart: position 4 gives 8 for long and 9 for
            // short. Halving a key gives the record's index, and its lowest bit the side.
            PlaceRow(nRows++, (UINT)(2 * i + side), cells, PositionRowName(p, side));
        }
    }
    positions.Unlock();
    EndRows(nRows);
}

void CTradeListPage::FillOrders() {
    AccountTexts accounts(*m_pBar);
    // The side panel mode has a filter of its own, separate from the normal one.
    const BYTE filter = m_pBar->m_bSidePanelMode ? g_KbdOrderFilter : g_OrderFilter;
    TradeCell cells[TRADE_LIST_MAX_COLUMNS] {};
    int nRows = 0;
    CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
    for (int i = m_pBar->m_arOrders.GetSize() - 1; i >= 0; --i) {
        OrderRecord& o = m_pBar->m_arOrders[i];
        const bool bFinished = IsFinalOrderStatus(o.status);
        // Filter 1 hides finished orders, filter 2 shows only finished ones, and any other value
        // shows all.
        if ((filter == 1 && bFinished) || (filter == 2 && !bFinished)) continue;
        const int fi = MatchedFutures(o.code);
        TradeRowAccount account {};
        if (fi < 0 || !accounts.Find(o, account)) continue;
        // BuildOrderRow works on the stored order and can change it, so the mark is kept for
        // comparison.
        const BYTE mark = o.cancelMark;
        BuildOrderRow(o, FuturesDecimals(fi), account, cells);
        // The row cleared a finished order's cancel-at-open mark: the day's file must hear of it.
        if (o.cancelMark != mark) m_pBar->m_bOrdersDirty = 1;
        PlaceRow(nRows++, (UINT)i, cells, OrderRowName(LIST_ORDERS, o));
    }
    book.Unlock();
    EndRows(nRows);
}

// Lists the fills under their own lock rather than the order book's. Each row gets an empty name,
// as no record name is built for a fill.
void CTradeListPage::FillFills() {
    AccountTexts accounts(*m_pBar);
    TradeCell cells[TRADE_LIST_MAX_COLUMNS] {};
    int nRows = 0;
    CSingleLock fills(&m_pBar->m_mtxFills, TRUE);
    for (int i = m_pBar->m_arFills.GetSize() - 1; i >= 0; --i) {
        FillRecord& f = m_pBar->m_arFills[i];
        const int fi = MatchedFutures(f.code);
        TradeRowAccount account {};
        if (fi < 0 || !accounts.Find(f, account)) continue;
        BuildFillRow(f, FuturesDecimals(fi), account, cells);
        PlaceRow(nRows++, (UINT)i, cells, TradeRowName {});
    }
    fills.Unlock();
    EndRows(nRows);
}

void CTradeListPage::FillConditional() {
    AccountTexts accounts(*m_pBar);
    TradeCell cells[TRADE_LIST_MAX_COLUMNS] {};
    int nRows = 0;
    CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
    for (int i = m_pBar->m_arConditional.GetSize() - 1; i >= 0; --i) {
        ConditionalOrderRecord& r = m_pBar->m_arConditional[i];
        // The contract and the account are those of the order held inside the conditional record.
        const int fi = MatchedFutures(r.order.code);
        TradeRowAccount account {};
        if (fi < 0 || !accounts.Find(r.order, account)) continue;
        BuildConditionalRow(r, i, FuturesDecimals(fi), account, cells);
        PlaceRow(nRows++, (UINT)i, cells, ConditionalRowName(r, i));
    }
    book.Unlock();
    EndRows(nRows);
}

void CTradeListPage::FillParked() {
    AccountTexts accounts(*m_pBar);
    TradeCell cells[TRADE_LIST_MAX_COLUMNS] {};
    int nRows = 0;
    CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
    for (int i = m_pBar->m_arParked.GetSize() - 1; i >= 0; --i) {
        OrderRecord& o = m_pBar->m_arParked[i];
        TradeRowAccount account {};
        if (!accounts.Find(o, account)) continue;
        // The lookup is given a copy, so the stored order's code stays as it was. Unlike the other
        // order lists, a contract that is not found does not drop the row; it is shown with 0
        // decimals.
        CodeItem code = o.code;
        int decimals = 0;
        if (FindInstrument(&code, false) && code.index >= 0) decimals = FuturesDecimals(code.index);
        BuildParkedRow(o, decimals, account, cells);
        PlaceRow(nRows++, (UINT)i, cells, OrderRowName(LIST_PARKED, o));
    }
    book.Unlock();
    EndRows(nRows);
}

// Needs only a known account for a row; no contract is matched and no decimals are passed on,
// unlike in FillOrders.
void CTradeListPage::FillArbitrage() {
    AccountTexts accounts(*m_pBar);
    TradeCell cells[TRADE_LIST_MAX_COLUMNS] {};
    int nRows = 0;
    CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
    for (int i = m_pBar->m_arArbitrage.GetSize() - 1; i >= 0; --i) {
        ArbitrageOrderRecord& r = m_pBar->m_arArbitrage[i];
        TradeRowAccount account {};
        if (!accounts.Find(r, account)) continue;
        BuildArbitrageRow(r, i, account, cells);
        PlaceRow(nRows++, (UINT)i, cells, ArbitrageRowName(r, i));
    }
    book.Unlock();
    EndRows(nRows);
}

// ---- Parked-order check boxes -----------------------------------------------------------

void CTradeListPage::CollectParkedChecks() {
    if (m_nKind != LIST_PARKED || !m_pBar) return;
    CSingleLock book(&m_pBar->m_mtxOrderBook, TRUE);
    const int n = m_pBar->m_arParked.GetSize();
    // A parked order's send mark is the low half of its reference word.
    std::vector<int32_t> before(n);
    for (int i = 0; i < n; ++i) {
        before[i] = m_pBar->m_arParked[i].orderRef;
        // Clears the low 16 bits and keeps the high half. A reference of 0x00050001 becomes
        // 0x00050000, and returns to 0x00050001 below if its row is checked, which counts as no
        // change.
        m_pBar->m_arParked[i].orderRef &= ~0xFFFF;
    }
    for (int row = 1; row < m_Grid.m_nRows; ++row) {
        // The key, not the row number, finds the order, because sorting moves rows. The comparison
        // with n turns away keys past the end if the list has shrunk since the fill.
        const UINT key = m_Grid.GetRowKey(row);
        if (m_Grid.GetCheck(row, 0) && key < (UINT)n) m_pBar->m_arParked[(int)key].orderRef |= 1;
    }
    for (int i = 0; i < n; ++i)
        if (m_pBar->m_arParked[i].orderRef != before[i]) m_pBar->m_bParkedDirty = 1;
}

void CTradeListPage::ClearRows() {
    // One row remains, the header; the bar's records are not touched, so the next fill brings the
    // rows back.
    m_Grid.SetRowCount(1);
    m_Grid.Invalidate(FALSE);
}

// Unchecks the boxes in the grid only. The orders' send marks stay as they are until
// CollectParkedChecks runs.
void CTradeListPage::ClearParkedChecks() {
    if (m_nKind != LIST_PARKED) return;
    for (int row = 1; row < m_Grid.m_nRows; ++row)
        if (m_Grid.GetCheck(row, 0)) m_Grid.SetCheck(row, 0, FALSE);
    m_Grid.Invalidate(FALSE);
}

#pragma once
// One list of the trade bar (dialog 148): the funds, positions, orders, fills, conditional,
// parked or arbitrage orders in a grid with a saved column layout, filled from the bar's tables
// and acted on by double-click, Enter, keys and context menus.
#include "framework/GridCtrl.h"
#include "market/TradeState.h"
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeListPageBase.h"
#include "trading/list/TradeListRows.h"

#include <vector>

enum { IDC_TRADE_LIST_GRID = 1027 };

// One row of the group summary: group, contract, side, long and short totals, today's long and
// short lots, mark-to-market and floating profit, position and open average prices, last price.
enum { GROUP_SUMMARY_COLUMNS = 12 };
struct GroupSummaryRow {
    CString text[GROUP_SUMMARY_COLUMNS];
};
// A position copy of the group summary.
struct SummaryPosition {
    PositionRecord position;
    int16_t group;
    BYTE taken;
};
// The next copy to summarise after the summary of (group, futures index), marked taken: the
// same group and contract, else the same group, else the smallest group; bFirst: the smallest
// group. -1 when every copy is taken.
int FindNextSummaryPosition(std::vector<SummaryPosition>& copies, int nGroup, int nFuturesIndex, bool bFirst);
// Adds a copy into a summary of the same group and contract: lots and profits added, the
// average prices weighted by lots per side (0 over no lots).
void MergeSummaryPosition(PositionRecord& summary, const PositionRecord& add);
// The buy and sell rows of one summary (none for a contract the futures table does not hold).
void AddSummaryRows(int nGroup, const PositionRecord& summary, std::vector<GroupSummaryRow>& rows);
// The summary of all copies in order of group and contract.
std::vector<GroupSummaryRow> BuildGroupSummary(std::vector<SummaryPosition>& copies);

// The dialogs a list page asks with live beside it or above it; the frame connects them. A
// missing one asks nothing and chooses nothing.
struct TradeListDialogs {
    // The choice box (dialog of the trade confirmations): 1, 2 or 4 by the button, 0 none.
    int (*choose)(CWnd* pParent, const char* caption, const char* text, const char* const* buttons, int nButtons,
                  int nDefault);
    // A number: IDOK with the value.
    int (*askNumber)(CWnd* pParent, const char* caption, const char* label, const char* message, int* pValue);
    // A pick list: the chosen index, -1 none.
    int (*pick)(CWnd* pParent, const char* title, const CStringArray& items);
    // The group summary window (created once, emptied on later use).
    void (*showSummary)(const char* caption, const std::vector<GroupSummaryRow>& rows);
};
extern TradeListDialogs g_TradeListDialogs;

// The account of a record by its slot and key, the slot repaired (the records are packed: the
// lookup works on a copy of the slot); -1 when the account is not logged in.
template <class Record>
int FindAccountOf(CTradeBar& bar, Record& record) {
    WORD slot = record.accountSlot;
    const int i = bar.FindAccount(slot, (WORD)record.accountKey);
    record.accountSlot = slot;
    return i;
}

class CTradeListPage : public CTradeListPageBase {
public:
    CTradeListPage(CTradeBar* pBar, int nKind, CWnd* pParent);
    ~CTradeListPage() override;

    // The list layer's maker for the bar.
    static CTradeListPageBase* Make(CTradeBar* pBar, int nKind, CWnd* pParent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void SetKind(int nKind) override;
    int GetKind() const override { return m_nKind; }
    void SetupGrid() override;
    void FillRows(int bForce) override;
    void OnRefreshTimer() override;
    void CollectParkedChecks() override;
    void ClearParkedChecks() override;
    void ClearRows() override;

    // ---- Row actions (TradeListActions.cpp); row is a data row (grid row - 1)
    void ActOnSelectedRow() override;
    void CloseSelectedPosition() override;
    void ActOnFunds(int nRow, int nColumn);
    // nColumn: the clicked column, -1 Enter's, POSITION_CLOSE the close whatever the column.
    enum : int { POSITION_CLOSE = -2 };
    void ActOnPosition(int nRow, int nColumn);
    void ActOnOrder(int nRow, int nColumn, int nMode);
    void ActOnParkedOrder(int nRow, int nMode);
    void ActOnConditionalOrder(int nRow, int nMode);
    void ActOnArbitrageOrder(int nRow, int nMode);
    void OnListCommand(UINT nId);
    void OnCancelCommand();
    void OnModifyCommand();
    // The data row selected in the grid, or -1.
    int SelectedDataRow() const;
    // The name of the record grid row n showed at the last fill (kind -1: none).
    TradeRowName RowName(int nGridRow) const;
    void RollPosition(int nRow);
    void QuickSelfClose(int nRow);
    void ShowGroupSummary();

    // The questions of the actions (g_TradeListDialogs; a test answers them itself).
    virtual int AskChoice(const char* caption, const char* text, const char* const* buttons, int nButtons, int nDefault);
    virtual int AskNumber(const char* caption, const char* label, const char* message, int* pValue);
    virtual int PickFromList(const char* title, const CStringArray& items);
    virtual void ShowSummaryWindow(const char* caption, const std::vector<GroupSummaryRow>& rows);

    CGridCtrl m_Grid;
    CTradeBar* m_pBar;
    DWORD m_tLastFillRequest { 0 };
    DWORD m_tLastCatchUp { 0 };
    int32_t m_nKind;
    int32_t m_nFilledKind { -1 };
    int32_t m_tLastKeypadMinus { 0 };
    int16_t m_nPosAccountCol { -1 };
    int16_t m_nOrderAccountCol { -1 };
    int16_t m_nPosContractCol { -1 };
    int16_t m_nOrderNoCol { -1 };
    int16_t m_nBatchCol { -1 };
    int16_t m_nOrderStopCol { -1 };
    int16_t m_nWeightCol { -1 };
    int16_t m_nPosStopCol { -1 };
    int16_t m_nFloatProfitCol { -1 };
    int16_t m_nInTheMoneyCol { -1 };
    int16_t m_nFundsCols { 0 };
    int16_t m_nPositionCols { 0 };
    int16_t m_nOrderCols { 0 };
    int32_t m_nHeaderColumn { -1 };  // the header column last right-clicked
    BYTE m_bFillSkipped { 0 };       // a throttled fill waits for the catch-up

    // Who chose the chosen record: the left button's press, another act of the user (the right
    // button, the keys), or a fill that put the lost selection on the first row.
    enum : BYTE { CHOSEN_NONE, CHOSEN_BY_PRESS, CHOSEN_BY_USER, CHOSEN_BY_FILL };
    struct ChosenRecord {
        TradeRowName name;
        int row { -1 };           // the grid row it was chosen at
        DWORD tWhen { 0 };        // tick count
        uint32_t nMoves { 0 };    // m_RowMoves' count then
        BYTE source { CHOSEN_NONE };
    };
    ChosenRecord m_Chosen;
    std::vector<TradeRowName> m_KeyNames;  // by row key, as the last fill wrote them
    ListRowMoves m_RowMoves;               // fills after which a row showed another record or was gone
    bool m_bFilling { false };

protected:
    void OnSize(UINT nType, int cx, int cy) override;
    void OnDestroy() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnGridDblClk(NMHDR* pNotify, LRESULT* pResult);
    void OnGridRightClick(NMHDR* pNotify, LRESULT* pResult);
    void OnGridFocusChanged(NMHDR* pNotify, LRESULT* pResult);
    LRESULT OnFrameCommand(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void SetupColumns();
    void FillFunds();
    void FillPositions();
    void FillOrders();
    void FillFills();
    void FillConditional();
    void FillParked();
    void FillArbitrage();
    // Writes data row n (grid row n + 1), appending it when the grid is shorter.
    void PlaceRow(int nRow, UINT nKey, const TradeCell* cells, const TradeRowName& name);
    void EndRows(int nRows);
    // Runs a row action with the focus remembered and given back.
    template <class Action>
    void WithFocusKept(const Action& action);
    // The grid text of a data row's storage column.
    CString RowText(int nRow, int nColumn) const;
    // The names of the data rows as shown, in grid order.
    std::vector<TradeRowName> ShownNames() const;
    // The index of the named record in its table now (a position's for both its rows), -1 when
    // it is gone; the caller holds the table's lock. nHint: its index at the last fill.
    int FindNamed(const TradeRowName& name, int nHint) const;
    // The named record's index now, the caller's lock on its table kept; -1 when it is gone or
    // accept(index) refuses it, the lock then let go and the message line told.
    template <class Accept>
    int FindNamedAgain(CSingleLock& lock, const TradeRowName& name, int nHint, const Accept& accept);
    int FindNamedAgain(CSingleLock& lock, const TradeRowName& name, int nHint);
    // The record data row n names, copied under its table's lock, and its index now; false, said
    // on the message line, when it is gone.
    bool CopyRowRecord(int nRow, OrderRecord& out, int* pIndex = nullptr);
    bool CopyRowRecord(int nRow, PositionRecord& out, int* pIndex = nullptr);
    // The record at a grid row becomes the chosen one (CHOSEN_ source).
    void Choose(int nGridRow, BYTE nSource);
    // Whether a double-click, Enter or a menu command may act on data row n: it shows the record
    // chosen for it, and (a double-click) nothing moved since its first click came down. When
    // not, the message line says why.
    bool MayActOn(int nRow, bool bDoubleClick);
    // The message line's word for an action given up because its record moved or went.
    void SayListChanged();
    int ColumnCount() const { return m_Grid.m_nCols; }
};

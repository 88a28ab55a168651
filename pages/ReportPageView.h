#pragma once
// The quote list page (page 114): a list of instruments from a market category, a list
// definition of the dynamic menus or a single instrument, shown as a report table that pages,
// sorts (by the client or by the station), takes typed codes and saves itself as a user block.
// The ranking pages (page 272) show the station's rankings of a stock market category: one
// ranking as a paged table, or nine short ones at a time.
#include <ctime>
#include <memory>
#include <vector>

#include "framework/BasePageView.h"
#include "framework/DrawTable.h"

class CReportTable;
struct DynamicMenuItem;

// Contracts of a product that lists show: listed ones (markets up to '5'), current ones (others).
bool IsListedContract(int nFuturesIndex);
bool IsCurrentContract(int nFuturesIndex);

// Sort flags of the quote list (descriptor sub id byte 0).
enum : BYTE {
    SORT_DESCENDING = 0x01,
    SORT_ASCENDING = 0x02,
    SORT_BY_CLIENT = 0x10,
    SORT_BY_STATION = 0x20,
    SORT_APPLIED = 0x40,
    SORT_WHOLE_LIST = 0x80,  // a station-sortable column sorted here over the whole list
};

// List kinds (descriptor sub id byte 1, low nibble).
enum : BYTE {
    LIST_MARKET = 1,
    LIST_MENU_ITEM = 4,
    LIST_SINGLE = 5,
};

// Edit states of the list.
enum : int8_t {
    LIST_FIXED = -1,     // market and product lists cannot be saved
    LIST_UNCHANGED = 0,
    LIST_CHANGED = 1,
    LIST_MOVED = 2,
};

class CReportPageView : public CBasePageView {
    DECLARE_DYNCREATE(CReportPageView)
public:
    CReportPageView();
    ~CReportPageView() override;

    // ---- Carried by the frame into the instrument pages and back (a list given before
    // OnInitialUpdate is used as it stands).
    std::unique_ptr<CodeItem[]> m_pCodeList;
    int32_t m_nCodeCount { 0 };
    BYTE m_nListState { 0 };
    std::unique_ptr<DWORD[]> m_pAuxList;
    int32_t m_nAuxCount { 0 };
    int32_t m_nListPos { 0 };  // top index: the list index of the first row shown

    // ---- The page.
    CString m_strBlockName;
    int32_t m_nBlockId { 0 };
    int16_t m_nDefaultSet { -1 };
    CReportTable* m_pTable { nullptr };  // in the draw list, which owns it
    int32_t m_nVisibleRows { 0 };
    int8_t m_nEditState { LIST_FIXED };
    std::unique_ptr<CodeItem> m_pPending;  // a typed instrument awaiting the station
    int16_t m_nPendingRow { 0 };
    uint16_t m_nPendingType { 0 };
    BYTE m_nSortFlags { 0 };
    BYTE m_nSortColumn { 0 };
    std::vector<InstrumentKey> m_StationKeys;
    BYTE m_bBlockTitle { 0 };
    DynamicMenuItem* m_pMenuItem { nullptr };
    time_t m_tRefresh { 0 };
    int32_t m_nReqFirst { -1 };
    int32_t m_nReqEnd { -1 };
    BYTE m_nScrollDir { 0 };  // 1 up, 2 down

    int GetSelectedRow() const;
    void SetSelectedRow(int nRow);
    int GetVisibleRowCount() const { return m_nVisibleRows; }
    void SetVisibleRows(int nRows) override { m_nVisibleRows = nRows; }
    int m_nSelectedRow { -1 };  // while there is no table

    // ---- Page operations.
    void OnInitialUpdate() override;
    CodeItem* GetCurrentCode() override;
    void ExpireHighlights(CTime now) override;
    int HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    int SelectTradeContract(BYTE nSelector) override;
    int IsTradableCode() override;
    void RequestData() override;
    int Layout() override;
    // Moves the instrument of one visible row to another (clamped to the list), the rows
    // between shifting by one: the row drag of the table.
    void MoveListRow(int nFrom, int nTo) override;

    // ---- The list (QuoteListSources.cpp).
    void ResetList();
    void BuildList();
    void AppendDefinition(char type, const CString& argument, bool bAddKeys);
    void AppendStationKey(BYTE market, const char* pszText = nullptr);
    void AppendItem(const CodeItem& item);
    BYTE ListKind() const { return (BYTE)((m_Page.subId >> 8) & 0x0F); }
    int16_t DefaultColumnSet() const;

    // ---- Requests, paging and sorting (QuoteListRequests.cpp).
    int ShowVisibleWindow();
    void SendQuoteRequest(int nFirst, int nCount, bool bWholeList);
    void SendStationSortRequest();
    void SendTypedCode(int nRow, uint16_t nType);
    void SortList();
    double SortValue(const CodeItem& item, int nColumn) const;
    void OnSortCommand(UINT nId, int nHeaderColumn);
    void CancelSort();
    void OnTypedCodeConfirmed(const BYTE* pReply, int nLength);
    void OnQuoteListReply(const VMNotify* pNotify);
    // The page's sort bytes into the descriptor.
    void StoreSort();

    // Commands.
    void OnSortMenu(UINT nId);
    void OnChooseSpreadContract(UINT nId);  // 34998 contract A, 34999 contract B
    void OnRestoreDefaultSet();             // 34930

    // ---- Column sets and extra columns (QuoteListCommands.cpp).
    void SaveColumnSet() override;    // 33171
    void SaveColumnSetAs() override;  // 33172
    void EditColumnSet() override;    // 33174
    // Makes a set the list's own (descriptor, "BlkTitle", the frame's table); false when refused.
    bool SetListColumnSet(int nIndex);
    BYTE ColumnOptions() const;  // REPORT_BIG_ORDER, REPORT_COMPOSITE of the descriptor
    void SetColumnOptions(BYTE nOptions);
    void SendBigOrderSubscription();
    void OnToggleBigOrder();      // 35317
    void OnToggleComposite();     // 35318
    void OnCompositeSettings();   // 35319
    void OnChooseMenuList(UINT nId);  // 33169 option list, 35407 combination list
    // ---- User blocks (QuoteListBlocks.cpp).
    void SaveBlock();                   // 33170
    void SaveBlockAs();                 // 34931
    void OnAddToMainBlock(UINT nId);    // 34934-34948
    void OnAddToUserBlock(UINT nId);    // 33800-33890
    CString AskBlockName();
    bool SaveAsNewBlock(const CString& strName);
    afx_msg void OnUpdateSaveBlock(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSaveBlockAs(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAddContract(CCmdUI* pCmdUI);
    afx_msg LRESULT OnBigOrderLevelChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateCancelSort(CCmdUI* pCmdUI);
    afx_msg void OnUpdateBigOrder(CCmdUI* pCmdUI);
    afx_msg void OnUpdateComposite(CCmdUI* pCmdUI);

protected:
    DECLARE_MESSAGE_MAP()

    bool SelectedItem(int* pIndex) const;

private:
    int EnterKey();  // 1 taken, 0 handed on (the frame opens the instrument's page)
    // Refuses with a message while big-order or composite columns are shown.
    bool ExtraColumnsShown();
    void ShowColumnSet(int nIndex);
    void RebuildTable();
};

// One station ranking of a stock market category (page 272, sub ids 320 to 329), paged in the
// order the station gives.
class CSpecialReportPageView : public CBasePageView {
    DECLARE_DYNCREATE(CSpecialReportPageView)
public:
    CSpecialReportPageView();
    ~CSpecialReportPageView() override;

    int32_t m_nReceived { 0 };               // instruments of the last reply
    time_t m_tRequest { 0 };
    CReportTable* m_pTable { nullptr };      // in the draw list, which owns it
    std::unique_ptr<CodeItem[]> m_pCodes;    // the received instruments
    int32_t m_nTotal { 0 };                  // rows of the ranking as far as known
    int32_t m_nVisibleRows { 0 };
    int32_t m_nListPos { 0 };                // top row
    int m_nSelectedRow { -1 };               // while there is no table
    // The window the last request asked for: a short reply is measured against it.
    int32_t m_nReqTop { 0 };
    int32_t m_nReqRows { 0 };
    // Rows the station has shown of this market's ranking: a short reply does not make the
    // ranking shorter than that.
    int32_t m_nShown { 0 };

    int GetSelectedRow() const;
    void SetSelectedRow(int nRow);
    int GetVisibleRowCount() const { return m_nVisibleRows; }
    void SetVisibleRows(int nRows) override { m_nVisibleRows = nRows; }
    // The request type of the page's ranking, 0 for the kinds the station does not rank.
    WORD RequestType() const;

    void OnInitialUpdate() override;
    void ExpireHighlights(CTime now) override;
    int HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void RequestData() override;
    int Layout() override;
    // A reply to the page's last request: the rows it brings.
    void OnRankingReply(const BYTE* pData, int nLength);

    afx_msg LRESULT OnRankingNotify(WPARAM wParam, LPARAM lParam);
    afx_msg void OnAddToMainBlock();

protected:
    DECLARE_MESSAGE_MAP()
};

// One of the nine short rankings of the composite ranking page, identified by its list bit.
class CRankingTable : public CDrawTable {
public:
    CRankingTable(int nListBit, const RECT& rect);

    int32_t m_nListBit;
    std::vector<CodeItem> m_Received;
    std::vector<int16_t> m_RowWords;

    // Columns and rows; the draw value is the list's first row over all nine lists.
    int CreateForView(CBasePageView* pView, int nRowsPerList);
    void OnLinkNotify(VMNotify* pNotify, CBasePageView* pView) override;
    // The instrument of the selected row, null when none.
    CodeItem* CurrentCode();
};

// The composite ranking page (sub id 330): nine short rankings in a 3 x 3 grid, each under its
// title band.
class CSpecialReportPageView11 : public CBasePageView {
    DECLARE_DYNCREATE(CSpecialReportPageView11)
public:
    CSpecialReportPageView11();

    static constexpr int kLists = 9;
    int32_t m_nTitleHeight { 20 };
    CRankingTable* m_pTables[kLists] {};     // in the draw list, which owns them
    CString m_strBandTitle;  // reused for each band
    int32_t m_nListBits { 0 };
    int32_t m_nRowsPerList { 6 };
    CRect m_rcBands[kLists];
    int32_t m_nCurList { 0 };
    int32_t m_nPrevList { -1 };
    time_t m_tRequest { 0 };

    static int ListBit(int nPosition);
    static const char* ListTitle(int nPosition);
    int PositionOf(const CDrawObj* pTable) const;

    void OnInitialUpdate() override;
    CodeItem* GetCurrentCode() override;
    void DrawBackground(CDC* pDC) override;
    void ExpireHighlights(CTime now) override;
    int HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void RequestData() override;
    int Layout() override;
    // The table the mouse was pressed on becomes the current list.
    void SelectList(CDrawObj* pFocused, CDrawObj* pClicked) override;

    afx_msg void OnAddToMainBlock();

protected:
    DECLARE_MESSAGE_MAP()
};

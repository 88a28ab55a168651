#pragma once
// Two dialogs of a chart: the list of its bars or ticks (with the export of the last bars to a
// text file) and the statistics of a range of bars chosen with the mouse.
#include <vector>

#include "analysis/TickChart.h"
#include "market/Instrument.h"
#include "market/KLineBar.h"
#include "platform/controls/DateTimeCtrl.h"
#include "platform/controls/ListCtrl.h"
#include "platform/dialogs/Dialog.h"

enum : BYTE { DATA_LIST_TICKS = 2, DATA_LIST_BARS = 4 };
// Chart flags the lists read: bit 1 futures with open interest, bit 2 stock ticks with bid and ask.
enum : BYTE { CHART_FLAG_OPEN_INTEREST = 0x02, CHART_FLAG_BID_ASK = 0x04 };
enum { DATA_EXPORT_BARS = 100, IDM_DATA_LIST_SAVE = 35359 };

class CChartDataListDlg : public CDialog {
public:
    // pData: KLineBar records (mode 4) or tick records (mode 2); the time offset is added to
    // bar times.
    CChartDataListDlg(const void* pData, int nCount, BYTE nFlags, const CodeItem& code, BYTE nMode, BYTE nPeriod,
                      int32_t nTimeOffset, const char* pszTitle, CWnd* pParent = nullptr);

    // New ticks from the tick chart: from the first new index on; an index 0 starts the list again.
    void AppendTicks(int nCount, int nFirstNew, const void* pData);
    // The export folder, the market prefix, the code and the title, with only characters safe in
    // a file name.
    CString DefaultExportName() const;
    // The last bars (at most DATA_EXPORT_BARS), tab-separated lines; FALSE when the file cannot
    // be written.
    BOOL ExportBars(const char* pszPath) const;
    // The texts of one row as the list shows them.
    std::vector<CString> RowTexts(int nRow) const;

    CListCtrl m_List;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSave();
    DECLARE_MESSAGE_MAP()

private:
    void AddRows(int nFrom);
    CString Price(int32_t value) const;

    const void* m_pData;
    int m_nCount;
    BYTE m_nFlags;
    CodeItem m_Code;
    BYTE m_nMode;
    BYTE m_nPeriod;
    int32_t m_nTimeOffset;
    CString m_strTitle;
    int m_nDivisor { 1 };
    int16_t m_nDecimals { 2 };
};

// What a range of bars adds up to.
struct IntervalStats {
    int n { 0 };
    int32_t open { 0 }, high { 0 }, low { 0 }, close { 0 };
    double volume { 0 };
    double amount { 0 };
    bool amountsComplete { false };
    int32_t oiChange { 0 };
    double average { 0 };  // weighted average price, in price units
};
// Bars first..last; stocks with amounts sum them (x 10000); bDivide: the weighted average is
// further divided by the divisor (the price-weighted form).
IntervalStats ComputeIntervalStats(const KLineBar* pBars, int first, int last, bool bAmounts, int nDivisor);

class CIntervalStatsDlg : public CDialog {
public:
    CIntervalStatsDlg(BYTE nPeriod, const CodeItem& code, int nFirst, int nLast, const int* pCount,
                      KLineBar* const* ppBars, int32_t nTimeOffset = 0, CWnd* pParent = nullptr);

    int m_nFirst;
    int m_nLast;
    BYTE m_bZoom { 0 };
    IntervalStats m_Stats;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnPickerChange(UINT nID, NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnZoom();
    DECLARE_MESSAGE_MAP()

private:
    // FALSE when the range is empty (the dialog then closes).
    BOOL Compute();
    // The bar for a picked time, -1 when none.
    int FindBar(const CTime& picked) const;

    BYTE m_nPeriod;
    CodeItem m_Code;
    const int* m_pCount;
    KLineBar* const* m_ppBars;
    int32_t m_nTimeOffset;
    int m_nDivisor { 1 };
    int16_t m_nDecimals { 2 };
    bool m_bOpenInterest { false };
    bool m_bStock { false };
    const StockFinanceRecord* m_pCapital { nullptr };
    CDateTimeCtrl m_Pickers[2];
};

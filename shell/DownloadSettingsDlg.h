#pragma once
// The after-hours download settings (dialog 1087): the user picks market categories and stocks
// for the bar data and the stock information and a date range; OK builds the request the
// station answers with the file transfer. The chosen stocks are kept in vmClient.cfg.
#include <vector>

#include "framework/DateEditBox.h"
#include "framework/SelfdrawButton.h"
#include "platform/controls/ListBox.h"
#include "platform/dialogs/Dialog.h"

enum : WORD {
    AFTERHOURS_REQUEST = 0xDFFF,
    DOWNLOAD_DAY_BARS = 0x110,
    DOWNLOAD_FIVE_MINUTE_BARS = 0x130,
    DOWNLOAD_STOCK_INFO = 0x305,
};

// "%d/%d/%d" as year * 10000 + month * 100 + day; a year before 1990, a month outside 1..12 or a
// day outside 1..31 gives 19800101.
DWORD DownloadDateNumber(const char* pszText);
// Start and end not after today, end not before start.
bool IsDownloadDateRangeValid(DWORD nStart, DWORD nEnd, DWORD nToday);
DWORD TodayDateNumber();

// A request part: {u16 kind, u32 start, u32 end, u16 n, n instrument keys}.
struct DownloadPart {
    WORD kind { 0 };
    DWORD start { 0 }, end { 0 };
    std::vector<BYTE> entries;  // 7 bytes each
};
// {0xDFFF, 0x4000, u32 0, u16 part count, the parts}; empty without parts.
std::vector<BYTE> BuildAfterHoursRequest(const std::vector<DownloadPart>& parts);

// One page (dialog 1084), a child of the settings dialog.
class CDownloadPageDlg : public CDialog {
public:
    enum {
        IDD = 1084,
        IDC_CATEGORIES = 1037,
        IDC_CHOSEN = 1031,
        IDC_USE_CHOSEN = 1032,
        IDC_DAY = 1132,
        IDC_FIVE_MINUTE = 1199,
        IDC_START_LABEL = 1110,
        IDC_END_LABEL = 1111,
        IDC_START_TEXT = 1020,
        IDC_END_TEXT = 1021,
    };
    explicit CDownloadPageDlg(WORD nKind) : m_nKind(nKind) {}

    BOOL Create(CWnd* pParent, const CRect& area);
    void SetDateTexts(const CString& text);
    void HideDates();
    // The part of the chosen categories and stocks; FALSE (and the user told) when the date range
    // is refused. m_bPartPresent is clear when nothing was chosen.
    BOOL BuildPart();
    BOOL IsChecked(int nID) const;

    WORD m_nKind;
    CListBox m_Categories;
    CListBox m_Chosen;
    CDateEditBox m_StartDate, m_EndDate;
    DownloadPart m_Part;
    bool m_bPartPresent { false };

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}      // Enter and Esc belong to the settings dialog
    void OnCancel() override {}
    afx_msg void OnChosenDblClk();
    DECLARE_MESSAGE_MAP()
};

class CDownloadSettingsDlg : public CDialog {
public:
    enum {
        IDD = 1087,
        IDC_BY_PINYIN = 1006,
        IDC_BY_CODE = 1007,
        IDC_SEARCH = 1008,
        IDC_ALL_STOCKS = 1005,
        IDC_BAR_PAGE = 1001,
        IDC_INFO_PAGE = 1003,
        IDC_PAGE_AREA = 1088,
        IDC_NO_DEFAULT = 1096,
    };
    enum : BYTE { LIST_BY_PINYIN = 0, LIST_BY_CODE = 1 };

    explicit CDownloadSettingsDlg(CWnd* pParent);

    // The request OK built; empty when nothing was chosen (or the dialog was cancelled).
    std::vector<BYTE> m_Request;
    BYTE m_nListMode { LIST_BY_PINYIN };
    UINT m_nCurrentPage { IDC_BAR_PAGE };
    CDownloadPageDlg m_BarPage { DOWNLOAD_FIVE_MINUTE_BARS };
    CDownloadPageDlg m_InfoPage { DOWNLOAD_STOCK_INFO };
    CListBox m_AllStocks;

    CDownloadPageDlg& CurrentPage() { return m_nCurrentPage == IDC_BAR_PAGE ? m_BarPage : m_InfoPage; }
    void FillStockList();
    void Search(const CString& text);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnByPinyin();
    afx_msg void OnByCode();
    afx_msg void OnPageButton(UINT nID);
    afx_msg void OnSearchChange();
    afx_msg void OnSearchSetFocus();
    afx_msg void OnSearchKillFocus();
    afx_msg void OnAllStocksDblClk();
    DECLARE_MESSAGE_MAP()

private:
    CSelfdrawButton m_PageButtons[2];
    void SwitchListMode(BYTE nMode);
};

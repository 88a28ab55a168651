#pragma once
// The information viewer (dialog 233, modeless, one for the program): news texts as HTML pages
// in its browser, company files with a menu command per item, the information-mine list of an
// instrument whose item texts it asks the station for, and ready HTML notices. It belongs to
// the window that asked (its owner), where the focus and the previous/next steps go.
#include <memory>

#include "market/InfoItem.h"
#include "market/Instrument.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/RichEditCtrl.h"
#include "platform/controls/WebBrowser.h"
#include "platform/dialogs/Dialog.h"

struct VMNotifyData;

// The viewer's text box: a rich edit with no behaviour of its own.
class CNewsRichEdit : public CRichEditCtrl {};

// What the viewer shows.
enum : BYTE {
    INFO_MODE_NEWS = 0x00,         // a news text (with its format bits 0x08 or 0x10)
    INFO_MODE_COMPANY = 0x08,      // company information, one menu command per item
    INFO_MODE_HISTORY_LIST = 0x10, // the history information-mine list
    INFO_MODE_LIVE_LIST = 0x20,    // the real-time information-mine list
};

// The pieces of a news page the viewer writes into its template page.
struct NewsPageParts {
    const char* heading;  // shown as the page's heading (escaped here)
    const char* text;     // the station's text
    BYTE format;          // 0, 0x08 preformatted, 0x10 HTML
    int headingLevel;     // 1 to 6
    int bodySize;         // font size 1 to 6
    const char* head;     // the advertisement pages of the head and tail frames
    const char* tail;
};
// The HTML of a news page; the text is escaped unless it is HTML already.
CString BuildNewsHtml(const NewsPageParts& parts);
// The caption's part that heads the page: from its 24th byte on (the time and the title's tag
// left out), starting on a character.
CString NewsHeading(const char* pszCaption);
// An advertisement page of a rotation: the character before the first "0.htm" becomes the
// counter (0 to 9 the digits, 11 to 25 "a" to "o"); an address without "0.htm" is unchanged.
CString NewsAdAddress(const char* pszBase, int nCounter);

class CInfoViewDlg : public CDialog {
    DECLARE_DYNAMIC(CInfoViewDlg)
public:
    enum { IDD = 233, IDC_LIST = 1006, IDC_BROWSER = 1367, IDC_TEXT = 1161 };
    enum { ID_PREV = 32999, ID_NEXT = 33000, ID_ITEM_FIRST = 34950, ID_ITEM_LAST = 34997 };

    explicit CInfoViewDlg(CWnd* pParent = nullptr);
    ~CInfoViewDlg() override;

    // Made hidden once by the frame.
    BOOL Create(CWnd* pParent);

    void ShowText(const char* pszCaption, const char* pszText, BYTE nFormat, CWnd* pOwner);
    void ShowHtml(const char* pszCaption, const char* pszHtml, CWnd* pOwner);
    // Takes the items and the text.
    void ShowCompanyInfo(const InstrumentKey& key, std::unique_ptr<InfoItem[]> pItems, int nCount,
                         std::unique_ptr<char[]> pText, int nTextLength, CWnd* pOwner);
    // Copies the items; kind 16 history or 32 real-time.
    void ShowStockInfo(const InstrumentKey& key, const InfoItem* pItems, int nCount, int nSelect, CWnd* pOwner, BYTE nKind);

    void ResetItems();
    void WriteNewsHtml(const char* pszCaption, const char* pszText);
    // Mode 0: the HTML becomes the body of the held page; mode 2: the page's head. Nothing
    // without a loaded page.
    CString WriteDocument(const char* pszHtml, int nMode);
    // The news font size: heading level and body size, and the template page that goes with it.
    void ApplyNewsFontSize();
    void LoadTemplatePage();
    void RequestItemText();
    void LayoutControls();
    void FocusBrowser();

    // The owner as a window while it exists.
    CWnd* GetOwnerWnd() const;
    BOOL IsListMode() const;

    CString m_strText;               // the text box's text
    CListBox m_List;
    CWebBrowser m_Browser;
    CNewsRichEdit m_Edit;
    BYTE m_nMode { INFO_MODE_NEWS };
    HWND m_hOwner { nullptr };
    std::unique_ptr<InfoItem[]> m_pItems;
    int m_nItemCount { 0 };
    std::unique_ptr<char[]> m_pText; // company information only
    int m_nTextLength { 0 };
    int m_nShownItem { -1 };
    int m_nMenuItemsAtStart { 3 };
    int m_nListHeight { 0 };
    char m_szCaption[160] {};
    int m_nTitleOffset { 41 };
    InstrumentKey m_Key {};
    BOOL m_bDocument { FALSE };      // the browser has loaded the template page
    CString m_strTemplatePage;
    const DWORD m_nRequesterId;      // this viewer in request headers

    // The advertisement rotation.
    BOOL m_bAdToggle { FALSE };
    int m_nAdRemoteCounter { 0 };
    int m_nAdLocalCounter { -1 };    // -1 until the first page: then the time modulo 10

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSize(UINT nType, int cx, int cy) override;
    LRESULT OnLinkNotify(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPrint();
    afx_msg void OnStep(UINT nID);
    afx_msg void OnItemCommand(UINT nID);
    afx_msg void OnListSelChange();
    afx_msg void OnBrowserDocumentComplete(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void SetCaptionAndOwner(const char* pszCaption, CWnd* pOwner);
    void ShowTextBox(BOOL bText);
    void SetCaptionPlaceholders(int32_t date, int32_t time);
    void PrintText();
};

extern CInfoViewDlg* g_pInfoView;

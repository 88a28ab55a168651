#pragma once
// Printing: the print dialog and its printer device context, what a view's printing passes
// from step to step (CPrintInfo), and print preview in a window of its own. The printer DC is
// a CDC like any other: it draws on an image of the page at the printer's resolution, which
// goes to the printer (through Qt's print support) at EndPage. Its GetDeviceCaps answers the
// printer's page size, resolution and margins.
#include <functional>

#include "platform/wm/Wnd.h"

class CDC;
class CView;
struct DOCINFO;

// Print dialog flags.
#define PD_ALLPAGES 0x00000000u
#define PD_SELECTION 0x00000001u
#define PD_PAGENUMS 0x00000002u
#define PD_NOSELECTION 0x00000004u
#define PD_NOPAGENUMS 0x00000008u
#define PD_COLLATE 0x00000010u
#define PD_PRINTTOFILE 0x00000020u
#define PD_PRINTSETUP 0x00000040u
#define PD_NOWARNING 0x00000080u
#define PD_RETURNDC 0x00000100u
#define PD_RETURNIC 0x00000200u
#define PD_RETURNDEFAULT 0x00000400u
#define PD_USEDEVMODECOPIES 0x00040000u
#define PD_DISABLEPRINTTOFILE 0x00080000u
#define PD_HIDEPRINTTOFILE 0x00100000u
#define SP_ERROR (-1)

struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HANDLE hDevMode;
    HANDLE hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
};
typedef PRINTDLG* LPPRINTDLG;

struct DOCINFO {
    int cbSize;
    LPCTSTR lpszDocName;
    LPCTSTR lpszOutput;  // a file to print into (PDF), or null
    LPCTSTR lpszDatatype;
    DWORD fwType;
};
typedef DOCINFO* LPDOCINFO;

// The print dialog: DoModal shows it (IDOK or IDCANCEL); the printer DC it leaves in m_pd.hDC
// belongs to the dialog object (deleted with it) unless taken with GetPrinterDC.
class LIRANO_EXPORT CPrintDialog : public CObject {
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                                               PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    ~CPrintDialog() override;

    virtual int DoModal();
    BOOL GetDefaults();      // the default printer without asking (m_pd.hDC with PD_RETURNDC)
    HDC CreatePrinterDC();   // a DC of the chosen printer, kept in m_pd.hDC
    HDC GetPrinterDC() const;
    int GetCopies() const { return m_pd.nCopies; }
    BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    int GetFromPage() const { return m_pd.nFromPage; }
    int GetToPage() const { return m_pd.nToPage; }
    CString GetDeviceName() const;

    PRINTDLG m_pd {};
    CString m_strPrinterName;  // empty: the default printer
    CString m_strOutputFile;   // a PDF file instead of a printer
};

// What the printing steps of a view share.
class LIRANO_EXPORT CPrintInfo {
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = (WORD)nMinPage; }
    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = (WORD)nMaxPage; }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }  // 0xFFFF: not known
    UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
    UINT GetToPage() const { return m_pPD->m_pd.nToPage; }
    UINT GetOffsetPage() const { return 0; }

    CPrintDialog* m_pPD;
    BOOL m_bDocObject { FALSE };
    BOOL m_bDirect { FALSE };          // no print dialog (ID_FILE_PRINT_DIRECT)
    BOOL m_bPreview { FALSE };
    BOOL m_bContinuePrinting { TRUE }; // OnPrepareDC clears it after the last page
    UINT m_nCurPage { 1 };
    UINT m_nNumPreviewPages { 1 };
    CString m_strPageDesc;
    LPVOID m_lpUserData { nullptr };
    CRect m_rectDraw;                  // the page in logical units, for OnPrint
    int m_nJobNumber { 0 };
};

// Print preview: the view's pages drawn as they would print, page by page, in a window of
// their own above the frame, with Print, Next, Previous and Close. Closing it calls the view's
// OnEndPrintPreview.
class LIRANO_EXPORT CPreviewView : public CWnd {
    DECLARE_DYNAMIC(CPreviewView)
public:
    CPreviewView(CView* pPrintView, CPrintInfo* pInfo, CDC* pPrinterDC);
    ~CPreviewView() override;

    BOOL Create(CWnd* pOwner);
    void Close();              // ends the preview
    void ShowPage(UINT nPage);  // 1-based
    UINT GetCurrentPage() const { return m_nCurrentPage; }
    UINT GetPageCount() const;  // pages drawn so far (all once the last is known)

    CView* m_pPrintView;
    CPrintInfo* m_pPreviewInfo;
    CDC* m_pPreviewDC;
    CFrameWnd* m_pPreviewFrame { nullptr };  // the frame whose pane the preview took, if any

    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnClose() override;
    void PostNcDestroy() override;

private:
    struct Impl;
    Impl* m_pImpl;
    UINT m_nCurrentPage { 1 };
    bool m_bClosing { false };
};

// Printer DCs by handle.
LIRANO_EXPORT int StartDoc(HDC hdc, const DOCINFO* lpdi);  // a job number, SP_ERROR on failure
LIRANO_EXPORT int EndDoc(HDC hdc);
LIRANO_EXPORT int StartPage(HDC hdc);
LIRANO_EXPORT int EndPage(HDC hdc);
LIRANO_EXPORT int AbortDoc(HDC hdc);

namespace platform {

// Tests and unattended runs: when set, printers are a PDF file at this path and the print
// dialog answers IDOK at once (empty: the real printers and dialog again).
LIRANO_EXPORT void SetPrintOutputFile(const char* pdfPath);

}  // namespace platform

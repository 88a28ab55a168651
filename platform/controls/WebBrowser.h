#pragma once
// Web browser control (class "WebBrowser") over a rich-text browser for the program's own pages:
// the HTML and CSS subset of Qt's rich text, no scripts, and nothing loaded over the network.
// Pages are local files (Navigate) into whose body the program writes (SetBodyInnerHtml); text
// is GBK, as everywhere. A frame (<iframe>) shows the body of a local page in its place; the
// frame of an outside site stays empty. Clicking an http or https link opens it in the
// desktop's browser. When a page has loaded, the parent gets WM_NOTIFY WBN_DOCUMENTCOMPLETE
// (posted, as a browser reports it after the navigation call returned).
#include "platform/wm/Wnd.h"

#define WBN_DOCUMENTCOMPLETE (0U - 2100U)

class LIRANO_EXPORT CWebBrowser : public CWnd {
    DECLARE_DYNAMIC(CWebBrowser)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Loads a local page (a path as the program writes it, or a file: address); FALSE for any
    // other address or a file that cannot be read (the old page stays).
    BOOL Navigate(const char* pszUrl);
    // Shows a page that the program fetched itself from the address (its relative links open
    // on that site in the desktop's browser).
    BOOL ShowPage(const char* pszHtml, const char* pszAddress);
    CString GetLocationURL() const;
    // Whether a page has loaded.
    BOOL HasDocument() const;
    // The body's content becomes the HTML; FALSE without a page.
    BOOL SetBodyInnerHtml(const char* pszHtml);
    // "<head>...</head>" of the page as loaded; empty without a page or head.
    CString GetHeadOuterHtml() const;
    // "#" shows the top of the page, "#name" the anchor of that name.
    BOOL SetLocationHash(const char* pszHash);
    // The page's HTML as written, and its text as shown ("\r\n" between lines).
    CString GetDocumentHtml() const;
    CString GetDocumentText() const;
};

namespace platform {

// Opens an outside address in the desktop's browser; tests replace it. True when handed over.
typedef bool (*ExternalUrlOpener)(const char* pszUrl);
LIRANO_EXPORT ExternalUrlOpener SetExternalUrlOpener(ExternalUrlOpener opener);  // the previous one
// The shell's "open" of a web address (http or https) or of a local file (GBK path) in the
// desktop's program for it; false for anything else, a missing file, or when nothing took it.
LIRANO_EXPORT bool ShellOpen(const char* pszTarget);
// Hands an http or https address to the opener; false for any other address.
LIRANO_EXPORT bool OpenExternalUrl(const char* pszUrl);

}  // namespace platform

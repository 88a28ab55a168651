/*
 * Runs one reusable viewer window that shows news as HTML in a browser control, and company
 * information or dated item lists as text in an edit control. m_nMode tells which kind is up, and
 * a Show call on a visible window first goes through ResetItems to clear the old content. News
 * passes from WriteNewsHtml through BuildNewsHtml to WriteDocument, which needs a template page
 * that has finished loading. Company texts are slices of one buffer held by the dialog, while the
 * text of a listed item is requested when its line is selected and accepted in OnLinkNotify by
 * marker and instrument key.
 */
#include "pages/InfoViewDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/FrameServices.h"
#include "framework/Requesters.h"
#include "link/VmTcp.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/InstrumentLookup.h"
#include "market/RequestHeader.h"
#include "market/TradeState.h"
#include "platform/afx/FrameIds.h"
#include "platform/afx/Print.h"
#include "platform/core/Gbk.h"
#include "platform/core/Unaligned.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/DC.h"
#include "platform/wm/Menu.h"

// The destructor clears this when it points at the dying dialog, so users must test it for null.
CInfoViewDlg* g_pInfoView = nullptr;

namespace {

// Sent in the header's seq field and looked for at offset 8 of a reply, which tells answers to
// item text requests from other traffic.
constexpr WORD kItemTextMarker = 30454;
// The reply's text starts here: the key lies at 10 with 7 bytes and the text length at 17 with 4,
// so 10 + 7 + 4 = 21.
constexpr int kItemReplyHeader = 21;
constexpr BYTE kFullWidthBlank[] = { 0xA1, 0xA1 };

#pragma pack(push, 1)
// Packed because it is sent just as it lies in memory; with normal alignment textPos would move
// from offset 19 to 20. The fields add up to 12 + 7 + 4 + 2 + 1 = 26 bytes.
struct ItemTextRequest {
    RequestHeader header;   // seq holds the marker
    InstrumentKey key;
    uint32_t textPos;
    uint16_t textLength;
    BYTE reserved;
};
#pragma pack(pop)
static_assert(sizeof(ItemTextRequest) == 26);
static_assert(offsetof(ItemTextRequest, textPos) == 19);

// Station text inside HTML stays text.
void AppendEscaped(std::string& out, const char* p, size_t n) {
    // Going byte by byte cannot hit half of a double-byte character: GBK trail bytes start at
    // 0x40, above the codes of the four escaped characters.
    for (size_t i = 0; i < n; ++i) {
        switch (p[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += p[i]; break;
        }
    }
}

// A line of a plain text: trailing blanks dropped, two blanks a full-width blank, one blank a
// hard space.
void AppendPlainLine(std::string& out, const char* p, size_t n) {
    while (n > 0 && p[n - 1] == ' ') --n;
    // Blanks are taken in pairs from the left, so three in a row become one full-width blank and
    // one hard space. HTML would otherwise fold them into one.
    for (size_t i = 0; i < n;) {
        if (p[i] == ' ') {
            if (i + 1 < n && p[i + 1] == ' ') {
                out.append((const char*)kFullWidthBlank, 2);
                i += 2;
            } else {
                out += "&nbsp;";
                ++i;
            }
            continue;
        }
        const size_t len = platform::GbkCharLength(std::string_view(p, n), i);
        AppendEscaped(out, p + i, len);
        i += len;
    }
}

// The paragraphs of a plain text: what comes before the first line (blanks and line breaks) is
// dropped up to its last line feed; every line ends with a break.
void AppendPlainText(std::string& out, const char* text) {
    const size_t n = std::strlen(text);
    // For two blanks, CR LF, two blanks and a word, the last line feed is at 3 and start becomes
    // 4: the empty line goes, but the first paragraph keeps its indent. Without a line feed
    // nothing is dropped here.
    size_t start = 0, lastLf = std::string::npos;
    for (size_t i = 0; i < n && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n'); ++i)
        if (text[i] == '\n') lastLf = i;
    if (lastLf != std::string::npos) start = lastLf + 1;
    // Only CR LF ends a line. A text that ends with CR LF gets no extra empty line, because pos
    // then equals n.
    for (size_t pos = start; pos < n;) {
        const char* end = std::strstr(text + pos, "\r\n");
        const size_t stop = end ? (size_t)(end - text) : n;
        AppendPlainLine(out, text + pos, stop - pos);
        out += "<br>";
        pos = end ? stop + 2 : n;
    }
}

// "%4d" of a number with its leading blank made "0": the two two-digit halves of mmdd or hhmm.
void FourDigits(char* out, int32_t v) {
    // 930 is printed as blank, 9, 3, 0 and becomes 0930. The value must lie between 0 and 9999,
    // and out gets four characters without a terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%4d", (int)v);
    for (int i = 0; i < 4; ++i) out[i] = buf[i] == ' ' ? '0' : buf[i];
}

}  // namespace

// ---- The news page -------------------------------------------------------------------------

CString NewsHeading(const char* pszCaption) {
    const std::string_view caption(pszCaption ? pszCaption : "");
    // The first 23 bytes of a caption are its prefix, and what follows is the heading. A caption
    // of 23 bytes or fewer has no heading.
    size_t from = 23;
    if (caption.size() <= from) return CString();
    if (platform::GbkIsTrailByte(caption, from)) ++from;  // never half a character
    return CString(std::string(caption.substr(from)).c_str());
}

CString NewsAdAddress(const char* pszBase, int nCounter) {
    std::string address(pszBase ? pszBase : "");
    // The character before "0.htm" is the one replaced; the 0 itself stays. Counters 0 to 9 put in
    // that digit and 11 to 25 the letters a to o; others leave the address as it is. An address
    // without the pattern, or with nothing before it, comes back unchanged.
    const size_t at = address.find("0.htm");
    if (at == std::string::npos || at == 0) return CString(address.c_str());
    if (nCounter >= 0 && nCounter <= 9) address[at - 1] = (char)('0' + nCounter);
    else if (nCounter >= 11 && nCounter <= 25) address[at - 1] = (char)('a' + nCounter - 11);
    return CString(address.c_str());
}

CString BuildNewsHtml(const NewsPageParts& parts) {
    std::string page;
    page += "<center><iframe width=580 height=65 src=\"";
    AppendEscaped(page, parts.head, std::strlen(parts.head));
    page += "\" frameborder=0 scrolling=no></iframe></center><hr size=1>";
    // The clamp keeps the level to one digit that HTML knows, h1 to h6; the font size below is
    // held to 1 to 7 for the same reason.
    const char level = (char)('0' + std::clamp(parts.headingLevel, 1, 6));
    page += "<p><h";
    page += level;
    page += "><center>";
    AppendEscaped(page, parts.heading, std::strlen(parts.heading));
    page += "</center></h";
    page += level;
    page += "></p>";

    const char size = (char)('0' + std::clamp(parts.bodySize, 1, 7));
    // Bit 0x10 is tested first and wins over 0x08. It marks text that is HTML already, so escaping
    // would show its tags as words. Bit 0x08 keeps the line layout through pre, and with neither
    // bit the text is turned into lines by AppendPlainText.
    if (parts.format & 0x10) {
        page += parts.text;
    } else if (parts.format & 0x08) {
        page += "<pre><font size=";
        page += size;
        page += ">";
        AppendEscaped(page, parts.text, std::strlen(parts.text));
        page += "</font></pre>";
    } else {
        page += "<p><font size=";
        page += size;
        page += ">";
        AppendPlainText(page, parts.text);
        page += "</font></p>";
    }

    page += "<hr size=1><center><iframe width=580 height=120 src=\"";
    AppendEscaped(page, parts.tail, std::strlen(parts.tail));
    page += "\" frameborder=0 scrolling=no></iframe></center>";
    return CString(page.c_str());
}

// ---- The viewer ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CInfoViewDlg, CDialog)

BEGIN_MESSAGE_MAP(CInfoViewDlg, CDialog)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CInfoViewDlg::OnPrint)
    ON_COMMAND_RANGE(ID_PREV, ID_NEXT, &CInfoViewDlg::OnStep)
    ON_COMMAND_RANGE(ID_ITEM_FIRST, ID_ITEM_LAST, &CInfoViewDlg::OnItemCommand)
    ON_LBN_SELCHANGE(IDC_LIST, &CInfoViewDlg::OnListSelChange)
    ON_NOTIFY(WBN_DOCUMENTCOMPLETE, IDC_BROWSER, &CInfoViewDlg::OnBrowserDocumentComplete)
    ON_REGISTERED_MESSAGE(g_WmLinkNotify, &CInfoViewDlg::OnLinkNotify)
END_MESSAGE_MAP()

CInfoViewDlg::CInfoViewDlg(CWnd* pParent) : CDialog(IDD, pParent), m_nRequesterId(RegisterRequester(this)) {}

CInfoViewDlg::~CInfoViewDlg() {
    // Gives back the id that the constructor registered, so that it does not outlive the object it
    // stands for.
    RevokeRequester(m_nRequesterId);
    if (g_pInfoView == this) g_pInfoView = nullptr;
}

BOOL CInfoViewDlg::Create(CWnd* pParent) {
    if (!CDialog::Create(IDD, pParent)) return FALSE;
    // The window is created once and stays hidden until one of the Show methods has filled it.
    ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CInfoViewDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_List.SubclassDlgItem(IDC_LIST, this);
    m_Browser.SubclassDlgItem(IDC_BROWSER, this);
    m_Edit.SubclassDlgItem(IDC_TEXT, this);
    m_pItems.reset();
    m_nItemCount = 0;
    m_nShownItem = -1;
    if (CMenu* pMenu = GetMenu()) m_nMenuItemsAtStart = pMenu->GetMenuItemCount();
    // The list's height from the dialog template is kept, because LayoutControls uses it whenever
    // the list is shown.
    CRect list;
    m_List.GetWindowRect(&list);
    m_nListHeight = list.Height();
    m_List.ShowWindow(SW_HIDE);
    LayoutControls();
    // Comes after the browser control is attached, because LoadTemplatePage does nothing without
    // its window.
    ApplyNewsFontSize();
    return TRUE;
}

// The owner is kept as a handle and tested at each use, since its window may be destroyed while
// the viewer lives on.
CWnd* CInfoViewDlg::GetOwnerWnd() const { return m_hOwner && ::IsWindow(m_hOwner) ? CWnd::FromHandle(m_hOwner) : nullptr; }

// The news texts in HTML are not lists: only the information-mine lists step through lines.
BOOL CInfoViewDlg::IsListMode() const { return (m_nMode & (INFO_MODE_HISTORY_LIST | INFO_MODE_LIVE_LIST)) && m_pItems; }

void CInfoViewDlg::ResetItems() {
    if (m_pItems) {
        // With the key cleared, a late reply for the old instrument no longer matches in
        // OnLinkNotify.
        std::memset(&m_Key, 0, sizeof m_Key);
        // The mode says whether the items sit in the menu or in the list, so this must run before
        // m_nMode is set back below.
        if (m_nMode == INFO_MODE_COMPANY) {
            if (CMenu* pMenu = GetMenu()) {
                for (int i = 0; i < m_nItemCount; ++i) pMenu->DeleteMenu(ID_ITEM_FIRST + i, MF_BYCOMMAND);
                pMenu->EnableMenuItem(ID_PREV, MF_BYCOMMAND | MF_ENABLED);
                pMenu->EnableMenuItem(ID_NEXT, MF_BYCOMMAND | MF_ENABLED);
            }
            DrawMenuBar();
        } else {
            m_List.ResetContent();
            m_List.ShowWindow(SW_HIDE);
        }
    }
    m_pItems.reset();
    m_nItemCount = 0;
    m_pText.reset();
    m_nTextLength = 0;
    m_nShownItem = -1;
    // Set before LayoutControls, which asks IsListMode whether the list needs room.
    m_nMode = INFO_MODE_NEWS;
    LayoutControls();
}

void CInfoViewDlg::SetCaptionAndOwner(const char* pszCaption, CWnd* pOwner) {
    m_hOwner = pOwner->GetSafeHwnd();
    SetWindowText(pszCaption ? pszCaption : "");
}

// The edit and the browser share one rectangle, so exactly one of them is to be visible.
void CInfoViewDlg::ShowTextBox(BOOL bText) {
    m_Edit.ShowWindow(bText ? SW_SHOW : SW_HIDE);
    m_Browser.ShowWindow(bText ? SW_HIDE : SW_SHOW);
}

void CInfoViewDlg::ShowText(const char* pszCaption, const char* pszText, BYTE nFormat, CWnd* pOwner) {
    // A visible window may still hold items of another mode; they go before the new content is
    // set.
    if (IsWindowVisible()) ResetItems();
    if (!pOwner) return;
    SetCaptionAndOwner(pszCaption, pOwner);
    // Kept besides the HTML because PrintText prints from m_strText.
    m_strText = pszText ? pszText : "";
    // Only the two format bits are taken over. WriteNewsHtml reads them from m_nMode, so they must
    // be set before that call.
    m_nMode = nFormat & (0x08 | 0x10);
    LayoutControls();
    WriteNewsHtml(pszCaption, pszText);
    ShowWindow(SW_SHOW);
}

void CInfoViewDlg::ShowHtml(const char* pszCaption, const char* pszHtml, CWnd* pOwner) {
    if (IsWindowVisible()) ResetItems();
    if (!pOwner) return;
    SetCaptionAndOwner(pszCaption, pOwner);
    WriteDocument(pszHtml, 0);
    ShowTextBox(FALSE);
    ShowWindow(SW_SHOW);
}

void CInfoViewDlg::WriteNewsHtml(const char* pszCaption, const char* pszText) {
    // The advertisement frames: every second page an operator's page when the operator has
    // any, else (and always without them) the local pages in turn.
    CString head, tail;
    bool remote = false;
    if (g_AdCount != 0) {
        // The toggle flips only while there are operator pages, so local and operator pages
        // alternate from one news text to the next.
        m_bAdToggle = !m_bAdToggle;
        remote = m_bAdToggle;
    }
    if (remote) {
        head = NewsAdAddress(g_AdHead, m_nAdRemoteCounter);
        tail = NewsAdAddress(g_AdTail, m_nAdRemoteCounter);
        // Takes the operator's pages in turn: with a count of 3 the counter runs 0, 1, 2, 0. The
        // lower bound of 1 keeps the divisor positive.
        m_nAdRemoteCounter = (m_nAdRemoteCounter + 1) % std::max(g_AdCount, 1);
    } else {
        // A negative counter means no page has been chosen yet, and the clock picks the first. A
        // time ending in 7 starts at 7, followed by 8, 9 and 0.
        if (m_nAdLocalCounter < 0) m_nAdLocalCounter = (int)(g_CurTimeT % 10);
        head = NewsAdAddress(g_AdHeadPath, m_nAdLocalCounter);
        tail = NewsAdAddress(g_AdTailPath, m_nAdLocalCounter);
        m_nAdLocalCounter = (m_nAdLocalCounter + 1) % 10;
    }
    ShowTextBox(FALSE);

    const CString heading = NewsHeading(pszCaption);
    CString text = pszText ? CString(pszText) : m_strText;
    if (text.IsEmpty()) return;
    const char* body = text.c_str();
    // A text that opens with its own heading would show it twice, so the copy in the body is
    // skipped. Ready HTML is left alone. An empty heading must be ruled out, because comparing
    // zero characters succeeds and would strip the leading blanks.
    if (!(m_nMode & 0x10) && !heading.IsEmpty()) {
        const char* p = body;
        while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
        if (std::strncmp(p, heading.c_str(), (size_t)heading.GetLength()) == 0) body = p + heading.GetLength();
    }
    // Heading level and font size run in opposite directions in HTML, so 7 minus the setting keeps
    // them in step: setting 2 gives h2 with font size 5, and setting 4 gives h4 with font size 3.
    NewsPageParts parts { heading.c_str(), body, m_nMode, g_NewsFontSize, 7 - g_NewsFontSize, head.c_str(), tail.c_str() };
    WriteDocument(BuildNewsHtml(parts), 0);
}

CString CInfoViewDlg::WriteDocument(const char* pszHtml, int nMode) {
    // Until the template page is in, a write is dropped and not queued for later.
    if (!m_bDocument) return CString();
    // Mode 2 reads the head back, mode 0 replaces the body, and other modes do nothing.
    if (nMode == 2) return m_Browser.GetHeadOuterHtml();
    if (nMode == 0) {
        m_Browser.SetBodyInnerHtml(pszHtml);
        // An empty hash takes the page back to its top; the reader may have scrolled down in the
        // text before.
        m_Browser.SetLocationHash("#");
    }
    return CString();
}

void CInfoViewDlg::OnBrowserDocumentComplete(NMHDR*, LRESULT* pResult) {
    m_bDocument = m_Browser.HasDocument();
    *pResult = 0;
}

void CInfoViewDlg::FocusBrowser() {
    if (m_Browser.GetSafeHwnd()) m_Browser.SetFocus();
}

void CInfoViewDlg::ApplyNewsFontSize() {
    // The digit takes the place of the underscore: setting 2 loads tarvik2.htm, and settings above
    // 3 share tarvik3.htm. Searching from the end keeps an underscore in the directory name from
    // being hit.
    const int digit = std::min(g_NewsFontSize, 3);
    CString page = g_AppDir + "tarvik_.htm";
    const int at = page.ReverseFind('_');
    if (at >= 0) page.SetAt(at, (char)('0' + digit));
    // Loading the same page again would throw away the text on show.
    if (page == m_strTemplatePage) return;
    m_strTemplatePage = page;
    LoadTemplatePage();
}

void CInfoViewDlg::LoadTemplatePage() {
    if (!m_Browser.GetSafeHwnd()) return;
    m_bDocument = FALSE;  // until the browser says the new page is in
    m_Browser.Navigate(m_strTemplatePage);
}

void CInfoViewDlg::LayoutControls() {
    // A size message can come before OnInitDialog has attached the controls.
    if (!m_Edit.GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    CRect rest = client;
    if (IsListMode()) {
        m_List.MoveWindow(client.left, client.top, client.Width(), m_nListHeight);
        m_List.ShowWindow(SW_SHOW);
        rest.top += m_nListHeight;
    } else {
        m_List.ShowWindow(SW_HIDE);
    }
    m_Edit.MoveWindow(&rest);
    m_Browser.MoveWindow(&rest);
}

void CInfoViewDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    LayoutControls();
}

// Hides the window but keeps the items, whereas OnCancel clears them and returns the focus to the
// owner. Neither calls the CDialog version, so the dialog is not ended and can be shown again.
void CInfoViewDlg::OnOK() { ShowWindow(SW_HIDE); }

void CInfoViewDlg::OnCancel() {
    ResetItems();
    CWnd* pOwner = GetOwnerWnd();
    ITradeBarHooks* pBar = g_pMainFrame ? g_pMainFrame->TradeBar() : nullptr;
    // When the owner is the trade bar, the bar itself puts the focus back. Both ways move it
    // before the window is hidden, so that Windows does not have to choose the next active window.
    if (pOwner && pBar && pOwner->GetSafeHwnd() && pOwner->GetSafeHwnd() == pBar->TradeBarWindow()) pBar->RestoreFocus();
    else if (pOwner) pOwner->SetFocus();
    ShowWindow(SW_HIDE);
}

// ---- Company information -------------------------------------------------------------------

// "mm-dd hh:mm" at the front of the caption.
void CInfoViewDlg::SetCaptionPlaceholders(int32_t date, int32_t time) {
    // Date 20240315 leaves 315 and becomes 03-15; time 93005 leaves 930 and becomes 09:30. Exactly
    // 11 bytes are overwritten without a terminator, so the rest of the caption stays.
    char mmdd[4], hhmm[4];
    FourDigits(mmdd, date % 10000);
    FourDigits(hhmm, time / 100);
    const char stamp[11] = { mmdd[0], mmdd[1], '-', mmdd[2], mmdd[3], ' ', hhmm[0], hhmm[1], ':', hhmm[2], hhmm[3] };
    std::memcpy(m_szCaption, stamp, sizeof stamp);
}

// Takes over the items and the text, which are freed even when it returns early. The window must
// be filled before the call to OnItemCommand, which builds the caption and cuts the text out of
// the buffer.
void CInfoViewDlg::ShowCompanyInfo(const InstrumentKey& key, std::unique_ptr<InfoItem[]> pItems, int nCount,
                                   std::unique_ptr<char[]> pText, int nTextLength, CWnd* pOwner) {
    // Remembers the item on show if the same instrument is opened again, so that a refresh stays
    // on it. It must be read before ResetItems clears the key and the item number.
    int keep = -1;
    if (IsWindowVisible()) {
        if (m_nMode == INFO_MODE_COMPANY && m_pItems && std::memcmp(&m_Key, &key, sizeof key) == 0) keep = m_nShownItem;
        ResetItems();
    }
    if (!pOwner) return;
    const InstrumentRecord* pRecord = LookupInstrument(&key, nullptr);
    if (!pRecord) return;
    m_hOwner = pOwner->GetSafeHwnd();
    m_Key = key;
    // The stamp's place, the tag, the code and the name in their full widths: titles go at 41.
    char name[8];
    for (int i = 0; i < 8; ++i) name[i] = pRecord->name[i] ? pRecord->name[i] : ' ';
    std::snprintf(m_szCaption, sizeof m_szCaption, "  -     :  【公司资讯】%.6s %.8s - ", key.code, name);
    // In GBK bytes: 11 for the stamp, 12 for the tag, 6 for the code, 1 blank, 8 for the name and
    // 3 for the dash with its blanks, which makes 41. A change to the format string must change
    // this number too.
    m_nTitleOffset = 41;
    m_nMode = INFO_MODE_COMPANY;
    m_Edit.SetTargetDevice(nullptr, g_F10HardNewLine ? 1 : 0);

    m_pItems = std::move(pItems);
    // A null pointer forces its count to 0, so a count above 0 means there is an array behind it.
    m_nItemCount = m_pItems ? std::max(nCount, 0) : 0;
    m_pText = std::move(pText);
    m_nTextLength = m_pText ? std::max(nTextLength, 0) : 0;
    if (CMenu* pMenu = GetMenu()) {
        // Company items are chosen from the menu, so stepping is switched off here; ResetItems
        // switches it on again.
        pMenu->EnableMenuItem(ID_PREV, MF_BYCOMMAND | MF_GRAYED);
        pMenu->EnableMenuItem(ID_NEXT, MF_BYCOMMAND | MF_GRAYED);
        for (int i = 0; i < m_nItemCount && ID_ITEM_FIRST + i <= ID_ITEM_LAST; ++i) {
            const InfoItem& item = m_pItems[i];
            // A title may fill its whole array without a terminator, hence the bounded length.
            pMenu->AppendMenu(MF_STRING, ID_ITEM_FIRST + i, CString(item.title, (int)strnlen(item.title, sizeof item.title)));
        }
    }
    DrawMenuBar();
    LayoutControls();
    ShowTextBox(TRUE);
    OnItemCommand(ID_ITEM_FIRST + (keep >= 0 ? keep : 0));
    ShowWindow(SW_SHOW);
    m_Edit.SetFocus();
    // Scrolls up by far more than is usual for a text, so that reading starts at the top.
    m_Edit.LineScroll(-300);
}

void CInfoViewDlg::OnItemCommand(UINT nID) {
    const int i = (int)nID - ID_ITEM_FIRST;
    if (i < 0 || i >= m_nItemCount || i == m_nShownItem || !m_pItems) return;
    const InfoItem& item = m_pItems[i];
    // An item with date 0 is not selectable, and the one on show stays.
    if (item.date == 0) return;
    m_nShownItem = i;
    SetCaptionPlaceholders(item.date, item.time);
    // Writes over the previous title only; snprintf cuts a title that is too long for the buffer.
    std::snprintf(m_szCaption + m_nTitleOffset, sizeof m_szCaption - (size_t)m_nTitleOffset, "%.*s",
                  (int)strnlen(item.title, sizeof item.title), item.title);
    SetWindowText(m_szCaption);
    // A slice outside the text (a damaged file) shows nothing rather than other memory.
    if (item.textPos == -1) {
        // A position of -1 stands for the whole text.
        m_strText = m_pText ? CString(m_pText.get(), m_nTextLength) : CString();
    } else if (m_pText && item.textPos >= 0 && item.textLength >= 0 && item.textPos <= m_nTextLength
               && item.textLength <= m_nTextLength - item.textPos) {
        // The length was compared with what is left after textPos, not added to it, so large
        // values cannot overflow. In a text of 100 bytes with textPos 90, a length of 10 passes
        // and 11 does not.
        m_strText = CString(m_pText.get() + item.textPos, item.textLength);
    } else {
        m_strText.Empty();
    }
    m_Edit.SetWindowText(m_strText);
}

// ---- Information-mine lists ----------------------------------------------------------------

void CInfoViewDlg::ShowStockInfo(const InstrumentKey& key, const InfoItem* pItems, int nCount, int nSelect, CWnd* pOwner,
                                 BYTE nKind) {
    if (IsWindowVisible()) ResetItems();
    if (!pOwner) return;
    const InstrumentRecord* pRecord = LookupInstrument(&key, nullptr);
    if (!pRecord) return;
    m_hOwner = pOwner->GetSafeHwnd();
    m_Key = key;
    std::snprintf(m_szCaption, sizeof m_szCaption, "%s%.6s %.8s", nKind == INFO_MODE_HISTORY_LIST ? "【个股历史资讯】" : "【个股实时资讯】",
                  key.code, pRecord->name);
    SetWindowText(m_szCaption);
    m_nMode = nKind;
    m_Edit.SetTargetDevice(nullptr, 0);

    m_nItemCount = std::max(nCount, 0);
    // The items are copied, so the caller keeps its own array. At least one entry is allocated
    // because IsListMode takes a null m_pItems for no list.
    m_pItems = std::make_unique<InfoItem[]>((size_t)std::max(m_nItemCount, 1));
    if (m_nItemCount > 0) std::memcpy(m_pItems.get(), pItems, sizeof(InfoItem) * (size_t)m_nItemCount);
    m_List.ResetContent();
    for (int i = m_nItemCount - 1; i >= 0; --i) {
        const InfoItem& item = m_pItems[i];
        char date[16], time[16], line[128];
        // Date 20050105 leaves 50105, which prints with a leading blank and becomes 05-01-05 once
        // blanks are zeros. Time 93005 becomes 09:30 in the same way.
        std::snprintf(date, sizeof date, "%6d", (int)(item.date % 1000000));
        std::snprintf(time, sizeof time, "%4d", (int)(item.time / 100));
        for (char* p : { date, time })
            for (char* q = p; *q; ++q)
                if (*q == ' ') *q = '0';
        std::snprintf(line, sizeof line, "%.2s-%.2s-%.2s %.2s:%.2s  %.*s", date, date + 2, date + 4, time, time + 2,
                      (int)strnlen(item.title, sizeof item.title), item.title);
        const int at = m_List.AddString(line);
        if (at < 0) {
            AfxMessageBox("意外错误:信息地雷 列表追加出错!");
            break;
        }
        // The lines are added from the last item to the first, so each carries its index in
        // m_pItems; a line number must not be used as an index.
        m_List.SetItemData(at, (DWORD_PTR)i);
    }
    // Needs m_nMode and m_pItems in place, as IsListMode reads both.
    LayoutControls();
    m_strText.Empty();
    m_Edit.SetWindowText("");
    ShowWindow(SW_SHOW);
    m_List.SetFocus();
    // Looks for the line that carries item nSelect. If there is none, nothing gets selected here.
    for (int line = 0; line < m_List.GetCount(); ++line) {
        if ((int)m_List.GetItemData(line) == nSelect) {
            m_List.SetCurSel(line);
            break;
        }
    }
    // Selecting a line from code sends no LBN_SELCHANGE, so the text has to be requested here;
    // OnStep does the same. The edit stays empty until the reply comes.
    RequestItemText();
    ShowTextBox(TRUE);
}

void CInfoViewDlg::RequestItemText() {
    const int line = m_List.GetCurSel();
    if (line < 0 || !m_pItems) return;
    const int i = (int)m_List.GetItemData(line);
    if (i < 0 || i >= m_nItemCount) return;
    ItemTextRequest request {};
    // The two list kinds differ in their request type, while the rest of the request is the same.
    request.header.type = m_nMode == INFO_MODE_HISTORY_LIST ? 0x0B40 : 0x0B50;
    request.header.seq = kItemTextMarker;
    request.header.count = 1;
    request.key = m_Key;
    request.textPos = (uint32_t)m_pItems[i].textPos;
    request.textLength = (uint16_t)m_pItems[i].textLength;
    if (g_pMainFrame) g_pMainFrame->SendRequestFor(&request, (int)sizeof request, m_nRequesterId);
}

void CInfoViewDlg::OnListSelChange() { RequestItemText(); }

LRESULT CInfoViewDlg::OnLinkNotify(WPARAM, LPARAM lParam) {
    const auto* pRecord = reinterpret_cast<const VMNotifyData*>(lParam);
    if (!pRecord || pRecord->kind != VMN_DATA || pRecord->event != VMN_DATA_COMPLETE || !pRecord->data) return 0;
    const BYTE* p = pRecord->data;
    const int n = pRecord->total;
    if (n < kItemReplyHeader || platform::ReadUnaligned<uint16_t>(p + 8) != kItemTextMarker) return 0;
    // Drops a reply for an instrument that is no longer on show.
    if (std::memcmp(p + 10, &m_Key, sizeof m_Key) != 0) return 0;
    const uint32_t length = platform::ReadUnaligned<uint32_t>(p + 17);
    // The subtraction cannot go below 0, since n was checked against the header size above. A
    // reply of 121 bytes may state a length of up to 100.
    if (length > (uint32_t)(n - kItemReplyHeader)) return 0;
    m_strText = CString((const char*)p + kItemReplyHeader, (int)length);
    m_Edit.SetWindowText(m_strText);
    return 0;
}

void CInfoViewDlg::OnStep(UINT nID) {
    if (IsListMode()) {
        const int line = m_List.GetCurSel();
        const int next = nID == ID_PREV ? line - 1 : line + 1;
        // Stepping stops at both ends of the list and does nothing without a selection.
        if (line < 0 || next < 0 || next >= m_List.GetCount()) return;
        m_List.SetCurSel(next);
        RequestItemText();
        return;
    }
    // Outside the lists the owner knows the next news text. The message is posted, so the owner
    // acts after this command has returned.
    if (CWnd* pOwner = GetOwnerWnd()) pOwner->PostMessage(WM_NEWS_STEP, 0, (LPARAM)nID);
}

// ---- Printing ------------------------------------------------------------------------------

void CInfoViewDlg::OnPrint() { PrintText(); }

void CInfoViewDlg::PrintText() {
    CPrintDialog printer(FALSE);
    // Takes the default printer without showing a dialog.
    HDC hdc = printer.GetDefaults() ? printer.CreatePrinterDC() : nullptr;
    if (!hdc) {
        AfxMessageBox(61702);
        return;
    }
    CDC dc;
    dc.Attach(hdc);
    DOCINFO doc {};
    doc.cbSize = (int)sizeof doc;
    doc.lpszDocName = "VmNews";
    if (dc.StartDoc(&doc) == SP_ERROR) {
        dc.Detach();
        AfxMessageBox(61702);
        return;
    }
    // One unit is now a hundredth of an inch. Set before the measurements below, so that line
    // height and page size come out in the same units.
    dc.SetMapMode(MM_LOENGLISH);
    TEXTMETRIC tm {};
    dc.GetTextMetrics(&tm);
    const int pitch = tm.tmHeight + 4;
    CPoint size(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    dc.DPtoLP(&size);
    const int width = size.x, bottom = size.y;  // y grows downwards as negative numbers

    CFont captionFont, textFont;
    captionFont.CreateFont(22, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    textFont.CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);

    CString caption;
    GetWindowText(caption);
    caption = CString(platform::GbkCut(caption.c_str(), 98).c_str());
    const std::string text(m_strText.c_str());
    // Only news text is wrapped at the page width; in other modes a printed line ends only at a
    // line break.
    const bool wrap = m_nMode == INFO_MODE_NEWS;
    size_t pos = 0;
    bool aborted = false;
    // The test for page 1 lets an empty text still print a page with its caption.
    for (int page = 1; pos < text.size() || page == 1; ++page) {
        if (dc.StartPage() <= 0) {
            aborted = true;
            break;
        }
        int y = 0;
        if (page == 1) {
            CFont* pOld = dc.SelectObject(&captionFont);
            dc.TextOut(0, y, caption);
            dc.SelectObject(pOld);
            y -= pitch + 10;
        }
        CFont* pOld = dc.SelectObject(&textFont);
        // A line is printed only if it fits whole: with bottom at -1000 and pitch 20, the last one
        // starts at y = -980.
        while (pos < text.size() && y - pitch >= bottom) {
            // One printed line: to a line break, or as much as fits the width in mode 0.
            size_t end = pos;
            while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
                const size_t len = platform::GbkCharLength(text, end);
                // At least one character goes on each line, even if it is wider than the page;
                // otherwise pos would never advance. Stepping by whole characters keeps a
                // double-byte one from being split.
                if (wrap && dc.GetTextExtent(text.c_str() + pos, (int)(end + len - pos)).cx > width && end > pos) break;
                end += len;
            }
            dc.TextOut(0, y, text.c_str() + pos, (int)(end - pos));
            y -= pitch;
            pos = end;
            // Skips one break, be it CR LF or either character alone. A second break stays and
            // prints as an empty line.
            if (pos < text.size() && text[pos] == '\r') ++pos;
            if (pos < text.size() && text[pos] == '\n') ++pos;
        }
        // The old font goes back in before the local fonts are destroyed, as a font must not be
        // deleted while selected.
        dc.SelectObject(pOld);
        if (dc.EndPage() <= 0) {
            aborted = true;
            break;
        }
        if (pos >= text.size()) break;
    }
    if (aborted) dc.AbortDoc();
    else dc.EndDoc();
    dc.Detach();  // the printer's DC stays with the print dialog object
}

/*
 * Collects what the user wants downloaded and packs it into one byte request. The settings dialog
 * owns two child pages, one for bars and one for stock information, plus a searchable stock list;
 * a double click there adds the stock to the current page's chosen list. On OK both pages build a
 * part from their controls, the chosen lists are written back to the configuration, and the parts
 * are joined into m_Request for the caller to read. Chosen lines have the form code, tab, name,
 * and loading, saving and building all rely on it. The shared stock table is read under
 * CInstrumentTablesReadLock.
 */
#include "shell/DownloadSettingsDlg.h"

#include <cstdio>
#include <cstring>

#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/IniFile.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "platform/afx/App.h"
#include "platform/controls/Edit.h"
#include "platform/core/Clock.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"

namespace {

// Sorts before every date that DownloadDateNumber accepts. As a start it passes the range check;
// as an end it fails against a start from 1990 on.
constexpr DWORD kNoDate = 19800101;
constexpr const char* kBarSection = "五分钟设置";
constexpr const char* kInfoSection = "个股资料设置";
// Both the forward stride and the length of the backward scan in Search. The two must agree, or
// lines jumped over would not be looked at.
constexpr int kSearchStep = 10;

// Writes the form that DownloadDateNumber parses back: 5 March 2024 becomes "2024/03/05" and then
// 20240305.
CString DateText(const CTime& t) {
    CString text;
    text.Format("%04d/%02d/%02d", t.GetYear(), t.GetMonth(), t.GetDay());
    return text;
}

// A fixed-width field of the table without its trailing blanks.
CString Field(const char* p, int width) {
    // The width limit matters because a full field need not end in a zero byte.
    int n = 0;
    while (n < width && p[n]) ++n;
    while (n > 0 && p[n - 1] == ' ') --n;
    return CString(p, n);
}

// Only lengthens: text already at or over the width comes back unchanged, so callers that need an
// exact column cut it themselves.
CString Padded(const CString& text, int width) {
    CString padded = text;
    while (padded.GetLength() < width) padded += ' ';
    return padded;
}

// The text after the tab of a list line.
CString AfterTab(const CString& line) {
    const int tab = line.Find('\t');
    return tab < 0 ? CString() : line.Mid(tab + 1);
}

CString ListText(const CListBox& list, int nIndex) {
    CString text;
    list.GetText(nIndex, text);
    return text;
}

// The result points into the shared table, so the caller must hold the read lock for as long as it
// uses the pointer. Null when no record has the code.
const InstrumentRecord* StockByCode(const CString& code) {
    for (int i = 0; i < g_StockCount; ++i) {
        if (Field(g_StockTable[i].key.code, 6) == code) return &g_StockTable[i];
    }
    return nullptr;
}

// In the section the name is the key and the code is the value; the list line turns them round to
// code, tab, name. Padding the code to 6 puts the tab at column 6, which SaveChosen counts on when
// it cuts with Left(6).
void FillChosen(CListBox& list, const char* pszSection) {
    CStringArray keys, values;
    ReadIniSectionPairs(pszSection, keys, values, g_ClientCfgPath);
    for (int i = 0; i < keys.GetSize(); ++i) list.AddString(Padded(values[i], 6) + "\t" + keys[i]);
}

void SaveChosen(const CListBox& list, const char* pszSection) {
    // Must come before the loop: it names no key and so addresses the section as a whole, while
    // the loop then writes one key for each stock in the list.
    WriteIniString(pszSection, nullptr, nullptr, g_ClientCfgPath);
    for (int i = 0; i < list.GetCount(); ++i) {
        const CString line = ListText(list, i);
        WriteIniString(pszSection, AfterTab(line), line.Left(6), g_ClientCfgPath);
    }
}

}  // namespace

// All three numbers must be read or the fallback is returned. With the year in the high digits,
// comparing two results as integers orders them as dates: 20231231 is below 20240101.
DWORD DownloadDateNumber(const char* pszText) {
    int year = 0, month = 0, day = 0;
    if (!pszText || std::sscanf(pszText, "%d/%d/%d", &year, &month, &day) != 3) return kNoDate;
    if (year < 1990 || month < 1 || month > 12 || day < 1 || day > 31) return kNoDate;
    return (DWORD)(year * 10000 + month * 100 + day);
}

// Both ends are inclusive, so a range of the single day today passes.
bool IsDownloadDateRangeValid(DWORD nStart, DWORD nEnd, DWORD nToday) {
    return nStart <= nToday && nEnd <= nToday && nEnd >= nStart;
}

// Goes through the same text form as the page dates, so the numbers compared in the range check
// are made in one way.
DWORD TodayDateNumber() { return DownloadDateNumber(DateText(CTime::GetCurrentTime())); }

// Appends field by field, so no structure padding gets into the request. The head takes 10 bytes
// and each part 12 plus its entries: one part with two entries makes 10 + 12 + 14 = 36 bytes.
std::vector<BYTE> BuildAfterHoursRequest(const std::vector<DownloadPart>& parts) {
    std::vector<BYTE> request;
    if (parts.empty()) return request;
    auto put = [&request](const void* p, size_t n) {
        request.insert(request.end(), (const BYTE*)p, (const BYTE*)p + n);
    };
    const WORD type = AFTERHOURS_REQUEST, flags = 0x4000, count = (WORD)parts.size();
    const DWORD zero = 0;
    put(&type, 2);
    put(&flags, 2);
    put(&zero, 4);
    put(&count, 2);
    for (const DownloadPart& part : parts) {
        // The count is derived from the byte length, so entries must hold whole groups of 7 bytes;
        // a remainder would be sent without being counted.
        const WORD n = (WORD)(part.entries.size() / 7);
        put(&part.kind, 2);
        put(&part.start, 4);
        put(&part.end, 4);
        put(&n, 2);
        put(part.entries.data(), part.entries.size());
    }
    return request;
}

// ---- The page ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDownloadPageDlg, CDialog)
    ON_LBN_DBLCLK(IDC_CHOSEN, &CDownloadPageDlg::OnChosenDblClk)
END_MESSAGE_MAP()

BOOL CDownloadPageDlg::Create(CWnd* pParent, const CRect& area) {
    if (!CDialog::Create(IDD, pParent)) return FALSE;
    MoveWindow(&area);
    return TRUE;
}

BOOL CDownloadPageDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_Categories.SubclassDlgItem(IDC_CATEGORIES, this);
    m_Chosen.SubclassDlgItem(IDC_CHOSEN, this);
    // Bar kinds offer every market, the others the stock markets only.
    const bool bars = (m_nKind >> 8) == 0x01;
    for (int i = 0; i < g_ExchangeList.GetSize(); ++i) {
        const ExchangeListItem& market = g_ExchangeList[i];
        // For DOWNLOAD_STOCK_INFO, 0x305 >> 8 is 3, so bars is false and market bytes from '0'
        // upward are left out.
        if (!bars && market.market >= '0') continue;
        const int line = m_Categories.AddString(Padded(market.name, 8));
        // The market byte travels with the line, so BuildPart needs neither the shown name nor the
        // line's position in g_ExchangeList.
        m_Categories.SetItemData(line, market.market);
    }
    const bool periods = m_nKind == DOWNLOAD_FIVE_MINUTE_BARS || m_nKind == DOWNLOAD_DAY_BARS;
    for (int id : {IDC_DAY, IDC_FIVE_MINUTE}) {
        if (CWnd* p = GetDlgItem(id)) p->ShowWindow(periods ? SW_SHOW : SW_HIDE);
    }
    // The date boxes take the places of the two labels.
    for (auto [label, box] : {std::pair {IDC_START_LABEL, &m_StartDate}, std::pair {IDC_END_LABEL, &m_EndDate}}) {
        // Stays zero when the label is missing, which puts the box in the page's top left corner.
        CRect r(0, 0, 0, 0);
        if (CWnd* p = GetDlgItem(label)) {
            p->GetWindowRect(&r);
            // GetWindowRect gives screen coordinates, while the box is placed as a child of this
            // page.
            ScreenToClient(&r);
            p->ShowWindow(SW_HIDE);
        }
        box->Create(r.left, r.top, this);
    }
    return TRUE;
}

void CDownloadPageDlg::SetDateTexts(const CString& text) {
    SetDlgItemText(IDC_START_TEXT, text);
    SetDlgItemText(IDC_END_TEXT, text);
}

// Hides the controls only. BuildPart still reads both date boxes, so a page without visible dates
// also sends a range and has it checked.
void CDownloadPageDlg::HideDates() {
    for (int id : {IDC_START_LABEL, IDC_END_LABEL, IDC_START_TEXT, IDC_END_TEXT}) {
        if (CWnd* p = GetDlgItem(id)) p->ShowWindow(SW_HIDE);
    }
    m_StartDate.ShowWindow(SW_HIDE);
    m_EndDate.ShowWindow(SW_HIDE);
}

BOOL CDownloadPageDlg::IsChecked(int nID) const { return IsDlgButtonChecked(nID) == BST_CHECKED; }

// Can be run again after a refusal: the part is rebuilt from nothing, so entries of an earlier try
// do not pile up. TRUE with m_bPartPresent clear means the dates were fine but nothing was chosen.
BOOL CDownloadPageDlg::BuildPart() {
    CTime start, end;
    m_StartDate.GetDate(&start);
    m_EndDate.GetDate(&end);
    // The dates make a round trip through the two text controls, so the request carries the dates
    // the page shows.
    SetDlgItemText(IDC_START_TEXT, DateText(start));
    SetDlgItemText(IDC_END_TEXT, DateText(end));
    CString startText, endText;
    GetDlgItemText(IDC_START_TEXT, startText);
    GetDlgItemText(IDC_END_TEXT, endText);
    m_Part = DownloadPart {};
    m_Part.kind = m_nKind;
    m_Part.start = DownloadDateNumber(startText);
    m_Part.end = DownloadDateNumber(endText);
    m_bPartPresent = false;
    if (!IsDownloadDateRangeValid(m_Part.start, m_Part.end, TodayDateNumber())) {
        AfxMessageBox("输入的日期不对！");
        return FALSE;
    }
    for (int i = 0; i < m_Categories.GetCount(); ++i) {
        // GetSel gives a positive value for a selected line, 0 for an unselected one and a
        // negative one on error.
        if (m_Categories.GetSel(i) <= 0) continue;
        // A whole category is the market byte followed by six zero bytes, filling the same 7 bytes
        // as a stock's key.
        const BYTE entry[7] = {(BYTE)m_Categories.GetItemData(i)};
        m_Part.entries.insert(m_Part.entries.end(), entry, entry + 7);
    }
    if (IsChecked(IDC_USE_CHOSEN)) {
        // Held over the whole loop because each stock pointer is used after StockByCode has
        // returned.
        CInstrumentTablesReadLock lock;
        for (int i = 0; i < m_Chosen.GetCount(); ++i) {
            const CString line = ListText(m_Chosen, i);
            const int tab = line.Find('\t');
            const InstrumentRecord* stock = StockByCode(Field(line, tab < 0 ? line.GetLength() : tab));
            // A code no longer in the table is left out of the request but stays in the chosen
            // list.
            if (!stock) continue;
            const BYTE* key = reinterpret_cast<const BYTE*>(&stock->key);
            m_Part.entries.insert(m_Part.entries.end(), key, key + sizeof(InstrumentKey));
        }
    }
    m_bPartPresent = !m_Part.entries.empty();
    return TRUE;
}

void CDownloadPageDlg::OnChosenDblClk() {
    const int line = m_Chosen.GetCurSel();
    if (line >= 0) m_Chosen.DeleteString((UINT)line);
}

// ---- The settings dialog -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDownloadSettingsDlg, CDialog)
    ON_BN_CLICKED(IDC_BY_PINYIN, &CDownloadSettingsDlg::OnByPinyin)
    ON_BN_CLICKED(IDC_BY_CODE, &CDownloadSettingsDlg::OnByCode)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_BAR_PAGE, IDC_INFO_PAGE, &CDownloadSettingsDlg::OnPageButton)
    ON_EN_CHANGE(IDC_SEARCH, &CDownloadSettingsDlg::OnSearchChange)
    ON_EN_SETFOCUS(IDC_SEARCH, &CDownloadSettingsDlg::OnSearchSetFocus)
    ON_EN_KILLFOCUS(IDC_SEARCH, &CDownloadSettingsDlg::OnSearchKillFocus)
    ON_LBN_DBLCLK(IDC_ALL_STOCKS, &CDownloadSettingsDlg::OnAllStocksDblClk)
END_MESSAGE_MAP()

CDownloadSettingsDlg::CDownloadSettingsDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CDownloadSettingsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // 1.
    const UINT buttons[2] = {IDC_BAR_PAGE, IDC_INFO_PAGE};
    for (int i = 0; i < 2; ++i) {
        // Both buttons get the address of the same m_nCurrentPage, which is why OnPageButton
        // repaints both after changing it.
        if (m_PageButtons[i].SubclassDlgItem(buttons[i], this)) m_PageButtons[i].SetGroup(&m_nCurrentPage, nullptr);
    }
    CRect area(0, 0, 0, 0);
    if (CWnd* pFrame = GetDlgItem(IDC_PAGE_AREA)) {
        pFrame->GetWindowRect(&area);
        ScreenToClient(&area);
        area.DeflateRect(4, 4);
    }
    // Creating a page runs its OnInitDialog, which attaches m_Chosen and creates the date boxes.
    // The date texts, HideDates and FillChosen below need that done.
    m_BarPage.Create(this, area);
    m_InfoPage.Create(this, area);
    // 2.
    if (CEdit* pSearch = static_cast<CEdit*>(GetDlgItem(IDC_SEARCH))) pSearch->SetLimitText(6);
    CheckRadioButton(IDC_BY_PINYIN, IDC_BY_CODE, IDC_BY_PINYIN);
    // 3.
    const CString today = DateText(CTime::GetCurrentTime());
    m_BarPage.SetDateTexts(today);
    m_InfoPage.SetDateTexts(today);
    m_InfoPage.HideDates();
    // 4.
    m_AllStocks.SubclassDlgItem(IDC_ALL_STOCKS, this);
    // Set directly and followed by FillStockList: SwitchListMode would return at once, as the
    // member already starts with this value, and leave the list empty.
    m_nListMode = LIST_BY_PINYIN;
    FillStockList();
    // 5.
    FillChosen(m_BarPage.m_Chosen, kBarSection);
    FillChosen(m_InfoPage.m_Chosen, kInfoSection);
    // 6.
    m_BarPage.ShowWindow(m_nCurrentPage == IDC_BAR_PAGE ? SW_SHOW : SW_HIDE);
    m_InfoPage.ShowWindow(m_nCurrentPage == IDC_BAR_PAGE ? SW_HIDE : SW_SHOW);
    return TRUE;
}

// By pinyin, a stock needs one of the low four market bits and a pinyin text; by code, it needs
// bit 0. A market byte of 0x12 therefore appears by pinyin but not by code, and 0x20 in neither.
// The padding widths here, 4 and 6, are the ones Search compares.
void CDownloadSettingsDlg::FillStockList() {
    m_AllStocks.ResetContent();
    CInstrumentTablesReadLock lock;
    for (int i = 0; i < g_StockCount; ++i) {
        const InstrumentRecord& stock = g_StockTable[i];
        const BYTE kind = stock.key.market;
        const CString name = Field(stock.name, 8);
        if (m_nListMode == LIST_BY_PINYIN) {
            const CString pinyin = Field(stock.pinyin, 4);
            if ((kind & 0x0F) && !pinyin.IsEmpty()) m_AllStocks.AddString(Padded(pinyin, 4) + "\t" + name);
        } else if (kind & 0x01) {
            m_AllStocks.AddString(Padded(Field(stock.key.code, 6), 6) + "\t" + name);
        }
    }
}

void CDownloadSettingsDlg::SwitchListMode(BYTE nMode) {
    // Refilling would drop the selection and the scroll position for nothing.
    if (m_nListMode == nMode) return;
    m_nListMode = nMode;
    FillStockList();
}

void CDownloadSettingsDlg::OnByPinyin() { SwitchListMode(LIST_BY_PINYIN); }
void CDownloadSettingsDlg::OnByCode() { SwitchListMode(LIST_BY_CODE); }

void CDownloadSettingsDlg::OnPageButton(UINT nID) {
    // The message map covers the id range 1001 to 1003, so 1002 would arrive here too.
    if (nID != IDC_BAR_PAGE && nID != IDC_INFO_PAGE) return;
    // Taken from the windows and not from m_nCurrentPage, so it tells which page must be hidden.
    CDownloadPageDlg& shown = m_BarPage.IsWindowVisible() ? m_BarPage : m_InfoPage;
    CDownloadPageDlg& wanted = nID == IDC_BAR_PAGE ? m_BarPage : m_InfoPage;
    m_nCurrentPage = nID;
    for (CSelfdrawButton& button : m_PageButtons) button.Invalidate();
    if (&shown == &wanted) return;
    shown.ShowWindow(SW_HIDE);
    wanted.ShowWindow(SW_SHOW);
    for (int id : {IDC_SEARCH, IDC_ALL_STOCKS, IDC_BY_PINYIN, IDC_BY_CODE}) {
        if (CWnd* p = GetDlgItem(id)) p->EnableWindow(TRUE);
    }
}

void CDownloadSettingsDlg::OnSearchChange() {
    CString text;
    GetDlgItemText(IDC_SEARCH, text);
    Search(text);
}

// The list is in table order, which is mostly sorted: big steps while the lines sort before
// the text, then back to the line that equals it.
void CDownloadSettingsDlg::Search(const CString& typed) {
    const int count = m_AllStocks.GetCount();
    if (count == 0 || typed.IsEmpty()) return;  // a cleared edit keeps the selection
    const int width = m_nListMode == LIST_BY_CODE ? 6 : 4;
    // Blanks sort before digits and letters, so a partly typed "60" becomes "60    " and sorts
    // just before "600000"; the search then lands on the first line that continues it.
    const CString text = Padded(typed.Left(width), width);
    auto prefix = [&](int i) { return ListText(m_AllStocks, i).Left(width); };
    int i = 0;
    while (i < count && prefix(i).Compare(text) < 0) i += kSearchStep;
    // The stride may overshoot: with 25 lines i reaches 30 and is set to 24, and the scan back to
    // 14 covers the lines after 20.
    if (i >= count) i = count - 1;
    int found = -1, after = -1;
    for (int j = i; j >= 0 && j >= i - kSearchStep; --j) {
        const int order = prefix(j).Compare(text);
        if (order == 0) found = j;
        else if (order > 0) after = j;
    }
    // Without an equal line, take the first one in the window that sorts after the text; if there
    // is none either, i is the last line.
    if (found < 0) found = after >= 0 ? after : i;
    m_AllStocks.SetCurSel(found);
    m_AllStocks.SetTopIndex(found);
}

// Enter in a dialog triggers the default id. While the search box has the focus that is an id the
// message map does not handle, so Enter does not switch the page.
void CDownloadSettingsDlg::OnSearchSetFocus() { SetDefID(IDC_NO_DEFAULT); }
void CDownloadSettingsDlg::OnSearchKillFocus() { SetDefID(IDC_BAR_PAGE); }

void CDownloadSettingsDlg::OnAllStocksDblClk() {
    const int selected = m_AllStocks.GetCurSel();
    // Clearing the edit comes back through OnSearchChange; Search ignores empty text, so the
    // selected line stays selected.
    SetDlgItemText(IDC_SEARCH, "");
    if (selected < 0) {
        if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_PLAY_BEEP, 330, 100);
        return;
    }
    const CString line = ListText(m_AllStocks, selected);
    CListBox& chosen = CurrentPage().m_Chosen;
    CString entry = line;
    // Pinyin lines carry no code, so the stock is looked up by name among the records with market
    // bit 0, the ones the code list shows. The first match ends the loop.
    if (m_nListMode == LIST_BY_PINYIN) {
        const CString name = AfterTab(line);
        entry.Empty();
        CInstrumentTablesReadLock lock;
        for (int i = 0; i < g_StockCount && entry.IsEmpty(); ++i) {
            const InstrumentRecord& stock = g_StockTable[i];
            if ((stock.key.market & 0x01) && Field(stock.name, 8) == name)
                entry = Padded(Field(stock.key.code, 6), 6) + "\t" + name;
        }
        // The pinyin list also holds other kinds of records; such a line may find no match here
        // and then adds nothing.
        if (entry.IsEmpty()) return;
    }
    if (chosen.FindString(-1, entry) >= 0) {
        AfxMessageBox(AfterTab(entry) + "已在用户自选股列表中");
        return;
    }
    chosen.AddString(entry);
}

// Both pages are checked before anything is saved, so a refused date leaves the configuration
// untouched and the dialog open.
void CDownloadSettingsDlg::OnOK() {
    // 1.
    if (!m_BarPage.BuildPart() || !m_InfoPage.BuildPart()) return;
    // 2.
    SaveChosen(m_BarPage.m_Chosen, kBarSection);
    SaveChosen(m_InfoPage.m_Chosen, kInfoSection);
    // 3.
    std::vector<DownloadPart> parts;
    // One built part serves both periods: it is copied for each ticked box and only the kind is
    // changed. Both ticked gives 0x110 and then 0x130; none ticked sends no bar part.
    if (m_BarPage.m_bPartPresent) {
        for (auto [check, kind] : {std::pair {CDownloadPageDlg::IDC_DAY, DOWNLOAD_DAY_BARS},
                                   std::pair {CDownloadPageDlg::IDC_FIVE_MINUTE, DOWNLOAD_FIVE_MINUTE_BARS}}) {
            if (!m_BarPage.IsChecked(check)) continue;
            parts.push_back(m_BarPage.m_Part);
            parts.back().kind = kind;
        }
    }
    if (m_InfoPage.m_bPartPresent) parts.push_back(m_InfoPage.m_Part);
    // Without parts this is empty and the dialog still closes with OK, so the caller has to look
    // at m_Request and not only at the DoModal result.
    m_Request = BuildAfterHoursRequest(parts);
    // 4.
    CDialog::OnOK();
}

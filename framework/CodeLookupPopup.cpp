#include "framework/CodeLookupPopup.h"

#include <cctype>
#include <cstring>

#include "framework/EditSelection.h"
#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/FrameGlobals.h"
#include "market/InstrumentLookup.h"
#include "platform/wm/Cursor.h"
#include "platform/wm/Menu.h"

namespace {

constexpr UINT IDM_LOOKUP_SCOPES = 290;
constexpr int kCodeWidth = 60;
constexpr int kNameWidth = 160;
constexpr int kRowHeight = 16;
constexpr int kInputRead = 29;  // characters of the input line that count

bool IsOrderKey(UINT ch) { return ch == '=' || ch == '[' || ch == '\\' || ch == ']'; }

bool IsKeyMessage(UINT m) { return (m >= WM_KEYDOWN && m <= WM_SYSDEADCHAR) || m == WM_HOTKEY; }

// A contract "=" may choose: a plain futures contract; with one typed character only one of a
// one-letter product (its instrument id has a digit second).
bool IsOrderableContract(int n, bool bOneCharacter) {
    if (!g_FuturesTable || !g_FuturesContracts || n < 0 || n >= g_FuturesCount) return false;
    const FuturesContractRecord& contract = g_FuturesContracts[n];
    if (!(contract.kind & KIND_FUTURES)) return false;
    return !bOneCharacter || isdigit((unsigned char)contract.instrumentId[1]);
}

}  // namespace

BEGIN_MESSAGE_MAP(CCodeLookupPopup, CDialog)
    ON_EN_CHANGE(IDC_LOOKUP_INPUT, &CCodeLookupPopup::OnInputChange)
    ON_EN_KILLFOCUS(IDC_LOOKUP_INPUT, &CCodeLookupPopup::OnInputKillFocus)
    ON_STN_CLICKED(IDC_LOOKUP_SCOPE_LABEL, &CCodeLookupPopup::OnScopeLabel)
    ON_STN_CLICKED(IDC_LOOKUP_EMPTY_CONTRACT, &CCodeLookupPopup::OnEmptyContract)
    ON_COMMAND_RANGE(SCOPE_MENU_CMD, SCOPE_LAST_CMD, &CCodeLookupPopup::OnScopeCommand)
END_MESSAGE_MAP()

CCodeLookupPopup::CCodeLookupPopup() : CDialog(262) {
    m_PickedContract.index = -1;
}

BOOL CCodeLookupPopup::Create(CWnd* pParentWnd) { return CDialog::Create(262, pParentWnd); }

BOOL CCodeLookupPopup::OnInitDialog() {
    CDialog::OnInitDialog();
    m_Input.SubclassDlgItem(IDC_LOOKUP_INPUT, this);
    m_List.SubclassDlgItem(IDC_LOOKUP_LIST, this);
    m_ScopeName.SubclassDlgItem(IDC_LOOKUP_SCOPE_NAME, this);

    m_HongKongMarkets.RemoveAll();
    for (BYTE m : {'P', 'Q', 'R', 'S'}) m_HongKongMarkets.Add(m);
    m_szInput[0] = 0;
    m_nPickedKey = 0;
    m_bFree = 1;
    m_bNotifyOnEsc = 0;

    m_List.m_nMode = GRID_MODE_CODELIST;
    m_List.m_bEditable = FALSE;
    m_List.m_bSortOnClick = FALSE;
    m_List.SetColumnCount(3);
    for (int col = 0; col < 3; ++col) m_List.SetColumnFormat(col, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, GRID_COL_TEXT, "");
    m_List.SetDefCellHeight(kRowHeight);
    m_List.SetColumnWidth(0, kCodeWidth, FALSE);
    m_List.SetColumnWidth(1, 0, FALSE);  // the pinyin initials only match, they never show
    m_List.SetColumnWidth(2, kNameWidth, FALSE);
    m_List.SetGridLines(0);
    m_List.ExpandLastColumn();

    m_nScopeId = SCOPE_ALL_CMD;
    m_strScopeName.LoadString(SCOPE_ALL_CMD);
    m_ScopeName.SetWindowText(m_strScopeName);
    ShowEmptyContract(FALSE);
    return TRUE;
}

// ---- Showing, input and scope ----------------------------------------------------------------

void CCodeLookupPopup::ShowPopup(int nMode) {
    if (nMode == 5) {
        if (!IsWindowVisible()) SetInput("");
        ShowWindow(SW_SHOW);
        return;
    }
    if (m_bFree) ShowWindow(SW_HIDE);
}

void CCodeLookupPopup::SetInput(const char* pszText) {
    if (!pszText) pszText = "";
    CString current;
    m_Input.GetWindowText(current);
    // The line tells of a change only; the list follows the text in either case.
    if (current != pszText) m_Input.SetWindowText(pszText);
    else OnInputChange();
    if (*pszText) SelectEditTail(pszText, (int)strlen(pszText), &m_Input, 0);
}

int CCodeLookupPopup::ReadInput() {
    m_Input.GetWindowText(m_szInput, kInputRead + 1);
    return (int)strlen(m_szInput);
}

void CCodeLookupPopup::OnInputChange() {
    ReadInput();
    m_List.FilterRowsByText(m_szInput, 0);
}

void CCodeLookupPopup::SelectScope(UINT nID) { OnScopeCommand(nID); }

void CCodeLookupPopup::OnScopeCommand(UINT nID) {
    if (nID == m_nScopeId) return;
    if (nID == SCOPE_MENU_CMD) {
        OpenScopeMenu();
        return;
    }
    ApplyScope(nID);
}

void CCodeLookupPopup::ApplyScope(UINT nID) {
    int first = -1;
    CString name;
    switch (nID) {
    case SCOPE_ALL_CMD: first = m_List.FilterRowsByKeyRange(0, 0, 0xFFFFFFFFu); break;
    case SCOPE_FUTURES_CMD: first = m_List.FilterRowsByMarketRange('0', '5'); break;
    case SCOPE_SH_SZ_CMD: first = m_List.FilterRowsByKeyRange(0x10000, 0x20000, 0x10000); break;
    case SCOPE_NOT_SH_SZ_CMD: first = m_List.FilterRowsByKeyRange(0x20000, 0xFFFFFFFFu, 0x10000); break;
    case SCOPE_HONG_KONG_CMD: first = m_List.FilterRowsByMarkets(&m_HongKongMarkets); break;
    default: {
        if (nID < SCOPE_EXCHANGE_CMD) return;
        int i = (int)(nID - SCOPE_EXCHANGE_CMD);
        if (i >= g_ExchangeList.GetSize()) return;
        const ExchangeListItem& entry = g_ExchangeList[i];
        first = m_List.FilterRowsByMarketRange(entry.market, entry.market);
        name = CString(entry.name, (int)strnlen(entry.name, sizeof entry.name));
        break;
    }
    }
    if (nID < SCOPE_EXCHANGE_CMD) name.LoadString(nID);
    m_nScopeId = nID;
    m_strScopeName = name;
    m_ScopeName.SetWindowText(name);
    SetInput("");
    if (first >= 0) m_List.ScrollToRow(first, TRUE);
}

void CCodeLookupPopup::OnScopeLabel() { OnScopeCommand(SCOPE_MENU_CMD); }

void CCodeLookupPopup::OpenScopeMenu() {
    CMenu menu;
    if (!menu.LoadMenu(IDM_LOOKUP_SCOPES)) return;
    CMenu* pScopes = menu.GetSubMenu(0);
    if (!pScopes) return;
    // The markets in three groups: stock markets, futures kinds, the others.
    CMenu markets;
    markets.CreatePopupMenu();
    BYTE previous = 0;
    for (int i = 0; i < g_ExchangeList.GetSize() && SCOPE_EXCHANGE_CMD + i <= SCOPE_LAST_CMD; ++i) {
        const ExchangeListItem& entry = g_ExchangeList[i];
        if ((entry.market >= '0' && previous < '0') || (entry.market >= 0x40 && previous < 0x40))
            markets.AppendMenu(MF_SEPARATOR);
        CString name(entry.name, (int)strnlen(entry.name, sizeof entry.name));
        markets.AppendMenu(MF_STRING, SCOPE_EXCHANGE_CMD + (UINT)i, name);
        previous = entry.market;
    }
    pScopes->AppendMenu(MF_POPUP, (UINT_PTR)markets.Detach(), "按市场");

    CRect label;
    if (CWnd* pLabel = GetDlgItem(IDC_LOOKUP_SCOPE_LABEL)) pLabel->GetWindowRect(&label);
    SetCursorPos(label.left + 10, label.top + 10);
    pScopes->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, label.left, label.top, this);
}

void CCodeLookupPopup::ShowEmptyContract(BOOL bShow) {
    if (CWnd* pLabel = GetDlgItem(IDC_LOOKUP_EMPTY_CONTRACT)) pLabel->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CCodeLookupPopup::OnEmptyContract() {
    if (CWnd* pOwner = Owner()) pOwner->PostMessage(WM_CODE_PICKED, 0, 0);
}

// ---- Rows ---------------------------------------------------------------------------------

int CCodeLookupPopup::AddRow(UINT nKey, const CString* pTexts, BYTE textColour, BYTE backColour, BYTE extra) {
    int row = m_List.InsertRow(nKey, nullptr, textColour, backColour);
    if (row < 0) return -1;
    return m_List.SetRow(row, nKey, pTexts, textColour, backColour, extra);
}

bool CCodeLookupPopup::AddRows(LookupRows&& rows) { return m_List.AppendRows(std::move(rows)) != FALSE; }

void CCodeLookupPopup::RewriteRow(const LookupRow& r) {
    int row = m_List.FindRowByKey(r.key);
    if (row < 0) return;
    m_List.SetRow(row, r.key, r.texts, r.textColour, r.backColour, r.extra);
}

bool CCodeLookupPopup::AddInstrumentRows(const InstrumentRowKeys& keys) { return m_List.AppendInstrumentRows(keys) != FALSE; }

void CCodeLookupPopup::RefreshInstrumentRow(UINT nKey) {
    int row = m_List.FindRowByKey(nKey);
    if (row >= 0) m_List.RefreshInstrumentRow(row);
}

int CCodeLookupPopup::RemoveRowsInKeyRange(UINT low, UINT high) { return m_List.DeleteRowsInKeyRange(low, high); }

int CCodeLookupPopup::RemoveRowsOfKey(UINT nKey) { return m_List.DeleteRowsInKeyRange(nKey, nKey + 1); }

void CCodeLookupPopup::SelectRow(int nRow) { m_List.SelectRows(nRow, FALSE, TRUE); }

void CCodeLookupPopup::RemoveAllRows() { m_List.DeleteNonFixedRows(); }

// ---- Held by a floating panel -----------------------------------------------------------------

UINT CCodeLookupPopup::Hold(CWnd* pPanel, UINT nPreferredScope, BOOL bShow) {
    SetOwner(pPanel);
    m_bFree = 0;
    m_List.m_bInstrumentsOnly = 1;
    UINT nSaved = m_nScopeId;
    m_nScopeId = 0;  // the panel's scope applies even when it is the current one
    SelectScope(nPreferredScope ? nPreferredScope : nSaved);
    if (bShow) ShowPopup(5);
    return nSaved;
}

void CCodeLookupPopup::Release(UINT nSavedScope) {
    m_List.m_bInstrumentsOnly = 0;
    m_nScopeId = 0;
    SelectScope(nSavedScope);
}

void CCodeLookupPopup::GiveBack(CWnd* pOwner) {
    m_bFree = 1;
    SetOwner(pOwner);
    ShowWindow(SW_HIDE);
}

// ---- Choosing ---------------------------------------------------------------------------------

CWnd* CCodeLookupPopup::Owner() const { return GetOwner(); }

// The chosen row: the focus row when it is selected and shown, else the first such selected
// row; -1 when none.
int CCodeLookupPopup::SelectedKey() {
    auto usable = [this](int row) {
        const GridRowRecord* r = m_List.GetRowRecord(row);
        return r && (r->flags & ROW_SELECTED) && !(r->flags & (ROW_HIDDEN | ROW_FILTERED));
    };
    int focus = m_List.GetFocusCell().row;
    if (usable(focus)) return focus;
    for (int row = m_List.m_nFixedRows; row < m_List.m_nRows; ++row) {
        if (usable(row)) return row;
    }
    return -1;
}

bool CCodeLookupPopup::Pick(UINT ch) {
    CWnd* pOwner = Owner();
    const bool bFrameOwns = pOwner && g_pMainFrame && pOwner->GetSafeHwnd() == g_pMainFrame->FrameWindow();
    if (ch != '\r' && !bFrameOwns) return false;

    int row = SelectedKey();
    if (row >= 0) {
        m_nPickedKey = (int)m_List.GetRowKey(row);
    } else {
        m_nPickedKey = -1;
        if (::GetFocus() == m_Input.m_hWnd) {
            if (ReadInput() > 0) {
                int best = m_List.FilterRowsByText(m_szInput, 0);
                if (best >= 0) m_nPickedKey = (int)m_List.GetRowKey(best);
            }
        }
    }

    if (ch == '\r') {
        if (pOwner) pOwner->PostMessage(WM_COMMAND, LOOKUP_PICK_CMD, 0);
        return true;
    }
    if (ch == '=') {
        // The line's text counts, whether or not a row was chosen: one letter means a
        // one-letter product.
        if (!PickContract((int)strlen(m_szInput))) return false;
        pOwner->PostMessage(WM_FRAME_NOTICE, LOOKUP_NOTICE_CONTRACT, '=');
        return true;
    }
    pOwner->PostMessage(WM_FRAME_NOTICE, LOOKUP_NOTICE_ORDER_KEY, (LPARAM)ch);
    return true;
}

// The contract of an order key "=": the chosen row when it is a contract one can order, else
// the best contract for the typed text. False when there is none.
bool CCodeLookupPopup::PickContract(int nTyped) {
    m_PickedContract = CodeItem {};
    m_PickedContract.index = -1;
    auto take = [this](UINT key, bool bOneCharacter) {
        if (key < LOOKUP_FUTURES_ROWS || key >= LOOKUP_INSTRUMENT_ROWS_END) return false;
        int n = (int)(key - LOOKUP_FUTURES_ROWS);
        if (!IsOrderableContract(n, bOneCharacter)) return false;
        m_PickedContract.key = g_FuturesTable[n].key;
        m_PickedContract.index = (int16_t)n;
        return true;
    };
    if (take((UINT)m_nPickedKey, nTyped == 1)) return true;
    int best = m_List.FilterRowsByText(m_szInput, 2);
    if (best < 0) return false;
    m_nPickedKey = (int)m_List.GetRowKey(best);
    return take((UINT)m_nPickedKey, false);
}

const FuturesContractRecord* CCodeLookupPopup::GetPickedContract(InstrumentRecord** ppInstrument) const {
    if (ppInstrument) *ppInstrument = nullptr;
    if (m_PickedContract.index < 0 || !g_FuturesTable || !g_FuturesContracts) return nullptr;
    CodeItem item = m_PickedContract;
    InstrumentRecord* pRecord = FindInstrument(&item, false);
    if (!pRecord || pRecord < g_FuturesTable || pRecord >= g_FuturesTable + g_FuturesCount) return nullptr;
    if (ppInstrument) *ppInstrument = pRecord;
    return &g_FuturesContracts[pRecord - g_FuturesTable];
}

// ---- Keys and focus ---------------------------------------------------------------------------

void PassKeyNow(HWND hTo, const MSG& msg) {
    MSG passed = msg;
    passed.hwnd = hTo;
    if (!CWnd::WalkPreTranslateTree(nullptr, &passed)) ::DispatchMessage(&passed);
}

// A key for another part of the popup: that part takes the focus and the key is sent on to it.
BOOL CCodeLookupPopup::RouteTo(CWnd& target, MSG* pMsg) {
    // Already on its way there (a character the frame passed on): taken now, so that the keys
    // that follow it stay behind it.
    if (pMsg->hwnd == target.m_hWnd) {
        if (::GetFocus() != target.m_hWnd) target.SetFocus();
        return CDialog::PreTranslateMessage(pMsg);
    }
    target.SetFocus();
    // Characters are made only while their key is handled: asked for now, they follow to the
    // old window and come this way again.
    if (pMsg->message == WM_KEYDOWN && ::TranslateMessage(pMsg)) return TRUE;
    PassKeyNow(target.m_hWnd, *pMsg);
    return TRUE;
}

BOOL CCodeLookupPopup::PreTranslateMessage(MSG* pMsg) {
    const UINT m = pMsg->message;
    if (m == WM_LBUTTONDBLCLK && pMsg->hwnd == m_List.m_hWnd) {
        CCellID cell = m_List.GetCellFromPt(CPoint(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam)), FALSE);
        bool hit = cell.row >= m_List.m_nFixedRows && cell.row < m_List.m_nRows;
        m_nPickedKey = hit ? (int)m_List.GetRowKey(cell.row) : -1;
        if (CWnd* pOwner = Owner()) pOwner->PostMessage(WM_COMMAND, LOOKUP_PICK_CMD, 0);
        return FALSE;
    }
    if (!IsKeyMessage(m)) return CDialog::PreTranslateMessage(pMsg);
    // A key that reaches the free popup after it went (the window system gives the keys to the
    // window it last knew to have the keyboard) belongs to the window that has it now: a line no
    // one sees takes none. A panel that holds the popup decides for it itself.
    if (m_bFree && !IsWindowVisible()) {
        HWND hTo = ::GetFocus();
        if (!hTo || IsOwnWindow(hTo) || !::IsWindowVisible(hTo)) hTo = Owner() ? Owner()->GetSafeHwnd() : nullptr;
        if (hTo) PassKeyNow(hTo, *pMsg);
        // Its character is made now and comes this way too.
        if (pMsg->message == WM_KEYDOWN) ::TranslateMessage(pMsg);
        return TRUE;
    }

    if (m == WM_CHAR && IsOrderKey((UINT)pMsg->wParam)) {
        if (Pick((UINT)pMsg->wParam)) return TRUE;
        return RouteTo(m_Input, pMsg);
    }
    if (m == WM_KEYDOWN || m == WM_KEYUP) {
        switch (pMsg->wParam) {
        case VK_RETURN:
            if (m == WM_KEYDOWN) Pick('\r');
            return TRUE;
        case VK_ESCAPE:
            // A free popup cancels (and hides) as any dialog; a held one only empties its line.
            if (m_bFree) return RouteTo(m_Input, pMsg);
            if (m == WM_KEYUP) {
                CWnd* pOwner = Owner();
                if (m_bNotifyOnEsc && pOwner) pOwner->PostMessage(WM_FRAME_NOTICE, LOOKUP_NOTICE_ESC, 0);
                SetInput("");
            }
            return TRUE;
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN: return RouteTo(m_List, pMsg);
        case VK_LEFT:
        case VK_RIGHT: return CDialog::PreTranslateMessage(pMsg);
        default: break;
        }
    }
    return RouteTo(m_Input, pMsg);
}

bool CCodeLookupPopup::IsOwnWindow(HWND h) const {
    if (!h) return false;
    return h == m_hWnd || h == m_Input.m_hWnd || h == m_List.m_hWnd || h == ::GetDlgItem(m_hWnd, IDC_LOOKUP_SCOPE_LABEL);
}

void CCodeLookupPopup::HideWhenFocusLeft(HWND hNew) {
    if (m_bFree && !IsOwnWindow(hNew)) ShowWindow(SW_HIDE);
}

void CCodeLookupPopup::OnKillFocus(CWnd* pNewWnd) {
    CDialog::OnKillFocus(pNewWnd);
    HideWhenFocusLeft(pNewWnd ? pNewWnd->m_hWnd : nullptr);
}

void CCodeLookupPopup::OnInputKillFocus() { HideWhenFocusLeft(::GetFocus()); }

HWND CCodeLookupPopup::GetInputWnd() const { return m_Input.m_hWnd; }

bool CCodeLookupPopup::TakePick(CodeItem* pItem) const {
    InstrumentRecord* pRecord = m_nPickedKey >= 0x10000 ? InstrumentFromId(m_nPickedKey) : nullptr;
    if (!pRecord || !pItem) return false;
    const bool bStock = IsStockKey(&pRecord->key);
    *pItem = CodeItem {};
    pItem->key = pRecord->key;
    pItem->index = (int16_t)(pRecord - (bStock ? g_StockTable : g_FuturesTable));
    pItem->selector = CODE_EXACT;
    return true;
}

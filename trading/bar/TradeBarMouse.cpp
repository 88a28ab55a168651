// The bar's mouse and keys: the splitter between the two lists of tab 4, the docked bar's top
// edge, the keyboard mode's keys and the one-key strip with its price spins.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/BasePageView.h"
#include "framework/FrameServices.h"
#include "framework/ValueText.h"
#include "market/AppMessages.h"
#include "market/InstrumentLookup.h"
#include "market/Quote.h"
#include "platform/afx/FrameWnd.h"
#include "platform/gdi/DC.h"
#include "platform/wm/ControlDefs.h"
#include "platform/wm/Cursor.h"
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarIds.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeOptions.h"
#include "trading/ctp/CtpSession.h"

using namespace tradebar;

namespace {

// Index into g_TradeBaseOptions; when that option is set, RefreshOneKeyStrip stops before it fills
// in any price.
constexpr int kOptionHotKeys = 14;
// HitTest returns these codes and m_nDragMode stores them during a drag; 0 stands for neither, so
// no new code may be 0 or exceed a BYTE.
constexpr int kSplitterHit = 1, kTopEdgeHit = 10;

// Null without a main frame or when its window is no CFrameWnd; callers must test for it.
CFrameWnd* MainFrameWnd() {
    if (!g_pMainFrame) return nullptr;
    return DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandle(g_pMainFrame->FrameWindow()));
}

}  // namespace

CBasePageView* ActivePageView() {
    CFrameWnd* pFrame = MainFrameWnd();
    return pFrame ? DYNAMIC_DOWNCAST(CBasePageView, pFrame->GetActiveView()) : nullptr;
}

// ---- splitter and top edge -------------------------------------------------------------------

int CTradeBar::HitTest(CPoint point) {
    // The hit is a single pixel column: a docked bar with a left list of 400 answers at x = 415, a
    // floating one at 406. OnLButtonUp subtracts the same offset, so the two must change together.
    const int g = IsFloating() ? 0 : 9;
    if (point.x == m_nLeftListWidth + g + 6 && point.y > 24) return kSplitterHit;
    if (!IsFloating() && point.y <= 2) return kTopEdgeHit;
    return 0;
}

void CTradeBar::SetHitCursor(int nCode) {
    // These are the system's horizontal sizing, vertical sizing and arrow cursors.
    m_nCursor = nCode == kSplitterHit ? 32644 : nCode == kTopEdgeHit ? 32645 : 32512;
    ::SetCursor(::LoadCursor(nullptr, MAKEINTRESOURCE(m_nCursor)));
}

void CTradeBar::BeginDrag(int nCode) {
    if (nCode == 0) return;
    // With the capture the bar also gets the moves and the release that happen outside it.
    SetCapture();
    m_nDragMode = (BYTE)nCode;
    SetHitCursor(nCode);
}

void CTradeBar::EndDrag() {
    if (m_nDragMode == 0) return;
    ::ReleaseCapture();
    // A tracking x of 0 means that no line is on the screen. Drawing only when it is set matters,
    // since an extra call would leave a line instead of erasing one.
    if (m_nTrackingX) {
        DrawSplitterTrack(m_nTrackingX);
        m_nTrackingX = 0;
    }
    m_nDragMode = 0;
}

// The splitter's tracking line, drawn as a focus rectangle: drawing it again erases it.
void CTradeBar::DrawSplitterTrack(int x) {
    CRect client;
    GetClientRect(&client);
    // Depends on x and the client height alone, so the erasing call hits the same pixels as long
    // as the bar keeps its size.
    const CRect r(x - 1, 28, x + 1, client.bottom - 25);
    if (CDC* pDC = GetDC()) {
        pDC->DrawFocusRect(&r);
        ReleaseDC(pDC);
    }
}

void CTradeBar::OnLButtonDown(UINT nFlags, CPoint point) {
    RestoreFocus();
    if (m_nDragMode) return;
    if (g_TradeTab == 4 || !IsFloating()) {
        // A press on the splitter or top edge starts a drag and is kept from the base class, which
        // gets the other presses.
        if (const int nCode = HitTest(point)) {
            BeginDrag(nCode);
            return;
        }
    }
    CSizingDialogBar::OnLButtonDown(nFlags, point);
}

void CTradeBar::OnMouseMove(UINT nFlags, CPoint point) {
    // A top-edge drag shows nothing on the way; the new height is applied on release.
    if (m_nDragMode == kTopEdgeHit) return;
    if (IsFloating() || point.y > 2) {
        if (g_TradeTab == 4 && m_nLeftListWidth > 0) {
            // If another window took the capture, the release may never arrive here, so the drag
            // ends and its line is erased.
            if (m_nDragMode && CWnd::GetCapture() != this) EndDrag();
            if (m_nDragMode == kSplitterHit) {
                // The old line is erased at its own x before the new one is drawn.
                if (m_nTrackingX) DrawSplitterTrack(m_nTrackingX);
                m_nTrackingX = point.x;
                DrawSplitterTrack(m_nTrackingX);
            } else {
                SetHitCursor(HitTest(point));
            }
        }
        CSizingDialogBar::OnMouseMove(nFlags, point);
        return;
    }
    if (!m_nDragMode) SetHitCursor(HitTest(point));
}

void CTradeBar::OnLButtonUp(UINT nFlags, CPoint point) {
    // EndDrag clears the mode, so it is saved first to tell which drag has ended.
    const BYTE nDrag = m_nDragMode;
    EndDrag();
    if (nDrag == kSplitterHit) {
        CRect client;
        GetClientRect(&client);
        const int w = client.Width();
        // Each side must keep more than 60 pixels; a release nearer to an edge leaves the old
        // split.
        if (w > 0 && point.x > 60 && w - point.x > 60) {
            const bool bFloating = IsFloating() != FALSE;
            const int g = bFloating ? 0 : 9;
            m_nLeftListWidth = point.x - (g + 6);
            // The layout gives the left list this share of its own width, so the ratio is taken
            // over that width: the list stays where it was released.
            const int nLayoutWidth = bFloating ? w - 2 : w - 10;
            // The layout truncates to whole pixels, and the added half keeps a rounding error from
            // costing one: 400.5 / 990 times 990 gives 400 again.
            m_dListRatio = (m_nLeftListWidth + 0.5) / nLayoutWidth;
            RecalcLayout();
            Invalidate();
        }
    } else if (nDrag == kTopEdgeHit) {
        // y counts from the bar's top and is negative above it: a release at -30 turns a height of
        // 200 into 230.
        m_sizeDocked.cy -= point.y;
        if (CFrameWnd* pFrame = MainFrameWnd()) pFrame->RecalcLayout();
        return;
    }
    CSizingDialogBar::OnLButtonUp(nFlags, point);
}

// ---- keyboard mode ----------------------------------------------------------------------------

LRESULT CTradeBar::OnTradeKey(WPARAM wParam, LPARAM) {
    const UINT key = (UINT)wParam;
    // Accepts the digit on the main row and on the keypad: 3 matches codes 51 and 99.
    const auto digit = [key](int n) { return key == (UINT)('0' + n) || key == (UINT)(VK_NUMPAD0 + n); };
    if (key == VK_TAB) {
        if (CBasePageView* pView = ActivePageView()) pView->SetFocus();
        return 0;
    }
    if (digit(1) || digit(2)) {
        if (m_pSidePanel && m_pSidePanel->GetSafeHwnd()) m_pSidePanel->ShowWindow(SW_HIDE);
        if (m_pQuickPanel && m_pQuickPanel->GetSafeHwnd()) m_pQuickPanel->ShowWindow(SW_SHOW);
        m_nFocusMode = 3;
        OpenQuickPanel(digit(1) ? 0 : 1);
        return 0;
    }
    // Stays -1 for keys without a tab, such as 7 and 9, which are then ignored.
    int nTab = -1;
    if (digit(3)) {
        g_KbdOrderFilter = 1;
        nTab = 2;
    } else if (digit(4)) {
        nTab = 3;
    } else if (digit(5)) {
        nTab = 1;
    } else if (digit(6)) {
        g_KbdOrderFilter = 0;
        nTab = 2;
    } else if (digit(8)) {
        nTab = 0;
    }
    if (nTab < 0) return 0;
    m_nFocusMode = 1;
    // Keys 3 and 6 both lead to tab 2 and differ only in the filter, set above. If that tab is
    // already open, SelectTab is skipped and the list must be refilled instead.
    if (g_TradeTab != nTab) SelectTab((unsigned)nTab);
    else if (nTab == 2 && m_pDlgList) m_pDlgList->SetKind(2);  // the new filter applies
    if (m_pSidePanel && m_pSidePanel->GetSafeHwnd()) m_pSidePanel->ShowWindow(SW_HIDE);
    if (m_pDlgList && m_pDlgList->GetSafeHwnd()) m_pDlgList->ShowWindow(SW_SHOW);
    RestoreFocus();
    return 0;
}

// ---- the one-key strip ------------------------------------------------------------------------

bool CTradeBar::OneKeyContract(CodeItem& code, const FuturesContractRecord*& pContract) {
    // Works on a copy, so the lookup leaves m_OneKeyCode alone. On success code.index is valid for
    // both the contract and the quote table, which callers rely on.
    code = m_OneKeyCode;
    pContract = nullptr;
    if (!code.key.market || IsStockKey(&code.key) || !FindInstrument(&code, false)) return false;
    if (code.index < 0 || code.index >= g_FuturesCount || !g_FuturesContracts || !g_FuturesQuotes) return false;
    pContract = &g_FuturesContracts[code.index];
    return true;
}

void CTradeBar::SetPriceButton(int nId, double dPrice, int nDecimals, const char* pszSide) {
    char price[64];
    if (nDecimals > 0) FormatAmountText(dPrice, (int16_t)nDecimals, price, 1);
    else FormatWholeText(dPrice, price, sizeof price);
    CString text;
    // The price comes first, then one blank and the side. OnPriceSpin reads the price back up to
    // that blank, so this form must stay.
    text.Format("%s %s", price, pszSide);
    CString old;
    GetDlgItemText(nId, old);
    // The strip is refreshed repeatedly; skipping an equal text spares the button needless
    // repainting.
    if (old != text) SetDlgItemText(nId, text);
}

void CTradeBar::RefreshOneKeyStrip() {
    if (!g_OneKeyMode || !m_hWnd) return;
    // 1.
    CBasePageView* pView = ActivePageView();
    const CodeItem* pCode = pView ? pView->GetCurrentCode() : nullptr;
    bool bUnchanged = false;
    if (pCode && m_OneKeyCode.key.market && std::memcmp(&pCode->key, &m_OneKeyCode.key, sizeof(InstrumentKey)) == 0) {
        bUnchanged = true;
    } else if (!pCode || pCode->key.market < '0' || pCode->key.market > '?') {
        m_OneKeyCode = CodeItem {};
    } else {
        m_OneKeyCode = *pCode;
        CodeItem code = m_OneKeyCode;
        InstrumentRecord* pRecord = FindInstrument(&code, false);
        char id[32] = {};
        // For an unknown instrument the id stays empty, which clears the name and prevents the
        // margin query.
        if (pRecord) GetExchangeInstrumentId(pRecord, code.index, id);
        SetDlgItemText(IDC_ONE_KEY_NAME, id);
        const FuturesContractRecord* pContract =
            (g_FuturesContracts && code.index >= 0 && code.index < g_FuturesCount) ? &g_FuturesContracts[code.index] : nullptr;
        {
            // The session belongs to the account record, so it is used only while the table is
            // locked.
            CSingleLock lock(&m_mtxAccounts, TRUE);
            if (m_arAccounts.GetSize() > 0) {
                int i = CurrentAccountIndex();
                if (i < 0 || i >= m_arAccounts.GetSize()) i = 0;
                AccountRecord& account = m_arAccounts[i];
                // Asks for a margin ratio only when a CTP session can answer, the account has a
                // trading code for the market and no ratio is known yet.
                if (account.IsCtp() && account.pCtpSession && account.pCtpSession->m_pSpi && *id
                    && account.HasTradingCode(code.key.market) && !FindRatioEntry(account.pMarginRatios.get(), code.key)) {
                    account.pCtpSession->m_pSpi->QueueMarginQuery(id);
                    account.pCtpSession->m_pSpi->QueryNextMarginRate();
                }
            }
        }
        // Written only when the contract changes, so lots typed by the user survive later
        // refreshes.
        if (const FutVarityRecord* pVariety = GetTradeVariety(pContract)) {
            char lots[16];
            std::snprintf(lots, sizeof lots, "%d", pVariety->defaultLots);
            SetDlgItemText(IDC_ONE_KEY_LOTS, lots);
        }
    }
    // 2.
    if (g_TradeBaseOptions[kOptionHotKeys] || !m_OneKeyCode.key.market || (bUnchanged && m_nOneKeyPriceMode == 0)) return;
    // 3.
    CodeItem code;
    const FuturesContractRecord* pContract;
    if (!OneKeyContract(code, pContract)) return;
    // 4.
    const int nDivisor = GetPriceDivisor(pContract->decimals);
    const FuturesQuote& q = g_FuturesQuotes[code.index];
    const FutVarityRecord* pVariety = GetTradeVariety(pContract);
    m_bOneKeyOverPrice = IsDlgButtonChecked(IDC_OVER_PRICE) ? 1 : 0;
    // 5.
    const int nTicks = m_nOneKeyPriceMode == 2 ? g_PriceMoreDots : m_nOneKeyPriceMode == 3 ? g_GuajiaMoreDots : 0;
    // Two ticks of 0.5 give an h of 1. Without a variety record h is 0 and the prices stay as
    // quoted.
    const double h = m_bOneKeyOverPrice ? nTicks * (pVariety ? pVariety->priceTick : 0) : 0;
    const OneKeyPrices prices = ComputeOneKeyPrices(m_nOneKeyPriceMode, q.word, nDivisor, h);
    // 6.
    SetPriceButton(IDC_ONE_KEY_BUY, prices.buy, pContract->decimals, "买");
    SetPriceButton(IDC_ONE_KEY_SELL, prices.sell, pContract->decimals, "卖");
}

void CTradeBar::OnPriceSpin(NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    const auto* p = reinterpret_cast<const NMUPDOWN*>(pNotify);
    CodeItem code;
    const FuturesContractRecord* pContract;
    if (p->iDelta == 0 || !OneKeyContract(code, pContract)) return;
    const bool bBuy = p->hdr.idFrom == IDC_BUY_SPIN;
    const int nButton = bBuy ? IDC_ONE_KEY_BUY : IDC_ONE_KEY_SELL;
    CString text;
    GetDlgItemText(nButton, text);
    const int blank = text.Find(' ');
    // The button's text is the only store of the price: "3501.5 买" gives 3501.5.
    double price = std::atof((blank >= 0 ? text.Left(blank) : text).c_str());
    const FutVarityRecord* pVariety = GetTradeVariety(pContract);
    const double tick = pVariety ? pVariety->priceTick : 0;
    // A negative delta is the up arrow. The price moves by one tick whatever the delta's size:
    // from 3501.5 with a tick of 0.5 it goes to 3502.
    price += p->iDelta < 0 ? tick : -tick;
    SetPriceButton(nButton, price, pContract->decimals, bBuy ? "买" : "卖");
}

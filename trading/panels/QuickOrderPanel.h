#pragma once
// The keyboard mode's quick order panel (dialog 1107, a child of the trade bar): a contract by
// its shorthand, lots and price typed one after the other with Enter, and the order goes out
// through the bar, which splits it into close today, close and open.
#include "framework/ColorButton.h"
#include "market/Instrument.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListCtrl.h"
#include "platform/dialogs/Dialog.h"
#include "trading/bar/TradeBar.h"
#include "trading/panels/OrderPanelRules.h"

// What a contract shorthand names.
enum QuickShorthand {
    QUICK_SHORTHAND_NONE,   // nothing: everything stays as it was
    QUICK_SHORTHAND_PAGE,   // blank: the active page's contract
    QUICK_SHORTHAND_FOUND,  // the contract in the output
};
// An exchange instrument id of five or more characters starting with a letter, else MM, YMM
// (the keypad default variety), NNMM, NNYMM or NNYYMM (variety NN of "FutVarityCli.dat"): the
// first contract of the futures table with the variety's key, the month and, when given, the
// year digit.
QuickShorthand ResolveQuickShorthand(const char* pszText, CodeItem& out);

// The lots the panel proposes for a side: the closable lots of today, else the closable lots of
// the side it closes; without any the lots stay, and 0 lots become the variety's default.
int ProposeQuickLots(int nSide, const int32_t (&closable)[CLOSE_COUNTS], int nLots, int nDefaultLots);

// The counter price of a side: the ask for a buy, the bid for a sell, the last price when that
// side is 0.
double QuickCounterPrice(int nSide, const PanelQuote& quote);

class CQuickOrderPanel : public CDialog {
public:
    explicit CQuickOrderPanel(CTradeBar* pOwner);

    // Side 0 buy, 1 sell, for the account of the word or the bar's current one: 1 opened.
    int Open(int nSide, const DWORD* pAccountWord);
    void RefreshQuote();
    void RequestAvailability();
    void ShowAvailability(int nMode);  // 0 show, 1 recompute openable, 2 reload the ratio too
    void ChangeContract();
    // Enter in the contract edit: the shorthand taken.
    void TakeShorthand();
    // Enter in the price edit: the order sent.
    void SendOrder();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- State, in the panel's order
    CListCtrl m_lstVarieties;    // 1422
    CColorButton m_btnSide;      // 1420
    CEdit m_edContract, m_edLots, m_edPrice;  // 1036, 1037, 1038
    double m_dBid { 0 }, m_dAsk { 0 };
    BYTE m_bFirstRefresh { 0 };
    double m_dMarginRatio { 0 };  // 0 unknown
    FutVarityRecord m_Varity {};  // a copy: the scratch records of the pool are reused
    const FutVarityRecord* pFutVarity { nullptr };
    int32_t m_nPriceDivisor { 1 };
    InstrumentRecord* m_pInstrument { nullptr };
    int32_t m_nOpenableLots { -1 };
    // The result fields the bar sends from (account, contract, side, lots, price, closable lots).
    QuickPanelOrder m_Order;
    CTradeBar* m_pOwner;
    HWND m_hPriceEdit { nullptr }, m_hContractEdit { nullptr };
    // The user typed the price: the quote no longer moves it.
    BYTE m_bPriceTyped { 0 };
    BYTE m_bShowingPrice { 0 };

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnFieldFocus(UINT nId);
    void OnPriceChange();
    void OnSideClick();
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    LRESULT OnAccountChangedMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnFundsChangedMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnOrderAnswerMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    AccountRecord* Account() const;
    PanelQuote ReadQuote() const;
    void ShowPriceIn(UINT nId, double dValue);
    void TakeContract(const CodeItem& code, bool bAgain);
    void BackToFunctionPanel();
    void ShowSide();
};

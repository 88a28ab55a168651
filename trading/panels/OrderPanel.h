#pragma once
// The floating order-entry panel "Lirano下单" of the trade bar: account, contract, side, offset,
// lots and price (typed, clicked from the quote or linked to it), optional trigger and stops.
// It places nothing itself: an accepted order button stores the input in the result fields
// and reports OK to the bar, which sends the order.
#include "framework/ColorButton.h"
#include "framework/FloatingPanel.h"
#include "framework/HotkeyComboBox.h"
#include "market/Instrument.h"
#include "platform/controls/Edit.h"
#include "platform/core/Collections.h"
#include "trading/book/Account.h"
#include "trading/book/OrderBookRecords.h"
#include "trading/panels/OrderPanelRules.h"

class CTradeBar;

// Every panel of the order family reports with this id.
constexpr UINT ORDER_PANEL_ID = 2288;
// Mode bytes: bit 0 an ordinary panel (may stay open after sending), bit 7 the multi-account
// panel, 0x40 the spread panel.
enum : BYTE { ORDER_PANEL_SINGLE = 0x01, ORDER_PANEL_MULTI = 0x81, ORDER_PANEL_SPREAD = 0x40 };
// Dialogs: price row first, lots row first (trade option 17).
enum { IDD_ORDER_PANEL = 259, IDD_ORDER_PANEL_LOTS_FIRST = 1110, IDD_SPREAD_PANEL = 1101 };
// What CollectInput leaves in the action field.
enum { ORDER_ACTION_SEND = 1, ORDER_ACTION_PARK = 100 };
// Order kinds (the order records' attribute bits).
enum : BYTE { ORDER_KIND_NORMAL = 0, ORDER_KIND_FAK = 1, ORDER_KIND_FOK = 2, ORDER_KIND_TAS = 4, ORDER_KIND_GIS = 8 };

class COrderPanel : public CFloatingPanel {
public:
    COrderPanel(CArray<AccountRecord>* pAccounts, const CodeItem* pCode, UINT nDialogId, BYTE nMode,
                const DWORD* pPreferredAccount, CTradeBar* pOwner);
    ~COrderPanel() override;

    // ---- Virtual operations, in slot order
    virtual void RefreshQuote();
    virtual void RequestAvailability(AccountRecord* pAccount, int bReset);
    virtual void ShowAvailability(int nMode);  // 0 show, 1 recompute openable, 2 reload the ratio too
    virtual void OnOpenableAnswer(DWORD nAccountWord, DWORD nAnswer);
    virtual void OnAccountChanged(DWORD nAccountWord, DWORD nIgnored);
    virtual void OnFundsChanged(DWORD nAccountWord, DWORD nIgnored);
    virtual void SetInitialFocus();
    virtual void ApplyOffset();
    virtual int CollectInput(UINT nButton);  // 0 accepted, -1 refused

    void ClearLots();
    void ChangeContract();
    void StepField(int nKind, int nDirection);
    void OnConditionCheck(UINT nBox);
    int IsKeyForPopup(MSG* pMsg) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The last price of the contract in currency units (0 without one).
    double LastPrice() const;
    // The chosen account, or null when the index lies outside the table.
    AccountRecord* ChosenAccount() const;
    bool IsModifying() const { return m_nModifiedIndex >= 0 || m_nManualCloseIndex >= 0; }

    // ---- State, in the panel's order
    BYTE m_bFirstRefresh { 0 };
    BYTE m_nModifyMarker { 1 };      // 2 while OnInitDialog of a modifying panel runs
    BYTE m_nPriceLink { 0 };         // PriceLink
    CArray<AccountRecord>* m_pAccounts;
    CColorButton m_btnReverse;       // 1045
    CColorButton m_btnSend;          // 1044
    CHotkeyComboBox m_cbAccount;     // 1027
    CHotkeyComboBox m_cbSide;        // 1028
    CHotkeyComboBox m_cbOffset;      // 1029
    CHotkeyComboBox m_cbPriceLink;   // 1032
    char m_szInstrumentId[31] {};
    int32_t m_nLots { 0 };
    double m_dPrice { 0 };           // 0: a market order
    int32_t m_nOffset { 0 };         // OFFSET_OPEN, OFFSET_CLOSE, OFFSET_CLOSE_TODAY
    int32_t m_nOffsetAtFocus { -1 };
    BYTE m_nSide { 0 };              // 0 buy, 1 sell
    BYTE m_bSpeculation { 1 };       // 0 hedge ("保值&B" checked)
    BYTE m_nTriggerDirection { 0 };  // 0 "<=", 1 ">="
    BYTE m_nStopFlags { 0 };         // STOP_TRAILING, STOP_LOSS, STOP_TAKE_PROFIT, STOP_TRIGGER
    BYTE m_nOrderKind { 0 };         // ORDER_KIND_*
    BYTE m_nExchangeSlot { 0 };
    double m_dTrailingDistance { 0 };
    double m_dStopLossPrice { 0 };
    double m_dTakeProfitPrice { 0 };
    double m_dTriggerPrice { 0 };
    int32_t m_tRefreshDue { 0 };
    BYTE m_bSimpleForm { 0 };
    int16_t m_nManualCloseIndex { -1 };
    int16_t m_nModifiedIndex { -1 };
    double m_dBid { 0 };
    double m_dAsk { 0 };
    // The panel's own copy: the scratch variety records of the pool are reused in turn.
    FutVarityRecord m_Varity {};
    const FutVarityRecord* pFutVarity { nullptr };  // &m_Varity, or null without a record
    double m_dTick { 0 };
    BYTE m_nDecimals { 0 };
    int32_t m_nPriceDivisor { 1 };
    int16_t m_nAccountIndex { -1 };
    // The chosen account's key (each row of the account box keeps its account's word): accounts
    // come and go while the panel is open, so the index is only where to look first.
    WORD m_nAccountKey { 0 };
    int32_t m_nAction { 0 };         // ORDER_ACTION_*, 0 before CollectInput
    BYTE m_bReverse { 0 };
    const DWORD* m_pPreferredAccount { nullptr };  // high half: the key of the account to preselect
    CodeItem m_Contract {};
    InstrumentRecord* m_pInstrument { nullptr };
    const FuturesContractRecord* m_pContract { nullptr };
    HWND m_hEnterButtons[4] {};      // send, reverse, park, cancel
    struct ArrowField {
        HWND hWnd;
        int16_t nStepKind;
    } m_ArrowFields[6] {};
    HWND m_hContractEdit { nullptr };
    int32_t m_nOpenableLots { 0 };   // -1 unknown
    int32_t m_nClosable[CLOSE_COUNTS] {};
    CTradeBar* m_pOwner;
    double m_dMarginRatio { 0 };     // 0 unknown
    BYTE m_nLotsRule { 0 };          // 0 keep; 1, 2 see ApplyLotsRule
    BYTE m_nMode;
    // Set by the bar's openers: the stage of the record being modified, and the origin block
    // an order made from another order carries on (a manual close).
    BYTE m_nModifiedStage { 0 };
    BYTE m_bOrigin { 0 };
    BYTE m_nOriginFlags { 0 };
    BYTE m_nOriginStage { 0 };
    int16_t m_nOriginIndex { 0 };

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnOrderButton(UINT nId);
    void OnAccountSelect();
    void OnSideChange();
    void OnOffsetKillFocus();
    void OnOrderKindChange();
    void OnPriceLinkChange();
    void OnConditionBox(UINT nId);
    void OnLotButton(UINT nId);
    void OnSpin(UINT nId, NMHDR* pNotify, LRESULT* pResult);
    void OnFieldFocus(UINT nId);
    void OnQuoteClick(UINT nId);
    void OnOpenableClick();
    void OnClosableClick();
    void OnContractKillFocus();
    void OnContractPicked();
    LRESULT OnPopupNotice(WPARAM wParam, LPARAM lParam);
    LRESULT OnAccountChangedMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnFundsChangedMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnOrderAnswerMessage(WPARAM wParam, LPARAM lParam);
    // The refusal of an input: its box, then the focus to the field; -1 for CollectInput.
    int Refuse(const char* pszText, UINT nFocus);
    DECLARE_MESSAGE_MAP()

private:
    // Contract resolution: the copy, its records, decimals, tick and divisor.
    bool ResolveContract();
    void FillAccountBox();
    // The account box's selection into the index and the key.
    void TakeAccountChoice();
    void ApplySimpleForm();
    void ShowPriceIn(UINT nId, double dValue);
    double FieldNumber(UINT nId, bool* pValid = nullptr);
    void SelectOrderKindOfSlot();
    void ColourButtons();
    void TakeLots(int nLots);
    void ShowConditionRow(UINT nBox, bool bShow);
    PanelQuote ReadQuote() const;
    bool IsSpread() const { return m_nMode == ORDER_PANEL_SPREAD; }
    bool IsMulti() const { return m_nMode == ORDER_PANEL_MULTI; }
};

// The order-kind box choices per exchange slot and the price-link choices of the ordinary and
// spread panels live in the frame's settings (g_FakFlags, g_TaBidAsk2WtPrice).
extern BYTE g_SpreadPriceLink;

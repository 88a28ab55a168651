#pragma once
// "止盈止损设置" (dialog 1113): the stop loss, take profit and trailing stop of a filled opening
// order or of a position. It only collects the settings; the trade bar writes them into the
// order and the conditional order that watches them.
#include "market/Instrument.h"
#include "platform/core/String.h"
#include "platform/dialogs/Dialog.h"
#include "trading/book/OrderBookRecords.h"

class CStopProfitDlg : public CDialog {
public:
    // With a record: its contract, fill price and filled lots; nMode 0 an order, else a position.
    CStopProfitDlg(const OrderRecord* pRecord, BYTE nMode, CWnd* pParent);

    // Steps a field one step (lots by 1, prices by a tick); a positive direction subtracts.
    void StepField(UINT nField, int nDirection);
    // Shows or hides a stop's edit and spin with its box and, when checked, proposes its default.
    void OnConditionCheck(UINT nBox);

    CString m_strDescription;       // 1397, set before the dialog runs
    double m_dTrailDistance { 0 };  // results
    double m_dStopLoss { 0 };
    double m_dTakeProfit { 0 };
    double m_dTriggerPrice { 0 };
    BYTE m_nStopFlags { 0 };        // STOP_TRAILING, STOP_LOSS, STOP_TAKE_PROFIT
    BYTE m_nTriggerDirection { 0 };
    int m_nResult { 0 };            // 16 when "撤 消" ended the dialog

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnBox(UINT nId);
    void OnRemove();
    void OnSpin(UINT nId, NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    double FieldNumber(UINT nField) const;
    void ShowPrice(UINT nField, double dValue);

    FutVarityRecord m_Variety {};   // a copy: the pool's records are reused
    bool m_bHasVariety { false };
    double m_dTick { 1 };
    BYTE m_nDecimals { 0 };
    int32_t m_nPriceDivisor { 1 };
    CodeItem m_Contract {};
    const InstrumentRecord* m_pInstrument { nullptr };
    double m_dFillPrice { 0 };
    int32_t m_nLots { 0 };
    OrderRecord m_Copy {};
    BYTE m_nMode { 0 };
    HWND m_hEnterButtons[3] {};
    struct ArrowField {
        HWND hWnd;
        UINT nField;
    } m_ArrowFields[6] {};
};

// The stop flags of the last dialog ended with OK: the boxes a dialog for an order without a
// stop record starts with.
extern BYTE g_LastStopChoice;

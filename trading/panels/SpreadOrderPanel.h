#pragma once
// The spread order panel "套利下单": two legs bought and sold in a fixed ratio, opened when the
// spread of the chosen direction reaches the trigger spread, with stop-loss, take-profit and
// trailing-stop spreads. It shows the live spreads of both directions and the copies the funds
// allow; on OK the bar makes or changes the arbitrage order.
#include "trading/panels/OrderPanel.h"

class CSpreadOrderPanel : public COrderPanel {
public:
    CSpreadOrderPanel(CArray<AccountRecord>* pAccounts, const DWORD* pPreferredAccount, CTradeBar* pOwner);

    void RefreshQuote() override;
    void RequestAvailability(AccountRecord* pAccount, int bReset) override;
    void ShowAvailability(int nMode) override;
    void OnOpenableAnswer(DWORD nAccountWord, DWORD nAnswer) override;
    void OnAccountChanged(DWORD, DWORD) override {}
    void OnFundsChanged(DWORD, DWORD) override {}

    // What a leg refers to while the panel is open: kept beside the leg, so the leg's bytes
    // copied to and from an arbitrage order never carry an address.
    struct LegRefs {
        const int32_t* pQuote { nullptr };            // the quote's words, null without a contract
        const FutVarityRecord* pVariety { nullptr };  // the variety list's entry, or null
        double dMarginRatio { 0 };
    };

    // Resolves the legs' contracts: quotes, varieties, instrument ids, the panel's decimals and
    // divisor, the common variety and the tick. Subscribes the legs' contracts.
    void ResolveLegs();
    // The two spreads of the legs' quotes: buying A and selling B (1067), selling A and buying B
    // (1066); false while a leg has no quote.
    bool ReadSpreads(double& dUp, double& dDown);
    // Margin per copy at the legs' day highs, or 0 while a leg misses its price or ratio.
    double MarginPerCopy() const;
    // The ratio an edit holds: 1 outside 1..1000.
    static int16_t RatioOf(const char* pszText);

    ArbitrageLeg m_Legs[2] {};
    LegRefs m_LegRefs[2] {};
    int16_t m_nLegCount { 2 };
    int32_t m_nOpenableCopies { -1 };

protected:
    BOOL OnInitDialog() override;
    void OnRatioChange(UINT nId);
    DECLARE_MESSAGE_MAP()
};

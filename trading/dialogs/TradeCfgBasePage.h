#pragma once
// The base page of the trade settings (dialog 1102): the 27 option bytes of "TaBaseCfg.dat",
// the trading keys of the trade INI's [System], the sound switch and the one-click hot keys.
#include <utility>
#include <vector>

#include "framework/HotkeyComboBox.h"
#include "market/TradeState.h"
#include "platform/dialogs/PropertySheet.h"

class CTradeCfgBasePage : public CPropertyPage {
    DECLARE_DYNCREATE(CTradeCfgBasePage)
public:
    CTradeCfgBasePage();

    // OnOK; FALSE keeps the sheet open when a settings file could not be written.
    BOOL OnApply() override;
    void OnOK() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnHotKeyChange(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    void StoreOptions();          // steps 1-4: the option bytes and "TaBaseCfg.dat"
    void StorePriceDigits();      // step 5
    void StoreKeypadVariety();    // step 6
    void StoreOverPriceDots();    // step 7
    void StoreAutoCancelSecs();   // step 8
    void StoreFocusField();       // step 9
    void WriteSystemKey(const char* pszKey, const char* pszValue);
    void RetryUnsavedKeys();
    void NoteFailedWrite(const char* pszFile);

    CHotkeyComboBox m_cbFocus;    // 1435
    int m_nOptions[TRADE_BASE_OPTION_COUNT] {};
    int m_nRiskFormula { 0 };     // radio 1273 / 1274 (option 15)
    int m_nFontSize { 0 };        // 1432 (option 21)
    BYTE m_nPriceDigits { 2 };    // 1421
    CString m_strVariety;         // 1422
    int m_nGuajiaDots { 0 };      // 1423
    int m_nAutoCancelSecs { 9 };  // 1424
    int m_nPriceDots { 0 };       // 1425
    int m_nSoundOff { 0 };        // 1130
    bool m_bFillingHotKeys { false };
    // A write that failed is tried again at the next OK even when nothing else changed.
    bool m_bOptionsUnsaved { false };
    std::vector<std::pair<CString, CString>> m_unsavedKeys;  // [System] key, value
    CString m_strFailedFiles;
};

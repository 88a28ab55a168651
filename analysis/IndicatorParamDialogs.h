#pragma once
// The integer parameters of the built-in MIKE (dialog 119, one day count 1..365) and tick
// volume (dialog 145, two average lengths 0..365, 0 switching that average off) indicators,
// kept per period key in the main configuration file.
#include "platform/core/String.h"
#include "platform/dialogs/Dialog.h"

// Up to nMax integers of a ";"-list key of vmClient.cfg; 0 when the key is absent.
int ReadIniIntValues(const char* section, const char* key, int* pValues, int nMax);
void WriteIniIntValues(const char* section, const char* key, const int* pValues, int nCount);

class CIndicatorIntParamDlg : public CDialog {
public:
    // nCount 1: dialog 119 with the default 25; 2: dialog 145 with 5 and 10.
    CIndicatorIntParamDlg(const char* pszSection, const char* pszKey, int nCount, CWnd* pParent = nullptr);

    CString m_strSection;  // the indicator's name
    CString m_strKey;      // its parameter key
    int m_nValues[2] {};
    int m_nCount { 1 };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

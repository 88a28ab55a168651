#pragma once
// Dialog 304 edits a formula indicator's parameters, shown lines and line colours, applying each
// change to the indicator at once. The integer parameters of the built-in MIKE (dialog 119, one day count 1..365) and tick
// volume (dialog 145, two average lengths 0..365, 0 switching that average off) indicators,
// kept per period key in the main configuration file.
#include <vector>

#include "framework/GridCtrl.h"
#include "platform/core/String.h"
#include "platform/dialogs/Dialog.h"

struct CompiledFormula;
struct FormulaIndexRecord;
class CTechObjFormer;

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

class CIndicatorParamDlg : public CDialog {
public:
    // The current values are copied (six); the colours of the listed lines (none: no colour
    // grid) with their line indexes. Without an owner nothing is applied while the dialog is open.
    CIndicatorParamDlg(FormulaIndexRecord* pRecord, CompiledFormula* pFormula, const float* pCurrent,
                       const std::vector<COLORREF>* pColours, const std::vector<int>* pLines,
                       CTechObjFormer* pOwner, CWnd* pParent = nullptr);

    FormulaIndexRecord* m_pRecord;
    CompiledFormula* m_pFormula;
    CTechObjFormer* m_pOwner;
    CString m_strVisibleLines;
    int m_bPersonalOnly { 1 };
    int m_bMovingAverage { 0 };
    float m_fCurrent[6] {};
    float m_fDefault[6] {};
    float m_fAtOpen[6] {};
    int m_nParamCount { 0 };
    bool m_bHasColours { false };
    std::vector<COLORREF> m_Colours;
    std::vector<int> m_Lines;
    BYTE m_bChanged { 0 };
    BYTE m_bRedrawPane { 0 };

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnSpin(UINT nID, NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnMovingAverage();
    afx_msg void OnVisibleLinesChange();
    afx_msg void OnColourDblClk(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnShowNotes();
    DECLARE_MESSAGE_MAP()

private:
    // The rows of the parameters shown, the first one only with the moving-average option on.
    void ShowParamRows();
    bool RowShown(int i) const;
    float Clamp(int i, float value) const;
    BYTE VisibleLinesByte() const;
    void ApplyToOwner();

    CGridCtrl m_Grid;
    bool m_bOptionShown { false };
    BYTE m_nVisibleAtOpen { 0 };
    int m_bMovingAtOpen { 0 };
    std::vector<COLORREF> m_ColoursAtOpen;
};

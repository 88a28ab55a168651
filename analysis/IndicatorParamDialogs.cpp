#include "analysis/IndicatorParamDialogs.h"

#include <algorithm>

#include "app/IniFile.h"
#include "platform/dialogs/DataExchange.h"

namespace {

enum : UINT { IDD_MIKE_PARAMS = 119, IDD_VOLUME_PARAMS = 145 };
enum { IDC_PARAM_FIRST = 1002, IDC_PARAM_SECOND = 1003 };

}  // namespace

int ReadIniIntValues(const char* section, const char* key, int* pValues, int nMax) {
    CArray<int, int> list;
    if (!ReadIniIntList(section, key, list)) return 0;
    const int n = std::min(nMax, list.GetSize());
    for (int i = 0; i < n; ++i) pValues[i] = list[i];
    return n;
}

void WriteIniIntValues(const char* section, const char* key, const int* pValues, int nCount) {
    CArray<int, int> list;
    for (int i = 0; i < nCount; ++i) list.Add(pValues[i]);
    WriteIniIntList(section, key, list);
}

CIndicatorIntParamDlg::CIndicatorIntParamDlg(const char* pszSection, const char* pszKey, int nCount, CWnd* pParent)
    : CDialog(nCount == 1 ? IDD_MIKE_PARAMS : IDD_VOLUME_PARAMS, pParent), m_strSection(pszSection),
      m_strKey(pszKey), m_nCount(nCount == 1 ? 1 : 2) {
    if (m_nCount == 1) {
        m_nValues[0] = 25;
    } else {
        m_nValues[0] = 5;
        m_nValues[1] = 10;
    }
    ReadIniIntValues(m_strSection, m_strKey, m_nValues, m_nCount);
}

void CIndicatorIntParamDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // MIKE needs at least one day; a volume average of 0 days is switched off.
    const int low = m_nCount == 1 ? 1 : 0;
    DDX_Text(pDX, IDC_PARAM_FIRST, m_nValues[0]);
    DDV_MinMaxInt(pDX, m_nValues[0], low, 365);
    if (m_nCount == 2) {
        DDX_Text(pDX, IDC_PARAM_SECOND, m_nValues[1]);
        DDV_MinMaxInt(pDX, m_nValues[1], low, 365);
    }
}

void CIndicatorIntParamDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    WriteIniIntValues(m_strSection, m_strKey, m_nValues, m_nCount);
    EndDialog(IDOK);
}

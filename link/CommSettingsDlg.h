#pragma once
// The communication settings: the numbered station list of one INI section ("可选站数",
// "当前站", "Name%d", "Address%d", "Port%d"), edited in place (dialog 128). Additions, changes
// and deletions are written when they are made; OK writes the chosen station as "当前站".
#include "link/LinkDialog.h"
#include "platform/controls/ComboBox.h"

class CCommSettingsDlg : public CLinkDialog {
public:
    CCommSettingsDlg(const char* pszSection, const char* pszIniPath, CWnd* pParent = nullptr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void OnAdd();
    void OnEdit();
    void OnDelete();

    CString ReadEntry(const char* pszKeyFormat, int n) const;
    void WriteEntry(int n, const CString& name, const CString& address, int port);
    // Entry from's key to entry to, as text; a key the entry lacks stays missing.
    void MoveKey(const char* pszKeyFormat, int from, int to);
    void DeleteEntry(int n);
    int ReadInt(const char* pszKey, int def) const;
    void WriteInt(const char* pszKey, int value);
    static CString Line(const CString& name, const CString& address);

    CString m_strSection;
    CString m_strIniPath;
    CComboBox m_List;  // 1072: one line per entry, in number order
};

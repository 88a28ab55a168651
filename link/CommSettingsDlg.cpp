/*
 * Edits a numbered station list in an INI section, with the combo box as its mirror: line n shows
 * entry n, so a selection index doubles as the number in the keys. OnInitDialog fills the box from
 * the file; OnAdd, OnEdit and OnDelete, reached through OnCommand, then change file and box
 * together and keep the numbers without gaps from 0. OnOK stores just the selected index, so
 * cancelling does not take back earlier edits.
 */
#include "link/CommSettingsDlg.h"

#include <algorithm>

#include "link/AddServerDlg.h"
#include "platform/core/Ini.h"

namespace {

// More entries than anybody keeps; a damaged count must not make the list endless.
constexpr int kMaxStations = 1000;
// Read as the default of a key, it tells a missing key from an empty one.
const char kMissing[] = "\x01";

CString Key(const char* pszFormat, int n) {
    CString key;
    key.Format(pszFormat, n);
    return key;
}

}  // namespace

CCommSettingsDlg::CCommSettingsDlg(const char* pszSection, const char* pszIniPath, CWnd* pParent)
    : CLinkDialog(IDD_COMM_SETTINGS, pParent), m_strSection(pszSection), m_strIniPath(pszIniPath) {}

void CCommSettingsDlg::DoDataExchange(CDataExchange* pDX) {
    CLinkDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1072, m_List);
}

BOOL CCommSettingsDlg::OnInitDialog() {
    CLinkDialog::OnInitDialog();
    int count = std::clamp(ReadInt("可选站数", 0), 0, kMaxStations);
    for (int n = 0; n < count; ++n) m_List.AddString(Line(ReadEntry("Name%d", n), ReadEntry("Address%d", n)));
    // A missing key gives -1, which selects nothing; OnOK then insists on a choice if the list has
    // lines.
    m_List.SetCurSel(ReadInt("当前站", -1));
    return TRUE;
}

BOOL CCommSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // BN_CLICKED is 0, the same high word a menu command carries; a control's notification is told
    // apart by its window handle in lParam.
    if (lParam && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case 1071: OnAdd(); return TRUE;
        case 1074: OnEdit(); return TRUE;
        case 1073: OnDelete(); return TRUE;
        default: break;
        }
    }
    return CLinkDialog::OnCommand(wParam, lParam);
}

void CCommSettingsDlg::OnAdd() {
    CAddServerDlg dlg(this);
    if (dlg.DoModal() != IDOK) return;
    // Numbers start at 0, so the count before the addition is the new entry's number. The box is
    // not sorted, and AddString puts the line at that same index.
    int n = m_List.GetCount();
    WriteEntry(n, dlg.m_strName, dlg.m_strAddress, CAddServerDlg::StoredPort(dlg.m_strPort));
    WriteInt("可选站数", n + 1);
    m_List.SetCurSel(m_List.AddString(Line(dlg.m_strName, dlg.m_strAddress)));
}

void CCommSettingsDlg::OnEdit() {
    int sel = m_List.GetCurSel();
    if (sel < 0) return;
    CAddServerDlg dlg(this);
    dlg.m_strName = ReadEntry("Name%d", sel);
    dlg.m_strAddress = ReadEntry("Address%d", sel);
    dlg.m_strPort.Format("%d", (int)GetPrivateProfileInt(m_strSection, Key("Port%d", sel), 8000, m_strIniPath));
    if (dlg.DoModal() != IDOK) return;
    WriteEntry(sel, dlg.m_strName, dlg.m_strAddress, CAddServerDlg::StoredPort(dlg.m_strPort));
    // The line is replaced at its own index, which keeps the box in step with the key numbers.
    m_List.DeleteString(sel);
    m_List.InsertString(sel, Line(dlg.m_strName, dlg.m_strAddress));
    m_List.SetCurSel(sel);
}

void CCommSettingsDlg::OnDelete() {
    int sel = m_List.GetCurSel();
    if (sel < 0) return;
    int count = m_List.GetCount();
    // Going upward, each entry is read before it is overwritten. With four entries and sel 1,
    // entry 2 moves to 1 and 3 to 2, then the leftover keys of entry 3 are removed.
    for (int n = sel + 1; n < count; ++n) {
        MoveKey("Name%d", n, n - 1);
        MoveKey("Address%d", n, n - 1);
        MoveKey("Port%d", n, n - 1);
    }
    DeleteEntry(count - 1);
    m_List.DeleteString(sel);
    WriteInt("可选站数", count - 1);
    // The later entries moved down: the current station keeps naming the same one, even when the
    // dialog is cancelled. When it was the deleted one, the first takes its place, as selected here.
    int current = ReadInt("当前站", -1);
    // With current 3 and sel 1 the same station is now number 2. A current number below sel needs
    // no change.
    if (current > sel && current < count) {
        WriteInt("当前站", current - 1);
    } else if (current == sel) {
        WriteInt("当前站", count > 1 ? 0 : -1);
    }
    m_List.SetCurSel(0);
}

void CCommSettingsDlg::OnOK() {
    int sel = m_List.GetCurSel();
    // An empty list may be confirmed: sel is then -1 and is stored as such.
    if (m_List.GetCount() > 0 && sel < 0) {
        MessageBox("请选择一主站!", "通讯设置", MB_OK);
        return;
    }
    WriteInt("当前站", sel);
    EndDialog(IDOK);
}

CString CCommSettingsDlg::ReadEntry(const char* pszKeyFormat, int n) const {
    return GetPrivateProfileCString(m_strSection, Key(pszKeyFormat, n), "", m_strIniPath);
}

void CCommSettingsDlg::WriteEntry(int n, const CString& name, const CString& address, int port) {
    CString text;
    text.Format("%d", port);
    WritePrivateProfileString(m_strSection, Key("Name%d", n), name, m_strIniPath);
    WritePrivateProfileString(m_strSection, Key("Address%d", n), address, m_strIniPath);
    WritePrivateProfileString(m_strSection, Key("Port%d", n), text, m_strIniPath);
}

void CCommSettingsDlg::MoveKey(const char* pszKeyFormat, int from, int to) {
    // kMissing comes back only when the key is absent; the null passed on for it below removes the
    // target key, so no value of the overwritten entry survives.
    CString value = GetPrivateProfileCString(m_strSection, Key(pszKeyFormat, from), kMissing, m_strIniPath);
    // A missing port must stay missing: an empty one would read as port 0.
    WritePrivateProfileString(m_strSection, Key(pszKeyFormat, to), value == kMissing ? nullptr : (const char*)value,
                              m_strIniPath);
}

void CCommSettingsDlg::DeleteEntry(int n) {
    for (const char* format : {"Name%d", "Address%d", "Port%d"}) {
        WritePrivateProfileString(m_strSection, Key(format, n), nullptr, m_strIniPath);
    }
}

int CCommSettingsDlg::ReadInt(const char* pszKey, int def) const {
    // The cast brings a default or stored -1 back from the unsigned result.
    return (int)GetPrivateProfileInt(m_strSection, pszKey, def, m_strIniPath);
}

void CCommSettingsDlg::WriteInt(const char* pszKey, int value) {
    CString text;
    text.Format("%d", value);
    WritePrivateProfileString(m_strSection, pszKey, text, m_strIniPath);
}

CString CCommSettingsDlg::Line(const CString& name, const CString& address) { return name + ":" + address; }

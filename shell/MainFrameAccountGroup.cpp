// Menu command 32919: an account-group import list becomes the group's enciphered group file.
#include <cstdio>
#include <cstring>
#include <string>

#include "market/AppPaths.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "shell/MainFrame.h"
#include "trading/book/Account.h"
#include "trading/book/TradeLoginIni.h"
#include "trading/ctp/CtpSession.h"
#include "trading/ctp/CtpText.h"
#include "trading/gateway/AccountGroupFile.h"
#include "trading/gateway/MachineKey.h"

namespace {

constexpr int ACCOUNT_IMPORT_SWITCH = 40527;  // the value of "LrAccImport" that enables the import
constexpr int IMPORT_LIST_MAX = 1 << 20;     // a list of accounts is a few lines

bool ReadImportList(const char* pszPath, std::string& text) {
    const LONGLONG size = GetFileSizeByName(pszPath);
    if (size < 0 || size > IMPORT_LIST_MAX) return false;
    FILE* f = FileOpen(pszPath, "rb");
    if (!f) return false;
    text.assign((size_t)size, '\0');
    const size_t n = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    text.resize(n);
    return true;
}

}  // namespace

void CMainFrame::ImportAccountGroup() {
    // 1.
    if (!m_pRootSplitter || (int)ProfileGetInt("System", "LrAccImport", 0) != ACCOUNT_IMPORT_SWITCH) return;
    // 2.
    CFileDialog dlg(TRUE, "txt", nullptr, OFN_HIDEREADONLY, "组帐户信息导入 (*.txt)|*.txt||", this);
    if (dlg.DoModal() != IDOK) return;
    // 3. The server table is the trade INI's, read here when no login read it yet.
    if (g_TradeServers.GetSize() == 0) LoadTradeLoginIni(g_TradeIniPath);
    std::string text;
    GroupImportList list;
    if (ReadImportList(dlg.GetPathName(), text)) list = ParseImportList(text, g_TradeServers.GetSize());
    WipeBytes(text.data(), text.size());
    std::string body;
    int nCount = 0;
    for (GroupImportLine& line : list.lines) {
        const BYTE nBroker = g_TradeServers[line.serverIndex].brokerIndex;
        if (nBroker >= g_BrokerTable.GetSize()) {
            WipeBytes(line.password, sizeof line.password);
            continue;
        }
        AccountRecord r;
        r.loginTime = (uint32_t)g_CurTimeT;
        r.brokerIndex = nBroker;
        r.brokerFlags = g_BrokerTable[nBroker].flags;
        std::memcpy(r.accountId, line.accountId, sizeof r.accountId);
        std::memcpy(r.password, line.password, sizeof r.password);
        std::strcpy(r.shortName, "_");
        r.exchangeCodes[0] = '0';
        r.accountSlot = (WORD)nCount;
        r.accountKey = (int16_t)FindOrAddAccountKey(nBroker, line.accountId);
        r.serverIndex = (int16_t)line.serverIndex;
        if (line.bWeight) r.weight = line.weight;
        AppendGroupLine(body, r);
        WipeBytes(r.password, sizeof r.password);
        WipeBytes(line.password, sizeof line.password);
        ++nCount;
    }
    // Lines left out are named, so that a typing error in the list is not silently lost.
    if (!list.skipped.empty()) {
        CString lines;
        for (int n : list.skipped) {
            CString one;
            one.Format(lines.IsEmpty() ? "%d" : ", %d", n);
            lines += one;
        }
        CString message;
        message.Format("组帐户信息文件第 %s 行有误, 已跳过。", (const char*)lines);
        AfxMessageBox(message);
    }
    // 4. Group numbers are 1..99, as the login dialog takes them.
    if (list.nGroup < 1 || list.nGroup > 99 || nCount == 0) {
        WipeBytes(body.data(), body.size());
        AfxMessageBox("原始组帐户信息文件有误, 组帐户信息导入失败!");
        return;
    }
    // 5. The second trade folder is made by the first trade login; an import may come before it.
    CreateDirectoryTree(g_Trade2Dir);
    const bool bWritten = WriteGroupFile(GroupFilePath(list.nGroup), body, nCount, g_MachineKey);
    WipeBytes(body.data(), body.size());
    if (!bWritten) {
        AfxMessageBox("原始组帐户信息文件有误, 组帐户信息导入失败!");
        return;
    }
    // 6.
    g_GroupImported = 1;
    AfxMessageBox("\t建议组帐户信息文件存放在U盘, 小心保存。\r\n\r\n组帐户信息导入成功。\r\n\r\n请马上登录该组, 再覆盖保存。请马上就做!!!");
}

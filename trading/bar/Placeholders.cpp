// Placeholders for the parts of the trade bar not built yet: the lists' row actions and the group
// files, doing what the frame, the trade events and the order panel may rely on and nothing more.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/Crc.h"
#include "trading/book/TradeEvents.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpText.h"
#include "trading/gateway/Des.h"
#include "trading/gateway/MachineKey.h"

// Until the arbitrage monitor is built its records hear nothing.
void CTradeBar::UpdateArbitrageFromOrder(int, bool) {}
// [ARB] until its issue lands: no arbitrage record is watched.
void CTradeBar::CheckArbitrageOrders() {}

// ---- What the trade lists call -----------------------------------------------------------
// The spread panel's modify mode and quick close come with their parts; until then they do
// nothing.
int CTradeBar::ConfirmOrder(const OrderRecord&, const AccountRecord*, BYTE, BYTE) { return 1; }
void CTradeBar::ModifyArbitrageOrder(int) {}
void CTradeBar::QuickClose(const CodeItem&, BYTE, const char*, double, int32_t, int32_t, BYTE, const DWORD*) {}

// Group files are not built: the group login accepts no account and ends at once.
void GroupLoginThread(GroupLoginBlock* pBlock) {
    pBlock->busy = 2;
    WipeBytes(pBlock->password, sizeof pBlock->password);
    pBlock->result = 0;
    CTradeBar* pBar = pBlock->pBar;
    pBlock->busy = 0;
    if (pBar) pBar->PostToBar(WM_TRADE_EVENT, TRADE_EVENT_GROUP_LOGIN_DONE, 0);
}

// Until one-key trading, the arbitrage monitor and the keyboard mode's quick panel are built
// their buttons and keys do nothing.
void CTradeBar::OneClickOrder(int) {}
void CTradeBar::NewArbitrageOrder() {}
void CTradeBar::OpenQuickPanel(int) {}

// [ACC] until [MUL] lands: the group file's path, body lines and writer.
CString GroupFilePath(int nGroup) {
    CString path;
    path.Format("%sTeam%02d.txt", (const char*)g_Trade2Dir, nGroup);
    return path;
}

void AppendGroupLine(std::string& body, const AccountData& a) {
    uint64_t codes = 0;
    for (int i = 7; i >= 0; --i) codes = (codes << 8) | a.exchangeCodes[i];
    uint32_t weightBits;
    std::memcpy(&weightBits, &a.weight, sizeof weightBits);
    char line[256];
    std::snprintf(line, sizeof line, "%d\t%.*s\t%.*s\t%.*s\t%" PRIx64 "\t%d\t%d\t%x\r\n", (int)a.brokerIndex,
                  (int)strnlen(a.accountId, sizeof a.accountId), a.accountId, (int)strnlen(a.password, sizeof a.password), a.password,
                  (int)strnlen(a.shortName, sizeof a.shortName), a.shortName, codes, (int)a.serverIndex, (int)a.accountKey, weightBits);
    body += line;
    WipeBytes(line, sizeof line);
}

bool WriteGroupFile(const char* pszPath, const std::string& body, int nCount, const BYTE key[8]) {
    const int nPlain = (int)body.size();
    std::vector<BYTE> file(100 + (size_t)((nPlain + 7) / 8 * 8));
    const uint32_t header[4] = { CrcUpdate(body.data(), nPlain), (uint32_t)nCount,
                                 (uint32_t)DesEncipherEcb(body.data(), nPlain, key, file.data() + 100), (uint32_t)nPlain };
    std::memcpy(file.data(), header, sizeof header);
    CFile f;
    const bool ok = f.Open(pszPath, CFile::modeCreate | CFile::modeWrite | CFile::modePrivate) && f.Write(file.data(), (UINT)file.size());
    WipeBytes(file.data(), file.size());
    if (!ok) WriteLogLine("写组帐户文件失败");
    return ok;
}

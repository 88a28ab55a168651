/*
 * Carries an account record from its login answer to its end and computes its risk figure. A login
 * answer sets the state and flags, and Close later saves what the next login can reuse before it
 * lets the sessions and ratios go. The order reference goes to the trade INI and the margin ratios
 * to a binary file headed by their trading day. The free functions work on a funds block or ratio
 * list passed in and keep no state.
 */
#include "trading/book/Account.h"

#include <cstdio>
#include <cstring>

#include "market/AppPaths.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/TradeState.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"

void AccountRecord::MarkLoginOk() {
    if (IsCtp()) state = ACCOUNT_STATE_CTP_READY;
    loginFlags |= ACCOUNT_LOGIN_OK;
}

void AccountRecord::MarkLoginFailed(time_t now) {
    state = ACCOUNT_STATE_FAILED;
    loginFlags |= ACCOUNT_LOGIN_FAILED;
    loginTime = (uint32_t)now;
}

void AccountRecord::Close() {
    // 1.
    if (pCtpSession) {
        WriteAccountState(SessionNextOrderRef(*pCtpSession));
        pCtpSession.reset();
    }
    // 2.
    pGatewayLink.reset();
    // 3. Not on a day whose trading day is another date (night sessions): a login after
    // midnight then asks for the ratios again.
    if (pMarginRatios && pMarginRatios->GetSize() > 0) {
        // The wall clock stands in while g_CurTime is still zero.
        const time_t now = g_CurTime.GetTime() ? g_CurTime.GetTime() : platform::Now();
        const CTime today(now);
        // 5 January 2024 gives 20240105; an unknown trading day, 0, matches no date, so nothing is
        // written.
        if (tradingDay == today.GetYear() * 10000 + today.GetMonth() * 100 + today.GetDay()) WriteMarginRatioFile();
    }
    pMarginRatios.reset();
}

void AccountRecord::WriteAccountState(int32_t nNextOrderRef) const {
    char key[64], value[40];
    // The id may fill its array with no terminator, so strnlen bounds it; the broker index keeps
    // equal ids at two brokers apart.
    std::snprintf(key, sizeof key, "%.*s_%d", (int)strnlen(accountId, sizeof accountId), accountId, (int)brokerIndex);
    // Reference 255 on that day becomes "ff 20240105".
    std::snprintf(value, sizeof value, "%x %d", (unsigned)nNextOrderRef, (int)tradingDay);
    WritePrivateProfileString("AccountState", key, value, g_TradeIniPath);
}

bool MarginRatioFilePath(const AccountData& account, CString& out) {
    char name[64];
    std::snprintf(name, sizeof name, "LrRatio%.*s_%d.dat", (int)strnlen(account.accountId, sizeof account.accountId), account.accountId,
                  (int)account.brokerIndex);
    if (!platform::IsSafeFileName(name)) return false;
    out = g_Trade2Dir + name;
    return true;
}

bool AccountRecord::WriteMarginRatioFile() const {
    CString path;
    if (!MarginRatioFilePath(*this, path)) {
        WriteLogLine("LrRatio: 帐号不能作文件名");
        return false;
    }
    // A fresh program folder has no second trade folder until something is written there.
    CreateDirectoryTree(g_Trade2Dir);
    CFile file;
    const int32_t day = tradingDay;
    const int n = pMarginRatios ? pMarginRatios->GetSize() : 0;
    // The day comes first, then the packed 26-byte entries; without entries the file is just the
    // four-byte day.
    const bool ok = file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::modePrivate) && file.Write(&day, sizeof day) &&
                    (n == 0 || file.Write(pMarginRatios->GetData(), (UINT)(n * sizeof(MarginRatioEntry))));
    if (!ok) {
        CString line;
        line.Format("写文件%s失败", (const char*)path);
        WriteLogLine(line);
    }
    return ok;
}

float RiskRatio(const AccountFunds& funds, bool bEquityOverMargin) {
    const double margin = funds.currentMargin + funds.deliveryMargin;
    const double equity = funds.dynamicEquity;
    if (bEquityOverMargin) return margin == 0 ? 10.0f : (float)(equity / margin);
    // Avoids dividing by zero; a margin below 2 counts as none.
    if (equity == 0) return margin >= 2 ? 999.0f : 0.0f;
    // Margin 25000 on equity 100000 gives 25; the inverse mode above gives 4.
    return (float)(margin / equity * 100);
}

void UpdateRiskRatio(AccountFunds& funds) {
    funds.riskRatio = RiskRatio(funds, g_TradeBaseOptions[15] != 0);
}

const MarginRatioEntry* FindRatioEntry(const CArray<MarginRatioEntry>* pList, const InstrumentKey& key) {
    if (!pList) return nullptr;
    for (const MarginRatioEntry& e : *pList) {
        if (std::memcmp(&e.code.key, &key, sizeof key) == 0) return &e;
    }
    return nullptr;
}

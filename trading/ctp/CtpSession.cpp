/*
 * Sets up and ends a CTP trading session and provides the helpers for its addresses, folder, log
 * lines and secrets. The session prepares its flow folder, creates the API, attaches the callback
 * object, subscribes, registers the addresses and only then starts the API. From there the
 * callbacks drive the login with the account data copied into the callback object. Ending runs the
 * other way round: the API is released first, then the callback object, which wipes its passwords.
 */
#include "trading/ctp/CtpSession.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "trading/book/Account.h"
#include "trading/ctp/CtpText.h"
#include "trading/ctp/CtpTradeBar.h"

int32_t g_CtpTradingDay = 0;
time_t g_CtpTradingDayTime = 0;
// While this is nonzero, every session created deletes its stored flow files first.
BYTE g_ClearCtpFlow = 0;
BYTE g_GroupImported = 0;

void WipeBytes(void* p, size_t n) {
    // Writes through a volatile pointer must be carried out; an ordinary fill of memory that is
    // not read again could be optimised away.
    volatile unsigned char* q = static_cast<volatile unsigned char*>(p);
    while (n--) *q++ = 0;
}

void WipeString(CString& s) {
    // The length is read before the buffer is opened, and releasing with 0 leaves the string
    // empty.
    const int n = s.GetLength();
    WipeBytes(s.GetBuffer(0), (size_t)n);
    s.ReleaseBuffer(0);
}

void CtpTrace(const char* format, ...) {
    // Longer lines are cut to 511 characters.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    WriteLogLine(line);
}

std::string CtpFlowFolder(WORD nAccountKey) {
    char key[16];
    // The trailing backslash matters: the session appends file names directly, so account key 12
    // gives a folder ending in "12\".
    std::snprintf(key, sizeof key, "%u\\", (unsigned)nAccountKey);
    return std::string((const char*)g_Trade2Dir) + key;
}

std::string CtpAddressWithProxy(const std::string& address) {
    // Kind 1 adds a "sock4" suffix and kind 2 a "sock5" one; any other kind returns the address
    // unchanged. The suffix carries the proxy's user and password.
    if (g_ProxyKind != 1 && g_ProxyKind != 2) return address;
    CString suffix;
    suffix.Format(" sock%c://%s:%s@%s:%d", g_ProxyKind == 1 ? '4' : '5', (const char*)g_ProxyUser, (const char*)g_ProxyPassword,
                  (const char*)g_ProxyAddress, g_ProxyPort);
    return address + (const char*)suffix;
}

// The addresses may carry the proxy's credentials: they are registered, never logged.
void RegisterCtpAddresses(CThostFtdcTraderApi* pApi, const std::vector<std::string>& frontAddresses, const char* pszBrokerId,
                          const char* pszAccountId, const char* pszServerAddress) {
    std::vector<std::string> addresses;
    for (const std::string& a : frontAddresses) addresses.push_back(CtpAddressWithProxy(a));
    // Only the exact text "Fens" selects name servers, and a null address means plain fronts. The
    // user information is registered ahead of the name servers.
    if (pszServerAddress && std::strcmp(pszServerAddress, "Fens") == 0) {
        CThostFtdcFensUserInfoField fens {};
        CopyText(fens.BrokerID, pszBrokerId);
        CopyText(fens.UserID, pszAccountId);
        fens.LoginMode = THOST_FTDC_LM_Trade;
        pApi->RegisterFensUserInfo(&fens);
        for (std::string& a : addresses) pApi->RegisterNameServer(a.data());
    } else {
        for (std::string& a : addresses) pApi->RegisterFront(a.data());
    }
    // The API was given these local copies, which may hold the proxy password, so they are cleared
    // before the vector releases them.
    for (std::string& a : addresses) WipeBytes(a.data(), a.size());
}

CCtpSession::CCtpSession(const std::vector<std::string>& frontAddresses, const char* pszBrokerId, const char* pszAuthCode,
                         const CtpSessionAccount& account, ICtpTradeBar* pTradeBar, const char* pszServerAddress) {
    const std::string folder = CtpFlowFolder(account.accountKey);
    if (!PathIsDirectory(folder.c_str())) CreateDirectoryTree(folder.c_str());
    // This has to happen before the API is created, since it opens these files. Without them the
    // resumed topics have no stored position to continue from.
    if (g_ClearCtpFlow) {
        for (const char* name : { "DialogRsp.con", "Private.con", "Public.con", "QueryRsp.con", "TradingDay.con" })
            DeleteFileQuiet((folder + name).c_str());
    }

    m_pApi = CThostFtdcTraderApi::CreateFtdcTraderApi(folder.c_str());
    m_pSpi = std::make_unique<CCtpTraderSpi>(pszAuthCode, m_pApi, pszBrokerId, account, pTradeBar);
    m_pApi->RegisterSpi(m_pSpi.get());
    m_pApi->SubscribePublicTopic(THOST_TERT_RESUME);
    m_pApi->SubscribePrivateTopic(THOST_TERT_RESUME);

    RegisterCtpAddresses(m_pApi, frontAddresses, pszBrokerId, account.accountId, pszServerAddress);
    // Init starts the API's thread, so the callback object, topics and addresses must all be in
    // place by now.
    m_pApi->Init();
}

CtpSessionAccount CtpSessionAccountOf(const AccountRecord& account, int32_t nStoredOrderRef) {
    CtpSessionAccount a;
    a.brokerIndex = account.brokerIndex;
    a.accountKey = (WORD)account.accountKey;
    a.group = account.groupNumber;
    CopyField(a.accountId, account.accountId);
    CopyField(a.password, account.password);
    a.storedTradingDay = account.tradingDay;
    a.storedOrderRef = nStoredOrderRef;
    return a;
}

CCtpSession::~CCtpSession() {
    // The API's thread ends before the callbacks it might still call go away.
    if (m_pApi) m_pApi->Release();
    m_pApi = nullptr;
    m_pSpi.reset();
}

// ---- the callback object's life ----------------------------------------------------------

CCtpTraderSpi::CCtpTraderSpi(const char* pszAuthCode, CThostFtdcTraderApi* pApi, const char* pszBrokerId,
                             const CtpSessionAccount& account, ICtpTradeBar* pTradeBar)
    : m_pApi(pApi), m_pTradeBar(pTradeBar) {
    // At most 16 characters: the code always ends within its field.
    CopyText(m_szAuthCode, pszAuthCode ? pszAuthCode : "");
    CopyText(m_szBrokerId, pszBrokerId ? pszBrokerId : "");
    m_nBrokerIndex = account.brokerIndex;
    m_nAccountKey = account.accountKey;
    m_nGroup = account.group;
    CopyField(m_szInvestorId, account.accountId);
    CopyField(m_szPassword, account.password);
    m_nStoredTradingDay = account.storedTradingDay;
    m_nStoredOrderRef = account.storedOrderRef;
    // This runs before Init, so the password is there when the login is sent. If it stays empty,
    // SendUserLogin leaves the field out.
    if (m_pTradeBar) m_pTradeBar->TakeOneTimePassword(m_szOneTimePassword, (int)sizeof m_szOneTimePassword);
}

CCtpTraderSpi::~CCtpTraderSpi() {
    WipeBytes(m_szPassword, sizeof m_szPassword);
    WipeBytes(m_szOneTimePassword, sizeof m_szOneTimePassword);
}

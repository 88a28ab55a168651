#pragma once
// One account's CTP session: the API object and the program's callback object. The account
// record owns it; the trade bar sets the spi's closing flag before deleting it, so that the
// disconnection that follows is not reported.
#include <memory>
#include <string>
#include <vector>

#include "trading/ctp/CtpTraderSpi.h"

class CThostFtdcTraderApi;
class ICtpTradeBar;
struct AccountRecord;

// The trading day of the CTP logins (yyyymmdd) and its midnight, local time.
extern int32_t g_CtpTradingDay;
extern time_t g_CtpTradingDayTime;
// Set by the login dialog: the next CTP session starts its flows afresh.
extern BYTE g_ClearCtpFlow;
// Set by a successful group import: group members then query the investor and trading codes too.
extern BYTE g_GroupImported;

class CCtpSession {
public:
    // Creates the API in the account's flow folder, registers the fronts (or, for a server
    // whose address field reads "Fens", the name servers) and starts it.
    CCtpSession(const std::vector<std::string>& frontAddresses, const char* pszBrokerId, const char* pszAuthCode,
                const CtpSessionAccount& account, ICtpTradeBar* pTradeBar, const char* pszServerAddress);
    // An empty session without an API object, for tests of the tables that own sessions.
    CCtpSession() = default;
    virtual ~CCtpSession();
    CCtpSession(const CCtpSession&) = delete;
    CCtpSession& operator=(const CCtpSession&) = delete;

    CThostFtdcTraderApi* m_pApi { nullptr };
    std::unique_ptr<CCtpTraderSpi> m_pSpi;
};

// What a session starts from of an account record (its id and password read within their
// fields) and the next order reference kept with it.
CtpSessionAccount CtpSessionAccountOf(const AccountRecord& account, int32_t nStoredOrderRef);
// The flow folder of an account: the second trade folder, the account key, a backslash.
std::string CtpFlowFolder(WORD nAccountKey);
// Registers the fronts, or with the server address "Fens" the FENS user and the name servers,
// each address with the proxy appended.
void RegisterCtpAddresses(CThostFtdcTraderApi* pApi, const std::vector<std::string>& frontAddresses, const char* pszBrokerId,
                          const char* pszAccountId, const char* pszServerAddress);
// A front address with the proxy of the frame's settings appended (kinds 1 and 2).
std::string CtpAddressWithProxy(const std::string& address);

#pragma once
// The dialogs the bar opens for a login and its questions, declared below them: trading/dialogs implements the
// interface and sets g_pTradeBarDialogs.
#include "platform/core/String.h"
#include "platform/core/Types.h"

class CTradeBar;
class CWnd;

// What the login dialog's OK gives the login.
struct TradeLoginChoice {
    CString strAccountId;
    CString strPassword;
    CString strDynamicPassword;
    int nGroup { 0 };         // 0 a single login, 1..99 a group
    int nServerIndex { -1 };  // -1 when none was chosen
    WORD nAccountKey { 0 };
    int nRememberMode { 0 };
};

class ITradeBarDialogs {
public:
    virtual ~ITradeBarDialogs() = default;
    // The modal login dialog (handed the bar's accounts when it has any); false when cancelled.
    virtual bool RunLoginDialog(CTradeBar& bar, TradeLoginChoice& out) = 0;
    // A modeless login wait window showing the caption and status, owned by the caller.
    virtual CWnd* CreateLoginWait(CTradeBar& bar, const char* pszAccountId, BYTE nBrokerIndex, int nGroup, const char* pszCaption,
                                  const char* pszStatus) = 0;
    // The modal confirmation box with one highlighted confirming button: 1 when confirmed.
    virtual int RunTradeConfirm(const char* pszCaption, const char* pszText, const char* pszButton) = 0;
};
extern ITradeBarDialogs* g_pTradeBarDialogs;

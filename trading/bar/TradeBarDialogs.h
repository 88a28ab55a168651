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
    virtual int RunTradeConfirm(const char* /*pszCaption*/, const char* /*pszText*/, const char* /*pszButton*/) { return 0; }

    // ---- The bar's commands: two numbers of the four-field dialog (true on OK with the values),
    // the prompt for a price (TRADE_PROMPT_*; the text in and out), the settings sheet and the
    // keyboard mode's side panel (a child of the bar, owned by it).
    virtual bool AskTwoNumbers(CTradeBar&, const char*, const char*, const char*, int&, int&) { return false; }
    virtual int AskPrice(CTradeBar&, const char*, const char*, const char*, CString&, bool) { return 0; }
    virtual bool RunTradeSettings(CTradeBar&, const char*) { return false; }
    virtual CWnd* CreateSidePanel(CTradeBar&) { return nullptr; }
    // The prompt dialog for one number under a message (the multi-account panel's lots of one
    // account): true on OK with the number typed.
    virtual bool AskNumber(CTradeBar&, const char* /*pszCaption*/, const char* /*pszLabel*/, const char* /*pszMessage*/,
                           int& /*nValue*/) { return false; }
};
enum { TRADE_PROMPT_CANCEL = 0, TRADE_PROMPT_OK = 1, TRADE_PROMPT_CANCEL_ORDER = 2 };
extern ITradeBarDialogs* g_pTradeBarDialogs;

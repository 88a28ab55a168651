#pragma once
// The dialogs the bar opens for a login and its questions, declared below them: trading/dialogs implements the
// interface and sets g_pTradeBarDialogs.
#include <vector>

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CTradeBar;
class CWnd;
class CListCtrl;
struct BankRegistrationRecord;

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

    // ---- The account menu's and the option commands' dialogs (false when cancelled).
    // The password dialog in entry mode: the old and the new password.
    virtual bool AskPasswords(CTradeBar&, const char* /*pszCaption*/, CString& /*strOld*/, CString& /*strNew*/) { return false; }
    // The day of a settlement statement, seconds since 1970.
    virtual bool AskSettlementDate(CTradeBar&, uint32_t& /*tDate*/) { return false; }
    // The bank-futures transfer, run modally; the bar's m_pBankDialog names it meanwhile.
    virtual void RunBankTransfer(CTradeBar&, const char* /*pszAccountId*/, const std::vector<BankRegistrationRecord>* /*pBanks*/) {}
    // The self-hedge application: lots, hedge kind 0-3 and self-hedge kind 0-2.
    virtual bool AskSelfHedge(CTradeBar&, const char* /*pszAccountId*/, const char* /*pszContract*/, UINT& /*nLots*/,
                              BYTE& /*nHedge*/, BYTE& /*nKind*/) {
        return false;
    }
    // The self-close list window (modeless, owned by the caller) with its eight columns, and its
    // list control.
    virtual CWnd* CreateSelfCloseList(CTradeBar&, CListCtrl*& /*pList*/) { return nullptr; }
};
enum { TRADE_PROMPT_CANCEL = 0, TRADE_PROMPT_OK = 1, TRADE_PROMPT_CANCEL_ORDER = 2 };
extern ITradeBarDialogs* g_pTradeBarDialogs;

#pragma once
// What a CTP session asks of the trade bar: its merges and reports (called on the API's
// thread, each taking the bar's own locks), its list stamps, the login-wait window and the
// transfer request, and posting to the bar and the main frame. Declared below the bar, which
// implements it; tests stand in a recording bar.
#include "ctp/ThostFtdcUserApiStruct.h"
#include "platform/core/Types.h"

class CCtpTraderSpi;
struct OrderRecord;

// The bank-futures transfer the user has under way in the transfer window.
struct CtpTransferRequest {
    int nRegistration { -1 };     // index into the session's bank registrations
    char szBankPassword[41] {};
    char szPassword[41] {};       // the funds password
    double dAmount { 0 };
};

class ICtpTradeBar {
public:
    virtual ~ICtpTradeBar() = default;

    // ---- windows: posted, never sent; a heap block in lParam becomes the receiver's -------
    virtual bool HasWindow() const = 0;
    virtual void PostToBar(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // False while there is no main frame (the block stays the caller's).
    virtual bool PostToFrame(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The bar's list-change counter incremented and stored as list kind's stamp; the stamp.
    virtual int32_t RenewListStamp(int nKind) = 0;
    virtual int32_t ListStamp(int nKind) const = 0;
    // The status line of the login-wait window when it waits for this account (posted to the
    // GUI thread, which checks the window is still there).
    virtual void ShowLoginWaitText(BYTE nBrokerIndex, const char* pszAccountId, const char* pszText) = 0;
    // A message ring entry (any thread).
    virtual void AddMessage(const char* pszText, BYTE nKind, BYTE nBeep) = 0;
    // Takes the one-time password typed at login (empty when none) into out; the bar forgets it.
    virtual void TakeOneTimePassword(char* pszOut, int nSize) = 0;
    // The transfer request while the transfer window has one active; false otherwise.
    virtual bool GetTransferRequest(CtpTransferRequest& out) = 0;

    // ---- logins and reports --------------------------------------------------------------
    // 0 when the account is marked login-failed, else 1.
    virtual int32_t OnCtpLoginOk(BYTE nBrokerIndex, const char* pszAccountId, int32_t nTradingDay, BYTE bRelogin) = 0;
    virtual void ReportCtpError(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcRspInfoField* pInfo, BYTE nKind) = 0;

    // ---- merges of orders, trades and exercise orders ------------------------------------
    virtual void SfitRtnOrder(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcOrderField* pOrder, int nRow) = 0;
    virtual void SfitRtnTrade(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradeField* pTrade, int nRow) = 0;
    virtual void SfitRtnExecOrder(CCtpTraderSpi* pSpi, const CThostFtdcExecOrderField* pExecOrder, int nRow) = 0;
    // An order insert the API refused to send.
    virtual void OnOrderInsertRefused(const OrderRecord& order) = 0;
    virtual void OnOrderInsertError(const CThostFtdcInputOrderField* pInput, const CThostFtdcRspInfoField* pInfo, int32_t nFrontId,
                                    int32_t nSessionId) = 0;
    // The last row of the account's order query merged: an order still unconfirmed that an
    // earlier login of the session (not this front and session) sent never reached the front.
    virtual void OnCtpOrdersListed(BYTE nBrokerIndex, const char* pszAccountId, int32_t nFrontId, int32_t nSessionId) = 0;

    // ---- merges of funds, positions, investor, codes, margins, status ------------------
    virtual void MergeCtpFunds(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradingAccountField* pFunds) = 0;
    virtual void MergeCtpPosition(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInvestorPositionField* pPosition,
                                  int16_t nRow) = 0;
    virtual void SetInvestorName(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInvestorField* pInvestor) = 0;
    virtual void SetTradingCode(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcTradingCodeField* pCode, bool bLast) = 0;
    virtual void MergeMarginRate(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcInstrumentMarginRateField* pRate) = 0;
    virtual void OnCtpInstrumentStatus(const CThostFtdcInstrumentStatusField* pStatus, int32_t nLoginTime, int32_t nTradingDay) = 0;
};

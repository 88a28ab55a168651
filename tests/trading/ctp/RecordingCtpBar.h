/*
 * Shows a test what the CTP session did to its trade bar, in which order and with which texts.
 * Operations go through Call and window posts through Record; both also write to one journal under
 * m_lock, so the order between a call and a post can be checked. Record takes over heap memory
 * that a post carries, keeps its text and frees it. The public fields are the test's inputs: they
 * decide what the session is told, and they are read without the lock, so set them before session
 * threads run.
 */
#pragma once
// A trade bar for the CTP session's tests: every operation the session calls and every post is
// recorded (from any thread, under a lock); heap texts and blocks are copied and freed as the
// bar would.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "market/AppMessages.h"
#include "trading/book/OrderBookRecords.h"
#include "trading/ctp/CtpTradeBar.h"

struct BarPost {
    UINT message { 0 };
    WPARAM wParam { 0 };
    // Set to 0 once the block it pointed to has been copied into text and freed, so a test can't
    // follow a dead pointer.
    LPARAM lParam { 0 };
    std::string text;  // the heap text or block the post carried
};

class CRecordingCtpBar : public ICtpTradeBar {
public:
    std::vector<BarPost> Posts() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_posts;
    }
    // Picks the WM_TRADE_EVENT posts with this code, in order. Other messages with an equal wParam
    // are left out.
    std::vector<BarPost> Events(WPARAM code) {
        std::vector<BarPost> out;
        for (auto& p : Posts()) {
            if (p.message == WM_TRADE_EVENT && p.wParam == code) out.push_back(p);
        }
        return out;
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    // Calls and posts in the order they came ("post 0xFF09", "investor", ...).
    std::vector<std::string> Journal() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_journal;
    }
    int CountCalls(const std::string& prefix) {
        int n = 0;
        // rfind with start 0 matches only at the beginning. "order" therefore counts "order 3" and
        // also "orders listed ...", while "order " with a space counts just the rows.
        for (auto& c : Calls()) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    void Clear() {
        // The received orders and trades, the list stamps and the public fields are kept.
        std::lock_guard<std::mutex> lock(m_lock);
        m_posts.clear();
        m_calls.clear();
        m_journal.clear();
    }

    bool hasWindow { true };
    bool hasFrame { true };
    int32_t loginOkResult { 1 };
    bool transferActive { false };
    CtpTransferRequest transfer;
    std::string oneTimePassword;
    // What SfitRtnOrder and SfitRtnTrade received.
    std::vector<CThostFtdcOrderField> Orders() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_orders;
    }
    std::vector<CThostFtdcTradeField> Trades() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_trades;
    }

    bool HasWindow() const override { return hasWindow; }
    void PostToBar(UINT message, WPARAM wParam, LPARAM lParam) override { Record(message, wParam, lParam); }
    bool PostToFrame(UINT message, WPARAM wParam, LPARAM lParam) override {
        // With no frame nothing is recorded or freed, so a heap text in lParam still belongs to
        // the caller.
        if (!hasFrame) return false;
        Record(message, wParam, lParam);
        return true;
    }
    int32_t RenewListStamp(int nKind) override {
        std::lock_guard<std::mutex> lock(m_lock);
        // One counter serves all kinds, so a stamp is never shared: renewing kind 2, 5 and 2 again
        // gives 1, 2 and 3. nKind must be 0 to 7, the size of m_stamps.
        m_stamps[nKind] = ++m_nListSeq;
        return m_stamps[nKind];
    }
    int32_t ListStamp(int nKind) const override { return m_stamps[nKind]; }
    void ShowLoginWaitText(BYTE, const char*, const char* pszText) override { Call(std::string("wait ") + pszText); }
    void AddMessage(const char* pszText, BYTE nKind, BYTE nBeep) override {
        Call("message " + std::to_string(nKind) + " " + std::to_string(nBeep) + " " + pszText);
    }
    void TakeOneTimePassword(char* pszOut, int nSize) override {
        // Cuts the password to nSize - 1 characters plus the terminator. It is then cleared, so a
        // second take yields an empty text.
        std::snprintf(pszOut, (size_t)nSize, "%s", oneTimePassword.c_str());
        oneTimePassword.clear();
    }
    bool GetTransferRequest(CtpTransferRequest& out) override {
        // The request is copied out even when the answer is false.
        out = transfer;
        return transferActive;
    }
    int32_t OnCtpLoginOk(BYTE, const char* pszAccountId, int32_t nTradingDay, BYTE bRelogin) override {
        Call("login " + std::string(pszAccountId) + " " + std::to_string(nTradingDay) + " " + std::to_string(bRelogin));
        return loginOkResult;
    }
    void ReportCtpError(BYTE, const char*, const CThostFtdcRspInfoField* pInfo, BYTE nKind) override {
        Call("error " + std::to_string(pInfo->ErrorID) + " " + std::to_string(nKind));
    }
    void SfitRtnOrder(BYTE, const char*, const CThostFtdcOrderField* pOrder, int nRow) override {
        // Call must finish before the lock below is taken, as it locks the same mutex. The journal
        // entry thus appears shortly before the record does in Orders().
        Call("order " + std::to_string(nRow));
        std::lock_guard<std::mutex> lock(m_lock);
        m_orders.push_back(*pOrder);
    }
    void SfitRtnTrade(BYTE, const char*, const CThostFtdcTradeField* pTrade, int nRow) override {
        Call("trade " + std::to_string(nRow));
        std::lock_guard<std::mutex> lock(m_lock);
        m_trades.push_back(*pTrade);
    }
    void SfitRtnExecOrder(CCtpTraderSpi*, const CThostFtdcExecOrderField*, int nRow) override { Call("exec " + std::to_string(nRow)); }
    void OnOrderInsertRefused(const OrderRecord& order) override { Call("refused " + std::to_string(order.orderRef)); }
    void OnOrderInsertError(const CThostFtdcInputOrderField* pInput, const CThostFtdcRspInfoField* pInfo, int32_t nFrontId,
                            int32_t nSessionId) override {
        Call("insert error " + std::string(pInput->OrderRef) + " " + std::to_string(pInfo->ErrorID) + " " + std::to_string(nFrontId) + " "
             + std::to_string(nSessionId));
    }
    void OnCtpOrdersListed(BYTE, const char* pszAccountId, int32_t nFrontId, int32_t nSessionId) override {
        Call("orders listed " + std::string(pszAccountId) + " " + std::to_string(nFrontId) + " " + std::to_string(nSessionId));
    }
    void MergeCtpFunds(BYTE, const char*, const CThostFtdcTradingAccountField*) override { Call("funds"); }
    void MergeCtpPosition(BYTE, const char*, const CThostFtdcInvestorPositionField* p, int16_t nRow) override {
        // A null record is valid here and is journaled as "none", for example "position none 0".
        Call(std::string("position ") + (p ? "record " : "none ") + std::to_string(nRow));
    }
    void SetInvestorName(BYTE, const char*, const CThostFtdcInvestorField*) override { Call("investor"); }
    void SetTradingCode(BYTE, const char*, const CThostFtdcTradingCodeField*, bool bLast) override {
        Call(std::string("code ") + (bLast ? "last" : "more"));
    }
    void MergeMarginRate(BYTE, const char*, const CThostFtdcInstrumentMarginRateField* p) override {
        Call(std::string("margin ") + p->InstrumentID);
    }
    void OnCtpInstrumentStatus(const CThostFtdcInstrumentStatusField*, int32_t, int32_t) override { Call("status"); }

private:
    // Tells which posts own a text made with new[]. A new code that carries one must be added
    // here, or its text is neither kept nor freed.
    static bool CarriesText(UINT message, WPARAM code) {
        if (message == WM_FRAME_NOTICE) return code == 16;
        if (message != WM_TRADE_EVENT) return false;
        return (code >= 0xFE04 && code <= 0xFE07) || code == 0xFF07 || code == 0xFFA0;
    }
    void Record(UINT message, WPARAM wParam, LPARAM lParam) {
        BarPost p { message, wParam, lParam, {} };
        if (CarriesText(message, wParam)) {
            char* text = (char*)lParam;
            p.text = text;
            // The text was copied on the line before, so the array can go. It must be non-null and
            // end in a zero byte.
            delete[] text;
            p.lParam = 0;
        } else if (message == WM_TRADE_EVENT && wParam == 0xFF01) {
            char* block = (char*)lParam;
            // The block holds one character, a text at offset 1 and another at offset 14. With
            // 'A', "12" and "xy" the result is "A12|xy".
            p.text = std::string(1, block[0]) + std::string(block + 1) + "|" + std::string(block + 14);
            delete[] block;
            p.lParam = 0;
        }
        // Enough for the longest form: "post ", two numbers of up to ten digits, a colon and the
        // terminator make 27 characters.
        char name[32];
        if (message == WM_TRADE_EVENT) std::snprintf(name, sizeof name, "post 0x%X", (unsigned)wParam);
        else std::snprintf(name, sizeof name, "post %u:%u", message, (unsigned)wParam);
        std::lock_guard<std::mutex> lock(m_lock);
        m_posts.push_back(p);
        m_journal.push_back(name);
    }
    // Adds the same text to the calls and the journal under one lock, so both keep the same
    // relative order.
    void Call(const std::string& what) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(what);
        m_journal.push_back(what);
    }

    std::mutex m_lock;
    std::vector<BarPost> m_posts;
    std::vector<std::string> m_calls;
    std::vector<std::string> m_journal;
    std::vector<CThostFtdcOrderField> m_orders;
    std::vector<CThostFtdcTradeField> m_trades;
    int32_t m_nListSeq { 0 };
    int32_t m_stamps[8] {};
};

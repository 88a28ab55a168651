// The CTP callbacks, on the API's own thread: they feed the query flow (outstanding time, row
// counts, the next request), merge through the trade bar's operations (which take the bar's
// locks) and reach windows only by posting; a heap text posted becomes the receiver's.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/InstrumentLookup.h"
#include "platform/core/Clock.h"
#include "trading/book/ExchangeStatus.h"
#include "trading/book/TradeEvents.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"
#include "trading/ctp/CtpText.h"
#include "trading/ctp/CtpTradeBar.h"
#include "trading/ctp/CtpTraderSpi.h"

namespace {

// The account menu's "修改交易密码", posted when the front wants a new password first.
constexpr WPARAM COMMAND_CHANGE_PASSWORD = 35375;
// The main frame opens the monitoring-centre window with the form in lParam.
constexpr WPARAM NOTICE_CFMMC_FORM = 16;

template <size_t N>
std::string FieldText(const char (&field)[N]) {
    // A field filled to its last byte has no NUL, so the length is bounded by the array.
    return std::string(field, strnlen(field, N));
}

// A heap copy of a text for a post; the receiver frees it with delete[].
char* HeapText(const std::string& text, size_t size = 0) {
    // The size is a minimum: a text of 5 bytes gets 6 bytes with size 0 and 400 with size 400. The
    // block starts zeroed, which supplies the NUL and clears the rest.
    if (size < text.size() + 1) size = text.size() + 1;
    char* p = new char[size]();
    std::memcpy(p, text.data(), text.size());
    return p;
}

// Letters, digits and "-_.~" stay; everything else goes as %XX, so that no value can add a
// field to the form.
std::string FormEncode(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken unsigned so that one above 0x7F still gives an index of 0 to 15 into
    // kHex. '&' is 0x26 and becomes "%26".
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
            out += (char)c;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The market character of an exchange id, 0 when unknown.
char MarketFromExchangeId(const char* id) {
    switch (id[0]) {
    // Two exchanges start with C, so the second letter decides: "CZCE" gives '2', "CFFEX" gives
    // '5'. The other ids are told by their first letter alone, and an empty id falls to the
    // default.
    case 'C': return id[1] == 'Z' ? '2' : id[1] == 'F' ? '5' : 0;
    case 'D': return '1';
    case 'G': return '4';
    case 'I': return '3';
    // The character '0', not the number 0, so callers can still test the result for "unknown".
    case 'S': return '0';
    default: return 0;
    }
}

// The attribute lets the compiler check the arguments against the format, which a variadic
// function otherwise loses.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatText(const char* format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    // A longer result is cut to 1023 bytes and still ends in a NUL.
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

}  // namespace

// ---- shared steps ----------------------------------------------------------------------------

void CCtpTraderSpi::ClearOutstanding(bool bIsLast) {
    // An answer can come in several rows, and the request stays outstanding until the one marked
    // last.
    if (bIsLast) m_tOutstanding = 0;
}

void CCtpTraderSpi::PostEvent(WPARAM code, LPARAM lParam) { m_pTradeBar->PostToBar(WM_TRADE_EVENT, code, lParam); }

void CCtpTraderSpi::PostText(WPARAM code, const std::string& text) { PostEvent(code, (LPARAM)HeapText(text)); }

// The stamp is renewed first, so the message carries the new value. Here lParam is a number, not a
// heap text to free.
void CCtpTraderSpi::StampAndPost(int nKind) { PostEvent((WPARAM)nKind, (LPARAM)m_pTradeBar->RenewListStamp(nKind)); }

void CCtpTraderSpi::LoginWaitText(const char* pszText) {
    // Only a session of group 0 writes progress into the login's waiting text; the others stay
    // silent.
    if (m_nGroup == 0) m_pTradeBar->ShowLoginWaitText(m_nBrokerIndex, m_szInvestorId, pszText);
}

bool CCtpTraderSpi::OwnInvestor(const char* pszInvestorId, size_t nSize) const {
    // strncmp looks at no more than the field's size, so an own id longer than the field could
    // match on its head. The length comparison rules that out, and neither call needs a NUL in the
    // field.
    return std::strncmp(pszInvestorId, m_szInvestorId, nSize) == 0 && strnlen(pszInvestorId, nSize) == std::strlen(m_szInvestorId);
}

bool CCtpTraderSpi::CheckRspError(const CThostFtdcRspInfoField* pInfo, int nContext) {
    // True means the answer was an error and the caller should stop. A missing info block or
    // ErrorID 0 counts as success.
    if (!pInfo || pInfo->ErrorID == 0) return false;
    CopyField(m_szLastError, pInfo->ErrorMsg);
    m_nLastErrorId = pInfo->ErrorID;
    // While a login is under way, these three refusals are only noted in the login state and not
    // reported to the bar, because OnRspUserLogin looks at that state next. Any other error, or
    // the same ones outside a login, goes to ReportCtpError with the context number of the calling
    // callback.
    if (m_nLoginState & CTP_LOGIN_SENT) {
        const BYTE bit = pInfo->ErrorID == 131 ? CTP_LOGIN_REFUSED_131
                         : pInfo->ErrorID == 140 ? CTP_LOGIN_REFUSED_140
                         : pInfo->ErrorID == 141 ? CTP_LOGIN_REFUSED_141
                                                 : 0;
        if (bit) {
            m_nLoginState |= bit;
            return true;
        }
    }
    m_pTradeBar->ReportCtpError(m_nBrokerIndex, m_szInvestorId, pInfo, (BYTE)nContext);
    return true;
}

// ---- link and login --------------------------------------------------------------------------

void CCtpTraderSpi::OnFrontConnected() {
    // Runs on every connection, a reconnection included. Without an authentication code the login
    // goes out at once; otherwise it waits for OnRspAuthenticate.
    if (!m_szAuthCode[0]) {
        SendUserLogin();
        return;
    }
    CThostFtdcReqAuthenticateField r {};
    CopyText(r.BrokerID, m_szBrokerId);
    CopyText(r.UserID, m_szInvestorId);
    CopyText(r.UserProductInfo, g_CtpAuthStrings.productInfo);
    CopyText(r.AuthCode, m_szAuthCode);
    CopyText(r.AppID, g_CtpAuthStrings.appId);
    m_pApi->ReqAuthenticate(&r, ++m_nRequestId);
}

void CCtpTraderSpi::OnFrontDisconnected(int) {
    // When the session itself is closing, the lost link is expected and no event goes out.
    if (!m_bClosing) PostEvent(TRADE_EVENT_DISCONNECTED, (LPARAM)m_nAccountKey);
}

void CCtpTraderSpi::OnRspAuthenticate(CThostFtdcRspAuthenticateField*, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    if (CheckRspError(pInfo, 1)) {
        // The login is not sent after a failed authentication, so the attempt has to be ended
        // here.
        PostEvent(TRADE_EVENT_LOGIN_FAILED, (LPARAM)m_nAccountKey);
        return;
    }
    if (bIsLast) SendUserLogin();
}

void CCtpTraderSpi::OnRspUserLogin(CThostFtdcRspUserLoginField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    if (CheckRspError(pInfo, 1)) {
        // With one of the low four state bits set, the user is asked for a new password and the
        // attempt stays open. OnRspUserPasswordUpdate then posts the event that ends it. Without
        // such a bit the login has simply failed.
        if (m_nLoginState & 0x0F) m_pTradeBar->PostToBar(WM_COMMAND, COMMAND_CHANGE_PASSWORD, 0);
        else PostEvent(TRADE_EVENT_LOGIN_FAILED, (LPARAM)m_nAccountKey);
        return;
    }
    if (!bIsLast || !p) return;
    // From here on CheckRspError treats errors as ordinary ones and reports them all to the bar.
    m_nLoginState = 0;
    m_nFrontId = p->FrontID;
    m_nSessionId = p->SessionID;
    const char* day = m_pApi->GetTradingDay();
    // Taken before the member is overwritten, since the test for a later day needs both values.
    const int32_t nDayBefore = m_nTradingDay;
    m_nTradingDay = day ? std::atoi(day) : 0;
    // A reconnection into a later trading day (the night session opened) logs in to that day as
    // a first login does: its statement confirmed, its lists asked for again.
    const BYTE bReconnection = m_bPositionsLoaded;
    // A previous day of 0 means none was known, so it does not count as a change of day.
    // bReconnection keeps the old flag, and OnCtpLoginOk below still hears of a reconnection after
    // the flag is cleared.
    if (bReconnection && nDayBefore != 0 && m_nTradingDay > nDayBefore) {
        m_bPositionsLoaded = 0;
        m_bSettlementConfirmed = 0;
    }
    // Only a session without a counter takes the front's: a MaxOrderRef of "41" makes the next
    // reference 42. A reconnection keeps counting where it was.
    if (m_nNextOrderRef == 0) m_nNextOrderRef = std::atoi(FieldText(p->MaxOrderRef).c_str()) + 1;
    // A reference stored on the same trading day may be ahead of the front's. With 500 stored and
    // 42 next, counting goes on at 600, which skips the numbers just after the stored one. On a
    // reconnection 500 is no longer larger, so there is no second jump.
    if (m_nStoredTradingDay == m_nTradingDay && m_nStoredOrderRef > m_nNextOrderRef) m_nNextOrderRef = m_nStoredOrderRef + 100;
    // The day is shared by all sessions, and its time value is worked out again only when the day
    // changes; 0 stands for a day that could not be converted.
    if (m_nTradingDay != g_CtpTradingDay) {
        g_CtpTradingDay = m_nTradingDay;
        if (!DayToTime(m_nTradingDay, g_CtpTradingDayTime)) g_CtpTradingDayTime = 0;
    }
    if (pInfo) CopyField(m_szLoginMessage, pInfo->ErrorMsg);
    else m_szLoginMessage[0] = 0;
    // With a result of 0 the bar stops the login here: no login time is set and no query is asked
    // for.
    if (m_pTradeBar->OnCtpLoginOk(m_nBrokerIndex, m_szInvestorId, m_nTradingDay, bReconnection) == 0) return;
    m_tLoginTime = platform::Now();
    // A first login goes through the settlement statement, and the account queries start in
    // OnRspSettlementInfoConfirm.
    if (!m_bPositionsLoaded) CheckSettlementConfirmed();
    // The front's order list tells which orders sent before the drop it has not listed yet, and
    // the trades those that came while the link was down.
    else m_nWantedQueries |= CTP_WANT_ORDERS | CTP_WANT_TRADES;
}

void CCtpTraderSpi::OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    if (CheckRspError(pInfo, 2) || !bIsLast) return;
    m_bSettlementConfirmed = 1;
    // The day's orders and trades too, once the positions are in: the front's lists are whole,
    // while the flows resume only after what this folder last wrote down (a crash loses that
    // much of the book, not of the front).
    uint32_t wanted = CTP_WANT_FUNDS | CTP_WANT_POSITIONS | CTP_WANT_NOTICE | CTP_WANT_TRADING_NOTICE | CTP_WANT_ORDERS | CTP_WANT_TRADES;
    // Investor and trading codes are asked for by group 0, and by the other groups once groups are
    // imported. The monitoring-centre token is left out when the statement had been confirmed
    // earlier.
    if (m_nGroup == 0 || g_GroupImported) {
        wanted |= CTP_WANT_INVESTOR | CTP_WANT_TRADING_CODE;
        if (!m_bConfirmedEarlier) wanted |= CTP_WANT_CFMMC_TOKEN;
    }
    // Bit 0 of the user type switches the bank queries off, and with them the registration queries
    // that follow from the bank list.
    if (!(g_UserType & 1)) wanted |= CTP_WANT_CONTRACT_BANKS;
    // Added to the set, so requests already waiting there are kept; the call below then starts
    // sending.
    m_nWantedQueries |= wanted;
    SendPendingQueries();
}

// ---- passwords ---------------------------------------------------------------------------------

void CCtpTraderSpi::OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    // Done before the error check, here and in the query answers, because an error also ends the
    // request. Left outstanding, it would still look unanswered to the query flow.
    ClearOutstanding(bIsLast);
    if (CheckRspError(pInfo, 26)) {
        // A change made from a refused login ends that attempt whether it worked or not. The state
        // bit tells the two outcomes apart, as the event is LOGIN_FAILED for both.
        if (m_nLoginState & CTP_LOGIN_SENT) {
            m_nLoginState |= CTP_LOGIN_PASSWORD_FAILED;
            PostEvent(TRADE_EVENT_LOGIN_FAILED, (LPARAM)m_nAccountKey);
        }
        return;
    }
    if (!bIsLast) return;
    if (p) CopyField(m_szPassword, p->NewPassword);
    // This event carries the session pointer and LOGIN_FAILED the account key, so a receiver must
    // read lParam by the event code. During a login both are posted, this one first.
    PostEvent(TRADE_EVENT_PASSWORD_CHANGED, (LPARAM)this);
    if (m_nLoginState & CTP_LOGIN_SENT) {
        m_nLoginState |= CTP_LOGIN_PASSWORD_CHANGED;
        PostEvent(TRADE_EVENT_LOGIN_FAILED, (LPARAM)m_nAccountKey);
    }
}

void CCtpTraderSpi::OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField*, CThostFtdcRspInfoField* pInfo, int,
                                                      bool bIsLast) {
    ClearOutstanding(bIsLast);
    if (CheckRspError(pInfo, 27) || !bIsLast) return;
    PostEvent(TRADE_EVENT_FUND_PASSWORD_CHANGED, (LPARAM)this);
}

// ---- orders and their kin ------------------------------------------------------------------------

void CCtpTraderSpi::OnRspOrderInsert(CThostFtdcInputOrderField* p, CThostFtdcRspInfoField* pInfo, int, bool) {
    // Only a refusal with its order is passed on. The input order has no front or session id, and
    // a CTP order is identified by those two with its reference, so the session's own are added.
    if (pInfo && pInfo->ErrorID != 0 && p) m_pTradeBar->OnOrderInsertError(p, pInfo, m_nFrontId, m_nSessionId);
}

// This callback and the plain ones after it act on errors only, and they leave the outstanding
// time alone.
void CCtpTraderSpi::OnRspOrderAction(CThostFtdcInputOrderActionField*, CThostFtdcRspInfoField* pInfo, int, bool) { CheckRspError(pInfo, 4); }
void CCtpTraderSpi::OnRspExecOrderInsert(CThostFtdcInputExecOrderField*, CThostFtdcRspInfoField* pInfo, int, bool) { CheckRspError(pInfo, 0); }
void CCtpTraderSpi::OnRspExecOrderAction(CThostFtdcInputExecOrderActionField*, CThostFtdcRspInfoField* pInfo, int, bool) {
    CheckRspError(pInfo, 0);
}
void CCtpTraderSpi::OnRspForQuoteInsert(CThostFtdcInputForQuoteField*, CThostFtdcRspInfoField* pInfo, int, bool) { CheckRspError(pInfo, 0); }
void CCtpTraderSpi::OnRspOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField*, CThostFtdcRspInfoField* pInfo, int, bool) {
    CheckRspError(pInfo, 0);
}
void CCtpTraderSpi::OnErrRtnOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField*, CThostFtdcRspInfoField* pInfo) {
    CheckRspError(pInfo, 0);
}
void CCtpTraderSpi::OnErrRtnOptionSelfCloseAction(CThostFtdcOptionSelfCloseActionField*, CThostFtdcRspInfoField* pInfo) {
    CheckRspError(pInfo, 0);
}
void CCtpTraderSpi::OnRspError(CThostFtdcRspInfoField* pInfo, int, bool) { CheckRspError(pInfo, 0); }

void CCtpTraderSpi::OnRspOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField*, CThostFtdcRspInfoField* pInfo, int, bool) {
    if (!pInfo) return;
    // The text is built for any ErrorID, 0 included, and does not go through CheckRspError, so the
    // session's last error stays as it was.
    const std::string text = FormatText("期权自对冲申请响应, 错误代码%d, %s", pInfo->ErrorID, FieldText(pInfo->ErrorMsg).c_str());
    m_pTradeBar->AddMessage(text.c_str(), 128, 1);
}

void CCtpTraderSpi::OnRspQryOrder(CThostFtdcOrderField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    ClearOutstanding(bIsLast);
    if (CheckRspError(pInfo, 23)) return;
    // Rows of a query are numbered from 0, while OnRtnOrder passes -1 for an order the front
    // pushes. An empty list has no record and merges nothing, but still reaches the steps for the
    // last row.
    if (p) m_pTradeBar->SfitRtnOrder(m_nBrokerIndex, m_szInvestorId, p, m_nOrderRows++);
    // Must come after the last row is merged: only then is the list complete, and an order missing
    // from it really was not listed.
    if (bIsLast) m_pTradeBar->OnCtpOrdersListed(m_nBrokerIndex, m_szInvestorId, m_nFrontId, m_nSessionId);
    if (bIsLast) m_pTradeBar->RenewListStamp(2);
    // Posted for every row with the current stamp; the stamp itself changes only when the list is
    // complete.
    PostEvent(2, (LPARAM)m_pTradeBar->ListStamp(2));
}

void CCtpTraderSpi::OnRspQryTrade(CThostFtdcTradeField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    ClearOutstanding(bIsLast);
    if (CheckRspError(pInfo, 24)) return;
    // As with orders, the row number marks a queried trade and -1 a pushed one.
    if (p) m_pTradeBar->SfitRtnTrade(m_nBrokerIndex, m_szInvestorId, p, m_nTradeRows++);
    if (bIsLast) m_pTradeBar->RenewListStamp(3);
    PostEvent(3, (LPARAM)m_pTradeBar->ListStamp(3));
}

void CCtpTraderSpi::OnRtnOrder(CThostFtdcOrderField* p) {
    // Records of other investors are dropped. No list stamp is renewed and no event posted here,
    // unlike for a trade.
    if (p && OwnInvestor(p->InvestorID, sizeof p->InvestorID)) m_pTradeBar->SfitRtnOrder(m_nBrokerIndex, m_szInvestorId, p, -1);
}

void CCtpTraderSpi::OnRtnTrade(CThostFtdcTradeField* p) {
    if (!p || !OwnInvestor(p->InvestorID, sizeof p->InvestorID)) return;
    m_pTradeBar->SfitRtnTrade(m_nBrokerIndex, m_szInvestorId, p, -1);
    // A pushed trade is complete in itself, so the fill list's stamp is renewed at once.
    StampAndPost(3);
}

void CCtpTraderSpi::OnRtnExecOrder(CThostFtdcExecOrderField* p) {
    if (p && OwnInvestor(p->InvestorID, sizeof p->InvestorID)) m_pTradeBar->SfitRtnExecOrder(this, p, -1);
}

// ---- account queries ---------------------------------------------------------------------------

void CCtpTraderSpi::OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    ClearOutstanding(bIsLast);
    if (CheckRspError(pInfo, 20)) return;
    // An empty answer still merges once, so that the account's old positions go.
    if (p || m_nPositionRows == 0) m_pTradeBar->MergeCtpPosition(m_nBrokerIndex, m_szInvestorId, p, (int16_t)m_nPositionRows++);
    if (!bIsLast) return;
    // The first complete position list ends the login, and later ones only report a refresh. The
    // flag must be set after this choice. OnRspUserLogin clears it on a later trading day, so that
    // login is completed anew.
    PostEvent(m_bPositionsLoaded ? TRADE_EVENT_POSITIONS_DONE : TRADE_EVENT_LOGIN_COMPLETED, (LPARAM)this);
    m_bPositionsLoaded = 1;
    StampAndPost(1);
}

void CCtpTraderSpi::OnRspQryTradingAccount(CThostFtdcTradingAccountField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    // An error answer merges nothing.
    if (p && !(pInfo && pInfo->ErrorID != 0)) m_pTradeBar->MergeCtpFunds(m_nBrokerIndex, m_szInvestorId, p);
    ClearOutstanding(bIsLast);
    if (CheckRspError(pInfo, 19) || !bIsLast) return;
    // Kind 0 is the funds list, next to 1 for positions, 2 for orders and 3 for trades.
    StampAndPost(0);
    LoginWaitText("查询资金账户成功");
}

void CCtpTraderSpi::OnRspQryInvestor(CThostFtdcInvestorField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    ClearOutstanding(bIsLast);
    if (CheckRspError(pInfo, 17) || !bIsLast) return;
    if (p) m_pTradeBar->SetInvestorName(m_nBrokerIndex, m_szInvestorId, p);
    LoginWaitText("查询投资者成功");
}

void CCtpTraderSpi::OnRspQryTradingCode(CThostFtdcTradingCodeField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    ClearOutstanding(bIsLast);
    if (CheckRspError(pInfo, 18)) return;
    // Each code is handed over with the last-row mark, so the bar can tell when the set is
    // complete.
    if (p) m_pTradeBar->SetTradingCode(m_nBrokerIndex, m_szInvestorId, p, bIsLast);
    if (bIsLast) LoginWaitText("查询交易编码成功");
}

void CCtpTraderSpi::OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    ClearOutstanding(bIsLast);
    if (CheckRspError(pInfo, 22)) return;
    // Read once under the queue's lock, which is released before the bar is called. Both decisions
    // below then rest on the same value, even if contracts are queued meanwhile.
    bool queueEmpty;
    {
        CSingleLock lock(&m_mtxMarginQueue, TRUE);
        queueEmpty = m_arMarginQueue.empty();
    }
    if (p) {
        m_pTradeBar->MergeMarginRate(m_nBrokerIndex, m_szInvestorId, p);
        // The change is announced only when no contract is waiting, so a run of rate queries does
        // not post an event for every contract on the way.
        if (queueEmpty) PostEvent(TRADE_EVENT_MARGINS_CHANGED, (LPARAM)this);
    }
    // With contracts still waiting, the end of this answer asks for the next rate query.
    if (bIsLast && !queueEmpty) m_nWantedQueries |= CTP_WANT_MARGIN_RATE;
}

void CCtpTraderSpi::OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* p) {
    if (p) m_pTradeBar->OnCtpInstrumentStatus(p, (int32_t)m_tLoginTime, m_nTradingDay);
}

// ---- collected texts -----------------------------------------------------------------------------

void CCtpTraderSpi::OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    // The flag marks a new request, and its first row throws away what an interrupted answer left.
    // This stands before the error check so that an error uses the flag up too.
    if (m_bSettlementAsked.exchange(false)) {
        m_nSettlementChunks = 0;
        m_strSettlement.clear();
        m_bHasSettlement = false;
    }
    ClearOutstanding(bIsLast);
    if (CheckRspError(pInfo, 16)) return;
    if (p) {
        // The statement arrives cut into pieces at arbitrary places, so they are joined with
        // nothing between them.
        m_strSettlement += FieldText(p->Content);
        m_bHasSettlement = true;
    }
    ++m_nSettlementChunks;
    if (!bIsLast) return;
    if (m_bHasSettlement) {
        PostEvent(TRADE_EVENT_SETTLEMENT, (LPARAM)MakeSettlementBlock(m_nBrokerIndex, m_szInvestorId, m_strSettlement.c_str()));
        m_strSettlement.clear();
        m_bHasSettlement = false;
    } else if (!m_szSettlementDay[0] && !m_bPositionsLoaded) {
        ConfirmSettlement();  // nothing to show the user, nothing to ask
    }
}

void CCtpTraderSpi::OnRspQryNotice(CThostFtdcNoticeField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    if (m_bNoticeAsked.exchange(false)) m_strNotice.clear();
    ClearOutstanding(bIsLast);
    if (CheckRspError(pInfo, 25)) return;
    if (p) m_strNotice += FieldText(p->Content);
    if (!bIsLast) return;
    // The 1 counts the NUL, so a notice needs at least 5 bytes to be shown.
    if (m_strNotice.size() + 1 >= 6) PostText(TRADE_EVENT_NOTICE, m_strNotice);
    m_strNotice.clear();
}

void CCtpTraderSpi::OnRspQryTradingNotice(CThostFtdcTradingNoticeField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    if (m_bTradingNoticeAsked.exchange(false)) m_strTradingNotice.clear();
    ClearOutstanding(bIsLast);
    if (CheckRspError(pInfo, 35)) return;
    if (p) {
        const std::string content = FieldText(p->FieldContent);
        if (!content.empty()) {
            m_strTradingNotice += content;
            // A shorter content ends its notice and gets a line break. One of 498 bytes or more is
            // taken as nearly filling the field, with its text running on in the next row.
            if (content.size() < 498) m_strTradingNotice += "\r\n";
        }
    }
    if (!bIsLast) return;
    if (m_strTradingNotice.size() + 1 >= 6) PostText(TRADE_EVENT_TRADING_NOTICE, m_strTradingNotice);
    m_strTradingNotice.clear();
}

void CCtpTraderSpi::OnRtnTradingNotice(CThostFtdcTradingNoticeInfoField* p) {
    if (!p) return;
    const std::string content = FieldText(p->FieldContent);
    // The limit of 5 bytes applies to the content alone, before the time is put in front.
    if (content.size() < 5) return;
    // The receiver gets a block of at least 600 bytes, zero behind the text.
    PostEvent(TRADE_EVENT_TRADING_NOTICE, (LPARAM)HeapText(FieldText(p->SendTime) + " " + content, 600));
}

void CCtpTraderSpi::OnRspQryTransferSerial(CThostFtdcTransferSerialField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    if (m_bTransferListAsked.exchange(false)) {
        m_strTransferList.clear();
        m_bHasTransferList = false;
    }
    ClearOutstanding(bIsLast);
    if (CheckRspError(pInfo, 31)) return;
    if (p) {
        const std::string code = FieldText(p->TradeCode);
        // The two known transfer codes are put into words; any other is shown as it came.
        const std::string what = code == "202001" ? std::string("银行=>期货转帐")
                                 : code == "202002" ? std::string("期货=>银行转帐")
                                                    : FormatText("交易码:%s", code.c_str());
        // One entry and a blank line per transfer. The dollar sign is for "USD" only; every other
        // currency field, an empty one too, gets the yuan sign. Success or failure follows the
        // record's own ErrorID, not the answer's.
        m_strTransferList += FormatText("银行帐号:%s 期货流水:%d %s 金额:%.2f%s %s   %s %s %s\r\n\r\n", FieldText(p->BankAccount).c_str(),
                                        p->FutureSerial, what.c_str(), p->TradeAmount, FieldText(p->CurrencyID) == "USD" ? "＄" : "￥",
                                        p->ErrorID != 0 ? "失败" : "成功", FieldText(p->TradingDay).c_str(), FieldText(p->TradeTime).c_str(),
                                        FieldText(p->ErrorMsg).c_str());
        m_bHasTransferList = true;
    }
    if (!bIsLast) return;
    if (m_bHasTransferList) PostText(TRADE_EVENT_BANK_SERIALS, m_strTransferList);
    m_strTransferList.clear();
    m_bHasTransferList = false;
}

void CCtpTraderSpi::OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* p) {
    // The receiver frees the text, so without a window none is made. An empty currency field is
    // read as CNY.
    if (!p || !m_pTradeBar->HasWindow()) return;
    const std::string currency = p->CurrencyID[0] ? FieldText(p->CurrencyID) : std::string("CNY");
    const std::string text = FormatText("银行帐号：             %s\r\n银行可用余额：         %16.2f\r\n银行可取余额：         %16.2f\r\n"
                                        "币种：                 %s\r\n",
                                        FieldText(p->BankAccount).c_str(), p->BankUseAmount, p->BankFetchAmount, currency.c_str());
    // Cut to 399 bytes so that text and NUL fit a block of exactly 400; HeapText would otherwise
    // make the block larger.
    PostEvent(TRADE_EVENT_BANK_BALANCE, (LPARAM)HeapText(text.substr(0, 399), 400));
}

namespace {

std::string TransferResultText(const CThostFtdcRspTransferField& r) {
    const std::string currency = r.CurrencyID[0] ? FieldText(r.CurrencyID) : std::string("CNY");
    // A failed transfer starts with a line saying so, then has the same lines as a successful one.
    // The cut at 399 bytes matches the 400-byte blocks of its two callers.
    return FormatText("%s银行帐号：             %s\r\n转帐金额：             %16.2f\r\n币种：                 %s\r\n%s\r\n",
                      r.ErrorID != 0 ? "转帐不成功!\r\n" : "", FieldText(r.BankAccount).c_str(), r.TradeAmount, currency.c_str(),
                      FieldText(r.ErrorMsg).c_str())
        .substr(0, 399);
}

}  // namespace

void CCtpTraderSpi::OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* p) {
    if (p && m_pTradeBar->HasWindow()) PostEvent(TRADE_EVENT_BANK_TO_FUTURES, (LPARAM)HeapText(TransferResultText(*p), 400));
}

void CCtpTraderSpi::OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* p) {
    if (p && m_pTradeBar->HasWindow()) PostEvent(TRADE_EVENT_FUTURES_TO_BANK, (LPARAM)HeapText(TransferResultText(*p), 400));
}

void CCtpTraderSpi::OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField*, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    // This answer only shows whether the request was refused; the outcome of the transfer comes
    // through OnRtnFromBankToFutureByFuture.
    ClearOutstanding(bIsLast);
    CheckRspError(pInfo, 32);
}

void CCtpTraderSpi::OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField*, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    ClearOutstanding(bIsLast);
    CheckRspError(pInfo, 33);
}

void CCtpTraderSpi::OnRspQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField*, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    ClearOutstanding(bIsLast);
    CheckRspError(pInfo, 30);
}

// ---- banks ----------------------------------------------------------------------------------------

void CCtpTraderSpi::OnRspQryContractBank(CThostFtdcContractBankField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    ClearOutstanding(bIsLast);
    // A bank the broker marks as no longer used ("停用") is left out.
    if (p && FieldText(p->BankName).find("停用") == std::string::npos) {
        CSingleLock lock(&m_mtxBanks, TRUE);
        m_arContractBanks.push_back(*p);
    }
    if (CheckRspError(pInfo, 29) || !bIsLast) return;
    bool bAny = false;
    {
        CSingleLock lock(&m_mtxBanks, TRUE);
        // Starts a chain that asks for the registrations bank by bank: this index names the bank
        // being asked about, and OnRspQryAccountregister moves it on.
        m_nBankIndex = 0;
        bAny = !m_arContractBanks.empty();
    }
    // The list was checked under the lock, and the query goes out after it is released.
    if (bAny) QueryBankRegistration();
}

void CCtpTraderSpi::OnRspQryAccountregister(CThostFtdcAccountregisterField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    ClearOutstanding(bIsLast);
    bool bMore = false;
    {
        CSingleLock lock(&m_mtxBanks, TRUE);
        // The row does not lead back to the list by itself, so the index supplies the bank and is
        // checked against the list first. A bank without a registered account answers with no
        // record and adds nothing.
        if (p && m_nBankIndex >= 0 && m_nBankIndex < (int)m_arContractBanks.size()) {
            const CThostFtdcContractBankField& bank = m_arContractBanks[(size_t)m_nBankIndex];
            BankRegistrationRecord r {};
            CopyField(r.BrokerID, bank.BrokerID);
            CopyField(r.BankID, bank.BankID);
            CopyField(r.BankBrchID, bank.BankBrchID);
            CopyField(r.BankName, bank.BankName);
            CopyField(r.BankAccount, p->BankAccount);
            r.bUsd = FieldText(p->CurrencyID) == "USD" ? 1 : 0;
            m_arBankRegistrations.push_back(r);
        }
    }
    // An error ends the chain here, and the banks after this one are not asked about.
    if (CheckRspError(pInfo, 34) || !bIsLast) return;
    {
        CSingleLock lock(&m_mtxBanks, TRUE);
        // Moves on only after the last row, since one bank can have several accounts. With two
        // banks the index goes from 0 to 1 and a query follows; at 2 the chain ends.
        ++m_nBankIndex;
        bMore = m_nBankIndex < (int)m_arContractBanks.size();
    }
    if (bMore) QueryBankRegistration();
}

// ---- option self-close ------------------------------------------------------------------------------

void CCtpTraderSpi::OnRspQryOptionSelfClose(CThostFtdcOptionSelfCloseField* p, CThostFtdcRspInfoField* pInfo, int, bool bIsLast) {
    if (bIsLast) {
        m_tOutstanding = 0;
        // Noted for a failed answer too, as both times are set before the error check.
        m_tSelfCloseQuery = platform::Now();
    }
    if (CheckRspError(pInfo, 36)) return;
    // An empty answer still makes one call with a null record, which clears the account's old
    // entries.
    if (p || m_nSelfCloseRows == 0) {
        SfitRspQryOptionSelfClose(p);
        // Counted after the call, because the callee takes a count of 0 as the start of a new
        // list.
        ++m_nSelfCloseRows;
    }
    if (bIsLast) PostEvent(TRADE_EVENT_SELF_CLOSE_LIST, (LPARAM)this);
}

void CCtpTraderSpi::SfitRspQryOptionSelfClose(const CThostFtdcOptionSelfCloseField* pRecord) {
    CSingleLock lock(&m_mtxSelfCloses, TRUE);
    if (m_nSelfCloseRows == 0) {
        // Only this account's entries go, compared as the 16-bit key that the records store.
        std::erase_if(m_arSelfCloses, [this](const OptionSelfCloseRecord& r) { return r.accountKey == (int16_t)m_nAccountKey; });
    }
    if (!pRecord) return;
    const std::string instrument = FieldText(pRecord->InstrumentID);
    const char market = MarketFromExchangeId(FieldText(pRecord->ExchangeID).c_str());
    CodeItem code {};
    // An unknown exchange skips the lookup and ends in the same message as an unknown contract.
    // The row is left out of the list but still counted by the caller.
    if (!market || !FindContractByInstrumentId(&code, instrument.c_str())) {
        // Released by hand so that the session's lock is not held while the bar adds the message.
        lock.Unlock();
        const std::string text = FormatText("SfitRspQryOptionSelfClose: 合约%s找不到对应的Lirano代码!", instrument.c_str());
        m_pTradeBar->AddMessage(text.c_str(), 128, 1);
        return;
    }
    OptionSelfCloseRecord r {};
    r.code = code;
    r.brokerIndex = m_nBrokerIndex;
    r.accountKey = (int16_t)m_nAccountKey;
    CopyText(r.InstrumentID, instrument.c_str());
    r.Volume = pRecord->Volume;
    r.HedgeFlag = pRecord->HedgeFlag;
    r.OptSelfCloseFlag = pRecord->OptSelfCloseFlag;
    r.OrderSubmitStatus = pRecord->OrderSubmitStatus;
    r.ExecResult = pRecord->ExecResult;
    r.SequenceNo = pRecord->SequenceNo;
    r.FrontID = pRecord->FrontID;
    r.SessionID = pRecord->SessionID;
    CopyField(r.OptionSelfCloseRef, pRecord->OptionSelfCloseRef);
    CopyField(r.InsertTime, pRecord->InsertTime);
    CopyField(r.CancelTime, pRecord->CancelTime);
    // Room is made for 100 records at a time: an empty list without storage goes to 100, a full
    // one of 100 to 200.
    if (m_arSelfCloses.size() == m_arSelfCloses.capacity()) m_arSelfCloses.reserve(m_arSelfCloses.size() + 100);
    m_arSelfCloses.push_back(r);
}

void CCtpTraderSpi::OnRtnOptionSelfClose(CThostFtdcOptionSelfCloseField* p) {
    // A result of '0' adds no message. Of the others, 'c' is worded as a cancellation and the rest
    // as a general notice with the front's status text.
    if (!p || p->ExecResult == '0') return;
    const std::string status = FieldText(p->StatusMsg);
    const std::string text = p->ExecResult == 'c' ? FormatText("期权自对冲申请被撤销, %s", status.c_str())
                                                  : FormatText("期权自对冲申请 通知: %s", status.c_str());
    m_pTradeBar->AddMessage(text.c_str(), 0, 1);
}

// ---- monitoring centre ----------------------------------------------------------------------------

void CCtpTraderSpi::OnRtnCFMMCTradingAccountToken(CThostFtdcCFMMCTradingAccountTokenField* p) {
    if (!p) return;
    const time_t requested = m_tTokenRequest;
    // A token counts only within 600 seconds of a request. A time of 0 means none is pending, so a
    // token pushed unasked opens no window.
    if (requested == 0 || platform::Now() - requested > 600) return;
    std::string participant = FieldText(p->ParticipantID);
    const size_t cut = participant.find('_');
    // Only the part before the first underscore is sent: "0001_ab" becomes "0001".
    if (cut != std::string::npos) participant.resize(cut);
    const std::string form = "companyID=" + FormEncode(participant) + "&userid=" + FormEncode(FieldText(p->AccountID))
                             + "&keyid=" + std::to_string(p->KeyID) + "&passwd=" + FormEncode(FieldText(p->Token))
                             + "&pcompinfo=" + FormEncode(g_CtpAuthStrings.cfmmcCompany)
                             + "&productinfo=" + FormEncode(g_CtpAuthStrings.cfmmcProduct)
                             + "&productversion=" + FormEncode(g_CtpAuthStrings.cfmmcVersion);
    // The receiver's block has 300 bytes, so 299 are left for the form. A longer one is dropped
    // whole, as a cut form would carry a broken value.
    if (form.size() >= 300) return;  // a token the form cannot hold
    char* text = HeapText(form, 300);
    // If the post fails, no receiver will free the text, so it is deleted here. The request time
    // stays, and another token within the 600 seconds can still open the window.
    if (!m_pTradeBar->PostToFrame(WM_FRAME_NOTICE, NOTICE_CFMMC_FORM, (LPARAM)text)) {
        delete[] text;
        return;
    }
    // Cleared once the form is on its way, so a second token does not open the window again.
    m_tTokenRequest = 0;
}

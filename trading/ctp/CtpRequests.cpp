// The CTP session's requests: the login sequence, orders and their kin, passwords, and the
// throttled queries with the scheduler that sends what could not go out at once.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "trading/book/OrderBookRecords.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"
#include "trading/ctp/CtpText.h"
#include "trading/ctp/CtpTradeBar.h"
#include "trading/ctp/CtpTraderSpi.h"

namespace {

// Exercise record flags beyond the order flags.
enum : BYTE { EXERCISE_EXEC = 0x40 };

// These are the CTP return codes for too many unanswered requests (-2) and too many requests in
// one second (-3), both worth another try. Other nonzero codes, such as -1, are final for
// CallWithRetry.
bool IsFlowControl(int result) { return result == -2 || result == -3; }

// The broker and investor of a query record.
template <class R>
void FillInvestor(R& r, const char* pszBrokerId, const char* pszInvestorId) {
    CopyText(r.BrokerID, pszBrokerId);
    CopyText(r.InvestorID, pszInvestorId);
}

}  // namespace

void ExchangeIdFromMarket(char* pszOut, char market) {
    static const char* const kIds[] = { "SHFE", "DCE", "CZCE", "INE", "GFEX", "CFFEX" };
    // A market outside '0' to '5' leaves the output untouched, so callers here pass the field of a
    // zeroed record and it then stays empty. Market '3' gives index 3, "INE". The copy has no
    // length check: the buffer must hold at least 6 bytes, for "CFFEX" and its terminator.
    if (market < '0' || market > '5') return;
    std::strcpy(pszOut, kIds[market - '0']);
}

// The tests run in order of precedence: flags 0x24 give Hedge because 0x04 is tested before 0x20.
// Nonzero flags with none of the three bits leave the output as it was, so the caller must have
// set it beforehand.
void HedgeFlagFromOrderFlags(BYTE flags, char& out) {
    if (flags == 0) out = THOST_FTDC_HF_Speculation;
    else if (flags & 0x04) out = THOST_FTDC_HF_Hedge;
    else if (flags & 0x20) out = THOST_FTDC_HF_MarketMaker;
    else if (flags & 0x10) out = THOST_FTDC_HF_Arbitrage;
}

// ---- login sequence ----------------------------------------------------------------------

int CCtpTraderSpi::SendUserLogin() {
    CThostFtdcReqUserLoginField r {};
    CopyText(r.BrokerID, m_szBrokerId);
    CopyText(r.UserID, m_szInvestorId);
    CopyText(r.Password, m_szPassword);
    CopyText(r.UserProductInfo, g_CtpAuthStrings.productInfo);
    if (m_szOneTimePassword[0]) CopyText(r.OneTimePassword, m_szOneTimePassword);
    // The state changes before the call because the answer arrives on the API's thread and may
    // come before ReqUserLogin returns. A refused call does not put it back; the caller learns of
    // the refusal from the result.
    m_nLoginState = CTP_LOGIN_SENT;
    const int result = m_pApi->ReqUserLogin(&r, ++m_nRequestId);
    // The record holds copies of both passwords, so it is cleared before the stack frame is given
    // up.
    WipeBytes(&r, sizeof r);
    return result;
}

// Decides whether the statement has to be fetched first. The ini file keeps a day per investor and
// broker, for example key "Js8001_3" for investor 8001 at broker index 3. If that day is the
// current trading day the confirmation goes out directly, otherwise the statement is queried. The
// trading day must be known by now: a missing entry reads as 0 and would match a day still at 0.
void CCtpTraderSpi::CheckSettlementConfirmed() {
    char key[64];
    std::snprintf(key, sizeof key, "Js%s_%d", m_szInvestorId, (int)m_nBrokerIndex);
    const int day = (int)GetPrivateProfileInt("AccountDate", key, 0, g_TradeIniPath);
    if (day == m_nTradingDay) {
        m_bConfirmedEarlier = 1;
        ConfirmSettlement();
    } else {
        QuerySettlementInfo();
    }
}

int CCtpTraderSpi::ConfirmSettlement() {
    CThostFtdcSettlementInfoConfirmField r {};
    CopyText(r.BrokerID, m_szBrokerId);
    CopyText(r.InvestorID, m_szInvestorId);
    const int result = m_pApi->ReqSettlementInfoConfirm(&r, ++m_nRequestId);
    // The day is noted only when the API accepted the request, so a refused confirmation leaves no
    // trace of having been sent.
    if (result == 0) m_nConfirmSentDay = m_nTradingDay;
    return result;
}

// ---- orders and their kin ------------------------------------------------------------------

const char* CCtpTraderSpi::NextOrderRefText() {
    // The text lives in a member buffer that the next call overwrites, so callers copy it at once.
    // With the counter at 41 this returns "41" and leaves 42 for the next request.
    std::snprintf(m_szOrderRef, sizeof m_szOrderRef, "%d", m_nNextOrderRef);
    ++m_nNextOrderRef;
    return m_szOrderRef;
}

// The two halves must run in this order: InsertStampedOrder sends the reference and contract name
// it finds in the record and assigns none itself.
int CCtpTraderSpi::InsertOrder(OrderRecord& order) {
    StampOrder(order);
    return InsertStampedOrder(order);
}

void CCtpTraderSpi::StampOrder(OrderRecord& order) {
    // Orders draw from the same counter as NextOrderRefText, so orders, exercises, quote requests
    // and self-closes of a session do not share a number. Together with the front and session set
    // below, the reference is what OrderAction later uses to name the order.
    order.orderRef = m_nNextOrderRef++;
    // A TAS order names the contract with the suffix right after its own id.
    const size_t idLength = BoundedLength(order.instrumentId);
    // Four bytes are copied so that the terminator comes along: "sc2501" has length 6 and becomes
    // "sc2501TAS". At the longest accepted length, 8, the write ends at byte 11, so the field
    // needs 12 bytes. An id of 9 or more characters is left as it is.
    if ((order.attributes & ORDER_ATTR_TAS) && idLength < 9) std::memcpy(order.instrumentId + idLength, "TAS", 4);
    order.frontId = m_nFrontId;
    order.sessionId = m_nSessionId;
}

int CCtpTraderSpi::InsertStampedOrder(OrderRecord& order) {
    CThostFtdcInputOrderField r {};
    CopyText(r.BrokerID, m_szBrokerId);
    CopyText(r.InvestorID, m_szInvestorId);
    CopyText(r.UserID, m_szInvestorId);
    // The reference goes out as plain decimal text without padding. OrderAction has to repeat the
    // same text to reach this order, except for records marked as aligned.
    std::snprintf(r.OrderRef, sizeof r.OrderRef, "%d", order.orderRef);

    const bool tas = (order.attributes & ORDER_ATTR_TAS) != 0;
    CopyField(r.InstrumentID, order.instrumentId);
    ExchangeIdFromMarket(r.ExchangeID, order.market);

    // TAS is tested before the price because 0 is an ordinary price for such an order. Tested the
    // other way round, a TAS order at 0 would go out as a market order. Its other time attributes
    // are ignored: it is a limit order for the day.
    if (tas) {
        r.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
        r.TimeCondition = THOST_FTDC_TC_GFD;
    } else if (order.price == 0) {
        // A price of 0 stands for a market order. It is paired with immediate-or-cancel, so
        // whatever does not fill at once is cancelled and does not rest in the book.
        r.OrderPriceType = THOST_FTDC_OPT_AnyPrice;
        r.TimeCondition = THOST_FTDC_TC_IOC;
    } else {
        r.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
        // A plain limit order lasts for the day. GFS takes precedence if it is combined with FAK
        // or FOK; those two both become immediate-or-cancel and are told apart by the volume
        // condition below.
        if (!(order.attributes & (ORDER_ATTR_FAK | ORDER_ATTR_FOK | ORDER_ATTR_GFS))) r.TimeCondition = THOST_FTDC_TC_GFD;
        else r.TimeCondition = (order.attributes & ORDER_ATTR_GFS) ? THOST_FTDC_TC_GFS : THOST_FTDC_TC_IOC;
    }
    // A limit order for 10 lots marked FOK gets the complete-volume condition and fills all 10 or
    // nothing. Marked FAK it gets any volume, so 4 lots may fill and the other 6 are cancelled.
    // TAS and market orders take any volume even if the FOK bit is set.
    r.VolumeCondition = (!tas && order.price != 0 && (order.attributes & ORDER_ATTR_FOK)) ? THOST_FTDC_VC_CV : THOST_FTDC_VC_AV;

    r.Direction = (order.flags & ORDER_SELL) ? THOST_FTDC_D_Sell : THOST_FTDC_D_Buy;
    // Close-today is tested first, so a record carrying both closing bits goes out as close-today.
    // With neither bit the order opens. This field and the hedge flag are strings with one
    // character per leg; the zeroed record supplies the terminator after the first.
    r.CombOffsetFlag[0] = (order.flags & ORDER_CLOSE_TODAY) ? THOST_FTDC_OF_CloseToday
                          : (order.flags & ORDER_CLOSE)     ? THOST_FTDC_OF_Close
                                                            : THOST_FTDC_OF_Open;
    r.CombHedgeFlag[0] = (order.flags & ORDER_HEDGE) ? THOST_FTDC_HF_Hedge : THOST_FTDC_HF_Speculation;
    r.LimitPrice = order.price;
    r.VolumeTotalOriginal = order.lots;
    r.MinVolume = 1;
    r.ContingentCondition = THOST_FTDC_CC_Immediately;
    r.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
    r.IsAutoSuspend = 0;
    r.UserForceClose = 0;

    const int result = m_pApi->ReqOrderInsert(&r, ++m_nRequestId);
    // A nonzero result means that the request never left the API, so no callback will report on
    // it. The bar has to be told here or the order would seem to be on its way.
    if (result != 0) m_pTradeBar->OnOrderInsertRefused(order);
    return result;
}

int CCtpTraderSpi::OrderAction(const OrderRecord& order, char actionFlag) {
    CThostFtdcInputOrderActionField r {};
    CopyText(r.BrokerID, m_szBrokerId);
    CopyText(r.InvestorID, m_szInvestorId);
    CopyText(r.UserID, m_szInvestorId);
    // The reference is compared as text, so its padding has to be repeated. An aligned record
    // sends reference 57 as ten spaces followed by "57", 12 characters in all; otherwise it is
    // just "57".
    if (order.handlingFlags & HANDLING_REF_ALIGNED) std::snprintf(r.OrderRef, sizeof r.OrderRef, "%12d", order.orderRef);
    else std::snprintf(r.OrderRef, sizeof r.OrderRef, "%d", order.orderRef);
    // Front and session come from the order, not from the current connection: an order placed in
    // an earlier session is known by the numbers it was given then.
    r.FrontID = order.frontId;
    r.SessionID = order.sessionId;
    ExchangeIdFromMarket(r.ExchangeID, order.market);
    r.ActionFlag = actionFlag;
    CopyField(r.InstrumentID, order.instrumentId);
    return m_pApi->ReqOrderAction(&r, ++m_nRequestId);
}

int CCtpTraderSpi::InsertExecOrder(ExerciseOrderRecord& record) {
    CThostFtdcInputExecOrderField r {};
    CopyText(r.BrokerID, m_szBrokerId);
    CopyText(r.InvestorID, m_szInvestorId);
    CopyText(r.UserID, m_szInvestorId);
    record.frontId = m_nFrontId;
    record.sessionId = m_nSessionId;
    // The number must be stored before NextOrderRefText is called, since that call moves the
    // counter on. In this order the record and the request carry the same reference, which
    // CancelExecOrder needs later.
    record.execRef = m_nNextOrderRef;
    CopyText(r.ExecOrderRef, NextOrderRefText());
    CopyField(r.InstrumentID, record.instrumentId);
    const char market = (char)record.code.key.market;
    ExchangeIdFromMarket(r.ExchangeID, market);
    r.Volume = record.lots;
    // SHFE, market '0', keeps today's and older positions apart, so there anything not marked
    // close-today has to be closed as yesterday's. Other markets take the plain close flag.
    r.OffsetFlag = (record.flags & ORDER_CLOSE_TODAY) ? THOST_FTDC_OF_CloseToday
                   : market == '0'                   ? THOST_FTDC_OF_CloseYesterday
                                                     : THOST_FTDC_OF_Close;
    r.HedgeFlag = (record.flags & ORDER_HEDGE) ? THOST_FTDC_HF_Hedge : THOST_FTDC_HF_Speculation;
    // Without the exercise bit the same request abandons the option instead, so the flag must be
    // set in the record before it gets here.
    r.ActionType = (record.flags & EXERCISE_EXEC) ? THOST_FTDC_ACTP_Exec : THOST_FTDC_ACTP_Abandon;
    // Only the holder of an option can exercise or abandon it, hence the long side in both cases.
    r.PosiDirection = THOST_FTDC_PD_Long;
    // CFFEX: the position is not kept and the futures are closed; elsewhere the other way round.
    r.ReservePositionFlag = market == '5' ? THOST_FTDC_EOPF_UnReserve : THOST_FTDC_EOPF_Reserve;
    r.CloseFlag = market == '5' ? THOST_FTDC_EOCF_AutoClose : THOST_FTDC_EOCF_NotToClose;
    const int result = m_pApi->ReqExecOrderInsert(&r, ++m_nRequestId);
    // With a refused call no answer will follow, so the record gets its failure mark here.
    if (result != 0) record.result = 'C';
    return result;
}

int CCtpTraderSpi::CancelExecOrder(ExerciseOrderRecord& record) {
    // The pending mark 'f' is written before the call, so it cannot overwrite something a quick
    // answer put there. It turns into 'F' only if the API refuses the request, in which case no
    // answer is due.
    record.result = 'f';
    record.cancelTime = (int32_t)platform::Now();
    CThostFtdcInputExecOrderActionField r {};
    CopyText(r.BrokerID, m_szBrokerId);
    CopyText(r.InvestorID, m_szInvestorId);
    CopyText(r.UserID, m_szInvestorId);
    std::snprintf(r.ExecOrderRef, sizeof r.ExecOrderRef, "%d", record.execRef);
    // The exercise is named by the front, session and reference that InsertExecOrder stored in the
    // record, not by those of the present login.
    r.FrontID = record.frontId;
    r.SessionID = record.sessionId;
    ExchangeIdFromMarket(r.ExchangeID, (char)record.code.key.market);
    r.ActionFlag = THOST_FTDC_AF_Delete;
    CopyField(r.InstrumentID, record.instrumentId);
    const int result = m_pApi->ReqExecOrderAction(&r, ++m_nRequestId);
    if (result != 0) record.result = 'F';
    return result;
}

int CCtpTraderSpi::InsertForQuote(const char* pszInstrumentId) {
    CThostFtdcInputForQuoteField r {};
    CopyText(r.BrokerID, m_szBrokerId);
    CopyText(r.InvestorID, m_szInvestorId);
    CopyText(r.UserID, m_szInvestorId);
    CopyText(r.InstrumentID, pszInstrumentId);
    // The quote request takes its number from the shared counter as well. The number is not handed
    // back to the caller, who gets just the API's result.
    CopyText(r.ForQuoteRef, NextOrderRefText());
    return m_pApi->ReqForQuoteInsert(&r, ++m_nRequestId);
}

int CCtpTraderSpi::InsertOptionSelfClose(const OptionSelfCloseRequest& request) {
    CThostFtdcInputOptionSelfCloseField r {};
    CopyText(r.BrokerID, m_szBrokerId);
    CopyText(r.InvestorID, m_szInvestorId);
    CopyText(r.UserID, m_szInvestorId);
    CopyField(r.InstrumentID, request.instrumentId);
    // The reference is taken from the shared counter and copied into the record before anything
    // else can reuse the member buffer.
    CopyText(r.OptionSelfCloseRef, NextOrderRefText());
    r.Volume = request.volume;
    r.HedgeFlag = request.hedgeFlag;
    r.OptSelfCloseFlag = request.selfCloseFlag;
    ExchangeIdFromMarket(r.ExchangeID, request.market);
    return m_pApi->ReqOptionSelfCloseInsert(&r, ++m_nRequestId);
}

int CCtpTraderSpi::CancelOptionSelfClose(const OptionSelfCloseRecord& shown) {
    CThostFtdcInputOptionSelfCloseActionField r {};
    {
        // The caller's record serves only as a key; the fields that are sent come from the
        // session's own list. They are copied into the request inside this block, so that the lock
        // is released before the API is called and no iterator is used once the list may change.
        CSingleLock lock(&m_mtxSelfCloses, TRUE);
        const auto it = std::find_if(m_arSelfCloses.begin(), m_arSelfCloses.end(), [&shown](const OptionSelfCloseRecord& s) {
            // The reference alone is not unique, because other sessions of the investor may use
            // the same numbers. Front, session and reference must all match.
            return s.FrontID == shown.FrontID && s.SessionID == shown.SessionID
                   && std::strncmp(s.OptionSelfCloseRef, shown.OptionSelfCloseRef, sizeof s.OptionSelfCloseRef) == 0;
        });
        // The application is no longer in the list. Nothing is sent and no message is shown; the
        // caller sees just the -1.
        if (it == m_arSelfCloses.end()) return -1;
        const OptionSelfCloseRecord& s = *it;
        CopyField(r.OptionSelfCloseRef, s.OptionSelfCloseRef);
        r.FrontID = s.FrontID;
        r.SessionID = s.SessionID;
        CopyField(r.InstrumentID, s.InstrumentID);
        ExchangeIdFromMarket(r.ExchangeID, (char)s.code.key.market);
    }
    CopyText(r.BrokerID, m_szBrokerId);
    CopyText(r.InvestorID, m_szInvestorId);
    CopyText(r.UserID, m_szInvestorId);
    r.ActionFlag = THOST_FTDC_AF_Delete;
    const int result = m_pApi->ReqOptionSelfCloseAction(&r, ++m_nRequestId);
    // A refusal by the API brings no callback, so the user is told through the bar's message list
    // with the investor and the contract.
    if (result != 0) {
        char text[160];
        std::snprintf(text, sizeof text, "期权自对冲申请撤销操作失败: %s %s\r\n", m_szInvestorId, r.InstrumentID);
        m_pTradeBar->AddMessage(text, 128, 1);
    }
    return result;
}

// ---- passwords -------------------------------------------------------------------------------

int CCtpTraderSpi::UpdateUserPassword(const char* pszOld, const char* pszNew) {
    CThostFtdcUserPasswordUpdateField r {};
    CopyText(r.BrokerID, m_szBrokerId);
    CopyText(r.UserID, m_szInvestorId);
    CopyText(r.OldPassword, pszOld);
    CopyText(r.NewPassword, pszNew);
    const time_t now = platform::Now();
    // Password changes do not wait their turn in Throttled, but they record the time of sending so
    // that the throttled queries keep their distance from them.
    m_tLastSend = now;
    const int result = m_pApi->ReqUserPasswordUpdate(&r, ++m_nRequestId);
    if (result == 0) m_tOutstanding = now;
    WipeBytes(&r, sizeof r);
    return result;
}

int CCtpTraderSpi::UpdateAccountPassword(const char* pszOld, const char* pszNew, bool bUsd) {
    CThostFtdcTradingAccountPasswordUpdateField r {};
    CopyText(r.BrokerID, m_szBrokerId);
    CopyText(r.AccountID, m_szInvestorId);
    CopyText(r.OldPassword, pszOld);
    CopyText(r.NewPassword, pszNew);
    // Funds accounts are kept per currency, so the flag decides which account's password changes.
    // The account id is the investor id in both cases.
    CopyText(r.CurrencyID, bUsd ? "USD" : "CNY");
    const time_t now = platform::Now();
    m_tLastSend = now;
    const int result = m_pApi->ReqTradingAccountPasswordUpdate(&r, ++m_nRequestId);
    if (result == 0) m_tOutstanding = now;
    WipeBytes(&r, sizeof r);
    return result;
}

void CCtpTraderSpi::QueueMarginQuery(const char* pszInstrumentId) {
    // Queueing sends nothing and sets no wanted bit; QueryNextMarginRate takes the names out
    // later, starting with the last one added. The lock is needed because that removal may happen
    // on another thread. Duplicates are kept, and a name is read for at most 80 characters.
    CSingleLock lock(&m_mtxMarginQueue, TRUE);
    m_arMarginQueue.emplace_back(pszInstrumentId, BoundedLength(pszInstrumentId, 80));
}

// ---- throttled queries -----------------------------------------------------------------------

int CCtpTraderSpi::Throttled(uint32_t bit, const std::function<void()>& prepare, const std::function<int(int)>& send, bool bRetry) {
    const time_t now = platform::Now();
    // The query that will await its answer is marked outstanding before it goes (the GUI thread
    // and the API's thread both send): marked after, the mark could outlive an answer that came
    // before the call returned, and hold every query back until it is forgotten.
    time_t idle = 0;
    // Times are whole seconds and must differ by at least 2: after a send at 100, a query at 101
    // is deferred and one at 102 may go. The time is tested first so that a query that is too
    // early does not claim the channel. The compare-exchange then tests and claims in one step, so
    // of two threads only one gets through. Requests without retry check the channel but do not
    // claim it.
    if (now - m_tLastSend <= 1 || (bRetry ? !m_tOutstanding.compare_exchange_strong(idle, now) : m_tOutstanding != 0)) {
        // Only the bit is kept, not the request. SendPendingQueries later calls the query method
        // again, which builds its record afresh.
        m_nWantedQueries |= bit;
        return CTP_QUERY_DEFERRED;
    }
    m_tLastSend = now;
    // The preparation runs once, after the channel is won and before the first attempt. Row
    // counters and flags set there therefore stay untouched when a query is deferred.
    if (prepare) prepare();
    // Requests without retry are tried once. A refusal goes back to the caller and the wanted bit
    // is not set again, so a refused bank transfer is not repeated on its own.
    if (!bRetry) return send(++m_nRequestId);
    return CallWithRetry(bit, send);
}

// A refusal for flow control is tried again after a second, a few times and only on the API's
// thread: the GUI thread never sleeps here. A query still refused keeps its wanted bit.
int CCtpTraderSpi::CallWithRetry(uint32_t bit, const std::function<int(int)>& send) {
    for (int attempt = 1;; ++attempt) {
        // Each attempt takes a new request id, while the record filled by the preparation is
        // reused as it is.
        const int result = send(++m_nRequestId);
        if (result == 0) return 0;  // outstanding since Throttled marked it
        if (!IsFlowControl(result)) {
            CtpTrace("query 0x%x of %s refused: %d", bit, m_szInvestorId, result);
            // Any other refusal is final: no answer will come, so the channel is freed at once,
            // and the wanted bit stays clear so that the scheduler does not repeat the query.
            m_tOutstanding = 0;
            return result;
        }
        if (attempt >= CTP_FLOW_RETRIES || platform::IsGuiThread()) {
            m_nWantedQueries |= bit;
            m_tOutstanding = 0;
            return result;
        }
        // The channel stays claimed during the pause, so queries from other threads are deferred
        // meanwhile and do not slip in between two attempts.
        Sleep(1000);
    }
}

template <class R>
int CCtpTraderSpi::InvestorQuery(uint32_t bit, int (CThostFtdcTraderApi::*call)(R*, int)) {
    R r {};
    // Both lambdas refer to the local record. That works because Throttled runs them before it
    // returns or not at all, and stores neither.
    return Throttled(bit, [&] { FillInvestor(r, m_szBrokerId, m_szInvestorId); }, [&](int id) { return (m_pApi->*call)(&r, id); });
}

int CCtpTraderSpi::QuerySettlementInfo() {
    CThostFtdcQrySettlementInfoField r {};
    auto prepare = [&] {
        FillInvestor(r, m_szBrokerId, m_szInvestorId);
        // A day is sent only if the member holds at least two characters; otherwise the field
        // stays empty and the request names no particular day.
        if (m_szSettlementDay[0] && m_szSettlementDay[1]) CopyText(r.TradingDay, m_szSettlementDay);
        m_bSettlementAsked = true;
    };
    return Throttled(CTP_WANT_SETTLEMENT, prepare, [&](int id) { return m_pApi->ReqQrySettlementInfo(&r, id); });
}

int CCtpTraderSpi::QueryInvestor() { return InvestorQuery(CTP_WANT_INVESTOR, &CThostFtdcTraderApi::ReqQryInvestor); }

int CCtpTraderSpi::QueryTradingCode() { return InvestorQuery(CTP_WANT_TRADING_CODE, &CThostFtdcTraderApi::ReqQryTradingCode); }

int CCtpTraderSpi::QueryTradingAccount() { return InvestorQuery(CTP_WANT_FUNDS, &CThostFtdcTraderApi::ReqQryTradingAccount); }

int CCtpTraderSpi::QueryPositions() {
    CThostFtdcQryInvestorPositionField r {};
    bool sent = false;
    auto prepare = [&] {
        FillInvestor(r, m_szBrokerId, m_szInvestorId);
        // The rows of the answer are counted from zero, so the count is cleared before the request
        // goes, when no row of the new answer can have arrived yet.
        m_nPositionRows = 0;
        sent = true;
    };
    const int result = Throttled(CTP_WANT_POSITIONS, prepare, [&](int id) { return m_pApi->ReqQryInvestorPosition(&r, id); });
    // The login text appears only if the preparation ran, that is, if the query was really
    // attempted. A deferred one shows nothing until the scheduler runs it.
    if (sent) LoginWaitText("请求查询持仓......");
    return result;
}

int CCtpTraderSpi::QueryNextMarginRate() {
    CThostFtdcQryInstrumentMarginRateField r {};
    {
        // An empty queue ends here, before Throttled. Otherwise it would claim the channel or set
        // the wanted bit with nothing to ask.
        CSingleLock lock(&m_mtxMarginQueue, TRUE);
        if (m_arMarginQueue.empty()) return -1;
    }
    std::string taken;
    auto prepare = [&] {
        CSingleLock lock(&m_mtxMarginQueue, TRUE);
        // The lock was released since the first test, so another thread may have emptied the
        // queue. The name then stays empty and the send step returns -1, which is no flow control
        // code, so CallWithRetry frees the channel without trying again.
        if (m_arMarginQueue.empty()) return;
        taken = std::move(m_arMarginQueue.back());
        m_arMarginQueue.pop_back();
        lock.Unlock();
        CopyText(r.InstrumentID, taken.c_str());
        FillInvestor(r, m_szBrokerId, m_szInvestorId);
        r.HedgeFlag = THOST_FTDC_HF_Speculation;
    };
    const int result = Throttled(CTP_WANT_MARGIN_RATE, prepare,
                                 [&](int id) { return taken.empty() ? -1 : m_pApi->ReqQryInstrumentMarginRate(&r, id); });
    // A refused call asks nothing: the instrument goes back where it was, to be asked next.
    if (result != 0 && !taken.empty()) {
        // A deferred query never took a name, so this applies only to an attempted one. Pushing it
        // to the back makes it the next to be taken, unless another name is queued after it.
        CSingleLock lock(&m_mtxMarginQueue, TRUE);
        m_arMarginQueue.push_back(std::move(taken));
    }
    return result;
}

int CCtpTraderSpi::QueryOrders() {
    CThostFtdcQryOrderField r {};
    auto prepare = [&] {
        FillInvestor(r, m_szBrokerId, m_szInvestorId);
        // Cleared only when the query goes out, so a deferral does not disturb the count of an
        // earlier answer that is still coming in.
        m_nOrderRows = 0;
    };
    return Throttled(CTP_WANT_ORDERS, prepare, [&](int id) { return m_pApi->ReqQryOrder(&r, id); });
}

int CCtpTraderSpi::QueryTrades() {
    CThostFtdcQryTradeField r {};
    auto prepare = [&] {
        FillInvestor(r, m_szBrokerId, m_szInvestorId);
        m_nTradeRows = 0;
    };
    return Throttled(CTP_WANT_TRADES, prepare, [&](int id) { return m_pApi->ReqQryTrade(&r, id); });
}

int CCtpTraderSpi::QueryNotice() {
    CThostFtdcQryNoticeField r {};
    auto prepare = [&] {
        CopyText(r.BrokerID, m_szBrokerId);
        m_bNoticeAsked = true;
    };
    return Throttled(CTP_WANT_NOTICE, prepare, [&](int id) { return m_pApi->ReqQryNotice(&r, id); });
}

int CCtpTraderSpi::QueryTradingNotice() {
    CThostFtdcQryTradingNoticeField r {};
    auto prepare = [&] {
        CopyText(r.BrokerID, m_szBrokerId);
        m_bTradingNoticeAsked = true;
    };
    return Throttled(CTP_WANT_TRADING_NOTICE, prepare, [&](int id) { return m_pApi->ReqQryTradingNotice(&r, id); });
}

int CCtpTraderSpi::QueryCfmmcToken() {
    CThostFtdcQueryCFMMCTradingAccountTokenField r {};
    auto prepare = [&] {
        FillInvestor(r, m_szBrokerId, m_szInvestorId);
    };
    // Sent once; the token comes as a return, so no answer is awaited.
    return Throttled(CTP_WANT_CFMMC_TOKEN, prepare,
                     [&](int id) {
                         const int result = m_pApi->ReqQueryCFMMCTradingAccountToken(&r, id);
                         // The time is noted only for an accepted request, so it marks a token
                         // that is really on its way.
                         if (result == 0) m_tTokenRequest = platform::Now();
                         return result;
                     },
                     false);
}

int CCtpTraderSpi::QueryContractBanks() {
    CThostFtdcQryContractBankField r {};
    auto prepare = [&] { CopyText(r.BrokerID, m_szBrokerId); };
    return Throttled(CTP_WANT_CONTRACT_BANKS, prepare, [&](int id) { return m_pApi->ReqQryContractBank(&r, id); });
}

int CCtpTraderSpi::QueryBankRegistration() {
    CThostFtdcQryAccountregisterField r {};
    {
        CSingleLock lock(&m_mtxBanks, TRUE);
        // The index selects one bank of the list, and with no bank there the query ends before
        // Throttled, so the scheduler does not keep a bit that cannot be served. The bank id is
        // copied under the lock since the list may change afterwards.
        if (m_nBankIndex < 0 || m_nBankIndex >= (int)m_arContractBanks.size()) return -1;
        CopyField(r.BankID, m_arContractBanks[(size_t)m_nBankIndex].BankID);
    }
    auto prepare = [&] {
        CopyText(r.BrokerID, m_szBrokerId);
        CopyText(r.AccountID, m_szInvestorId);
    };
    return Throttled(CTP_WANT_BANK_REGISTRATION, prepare, [&](int id) { return m_pApi->ReqQryAccountregister(&r, id); });
}

int CCtpTraderSpi::QueryOptionSelfClose() {
    CThostFtdcQryOptionSelfCloseField r {};
    auto prepare = [&] {
        FillInvestor(r, m_szBrokerId, m_szInvestorId);
        m_nSelfCloseRows = 0;
        // The time kept for a self-close query is cleared once the query goes, and stays in place
        // if it is deferred.
        m_tSelfCloseQuery = 0;
    };
    return Throttled(CTP_WANT_SELF_CLOSE, prepare, [&](int id) { return m_pApi->ReqQryOptionSelfClose(&r, id); });
}

// ---- bank operations ---------------------------------------------------------------------------

bool CCtpTraderSpi::SelectedRegistration(CtpTransferRequest& request, BankRegistrationRecord& registration) {
    // Asks the bar for the user's entries, then looks up the chosen registration. With two
    // registrations, indexes 0 and 1 pass. The request may hold passwords even when the result is
    // false, so callers wipe it on both paths. The registration is handed out as a copy made under
    // the lock.
    if (!m_pTradeBar->GetTransferRequest(request)) return false;
    CSingleLock lock(&m_mtxBanks, TRUE);
    if (request.nRegistration < 0 || request.nRegistration >= (int)m_arBankRegistrations.size()) return false;
    registration = m_arBankRegistrations[(size_t)request.nRegistration];
    return true;
}

int CCtpTraderSpi::QueryTransferSerial() {
    CtpTransferRequest request;
    BankRegistrationRecord registration {};
    const bool selected = SelectedRegistration(request, registration);
    // This query needs only the bank from the registration, so the passwords in the request are
    // cleared before anything else happens.
    WipeBytes(&request, sizeof request);
    if (!selected) return -1;
    CThostFtdcQryTransferSerialField r {};
    auto prepare = [&] {
        m_bTransferListAsked = true;
        CopyText(r.BrokerID, m_szBrokerId);
        CopyText(r.AccountID, m_szInvestorId);
        CopyField(r.BankID, registration.BankID);
    };
    return Throttled(CTP_WANT_TRANSFER_SERIAL, prepare, [&](int id) { return m_pApi->ReqQryTransferSerial(&r, id); });
}

// which: 0 balance, 1 bank to futures, 2 futures to bank.
int CCtpTraderSpi::SendBankRequest(uint32_t bit, const char* pszTradeCode, int which) {
    CtpTransferRequest request;
    BankRegistrationRecord registration {};
    if (!SelectedRegistration(request, registration)) {
        WipeBytes(&request, sizeof request);
        return -1;
    }
    // The balance query and the transfer use different CTP records with the same field names, so a
    // generic lambda fills either one.
    auto fill = [&](auto& r) {
        CopyText(r.TradeCode, pszTradeCode);
        CopyField(r.BankID, registration.BankID);
        CopyField(r.BankBranchID, registration.BankBrchID);
        CopyText(r.BrokerID, m_szBrokerId);
        CopyField(r.BankAccount, registration.BankAccount);
        CopyField(r.BankPassWord, request.szBankPassword);
        CopyText(r.AccountID, m_szInvestorId);
        CopyField(r.Password, request.szPassword);
        CopyText(r.CurrencyID, registration.bUsd ? "USD" : "CNY");
    };
    int result;
    if (which == 0) {
        CThostFtdcReqQueryAccountField r {};
        // The answer comes as a return and not as a query response, so nothing is marked
        // outstanding. If the request is deferred just its bit survives: the filled record is
        // wiped below, and the next run reads the bar's entries again.
        result = Throttled(bit, [&] { fill(r); }, [&](int id) { return m_pApi->ReqQueryBankAccountMoneyByFuture(&r, id); }, false);
        WipeBytes(&r, sizeof r);
    } else {
        CThostFtdcReqTransferField r {};
        auto prepare = [&] {
            fill(r);
            r.TradeAmount = request.dAmount;
        };
        result = Throttled(bit, prepare,
                           [&](int id) {
                               // The direction is decided here by the number, while the trade code
                               // is only copied into the record. The callers below must therefore
                               // pass a matching pair.
                               return which == 1 ? m_pApi->ReqFromBankToFutureByFuture(&r, id) : m_pApi->ReqFromFutureToBankByFuture(&r, id);
                           },
                           false);
        WipeBytes(&r, sizeof r);
    }
    WipeBytes(&request, sizeof request);
    return result;
}

int CCtpTraderSpi::QueryBankBalance() { return SendBankRequest(CTP_WANT_BANK_BALANCE, "204002", 0); }
int CCtpTraderSpi::TransferBankToFuture() { return SendBankRequest(CTP_WANT_BANK_TO_FUTURE, "202001", 1); }
int CCtpTraderSpi::TransferFutureToBank() { return SendBankRequest(CTP_WANT_FUTURE_TO_BANK, "202002", 2); }

// ---- scheduler -------------------------------------------------------------------------------

void CCtpTraderSpi::SendPendingQueries() {
    // One run at a time (the bar's timer and a callback both run it): a run takes its query's
    // bit before the query claims the channel, so a second run could pick the next query and
    // send it first. A run that finds another going leaves the sending to it.
    if (m_bScheduling.exchange(true)) return;
    // Clears the running flag on every way out of the function; a return that left it set would
    // stop all later runs.
    struct RunEnd {
        std::atomic<bool>& running;
        ~RunEnd() { running = false; }
    } runEnd { m_bScheduling };
    const time_t now = platform::Now();
    const time_t outstanding = m_tOutstanding;
    // A query marked at 1000 is given up at 1120. This run only frees the channel; the next one
    // sends.
    if (outstanding != 0 && now - outstanding >= 120) {
        m_tOutstanding = 0;  // the answer never completed: free the channel
        return;
    }
    // The same limits as in Throttled, checked before a bit is taken, so that a query is not
    // picked merely to be deferred again.
    if (outstanding != 0 || now - m_tLastSend <= 1) return;

    using Query = int (CCtpTraderSpi::*)();
    struct Step {
        uint32_t bit;
        Query query;
        int gate;  // 0 always, 1 once the settlement is confirmed, 2 once positions are loaded
    };
    // The order of the rows is the priority. Gates must not decrease from top to bottom, because
    // the loop stops at the first closed one.
    static const Step kOrder[] = {
        { CTP_WANT_SETTLEMENT, &CCtpTraderSpi::QuerySettlementInfo, 0 },
        { CTP_WANT_INVESTOR, &CCtpTraderSpi::QueryInvestor, 1 },
        { CTP_WANT_TRADING_CODE, &CCtpTraderSpi::QueryTradingCode, 1 },
        { CTP_WANT_FUNDS, &CCtpTraderSpi::QueryTradingAccount, 1 },
        { CTP_WANT_POSITIONS, &CCtpTraderSpi::QueryPositions, 1 },
        { CTP_WANT_ORDERS, &CCtpTraderSpi::QueryOrders, 2 },
        { CTP_WANT_TRADES, &CCtpTraderSpi::QueryTrades, 2 },
        { CTP_WANT_MARGIN_RATE, &CCtpTraderSpi::QueryNextMarginRate, 2 },
        { CTP_WANT_NOTICE, &CCtpTraderSpi::QueryNotice, 2 },
        { CTP_WANT_TRADING_NOTICE, &CCtpTraderSpi::QueryTradingNotice, 2 },
        { CTP_WANT_CFMMC_TOKEN, &CCtpTraderSpi::QueryCfmmcToken, 2 },
        { CTP_WANT_CONTRACT_BANKS, &CCtpTraderSpi::QueryContractBanks, 2 },
        { CTP_WANT_BANK_REGISTRATION, &CCtpTraderSpi::QueryBankRegistration, 2 },
        { CTP_WANT_BANK_BALANCE, &CCtpTraderSpi::QueryBankBalance, 2 },
        { CTP_WANT_TRANSFER_SERIAL, &CCtpTraderSpi::QueryTransferSerial, 2 },
        { CTP_WANT_BANK_TO_FUTURE, &CCtpTraderSpi::TransferBankToFuture, 2 },
        { CTP_WANT_FUTURE_TO_BANK, &CCtpTraderSpi::TransferFutureToBank, 2 },
        { CTP_WANT_SELF_CLOSE, &CCtpTraderSpi::QueryOptionSelfClose, 2 },
    };
    for (const Step& step : kOrder) {
        // A closed gate ends the run and does not just skip the row, as the rows below need at
        // least as much. Rows with gate 2 are reached only after those with gate 1 have passed, so
        // they need the settlement confirmed as well.
        if (step.gate == 1 && !m_bSettlementConfirmed) break;
        if (step.gate == 2 && !m_bPositionsLoaded) break;
        if (!(m_nWantedQueries & step.bit)) continue;
        // The bit is cleared before the call because the query may set it again. Clearing it
        // afterwards would lose a deferred query.
        m_nWantedQueries &= ~step.bit;
        (this->*step.query)();  // one that cannot send sets its bit again
        // One query per run: the next would be within the time limit anyway.
        return;
    }
}

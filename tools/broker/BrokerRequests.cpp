// The simulated broker's answers besides orders: settlement, exercise, self-close, request for
// quote, passwords, bank-futures transfers, the monitoring centre token and the queries.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ctp/CtpWire.h"
#include "ctp/CtpWireLists.h"
#include "tools/broker/BrokerBook.h"
#include "tools/broker/BrokerText.h"

using namespace brokertext;
namespace slot = ctpwire::spi;
namespace call = ctpwire::api;

namespace {

// Applies to a single transfer in either direction. An amount equal to the limit passes, since
// Transfer refuses only what is greater.
constexpr double kTransferLimit = 10000000.0;
// One byte less than the field, which leaves room for the terminating zero when a piece of the
// statement is set into Content.
constexpr size_t kSettlementChunk = sizeof(CThostFtdcSettlementInfoField::Content) - 1;

// Answers a query with the rows, or with one empty last answer when there are none.
template <class R>
void AnswerRows(const BrokerCaller& c, int s, const std::vector<R>& rows) {
    if (rows.empty()) return Answer<R>(c, s, nullptr, nullptr);
    // The last flag is true for the final row alone: three rows go out with false, false, true. A
    // client reads it as the end of the query.
    for (size_t i = 0; i < rows.size(); ++i) Answer(c, s, nullptr, &rows[i], i + 1 == rows.size());
}

// Works on a copy, so the caller's request stays as it came. The fields are cleared over their
// full size, so nothing is left behind the first zero byte.
template <class R>
R WithoutPasswords(R r) {
    std::memset(r.BankPassWord, 0, sizeof(r.BankPassWord));
    std::memset(r.Password, 0, sizeof(r.Password));
    return r;
}

// An empty filter lets every value through, which is how a query for everything is written.
// Otherwise the whole text must be equal: the filter rb does not match rb2610.
template <size_t N>
bool Matches(const char (&filter)[N], const std::string& value) {
    return filter[0] == 0 || value == Text(filter);
}

// Turns a bank's id into its place in Banks(), 0 or 1, which is also the index into an account's
// bankBalance. Callers must test for -1 before using it as an index.
template <size_t N>
int BankIndex(const char (&bankId)[N]) {
    const auto& banks = CBrokerBook::Banks();
    for (size_t i = 0; i < 2 && i < banks.size(); ++i) {
        if (Text(bankId) == banks[i].id) return (int)i;
    }
    return -1;  // unknown, or a bank no longer used for transfers
}

// The number is a fixed prefix for the bank followed by the user id: user 100001 has
// 62220200100001 at bank 0. The transfer records, the balance query and the register query all
// take it from here, so they agree.
std::string BankAccountOf(const BrokerAccount& a, int bank) {
    return std::string(bank == 0 ? "62220200" : "62284800") + a.config.user;
}

// The account at the first bank is in renminbi, the one at the second in US dollars.
const char* BankCurrencyOf(int bank) { return bank == 1 ? "USD" : "CNY"; }

// The investor's name: "模拟" and the account's last four characters, 8 bytes in all, which is as
// much as a client keeps of a name, so that every account shows a whole name of its own.
std::string InvestorNameOf(const std::string& user) {
    // The size test keeps the subtraction from wrapping for short ids. User 100023 gives the
    // ending 0023, while user 12 is used whole.
    return "模拟" + (user.size() > 4 ? user.substr(user.size() - 4) : user);
}

// Every simulated bank account has this password.
constexpr const char* kBankPassword = "888888";

}  // namespace

// ---- settlement ------------------------------------------------------------------------------

std::string CBrokerBook::SettlementText(const BrokerAccount& a, const std::string& day) {
    // Funds(a) supplies the derived figures, and the rest comes from the account as it stands now.
    // The day is merely printed, so this serves the current day; Query takes earlier days from
    // pastSettlements instead.
    const CThostFtdcTradingAccountField f = Funds(a);
    char text[4096];
    int n = std::snprintf(text, sizeof(text),
                          "                    Lirano模拟期货经纪公司\r\n"
                          "                    交易结算单(逐笔对冲)\r\n"
                          "客户号 Client ID: %s    交易日期 Date: %s\r\n"
                          "------------------------------------------------------------\r\n"
                          "期初结存 Balance b/f: %16.2f    出入金 Deposit/Withdrawal: %16.2f\r\n"
                          "平仓盈亏 Realized P/L: %15.2f    手续费 Commission: %16.2f\r\n"
                          "期末结存 Balance c/f: %16.2f    保证金占用 Margin: %16.2f\r\n"
                          "浮动盈亏 Floating P/L: %15.2f    客户权益 Client Equity: %14.2f\r\n"
                          "可用资金 Fund Avail.: %16.2f\r\n"
                          "------------------------------------------------------------\r\n"
                          "持仓汇总 Positions:\r\n",
                          a.config.user.c_str(), day.c_str(), a.preBalance, a.deposit - a.withdraw, a.closeProfit, a.commission,
                          a.CarriedBalance(), f.CurrMargin, f.PositionProfit, f.Balance, f.Available);
    // snprintf returns the length it wanted, not the length it wrote, and a negative number on an
    // error. Clamping to 0 and 4095 keeps the read inside the buffer in either case.
    std::string out(text, (size_t)std::max(0, std::min(n, (int)sizeof(text) - 1)));
    for (const auto& p : a.positions) {
        if (p.Lots() == 0) continue;
        n = std::snprintf(text, sizeof(text), "  %-12s %s %6d手\r\n", p.instrument.c_str(), p.direction == THOST_FTDC_PD_Long ? "买" : "卖", p.Lots());
        out.append(text, (size_t)std::max(0, std::min(n, (int)sizeof(text) - 1)));
    }
    out += "------------------------------------------------------------\r\n";
    return out;
}

// Records the confirmation on the account and answers with the account's own ids. The request's
// fields are not read, which is why the parameter has no name. Confirming again replaces the
// earlier date and time.
void CBrokerBook::ConfirmSettlement(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcSettlementInfoConfirmField&) {
    const struct tm now = LocalNow();
    // Two kinds of day are kept: confirmedDay is the trading day, confirmDate the calendar day of
    // the clock. They can differ, so neither stands in for the other.
    a.confirmedDay = m_TradingDay;
    a.confirmDate = DateText(now);
    a.confirmTime = TimeText(now);
    CThostFtdcSettlementInfoConfirmField r {};
    SetText(r.BrokerID, a.config.broker.c_str());
    SetText(r.InvestorID, a.config.user.c_str());
    SetText(r.ConfirmDate, a.confirmDate.c_str());
    SetText(r.ConfirmTime, a.confirmTime.c_str());
    SetText(r.AccountID, a.config.user.c_str());
    SetText(r.CurrencyID, "CNY");
    Answer(c, slot::OnRspSettlementInfoConfirm, &kOk, &r);
    Log("settlement %s/%s confirmed for %s", a.config.broker.c_str(), a.config.user.c_str(), m_TradingDay.c_str());
}

// ---- exercise, self-close, request for quote ------------------------------------------------

void CBrokerBook::InsertExecOrder(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcInputExecOrderField& in) {
    // A refusal goes out two ways, as the answer to the request and as a pushed error return, and
    // nothing is stored. The lambda returns void, so a check can refuse and leave the method in
    // one statement.
    auto refuse = [&](int error, const char* text) {
        const CThostFtdcRspInfoField info = Info(error, text);
        Answer(c, slot::OnRspExecOrderInsert, &info, &in);
        Push(a, slot::OnErrRtnExecOrderInsert, &info, &in, sizeof(in));
        Log("exercise %s/%s %s refused: %d %s", a.config.broker.c_str(), a.config.user.c_str(), Text(in.InstrumentID).c_str(), error, text);
    };
    const BrokerInstrument* inst = m_Instruments.Find(Text(in.InstrumentID));
    if (!inst) return refuse(16, "CTP:找不到合约");
    if (inst->productClass != THOST_FTDC_PC_Options) return refuse(69, "CTP:只有期权合约可执行");
    if (in.Volume <= 0 || (in.ActionType != THOST_FTDC_ACTP_Exec && in.ActionType != THOST_FTDC_ACTP_Abandon))
        return refuse(71, "CTP:执行宣告字段有误");
    // A ref belongs to its front and session, so two sessions may use the same one. Cancelled or
    // ended declarations in the list are compared as well, so their refs stay taken.
    for (const auto& e : a.execOrders) {
        if (e.FrontID == c.frontId && e.SessionID == c.sessionId && SameRef(e.ExecOrderRef, in.ExecOrderRef))
            return refuse(67, "CTP:执行宣告错误，不允许重复执行");
    }
    const BrokerPosition* p = FindPosition(a, inst->id, THOST_FTDC_PD_Long, in.HedgeFlag ? in.HedgeFlag : THOST_FTDC_HF_Speculation);
    int declared = 0;
    // Lots of declarations still waiting are spoken for, exercises and abandonments alike. With 5
    // lots held and 3 waiting, a new one for 3 is refused because 2 are left, and one for 2 is
    // accepted.
    for (const auto& e : a.execOrders) {
        if (Text(e.InstrumentID) == inst->id && e.ExecResult == THOST_FTDC_OER_NoExec) declared += e.Volume;
    }
    if (!p || p->Lots() - declared < in.Volume) return refuse(74, "CTP:执行仓位不足");

    const struct tm now = LocalNow();
    CThostFtdcExecOrderField e {};
    std::memcpy(e.BrokerID, in.BrokerID, sizeof(e.BrokerID));
    std::memcpy(e.InvestorID, in.InvestorID, sizeof(e.InvestorID));
    std::memcpy(e.ExecOrderRef, in.ExecOrderRef, sizeof(e.ExecOrderRef));
    std::memcpy(e.UserID, in.UserID, sizeof(e.UserID));
    e.Volume = in.Volume;
    e.RequestID = c.requestId;
    e.OffsetFlag = in.OffsetFlag;
    e.HedgeFlag = in.HedgeFlag;
    e.ActionType = in.ActionType;
    e.PosiDirection = in.PosiDirection;
    e.ReservePositionFlag = in.ReservePositionFlag;
    e.CloseFlag = in.CloseFlag;
    // The counters for local id, system id and sequence are shared with the self-close requests,
    // so a number given to one kind is not given to the other.
    SetText(e.ExecOrderLocalID, Number12(++m_nextLocalId).c_str());
    SetText(e.ExchangeID, inst->exchange.c_str());
    SetText(e.ParticipantID, "0001");
    SetText(e.ClientID, a.config.user.c_str());
    e.OrderSubmitStatus = THOST_FTDC_OSS_Accepted;
    SetText(e.TradingDay, m_TradingDay.c_str());
    SetText(e.ExecOrderSysID, Number12(++m_nextSysId).c_str());
    SetText(e.InsertDate, DateText(now).c_str());
    SetText(e.InsertTime, TimeText(now).c_str());
    // NoExec marks a declaration that still waits. The lots check above, ExecOrderAction,
    // EndExecOrders and the position query all go by this value.
    e.ExecResult = THOST_FTDC_OER_NoExec;
    e.SequenceNo = ++m_nextSequence;
    e.FrontID = c.frontId;
    e.SessionID = c.sessionId;
    SetText(e.StatusMsg, in.ActionType == THOST_FTDC_ACTP_Exec ? "执行宣告已受理" : "放弃执行已受理");
    std::memcpy(e.InstrumentID, in.InstrumentID, sizeof(e.InstrumentID));
    std::memcpy(e.ExchangeInstID, in.InstrumentID, sizeof(e.ExchangeInstID));
    // The position is left as it is here. Its lots go when EndExecOrders settles the declaration.
    a.execOrders.push_back(e);
    // An accepted declaration gets no separate answer; this push is what the client hears.
    Push(a, slot::OnRtnExecOrder, nullptr, &e, sizeof(e));
    Log("exercise %s/%s %s %d accepted", a.config.broker.c_str(), a.config.user.c_str(), inst->id.c_str(), e.Volume);
}

// Cancels a waiting declaration, found either by ref within its front and session or by system id.
// The record stays in the list with its new result, so its lots become free for another
// declaration while its ref remains used.
void CBrokerBook::ExecOrderAction(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcInputExecOrderActionField& in) {
    CThostFtdcExecOrderField* found = nullptr;
    for (auto& e : a.execOrders) {
        // An empty ref or system id in the request must not count as a match, hence the tests of
        // the first character. The loop runs on after a hit, so the last match is the one kept.
        const bool byRef = in.ExecOrderRef[0] && e.FrontID == in.FrontID && e.SessionID == in.SessionID && SameRef(e.ExecOrderRef, in.ExecOrderRef);
        if (byRef || (in.ExecOrderSysID[0] && SameRef(e.ExecOrderSysID, in.ExecOrderSysID))) found = &e;
    }
    if (!found || found->ExecResult != THOST_FTDC_OER_NoExec) {
        const CThostFtdcRspInfoField info = found ? Info(72, "CTP:执行宣告撤单已报送，不允许重复撤单") : Info(73, "CTP:执行宣告撤单找不到相应执行宣告");
        Answer(c, slot::OnRspExecOrderAction, &info, &in);
        // The ref field has its own name in the exercise and self-close records, so it is copied
        // here after the shared template has made the record.
        auto action = RefusedAction<CThostFtdcExecOrderActionField>(in, info);
        std::memcpy(action.ExecOrderRef, in.ExecOrderRef, sizeof(action.ExecOrderRef));
        Push(a, slot::OnErrRtnExecOrderAction, &info, &action, sizeof(action));
        return;
    }
    found->ExecResult = THOST_FTDC_OER_Canceled;
    SetText(found->CancelTime, TimeText(LocalNow()).c_str());
    SetText(found->StatusMsg, "已撤单");
    Push(a, slot::OnRtnExecOrder, nullptr, found, sizeof(*found));
    Log("exercise %s/%s ref %s cancelled", a.config.broker.c_str(), a.config.user.c_str(), Text(found->ExecOrderRef).c_str());
}

// Gives the waiting declarations their final result and returns how many there were. For a
// successful exercise the lots leave the long position; an abandonment or a failure changes only
// the declaration.
int CBrokerBook::EndExecOrders(BrokerAccount& a, char result) {
    int n = 0;
    for (auto& e : a.execOrders) {
        // With settled ones skipped, a second call does not take the same lots again.
        if (e.ExecResult != THOST_FTDC_OER_NoExec) continue;
        e.ExecResult = result;
        SetText(e.StatusMsg, result == THOST_FTDC_OER_OK ? "执行成功" : "执行失败");
        if (result == THOST_FTDC_OER_OK && e.ActionType == THOST_FTDC_ACTP_Exec) {
            if (BrokerPosition* p = FindPosition(a, Text(e.InstrumentID), THOST_FTDC_PD_Long, e.HedgeFlag ? e.HedgeFlag : THOST_FTDC_HF_Speculation)) {
                // Takes no more than is held, older lots first unless the request asked for
                // today's. With 2 older and 3 newer lots at an open cost of 1000 and a volume of
                // 4, 2 older and 2 newer lots go, the unit is 200, and 1 lot with a cost of 200 is
                // left.
                const int lots = std::min(e.Volume, p->Lots());
                const int fromYd = e.OffsetFlag == THOST_FTDC_OF_CloseToday ? 0 : std::min(lots, p->ydLots);
                // The average has to be taken before the lots are reduced, or it would divide by
                // the wrong number.
                const double unit = p->Lots() ? p->openCost / p->Lots() : 0;
                p->ydLots -= fromYd;
                p->todayLots -= lots - fromYd;
                p->openCost -= unit * lots;
                // With no older lots left their cost is set to exactly zero, so the position query
                // counts the whole remaining open cost as today's.
                if (p->ydLots == 0) p->ydSettlementCost = 0;
            }
        }
        Push(a, slot::OnRtnExecOrder, nullptr, &e, sizeof(e));
        Log("exercise %s/%s ref %s result %c", a.config.broker.c_str(), a.config.user.c_str(), Text(e.ExecOrderRef).c_str(), result);
        ++n;
    }
    return n;
}

// Checks that the instrument is an option and otherwise refuses with both an answer and a pushed
// error. An accepted request leaves no record in the account, so there is nothing to query or
// cancel later.
void CBrokerBook::InsertForQuote(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcInputForQuoteField& in) {
    const BrokerInstrument* inst = m_Instruments.Find(Text(in.InstrumentID));
    if (!inst || inst->productClass != THOST_FTDC_PC_Options) {
        const CThostFtdcRspInfoField info = inst ? Info(83, "CTP:该合约不支持询价") : Info(16, "CTP:找不到合约");
        Answer(c, slot::OnRspForQuoteInsert, &info, &in);
        Push(a, slot::OnErrRtnForQuoteInsert, &info, &in, sizeof(in));
        return;
    }
    // Accepted quietly, as the front does: only the market makers hear of it.
    Log("request for quote %s/%s %s ref %s", a.config.broker.c_str(), a.config.user.c_str(), inst->id.c_str(), Text(in.ForQuoteRef).c_str());
}

// Validates the request, stores a record of it for the cancel and the query, and pushes that
// record to the account. No position is touched here. As with an exercise, acceptance is told by
// the push alone.
void CBrokerBook::InsertSelfClose(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcInputOptionSelfCloseField& in) {
    const BrokerInstrument* inst = m_Instruments.Find(Text(in.InstrumentID));
    if (!inst || inst->productClass != THOST_FTDC_PC_Options || in.Volume <= 0) {
        // The order decides which error is reported: an unknown instrument comes first, then the
        // volume, then the class. A volume of 0 on a future gives 15, not 69.
        const CThostFtdcRspInfoField info = !inst ? Info(16, "CTP:找不到合约") : in.Volume <= 0 ? Info(15, "CTP:报单字段有误") : Info(69, "CTP:只有期权合约可执行");
        Answer(c, slot::OnRspOptionSelfCloseInsert, &info, &in);
        Push(a, slot::OnErrRtnOptionSelfCloseInsert, &info, &in, sizeof(in));
        return;
    }
    const struct tm now = LocalNow();
    CThostFtdcOptionSelfCloseField s {};
    std::memcpy(s.BrokerID, in.BrokerID, sizeof(s.BrokerID));
    std::memcpy(s.InvestorID, in.InvestorID, sizeof(s.InvestorID));
    std::memcpy(s.OptionSelfCloseRef, in.OptionSelfCloseRef, sizeof(s.OptionSelfCloseRef));
    std::memcpy(s.UserID, in.UserID, sizeof(s.UserID));
    s.Volume = in.Volume;
    s.RequestID = c.requestId;
    s.HedgeFlag = in.HedgeFlag;
    s.OptSelfCloseFlag = in.OptSelfCloseFlag;
    SetText(s.OptionSelfCloseLocalID, Number12(++m_nextLocalId).c_str());
    SetText(s.ExchangeID, inst->exchange.c_str());
    SetText(s.ClientID, a.config.user.c_str());
    s.OrderSubmitStatus = THOST_FTDC_OSS_Accepted;
    SetText(s.TradingDay, m_TradingDay.c_str());
    SetText(s.OptionSelfCloseSysID, Number12(++m_nextSysId).c_str());
    SetText(s.InsertDate, DateText(now).c_str());
    SetText(s.InsertTime, TimeText(now).c_str());
    s.ExecResult = THOST_FTDC_OER_NoExec;
    s.SequenceNo = ++m_nextSequence;
    s.FrontID = c.frontId;
    s.SessionID = c.sessionId;
    SetText(s.StatusMsg, "期权自对冲申请已受理");
    std::memcpy(s.InstrumentID, in.InstrumentID, sizeof(s.InstrumentID));
    std::memcpy(s.ExchangeInstID, in.InstrumentID, sizeof(s.ExchangeInstID));
    a.selfCloses.push_back(s);
    Push(a, slot::OnRtnOptionSelfClose, nullptr, &s, sizeof(s));
    Log("self-close %s/%s %s %d accepted", a.config.broker.c_str(), a.config.user.c_str(), inst->id.c_str(), s.Volume);
}

// Works like ExecOrderAction: look up by ref or system id, answer and push an error when that
// fails, otherwise mark the record and push it. Cancelled records stay in the list, so the query
// still shows them.
void CBrokerBook::SelfCloseAction(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcInputOptionSelfCloseActionField& in) {
    CThostFtdcOptionSelfCloseField* found = nullptr;
    for (auto& s : a.selfCloses) {
        const bool byRef = in.OptionSelfCloseRef[0] && s.FrontID == in.FrontID && s.SessionID == in.SessionID
                           && SameRef(s.OptionSelfCloseRef, in.OptionSelfCloseRef);
        if (byRef || (in.OptionSelfCloseSysID[0] && SameRef(s.OptionSelfCloseSysID, in.OptionSelfCloseSysID))) found = &s;
    }
    // A second cancel of the same request ends here with 26, because the first one left it in the
    // list as Canceled.
    if (!found || found->ExecResult == THOST_FTDC_OER_Canceled) {
        const CThostFtdcRspInfoField info = found ? Info(26, "CTP:报单已全成交或已撤销，不能再撤") : Info(25, "CTP:撤单找不到相应报单");
        Answer(c, slot::OnRspOptionSelfCloseAction, &info, &in);
        auto action = RefusedAction<CThostFtdcOptionSelfCloseActionField>(in, info);
        std::memcpy(action.OptionSelfCloseRef, in.OptionSelfCloseRef, sizeof(action.OptionSelfCloseRef));
        Push(a, slot::OnErrRtnOptionSelfCloseAction, &info, &action, sizeof(action));
        return;
    }
    found->ExecResult = THOST_FTDC_OER_Canceled;
    SetText(found->CancelTime, TimeText(LocalNow()).c_str());
    SetText(found->StatusMsg, "期权自对冲申请已撤销");
    Push(a, slot::OnRtnOptionSelfClose, nullptr, found, sizeof(*found));
}

// ---- passwords -------------------------------------------------------------------------------

void CBrokerBook::UpdateUserPassword(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcUserPasswordUpdateField& in) {
    // The checks form one chain in which the first failure sets the error, and the change itself
    // is the last branch. It is reached only when none of them failed, so info still says success
    // then.
    CThostFtdcRspInfoField info = kOk;
    // The comparison with the current password comes before the empty test, so an empty new
    // password gives 142 when the current one is empty, and 15 otherwise.
    if (Text(in.UserID) != a.config.user) info = Info(10, "CTP:修改别人的口令");
    else if (Text(in.OldPassword) != a.config.password) info = Info(14, "CTP:原口令不匹配");
    else if (Text(in.NewPassword) == a.config.password) info = Info(142, "CTP:修改密码失败。新密码不允许与旧密码相同");
    else if (in.NewPassword[0] == 0) info = Info(15, "CTP:报单字段有误");
    else a.config.password = Text(in.NewPassword);
    Answer(c, slot::OnRspUserPasswordUpdate, &info, &in);
    Log("password %s/%s change: %d", a.config.broker.c_str(), a.config.user.c_str(), info.ErrorID);
}

void CBrokerBook::UpdateFundsPassword(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcTradingAccountPasswordUpdateField& in) {
    // The same chain as for the login password, but on fundsPassword, which Transfer and
    // QueryBankBalance ask for. Changing one password leaves the other as it was.
    CThostFtdcRspInfoField info = kOk;
    if (Text(in.AccountID) != a.config.user) info = Info(10, "CTP:修改别人的口令");
    else if (Text(in.OldPassword) != a.fundsPassword) info = Info(14, "CTP:原口令不匹配");
    else if (Text(in.NewPassword) == a.fundsPassword) info = Info(142, "CTP:修改密码失败。新密码不允许与旧密码相同");
    else if (in.NewPassword[0] == 0) info = Info(15, "CTP:报单字段有误");
    else a.fundsPassword = Text(in.NewPassword);
    Answer(c, slot::OnRspTradingAccountPasswordUpdate, &info, &in);
    Log("funds password %s/%s change: %d", a.config.broker.c_str(), a.config.user.c_str(), info.ErrorID);
}

// ---- bank-futures transfers --------------------------------------------------------------------

void CBrokerBook::Transfer(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcReqTransferField& in, bool toFutures) {
    // This is -1 for a bank without transfers. The first test of the chain catches it, so the
    // later ones may use it as an index into bankBalance.
    const int bank = BankIndex(in.BankID);
    // The amount test is written as a negation so that NaN fails it along with zero and negative
    // amounts. 10000000 passes and 10000000.01 does not.
    const double amount = in.TradeAmount;
    CThostFtdcRspInfoField info = kOk;
    // Passwords are checked before the amount, so a wrong password is reported first. The
    // direction then decides the bound: the bank's balance for money coming in, the withdraw quota
    // for money going out.
    if (bank < 0) info = Info(1002, "CTP:银期转账：不合法的转账银行");
    else if (in.CurrencyID[0] && Text(in.CurrencyID) != BankCurrencyOf(bank)) info = Info(1035, "CTP:银期转账：该币种代码不支持");
    else if (Text(in.Password) != a.fundsPassword) info = Info(2001, "CTP:资金密码错误");
    else if (Text(in.BankPassWord) != kBankPassword) info = Info(2002, "CTP:银行密码错误");
    else if (!(amount > 0) || amount > kTransferLimit) info = Info(2014, "CTP:转帐金额错误");
    else if (toFutures && amount > a.bankBalance[bank]) info = Info(2014, "CTP:转帐金额错误");
    else if (!toFutures && amount > Funds(a).WithdrawQuota) info = Info(2014, "CTP:转帐金额错误");
    const int answer = toFutures ? slot::OnRspFromBankToFutureByFuture : slot::OnRspFromFutureToBankByFuture;
    // The request goes back without its passwords: the error return stays in the flow.
    const CThostFtdcReqTransferField echo = WithoutPasswords(in);
    // The answer tells whether the request was taken. The outcome follows as a push, an error
    // return here or the transfer record at the end.
    Answer(c, answer, &info, &echo);
    if (info.ErrorID != 0) {
        Push(a, toFutures ? slot::OnErrRtnBankToFutureByFuture : slot::OnErrRtnFutureToBankByFuture, &info, &echo, sizeof(echo));
        Log("transfer %s/%s %.2f refused: %d", a.config.broker.c_str(), a.config.user.c_str(), amount, info.ErrorID);
        return;
    }
    // deposit and withdraw are running totals rather than a balance. Moving 20000 in from a bank
    // balance of 50000 leaves 30000 there and raises deposit by 20000; the settlement statement
    // prints deposit less withdraw.
    if (toFutures) {
        a.bankBalance[bank] -= amount;
        a.deposit += amount;
    } else {
        a.bankBalance[bank] += amount;
        a.withdraw += amount;
    }
    const struct tm now = LocalNow();
    // One number serves as both PlateSerial and FutureSerial, in the stored row and in the pushed
    // record, so a client can match the two.
    const int serial = ++m_nextSerial;
    const std::string bankAccount = BankAccountOf(a, bank);
    CThostFtdcTransferSerialField s {};
    s.PlateSerial = serial;
    SetText(s.TradeDate, DateText(now).c_str());
    SetText(s.TradingDay, m_TradingDay.c_str());
    SetText(s.TradeTime, TimeText(now).c_str());
    SetText(s.TradeCode, toFutures ? "202001" : "202002");
    std::memcpy(s.BankID, in.BankID, sizeof(s.BankID));
    SetText(s.BankAccount, bankAccount.c_str());
    SetText(s.BrokerID, a.config.broker.c_str());
    SetText(s.AccountID, a.config.user.c_str());
    SetText(s.InvestorID, a.config.user.c_str());
    s.FutureSerial = serial;
    SetText(s.CurrencyID, "CNY");
    s.TradeAmount = amount;
    s.AvailabilityFlag = THOST_FTDC_AVAF_Valid;
    // Refused transfers have returned by now, so the serial query lists completed ones.
    a.transfers.push_back(s);

    CThostFtdcRspTransferField r {};
    // The copy below relies on request and return having the same layout up to TransferStatus. If
    // an interface header moved that field in one of them, this stops the build instead of letting
    // values land in the wrong fields.
    static_assert(offsetof(CThostFtdcRspTransferField, TransferStatus) == offsetof(CThostFtdcReqTransferField, TransferStatus));
    // Copies the request up to LongCustomerName. That name lies at another offset in the return
    // record, so it is copied by itself further down. The fields set in between replace what the
    // client sent and must come after this copy.
    std::memcpy(&r, &in, offsetof(CThostFtdcReqTransferField, LongCustomerName));
    SetText(r.BankAccount, bankAccount.c_str());
    SetText(r.TradeDate, DateText(now).c_str());
    SetText(r.TradeTime, TimeText(now).c_str());
    SetText(r.TradingDay, m_TradingDay.c_str());
    r.PlateSerial = serial;
    r.FutureSerial = serial;
    SetText(r.CurrencyID, "CNY");
    // The bulk copy brought both passwords along, and they must be gone before the push.
    std::memset(r.BankPassWord, 0, sizeof(r.BankPassWord));
    std::memset(r.Password, 0, sizeof(r.Password));
    SetText(r.ErrorMsg, "CTP:正确");
    std::memcpy(r.LongCustomerName, in.LongCustomerName, sizeof(r.LongCustomerName));
    Push(a, toFutures ? slot::OnRtnFromBankToFutureByFuture : slot::OnRtnFromFutureToBankByFuture, nullptr, &r, sizeof(r));
    Log("transfer %s/%s %s %.2f serial %d", a.config.broker.c_str(), a.config.user.c_str(), toFutures ? "bank->futures" : "futures->bank",
        amount, serial);
}

// Reports the simulated balance at one bank after the same bank and password checks as a transfer,
// and changes nothing on the account. The answer comes first and the result follows as a push.
void CBrokerBook::QueryBankBalance(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcReqQueryAccountField& in) {
    const int bank = BankIndex(in.BankID);
    CThostFtdcRspInfoField info = kOk;
    if (bank < 0) info = Info(1002, "CTP:银期转账：不合法的转账银行");
    else if (Text(in.Password) != a.fundsPassword) info = Info(2001, "CTP:资金密码错误");
    else if (Text(in.BankPassWord) != kBankPassword) info = Info(2002, "CTP:银行密码错误");
    const CThostFtdcReqQueryAccountField echo = WithoutPasswords(in);
    Answer(c, slot::OnRspQueryBankAccountMoneyByFuture, &info, &echo);
    // Returning here also keeps -1 from being used as an index into bankBalance below.
    if (info.ErrorID != 0) {
        Push(a, slot::OnErrRtnQueryBankBalanceByFuture, &info, &echo, sizeof(echo));
        return;
    }
    CThostFtdcNotifyQueryAccountField r {};
    static_assert(offsetof(CThostFtdcNotifyQueryAccountField, TID) == offsetof(CThostFtdcReqQueryAccountField, TID));
    // The same prefix copy as in Transfer, backed by the assertion on TID: the client's own fields
    // return to it, then the passwords are wiped and the account and amounts filled in.
    std::memcpy(&r, &in, offsetof(CThostFtdcReqQueryAccountField, LongCustomerName));
    std::memset(r.BankPassWord, 0, sizeof(r.BankPassWord));
    std::memset(r.Password, 0, sizeof(r.Password));
    SetText(r.BankAccount, BankAccountOf(a, bank).c_str());
    SetText(r.CurrencyID, "CNY");
    r.BankUseAmount = a.bankBalance[bank];
    r.BankFetchAmount = a.bankBalance[bank];
    SetText(r.ErrorMsg, "CTP:正确");
    std::memcpy(r.LongCustomerName, in.LongCustomerName, sizeof(r.LongCustomerName));
    Push(a, slot::OnRtnQueryBankBalanceByFuture, nullptr, &r, sizeof(r));
}

// The acknowledgement carries no token; that travels in a separate push, which is why the answer
// goes out before the setting is looked at.
void CBrokerBook::QueryToken(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcQueryCFMMCTradingAccountTokenField& in) {
    Answer(c, slot::OnRspQueryCFMMCTradingAccountToken, &kOk, &in);
    if (!m_bCfmmcTokens) return;
    CThostFtdcCFMMCTradingAccountTokenField t {};
    SetText(t.BrokerID, a.config.broker.c_str());
    SetText(t.ParticipantID, (a.config.broker + "_01").c_str());
    SetText(t.AccountID, a.config.user.c_str());
    // The key id counts up across accounts and is mixed into the token's first half, so two tokens
    // made in the same second still differ.
    t.KeyID = ++m_nextTokenKey;
    // Sixteen hex digits and the terminator fit in 24 bytes. The first eight are the scaled seed
    // xored with the key id, the last eight the current time cut to 32 bits: with seed 0 and key
    // id 1 the token starts 00000001.
    char token[24];
    std::snprintf(token, sizeof(token), "%08X%08X", (unsigned)(m_nSeed * 2654435761u) ^ (unsigned)t.KeyID, (unsigned)platform::Now());
    SetText(t.Token, token);
    Push(a, slot::OnRtnCFMMCTradingAccountToken, nullptr, &t, sizeof(t));
}

// ---- queries ---------------------------------------------------------------------------------

bool CBrokerBook::Query(BrokerAccount& a, const BrokerCaller& c, uint16_t kind, const uint8_t* record) {
    const std::string& broker = a.config.broker;
    const std::string& user = a.config.user;
    // A case answers its kind of request and returns true; false at the end means the kind is not
    // known here and nothing has been sent. record must hold at least the query structure of its
    // kind, since that many bytes are copied.
    switch (kind) {
    case ctpwire::RequestKind(call::ReqQryOrder): {
        CThostFtdcQryOrderField q;
        // Copied out rather than cast, because the raw bytes need not be aligned for the
        // structure.
        std::memcpy(&q, record, sizeof(q));
        std::vector<CThostFtdcOrderField> rows;
        for (const auto& o : a.orders) {
            // The filters must all hold and an empty one passes, so a query with blank fields
            // returns all orders of the account.
            if (Matches(q.InstrumentID, Text(o.record.InstrumentID)) && Matches(q.ExchangeID, Text(o.record.ExchangeID))
                && (q.OrderSysID[0] == 0 || SameRef(q.OrderSysID, o.record.OrderSysID)))
                rows.push_back(o.record);
        }
        AnswerRows(c, slot::OnRspQryOrder, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryTrade): {
        CThostFtdcQryTradeField q;
        std::memcpy(&q, record, sizeof(q));
        std::vector<CThostFtdcTradeField> rows;
        for (const auto& t : a.trades) {
            if (Matches(q.InstrumentID, Text(t.InstrumentID)) && Matches(q.ExchangeID, Text(t.ExchangeID))) rows.push_back(t);
        }
        AnswerRows(c, slot::OnRspQryTrade, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryInvestorPosition): {
        CThostFtdcQryInvestorPositionField q;
        std::memcpy(&q, record, sizeof(q));
        std::vector<CThostFtdcInvestorPositionField> rows;
        for (const auto& p : a.positions) {
            const BrokerInstrument* in = m_Instruments.Find(p.instrument);
            // The instrument is tested first because the exchange filter reads it. Positions with
            // no lots left give no row.
            if (!in || p.Lots() == 0 || !Matches(q.InstrumentID, p.instrument) || !Matches(q.ExchangeID, in->exchange)) continue;
            const double price = PriceNow(*in);
            const double sign = p.direction == THOST_FTDC_PD_Long ? 1 : -1;
            // One row per side, or on the exchanges that keep them apart one for today's lots
            // and one for the older lots.
            auto row = [&](char date, int lots, int yd, int today, int frozen, double cost, double margin) {
                CThostFtdcInvestorPositionField r {};
                SetText(r.BrokerID, broker.c_str());
                SetText(r.InvestorID, user.c_str());
                r.PosiDirection = p.direction;
                r.HedgeFlag = p.hedge;
                r.PositionDate = date;
                r.YdPosition = yd;
                // The frozen lots just below go to the opposite side's field: a long position is
                // closed by selling, so its frozen lots count as ShortFrozen, and a short one's as
                // LongFrozen.
                r.Position = lots;
                (p.direction == THOST_FTDC_PD_Long ? r.ShortFrozen : r.LongFrozen) = frozen;
                r.OpenVolume = today;
                r.PositionCost = cost;
                r.OpenCost = cost;
                r.UseMargin = margin;
                r.ExchangeMargin = margin;
                // A short position of 2 lots with multiplier 10 and a cost of 70000 shows, at a
                // price of 3450, 69000 - 70000 = -1000, which the sign turns into a gain of 1000.
                r.PositionProfit = (price * lots * in->multiplier - cost) * sign;
                r.PreSettlementPrice = in->Reference();
                r.SettlementPrice = price;
                SetText(r.TradingDay, m_TradingDay.c_str());
                r.TodayPosition = today;
                r.MarginRateByMoney = in->marginRatio;
                // The lots of declarations still waiting, on every row of the long side.
                if (p.direction == THOST_FTDC_PD_Long) {
                    for (const auto& e : a.execOrders) {
                        if (Text(e.InstrumentID) != p.instrument || e.ExecResult != THOST_FTDC_OER_NoExec) continue;
                        (e.ActionType == THOST_FTDC_ACTP_Exec ? r.StrikeFrozen : r.AbandonFrozen) += e.Volume;
                    }
                }
                SetText(r.ExchangeID, in->exchange.c_str());
                SetText(r.InstrumentID, p.instrument.c_str());
                rows.push_back(r);
            };
            // Today's cost is whatever the older lots do not account for, so the two parts add up
            // to openCost.
            const double ydCost = p.ydSettlementCost, todayCost = p.openCost - p.ydSettlementCost;
            // The margin is shared by lots: of 9000 for 2 older lots and 1 new one, 6000 goes to
            // the older row, and the newer row gets the remaining 3000.
            const double ydMargin = p.Lots() ? p.margin * p.ydLots / p.Lots() : 0;
            if (in->ClosesTodayApart()) {
                if (p.ydLots > 0) row(THOST_FTDC_PSD_History, p.ydLots, p.ydStart, 0, p.frozenYd, ydCost, ydMargin);
                if (p.todayLots > 0) row(THOST_FTDC_PSD_Today, p.todayLots, 0, p.todayLots, p.frozenToday, todayCost, p.margin - ydMargin);
            } else {
                // Elsewhere older and new lots share one row dated today, with YdPosition and
                // TodayPosition telling them apart and the frozen lots added together.
                row(THOST_FTDC_PSD_Today, p.Lots(), p.ydStart, p.todayLots, p.frozenToday + p.frozenYd, p.openCost, p.margin);
            }
        }
        AnswerRows(c, slot::OnRspQryInvestorPosition, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryTradingAccount): {
        CThostFtdcQryTradingAccountField q;
        std::memcpy(&q, record, sizeof(q));
        CThostFtdcTradingAccountField f = Funds(a);
        if (q.CurrencyID[0] && Text(q.CurrencyID) != "CNY") {
            // No money in other currencies: an empty account of that currency.
            CThostFtdcTradingAccountField empty {};
            std::memcpy(empty.BrokerID, f.BrokerID, sizeof(f.BrokerID));
            std::memcpy(empty.AccountID, f.AccountID, sizeof(f.AccountID));
            std::memcpy(empty.TradingDay, f.TradingDay, sizeof(f.TradingDay));
            std::memcpy(empty.CurrencyID, q.CurrencyID, sizeof(q.CurrencyID));
            f = empty;
        }
        Answer(c, slot::OnRspQryTradingAccount, nullptr, &f);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryInvestor): {
        CThostFtdcInvestorField r {};
        SetText(r.InvestorID, user.c_str());
        SetText(r.BrokerID, broker.c_str());
        SetText(r.InvestorGroupID, "01");
        SetText(r.InvestorName, InvestorNameOf(user).c_str());
        r.IdentifiedCardType = THOST_FTDC_ICT_IDCard;
        r.IsActive = 1;
        SetText(r.OpenDate, "20200102");
        r.IsOrderFreq = THOST_FTDC_EBL_False;
        r.IsOpenVolLimit = THOST_FTDC_EBL_False;
        Answer(c, slot::OnRspQryInvestor, nullptr, &r);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryTradingCode): {
        CThostFtdcQryTradingCodeField q;
        std::memcpy(&q, record, sizeof(q));
        std::vector<CThostFtdcTradingCodeField> rows;
        for (const auto& e : CBrokerInstruments::Exchanges()) {
            if (!Matches(q.ExchangeID, e.first)) continue;
            CThostFtdcTradingCodeField r {};
            SetText(r.InvestorID, user.c_str());
            SetText(r.BrokerID, broker.c_str());
            SetText(r.ExchangeID, e.first.c_str());
            SetText(r.ClientID, user.c_str());
            r.IsActive = 1;
            r.ClientIDType = THOST_FTDC_CIDT_Speculation;
            r.BizType = THOST_FTDC_BZTP_Future;
            rows.push_back(r);
        }
        AnswerRows(c, slot::OnRspQryTradingCode, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryInstrumentMarginRate): {
        CThostFtdcQryInstrumentMarginRateField q;
        std::memcpy(&q, record, sizeof(q));
        std::vector<CThostFtdcInstrumentMarginRateField> rows;
        for (const auto& in : m_Instruments.All()) {
            if (!Matches(q.InstrumentID, in.id) || !Matches(q.ExchangeID, in.exchange)) continue;
            CThostFtdcInstrumentMarginRateField r {};
            r.InvestorRange = THOST_FTDC_IR_Single;
            SetText(r.BrokerID, broker.c_str());
            SetText(r.InvestorID, user.c_str());
            // The asked-for hedge flag is echoed back, and the rates are the same whatever it is.
            r.HedgeFlag = q.HedgeFlag ? q.HedgeFlag : THOST_FTDC_HF_Speculation;
            r.LongMarginRatioByMoney = r.ShortMarginRatioByMoney = in.marginRatio;
            SetText(r.ExchangeID, in.exchange.c_str());
            SetText(r.InstrumentID, in.id.c_str());
            rows.push_back(r);
        }
        AnswerRows(c, slot::OnRspQryInstrumentMarginRate, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryInstrumentCommissionRate): {
        CThostFtdcQryInstrumentCommissionRateField q;
        std::memcpy(&q, record, sizeof(q));
        std::vector<CThostFtdcInstrumentCommissionRateField> rows;
        for (const auto& in : m_Instruments.All()) {
            if (!Matches(q.InstrumentID, in.id) || !Matches(q.ExchangeID, in.exchange)) continue;
            CThostFtdcInstrumentCommissionRateField r {};
            r.InvestorRange = THOST_FTDC_IR_Single;
            SetText(r.BrokerID, broker.c_str());
            SetText(r.InvestorID, user.c_str());
            // Opening, closing and closing today cost the same. Load gives an instrument one of
            // the two kinds of rate and leaves the other at zero: a CFFEX future worth 1000000
            // costs 23 by money, other futures 3 a lot.
            r.OpenRatioByMoney = r.CloseRatioByMoney = r.CloseTodayRatioByMoney = in.commissionByMoney;
            r.OpenRatioByVolume = r.CloseRatioByVolume = r.CloseTodayRatioByVolume = in.commissionByVolume;
            SetText(r.ExchangeID, in.exchange.c_str());
            r.BizType = THOST_FTDC_BZTP_Future;
            SetText(r.InstrumentID, in.id.c_str());
            rows.push_back(r);
        }
        AnswerRows(c, slot::OnRspQryInstrumentCommissionRate, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryExchange): {
        CThostFtdcQryExchangeField q;
        std::memcpy(&q, record, sizeof(q));
        std::vector<CThostFtdcExchangeField> rows;
        for (const auto& e : CBrokerInstruments::Exchanges()) {
            if (!Matches(q.ExchangeID, e.first)) continue;
            CThostFtdcExchangeField r {};
            SetText(r.ExchangeID, e.first.c_str());
            SetText(r.ExchangeName, e.second.c_str());
            r.ExchangeProperty = THOST_FTDC_EXP_Normal;
            rows.push_back(r);
        }
        AnswerRows(c, slot::OnRspQryExchange, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryInstrument): {
        CThostFtdcQryInstrumentField q;
        std::memcpy(&q, record, sizeof(q));
        std::vector<CThostFtdcInstrumentField> rows;
        for (const auto& in : m_Instruments.All()) {
            // The product filter compares with the products as Load built them, so options outside
            // CFFEX are found with the _o ending.
            if (!Matches(q.InstrumentID, in.id) || !Matches(q.ExchangeID, in.exchange) || !Matches(q.ProductID, in.product)) continue;
            CThostFtdcInstrumentField r {};
            SetText(r.ExchangeID, in.exchange.c_str());
            SetText(r.InstrumentName, in.name.c_str());
            r.ProductClass = in.productClass;
            // Cut out of the yyyymmdd number: 20261015 / 10000 is 2026, and 20261015 / 100 % 100
            // is 10.
            r.DeliveryYear = in.expiry / 10000;
            r.DeliveryMonth = in.expiry / 100 % 100;
            r.MaxMarketOrderVolume = r.MaxLimitOrderVolume = 1000;
            r.MinMarketOrderVolume = r.MinLimitOrderVolume = 1;
            r.VolumeMultiple = in.multiplier;
            r.PriceTick = in.Tick();
            SetText(r.ExpireDate, std::to_string(in.expiry).c_str());
            r.InstLifePhase = THOST_FTDC_IP_Started;
            r.IsTrading = 1;
            r.PositionType = THOST_FTDC_PT_Gross;
            // Must agree with the split in the position query: where UseHistory is told, that
            // query sends older and today's lots as separate rows.
            r.PositionDateType = in.ClosesTodayApart() ? THOST_FTDC_PDT_UseHistory : THOST_FTDC_PDT_NoUseHistory;
            r.LongMarginRatio = r.ShortMarginRatio = in.marginRatio;
            r.MaxMarginSideAlgorithm = THOST_FTDC_MMSA_NO;
            r.StrikePrice = in.strike;
            r.OptionsType = in.optionsType;
            r.UnderlyingMultiple = 1;
            SetText(r.InstrumentID, in.id.c_str());
            SetText(r.ExchangeInstID, in.id.c_str());
            SetText(r.ProductID, in.product.c_str());
            SetText(r.UnderlyingInstrID, in.underlying.c_str());
            rows.push_back(r);
        }
        AnswerRows(c, slot::OnRspQryInstrument, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryDepthMarketData): {
        CThostFtdcQryDepthMarketDataField q;
        std::memcpy(&q, record, sizeof(q));
        const struct tm now = LocalNow();
        std::vector<CThostFtdcDepthMarketDataField> rows;
        for (const auto& in : m_Instruments.All()) {
            if (!Matches(q.InstrumentID, in.id) || !Matches(q.ExchangeID, in.exchange)) continue;
            const double price = PriceNow(in);
            CThostFtdcDepthMarketDataField r {};
            SetText(r.TradingDay, m_TradingDay.c_str());
            SetText(r.ExchangeID, in.exchange.c_str());
            r.LastPrice = price;
            r.PreSettlementPrice = r.PreClosePrice = in.Reference();
            r.UpperLimitPrice = in.UpperLimit();
            r.LowerLimitPrice = in.LowerLimit();
            // The bid is one tick under the last price but not under one tick. With a tick of 1, a
            // price of 3500 has bid 3499 and ask 3500, and a price of 1 has both at 1.
            r.BidPrice1 = std::max(in.Tick(), price - in.Tick());
            r.AskPrice1 = price;
            r.BidVolume1 = r.AskVolume1 = 5;
            SetText(r.UpdateTime, TimeText(now).c_str());
            SetText(r.ActionDay, DateText(now).c_str());
            SetText(r.InstrumentID, in.id.c_str());
            SetText(r.ExchangeInstID, in.id.c_str());
            rows.push_back(r);
        }
        AnswerRows(c, slot::OnRspQryDepthMarketData, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQrySettlementInfo): {
        CThostFtdcQrySettlementInfoField q;
        std::memcpy(&q, record, sizeof(q));
        const std::string day = q.TradingDay[0] ? Text(q.TradingDay) : m_TradingDay;
        std::vector<CThostFtdcSettlementInfoField> rows;
        int sequence = 0;
        // An earlier day's statement as that day closed; none for a day this broker did not see.
        std::string text;
        // The current day's statement is made afresh from the account at each query, so two
        // queries on the same day may differ.
        if (day == m_TradingDay) {
            text = SettlementText(a, day);
        } else if (const auto past = a.pastSettlements.find(day); past != a.pastSettlements.end()) {
            text = past->second;
        }
        // The statement may be longer than Content holds, so it goes out in pieces numbered from
        // 1, and the client joins them in that order.
        for (const std::string& piece : SplitText(text, kSettlementChunk)) {
            CThostFtdcSettlementInfoField r {};
            SetText(r.TradingDay, day.c_str());
            SetText(r.BrokerID, broker.c_str());
            SetText(r.InvestorID, user.c_str());
            r.SequenceNo = ++sequence;
            SetText(r.Content, piece.c_str());
            SetText(r.AccountID, user.c_str());
            SetText(r.CurrencyID, "CNY");
            rows.push_back(r);
        }
        AnswerRows(c, slot::OnRspQrySettlementInfo, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryNotice): {
        CThostFtdcNoticeField r {};
        SetText(r.BrokerID, broker.c_str());
        SetText(r.Content, "欢迎使用Lirano模拟交易前置。本前置的成交价即行情主站同一时刻的最新价。");
        SetText(r.SequenceLabel, "1");
        Answer(c, slot::OnRspQryNotice, nullptr, &r);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQrySettlementInfoConfirm): {
        std::vector<CThostFtdcSettlementInfoConfirmField> rows;
        // An account that has not confirmed gets the empty last answer, from which a client can
        // tell that there is no confirmation.
        if (!a.confirmDate.empty()) {
            CThostFtdcSettlementInfoConfirmField r {};
            SetText(r.BrokerID, broker.c_str());
            SetText(r.InvestorID, user.c_str());
            SetText(r.ConfirmDate, a.confirmDate.c_str());
            SetText(r.ConfirmTime, a.confirmTime.c_str());
            SetText(r.AccountID, user.c_str());
            SetText(r.CurrencyID, "CNY");
            rows.push_back(r);
        }
        AnswerRows(c, slot::OnRspQrySettlementInfoConfirm, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryOptionSelfClose): {
        CThostFtdcQryOptionSelfCloseField q;
        std::memcpy(&q, record, sizeof(q));
        std::vector<CThostFtdcOptionSelfCloseField> rows;
        for (const auto& s : a.selfCloses) {
            if (Matches(q.InstrumentID, Text(s.InstrumentID)) && Matches(q.ExchangeID, Text(s.ExchangeID))) rows.push_back(s);
        }
        AnswerRows(c, slot::OnRspQryOptionSelfClose, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryTransferSerial): {
        CThostFtdcQryTransferSerialField q;
        std::memcpy(&q, record, sizeof(q));
        std::vector<CThostFtdcTransferSerialField> rows;
        for (const auto& t : a.transfers) {
            if (Matches(q.BankID, Text(t.BankID))) rows.push_back(t);
        }
        AnswerRows(c, slot::OnRspQryTransferSerial, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryAccountregister): {
        CThostFtdcQryAccountregisterField q;
        std::memcpy(&q, record, sizeof(q));
        std::vector<CThostFtdcAccountregisterField> rows;
        // Covers the same two banks that BankIndex accepts for transfers. Banks() must have at
        // least two entries here.
        for (int bank = 0; bank < 2; ++bank) {
            if (!Matches(q.BankID, Banks()[(size_t)bank].id)) continue;
            CThostFtdcAccountregisterField r {};
            SetText(r.TradeDay, m_TradingDay.c_str());
            SetText(r.BankID, Banks()[(size_t)bank].id);
            SetText(r.BankAccount, BankAccountOf(a, bank).c_str());
            SetText(r.BrokerID, broker.c_str());
            SetText(r.AccountID, user.c_str());
            r.IdCardType = THOST_FTDC_ICT_IDCard;
            SetText(r.CustomerName, InvestorNameOf(user).c_str());
            // Follows the bank, as the currency test in Transfer does, so a client that sends this
            // code back passes that test.
            SetText(r.CurrencyID, BankCurrencyOf(bank));
            r.OpenOrDestroy = THOST_FTDC_OOD_Open;
            SetText(r.RegDate, "20200102");
            r.CustType = THOST_FTDC_CUSTT_Person;
            r.BankAccType = THOST_FTDC_BAT_SavingCard;
            rows.push_back(r);
        }
        AnswerRows(c, slot::OnRspQryAccountregister, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryContractBank): {
        CThostFtdcQryContractBankField q;
        std::memcpy(&q, record, sizeof(q));
        std::vector<CThostFtdcContractBankField> rows;
        // Goes through the whole list of banks, including any beyond the two open for transfers; a
        // transfer with one of those is refused with 1002.
        for (const auto& b : Banks()) {
            if (!Matches(q.BankID, b.id)) continue;
            CThostFtdcContractBankField r {};
            SetText(r.BrokerID, broker.c_str());
            SetText(r.BankID, b.id);
            SetText(r.BankBrchID, "0000");
            SetText(r.BankName, b.name);
            rows.push_back(r);
        }
        AnswerRows(c, slot::OnRspQryContractBank, rows);
        return true;
    }
    case ctpwire::RequestKind(call::ReqQryTradingNotice): {
        // A copy, because the ids of the asking account are written into the rows and
        // m_TradingNotices belongs to the whole book.
        std::vector<CThostFtdcTradingNoticeField> rows = m_TradingNotices;
        for (auto& r : rows) {
            SetText(r.BrokerID, broker.c_str());
            SetText(r.InvestorID, user.c_str());
        }
        AnswerRows(c, slot::OnRspQryTradingNotice, rows);
        return true;
    }
    default:
        return false;
    }
}

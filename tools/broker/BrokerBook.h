#pragma once
// The simulated broker's books: accounts with their funds, positions, orders and trades, the
// rules a front checks an order against, the matching of orders against the station's price
// walk, and the answers to the queries, the settlement, the bank transfers, exercise,
// self-close and request-for-quote. The link side (CBrokerServer) hands requests in and
// carries answers and flow returns out through the callbacks below.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "ctp/ThostFtdcUserApiStruct.h"
#include "tools/broker/BrokerConfig.h"
#include "tools/broker/BrokerInstruments.h"

// One position: an instrument, side and hedge flag, with today's and older lots apart.
struct BrokerPosition {
    std::string instrument;
    char direction { THOST_FTDC_PD_Long };  // '2' long, '3' short
    char hedge { THOST_FTDC_HF_Speculation };
    int todayLots { 0 };
    int ydLots { 0 };               // lots held from an earlier trading day
    int ydStart { 0 };              // the older lots at the start of the day
    int frozenToday { 0 };          // reserved by closing orders still working
    int frozenYd { 0 };
    double openCost { 0 };          // price x lots x multiplier of the lots held
    double ydSettlementCost { 0 };  // the part of openCost of the older lots
    double margin { 0 };
    int Lots() const { return todayLots + ydLots; }
};

struct BrokerOrder {
    CThostFtdcOrderField record {};
    double frozenMargin { 0 };
    double frozenCommission { 0 };
    int frozenToday { 0 };  // lots of a closing order reserved from today's and older lots
    int frozenYd { 0 };
    bool working { false };
};

struct BrokerBank {
    const char* id;
    const char* name;  // GBK
};

// A flow return as it was first sent, to be sent again to a client that resumes; its record
// lies in its flow's blocks.
struct BrokerFlowItem {
    int slot;
    bool hasInfo;
    CThostFtdcRspInfoField info;
    std::span<const uint8_t> record;
};

// A trading day's flow of returns, sequence = index + 1. The records are packed into large
// blocks that never move: queueing a return copies its record once and seldom allocates.
class CBrokerFlow {
public:
    CBrokerFlow() = default;
    // Moved whole (the records stay where they are), never copied.
    CBrokerFlow(CBrokerFlow&&) noexcept = default;
    CBrokerFlow& operator=(CBrokerFlow&&) noexcept = default;
    CBrokerFlow(const CBrokerFlow&) = delete;
    CBrokerFlow& operator=(const CBrokerFlow&) = delete;

    const BrokerFlowItem& Append(int slot, const CThostFtdcRspInfoField* info, const void* record, uint32_t size);
    size_t size() const { return m_Items.size(); }
    const BrokerFlowItem& operator[](size_t i) const { return m_Items[i]; }
    void clear();

private:
    std::deque<BrokerFlowItem> m_Items;
    std::vector<std::unique_ptr<uint8_t[]>> m_Blocks;
    size_t m_nBlockSize { 0 };  // of the last block
    size_t m_nBlockUsed { 0 };
};

struct BrokerAccount {
    BrokerAccountConfig config;
    std::string fundsPassword;
    double preBalance { 0 };
    double deposit { 0 }, withdraw { 0 };
    double closeProfit { 0 }, commission { 0 };
    double frozenMargin { 0 }, frozenCommission { 0 };
    std::string confirmedDay;  // trading day of the last settlement confirmation
    std::string confirmDate, confirmTime;
    int maxOrderRef { 0 };
    std::vector<BrokerPosition> positions;
    // The day's orders, trades and returns grow at the back without moving what is there: a
    // vector's growth copied the whole day at once, holding up every link for milliseconds.
    std::deque<BrokerOrder> orders;
    std::vector<size_t> workingOrders;  // places in orders of those that may still trade
    // Places in orders by (front, session, reference) and by (exchange, exchange number), the
    // references and numbers by their RefKey: a lookup does not grow with the day.
    std::map<std::tuple<int, int, std::string>, size_t> orderByRef;
    std::map<std::pair<std::string, std::string>, size_t> orderBySysId;
    std::deque<CThostFtdcTradeField> trades;
    std::vector<CThostFtdcExecOrderField> execOrders;
    std::vector<CThostFtdcOptionSelfCloseField> selfCloses;
    std::vector<CThostFtdcTransferSerialField> transfers;
    double bankBalance[2] { 500000.0, 500000.0 };
    CBrokerFlow privateFlow;  // this trading day's returns
    std::map<std::string, std::string> pastSettlements;  // by trading day, as each day closed

    // The balance carried to the next day: brought forward, the day's realised profit, deposits
    // and withdrawals, less its commission. Open positions' profit is not in it: a position
    // keeps its opening cost across days, and its profit shows as floating until closed.
    double CarriedBalance() const { return preBalance + deposit - withdraw + closeProfit - commission; }
};

// Whom a request came from; answer is empty for orders placed through the control port.
struct BrokerCaller {
    int frontId { 0 };
    int sessionId { 0 };
    int requestId { 0 };
    std::function<void(int slot, const CThostFtdcRspInfoField* info, const void* record, uint32_t size, bool last)> answer;
};

class CBrokerBook {
public:
    // What the book sends out: a return on an account's private flow, a public return, a log line.
    std::function<void(BrokerAccount& account, const BrokerFlowItem& item, uint32_t sequence)> onPrivate;
    std::function<void(const BrokerFlowItem& item, uint32_t sequence)> onPublic;
    std::function<void(const char* line)> onLog;
    // A log line an order's path makes once its returns are out, when the front defers it; the
    // line's values are taken at once. Without it the line is made and logged at once.
    std::function<void(std::function<std::string()> line)> onLogLater;
    // A trading day begins (the first one too).
    std::function<void(const std::string& day)> onDayBegins;

    // bAlwaysOpen: the station's market trades at any hour (StationConfig::bAlwaysOpen).
    CBrokerBook(uint32_t seed, std::vector<BrokerAccountConfig> accounts, bool bAlwaysOpen = false);
    void LoadInstruments(const class CStationInitialData& data);
    // Long call options for every account: the first SHFE one 3 older and 2 of today's lots, the
    // first DCE one 5 older lots, at the walk's price now.
    void AddOptionPositions();
    const CBrokerInstruments& Instruments() const { return m_Instruments; }

    BrokerAccount* FindAccount(const std::string& broker, const std::string& user);
    bool m_bCfmmcTokens { false };  // the token query is followed by a token
    std::vector<BrokerAccount>& Accounts() { return m_Accounts; }
    const std::string& TradingDay() const { return m_TradingDay; }
    // Rolls to the trading day of the clock when it changed: today's lots become older lots,
    // the balance is carried over, the day's orders, trades and flows start empty.
    void UpdateTradingDay();
    // Opens the next trading day's night session now, as the clock would at 20:00; the clock
    // reaching that night later moves nothing. False, the day kept, when the calendar has no
    // later day.
    bool OpenNextTradingDay();
    // Answers the day (yyyymmdd), earlier or later, from now on: the clock moves it no more, and
    // the next day opens after it. False for anything but a date.
    bool SetTradingDay(const std::string& day);
    // Opens no day before this one (a day the front opened in an earlier run); before the
    // instruments are loaded, the first day is then no earlier.
    void KeepDayFrom(const std::string& day);
    // Public returns of this trading day (instrument statuses), sequence = index + 1.
    const CBrokerFlow& PublicFlow() const { return m_PublicFlow; }

    // The trading state of an exchange ('2' continuous until told otherwise).
    bool SetExchangeStatus(const std::string& exchange, char status);
    char ExchangeStatus(const std::string& exchange) const;
    void AddTradingNotice(const std::string& text);

    // Requests of a logged-in user of the account.
    void InsertOrder(BrokerAccount& a, const BrokerCaller& c, CThostFtdcInputOrderField in);
    void OrderAction(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcInputOrderActionField& in);
    void ConfirmSettlement(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcSettlementInfoConfirmField& in);
    void InsertExecOrder(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcInputExecOrderField& in);
    void ExecOrderAction(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcInputExecOrderActionField& in);
    // The exchange's verdict on the account's waiting declarations: each gets the ExecResult
    // character and its return; an exercised declaration ('0') leaves the position. The number
    // of declarations.
    int EndExecOrders(BrokerAccount& a, char result);
    void InsertForQuote(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcInputForQuoteField& in);
    void InsertSelfClose(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcInputOptionSelfCloseField& in);
    void SelfCloseAction(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcInputOptionSelfCloseActionField& in);
    void UpdateUserPassword(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcUserPasswordUpdateField& in);
    void UpdateFundsPassword(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcTradingAccountPasswordUpdateField& in);
    void Transfer(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcReqTransferField& in, bool toFutures);
    void QueryBankBalance(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcReqQueryAccountField& in);
    void QueryToken(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcQueryCFMMCTradingAccountTokenField& in);
    // A query by its request kind and record; false when the book does not know the kind.
    bool Query(BrokerAccount& a, const BrokerCaller& c, uint16_t kind, const uint8_t* record);

    // Matches the working orders against the walk at the clock's second.
    void Match();
    // Fills the account's working orders (or the one of the exchange number) whole at their own
    // limit price, an order at any price at the walk's; the number filled.
    int FillWorkingOrders(BrokerAccount& a, const std::string& orderSysId);
    // The funds of an account at the walk's prices now.
    CThostFtdcTradingAccountField Funds(const BrokerAccount& a) const;
    double PriceNow(const BrokerInstrument& instrument) const;

    static const std::vector<BrokerBank>& Banks();

private:
    void Reject(BrokerAccount& a, const BrokerCaller& c, const CThostFtdcInputOrderField& in, int error, const char* text);
    void Push(BrokerAccount& a, int slot, const CThostFtdcRspInfoField* info, const void* record, uint32_t size);
    void PushOrder(BrokerAccount& a, const BrokerOrder& order);
    void TryFill(BrokerAccount& a, BrokerOrder& order, bool arriving);
    void Fill(BrokerAccount& a, BrokerOrder& order, int lots, double price);
    void Release(BrokerAccount& a, BrokerOrder& order);
    void EndOrder(BrokerAccount& a, BrokerOrder& order, char status, const char* message);
    BrokerPosition& PositionFor(BrokerAccount& a, const std::string& instrument, char direction, char hedge);
    BrokerPosition* FindPosition(BrokerAccount& a, const std::string& instrument, char direction, char hedge);
    double Commission(const BrokerInstrument& in, int lots, double price) const;
    std::string SettlementText(const BrokerAccount& a, const std::string& day);
    // The trading day of the clock's second, made again only when the second has changed.
    const std::string& TradingDayNow();
    // The walk's price of each contract at the second it was last asked for: an order, a fill
    // or the funds ask for it again and again within a second.
    mutable std::map<const BrokerInstrument*, std::pair<int64_t, double>> m_PriceNow;
    void Log(const char* format, ...);
    void LogLater(std::function<std::string()> line);

    uint32_t m_nSeed;
    bool m_bAlwaysOpen;
    CBrokerInstruments m_Instruments;
    std::vector<BrokerAccount> m_Accounts;
    std::string m_TradingDay;
    std::string m_OpenedDay;  // a later trading day opened ahead of the clock
    std::string m_PinnedDay;  // the day the control set: the clock moves nothing while it holds
    int64_t m_nDaySecond { -1 };  // the second m_DayOfSecond belongs to
    std::string m_DayOfSecond;
    std::vector<std::pair<std::string, char>> m_ExchangeStatus;
    CBrokerFlow m_PublicFlow;
    std::vector<CThostFtdcTradingNoticeField> m_TradingNotices;
    int m_nextLocalId { 0 };
    int m_nextSysId { 0 };
    int m_nextTradeId { 0 };
    int m_nextSequence { 0 };   // the exchange's order sequence
    int m_nextSerial { 0 };     // bank transfers
    int m_nextTokenKey { 0 };
};

#pragma once
// The trading side of the simulated own gateway: accounts with passwords, the login answer with
// the exchange states, codes, a statement and a notice; orders answered and filled at the
// station's price walk of the same seed (a marketable order at once, a resting one when the walk
// reaches it), cancels, the funds, positions, orders and fills queries with their end records,
// the leg price check, error answers for what it refuses, and controls that send a fill before
// its insert answer or an insert answer twice.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/broker/BrokerInstruments.h"
#include "tools/gateway/GatewaySim.h"
#include "trading/book/Account.h"
#include "trading/book/OrderBookRecords.h"

class CStationInitialData;

struct GatewaySimAccountConfig {
    std::string id;
    std::string password;
    double funds { 1000000.0 };
};

struct GatewaySimPosition {
    int lots { 0 };
    int todayLots { 0 };
    double openCost { 0 };  // price x lots of the lots held
};

struct GatewaySimAccount {
    GatewaySimAccountConfig config;
    int nSession { -1 };  // the logged-in session, -1 none
    WORD slot { 0 };
    int16_t key { 0 };
    double closeProfit { 0 };
    double commission { 0 };
    std::vector<OrderRecord> orders;  // in the client's layout
    std::vector<FillRecord> fills;
    std::map<std::pair<std::string, int>, GatewaySimPosition> positions;  // instrument, 0 long / 1 short
};

class CGatewaySimTrade {
public:
    // bAlwaysOpen: the station's market trades at any hour (StationConfig::bAlwaysOpen).
    CGatewaySimTrade(CGatewaySimServer& server, uint32_t nSeed, std::vector<GatewaySimAccountConfig> accounts,
                     bool bAlwaysOpen = false);
    ~CGatewaySimTrade();

    // A line for each login, order, fill and cancel (the program prints them).
    std::function<void(const std::string& line)> onLog;

    // Controls.
    void SetFillBeforeAnswer(bool b) { m_bFillFirst = b; }
    void SetInsertAnswerTwice(bool b) { m_bAnswerTwice = b; }
    void SetStatement(const std::string& text) { m_strStatement = text; }
    void SetNotice(const std::string& text) { m_strNotice = text; }
    // A trading state of an exchange slot to every logged-in session (status 128).
    void SetExchangeState(BYTE slot, BYTE state);
    // The working orders matched against the walk at the clock's second (its timer does it too).
    void Match();

    GatewaySimAccount* FindAccount(const std::string& id);
    const BrokerInstrument* Instrument(const std::string& id) const { return m_Instruments.Find(id); }
    const CBrokerInstruments& Instruments() const { return m_Instruments; }
    GatewaySimAccount& Account(int i) { return m_Accounts[(size_t)i]; }
    double PriceNow(const BrokerInstrument& in) const;
    AccountFunds Funds(const GatewaySimAccount& a) const;
    BYTE ExchangeState(int slot) const { return m_States[slot]; }

private:
    void OnGreeted(CGatewaySimSession& s);
    void OnAccounts(CGatewaySimSession& s, const std::vector<BYTE>& m);
    void OnInsert(CGatewaySimSession& s, const std::vector<BYTE>& m);
    void OnCancel(CGatewaySimSession& s, const std::vector<BYTE>& m);
    void OnQuery(CGatewaySimSession& s, const std::vector<BYTE>& m);
    void OnLegCheck(CGatewaySimSession& s, const std::vector<BYTE>& m);
    GatewaySimAccount* AccountOf(CGatewaySimSession& s, const std::vector<BYTE>& m);
    // Fills the order at the price when it is marketable: the fill report; true when filled.
    bool TryFill(GatewaySimAccount& a, OrderRecord& o, bool bReport);
    void SendAnswer(GatewaySimAccount& a, WORD type, WORD localNo, WORD record, int16_t count, const void* body, int n);
    void SendError(CGatewaySimSession& s, WORD type, WORD localNo, WORD slot, int16_t key, const char* text);
    void SendOrderReport(GatewaySimAccount& a, WORD type, const OrderRecord& o, WORD record, int16_t count);
    CGatewaySimSession* SessionOf(const GatewaySimAccount& a) const;
    void Log(const char* format, ...);

    CGatewaySimServer& m_Server;
    uint32_t m_nSeed;
    std::unique_ptr<CStationInitialData> m_pData;
    CBrokerInstruments m_Instruments;
    std::vector<GatewaySimAccount> m_Accounts;
    BYTE m_States[6] { 8, 8, 8, 8, 8, 8 };
    // The last numbers given; they start from the second of the day the gateway started.
    int32_t m_nLastOrderNo { 0 };
    int32_t m_nLastTradeNo { 0 };
    bool m_bFillFirst { false };
    bool m_bAnswerTwice { false };
    std::string m_strStatement;
    std::string m_strNotice;
    UINT_PTR m_nTimer { 0 };
};

// The market character of a broker instrument's exchange ('0' SHFE ... '5' CFFEX), 0 none.
char GatewaySimMarket(const BrokerInstrument& in);

#pragma once
// One trading account of this run: its login data, its session, its funds as last reported, its
// group and the scratch fields of the order panels. Orders, fills and positions name an account
// by its slot and key (the account word).
#include <cstddef>
#include <ctime>
#include <memory>

#include "market/Instrument.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

class CGatewayLink;
class CCtpSession;

#pragma pack(push, 1)
// The funds of an account; also the body of the own gateway's funds reply.
struct AccountFunds {
    double preBalance;      // "上日结存"
    double available;       // "可用资金"
    double closeProfit;     // "平仓盈亏"
    double positionProfit;  // "持仓盈亏"
    double currentMargin;   // with the delivery margin the "保证金" column
    double deliveryMargin;
    double frozenMargin;    // with the further frozen amount the "冻结" column
    double frozenOther;
    double pledge;          // "质押金"
    double netDeposit;      // deposits minus withdrawals, "出入金"
    double commission;      // "手续费"
    double dynamicEquity;   // "动态权益"
    float riskRatio;        // "风险度": recomputed by whoever receives the block
    BYTE spare;             // copied along, never read
};

// The account's US-dollar funds as CTP reports them for the currency "USD".
struct UsdFunds {
    double preDeposit;
    double deposit;
    double withdraw;
    double available;
    double withdrawQuota;
    double preFundMortgageIn;
    double preFundMortgageOut;
    double fundMortgageIn;
    double fundMortgageOut;
    double fundMortgageAvailable;
    double mortgageableFund;
};

// One entry of an account's margin-ratio list and of its LrRatio file.
struct MarginRatioEntry {
    CodeItem code;
    double ratio;           // margin per unit of money
    double fundsRecorded;   // available funds when a gateway entry was computed; 0 from CTP
};

// The fields of an account record that are plain bytes. From the account slot to the end of the
// password they are one entry of the own gateway's accounts message.
struct AccountData {
    BYTE brokerIndex;       // in the trade INI's broker table
    WORD accountSlot;       // the record's own index: a cache that FindAccount repairs
    int16_t accountKey;     // [TradeAccount] key; 0 when logged in with "不记住"
    char accountId[18];
    char password[17];      // in memory only; on disk only inside an enciphered group file
    BYTE brokerFlags;       // BROKER_FLAG_CTP: the account trades through a CTP session
    AccountFunds funds;
    double difference;      // "差额"
    double currencyPledgeIn;  // "货币质入"
    UsdFunds usd;
    BYTE state;             // ACCOUNT_STATE_*
    char shortName[9];
    uint32_t lastFundsTime;
    uint32_t loginTime;     // when created, or when the login failed
    BYTE exchangeCodes[8];  // per exchange slot the market character of a trading code, 0 none
    uint32_t lastFillNumber;
    int32_t tradingDay;     // yyyymmdd, 0 unknown
    BYTE settlementShown;   // 1 while the statement's confirmation viewer is open
    BYTE loginFlags;        // ACCOUNT_LOGIN_*; 0 no answer yet
    int16_t serverIndex;
    int16_t groupNumber;    // 1..99, 0 none
    BYTE panelSkip;         // the multi-account panel's scratch fields
    int32_t panelLots;
    float weight;           // "权数" within the group
    double panelRatio;
    int32_t panelOpenLots;
    int32_t panelCloseLots[4];
    float panelWeight;
    BYTE legSide;           // the leg price check's scratch fields
    int16_t legContracts[2];
    int32_t legAnswers[2];  // -1 not asked, -2 asked, else the gateway's lots
    uint32_t requeryTime;
    BYTE requeryFlags;      // bits 0-2: fill, accept and end answers asked for a re-query
};
#pragma pack(pop)
static_assert(sizeof(AccountFunds) == 101);
static_assert(offsetof(AccountFunds, riskRatio) == 96);
static_assert(sizeof(UsdFunds) == 88);
static_assert(sizeof(MarginRatioEntry) == 26);
static_assert(offsetof(AccountData, accountSlot) == 1);
static_assert(offsetof(AccountData, brokerFlags) == 40);
static_assert(offsetof(AccountData, funds) == 41);

enum { ACCOUNT_ENTRY_SIZE = 39 };  // accountSlot to the end of the password

enum : BYTE { BROKER_FLAG_CTP = 0x80 };
enum : BYTE {
    ACCOUNT_STATE_ACTIVE = 0,        // logging in, or logged in through the own gateway
    ACCOUNT_STATE_CTP_READY = 4,     // CTP logged in: the timer runs the session's queries
    ACCOUNT_STATE_FAILED = 0x10,     // the timer removes the record
};
enum : BYTE {
    ACCOUNT_LOGIN_OK = 1,
    ACCOUNT_LOGIN_FAILED = 2,
    ACCOUNT_LOGIN_RECONNECTING = 2,  // the whole byte, after a cut session
};

// Deletes the sessions a record owns; defined where the session classes are complete. A CTP
// session is marked closing first, so that its disconnection is not reported as a lost link.
struct AccountSessionDeleter {
    void operator()(CGatewayLink* p) const;
    void operator()(CCtpSession* p) const;
};
// The next order reference of a CTP session (defined beside the deleter).
int32_t SessionNextOrderRef(const CCtpSession& session);

// A record of the trade bar's account table. A new record is all zero.
struct AccountRecord : AccountData {
    AccountRecord() : AccountData {} {}

    bool IsCtp() const { return (brokerFlags & BROKER_FLAG_CTP) != 0; }
    // A trading code for the market character among the first six exchange codes.
    bool HasTradingCode(BYTE market) const {
        for (int i = 0; i < 6; ++i)
            if (exchangeCodes[i] && exchangeCodes[i] == market) return true;
        return false;
    }
    // The state and login flags of a login answer (CTP: the session is ready for queries).
    void MarkLoginOk();
    void MarkLoginFailed(time_t now);
    // The end of the record: a CTP session's state goes to [AccountState] of the trade INI,
    // the sessions are deleted, the margin ratios of today's trading day go to the LrRatio file.
    void Close();
    // [AccountState] "id_broker" = "next order reference in hex, trading day" of the trade INI.
    void WriteAccountState(int32_t nNextOrderRef) const;
    // The LrRatio file of the account's ratios (created private to the user); false when the
    // account id cannot name a file or the file cannot be written (logged).
    bool WriteMarginRatioFile() const;

    std::unique_ptr<CGatewayLink, AccountSessionDeleter> pGatewayLink;  // own-gateway accounts
    std::unique_ptr<CCtpSession, AccountSessionDeleter> pCtpSession;    // CTP accounts
    std::unique_ptr<CArray<MarginRatioEntry>> pMarginRatios;  // from the first successful login
};

// The LrRatio file of an account in the second trade folder; false (nothing to open) when the
// account id holds characters that would lead the name out of the folder.
bool MarginRatioFilePath(const AccountData& account, CString& out);

// The account word: one 32-bit value naming an account, the slot (a hint) low, the key high.
inline DWORD MakeAccountWord(WORD nSlot, WORD nKey) { return (DWORD)MAKELONG(nSlot, nKey); }
inline WORD AccountWordSlot(DWORD nWord) { return LOWORD(nWord); }
inline WORD AccountWordKey(DWORD nWord) { return HIWORD(nWord); }

// The risk ratio of a funds block: margin over equity in percent (999 for margin without
// equity), or with trade option byte 15 equity over margin (10 without margin).
float RiskRatio(const AccountFunds& funds, bool bEquityOverMargin);
// Recomputes funds.riskRatio by the trade options.
void UpdateRiskRatio(AccountFunds& funds);

// The first entry of a margin-ratio list for the instrument (its 7 key bytes), or null.
const MarginRatioEntry* FindRatioEntry(const CArray<MarginRatioEntry>* pList, const InstrumentKey& key);

#pragma once
// The trade INI's login tables: brokers, trade servers, remembered accounts and the last
// choices of the login dialog, read at the bar's start and written back as the user logs in.
#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

#pragma pack(push, 1)
struct BrokerRecord {
    BYTE flags;          // BROKER_FLAG_CTP: its accounts trade through CTP
    char brokerId[11];
    char authCode[30];   // from the scrambled field; empty when absent or its check fails
};
struct TradeServerRecord {
    char name[20];       // its key in "TradeServers"
    BYTE brokerIndex;    // 0xFF for a line that could not be read: never listed
    char address[40];    // "Fens" for a CTP broker: the section of the server names name servers
    int32_t port;
    char hello1[20];     // the own gateway's hello texts
    char hello2[20];
};
#pragma pack(pop)
static_assert(sizeof(BrokerRecord) == 42);
static_assert(sizeof(TradeServerRecord) == 105);
static_assert(offsetof(TradeServerRecord, port) == 61);

extern CArray<BrokerRecord> g_BrokerTable;
extern CStringArray g_BrokerNames;
// A broker's name in the broker table, empty beyond it.
const char* TradeBrokerName(int nIndex);
extern CArray<TradeServerRecord> g_TradeServers;
// The remembered accounts: three lists in step.
extern CStringArray g_RememberedAccountIds;
extern CByteArray g_RememberedAccountBrokers;
extern CWordArray g_RememberedAccountKeys;
extern WORD g_NextAccountKey;  // one more than the largest key read
// Per broker index: the last server name and the last account id chosen.
extern CStringArray g_ServerSelections;
extern CStringArray g_AccountSelections;
extern BYTE g_CurBrokerIndex;    // the broker the login dialog shows
extern BYTE g_SavedBrokerIndex;  // "CurBroker" as read
// The dynamic-password switch is the frame's "OncePassword" setting under another name: the frame
// reads it at start and writes it back when the login dialog changed it.
extern BYTE& g_DynamicPasswordOn;

// Reads the tables from the trade INI (emptied first); the number of brokers.
int LoadTradeLoginIni(const char* pszIniPath);
// The key of a remembered account, or a new one remembered under "TradeAccount".
WORD FindOrAddAccountKey(BYTE nBrokerIndex, const char* pszAccountId);

// What the login dialog's OK remembers of its choices. Mode 0 "全记住", 1 "记一个", 2 "不记住".
enum { REMEMBER_ALL = 0, REMEMBER_ONE = 1, REMEMBER_NONE = 2 };
// The account key of the login: a remembered one, a new one (remembered by the mode), or with
// "不记住" a key of its own for this run that is never written.
WORD RememberLoginAccount(BYTE nBrokerIndex, const char* pszAccountId, int nMode);
// "CurBroker", the broker's server and (when no account was logged in) its account id.
void SaveLoginSelections(BYTE nBrokerIndex, int nServerIndex, const char* pszAccountId, bool bHadAccounts);

// The text of a scrambled authentication field, or empty when its check value does not match.
CString UnscrambleAuthCode(const char* pszField);
// The field that unscrambles to the text (the broker's site configuration is made with it).
CString ScrambleAuthCode(const char* pszText);

#pragma once
// The values the trade bar derives from CTP order and trade records: the market of an exchange
// id, the flags byte, the numbers of exchange id texts, local times, the order states and the
// exchange combination instruments that have no contract of their own.
#include <cstddef>
#include <ctime>

#include "platform/core/Types.h"

// The market character of an exchange id: 'S' SHFE '0', 'D' DCE '1', "CZ" CZCE '2', 'I' INE
// '3', 'G' GFEX '4', "CF" CFFEX '5'; 0 for any other.
char CtpMarketOfExchange(const char* pszExchangeId);
// The order flags of a direction, offset flag and hedge flag: ORDER_SELL for '1', ORDER_CLOSE
// for '1', '2' and '4', ORDER_CLOSE_TODAY for '3', ORDER_HEDGE for hedge '3'.
BYTE CtpOrderFlags(char direction, char offset, char hedge);
// An exchange id text (OrderSysID, TradeID) as a number: ten characters or more are read from
// their last ten as a 64-bit number (leading blanks skipped) and keep the low 32 bits; a shorter
// text is a plain decimal number. The field is read within its n bytes.
int32_t CtpIdNumber(const char* pszText, size_t n);
// A plain decimal number read within the field's n bytes (OrderLocalID, OrderRef).
int32_t CtpPlainNumber(const char* pszText, size_t n);
// A local time from a yyyymmdd date and an hh:mm:ss time; 0 for an empty time or a date that
// names no day.
time_t CtpTimeValue(const char* pszDate, const char* pszTime);
// Seconds since midnight of an hh:mm:ss text; -1 when it does not start with a digit.
int CtpSecondsOfDay(const char* pszTime);
// Exchange combination instruments ("IPS ", "PRT ", "SP" or "ST" then no digit): records of them
// are dropped without a message when no contract is found.
bool IsCtpCombinationInstrument(const char* pszInstrumentId);

// The texts of the characters of exercise and self-close records: the short result text of a
// list (ExecResultText) and the longer one of the exercise message, the hedge flag, the
// self-close flag and the submit status; "未知" for a character not listed ("投机" for the hedge
// flag).
const char* ExecResultText(char c);
const char* ExecResultMessageText(char c);
const char* CtpHedgeFlagText(char c);
const char* SelfCloseFlagText(char c);
const char* SubmitStatusText(char c);

// What an OrderStatus of an order return becomes.
struct CtpOrderState {
    char status;          // the status character; 0 for a state not listed
    const char* text;     // the message text; null for none
    bool bCancelStamp;    // an empty cancel time of a return takes the current time
};
CtpOrderState CtpOrderStateOf(char orderStatus, int32_t nSequenceNo);

#include "market/Instrument.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"

struct AccountRecord;

// The contract of a CTP record: its list entry (the key's first byte is the record's market
// character), whether the id was a TAS id, its index in the futures tables and its details.
struct CtpContract {
    CodeItem code {};
    BYTE bTas { 0 };
    int nIndex { -1 };
    const FuturesContractRecord* pContract { nullptr };
};
// False when the exchange is none of the six or no contract has the id. The caller holds the
// instrument tables' read lock while it uses the details.
bool FindCtpContract(const char* pszExchangeId, const char* pszInstrumentId, CtpContract& out);
// The same by the instrument id alone (position and margin rows carry no exchange).
bool FindCtpContractById(const char* pszInstrumentId, CtpContract& out);
// The first account of the broker with the id; the caller holds the accounts lock.
AccountRecord* FindCtpAccount(CArray<AccountRecord>& accounts, BYTE nBrokerIndex, const char* pszAccountId);
// The message for a record whose instrument has no contract, the format's %s the id read within
// its n bytes; false (no message) for the exchange combination instruments.
bool UnknownInstrumentMessage(const char* pszFormat, const char* pszInstrumentId, size_t n, CString& out);

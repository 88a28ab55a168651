#pragma once
// The own gateway's packets (little-endian). What the bar sends starts with a 12-byte header:
// u16 type (high byte the class), u32 total length, u16 local number, u16 auxiliary word, u16
// count. Answers start with 18 bytes: type (bit 0 the ok bit), length, the request's local
// number, i16 record number, i16 record count, u16 error text length, u16 account slot, i16
// account key; the body (or the error text) follows. The gateway's own status packets (class
// 0x82) carry only type and length before their body at 6.
#include <cstring>
#include <vector>

#include "platform/core/Types.h"
#include "trading/book/Account.h"
#include "trading/book/OrderBookRecords.h"

enum : WORD {
    GW_ACCOUNTS = 0x0100,
    GW_ORDER_INSERT = 0x0800,
    GW_CANCEL = 0x0900,
    GW_LEG_CHECK = 0x0D00,
    GW_SETTLEMENT_CONFIRM = 0x1100,
    GW_LOGOUT = 0x3F00,
    GW_QUERY_FUNDS = 0x4000,  // + 0x100 x kind: 0 funds, 1 positions, 2 orders, 3 fills
};

// Classes of the answers (the type's high byte).
enum : BYTE {
    GW_CLASS_TEXT = 0x10,
    GW_CLASS_LOGIN = 0x81,
    GW_CLASS_STATUS = 0x82,
    GW_CLASS_EXCHANGE_CODE = 0x84,
    GW_CLASS_ORDER_ACCEPTED = 0x85,
    GW_CLASS_ORDER_STATUS = 0x86,
    GW_CLASS_FILL = 0x87,
    GW_CLASS_INSERT_ANSWER = 0x88,
    GW_CLASS_CANCEL_ANSWER = 0x89,
    GW_CLASS_NOTICE = 0x8C,
    GW_CLASS_LEG_ANSWER = 0x8D,
    GW_CLASS_FUNDS = 0xC0,
    GW_CLASS_POSITIONS = 0xC1,
    GW_CLASS_ORDERS = 0xC2,
    GW_CLASS_FILLS = 0xC3,
};
enum : WORD { GW_OK = 0x0001, GW_EXTENDED_POSITIONS = 0x0004 };

enum {
    GW_SENT_HEADER = 12,
    GW_ANSWER_HEADER = 18,
    GW_STATUS_BODY = 6,
    GW_ORDER_INSERT_SIZE = 61,
    GW_CANCEL_SIZE = 73,
    GW_LEG_CHECK_SIZE = 59,
    GW_ACCOUNT_QUERY_SIZE = 16,
    // Entries at 18 of the answers: order (record bytes 14..95), fill (14..79), position
    // (14..118), the extended position (to byte 98 of the packet).
    GW_ORDER_ENTRY = 82,
    GW_FILL_ENTRY = 66,
    GW_POSITION_ENTRY = 105,
    GW_EXTENDED_POSITION_END = 99,
    GW_INSERT_ANSWER_END = 27,
    GW_LEG_ANSWER_END = 33,
    GW_FUNDS_END = GW_ANSWER_HEADER + (int)sizeof(AccountFunds),
};
// Record numbers of end records.
enum : WORD { GW_END_RECORD = 0xFFFF, GW_END_RECORD_2 = 0xFFFE };

// Little-endian fields in a byte buffer (the packets are unaligned).
template <class T> inline T GwGet(const BYTE* p, int at) {
    T v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}
template <class T> inline void GwPut(BYTE* p, int at, T v) { std::memcpy(p + at, &v, sizeof v); }

void WriteGatewayHeader(BYTE* p, WORD nType, DWORD nLength, WORD nLocalNo, WORD nAux, WORD nCount);

// 0x0800: the order's bytes 10..58 after the header; the aux word its price decimals. The local
// number is the one the order was stamped with.
std::vector<BYTE> MakeGatewayOrderInsert(const OrderRecord& order);
// 0x0900: the same bytes at 12, lots still open at 61, order number at 65, exchange system
// number at 69; the aux word the contract's price decimals.
std::vector<BYTE> MakeGatewayCancel(const OrderRecord& order, BYTE nContractDecimals);
// The 16-byte packets that carry only slot and key (the list queries, the settlement
// confirmation).
std::vector<BYTE> MakeGatewayAccountPacket(WORD nType, WORD nSlot, int16_t nKey, WORD nLocalNo);
// 0x0100: one 39-byte entry per account whose key is nKey; empty when none is.
std::vector<BYTE> MakeGatewayAccountsMessage(const AccountRecord* pAccounts, int nCount, int16_t nKey, WORD nLocalNo);

// What a leg price check asks.
struct GatewayLegCheck {
    WORD nLeg;
    WORD nSlot;
    int16_t nKey;
    char market;
    const char* pszExchangeId;
    BYTE bSideFlag;  // 4 when the account's leg side flag is 0
    double dPrice;
    int16_t nFuturesIndex;
};
std::vector<BYTE> MakeGatewayLegCheck(const GatewayLegCheck& check, WORD nLocalNo);

// An answer as the gateway sends it (its simulator and tests build them): the 18-byte header
// and the body.
std::vector<BYTE> MakeGatewayAnswer(WORD nType, WORD nLocalNo, WORD nRecord, int16_t nCount, WORD nErrorLength, WORD nSlot,
                                    int16_t nKey, const void* pBody, int nBody);

// The answer header, read from a packet of n bytes.
struct GatewayAnswer {
    WORD type;
    DWORD length;    // the length field, checked against the packet
    WORD localNo;
    WORD record;
    int16_t count;
    WORD errorLength;
    WORD slot;
    int16_t key;
    BYTE Class() const { return (BYTE)(type >> 8); }
    bool Ok() const { return (type & GW_OK) != 0; }
    bool IsEnd() const { return count < 0 && (record == GW_END_RECORD || record == GW_END_RECORD_2); }
};
// False when the packet is shorter than its header or than its length field says, or the
// length field is below the header. Packets out of an envelope keep their padding: a packet may
// be longer than its length field, never shorter.
bool ReadGatewayAnswer(const BYTE* p, int n, GatewayAnswer& out);
// The error text of an answer without the ok bit: its length field, cut to the packet and at a
// terminator.
CString GatewayErrorText(const BYTE* p, const GatewayAnswer& a);

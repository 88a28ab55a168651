#pragma once
// The trade message ring's entries and its file "TradeMsg.Log": a raw array of 206-byte
// records, oldest first, at most 100.
#include <cstddef>
#include <cstdint>

#include "platform/core/String.h"
#include "platform/core/Types.h"

enum : BYTE {
    TRADE_MSG_PLAIN = 0,
    TRADE_MSG_NOTICE = 1,   // shown blue
    TRADE_MSG_ERROR = 128,  // shown red
};
enum {
    TRADE_MSG_RING_SIZE = 100,
    TRADE_MSG_TEXT_BYTES = 200,  // text field of a stored record, NUL included
    TRADE_MSG_SHOW_SECONDS = 5,  // an older newest entry is not put on the line
    TRADE_MSG_SUMMARY_SECONDS = 57600,
    TRADE_MSG_SUMMARY_BYTES = 20000,
};

// One ring entry (memory only).
struct TradeMessage {
    BYTE kind { 0 };   // TRADE_MSG_NOTICE, TRADE_MSG_ERROR, anything else plain
    BYTE beep { 0 };   // non-zero: the frame beeps when the entry is shown
    int32_t time { 0 };
    CString text;      // " %H:%M:%S " and the message
};

#pragma pack(push, 1)
struct TradeMsgLogRecord {
    BYTE kind;
    BYTE beep;
    int32_t time;
    char text[TRADE_MSG_TEXT_BYTES];  // NUL-terminated, the rest zero
};
#pragma pack(pop)
static_assert(sizeof(TradeMsgLogRecord) == 206);
static_assert(offsetof(TradeMsgLogRecord, time) == 2);
static_assert(offsetof(TradeMsgLogRecord, text) == 6);

// The record of an entry. A text too long for the field keeps its head, cut on a character.
TradeMsgLogRecord MakeTradeMsgLogRecord(const TradeMessage& m);

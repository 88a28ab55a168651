#pragma once
// The states of the order book's records and the texts the trade lists show for them: order
// status characters, the conditional and arbitrage stages, and the arbitrage direction and
// offsets.
#include "platform/core/String.h"
#include "trading/book/OrderBookRecords.h"

// Order status characters (byte 63 of an order); 0 is an order recorded but not sent.
enum : char {
    ORDER_SENT = 'g',
    ORDER_UNCONFIRMED = 'U',
    ORDER_WAIT_OPEN = 'j',
    ORDER_WAIT_REPORT = 'n',
    ORDER_REPORTING = 's',
    ORDER_REPORT_UNKNOWN = 'l',
    ORDER_QUEUED = 'a',
    ORDER_PART_FILLED = 'p',
    ORDER_FILLED = 'c',
    ORDER_PART_CANCELLED = 'b',
    ORDER_CANCELLED = 'd',
    ORDER_CANCEL_WAIT = 'f',
    ORDER_CANCELLED_UNREPORTED = 'k',
    ORDER_SYSTEM_CANCELLED = 'm',
    ORDER_REJECTED = 'q',
    ORDER_ERROR_UNREPORTED = 'C',
    ORDER_ERROR = 'X',
};
// Byte 101 of an order: a cancel waits for the exchange to open.
enum : char { CANCEL_AT_OPEN = 'h' };

// The statuses after which an order no longer changes: C, X, b, c, d, f, k, m, q.
bool IsFinalOrderStatus(char status);
// Sent and not answered yet: no order number, sent or not confirmed.
inline bool IsSentUnanswered(const OrderRecord& o) { return o.orderNo == 0 && (o.status == ORDER_SENT || o.status == ORDER_UNCONFIRMED); }
// The text of a status character; "未知" for one not listed.
const char* OrderStatusText(char status);
// The text an order shows: "待开盘撤" while a cancel waits for the open and the status is not final.
const char* OrderStatusText(const OrderRecord& order);
// Sets the status; a final status clears the waiting cancel.
void SetOrderStatus(OrderRecord& order, char status);
// The rank of a status character: an order report may not move an order to a lower rank (80 for
// the final states, 0 for characters not ranked).
BYTE OrderStatusRank(char status);

// Conditional stage numbers (STAGE_NUMBER_MASK of the stage byte).
enum : BYTE {
    COND_WATCHING = 0,      // also 1
    COND_SENT = 2,
    COND_REPORTED = 3,
    COND_FILLED = 4,        // watching the stops
    COND_CLOSE_SENT = 5,
    COND_CLOSE_REPORTED = 6,
    COND_CLOSE_FILLED = 7,
    COND_MANUAL_SENT = 11,
    COND_MANUAL_REPORTED = 12,
    COND_MANUAL_FILLED = 13,
    COND_POSITION_FIRED = 14,
};
// Conditional kinds (byte 201).
enum : BYTE { COND_KIND_TRIGGER = 0, COND_KIND_ROLL = 1, COND_KIND_POSITION_STOP = 2 };

// The stage text of the conditional list, with " 撤单" and " 成交" for the cancelled and
// finished bits; a stage without a text shows its number.
CString ConditionalStageText(const ConditionalOrderRecord& record);
// What the open/close column shows for a roll ("移仓") or a position stop ("持仓"); null otherwise.
const char* ConditionalKindText(BYTE kind);

// The stage text of the arbitrage list; a stage number above 7 shows as the number.
CString ArbitrageStageText(const ArbitrageOrderRecord& record);
// "买-卖" or "卖-买"; "开-开", "平-平", "平今-平今", "平-平今" or "平今-平". Empty for other values.
const char* ArbitrageDirectionText(BYTE direction);
const char* ArbitrageOffsetsText(BYTE offsets);

/*
 * Turns the state bytes kept in order, conditional and arbitrage records into display text, and
 * ranks order statuses so that reports can be compared. The order functions work from a single
 * status character, while the two stage functions first split a stage byte into a number and flag
 * bits, pick a text by the number and append the flags. The final-status test decides both when a
 * waiting cancel is dropped and when its text stops hiding the real status.
 */
#include "trading/book/OrderStatus.h"

namespace {

struct StatusText {
    char status;
    const char* text;
};

constexpr StatusText kStatusTexts[] = {
    { 0, "未发送" },
    { ORDER_SENT, "已经发送" },
    { ORDER_UNCONFIRMED, "未确认" },
    { ORDER_WAIT_OPEN, "等待开盘" },
    { ORDER_WAIT_REPORT, "等待报入" },
    { ORDER_REPORTING, "正在申报" },
    { ORDER_REPORT_UNKNOWN, "报入未知" },
    { ORDER_QUEUED, "在队列中" },
    { ORDER_PART_FILLED, "部分成交" },
    { ORDER_FILLED, "全部成交" },
    { ORDER_PART_CANCELLED, "部成部撤" },
    { ORDER_CANCELLED, "已经撤消" },
    { ORDER_CANCEL_WAIT, "等待撤除" },
    { ORDER_CANCELLED_UNREPORTED, "撤待报单" },
    { ORDER_SYSTEM_CANCELLED, "系统撤销" },
    { ORDER_REJECTED, "场内拒绝" },
    { ORDER_ERROR_UNREPORTED, "错单未报" },
    { ORDER_ERROR, "错误单!" },
};

// Which stop closed the position: 1 trailing stop, 2 stop loss, otherwise take profit.
const char* CloseReasonText(BYTE reason) {
    if (reason == 1) return "追止";
    if (reason == 2) return "止损";
    return "止盈";
}

void AppendStageBits(CString& text, BYTE stage) {
    if (stage & STAGE_CANCELLED) text += " 撤单";
    if (stage & STAGE_FINISHED) text += " 成交";
}

}  // namespace

// Only the order of the values matters: a queued order (25) outranks a reporting one (10). The
// final states share 80, so none of them ranks below another.
BYTE OrderStatusRank(char status) {
    switch (status) {
    case ORDER_ERROR_UNREPORTED:
    case ORDER_ERROR:
    case ORDER_PART_CANCELLED:
    case ORDER_FILLED:
    case ORDER_CANCELLED:
    case ORDER_CANCELLED_UNREPORTED:
    case ORDER_SYSTEM_CANCELLED:
    case ORDER_REJECTED: return 80;
    // Ranked below 80 although IsFinalOrderStatus accepts it, so a later fill or cancellation
    // still outranks it.
    case ORDER_CANCEL_WAIT: return 35;
    case ORDER_PART_FILLED: return 30;
    case ORDER_QUEUED: return 25;
    case ORDER_REPORT_UNKNOWN: return 20;
    case ORDER_UNCONFIRMED: return 13;
    case ORDER_REPORTING: return 10;
    case ORDER_WAIT_REPORT: return 9;
    case ORDER_SENT: return 7;
    case ORDER_WAIT_OPEN: return 6;
    default: return 0;
    }
}

bool IsFinalOrderStatus(char status) {
    switch (status) {
    case ORDER_ERROR_UNREPORTED:
    case ORDER_ERROR:
    case ORDER_PART_CANCELLED:
    case ORDER_FILLED:
    case ORDER_CANCELLED:
    case ORDER_CANCEL_WAIT:
    case ORDER_CANCELLED_UNREPORTED:
    case ORDER_SYSTEM_CANCELLED:
    case ORDER_REJECTED:
        return true;
    default:
        return false;
    }
}

// The result points to a string literal, so the caller must not free it.
const char* OrderStatusText(char status) {
    for (const StatusText& s : kStatusTexts)
        if (s.status == status) return s.text;
    return "未知";
}

const char* OrderStatusText(const OrderRecord& order) {
    if (order.cancelMark == CANCEL_AT_OPEN && !IsFinalOrderStatus(order.status)) return "待开盘撤";
    return OrderStatusText(order.status);
}

// Writes the status without comparing ranks; a caller that must not move an order backwards has to
// check OrderStatusRank first.
void SetOrderStatus(OrderRecord& order, char status) {
    order.status = status;
    if (IsFinalOrderStatus(status) && order.cancelMark == CANCEL_AT_OPEN) order.cancelMark = 0;
}

CString ConditionalStageText(const ConditionalOrderRecord& record) {
    // Without the mask, a set flag bit would change the number and miss its case.
    BYTE number = record.stage & STAGE_NUMBER_MASK;
    CString text;
    switch (number) {
    case COND_WATCHING:
    case 1: text = "触发监测"; break;
    case COND_SENT: text = "触发发送"; break;
    case COND_REPORTED: text = "触发报入"; break;
    case COND_FILLED: text = (record.order.stopFlags & STOP_TRIGGER) ? "触发成交" : "盈损监测"; break;
    // The CString wrapper is needed because two plain character pointers cannot be joined with +.
    // Close reason 2 gives "止损发送" here, "止损报入" at the next stage and plain "止损" once filled.
    case COND_CLOSE_SENT: text = CString(CloseReasonText(record.closeReason)) + "发送"; break;
    case COND_CLOSE_REPORTED: text = CString(CloseReasonText(record.closeReason)) + "报入"; break;
    case COND_CLOSE_FILLED: text = CloseReasonText(record.closeReason); break;
    case COND_MANUAL_SENT: text = "手平发送"; break;
    case COND_MANUAL_REPORTED: text = "手平报入"; break;
    case COND_MANUAL_FILLED: text = "手动平仓"; break;
    // Returns at once, so this stage never gets the cancelled or finished suffix.
    case COND_POSITION_FIRED: return CloseReasonText(record.closeReason);
    default: text.Format("%d", number); break;
    }
    AppendStageBits(text, record.stage);
    return text;
}

// Callers must test for null before using the result as a string.
const char* ConditionalKindText(BYTE kind) {
    if (kind == COND_KIND_ROLL) return "移仓";
    if (kind == COND_KIND_POSITION_STOP) return "持仓";
    return nullptr;
}

CString ArbitrageStageText(const ArbitrageOrderRecord& record) {
    BYTE number = record.stage & STAGE_NUMBER_MASK;
    CString text;
    switch (number) {
    case 0:
    case 1: text = "触发监测"; break;
    case 2: text = "触发发送"; break;
    case 3: text = "触发报入"; break;
    case 4: text = "触发成交"; break;
    case 5: text = CString(CloseReasonText(record.closeReason)) + "发送"; break;
    case 6: text = CString(CloseReasonText(record.closeReason)) + "报入"; break;
    // Unlike the conditional list, a filled close keeps a suffix here: reason 1 gives "追止成交".
    case 7: text = CString(CloseReasonText(record.closeReason)) + "成交"; break;
    default: text.Format("%d", number); break;
    }
    AppendStageBits(text, record.stage);
    return text;
}

const char* ArbitrageDirectionText(BYTE direction) {
    static const char* const kTexts[] = { "买-卖", "卖-买" };
    // The index is unsigned, so the upper bound alone keeps it inside the table; 2 already gives
    // an empty string.
    return direction < 2 ? kTexts[direction] : "";
}

const char* ArbitrageOffsetsText(BYTE offsets) {
    static const char* const kTexts[] = { "开-开", "平-平", "平今-平今", "平-平今", "平今-平" };
    return offsets < 5 ? kTexts[offsets] : "";
}

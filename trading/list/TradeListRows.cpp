// The column tables of the trade lists and the cell texts of their rows.
#include "trading/list/TradeListRows.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

#include "framework/GridCtrl.h"
#include "framework/ValueText.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/Gbk.h"
#include "trading/book/OrderStatus.h"

namespace {

// A column marked X holds cells that open with a code character, so its builder has to fill it
// through SetCodedCell or SetProfitCell. In a T column the first byte is already text.
constexpr BYTE L = COLUMN_LEFT, C = COLUMN_CENTRE, R = COLUMN_RIGHT;
constexpr BYTE T = GRID_COL_TEXT, K = GRID_COL_CHECK, X = GRID_COL_CODED;
// An option's id whole ("IO2612-C-4000"): the contract column's 50 pixels cut it short.
constexpr int kContractWidth = 110;

// The Build...Row functions below write cells by position, so entry n here titles cell c[n] there.
// Inserting, removing or moving a column means renumbering the matching builder; here that is
// BuildFundsRow with c[0] to c[17].
const TradeListColumn kFunds[] = {
    {"帐号", 90, R, T}, {"上日结存", 80, R, T}, {"可用资金", 80, R, T}, {"平仓盈亏", 80, R, X},
    {"持仓盈亏", 80, R, X}, {"保证金", 80, R, T}, {"冻结", 80, R, T}, {"出入金", 80, R, T},
    {"手续费", 80, R, T}, {"动态权益", 80, R, T}, {"质押金", 80, R, T}, {"差额", 80, R, T},
    {"货币质入", 80, R, T}, {"风险度", 50, R, T}, {"组", 22, R, T}, {"权数", 38, R, T},
    {"户名", 60, L, T}, {"经纪平台", 100, C, T},
};
// Two copies, one per title of the fourth column.
#define POSITION_COLUMNS(today)                                                                   \
    {"合约", kContractWidth, L, T}, {"买卖", 40, L, X}, {"总仓", 60, R, T}, {today, 60, R, T}, {"可用", 60, R, T},      \
    {"盯市盈亏", 60, R, X}, {"浮动盈亏", 60, R, X}, {"持仓均价", 60, R, T}, {"开仓均价", 60, R, T},          \
    {"最新价", 60, R, T}, {"保证金", 60, R, T}, {"投保", 30, L, T}, {"实值_均", 60, R, X},                  \
    {"实值_新", 60, R, X}, {"操作", 30, L, T}, {"到期日", 60, L, T}, {"帐号", 90, R, T}, {"户名", 60, L, T}, \
    {"经纪平台", 100, C, T}, {"止损价", 60, R, T}, {"止盈价", 60, R, T}, {"追踪止损", 60, R, T}
// Both position tables come from one macro so that they keep the same length and order.
// TradeListColumns takes the length of this one for either, and BuildPositionRow fills either.
const TradeListColumn kPositions[] = {POSITION_COLUMNS("今仓")};
const TradeListColumn kPositionsToday[] = {POSITION_COLUMNS("今可用")};
#undef POSITION_COLUMNS
const TradeListColumn kOrders[] = {
    {"委托号", 50, R, T}, {"合约", kContractWidth, L, T}, {"状态", 60, L, X}, {"买卖", 40, L, X}, {"开平", 40, L, T},
    {"委托价", 60, R, T}, {"手数", 50, R, T}, {"成交手", 50, R, T}, {"成交价", 60, R, T}, {"批号", 50, R, T},
    {"委托时间", 60, L, T}, {"止损价", 60, R, T}, {"止盈价", 60, R, T}, {"追踪止损", 60, R, T},
    {"撤单时间", 60, L, T}, {"投保", 30, L, T}, {"属性", 30, L, T}, {"系统编号", 60, R, T}, {"帐号", 90, R, T},
    {"户名", 60, L, T}, {"经纪平台", 100, C, T},
};
const TradeListColumn kFills[] = {
    {"成交号", 60, R, T}, {"合约", kContractWidth, L, T}, {"买卖", 40, L, X}, {"开平", 40, L, T}, {"成交价", 60, R, T},
    {"成交手", 50, R, T}, {"成交时间", 60, L, T}, {"委托号", 50, R, T}, {"投保", 30, L, T}, {"帐号", 90, R, T},
    {"户名", 60, L, T}, {"经纪平台", 100, C, T},
};
// Side is a plain column here and in the parked and arbitrage tables, so their builders pass
// SideText or its like to SetCell without a colour code. The order and fill tables mark it X.
const TradeListColumn kConditional[] = {
    {"", 30, C, T}, {"合约", kContractWidth, L, T}, {"买卖", 40, L, T}, {"开平", 40, L, T}, {"状态", 90, L, T},
    {"委托手", 50, R, T}, {"委托价", 60, R, T}, {"成交价", 60, R, T}, {"委托号", 50, R, T}, {"触发价", 60, R, T},
    {"止损价", 60, R, T}, {"止盈价", 60, R, T}, {"追踪止损", 60, R, T}, {"平仓价", 60, R, T}, {"平仓号", 50, R, T},
    {"帐号", 90, R, T}, {"经纪平台", 100, C, T},
};
// The first column is a check box: BuildParkedRow writes "1" or "0" into it instead of a caption.
const TradeListColumn kParked[] = {
    {"", 19, C, K}, {"合约", kContractWidth, L, T}, {"买卖", 40, L, T}, {"开平", 40, L, T}, {"委托价", 60, R, T},
    {"手数", 50, R, T}, {"属性", 30, L, T}, {"止损价", 60, R, T}, {"止盈价", 60, R, T}, {"追踪止损", 60, R, T},
    {"投保", 30, L, T}, {"帐号", 90, R, T}, {"经纪平台", 100, C, T},
};
const TradeListColumn kArbitrage[] = {
    {"", 30, C, T}, {"套利组合", 120, L, T}, {"买卖", 45, L, T}, {"份数", 50, R, T}, {"开平", 60, L, T},
    {"触发", 60, R, T}, {"止损", 60, R, T}, {"止盈", 60, R, T}, {"追踪止损", 60, R, T}, {"成交价", 60, R, T},
    {"平仓价", 60, R, T}, {"状态", 90, L, T}, {"A单号", 50, R, T}, {"B单号", 50, R, T}, {"A单号2", 50, R, T},
    {"B单号2", 50, R, T}, {"帐号", 90, R, T}, {"经纪平台", 100, C, T},
};

// Declared apart from its definition because GCC does not take this attribute on a definition.
// With it the compiler checks the arguments against the format string, which starts at parameter
// 2.
void FormatCell(TradeCell& cell, const char* format, ...) __attribute__((format(printf, 2, 3)));
void FormatCell(TradeCell& cell, const char* format, ...) {
    // The text is built in a larger buffer first and cut to the cell by SetCell, so an overlong
    // result is shortened rather than written past the cell.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    SetCell(cell, text);
}

// "%d", empty when 0.
void SetNumberOrEmpty(TradeCell& cell, int32_t value) {
    if (value) FormatCell(cell, "%d", value);
    else cell[0] = 0;
}

// A profit: sign code and "%.0f", or code 3 and nothing at 0.
void SetProfitCell(TradeCell& cell, double value) {
    char text[64] = "";
    // The sign is judged on the unrounded value: 0.4 gives the text "0" with CELL_RED, while an
    // exact 0 gives no text at all.
    if (value != 0) std::snprintf(text, sizeof text, "%.0f", value);
    SetCodedCell(cell, SignCode(value), text);
}

// Only an exact 0 counts as no price. A negative value is written, which matters for the spreads
// of arbitrage orders.
void SetPriceOrEmpty(TradeCell& cell, double price, int decimals) {
    if (price != 0) SetPriceCell(cell, price, decimals);
    else cell[0] = 0;
}

// The stop columns of the order and parked lists: offsets from the fill with a "+" above 0.
void SetOrderStopCells(const OrderRecord& o, int decimals, TradeCell& loss, TradeCell& profit, TradeCell& trail) {
    // Emptying the cell first means a stop whose bit is clear shows nothing, even if the record
    // still holds a number for it. With STOP_FROM_FILL the offset is shown, otherwise the absolute
    // price; the two are separate fields of the record.
    const auto stop = [&](TradeCell& cell, BYTE bit, double offset, double price) {
        cell[0] = 0;
        if (!(o.stopFlags & bit)) return;
        if (o.stopFlags & STOP_FROM_FILL) {
            // The offset is formatted into a cell of its own, then joined with the sign, because
            // SetPriceCell fills its target from the first byte and leaves no room for a leading
            // "+".
            TradeCell value;
            SetPriceCell(value, offset, decimals);
            FormatCell(cell, "%s%s", offset > 0 ? "+" : "", value);
        } else {
            SetPriceCell(cell, price, decimals);
        }
    };
    stop(loss, STOP_LOSS, o.stopLossOffset, o.stopLossPrice);
    stop(profit, STOP_TAKE_PROFIT, o.takeProfitOffset, o.takeProfitPrice);
    trail[0] = 0;
    // The trailing value is a distance, not a price, so STOP_FROM_FILL makes no difference to it
    // and it gets no "+".
    if (o.stopFlags & STOP_TRAILING) SetPriceCell(trail, o.trailDistance, decimals);
}

// The stop prices a conditional record watches, each when its bit is set.
void SetStopPriceCells(const OrderRecord& o, int decimals, TradeCell& loss, TradeCell& profit, TradeCell& trail) {
    // Unlike SetOrderStopCells, this reads the absolute prices whatever STOP_FROM_FILL says.
    // BuildPositionRow also uses it for the stop attached to a position.
    loss[0] = profit[0] = trail[0] = 0;
    if (o.stopFlags & STOP_LOSS) SetPriceCell(loss, o.stopLossPrice, decimals);
    if (o.stopFlags & STOP_TAKE_PROFIT) SetPriceCell(profit, o.takeProfitPrice, decimals);
    if (o.stopFlags & STOP_TRAILING) SetPriceCell(trail, o.trailDistance, decimals);
}

// Which stop fired: the suffix of the stage texts, by the fired-by byte.
const char* FiredByText(BYTE firedBy) {
    // The order of the tests decides when several bits are set: trailing before loss, loss before
    // profit. A byte of 3 therefore gives the trailing text. With none of the three bits the
    // result is null, which FiredByStage turns into an empty text.
    if (firedBy & 1) return "追止";
    if (firedBy & 2) return "止损";
    if (firedBy & 4) return "止盈";
    return nullptr;
}

// The suffix is dropped along with the unknown cause, so it does not appear alone. A byte of 2
// with the suffix "发送" gives "止损发送"; a byte of 0 gives an empty text.
CString FiredByStage(BYTE firedBy, const char* suffix) {
    const char* who = FiredByText(firedBy);
    return who ? CString(who) + suffix : CString();
}

// Cancelled wins when both bits are set. The suffix carries its own leading space, so the stage
// text before it needs none.
void AppendStageSuffix(CString& text, BYTE stage) {
    if (stage & STAGE_CANCELLED) text += " 撤单";
    else if (stage & STAGE_FINISHED) text += " 成交";
}

}  // namespace

// The result points into a static table, which the caller must not free. An unknown kind gives
// null with a count of 0, and pCount may be null. bTodayAvailable matters only to the two kinds
// that show positions.
const TradeListColumn* TradeListColumns(int nKind, bool bTodayAvailable, int* pCount) {
    const TradeListColumn* p = nullptr;
    int n = 0;
    switch (nKind) {
    case LIST_FUNDS: p = kFunds, n = (int)std::size(kFunds); break;
    case LIST_POSITIONS:
    case LIST_BOTH:
        p = bTodayAvailable ? kPositionsToday : kPositions;
        n = (int)std::size(kPositions);
        break;
    case LIST_ORDERS: p = kOrders, n = (int)std::size(kOrders); break;
    case LIST_FILLS: p = kFills, n = (int)std::size(kFills); break;
    case LIST_CONDITIONAL: p = kConditional, n = (int)std::size(kConditional); break;
    case LIST_PARKED: p = kParked, n = (int)std::size(kParked); break;
    case LIST_ARBITRAGE: p = kArbitrage, n = (int)std::size(kArbitrage); break;
    default: break;
    }
    if (pCount) *pCount = n;
    return p;
}

// Kinds 1 and 4 share slot 1, so the kinds after 4 sit one slot lower: 5 gives 4 and 7 gives 6.
// Anything outside 0 to 7 gives -1, which a caller must check before using the result as an index.
int TradeListLayoutSlot(int nKind) {
    static const int kSlots[8] = {0, 1, 2, 3, 1, 4, 5, 6};
    return nKind >= 0 && nKind < 8 ? kSlots[nKind] : -1;
}

// Zero gives CELL_NORMAL, and so does a NaN, since both comparisons fail for it.
char SignCode(double value) { return value > 0 ? CELL_RED : value < 0 ? CELL_BLUE : CELL_NORMAL; }

// The sell text starts with a full-width space, so the two sides stand at different places in a
// left-aligned column and not only in different colours.
const char* SideText(bool bSell) { return bSell ? "　卖" : "买"; }

// ORDER_CLOSE is tested first, so flags with both close bits read as a plain close. With neither
// bit the order is an opening one.
const char* OffsetText(BYTE flags) {
    if (flags & ORDER_CLOSE) return "　平";
    if (flags & ORDER_CLOSE_TODAY) return "平今";
    return "开";
}

// This reads a bit of an order's flags. The two functions below read the hedge byte of a position,
// which is coded differently, so the two kinds of argument must not be swapped.
const char* HedgeText(BYTE flags) { return (flags & ORDER_HEDGE) ? "  保" : "投"; }

// Speculation is the value 0, not a bit. Bit 0x04 is tested before 0x10, so 0x14 reads as "保", and
// any other nonzero value, such as 0x01, falls through to "做市".
const char* HedgeFlagShortText(BYTE hedge) {
    if (hedge == 0) return "投  ";
    if (hedge & 0x04) return "  保";
    if (hedge & 0x10) return "套利";
    return "做市";
}

// The same decisions as HedgeFlagShortText in full words; a change to one belongs in both.
const char* HedgeFlagText(BYTE hedge) {
    if (hedge == 0) return "投机";
    if (hedge & 0x04) return "套保";
    if (hedge & 0x10) return "套利";
    return "做市";
}

// Only the first match is shown, in the order 0x02, 0x01, 0x08: attributes of 0x03 read "FOK".
const char* AttributeText(BYTE attributes) {
    if (attributes & 0x02) return "FOK";
    if (attributes & 0x01) return "FAK";
    if (attributes & 0x08) return "GIS";
    return "";
}

// Orders still under way are black, and a few states have codes of their own. Any status not
// listed here turns red through the default, so a new working status has to be added to the first
// group.
char OrderStateCode(char status) {
    switch (status) {
    case 0:
    case ORDER_UNCONFIRMED:
    case ORDER_SENT:
    case ORDER_WAIT_REPORT:
    case ORDER_REPORTING:
    case ORDER_QUEUED:
    case ORDER_REPORT_UNKNOWN: return CELL_BLACK;
    case ORDER_WAIT_OPEN: return CELL_WAIT_OPEN;
    case ORDER_PART_FILLED: return CELL_PART_FILLED;
    case ORDER_FILLED: return CELL_BLUE;
    case ORDER_PART_CANCELLED: return CELL_PART_CANCELLED;
    default: return CELL_RED;
    }
}

CString ConditionalListStageText(const ConditionalOrderRecord& r) {
    // A roll is named by its kind alone; its stage byte is not read, so no cancelled or finished
    // suffix follows.
    if (r.kind == COND_KIND_ROLL) return "移仓";
    // The stage byte holds a number under STAGE_NUMBER_MASK plus flag bits. The switch needs the
    // number alone, while AppendStageSuffix gets the whole byte. Number 5 with closeReason 2 and
    // STAGE_CANCELLED gives "止损发送 撤单".
    const BYTE stage = r.stage & STAGE_NUMBER_MASK;
    const BYTE stops = r.order.stopFlags;
    CString text;
    switch (stage) {
    case 0:
    case 1: text = "触发监测"; break;
    case 2: text = "触发发送"; break;
    case 3: text = "触发报入"; break;
    case 4:
        // Stage 4 reads by what the order was set up with: a trigger order shows its trigger as
        // filled, one with stops only is being watched. With neither, the stage text stays empty.
        if (stops & STOP_TRIGGER) text = "触发成交";
        else if (stops & (STOP_TRAILING | STOP_LOSS | STOP_TAKE_PROFIT)) text = "盈损监测";
        break;
    case 5: text = FiredByStage(r.closeReason, "发送"); break;
    case 6: text = FiredByStage(r.closeReason, "报入"); break;
    case 7:
    case 14: text = FiredByStage(r.closeReason, ""); break;
    case 11: text = "手平发送"; break;
    case 12: text = "手平报入"; break;
    case 13: text = "手动平仓"; break;
    default: break;
    }
    // Stage 14 shares its text with 7 but takes no suffix, so it shows the name of the stop alone.
    if (stage != 14) AppendStageSuffix(text, r.stage);
    return text;
}

CString ArbitrageListStageText(const ArbitrageOrderRecord& r) {
    const BYTE stage = r.stage & STAGE_NUMBER_MASK;
    CString text;
    // A number above 7 has no text here. The whole byte is shown, flag bits included, and no
    // suffix is added.
    if (stage > 7) {
        text.Format("%d", r.stage);
        return text;
    }
    switch (stage) {
    case 0:
    case 1: text = "触发监测"; break;
    case 2: text = "触发发送"; break;
    case 3: text = "触发报入"; break;
    case 4: text = "触发成交"; break;
    case 5: text = FiredByStage(r.closeReason, "发送"); break;
    case 6: text = FiredByStage(r.closeReason, "报入"); break;
    case 7: text = FiredByStage(r.closeReason, "成交"); break;
    default: break;
    }
    AppendStageSuffix(text, r.stage);
    return text;
}

void SetCell(TradeCell& cell, const char* text) {
    // The limit leaves one byte for the closing zero. A null text counts as empty, and the copy is
    // skipped at length 0 because memcpy must not be given a null pointer. Bytes after the zero
    // keep their old content, so cells must be compared as strings, not as whole arrays.
    const size_t n = platform::GbkCutLength(text ? text : "", TRADE_CELL_SIZE - 1);
    if (n) std::memcpy(cell, text, n);
    cell[n] = 0;
}

void SetCodedCell(TradeCell& cell, char code, const char* text) {
    // The code takes byte 0 and the text starts at byte 1, hence a limit one lower than in
    // SetCell. The byte is written before the text is copied, so the text must not lie in this
    // same cell.
    cell[0] = code;
    const size_t n = platform::GbkCutLength(text ? text : "", TRADE_CELL_SIZE - 2);
    if (n) std::memcpy(cell + 1, text, n);
    cell[n + 1] = 0;
}

// A price of 0 is written like any other; callers that want a blank use SetPriceOrEmpty or test
// first.
void SetPriceCell(TradeCell& cell, double price, int decimals) {
    char text[VALUE_TEXT_SIZE];
    FormatAmountText(price, (int16_t)decimals, text, 1);
    SetCell(cell, text);
}

void SetTimeCell(TradeCell& cell, int32_t t) {
    // Emptied before the checks, so an unset time (0 or below) and a failed conversion both leave
    // a blank cell. Only the local time of day is shown, not the date.
    cell[0] = 0;
    if (t <= 0) return;
    struct tm local {};
    if (!platform::LocalTime((time_t)t, &local)) return;
    FormatCell(cell, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

void BuildFundsRow(const AccountRecord& a, const char* broker, TradeCell* c) {
    const AccountFunds& f = a.funds;
    // One byte longer than the field and zeroed, so an id that fills its field to the last byte
    // still ends in a zero. The short name below is copied the same way.
    char id[sizeof a.accountId + 1] = {};
    std::memcpy(id, a.accountId, sizeof a.accountId);
    SetCell(c[0], id);
    FormatCell(c[1], "%.2f", f.preBalance);
    FormatCell(c[2], "%.2f", f.available);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", f.closeProfit);
    SetCodedCell(c[3], SignCode(f.closeProfit), text);
    std::snprintf(text, sizeof text, "%.2f", f.positionProfit);
    SetCodedCell(c[4], SignCode(f.positionProfit), text);
    // Two amounts share one cell: 1200.50 current and 300 delivery margin show as "1500.50". The
    // frozen column next to it adds its two parts likewise.
    FormatCell(c[5], "%.2f", f.currentMargin + f.deliveryMargin);
    FormatCell(c[6], "%.2f", f.frozenMargin + f.frozenOther);
    FormatCell(c[7], "%.2f", f.netDeposit);
    FormatCell(c[8], "%.2f", f.commission);
    FormatCell(c[9], "%.2f", f.dynamicEquity);
    FormatCell(c[10], "%.2f", f.pledge);
    FormatCell(c[11], "%.2f", a.difference);
    FormatCell(c[12], "%.2f", a.currencyPledgeIn);
    FormatCell(c[13], "%.2f", (double)f.riskRatio);
    if (a.groupNumber >= 1) FormatCell(c[14], "%d", a.groupNumber);
    else c[14][0] = 0;
    // Cleared first because the cell is written only for a positive weight that
    // FormatPriceTrimZeros also accepts.
    c[15][0] = 0;
    if (a.weight > 0 && FormatPriceTrimZeros(a.weight, text)) SetCell(c[15], text);
    char name[sizeof a.shortName + 1] = {};
    std::memcpy(name, a.shortName, sizeof a.shortName);
    SetCell(c[16], name);
    SetCell(c[17], broker);
}

void BuildOrderRow(OrderRecord& o, int decimals, const TradeRowAccount& a, TradeCell* c) {
    FormatCell(c[0], "%d", o.orderNo);
    SetCell(c[1], o.instrumentId);
    // This changes the record itself: a mark to cancel at the opening has no meaning once the
    // order is final. It must come before the test below, or a finished order would keep showing
    // as waiting for its cancel. The clearing lasts only if the caller passes the table's own
    // record, not a copy.
    if (o.cancelMark == CANCEL_AT_OPEN && IsFinalOrderStatus(o.status)) o.cancelMark = 0;
    if (o.cancelMark == CANCEL_AT_OPEN) SetCodedCell(c[2], CELL_RED, "待开盘撤");
    else SetCodedCell(c[2], OrderStateCode(o.status), OrderStatusText(o.status));
    const bool bSell = (o.flags & ORDER_SELL) != 0;
    SetCodedCell(c[3], bSell ? CELL_BLUE : CELL_RED, SideText(bSell));
    SetCell(c[4], OffsetText(o.flags));
    SetPriceCell(c[5], o.price, decimals);
    FormatCell(c[6], "%d", o.lots);
    FormatCell(c[7], "%d", o.lotsFilled);
    SetPriceCell(c[8], o.fillPrice, decimals);
    SetNumberOrEmpty(c[9], o.batchNo);
    // An order without an order time shows when it was created, so the time column is filled
    // before the order is sent.
    SetTimeCell(c[10], o.orderTime > 0 ? o.orderTime : o.createTime);
    SetOrderStopCells(o, decimals, c[11], c[12], c[13]);
    SetTimeCell(c[14], o.cancelTime);
    SetCell(c[15], HedgeText(o.flags));
    SetCell(c[16], AttributeText(o.attributes));
    FormatCell(c[17], "%d", o.systemNo);
    SetCell(c[18], a.id);
    SetCell(c[19], a.shortName);
    SetCell(c[20], a.broker);
}

// Writes 12 cells, c[0] to c[11], in the order of kFills. Colours follow the order list: buy red,
// sell blue.
void BuildFillRow(const FillRecord& f, int decimals, const TradeRowAccount& a, TradeCell* c) {
    FormatCell(c[0], "%d", f.tradeNo);
    SetCell(c[1], f.instrumentId);
    const bool bSell = (f.flags & ORDER_SELL) != 0;
    SetCodedCell(c[2], bSell ? CELL_BLUE : CELL_RED, SideText(bSell));
    SetCell(c[3], OffsetText(f.flags));
    SetPriceCell(c[4], f.price, decimals);
    FormatCell(c[5], "%d", f.lots);
    SetTimeCell(c[6], f.tradeTime);
    FormatCell(c[7], "%d", f.orderNo);
    SetCell(c[8], HedgeText(f.flags));
    SetCell(c[9], a.id);
    SetCell(c[10], a.shortName);
    SetCell(c[11], a.broker);
}

void BuildConditionalRow(const ConditionalOrderRecord& r, int index, int decimals, const TradeRowAccount& a,
                         TradeCell* c) {
    const OrderRecord& o = r.order;
    // The index counts from 0 and is shown from 1, so the first record reads "1".
    FormatCell(c[0], "%d", index + 1);
    SetCell(c[1], o.instrumentId);
    SetCell(c[2], SideText((o.flags & ORDER_SELL) != 0));
    // A stop on a held position shows "持仓" in place of open or close.
    SetCell(c[3], r.kind == COND_KIND_POSITION_STOP ? "持仓" : OffsetText(o.flags));
    SetCell(c[4], ConditionalListStageText(r));
    FormatCell(c[5], "%d", o.lots);
    SetPriceCell(c[6], o.price, decimals);
    SetPriceOrEmpty(c[7], o.fillPrice, decimals);
    SetNumberOrEmpty(c[8], o.orderNo);
    SetPriceOrEmpty(c[9], r.triggerPrice, decimals);
    SetStopPriceCells(o, decimals, c[10], c[11], c[12]);
    SetPriceOrEmpty(c[13], r.closeFillPrice, decimals);
    SetNumberOrEmpty(c[14], r.closeOrderNo);
    SetCell(c[15], a.id);
    SetCell(c[16], a.broker);
}

void BuildParkedRow(const OrderRecord& o, int decimals, const TradeRowAccount& a, TradeCell* c) {
    // Any nonzero progressFlags ticks the box, whichever bits are set.
    SetCell(c[0], o.progressFlags ? "1" : "0");
    SetCell(c[1], o.instrumentId);
    SetCell(c[2], SideText((o.flags & ORDER_SELL) != 0));
    SetCell(c[3], OffsetText(o.flags));
    SetPriceCell(c[4], o.price, decimals);
    FormatCell(c[5], "%d", o.lots);
    SetCell(c[6], AttributeText(o.attributes));
    SetOrderStopCells(o, decimals, c[7], c[8], c[9]);
    SetCell(c[10], HedgeText(o.flags));
    SetCell(c[11], a.id);
    SetCell(c[12], a.broker);
}

void BuildArbitrageRow(const ArbitrageOrderRecord& r, int index, const TradeRowAccount& a, TradeCell* c) {
    const int d = r.spreadDecimals;
    FormatCell(c[0], "%d", index + 1);
    // legB takes its size from legA, which holds because both legs are elements of one array and
    // their id fields are equally long.
    char legA[sizeof r.leg[0].instrumentId + 1] = {}, legB[sizeof legA] = {};
    std::memcpy(legA, r.leg[0].instrumentId, sizeof r.leg[0].instrumentId);
    std::memcpy(legB, r.leg[1].instrumentId, sizeof r.leg[1].instrumentId);
    // Ids and ratios are joined as "A*1-B*2" for legs A and B with ratios 1 and 2.
    FormatCell(c[1], "%s*%d-%s*%d", legA, r.leg[0].ratio, legB, r.leg[1].ratio);
    SetCell(c[2], r.direction ? "卖-买" : "买-卖");
    FormatCell(c[3], "%d", r.copies);
    SetCell(c[4], ArbitrageOffsetsText(r.offsets));
    c[5][0] = 0;
    // The trigger is judged by its flag rather than by its value, so a trigger at a spread of 0
    // still shows. The stop columns after it are blank at 0.
    if (r.flags & STOP_TRIGGER) SetPriceCell(c[5], r.triggerSpread, d);
    SetPriceOrEmpty(c[6], r.stopLossSpread, d);
    SetPriceOrEmpty(c[7], r.takeProfitSpread, d);
    SetPriceOrEmpty(c[8], r.trailDistance, d);
    c[9][0] = c[10][0] = 0;
    // A spread means something only when both legs have a fill price. With just leg A closed at
    // 3500, the difference below would show 3500 as if it were a spread; with leg B at 3450 it is
    // 50.
    if (r.openFillPrice[0] != 0 && r.openFillPrice[1] != 0) SetPriceCell(c[9], r.entrySpread, d);
    if (r.closeFillPrice[0] != 0 && r.closeFillPrice[1] != 0) SetPriceCell(c[10], r.closeFillPrice[0] - r.closeFillPrice[1], d);
    SetCell(c[11], ArbitrageListStageText(r));
    SetNumberOrEmpty(c[12], r.openOrderNo[0]);
    SetNumberOrEmpty(c[13], r.openOrderNo[1]);
    SetNumberOrEmpty(c[14], r.closeOrderNo[0]);
    SetNumberOrEmpty(c[15], r.closeOrderNo[1]);
    SetCell(c[16], a.id);
    SetCell(c[17], a.broker);
}

// A position record covers both sides, so the stop's ORDER_SELL flag must agree with the side of
// the row (nonzero is short). Account and hedge flag are not compared here; a caller for whom they
// matter has to check them.
bool IsPositionStopFor(const ConditionalOrderRecord& r, const PositionRecord& p, int side) {
    return r.kind == COND_KIND_POSITION_STOP && std::memcmp(&r.order.code.key, &p.code.key, sizeof p.code.key) == 0 &&
           ((r.order.flags & ORDER_SELL) != 0) == (side != 0);
}

// Fields a name function leaves unset must hold the same default in both names, or equal records
// would differ. Prices are compared exactly, which works because they are copied from the record
// and not calculated. A new field in the name has to be added here too.
bool operator==(const TradeRowName& a, const TradeRowName& b) {
    return a.kind == b.kind && a.number == b.number && a.accountKey == b.accountKey && a.side == b.side && a.hedge == b.hedge &&
           std::memcmp(&a.key, &b.key, sizeof a.key) == 0 && std::strncmp(a.instrumentId, b.instrumentId, sizeof a.instrumentId) == 0 &&
           a.createTime == b.createTime && a.orderRef == b.orderRef && a.sessionId == b.sessionId && a.lots == b.lots &&
           a.price == b.price && a.flags == b.flags;
}

namespace {

TradeRowName NameOfRecord(int nKind, int16_t nAccountKey, const CodeItem& code, const char* pszInstrumentId) {
    TradeRowName n;
    n.kind = nKind;
    n.accountKey = nAccountKey;
    n.key = code.key;
    // Copies a fixed length whatever the text, so the source must be a full record field and not a
    // short string. Leftover bytes after its zero do no harm, since the comparison stops there.
    std::memcpy(n.instrumentId, pszInstrumentId, sizeof n.instrumentId - 1);
    return n;
}

}  // namespace

// The side tells apart the two rows of one record. Lots and prices are left out, so the name still
// matches after fills change them. The kind is LIST_POSITIONS whichever list shows the row.
TradeRowName PositionRowName(const PositionRecord& p, int side) {
    TradeRowName n = NameOfRecord(LIST_POSITIONS, p.accountKey, p.code, p.instrumentId);
    n.side = side != 0;
    n.hedge = p.hedge;
    return n;
}

// An order's price and flags change when it is repriced; what it was sent with does not. An order
// never sent (held for the opening, parked) has no number yet: two of one second (two one-click
// keys) are told apart by the price and flags the user gave them, which nothing changes there.
TradeRowName OrderRowName(int nKind, const OrderRecord& o) {
    TradeRowName n = NameOfRecord(nKind, o.accountKey, o.code, o.instrumentId);
    n.side = (o.flags & ORDER_SELL) != 0;
    n.createTime = o.createTime;
    n.orderRef = o.orderRef;
    n.sessionId = o.sessionId;
    n.lots = o.lots;
    // Once one of the three is set, price and flags drop out of the name. A name taken before
    // sending therefore generally stops matching afterwards, and an action waiting on it finds its
    // record gone.
    if (o.orderTime == 0 && o.sessionId == 0 && o.orderNo == 0) {
        n.price = o.price;
        n.flags = o.flags;
    }
    return n;
}

// These records move only with the whole book: their number, checked against what they hold.
TradeRowName ConditionalRowName(const ConditionalOrderRecord& r, int index) {
    TradeRowName n = NameOfRecord(LIST_CONDITIONAL, r.order.accountKey, r.order.code, r.order.instrumentId);
    n.number = index;
    n.side = (r.order.flags & ORDER_SELL) != 0;
    n.createTime = r.createTime;
    n.lots = r.order.lots;
    return n;
}

TradeRowName ArbitrageRowName(const ArbitrageOrderRecord& r, int index) {
    // Only the first leg's contract goes into the name; the index, creation time, direction and
    // copies have to tell apart combinations that share that leg.
    TradeRowName n = NameOfRecord(LIST_ARBITRAGE, r.accountKey, r.leg[0].code, r.leg[0].instrumentId);
    n.number = index;
    n.side = r.direction;
    n.createTime = r.createTime;
    n.lots = r.copies;
    return n;
}

// Builds one of the two rows of a position record: side 0 reads the long fields, any other side
// the short ones. The caller provides 22 cells.
void BuildPositionRow(const PositionRecord& p, int side, const PositionRowContext& x, const TradeRowAccount& a,
                      TradeCell* c) {
    const bool bSell = side != 0;
    const int32_t total = bSell ? p.shortLots : p.longLots;
    SetCell(c[0], p.instrumentId);
    SetCodedCell(c[1], bSell ? CELL_BLUE : CELL_RED, SideText(bSell));
    FormatCell(c[2], "%d", total);
    FormatCell(c[3], "%d", bSell ? p.shortTodayLots : p.longTodayLots);
    int32_t available;
    // Where the gateway reports closable lots they are taken as they are. Otherwise frozen lots
    // are subtracted, and on the long side also those held for exercise: 10 long lots with 3
    // frozen and 2 for exercise leave 5, while 10 short lots with 3 frozen leave 7.
    if (x.bGatewayClosable) {
        available = bSell ? p.shortClosable : p.longClosable;
    } else {
        available = total - (bSell ? p.shortFrozen : p.longFrozen);
        if (!bSell) available -= p.exerciseFrozen;
    }
    FormatCell(c[4], "%d", available);
    SetProfitCell(c[5], bSell ? p.shortMarkProfit : p.longMarkProfit);
    SetProfitCell(c[6], bSell ? p.shortFloatProfit : p.longFloatProfit);
    const double avg = bSell ? p.shortAvgPrice : p.longAvgPrice;
    c[7][0] = 0;
    if (avg > 0) SetPriceCell(c[7], avg, x.decimals);
    SetPriceCell(c[8], bSell ? p.shortOpenAvgPrice : p.longOpenAvgPrice, x.decimals);
    SetPriceCell(c[9], x.lastPrice, x.decimals);
    const double margin = bSell ? p.shortMargin : p.longMargin;
    c[10][0] = 0;
    if (margin != 0) FormatCell(c[10], "%.0f", margin);
    SetCell(c[11], HedgeFlagShortText(p.hedge));
    const auto inTheMoney = [&](TradeCell& cell, int32_t price) {
        // A missing product must end here, because the strike is read from it below. The cell
        // still gets a code character, since its column is a coded one.
        if (!x.bUnderlying || price == 0 || !x.product) {
            SetCodedCell(cell, CELL_NORMAL, "");
            return;
        }
        // A put gains as the underlying falls, a call as it rises. With strike 4000 and price 4100
        // a call gives 100 and CELL_RED, a put -100 and CELL_BLUE. Strike and price are integers
        // and must share one scale.
        const int32_t value = (x.product->optionFlags & PRODUCT_PUT) ? x.product->strike - price : price - x.product->strike;
        char text[VALUE_TEXT_SIZE];
        FormatRatioText(value, x.optionDivisor, (int16_t)x.underlyingDecimals, text);
        SetCodedCell(cell, SignCode(value), text);
    };
    inTheMoney(c[12], x.underlyingAvg);
    inTheMoney(c[13], x.underlyingLast);
    c[14][0] = c[15][0] = 0;
    if (x.product) {
        // Lots frozen for exercise hide those frozen for abandonment when both are present.
        if (p.exerciseFrozen) SetCell(c[14], "报执行");
        else if (p.abandonFrozen) SetCell(c[14], "报放弃");
        FormatCell(c[15], "%d", x.product->expiryDate);
    }
    SetCell(c[16], a.id);
    SetCell(c[17], a.shortName);
    SetCell(c[18], a.broker);
    c[19][0] = c[20][0] = c[21][0] = 0;
    // Without an attached stop the three cells stay empty from the line above; otherwise each
    // shows only if its bit is set.
    if (x.stop) SetStopPriceCells(x.stop->order, x.decimals, c[19], c[20], c[21]);
}

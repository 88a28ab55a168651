/*
 * Turns the text and character fields of CTP records into the book's own values and finds the
 * contract and account a record belongs to. The converters report bad input through their return
 * value, so a caller must test for it. Both contract searches reset their result, look up a
 * terminated copy of the id and then share one step that ties the entry to the loaded futures
 * table. The display texts come from small static tables read by one template. The contract and
 * account searches take no lock themselves.
 */
#include "trading/book/CtpValues.h"

#include <cstring>

#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "platform/core/Clock.h"
#include "trading/book/Account.h"
#include "trading/book/OrderBookRecords.h"
#include "trading/book/OrderStatus.h"

namespace {

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// Reads two digits at p; -1 when either is not a digit.
int TwoDigits(const char* p) {
    if (!IsDigitChar(p[0]) || !IsDigitChar(p[1])) return -1;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

}  // namespace

// Zero can stand for no market because the markets are the characters '0' to '5', none of which is
// the zero byte.
char CtpMarketOfExchange(const char* pszExchangeId) {
    if (!pszExchangeId) return 0;
    switch (pszExchangeId[0]) {
    case 'S': return '0';
    case 'D': return '1';
    case 'I': return '3';
    case 'G': return '4';
    // The second letter decides here: "CZCE" gives '2' and "CFFEX" gives '5', while a lone "C"
    // reads its terminator and gives 0.
    case 'C': return pszExchangeId[1] == 'Z' ? '2' : pszExchangeId[1] == 'F' ? '5' : 0;
    default: return 0;
    }
}

BYTE CtpOrderFlags(char direction, char offset, char hedge) {
    BYTE flags = direction == '1' ? ORDER_SELL : 0;
    // The two closing flags are set by separate branches, so a sell with offset '3' yields
    // ORDER_SELL with ORDER_CLOSE_TODAY, and offset '0' adds nothing.
    if (offset == '3') flags |= ORDER_CLOSE_TODAY;
    else if (offset == '1' || offset == '2' || offset == '4') flags |= ORDER_CLOSE;
    if (hedge == '3') flags |= ORDER_HEDGE;
    return flags;
}

int32_t CtpIdNumber(const char* pszText, size_t n) {
    const size_t len = pszText ? strnlen(pszText, n) : 0;
    // A null text has length 0 and also goes this way; the plain reader accepts it and returns 0.
    if (len < 10) return CtpPlainNumber(pszText, len);
    const char* p = pszText + len - 10;
    const char* end = pszText + len;
    while (p < end && *p == ' ') ++p;
    // Ten digits can exceed 32 bits, so the sum is kept in 64. For "123456789012" the last ten
    // give 3456789012, whose low 32 bits come back as -838178284; equal texts still give equal
    // numbers.
    uint64_t v = 0;
    while (p < end && IsDigitChar(*p)) v = v * 10 + (uint64_t)(*p++ - '0');
    return (int32_t)(uint32_t)v;
}

int32_t CtpPlainNumber(const char* pszText, size_t n) {
    const size_t len = pszText ? strnlen(pszText, n) : 0;
    size_t i = 0;
    while (i < len && pszText[i] == ' ') ++i;
    bool negative = false;
    if (i < len && (pszText[i] == '-' || pszText[i] == '+')) negative = pszText[i++] == '-';
    // The loop stops once the value reaches 2^32, which keeps it far from 64-bit overflow; digits
    // after that point are ignored.
    int64_t v = 0;
    while (i < len && IsDigitChar(pszText[i]) && v < 0x100000000LL) v = v * 10 + (pszText[i++] - '0');
    return (int32_t)(uint32_t)(uint64_t)(negative ? -v : v);
}

int CtpSecondsOfDay(const char* pszTime) {
    // All eight characters must be present before the fixed offsets 0, 3 and 6 are read. The
    // separators are not compared; "09:30:15" gives 32400 + 1800 + 15 = 34215.
    if (!pszTime || !IsDigitChar(pszTime[0]) || strnlen(pszTime, 8) < 8) return -1;
    const int h = TwoDigits(pszTime), m = TwoDigits(pszTime + 3), s = TwoDigits(pszTime + 6);
    if (h < 0 || m < 0 || s < 0) return -1;
    return h * 3600 + m * 60 + s;
}

time_t CtpTimeValue(const char* pszDate, const char* pszTime) {
    if (!pszTime || !pszTime[0] || !pszDate || strnlen(pszDate, 8) < 8) return 0;
    const int secs = CtpSecondsOfDay(pszTime);
    if (secs < 0) return 0;
    int date = 0;
    for (int i = 0; i < 8; ++i) {
        if (!IsDigitChar(pszDate[i])) return 0;
        date = date * 10 + (pszDate[i] - '0');
    }
    // 20240315 splits into 2024, 202403 % 100 = 3 and 15.
    const int year = date / 10000, month = date / 100 % 100, day = date % 100;
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
    return CTime(year, month, day, secs / 3600, secs / 60 % 60, secs % 60).GetTime();
}

bool IsCtpCombinationInstrument(const char* pszInstrumentId) {
    if (!pszInstrumentId) return false;
    if (std::strncmp(pszInstrumentId, "IPS ", 4) == 0 || std::strncmp(pszInstrumentId, "PRT ", 4) == 0) return true;
    if (pszInstrumentId[0] != 'S' || (pszInstrumentId[1] != 'P' && pszInstrumentId[1] != 'T')) return false;
    // "SPD" counts as a combination, but "SP" followed by a digit or by nothing does not.
    return pszInstrumentId[2] != 0 && !IsDigitChar(pszInstrumentId[2]);
}

CtpOrderState CtpOrderStateOf(char orderStatus, int32_t nSequenceNo) {
    switch (orderStatus) {
    case '0': return { ORDER_FILLED, "全部成交", false };
    case '1': return { ORDER_PART_FILLED, "部分成交", false };
    case '2': return { ORDER_PART_CANCELLED, "部成部撤", true };
    case '3': return { ORDER_QUEUED, "在队列中", false };
    case '4':
    case '5': return { ORDER_CANCELLED, "已经撤消", true };
    // Only this status looks at the sequence number: nonzero means unknown, zero means still being
    // reported.
    case 'a': return { nSequenceNo != 0 ? ORDER_REPORT_UNKNOWN : ORDER_REPORTING, "报入未知", false };
    default: return { 0, nullptr, false };
    }
}

namespace {

// The contract's index and details from the entry a lookup filled.
bool TakeContract(CtpContract& out) {
    const int i = out.code.index;
    // The index is checked against the table as it stands now, so a missing table or an index
    // outside it fails and leaves nIndex at -1 and pContract null.
    if (!g_FuturesContracts || i < 0 || i >= g_FuturesCount) return false;
    out.nIndex = i;
    out.pContract = &g_FuturesContracts[i];
    return true;
}

}  // namespace

bool FindCtpContractById(const char* pszInstrumentId, CtpContract& out) {
    out = CtpContract {};
    char id[31] {};
    // An id of 31 characters or more is refused, since cutting it short could match a different
    // contract.
    if (!pszInstrumentId || strnlen(pszInstrumentId, sizeof id) >= sizeof id) return false;
    std::strncpy(id, pszInstrumentId, sizeof id - 1);
    return FindContractByInstrumentId(&out.code, id) && TakeContract(out);
}

bool FindCtpContract(const char* pszExchangeId, const char* pszInstrumentId, CtpContract& out) {
    out = CtpContract {};
    // The exchange only admits or rejects the record; the lookup below gets the id alone.
    if (!CtpMarketOfExchange(pszExchangeId)) return false;
    char id[31] {};
    if (!pszInstrumentId || strnlen(pszInstrumentId, sizeof id) >= sizeof id) return false;
    std::strncpy(id, pszInstrumentId, sizeof id - 1);
    return FindContractByTasId(&out.code, id, &out.bTas) && TakeContract(out);
}

AccountRecord* FindCtpAccount(CArray<AccountRecord>& accounts, BYTE nBrokerIndex, const char* pszAccountId) {
    if (!pszAccountId) return nullptr;
    for (AccountRecord& a : accounts) {
        // The comparison is bounded by the account field's size. The result points into the array
        // itself, so it holds only while that element stays in place.
        if (a.brokerIndex == nBrokerIndex && std::strncmp(a.accountId, pszAccountId, sizeof a.accountId) == 0) return &a;
    }
    return nullptr;
}

bool UnknownInstrumentMessage(const char* pszFormat, const char* pszInstrumentId, size_t n, CString& out) {
    // Returns before out is touched, so the caller's string keeps its old content.
    if (IsCtpCombinationInstrument(pszInstrumentId)) return false;
    // The field may fill its n bytes without a terminator, and %s needs one, hence the copy.
    const CString id(pszInstrumentId, (int)strnlen(pszInstrumentId, n));
    out.Format(pszFormat, (const char*)id);
    return true;
}

namespace {

struct CharText {
    char c;
    const char* text;
};

// The table's length is deduced from the array, so a row can be added without changing a count.
template <size_t N>
const char* TextOf(const CharText (&table)[N], char c, const char* other) {
    for (const CharText& e : table)
        if (e.c == c) return e.text;
    return other;
}

constexpr const char* kUnknownText = "未知";

}  // namespace

const char* ExecResultText(char c) {
    static const CharText kTable[] = {
        { '0', "执行成功" }, { '1', "持仓不够" }, { '2', "资金不够" }, { '3', "会员有误" }, { '4', "客户有误" }, { '6', "合约有误" },
        { '7', "无权限" },   { '8', "不合理量" }, { '9', "史成交少" }, { 'c', "已经取消" }, { 'n', "没有执行" },
    };
    return TextOf(kTable, c, kUnknownText);
}

const char* ExecResultMessageText(char c) {
    static const CharText kTable[] = {
        { '0', "执行成功" },     { '1', "期权持仓不够" }, { '2', "资金不够" },           { '3', "会员不存在" },
        { '4', "客户不存在" },   { '6', "合约不存在" },   { '7', "没有执行权限" },       { '8', "不合理的数量" },
        { '9', "没有足够的历史成交" }, { 'c', "已经撤消" }, { 'n', "等待执行" },
    };
    return TextOf(kTable, c, kUnknownText);
}

const char* CtpHedgeFlagText(char c) {
    static const CharText kTable[] = { { '2', "套利" }, { '3', "套保" }, { '5', "做市" } };
    // Every character outside the table, '1' included, reads as "投机".
    return TextOf(kTable, c, "投机");
}

const char* SelfCloseFlagText(char c) {
    static const CharText kTable[] = { { '1', "期权自对冲" }, { '2', "做市商留仓" }, { '3', "履约后期货" } };
    return TextOf(kTable, c, kUnknownText);
}

const char* SubmitStatusText(char c) {
    static const CharText kTable[] = {
        { '0', "已经提交" }, { '1', "撤单提交" }, { '2', "修改提交" }, { '3', "已经接受" },
        { '4', "报单拒绝" }, { '5', "撤单拒绝" }, { '6', "改单拒绝" },
    };
    return TextOf(kTable, c, kUnknownText);
}

#pragma once
// Ex-rights events of a stock (dividends, bonus and capitalisation shares, rights issues) from
// the dividend files, and the day bars adjusted by them.
#include <cstddef>
#include <vector>

#include "market/Instrument.h"
#include "market/KLineBar.h"
#include "platform/core/String.h"

#pragma pack(push, 1)
// One event, as the chart uses it.
struct ExRightsRecord {
    BYTE flags;     // 0x01 dividend, 0x02 rights issue, 0x04 bonus or capitalisation shares, 0x80 counts on its own day
    int32_t date;   // yyyymmdd
    float ratio;    // shares per share: rights ratio plus bonus and capitalisation shares
    float amount;   // price units: dividend per share, or the rights issue price
};
#pragma pack(pop)
static_assert(sizeof(ExRightsRecord) == 13);
static_assert(offsetof(ExRightsRecord, amount) == 9);

enum : BYTE { EXR_DIVIDEND = 0x01, EXR_RIGHTS = 0x02, EXR_SHARES = 0x04, EXR_OWN_DAY = 0x80 };

// Adjustment modes of a chart.
enum : BYTE { ADJUST_NONE = 0, ADJUST_FORWARD = 1, ADJUST_BACKWARD = 2, ADJUST_ADVANCED = 4 };

// One detail of an event as the file gives it.
struct ExRightsDetail {
    BYTE kind;  // 0x10 rights (0x01 ratio, else price); 0x01 shares (0x02 bonus, 0x04 capitalisation); else money; unit 0x20/0x40/0x80
    float value;
};

struct ExRightsData {
    std::vector<ExRightsRecord> records;                // in file order
    std::vector<std::vector<ExRightsDetail>> details;   // the details of each record
};

// The events of one stock's block (1 + 9 c + 5 d bytes); false, and nothing, when the block is
// shorter or a record's details lie outside it.
bool ParseExRights(const BYTE* pBlock, int nLength, int nRecords, int nDetails, int nPriceDivisor, ExRightsData& out);
// The events of a stock from the open dividend files; the count (0: none).
int LoadExRights(ExRightsData& out, const InstrumentKey& key, int nPriceDivisor);

// Adjusted copies of bars from..to (inclusive, either direction) of pRaw into pOut; pDates are
// the bars' yyyymmdd. Only open, high, low and close change; bar `from` is kept.
void ApplyExRights(const std::vector<ExRightsRecord>& records, const KLineBar* pRaw, KLineBar* pOut, const int32_t* pDates,
                   int nFrom, int nTo, int32_t nBound);
// The bars adjusted for a mode (1 forward, 2 backward, 4 advanced); empty for other modes.
std::vector<KLineBar> BuildAdjustedBars(const std::vector<ExRightsRecord>& records, const KLineBar* pRaw, int nCount,
                                        BYTE nMode);

// The record of a day (yyyymmdd), -1 none.
int FindExRights(const std::vector<ExRightsRecord>& records, int32_t nDate);
// The tip of record i: title "除权除息:" and the date, text the kind and the details.
void FormatExRights(const ExRightsData& data, int nIndex, CString& title, CString& text);

// yyyymmdd of a bar time.
int32_t BarDateNumber(int32_t t);

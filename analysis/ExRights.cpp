/*
 * Decodes the corporate events of one stock and rescales day bars so that prices before and after
 * an event compare. LoadExRights looks the stock up in the shared g_DividendFiles index, reads its
 * block and has ParseExRights turn it into records and details. BuildAdjustedBars turns bar times
 * into dates and picks direction and date bound for ApplyExRights, which runs each fitting record
 * through AdjustForward or AdjustBackward. The records are expected newest first, since both bound
 * searches and the order of steps depend on it.
 */
#include "analysis/ExRights.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "market/ChartData.h"
#include "market/ErrorLog.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"

namespace {

constexpr int kRecordBytes = 9;
constexpr int kDetailBytes = 5;

int32_t Rounded(double p) { return (int32_t)(p + 0.5); }

// Scales a price after the event up to the level before it. With ratio 0.5 and a dividend of 20,
// 1000 becomes 1500 and then 1520; the dividend comes last because it is paid on the old share.
void AdjustBackward(int32_t& price, const ExRightsRecord& r) {
    double p = price;
    if (r.flags & EXR_SHARES) p = p * (1.0 + r.ratio);
    if (r.flags & EXR_RIGHTS) p = p + r.ratio * (p - r.amount);
    if (r.flags & EXR_DIVIDEND) p = p + r.amount;
    price = Rounded(p);
}

// Scales a price before the event down to the level after it: the money per old share divided by
// h, the shares it has become. With ratio 0.5 and a dividend of 20, 1520 becomes 1500 / 1.5 =
// 1000.
void AdjustForward(int32_t& price, const ExRightsRecord& r) {
    double p = price;
    double h = 1.0;
    if (r.flags & EXR_DIVIDEND) p = p - r.amount;
    if (r.flags & EXR_RIGHTS) {
        p = p + r.ratio * r.amount;
        h = 1.0 + r.ratio;
    }
    if (r.flags & EXR_SHARES) h = h + r.ratio;
    price = Rounded(p / h);
}

template <class Step>
void AdjustBar(KLineBar& bar, const ExRightsRecord& r, Step step) {
    step(bar.open, r);
    step(bar.high, r);
    step(bar.low, r);
    step(bar.close, r);
}

// A value as "%f" without trailing zeros and point.
CString PlainNumber(float value) {
    CString s;
    s.Format("%f", value);
    std::string t = (const char*)s;
    // Zeros go only behind a point: "2.500000" becomes "2.5" and "3.000000" becomes "3", while
    // text without a point keeps its zeros.
    if (t.find('.') != std::string::npos) {
        while (!t.empty() && t.back() == '0') t.pop_back();
        if (!t.empty() && t.back() == '.') t.pop_back();
    }
    return CString(t.c_str());
}

}  // namespace

int32_t BarDateNumber(int32_t t) { return TimeToDateInt(CTime((time_t)t), false); }

bool ParseExRights(const BYTE* pBlock, int nLength, int nRecords, int nDetails, int nPriceDivisor, ExRightsData& out) {
    // Cleared first and filled only after the last record has passed, so a false return leaves no
    // partial result.
    out = ExRightsData {};
    if (!pBlock || nRecords < 0 || nDetails < 0) return false;
    // Computed in 64 bits, so large counts cannot wrap past the check. Two records and three
    // details need 1 + 18 + 15 = 34 bytes.
    if ((long long)nLength < 1 + (long long)kRecordBytes * nRecords + (long long)kDetailBytes * nDetails) return false;
    const BYTE* detailBase = pBlock + 1 + kRecordBytes * nRecords;
    ExRightsData data;
    for (int i = 0; i < nRecords; ++i) {
        const BYTE* rec = pBlock + 1 + kRecordBytes * i;
        ExRightsRecord r {};
        int16_t first = 0, count = 0;
        // The fields lie unaligned in the block, hence memcpy instead of a cast pointer.
        std::memcpy(&r.date, rec + 1, 4);
        std::memcpy(&first, rec + 5, 2);
        std::memcpy(&count, rec + 7, 2);
        // The two 16-bit numbers are added as int, so the sum cannot wrap. A count of 0 is valid
        // and gives a record without details.
        if (first < 0 || count < 0 || first + count > nDetails) return false;
        // Just the own-day bit comes from the file's flag byte; the kind bits are rebuilt from the
        // details below.
        r.flags = rec[0] & EXR_OWN_DAY;
        std::vector<ExRightsDetail> details;
        for (int j = first; j < first + count; ++j) {
            ExRightsDetail d {};
            d.kind = detailBase[kDetailBytes * j];
            std::memcpy(&d.value, detailBase + kDetailBytes * j + 1, 4);
            details.push_back(d);
            // Ratios and dividends are stated per ten shares, hence the 0.1, while the rights
            // price is per share. With a divisor of 100, a dividend of 1.5 gives 15 and a rights
            // price of 8.5 gives 850.
            if (d.kind & 0x10) {
                if (d.kind & 0x01) {
                    r.flags |= EXR_RIGHTS;
                    r.ratio = d.value * 0.1f;
                } else {
                    r.amount = (float)nPriceDivisor * d.value;
                }
            } else if (d.kind & 0x01) {
                r.ratio += d.value * 0.1f;
                r.flags |= EXR_SHARES;
            } else {
                r.flags |= EXR_DIVIDEND;
                r.amount = (float)nPriceDivisor * d.value * 0.1f;
            }
        }
        data.records.push_back(r);
        data.details.push_back(std::move(details));
    }
    out = std::move(data);
    return true;
}

int LoadExRights(ExRightsData& out, const InstrumentKey& key, int nPriceDivisor) {
    out = ExRightsData {};
    // The high half of the market byte selects the file set, so 0x11 and 0x12 both lead to
    // DIVIDEND_SH; other markets have no events.
    int market = (key.market & 0xF0) == 0x10 ? DIVIDEND_SH : (key.market & 0xF0) == 0x20 ? DIVIDEND_SZ : -1;
    if (market < 0) return 0;
    DividendFileSet& set = g_DividendFiles[market];
    if (!set.indexFile.IsOpen() || !set.dataFile.IsOpen()) return 0;
    // The smaller of the two counts keeps the search inside the loaded array even when they
    // disagree.
    const int count = std::min(set.count, (int)set.records.GetSize());
    const DividendIndexRecord* begin = set.records.GetData();
    if (!begin || count <= 0) return 0;
    const DividendIndexRecord* end = begin + count;
    // The binary search needs the index sorted by the six code bytes. It yields the first entry
    // not below the code, so equality is tested afterwards.
    const DividendIndexRecord* it = std::lower_bound(begin, end, key.code, [](const DividendIndexRecord& r, const char* code) {
        return std::memcmp(r.code, code, 6) < 0;
    });
    if (it == end || std::memcmp(it->code, key.code, 6) != 0) return 0;
    DividendIndexRecord entry;
    std::memcpy(&entry, it, sizeof entry);
    // Negative counts must go before the unsigned length is computed, where they would turn into
    // huge sizes.
    if (entry.offset < 0 || entry.count9 <= 0 || entry.count5 < 0) return 0;
    const UINT length = 1 + kRecordBytes * (UINT)entry.count9 + kDetailBytes * (UINT)entry.count5;
    std::string block(length, '\0');
    set.dataFile.Seek(entry.offset, CFile::begin);
    if (set.dataFile.Read(block.data(), length) != length) {
        LogError(100, 2000, 110, "除权数据文件记录不全");
        return 0;
    }
    if (!ParseExRights(reinterpret_cast<const BYTE*>(block.data()), (int)length, entry.count9, entry.count5, nPriceDivisor, out)) {
        LogError(100, 2000, 110, "除权数据文件记录有误");
        return 0;
    }
    return (int)out.records.size();
}

void ApplyExRights(const std::vector<ExRightsRecord>& records, const KLineBar* pRaw, KLineBar* pOut, const int32_t* pDates,
                   int nFrom, int nTo, int32_t nBound) {
    const int lo = std::min(nFrom, nTo), hi = std::max(nFrom, nTo);
    for (int i = lo; i <= hi; ++i) pOut[i] = pRaw[i];
    const int n = (int)records.size();
    if (n == 0) return;
    // The direction selects the adjustment; with nFrom equal to nTo neither branch runs and the
    // bar stays a plain copy.
    if (nFrom < nTo) {
        int last = -1;  // the last stored record dated at or after the bound
        for (int r = 0; r < n; ++r)
            if (records[(size_t)r].date >= nBound) last = r;
        for (int i = nFrom + 1; i <= nTo; ++i) {
            for (int r = 0; r <= last; ++r) {
                const ExRightsRecord& rec = records[(size_t)r];
                // An own-day event leaves the bar of its date on the old side: that bar is skipped
                // here and adjusted in the forward branch.
                if (rec.date < pDates[i] || (rec.date == pDates[i] && !(rec.flags & EXR_OWN_DAY)))
                    AdjustBar(pOut[i], rec, AdjustBackward);
            }
        }
    } else if (nFrom > nTo) {
        int first = n;  // the first stored record dated before the bound
        for (int r = 0; r < n; ++r)
            if (records[(size_t)r].date < nBound) {
                first = r;
                break;
            }
        for (int i = nFrom - 1; i >= nTo; --i) {
            // Oldest event first, since the steps do not commute: 1000 halved and then less 100
            // gives 400, the other way round 450.
            for (int r = n - 1; r >= first; --r) {
                const ExRightsRecord& rec = records[(size_t)r];
                if (rec.date > pDates[i] || (rec.date == pDates[i] && (rec.flags & EXR_OWN_DAY)))
                    AdjustBar(pOut[i], rec, AdjustForward);
            }
        }
    }
}

std::vector<KLineBar> BuildAdjustedBars(const std::vector<ExRightsRecord>& records, const KLineBar* pRaw, int nCount,
                                        BYTE nMode) {
    if (!pRaw || nCount <= 0) return {};
    std::vector<KLineBar> out((size_t)nCount);
    std::vector<int32_t> dates((size_t)nCount);
    for (int i = 0; i < nCount; ++i) dates[(size_t)i] = BarDateNumber(pRaw[i].time);
    // The bound 30060101 lies above ordinary dates and 1 below them, so these modes use all
    // records, while 20060727 limits the advanced mode to events dated earlier.
    if (nMode == ADJUST_FORWARD) ApplyExRights(records, pRaw, out.data(), dates.data(), nCount - 1, 0, 30060101);
    else if (nMode == ADJUST_BACKWARD) ApplyExRights(records, pRaw, out.data(), dates.data(), 0, nCount - 1, 1);
    else if (nMode == ADJUST_ADVANCED) ApplyExRights(records, pRaw, out.data(), dates.data(), nCount - 1, 0, 20060727);
    else return {};
    return out;
}

int FindExRights(const std::vector<ExRightsRecord>& records, int32_t nDate) {
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].date == nDate) return (int)i;
    return -1;
}

void FormatExRights(const ExRightsData& data, int nIndex, CString& title, CString& text) {
    title.Empty();
    text.Empty();
    if (nIndex < 0 || nIndex >= (int)data.records.size()) return;
    const ExRightsRecord& r = data.records[(size_t)nIndex];
    title.Format("除权除息:%04d-%02d-%02d ", r.date / 10000, r.date / 100 % 100, r.date % 100);
    // An event of several kinds gets one heading, with dividend before shares before rights.
    text = (r.flags & EXR_DIVIDEND) ? "分红:" : (r.flags & EXR_SHARES) ? "股改:" : (r.flags & EXR_RIGHTS) ? "配股:" : "";
    // Keeps "10股" from being repeated once a share ratio is written: a bonus of 2 and a
    // capitalisation of 3 read "10股送2股 转增3股 ".
    bool ratioWritten = false;
    if ((size_t)nIndex >= data.details.size()) return;
    for (const ExRightsDetail& d : data.details[(size_t)nIndex]) {
        CString value = PlainNumber(d.value);
        if (d.kind & 0x10) {
            if (d.kind & 0x01) {
                text += "10股配" + value;
                ratioWritten = true;
            } else {
                text += " 配股价" + value;
            }
        } else {
            if (!ratioWritten) text += "10股";
            if (d.kind & 0x01) {
                if (d.kind & 0x02) {
                    text += "送" + value;
                    ratioWritten = true;
                } else if (d.kind & 0x04) {
                    text += "转增" + value;
                    ratioWritten = true;
                }
            } else {
                text += value;
            }
        }
        if (d.kind & 0x01) text += "股 ";
        else if (d.kind & 0x20) text += "元 ";
        else if (d.kind & 0x40) text += "港币 ";
        else if (d.kind & 0x80) text += "美元 ";
    }
}

/*
 * Shows chart records in two dialogs, one listing bars or ticks row by row and one summing up a
 * range of bars. The list turns each record into texts in RowTexts, and the first filling as well
 * as later ticks reach the control through AddRows. The statistics dialog runs Compute on opening
 * and after a picker change, with FindBar mapping the picked time to a bar. Neither dialog copies
 * the record array: both keep the caller's pointers, so the data must stay valid while they are in
 * use.
 */
#include "analysis/ChartDataDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/DrawTickList.h"
#include "framework/ValueText.h"
#include "market/AppPaths.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/MessageBox.h"

namespace {

enum : UINT { IDD_DATA_LIST = 239, IDD_INTERVAL_STATS = 299 };
// The two pickers, and the first and last texts, must keep consecutive numbers: OnInitDialog
// reaches them by adding 0 or 1, and the message map covers the pickers as a range.
enum {
    IDC_DATA_LIST = 1165,
    IDC_ZOOM = 1007,
    IDC_COUNT = 1110,
    IDC_OPEN = 1111,
    IDC_FIRST_TEXT = 1112,
    IDC_LAST_TEXT = 1113,
    IDC_FIRST_PICKER = 1303,
    IDC_LAST_PICKER = 1304,
    IDC_HIGH = 1305,
    IDC_LOW = 1306,
    IDC_CLOSE = 1307,
    IDC_VOLUME = 1308,
    IDC_AMOUNT = 1309,
    IDC_AVERAGE = 1310,
    IDC_CHANGE = 1311,
    IDC_AMPLITUDE = 1312,
    IDC_TURNOVER = 1313,
    IDC_TURNOVER_CAPTION = 1314,
};

// The file-name prefix of a market byte.
CString MarketPrefix(BYTE m) {
    // Bytes 0 to 31 give sh and 32 to 47 give sz. A byte with no entry below ends as its hex
    // value, so 'C' becomes 43.
    if (m <= 31) return "sh";
    if (m < '0') return "sz";
    if (m >= 'P' && m <= 'S') return "hk";
    switch (m) {
    case '0': return "shfe";
    case '1': return "dce";
    case '2': return "zce";
    case '5': return "cff";
    case '@': case 'u': return "lme";
    case 'A': return "ny";
    case 'B': return "cbot";
    case 'F': return "hz";
    case 'G': return "fx";
    default: break;
    }
    CString hex;
    hex.Format("%x", m);
    return hex;
}

// Letters, digits, "_-.()" and whole GBK characters; everything else is left out, so the name
// stays one file inside the export folder.
CString SafeNamePart(const char* text, size_t n) {
    CString out;
    // Stops at n or at the first null, so a code that fills its whole field without a terminator
    // is read no further.
    for (size_t i = 0; i < n && text[i]; ++i) {
        const unsigned char c = (unsigned char)text[i];
        if (c >= 0x81 && c <= 0xFE && i + 1 < n && (unsigned char)text[i + 1] >= 0x40) {
            out += CString(text + i, 2);
            ++i;
        } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                   std::strchr("_-.()", c)) {
            out += (char)c;
        }
    }
    // A name of dots alone would climb out of the folder.
    return out.SpanIncluding(".") == out ? CString() : out;
}

CString TimeText(time_t t, const char* format) { return t < 0 ? CString() : CTime(t).Format(format); }

CString Number(double v) {
    CString s;
    s.Format("%.0f", v);
    return s;
}

}  // namespace

// ---- the data list ----

BEGIN_MESSAGE_MAP(CChartDataListDlg, CDialog)
    ON_WM_SIZE()
    ON_COMMAND(IDM_DATA_LIST_SAVE, &CChartDataListDlg::OnSave)
END_MESSAGE_MAP()

CChartDataListDlg::CChartDataListDlg(const void* pData, int nCount, BYTE nFlags, const CodeItem& code, BYTE nMode,
                                     BYTE nPeriod, int32_t nTimeOffset, const char* pszTitle, CWnd* pParent)
    : CDialog(IDD_DATA_LIST, pParent), m_pData(pData), m_nCount(pData ? std::max(0, nCount) : 0), m_nFlags(nFlags),
      m_Code(code), m_nMode(nMode == DATA_LIST_TICKS ? DATA_LIST_TICKS : DATA_LIST_BARS), m_nPeriod(nPeriod),
      m_nTimeOffset(nTimeOffset), m_strTitle(pszTitle ? pszTitle : "") {
    int16_t decimals = 2;
    BYTE type = 0;
    m_nDivisor = std::max(1, GetPriceFormatAndIndex(&m_Code.key, &decimals, &type, nullptr));
    m_nDecimals = decimals;
}

CString CChartDataListDlg::Price(int32_t value) const {
    char text[VALUE_TEXT_SIZE];
    FormatRatioText(value, m_nDivisor, m_nDecimals, text);
    return text;
}

BOOL CChartDataListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_List.SubclassDlgItem(IDC_DATA_LIST, this);
    m_List.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    struct Column {
        const char* title;
        int width;
    };
    // The columns follow the same conditions and order as RowTexts; a change to one without the
    // other puts values under the wrong titles.
    std::vector<Column> columns;
    int narrowPercent = 0;
    if (m_nMode == DATA_LIST_BARS) {
        SetWindowText("查看图表数据");
        columns.push_back({"日期", 90});
        if (m_nPeriod <= 11) columns.push_back({"时间", 70});
        for (const char* title : {"开盘", "最高", "最低", "收盘", "成交量"}) columns.push_back({title, 70});
        if (m_nFlags & CHART_FLAG_OPEN_INTEREST) columns.push_back({"持仓量", 70});
        // Fewer columns cut more width: date, time, five values and open interest make 8 and lose
        // 15 percent, 7 lose 20, and the bare 6 lose 25.
        narrowPercent = columns.size() == 8 ? 15 : columns.size() == 7 ? 20 : 25;
    } else {
        SetWindowText("成交、持仓变化、开平仓明细列表");
        columns = {{"日期时间", 110}, {"最新价", 60}, {"成交", 60}, {"买卖", 40}, {"日成交", 70}};
        if (m_nFlags & CHART_FLAG_BID_ASK) {
            columns.push_back({"叫买价", 70});
            columns.push_back({"叫卖价", 70});
            narrowPercent = 30;
        } else if (m_nFlags & CHART_FLAG_OPEN_INTEREST) {
            for (const Column c : {Column {"开平仓", 70}, Column {"持仓", 60}, Column {"日增仓", 60}, Column {"增仓", 50},
                                   Column {"开仓", 50}, Column {"平仓", 50}})
                columns.push_back(c);
        } else {
            narrowPercent = 50;
        }
    }
    for (size_t i = 0; i < columns.size(); ++i)
        m_List.InsertColumn((int)i, columns[i].title, i == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT, columns[i].width);
    if (narrowPercent) {
        CRect rect;
        GetWindowRect(&rect);
        SetWindowPos(nullptr, 0, 0, rect.Width() * (100 - narrowPercent) / 100, rect.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect client;
    GetClientRect(&client);
    m_List.MoveWindow(&client);
    AddRows(0);
    return TRUE;
}

void CChartDataListDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // A size message can arrive before OnInitDialog has attached the list, hence the handle test.
    if (m_List.m_hWnd) m_List.MoveWindow(0, 0, cx, cy);
}

std::vector<CString> CChartDataListDlg::RowTexts(int nRow) const {
    std::vector<CString> texts;
    // An index outside the data gives no texts, so the record read below stays inside the caller's
    // array.
    if (nRow < 0 || nRow >= m_nCount) return texts;
    if (m_nMode == DATA_LIST_BARS) {
        KLineBar bar;
        std::memcpy(&bar, (const BYTE*)m_pData + (size_t)nRow * sizeof bar, sizeof bar);
        const time_t t = (time_t)bar.time + m_nTimeOffset;
        texts.push_back(TimeText(t, "%Y-%m-%d"));
        if (m_nPeriod <= 11) texts.push_back(TimeText(t, "%H:%M:%S"));
        for (int32_t price : {bar.open, bar.high, bar.low, bar.close}) texts.push_back(Price(price));
        texts.push_back(Number(bar.volume));
        if (m_nFlags & CHART_FLAG_OPEN_INTEREST) texts.push_back(Number(bar.openInterest));
        return texts;
    }
    ChartTick tick;
    std::memcpy(&tick, (const BYTE*)m_pData + (size_t)nRow * sizeof tick, sizeof tick);
    texts.push_back(TimeText(tick.time, "%m-%d %H:%M:%S"));
    texts.push_back(Price(tick.price));
    texts.push_back(Number(tick.volume));
    texts.push_back(tick.side == 'B' ? "B" : tick.side == 'S' ? "S" : "");
    texts.push_back(Number(tick.dayVolume));
    if (m_nFlags & CHART_FLAG_BID_ASK) {
        // With the bid and ask flag these two fields are shown as prices, under the bid and ask
        // titles set in OnInitDialog.
        texts.push_back(Price(tick.dayOiChange));
        texts.push_back(Price(tick.openInterest));
    } else if (m_nFlags & CHART_FLAG_OPEN_INTEREST) {
        const int32_t change = GetTickOiChange(tick);
        // A buy that adds open interest opens longs.
        const char sign = tick.side == 'B' ? '+' : tick.side == 'S' ? '-' : ' ';
        char nature[32];
        GetTickNatureText(sign, tick.volume, change, nature, TRUE);
        texts.push_back(nature);
        texts.push_back(Number(tick.openInterest));
        texts.push_back(Number(tick.dayOiChange));
        texts.push_back(Number(change));
        // Volume is taken as opened plus closed and the change as opened minus closed, so volume
        // 10 with change 4 gives 7 opened and 3 closed. A change larger than the volume, such as 6
        // against 2, gives 4 and -2, and the negative one is shown as 0. The sums are taken in 64
        // bits because two 32-bit values can overflow.
        const int64_t opened = ((int64_t)tick.volume + change) / 2, closed = ((int64_t)tick.volume - change) / 2;
        texts.push_back(Number((double)std::max<int64_t>(0, opened)));
        texts.push_back(Number((double)std::max<int64_t>(0, closed)));
    }
    return texts;
}

void CChartDataListDlg::AddRows(int nFrom) {
    if (!m_List.m_hWnd) return;
    for (int row = std::max(0, nFrom); row < m_nCount; ++row) {
        const std::vector<CString> texts = RowTexts(row);
        const int item = m_List.InsertItem(m_List.GetItemCount(), texts.empty() ? "" : texts[0].c_str());
        for (size_t i = 1; i < texts.size(); ++i) m_List.SetItemText(item, (int)i, texts[i]);
    }
    if (m_List.GetItemCount() > 0) m_List.EnsureVisible(m_List.GetItemCount() - 1, FALSE);
}

void CChartDataListDlg::AppendTicks(int nCount, int nFirstNew, const void* pData) {
    if (m_nMode != DATA_LIST_TICKS || !pData) return;
    // The tick buffer may have moved since the last call, so pointer and count are taken over
    // together, even before the window exists; OnInitDialog then lists whatever is current.
    m_pData = pData;
    m_nCount = std::max(0, nCount);
    if (!m_List.m_hWnd) return;
    if (nFirstNew <= 0) m_List.DeleteAllItems();
    // Rows already listed stay; the list grows from the rows it has.
    AddRows(std::max(nFirstNew, m_List.GetItemCount()));
}

CString CChartDataListDlg::DefaultExportName() const {
    CString name = MarketPrefix(m_Code.key.market) + "_" + SafeNamePart(m_Code.key.code, sizeof m_Code.key.code) +
                   "_" + SafeNamePart(m_strTitle.c_str(), (size_t)m_strTitle.GetLength());
    // Nothing is put between folder and name, so g_ExportDir has to end with a separator. The
    // extension is left to the file dialog in OnSave.
    return g_ExportDir + name;
}

BOOL CChartDataListDlg::ExportBars(const char* pszPath) const {
    // Binary mode keeps the line ends exactly as written; text mode on Windows would add a second
    // carriage return. An existing file is emptied on opening.
    FILE* file = FileOpen(pszPath, "w+b");
    if (!file) return FALSE;
    const KLineBar* bars = (const KLineBar*)m_pData;
    // With 250 bars the export covers 150 to 249; with fewer than 100 it starts at 0.
    for (int i = std::max(0, m_nCount - DATA_EXPORT_BARS); i < m_nCount; ++i) {
        KLineBar bar;
        std::memcpy(&bar, bars + i, sizeof bar);
        const time_t t = (time_t)bar.time + m_nTimeOffset;
        if (t < 0) continue;
        CString line = TimeText(t, "%Y-%m-%d");
        if (m_nPeriod < 12) line += "\t" + TimeText(t, "%H:%M:%S");
        for (int32_t price : {bar.open, bar.high, bar.low, bar.close}) line += "\t" + Price(price);
        line += "\t" + Number(bar.volume);
        if (m_nFlags & CHART_FLAG_OPEN_INTEREST) line += "\t" + Number(bar.openInterest);
        line += "\r\n";
        std::fwrite(line.c_str(), 1, (size_t)line.GetLength(), file);
    }
    // The error state is read before closing, and fclose stands first in the return so that the
    // file is closed in any case; a failure while flushing the last data also counts as FALSE.
    const bool ok = std::ferror(file) == 0;
    return std::fclose(file) == 0 && ok;
}

void CChartDataListDlg::OnSave() {
    // ExportBars reads the data as KLineBar records, so the mode has to be checked here before it
    // is called.
    if (m_nMode != DATA_LIST_BARS || m_nCount < 1) return;
    CFileDialog chooser(FALSE, "txt", DefaultExportName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        "数据导出 (*.txt)|*.txt||", this);
    if (chooser.DoModal() != IDOK) return;
    if (!ExportBars(chooser.GetPathName())) AfxMessageBox("无法写入文件: " + platform::ShownPath(chooser.GetPathName()), MB_OK | MB_ICONERROR);
}

// ---- interval statistics ----

IntervalStats ComputeIntervalStats(const KLineBar* pBars, int first, int last, bool bAmounts, int nDivisor) {
    IntervalStats s;
    // The function does not know the array's length, so the caller must cap last. A bad range
    // returns n as 0, which Compute takes as empty.
    if (!pBars || first < 0 || last < first) return s;
    s.n = last - first + 1;
    s.open = pBars[first].open;
    s.close = pBars[last].close;
    s.high = pBars[first].high;
    s.low = pBars[first].low;
    s.amountsComplete = bAmounts;
    double weighted = 0;
    for (int i = first; i <= last; ++i) {
        const KLineBar& b = pBars[i];
        s.high = std::max(s.high, b.high);
        s.low = std::min(s.low, b.low);
        s.volume += b.volume;
        // Each bar's mean of its four prices counts by its volume; the first price is widened so
        // that the sum of four cannot overflow 32 bits.
        weighted += (double)b.volume * ((double)b.open + b.high + b.low + b.close) / 4;
        if (bAmounts) {
            // With bAmounts the openInterest field is read as an amount in units of 10000. One bar
            // below 1 marks the total as incomplete, which switches the average to the
            // price-weighted form.
            s.amount += (double)b.openInterest * 10000;
            if (b.openInterest < 1) s.amountsComplete = false;
        }
    }
    s.oiChange = Clamp32((int64_t)pBars[last].openInterest - pBars[first].openInterest);  // station values: taken wide
    // A volume of 1 or less gives 0, which also avoids dividing by zero. Otherwise both forms give
    // price units: an amount of 1050000 over volume 1000 is 1050 * 0.01 = 10.5, and a weighted raw
    // price of 1050 with divisor 100 is also 10.5.
    if (s.volume <= 1) s.average = 0;
    else if (s.amountsComplete) s.average = s.amount / s.volume * 0.01;
    else s.average = weighted / s.volume / (nDivisor > 1 ? nDivisor : 1);
    return s;
}

BEGIN_MESSAGE_MAP(CIntervalStatsDlg, CDialog)
    ON_NOTIFY_RANGE(DTN_DATETIMECHANGE, IDC_FIRST_PICKER, IDC_LAST_PICKER, &CIntervalStatsDlg::OnPickerChange)
    ON_BN_CLICKED(IDC_ZOOM, &CIntervalStatsDlg::OnZoom)
END_MESSAGE_MAP()

CIntervalStatsDlg::CIntervalStatsDlg(BYTE nPeriod, const CodeItem& code, int nFirst, int nLast, const int* pCount,
                                     KLineBar* const* ppBars, int32_t nTimeOffset, CWnd* pParent)
    : CDialog(IDD_INTERVAL_STATS, pParent), m_nFirst(nFirst), m_nLast(nLast), m_nPeriod(nPeriod), m_Code(code),
      m_pCount(pCount), m_ppBars(ppBars), m_nTimeOffset(nTimeOffset) {
    // Must run first: the price format, the stock test and the finance lookup below all use the
    // code it leaves in m_Code.
    ResolveContinuousContract(&m_Code);
    int16_t decimals = 2;
    BYTE type = 0;
    m_nDivisor = std::max(1, GetPriceFormatAndIndex(&m_Code.key, &decimals, &type, nullptr));
    m_nDecimals = decimals;
    m_bStock = IsStockKey(&m_Code.key);
    m_bOpenInterest = (ShownContractType(m_Code.key.market, type) & CHART_FLAG_OPEN_INTEREST) != 0;
    if (m_bStock) {
        m_pCapital = FindStockFinance(LookupInstrument(&m_Code.key, nullptr));
    }
}

BOOL CIntervalStatsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Periods above 15 show fixed texts in place of the pickers, and OnPickerChange ignores them
    // by the same limit.
    const bool pickers = m_nPeriod <= 15;
    for (int i = 0; i < 2; ++i) {
        m_Pickers[i].SubclassDlgItem(IDC_FIRST_PICKER + i, this);
        m_Pickers[i].ShowWindow(pickers ? SW_SHOW : SW_HIDE);
        GetDlgItem(IDC_FIRST_TEXT + i)->ShowWindow(pickers ? SW_HIDE : SW_SHOW);
    }
    if (m_bOpenInterest) SetDlgItemText(IDC_TURNOVER_CAPTION, "持仓变化");
    if (!Compute()) EndDialog(IDCANCEL);
    return TRUE;
}

BOOL CIntervalStatsDlg::Compute() {
    // Bars and count are reached through the caller's variables on each call, so an array that was
    // reallocated or grew while the dialog is open is picked up.
    const KLineBar* bars = m_ppBars ? *m_ppBars : nullptr;
    const int count = m_pCount ? *m_pCount : 0;
    // An empty array makes m_nLast -1, so the statistics come back with n 0 and nothing is read
    // from bars.
    m_nLast = std::min(m_nLast, count - 1);
    m_Stats = ComputeIntervalStats(bars, m_nFirst, m_nLast, m_bStock && m_pCapital, m_nDivisor);
    if (m_Stats.n <= 0) return FALSE;
    const time_t from = (time_t)bars[m_nFirst].time + m_nTimeOffset, to = (time_t)bars[m_nLast].time + m_nTimeOffset;
    if (m_nPeriod <= 15) {
        m_Pickers[0].SetTime(CTime(from));
        m_Pickers[1].SetTime(CTime(to));
    } else {
        SetDlgItemText(IDC_FIRST_TEXT, TimeText(from, "%y/%m/%d %H:%M"));
        SetDlgItemText(IDC_LAST_TEXT, TimeText(to, "%y/%m/%d %H:%M"));
    }
    const IntervalStats& s = m_Stats;
    char text[VALUE_TEXT_SIZE];
    auto ratio = [&](int id, int32_t value) {
        FormatRatioText(value, m_nDivisor, m_nDecimals, text);
        SetDlgItemText(id, text);
    };
    CString count_;
    count_.Format("%d", s.n);
    SetDlgItemText(IDC_COUNT, count_);
    ratio(IDC_OPEN, s.open);
    ratio(IDC_HIGH, s.high);
    ratio(IDC_LOW, s.low);
    ratio(IDC_CLOSE, s.close);
    FormatAmountText(s.volume, 0, text, 0);
    SetDlgItemText(IDC_VOLUME, text);
    FormatAmountText(s.amount, 0, text, 0);
    SetDlgItemText(IDC_AMOUNT, text);
    // The average is already in price units, so it is formatted without the divisor that the ratio
    // helper applies.
    FormatAmountText(s.average, m_nDecimals, text, 0);
    SetDlgItemText(IDC_AVERAGE, text);
    // Without an opening price there is nothing to measure the change against.
    if (s.open == 0) {
        SetDlgItemText(IDC_CHANGE, g_EmptyValueText);
        SetDlgItemText(IDC_AMPLITUDE, g_EmptyValueText);
    } else {
        // Station prices: the change and the range are taken wide.
        FormatRatioText(Clamp32((int64_t)s.close - s.open), m_nDivisor, m_nDecimals, text);
        CString change;
        // With open 1000, close 1050, high 1080 and low 990 the change is 5.00% and the amplitude
        // 90 / 1000 = 9.00%.
        change.Format("%s %.2f%%", text, 100.0 * ((double)s.close - s.open) / s.open);
        SetDlgItemText(IDC_CHANGE, change);
        change.Format("%.2f%%", 100.0 * ((double)s.high - s.low) / s.open);
        SetDlgItemText(IDC_AMPLITUDE, change);
    }
    CString turnover;
    // A missing finance record or a zero value8 gives 0.00% instead of a division by zero.
    if (m_bOpenInterest) turnover.Format("%d", s.oiChange);
    else turnover.Format("%.2f%%", m_pCapital && m_pCapital->value8 != 0 ? s.volume / m_pCapital->value8 : 0.0);
    SetDlgItemText(IDC_TURNOVER, turnover);
    return TRUE;
}

int CIntervalStatsDlg::FindBar(const CTime& picked) const {
    const KLineBar* bars = m_ppBars ? *m_ppBars : nullptr;
    const int count = m_pCount ? *m_pCount : 0;
    if (!bars || count <= 0) return -1;
    // Bars are stored without the offset that Compute added for the pickers, so it is taken off
    // again before comparing.
    const int64_t t = (int64_t)picked.GetTime() - m_nTimeOffset;
    int lo = 0, hi = count;  // the first bar not before t
    // The search relies on ascending bar times. It ends with lo equal to count when every bar is
    // earlier than t, and the last bar is then taken.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (bars[mid].time < t) lo = mid + 1;
        else hi = mid;
    }
    if (lo >= count) return count - 1;
    if (bars[lo].time == t || lo == 0) return lo;
    // Between two bars, the earlier one wins if it lies on the picked date. With bars on Monday
    // 10:00 and Tuesday 10:00, Monday 15:00 gives Monday's bar, while Tuesday 09:00 gives
    // Tuesday's.
    const int earlier = lo - 1;
    const bool sameDate = TimeToDateInt(CTime((time_t)bars[earlier].time + m_nTimeOffset), false) ==
                          TimeToDateInt(picked, false);
    return sameDate ? earlier : lo;
}

void CIntervalStatsDlg::OnPickerChange(UINT nID, NMHDR* pNotify, LRESULT* pResult) {
    UNUSED_ALWAYS(pNotify);
    *pResult = 0;
    if (m_nPeriod > 15) return;
    CTime picked[2];
    for (int i = 0; i < 2; ++i) m_Pickers[i].GetTime(picked[i]);
    const int which = nID == IDC_FIRST_PICKER ? 0 : 1;
    const int bar = FindBar(picked[which]);
    if (bar < 0) return;
    (which == 0 ? m_nFirst : m_nLast) = bar;
    // A first bar moved past the last leaves an empty range, and the dialog ends as cancelled.
    if (!Compute()) EndDialog(IDCANCEL);
}

// The flag is set before closing, so the caller can tell zooming from a plain OK and read the
// range from m_nFirst and m_nLast.
void CIntervalStatsDlg::OnZoom() {
    m_bZoom = 1;
    EndDialog(IDOK);
}

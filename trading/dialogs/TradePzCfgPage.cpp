/*
 * Lists the futures varieties with their order defaults and lets a double click edit lots, stop
 * loss, take profit and trailing stop of one row. A row number is also the index into
 * g_FutVarietyList, and the editing and saving code rely on that. An edit works on a copy of the
 * record, goes back into the shared table under the write lock, then to the screen and finally to
 * the file through SaveFutVarietyRecord. If the file cannot be written, the change stays in memory
 * for the current run.
 */
#include "trading/dialogs/TradePzCfgPage.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "market/AppPaths.h"
#include "market/InitData.h"
#include "market/InstrumentLookup.h"
#include "market/InstrumentTables.h"
#include "platform/core/File.h"
#include "platform/dialogs/MessageBox.h"
#include "trading/dialogs/FourFieldDlg.h"

namespace {

enum { IDC_VARIETIES = 1006 };
// Subitem numbers, in the same order as kColumns in OnInitDialog; a change to one needs the same
// change in the other.
enum Column { COL_EXCHANGE, COL_LETTERS, COL_TICK, COL_MULTIPLIER, COL_LOTS, COL_STOP_LOSS, COL_TAKE_PROFIT, COL_TRAILING };
constexpr int kDefaultLimit = 5000;  // values from here on are ignored

CString Number(int value) {
    CString text;
    text.Format("%d", value);
    return text;
}

}  // namespace

IMPLEMENT_DYNCREATE(CTradePzCfgPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CTradePzCfgPage, CPropertyPage)
    ON_NOTIFY(NM_DBLCLK, IDC_VARIETIES, &CTradePzCfgPage::OnDblClkList)
END_MESSAGE_MAP()

CTradePzCfgPage::CTradePzCfgPage() : CPropertyPage(334u) {}

void CTradePzCfgPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VARIETIES, m_ctlList);
}

BOOL CTradePzCfgPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_ctlList.SetExtendedStyle(m_ctlList.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_FLATSB |
                               LVS_EX_HEADERDRAGDROP);
    // The report view takes its row height from the small image list, so a 1 x 15 image makes the
    // rows at least 15 pixels high.
    m_imgRowHeight.Create(1, 15, ILC_COLOR24, 1, 1);
    m_ctlList.SetImageList(&m_imgRowHeight, LVSIL_SMALL);
    static const struct { const char* title; int format; int width; } kColumns[] = {
        {"交易所", LVCFMT_RIGHT, 48}, {"代码", LVCFMT_LEFT, 38},    {"最小价位", LVCFMT_RIGHT, 60},
        {"每手量", LVCFMT_RIGHT, 48}, {"默认手数", LVCFMT_RIGHT, 60}, {"默认止损", LVCFMT_RIGHT, 60},
        {"默认止盈", LVCFMT_RIGHT, 60}, {"默认追踪止损", LVCFMT_RIGHT, 85},
    };
    for (int i = 0; i < (int)std::size(kColumns); ++i)
        m_ctlList.InsertColumn(i, kColumns[i].title, kColumns[i].format, kColumns[i].width);
    CInstrumentTablesReadLock lock;
    for (int i = 0; i < g_FutVarietyList.GetSize(); ++i) {
        const FutVarityRecord& v = g_FutVarietyList[i];
        CString exchange = ExchangeShortName(v.key[0]);
        if (v.key[0] == '3') exchange = "沪" + exchange;
        // The row has to exist before ShowRecord, which sets the text of the other columns but not
        // the exchange.
        m_ctlList.InsertItem(i, exchange);
        ShowRecord(i, v);
    }
    return TRUE;
}

void CTradePzCfgPage::ShowRecord(int nRow, const FutVarityRecord& v) {
    m_ctlList.SetItemText(nRow, COL_LETTERS, CString(v.letters, (int)strnlen(v.letters, sizeof v.letters)));
    CString tick;
    tick.Format("%.3f", v.priceTick);
    m_ctlList.SetItemText(nRow, COL_TICK, tick);
    m_ctlList.SetItemText(nRow, COL_MULTIPLIER, Number(v.multiplier));
    m_ctlList.SetItemText(nRow, COL_LOTS, Number(v.defaultLots));
    m_ctlList.SetItemText(nRow, COL_STOP_LOSS, Number(v.stopLossTicks));
    m_ctlList.SetItemText(nRow, COL_TAKE_PROFIT, Number(v.takeProfitTicks));
    m_ctlList.SetItemText(nRow, COL_TRAILING, Number(v.trailingTicks));
}

void CTradePzCfgPage::OnDblClkList(NMHDR* pNotify, LRESULT* pResult) {
    *pResult = 0;
    // -1 when the double click hit no row; the range check under the lock rejects it.
    const int row = reinterpret_cast<const NMITEMACTIVATE*>(pNotify)->iItem;
    FutVarityRecord v;
    {
        CInstrumentTablesReadLock lock;
        if (row < 0 || row >= g_FutVarietyList.GetSize()) return;
        // Copied so that the lock ends with this block and is not held while the modal dialog
        // waits for the user.
        v = g_FutVarietyList[row];
    }
    CFourFieldDlg dlg(this);
    dlg.m_strCaption = "合约代码: " + CString(v.letters, (int)strnlen(v.letters, sizeof v.letters));
    const char* const labels[4] = {"默认下单手数", "默认止损点数", "默认止盈点数", "默认追踪止损点数"};
    for (int i = 0; i < 4; ++i) dlg.m_strLabels[i] = labels[i];
    // A negative stored value turns into a very large UINT; left untouched in the dialog, it is
    // above the limit and take keeps the stored one.
    dlg.m_nValues[0] = (UINT)v.defaultLots;
    dlg.m_nValues[1] = (UINT)v.stopLossTicks;
    dlg.m_nValues[2] = (UINT)v.takeProfitTicks;
    dlg.m_nValues[3] = (UINT)v.trailingTicks;
    if (dlg.DoModal() != IDOK) return;
    // The record is packed: its fields are read and written by value, never bound to references.
    bool changed = false;
    // Returns the value to store: an entry of 5000 or more, or one equal to the current value,
    // gives the current value and does not count as a change. With 2 stored, 3 is taken and 6000
    // is ignored. Accepted values therefore also fit the int16_t casts below.
    auto take = [&changed](UINT value, int current) {
        if (value >= kDefaultLimit || (int)value == current) return current;
        changed = true;
        return (int)value;
    };
    v.defaultLots = take(dlg.m_nValues[0], v.defaultLots);
    v.stopLossTicks = (int16_t)take(dlg.m_nValues[1], v.stopLossTicks);
    v.takeProfitTicks = (int16_t)take(dlg.m_nValues[2], v.takeProfitTicks);
    v.trailingTicks = (int16_t)take(dlg.m_nValues[3], v.trailingTicks);
    if (!changed) return;
    {
        CInstrumentTablesWriteLock lock;
        // Checked again because the table may have shrunk while the dialog was open.
        if (row >= g_FutVarietyList.GetSize()) return;
        FutVarityRecord& stored = g_FutVarietyList[row];
        // Only the four edited fields are copied, so changes made meanwhile to other fields of the
        // record are not overwritten by the old copy.
        stored.defaultLots = v.defaultLots;
        stored.stopLossTicks = v.stopLossTicks;
        stored.takeProfitTicks = v.takeProfitTicks;
        stored.trailingTicks = v.trailingTicks;
    }
    ShowRecord(row, v);
    // Called after the write lock is released, as the function takes the read lock itself.
    if (!SaveFutVarietyRecord(row))
        AfxMessageBox(CString("无法写入 ") + FUT_VARIETY_FILE + ", 修改只在本次运行有效", MB_OK | MB_ICONERROR);
}

// Writes one record at its own position, nIndex times the record size, so the file mirrors the
// order of the table. Returns false for an index outside the table or for a failed open, seek,
// write or close.
bool SaveFutVarietyRecord(int nIndex) {
    const CString path = g_AppDir + FUT_VARIETY_FILE;
    CInstrumentTablesReadLock lock;
    const int count = g_FutVarietyList.GetSize();
    if (nIndex < 0 || nIndex >= count) return false;
    // A file that does not reach the record yet is written whole: writing at the offset alone
    // would leave zero records in front of it.
    const LONGLONG size = GetFileSizeByName(path);
    // Record 4 needs a file of at least five records; with a shorter one the whole table is
    // written.
    if (size < (LONGLONG)(nIndex + 1) * (LONGLONG)sizeof(FutVarityRecord))
        return ReplaceFileContents(path, g_FutVarietyList.GetData(), (size_t)count * sizeof(FutVarityRecord));
    // "r+b" opens for update without truncating, which keeps the other records.
    FILE* f = FileOpen(path, "r+b");
    if (!f) return false;
    bool ok = std::fseek(f, (long)nIndex * (long)sizeof(FutVarityRecord), SEEK_SET) == 0 &&
              std::fwrite(&g_FutVarietyList[nIndex], sizeof(FutVarityRecord), 1, f) == 1;
    // fclose comes first in the expression so that it runs even after a failed write. Its result
    // counts because buffered data may reach the disk only at this point.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

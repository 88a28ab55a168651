// The after-hours download: the request from the settings dialog, the station's file transfer
// written to package files in "phtemp", and their merge into the local data files at the end.
#include "shell/AfterHoursDownload.h"

#include <algorithm>
#include <cstring>

#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/BarFiles.h"
#include "market/DataPackages.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/core/Unaligned.h"
#include "platform/gdi/DC.h"
#include "shell/DownloadSettingsDlg.h"
#include "shell/MainFrame.h"

namespace {

constexpr int IDC_ITEM_BAR = 1002;
constexpr int IDC_OVERALL_BAR = 1106;
constexpr int IDC_ITEM_TEXT = 1098;
constexpr int IDC_RECORD_TEXT = 1102;
constexpr int IDC_OVERALL_TOTAL = 1099;
constexpr int IDC_OVERALL_DONE = 1100;
// Longest phtemp path accepted, in characters; OnAfterHoursDownload refuses a longer one before it
// touches the folder or sends anything.
constexpr int kPhTempMax = 127;

// The texts of one mode. labels[i] belongs to the control kLabelIds[i], so the two arrays must
// keep the same order.
struct ModeLabels {
    const char* caption;
    const char* labels[5];  // 1097, 1004, 1101, 1103, 1104
};
constexpr int kLabelIds[5] = {1097, 1004, 1101, 1103, 1104};
constexpr ModeLabels kTransferLabels {"盘后数据下载", {"正在传输", "传输内容", "传输指示", "传输总长度", "现在已传输"}};
constexpr ModeLabels kProcessingLabels {"盘后数据转档", {"正在处理", "处理内容", "处理指示", "处理总长度", "现在已处理"}};

// The bytes of every package file waiting in the folder.
long long PackageFilesSize(const CString& pattern) {
    long long total = 0;
    CFileFind find;
    // FindNextFile loads the current file's data and returns FALSE on the last one, so the body
    // still has to handle that file after "more" has become false.
    for (BOOL more = find.FindFile(pattern); more;) {
        more = find.FindNextFile();
        if (!find.IsDirectory()) total += (long long)find.GetLength();
    }
    return total;
}

}  // namespace

// The high byte picks the kind and the whole code the text: 0x150 has high byte 0x1 and gives the
// 30-minute text. An unlisted code of kinds 0x1 and 0x3 gives an empty text, an unlisted kind
// "未知".
const char* TransferItemText(WORD nCode) {
    switch (nCode >> 8) {
    case 0x1:
        switch (nCode) {
        case 0x110:
        case 0x120: return "日线数据...";
        case 0x130: return "5分钟数据...";
        case 0x140: return "15分钟数据...";
        case 0x150: return "30分钟数据...";
        case 0x160: return "60分钟数据...";
        case 0x170: return "120分钟数据...";
        case 0x180: return "周线数据...";
        case 0x190: return "月线数据...";
        default: return "";
        }
    case 0x2: return "历史分时数据...";
    case 0x3:
        switch (nCode) {
        case 0x301: return "上海证交所信息...";
        case 0x302: return "深圳证交所信息...";
        case 0x303: return "券商信息2...";
        case 0x304: return "券商信息...";
        case 0x305: return "个股资料...";
        case 0x306: return "其他资料...";
        default: return "";
        }
    case 0x8: return "新程序...";
    default: return "未知";
    }
}

CString FormatGroupedNumber(long long nValue) {
    CString digits;
    // The sign is left out of the digits and put back at the end, so it can't shift the grouping:
    // -123 becomes "-123", not "-,123".
    digits.Format("%lld", nValue < 0 ? -nValue : nValue);
    CString out;
    const int n = digits.GetLength();
    for (int i = 0; i < n; ++i) {
        // A comma goes before a digit when the digits left are a multiple of three: for 1234567 (n
        // = 7) that is at i = 1 and i = 4, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return nValue < 0 ? "-" + out : out;
}

// To be applied once per item, because results overlap the item codes: low byte 0x30 becomes 64,
// which is 0x40, and a second call would take that for the 15-minute item and return 80.
WORD PackageKindWordForItem(WORD nKindWord) {
    // The mask leaves out the top bit, so a word that still carries TRANSFER_FLAG is recognised
    // too; the return value keeps that bit.
    if (((nKindWord >> 8) & 0x7F) != PACKAGE_BARS) return nKindWord;
    BYTE period = 0;
    switch (nKindWord & 0xFF) {
    case 0x10:
    case 0x20: period = PERIOD_DAY; break;
    case 0x30: period = 64; break;   // 5 minutes
    case 0x40: period = 80; break;   // 15
    case 0x50: period = 96; break;   // 30
    case 0x60: period = 112; break;  // 60
    case 0x70: period = 128; break;  // 120
    case 0x80: period = PERIOD_WEEK; break;
    case 0x90: period = PERIOD_MONTH; break;
    default: return nKindWord;       // no bar file takes it; the import passes it over
    }
    return (WORD)((nKindWord & 0xFF00) | period);
}

// ---- The window ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDownloadDlg, CDialog)
    ON_MESSAGE(WM_FILE_TRANSFER, &CDownloadDlg::OnFileTransfer)
END_MESSAGE_MAP()

CDownloadDlg::CDownloadDlg(VMHANDLE hLink, CWnd** ppOwner, CWnd* pParent) : m_hLink(hLink), m_ppOwner(ppOwner) {
    // Create runs OnInitDialog, so the labels are set before the window shows. It is shown without
    // activation, which leaves the keyboard with the window the user is working in.
    if (Create(IDD, pParent)) ShowWindow(SW_SHOWNOACTIVATE);
}

BOOL CDownloadDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The overall size is not known yet; with a total of 0 the bar stays empty until the
    // TRANSFER_TOTAL reply calls SetMode again.
    SetMode(MODE_TRANSFER, 0);
    CenterWindow(m_pParentWnd);
    // FALSE tells the dialog manager not to set the focus to the first control.
    return FALSE;
}

// Starts a phase: all counts go back to zero, so bytes counted during the transfer don't carry
// over into the merge. The counts are set even when there is no window; only the texts need one.
void CDownloadDlg::SetMode(BYTE nMode, long long nOverallTotal) {
    m_nMode = nMode;
    m_nOverallTotal = nOverallTotal;
    m_nOverallDone = 0;
    m_nItemTotal = m_nItemDone = 0;
    m_bItemCounted = false;
    const ModeLabels& labels = nMode == MODE_PROCESSING ? kProcessingLabels : kTransferLabels;
    if (!m_hWnd) return;
    SetWindowText(labels.caption);
    for (int i = 0; i < 5; ++i) SetDlgItemText(kLabelIds[i], labels.labels[i]);
    ShowCounts();
}

void CDownloadDlg::ShowCounts() {
    SetDlgItemText(IDC_OVERALL_TOTAL, FormatGroupedNumber(m_nOverallTotal));
    SetDlgItemText(IDC_OVERALL_DONE, FormatGroupedNumber(m_nOverallDone));
    for (int id : {IDC_ITEM_BAR, IDC_OVERALL_BAR}) {
        CRect r = BarRect(id);
        // No background erase: OnPaint fills the whole of both bars, and erasing first would make
        // them flicker at each report.
        InvalidateRect(&r, FALSE);
    }
}

// Takes one progress record. The pointer is used only during the call, so a sender with a local
// record has to use SendMessage, as OnFileTransferData does.
LRESULT CDownloadDlg::OnFileTransfer(WPARAM wParam, LPARAM lParam) {
    const auto* record = reinterpret_cast<const FileTransferProgress*>(lParam);
    if (!record) return 0;
    const WORD code = (WORD)wParam;
    // Code 0 leaves the item text as it is, and an unchanged code is not set again.
    if (code != 0 && code != m_nShownCode) {
        m_nShownCode = code;
        SetDlgItemText(IDC_ITEM_TEXT, TransferItemText(code));
    }
    // One byte more than the field, all zero, so the text ends even when the record fills its
    // field completely.
    char text[sizeof record->text + 1] = {};
    std::memcpy(text, record->text, sizeof record->text);
    if (m_strShownRecordText != text) {
        m_strShownRecordText = text;
        SetDlgItemText(IDC_RECORD_TEXT, text);
    }
    int32_t total = 0, done = 0;
    // Copied bytewise, so the record may lie at any address.
    std::memcpy(&total, &record->total, sizeof total);
    std::memcpy(&done, &record->done, sizeof done);
    // An item reported complete twice is counted once.
    if (done < total || total != m_nItemTotal) m_bItemCounted = false;
    m_nItemTotal = total;
    m_nItemDone = done;
    // With a total of 500 and reports of 200, 500 and 500, the overall count grows by 500 at the
    // second report only; a later report of 100 clears the flag for the next item.
    if (done == total && !m_bItemCounted) {
        m_nOverallDone += total;
        m_bItemCounted = true;
    }
    ShowCounts();
    return 0;
}

// The first press drops the link, which ends the transfer; the second closes the window.
void CDownloadDlg::OnCancel() {
    if (!m_bCancelPressed) {
        m_bCancelPressed = true;
        SetDlgItemText(IDCANCEL, "关闭");
        if (m_hLink) VMDisconnect(m_hLink);
        return;
    }
    // The dialog is modeless, so it is destroyed rather than ended; PostNcDestroy then frees the
    // object.
    DestroyWindow();
}

// The place of a bar's control in client coordinates, used both to invalidate and to paint. A
// missing control gives an empty rectangle, and nothing is drawn for it.
CRect CDownloadDlg::BarRect(int nID) const {
    CRect r(0, 0, 0, 0);
    if (CWnd* pBar = GetDlgItem(nID)) {
        pBar->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

void CDownloadDlg::OnPaint() {
    CPaintDC dc(this);
    auto draw = [&](int id, long long done, long long total) {
        const CRect r = BarRect(id);
        // A total of 0 counts as nothing done, which avoids the division, and a count above the
        // total fills the bar without running past it. With 50 of 200 bytes a bar 200 wide is blue
        // for 50.
        const double fraction = total > 0 ? std::clamp((double)done / (double)total, 0.0, 1.0) : 0.0;
        const int filled = r.left + (int)(r.Width() * fraction);
        CRect doneRect(r.left, r.top, filled, r.bottom), rest(filled, r.top, r.right, r.bottom);
        dc.FillSolidRect(&doneRect, RGB(0, 0, 255));
        dc.FillSolidRect(&rest, RGB(255, 255, 255));
    };
    draw(IDC_ITEM_BAR, m_nItemDone, m_nItemTotal);
    draw(IDC_OVERALL_BAR, m_nOverallDone, m_nOverallTotal);
}

// The last call the window gets. The owner's pointer is cleared only if it still names this
// window, and then the object deletes itself, so it must have been made with new and not be used
// after DestroyWindow.
void CDownloadDlg::PostNcDestroy() {
    if (m_ppOwner && *m_ppOwner == this) *m_ppOwner = nullptr;
    delete this;
}

// ---- The frame -------------------------------------------------------------------------------

// Command 32897.
void CMainFrame::OnAfterHoursDownload() {
    // 1.
    CDownloadSettingsDlg dlg(this);
    if (dlg.DoModal() != IDOK) return;
    // 2.
    m_strPhTempDir = g_AppDir + "phtemp\\";
    if (m_strPhTempDir.GetLength() > kPhTempMax) {
        MessageBox("程序目录太长, 不能下载盘后数据!", "盘后数据下载", MB_OK);
        return;
    }
    if (!PathIsDirectory(m_strPhTempDir)) {
        CreateDirectory(m_strPhTempDir);
    } else {
        // The merge takes every *.tmp file in the folder, so packages left from an earlier
        // download would be merged again. The names are collected first and deleted after the
        // search, which keeps the folder unchanged while it is listed.
        CStringArray stale;
        CFileFind find;
        for (BOOL more = find.FindFile(m_strPhTempDir + "*.*"); more;) {
            more = find.FindNextFile();
            if (!find.IsDirectory()) stale.Add(find.GetFilePath());
        }
        for (int i = 0; i < stale.GetSize(); ++i) DeleteFile(stale[i]);
    }
    // 3.
    m_pHeldRequest.reset();
    m_nHeldRequestLen = 0;
    if (dlg.m_Request.empty()) return;
    if (m_hLink && m_bLoggedIn) {
        SendRaw(dlg.m_Request.data(), (int)dlg.m_Request.size());
        return;
    }
    // Not logged in yet: the request is copied into the frame, since dlg and its buffer go when
    // this function returns. A link that exists but has not logged in is left alone; only a
    // missing one is opened.
    m_nHeldRequestLen = (int)dlg.m_Request.size();
    m_pHeldRequest = std::make_unique<BYTE[]>(dlg.m_Request.size());
    std::memcpy(m_pHeldRequest.get(), dlg.m_Request.data(), dlg.m_Request.size());
    if (!m_hLink) OnConnect();
}

// Handles one notification of the transfer. TRANSFER_START makes the window, TRANSFER_TOTAL gives
// it the overall size, codes below TRANSFER_START are data items, and TRANSFER_END starts the
// merge.
void CMainFrame::OnFileTransferData(const VMNotifyData* pRecord) {
    const BYTE* p = pRecord->data;
    // The code word takes bytes 2 and 3, so four bytes must have arrived before it is read.
    if (!p || pRecord->done < 4) return;
    const WORD word = platform::ReadU16(p + 2);
    if (!(word & TRANSFER_FLAG)) return;
    const WORD code = word & 0x7FFF;
    if (pRecord->event == VMN_DATA_COMPLETE) {
        const int length = pRecord->total;
        if (code == TRANSFER_END) {
            if (ProfileGetInt("System", "AutoCut", 0) != 0) OnDisconnect();
            // Posted, so the long merge starts only after this notification has been dealt with.
            PostMessage(WM_AFTERHOURS_DONE, 0, 0);
            return;
        }
        if (code == TRANSFER_START) {
            if (m_pFileTransfer) m_pFileTransfer->DestroyWindow();  // clears the pointer
            m_pFileTransfer = new CDownloadDlg(m_hLink, &m_pFileTransfer, this);
        } else if (code == TRANSFER_TOTAL) {
            // The total is the 32-bit value in bytes 8 to 11, hence at least 12 bytes.
            if (m_pFileTransfer && length >= 12)
                static_cast<CDownloadDlg*>(m_pFileTransfer)->SetMode(CDownloadDlg::MODE_TRANSFER, platform::ReadU32(p + 8));
        } else if (code < TRANSFER_START && pRecord->done == length) {
            // Only a whole item becomes a package file; partial data goes no further than the
            // progress display below.
            WritePackageFile(p, length);
        }
    }
    // Partial and complete records both move the bars. With the window closed, items are still
    // stored but not shown.
    if (code < TRANSFER_START && m_pFileTransfer) {
        FileTransferProgress progress {};
        const int32_t total = pRecord->total, done = pRecord->done;
        std::memcpy(&progress.total, &total, sizeof total);
        std::memcpy(&progress.done, &done, sizeof done);
        m_pFileTransfer->SendMessage(WM_FILE_TRANSFER, code, (LPARAM)&progress);
    }
}

// One data item as a package file "ph*.tmp" of "phtemp".
void CMainFrame::WritePackageFile(const BYTE* pReply, int nLength) {
    // Without a folder no download was started here, and a reply shorter than the header can't be
    // a package.
    if (m_strPhTempDir.IsEmpty() || nLength < (int)sizeof(DataPackageHeader)) return;
    char path[MAX_PATH] = {};
    // With 0 as the number, Windows picks an unused name and creates the file, ending in ".tmp",
    // the ending OnAfterHoursDone searches for.
    if (GetTempFileName(m_strPhTempDir, "ph", 0, path) == 0) {
        WriteLogLine("After-hours package not stored: no file name in phtemp");
        return;
    }
    // A copy, because the kind word is rewritten and the received bytes are read-only here.
    std::vector<BYTE> package(pReply, pReply + nLength);
    const WORD kindWord = PackageKindWordForItem(platform::ReadU16(pReply + 2));
    std::memcpy(&package[2], &kindWord, sizeof kindWord);
    if (!ReplaceFileContents(path, package.data(), package.size()))
        WriteLogLine(CString("After-hours package not stored: ") + path);
}

LRESULT CMainFrame::OnAfterHoursDone(WPARAM, LPARAM) {
    // Closing the window before the end gives up the merge; the package files then stay until the
    // next download clears the folder.
    if (!m_pFileTransfer || m_strPhTempDir.IsEmpty()) return 0;
    const CString pattern = m_strPhTempDir + "*.tmp";
    auto* pWindow = static_cast<CDownloadDlg*>(m_pFileTransfer);
    // The overall total is now the packages' size in bytes, measured before the import begins.
    pWindow->SetMode(CDownloadDlg::MODE_PROCESSING, PackageFilesSize(pattern));
    // pWindow must not be used after this call, as the object may be deleted by then;
    // m_pFileTransfer is the pointer that gets cleared.
    ImportDataPackageFiles(pattern, pWindow->GetSafeHwnd());
    // The user may have closed the window during the merge.
    if (m_pFileTransfer) m_pFileTransfer->DestroyWindow();
    return 0;
}

/*
 * Collects the login's user, password and station, and measures the stations on a worker thread.
 * FillStationList reads the stations from the profile INI and sizes the results to match;
 * RunSpeedTest sends probes to them by number, and the results choose the selected row. The two
 * threads meet in the station arrays under the speed test's lock and in g_SpeedTestState, while
 * the worker reports to the windows by posted messages. The selection becomes the current station
 * in TakeStationChoice, which must run while the list box still exists.
 */
#include "shell/LoginDialog.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <mutex>

#include "framework/RichTextViewer.h"
#include "link/VmTcp.h"
#include "market/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/net/WinSock.h"
#include "shell/InitProgressDlg.h"
#include "shell/ProxyDialog.h"

std::atomic<BYTE> g_SpeedTestState { SPEEDTEST_IDLE };

namespace {

constexpr UINT IDD_LOGIN = 110;
constexpr int IDC_STATIONS = 1006;
constexpr int IDC_USER = 1007;
constexpr int IDC_PASSWORD = 1008;
constexpr int IDC_COMM_SETTINGS = 1001;
constexpr int IDC_PROXY = 1002;
constexpr int IDC_FIND_FASTEST = 1003;
constexpr int IDC_DISCLAIMER = 1191;
constexpr int kDeclareMaxLength = 64 * 1024;

const char kLoginStationSection[] = "行情主站";
constexpr double kVersion = 4.62;
// More stations than anybody keeps; a damaged count must not make the list endless.
constexpr int kMaxStations = 1000;

constexpr int kSpeedTestPasses = 10;
constexpr DWORD kProbeGapMs = 10;
constexpr DWORD kFirstPassLimitMs = 4000;
// Stations within this ratio of the fastest average count as fast; the least loaded wins.
constexpr double kFastEnough = 1.05;

const char kSpeedTestFailed[] =
    "“找最快主站”失败! 请检查您的防火墙设置:\r\n本系统测速还需使用比主站端口大1的UDP端口\r\n\r\n"
    "如果您的防火墙刚设置过,请重新“找最快主站”";

CString ProfileKey(const char* pszFormat, int n) {
    CString key;
    key.Format(pszFormat, n);
    return key;
}

int StationInt(const char* pszKey, int def) { return (int)ProfileGetInt(kLoginStationSection, pszKey, def); }

// A station that answered and is not full.
bool Eligible(const ST_TestSpeedResult& r) {
    // A limit of 0 means no limit. Otherwise a load equal to the limit is already full: limit 500
    // with load 499 passes, with load 500 it does not.
    return r.replies > 0 && (r.stationLimit == 0 || (int32_t)r.stationLimit > (int32_t)r.stationLoad);
}

CString DottedAddress(IN_ADDR addr) {
    // s_addr is in network order, so its bytes in memory already run from the first part of the
    // dotted address to the last, whatever the processor's byte order.
    const auto* b = reinterpret_cast<const BYTE*>(&addr.s_addr);
    CString text;
    text.Format("%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

}  // namespace

CLoginDialog::CLoginDialog(const char* pszUser, const char* pszPassword, CWnd* pParent)
    : CDialog(IDD_LOGIN, pParent), m_strUser(pszUser), m_strPassword(pszPassword) {
    g_SpeedTestState = SPEEDTEST_IDLE;
}

CLoginDialog::~CLoginDialog() {
    // The worker first: it reads the station list and the results.
    m_pSpeedTest.reset();
    m_pProgress.reset();
}

void CLoginDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STATIONS, m_StationList);
    DDX_Text(pDX, IDC_USER, m_strUser);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
}

BOOL CLoginDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CString caption;
    caption.Format("Lirano信息 新一代财经资讯系统 V%.2f", kVersion);
    SetWindowText(caption);
    m_hUserEdit = ::GetDlgItem(m_hWnd, IDC_USER);
    m_hPasswordEdit = ::GetDlgItem(m_hWnd, IDC_PASSWORD);
    m_StationList.SetItemHeight(0, m_StationList.GetItemHeight(0) * 4 / 3);

    FillStationList();
    GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));

    // Made after the first FillStationList, so the results and their count exist. It gets the
    // address of m_pResults, because a refill may move the results.
    m_pSpeedTest = std::make_unique<CUdpTestSpeed>(&m_pResults, m_nResultCount, this, m_nSpeedTestPort);
    // The first login dialog looks for the fastest station by itself.
    if (StationInt("TestSpeed", -1) == -1 && StartFindFastestStation()) {
        // Written only once a worker has started, so a start that failed is tried again by the
        // next login dialog.
        ProfileWriteInt(kLoginStationSection, "TestSpeed", 1);
    }
    return FALSE;  // the focus is set
}

void CLoginDialog::FillStationList() {
    // Under the speed test's lock: its worker reads the addresses and its socket counts echoes
    // into the results.
    std::unique_lock<std::recursive_mutex> lock;
    if (m_pSpeedTest) lock = std::unique_lock(m_pSpeedTest->Lock());
    m_StationList.ResetContent();
    m_StationAddress.RemoveAll();
    m_StationPort.RemoveAll();
    // A missing count gives 0 and an empty list; -3 becomes 0 and 5000 becomes 1000.
    int count = std::clamp(StationInt("可选站数", 0), 0, kMaxStations);
    for (int n = 0; n < count; ++n) {
        CString line;
        line.Format("%2d\t", n + 1);
        m_StationList.AddString(line + ProfileGetString(kLoginStationSection, ProfileKey("Name%d", n), ""));
        m_StationAddress.Add(ProfileGetString(kLoginStationSection, ProfileKey("Address%d", n), ""));
        m_StationPort.Add(StationInt(ProfileKey("Port%d", n), 0));
    }
    m_nInitialStation = StationInt("当前站", -1);
    m_StationList.SetCurSel(m_nInitialStation);
    ++m_nListGeneration;
    m_Results.assign((size_t)count, ST_TestSpeedResult {});
    m_pResults = count > 0 ? m_Results.data() : nullptr;
    m_nResultCount = count;
    if (m_pSpeedTest) m_pSpeedTest->SetCount(count);
}

// The selection becomes the current station; "当前站" is written only when it changed.
void CLoginDialog::TakeStationChoice() {
    g_CurStationIndex = m_nChosenStation = m_StationList.GetCurSel();
    if (g_CurStationIndex != m_nInitialStation) ProfileWriteInt(kLoginStationSection, "当前站", g_CurStationIndex);
}

CString CLoginDialog::GetStationAddress() const {
    // The lock stays empty when there is no speed test. That is the case after the dialog has
    // closed: OnDestroy has ended the worker, so the arrays are no longer shared.
    std::unique_lock<std::recursive_mutex> lock;
    if (m_pSpeedTest) lock = std::unique_lock(m_pSpeedTest->Lock());
    return m_nChosenStation >= 0 && m_nChosenStation < m_StationAddress.GetSize() ? m_StationAddress[m_nChosenStation]
                                                                                 : CString();
}

UINT CLoginDialog::GetStationPort() const {
    std::unique_lock<std::recursive_mutex> lock;
    if (m_pSpeedTest) lock = std::unique_lock(m_pSpeedTest->Lock());
    return m_nChosenStation >= 0 && m_nChosenStation < m_StationPort.GetSize() ? (UINT)m_StationPort[m_nChosenStation]
                                                                              : 0;
}

BOOL CLoginDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (lParam && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_COMM_SETTINGS: OnCommSettings(); return TRUE;
        case IDC_PROXY: OnProxy(); return TRUE;
        case IDC_FIND_FASTEST: StartFindFastestStation(); return TRUE;
        case IDC_DISCLAIMER: OnDisclaimer(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CLoginDialog::OnCommSettings() {
    // Comes first, so that a changed selection is in the INI when FillStationList reads "当前站"
    // back; otherwise the refill would return to the old row.
    TakeStationChoice();
    BOOL bOk = VMSetCommOptions(kLoginStationSection, m_hWnd) == 1;
    if (bOk) m_bSettingsChanged = TRUE;
    // Additions and deletions are written even when the settings are cancelled: the list must
    // show what the connect will read.
    FillStationList();
}

void CLoginDialog::OnProxy() {
    CProxyDialog dlg(this);
    dlg.DoModal();
}

void CLoginDialog::OnDisclaimer() {
    ShowTextFile("免责声明", g_DeclarePath, kDeclareMaxLength);
}

BOOL CLoginDialog::StartFindFastestStation() {
    if (g_SpeedTestState != SPEEDTEST_IDLE || !m_pSpeedTest) return FALSE;
    m_pProgress.reset();
    m_pProgress = std::make_unique<CInitProgressDlg>("正在找最快主站, 请稍候...", this);
    // Set before the worker starts, as the worker's first act is to move STARTING to RUNNING; set
    // afterwards, it could overwrite the worker's own state.
    g_SpeedTestState = SPEEDTEST_STARTING;
    CUdpTestSpeed* pTest = m_pSpeedTest.get();
    HWND hDialog = m_hWnd;
    HWND hProgress = m_pProgress->GetSafeHwnd();
    if (!pTest->StartWorker([this, pTest, hDialog, hProgress] { RunSpeedTest(pTest, hDialog, hProgress); })) {
        // Without this, OK and Cancel would go on asking a worker that does not exist to stop, and
        // neither could close the dialog.
        g_SpeedTestState = SPEEDTEST_IDLE;
        m_pProgress.reset();
        return FALSE;
    }
    return TRUE;
}

void CLoginDialog::RunSpeedTest(CUdpTestSpeed* pTest, HWND hDialog, HWND hProgress) {
    // A stop asked before the worker got going is kept.
    BYTE starting = SPEEDTEST_STARTING;
    g_SpeedTestState.compare_exchange_strong(starting, SPEEDTEST_RUNNING);
    pTest->ResetResults();
    BOOL bFinished = TRUE;
    float fFraction = 0;
    DWORD dwStart = 0;
    for (int pass = 1; pass <= kSpeedTestPasses; ++pass) {
        // A stop leaves bFinished TRUE, so the progress window goes away without the failure
        // message.
        if (g_SpeedTestState == SPEEDTEST_STOP || pTest->IsStopRequested()) break;
        if (pass == 1) dwStart = GetTickCount();
        for (int j = 0; !pTest->IsStopRequested(); ++j) {
            int count;
            {
                std::lock_guard lock(pTest->Lock());
                count = m_StationAddress.GetSize();
            }
            if (j >= count) break;
            // Each of the ten passes adds 0.1 in all: with 20 stations a probe adds 0.005.
            // Rounding, or a list that grows during a pass, can bring the sum to 1, and it then
            // starts again from 0.
            fFraction += 0.1f / (float)count;
            if (fFraction >= 1.0f) fFraction = 0;
            CInitProgressDlg::PostFraction(hProgress, fFraction);
            SendProbe(pTest, j, pass);
            Sleep(kProbeGapMs);
        }
        // Sending that blocks (host names not resolving, a firewall) makes the test meaningless.
        if (pass == 1 && GetTickCount() - dwStart > kFirstPassLimitMs) {
            bFinished = FALSE;
            break;
        }
    }
    // Idle before the message is posted, so that OK and Cancel close the dialog again by the time
    // it handles the result.
    g_SpeedTestState = SPEEDTEST_IDLE;
    ::PostMessage(hDialog, WM_SPEEDTEST_DONE, (WPARAM)bFinished, 0);
}

void CLoginDialog::SendProbe(CUdpTestSpeed* pTest, int nIndex, int nPass) {
    CString host;
    UINT port = 0;
    unsigned generation;
    {
        std::lock_guard lock(pTest->Lock());
        if (nIndex >= m_StationAddress.GetSize()) return;
        host = m_StationAddress[nIndex];
        port = (UINT)m_StationPort[nIndex];
        generation = m_nListGeneration;
    }
    // A host name is resolved outside the lock: the GUI thread counts echoes under it.
    IN_ADDR addr {};
    // A dotted address is converted directly; anything else gives INADDR_NONE and is looked up as
    // a host name. A name that does not resolve is skipped for this pass and tried again in the
    // next.
    addr.s_addr = inet_addr(host);
    if (addr.s_addr == INADDR_NONE && !ResolveHostName(host, &addr)) return;
    std::lock_guard lock(pTest->Lock());
    // A probe read in generation 3 is dropped when the list is now in generation 4: its number
    // could credit the echo to another station.
    if (generation != m_nListGeneration) return;  // the list was refilled meanwhile
    pTest->SendProbe(nIndex, (int16_t)nPass, DottedAddress(addr), port);
}

LRESULT CLoginDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SPEEDTEST_DONE:
        OnSpeedTestDone((BOOL)wParam);
        return 0;
    case WM_SPEEDTEST_RESULT:
        ChooseFastestStation();
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

void CLoginDialog::OnSpeedTestDone(BOOL bFinished) {
    m_pProgress.reset();
    if (!bFinished) MessageBox(kSpeedTestFailed, nullptr, MB_OK);
}

int PickFastestStation(const ST_TestSpeedResult* pResults, int nCount) {
    double best = FLT_MAX;
    int pick = -1;
    DWORD pickLoad = 0;
    for (int i = 0; i < nCount; ++i) {
        const ST_TestSpeedResult& r = pResults[i];
        if (Eligible(r) && r.averageMs < best) {
            best = r.averageMs;
            pick = i;
            pickLoad = r.stationLoad;
        }
    }
    if (pick < 0) return -1;
    // Among the stations about as fast as the fastest, the least loaded.
    const int fastest = pick;
    // best stays fixed during this pass, so the 5 % is measured from the fastest station and
    // cannot creep. With averages 20, 20.8 and 22 and loads 300, 100 and 10 the second station
    // wins: 20.8 / 20 is 1.04 and 100 is below 300, while 22 / 20 is 1.1.
    for (int i = 0; i < nCount; ++i) {
        const ST_TestSpeedResult& r = pResults[i];
        if (i == fastest || !Eligible(r)) continue;
        // A best of 0 makes the quotient infinite or not a number; both fail the comparison, so
        // the fastest station stays.
        if (r.averageMs / best < kFastEnough && r.stationLoad < pickLoad) {
            pick = i;
            pickLoad = r.stationLoad;
        }
    }
    return pick;
}

// Moves only the selection in the list; the station becomes current when TakeStationChoice runs.
// With no eligible result the selection stays as it is.
void CLoginDialog::ChooseFastestStation() {
    if (!m_pSpeedTest) return;
    std::lock_guard lock(m_pSpeedTest->Lock());
    int pick = PickFastestStation(m_pResults, m_nResultCount);
    if (pick >= 0) m_StationList.SetCurSel(pick);
}

// Runs before the dialog's own key handling, which would take Enter for the default button;
// returning TRUE keeps the key from going further.
BOOL CLoginDialog::PreTranslateMessage(MSG* pMsg) {
    // In the two edits Enter and Down go to the next control, Up to the previous one.
    if (pMsg->message == WM_KEYDOWN && (pMsg->hwnd == m_hUserEdit || pMsg->hwnd == m_hPasswordEdit)) {
        switch (pMsg->wParam) {
        case VK_RETURN:
        case VK_DOWN:
            NextDlgCtrl();
            return TRUE;
        case VK_UP:
            PrevDlgCtrl();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CLoginDialog::OnOK() {
    // During a test OK stops it; the dialog stays for the result.
    if (g_SpeedTestState != SPEEDTEST_IDLE) {
        // The dialog stays open until the worker has set the state back to idle, so pressing OK
        // again before that only repeats the request.
        g_SpeedTestState = SPEEDTEST_STOP;
        return;
    }
    if (!UpdateData(TRUE)) return;
    TakeStationChoice();
    EndDialog(IDOK);
}

void CLoginDialog::OnCancel() {
    if (g_SpeedTestState != SPEEDTEST_IDLE) {
        g_SpeedTestState = SPEEDTEST_STOP;
        return;
    }
    CDialog::OnCancel();
}

void CLoginDialog::OnDestroy() {
    // The test and its window go with the dialog; the worker is waited for.
    m_pSpeedTest.reset();
    m_pProgress.reset();
    CDialog::OnDestroy();
}

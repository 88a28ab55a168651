// The station's replies through the running client: the client starts once in a fresh copy of
// dist/, logs in to the station simulator on loopback and shows a few pages side by side, one
// to a pane of a screen the size of the window that one page had, each page opened as a switch
// opens it; each input is a run of frames that the frame takes as its link's complete data
// replies, then one frame tick, one quote refresh of the input's page and what the client has
// queued meanwhile (the station's own answers among it). Nothing is painted.
//
// Input: byte 0 picks the page; then records {u16 length,
// u8 flags, length bytes}. Flags bit 0 puts the page id, requester and sequence number of the
// page's last request into the frame (so the page takes it as the answer to its own request),
// bit 1 its type as well.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "framework/BasePageView.h"
#include "link/VmTcp.h"
#include "market/AppMessages.h"
#include "market/RequestHeader.h"
#include "platform/afx/View.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "shell/ClientApp.h"
#include "shell/MainFrame.h"
#include "shell/ScreenFile.h"
#include "shell/VmSplitWnd.h"
#include "tests/fuzz/FuzzNoPaint.h"
#include "tools/station/StationServer.h"

namespace {

struct PageChoice {
    uint16_t pageId;
    uint32_t subId;
    BYTE market;
    const char* code;
};
// Tick, one-minute and day charts of a contract, the stock minute chart, a stock day chart and
// the quote list; the deal, per-price and index minute tables, the big-order list, the index
// trend, lead, rise-and-fall and overview pages, two rankings, the news page and an index's
// minute chart.
const PageChoice kPages[] = {
    { 0x8060, 0, '0', "rb0000" },  { 0x8063, 5, '0', "rb0000" }, { 0x8063, 12, '0', "rb0000" },
    { 96, 0, 0x11, "600000" },     { 99, 12, 0x11, "600000" },   { 114, 0, 0, "" },
    { 97, 0, 0x11, "600000" },     { 98, 0, 0x11, "600000" },    { 48, 0, 0x10, "0A0001" },
    { 64, 0, 0, "" },              { 16, 0, 0x10, "0A0001" },    { 19, 0, 0x10, "0A0001" },
    { 21, 0, 0x10, "0A0001" },     { 47, 0, 0x10, "0A0001" },    { 272, 0x40, 0x11, "" },
    { 272, 'A', 0x11, "" },        { 144, 0, 0, "" },            { 96, 0, 0x10, "0A0001" },
};

constexpr int kPageCount = (int)(sizeof kPages / sizeof kPages[0]);
constexpr int kColumns = 6;  // of the screen's panes, in rows of this many
constexpr int kListPage = 5;  // the quote list

std::unique_ptr<CClientApp> g_App;
std::unique_ptr<CStationServer> g_Station;
CMainFrame* g_pFrame = nullptr;
HWND g_Panes[kPageCount] {};         // the leaf splitter of each page's pane
uint16_t g_PageIds[kPageCount] {};   // the page id each pane's view took when opened
// The last request of each requester, taken from the station's log as it grows.
std::map<uint32_t, std::vector<BYTE>> g_LastAsked;

int AnswerLogin(CWnd*, const char*, const char*, LoginDialogResult& out) {
    out.strUser = "trader";
    out.strPassword = "pass123";
    return IDOK;
}

void Profile(const std::filesystem::path& folder, const char* section, const char* key, const char* value) {
    WritePrivateProfileString(section, key, value, (folder / "vmClient.INI").c_str());
}

PageDescriptor DescriptorOf(int n) {
    const PageChoice& c = kPages[n];
    PageDescriptor pd;
    InitPageDescriptor(&pd);
    pd.pageId = c.pageId;
    pd.subId = c.subId;
    pd.code.key.market = c.market;
    std::memcpy(pd.code.key.code, c.code, std::strlen(c.code));
    return pd;
}

CBasePageView* ViewOfPane(HWND hPane) {
    auto* pLeaf = ::IsWindow(hPane) ? DYNAMIC_DOWNCAST(CVmSplitWnd, CWnd::FromHandlePermanent(hPane)) : nullptr;
    return pLeaf ? DYNAMIC_DOWNCAST(CBasePageView, pLeaf->GetLeafView()) : nullptr;
}

// Page n opened in the pane as a switch opens it, the pane made the active one; the page id its
// view took (a page that cannot be shown leaves a blank one).
uint16_t OpenPage(HWND hPane, int n) {
    CBasePageView* pView = ViewOfPane(hPane);
    if (!pView) return 0;
    g_pFrame->SetActiveView(pView);
    g_pFrame->m_PendingPage = DescriptorOf(n);
    g_pFrame->SwitchPage();
    pView = ViewOfPane(hPane);
    return pView ? pView->m_Page.pageId : 0;
}

// A screen of the pages, kColumns to a row, each pane the size of the page area the maximised
// window has; the window grows to hold them.
void ShowAllPages(const std::filesystem::path& folder) {
    CRect area, frame;
    g_pFrame->m_pRootSplitter->GetClientRect(area);
    g_pFrame->GetWindowRect(frame);
    const int nRows = (kPageCount + kColumns - 1) / kColumns;
    g_pFrame->ShowWindow(SW_RESTORE);
    g_pFrame->MoveWindow(0, 0, frame.Width() + (kColumns - 1) * area.Width(), frame.Height() + (nRows - 1) * area.Height());
    CRect screen;
    g_pFrame->m_pRootSplitter->GetClientRect(screen);
    std::vector<BYTE> bytes;
    AppendScreenHeader(bytes, screen.Width(), screen.Height());
    const auto node = [&bytes](uint32_t flags, int n, int32_t size) {
        const ScreenRecordHeader header { (uint32_t)(sizeof(ScreenRecordHeader) + 4 * n), flags };
        bytes.insert(bytes.end(), (const BYTE*)&header, (const BYTE*)&header + sizeof header);
        for (int i = 0; i < n; ++i) bytes.insert(bytes.end(), (const BYTE*)&size, (const BYTE*)&size + 4);
    };
    node(SCREEN_ROWS, nRows, area.Height());
    for (int row = 0; row < nRows; ++row) {
        const int nFirst = row * kColumns, nCount = std::min(kColumns, kPageCount - nFirst);
        node(SCREEN_COLUMNS, nCount, area.Width());
        for (int i = nFirst; i < nFirst + nCount; ++i) {
            ScreenLeafRecord leaf {};
            leaf.header = { sizeof leaf, SCREEN_LEAF };
            leaf.page = DescriptorOf(i);
            bytes.insert(bytes.end(), (const BYTE*)&leaf, (const BYTE*)&leaf + sizeof leaf);
        }
    }
    const std::filesystem::path path = folder / "fuzz.scr";
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    if (!g_pFrame->LoadScreen(path.c_str())) std::abort();
    CVmSplitWnd* pRows = g_pFrame->m_pRootSplitter->GetChild(0);
    for (int row = 0; pRows && row < nRows; ++row) {
        CVmSplitWnd* pRow = pRows->GetChild(row);
        for (int col = 0; pRow && col < kColumns && row * kColumns + col < kPageCount; ++col) {
            CVmSplitWnd* pLeaf = pRow->GetChild(col);
            g_Panes[row * kColumns + col] = pLeaf ? pLeaf->GetSafeHwnd() : nullptr;
        }
    }
    for (int n = 0; n < kPageCount; ++n) {
        if (!ViewOfPane(g_Panes[n])) std::abort();
        g_PageIds[n] = OpenPage(g_Panes[n], n);
    }
    // The pages' first answers come from the station.
    platform::PumpUntil([] { return false; }, 2000);
    // The first pane goes from the quote list to every page once, as switching did, so that what
    // a switch carries from page to page, and what a page opened again asks of what it kept, is
    // walked too; it ends on its own page.
    for (int n = 0; n < kPageCount; ++n) {
        OpenPage(g_Panes[0], kListPage);
        g_PageIds[0] = OpenPage(g_Panes[0], n);
        platform::PumpUntil([] { return false; }, 60);
    }
}

// The input's page, opened again when something put another in its pane. Its pane is not made
// the active one: that only redraws the panes' borders and moves the keyboard.
CBasePageView* PageView(int n) {
    CBasePageView* pView = ViewOfPane(g_Panes[n]);
    if (!pView || pView->m_Page.pageId != g_PageIds[n]) {
        g_PageIds[n] = OpenPage(g_Panes[n], n);
        pView = ViewOfPane(g_Panes[n]);
    }
    return pView;
}

// The requests the station took since the last look, kept by requester.
void TakeRequests() {
    for (std::vector<BYTE>& frame : g_Station->Frames()) {
        if (frame.size() < sizeof(RequestHeader)) continue;
        uint32_t nRequester;
        std::memcpy(&nRequester, frame.data() + offsetof(RequestHeader, requester), sizeof nRequester);
        g_LastAsked[nRequester] = std::move(frame);
    }
    g_Station->ClearLog();
}

void Deliver(std::vector<BYTE>& frame) {
    VMNotifyData notify {};
    notify.size = sizeof notify;
    notify.kind = VMN_DATA;
    notify.connection = g_pFrame->m_hLink;
    notify.event = VMN_DATA_COMPLETE;
    notify.total = notify.done = (int32_t)frame.size();
    notify.data = frame.data();
    g_pFrame->SendMessage(g_WmLinkNotify, 0, (LPARAM)&notify);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TZ", "Asia/Shanghai", 1);
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lirano-fuzz-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::copy(std::filesystem::path(LIRANO_SOURCE_DIR) / "dist", folder,
                          std::filesystem::copy_options::recursive);
    // A copy for every run would pile up.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    std::filesystem::current_path(folder);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    platform::EnsureApplication();
    StopFuzzPainting();
    platform::SetMessageBoxHook([](const CString&, const CString&, UINT) { return IDOK; });
    platform::SetModalDialogHook([](CWnd* pDialog) { static_cast<CDialog*>(pDialog)->EndDialog(IDCANCEL); });
    g_pfnRunLoginDialog = &AnswerLogin;
    platform::SetFakeClock(CTime(2026, 3, 10, 10, 0, 0).GetTime(), 1000000);

    StationConfig config;
    config.nQuoteIntervalMs = 0;
    g_Station = std::make_unique<CStationServer>(config);
    if (!g_Station->Start(0)) std::abort();
    CString port;
    port.Format("%u", g_Station->Port());
    Profile(folder, "System", "LrMultiRun", "62817");
    Profile(folder, "行情主站", "可选站数", "1");
    Profile(folder, "行情主站", "当前站", "0");
    Profile(folder, "行情主站", "Address0", "127.0.0.1");
    Profile(folder, "行情主站", "Port0", port);
    Profile(folder, "System", "UpdateLink", "http://127.0.0.1:9/update/KOVA.exe");
    Profile(folder, "System", "DeltaUpdLink", "http://127.0.0.1:9/update/KOVA_delta.exe");

    g_App = std::make_unique<CClientApp>();
    char name[] = "vmClient";
    char* argv[] = { name, nullptr };
    g_App->SetCommandLine(1, argv);
    if (!g_App->InitInstance()) std::abort();
    g_pFrame = GetMainFrame();
    if (!g_pFrame || !platform::PumpUntil([] { return g_pFrame->m_bLoggedIn && !g_pFrame->m_bFuturesInitPending; }, 20000))
        std::abort();
    // The futures data posted the start screen's load: it goes before the screen of the pages.
    platform::PumpUntil([] { return false; }, 300);
    ShowAllPages(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !g_pFrame) return 0;
    CBasePageView* pView = PageView(data[0] % kPageCount);
    if (!pView) return 0;
    const HWND hView = pView->GetSafeHwnd();
    const DWORD nRequester = pView->m_nRequesterId;
    TakeRequests();
    size_t at = 1;
    for (int records = 0; records < 64 && at + 3 <= size; ++records) {
        const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 3);
        const BYTE flags = data[at + 2];
        std::vector<BYTE> frame(data + at + 3, data + at + 3 + length);
        at += 3 + length;
        const auto asked = g_LastAsked.find(nRequester);
        if ((flags & 3) && frame.size() >= sizeof(RequestHeader) && asked != g_LastAsked.end()) {
            const size_t from = (flags & 2) ? 0 : 2;
            std::memcpy(frame.data() + from, asked->second.data() + from, 10 - from);
        }
        Deliver(frame);
    }
    g_pFrame->SendMessage(WM_TIMER, FRAME_TIMER_ID, 0);
    if (::IsWindow(hView)) ::SendMessage(hView, WM_QUOTES_UPDATED, 0, 0);
    platform::ProcessPendingEvents();
    return 0;
}

// The station's replies through the running client: the client starts once in a fresh copy of
// dist/, logs in to the station simulator on loopback and shows one of a few pages; each input
// is a run of frames that the frame takes as its link's complete data replies, then one frame
// tick and one quote refresh.
//
// Input: byte 0 picks the page; then records {u16 length, u8 flags, length bytes}. Flags bit 0
// puts the page id, requester and sequence number of the client's last request into the
// frame (so a page takes it as the answer to its own request), bit 1 its type as well.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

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

std::unique_ptr<CClientApp> g_App;
std::unique_ptr<CStationServer> g_Station;
CMainFrame* g_pFrame = nullptr;
int g_nPage = -1;

int AnswerLogin(CWnd*, const char*, const char*, LoginDialogResult& out) {
    out.strUser = "trader";
    out.strPassword = "pass123";
    return IDOK;
}

void Profile(const std::filesystem::path& folder, const char* section, const char* key, const char* value) {
    WritePrivateProfileString(section, key, value, (folder / "vmClient.INI").c_str());
}

void ShowPage(int n) {
    if (n == g_nPage) return;
    const PageChoice& c = kPages[n];
    PageDescriptor& pd = g_pFrame->m_PendingPage;
    InitPageDescriptor(&pd);
    pd.pageId = c.pageId;
    pd.subId = c.subId;
    pd.code.key.market = c.market;
    std::memcpy(pd.code.key.code, c.code, std::strlen(c.code));
    g_pFrame->SwitchPage();
    g_nPage = n;
    // The page's first answers come from the station.
    platform::PumpUntil([] { return false; }, 60);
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
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lirano-fuzz-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::copy(std::filesystem::path(LIRANO_SOURCE_DIR) / "dist", folder,
                          std::filesystem::copy_options::recursive);
    std::filesystem::current_path(folder);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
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
    ShowPage(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !g_pFrame) return 0;
    ShowPage(data[0] % (int)(sizeof kPages / sizeof kPages[0]));
    size_t at = 1;
    for (int records = 0; records < 64 && at + 3 <= size; ++records) {
        const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 3);
        const BYTE flags = data[at + 2];
        std::vector<BYTE> frame(data + at + 3, data + at + 3 + length);
        at += 3 + length;
        const std::vector<std::vector<BYTE>> asked = g_Station->Frames();
        if ((flags & 3) && frame.size() >= sizeof(RequestHeader) && !asked.empty() &&
            asked.back().size() >= sizeof(RequestHeader)) {
            const size_t from = (flags & 2) ? 0 : 2;
            std::memcpy(frame.data() + from, asked.back().data() + from, 10 - from);
        }
        Deliver(frame);
    }
    g_pFrame->SendMessage(WM_TIMER, FRAME_TIMER_ID, 0);
    if (CView* pView = g_pFrame->GetActiveView()) pView->SendMessage(WM_QUOTES_UPDATED, 0, 0);
    return 0;
}

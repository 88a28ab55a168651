#include "tests/fuzz/FuzzTradeBar.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/InstrumentLookup.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Gbk.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "resources/Resources.h"
#include "tests/fuzz/FuzzNoPaint.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/trading/SinkHost.h"
#include "trading/book/TradeEvents.h"
#include "trading/book/TradeGlobals.h"

namespace {

// The frame as the bar reaches it: notices are taken and freed as the frame does.
class CFuzzFrameSink : public CWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_FRAME_NOTICE) {
            if (wParam == FRAME_NOTICE_ERROR) TakeErrorNoticeText();
            else if (wParam == FRAME_NOTICE_TEXT || wParam == FRAME_NOTICE_ERROR_BOX) FreeTradeNotice(reinterpret_cast<BYTE*>(lParam));
            return 0;
        }
        if (message == WM_FRAME_COMMAND || message == WM_PLAY_BEEP) return 0;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// What the library's thread told the bar: error answers shown to the user, login failures and
// drops posted. Only a mark, a failed login or a drop wakes a waiting target: woken at every
// error answer of an input, it would take the core from the library's thread once a frame.
struct CtpReports {
    std::mutex lock;
    std::condition_variable changed;
    int nCount { 0 };
    int32_t nMark { 0 };

    void Add(int32_t nErrorId = 0) {
        const bool bEnds = nErrorId == 0 || (nErrorId & kFuzzCtpMark);
        {
            std::lock_guard<std::mutex> hold(lock);
            ++nCount;
            if ((nErrorId & kFuzzCtpMark) && nErrorId > nMark) nMark = nErrorId;
        }
        if (bEnds) changed.notify_all();
    }
} g_CtpReports;

volatile size_t g_nShownLength = 0;

// The bar without its modal windows (a statement is refused at once, as the answered box
// refused it, without a window made for every input) nor its text viewers, and with its CTP
// reports counted.
class CFuzzBar : public CTradeBar {
public:
    bool AskSettlementConfirmation(int, const char*) override { return false; }
    // The text is decoded as the viewer would show it, into no window.
    void ShowTextWindow(const char* pszText, const char*, BYTE) override {
        if (pszText) g_nShownLength = platform::GbkToUtf8(pszText).size();
    }
    void ReportCtpError(BYTE nBrokerIndex, const char* pszAccountId, const CThostFtdcRspInfoField* pInfo, BYTE nKind) override {
        // The target's own mark is no error of the input: shown, it added 300 blocks to every
        // input's features and a message's work.
        if (!pInfo || !(pInfo->ErrorID & kFuzzCtpMark)) CTradeBar::ReportCtpError(nBrokerIndex, pszAccountId, pInfo, nKind);
        g_CtpReports.Add(pInfo ? pInfo->ErrorID : 0);
    }
    void PostToBar(UINT message, WPARAM wParam, LPARAM lParam) override {
        CTradeBar::PostToBar(message, wParam, lParam);
        if (message == WM_TRADE_EVENT && (wParam == TRADE_EVENT_LOGIN_FAILED || wParam == TRADE_EVENT_DISCONNECTED)) g_CtpReports.Add();
    }
};

}  // namespace

void SetUpFuzzProcess() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TZ", "Asia/Shanghai", 1);
    platform::EnsureApplication();
    StopFuzzPainting();
    RegisterResources();
    platform::SetMessageBoxHook([](const CString&, const CString&, UINT) { return IDOK; });
    platform::SetModalDialogHook([](CWnd* pDialog) { pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    platform::SetFakeClock(CTime(2026, 3, 10, 10, 0, 0).GetTime(), 1000);
}

std::string MakeFuzzTradeFolder(const char* pszName) {
    // In memory where the system has a folder there: inputs read and write the INI, the book's
    // files and the flows, and a disk's renames took a millisecond each. Gone at exit.
    static std::filesystem::path folder;
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    folder = base / (std::string("lirano-fuzz-") + pszName + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    g_TradeIniPath = (folder / "LrTrade.ini").c_str();
    // An INI that is not there is looked for under every case of its name at each read.
    std::ofstream(folder / "LrTrade.ini").put('\n');
    g_Trade2Dir = (folder.string() + "/LrTrade2/").c_str();
    g_TradeDir = (folder.string() + "/LrTrade/").c_str();
    // The logs take a line per error and dropped packet: with no file named, the lines are made
    // and written nowhere.
    g_TradeErrLogPath = "";
    g_LogPath = "";
    return folder.string();
}

std::string InstallFuzzContracts(const std::vector<BrokerInstrument>& instruments,
                                 const std::function<char(const BrokerInstrument&)>& marketOf) {
    FuturesTableBuilder tables;
    std::string first;
    for (const BrokerInstrument& in : instruments) {
        const char market = marketOf(in);
        if (!market || in.productClass != THOST_FTDC_PC_Futures || in.id.size() > 6) continue;
        if (first.empty()) first = in.id;
        tables.AddFutures((BYTE)market, in.id.c_str(), "模拟合约", in.id.c_str(), 1);
    }
    tables.Install();
    return first;
}

CTradeBar* MakeFuzzTradeBar() {
    auto* pFrame = new CFuzzFrameSink();
    if (!pFrame->CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 900, 600, nullptr, nullptr)) std::abort();
    new SinkHost(pFrame->GetSafeHwnd());
    auto* pBar = new CFuzzBar();
    if (!pBar->Create(pFrame, TRADE_BAR_ID, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, TRADE_BAR_ID, 1)) std::abort();
    PumpFuzz([] { return false; }, 100);
    // The message line is only shown: the messages still queue and are taken as they come.
    pBar->m_ctlMessageLine.DestroyWindow();
    // Small steps for the order and fill lists, which the login's book load frees and makes again.
    g_TradeArrayGrowBy[0] = g_TradeArrayGrowBy[1] = 64;
    return pBar;
}

bool PumpFuzz(const std::function<bool()>& done, int ms) {
    // Sleeps until something is posted (or a short while for what other threads do without a
    // post): a loop that spins would take the one core from the threads it waits for.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        platform::ProcessPendingEvents(2);
    }
    return true;
}

int FuzzCtpReports() {
    std::lock_guard<std::mutex> hold(g_CtpReports.lock);
    return g_CtpReports.nCount;
}

int32_t FuzzCtpMarkSeen() {
    std::lock_guard<std::mutex> hold(g_CtpReports.lock);
    return g_CtpReports.nMark;
}

bool WaitForFuzzCtpReport(int nAfter, int ms) {
    std::unique_lock<std::mutex> hold(g_CtpReports.lock);
    return g_CtpReports.changed.wait_for(hold, std::chrono::milliseconds(ms), [nAfter] { return g_CtpReports.nCount > nAfter; });
}

// The lists keep their room: the book's steps make each a large block, which a fresh allocation
// for every input would map and fault in again.
void ClearFuzzBook(CTradeBar& bar) {
    {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        bar.m_arOrders.RemoveAt(0, bar.m_arOrders.GetSize());
    }
    {
        CSingleLock lock(&bar.m_mtxFills, TRUE);
        bar.m_arFills.RemoveAt(0, bar.m_arFills.GetSize());
    }
    {
        CSingleLock lock(&bar.m_mtxPositions, TRUE);
        bar.m_arPositions.RemoveAt(0, bar.m_arPositions.GetSize());
    }
    CSingleLock lock(&bar.m_mtxHeldPackets, TRUE);
    bar.m_lstHeldPackets.clear();
}

void StopFuzzBarClock(CTradeBar& bar) { bar.KillTimer(TRADE_BAR_TIMER); }

void TickFuzzBar(CTradeBar& bar) {
    // A tick of the 200 ms steps alone, then one that runs the once-a-second steps too.
    bar.m_nTickDivider = 3;
    for (int i = 0; i < 2; ++i) {
        platform::AdvanceFakeClock(TRADE_BAR_TIMER);
        bar.SendMessage(WM_TIMER, TRADE_BAR_TIMER, 0);
    }
    DeleteFuzzDeferred();
}

void SendFuzzOrder(CTradeBar& bar, AccountRecord& account, const std::string& instrumentId, int lots, BYTE flags, double price) {
    CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
    OrderRecord& o = *bar.AppendOrder();
    FindContractByInstrumentId(&o.code, instrumentId.c_str());
    o.accountKey = account.accountKey;
    o.market = (char)o.code.key.market;
    std::strncpy(o.instrumentId, instrumentId.c_str(), sizeof o.instrumentId - 1);
    o.flags = flags;
    o.price = price;
    o.lots = lots;
    bar.SendOrder(o, account);
}

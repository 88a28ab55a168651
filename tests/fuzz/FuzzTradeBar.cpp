#include "tests/fuzz/FuzzTradeBar.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/InstrumentLookup.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "resources/Resources.h"
#include "tests/market/InstrumentFixture.h"
#include "tests/trading/SinkHost.h"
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

}  // namespace

void SetUpFuzzProcess() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TZ", "Asia/Shanghai", 1);
    platform::EnsureApplication();
    RegisterResources();
    platform::SetMessageBoxHook([](const CString&, const CString&, UINT) { return IDOK; });
    platform::SetModalDialogHook([](CWnd* pDialog) { pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    platform::SetFakeClock(CTime(2026, 3, 10, 10, 0, 0).GetTime(), 1000);
}

std::string MakeFuzzTradeFolder(const char* pszName) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (std::string("lirano-fuzz-") + pszName + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    g_TradeIniPath = (folder / "LrTrade.ini").c_str();
    g_Trade2Dir = (folder.string() + "/LrTrade2/").c_str();
    g_TradeDir = (folder.string() + "/LrTrade/").c_str();
    g_TradeErrLogPath = (folder / "TradeErrlog.txt").c_str();
    g_LogPath = (folder / "log.txt").c_str();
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
    auto* pBar = new CTradeBar();
    if (!pBar->Create(pFrame, TRADE_BAR_ID, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, TRADE_BAR_ID, 1)) std::abort();
    PumpFuzz([] { return false; }, 100);
    return pBar;
}

bool PumpFuzz(const std::function<bool()>& done, int ms) { return platform::PumpUntil(done, ms); }

void ClearFuzzBook(CTradeBar& bar) {
    {
        CSingleLock lock(&bar.m_mtxOrderBook, TRUE);
        bar.m_arOrders.RemoveAll();
    }
    {
        CSingleLock lock(&bar.m_mtxFills, TRUE);
        bar.m_arFills.RemoveAll();
    }
    {
        CSingleLock lock(&bar.m_mtxPositions, TRUE);
        bar.m_arPositions.RemoveAll();
    }
    CSingleLock lock(&bar.m_mtxHeldPackets, TRUE);
    bar.m_lstHeldPackets.clear();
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

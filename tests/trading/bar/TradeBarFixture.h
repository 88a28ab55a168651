#pragma once
// A trade bar window on a frame that writes down what is posted to it, in a folder of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/FrameServices.h"
#include "market/AppMessages.h"
#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "market/TradeState.h"
#include "market/Utilities.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/Dialog.h"
#include "resources/Resources.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/SinkHost.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeGlobals.h"

// The frame as the bar sees it: a window that writes down what is posted to it. An error
// notice's text is taken as the frame takes it, so that none is left for a later test.
class CNoticeSink : public CWnd {
public:
    struct Posted { UINT message; WPARAM wParam; LPARAM lParam; };
    std::vector<Posted> posted;
    std::vector<std::string> errorTexts;  // of the FRAME_NOTICE_ERROR notices, in order
    std::vector<Posted> commands;  // WM_FRAME_COMMAND
    ~CNoticeSink() override {
        for (const Posted& p : posted)
            if (p.message == WM_FRAME_NOTICE && (p.wParam == 2 || p.wParam == 3)) FreeTradeNotice(reinterpret_cast<BYTE*>(p.lParam));
    }
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_FRAME_COMMAND) {
            commands.push_back({message, wParam, lParam});
            return 0;
        }
        if (message == WM_FRAME_NOTICE || message == WM_PLAY_BEEP) {
            if (message == WM_FRAME_NOTICE && wParam == FRAME_NOTICE_ERROR) errorTexts.emplace_back(TakeErrorNoticeText().c_str());
            posted.push_back({message, wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The error texts an earlier test's frame never took (it went before it handled the notices):
// the next frame takes its own.
inline void DropUntakenErrorNotices() {
    const std::string saved = g_FrameNoticeText;
    std::strcpy(g_FrameNoticeText, "\x01(none pending)");
    while (TakeErrorNoticeText() != CString(g_FrameNoticeText)) {}
    std::strcpy(g_FrameNoticeText, saved.c_str());
}

template <class Bar = CTradeBar>
class TradeBarWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The trade state as the process starts, whatever a test of another fixture left.
        DropUntakenErrorNotices();
        g_TradeStatus = g_TradeOnline = 0;
        std::memset(g_TradeBaseOptions, 0, sizeof g_TradeBaseOptions);
        platform::EnsureApplication();
        RegisterResources();
        platform::SetFakeClock(1760000000, 1000);
        g_TradeIniPath = (m_dir / "LrTrade.ini").c_str();
        g_Trade2Dir = (m_dir.path().string() + "/LrTrade2/").c_str();
        g_TradeDir = (m_dir.path().string() + "/LrTrade/").c_str();
        g_TradeErrLogPath = (m_dir / "TradeErrlog.txt").c_str();
        g_LogPath = (m_dir / "log.txt").c_str();
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 900, 600, nullptr, nullptr));
        m_host = std::make_unique<SinkHost>(m_frame.GetSafeHwnd());
        // The bar opens the trade login once it is made: no one logs in here.
        platform::SetModalDialogHook([](CWnd* pDialog) { pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0); });
        m_frame.ShowWindow(SW_SHOWNA);
    }
    void TearDown() override {
        if (m_bar.GetSafeHwnd()) m_bar.DestroyWindow();
        platform::ProcessPendingEvents();  // the frame takes what was posted to it
        m_host.reset();
        m_frame.DestroyWindow();
        g_TradeErrorBoxes = 1;  // an account exit clears it for the process
        platform::UseRealClock();
        platform::SetModalDialogHook(nullptr);
        g_TradeTab = -1;
        g_TradeBarReady = 0;
    }
    void WriteBrokers() {
        WritePrivateProfileString("TradeBroke", "模拟期货CTP", "80 9999", g_TradeIniPath);
        WritePrivateProfileString("System", "TaIndex", "5", g_TradeIniPath);
    }
    bool CreateBar() { return m_bar.Create(&m_frame, TRADE_BAR_ID, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, TRADE_BAR_ID, 1); }
    void Pump(int ms = 100) { platform::PumpUntil([] { return false; }, ms); }
    std::string LineText() {
        m_bar.m_ctlMessageLine.SetSel(0, -1);
        return m_bar.m_ctlMessageLine.GetSelText().c_str();
    }
    COLORREF LineColour() {
        m_bar.m_ctlMessageLine.SetSel(1, 2);
        CHARFORMAT cf {};
        cf.cbSize = sizeof cf;
        m_bar.m_ctlMessageLine.GetSelectionCharFormat(cf);
        return cf.crTextColor;
    }

    TempDir m_dir;
    CNoticeSink m_frame;
    std::unique_ptr<SinkHost> m_host;
    Bar m_bar;
};

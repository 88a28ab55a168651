#pragma once
// The frame as the trading windows reach it in tests: a plain window behind g_pMainFrame, for as
// long as the host lives.
#include "framework/FrameServices.h"

class SinkHost : public IFrameServices {
public:
    explicit SinkHost(HWND h) : m_h(h) { g_pMainFrame = this; }
    ~SinkHost() override { g_pMainFrame = nullptr; }
    void SendRequest(void*, int, CBasePageView*) override {}
    void SetPrintPreviewMode(BYTE) override {}
    void RecalcSplitTree() override {}
    int GetPaneId(CVmSplitWnd*) override { return 0; }
    void PostToTradeBar(UINT, WPARAM, LPARAM) override {}
    HWND FrameWindow() const override { return m_h; }
    HWND m_h;
};

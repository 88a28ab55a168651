#pragma once
// The information status bar with the main frame's six panes, on a frame that writes down the
// commands its bar sends it.
#include <vector>

#include "market/AppMessages.h"
#include "platform/afx/FrameWnd.h"
#include "platform/gdi/DC.h"
#include "resources/Resources.h"
#include "shell/StatusBar.h"

// What `draw` (called with a CDC&) paints on a black memory DC of cx by cy pixels, row by row.
template <class Draw>
std::vector<COLORREF> DrawnPixels(CWnd* pWnd, int cx, int cy, Draw draw) {
    CClientDC screen(pWnd);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, cx, cy);
    CBitmap* pOld = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, cx, cy, RGB(0, 0, 0));
    draw(dc);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) pixels.push_back(dc.GetPixel(x, y));
    dc.SelectObject(pOld);
    return pixels;
}

struct FrameCommand {
    UINT message;  // WM_COMMAND or WM_FRAME_COMMAND
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const FrameCommand& o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};

class CCommandRecordingFrame : public CFrameWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND || message == WM_FRAME_COMMAND) commands.push_back({ message, wParam, lParam });
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<FrameCommand> commands;
};

class StatusBarFrame {
public:
    static constexpr UINT kPanes[] = { 59146, 59147, 59148, 59149, 59150, 59142 };

    bool Create() {
        RegisterResources();
        m_pFrame = new CCommandRecordingFrame;  // a frame deletes itself when its window goes
        return m_pFrame->Create(nullptr, "frame") && m_bar.Create(m_pFrame) && m_bar.SetIndicators(kPanes, 6);
    }
    void Destroy() {
        if (m_pFrame) m_pFrame->DestroyWindow();
        m_pFrame = nullptr;
    }

    CCommandRecordingFrame* m_pFrame { nullptr };
    CInfoStatusBar m_bar;
};

#pragma once
// Windows that write down the messages they get, and a fixture that starts the GUI and tidies
// windows away after each test.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/wm/SimInput.h"
#include "platform/wm/Wnd.h"

// The left button pressed at one client point of the window, moved to another and released
// there, as a user drags.
inline void DragLeftButton(HWND hWnd, POINT from, POINT to) {
    platform::SimulateMouse(hWnd, WM_MOUSEMOVE, from);
    platform::SimulateMouse(hWnd, WM_LBUTTONDOWN, from);
    platform::SimulateMouse(hWnd, WM_MOUSEMOVE, to, MK_LBUTTON);
    platform::SimulateMouse(hWnd, WM_LBUTTONUP, to);
    platform::ProcessPendingEvents();
}

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message that reaches the window procedure, in order (into a log of its own or one
// shared by several windows).
class RecordingWnd : public CWnd {
public:
    explicit RecordingWnd(std::vector<Seen>* shared = nullptr) : m_pLog(shared ? shared : &m_log) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        m_pLog->push_back(Seen {m_hWnd, message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }

    std::vector<Seen> Only(UINT message) const {
        std::vector<Seen> out;
        for (const Seen& s : *m_pLog) {
            if (s.message == message && s.hwnd == m_hWnd) out.push_back(s);
        }
        return out;
    }
    std::vector<UINT> Messages(std::initializer_list<UINT> wanted) const {
        std::vector<UINT> out;
        for (const Seen& s : *m_pLog) {
            for (UINT w : wanted) {
                if (s.message == w) out.push_back(s.message);
            }
        }
        return out;
    }
    void Clear() { m_pLog->clear(); }

    std::vector<Seen> m_log;
    std::vector<Seen>* m_pLog;
};

class WndTest : public ::testing::Test {
protected:
    void SetUp() override { platform::EnsureApplication(); }
    void TearDown() override { platform::ProcessPendingEvents(); }

    // A visible top-level window at a known place.
    static HWND MakeTop(CWnd& w, DWORD style = WS_OVERLAPPEDWINDOW, DWORD exStyle = 0, const char* cls = nullptr,
                        CRect rect = CRect(100, 100, 500, 400)) {
        EXPECT_TRUE(w.CreateEx(exStyle, cls, "top", style, rect, nullptr, 0));
        return w.m_hWnd;
    }
    static HWND MakeChild(CWnd& w, CWnd& parent, UINT id, CRect rect, DWORD style = WS_VISIBLE,
                          const char* cls = nullptr, DWORD exStyle = 0) {
        EXPECT_TRUE(w.CreateEx(exStyle, cls, "", style | WS_CHILD, rect, &parent, id));
        return w.m_hWnd;
    }
    static void Pump(int ms = 0) { platform::ProcessPendingEvents(ms); }
    static bool PumpUntil(const std::function<bool()>& done, int ms = 3000) { return platform::PumpUntil(done, ms); }
};

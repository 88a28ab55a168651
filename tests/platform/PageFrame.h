#pragma once
// A frame for the keyboard tests under X, shaped as the program's main window: a page that
// takes the keyboard whenever the frame is activated, a bar beside it that asks in a box, and a
// floating window of the frame's with a field that asks too.
#include <QApplication>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/wm/detail/WndImpl.h"
#include "tests/platform/XSession.h"

// A window whose hot key asks before it acts, then gives the keyboard to `m_hFocusAfter` (none:
// it leaves the keyboard where the box's end puts it), as the trade bar gives it back to itself
// after its confirmation.
class AskingBar : public RecordingWnd {
public:
    using RecordingWnd::RecordingWnd;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN && wParam == 'B' && !(lParam & (1 << 30))) {
            m_answers.push_back(AskNow());
            if (m_hFocusAfter) ::SetFocus(m_hFocusAfter);
            return 0;
        }
        return RecordingWnd::WindowProc(message, wParam, lParam);
    }

    Ask m_ask { Ask::kBox };
    UINT m_nDialogId { 0 };  // the template a dialog of ours asks in
    HWND m_hFocusAfter { nullptr };
    std::vector<int> m_answers;
    bool m_bTimedOut { false };
    std::function<void()> m_whileAsking;  // runs in the box's loop once the box has the keyboard

    // With the keyboard in this bar, asks in a box as its hot key does, `whileOpen` running in the
    // box's loop, and waits for the answer.
    void AskAndWait(Ask ask, const std::function<void()>& whileOpen) {
        SetFocus();
        QWidget* self = platform::detail::WidgetFromHandle(m_hWnd);
        EXPECT_TRUE(platform::PumpUntil([&] { return QApplication::focusWidget() == self; }, 5000));
        m_ask = ask;
        m_answers.clear();
        m_bTimedOut = false;
        m_whileAsking = whileOpen;
        ::PostMessage(m_hWnd, WM_KEYDOWN, 'B', 0);
        EXPECT_TRUE(platform::PumpUntil([&] { return !m_answers.empty(); }, 60000));
        m_whileAsking = nullptr;
    }

private:
    int AskNow() { return AskInBox(m_ask, this, m_nDialogId, m_whileAsking, &m_bTimedOut); }
};

class PageFrame : public RecordingWnd {
public:
    PageFrame() : RecordingWnd(&m_keys) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            m_page.SetFocus();
            return 0;
        }
        return RecordingWnd::WindowProc(message, wParam, lParam);
    }

    bool Make(const std::string& title) {
        return CreateEx(0, nullptr, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 450, 350), nullptr, 0) &&
               m_page.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 200), this, 1) &&
               m_bar.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 200, 400, 300), this, 2) &&
               m_floating.CreateEx(0, nullptr, "panel", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(500, 60, 700, 200), this, 0) &&
               m_field.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 40), &m_floating, 3);
    }

    // Which window had the key-downs of one key.
    std::string WhereKeyWent(UINT vk) const {
        std::string where;
        for (const Seen& s : m_keys) {
            if (s.message != WM_KEYDOWN || s.wParam != vk) continue;
            const char* name = s.hwnd == m_bar.m_hWnd     ? "bar"
                               : s.hwnd == m_page.m_hWnd  ? "page"
                               : s.hwnd == m_field.m_hWnd ? "field"
                               : s.hwnd == m_hWnd         ? "frame"
                                                          : "?";
            where += std::string(where.empty() ? "" : " ") + name;
        }
        return where;
    }

    std::vector<Seen> m_keys;  // what the frame and its windows heard
    RecordingWnd m_page { &m_keys };
    AskingBar m_bar { &m_keys };
    RecordingWnd m_floating { &m_keys };
    AskingBar m_field { &m_keys };  // asks too, as an order panel of its own
};

// The window system's X window of one of ours, for xdotool.
inline std::string XWindowOf(HWND hWnd) { return std::to_string(platform::detail::WidgetFromHandle(hWnd)->winId()); }

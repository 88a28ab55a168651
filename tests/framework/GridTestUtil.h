#pragma once
// A grid in a real window offscreen, with an owner that writes down what the grid tells it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/GridCtrl.h"
#include "market/AppMessages.h"
#include "platform/core/EventLoop.h"
#include "platform/wm/SimInput.h"

struct GridNote {
    UINT code;
    int row;
    int col;
    bool operator==(const GridNote& o) const { return code == o.code && row == o.row && col == o.col; }
};
inline std::ostream& operator<<(std::ostream& os, const GridNote& n) {
    return os << "{" << (int)n.code << ", " << n.row << ", " << n.col << "}";
}

struct PostedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The grid's owner: notifications (copied, the record lives only during the call) and the
// messages the grid posts or sends to it.
class GridOwner : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NOTIFY) {
            const auto* nm = reinterpret_cast<const GridNotify*>(lParam);
            notes.push_back(GridNote {nm->hdr.code, nm->iRow, nm->iColumn});
            return 0;
        }
        if (message == WM_COMMAND || message == WM_FRAME_COMMAND || message == WM_GRID_ACTIVATE ||
            (message >= WM_KEYDOWN && message <= WM_KEYLAST) || message == WM_LBUTTONDBLCLK ||
            message == WM_RBUTTONUP || message == WM_KILLFOCUS)
            posted.push_back(PostedMessage {message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> Codes() const {
        std::vector<UINT> out;
        for (const GridNote& n : notes) out.push_back(n.code);
        return out;
    }
    std::vector<PostedMessage> Only(UINT message) const {
        std::vector<PostedMessage> out;
        for (const PostedMessage& p : posted)
            if (p.message == message) out.push_back(p);
        return out;
    }
    void Clear() {
        notes.clear();
        posted.clear();
    }

    std::vector<GridNote> notes;
    std::vector<PostedMessage> posted;
};

// A grid that writes down its own scroll messages.
class RecordingGrid : public CGridCtrl {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_VSCROLL) vscroll.push_back(LOWORD(wParam));
        return CGridCtrl::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> vscroll;
};

// Steps played one by one from a timer while something runs a loop of its own (a drag).
class TimedSteps {
public:
    TimedSteps(HWND hWnd, std::vector<std::function<void()>> steps) : m_hWnd(hWnd), m_steps(std::move(steps)) {
        s_current = this;
        ::SetTimer(hWnd, kTimerId, 5, &TimedSteps::Tick);
    }
    ~TimedSteps() {
        ::KillTimer(m_hWnd, kTimerId);
        s_current = nullptr;
    }
    bool Done() const { return m_next >= m_steps.size(); }

private:
    static constexpr UINT_PTR kTimerId = 0x5E5;
    static void Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (s_current && !s_current->Done()) s_current->m_steps[s_current->m_next++]();
    }
    static inline TimedSteps* s_current = nullptr;
    HWND m_hWnd;
    std::vector<std::function<void()>> m_steps;
    size_t m_next { 0 };
};

constexpr UINT kGridId = 100;

class GridWindowTest : public ::testing::Test {
protected:
    void SetUp() override { platform::EnsureApplication(); }
    void TearDown() override { platform::ProcessPendingEvents(); }

    // An owner window with a grid of `rows` rows (row 0 the header) and `cols` columns of
    // 80 x 20 pixels.
    void MakeGrid(CGridCtrl& grid, int rows, int cols, CRect rect = CRect(0, 0, 400, 300)) {
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 600, 500),
                                   nullptr, 0));
        ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE, rect, &owner, kGridId));
        grid.SetColumnCount(cols);
        grid.SetFixedRowCount(1);
        grid.SetRowCount(rows);
        for (int c = 0; c < cols; ++c) grid.SetColumnFormat(c, 0, 0, std::string(1, char('A' + c)).c_str());
        for (int r = 1; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) grid.SetItemText(r, c, ("r" + std::to_string(r) + "c" + std::to_string(c)).c_str());
            grid.SetRowKey(r, 0x1000 + (UINT)r);
        }
        grid.ResetScrollBars();
        Pump();
    }
    // The centre of a cell in client pixels (no scrolling, 80 x 20 cells).
    static POINT CellPoint(int row, int col) { return POINT {col * 80 + 40, row * 20 + 10}; }
    static void Pump(int ms = 0) { platform::ProcessPendingEvents(ms); }

    GridOwner owner;
};

#pragma once
// A memory DC over a bitmap of its own, and the pixel reading the painting tests share.
#include <gtest/gtest.h>

#include "platform/gdi/DC.h"
#include "platform/core/EventLoop.h"
#include "platform/gdi/Gdi.h"

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class MemoryCanvas {
public:
    MemoryCanvas(int width, int height, COLORREF background = kWhite) : m_width(width), m_height(height) {
        platform::EnsureApplication();
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&dc, width, height));
        EXPECT_NE(dc.SelectObject(&bitmap), nullptr);
        dc.FillSolidRect(0, 0, width, height, background);
        dc.SetBkColor(kWhite);
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Device pixels, whatever mapping the DC has now.
    COLORREF At(int x, int y) {
        CPoint p(x, y);
        dc.DPtoLP(&p);
        return dc.GetPixel(p);
    }
    // Bounding box of the pixels that are not `background`, [left, right) x [top, bottom); empty
    // when there are none.
    CRect Ink(COLORREF background = kWhite) {
        CRect box(m_width, m_height, 0, 0);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (At(x, y) != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box.IsRectEmpty() ? CRect() : box;
    }
    std::vector<COLORREF> Snapshot() {
        std::vector<COLORREF> all;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) all.push_back(At(x, y));
        return all;
    }

    CBitmap bitmap;  // declared first: the DC goes first, releasing it
    CDC dc;

private:
    int m_width;
    int m_height;
};

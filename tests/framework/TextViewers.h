#pragma once
// The text viewers the program has open, for tests that look at what was shown to the user.
#include <vector>

#include "framework/RichTextViewer.h"

// Every top-level CRichTextViewer, or only the visible ones.
inline std::vector<CRichTextViewer*> OpenTextViewers(bool bVisibleOnly = true) {
    struct Walk {
        std::vector<CRichTextViewer*> found;
        bool bVisibleOnly;
    } walk { {}, bVisibleOnly };
    ::EnumWindows([](HWND h, LPARAM p) -> BOOL {
        auto* w = reinterpret_cast<Walk*>(p);
        auto* pViewer = dynamic_cast<CRichTextViewer*>(CWnd::FromHandlePermanent(h));
        if (pViewer && (!w->bVisibleOnly || pViewer->IsWindowVisible())) w->found.push_back(pViewer);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&walk));
    return walk.found;
}

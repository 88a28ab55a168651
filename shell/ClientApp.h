#pragma once
// The application object of Lirano: start-up of the process up to the shown main frame.
#include "platform/afx/App.h"

class CClientApp : public CWinApp {
public:
    CClientApp() = default;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // The profile INI becomes the program folder plus its name.
    void MakeProfilePathAbsolute();

    // The value of [System] "LrMultiRun" that lets a second instance run.
    enum { MULTI_RUN_VALUE = 62817 };

    DECLARE_MESSAGE_MAP()
};

// The first top-level window whose title (first 255 characters) contains `text`, or null:
// from `start` (null: the top window) on to the end, then backwards from it.
HWND FindWindowByTitleText(HWND start, const char* text);

#pragma once
// A program folder in which modal dialogs run under the test: `m_drive` works the dialog, which
// is then cancelled unless it ended.
#include <functional>
#include <string>

#include "platform/core/EventLoop.h"
#include "platform/dialogs/Dialog.h"
#include "resources/Resources.h"
#include "tests/market/ProgramFolder.h"

class ModalDialogTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        platform::EnsureApplication();
        RegisterResources();
        platform::SetModalDialogHook([this](CWnd* w) {
            if (m_drive) m_drive(w);
            if (w->ContinueModal()) w->SendMessage(WM_COMMAND, IDCANCEL);
        });
    }
    void TearDown() override {
        platform::SetModalDialogHook(nullptr);
        ProgramFolder::TearDown();
    }
    static void SetText(CWnd* w, int id, const char* text) { w->GetDlgItem(id)->SetWindowText(text); }
    static std::string Text(CWnd* w, int id) {
        CString s;
        w->GetDlgItem(id)->GetWindowText(s);
        return s.str();
    }
    std::function<void(CWnd*)> m_drive;
};

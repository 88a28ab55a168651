#pragma once
// A fresh program folder made from the shipped dist/ folder, the current directory while a
// test runs, with message boxes and modal dialogs answered by hooks (dialogs are cancelled).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "market/SysControl.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/PropertySheet.h"
#include "platform/wm/Menu.h"
#include "shell/ClientApp.h"
#include "tests/platform/TempDir.h"

class ClientFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The source tree's dist/, from the fixtures folder of this test binary (which need not exist).
        std::filesystem::path dist = std::filesystem::path(LIRANO_TEST_FIXTURES).parent_path().parent_path().parent_path() / "dist";
        std::filesystem::copy(dist, m_dir.path(), std::filesystem::copy_options::recursive);
        m_oldDir = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.path());
        setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_messages.push_back(text.str());
            return m_answer;
        });
        // Nobody sits at the login dialog that the first frame command opens: it is cancelled,
        // as is any other modal dialog a test does not answer itself.
        platform::SetModalDialogHook([](CWnd* pDialog) {
            if (auto* pSheet = dynamic_cast<CPropertySheet*>(pDialog)) pSheet->EndDialog(IDCANCEL);
            else static_cast<CDialog*>(pDialog)->EndDialog(IDCANCEL);
        });
    }
    void TearDown() override {
        platform::SetMessageBoxHook(nullptr);
        platform::SetModalDialogHook(nullptr);
        std::filesystem::current_path(m_oldDir);
    }
    // Several instances may run while tests do: the profile lets them.
    void AllowMultiRun() { Profile("System", "LrMultiRun", "62817"); }
    void Profile(const char* section, const char* key, const char* value) {
        WritePrivateProfileString(section, key, value, (m_dir / "vmClient.INI").c_str());
    }
    std::string Native(const std::string& name) { return m_dir / name; }

    TempDir m_dir;
    std::filesystem::path m_oldDir;
    std::vector<std::string> m_messages;
    int m_answer { IDOK };
};

// The client application over that folder, started by the test (InitInstance) after any
// settings it wants; its main window goes with the test.
class ClientAppTest : public ClientFolder {
protected:
    void SetUp() override {
        ClientFolder::SetUp();
        char name[] = "vmClient";
        char* argv[] = { name, nullptr };
        m_app.SetCommandLine(1, argv);
    }
    void TearDown() override {
        if (CWnd* pMain = AfxGetMainWnd()) pMain->DestroyWindow();
        g_SysControl.Clear();  // the frame's colours and fonts
        ClientFolder::TearDown();
    }
    static CString MenuText(CMenu* pMenu, int pos) {
        CString text;
        pMenu->GetMenuString(pos, text, MF_BYPOSITION);
        return text;
    }
    CClientApp m_app;
};

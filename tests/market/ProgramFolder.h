#pragma once
// A temporary program folder with the path globals pointing into it, the profile INI bound and
// message boxes answered by a hook that records their texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "market/AppPaths.h"
#include "market/Startup.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/platform/TempDir.h"

class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        m_appDir = CString((m_dir.path().string() + "/").c_str());
        InitPathGlobals(m_appDir);
        SetProfileIniPath(m_appDir + "vmClient.INI");
        setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_messages.push_back(text.str());
            return m_answer;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxHook(nullptr);
        SetProfileIniPath("");
    }
    // A file of the program folder; text files are written with the bytes given (GBK literals).
    void Write(const std::string& name, const std::string& bytes) { TempDir::Write(m_dir / name, bytes); }
    std::string Read(const std::string& name) { return TempDir::Read(m_dir / name); }
    std::string Native(const std::string& name) { return m_dir / name; }

    TempDir m_dir;
    CString m_appDir;
    std::vector<std::string> m_messages;
    int m_answer { IDOK };
};

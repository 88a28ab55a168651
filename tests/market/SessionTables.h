#pragma once
// A program folder, made the current directory, with the shipped sessions of the metals and the
// Dalian exchanges and the nights of rebar, copper and soybean meal (the last two by their
// numeric key codes); the session tables built from it for the fixture's life.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "market/AppPaths.h"
#include "market/TradingSession.h"
#include "tests/platform/TempDir.h"

class SessionTables {
public:
    SessionTables() {
        char cwd[4096];
        m_cwd = getcwd(cwd, sizeof cwd) ? cwd : ".";
        TempDir::Write(m_dir / "JyTime.cfg",
                       "[JyTime]\n0=C_STOCK 570 689 780 240 10 2F\n1=S_SHFE 540 0 0 225 30 0 615 15 690 120 0 0\n"
                       "2=S_DCE 540 0 0 225 31 0 615 15 690 120 0 0\n3=P_END 0 0 0 0 0 0\n");
        TempDir::Write(m_dir / "NightTrade.cfg", "30 rb0 3\n30 117 1\n31 282 3\n");
        EXPECT_EQ(chdir(m_dir.path().c_str()), 0);
        g_AppDir = CString((m_dir.path().string() + "/").c_str());
        BuildTradingSessions();
    }
    ~SessionTables() {
        FreeTradingSessions();
        if (chdir(m_cwd.c_str()) != 0) std::abort();
    }
    SessionTables(const SessionTables&) = delete;
    SessionTables& operator=(const SessionTables&) = delete;

private:
    TempDir m_dir;
    std::string m_cwd;
};

#pragma once
// A test whose trade folder, trade INI and error log are in a fresh folder of its own; the
// globals naming them are put back afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "platform/core/String.h"
#include "tests/platform/TempDir.h"

class TradeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "LrTrade");
        g_TradeDir = CString((dir / "LrTrade").c_str()) + "\\";
        g_TradeIniPath = (dir / "LrTrade.ini").c_str();
        g_TradeErrLogPath = (dir / "TradeErrlog.txt").c_str();
    }
    void TearDown() override {
        g_TradeDir = m_savedTradeDir;
        g_TradeIniPath = m_savedIniPath;
        g_TradeErrLogPath = m_savedErrLogPath;
    }

    TempDir dir;

private:
    CString m_savedTradeDir { g_TradeDir }, m_savedIniPath { g_TradeIniPath }, m_savedErrLogPath { g_TradeErrLogPath };
};

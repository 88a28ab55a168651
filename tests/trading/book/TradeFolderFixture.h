#pragma once
// A trade folder, trade INI and error log in a fresh folder of their own; the globals naming
// them are put back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "platform/core/String.h"
#include "tests/platform/TempDir.h"

class CTradeFolder {
public:
    enum ErrorLog { kOwnErrorLog, kKeepErrorLog };

    explicit CTradeFolder(ErrorLog log = kOwnErrorLog) {
        std::filesystem::create_directories(dir.path() / "LrTrade");
        g_TradeDir = CString((dir / "LrTrade").c_str()) + "\\";
        g_TradeIniPath = (dir / "LrTrade.ini").c_str();
        if (log == kOwnErrorLog) g_TradeErrLogPath = (dir / "TradeErrlog.txt").c_str();
    }
    ~CTradeFolder() {
        g_TradeDir = m_savedTradeDir;
        g_TradeIniPath = m_savedIniPath;
        g_TradeErrLogPath = m_savedErrLogPath;
    }
    CTradeFolder(const CTradeFolder&) = delete;
    CTradeFolder& operator=(const CTradeFolder&) = delete;

    // A file of a day's book: yyyymmdd and the suffix of a list.
    std::string DayFile(int32_t day, const char* suffix) const { return dir / ("LrTrade/" + std::to_string(day) + suffix); }
    // The records of that size the file holds; 0 without the file.
    size_t DayRecords(int32_t day, const char* suffix, size_t size) const {
        const std::string path = DayFile(day, suffix);
        return std::filesystem::exists(path) ? std::filesystem::file_size(path) / size : 0;
    }

    TempDir dir;

private:
    CString m_savedTradeDir { g_TradeDir }, m_savedIniPath { g_TradeIniPath }, m_savedErrLogPath { g_TradeErrLogPath };
};

class TradeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {}
    void TearDown() override {}

    CTradeFolder folder;
    TempDir& dir { folder.dir };
};

/*
 * Points the data folder globals at the test's own program folder, so that the code under test
 * works on real files there. Tests write bars as raw structs, run that code and read the files
 * back in the same form. The helpers need SetUp to have run.
 */
#pragma once
// A program folder whose stock and futures data folders hold the period folders of the bar
// files, and readers of the files the tests look at.
#include <filesystem>
#include <string>
#include <vector>

#include "market/AppPaths.h"
#include "market/BarFiles.h"
#include "market/InstrumentTables.h"
#include "tests/market/ProgramFolder.h"

class BarFolder : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        g_DataDir = m_appDir;
        g_QhDataDir = m_appDir;
        BuildStockDataPaths();
        // Hk and sznse are left out; the path tests expect their period folders to be missing.
        for (const char* market : { "data/QhChn/", "data/Qh/", "data/shase/" })
            for (const char* period : { "min", "day", "week", "month" })
                std::filesystem::create_directories(Native(std::string(market) + period));
        std::filesystem::create_directories(Native("data/shase/base"));
        std::filesystem::create_directories(Native("dat"));
        std::filesystem::create_directories(Native("data/qsinfo"));
    }
    void TearDown() override {
        // The globals point into m_markets, which dies with the fixture, so they must not outlive
        // the test.
        g_FuturesMarkets = nullptr;
        g_FuturesMarketCount = 0;
        ProgramFolder::TearDown();
    }
    void UseMarkets(std::vector<FuturesMarketRecord> markets) {
        m_markets = std::move(markets);
        g_FuturesMarkets = m_markets.data();
        g_FuturesMarketCount = (int)m_markets.size();
    }
    static FuturesMarketRecord Market(BYTE market, int32_t dayStart) {
        // Fields other than these two stay zero.
        FuturesMarketRecord r {};
        r.market = market;
        r.dayStart = dayStart;
        return r;
    }
    template <class BarT>
    std::vector<BarT> ReadBars(const std::string& name) {
        std::string bytes = Read(name);
        // The division drops an incomplete bar at the end of the file.
        std::vector<BarT> bars(bytes.size() / sizeof(BarT));
        memcpy(bars.data(), bytes.data(), bars.size() * sizeof(BarT));
        return bars;
    }
    template <class BarT>
    void WriteBars(const std::string& name, const std::vector<BarT>& bars) {
        Write(name, std::string((const char*)bars.data(), bars.size() * sizeof(BarT)));
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(Native(name)); }

    std::vector<FuturesMarketRecord> m_markets;
};

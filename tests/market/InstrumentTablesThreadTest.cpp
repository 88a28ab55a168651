#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/market/InstrumentFixture.h"

namespace {

// Big enough that the allocator hands the arrays back to the system when they are freed, so
// a reader left inside an old table would fault.
constexpr int CONTRACTS = 6000;

void InstallManyContracts(int32_t refPrice) {
    FuturesTableBuilder b;
    for (int i = 0; i < CONTRACTS; ++i) {
        char code[16], id[16];
        snprintf(code, sizeof code, "c%05d", i);
        snprintf(id, sizeof id, "c%d", i);
        b.Add('1', code, "玉米", id, KIND_FUTURES, -1, 0, CONTRACT_IN_VARIETY_ROW, refPrice);
    }
    b.Install();
}

class TablesThreadTest : public ::testing::Test {
protected:
    void TearDown() override { FreeInstrumentTables(); }
};

}  // namespace

TEST_F(TablesThreadTest, TraderThreadsLookUpWhileTablesAreReplaced) {
    InstallManyContracts(1);
    std::atomic<bool> stop { false };
    std::atomic<int> failures { 0 };
    std::vector<std::atomic<int>> rounds(3);
    std::vector<std::thread> readers;
    for (size_t r = 0; r < rounds.size(); ++r) {
        readers.emplace_back([&, r] {
            InstrumentKey expected = MakeKey('1', "c05990");
            while (!stop) {
                // A by-value result needs no lock of the caller.
                CodeItem out {};
                if (!FindContractByInstrumentId(&out, "c5990") || memcmp(&out.key, &expected, 7) != 0) ++failures;
                {
                    // A record used after the lookup: the caller holds the tables.
                    CInstrumentTablesReadLock lock;
                    InstrumentRecord* rec = FindInstrument(&out, false);
                    char id[32];
                    GetExchangeInstrumentId(rec, out.index, id);
                    if (!rec || rec->refPrice < 1 || std::string(id) != "c5990") ++failures;
                }
                ++rounds[r];
            }
        });
    }
    for (auto& n : rounds) {
        while (n == 0) std::this_thread::yield();
    }
    for (int generation = 2; generation < 40; ++generation) InstallManyContracts(generation);
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(failures, 0);
}

TEST_F(TablesThreadTest, NestedReadLockDoesNotWaitForAQueuedWriter) {
    InstallManyContracts(1);
    std::atomic<int> stage { 0 };
    std::thread reader([&] {
        CInstrumentTablesReadLock outer;
        stage = 1;
        while (stage < 2) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the writer queue up
        CodeItem out {};
        EXPECT_NE(FindContractByInstrumentId(&out, "c17"), nullptr);  // locks again inside
        stage = 3;
    });
    while (stage < 1) std::this_thread::yield();
    stage = 2;
    InstallManyContracts(2);  // waits for the reader
    EXPECT_EQ(stage, 3);
    reader.join();
}

TEST_F(TablesThreadTest, WriterLooksUpWhileHoldingTheTables) {
    InstallManyContracts(1);
    CInstrumentTablesWriteLock lock;
    CInstrumentTablesWriteLock nested;
    CodeItem out {};
    EXPECT_NE(FindContractByInstrumentId(&out, "c5"), nullptr);
    CInstrumentTablesReadLock read;  // free on the writer thread
    InstallManyContracts(3);
    EXPECT_EQ(g_FuturesTable[0].refPrice, 3);
}

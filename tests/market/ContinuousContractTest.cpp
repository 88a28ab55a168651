/*
 * Resolves an item's selector (nth month, main contract, whole product) to a concrete futures
 * contract. InstallVarietyFixture fills the global instrument tables, varieties, open interest and
 * slot rows, and ResolveContinuousContract then works on a CodeItem in place. One group of cases
 * goes through the slot rows of ranked contracts, the other counts calendar months from the faked
 * date. A third group edits the installed tables to probe the search past a full row. Tables and
 * clock are global, so teardown has to undo them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/core/Clock.h"
#include "tests/market/InstrumentFixture.h"

namespace {

struct Contract {
    BYTE market;
    const char* code;
    BYTE rank;
    uint32_t oi;
};

// Varieties, their contracts in table order and the rows the initial data would fill.
void InstallVarietyFixture() {
    // The order here becomes the table index, because the last loop pairs g_FuturesTable[i] with
    // contracts[i]. That puts rb0405 at index 0, a valid contract that must not be mistaken for an
    // empty slot.
    std::vector<Contract> contracts = {
        { '0', "rb0405", 1, 100 }, { '0', "rb0406", 0, 5000 }, { '0', "rb0410", 2, 300 },
        { '0', "rb0501", 3, 300 }, { '0', "hc0405", 1, 0 },   { '0', "hc0410", 2, 0 },
    };
    // SR: 30 contracts of ranks 1..30; a contract of another variety among the unlisted ones.
    static char srCodes[30][8];
    // Among the contracts that fit the row, SR0010 leads with 500. Past it SR0025 and SR0028 tie
    // at 800, so the earlier must win, and SR0029 has 700 as the row's last slot. CF0499 with
    // 99999 lies inside the searched stretch and would win if the variety were not compared.
    for (int k = 0; k < 30; ++k) {
        snprintf(srCodes[k], sizeof srCodes[k], "SR0%03d", k);
        uint32_t oi = k == 10 ? 500 : k == 25 || k == 28 ? 800 : k == 29 ? 700 : 100;
        contracts.push_back({ '2', srCodes[k], (BYTE)(k + 1), oi });
        if (k == 26) contracts.push_back({ '2', "CF0499", 5, 99999 });
    }
    contracts.push_back({ '2', "WH0409", 1, 50 });
    for (const char* code : { "HSI309", "HSI403", "HSI404", "HSI406", "HSI409", "HSI501" }) {
        // Gives HSI309 9999, HSI404 and HSI406 50, HSI403 10, and HSI409 and HSI501 0. The largest
        // figure thus belongs to an expired month, and the next two tie.
        uint32_t oi = code[3] == '3' ? 9999 : code[5] == '4' || code[5] == '6' ? 50 : code[5] == '3' ? 10 : 0;
        contracts.push_back({ 'P', code, 0, oi });
    }
    for (const char* code : { "HHI403", "HHI406", "HHI409", "MHI402", "MHI403" }) contracts.push_back({ 'Q', code, 0, 1 });

    FuturesTableBuilder b;
    for (const Contract& c : contracts) {
        char id[8];
        snprintf(id, sizeof id, "%.6s", c.code);
        b.AddFutures(c.market, c.code, "", id, c.rank);
    }
    b.Install();
    // In 0x1248 bits 3, 6, 9 and 12 are set, matching the quarterly case in which the second month
    // from March is HHI406.
    InstallFuturesVarieties({
        MakeVariety('0', "rb0"), MakeVariety('0', "hc0"), MakeVariety('0', "xx0"),
        MakeVariety('2', "SR0", VARIETY_SEARCH_STRETCH), MakeVariety('2', "WH0", VARIETY_SEARCH_STRETCH),
        MakeVariety('P', "HSI"), MakeVariety('Q', "HHI", 0, 0x1248), MakeVariety('Q', "MHI", 0, 0x7FF8, 28, 1),
    });
    // Runs after both installs, since it looks up the finished tables. Contracts enter their rows
    // in table order, which decides what the last slot holds; CF0499 belongs to no installed
    // variety and is passed over.
    for (int i = 0; i < g_FuturesCount; ++i) {
        SetOpenInterest(i, contracts[(size_t)i].oi);
        int v = VarietyIndexOf(g_FuturesTable[i].key.market, g_FuturesTable[i].key.code);
        if (v >= 0) AddToVarietyRow(v, i);
    }
}

int IndexOfCode(BYTE market, const char* code) {
    InstrumentKey key = MakeKey(market, code);
    return SearchInstrumentKey(&key, nullptr);
}

}  // namespace

struct ResolveCase {
    const char* what;
    int year, month, day;
    BYTE market;
    const char* code;   // the item's key before
    BYTE selector;
    int result;
    const char* resolved;  // null: the item stays as it was
    BYTE selectorAfter;
};

class ResolveTest : public ::testing::TestWithParam<ResolveCase> {
protected:
    void SetUp() override { InstallVarietyFixture(); }
    void TearDown() override {
        FreeInstrumentTables();
        platform::UseRealClock();
    }
};

TEST_P(ResolveTest, ResolvesSelector) {
    const auto& c = GetParam();
    platform::SetFakeClock(CTime(c.year, c.month, c.day, 10, 0, 0).GetTime(), 0);
    CodeItem item = MakeItem(c.market, c.code, 33, c.selector);
    const CodeItem before = item;
    EXPECT_EQ(ResolveContinuousContract(&item), c.result) << c.what;
    // A null name covers failures and the exact contract, which succeeds with 1 yet needs no
    // change. Comparing the whole item also catches a selector or index altered on the way to a
    // failure.
    if (!c.resolved) {
        EXPECT_EQ(memcmp(&item, &before, sizeof item), 0) << c.what << ": item changed";
        return;
    }
    // Takes exactly six characters, so the comparison does not depend on a terminator in the key.
    EXPECT_EQ(std::string(item.key.code, 6), c.resolved) << c.what;
    EXPECT_EQ(item.key.market, c.market);
    EXPECT_EQ((int)item.index, IndexOfCode(c.market, c.resolved)) << c.what;
    EXPECT_EQ(item.selector, c.selectorAfter) << c.what;
}

// For rb the main contract is rb0410: rb0501 ties at 300 but comes later, and rb0406 with 5000 is
// unranked. For SR, month 24 is not in the row itself; it is found in the table between the
// contracts of the last two slots, SR0022 and SR0029. A product selector ends up as 1 here.
INSTANTIATE_TEST_SUITE_P(SlotRows, ResolveTest, ::testing::Values(
    ResolveCase{"exact contract", 2024, 3, 15, '0', "rb0410", CODE_EXACT, 1, nullptr, 0},
    ResolveCase{"no variety", 2024, 3, 15, '0', "zz0405", 1, 0, nullptr, 0},
    ResolveCase{"nearest month, table index 0 in the first slot", 2024, 3, 15, '0', "rb0000", 1, 1, "rb0405", 1},
    ResolveCase{"second month skips an unranked contract", 2024, 3, 15, '0', "rb0000", 2, 1, "rb0410", 2},
    ResolveCase{"third month", 2024, 3, 15, '0', "rb0000", 3, 1, "rb0501", 3},
    ResolveCase{"no fourth month", 2024, 3, 15, '0', "rb0000", 4, 0, nullptr, 0},
    ResolveCase{"24th month of a short row", 2024, 3, 15, '0', "rb0000", 24, 0, nullptr, 0},
    ResolveCase{"whole product is the nearest month", 2024, 3, 15, '0', "rb0000", CODE_PRODUCT, 1, "rb0405", 1},
    ResolveCase{"main: largest open interest, earlier on ties, ranked only", 2024, 3, 15, '0', "rb0405", CODE_MAIN, 1,
                "rb0410", CODE_MAIN},
    ResolveCase{"main without open interest", 2024, 3, 15, '0', "hc0405", CODE_MAIN, 0, nullptr, 0},
    ResolveCase{"empty row never takes table index 0", 2024, 3, 15, '0', "xx0405", 1, 0, nullptr, 0},
    ResolveCase{"empty row, main", 2024, 3, 15, '0', "xx0405", CODE_MAIN, 0, nullptr, 0},
    ResolveCase{"full row: listed month", 2024, 3, 15, '2', "SR0000", 23, 1, "SR0022", 23},
    ResolveCase{"full row: month from the stretch", 2024, 3, 15, '2', "SR0000", 24, 1, "SR0023", 24},
    ResolveCase{"main over the stretch skips other varieties", 2024, 3, 15, '2', "SR0000", CODE_MAIN, 1, "SR0025",
                CODE_MAIN},
    ResolveCase{"stretch flag with one entry: main fails", 2024, 3, 15, '2', "WH0409", CODE_MAIN, 0, nullptr, 0},
    ResolveCase{"stretch flag with one entry: month found", 2024, 3, 15, '2', "WH0000", 1, 1, "WH0409", 1}));

// Months are counted on the calendar, not over existing contracts: from March 2024 the third is
// May, which has no HSI contract and fails, while the fourth is HSI406. In November the third is
// January, so HSI501. The first month still means March on the 28th and April on the 29th. Unlike
// in slot rows, CODE_PRODUCT stays in the item.
INSTANTIATE_TEST_SUITE_P(Months, ResolveTest, ::testing::Values(
    ResolveCase{"nearest month", 2024, 3, 15, 'P', "HSI000", 1, 1, "HSI403", 1},
    ResolveCase{"second month", 2024, 3, 15, 'P', "HSI000", 2, 1, "HSI404", 2},
    ResolveCase{"month without a contract", 2024, 3, 15, 'P', "HSI000", 3, 0, nullptr, 0},
    ResolveCase{"fourth month", 2024, 3, 15, 'P', "HSI000", 4, 1, "HSI406", 4},
    ResolveCase{"on the last trading day", 2024, 3, 28, 'P', "HSI000", 1, 1, "HSI403", 1},
    ResolveCase{"after the last trading day", 2024, 3, 29, 'P', "HSI000", 1, 1, "HSI404", 1},
    ResolveCase{"whole product stays whole", 2024, 3, 15, 'P', "HSI000", CODE_PRODUCT, 1, "HSI403", CODE_PRODUCT},
    ResolveCase{"into next year", 2024, 11, 15, 'P', "HSI000", 3, 1, "HSI501", 3},
    ResolveCase{"quarterly months", 2024, 3, 15, 'Q', "HHI000", 2, 1, "HHI406", 2},
    ResolveCase{"month offset", 2024, 3, 15, 'Q', "MHI000", 1, 1, "MHI402", 1},
    ResolveCase{"main skips past months", 2024, 3, 15, 'P', "HSI000", CODE_MAIN, 1, "HSI404", CODE_MAIN},
    ResolveCase{"main later in the year", 2024, 5, 15, 'P', "HSI000", CODE_MAIN, 1, "HSI406", CODE_MAIN},
    ResolveCase{"main with every month past", 2025, 2, 15, 'P', "HSI000", CODE_MAIN, 0, nullptr, 0}));

class ResolveStretchTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallVarietyFixture();
        m_variety = VarietyIndexOf('2', "SR0");
        // The tests index global arrays with m_variety, so a failed lookup must stop here.
        ASSERT_GE(m_variety, 0);
    }
    void TearDown() override { FreeInstrumentTables(); }
    int Resolve(BYTE selector) {
        CodeItem item = MakeItem('2', "SR0000", -1, selector);
        return ResolveContinuousContract(&item);
    }
    int m_variety { -1 };
};

TEST_F(ResolveStretchTest, FullRowLayout) {
    const VarietyContractSlotRow& row = g_VarietyContractSlots[m_variety];
    // Thirty SR contracts were added but the count stops at 24. Slots 22 and 23 then mark the two
    // ends of the unlisted stretch.
    EXPECT_EQ(row.count, 24);
    EXPECT_EQ(row.index[22], IndexOfCode('2', "SR0022"));
    EXPECT_EQ(row.index[23], IndexOfCode('2', "SR0029"));  // the last one seen
}

TEST_F(ResolveStretchTest, WithoutFlagTheStretchIsNotSearched) {
    {
        CInstrumentTablesWriteLock lock;
        g_FuturesVarieties[m_variety].flags = 0;
    }
    // Slot 23 holds SR0029, of rank 30, so taking it for the 24th month would be wrong; without
    // the flag the request fails instead. Month 23 and the main contract still come from the row.
    EXPECT_EQ(Resolve(24), 0);
    EXPECT_EQ(Resolve(23), 1);
    EXPECT_EQ(Resolve(CODE_MAIN), 1);
}

TEST_F(ResolveStretchTest, BadStretchBoundsFail) {
    {
        CInstrumentTablesWriteLock lock;
        g_VarietyContractSlots[m_variety].index[22] = -1;
    }
    EXPECT_EQ(Resolve(24), 0);
    EXPECT_EQ(Resolve(CODE_MAIN), 0);  // even with a winner in the row
    {
        CInstrumentTablesWriteLock lock;
        // Puts the lower end back so that the upper end is the one bad bound; g_FuturesCount is
        // one past the last valid index.
        g_VarietyContractSlots[m_variety].index[22] = (int16_t)IndexOfCode('2', "SR0022");
        g_VarietyContractSlots[m_variety].index[23] = (int16_t)g_FuturesCount;
    }
    EXPECT_EQ(Resolve(24), 0);
    EXPECT_EQ(Resolve(CODE_MAIN), 0);
}

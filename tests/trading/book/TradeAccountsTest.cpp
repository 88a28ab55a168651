// The account table: lookups by slot and key, growth, removal, the risk ratio, the login states,
// and its lock against the group login's appends.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "market/AppPaths.h"
#include "market/FrameGlobals.h"
#include "market/TradeState.h"
#include "tests/platform/TempDir.h"
#include "trading/book/TradeBook.h"
#include "trading/ctp/CtpSession.h"

namespace {

// A table of accounts with the given keys, each slot already its index.
void Fill(CTradeBook& book, const std::vector<int16_t>& keys) {
    // AddAccount() returns the new index and runs before the element is fetched, so an append that
    // moves the storage leaves no stale reference here.
    for (int16_t key : keys) book.m_arAccounts[book.AddAccount()].accountKey = key;
}

// The hint is the slot tried first; expected is the index found, or -1. The table holds keys as
// int16_t but the lookup takes a WORD, so key -2 is asked for as 0xFFFE.
struct LookupCase {
    const char* name;
    std::vector<int16_t> keys;
    WORD hint;
    WORD key;
    int16_t expected;
    WORD hintAfter;
};
class FindAccountTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FindAccountTest, FindsByKeyAndRepairsTheHint) {
    const auto& c = GetParam();
    CTradeBook book;
    Fill(book, c.keys);
    // Stale slots, as after an earlier record was removed.
    for (auto& r : book.m_arAccounts) r.accountSlot = 77;
    WORD hint = c.hint;
    // The hint goes in by reference: a walk that finds the key sets it to the index found, a miss
    // leaves it as it was. With key 0 at 1 and 3, hint 9 is past the end and the walk stops at 1,
    // while hint 3 matches at once and stays 3.
    EXPECT_EQ(book.FindAccount(hint, c.key), c.expected);
    EXPECT_EQ(hint, c.hintAfter);
    // A walk repairs the slots it passes: every record up to the match, or all on a miss.
    if (c.expected != (int16_t)c.hint) {
        // For keys 5, 6, 7 with hint 0 and key 6, the walk ends at 1, so slots 0 and 1 are
        // checked. On a miss the whole table is; an empty table gives -1 and the loop does not
        // run.
        const int last = c.expected >= 0 ? c.expected : book.m_arAccounts.GetSize() - 1;
        for (int i = 0; i <= last; ++i) EXPECT_EQ(book.m_arAccounts[i].accountSlot, i);
    }
}
INSTANTIATE_TEST_SUITE_P(Table, FindAccountTest, ::testing::Values(
    LookupCase{"EmptyTable", {}, 0, 5, -1, 0},
    LookupCase{"HintHits", {5, 6, 7}, 1, 6, 1, 1},
    LookupCase{"HintPastTheEnd", {5, 6, 7}, 9, 7, 2, 2},
    LookupCase{"HintAtAnotherKey", {5, 6, 7}, 0, 6, 1, 1},
    LookupCase{"UnknownKey", {5, 6, 7}, 1, 9, -1, 1},
    LookupCase{"SameKeyTwiceFirstWins", {5, 0, 6, 0}, 9, 0, 1, 1},
    LookupCase{"SameKeyTwiceHintChoosesOther", {5, 0, 6, 0}, 3, 0, 3, 3},
    LookupCase{"NegativeKeyAsWord", {5, -2}, 0, 0xFFFE, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The first argument limits how many records are searched, and the word packs a slot hint with a
// key. Key 7 sits at index 2, so a count of 3 finds it and a count of 2 does not. Unlike
// FindAccount(), the walk leaves the stale 77 in every slot.
TEST(FindAccountQuietTest, ChangesNothingAndKeepsToTheCount) {
    CTradeBook book;
    Fill(book, {5, 6, 7});
    for (auto& r : book.m_arAccounts) r.accountSlot = 77;
    EXPECT_EQ(book.FindAccountQuiet(3, MakeAccountWord(1, 6)), 1);
    EXPECT_EQ(book.FindAccountQuiet(3, MakeAccountWord(0, 7)), 2);
    EXPECT_EQ(book.FindAccountQuiet(2, MakeAccountWord(0, 7)), -1);
    EXPECT_EQ(book.FindAccountQuiet(9, MakeAccountWord(40, 5)), 0);
    EXPECT_EQ(book.FindAccountQuiet(0, MakeAccountWord(0, 5)), -1);
    for (auto& r : book.m_arAccounts) EXPECT_EQ(r.accountSlot, 77);
    CTradeBook empty;
    EXPECT_EQ(empty.FindAccountQuiet(3, MakeAccountWord(0, 0)), -1);
}

// A pointer into the table holds only until an append needs more storage. The old addresses are
// kept here just to be compared, never read through after a move.
TEST(AccountTableTest, GrowsByHundredRecords) {
    CTradeBook book;
    book.AddAccount();
    EXPECT_EQ(book.m_arAccounts.GetSize(), 1);
    // Storage for 100 records: the first hundred never move; the 101st and 201st do.
    const AccountRecord* p = book.m_arAccounts.GetData();
    for (int i = 1; i < 100; ++i) book.AddAccount();
    EXPECT_EQ(book.m_arAccounts.GetData(), p);
    book.AddAccount();
    const AccountRecord* q = book.m_arAccounts.GetData();
    EXPECT_NE(q, p);
    // Adds 99 records to the 101 there, which fills the second hundred exactly; the next append
    // has to move the table.
    for (int i = 101; i < 200; ++i) book.AddAccount();
    EXPECT_EQ(book.m_arAccounts.GetData(), q);
    book.AddAccount();
    EXPECT_NE(book.m_arAccounts.GetData(), q);
}

// Dirties the last record, removes it and appends again at the same index, so anything left over
// from the old account would show in the new one.
TEST(AccountTableTest, NewRecordsAreZero) {
    CTradeBook book;
    Fill(book, {5, 6});
    book.m_arAccounts[1].funds.available = 1.5;
    std::strcpy(book.m_arAccounts[1].accountId, "880001");
    book.RemoveAccount(1);
    const int i = book.AddAccount();
    const AccountRecord& r = book.m_arAccounts[i];
    EXPECT_EQ(r.accountSlot, 1);
    EXPECT_EQ(r.funds.available, 0);
    EXPECT_EQ(r.accountId[0], 0);
    EXPECT_FALSE(r.pCtpSession || r.pGatewayLink || r.pMarginRatios);
}

// Counts destructions in the test's own variable, which shows how many records had their session
// closed.
class CCountedSession : public CCtpSession {
public:
    explicit CCountedSession(int& n) : m_n(n) {}
    ~CCountedSession() override { ++m_n; }

private:
    int& m_n;
};

// Removing index 0 destroys one session and shifts the rest down: key 7 moves from 2 to 1 but
// still carries slot 2. Hint 2 is then past the end of two records, so FindAccount() walks and
// corrects the slot to 1.
TEST(AccountTableTest, RemovalClosesTheRecordAndLeavesStaleSlots) {
    CTradeBook book;
    Fill(book, {5, 6, 7});
    int closed = 0;
    for (auto& r : book.m_arAccounts) r.pCtpSession.reset(new CCountedSession(closed));
    book.RemoveAccount(0);
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(book.m_arAccounts.GetSize(), 2);
    EXPECT_EQ(book.m_arAccounts[1].accountSlot, 2);
    WORD hint = 2;
    EXPECT_EQ(book.FindAccount(hint, 7), 1);
    EXPECT_EQ(book.m_arAccounts[1].accountSlot, 1);
    book.RemoveAccount(5);  // no such record
    EXPECT_EQ(closed, 1);
}

// The table's end is every remaining account's end, as a log-out's is: the day's margin ratios
// are written.
TEST(AccountTableTest, ItsDestructionClosesEveryRemainingRecord) {
    // The folder and the clock are globals, so the old folder is put back and the clock cleared
    // afterwards, or later tests would see these values.
    TempDir dir;
    const CString oldTrade2Dir = g_Trade2Dir;
    g_Trade2Dir = (dir.path().string() + "/").c_str();
    g_CurTime = CTime(2026, 3, 10, 10, 0, 0);
    {
        // The inner scope makes the book's destructor run while g_Trade2Dir still points to the
        // temporary folder; the files are read only after it.
        CTradeBook book;
        Fill(book, {5, 6});
        for (int i = 0; i < 2; ++i) {
            AccountRecord& r = book.m_arAccounts[i];
            std::snprintf(r.accountId, sizeof r.accountId, "1000%d", i + 1);
            r.tradingDay = 20260310;
            r.pMarginRatios = std::make_unique<CArray<MarginRatioEntry>>();
            // One entry for each account makes each file 4 bytes plus one MarginRatioEntry.
            r.pMarginRatios->Add(MarginRatioEntry {});
        }
    }
    g_CurTime = CTime();
    g_Trade2Dir = oldTrade2Dir;
    for (const char* name : {"LrRatio10001_0.dat", "LrRatio10002_0.dat"})
        EXPECT_EQ(TempDir::Read(dir / name).size(), 4 + sizeof(MarginRatioEntry)) << name;
}

// The 450 appends go past several growth steps while this thread looks up key 300, whose hint
// 0xFFFF is past the end and forces a walk.
TEST(AccountTableTest, AnAppendingThreadNeverMovesARecordUnderALookup) {
    CTradeBook book;
    Fill(book, {1});
    std::atomic<bool> done { false };
    std::thread groupLogin([&] {
        for (int i = 0; i < 450; ++i) {
            // Held over both the append and the key, so nobody who takes the lock sees a record
            // without its key.
            CSingleLock lock(&book.m_mtxAccounts, TRUE);
            book.m_arAccounts[book.AddAccount()].accountKey = (int16_t)(i + 2);
        }
        done = true;
    });
    while (!done) {
        WORD hint = 0xFFFF;
        book.FindAccount(hint, 300);
        // The reference is used only while the lock is held, since a growing append would move the
        // record it refers to.
        CSingleLock lock(&book.m_mtxAccounts, TRUE);
        const AccountRecord& first = book.m_arAccounts[0];
        EXPECT_EQ(first.accountKey, 1);
    }
    groupLogin.join();
    WORD hint = 0;
    // Keys run from 1 at index 0 to 451 at index 450, so finding the last one shows that no append
    // was lost.
    EXPECT_EQ(book.FindAccount(hint, 451), 450);
}

struct RiskCase {
    double current, delivery, equity;
    bool equityOverMargin;
    float expected;
};
class RiskRatioTest : public ::testing::TestWithParam<RiskCase> {};

// Margin is current plus delivery. With 30 + 20 and equity 200, the ratio is 50 / 200 as a
// percentage, 25, or with the option set 200 / 50 = 4. At zero equity a margin of 5 gives 999 and
// a margin of 1 gives 0; with the option set, zero margin gives 10 whatever the equity.
TEST_P(RiskRatioTest, FollowsTheOptionByte) {
    const auto& c = GetParam();
    AccountFunds f {};
    f.currentMargin = c.current;
    f.deliveryMargin = c.delivery;
    f.dynamicEquity = c.equity;
    EXPECT_FLOAT_EQ(RiskRatio(f, c.equityOverMargin), c.expected);
    // UpdateRiskRatio() takes the choice from this global byte, where RiskRatio() is told it as an
    // argument; both must agree.
    g_TradeBaseOptions[15] = c.equityOverMargin;
    UpdateRiskRatio(f);
    g_TradeBaseOptions[15] = 0;  // as the process starts
    EXPECT_FLOAT_EQ(f.riskRatio, c.expected);
}
INSTANTIATE_TEST_SUITE_P(Table, RiskRatioTest, ::testing::Values(
    RiskCase{0, 0, 0, false, 0},
    RiskCase{5, 0, 0, false, 999},
    RiskCase{3, 2, 0, false, 999},
    RiskCase{1, 0, 0, false, 0},
    RiskCase{30, 20, 200, false, 25},
    RiskCase{0, 0, 0, true, 10},
    RiskCase{0, 0, 1000, true, 10},
    RiskCase{30, 20, 200, true, 4}));

struct LoginCase {
    const char* name;
    BYTE brokerFlags;
    bool ok;
    BYTE state, flags;
};
class LoginStateTest : public ::testing::TestWithParam<LoginCase> {};

// Bit 0x80 of the broker flags decides which state a success leads to, while a failure ends in the
// same state either way. Only a failure replaces the login time: 100 stays on success and becomes
// 5000 otherwise.
TEST_P(LoginStateTest, StateAndFlagsOfAnAnswer) {
    const auto& c = GetParam();
    AccountRecord r;
    r.brokerFlags = c.brokerFlags;
    r.loginTime = 100;
    if (c.ok) r.MarkLoginOk();
    else r.MarkLoginFailed(5000);
    EXPECT_EQ(r.state, c.state);
    EXPECT_EQ(r.loginFlags, c.flags);
    EXPECT_EQ(r.loginTime, c.ok ? 100u : 5000u);
}
INSTANTIATE_TEST_SUITE_P(Answers, LoginStateTest, ::testing::Values(
    LoginCase{"GatewayOk", 0x01, true, ACCOUNT_STATE_ACTIVE, ACCOUNT_LOGIN_OK},
    LoginCase{"CtpOk", 0x81, true, ACCOUNT_STATE_CTP_READY, ACCOUNT_LOGIN_OK},
    LoginCase{"GatewayFailed", 0x01, false, ACCOUNT_STATE_FAILED, ACCOUNT_LOGIN_FAILED},
    LoginCase{"CtpFailed", 0x80, false, ACCOUNT_STATE_FAILED, ACCOUNT_LOGIN_FAILED}),
    [](const auto& info) { return std::string(info.param.name); });

// The stretch the gateway's accounts message carries and the funds reply's body.
TEST(AccountRecordTest, WireStretchesKeepTheirBytes) {
    AccountRecord r;
    r.brokerIndex = 9;
    r.accountSlot = 0x0102;
    r.accountKey = 0x0304;
    std::strcpy(r.accountId, "880001");
    std::strcpy(r.password, "secret");
    r.brokerFlags = 0x80;
    BYTE entry[ACCOUNT_ENTRY_SIZE];
    // The entry starts one byte into the record, after brokerIndex. The slot and key follow low
    // byte first, so 0x0102 reads 02 01; any change to the record's layout changes the message.
    std::memcpy(entry, (const BYTE*)&r + 1, sizeof entry);
    const BYTE head[] = { 0x02, 0x01, 0x04, 0x03, '8', '8', '0', '0', '0', '1', 0 };
    EXPECT_EQ(std::memcmp(entry, head, sizeof head), 0);
    // Seven bytes, so the terminating zero is compared too.
    EXPECT_EQ(std::memcmp(entry + 22, "secret", 7), 0);
    EXPECT_EQ(entry[38], 0);

    AccountFunds f {};
    f.dynamicEquity = 2.5;
    f.riskRatio = 1.0f;
    f.spare = 0x5A;
    std::memcpy(&r.funds, &f, sizeof f);
    const BYTE* p = (const BYTE*)&r + 41;
    double equity;
    // The funds start at the odd offset 41, so the double is copied out instead of read through a
    // cast pointer. Equity fills bytes 88 to 95 and the float ratio 96 to 99, which puts the spare
    // byte at 100.
    std::memcpy(&equity, p + 88, 8);
    EXPECT_EQ(equity, 2.5);
    EXPECT_EQ(p[100], 0x5A);
}

// Both entries carry the same key and differ only in ratio, so comparing addresses tells which one
// was returned. A null list counts as holding nothing.
TEST(MarginRatioTest, FindsTheFirstEntryOfTheInstrument) {
    CArray<MarginRatioEntry> list;
    MarginRatioEntry e {};
    e.code.key = InstrumentKey { '0', { 'r', 'b', '2', '4', '1', '0' } };
    e.ratio = 0.1;
    list.SetSize(2);
    list[0] = e;
    e.ratio = 0.2;
    list[1] = e;
    const InstrumentKey other { '1', { 'm', '2', '4', '0', '9', 0 } };
    EXPECT_EQ(FindRatioEntry(&list, e.code.key), &list[0]);
    EXPECT_EQ(FindRatioEntry(&list, other), nullptr);
    EXPECT_EQ(FindRatioEntry(nullptr, other), nullptr);
}

}  // namespace

namespace {

// The same id exists at brokers 0 and 1, so both parts must match. "88000" is only a prefix of a
// stored id and finds nothing.
TEST(AccountTableTest, FindsAnAccountByBrokerAndId) {
    CTradeBook book;
    Fill(book, {5, 6, 7});
    const char* ids[] = { "880001", "880002", "880001" };
    for (int i = 0; i < 3; ++i) {
        book.m_arAccounts[i].brokerIndex = (BYTE)(i == 2 ? 1 : 0);
        std::strcpy(book.m_arAccounts[i].accountId, ids[i]);
    }
    EXPECT_EQ(book.FindAccountById(0, "880001"), 0);
    EXPECT_EQ(book.FindAccountById(1, "880001"), 2);
    EXPECT_EQ(book.FindAccountById(0, "880002"), 1);
    EXPECT_EQ(book.FindAccountById(1, "880002"), -1);
    EXPECT_EQ(book.FindAccountById(0, "88000"), -1);
}

struct CutCase {
    const char* name;
    std::vector<BYTE> flags;  // login flags of accounts with keys 1, 2, ...
    WORD key;
    bool offline;
    std::vector<BYTE> flagsAfter;
};
class DisconnectTest : public ::testing::TestWithParam<CutCase> {};

// Flag 1 is an account online, 2 one cut off. The answer is true only if the key was found and no
// account is left at 1: { 1, 1 } becomes { 2, 1 } and gives false, { 1, 2 } becomes { 2, 2 } and
// gives true. An unknown key changes nothing and gives false.
TEST_P(DisconnectTest, MarksTheAccountAndTellsWhetherTradingIsOffline) {
    const auto& c = GetParam();
    CTradeBook book;
    for (size_t i = 0; i < c.flags.size(); ++i) {
        AccountRecord& r = book.m_arAccounts[book.AddAccount()];
        r.accountKey = (int16_t)(i + 1);
        r.loginFlags = c.flags[i];
    }
    EXPECT_EQ(book.MarkAccountDisconnected(c.key), c.offline);
    for (size_t i = 0; i < c.flags.size(); ++i) EXPECT_EQ(book.m_arAccounts[(int)i].loginFlags, c.flagsAfter[i]) << i;
}
INSTANTIATE_TEST_SUITE_P(Cuts, DisconnectTest, ::testing::Values(
    CutCase{"OnlyAccount", { 1 }, 1, true, { 2 }},
    CutCase{"AnotherStillOnline", { 1, 1 }, 1, false, { 2, 1 }},
    CutCase{"NoneLeftOnline", { 1, 2 }, 1, true, { 2, 2 }},
    CutCase{"UnknownKey", { 1 }, 9, false, { 1 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

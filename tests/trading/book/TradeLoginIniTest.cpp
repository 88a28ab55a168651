// The trade INI's login tables: brokers with their scrambled authentication codes, servers,
// the remembered accounts and what the login dialog's remember modes write back.
#include <gtest/gtest.h>

#include <string>

#include "market/FrameSettings.h"
#include "platform/core/Ini.h"
#include "tests/platform/TempDir.h"
#include "trading/book/TradeLoginIni.h"

namespace {

// Runs the login tables against an INI file written for each test. A test writes its text, loads
// it into the global broker, server and account tables, then checks those globals or reads the
// file back through the profile calls. Loading has to follow writing, because the tables reflect
// the file only as of the last load. The path and the tables are process-wide, so the fixture
// redirects the path before each test and puts it back afterwards.
class TradeLoginIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = g_TradeIniPath;
        g_TradeIniPath = (m_dir / "LrTrade.ini").c_str();
    }
    // The tables are globals that outlive the fixture, so a load follows the path's return instead
    // of the path alone being restored.
    void TearDown() override {
        g_TradeIniPath = m_saved;
        LoadTradeLoginIni("");
    }
    void Ini(const std::string& text) { TempDir::Write(m_dir / "LrTrade.ini", text); }
    int Load() { return LoadTradeLoginIni(g_TradeIniPath); }
    // A missing key reads as an empty string, which is how the tests tell that nothing was stored.
    std::string Value(const char* section, const char* key) {
        char buf[256] = {};
        GetPrivateProfileString(section, key, "", buf, sizeof buf, g_TradeIniPath);
        return buf;
    }
    // The profile call returns key=value strings, each ended by a zero, and its count leaves out
    // the final extra zero. Turning every zero into a bar therefore gives one bar after each
    // entry, in file order.
    std::string Section(const char* section) {
        char buf[2048] = {};
        const DWORD n = GetPrivateProfileSection(section, buf, sizeof buf, g_TradeIniPath);
        std::string out;
        for (DWORD i = 0; i < n; ++i) out += buf[i] ? buf[i] : '|';
        return out;
    }
    // The id, broker and key arrays run in parallel, so one index describes one account; an entry
    // reads "A1/0/3 ".
    std::string Ids() {
        std::string out;
        for (int i = 0; i < g_RememberedAccountIds.GetSize(); ++i)
            out += std::string(g_RememberedAccountIds[i].c_str()) + "/" + std::to_string(g_RememberedAccountBrokers[i]) + "/"
                   + std::to_string(g_RememberedAccountKeys[i]) + " ";
        return out;
    }

    TempDir m_dir;
    CString m_saved;
};

// Brokers are numbered by their order here, A being 0, and a server line's first value is that
// number. The server lines differ in their count of values on purpose, and the last one has no
// readable number.
const char* const kThreeBrokers =
    "[TradeBroke]\r\nA=80 9999\r\nB=0 0001\r\nC=80 1234567890123\r\n"
    "[TradeServers]\r\n"
    "两段=0 127.0.0.1\r\n"
    "三段=0 127.0.0.1 17711\r\n"
    "五段=1 gw.example 17713 Lirano Client\r\n"
    "一个名字很长很长的交易服务器=2 Fens\r\n"
    "坏行=x\r\n";

// Expected values follow from how many fields a line has: two give broker and address, three only
// the broker, five everything. The long name keeps nine two-byte characters, 18 bytes, since a
// tenth would need 20 and the field has room for 19.
TEST_F(TradeLoginIniTest, ServerLinesFillTheirFieldsByTheirCount) {
    Ini(kThreeBrokers);
    // The load returns the number of brokers, not of servers; asserting both sizes keeps the
    // indexing below within the tables.
    ASSERT_EQ(Load(), 3);
    ASSERT_EQ(g_TradeServers.GetSize(), 5);
    const TradeServerRecord& two = g_TradeServers[0];
    EXPECT_STREQ(two.address, "127.0.0.1");
    EXPECT_EQ(two.port, 0);  // only the address with two values
    EXPECT_STREQ(two.hello1, "");
    EXPECT_STREQ(g_TradeServers[1].address, "");  // three values: the broker index alone
    const TradeServerRecord& five = g_TradeServers[2];
    EXPECT_EQ(five.brokerIndex, 1);
    EXPECT_STREQ(five.address, "gw.example");
    EXPECT_EQ(five.port, 17713);
    EXPECT_STREQ(five.hello1, "Lirano");
    EXPECT_STREQ(five.hello2, "Client");
    // A name past its 19 bytes is cut on a character, never inside one.
    EXPECT_STREQ(g_TradeServers[3].name, "一个名字很长很长的");
    // An unreadable line belongs to no broker and is never listed.
    EXPECT_EQ(g_TradeServers[4].brokerIndex, 0xFF);
    // A broker id past its field is cut.
    EXPECT_STREQ(g_BrokerTable[2].brokerId, "1234567890");
    // The flags are read as hexadecimal: the text 80 becomes 0x80, not decimal 80.
    EXPECT_EQ(g_BrokerTable[0].flags, 0x80);
    EXPECT_STREQ(g_BrokerNames[1].c_str(), "B");
}

struct CurBrokerCase { const char* value; int expected; };
class CurBrokerTest : public TradeLoginIniTest, public ::testing::WithParamInterface<CurBrokerCase> {};
// Three brokers make 0 to 2 the valid indexes; anything outside falls back to 0 in both the
// current and the saved index.
TEST_P(CurBrokerTest, OnlyABrokerOfTheTableIsCurrent) {
    Ini(std::string(kThreeBrokers) + "[System]\r\nCurBroker=" + GetParam().value + "\r\n");
    Load();
    EXPECT_EQ(g_CurBrokerIndex, GetParam().expected);
    EXPECT_EQ(g_SavedBrokerIndex, GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Values, CurBrokerTest, ::testing::Values(
    CurBrokerCase{"2", 2},
    CurBrokerCase{"3", 0},   // the count itself names no broker
    CurBrokerCase{"7", 0},
    CurBrokerCase{"-1", 0}));

// Without a broker the load stops early, so the server and account lines stay unread although they
// are well formed.
TEST_F(TradeLoginIniTest, NoBrokerReadsNothingElse) {
    Ini("[TradeServers]\r\nS=0 127.0.0.1\r\n[TradeAccount]\r\na_0=a 0 4\r\n");
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(g_TradeServers.GetSize(), 0);
    EXPECT_EQ(g_RememberedAccountIds.GetSize(), 0);
}

TEST_F(TradeLoginIniTest, RememberedAccountsAndTheNextKey) {
    Ini(std::string(kThreeBrokers) + "[TradeAccount]\r\nA1_0=A1 0 3\r\nB1_1=B1 1 9\r\nbad=onlyid\r\n[TaSvrSel]\r\n1=五段\r\n");
    Load();
    EXPECT_EQ(Ids(), "A1/0/3 B1/1/9 ");
    // One above the highest key in the file, 9, not one above the number of accounts.
    EXPECT_EQ(g_NextAccountKey, 10);
    EXPECT_STREQ(g_ServerSelections[1].c_str(), "五段");
    EXPECT_STREQ(g_ServerSelections[0].c_str(), "");
    EXPECT_EQ(FindOrAddAccountKey(1, "B1"), 9);
    EXPECT_EQ(FindOrAddAccountKey(0, "B1"), 10);  // the same id under another broker is another account
    // The entry's name joins id and broker, so the same id under two brokers gets two entries; the
    // value holds id, broker and key.
    EXPECT_EQ(Value("TradeAccount", "B1_0"), "B1 0 10");
    EXPECT_EQ(g_NextAccountKey, 11);
}

// Accounts of broker 0 are replaced while X of broker 1 stays. The new key is 6, one past the
// highest loaded key, 5, even though the account holding 5 is dropped.
TEST_F(TradeLoginIniTest, RememberOneLeavesOnlyTheNewAccountOfItsBroker) {
    Ini(std::string(kThreeBrokers) + "[TradeAccount]\r\nA_0=A 0 1\r\nX_1=X 1 2\r\nB_0=B 0 5\r\n");
    Load();
    const WORD key = RememberLoginAccount(0, "C", REMEMBER_ONE);
    EXPECT_EQ(key, 6);
    EXPECT_EQ(Ids(), "C/0/6 X/1/2 ");
    // The orders differ: in memory the new account stands first, in the file it is written after
    // the surviving entry.
    EXPECT_EQ(Section("TradeAccount"), "X_1=X 1 2|C_0=C 0 6|");
    // A remembered account keeps its key and changes nothing.
    EXPECT_EQ(RememberLoginAccount(0, "C", REMEMBER_ONE), 6);
    EXPECT_EQ(RememberLoginAccount(1, "Y", REMEMBER_ALL), 7);
    EXPECT_EQ(Ids(), "C/0/6 X/1/2 Y/1/7 ");
}

// Logins that are not remembered still get nonzero, distinct keys, while both the file's bytes and
// the remembered list stay as they were.
TEST_F(TradeLoginIniTest, RememberNoneWritesNothingButGivesEachLoginItsOwnKey) {
    Ini(kThreeBrokers);
    Load();
    const std::string before = TempDir::Read(m_dir / "LrTrade.ini");
    const WORD first = RememberLoginAccount(0, "N1", REMEMBER_NONE);
    const WORD second = RememberLoginAccount(0, "N2", REMEMBER_NONE);
    EXPECT_NE(first, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(TempDir::Read(m_dir / "LrTrade.ini"), before);
    EXPECT_EQ(g_RememberedAccountIds.GetSize(), 0);
}

TEST_F(TradeLoginIniTest, SelectionsAreWrittenOnlyWhenTheyChange) {
    Ini(std::string(kThreeBrokers) + "[System]\r\nCurBroker=1\r\n");
    Load();
    SaveLoginSelections(1, 2, "acct", false);
    EXPECT_EQ(Value("System", "CurBroker"), "1");
    // The server is passed as an index but stored by name, under its broker's index: server 2 is
    // the third line of the table.
    EXPECT_EQ(Value("TaSvrSel", "1"), "五段");
    EXPECT_EQ(Value("TaAccountSel", "1"), "acct");
    SaveLoginSelections(0, 0, "other", true);  // with accounts logged in the id is not kept
    EXPECT_EQ(Value("System", "CurBroker"), "0");
    EXPECT_EQ(Value("TaAccountSel", "0"), "");
}

TEST_F(TradeLoginIniTest, TheScrambledCodeNeedsItsCheckValue) {
    // The field is 24 characters for a 16-character code; the other eight carry the check value.
    const CString field = ScrambleAuthCode("AUTH000000000001");
    ASSERT_EQ(field.GetLength(), 24);
    EXPECT_STREQ(UnscrambleAuthCode(field).c_str(), "AUTH000000000001");
    CString broken = field;
    // Picks a digit that differs from the present one, so the field is sure to change whatever the
    // check value is.
    broken.SetAt(1, broken[1] == '4' ? '5' : '4');  // one digit of the check value
    EXPECT_STREQ(UnscrambleAuthCode(broken).c_str(), "");
    CString changed = field;
    changed.SetAt(20, 'z');  // a character of the text past the interleaved part
    EXPECT_STREQ(UnscrambleAuthCode(changed).c_str(), "");

    Ini(std::string("[TradeBroke]\r\nGood=80 9999 ") + field.c_str() + " 8\r\nBad=80 9999 " + broken.c_str()
        + " 8\r\nPlain=80 9999 " + field.c_str() + " 0\r\n");
    // A rejected code does not cost the broker its place: all three lines count, and only the code
    // is left empty.
    ASSERT_EQ(Load(), 3);
    EXPECT_STREQ(g_BrokerTable[0].authCode, "AUTH000000000001");
    EXPECT_STREQ(g_BrokerTable[1].authCode, "");
    EXPECT_STREQ(g_BrokerTable[2].authCode, "");  // not marked as scrambled
}

}  // namespace

// The account-group files: their round trip under the machine key, what makes a file unreadable,
// the body lines, the import lists and the members a group login takes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "market/AppPaths.h"
#include "tests/platform/TempDir.h"
#include "trading/book/Account.h"
#include "trading/book/TradeLoginIni.h"
#include "trading/gateway/AccountGroupFile.h"

namespace {

const BYTE kGroupFileKey[8] = { 0x13, 0x57, 0x9B, 0xDF, 0x24, 0x68, 0xAC, 0xE0 };
// Equal to kGroupFileKey except for the top bit of the last byte, 0xE0 against 0x60, so a file
// written under one key must be refused under the other even for so small a difference.
const BYTE kOtherMachineKey[8] = { 0x13, 0x57, 0x9B, 0xDF, 0x24, 0x68, 0xAC, 0x60 };  // not only a parity bit

// Fills a line as a group file would give it. snprintf cuts an overlong text to its array and
// terminates it. The short name, the exchange codes and the account key are the same for all lines
// because the tests using them do not vary those.
GroupLine MakeGroupLine(int broker, const char* id, const char* password, int server, float weight) {
    GroupLine l;
    l.brokerIndex = broker;
    std::snprintf(l.accountId, sizeof l.accountId, "%s", id);
    std::snprintf(l.password, sizeof l.password, "%s", password);
    std::snprintf(l.shortName, sizeof l.shortName, "%s", "_");
    l.exchangeCodes = 0x30;
    l.serverIndex = server;
    l.accountKey = 3;
    l.weight = weight;
    return l;
}

// Three lines that differ in account id, the last also in weight, so a test can check that the
// third line came back as itself.
std::string ThreeAccountBody() {
    std::string body;
    AppendGroupLine(body, MakeGroupLine(0, "10001", "123456", 0, 1.0f));
    AppendGroupLine(body, MakeGroupLine(0, "10002", "123456", 0, 1.0f));
    AppendGroupLine(body, MakeGroupLine(0, "10003", "123456", 0, 2.0f));
    return body;
}

class AccountGroupFileTest : public ::testing::Test {
protected:
    // The directory is new for each test, so there is no file at this path until the test writes
    // one.
    std::string Path() { return m_groupDir / "Team07.txt"; }
    TempDir m_groupDir;
};

TEST_F(AccountGroupFileTest, RoundTripUnderTheMachineKey) {
    const std::string body = ThreeAccountBody();
    ASSERT_TRUE(WriteGroupFile(Path().c_str(), body, 3, kGroupFileKey));
    const std::string file = TempDir::Read(Path());
    GroupFileHeader h;
    ASSERT_GE(file.size(), sizeof h);
    std::memcpy(&h, file.data(), sizeof h);
    EXPECT_EQ(h.count, 3u);
    EXPECT_EQ(h.length, body.size());
    // The enciphered part consists of whole 8-byte blocks, while length keeps the true size of the
    // body, so a reader can drop the padding. The enciphered bytes follow a header of 100 bytes.
    EXPECT_EQ(h.enciphered % 8, 0u);
    EXPECT_EQ(file.size(), 100 + h.enciphered);
    EXPECT_EQ(file.find("123456"), std::string::npos);  // no password in the clear
    // The passwords are the user's alone.
    const auto perms = std::filesystem::status(Path()).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    std::string back;
    ASSERT_TRUE(ReadGroupFile(Path().c_str(), kGroupFileKey, back));
    EXPECT_EQ(back, body);
    const std::vector<GroupLine> lines = ParseGroupBody(back);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_STREQ(lines[2].accountId, "10003");
    EXPECT_STREQ(lines[2].password, "123456");
    EXPECT_EQ(lines[2].exchangeCodes, 0x30u);
    EXPECT_FLOAT_EQ(lines[2].weight, 2.0f);
}

// Fixes the text format, which existing files depend on. The codes '0' and '1' are the bytes 0x30
// and 0x31, written as one little-endian hex number, 3130. The weight is written as the bits of
// its float, so 1.5 becomes 3fc00000 and returns without rounding.
TEST_F(AccountGroupFileTest, TheLineWritesTheAccountsFieldsInItsFormat) {
    AccountRecord r;
    r.brokerIndex = 2;
    std::strcpy(r.accountId, "88001");
    std::strcpy(r.password, "pw");
    std::strcpy(r.shortName, "_");
    r.exchangeCodes[0] = '0';
    r.exchangeCodes[1] = '1';
    r.serverIndex = 4;
    r.accountKey = 9;
    r.weight = 1.5f;
    std::string body;
    AppendGroupLine(body, r);
    EXPECT_EQ(body, "2\t88001\tpw\t_\t3130\t4\t9\t3fc00000\r\n");
}

// Each damage leaves the file unreadable: nothing of it is logged in.
struct GroupDamageCase {
    const char* name;
    size_t offset;   // the byte changed (from the file's start)
    // Added to the byte at offset. With 0 the file stays intact, as in the case that changes only
    // the key.
    int delta;
    bool bOtherKey;
};
class GroupFileDamageTest : public AccountGroupFileTest, public ::testing::WithParamInterface<GroupDamageCase> {};

// Writes a good file, changes one byte at most, and expects the read to fail with the output
// string still empty, so that a caller has no partial body to use.
TEST_P(GroupFileDamageTest, IsRefused) {
    const GroupDamageCase& c = GetParam();
    ASSERT_TRUE(WriteGroupFile(Path().c_str(), ThreeAccountBody(), 3, kGroupFileKey));
    std::string file = TempDir::Read(Path());
    if (c.delta) file[c.offset] = (char)(file[c.offset] + c.delta);
    TempDir::Write(Path(), file);
    std::string back;
    EXPECT_FALSE(ReadGroupFile(Path().c_str(), c.bOtherKey ? kOtherMachineKey : kGroupFileKey, back));
    EXPECT_TRUE(back.empty());
}
// The body is 3 lines of 34 bytes, 102 in all. Adding 1 at offset 8 breaks the multiple of 8 in
// the cipher length. Adding 1 at offset 9 adds 256, which keeps the multiple but runs past the end
// of the file. At offset 13 the plain length grows from 102 to 358, more than the cipher holds.
INSTANTIATE_TEST_SUITE_P(Damages, GroupFileDamageTest, ::testing::Values(
    GroupDamageCase{"BodyByte", 120, 1, false},
    GroupDamageCase{"CheckValue", 0, 1, false},
    GroupDamageCase{"CipherLengthNotBlocks", 8, 1, false},
    GroupDamageCase{"CipherLengthPastEnd", 9, 1, false},
    GroupDamageCase{"PlainLengthPastCipher", 13, 1, false},
    GroupDamageCase{"AnotherMachine", 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountGroupFileTest, AMissingOrShortFileIsRefused) {
    std::string back;
    EXPECT_FALSE(ReadGroupFile(Path().c_str(), kGroupFileKey, back));
    // 104 bytes are enough for the header but leave 4 after it, less than one cipher block.
    TempDir::Write(Path(), std::string(104, '\0'));
    EXPECT_FALSE(ReadGroupFile(Path().c_str(), kGroupFileKey, back));
}

struct GroupLineCase {
    const char* line;
    bool ok;
};
class GroupLineParseTest : public ::testing::TestWithParam<GroupLineCase> {};

TEST_P(GroupLineParseTest, TakesEightBoundedValues) {
    GroupLine l;
    EXPECT_EQ(ParseGroupLine(GetParam().line, l), GetParam().ok) << GetParam().line;
}
// A line is taken whole or refused: too few values, an overlong text or a broker that is not a
// number each refuse it. Texts past their bounds are not cut, since a shortened id or password
// would name another login.
INSTANTIATE_TEST_SUITE_P(Lines, GroupLineParseTest, ::testing::Values(
    GroupLineCase{"0\t10001\t123456\t_\t30\t0\t3\t3f800000", true},
    GroupLineCase{"0\t10001\t123456\t_\t30\t0\t3", false},                           // seven values
    GroupLineCase{"0\t123456789012345678\t123456\t_\t30\t0\t3\t0", false},           // id of 18
    GroupLineCase{"0\t10001\t12345678901234567\t_\t30\t0\t3\t0", false},             // password of 17
    GroupLineCase{"0\t10001\t123456\tnine-char\t30\t0\t3\t0", false},                // name of 9
    GroupLineCase{"x\t10001\t123456\t_\t30\t0\t3\t0", false}));

// ---- Import lists ----

struct ImportListCase {
    const char* name;
    const char* text;
    int group;
    int accepted;
    int skipped;
};
class ImportListTest : public ::testing::TestWithParam<ImportListCase> {};

TEST_P(ImportListTest, ReadsTheGroupAndTheAccounts) {
    const ImportListCase& c = GetParam();
    // The 2 is the number of servers, so the indexes 0 and 1 are valid. In BadServerSkipped that
    // drops the lines with 2 and -1 and keeps one of three.
    const GroupImportList list = ParseImportList(c.text, 2);
    EXPECT_EQ(list.nGroup, c.group);
    EXPECT_EQ((int)list.lines.size(), c.accepted);
    EXPECT_EQ((int)list.skipped.size(), c.skipped);
}
// The group number comes from the # line and is 0 without one. Comment lines count neither as
// accepted nor as skipped. A bad account line is skipped on its own and the good ones around it
// are still taken.
INSTANTIATE_TEST_SUITE_P(Lists, ImportListTest, ::testing::Values(
    ImportListCase{"GroupAndThree", "#组一 7\r\n; comment\r\n10001 123456 0\r\n10002 123456 0 1.5\r\n10003 123456 1\r\n", 7, 3, 0},
    ImportListCase{"NoHashLine", "10001 123456 0\r\n", 0, 1, 0},
    ImportListCase{"BadServerSkipped", "#g 3\r\n10001 123456 0\r\n10002 123456 2\r\n10003 123456 -1\r\n", 3, 1, 2},
    ImportListCase{"OverLongIdSkipped", "#g 3\r\n123456789012345678 123456 0\r\n10002 123456 0\r\n", 3, 1, 1},
    ImportListCase{"TwoValuesSkipped", "#g 3\r\n10001 123456\r\n", 3, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImportListWeightTest, TheWeightIsOptional) {
    const GroupImportList list = ParseImportList("#g 1\n10001 pw 0\n10002 pw 0 2.5\n", 1);
    ASSERT_EQ(list.lines.size(), 2u);
    // bWeight tells a weight that was left out from one that was given, so a caller need not read
    // a meaning into the number itself. The lists here end their lines with a bare newline, which
    // is accepted as well.
    EXPECT_FALSE(list.lines[0].bWeight);
    EXPECT_TRUE(list.lines[1].bWeight);
    EXPECT_FLOAT_EQ(list.lines[1].weight, 2.5f);
}

// ---- The members a group login takes ----

class GroupMembersTest : public ::testing::Test {
protected:
    // SelectGroupMembers checks lines against these global tables: two brokers, with servers 0 and
    // 1 belonging to broker 0 and server 2 to broker 1. Each record is reset first so that nothing
    // of an earlier test remains in it.
    void SetUp() override {
        g_BrokerTable.SetSize(2);
        g_TradeServers.SetSize(3);
        for (int i = 0; i < 3; ++i) g_TradeServers[i] = TradeServerRecord {};
        g_TradeServers[0].brokerIndex = 0;
        g_TradeServers[1].brokerIndex = 0;
        g_TradeServers[2].brokerIndex = 1;
    }
    void TearDown() override {
        g_BrokerTable.RemoveAll();
        g_TradeServers.RemoveAll();
    }
};

TEST_F(GroupMembersTest, TheTypedAccountsServerReplacesTheFilesOne) {
    const std::vector<GroupLine> lines = {
        MakeGroupLine(0, "10001", "123456", 0, 1), MakeGroupLine(0, "10002", "123456", 0, 1),
        MakeGroupLine(0, "10003", "123456", 1, 1), MakeGroupLine(0, "10004", "123456", 2, 1),  // server of broker 1
        MakeGroupLine(5, "10005", "123456", 0, 1),                                             // unknown broker
    };
    // The typed account has server 0 in the file and 1 is chosen, so 0 becomes 1 for the other
    // members too: 10002 moves to 1 and 10003 is there already. 10004 drops out because its server
    // belongs to another broker, and 10005 because broker 5 is not in the table. Three remain.
    const std::vector<GroupLine> used = SelectGroupMembers(lines, "10001", "123456", 1);
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(used[0].serverIndex, 1);  // the user's choice
    EXPECT_EQ(used[1].serverIndex, 1);  // the file's server of the typed account follows it
    EXPECT_EQ(used[2].serverIndex, 1);
    // The same server: nothing to substitute.
    EXPECT_EQ(SelectGroupMembers(lines, "10001", "123456", 0)[1].serverIndex, 0);
}

// The typed login is compared with the first line alone. 10002 stands in the file with the right
// password, but as the second line it does not open the group.
TEST_F(GroupMembersTest, AFirstLineOfAnotherAccountOrPasswordLogsInNothing) {
    const std::vector<GroupLine> lines = { MakeGroupLine(0, "10001", "123456", 0, 1), MakeGroupLine(0, "10002", "123456", 0, 1) };
    EXPECT_TRUE(SelectGroupMembers(lines, "10002", "123456", 0).empty());
    EXPECT_TRUE(SelectGroupMembers(lines, "10001", "654321", 0).empty());
}

}  // namespace

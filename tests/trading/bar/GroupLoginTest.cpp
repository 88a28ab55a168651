// The group login's thread side: the group file read under the machine key, the members handed
// to the bar one by one with the pause between them, and the result posted at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "market/AppPaths.h"
#include "market/FrameSettings.h"
#include "platform/core/Clock.h"
#include "tests/platform/TempDir.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeEvents.h"
#include "trading/book/TradeLoginIni.h"
#include "trading/gateway/AccountGroupFile.h"
#include "trading/gateway/MachineKey.h"

namespace {

const BYTE kGroupLoginKey[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };

// Keeps what the thread posts instead of posting it.
class CGroupLoginBar : public CTradeBar {
public:
    void PostToBar(UINT, WPARAM wParam, LPARAM lParam) override {
        posts.push_back({ wParam, GetTickCount() });
        if (wParam == TRADE_EVENT_GROUP_MEMBER) members.emplace_back(reinterpret_cast<GroupMemberBlock*>(lParam));
    }
    struct Post {
        WPARAM code;
        DWORD tick;
    };
    std::vector<Post> posts;
    std::vector<std::unique_ptr<GroupMemberBlock>> members;
};

class GroupLoginThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetFakeClock(1781056800, 1000);
        m_savedTrade2 = g_Trade2Dir;
        g_Trade2Dir = (m_loginDir.path().string() + "/").c_str();
        std::memcpy(m_savedKey, g_MachineKey, 8);
        std::memcpy(g_MachineKey, kGroupLoginKey, 8);
        g_BrokerTable.SetSize(1);
        g_TradeServers.SetSize(2);
        g_TradeServers[0] = TradeServerRecord {};
        g_TradeServers[1] = TradeServerRecord {};
        g_BatchLoginSleep = 100;
        // The typed account as the login appended it: no session yet, on server 1.
        AccountRecord& r = bar.m_arAccounts[bar.AddAccount()];
        std::strcpy(r.accountId, "10001");
        r.serverIndex = 1;
        block.pBar = &bar;
        std::strcpy(block.accountId, "10001");
        std::strcpy(block.password, "123456");
        block.group = 7;
    }
    void TearDown() override {
        g_Trade2Dir = m_savedTrade2;
        std::memcpy(g_MachineKey, m_savedKey, 8);
        g_BrokerTable.RemoveAll();
        g_TradeServers.RemoveAll();
        platform::UseRealClock();
    }
    void WriteGroup(const BYTE* key) {
        std::string body;
        for (const char* id : {"10001", "10002", "10003"}) {
            AccountRecord r;
            std::strcpy(r.accountId, id);
            std::strcpy(r.password, "123456");
            std::strcpy(r.shortName, "_");
            r.exchangeCodes[0] = '0';
            r.weight = 1;
            AppendGroupLine(body, r);
        }
        ASSERT_TRUE(WriteGroupFile(GroupFilePath(7), body, 3, key));
    }

    TempDir m_loginDir;
    CString m_savedTrade2;
    BYTE m_savedKey[8] {};
    CGroupLoginBar bar;
    GroupLoginBlock block;
};

TEST_F(GroupLoginThreadTest, ThreeAccountsWithThePauseBetweenThem) {
    WriteGroup(kGroupLoginKey);
    bar.GroupLogin(&block);
    ASSERT_EQ(bar.posts.size(), 4u);
    EXPECT_EQ(bar.posts.back().code, (WPARAM)TRADE_EVENT_GROUP_LOGIN_DONE);
    EXPECT_EQ(block.result, 3);
    ASSERT_EQ(bar.members.size(), 3u);
    EXPECT_TRUE(bar.members[0]->bFirst);
    EXPECT_STREQ(bar.members[2]->line.accountId, "10003");
    EXPECT_EQ(bar.members[2]->group, 7);
    // The file said server 0 for all; the user chose 1 for the first, and the others follow it.
    EXPECT_EQ(bar.members[1]->line.serverIndex, 1);
    EXPECT_EQ(bar.posts[1].tick - bar.posts[0].tick, 100u);
    EXPECT_EQ(bar.posts[2].tick - bar.posts[1].tick, 100u);
    EXPECT_EQ(bar.posts[3].tick, bar.posts[2].tick);  // no pause after the last
    EXPECT_EQ(block.password[0], 0);                 // wiped once taken
}

TEST_F(GroupLoginThreadTest, AFileOfAnotherMachineLogsInNothing) {
    const BYTE other[8] = { 1, 2, 3, 4, 5, 6, 7, 0x48 };  // DES ignores the low bits
    WriteGroup(other);
    bar.GroupLogin(&block);
    ASSERT_EQ(bar.posts.size(), 1u);
    EXPECT_EQ(bar.posts[0].code, (WPARAM)TRADE_EVENT_GROUP_LOGIN_DONE);
    EXPECT_EQ(block.result, 0);
}

TEST_F(GroupLoginThreadTest, AChangedByteLogsInNothing) {
    WriteGroup(kGroupLoginKey);
    std::string file = TempDir::Read(m_loginDir / "Team07.txt");
    file[110] ^= 0x20;
    TempDir::Write(m_loginDir / "Team07.txt", file);
    bar.GroupLogin(&block);
    EXPECT_EQ(block.result, 0);
    EXPECT_TRUE(bar.members.empty());
}

}  // namespace

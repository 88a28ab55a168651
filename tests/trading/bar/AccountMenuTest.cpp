// The funds list's account menu on a bar without a window: log-outs with their log-out packet
// and account states, the account files (LrRatio, "AccSnap.txt", the group file), the weight,
// the passwords and the US-dollar account.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "market/AppPaths.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/platform/TempDir.h"
#include "tests/trading/ctp/FakeTraderApi.h"
#include "trading/bar/TradeBar.h"
#include "trading/bar/TradeBarDialogs.h"
#include "trading/book/TradeGlobals.h"
#include "trading/ctp/CtpSession.h"
#include "trading/gateway/Des.h"
#include "trading/gateway/GatewayLink.h"
#include "trading/gateway/GatewayPackets.h"
#include "trading/gateway/MachineKey.h"

namespace {

constexpr time_t kAccMenuMorning = 1797386400;  // 2026-12-16 10:00 in China

// The dialogs answer what the test put in them and write down their captions.
class CAccMenuDialogs : public ITradeBarDialogs {
public:
    bool RunLoginDialog(CTradeBar&, TradeLoginChoice&) override { return false; }
    CWnd* CreateLoginWait(CTradeBar&, const char*, BYTE, int, const char*, const char*) override { return nullptr; }
    bool AskNumber(CTradeBar&, const char* pszCaption, const char*, const char*, int& nValue) override {
        captions.push_back(pszCaption);
        nValue = (int)number;
        return true;
    }
    // strText comes in with the text the prompt offers and goes out with the answer, so the
    // offered text is kept before it is overwritten.
    int AskPrice(CTradeBar&, const char* pszCaption, const char*, const char*, CString& strText, bool) override {
        captions.push_back(pszCaption);
        shownText = strText.c_str();
        strText = typed.c_str();
        return TRADE_PROMPT_OK;
    }
    // The strings are filled even when confirm is false, so only the return value tells the caller
    // that the prompt was cancelled.
    bool AskPasswords(CTradeBar&, const char* pszCaption, CString& strOld, CString& strNew) override {
        captions.push_back(pszCaption);
        strOld = oldPassword.c_str();
        strNew = newPassword.c_str();
        return confirm;
    }

    UINT number { 0 };
    std::string typed, shownText, oldPassword, newPassword;
    bool confirm { true };
    std::vector<std::string> captions;
};

// Gives each test a bar whose files go to a TempDir, whose clock stands still and whose dialogs
// and message boxes the fixture answers. The Add helpers put logged-in accounts straight into the
// table, without a log-in; most tests then run a menu command through OnAccountMenu and look at
// files, fake requests and captions. TearDown takes out the hook and the dialogs because both
// point into the fixture and would dangle after it.
class AccountMenuTest : public ::testing::Test {
public:  // the cases of a table reach the fixture too
    void SetUp() override {
        g_TradeIniPath = (m_dir / "LrTrade.ini").c_str();
        std::filesystem::create_directories(m_dir.path() / "LrTrade2");
        g_Trade2Dir = (m_dir.path().string() + "/LrTrade2/").c_str();
        g_LogPath = (m_dir / "log.txt").c_str();
        // The same day as the trading day AddAccount gives, 20261216; the LrRatio file is written
        // only when the two agree.
        g_CurTime = CTime(kAccMenuMorning);
        m_pSavedDialogs = g_pTradeBarDialogs;
        g_pTradeBarDialogs = &m_dialogs;
        platform::SetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            m_boxes.push_back(text.c_str());
            return IDOK;
        });
        m_bar.m_nBrokerCount = 2;
        g_CurrentAccount = 0;
        g_TradeTab = -1;
    }
    void TearDown() override {
        platform::SetMessageBoxHook({});
        g_pTradeBarDialogs = m_pSavedDialogs;
        g_CurTime = CTime((time_t)0);
    }

    // The reference is into the bar's own table, so a test finishes with one record before it adds
    // the next. The password set here is the one the password and group file tests count on.
    AccountRecord& AddAccount(const char* pszId, int16_t nKey, int16_t nGroup = 0) {
        AccountRecord& r = m_bar.m_arAccounts[m_bar.AddAccount()];
        std::strcpy(r.accountId, pszId);
        std::strcpy(r.password, "123456");
        r.accountKey = nKey;
        r.groupNumber = nGroup;
        r.tradingDay = 20261216;
        r.loginFlags = ACCOUNT_LOGIN_OK;
        return r;
    }
    // The session's requests go to the fake m_api, where a test reads them back. nNextRef is the
    // next order reference, which a log-out writes to the AccountState section.
    AccountRecord& AddCtpAccount(const char* pszId, int16_t nKey, int32_t nNextRef, int16_t nGroup = 0) {
        AccountRecord& r = AddAccount(pszId, nKey, nGroup);
        r.brokerFlags = BROKER_FLAG_CTP;
        CtpSessionAccount a;
        a.accountKey = (WORD)nKey;
        std::strcpy(a.accountId, pszId);
        std::strcpy(a.password, "123456");
        r.pCtpSession.reset(new CCtpSession);
        r.pCtpSession->m_pSpi = std::make_unique<CCtpTraderSpi>("", &m_api, "9999", a, &m_bar);
        r.pCtpSession->m_pSpi->m_nNextOrderRef = nNextRef;
        r.pCtpSession->m_pSpi->m_bPositionsLoaded = 1;
        return r;
    }
    // No connection is made: the link is only marked as connected, in its state and in its result,
    // so that a log-out has a live link to deal with.
    AccountRecord& AddGatewayAccount(const char* pszId, int16_t nKey) {
        AccountRecord& r = AddAccount(pszId, nKey);
        r.brokerIndex = 1;
        r.pGatewayLink.reset(new CGatewayLink);
        r.pGatewayLink->m_nState = CGatewayLink::kConnected;
        r.pGatewayLink->m_nConnectResult = CGatewayLink::kConnected;
        return r;
    }
    // A missing key reads as "", so an empty result means that no state was written. A key is the
    // account id and the broker index, as in "10001_0".
    std::string State(const char* pszKey) {
        char value[64] = {};
        GetPrivateProfileString("AccountState", pszKey, "", value, sizeof value, g_TradeIniPath);
        return value;
    }
    std::string Trade2File(const char* pszName) { return TempDir::Read(m_dir / (std::string("LrTrade2/") + pszName)); }
    bool Trade2FileExists(const char* pszName) { return std::filesystem::exists(m_dir.path() / "LrTrade2" / pszName); }

    TempDir m_dir;
    CFakeTraderApi m_api;
    CAccMenuDialogs m_dialogs;
    ITradeBarDialogs* m_pSavedDialogs { nullptr };
    std::vector<std::string> m_boxes;
    CTradeBar m_bar;
};

// ---- log-outs ------------------------------------------------------------------------------------

TEST_F(AccountMenuTest, TradeExitLogsEveryAccountOutAndKeepsTheirStates) {
    AddCtpAccount("10001", 1, 0x1a2b);
    AddGatewayAccount("88001", 2);
    AddCtpAccount("10002", 3, 16);
    g_NextLocalNo = 40;
    m_bar.OnAccountMenu(35369);
    EXPECT_EQ(m_bar.AccountCount(), 0);
    EXPECT_EQ(m_bar.m_bLogoutPending, 1);
    EXPECT_EQ(g_NextLocalNo, 41);  // one log-out packet, for the gateway account
    // Written before the sessions went: their next references and trading days.
    EXPECT_EQ(State("10001_0"), "1a2b 20261216");
    // The reference is in hexadecimal: 16 is written as "10", just as 0x1a2b above is written as
    // "1a2b".
    EXPECT_EQ(State("10002_0"), "10 20261216");
    EXPECT_EQ(State("88001_1"), "");
}

TEST_F(AccountMenuTest, LogOutPacketIsSixteenBytes) {
    const std::vector<BYTE> p = MakeGatewayAccountPacket(GW_LOGOUT, 2, 7, 40);
    // Numbers are little-endian: the 16 at offset 2 is the packet's own length and the 40 at
    // offset 6 the last argument, both four bytes wide. The arguments 2 and 7 end the packet as
    // two-byte values.
    const std::vector<BYTE> expected = { 0x00, 0x3F, 16, 0, 0, 0, 40, 0, 0, 0, 1, 0, 2, 0, 7, 0 };
    EXPECT_EQ(p, expected);
}

// current is an index into the three accounts the test adds; left holds the ids that must remain,
// in table order.
struct AccMenuGroupExitCase {
    const char* name;
    int current;
    std::vector<std::string> left;
};
class AccountMenuGroupExitTest : public AccountMenuTest, public ::testing::WithParamInterface<AccMenuGroupExitCase> {};

TEST_P(AccountMenuGroupExitTest, LogsOutTheCurrentAccountsGroup) {
    const AccMenuGroupExitCase& c = GetParam();
    AddCtpAccount("20001", 1, 5, 3);
    AddCtpAccount("20002", 2, 5, 0);
    AddCtpAccount("20003", 3, 5, 3);
    g_CurrentAccount = c.current;
    // Index 2 is 20003 of group 3, so 20001 goes out with it and only 20002 stays. Index 1 is in
    // group 0, which is not logged out as a group, and index 5 is past the end: both leave the
    // table alone.
    m_bar.OnAccountMenu(35368);
    std::vector<std::string> left;
    for (const AccountRecord& r : m_bar.m_arAccounts) left.push_back(r.accountId);
    EXPECT_EQ(left, c.left);
    // After a removal the old index could point at another account or past the end, so it goes
    // back to 0. With nothing removed it stays, even the out-of-range 5.
    EXPECT_EQ(g_CurrentAccount, c.left.size() == 3 ? c.current : 0);
}
INSTANTIATE_TEST_SUITE_P(Groups, AccountMenuGroupExitTest, ::testing::Values(
    AccMenuGroupExitCase{"GroupThree", 2, {"20002"}},
    AccMenuGroupExitCase{"GroupZeroDoesNothing", 1, {"20001", "20002", "20003"}},
    AccMenuGroupExitCase{"NoCurrentAccountDoesNothing", 5, {"20001", "20002", "20003"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountMenuTest, AccountExitOfTheOnlyAccountEmptiesTheTable) {
    AddCtpAccount("10001", 1, 7);
    m_bar.OnAccountMenu(35367);
    EXPECT_EQ(m_bar.AccountCount(), 0);
    EXPECT_EQ(g_CurrentAccount, 0);
    EXPECT_EQ(State("10001_0"), "7 20261216");
}

// ---- account close and the LrRatio file ----------------------------------------------------------

struct AccMenuRatioCase {
    const char* name;
    const char* accountId;
    time_t now;
    int expectedSize;  // -1: no file
};
class AccountMenuRatioFileTest : public AccountMenuTest, public ::testing::WithParamInterface<AccMenuRatioCase> {};

TEST_P(AccountMenuRatioFileTest, WrittenOnlyOnItsTradingDay) {
    const AccMenuRatioCase& c = GetParam();
    g_CurTime = CTime(c.now);
    AccountRecord& r = AddAccount(c.accountId, 1);
    r.pMarginRatios = std::make_unique<CArray<MarginRatioEntry>>();
    for (int i = 0; i < 3; ++i) {
        MarginRatioEntry e {};
        std::memcpy(e.code.key.code, "rb2605", 6);
        e.code.key.market = '0';
        e.ratio = 0.1 * (i + 1);
        r.pMarginRatios->Add(e);
    }
    // Close writes the ratios itself, but only while the clock's day is the account's trading day.
    // In the later case the clock is 86400 seconds on, at 20261217, and no file appears.
    r.Close();
    const std::string name = std::string("LrRatio") + c.accountId + "_0.dat";
    if (c.expectedSize < 0) {
        EXPECT_FALSE(Trade2FileExists(name.c_str()));
        // The id becomes part of the file name, so "../x" must neither make a file under that name
        // nor reach the folder above LrTrade2.
        EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "x_0.dat"));
        return;
    }
    const std::string bytes = Trade2File(name.c_str());
    ASSERT_EQ((int)bytes.size(), c.expectedSize);
    int32_t day = 0;
    std::memcpy(&day, bytes.data(), 4);
    EXPECT_EQ(day, 20261216);
    struct stat st {};
    ASSERT_EQ(stat((m_dir / ("LrTrade2/" + name)).c_str(), &st), 0);
    // Only the owner may read and write the file; the mask leaves out the file-type bits of
    // st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
INSTANTIATE_TEST_SUITE_P(Days, AccountMenuRatioFileTest, ::testing::Values(
    AccMenuRatioCase{"OnTheTradingDay", "10001", kAccMenuMorning, 82},
    AccMenuRatioCase{"OnALaterCalendarDay", "10001", kAccMenuMorning + 86400, -1},
    AccMenuRatioCase{"AnIdWithAPathStaysOut", "../x", kAccMenuMorning, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// A fresh program folder has no second trade folder: its writers make it.
struct AccMenuFreshFolderCase {
    const char* name;
    const char* file;
    std::function<bool(AccountMenuTest&)> write;
};
class AccountMenuFreshFolderTest : public AccountMenuTest, public ::testing::WithParamInterface<AccMenuFreshFolderCase> {};

TEST_P(AccountMenuFreshFolderTest, TheSecondTradeFolderIsMadeFirst) {
    // SetUp has already made the folder, so it has to go before the writer runs.
    std::filesystem::remove_all(m_dir.path() / "LrTrade2");
    EXPECT_TRUE(GetParam().write(*this));
    EXPECT_TRUE(Trade2FileExists(GetParam().file));
    // The log must not contain the word for "failed": the folder is to be there before the file is
    // opened, not made after a failed try.
    EXPECT_EQ(TempDir::Read(m_dir / "log.txt").find("失败"), std::string::npos);
}
INSTANTIATE_TEST_SUITE_P(Writers, AccountMenuFreshFolderTest, ::testing::Values(
    AccMenuFreshFolderCase{"MarginRatiosAtLogOut", "LrRatio10001_0.dat", [](AccountMenuTest& t) {
        AccountRecord& r = t.AddAccount("10001", 1);
        r.pMarginRatios = std::make_unique<CArray<MarginRatioEntry>>();
        r.pMarginRatios->Add(MarginRatioEntry {});
        return r.WriteMarginRatioFile();
    }},
    AccMenuFreshFolderCase{"AccountSnapshot", "AccSnap.txt", [](AccountMenuTest& t) {
        t.AddAccount("10001", 1);
        return t.m_bar.WriteAccountSnapshot();
    }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the snapshot and the group file ---------------------------------------------------------------

TEST_F(AccountMenuTest, SnapshotListsTheAccountsWithTotals) {
    AccountRecord& a = AddAccount("10001", 1);
    a.serverIndex = 1;
    a.weight = 1.5f;
    a.exchangeCodes[0] = '0';
    AccountRecord& b = AddAccount("88001", 2);
    b.brokerIndex = 1;
    b.weight = 1;
    // Reconnecting counts as interrupted: the row shows 断 in place of Ok, and the total 中断数
    // becomes 1.
    b.loginFlags = ACCOUNT_LOGIN_RECONNECTING;
    // The codes print as one hexadecimal number with the first code lowest: '0', '1', '2' are the
    // bytes 0x30, 0x31, 0x32 and give 323130. The single '0' of the first account gives 30.
    std::memcpy(b.exchangeCodes, "012", 3);
    ASSERT_TRUE(m_bar.WriteAccountSnapshot());
    EXPECT_EQ(Trade2File("AccSnap.txt"),
              "平台\t帐号\t服务器\t权数\t状态\t交易所\r\n"
              "0\t10001\t1\t1.50\tOk\t30\r\n"
              "1\t88001\t0\t1.00\t断\t323130\r\n"
              "\r\n帐号总数:2\t\t中断数:1\r\n"
              "抓拍时间:\t\t2026-12-16 10:00:00\r\n");
}

TEST_F(AccountMenuTest, SnapshotGivesWayToAnotherWriter) {
    AddAccount("10001", 1);
    CFile other;
    // shareDenyWrite keeps the snapshot's own open out. The writer must fail before it truncates
    // the file, or "kept" would be gone.
    ASSERT_TRUE(other.Open(g_Trade2Dir + "AccSnap.txt", CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite));
    ASSERT_TRUE(other.Write("kept", 4));
    EXPECT_FALSE(m_bar.WriteAccountSnapshot());
    EXPECT_EQ(Trade2File("AccSnap.txt"), "kept");
    other.Close();
    EXPECT_TRUE(m_bar.WriteAccountSnapshot());
}

struct AccMenuGroupFileCase {
    const char* name;
    UINT group;
    // The number fills two digits of the name, so 7 gives Team07.txt. The account starts in group
    // 2: 7 moves it there, while 0 writes Team00.txt and leaves it in 2.
    const char* file;
    int16_t groupAfter;
};
class AccountMenuGroupFileTest : public AccountMenuTest, public ::testing::WithParamInterface<AccMenuGroupFileCase> {};

TEST_P(AccountMenuGroupFileTest, WritesTheEncipheredBody) {
    const AccMenuGroupFileCase& c = GetParam();
    // The body is enciphered with these eight bytes and deciphered with them below, so they must
    // be set before the command runs.
    std::memcpy(g_MachineKey, "k3y!m4c7", 8);
    AccountRecord& a = AddAccount("10001", 4, 2);
    std::strcpy(a.shortName, "张三");
    a.exchangeCodes[0] = '0';
    a.serverIndex = 1;
    a.weight = 1.5f;
    m_dialogs.number = c.group;
    m_bar.OnAccountMenu(35376);
    EXPECT_EQ(m_dialogs.captions, std::vector<std::string> {"提示:加密保存,但不保证不被破解"});
    const std::string bytes = Trade2File(c.file);
    ASSERT_GE(bytes.size(), 116u);
    uint32_t header[4];
    std::memcpy(header, bytes.data(), sizeof header);
    // Broker index, id, password, short name, exchange codes, server index, account key and
    // weight. The weight is the float's bit pattern in hexadecimal, 3fc00000 for 1.5, so it can be
    // read back without rounding.
    const std::string body = "0\t10001\t123456\t张三\t30\t1\t4\t3fc00000\r\n";
    EXPECT_EQ(header[1], 1u);
    EXPECT_EQ(header[3], body.size());
    // The enciphered body follows a header of 100 bytes; header[2] is its length and header[3] the
    // length of the plain text.
    ASSERT_EQ(header[2], bytes.size() - 100);
    std::vector<BYTE> plain(header[2]);
    DesDecipherEcb(bytes.data() + 100, (int)header[2], g_MachineKey, plain.data());
    // DES works on blocks of 8 bytes, so the deciphered bytes may run past the end of the body and
    // are cut to the plain length.
    EXPECT_EQ(std::string((const char*)plain.data(), header[3]), body);
    EXPECT_EQ(m_bar.m_arAccounts[0].groupNumber, c.groupAfter);
}
INSTANTIATE_TEST_SUITE_P(Groups, AccountMenuGroupFileTest, ::testing::Values(
    AccMenuGroupFileCase{"Seven", 7, "Team07.txt", 7},
    AccMenuGroupFileCase{"ZeroKeepsTheGroups", 0, "Team00.txt", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- weight, passwords, the US-dollar account ------------------------------------------------------

struct AccMenuWeightCase {
    const char* name;
    float before;
    const char* typed;
    float after;
};
class AccountMenuWeightTest : public AccountMenuTest, public ::testing::WithParamInterface<AccMenuWeightCase> {};

TEST_P(AccountMenuWeightTest, TakesTheTypedDecimal) {
    const AccMenuWeightCase& c = GetParam();
    AddAccount("10001", 1).weight = c.before;
    m_dialogs.typed = c.typed;
    m_bar.OnAccountMenu(35377);
    EXPECT_EQ(m_dialogs.captions, std::vector<std::string> {"帐户10001 权数输入"});
    // 1.5 and 2 are exact in binary, so the floats can be compared without a tolerance.
    EXPECT_EQ(m_bar.m_arAccounts[0].weight, c.after);
}
INSTANTIATE_TEST_SUITE_P(Weights, AccountMenuWeightTest, ::testing::Values(
    AccMenuWeightCase{"OneAndAHalfOnOneFifty", 1.5f, "1.5", 1.5f},
    AccMenuWeightCase{"Two", 1.5f, "2", 2.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountMenuTest, TradePasswordNeedsTheOldOne) {
    AddCtpAccount("10001", 1, 5);
    m_dialogs.oldPassword = "123456";
    m_dialogs.newPassword = "654321";
    m_bar.OnAccountMenu(35375);
    auto calls = m_api.Calls("ReqUserPasswordUpdate");
    ASSERT_EQ(calls.size(), 1u);
    const auto r = calls[0].As<CThostFtdcUserPasswordUpdateField>();
    EXPECT_STREQ(r.OldPassword, "123456");
    EXPECT_STREQ(r.NewPassword, "654321");
    EXPECT_EQ(m_dialogs.captions, std::vector<std::string> {"修改交易密码"});
    // A wrong old password sends nothing and says so.
    m_dialogs.oldPassword = "000000";
    m_bar.OnAccountMenu(35375);
    // Still the one request from the first attempt; the single message box below belongs to the
    // refused second one.
    EXPECT_EQ(m_api.Calls("ReqUserPasswordUpdate").size(), 1u);
    ASSERT_EQ(m_boxes.size(), 1u);
}

TEST_F(AccountMenuTest, FundPasswordsAndTheDemandCaption) {
    AccountRecord& r = AddCtpAccount("10001", 1, 5);
    // The refused bit makes the prompt's caption carry the demand to change the password and log
    // in again, after the usual text.
    r.pCtpSession->m_pSpi->m_nLoginState = CTP_LOGIN_SENT | CTP_LOGIN_REFUSED_140;
    m_dialogs.oldPassword = "111111";
    m_dialogs.newPassword = "222222";
    // The typed "111111" is not the account's stored password "123456" and the request still goes
    // out: the old fund password is not compared with the trading one.
    m_bar.OnAccountMenu(35373);
    auto calls = m_api.Calls("ReqTradingAccountPasswordUpdate");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_STREQ(calls[0].As<CThostFtdcTradingAccountPasswordUpdateField>().CurrencyID, "USD");
    EXPECT_EQ(m_dialogs.captions, std::vector<std::string> {"修改美元资金密码 CTP:首次登陆，请修改密码后重新登录"});
}

TEST_F(AccountMenuTest, UsdAccountAllZeroShowsNothing) {
    // The helper fills in no dollar figures, so the account has nothing to show.
    AddCtpAccount("10001", 1, 5);
    m_bar.OnAccountMenu(35380);  // a shown text would open a viewer and fail under the hook
    EXPECT_TRUE(m_boxes.empty());
}

}  // namespace

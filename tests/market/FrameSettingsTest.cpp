/*
 * Checks how the frame settings are read from vmClient.cfg, vmClient.INI and LrTrade.ini into
 * globals, and which of them are written back at exit. Table-driven cases cover accepted ranges
 * and the FAK flags; single tests cover lists, cut texts, the proxy password and a default folder.
 * The exit tests depend on order: read first, then change globals, then write back, because only a
 * difference from the values read is written, FAK excepted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "market/FrameSettings.h"
#include "market/PriceAlerts.h"
#include "platform/core/DataProtection.h"
#include "tests/market/ProgramFolder.h"

namespace {

// One [Setup] key of vmClient.cfg through its reader: the value written (null: no key) and
// the value the global takes.
struct SetupCase {
    const char* key;
    const char* value;
    void (*read)();
    int (*global)();
    int expected;
};

// A refused value leaves its global as it was, which is the start value only in a fresh
// process: every case starts from the start values and leaves them behind.
class SetupRangeTest : public ProgramFolder, public ::testing::WithParamInterface<SetupCase> {
protected:
    // Restores the globals before the base class cleans up, so a case cannot pass its value on to
    // the next one.
    void TearDown() override {
        g_RowGap = m_nRowGap;
        g_ColumnGap = m_nColumnGap;
        g_MaxQuoteRows = m_nMaxRows;
        g_AxisWithMA = m_nAxisWithMA;
        g_HoldDaysLeft = m_nHoldDays;
        g_BatchLoginSleep = m_nBatchSleep;
        g_FlashOrderMode = m_nFlashMode;
        g_TaBidAsk2WtPrice = m_nBidAsk;
        g_NewsFontSize = m_nNewsFont;
        g_TechRightPanelMode = m_nRightPanel;
        ProgramFolder::TearDown();
    }

private:
    // Initialised when the fixture object is built, which googletest does anew for each case,
    // before the test body calls a reader.
    const int m_nRowGap { g_RowGap }, m_nColumnGap { g_ColumnGap }, m_nMaxRows { g_MaxQuoteRows };
    const BYTE m_nAxisWithMA { g_AxisWithMA };
    const int m_nHoldDays { g_HoldDaysLeft }, m_nBatchSleep { g_BatchLoginSleep };
    const BYTE m_nFlashMode { g_FlashOrderMode }, m_nBidAsk { g_TaBidAsk2WtPrice };
    const int m_nNewsFont { g_NewsFontSize };
    const BYTE m_nRightPanel { g_TechRightPanelMode };
};

TEST_P(SetupRangeTest, KeepsOnlyAcceptedValues) {
    const SetupCase& c = GetParam();
    std::string text = "[Setup]\r\n";
    // Without a value the section stays empty, so the case shows what the reader makes of a
    // missing key.
    if (c.value) text += std::string(c.key) + "=" + c.value + "\r\n";
    Write("vmClient.cfg", text);
    c.read();
    EXPECT_EQ(c.global(), c.expected) << c.key << "=" << (c.value ? c.value : "(none)");
}

// SetupCase holds a plain function returning int, while some of the globals are BYTE; these
// wrappers give them one signature and read the global only after the reader has run.
int RowGap() { return g_RowGap; }
int ColumnGap() { return g_ColumnGap; }
int MaxRows() { return g_MaxQuoteRows; }
int AxisWithMA() { return g_AxisWithMA; }
int HoldDays() { return g_HoldDaysLeft; }
int BatchSleep() { return g_BatchLoginSleep; }
int FlashMode() { return g_FlashOrderMode; }
int BidAsk() { return g_TaBidAsk2WtPrice; }
int NewsFont() { return g_NewsFontSize; }
int RightPanel() { return g_TechRightPanelMode; }

// The pairs sit on both sides of a limit: a row gap of 20 is taken and 25 refused, 99 rows are
// taken while 24 and 100 leave 33. Missing and refused can differ: SelTradeWay gives 2 without a
// key but 0 for the value 5.
INSTANTIATE_TEST_SUITE_P(Setup, SetupRangeTest, ::testing::Values(
    SetupCase{"行间隔", "25", ReadSetupSettings, RowGap, 0},
    SetupCase{"行间隔", "20", ReadSetupSettings, RowGap, 20},
    SetupCase{"ColSpace", "81", ReadSetupSettings, ColumnGap, 0},
    SetupCase{"ColSpace", "80", ReadSetupSettings, ColumnGap, 80},
    SetupCase{"最大行数", "24", ReadSetupSettings, MaxRows, 33},
    SetupCase{"最大行数", "100", ReadSetupSettings, MaxRows, 33},
    SetupCase{"最大行数", "99", ReadSetupSettings, MaxRows, 99},
    SetupCase{"坐标考虑均线", "7", ReadSetupSettings, AxisWithMA, 1},
    SetupCase{"持仓剩余天数", nullptr, ReadSetupSettings, HoldDays, 30},
    SetupCase{"持仓剩余天数", "159", ReadSetupSettings, HoldDays, 159},
    SetupCase{"BatchLoginSleep", "0", ReadSetupSettings, BatchSleep, 100},
    SetupCase{"BatchLoginSleep", "99999", ReadSetupSettings, BatchSleep, 99999},
    SetupCase{"SelTradeWay", nullptr, ReadTradeWaySettings, FlashMode, 2},
    SetupCase{"SelTradeWay", "5", ReadTradeWaySettings, FlashMode, 0},
    SetupCase{"SelTradeWay", "1", ReadTradeWaySettings, FlashMode, 1},
    SetupCase{"TaLvtXnv3CrQfual", "4", ReadTradeWaySettings, BidAsk, 1},
    SetupCase{"TaLvtXnv3CrQfual", "3", ReadTradeWaySettings, BidAsk, 3},
    SetupCase{"NewsFont", "7", ReadNewsFontAndPeriods, NewsFont, 3},
    SetupCase{"NewsFont", "6", ReadNewsFontAndPeriods, NewsFont, 6},
    SetupCase{"技分右栏行情", nullptr, ReadChartSettings, RightPanel, 1},
    SetupCase{"技分右栏行情", "2", ReadChartSettings, RightPanel, 2}));

struct FakCase {
    const char* value;
    BYTE flags[6];
};
class FakTest : public ProgramFolder, public ::testing::WithParamInterface<FakCase> {};

// The character at position i sets flag i. In "a/2" the first two are no digits and give 0, yet
// the 2 still lands in the third flag; no character shifts the others.
TEST_P(FakTest, OneFlagPerLeadingCharacter) {
    Write("vmClient.INI", std::string("[Setup]\r\nFAK=") + GetParam().value + "\r\n");
    ReadFakFlags();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g_FakFlags[i], GetParam().flags[i]) << i;
}
// "3150" leaves the last two flags 0, and of the eight characters in "12301230" only the first six
// count.
INSTANTIATE_TEST_SUITE_P(Profile, FakTest, ::testing::Values(
    FakCase{"3150", {3, 1, 0, 0, 0, 0}},
    FakCase{"", {0, 0, 0, 0, 0, 0}},
    FakCase{"12301230", {1, 2, 3, 0, 1, 2}},
    FakCase{"a/2", {0, 0, 2, 0, 0, 0}}));

using SettingsTest = ProgramFolder;

TEST_F(SettingsTest, OnekeyHotKeepsSixKeysAndShfeDotsItsRange) {
    // Eight keys are cut to six, whereas 5001 is one above the highest accepted value and is not
    // cut to 5000 but gives 10.
    Write("LrTrade.ini", "[System]\r\nOnekeyHot=12345678\r\nShfeShijiaCaojiaDots=5001\r\n");
    // Has to be set before the reader runs, since the trade settings come from the file it names.
    g_TradeIniPath = m_appDir + "LrTrade.ini";
    ReadTradeWaySettings();
    EXPECT_EQ(g_OnekeyHot, "123456");
    EXPECT_EQ(g_SettingsAtStart.onekeyHot, "123456");
    EXPECT_EQ(g_ShfeDots, 10);

    Write("LrTrade.ini", "[System]\r\nShfeShijiaCaojiaDots=5000\r\n");
    ReadTradeWaySettings();
    // The second file has no OnekeyHot, so the keys fall back to the default instead of keeping
    // 123456.
    EXPECT_EQ(g_OnekeyHot, "123479");
    EXPECT_EQ(g_ShfeDots, 5000);
}

TEST_F(SettingsTest, PeriodFlexNeedsThreeNumbers) {
    Write("vmClient.cfg", "[Setup]\r\nPeriodFlex=10 20\r\n");
    ReadNewsFontAndPeriods();
    EXPECT_EQ(g_FlexPeriods[0], 10);
    // With two numbers the value is refused as a whole: the 20 is not taken and the period stays
    // 15.
    EXPECT_EQ(g_FlexPeriods[1], 15);
    EXPECT_EQ(g_FlexPeriods[2], 30);
    Write("vmClient.cfg", "[Setup]\r\nPeriodFlex=5 20 60\r\n");
    ReadNewsFontAndPeriods();
    EXPECT_EQ(g_FlexPeriods[1], 20);
    // The copy kept for the comparison at exit follows the values read.
    EXPECT_EQ(g_SettingsAtStart.flexPeriods[2], 60);
}

TEST_F(SettingsTest, StationPartnersIgnorePairsBeyondTheList) {
    Write("vmClient.INI",
          "[行情主站]\r\n可选站数=3\r\n[SvrRelate]\r\nRelateCnt=3\r\n0=0 2\r\n1=1 3\r\n2=x\r\n");
    ReadStationPartners();
    ASSERT_EQ(g_StationPartners.GetSize(), 3);
    // "0 2" links both ways, so station 0 gets 2 and station 2 gets 0. In "1 3" the 3 lies beyond
    // the three stations 0 to 2, so station 1 keeps 0xFFFF, which marks no partner.
    EXPECT_EQ(g_StationPartners[0], 2);
    EXPECT_EQ(g_StationPartners[1], 0xFFFF);
    EXPECT_EQ(g_StationPartners[2], 0);
}

TEST_F(SettingsTest, AdvertisementTextsAreCutToTheirBuffers) {
    Write("vmClient.INI", "[AdDovu]\r\nCount=1\r\nAdHead=" + std::string(300, 'h') + "\r\nAdTail=尾页\r\n");
    ReadAdSettings();
    EXPECT_EQ(g_AdCount, 1);
    // 199 of the 300 characters remain, followed by the terminating zero.
    EXPECT_EQ(std::string(g_AdHead), std::string(199, 'h'));
    EXPECT_STREQ(g_AdTail, "尾页");
}

TEST_F(SettingsTest, ProxyPasswordIsUnprotectedOrTakenAsWritten) {
    CString sealed = platform::ProtectSettingText("代理密码");
    // Protection has to succeed first; an empty result would make the check below meaningless.
    ASSERT_FALSE(sealed.IsEmpty());
    Write("vmClient.INI", "[ProxySet]\r\nUsed=2\r\nAddress=127.0.0.1\r\nport=1080\r\nID=u\r\nPWD=" + sealed.str() + "\r\n");
    ReadProxySettings();
    EXPECT_EQ(g_ProxyKind, 2);
    EXPECT_EQ(g_ProxyPort, 1080);
    EXPECT_EQ(g_ProxyPassword, "代理密码");

    // "old" was not produced by ProtectSettingText, so it is used as it stands.
    Write("vmClient.INI", "[ProxySet]\r\nPWD=old\r\n");
    ReadProxySettings();
    EXPECT_EQ(g_ProxyPassword, "old");
}

TEST_F(SettingsTest, ZqzxDirDefaultsToTheInfoFolderOfTheStockData) {
    // The data folder must be set before the call and must end in a backslash, because Info is
    // appended directly.
    g_DataDir = m_appDir + "data\\";
    ReadZqzxDir();
    EXPECT_EQ(g_ZqzxDir, m_appDir + "data\\Info\\");
}

// What the exit writes back: a key of a file, or "-" when the file has no such key.
std::string Key(const std::string& file, const char* section, const char* key) {
    char value[64] = {};
    // The default "-" tells a missing key from one with an empty value, which would come back as
    // "".
    GetPrivateProfileString(section, key, "-", value, sizeof value, file.c_str());
    return value;
}

// The write-back at exit compares against the settings as the process read them first: these
// two start from a fresh process.
TEST_F(SettingsTest, ExitWritesBackOnlyChangedSettingsButFakAlways_OwnProcess) {
    Write("vmClient.cfg", "[Setup]\r\nSoundOff=0\r\nWtCjRefreshOff=1\r\nPredictAlertOn=1\r\nNewsFont=3\r\n");
    Write("vmClient.INI", "[Setup]\r\nFAK=12\r\n[System]\r\nFenShiTuMa=1\r\n");
    Write("LrTrade.ini", "[System]\r\nOnekeyHot=1234\r\n");
    // All readers run before the changes below, since their values are what the exit compares
    // with.
    g_TradeIniPath = m_appDir + "LrTrade.ini";
    ReadSetupSettings();
    ReadFakFlags();
    ReadTradeWaySettings();
    ReadNewsFontAndPeriods();
    ReadChartSettings();
    // The key PredictAlertOn ends up in a global of the price alerts, not in one named after it.
    EXPECT_EQ(g_PriceAlertsOn, 1);

    g_SoundOff = 1;
    g_PriceAlertsOn = 0;
    g_NewsFontSize = 5;
    // The file has no PeriodFlex, so the periods are 10 15 30; one changed number makes the exit
    // write all three.
    g_FlexPeriods[1] = 20;
    g_ToolDrawing = 0;
    g_OnekeyHot = "98";
    g_FakFlags[2] = 3;
    // The first argument is the value to be written as KsxdBar, here 2.
    WriteBackSetupSwitches(2, 0);
    WriteBackChangedSettings();

    const std::string cfg = Native("vmClient.cfg"), profile = Native("vmClient.INI"), trade = Native("LrTrade.ini");
    EXPECT_EQ(Key(cfg, "Setup", "SoundOff"), "1");
    EXPECT_EQ(Key(cfg, "Setup", "PredictAlertOn"), "0");
    EXPECT_EQ(Key(cfg, "Setup", "KsxdBar"), "2");
    EXPECT_EQ(Key(cfg, "Setup", "NewsFont"), "5");
    EXPECT_EQ(Key(cfg, "Setup", "PeriodFlex"), "10 20 30");
    // The key was not in the file before; a changed setting is added if need be.
    EXPECT_EQ(Key(profile, "System", "工具画线"), "0");
    EXPECT_EQ(Key(trade, "System", "OnekeyHot"), "98");
    // "12" was read as 1 2 0 0 0 0 and the third flag then set to 3; the flags are written back
    // with all six digits.
    EXPECT_EQ(Key(profile, "Setup", "FAK"), "123000");
    // Unchanged: not written, not even with the value they have.
    EXPECT_EQ(Key(cfg, "Setup", "WtCjRefreshOff"), "1");
    // These keys were missing when read and their settings were left alone, so the exit must not
    // add them with default values.
    for (const char* key : { "Opt_T", "SelTradeWay", "TaLvtXnv3CrQfual", "技分右栏行情", "OncePassword" })
        EXPECT_EQ(Key(cfg, "Setup", key), "-") << key;
    EXPECT_EQ(Key(profile, "System", "FenShiTuMa"), "1");

    // A second exit without changes writes only "FAK".
    Write("vmClient.INI", "[Setup]\r\nFAK=3\r\n");
    ReadFakFlags();
    // Taken after the first exit. Comparing the whole text reveals an added key as well as a
    // changed value.
    const std::string before = Read("vmClient.cfg");
    ReadSetupSettings();
    ReadNewsFontAndPeriods();
    ReadChartSettings();
    ReadTradeWaySettings();
    WriteBackSetupSwitches(1, 1);
    WriteBackChangedSettings();
    EXPECT_EQ(Read("vmClient.cfg"), before);
    // The flags did not change, yet "3" has become "300000", which shows that FAK is written
    // regardless.
    EXPECT_EQ(Key(profile, "Setup", "FAK"), "300000");
}

TEST_F(SettingsTest, ExitWritesNothingIntoAMissingClientConfig_OwnProcess) {
    ReadSetupSettings();
    ReadNewsFontAndPeriods();
    // Both settings now differ from what was read, so only the absence of vmClient.cfg can keep
    // them from being written.
    g_SoundOff = 1;
    g_NewsFontSize = 6;
    WriteBackSetupSwitches(1, 0);
    WriteBackChangedSettings();
    // Writing a key to a profile file that does not exist would normally create it, so its absence
    // shows that no write was tried.
    EXPECT_FALSE(std::filesystem::exists(Native("vmClient.cfg")));
    EXPECT_EQ(Key(Native("vmClient.INI"), "Setup", "FAK"), "-");  // never read: never written
}

}  // namespace

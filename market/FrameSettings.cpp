/*
 * Reads settings from vmClient.cfg, the profile INI and the trade INI into globals, applies range
 * rules to many of them and writes changed ones back. For settings saved at exit, the readers also
 * copy the accepted value into g_SettingsAtStart, and the WriteBack functions compare the globals
 * with that copy. A reader therefore has to run before the program changes its globals, or the
 * change would be taken for the starting value. The file paths and the data folder have to be set
 * before the readers that use them.
 */
#include "market/FrameSettings.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "market/AppPaths.h"
#include "market/IniFile.h"
#include "market/PriceAlerts.h"
#include "platform/core/DataProtection.h"
#include "platform/core/File.h"
#include "platform/core/Gbk.h"
#include "platform/core/Ini.h"

// A setting that is written back must start with the same value here as in StartSettings;
// otherwise one that was never read would look changed at exit.
int g_ColumnGap = 0;
BYTE g_AxisWithMA = 0;
BYTE g_SoundOff = 0;
BYTE g_WtCjRefreshOff = 0;
BYTE g_OptionTLayout = 0;
int g_HoldDaysLeft = 30;
int g_BatchLoginSleep = 100;
BYTE g_FlashOrderMode = 2;
BYTE g_TaBidAsk2WtPrice = 0;
int g_NewsFontSize = 3;
WORD g_FlexPeriods[3] = { 10, 15, 30 };
BYTE g_OncePassword = 0;

int g_ProxyKind = 0;
CString g_ProxyAddress;
int g_ProxyPort = 0;
CString g_ProxyUser;
CString g_ProxyPassword;
BYTE g_FakFlags[6] = {};
BYTE g_ZhengzhouYearMonth = 0;
DWORD g_NewsNum = 0;
int g_SysTechObjCount = 0;
CString g_ZqzxDir;
int g_ToolDrawing = 1;
BYTE g_MinuteChartMA = 0;
CWordArray g_StationPartners;
int g_AdCount = 0;
char g_AdHead[200] = {};
char g_AdTail[200] = {};

CString g_TradeIniPath;
CString g_OnekeyHot = "123479";
int g_ShfeDots = 10;

StartSettings g_SettingsAtStart;

namespace {

// An integer of vmClient.cfg [Setup]; `def` also when the file is missing.
int SetupInt(const char* key, int def) {
    int v = def;
    ReadIniInt("Setup", key, &v, g_ClientCfgPath, def);
    return v;
}

void SetupWriteInt(const char* key, int value) {
    CString text;
    text.Format("%d", value);
    WriteIniString("Setup", key, text, g_ClientCfgPath);
}

int ProfileInt(const char* section, const char* key, int def) {
    return (int)ProfileGetInt(section, key, def);
}

// A profile text cut to fit a 200-byte buffer.
void ProfileText(const char* key, char (&out)[200]) {
    // Leaves one byte of the buffer for the terminator.
    std::string text = platform::GbkCut(ProfileGetString("AdDovu", key, "").view(), sizeof out - 1);
    std::snprintf(out, sizeof out, "%s", text.c_str());
}

}  // namespace

void ReadSetupSettings() {
    if (!PathFileExists(g_ClientCfgPath)) return;
    int v = SetupInt("行间隔", 0);
    // A gap outside its range falls back to 0, not to the value held before.
    g_RowGap = (v >= 0 && v <= 20) ? v : 0;
    v = SetupInt("ColSpace", 0);
    g_ColumnGap = (v >= 0 && v <= 80) ? v : 0;
    v = SetupInt("最大行数", 0);
    // Unlike the gaps, a count outside 25..99 changes nothing; the default 0 for a missing key
    // relies on that.
    if (v >= 25 && v <= 99) g_MaxQuoteRows = v;
    g_AxisWithMA = SetupInt("坐标考虑均线", 0) != 0;
    g_PriceAlertsOn = SetupInt("PredictAlertOn", 0) != 0;
    g_SoundOff = SetupInt("SoundOff", 0) != 0;
    g_WtCjRefreshOff = SetupInt("WtCjRefreshOff", 0) != 0;
    g_OptionTLayout = SetupInt("Opt_T", 0) != 0;
    // The default 888 lies outside the accepted range on purpose of the test below: a missing key
    // keeps the starting 30.
    v = SetupInt("持仓剩余天数", 888);
    if (v < 160) g_HoldDaysLeft = v;
    // Works the same way: 0 is below the range, so a missing key keeps the starting 100.
    v = SetupInt("BatchLoginSleep", 0);
    if (v >= 1 && v <= 99999) g_BatchLoginSleep = v;

    // Copied after the conversion to 0 or 1, so a file value such as 2 does not count as a change
    // at exit.
    g_SettingsAtStart.soundOff = g_SoundOff;
    g_SettingsAtStart.wtCjRefreshOff = g_WtCjRefreshOff;
    g_SettingsAtStart.optionTLayout = g_OptionTLayout;
}

void ReadProxySettings() {
    g_ProxyKind = ProfileInt("ProxySet", "Used", 0);
    g_ProxyAddress = ProfileGetString("ProxySet", "Address", "");
    g_ProxyPort = ProfileInt("ProxySet", "port", 0);
    g_ProxyUser = ProfileGetString("ProxySet", "ID", "");
    // Stored protected; a value that cannot be unprotected was written in the clear.
    g_ProxyPassword = ProfileGetString("ProxySet", "PWD", "");
    CString clear;
    if (platform::UnprotectSettingText(g_ProxyPassword, clear)) g_ProxyPassword = clear;
}

void ReadFakFlags() {
    CString fak = ProfileGetString("Setup", "FAK", "");
    for (int i = 0; i < 6; ++i) {
        g_FakFlags[i] = 0;
        if (i >= fak.GetLength()) continue;
        // The byte arithmetic wraps for characters below '0', so these also end up above 3 and
        // become 0. "1305" gives 1, 3, 0, 0, and the two flags past the end of the text are 0.
        BYTE flag = (BYTE)(fak[i] - '0');
        g_FakFlags[i] = flag > 3 ? 0 : flag;
    }
    // Lets WriteBackChangedSettings write "FAK"; without it, flags that were never read would
    // replace the stored ones.
    g_SettingsAtStart.fakRead = 1;
}

void ReadTradeWaySettings() {
    // The current value is the default, so a missing key keeps it, while a number outside 0..2
    // becomes 0 on the next line.
    int v = SetupInt("SelTradeWay", g_FlashOrderMode);
    g_FlashOrderMode = (v >= 0 && v <= 2) ? (BYTE)v : 0;
    g_ZhengzhouYearMonth = (BYTE)ProfileInt("System", "ZhenzhouContrYyMm", 0);
    v = SetupInt("TaBidAsk2WtPrice", g_TaBidAsk2WtPrice);
    // A value outside 0..3 becomes 1, which differs from the starting 0 that a missing key keeps.
    g_TaBidAsk2WtPrice = (v >= 0 && v <= 3) ? (BYTE)v : 1;

    char keys[64] = {};
    GetPrivateProfileString("System", "OnekeyHot", "123479", keys, sizeof keys, g_TradeIniPath);
    // Keeps at most six bytes of the text.
    g_OnekeyHot = CString(platform::GbkCut(keys, 6));
    v = (int)GetPrivateProfileInt("System", "ShfeShijiaCaojiaDots", 10, g_TradeIniPath);
    g_ShfeDots = (v >= 1 && v <= 5000) ? v : 10;

    g_SettingsAtStart.flashOrderMode = g_FlashOrderMode;
    g_SettingsAtStart.taBidAsk2WtPrice = g_TaBidAsk2WtPrice;
    // Taken after the cut, so a longer text in the file is not rewritten merely because it was
    // shortened here.
    g_SettingsAtStart.onekeyHot = g_OnekeyHot;
}

void ReadNewsFontAndPeriods() {
    int v = SetupInt("NewsFont", g_NewsFontSize);
    g_NewsFontSize = (v >= 1 && v <= 6) ? v : 3;
    CString periods;
    ReadIniString("Setup", "PeriodFlex", periods, g_ClientCfgPath);
    unsigned p[3] = {};
    // All three numbers are needed: "5 20" leaves 10, 15 and 30 in place.
    if (std::sscanf(periods, "%u%u%u", &p[0], &p[1], &p[2]) == 3) {
        for (int i = 0; i < 3; ++i) g_FlexPeriods[i] = (WORD)p[i];
    }
    g_SettingsAtStart.newsFontSize = g_NewsFontSize;
    for (int i = 0; i < 3; ++i) g_SettingsAtStart.flexPeriods[i] = g_FlexPeriods[i];
}

void ReadChartSettings() {
    g_ToolDrawing = ProfileInt("System", "工具画线", 1);
    g_MinuteChartMA = (BYTE)ProfileInt("System", "FenShiTuMa", 0);
    g_TechRightPanelMode = (BYTE)SetupInt("技分右栏行情", 1);
    g_OncePassword = (BYTE)SetupInt("OncePassword", 0);

    g_SettingsAtStart.toolDrawing = g_ToolDrawing;
    g_SettingsAtStart.minuteChartMA = g_MinuteChartMA;
    g_SettingsAtStart.techRightPanelMode = g_TechRightPanelMode;
    g_SettingsAtStart.oncePassword = g_OncePassword;
}

void ReadZqzxDir() {
    // The default is built from g_DataDir at the time of the call, so that folder has to be known
    // by then.
    g_ZqzxDir = ProfileGetString("System", "ZqzxDir", g_DataDir + "Info\\");
}

void ReadStationPartners() {
    int n = ProfileInt("行情主站", "可选站数", 0);
    // A negative count is treated as no stations; every pair below then fails its range test.
    if (n < 0) n = 0;
    g_StationPartners.SetSize(n);
    for (int i = 0; i < n; ++i) g_StationPartners[i] = 0xFFFF;
    int pairs = ProfileInt("SvrRelate", "RelateCnt", 0);
    for (int k = 0; k < pairs; ++k) {
        CString key;
        key.Format("%d", k);
        unsigned a = 0, b = 0;
        if (std::sscanf(ProfileGetString("SvrRelate", key, ""), "%u%u", &a, &b) != 2) continue;
        // Both indexes must lie below the station count, since they address the array. With 4
        // stations, "1 3" makes 1 and 3 partners of each other, while "1 4" is skipped.
        if (a >= (unsigned)n || b >= (unsigned)n) continue;
        g_StationPartners[a] = (WORD)b;
        g_StationPartners[b] = (WORD)a;
    }
}

void ReadAdSettings() {
    g_AdCount = ProfileInt("AdDovu", "Count", 0);
    // A count of 0 leaves both texts as they are.
    if (g_AdCount == 0) return;
    ProfileText("AdHead", g_AdHead);
    ProfileText("AdTail", g_AdTail);
}

// Reads the file at each call, so it sees a flag set while the program runs.
bool IsUpdatePending() { return SetupInt("Update", 0) == 1; }

BOOL WriteSettingString(const char* section, const char* key, const char* value, const char* file) {
    return WritePrivateProfileString(section, key, value, file);
}

BOOL WriteSettingInt(const char* section, const char* key, int value, const char* file) {
    CString text;
    text.Format("%d", value);
    return WritePrivateProfileString(section, key, text, file);
}

BOOL WriteSettingSection(const char* section, const CStringArray& keys, const CStringArray& values,
                         const char* file) {
    // An empty list has no entries to hand over: the section goes.
    if (keys.IsEmpty()) return WritePrivateProfileString(section, nullptr, nullptr, file);
    // Built in the form the Windows call expects: each entry ends with a 0 byte and one more
    // closes the list, as in "a=1", 0, "b=2", 0, 0.
    std::string entries;
    for (int i = 0; i < keys.GetSize(); ++i) {
        entries += keys[i].str();
        entries += '=';
        // A key without a matching value is written as "key=" with nothing after it.
        if (i < values.GetSize()) entries += values[i].str();
        entries += '\0';
    }
    entries += '\0';
    return WritePrivateProfileSection(section, entries.data(), file);
}

void WriteBackSetupSwitches(BYTE ksxdBar, BYTE ksxdBarAtStart) {
    const StartSettings& start = g_SettingsAtStart;
    // This switch has no copy in g_SettingsAtStart, so the file is read again. Comparing both
    // sides with 0 makes any two nonzero values equal.
    if ((g_PriceAlertsOn != 0) != (SetupInt("PredictAlertOn", 0) != 0)) SetupWriteInt("PredictAlertOn", g_PriceAlertsOn);
    if (g_SoundOff != start.soundOff) SetupWriteInt("SoundOff", g_SoundOff);
    if (g_WtCjRefreshOff != start.wtCjRefreshOff) SetupWriteInt("WtCjRefreshOff", g_WtCjRefreshOff);
    if (ksxdBar != ksxdBarAtStart) SetupWriteInt("KsxdBar", ksxdBar);
    if (g_OptionTLayout != start.optionTLayout) SetupWriteInt("Opt_T", g_OptionTLayout);
}

void WriteBackChangedSettings() {
    const StartSettings& start = g_SettingsAtStart;
    if (g_ToolDrawing != start.toolDrawing) ProfileWriteInt("System", "工具画线", g_ToolDrawing);
    if (g_MinuteChartMA != start.minuteChartMA) ProfileWriteInt("System", "FenShiTuMa", g_MinuteChartMA);
    if (g_TechRightPanelMode != start.techRightPanelMode) SetupWriteInt("技分右栏行情", g_TechRightPanelMode);
    if (g_OncePassword != start.oncePassword) WriteIniString("Setup", "OncePassword", g_OncePassword ? "1" : "0", g_ClientCfgPath);
    if (start.fakRead) {
        // Six digits and the terminator.
        char fak[7] = {};
        // Reverses ReadFakFlags: flags 1, 3, 0, 0, 0, 0 become "130000". Each flag has to stay in
        // 0..3 to be read back unchanged.
        for (int i = 0; i < 6; ++i) fak[i] = (char)('0' + g_FakFlags[i]);
        ProfileWriteString("Setup", "FAK", fak);
    }
    if (g_NewsFontSize != start.newsFontSize) SetupWriteInt("NewsFont", g_NewsFontSize);
    if (g_FlashOrderMode != start.flashOrderMode) SetupWriteInt("SelTradeWay", g_FlashOrderMode);
    if (g_TaBidAsk2WtPrice != start.taBidAsk2WtPrice) SetupWriteInt("TaBidAsk2WtPrice", g_TaBidAsk2WtPrice);
    // Without a trade INI path there is no file to write to, and a changed key text is not stored.
    if (g_OnekeyHot != start.onekeyHot && !g_TradeIniPath.IsEmpty())
        WritePrivateProfileString("System", "OnekeyHot", g_OnekeyHot, g_TradeIniPath);
    // The three periods share one text, so a change to one rewrites all of them, separated by
    // blanks as ReadNewsFontAndPeriods scans them.
    if (!std::equal(std::begin(g_FlexPeriods), std::end(g_FlexPeriods), std::begin(start.flexPeriods))) {
        CString periods;
        periods.Format("%d %d %d", g_FlexPeriods[0], g_FlexPeriods[1], g_FlexPeriods[2]);
        WriteIniString("Setup", "PeriodFlex", periods, g_ClientCfgPath);
    }
}

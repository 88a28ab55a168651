#pragma once
// The settings the main frame reads at start-up from vmClient.cfg [Setup], the profile INI and
// the trade INI, with their range rules. Settings that are written back at exit keep the value
// read at start-up in g_SettingsAtStart; the globals are the working values the rest reads.
#include "market/AppPaths.h"  // g_RowGap, g_MaxQuoteRows, g_TechRightPanelMode
#include "platform/core/Collections.h"
#include "platform/core/String.h"

// vmClient.cfg [Setup]
extern int g_ColumnGap;            // "ColSpace": extra pixels between columns, 0..80
extern BYTE g_AxisWithMA;          // "坐标考虑均线"
// "PredictAlertOn" is read into g_PriceAlertsOn (market/PriceAlerts.h).
extern BYTE g_SoundOff;            // "SoundOff"
extern BYTE g_WtCjRefreshOff;      // "WtCjRefreshOff"
extern BYTE g_OptionTLayout;       // "Opt_T"
extern int g_HoldDaysLeft;         // "持仓剩余天数" (30)
extern int g_BatchLoginSleep;      // "BatchLoginSleep": milliseconds between group logins (100)
extern BYTE g_FlashOrderMode;      // "SelTradeWay" (2)
extern BYTE g_TaBidAsk2WtPrice;    // "TaBidAsk2WtPrice"
extern int g_NewsFontSize;         // "NewsFont": 1..6 (3)
extern WORD g_FlexPeriods[3];      // "PeriodFlex": custom periods (10, 15, 30)
extern BYTE g_OncePassword;        // "OncePassword"

// Profile INI
extern int g_ProxyKind;            // [ProxySet] "Used"
extern CString g_ProxyAddress;
extern int g_ProxyPort;
extern CString g_ProxyUser;
extern CString g_ProxyPassword;
extern BYTE g_FakFlags[6];         // [Setup] "FAK", written at every exit
extern BYTE g_ZhengzhouYearMonth;  // [System] "ZhenzhouContrYyMm"
extern DWORD g_NewsNum;            // [System] "NewsNum"
extern int g_SysTechObjCount;      // [System] "SysTechObjCnt"
extern CString g_ZqzxDir;          // [System] "ZqzxDir": folder of the dividend files
extern int g_ToolDrawing;          // [System] "工具画线" (1)
extern BYTE g_MinuteChartMA;       // [System] "FenShiTuMa"
extern CWordArray g_StationPartners;  // [SvrRelate]: partner of each station, 0xFFFF none
extern int g_AdCount;              // [AdDovu] "Count"
extern char g_AdHead[200];         // [AdDovu] "AdHead"
extern char g_AdTail[200];         // [AdDovu] "AdTail"

// Trade INI "LrTrade.ini" [System]
extern CString g_TradeIniPath;
extern CString g_OnekeyHot;        // "OnekeyHot": at most six keys ("123479")
extern int g_ShfeDots;             // "ShfeShijiaCaojiaDots": 1..5000 (10)

// The values read at start-up of the settings written back when they changed; until they are
// read they equal the working values' defaults, so nothing is written for them.
struct StartSettings {
    BYTE soundOff { 0 };
    BYTE wtCjRefreshOff { 0 };
    BYTE optionTLayout { 0 };
    BYTE flashOrderMode { 2 };
    BYTE taBidAsk2WtPrice { 0 };
    int newsFontSize { 3 };
    WORD flexPeriods[3] { 10, 15, 30 };
    BYTE techRightPanelMode { 1 };
    BYTE oncePassword { 0 };
    int toolDrawing { 1 };
    BYTE minuteChartMA { 0 };
    CString onekeyHot { "123479" };
    BYTE fakRead { 0 };  // "FAK" is written at every exit, but never before it was read
};
extern StartSettings g_SettingsAtStart;

// [Setup] of vmClient.cfg from "行间隔" to "BatchLoginSleep"; nothing for a missing file.
void ReadSetupSettings();
// The proxy settings of [ProxySet].
void ReadProxySettings();
// [Setup] "FAK": one flag per leading character, character minus '0'; above 3 becomes 0.
void ReadFakFlags();
// "SelTradeWay", "ZhenzhouContrYyMm", "TaBidAsk2WtPrice", "OnekeyHot", "ShfeShijiaCaojiaDots".
void ReadTradeWaySettings();
// "NewsFont" and "PeriodFlex" of vmClient.cfg.
void ReadNewsFontAndPeriods();
// "工具画线", "FenShiTuMa", "技分右栏行情" and "OncePassword".
void ReadChartSettings();
// g_ZqzxDir: [System] "ZqzxDir", default the stock data folder + "Info\".
void ReadZqzxDir();
// The station partner table of [SvrRelate], sized by [行情主站] "可选站数".
void ReadStationPartners();
// The exit's write-back, in two steps of the frame destructor. First the [Setup] switches
// "PredictAlertOn" (against the file's current value), "SoundOff", "WtCjRefreshOff",
// "KsxdBar" (the frame's quick-order bar state) and "Opt_T", each only when changed.
void WriteBackSetupSwitches(BYTE ksxdBar, BYTE ksxdBarAtStart);
// Then "工具画线" through "PeriodFlex", each only when changed; profile [Setup] "FAK" always.
void WriteBackChangedSettings();
// The advertisement settings of [AdDovu].
void ReadAdSettings();
// Whether [Setup] "Update" says an update file waits.
bool IsUpdatePending();

// A setting changed by a command, written at once. Unlike the start-up reads these create a
// missing file, so that a changed setting is not lost; FALSE when it could not be written.
BOOL WriteSettingString(const char* section, const char* key, const char* value, const char* file);
BOOL WriteSettingInt(const char* section, const char* key, int value, const char* file);
// Replaces a whole section with "key=value" entries in their order; equal keys are all kept.
BOOL WriteSettingSection(const char* section, const CStringArray& keys, const CStringArray& values,
                         const char* file);

/*
 * Fills the path and settings globals that other code reads. InitPathGlobals has to run first,
 * because InitDataDirs builds on g_AppDir and ReadDisplaySettings on g_ClientCfgPath. Paths are
 * joined by plain concatenation, so the folder passed in must end in a backslash.
 */
#include "market/Startup.h"

#include "market/AppPaths.h"
#include "market/IniFile.h"
#include "market/Utilities.h"
#include "platform/afx/App.h"
#include "platform/core/File.h"

CString ExpandDataDir(const char* value, const char* appDir) {
    CString dir(value);
    if (dir.Left(2) == ".\\") return CString(appDir) + dir.Mid(2);
    return dir;
}

void InitPathGlobals(const char* appDir) {
    CString dir(appDir);
    g_AppDir = dir;
    g_ClientCfgPath = dir + "vmClient.cfg";
    g_MenuCfgPath = dir + "Menu.Cfg";
    g_LogPath = dir + "log.txt";
    g_TradeErrLogPath = dir + "TradeErrlog.txt";
    g_XdDeclarePath = dir + "XdDeclare.txt";
    g_DeclarePath = dir + "Declare.txt";
    g_FormulaIdxPath = dir + "former.idx";
    g_FormulaConPath = dir + "former.con";
    g_FormulaDir = dir + "former\\";
    g_TblColCfgPath = dir + "TblCol.cfg";
    g_BlkAttrCfgPath = dir + "BlkAttr.cfg";
    g_BlkIdSysCfgPath = dir + "BlkIdSys.cfg";
    g_HelpOptPath = dir + "HelpHtm\\LrOpt.htm";
    g_HelpTasPath = dir + "HelpHtm\\TAS.htm";
    g_HelpFakPath = dir + "HelpHtm\\FAK.htm";
    g_EnterDatPath = dir + "Enter.dat";
    g_UpdateExePath = dir + "KOVA.exe";
    g_TradeDir = dir + "LrTrade\\";
    g_Trade2Dir = dir + "LrTrade2\\";
    g_AdHeadPath = dir + "ad\\head00.htm";
    g_AdTailPath = dir + "ad\\tail00.htm";
}

void InitDataDirs() {
    CWinApp* app = AfxGetApp();
    g_DataDir = ExpandDataDir(app->GetProfileString("System", "DataDir", ""), g_AppDir);
    // The expanded g_DataDir is the default here, so it must be set first: with DataDir ".\Data"
    // and no QhDataDir entry, both name the same folder below g_AppDir.
    g_QhDataDir = ExpandDataDir(app->GetProfileString("System", "QhDataDir", g_DataDir), g_AppDir);
    g_ExportDir = g_DataDir;
    g_DataDirFlags = 0;
    // Value 1 means g_DataDir exists and value 2 that g_QhDataDir does, so 3 means both; a missing
    // folder is not created here.
    if (!g_DataDir.IsEmpty() && PathFileExists(g_DataDir)) g_DataDirFlags |= 1;
    if (!g_QhDataDir.IsEmpty() && PathFileExists(g_QhDataDir)) g_DataDirFlags |= 2;
}

void ReadDisplaySettings() {
    int v = 0;
    auto read = [&v](const char* key) {
        // Cleared for each key, so the previous setting cannot carry over if the read leaves v
        // untouched.
        v = 0;
        ReadIniInt("Setup", key, &v, g_ClientCfgPath, 0);
        return v;
    };
    g_PriceDecimalUnderline = (BYTE)read("小数划线");
    g_WindowLink = (BYTE)read("窗口联动");
    g_IndexBar = (BYTE)read("指数条");
    g_ChartSpacing = (float)read("图表间隔");
    g_F10HardNewLine = (BYTE)read("F10HardNewLine");
}

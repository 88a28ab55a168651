/*
 * Defines the single instance of each path and display setting that the program shares as plain
 * globals, with the values they hold until start-up assigns them.
 */
#include "market/AppPaths.h"

CString g_AppDir;
CString g_ClientCfgPath;
CString g_MenuCfgPath;
CString g_TradeErrLogPath;
CString g_XdDeclarePath;
CString g_DeclarePath;
CString g_FormulaIdxPath;
CString g_FormulaConPath;
CString g_FormulaDir;
CString g_TblColCfgPath;
CString g_BlkAttrCfgPath;
CString g_BlkIdSysCfgPath;
CString g_HelpOptPath;
CString g_HelpTasPath;
CString g_HelpFakPath;
CString g_EnterDatPath;
CString g_UpdateExePath;
CString g_TradeDir;
CString g_Trade2Dir;
CString g_AdHeadPath;
CString g_AdTailPath;

CString g_DataDir;
CString g_QhDataDir;
CString g_ExportDir;
// A bit set: 3 means both data folders exist, 0 that neither has been found so far.
BYTE g_DataDirFlags = 0;
int g_UserType = 0;
CString g_AppTitle;

BYTE g_PriceDecimalUnderline = 0;
BYTE g_WindowLink = 0;
BYTE g_IndexBar = 0;
float g_ChartSpacing = 0;
BYTE g_F10HardNewLine = 0;
int g_RowGap = 0;
// Non-zero from the start, so a page length read before the settings is not 0.
int g_MaxQuoteRows = 33;
BYTE g_GridRaster = 0;
// Starts as 1, shown, unlike the zero defaults above.
BYTE g_TechRightPanelMode = 1;

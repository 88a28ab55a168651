#pragma once
// Paths of the program folder, the configuration and data files, and the settings the
// application object reads at start-up. Empty until start-up sets them.
#include "platform/core/String.h"

extern CString g_AppDir;          // program folder with a trailing '\'
extern CString g_ClientCfgPath;   // "vmClient.cfg"
extern CString g_MenuCfgPath;     // "Menu.Cfg"
extern CString g_TradeErrLogPath; // "TradeErrlog.txt"
extern CString g_XdDeclarePath;
extern CString g_DeclarePath;
extern CString g_FormulaIdxPath;  // "former.idx"
extern CString g_FormulaConPath;  // "former.con"
extern CString g_FormulaDir;      // "former\"
extern CString g_TblColCfgPath;
extern CString g_BlkAttrCfgPath;
extern CString g_BlkIdSysCfgPath;
extern CString g_HelpOptPath;
extern CString g_HelpTasPath;
extern CString g_HelpFakPath;
extern CString g_EnterDatPath;    // saved station password
extern CString g_UpdateExePath;
extern CString g_TradeDir;        // "LrTrade\"
extern CString g_Trade2Dir;       // "LrTrade2\"
extern CString g_AdHeadPath;
extern CString g_AdTailPath;

extern CString g_DataDir;         // stock data folder
extern CString g_QhDataDir;       // futures data folder
extern CString g_ExportDir;
extern BYTE g_DataDirFlags;       // 1: stock data folder exists, 2: futures data folder exists
extern int g_UserType;
extern CString g_AppTitle;

// Display settings of [Setup] in vmClient.cfg.
extern BYTE g_PriceDecimalUnderline;
extern BYTE g_WindowLink;
extern BYTE g_IndexBar;
extern float g_ChartSpacing;
extern BYTE g_F10HardNewLine;
extern int g_RowGap;                // "行间隔": extra pixels per text row
extern int g_MaxQuoteRows;          // "最大行数": rows of a quote list page (33)
extern BYTE g_GridRaster;           // colour file "Grid": 0 none, 1 rows, 2 columns, 3 both
extern BYTE g_TechRightPanelMode;   // "技分右栏行情": 0 off, 1 shown, 2 bid and ask stressed

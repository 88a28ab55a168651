#pragma once
// The binary data files the main frame loads at start-up and writes back at exit: their names,
// headers, counts and what a missing, short or damaged file gives. The records inside belong
// to their subsystems. Every file is written whole through a temporary file and a rename, so a
// failed write leaves the old file; the failure is logged and kept for ReportFailedWrites.
#include "market/ChartData.h"

// "TaBaseCfg.dat": the 27 trade option bytes, normalised. The trade option dialog saves them.
void LoadTradeBaseOptions();
BOOL SaveTradeBaseOptions();

// One chart layout file: the default block and every whole record after it.
void LoadLayoutFile(const char* path, LayoutTable<ChartLayoutRecord>& table);
void LoadLayoutFile(const char* path, LayoutTable<SpreadLayoutRecord>& table);
BOOL SaveLayoutFile(const char* path, const LayoutTable<ChartLayoutRecord>& table);
BOOL SaveLayoutFile(const char* path, const LayoutTable<SpreadLayoutRecord>& table);
// "Cvi.dat", "TorPanhou.dat", "TorTick.dat", "TorZoushi.dat", then "FormWid.dat".
void LoadChartLayouts();

// "FormWid.dat", "FmFldBlk.dat", "FmFld.dat" and "PredictAlert.dat": arrays of whole records.
void LoadPanelWidths();
BOOL SavePanelWidths();
void LoadFmFldBlk();
BOOL SaveFmFldBlk();
void LoadCompositeFieldLinks();
BOOL SaveCompositeFieldLinks();
void LoadPriceAlerts();
BOOL SavePriceAlerts();  // clears every alert's signalled bits first, in memory too
// "FmFldBlk.dat", "FmFld.dat" and "PredictAlert.dat".
void LoadFieldAndAlertFiles();

// The exit's write-back of the files above, each only when its table changed; the changed
// marks are cleared for the files written.
void SaveChangedDataFiles();

// The four dividend files in g_ZqzxDir, created when missing and kept open; false when one
// cannot be opened.
bool OpenDividendFiles();
void CloseDividendFiles();

// "TechDraw.idx": the drawing ring, with its header checked; saved oldest first and freed.
void LoadTechDrawIndex();
BOOL SaveTechDrawIndex();

// "GridColInfo.dat" in the second trade folder: the column layouts of the trade lists,
// written when any of them changed.
void LoadGridColInfo();
BOOL SaveGridColInfo();

// Tells the user in one message which files could not be written since the last report.
void ReportFailedWrites();

#pragma once
// The binary data files the main frame loads at start-up: their names, headers, counts and
// what a missing, short or damaged file gives. The records inside belong to their subsystems.

// "TaBaseCfg.dat": the 27 trade option bytes, normalised.
void LoadTradeBaseOptions();
// "Cvi.dat", "TorPanhou.dat", "TorTick.dat", "TorZoushi.dat", then "FormWid.dat".
void LoadChartLayouts();
// "FmFldBlk.dat", "FmFld.dat" and "PredictAlert.dat".
void LoadFieldAndAlertFiles();
// The four dividend files in g_ZqzxDir, created when missing and kept open; false when one
// cannot be opened.
bool OpenDividendFiles();
// "TechDraw.idx": the drawing ring, with its header checked.
void LoadTechDrawIndex();
// "GridColInfo.dat" in the second trade folder: the column layouts of the trade lists.
void LoadGridColInfo();

#pragma once
// The saved column layouts of the trade list pages ("GridColInfo.dat" in the trade folder):
// the frame loads them at start-up, the pages bind them to their grids, the frame writes them
// back at exit when one changed.
#include "framework/GridCtrl.h"

enum { GRID_LAYOUT_KINDS = 7 };  // one per trade list kind, in their fixed order
constexpr DWORD GRID_LAYOUT_MAGIC = 0xE13AB6C4;

// Blocks {u32 magic, u32 n, n u32 columns in display order, n u32 widths}, seven in a row.
// Reading stops at the first block with another magic or that the file does not hold whole;
// returns the number of layouts read. A file of 50 bytes or less holds none.
int LoadGridColumnLayouts(const char* path, GridColumnLayout* layouts);
// Creates the file anew with all seven blocks when any layout is marked modified; FALSE when
// nothing was written.
BOOL SaveGridColumnLayouts(const char* path, const GridColumnLayout* layouts);

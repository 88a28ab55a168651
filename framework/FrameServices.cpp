/*
 * Holds the shared frame pointer, cursors and icons, all null until set.
 */
#include "framework/FrameServices.h"

IFrameServices* g_pMainFrame = nullptr;

HCURSOR g_hCursorSizeAll = nullptr, g_hCursor136 = nullptr, g_hCursor282 = nullptr, g_hCursor287 = nullptr;
HICON g_hIcon293 = nullptr;
HICON g_hChartIcons[8] = {};

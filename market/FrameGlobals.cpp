/*
 * Gives the frame's shared state its storage and starting values, which hold until other code
 * assigns them.
 */
#include "market/FrameGlobals.h"

time_t g_LastSendTime = 0;
int g_CurStationIndex = 0;
CTime g_CurTime;
time_t g_CurTimeT = 0;
WORD g_StationFlags = 0;
int16_t g_ServerId = 0;
int32_t g_StationNewestVersion = 0;
int32_t g_StationMinVersion = 0;

int g_FrameNonClientWidth = 0;
int g_SelectedCodeId = -1;
int g_CurInstrumentKind = 0;
BYTE g_KeepChartPeriod = 0;
BYTE g_LoadingScreen = 0;

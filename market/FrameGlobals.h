#pragma once
// What the frame keeps for everyone below it: the clock of the frame timer, the station's link
// state and identity, and how the current instrument was chosen.
#include <ctime>

#include "platform/core/Clock.h"
#include "platform/core/Types.h"

// The station link.
constexpr int32_t CLIENT_VERSION = 462;
extern time_t g_LastSendTime;          // last request sent or frame received
extern int g_CurStationIndex;          // the station chosen in the login dialog
extern CTime g_CurTime;                // refreshed by the frame timer
extern time_t g_CurTimeT;
extern WORD g_StationFlags;            // from the login reply
extern int16_t g_ServerId;
extern int32_t g_StationNewestVersion;
extern int32_t g_StationMinVersion;

// The instrument choice and the frame's layout as the pages follow them.
extern int g_FrameNonClientWidth;
extern int g_SelectedCodeId;      // the keyboard wizard's last choice, -1 none
extern int g_CurInstrumentKind;   // how g_pCurInstrument was chosen, 0 none
extern BYTE g_KeepChartPeriod;    // the next switch only changes the chart pages' instrument
// Set while the views of a loaded screen run their initial update (chart pages then take their
// period from their descriptor).
extern BYTE g_LoadingScreen;

#pragma once
// The after-hours download (request 0xDFFF): the station answers with a file transfer: a start
// frame, the total length, one data package per kind and group of instruments (daily bars,
// five-minute bars, company texts) and an end frame. The data are deterministic per seed.
#include <ctime>
#include <vector>

#include "platform/core/Types.h"

class CStationInitialData;
class CStationServer;

// The frames of the transfer, in order; empty for a request whose parts do not fit its bytes.
// Dates after the day of `now` are not served.
std::vector<std::vector<BYTE>> AfterHoursFrames(const CStationInitialData& data, DWORD nSeed, time_t now,
                                                const BYTE* pRequest, int nLength);
void RegisterAfterHoursHandlers(CStationServer& server);

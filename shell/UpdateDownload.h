#pragma once
// The background update download: which link the station's versions choose, the worker that
// fetches the updater and its signature, and the check that the updater is what its publisher
// signed before anything runs it.
#include <atomic>

#include "platform/core/String.h"
#include "platform/core/Types.h"

// The link of the updater: the incremental one while the station still takes clients below
// 463, the full one after that; with bit 3 of the station's flags the host goes to the
// configured alternative host. Empty when none is configured.
CString ChooseUpdateLink(int32_t stationMinVersion, WORD stationFlags);
// The link with its host (up to and including the first ".net", else the first ".cn")
// replaced by the host given ("http://name:port"); unchanged when it has neither.
CString ReplaceLinkHost(const CString& link, const CString& host);

// Whether the file is complete and signed: "<path>.sig" holds a detached Ed25519 signature of
// it that verifies against [System] "UpdatePublicKey" of the profile (base64). False when any
// of them is missing or wrong.
bool VerifyUpdateFile(const char* path);

// The worker's body (its own thread): fetches the link into the updater file and, when the
// whole body came, the signature beside it; reports to the frame by frame commands 260 and
// 261 and to the progress window by posted fractions.
void RunUpdateDownload(CString link, CString exePath, HWND hFrame, HWND hProgress);
// Waits for a running worker (the program is ending: a stop was asked already).
void JoinUpdateWorker();

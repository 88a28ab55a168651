#pragma once
// The machine's identity: an 8-digit id kept for the user, the key derived from it (the key of
// the account-group files), the desktop's program folders for the external-program menu, and
// the hardware address of the adapter that holds an IPv4 address (sent in the gateway hello).
#include <vector>

#include "platform/core/String.h"
#include "platform/net/Adapters.h"

extern char g_MachineId[9];     // 8 decimal digits and a terminator
extern BYTE g_MachineKey[8];    // the gateway key enciphered under the id; never stored
extern CString g_ProgramsDir;
extern CString g_DesktopDir;
extern CString g_CommonProgramsDir;

// The file of the user's configuration folder that keeps the id.
constexpr const char* MACHINE_ID_FILE = "machine-id";

// Reads the gateway key from the trade INI, reads or makes and stores the id, builds the key and
// finds the folders; false (with a line in "log.txt" for a lost id) when any of it failed. A new
// id that cannot be stored still serves this run.
bool InitMachineKey();

// The adapter's hardware address as 2 upper-case hex digits a byte: 0 when an adapter holds
// the dotted address (exact text), else -1 with a single blank in the output (at least 33
// bytes).
int GetAdapterMacForIp(const char* pszIp, char* pszOut);
// The same over a given adapter list: the first adapter that holds the address.
int FindAdapterMac(const std::vector<platform::NetworkAdapter>& adapters, const char* pszIp, char* pszOut);

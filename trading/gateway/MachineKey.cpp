/*
 * Fills the process-wide identity globals and looks up hardware addresses. InitMachineKey loads
 * the gateway key, then reads or makes the id, and enciphers last because that step reads both
 * results. The folder paths follow and do not depend on the key. A failed step lowers the return
 * value but does not stop the later ones. The adapter lookup is independent of all this and works
 * on its arguments alone.
 */
#include "trading/gateway/MachineKey.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "platform/core/File.h"
#include "platform/core/Process.h"
#include "trading/gateway/Des.h"
#include "trading/gateway/GatewayEnvelope.h"

char g_MachineId[9] = {};
BYTE g_MachineKey[8] = {};
CString g_ProgramsDir;
CString g_DesktopDir;
CString g_CommonProgramsDir;

namespace {

// Exactly eight ASCII digits pass. The text "12345678" followed by a newline has nine characters
// and fails, so ReadOrMakeMachineId replaces it with a new id.
bool IsMachineId(const std::string& text) {
    if (text.size() != 8) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The stored id, or a new one that is stored for the next run; false when it could not be.
bool ReadOrMakeMachineId() {
    std::string stored;
    if (platform::ReadUserConfigFile(MACHINE_ID_FILE, stored) && IsMachineId(stored)) {
        std::memcpy(g_MachineId, stored.data(), 8);
        g_MachineId[8] = 0;
        return true;
    }
    MakeRandomDigits8(g_MachineId);
    if (platform::WriteUserConfigFile(MACHINE_ID_FILE, std::string_view(g_MachineId, 8))) return true;
    WriteLogLine("Machine id not stored: account-group files written in this run open in this run only");
    return false;
}

bool ReadFolder(int csidl, CString& out) {
    char path[MAX_PATH] = {};
    bool ok = SHGetSpecialFolderPath(nullptr, path, csidl, FALSE) != FALSE;
    out = ok ? path : "";
    return ok;
}

}  // namespace

bool InitMachineKey() {
    bool ok = LoadGatewayKey(g_TradeIniPath);
    // The call stands left of && so that it runs even when the key load failed; the folder lines
    // below do the same.
    ok = ReadOrMakeMachineId() && ok;
    DesEncipherEcb(g_GatewayKey, 8, g_MachineId, g_MachineKey);
    bool folders = ReadFolder(CSIDL_PROGRAMS, g_ProgramsDir);
    folders = ReadFolder(CSIDL_DESKTOPDIRECTORY, g_DesktopDir) && folders;
    folders = ReadFolder(CSIDL_COMMON_PROGRAMS, g_CommonProgramsDir) && folders;
    return ok && folders;
}

int FindAdapterMac(const std::vector<platform::NetworkAdapter>& adapters, const char* pszIp, char* pszOut) {
    std::strcpy(pszOut, " ");
    if (!pszIp) return -1;
    for (const platform::NetworkAdapter& a : adapters) {
        for (const std::string& ip : a.ipAddresses) {
            if (ip != pszIp) continue;
            // A tunnel has no hardware address: the hello then goes as after a failed lookup.
            if (a.hardwareAddress.empty()) return -1;
            // At most 16 bytes: the output holds 33.
            size_t n = std::min<size_t>(a.hardwareAddress.size(), 16);
            // A terminator follows the two digits and the next byte's digits overwrite it: six
            // bytes fill positions 0 to 11, and the end goes to 12.
            for (size_t i = 0; i < n; ++i) std::snprintf(pszOut + 2 * i, 3, "%02X", a.hardwareAddress[i]);
            pszOut[2 * n] = 0;
            return 0;
        }
    }
    return -1;
}

int GetAdapterMacForIp(const char* pszIp, char* pszOut) {
    std::vector<platform::NetworkAdapter> adapters;
    if (!platform::GetNetworkAdapters(adapters)) {
        std::strcpy(pszOut, " ");
        return -1;
    }
    return FindAdapterMac(adapters, pszIp, pszOut);
}

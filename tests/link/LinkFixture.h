#pragma once
// The real link library against the station simulator on loopback, with an owner window that
// records every notification (copied, since records live only during the message).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "link/VmTcp.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/wm/Wnd.h"
#include "tests/platform/TempDir.h"
#include "tools/station/StationServer.h"

// One notification as the owner saw it.
struct Note {
    WPARAM wParam { 0 };
    int size { 0 };
    int kind { 0 };  // 0 for the alive byte (wParam 168)
    VMHANDLE connection { nullptr };
    int event { 0 };
    int total { 0 };
    int done { 0 };
    std::vector<BYTE> data;
    int duringLogin { -1 };
    bool hasText { false };
    std::string text;
    int byPeer { -1 };
    int flags { 0 };
    int serverId { 0 };
    int newestVersion { 0 };
    int minVersion { 0 };

    bool IsAlive() const { return wParam == VM_ALIVE_WPARAM; }
};

class COwnerWnd : public CWnd {
public:
    std::vector<Note> notes;
    std::function<void(const Note&)> onNote;  // runs inside the notification
    const VMNotify* current { nullptr };       // the record itself while onNote runs
    LRESULT result { 0 };

    bool Create();
    int Count(int kind) const;
    int CountAlive() const;
    const Note* Find(int kind, int event = 0) const;
    std::vector<Note> Of(int kind) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT m_nLinkMessage { 0 };
};

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes station entry n of "行情主站" (port 0 leaves the port key out).
    void WriteStation(int n, const char* address, UINT port);
    VMConnectParams Params(const char* user = "user", const char* password = "secret");
    VMHANDLE Connect(const char* user = "user", const char* password = "secret");
    VMHANDLE ConnectAndLogIn();
    bool Pump(const std::function<bool()>& done, int timeoutMs = 5000);
    void PumpFor(int ms);
    // Waits until the station has logged n entries of a kind.
    bool PumpStation(StationLogEntry::Kind kind, int n, int timeoutMs = 5000);
    CStationSession& Session();

    TempDir dir;
    std::string ini;
    CStationServer station;
    COwnerWnd owner;
    VMHANDLE hLink { nullptr };
};

std::vector<BYTE> Bytes(const std::string& s);
std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts);
std::vector<BYTE> Pattern(int n, int seed = 0);

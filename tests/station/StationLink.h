#pragma once
// The client's link library logged in to a simulated station on loopback, and a window that
// keeps the replies it is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/VmTcp.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "platform/wm/Wnd.h"
#include "tools/station/StationServer.h"

class CReplyCatcher : public CWnd {
public:
    std::vector<std::vector<BYTE>> replies;
    bool loggedIn { false };

    bool Create() {
        m_nMessage = ::RegisterWindowMessage(VM_MESSAGE_NAME);
        return CreateEx(0, nullptr, "catcher", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != m_nMessage || wParam == VM_ALIVE_WPARAM || !lParam) return CWnd::WindowProc(message, wParam, lParam);
        const auto* head = (const VMNotify*)lParam;
        if (head->kind == VMN_LOGGED_IN) loggedIn = true;
        if (head->kind == VMN_DATA) {
            const auto* d = (const VMNotifyData*)lParam;
            // Copies of the packed record's fields: they cannot be bound to references.
            const BYTE* data = d->data;
            const int32_t total = d->total;
            if (d->event == VMN_DATA_COMPLETE) replies.emplace_back(data, data + total);
        }
        return 0;
    }

private:
    UINT m_nMessage { 0 };
};

// Runs the event loop until done() holds, five seconds at most.
template <class Done>
bool PumpUntil(Done done) {
    for (int i = 0; i < 500 && !done(); ++i) platform::ProcessPendingEvents(10);
    return done();
}

// Starts the station, points a profile INI at it and logs in; the link, or null.
inline VMHANDLE ConnectToStation(CStationServer& station, const std::string& ini, CReplyCatcher& catcher) {
    platform::EnsureApplication();
    if (!station.Start(0)) return nullptr;
    WritePrivateProfileString("行情主站", "当前站", "0", ini.c_str());
    WritePrivateProfileString("行情主站", "Address0", "127.0.0.1", ini.c_str());
    WritePrivateProfileString("行情主站", "Port0", std::to_string(station.Port()).c_str(), ini.c_str());
    if (VMDllInit(ini.c_str()) != 1 || !catcher.Create()) return nullptr;
    VMHANDLE link = nullptr;
    VMConnectParams p {};
    p.section = "行情主站";
    p.protocol = "TCP/IP";
    p.user = "user";
    p.password = "secret";
    p.loginType = 11;
    p.owner = catcher.GetSafeHwnd();
    p.outHandle = &link;
    p.clientValue = 462;
    if (VMConnect(&p) != 1 || !PumpUntil([&] { return catcher.loggedIn; })) return nullptr;
    return link;
}

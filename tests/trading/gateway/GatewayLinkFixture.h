#pragma once
// The gateway link against the gateway simulator on loopback, with a stand-in for the trade
// bar's window that records what the link tells it and runs the pump on WM_GATEWAY_SEND, as
// the bar does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/wm/Wnd.h"
#include "tests/platform/TempDir.h"
#include "tools/gateway/GatewaySim.h"
#include "trading/gateway/GatewayLink.h"

class CTestBarWnd : public CWnd {
public:
    struct Packet {
        WPARAM wParam;
        std::vector<BYTE> bytes;
        int32_t nReceived;
    };
    std::vector<Packet> packets;
    int nStatus { 0 };
    int nClosed { 0 };
    int nSendPosts { 0 };
    std::vector<WPARAM> statusWParams;
    std::vector<WPARAM> closedWParams;
    std::function<void(GatewayDelivery&)> onPacket;  // runs inside WM_GATEWAY_PACKET
    std::function<void(CGatewayLink*)> onClosed;      // runs inside WM_GATEWAY_CLOSED

    bool Create();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A link whose sockets record the size of every send; one socket is made per attempt.
class CWatchedLink : public CGatewayLink {
public:
    std::vector<int> sends;
    int nSockets { 0 };

protected:
    std::unique_ptr<CGatewayLinkSocket> NewSocket() override;
};

class GatewayLinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new link with the bar, account and hello texts set, as the bar makes it.
    void MakeLink();
    // Connects to the simulator (or the given port) and waits for the hello to arrive.
    void ConnectAndGreet(UINT nPort = 0);
    bool Pump(const std::function<bool()>& done, int timeoutMs = 5000);
    void PumpFor(int ms);
    // The fake clock moves on by whole seconds, the loop running between them.
    void AdvanceSeconds(int n);
    void UseProxy(int nKind, UINT nPort, const char* pszUser = "", const char* pszPassword = "");
    std::string LogText() const;

    TempDir dir;
    CGatewaySimServer sim { GatewaySimConfig { 0, false } };
    CTestBarWnd bar;
    std::unique_ptr<CWatchedLink> link;
};

std::vector<BYTE> Frame(const std::vector<BYTE>& payload);
std::vector<BYTE> Frame(const std::string& payload);
std::vector<BYTE> Bytes(const std::string& s);
std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts);

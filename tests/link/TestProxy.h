#pragma once
// A small proxy on 127.0.0.1 for the link tests: speaks SOCKS4/4a, SOCKS5 (RFC 1928/1929) or
// HTTP CONNECT, records what the client sent during the negotiation, answers as configured
// (or with the faults it is told to make) and then relays the tunnel to the station.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Types.h"

struct TestProxyConfig {
    int kind { 1 };                 // as "Used": 1 SOCKS4, 2 SOCKS5, 3 HTTP/1.0, 4 HTTP/1.1
    std::string user, password;     // credentials the proxy demands; empty user: none
    int socks5Method { -1 };        // the method it picks; -1: 2 when it demands credentials, else 0
    bool refuse { false };          // the kind's own refusal (SOCKS5: of the CONNECT)
    bool closeOnRequest { false };  // closes on the first request without answering
    std::vector<BYTE> reply;        // sent instead of the answer to the first request
    bool closeAfterReply { false }; // closes once that reply is out
    std::vector<int> splits;        // answers go out in pieces of these sizes, cycling
    int splitPauseMs { 15 };
};

class CTestProxyListener;
class CTestProxySession;

class CTestProxy {
public:
    explicit CTestProxy(TestProxyConfig config = {});
    ~CTestProxy();
    CTestProxy(const CTestProxy&) = delete;
    CTestProxy& operator=(const CTestProxy&) = delete;

    bool Start();  // on a free loopback port
    UINT Port() const { return m_nPort; }
    TestProxyConfig& Config() { return m_Config; }

    int Accepted() const { return (int)m_Sessions.size(); }
    // The negotiation messages of all sessions, one entry per message, in order.
    const std::vector<std::vector<BYTE>>& Requests() const { return m_Requests; }
    // Bytes the proxy received after its final answer when that answer opened no tunnel: what a
    // client must never send to a proxy that refused it.
    const std::vector<BYTE>& AfterRefusal() const { return m_AfterRefusal; }
    int Tunnels() const { return m_nTunnels; }

    // Used by the sessions.
    void OnAccept();
    void AddRequest(std::vector<BYTE> request) { m_Requests.push_back(std::move(request)); }
    void AddAfterRefusal(const BYTE* p, int n) { m_AfterRefusal.insert(m_AfterRefusal.end(), p, p + n); }
    void AddTunnel() { ++m_nTunnels; }

private:
    TestProxyConfig m_Config;
    std::unique_ptr<CTestProxyListener> m_pListener;
    UINT m_nPort { 0 };
    std::vector<std::unique_ptr<CTestProxySession>> m_Sessions;
    std::vector<std::vector<BYTE>> m_Requests;
    std::vector<BYTE> m_AfterRefusal;
    int m_nTunnels { 0 };
};

#pragma once
// One link of the simulated broker front: its socket, the frames it reads (checked before
// use; a frame that does not fit closes the link) and what it knows of its client: the flows
// it asked for, the user it authenticated and logged in.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ctp/CtpWire.h"
#include "platform/net/AsyncSocket.h"

class CBrokerServer;
class CBrokerSocket;
struct BrokerAccount;

class CBrokerSession {
public:
    CBrokerSession(CBrokerServer* pServer, int nId, int nSessionId);
    ~CBrokerSession();
    CBrokerSession(const CBrokerSession&) = delete;
    CBrokerSession& operator=(const CBrokerSession&) = delete;

    int Id() const { return m_nId; }
    int SessionId() const { return m_nSessionId; }
    bool IsOpen() const { return m_pSocket != nullptr; }

    void Send(const std::vector<uint8_t>& bytes);
    void SendAnswer(int slot, int requestId, const CThostFtdcRspInfoField* info, const void* record, uint32_t size, bool last);
    void SendFlow(uint8_t flow, uint32_t sequence, int slot, const CThostFtdcRspInfoField* info, const void* record, uint32_t size);
    // Closes once what is written so far is out.
    void Close();
    void CloseNow();

    CAsyncSocket& Socket();
    void OnReceive();
    void OnSend();
    void OnPeerClose();

    // The client's state, kept by the server.
    bool helloSeen { false };
    ctpwire::HelloBody hello {};
    BrokerAccount* authenticated { nullptr };
    BrokerAccount* account { nullptr };     // logged in
    BrokerAccount* passwordChangeOnly { nullptr };  // refused with 140: may change the password
    std::deque<long long> querySends;       // steady milliseconds of the last second's queries
    long long lastReceivedMs { 0 };
    long long lastSentMs { 0 };

private:
    void Flush();

    CBrokerServer* m_pServer;
    int m_nId;
    int m_nSessionId;
    std::unique_ptr<CBrokerSocket> m_pSocket;
    ctpwire::FrameReader m_Reader;
    std::vector<uint8_t> m_Out;
    size_t m_nOutDone { 0 };
    bool m_bCloseWhenFlushed { false };
    // While frames are handled: the first answer goes at once, later ones wait for the end.
    enum Holding { kNotHolding, kHoldAfterFirst, kHolding } m_eHolding { kNotHolding };
    std::shared_ptr<char> m_pAlive { std::make_shared<char>() };
};

long long BrokerSteadyMs();

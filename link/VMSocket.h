#pragma once
// The asynchronous stream socket of one connection: forwards its events to the connection.
#include "platform/net/AsyncSocket.h"

class VMConnection;

class VMSocket : public CAsyncSocket {
public:
    explicit VMSocket(VMConnection* pConnection) : m_pConnection(pConnection) {}

protected:
    void OnReceive(int nErrorCode) override;
    void OnSend(int nErrorCode) override;
    void OnConnect(int nErrorCode) override;
    void OnClose(int nErrorCode) override;

private:
    VMConnection* m_pConnection;
};

#include "link/VMSocket.h"

#include "link/VMConnection.h"

// Each handler may end with the connection and this socket destroyed: nothing after the call.
void VMSocket::OnReceive(int) { m_pConnection->OnReceive(); }

void VMSocket::OnSend(int) { m_pConnection->SendStep(); }

void VMSocket::OnConnect(int nErrorCode) { m_pConnection->OnConnected(nErrorCode == 0); }

void VMSocket::OnClose(int) { m_pConnection->CloseByPeer(); }

#include "tools/station/UpdateFiles.h"

#include <cstdio>
#include <cstring>

#include "platform/core/Signature.h"

const BYTE kDemoUpdateKeySeed[32] = {0x87, 0x45, 0xe6, 0x4d, 0x5f, 0x66, 0x6f, 0xad, 0x14, 0x53, 0x94,
                                     0x65, 0x0e, 0x70, 0x45, 0x7d, 0xac, 0xaa, 0xee, 0x2c, 0x71, 0xee,
                                     0x88, 0x8b, 0x43, 0xbb, 0x59, 0x79, 0x74, 0x5c, 0x27, 0x78};

std::vector<BYTE> DemoUpdater() {
    const char text[] = "#!/bin/sh\n# The demo station's updater: nothing to install.\necho updated > updated.txt\n";
    std::vector<BYTE> body(text, text + sizeof text - 1);
    // Long enough that the download shows its progress in many reads.
    const std::string pad(1500, '#');
    for (int i = 0; i < 40; ++i) {
        body.insert(body.end(), pad.begin(), pad.end());
        body.push_back('\n');
    }
    return body;
}

std::vector<BYTE> SignWithDemoKey(const std::vector<BYTE>& data) {
    BYTE publicKey[32], secretKey[64];
    std::vector<BYTE> signature(64);
    platform::KeyPairFromSeed(kDemoUpdateKeySeed, publicKey, secretKey);
    platform::SignDetached(data.data(), data.size(), secretKey, signature.data());
    return signature;
}

class CHttpFileServer::CListener : public CAsyncSocket {
public:
    explicit CListener(CHttpFileServer& server) : m_Server(server) {}
    void OnAccept(int) override { m_Server.Accept(); }
    CHttpFileServer& m_Server;
};

// One request per connection: read the head, answer, close.
class CHttpFileServer::CConnection : public CAsyncSocket {
public:
    explicit CConnection(CHttpFileServer& server) : m_Server(server) {}
    void OnReceive(int) override {
        char buffer[2048];
        int n = Receive(buffer, sizeof buffer);
        if (n <= 0) return;
        m_strRequest.append(buffer, (size_t)n);
        if (m_strRequest.size() > 16384) return Done();
        if (m_strRequest.find("\r\n\r\n") == std::string::npos) return;
        Answer();
    }
    void OnSend(int) override { Flush(); }
    void OnClose(int) override { Done(); }

private:
    void Answer() {
        std::string path;
        if (m_strRequest.compare(0, 4, "GET ") == 0) {
            size_t end = m_strRequest.find(' ', 4);
            if (end != std::string::npos) path = m_strRequest.substr(4, end - 4);
        }
        auto it = m_Server.m_Files.find(path);
        int status = it == m_Server.m_Files.end() ? 404 : it->second.status;
        const std::vector<BYTE> empty;
        const std::vector<BYTE>& body = it == m_Server.m_Files.end() ? empty : it->second.body;
        long long length = it != m_Server.m_Files.end() && it->second.announcedLength >= 0 ? it->second.announcedLength
                                                                                           : (long long)body.size();
        char head[256];
        std::snprintf(head, sizeof head, "HTTP/1.1 %d %s\r\nContent-Length: %lld\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n",
                      status, status == 200 ? "OK" : "Not Found", length);
        m_Out.assign(head, head + std::strlen(head));
        m_Out.insert(m_Out.end(), body.begin(), body.end());
        Flush();
    }
    void Flush() {
        while (m_nSent < m_Out.size()) {
            int n = Send(m_Out.data() + m_nSent, (int)(m_Out.size() - m_nSent));
            if (n <= 0) return;  // the rest when the socket takes it
            m_nSent += (size_t)n;
        }
        if (!m_Out.empty()) Done();
    }
    void Done() {
        if (m_bDone) return;
        m_bDone = true;
        ShutDown(CAsyncSocket::both);
        Close();
        m_Server.Finished(this);
    }

    CHttpFileServer& m_Server;
    std::string m_strRequest;
    std::vector<BYTE> m_Out;
    size_t m_nSent { 0 };
    bool m_bDone { false };
};

CHttpFileServer::CHttpFileServer() = default;
CHttpFileServer::~CHttpFileServer() = default;

bool CHttpFileServer::Start(UINT nPort) {
    m_pListener = std::make_unique<CListener>(*this);
    if (!m_pListener->Create(nPort, SOCK_STREAM, LIRANO_FD_ALL, "127.0.0.1") || !m_pListener->Listen()) return false;
    CString address;
    m_pListener->GetSockName(address, m_nPort);
    return true;
}

void CHttpFileServer::Accept() {
    m_Finished.clear();
    auto pConnection = std::make_unique<CConnection>(*this);
    if (!m_pListener->Accept(*pConnection)) return;
    m_Connections.push_back(std::move(pConnection));
}

// Deleted at the next connection or with the server: it is still inside its own handler.
void CHttpFileServer::Finished(CConnection* pConnection) {
    for (auto it = m_Connections.begin(); it != m_Connections.end(); ++it) {
        if (it->get() != pConnection) continue;
        m_Finished.splice(m_Finished.end(), m_Connections, it);
        return;
    }
}

void CHttpFileServer::ServeDemoUpdates() {
    const std::vector<BYTE> updater = DemoUpdater();
    const std::vector<BYTE> signature = SignWithDemoKey(updater);
    for (const char* path : {"/update/KOVA.exe", "/update/KOVA_delta.exe"}) {
        Serve(path, Answer {200, updater, -1});
        Serve(std::string(path) + ".sig", Answer {200, signature, -1});
    }
}

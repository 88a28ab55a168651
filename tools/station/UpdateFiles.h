#pragma once
// The station's web side for the demo and the tests: a plain HTTP server on loopback serving
// files by path from memory, the signed updater it offers and its few web pages. The updater key is a demo key:
// its public half is the shipped [System] "UpdatePublicKey".
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/net/AsyncSocket.h"

// The seed of the demo updater key.
extern const BYTE kDemoUpdateKeySeed[32];

// A small updater program (a shell script) and its detached signature with the demo key.
std::vector<BYTE> DemoUpdater();
std::vector<BYTE> SignWithDemoKey(const std::vector<BYTE>& data);

class CHttpFileServer {
public:
    struct Answer {
        int status { 200 };
        std::vector<BYTE> body;
        long long announcedLength { -1 };  // >= 0: the Content-Length sent (a short body then closes)
        std::string contentType { "application/octet-stream" };
    };
    CHttpFileServer();
    ~CHttpFileServer();
    bool Start(UINT nPort);  // 0: an ephemeral port
    UINT Port() const { return m_nPort; }
    void Serve(const std::string& path, Answer answer) { m_Files[path] = std::move(answer); }
    // The updater (both links) with its signature.
    void ServeDemoUpdates();
    // The web pages the shipped settings link to: the site, the help and the trading help.
    void ServeDemoPages();

    class CListener;
    class CConnection;

private:
    friend class CListener;
    friend class CConnection;
    void Accept();
    void Finished(CConnection* pConnection);

    std::unique_ptr<CListener> m_pListener;
    std::list<std::unique_ptr<CConnection>> m_Connections;
    std::list<std::unique_ptr<CConnection>> m_Finished;
    std::map<std::string, Answer> m_Files;
    UINT m_nPort { 0 };
};

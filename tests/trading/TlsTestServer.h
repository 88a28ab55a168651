#pragma once
// A one-request https server on loopback for tests: it answers the first request with a small
// page and keeps what was asked (request line, headers, body). Its certificate is the fixture
// for "localhost" and 127.0.0.1.
#include <atomic>
#include <memory>
#include <string>

class TlsTestServer {
public:
    TlsTestServer();
    ~TlsTestServer();

    static std::string AuthorityFile();
    int Port() const;
    bool Served() const { return m_served; }
    // Valid once Served().
    std::string m_requestLine, m_headers, m_body;

    struct Impl;

private:
    friend struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    std::atomic<bool> m_served { false };
};

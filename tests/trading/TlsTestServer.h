#pragma once
// A one-request https server on loopback for tests: it answers the first request with a small
// page and keeps what was asked (request line, headers, body). Its certificate is the fixture
// for "localhost" and 127.0.0.1. A held answer waits until it is let go.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

class TlsTestServer {
public:
    TlsTestServer();
    ~TlsTestServer();

    static std::string AuthorityFile();
    int Port() const;
    bool Served() const { return m_served; }
    // A request has come in whole; its answer may still be held.
    bool Asked() const { return m_asked; }
    void HoldAnswer(bool bHold);
    // Valid once Asked().
    std::string m_requestLine, m_headers, m_body;

    struct Impl;

private:
    friend struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    std::atomic<bool> m_served { false };
    std::atomic<bool> m_asked { false };
    std::mutex m_holdLock;
    std::condition_variable m_holdChanged;
    bool m_bHold { false };
};

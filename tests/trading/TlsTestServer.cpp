/*
 * Serves https on loopback from one background thread that takes connections one at a time. The
 * constructor opens the socket and starts the thread; Serve accepts a client, and Answer stores
 * its request in the owner, waits while the answer is held and sends a fixed page. The test thread
 * follows progress through the owner's atomic flags, and m_holdLock guards the hold. The
 * destructor joins the thread before it frees what the thread uses.
 */
#include "tests/trading/TlsTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "tests/support/TestPaths.h"

struct TlsTestServer::Impl {
    TlsTestServer* owner { nullptr };
    SSL_CTX* ctx { nullptr };
    int fd { -1 };
    int port { 0 };
    std::atomic<bool> stop { false };
    std::thread thread;

    void Serve() {
        while (!stop) {
            pollfd p {fd, POLLIN, 0};
            // The wait ends after 50 ms at the latest, so a server that no client calls still
            // notices stop.
            if (poll(&p, 1, 50) <= 0) continue;
            const int client = accept(fd, nullptr, nullptr);
            if (client < 0) continue;
            SSL* ssl = SSL_new(ctx);
            SSL_set_fd(ssl, client);
            if (SSL_accept(ssl) == 1) Answer(ssl);
            SSL_shutdown(ssl);
            SSL_free(ssl);
            close(client);
        }
    }

    void Answer(SSL* ssl) {
        std::string in;
        char buf[4096];
        size_t headEnd = std::string::npos;
        while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
            const int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) return;
            in.append(buf, (size_t)n);
        }
        const std::string head = in.substr(0, headEnd);
        size_t length = 0;
        // Starts at the CRLF that ends the request line, so only header lines are looked at. For
        // the last one the inner find gives npos, and substr cuts the oversized count to the end
        // of head.
        for (size_t at = 0; (at = head.find("\r\n", at)) != std::string::npos; at += 2) {
            const std::string line = head.substr(at + 2, head.find("\r\n", at + 2) - at - 2);
            if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0) length = std::strtoul(line.c_str() + 15, nullptr, 10);
        }
        // The reads for the head may already have brought in the start of the body.
        std::string body = in.substr(headEnd + 4);
        while (body.size() < length) {
            const int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) break;
            body.append(buf, (size_t)n);
        }
        owner->m_requestLine = head.substr(0, head.find("\r\n"));
        owner->m_headers = head;
        owner->m_body = body;
        // Set after the three strings, so a test that sees Asked() true may read them without a
        // lock.
        owner->m_asked = true;
        {
            std::unique_lock<std::mutex> lock(owner->m_holdLock);
            // stop also ends the wait, or destroying a server with a held answer would block in
            // join.
            owner->m_holdChanged.wait(lock, [this] { return !owner->m_bHold || stop; });
        }
        const std::string page = "<html><body><p>\xe6\xac\xa2\xe8\xbf\x8e</p><a href=\"/report.do\">report</a></body></html>";
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                   std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
        SSL_write(ssl, answer.data(), (int)answer.size());
        owner->m_served = true;
    }
};

TlsTestServer::TlsTestServer() : m_pImpl(std::make_unique<Impl>()) {
    Impl& s = *m_pImpl;
    s.owner = this;
    s.ctx = SSL_CTX_new(TLS_server_method());
    const std::string dir = LIRANO_TEST_FIXTURES;
    SSL_CTX_use_certificate_file(s.ctx, (dir + "/localhost-cert.pem").c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(s.ctx, (dir + "/localhost-key.pem").c_str(), SSL_FILETYPE_PEM);
    s.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    bind(s.fd, (const sockaddr*)&at, sizeof at);
    listen(s.fd, 4);
    // bind was given port 0, so the system picked a free port; it is read back here.
    getsockname(s.fd, (sockaddr*)&at, &length);
    s.port = ntohs(at.sin_port);
    s.thread = std::thread([&s] { s.Serve(); });
}

TlsTestServer::~TlsTestServer() {
    {
        // stop changes under the lock so that it cannot fall between Answer's check and its sleep,
        // where the notify would be lost.
        std::lock_guard<std::mutex> lock(m_holdLock);
        m_pImpl->stop = true;
    }
    m_holdChanged.notify_all();
    m_pImpl->thread.join();
    close(m_pImpl->fd);
    SSL_CTX_free(m_pImpl->ctx);
}

void TlsTestServer::HoldAnswer(bool bHold) {
    {
        std::lock_guard<std::mutex> lock(m_holdLock);
        m_bHold = bHold;
    }
    m_holdChanged.notify_all();
}

std::string TlsTestServer::AuthorityFile() { return std::string(LIRANO_TEST_FIXTURES) + "/localhost-cert.pem"; }
int TlsTestServer::Port() const { return m_pImpl->port; }

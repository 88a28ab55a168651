#pragma once
// Plain loopback sockets for the tests that speak to a front, or play one, byte by byte. Kept
// apart from the platform's socket layer, which cannot share a source file with the system's.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace rawsocket {

int Connect(int port);                       // to 127.0.0.1; -1 when refused
int Listen(int& port);                       // on a free loopback port
int Accept(int listener, int timeoutMs);     // -1 when none came
bool SendAll(int fd, const std::vector<uint8_t>& bytes);
// Reads length bytes, added to *pBytes when given.
bool ReceiveExact(int fd, size_t length, int timeoutMs, std::vector<uint8_t>* pBytes = nullptr);
// Reads what is there; true once the peer has closed the link.
bool PeerClosed(int fd);
void Close(int fd);

// A SOCKS5 proxy for one link at a time, on its own thread: it takes the user and password
// method, connects where it is asked and relays until either side closes.
class Socks5Proxy {
public:
    Socks5Proxy();
    ~Socks5Proxy();
    int Port() const { return m_port; }
    // What the last client sent: "user:password host:port".
    std::string Seen();
    int Links() const { return m_links; }

private:
    void Run();
    bool Serve(int client);
    int m_listener { -1 };
    int m_port { 0 };
    int m_stop[2] { -1, -1 };
    std::atomic<int> m_links { 0 };
    std::string m_seen;
    std::thread m_thread;
};

}  // namespace rawsocket

#pragma once
// The front the CTP fuzz target plays on a thread of its own: it takes the library's links one
// after another and welcomes each; what it is given goes out on the caller's thread at once,
// without a wake-up of the front's thread; what the library sends is read and dropped. Given a port to pass on to (the simulated broker front), it relays both ways
// instead and keeps what that front sent. Its own source: the POSIX socket headers stay apart
// from the platform's socket names.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class CFuzzFront {
public:
    // Listens on a free loopback port; false when it cannot.
    bool Start(int nRelayPort);
    int Port() const { return m_nPort; }
    // Bytes for the library on its current link (dropped when the link ends before them).
    void Send(std::vector<uint8_t> bytes);
    // What the relayed front sent so far.
    std::vector<uint8_t> Recorded();
    // Links taken so far.
    int Links() const { return m_nLinks; }
    // Waits until more than nLinks links were taken (false after ms).
    bool WaitForLink(int nLinks, int ms);

private:
    void Run();
    void NoteLink();
    void Serve(int fd);
    void Relay(int fd);

    int m_nListen { -1 };
    int m_nLink { -1 };  // the link being served, under m_lock; -1 between links
    int m_nPort { 0 };
    int m_nRelayPort { 0 };
    std::atomic<int> m_nLinks { 0 };
    std::mutex m_lock;
    std::condition_variable m_linked;
    std::vector<uint8_t> m_recorded;
};

#pragma once
// A station for the benches: a thread of its own with blocking sockets, so that the sending
// side costs the event loop under measurement nothing. It accepts any login and answers each
// request frame {u32 code, ...} by writing what the code names, as fast as the socket takes it.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "link/VmTcp.h"
#include "platform/core/Types.h"
#include "platform/wm/Wnd.h"

class CBenchStation {
public:
    // Builds the bytes to write for one request (the payload after its code).
    using Responder = std::function<const std::vector<BYTE>&(const BYTE* request, int length)>;

    explicit CBenchStation(Responder responder);
    ~CBenchStation();
    CBenchStation(const CBenchStation&) = delete;
    CBenchStation& operator=(const CBenchStation&) = delete;

    bool Start();
    UINT Port() const { return m_nPort; }

private:
    void AcceptLoop();
    void Serve(int fd);

    Responder m_Responder;
    int m_nListen { -1 };
    UINT m_nPort { 0 };
    std::atomic<bool> m_bStop { false };
    std::thread m_Acceptor;
    std::vector<std::thread> m_Sessions;
};

// Frames of the link's format, one after another.
void AppendFrame(std::vector<BYTE>& out, const void* payload, int length);

// The plain reading side: a blocking socket that logs in the way the link does and reads with
// 1 KiB recv() calls.
class CPlainClient {
public:
    ~CPlainClient();
    // Connects and logs in; pFirst, when given, is the time the answer's first byte came.
    bool Connect(UINT port, std::chrono::steady_clock::time_point* pFirst = nullptr);
    bool Request(const void* payload, int length);
    // Reads exactly n bytes; the seconds from the first byte to the last.
    double ReadExactly(size_t n);
    // Reads frames until one of each request type in `types` came (others are skipped); pLast
    // is the time the last byte came.
    bool ReadReplies(std::vector<WORD> types, std::chrono::steady_clock::time_point* pLast);

private:
    int m_fd { -1 };
};

// The link side as the client runs it: the library's exports, an owner window and the
// platform's event loop. Every data notification goes to onData, the time of the first noted.
class CBenchLink : public CWnd {
public:
    std::function<void(const VMNotifyData&)> onData;
    VMHANDLE handle { nullptr };
    bool started { false };
    std::chrono::steady_clock::time_point first;

    ~CBenchLink() override;
    // Logs in to the station on the port; the profile is written to iniPath.
    bool Open(UINT port, const std::string& iniPath);
    // Sends a request frame and pumps until done() holds; false on a stall.
    bool Request(const void* payload, int length, const std::function<bool()>& done);
    double SecondsSinceFirst() const;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT m_nMessage { 0 };
    bool m_bLoggedIn { false };
    std::string m_strIni;
};

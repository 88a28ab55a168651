#pragma once
// The client started as the start benches start it: the real client in a fresh copy of the
// shipped program folder pointed at a station on a port, a user who logs in at once, every other
// box and dialog answered, and the moments of its initial-data requests and of its tables.
#include <filesystem>

#include "platform/core/Types.h"

// Answers the login dialog at once and every other box and modal dialog, for every start after.
void AnswerEveryDialog();
void StopAnsweringDialogs();

// A fresh program folder from the shipped one, the current directory while the client runs,
// its station the one on the port.
class CProgramFolder {
public:
    explicit CProgramFolder(UINT port);
    ~CProgramFolder();
    CProgramFolder(const CProgramFolder&) = delete;
    CProgramFolder& operator=(const CProgramFolder&) = delete;

private:
    std::filesystem::path m_Dir, m_OldDir;
};

// What one start of the client measured.
struct ClientStartFigures {
    double toRequests { 0 };     // seconds from the start to the initial-data requests' send
    double toTables { 0 };       // from that send to the tables built
    double residentMiB { 0 };    // when asked: the process's resident memory once the start settled
    double afterBurstMiB { 0 };  // and after a burst of 200 MiB allocated, written and freed
};

// One start of the client in the current program folder, or false when it did not get to its
// tables. The requests' moment is their send's (the socket's, before the bytes leave); the
// tables' is when the message that made them returns (the futures reply's), not when the pump
// next looks: the loop may first load the start screen and repaint.
bool StartClient(ClientStartFigures* pFigures, bool bMemory = false);

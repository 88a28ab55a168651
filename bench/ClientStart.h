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

// One start of the client in the current program folder: the seconds from the start to the
// initial-data requests and from the requests to the tables, or false when it did not get
// there. Both moments are taken when the message that made them returns (the login's
// notification, whose handler sends the requests, and the futures reply's), not when the pump
// next looks: the loop may first load the start screen and repaint.
bool StartClient(double* pToRequests, double* pToTables);

#pragma once
// How the simulated station answers: its login reply and the faults it can be told to make.
#include <vector>

#include "platform/String.h"

struct StationConfig {
    enum LoginMode {
        kAccept,         // reply byte 0 = 0 and the fields below
        kRefuse,         // reply byte 0 = 1 and the refusal text
        kIgnore,         // never answer
        kCloseOnLogin,   // close without answering
    };
    LoginMode loginMode { kAccept };
    WORD wFlags { 0 };
    SHORT nServerId { 1 };
    LONG nNewestVersion { 462 };
    LONG nMinVersion { 462 };
    int nReplyLength { 13 };        // bytes of an accepting reply, 1 to 13: shorter drops fields
    CString strRefusal { "用户名或密码错误!" };
    bool bRefusalNul { true };      // the refusal text ends with a NUL byte
    bool bCloseAfterLogin { false };  // close once the accepting reply is out
    bool bEchoAlive { true };

    // Writes go out in pieces of these sizes, cycling, with a pause between pieces so that
    // each piece reaches the client as a receive of its own. Empty: written as they come.
    std::vector<int> splits;
    int nSplitPauseMs { 15 };

    DWORD nSeed { 0 };  // for the synthetic market data
};

#pragma once
// How the simulated station answers: its login reply and the faults it can be told to make.
#include <functional>
#include <vector>

#include "platform/core/String.h"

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
    // Logged in but deaf: no request is answered and no alive sign echoed (the client's alive
    // sign and its initial-data time-out).
    bool bSilent { false };
    // A station message (0x0C00) sent right after each accepted login; empty: none.
    CString strLoginMessage;
    WORD wLoginMessageSeq { 0 };

    // Writes go out in pieces of these sizes, cycling, with a pause between pieces so that
    // each piece reaches the client as a receive of its own. Empty: written as they come.
    std::vector<int> splits;
    int nSplitPauseMs { 15 };

    // The speed test: probes to the station's port plus one are echoed after nUdpDelayMs with the
    // station's limit and load in them. udpReply, when set, gives the datagrams to send back
    // instead (none, a changed echo, several).
    bool bUdpEcho { true };
    int nUdpDelayMs { 0 };
    DWORD nStationLimit { 0 };
    DWORD nStationLoad { 0 };
    std::function<std::vector<std::vector<BYTE>>(const std::vector<BYTE>& probe)> udpReply;

    DWORD nSeed { 0 };  // for the synthetic market data
    // The market never closes: every instrument trades outside its sessions too (a demo that
    // moves at any hour); else nothing trades outside them, as at the exchanges.
    bool bAlwaysOpen { false };
    int nInstruments { 0 };  // > 0: the initial data padded to this many instruments
    // The quote feed steps every so many milliseconds while the station listens; 0: only when
    // a test calls its Step.
    int nQuoteIntervalMs { 1000 };

    // The news cipher's key factors, the same as the client's [System] "NewsTitleKey" and
    // "NewsTextKey" of the shipped profile; and how often a flash is pushed (0: never).
    int32_t nNewsTitleKey { 37 };
    int32_t nNewsTextKey { 113 };
    int nNewsPushSeconds { 0 };

    // The user whose messages 0x0C00 are notices to other users; everyone else's are feedback.
    CString strPrivilegedUser { "admin" };
};

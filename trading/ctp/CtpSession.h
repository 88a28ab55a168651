#pragma once
// The CTP session of an account as the trade bar holds it. Until the session and its callbacks
// are built it is an empty object that an account may own.
class CCtpSession {
public:
    virtual ~CCtpSession() = default;
};

#pragma once
// The sockets of our CTP library: connecting to a front directly or through a SOCKS4/SOCKS5
// proxy, and the short exchanges before a link runs on its own. Every wait also watches a
// stop descriptor, so that Release never waits out a time-out.
#include <cstddef>
#include <string>

#include "ctp/FrontAddress.h"

namespace ctplink {

// Waits until fd has the poll events or the deadline (steady milliseconds) passes; false on
// time-out or when stopFd became readable.
bool WaitFor(int fd, short events, int stopFd, long long deadlineMs);
long long NowMs();

// A connected, non-blocking TCP socket to the address (through its proxy), or -1 with the
// reason.
int OpenLink(const ctpwire::FrontAddress& address, int stopFd, int timeoutMs, std::string& error);

bool SendAll(int fd, const void* data, size_t length, int stopFd, long long deadlineMs);
bool ReceiveExact(int fd, void* data, size_t length, int stopFd, long long deadlineMs);

}  // namespace ctplink

#pragma once
// Plain loopback sockets for the tests that speak to a front, or play one, byte by byte. Kept
// apart from the platform's socket layer, which cannot share a source file with the system's.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rawsocket {

int Connect(int port);                       // to 127.0.0.1; -1 when refused
int Listen(int& port);                       // on a free loopback port
int Accept(int listener, int timeoutMs);     // -1 when none came
bool SendAll(int fd, const std::vector<uint8_t>& bytes);
bool ReceiveExact(int fd, size_t length, int timeoutMs);
// Reads what is there; true once the peer has closed the link.
bool PeerClosed(int fd);
void Close(int fd);

}  // namespace rawsocket

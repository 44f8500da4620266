// The TCP transport to one camera: connect, send a packet whole, receive once. Below the keep-alive and
// the connection: it knows sockets only.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstddef>

namespace qvlink {

constexpr DWORD kSendWaitMs = 5000;   // longest wait for a socket to become writable
constexpr DWORD kConnectWaitMs = 2000;
constexpr int kWaitTimedOut = -2;     // ReceiveOnce: the time limit passed

class CSocketComm {
public:
    // True when *sock holds a connected, blocking socket. *sock must be INVALID_SOCKET on entry.
    static bool ConnectTo(SOCKET* sock, const char* address, const char* port, int family, int type);
};

// Sends the whole packet (looping on partial sends); the byte count, or -1 (logged).
int SendPacket(SOCKET sock, const void* data, size_t length);
// One receive of at most capacity bytes: the count, 0 when the peer closed, -1 on a socket error,
// kWaitTimedOut when timeoutMs (not INFINITE) passed first.
int ReceiveOnce(SOCKET sock, void* buffer, size_t capacity, DWORD timeoutMs);

}  // namespace qvlink

// The TCP transport to one camera: connect, send a packet whole, receive once. Below the keep-alive and
// the connection: it knows sockets only.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstddef>

namespace qvlink {

constexpr DWORD kSendWaitMs = 5000;  // longest time one packet may take to go out, all of it
constexpr DWORD kConnectWaitMs = 2000;
constexpr int kWaitTimedOut = -2;  // ReceiveOnce: the time limit passed

class CSocketComm {
public:
    // True when *sock holds a connected, blocking socket. *sock must be INVALID_SOCKET on entry.
    static bool ConnectTo(SOCKET* sock, const char* address, const char* port, int family, int type);
};

// Sends the whole packet within kSendWaitMs: the byte count, or -1 (logged). After -1 part of the packet
// may be on the line: the stream is misframed and only BreakConnection is left to do.
int SendPacket(SOCKET sock, const void* data, size_t length);
// Ends a connection whose stream can no longer be trusted: shut down both ways, and a receive blocked on
// another thread returns with an error.
void BreakConnection(SOCKET sock);
// One receive of at most capacity bytes: the count, 0 when the peer closed, -1 on a socket error,
// kWaitTimedOut when timeoutMs (not INFINITE) passed first.
int ReceiveOnce(SOCKET sock, void* buffer, size_t capacity, DWORD timeoutMs);

}  // namespace qvlink

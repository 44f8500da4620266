#include "transport.h"

#include <ws2tcpip.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/owned.h"
#include "common/owned_socket.h"
#include "netlog.h"

namespace qvlink {
namespace {

constexpr int kSocketBufferBytes = 0x20000;
const char* const kConnectTo = "CSocketComm::ConnectTo";

timeval ToTimeval(DWORD ms) {
    timeval tv;
    tv.tv_sec = long(ms / 1000);
    tv.tv_usec = long((ms % 1000) * 1000);
    return tv;
}

// Address of the local host (its name, then the first address of that name); 0 when unknown.
uint32_t LocalHostAddress() {
    char name[256] = {};
    if (gethostname(name, sizeof name) != 0) return 0;
    hostent* host = gethostbyname(name);
    if (!host || host->h_addrtype != AF_INET || !host->h_addr_list || !host->h_addr_list[0]) return 0;
    uint32_t addr;
    std::memcpy(&addr, host->h_addr_list[0], sizeof addr);
    return addr;
}

// The camera's address: dotted IPv4, else a host name; INADDR_NONE when it cannot be resolved.
uint32_t CameraAddress(const char* text) {
    const uint32_t addr = inet_addr(text);
    if (addr != INADDR_NONE || std::strcmp(text, "255.255.255.255") == 0) return addr;
    hostent* host = gethostbyname(text);
    if (!host || host->h_addrtype != AF_INET || !host->h_addr_list || !host->h_addr_list[0]) return INADDR_NONE;
    uint32_t resolved;
    std::memcpy(&resolved, host->h_addr_list[0], sizeof resolved);
    return resolved;
}

uint16_t PortNumber(const char* text) {
    if (std::isdigit(static_cast<unsigned char>(text[0]))) return uint16_t(std::atoi(text));
    servent* service = getservbyname(text, "tcp");
    return service ? ntohs(service->s_port) : 0;
}

// A failed send is logged, except on a socket already shut down: its first failure was logged when the
// library shut it down, and a dead camera must not add a line for every packet after that.
int SendFailed() {
    if (WSAGetLastError() != WSAESHUTDOWN) WriteNetErrorLog("send");
    return -1;
}

}  // namespace

bool CSocketComm::ConnectTo(SOCKET* sock, const char* address, const char* port, int family, int type) {
    if (*sock != INVALID_SOCKET) return false;
    WriteNetLogF("02. [ %s ] Start.\n", kConnectTo);
    halvex::SocketOwner owner(socket(family, type, 0));
    const SOCKET s = owner.get();
    if (!owner) {
        WriteNetLogF(">>> [E] [ %s ] Create Socket fail.\n", kConnectTo);
        WriteNetErrorLog("socket");
        return false;
    }
    WriteNetLogF("03. [ %s ] socket() is OK.\n", kConnectTo);
    // The caller sees the socket from now on, so that another of its threads can cancel the waits below; on a
    // failure it is taken back before the owner closes it (declared after the owner, so undone first).
    struct Published {
        SOCKET* at;
        bool kept = false;
        ~Published() {
            if (!kept) *at = INVALID_SOCKET;
        }
    } published{sock};
    *sock = s;

    if (LocalHostAddress() == 0) {
        WriteNetLogF(">>> [E] [ %s ] Socket Addr is null.\n", kConnectTo);
        WriteNetErrorLogText("inet_addr", "Socket address is null.");
        return false;
    }
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR) {
        WriteNetLogF(">>> [E] [ %s ] Socket bind is fail.\n", kConnectTo);
        WriteNetErrorLog("bind");
        return false;
    }

    sockaddr_in remote = {};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = CameraAddress(address);
    remote.sin_port = htons(PortNumber(port));
    if (remote.sin_addr.s_addr == INADDR_NONE && std::strcmp(address, "255.255.255.255") != 0) {
        WriteNetLogF(">>> [E] [ %s ] Socket Addr is null.\n", kConnectTo);
        WriteNetErrorLogText("inet_addr", "Socket address is null.");
        return false;
    }

    // Option failures are logged only: the connection works without them.
    BOOL noDelay = TRUE;
    if (setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay)) {
        WriteNetLogF(">>> [E] [ %s ] setsocket option TCP_NODELAY is fail\n", kConnectTo);
        WriteNetErrorLog("TCP_NODELAY");
    }
    int bufferBytes = kSocketBufferBytes;
    if (setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bufferBytes), sizeof bufferBytes) ||
        setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&bufferBytes), sizeof bufferBytes)) {
        WriteNetLogF(">>> [E] [ %s ] setsocket option SO_RCVBUF is fail\n", kConnectTo);
        WriteNetErrorLog("SO_RCVBUF");
    }

    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) == SOCKET_ERROR) {
        WriteNetLogF(">>> [E] [ %s ]ioctlsocket FIONBIO is Error\n", kConnectTo);
        return false;
    }
    if (connect(s, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == SOCKET_ERROR &&
        WSAGetLastError() != WSAEWOULDBLOCK) {
        WriteNetLogF(">>> [E] [ %s ] connect() is Error\n", kConnectTo);
        WriteNetErrorLog("connect");
        return false;
    }
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);  // a refused connect shows up here, not as writable
    timeval limit = ToTimeval(kConnectWaitMs);
    const int ready = select(0, nullptr, &writable, &failed, &limit);
    if (ready == SOCKET_ERROR) WriteNetLogF(">>> [E] [ %s ] select() is Error\n", kConnectTo);
    if (ready <= 0 || !FD_ISSET(s, &writable)) {
        int error = ready == 0 ? WSAETIMEDOUT : WSAGetLastError();
        int length = sizeof error;
        if (ready > 0) getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
        WriteNetLogF(">>> [E] [ %s ] FD_ISSET is fail\n", kConnectTo);
        WSASetLastError(error);
        WriteNetErrorLog("connect");
        return false;
    }
    u_long blocking = 0;
    if (ioctlsocket(s, FIONBIO, &blocking) == SOCKET_ERROR) {
        WriteNetLogF(">>> [E] [ %s ] ioctlsocket FIONBIO is Error\n", kConnectTo);
        return false;
    }
    published.kept = true;
    owner.release();
    WriteNetLogF("04. [ %s ] Create Socket success.\n", kConnectTo);
    return true;
}

int SendPacket(SOCKET sock, const void* data, size_t length) {
    // Overlapped, so that the deadline holds: a blocking send to a peer that stopped reading does not return
    // under Wine even after select said writable. The socket stays blocking for the reader on another thread.
    const halvex::HandleOwner done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!done) {
        WriteNetErrorLog("send");
        return -1;
    }
    const ULONGLONG deadline = GetTickCount64() + kSendWaitMs;
    const char* p = static_cast<const char*>(data);
    size_t left = length;
    while (left > 0) {
        WSAOVERLAPPED ov = {};
        ov.hEvent = done.get();
        ResetEvent(done.get());
        WSABUF chunk{ULONG(left > 0x40000000 ? 0x40000000 : left), const_cast<char*>(p)};
        DWORD sent = 0, flags = 0;
        if (WSASend(sock, &chunk, 1, &sent, 0, &ov, nullptr) == SOCKET_ERROR) {
            if (WSAGetLastError() != WSA_IO_PENDING) return SendFailed();
            const ULONGLONG now = GetTickCount64();
            const DWORD wait = now >= deadline ? 0 : DWORD(deadline - now);
            if (WaitForSingleObject(done.get(), wait) != WAIT_OBJECT_0) {
                CancelIoEx(reinterpret_cast<HANDLE>(sock), &ov);
                WSAGetOverlappedResult(sock, &ov, &sent, TRUE, &flags);  // the buffer must outlive the send
                WSASetLastError(WAIT_TIMEOUT);
                return SendFailed();
            }
            if (!WSAGetOverlappedResult(sock, &ov, &sent, FALSE, &flags)) return SendFailed();
        }
        p += sent;
        left -= sent;
    }
    return int(length);
}

void BreakConnection(SOCKET sock) {
    shutdown(sock, SD_BOTH);
    // The shutdown alone does not end a receive already blocked on another thread; cancelling its I/O does.
    CancelIoEx(reinterpret_cast<HANDLE>(sock), nullptr);
}

int ReceiveOnce(SOCKET sock, void* buffer, size_t capacity, DWORD timeoutMs) {
    if (timeoutMs != INFINITE) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(sock, &readable);
        timeval limit = ToTimeval(timeoutMs);
        const int ready = select(0, &readable, nullptr, nullptr, &limit);
        if (ready <= 0) {
            DebugOut("SELECT EVENT else\r\n");
            if (ready == 0) SetLastError(WAIT_TIMEOUT);
            WriteNetErrorLog("select:r");
            return ready == 0 ? kWaitTimedOut : -1;
        }
    }
    // Without a time limit the blocking receive itself is the wait; closing the socket ends it.
    const int chunk = capacity > 0x40000000 ? 0x40000000 : int(capacity);
    const int n = recv(sock, static_cast<char*>(buffer), chunk, 0);
    if (n == 0) {
        SetLastError(ERROR_GRACEFUL_DISCONNECT);
        WriteNetErrorLog("recv");
        return 0;
    }
    return n < 0 ? -1 : n;
}

}  // namespace qvlink

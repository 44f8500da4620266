// The life of a connection: open (socket, then its keep-alive) and close (keep-alive, slot, socket).
#include "connection.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/owned_socket.h"
#include "keepalive.h"
#include "netlog.h"
#include "qvlink/qvlink.h"
#include "slots.h"
#include "transport.h"

namespace qvlink {
namespace {

const char* const kOpenConnect = "OpenConnect";

}  // namespace

void CloseConnection(SOCKET* sock, HANDLE timer) {
    const SOCKET s = *sock;
    // The caller may let another thread read *sock to cancel a wait on it (a connect that waits for the
    // camera): it must never find there a value that is closed already and may be handed out again.
    *sock = INVALID_SOCKET;
    DeleteKeepAliveAndWait(timer);
    {
        SlotLockGuard lock;
        ReleaseCamDataSlot(uintptr_t(s));
    }
    std::vector<HANDLE> strays;
    {
        SendLockGuard lock(s);  // no send is half-way on the socket while it closes
        shutdown(s, SD_BOTH);
        closesocket(s);
        // A sender that raced with the close may have started a timer the caller never saw; left alive it
        // would keep sending to a socket value that Winsock hands out again. A sender still waiting for
        // the lock finds the line closed.
        strays = TakeKeepAlivesLocked(s);
        lock.MarkClosed();
        ForgetLineLocked(s);
    }
    DeleteForgottenAndWait(strays);
}

}  // namespace qvlink

using namespace qvlink;

extern "C" {

IRF_STATUS OpenConnect(SOCKET* sock, HANDLE* timer, const char* address, const char* port, int family, int type) {
    if (!sock || !timer || !address || !port) return IRF_ARGUMENT_ERROR;
    WriteNetLogF("01. [ %s ] Start - pHandle[%d], pTimerID[%d], Dest[%s], Port[%s], Protocol[%d], Type[%d]\n",
                 kOpenConnect, int(*sock), int(intptr_t(*timer)), address, port, family, type);
    *sock = INVALID_SOCKET;
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 0), &wsa) != 0) {
        WSACleanup();
        WriteNetLogF(">>> [E] [ %s ] Socket Initialize Fail.\n", kOpenConnect);
        return IRF_SOCKET_INIT_ERROR;
    }
    if (type == SOCK_STREAM) {
        if (!CSocketComm::ConnectTo(sock, address, port, family, type)) {
            WriteNetLogF(">>> [E] [ %s ] [ QVLIB ] - nType[%d], ConnectTo() Fail.  ==> IRF_HANDLE_ERROR\n",
                         kOpenConnect, type);
            return IRF_HANDLE_ERROR;
        }
        {
            SendLockGuard lock(*sock);
            *timer = CreateKeepAliveLocked(*sock);
        }
        WriteNetLogF("05. [ %s ] End - ConnectTo OK. Start Alive Packet.\n", kOpenConnect);
        return IRF_NO_ERROR;
    }
    halvex::SocketOwner owner(socket(AF_INET, type, 0));
    const SOCKET s = owner.get();
    if (!owner) return IRF_HANDLE_ERROR;
    if (type == SOCK_DGRAM) {
        BOOL broadcast = TRUE;
        setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&broadcast), sizeof broadcast);
    }
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(uint16_t(std::atoi(port)));
    if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR) {
        WriteNetErrorLog("bind");
        return IRF_HANDLE_ERROR;
    }
    *sock = owner.release();
    return IRF_NO_ERROR;
}

IRF_STATUS CloseConnect(SOCKET* sock, HANDLE timer) {
    if (!sock) return IRF_ARGUMENT_ERROR;
    // The socket is closed even without a valid timer: a failed timer must not leak the connection.
    if (*sock != INVALID_SOCKET) CloseConnection(sock, timer);
    return IRF_NO_ERROR;
}

}  // extern "C"

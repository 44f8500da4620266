// The keep-alive timers and the lock per socket that serialises every send on it.
//
// A timer is created by the library for one socket and fires at once, then every 7000 ms. Only
// timers that the library created and has not deleted are ever passed to the timer queue: a caller's
// handle that is NULL, INVALID_HANDLE_VALUE or stale means "no timer", which keeps a bogus handle
// away from DeleteTimerQueueTimer. A deleted timer whose callback is already queued finds its entry
// gone and sends nothing.
//
// Each socket has a lock of its own, so a camera that stops reading holds up only its own sends and
// keep-alives. A send that fails or runs out of time leaves part of a packet on the line: the socket
// is then shut down (its reader returns) and keeps no keep-alive.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <memory>
#include <mutex>
#include <vector>

#include "packet.h"

namespace qvlink {

constexpr DWORD kKeepAlivePeriodMs = 7000;

struct SocketLine;

// The lock of one socket around delete-timer / send / create-timer, the keep-alive send and the close.
class SendLockGuard {
public:
    explicit SendLockGuard(SOCKET sock);
    ~SendLockGuard();
    SendLockGuard(const SendLockGuard&) = delete;
    SendLockGuard& operator=(const SendLockGuard&) = delete;

    // Closed by CloseConnection: a sender that waited for the lock must not send to a socket value that
    // Winsock may already have handed to another connection.
    bool closed() const;
    void MarkClosed();

private:
    std::shared_ptr<SocketLine> line_;
    std::unique_lock<std::mutex> lock_;
};

// Under the socket's lock: start a keep-alive for the socket; null when the timer cannot be created.
HANDLE CreateKeepAliveLocked(SOCKET sock);
// Forget and delete the timer without waiting. False when it is not ours.
bool DeleteKeepAliveLocked(HANDLE timer);
// Without the socket's lock: forget the timer, then delete it and wait for a callback that is running.
void DeleteKeepAliveAndWait(HANDLE timer);
// Under the socket's lock: forget every keep-alive of the socket and hand their handles over; delete them
// with DeleteForgottenAndWait once the lock is released.
std::vector<HANDLE> TakeKeepAlivesLocked(SOCKET sock);
// Without the socket's lock: deletes timers already forgotten, waiting for a callback that is running.
void DeleteForgottenAndWait(const std::vector<HANDLE>& timers);
// Under the socket's lock, when the socket is closed: the lock of a later socket with the same value is
// a new one.
void ForgetLineLocked(SOCKET sock);
bool IsKeepAliveTimer(HANDLE timer);
// Live keep-alive timers of one socket.
size_t CountKeepAlives(SOCKET sock);

// The sending sequence of every message: delete the caller's timer, send the packet whole, start a
// new timer. With INVALID_SOCKET nothing is sent and no timer is made (*timer becomes NULL). An
// empty packet (a type outside the tables) leaves everything as it was. 1; -10 when the packet did not
// go out whole (the socket is shut down and *timer is NULL).
int SendWithKeepAlive(SOCKET sock, HANDLE* timer, const Packet& packet);

}  // namespace qvlink

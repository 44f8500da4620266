// The keep-alive timers and the library lock that serialises every send on a camera socket.
//
// A timer is created by the library for one socket and fires at once, then every 7000 ms. Only
// timers that the library created and has not deleted are ever passed to the timer queue: a caller's
// handle that is NULL, INVALID_HANDLE_VALUE or stale means "no timer", which keeps a bogus handle
// away from DeleteTimerQueueTimer. A deleted timer whose callback is already queued finds its entry
// gone and sends nothing.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <vector>

#include "packet.h"

namespace qvlink {

constexpr DWORD kKeepAlivePeriodMs = 7000;

// The library lock around delete-timer / send / create-timer and the keep-alive send.
void LockSends();
void UnlockSends();
struct SendLockGuard {
    SendLockGuard() { LockSends(); }
    ~SendLockGuard() { UnlockSends(); }
    SendLockGuard(const SendLockGuard&) = delete;
    SendLockGuard& operator=(const SendLockGuard&) = delete;
};

// Under the send lock: start a keep-alive for the socket; null when the timer cannot be created.
HANDLE CreateKeepAliveLocked(SOCKET sock);
// Under the send lock: forget and delete the timer without waiting. False when it is not ours.
bool DeleteKeepAliveLocked(HANDLE timer);
// Without the send lock: forget the timer, then delete it and wait for a callback that is running.
void DeleteKeepAliveAndWait(HANDLE timer);
// Under the send lock: forget every keep-alive of the socket and hand their handles over; delete them
// with DeleteForgottenAndWait once the lock is released.
std::vector<HANDLE> TakeKeepAlivesLocked(SOCKET sock);
// Without the send lock: deletes timers already forgotten, waiting for a callback that is running.
void DeleteForgottenAndWait(const std::vector<HANDLE>& timers);
bool IsKeepAliveTimer(HANDLE timer);
// Live keep-alive timers of one socket.
size_t CountKeepAlives(SOCKET sock);

// The sending sequence of every message: delete the caller's timer, send the packet whole, start a
// new timer. With INVALID_SOCKET nothing is sent and no timer is made (*timer becomes NULL). An
// empty packet (a type outside the tables) leaves everything as it was. Returns 1.
int SendWithKeepAlive(SOCKET sock, HANDLE* timer, const Packet& packet);

}  // namespace qvlink

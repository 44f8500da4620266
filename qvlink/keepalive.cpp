#include "keepalive.h"

#include <cstdint>
#include <cstdio>
#include <map>

#include "transport.h"

namespace qvlink {
namespace {

SRWLOCK gSendLock = SRWLOCK_INIT;

struct KeepAlive {
    uint64_t id;
    SOCKET sock;
};
// Guarded by gSendLock.
std::map<HANDLE, KeepAlive>& Timers() {
    static std::map<HANDLE, KeepAlive> timers;
    return timers;
}
uint64_t gNextId = 0;

VOID CALLBACK AliveTimerProc(PVOID parameter, BOOLEAN) {
    const uint64_t id = reinterpret_cast<uintptr_t>(parameter);
    SendLockGuard lock;
    for (const auto& [handle, entry] : Timers()) {
        if (entry.id != id) continue;
        if (entry.sock != INVALID_SOCKET) {
            const Packet alive = MakePacket(kIdAlive, kHeaderSize);
            SendPacket(entry.sock, alive.data(), alive.size());
        }
        return;
    }
}

}  // namespace

void LockSends() { AcquireSRWLockExclusive(&gSendLock); }
void UnlockSends() { ReleaseSRWLockExclusive(&gSendLock); }

HANDLE CreateKeepAliveLocked(SOCKET sock) {
    const uint64_t id = ++gNextId;
    HANDLE timer = nullptr;
    if (!CreateTimerQueueTimer(&timer, nullptr, AliveTimerProc, reinterpret_cast<PVOID>(uintptr_t(id)), 0,
                               kKeepAlivePeriodMs, WT_EXECUTEDEFAULT)) {
        std::printf("CreateTimerQueueTimer Error : %lu", static_cast<unsigned long>(GetLastError()));
        return nullptr;
    }
    // The first expiry waits for the lock that the caller holds, so the entry is in place in time.
    Timers()[timer] = KeepAlive{id, sock};
    return timer;
}

bool IsKeepAliveTimer(HANDLE timer) {
    if (timer == nullptr || timer == INVALID_HANDLE_VALUE) return false;
    SendLockGuard lock;
    return Timers().count(timer) != 0;
}

size_t CountKeepAlives(SOCKET sock) {
    SendLockGuard lock;
    size_t n = 0;
    for (const auto& [handle, entry] : Timers()) n += entry.sock == sock;
    return n;
}

bool DeleteKeepAliveLocked(HANDLE timer) {
    if (timer == nullptr || timer == INVALID_HANDLE_VALUE) return false;
    if (Timers().erase(timer) == 0) return false;
    DeleteTimerQueueTimer(nullptr, timer, nullptr);
    return true;
}

void DeleteKeepAliveAndWait(HANDLE timer) {
    if (timer == nullptr || timer == INVALID_HANDLE_VALUE) return;
    {
        SendLockGuard lock;
        if (Timers().erase(timer) == 0) return;
    }
    // Outside the lock: a running callback may be waiting for it.
    DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);
}

std::vector<HANDLE> TakeKeepAlivesLocked(SOCKET sock) {
    std::vector<HANDLE> taken;
    auto& timers = Timers();
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->second.sock == sock) {
            taken.push_back(it->first);
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

void DeleteForgottenAndWait(const std::vector<HANDLE>& timers) {
    for (HANDLE timer : timers) DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);
}

int SendWithKeepAlive(SOCKET sock, HANDLE* timer, const Packet& packet) {
    if (packet.empty()) return 1;
    SendLockGuard lock;
    DeleteKeepAliveLocked(*timer);
    if (sock == INVALID_SOCKET) {
        *timer = nullptr;
        return 1;
    }
    SendPacket(sock, packet.data(), packet.size());
    *timer = CreateKeepAliveLocked(sock);
    return 1;
}

}  // namespace qvlink

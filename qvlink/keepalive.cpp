#include "keepalive.h"

#include <cstdint>
#include <cstdio>
#include <map>

#include "qvlink/qvlink.h"
#include "transport.h"

namespace qvlink {

struct SocketLine {
    std::mutex send;
    bool closed = false;  // guarded by send
};

namespace {

struct KeepAlive {
    HANDLE handle;  // null until CreateTimerQueueTimer has returned
    SOCKET sock;
};

// Guards the two tables only; never held across a send or a wait.
std::mutex& Registry() {
    static std::mutex m;
    return m;
}
std::map<uint64_t, KeepAlive>& Timers() {
    static std::map<uint64_t, KeepAlive> timers;
    return timers;
}
std::map<SOCKET, std::shared_ptr<SocketLine>>& Lines() {
    static std::map<SOCKET, std::shared_ptr<SocketLine>> lines;
    return lines;
}
uint64_t gNextId = 0;

// Under the registry lock.
std::map<uint64_t, KeepAlive>::iterator FindTimer(HANDLE timer) {
    auto& timers = Timers();
    for (auto it = timers.begin(); it != timers.end(); ++it)
        if (it->second.handle == timer) return it;
    return timers.end();
}

std::shared_ptr<SocketLine> LineOf(SOCKET sock) {
    std::lock_guard lock(Registry());
    std::shared_ptr<SocketLine>& line = Lines()[sock];
    if (!line) line = std::make_shared<SocketLine>();
    return line;
}

// Under the socket's lock, after a packet did not go out whole: the camera would misframe whatever came
// next, so the connection ends here. Its keep-alives stop (without waiting: this may run in one of them).
// A value that is no socket any more (closed behind the library's back) is left alone: shutting it down
// could end a connection that was given the same value since.
void AbandonLocked(SOCKET sock) {
    if (WSAGetLastError() != WSAENOTSOCK) BreakConnection(sock);
    for (HANDLE timer : TakeKeepAlivesLocked(sock)) DeleteTimerQueueTimer(nullptr, timer, nullptr);
}

VOID CALLBACK AliveTimerProc(PVOID parameter, BOOLEAN) {
    const uint64_t id = reinterpret_cast<uintptr_t>(parameter);
    SOCKET sock;
    {
        std::lock_guard lock(Registry());
        const auto it = Timers().find(id);
        if (it == Timers().end()) return;
        sock = it->second.sock;
    }
    SendLockGuard line(sock);
    {
        // Deleted while this callback waited for the socket's lock.
        std::lock_guard lock(Registry());
        if (Timers().count(id) == 0) return;
    }
    if (line.closed()) return;
    const Packet alive = MakePacket(kIdAlive, kHeaderSize);
    if (SendPacket(sock, alive.data(), alive.size()) < 0) AbandonLocked(sock);
}

}  // namespace

SendLockGuard::SendLockGuard(SOCKET sock) : line_(LineOf(sock)), lock_(line_->send) {}
SendLockGuard::~SendLockGuard() = default;
bool SendLockGuard::closed() const { return line_->closed; }
void SendLockGuard::MarkClosed() { line_->closed = true; }

HANDLE CreateKeepAliveLocked(SOCKET sock) {
    uint64_t id;
    {
        // In the table before the timer exists: its first expiry comes at once, and waits for the socket's
        // lock that the caller holds.
        std::lock_guard lock(Registry());
        id = ++gNextId;
        Timers()[id] = KeepAlive{nullptr, sock};
    }
    HANDLE timer = nullptr;
    const BOOL created = CreateTimerQueueTimer(&timer, nullptr, AliveTimerProc, reinterpret_cast<PVOID>(uintptr_t(id)),
                                               0, kKeepAlivePeriodMs, WT_EXECUTEDEFAULT);
    const DWORD error = GetLastError();
    std::lock_guard lock(Registry());
    if (!created) {
        Timers().erase(id);
        std::printf("CreateTimerQueueTimer Error : %lu", static_cast<unsigned long>(error));
        return nullptr;
    }
    Timers()[id].handle = timer;
    return timer;
}

bool IsKeepAliveTimer(HANDLE timer) {
    if (timer == nullptr || timer == INVALID_HANDLE_VALUE) return false;
    std::lock_guard lock(Registry());
    return FindTimer(timer) != Timers().end();
}

size_t CountKeepAlives(SOCKET sock) {
    std::lock_guard lock(Registry());
    size_t n = 0;
    for (const auto& [id, entry] : Timers()) n += entry.sock == sock;
    return n;
}

bool DeleteKeepAliveLocked(HANDLE timer) {
    if (timer == nullptr || timer == INVALID_HANDLE_VALUE) return false;
    {
        std::lock_guard lock(Registry());
        const auto it = FindTimer(timer);
        if (it == Timers().end()) return false;
        Timers().erase(it);
    }
    DeleteTimerQueueTimer(nullptr, timer, nullptr);
    return true;
}

void DeleteKeepAliveAndWait(HANDLE timer) {
    if (timer == nullptr || timer == INVALID_HANDLE_VALUE) return;
    {
        std::lock_guard lock(Registry());
        const auto it = FindTimer(timer);
        if (it == Timers().end()) return;
        Timers().erase(it);
    }
    // Without the socket's lock: a running callback may be waiting for it.
    DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);
}

std::vector<HANDLE> TakeKeepAlivesLocked(SOCKET sock) {
    std::vector<HANDLE> taken;
    std::lock_guard lock(Registry());
    auto& timers = Timers();
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->second.sock == sock && it->second.handle) {
            taken.push_back(it->second.handle);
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

void ForgetLineLocked(SOCKET sock) {
    std::lock_guard lock(Registry());
    Lines().erase(sock);
}

int SendWithKeepAlive(SOCKET sock, HANDLE* timer, const Packet& packet) {
    if (packet.empty()) return IRF_NO_ERROR;
    SendLockGuard line(sock);
    DeleteKeepAliveLocked(*timer);
    *timer = nullptr;
    if (sock == INVALID_SOCKET) return IRF_NO_ERROR;
    if (line.closed()) return IRF_CONNECTION_CLOSED;
    if (SendPacket(sock, packet.data(), packet.size()) < 0) {
        AbandonLocked(sock);
        return IRF_CONNECTION_CLOSED;
    }
    *timer = CreateKeepAliveLocked(sock);
    return IRF_NO_ERROR;
}

}  // namespace qvlink

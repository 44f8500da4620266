#include <windows.h>

#include "app/d2dui/d2d_drawing_lock.h"

#include "app/foundation/logger.h"
#include "app/foundation/running_threads.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr DWORD kLongWaitMs = 1000;
// A wake-up lost between two waiters (one resets the event another was about to wait on) costs at most this.
constexpr DWORD kRecheckMs = 20;
// Threads take the lock in the order they asked for it, so that a writer drawing layer after layer leaves the
// windows their turns, and windows painting all the time leave the writer its. A thread waits for those before it
// no longer than this: one of them may be waiting, through a message it sent, for this very thread.
constexpr DWORD kTurnMs = 100;

enum class Held { Nothing, Window, Alone };

struct Holder {
    DWORD thread;
    bool alone;
    ULONGLONG since;
};

struct Waiter {
    uint64_t turn;
    DWORD thread;
    bool alone;
};

// Guards the holders; held only for their bookkeeping, never while drawing or waiting.
SRWLOCK g_state = SRWLOCK_INIT;
std::vector<Holder> g_holders;
std::vector<Waiter> g_waiters;
uint64_t g_nextTurn = 0;
// Set whenever a holder lets go; reset by a thread that found the lock taken, before it waits.
HANDLE ReleasedEvent() {
    static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

// What this thread holds: only what it took, never what it is waiting for.
thread_local Held t_held = Held::Nothing;

uint64_t Queue(bool alone) {
    AcquireSRWLockExclusive(&g_state);
    const uint64_t turn = g_nextTurn++;
    g_waiters.push_back({turn, GetCurrentThreadId(), alone});
    ReleaseSRWLockExclusive(&g_state);
    return turn;
}

// patient: the thread still lets those that asked before it go first (a window's paint waits for a writer that
// waits, a lone drawing for every drawing before it); not what its own thread asked for, in a message it serves.
bool TryTake(bool alone, uint64_t turn, bool patient) {
    AcquireSRWLockExclusive(&g_state);
    const DWORD self = GetCurrentThreadId();
    bool free = alone ? g_holders.empty()
                      : std::none_of(g_holders.begin(), g_holders.end(), [](const Holder& h) { return h.alone; });
    if (free && patient)
        free = std::none_of(g_waiters.begin(), g_waiters.end(), [&](const Waiter& w) {
            return w.turn < turn && w.thread != self && (alone || w.alone);
        });
    if (free) {
        g_holders.push_back({self, alone, GetTickCount64()});
        g_waiters.erase(std::find_if(g_waiters.begin(), g_waiters.end(), [&](const Waiter& w) { return w.turn == turn; }));
        // Those after it may go now.
        SetEvent(ReleasedEvent());
    } else {
        ResetEvent(ReleasedEvent());
    }
    ReleaseSRWLockExclusive(&g_state);
    return free;
}

void Give(bool alone) {
    AcquireSRWLockExclusive(&g_state);
    const DWORD self = GetCurrentThreadId();
    const auto found = std::find_if(g_holders.begin(), g_holders.end(),
                                    [&](const Holder& h) { return h.thread == self && h.alone == alone; });
    if (found != g_holders.end()) g_holders.erase(found);
    SetEvent(ReleasedEvent());
    ReleaseSRWLockExclusive(&g_state);
}

// "thread 0x1c (outputThread) alone for 1520 ms, ..."
CString Holders() {
    AcquireSRWLockShared(&g_state);
    const std::vector<Holder> holders = g_holders;
    ReleaseSRWLockShared(&g_state);
    const ULONGLONG now = GetTickCount64();
    CString text;
    for (const Holder& h : holders) {
        if (!text.IsEmpty()) text += L", ";
        const CString name = ThreadName(h.thread);
        text += FormatString(L"thread 0x%04lx%s%s%s %s for %lu ms", static_cast<unsigned long>(h.thread),
                             name.IsEmpty() ? L"" : L" (", name.GetString(), name.IsEmpty() ? L"" : L")",
                             h.alone ? L"alone" : L"in a window's paint", static_cast<unsigned long>(now - h.since));
    }
    return text.IsEmpty() ? CString(L"nobody any more") : text;
}

// Sent messages are served while waiting; nothing posted is taken. What they draw takes the lock itself.
void Take(bool alone) {
    const ULONGLONG start = GetTickCount64();
    const uint64_t turn = Queue(alone);
    bool said = false;
    while (!TryTake(alone, turn, GetTickCount64() - start < kTurnMs)) {
        const ULONGLONG waited = GetTickCount64() - start;
        if (!said && waited >= kLongWaitMs) {
            said = true;
            Logger::GetInstance().WriteFormat(L">> [W] < Drawing > a %s drawing has waited %lu ms for the drawing lock, "
                                              L"held by %s.",
                                              alone ? L"lone" : L"window's", static_cast<unsigned long>(waited), Holders().GetString());
        }
        HANDLE released = ReleasedEvent();
        const DWORD recheck = waited < kTurnMs ? std::min<DWORD>(kRecheckMs, DWORD(kTurnMs - waited)) : kRecheckMs;
        if (MsgWaitForMultipleObjectsEx(1, &released, recheck, QS_SENDMESSAGE, 0) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    t_held = alone ? Held::Alone : Held::Window;
}

}  // namespace

size_t D2DDrawingLock::Waiting() {
    AcquireSRWLockShared(&g_state);
    const size_t waiting = g_waiters.size();
    ReleaseSRWLockShared(&g_state);
    return waiting;
}

D2DDrawingLock::D2DDrawingLock(Kind kind) {
    const bool alone = kind == Kind::Alone;
    if (t_held == Held::Alone || (t_held == Held::Window && !alone)) return;
    if (t_held == Held::Window) {
        Give(false);
        t_held = Held::Nothing;
        step_ = Step::ShareGivenBack;
    } else {
        step_ = Step::Took;
    }
    Take(alone);
}

D2DDrawingLock::~D2DDrawingLock() {
    if (step_ == Step::Nothing) return;
    const bool alone = t_held == Held::Alone;
    Give(alone);
    t_held = Held::Nothing;
    if (step_ == Step::ShareGivenBack) Take(false);
}

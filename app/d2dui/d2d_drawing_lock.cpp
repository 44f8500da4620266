#include <windows.h>

#include "app/d2dui/d2d_drawing_lock.h"

#include "app/foundation/logger.h"

#include <algorithm>
#include <vector>

namespace {

constexpr DWORD kLongWaitMs = 1000;
// A wake-up lost between two waiters (one resets the event another was about to wait on) costs at most this.
constexpr DWORD kRecheckMs = 20;

enum class Held { Nothing, Window, Alone };

struct Holder {
    DWORD thread;
    bool alone;
    ULONGLONG since;
};

// Guards the holders; held only for their bookkeeping, never while drawing or waiting.
SRWLOCK g_state = SRWLOCK_INIT;
std::vector<Holder> g_holders;
// Set whenever a holder lets go; reset by a thread that found the lock taken, before it waits.
HANDLE ReleasedEvent() {
    static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

// What this thread holds: only what it took, never what it is waiting for.
thread_local Held t_held = Held::Nothing;

bool TryTake(bool alone) {
    AcquireSRWLockExclusive(&g_state);
    const bool free = alone ? g_holders.empty()
                            : std::none_of(g_holders.begin(), g_holders.end(), [](const Holder& h) { return h.alone; });
    if (free)
        g_holders.push_back({GetCurrentThreadId(), alone, GetTickCount64()});
    else
        ResetEvent(ReleasedEvent());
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

CString ThreadName(DWORD id) {
    using Describe = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    static const auto describe = reinterpret_cast<Describe>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    CString name;
    HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!thread) return name;
    PWSTR text = nullptr;
    if (describe && SUCCEEDED(describe(thread, &text)) && text) {
        name = text;
        LocalFree(text);
    }
    CloseHandle(thread);
    return name;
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
    bool said = false;
    while (!TryTake(alone)) {
        const ULONGLONG waited = GetTickCount64() - start;
        if (!said && waited >= kLongWaitMs) {
            said = true;
            Logger::GetInstance().WriteFormat(L">> [W] < Drawing > a %s drawing has waited %lu ms for the drawing lock, "
                                              L"held by %s.",
                                              alone ? L"lone" : L"window's", static_cast<unsigned long>(waited), Holders().GetString());
        }
        HANDLE released = ReleasedEvent();
        if (MsgWaitForMultipleObjectsEx(1, &released, kRecheckMs, QS_SENDMESSAGE, 0) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    t_held = alone ? Held::Alone : Held::Window;
}

}  // namespace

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

#include "app/foundation/process_end.h"

#include "app/foundation/logger.h"
#include "app/foundation/running_threads.h"

#include <atomic>

namespace {

// How long the end waits for the log's file, which a stopped writer may hold.
constexpr DWORD kLogWaitMs = 1000;

// The reason, and which threads are left: the line a reader of the log needs to find what held the end up.
void WriteOutLog(const wchar_t* reason, const std::vector<DWORD>& besides, DWORD closingThread) {
    Logger& log = Logger::GetInstance();
    log.Write(reason);
    log.WriteFormat(L">> [E] < Halvex > threads left running: %s.",
                    DescribeThreads(OtherThreads(besides), closingThread).GetString());
    log.WriteOut(kLogWaitMs);
}

// The deadline's two threads are made when it is armed, so that nothing needs to be made when it runs out: the
// timer ends the process after the writer had its time, even when the writer is stuck (a thread stopped in the
// heap or in the log holds what the writer needs).
struct Deadline {
    HANDLE expired = nullptr;  // set by the timer: the writer writes the log out
    HANDLE written = nullptr;  // set by the writer
    DWORD limitMs = 0;
    // The thread that armed it (the one closing the program) and the deadline's own two.
    DWORD closingThread = 0;
    std::atomic<DWORD> writerThread{0}, timerThread{0};
};

DWORD WINAPI WriteOnExpiry(void* param) {
    auto* deadline = static_cast<Deadline*>(param);
    WaitForSingleObject(deadline->expired, INFINITE);
    WriteOutLog(L">> [E] < Halvex > the program did not end in time after its close: it is ended now.",
                {deadline->writerThread.load(), deadline->timerThread.load()}, deadline->closingThread);
    SetEvent(deadline->written);
    return 0;
}

DWORD WINAPI EndOnExpiry(void* param) {
    auto* deadline = static_cast<Deadline*>(param);
    Sleep(deadline->limitMs);
    SetEvent(deadline->expired);
    WaitForSingleObject(deadline->written, kLogWaitMs + 500);
    TerminateProcess(GetCurrentProcess(), kExitPastTimeLimit);
    return 0;
}

}  // namespace

void EndProcessLeavingThreads(const wchar_t* reason, UINT exitCode) {
    WriteOutLog(reason, {GetCurrentThreadId()}, 0);
    TerminateProcess(GetCurrentProcess(), exitCode);
    // Not reached: the call ends the calling thread too.
    for (;;) Sleep(INFINITE);
}

void EndProcessWithin(DWORD limitMs) {
    static std::atomic<bool> armed{false};
    if (armed.exchange(true)) return;
    // Never freed: the process ends with it.
    auto* deadline = new Deadline;
    deadline->expired = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    deadline->written = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    deadline->limitMs = limitMs;
    deadline->closingThread = GetCurrentThreadId();
    if (!deadline->expired || !deadline->written) return;
    DWORD id = 0;
    if (HANDLE writer = CreateThread(nullptr, 0, &WriteOnExpiry, deadline, 0, &id)) {
        deadline->writerThread = id;
        CloseHandle(writer);
    }
    if (HANDLE timer = CreateThread(nullptr, 0, &EndOnExpiry, deadline, 0, &id)) {
        deadline->timerThread = id;
        CloseHandle(timer);
    }
}

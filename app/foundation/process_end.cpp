#include "app/foundation/process_end.h"

#include "app/foundation/logger.h"

#include <atomic>

namespace {

// How long the end waits for the log's file, which a stopped writer may hold.
constexpr DWORD kLogWaitMs = 1000;

void WriteOutLog(const wchar_t* reason) {
    Logger& log = Logger::GetInstance();
    log.Write(reason);
    log.WriteOut(kLogWaitMs);
}

// The deadline's two threads are made when it is armed, so that nothing needs to be made when it runs out: the
// timer ends the process after the writer had its time, even when the writer is stuck (a thread stopped in the
// heap or in the log holds what the writer needs).
struct Deadline {
    HANDLE expired = nullptr;  // set by the timer: the writer writes the log out
    HANDLE written = nullptr;  // set by the writer
    DWORD limitMs = 0;
};

DWORD WINAPI WriteOnExpiry(void* param) {
    auto* deadline = static_cast<Deadline*>(param);
    WaitForSingleObject(deadline->expired, INFINITE);
    WriteOutLog(L">> [E] < Halvex > the program did not end in time after its close: it is ended now.");
    SetEvent(deadline->written);
    return 0;
}

DWORD WINAPI EndOnExpiry(void* param) {
    auto* deadline = static_cast<Deadline*>(param);
    Sleep(deadline->limitMs);
    SetEvent(deadline->expired);
    WaitForSingleObject(deadline->written, kLogWaitMs + 500);
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}

}  // namespace

void EndProcessLeavingThreads(const wchar_t* reason, UINT exitCode) {
    WriteOutLog(reason);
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
    if (!deadline->expired || !deadline->written) return;
    if (HANDLE writer = CreateThread(nullptr, 0, &WriteOnExpiry, deadline, 0, nullptr)) CloseHandle(writer);
    if (HANDLE timer = CreateThread(nullptr, 0, &EndOnExpiry, deadline, 0, nullptr)) CloseHandle(timer);
}

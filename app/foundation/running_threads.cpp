/*
 * Lists the threads of the process and turns the list into one piece of text for the log.
 * OtherThreads filters a system snapshot and asks ThreadName for each description; DescribeThreads
 * then only formats, without asking the system again. Failures along the way give empty results,
 * not errors.
 */
#include "app/foundation/running_threads.h"

#include "common/owned.h"

#include <tlhelp32.h>

#include <algorithm>

CString ThreadName(DWORD id) {
    // Looked up: older systems lack the call.
    using Describe = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    // Resolved once, at the first call; a null result is remembered too, and every name is then
    // empty.
    static const auto describe = reinterpret_cast<Describe>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    if (!describe) return CString();
    halvex::HandleOwner thread(OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!thread) return CString();
    PWSTR text = nullptr;
    CString name;
    if (SUCCEEDED(describe(thread.get(), &text)) && text) name = text;
    // The system allocates the description, and the caller has to free it with LocalFree.
    if (text) LocalFree(text);
    return name;
}

std::vector<RunningThread> OtherThreads(const std::vector<DWORD>& besides) {
    std::vector<RunningThread> threads;
    halvex::HandleOwner snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return threads;
    const DWORD process = GetCurrentProcessId();
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is set.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
        // A thread snapshot covers the whole system whatever process id is passed, so the owner is
        // compared here.
        if (entry.th32OwnerProcessID != process) continue;
        if (std::find(besides.begin(), besides.end(), entry.th32ThreadID) != besides.end()) continue;
        threads.push_back(RunningThread{entry.th32ThreadID, ThreadName(entry.th32ThreadID)});
    }
    return threads;
}

CString DescribeThreads(const std::vector<RunningThread>& threads, DWORD closingThread) {
    CString text;
    size_t unnamed = 0;
    for (const RunningThread& thread : threads) {
        CString name = thread.name;
        // A closingThread of 0 matches no thread, as 0 is not a valid thread id.
        if (name.IsEmpty() && thread.id == closingThread) name = L"closing thread";
        if (name.IsEmpty()) {
            ++unnamed;
            continue;
        }
        CString one;
        one.Format(L"%s (%lu)", name.GetString(), static_cast<unsigned long>(thread.id));
        if (!text.IsEmpty()) text += L", ";
        text += one;
    }
    // Threads "A" (5), unnamed 7 and unnamed 9 with closingThread 7 give "A (5), closing thread
    // (7) and 1 unnamed". Without any named part the "and" is left out.
    if (unnamed > 0) {
        CString rest;
        rest.Format(L"%u unnamed", static_cast<unsigned>(unnamed));
        if (!text.IsEmpty()) text += L" and ";
        text += rest;
    }
    return text.IsEmpty() ? CString(L"none") : text;
}

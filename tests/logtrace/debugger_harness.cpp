/*
 * Starts a program as a debuggee, handles its debug events until it exits or the time limit
 * passes, and returns the strings it sent with its exit code. A string event carries only an
 * address in the child, so the text is copied out while the child is stopped, before the event is
 * continued. Windows delivers these events to the thread that created the process, so creation and
 * the event loop must stay on one thread.
 */
#include "debugger_harness.h"

#include "common/owned.h"

namespace lttest {
namespace {

std::wstring ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
    const size_t units = info.nDebugStringLength;
    if (units == 0) return {};
    if (info.fUnicode) {
        std::wstring text(units, L'\0');
        SIZE_T got = 0;
        ::ReadProcessMemory(process, info.lpDebugStringData, text.data(), units * sizeof(wchar_t), &got);
        // A short or failed read leaves fewer bytes than announced, so the text is cut to what
        // arrived before the trailing NULs are dropped.
        text.resize(got / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return text;
    }
    std::string narrow(units, '\0');
    SIZE_T got = 0;
    ::ReadProcessMemory(process, info.lpDebugStringData, narrow.data(), units, &got);
    narrow.resize(got);
    while (!narrow.empty() && narrow.back() == '\0') narrow.pop_back();
    std::wstring text(narrow.size(), L'\0');
    // Each byte becomes the character of the same value, with no code page involved. The unsigned
    // cast prevents sign extension: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (size_t i = 0; i < narrow.size(); ++i) text[i] = static_cast<unsigned char>(narrow[i]);
    return text;
}

}  // namespace

DebuggedRun RunUnderDebugger(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder,
                             DWORD timeoutMs) {
    DebuggedRun run;
    std::wstring command = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!::CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                          folder.c_str(), &startup, &child))
        return run;
    const halvex::HandleOwner process(child.hProcess), thread(child.hThread);
    run.started = true;
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (!run.finished && ::GetTickCount64() < end) {
        DEBUG_EVENT event{};
        // The short wait lets the loop check the deadline again even when the child sends nothing.
        if (!::WaitForDebugEvent(&event, 500)) continue;
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case OUTPUT_DEBUG_STRING_EVENT:
                run.lines.push_back(ReadDebugString(child.hProcess, event.u.DebugString));
                break;
            // The debugger owns the file handle in this event and in the DLL load event, and must
            // close it.
            case CREATE_PROCESS_DEBUG_EVENT: halvex::HandleOwner(event.u.CreateProcessInfo.hFile).reset(); break;
            case LOAD_DLL_DEBUG_EVENT: halvex::HandleOwner(event.u.LoadDll.hFile).reset(); break;
            case EXCEPTION_DEBUG_EVENT:
                // Breakpoints, including the one Windows raises at startup, are swallowed. Other
                // exceptions go back to the child, so its own handlers run as they would without a
                // debugger.
                if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                    status = DBG_EXCEPTION_NOT_HANDLED;
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                run.exitCode = event.u.ExitProcess.dwExitCode;
                run.finished = true;
                break;
            default: break;
        }
        ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    // After a timeout the lines collected so far are still returned, and exitCode keeps its
    // initial 0.
    if (!run.finished) {
        ::TerminateProcess(child.hProcess, 99);
        ::DebugActiveProcessStop(child.dwProcessId);
    }
    return run;
}

}  // namespace lttest

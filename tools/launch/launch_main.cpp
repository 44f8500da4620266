// halvex_launch PROGRAM [ARGUMENTS...]: runs PROGRAM with the rest of its own command line, left as it came, and
// ends with PROGRAM's exit code. For Wine only (scripts/wine-run puts it before the build's programs).
//
// Wine's server ends a process with SIGKILL when, half a second after its last thread ended, the Unix side has not
// yet exited. A program that drew through Direct2D tears down OpenGL on its way out, and on a loaded machine that
// takes longer: the caller then saw a kill, not the code the program ended with, and a test that had passed was
// reported as killed. The server keeps the code the process ended with; this small process asks for it, and its
// own way out is short.
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/owned.h"

namespace {

// The command line after the first argument (this program's name), parsed as the C runtime parses argv[0].
const wchar_t* AfterProgramName(const wchar_t* line) {
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

void Inheritable(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    if (h && h != INVALID_HANDLE_VALUE) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

}  // namespace

int wmain() {
    const wchar_t* rest = AfterProgramName(GetCommandLineW());
    if (!*rest) {
        std::fprintf(stderr, "halvex_launch: no program to run\n");
        return 2;
    }
    // CreateProcess may write into the command line it is given.
    std::wstring line = rest;

    // The program and whatever it starts end with this process, should this one be killed (a test's time limit).
    halvex::HandleOwner job(CreateJobObjectW(nullptr, nullptr));
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }

    Inheritable(STD_INPUT_HANDLE);
    Inheritable(STD_OUTPUT_HANDLE);
    Inheritable(STD_ERROR_HANDLE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &started)) {
        std::fprintf(stderr, "halvex_launch: could not start %ls (error %lu)\n", rest, GetLastError());
        return 127;
    }
    halvex::HandleOwner process(started.hProcess);
    halvex::HandleOwner thread(started.hThread);
    if (job) AssignProcessToJobObject(job.get(), process.get());
    const ULONGLONG start = GetTickCount64();
    ResumeThread(thread.get());

    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.get(), &code);
    // A program that ends before it writes anything (a library that fails to load, a crash before main) leaves
    // its caller nothing else to go by; 0xC0000... codes are the system's.
    if (code != 0)
        std::fprintf(stderr, "halvex_launch: %ls ended with exit code %lu (0x%08lX) after %llu ms\n", rest,
                     static_cast<unsigned long>(code), static_cast<unsigned long>(code),
                     static_cast<unsigned long long>(GetTickCount64() - start));
    // The code is returned as it is; the job (and with it anything the program left running) ends with us.
    return static_cast<int>(code);
}

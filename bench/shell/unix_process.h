#pragma once
// Under Wine a Windows program is a Unix process, and Linux's /proc (reachable as Z:\proc) tells what the Windows
// calls do not tell of another process: its private memory, and the CPU of all its threads, Wine's own Unix-side
// threads included. On Windows there is no such folder, and the benchmarks fall back to the system's counters.
#include <windows.h>

#include "program_run.h"

#include <cstdlib>
#include <string>

namespace {

// The /proc folder of the Unix process running the program (found by its command line, the program's Windows
// path), as a Windows path; empty where there is none.
inline std::wstring UnixProcessFolderOf(const std::wstring& program) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(L"Z:\\proc\\*", &found);
    if (h == INVALID_HANDLE_VALUE) return {};
    const std::string wanted(program.begin(), program.end());
    std::wstring folder;
    do {
        if (found.cFileName[0] < L'1' || found.cFileName[0] > L'9') continue;
        const std::wstring dir = std::wstring(L"Z:\\proc\\") + found.cFileName;
        const std::string command = ReadFile(dir + L"\\cmdline");
        if (_stricmp(command.c_str(), wanted.c_str()) == 0) folder = dir;
    } while (folder.empty() && FindNextFileW(h, &found));
    FindClose(h);
    return folder;
}

}  // namespace

// Runs a child process under a minimal debugger loop and collects the lines it sends to the
// debugger: the only way to see OutputDebugString output under Wine without WINEDEBUG.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace lttest {

struct DebuggedRun {
    bool started = false;
    bool finished = false;  // false: still running at the time limit, then terminated
    DWORD exitCode = 0;
    std::vector<std::wstring> lines;  // in order, without their terminating NUL
};

DebuggedRun RunUnderDebugger(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder,
                             DWORD timeoutMs = 60000);

}  // namespace lttest

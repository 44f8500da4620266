#pragma once
// The end of the process when a thread it gave up on may still run. Whatever such a thread can reach (the main
// window, the camera and its outputs, the process-wide objects such as the log) must not be freed under it, and
// a wait for it may never end: the process then ends as it is, without destroying anything or waiting for any
// thread, once the log has been written out.
#include <windows.h>

// The exit codes of a forced end, so that whoever started the program (a service manager, a script, a test) can
// tell it from an end by itself (0): the program gave up on threads that did not end, or it did not end within
// the time its close gave it and was ended from outside its own path.
constexpr UINT kExitLeavingThreads = 3;
constexpr UINT kExitPastTimeLimit = 4;

// Logs the reason and the threads still running, writes the log out and ends the process with that exit code.
[[noreturn]] void EndProcessLeavingThreads(const wchar_t* reason, UINT exitCode = kExitLeavingThreads);

// From now on the process has limitMs to end by itself; then it is ended as EndProcessLeavingThreads ends it,
// with kExitPastTimeLimit, whatever its threads are doing (the end does not depend on any lock a stopped thread
// may hold beyond the time it gives the log). Only the first call arms it.
void EndProcessWithin(DWORD limitMs);

#pragma once
// The end of the process when a thread it gave up on may still run. Whatever such a thread can reach (the main
// window, the camera and its outputs, the process-wide objects such as the log) must not be freed under it, and
// a wait for it may never end: the process then ends as it is, without destroying anything or waiting for any
// thread, once the log has been written out.
#include <windows.h>

// Logs the reason, writes the log out and ends the process with that exit code.
[[noreturn]] void EndProcessLeavingThreads(const wchar_t* reason, UINT exitCode = 0);

// From now on the process has limitMs to end by itself; then it is ended as EndProcessLeavingThreads ends it,
// whatever its threads are doing (the end does not depend on any lock a stopped thread may hold beyond the time
// it gives the log). Only the first call arms it.
void EndProcessWithin(DWORD limitMs);

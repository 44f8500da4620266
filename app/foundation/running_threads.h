#pragma once
// The threads of this process as a log line names them: when the program ends leaving threads behind, its log
// says which ones were still there, so that the one that held the end up can be found afterwards.
#include "mfc/cstring.h"

#include <windows.h>

#include <vector>

struct RunningThread {
    DWORD id = 0;
    // The thread's description (the name its starter gave it); empty when it has none.
    CString name;
};

// The description a thread's starter gave it; empty when it has none or is gone.
CString ThreadName(DWORD id);

// The threads of this process other than those in `besides`, in the system's order.
std::vector<RunningThread> OtherThreads(const std::vector<DWORD>& besides);

// "name (id), name (id) and 3 unnamed": every named thread, and `closingThread` (the thread that closed the
// program, usually the main window's) as "closing thread (id)" when it has no name of its own; "none" for no
// thread at all.
CString DescribeThreads(const std::vector<RunningThread>& threads, DWORD closingThread);

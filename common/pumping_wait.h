#pragma once
// A wait on the user-interface thread for a handle (a thread, an event) that
// keeps dispatching the thread's messages, so that the thread waited for can
// still send to this thread's windows.
#include <windows.h>

namespace halvex {

// Each round dispatches at most one message and looks at the handle again. A
// window that is invalidated faster than it paints (the image view while a
// camera streams) keeps a WM_PAINT pending at all times, so a round that first
// empties the queue never comes back to the handle; and the message wait may
// report input before a signalled handle. A WM_QUIT taken meanwhile is posted
// again once the wait is over. True when the handle was signalled; false on
// time-out or when the handle cannot be waited for.
inline bool WaitPumpingMessages(HANDLE handle, DWORD timeoutMs = INFINITE) {
    const ULONGLONG start = GetTickCount64();
    bool quit = false;
    WPARAM quitCode = 0;
    bool signalled = false;
    for (;;) {
        const DWORD state = WaitForSingleObject(handle, 0);
        if (state == WAIT_OBJECT_0) {
            signalled = true;
            break;
        }
        if (state != WAIT_TIMEOUT) break;
        if (timeoutMs != INFINITE && GetTickCount64() - start >= timeoutMs) break;
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = msg.wParam;
            } else {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            continue;
        }
        MsgWaitForMultipleObjects(1, &handle, FALSE, 10, QS_ALLINPUT);
    }
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return signalled;
}

}  // namespace halvex

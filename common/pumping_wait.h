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

// A wait on the user-interface thread that serves only the messages other threads send to its windows (a
// ping with SendMessageTimeout, a worker's SendMessage), dispatching nothing posted: no click, paint or close
// runs in the middle of the caller's work. For short waits inside an operation that must not be re-entered.
// True when the handle was signalled; false on time-out or when the handle cannot be waited for.
inline bool WaitServingSentMessages(HANDLE handle, DWORD timeoutMs) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        const ULONGLONG spent = GetTickCount64() - start;
        const DWORD left = spent >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - spent);
        const DWORD state = MsgWaitForMultipleObjectsEx(1, &handle, left, QS_SENDMESSAGE, 0);
        if (state == WAIT_OBJECT_0) return true;
        if (state != WAIT_OBJECT_0 + 1) return false;
        // Peeking delivers the sent messages; nothing posted is taken.
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        if (left == 0 && WaitForSingleObject(handle, 0) != WAIT_OBJECT_0) return false;
    }
}

}  // namespace halvex

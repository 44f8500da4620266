#pragma once
// Real input for the toolkit's tests on a foreground window: the cursor and the async key state move as a user's
// would. After each step the test pumps two 50 ms hover polls and then some, and, where the caller names what the
// step must bring, until it came (five seconds at most): a loaded machine may take more than one poll to see the
// pointer, and a fixed pump would then read the control too soon.
#include <windows.h>

#include <functional>

#include "mfc/wnd.h"

namespace realinput {

inline bool PumpUntil(const std::function<bool()>& done) {
    const ULONGLONG start = GetTickCount64();
    while (!done()) {
        if (GetTickCount64() - start > 5000) return false;
        AfxPumpFor(20);
    }
    return true;
}

inline void MoveCursor(HWND window, int x, int y, const std::function<bool()>& seen = nullptr) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    SetCursorPos(p.x, p.y);
    AfxPumpFor(150);
    if (seen) PumpUntil(seen);
}

inline void Mouse(DWORD flags, int wheel = 0, const std::function<bool()>& seen = nullptr) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    in.mi.mouseData = static_cast<DWORD>(wheel);
    SendInput(1, &in, sizeof(in));
    AfxPumpFor(150);
    if (seen) PumpUntil(seen);
}

// One key pressed and released, as the keyboard sends it, to the window with the focus.
inline void Key(WORD key, const std::function<bool()>& seen = nullptr) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = key;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
    AfxPumpFor(150);
    if (seen) PumpUntil(seen);
}

}  // namespace realinput

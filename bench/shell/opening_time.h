#pragma once
// How long a window of the program takes to open as the operator sees it: from the press of the mouse button to
// the new window shown, and to its pixels on the screen as they stay (drawn). What is on the screen is the
// judge: a window shown before its first paint shows black or what lay under it, which the window's own state
// cannot tell.
#include <windows.h>

#include "operator_input.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace {

// Milliseconds from the press; -1 when it did not happen in time.
struct Opening {
    long shown = -1;
    long drawn = -1;
    HWND window = nullptr;
};

// A look at a rectangle of the screen, every third pixel of every third row: enough to tell a drawn window from
// a blank one, small enough to keep a few hundred of.
struct ScreenLook {
    ULONGLONG at = 0;
    RECT rect{};
    std::vector<uint32_t> samples;
};

inline ScreenLook LookAt(const RECT& r) {
    ScreenLook look;
    look.rect = r;
    const ScreenGrab grab(r);
    look.at = GetTickCount64();
    const std::vector<uint8_t>& px = grab.Bgra();
    for (int y = 1; y < grab.Height(); y += 3)
        for (int x = 1; x < grab.Width(); x += 3) {
            const uint8_t* p = &px[(size_t(y) * size_t(grab.Width()) + size_t(x)) * 4];
            look.samples.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
        }
    return look;
}

// The share (0..1) of samples that differ between two looks at the same rectangle by more than a step of
// colour; 1 when the rectangles differ.
inline double Differing(const ScreenLook& a, const ScreenLook& b) {
    if (!EqualRect(&a.rect, &b.rect) || a.samples.size() != b.samples.size() || a.samples.empty()) return 1.0;
    size_t differ = 0;
    for (size_t i = 0; i < a.samples.size(); ++i) {
        const uint32_t p = a.samples[i], q = b.samples[i];
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)) > 24) {
                ++differ;
                break;
            }
    }
    return double(differ) / double(a.samples.size());
}

// The process's visible top-level windows at least that large, other than the main window.
inline std::set<HWND> OpenWindows(DWORD pid, HWND main, SIZE least) {
    const std::vector<HWND> list = ProcessWindows(pid, main, least, SIZE{100000, 100000});
    return std::set<HWND>(list.begin(), list.end());
}

// Presses a mouse button at a point of a window (window coordinates) after the pointer has rested there, and
// releases it; the tick of the press, and into `released` the tick of the release (a button acts on release).
inline ULONGLONG PressAt(HWND window, POINT at, bool right = false, ULONGLONG* released = nullptr) {
    MoveTo(window, at);
    Sleep(300);
    INPUT button{};
    button.type = INPUT_MOUSE;
    button.mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    const ULONGLONG pressed = GetTickCount64();
    SendInput(1, &button, sizeof(INPUT));
    Sleep(60);
    button.mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    if (released) *released = GetTickCount64();
    SendInput(1, &button, sizeof(INPUT));
    return pressed;
}

// Makes the click (which returns the tick of its press), then waits for a window of the process that was not
// open before, at least `least` large, and looks at it until `settleMs` after it was shown: drawn is the first
// look from which every later look matches the last one (a hover highlight or a live value in it may still
// change a little).
inline Opening MeasureOpening(HANDLE process, HWND main, SIZE least, const std::function<ULONGLONG()>& click,
                              DWORD waitMs = 10000, DWORD settleMs = 2500) {
    const DWORD pid = GetProcessId(process);
    const std::set<HWND> before = OpenWindows(pid, main, least);
    const ULONGLONG pressed = click();
    Opening o;
    const ULONGLONG end = pressed + waitMs;
    while (!o.window && GetTickCount64() < end) {
        for (HWND w : OpenWindows(pid, main, least))
            if (!before.count(w)) o.window = w;
        if (!o.window) Sleep(5);
    }
    if (!o.window) return o;
    const ULONGLONG shown = GetTickCount64();
    o.shown = long(shown - pressed);
    std::vector<ScreenLook> looks;
    while (GetTickCount64() < shown + settleMs && IsWindow(o.window)) {
        RECT r;
        GetWindowRect(o.window, &r);
        looks.push_back(LookAt(r));
        Sleep(10);
    }
    if (looks.empty()) return o;
    size_t first = looks.size() - 1;
    while (first > 0 && Differing(looks[first - 1], looks.back()) < 0.05) --first;
    // A last look that is still black is no drawn window.
    const bool blank = std::all_of(looks.back().samples.begin(), looks.back().samples.end(),
                                   [](uint32_t p) { return (p & 0xF0F0F0) == 0; });
    if (!blank) o.drawn = long(std::max(looks[first].at, shown) - pressed);
    return o;
}

// Closes a window the way its close button does (a modal dialog ends as cancelled, a menu hides) and waits until
// it is gone.
inline bool CloseOpened(HWND window, DWORD ms = 10000) {
    if (!window || !IsWindow(window)) return true;
    PostMessageW(window, WM_CLOSE, 0, 0);
    const ULONGLONG end = GetTickCount64() + ms;
    while (IsWindow(window) && IsWindowVisible(window) && GetTickCount64() < end) Sleep(50);
    return !IsWindow(window) || !IsWindowVisible(window);
}

}  // namespace

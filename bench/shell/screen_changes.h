#pragma once
// What a window shows on the screen over time: the new pictures it went through, counted from looks at it taken
// one after another. Each look is one copy of the whole window from the screen (one BitBlt, which under Wine is
// one image taken from the X server): a look made of several copies could catch a picture that reached the
// screen between two of them, take it for one that was never shown and count one picture twice.
#include <windows.h>

#include "operator_input.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

class ScreenChanges {
public:
    // middle: the share of the window's smaller side that a square in its middle spans, the part looked at; 1 for
    // the whole window. A look at all of a large pane takes longer than a frame lasts on a loaded machine, and a
    // picture that comes and goes between two looks is never seen; the simulator's hot spot goes round the middle
    // of the image, so that part changes with every frame.
    ScreenChanges(std::string name, HWND window, double middle = 1.0)
        : name_(std::move(name)), window_(window), middle_(middle) {}

    void Look() {
        RECT r;
        if (!GetWindowRect(window_, &r)) return;
        if (middle_ < 1.0) {
            const LONG side = LONG(middle_ * double(std::min(r.right - r.left, r.bottom - r.top)));
            const LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
            r = RECT{cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side};
        }
        const ScreenGrab grab(r);
        // FNV-1a over the pixels: two pictures a frame apart differ in many of them.
        uint64_t hash = 14695981039346656037ull;
        for (uint8_t byte : grab.Bgra()) hash = (hash ^ byte) * 1099511628211ull;
        // A picture that stays over several looks is one picture: only a look that differs from the one before
        // counts.
        if (looks_ > 0 && hash != last_) ++changes_;
        last_ = hash;
        ++looks_;
    }
    const std::string& Name() const { return name_; }
    // New pictures seen since the first look, and the looks taken.
    int Changes() const { return changes_; }
    int Looks() const { return looks_; }

private:
    std::string name_;
    HWND window_;
    double middle_;
    uint64_t last_ = 0;
    int changes_ = 0;
    int looks_ = 0;
};

}  // namespace

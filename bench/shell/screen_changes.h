#pragma once
// What a window shows on the screen over time: the distinct pictures it went through, counted from grabs of it
// taken one after another. A grab of spread rows stands for a large pane (a whole grab of the image view would
// take longer than a frame); a picture that changes with every frame changes in those rows too.
#include <windows.h>

#include "operator_input.h"

#include <cstdint>
#include <string>

namespace {

class ScreenChanges {
public:
    // rows: how many rows of the window each look grabs; 0 grabs the whole window.
    ScreenChanges(std::string name, HWND window, int rows) : name_(std::move(name)), window_(window), rows_(rows) {}

    void Look() {
        RECT r;
        if (!GetWindowRect(window_, &r)) return;
        const ScreenGrab grab = rows_ > 0 ? ScreenGrab(r, rows_) : ScreenGrab(r);
        // FNV-1a over the pixels: two pictures a frame apart differ in many of them.
        uint64_t hash = 14695981039346656037ull;
        for (uint8_t byte : grab.Bgra()) hash = (hash ^ byte) * 1099511628211ull;
        if (looks_ > 0 && hash != last_) ++changes_;
        last_ = hash;
        ++looks_;
    }
    const std::string& Name() const { return name_; }
    // Changes seen since the first look, and the looks taken.
    int Changes() const { return changes_; }
    int Looks() const { return looks_; }

private:
    std::string name_;
    HWND window_;
    int rows_;
    uint64_t last_ = 0;
    int changes_ = 0;
    int looks_ = 0;
};

}  // namespace

#pragma once
// A picture of the "PNG" resources as a control keeps it: the picture's id and the window core that caches its
// bitmap. The bitmap is looked up at each use, so that after a lost graphics device a control draws the bitmap
// made on the window's current target, never one of the device that is gone.
#include <windows.h>

#include <cstddef>
#include <d2d1.h>

class D2DUICore;

class D2DUIPicture {
public:
    D2DUIPicture() = default;
    D2DUIPicture(std::nullptr_t) {}
    D2DUIPicture(D2DUICore* core, UINT pngId) : core_(core), pngId_(pngId) {}

    // Null without a core, for a missing picture, or while the window has no target.
    ID2D1Bitmap* get() const;
    operator ID2D1Bitmap*() const { return get(); }
    ID2D1Bitmap* operator->() const { return get(); }
    UINT PngId() const { return pngId_; }

private:
    D2DUICore* core_ = nullptr;
    UINT pngId_ = 0;
};

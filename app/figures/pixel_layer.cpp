/*
 * Keeps a drawn part of a pane as pixels and redraws it when its key, whole-pixel place, size or
 * opacity no longer match. Update and Paint both ask Shows first, clear valid_ before drawing and
 * end in Kept, which finds the visible span and records the key; PutOnto then copies or blends
 * those pixels. Update needs bitmaps of the shared layer device and the drawing lock, while Paint
 * has its callback fill pixels_ directly. A failure goes through Reset, after which PutOnto draws
 * nothing.
 */
#include "app/figures/pixel_layer.h"

#include "app/d2dui/d2d_drawing_lock.h"
#include "app/d2dui/layer_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Starts from Reset, so a failed MakeBitmaps leaves the layer empty and invalid instead of with
// its old size.
bool PixelLayer::MakeTarget(LayerDevice& device, int width, int height, bool opaque) {
    Reset();
    if (!device.MakeBitmaps(width, height, opaque, target_, readback_)) return false;
    generation_ = device.Generation();
    width_ = width;
    height_ = height;
    opaque_ = opaque;
    pixels_.assign(size_t(width) * size_t(height) * 4, 0);
    return true;
}

void PixelLayer::LetTargetGo() {
    // A bitmap of the device let go while another thread draws on it is as unsafe as a target's.
    if (target_ || readback_) {
        // Update can get here through Reset or MakeTarget while it already holds the drawing lock,
        // so the lock must let the same thread take it again. A layer without bitmaps does not
        // take it here.
        const D2DDrawingLock dropping(D2DDrawingLock::Kind::Alone);
        target_.reset();
        readback_.reset();
    }
}

void PixelLayer::Reset() {
    LetTargetGo();
    pixels_.clear();
    width_ = height_ = 0;
    shownLeft_ = shownTop_ = shownRight_ = shownBottom_ = 0;
    valid_ = false;
    key_.clear();
}

bool PixelLayer::Shows(const D2D1_RECT_F& area, const LayerKey& key, bool opaque, int& left, int& top, int& width,
                       int& height) const {
    // Whole pixels: the layer lands on the picture pixel for pixel.
    const float x = std::floor(area.left), y = std::floor(area.top);
    // The outputs are filled in even when the answer is false, since both callers go on with them.
    // An area from 10.4 to 20.2 gives left 10 and width 21 - 10 = 11.
    left = int(x), top = int(y);
    width = int(std::ceil(area.right) - x), height = int(std::ceil(area.bottom) - y);
    return valid_ && width == width_ && height == height_ && opaque == opaque_ && left == left_ && top == top_ &&
           key.Bytes() == key_;
}

bool PixelLayer::Update(const D2D1_RECT_F& area, const LayerKey& key, bool opaque, D2D1_COLOR_F fill,
                        const Drawing& draw) {
    int left = 0, top = 0, width = 0, height = 0;
    if (Shows(area, key, opaque, left, top, width, height)) {
        // Unsigned subtraction keeps the age right when the tick count wraps. Only the bitmaps go;
        // pixels_ and key_ still serve, and the next changed key finds no target_ and makes new
        // ones.
        if (target_ && GetTickCount() - drawnTick_ >= targetKeptMs_) LetTargetGo();
        return true;
    }
    if (width < 1 || height < 1) {
        Reset();
        return false;
    }
    // Made, drawn and read back under the lock: the device context is every layer's.
    const D2DDrawingLock drawing(D2DDrawingLock::Kind::Alone);
    LayerDevice* device = LayerDevice::Get();
    if (!device) {
        Reset();
        return false;
    }
    if ((width != width_ || height != height_ || opaque != opaque_ || !target_ ||
         generation_ != device->Generation()) &&
        !MakeTarget(*device, width, height, opaque))
        return false;
    // Invalid until Kept runs, so the pixels of an unfinished drawing are not taken for the new
    // key.
    valid_ = false;
    key_.clear();
    left_ = left;
    top_ = top;
    ++redraws_;
    drawnTick_ = GetTickCount();
    const D2D1_POINT_2F origin = kind_ == Kind::Text ? D2D1::Point2F(float(left), float(top)) : D2D1::Point2F(0, 0);
    const auto drawLayer = [&](ID2D1DeviceContext* context, ID2D1SolidColorBrush* brush) {
        // What the layer before left set is not this one's.
        context->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
        // ClearType needs an opaque target to blend with.
        context->SetTextAntialiasMode(opaque ? D2D1_TEXT_ANTIALIAS_MODE_DEFAULT : D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
        // For a Shapes layer at left 120 the shift is -120, so a shape at pane x 130 lands in
        // column 10. For a Text layer both terms cancel, and draw subtracts origin itself.
        context->SetTransform(D2D1::Matrix3x2F::Translation(origin.x - float(left), origin.y - float(top)));
        context->Clear(opaque ? fill : D2D1::ColorF(0, 0, 0, 0));
        brush->SetOpacity(1.0f);
        brush->SetTransform(D2D1::Matrix3x2F::Identity());
        draw(context, brush, origin);
        context->SetTransform(D2D1::Matrix3x2F::Identity());
    };
    const size_t row = size_t(width) * 4;
    // mapped.pitch can be wider than a row of pixels, so rows are copied one by one.
    const auto readLayer = [&](const D2D1_MAPPED_RECT& mapped) {
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels_.data() + size_t(y) * row, mapped.bits + size_t(y) * mapped.pitch, row);
    };
    // The device may be gone afterwards: a lost one is.
    if (!device->DrawAndRead(target_.get(), readback_.get(), drawLayer, readLayer)) {
        // Not trusted again: the next paint makes new bitmaps.
        Reset();
        return false;
    }
    Kept(key);
    return true;
}

bool PixelLayer::Paint(const D2D1_RECT_F& area, const LayerKey& key, bool opaque, const Painting& paint) {
    int left = 0, top = 0, width = 0, height = 0;
    if (Shows(area, key, opaque, left, top, width, height)) return true;
    if (width < 1 || height < 1) {
        Reset();
        return false;
    }
    // Reset also drops bitmaps of the old size left by an Update.
    if (width != width_ || height != height_ || opaque != opaque_) {
        Reset();
        width_ = width;
        height_ = height;
        opaque_ = opaque;
    }
    // Painted from nothing, as a Direct2D layer starts from its clear.
    pixels_.assign(size_t(width) * size_t(height) * 4, 0);
    valid_ = false;
    key_.clear();
    left_ = left;
    top_ = top;
    ++redraws_;
    paint({pixels_.data(), width, height, size_t(width) * 4});
    Kept(key);
    return true;
}

void PixelLayer::Kept(const LayerKey& key) {
    const int width = width_, height = height_;
    const size_t row = size_t(width) * 4;
    // The span starts inside out, so the first row with a visible pixel sets it, and a layer
    // without one is caught by the test after the loop.
    int shownLeft = width, shownTop = height, shownRight = 0, shownBottom = 0;
    for (int y = 0; y < height; ++y) {
        uint8_t* to = pixels_.data() + size_t(y) * row;
        // A target that ignores alpha leaves it undefined.
        if (opaque_) {
            for (size_t x = 3; x < row; x += 4) to[x] = 255;
            continue;
        }
        // Read as a little-endian word, a pixel has its alpha in the top byte. With alpha in
        // columns 2 to 5 of 8, the span is [2, 6).
        const uint32_t* p = reinterpret_cast<const uint32_t*>(to);
        int x0 = 0;
        while (x0 < width && !(p[x0] >> 24)) ++x0;
        if (x0 == width) continue;
        int x1 = width;
        while (x1 > x0 && !(p[x1 - 1] >> 24)) --x1;
        shownLeft = std::min(shownLeft, x0), shownRight = std::max(shownRight, x1);
        shownTop = std::min(shownTop, y), shownBottom = y + 1;
    }
    if (opaque_) shownLeft = 0, shownTop = 0, shownRight = width, shownBottom = height;
    if (shownRight <= shownLeft) shownLeft = shownRight = shownTop = shownBottom = 0;
    shownLeft_ = shownLeft, shownTop_ = shownTop, shownRight_ = shownRight, shownBottom_ = shownBottom;
    key_ = key.Bytes();
    valid_ = true;
}

void PixelLayer::PutOnto(const PixelRows& picture) const {
    if (!valid_ || !picture.data || shownRight_ <= shownLeft_ || shownBottom_ <= shownTop_) return;
    const ConstPixelRows layer{pixels_.data(), width_, height_, size_t(width_) * 4};
    if (!opaque_) {
        const ConstPixelRows shown{layer.data + size_t(shownTop_) * layer.stride + size_t(shownLeft_) * 4,
                                   shownRight_ - shownLeft_, shownBottom_ - shownTop_, layer.stride};
        BlendOver(picture, shown, left_ + shownLeft_, top_ + shownTop_);
        return;
    }
    const int x0 = std::max(left_, 0), x1 = std::min(left_ + width_, picture.width);
    const int y0 = std::max(top_, 0), y1 = std::min(top_ + height_, picture.height);
    // For a layer wholly beside the picture, x1 - x0 can be negative and would turn into a huge
    // size_t in the memcpy.
    if (x1 <= x0) return;
    for (int y = y0; y < y1; ++y)
        std::memcpy(picture.data + size_t(y) * picture.stride + size_t(x0) * 4,
                    layer.data + size_t(y - top_) * layer.stride + size_t(x0 - left_) * 4, size_t(x1 - x0) * 4);
}

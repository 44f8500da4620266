#include "app/figures/pixel_layer.h"

#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/wic_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool PixelLayer::MakeTarget(int width, int height, bool opaque) {
    Reset();
    D2DManager& d2d = D2DManager::GetInstance();
    if (!d2d.wicFactory || !d2d.d2dFactory) return false;
    HRESULT hr = d2d.wicFactory->CreateBitmap(UINT(width), UINT(height), GUID_WICPixelFormat32bppPBGRA,
                                              WICBitmapCacheOnLoad, bitmap_.receive());
    if (FAILED(hr)) {
        LogD2DFailure(L"CreateBitmap", hr);
        return false;
    }
    // The pane's own target ignores alpha: an opaque layer is drawn as the pane would draw it, ClearType and all.
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT,
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, opaque ? D2D1_ALPHA_MODE_IGNORE : D2D1_ALPHA_MODE_PREMULTIPLIED),
        96.0f, 96.0f);
    hr = d2d.d2dFactory->CreateWicBitmapRenderTarget(bitmap_.get(), props, target_.receive());
    if (SUCCEEDED(hr)) hr = target_->CreateSolidColorBrush(D2D1::ColorF(0.0f, 0.0f, 0.0f, 1.0f), brush_.receive());
    if (FAILED(hr)) {
        LogD2DFailure(L"CreateWicBitmapRenderTarget", hr);
        Reset();
        return false;
    }
    // ClearType needs an opaque target to blend with.
    if (!opaque) target_->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    width_ = width;
    height_ = height;
    opaque_ = opaque;
    pixels_.assign(size_t(width) * size_t(height) * 4, 0);
    return true;
}

void PixelLayer::Reset() {
    brush_.reset();
    target_.reset();
    bitmap_.reset();
    pixels_.clear();
    width_ = height_ = 0;
    shownLeft_ = shownTop_ = shownRight_ = shownBottom_ = 0;
    valid_ = false;
    key_.clear();
}

bool PixelLayer::Update(const D2D1_RECT_F& area, const LayerKey& key, bool opaque, D2D1_COLOR_F fill,
                        const Drawing& draw) {
    // Whole pixels: the layer lands on the picture pixel for pixel.
    const float left = std::floor(area.left), top = std::floor(area.top);
    const int width = int(std::ceil(area.right) - left), height = int(std::ceil(area.bottom) - top);
    if (width < 1 || height < 1) {
        Reset();
        return false;
    }
    if (valid_ && width == width_ && height == height_ && opaque == opaque_ && int(left) == left_ &&
        int(top) == top_ && key.Bytes() == key_)
        return true;
    if ((width != width_ || height != height_ || opaque != opaque_ || !target_) && !MakeTarget(width, height, opaque))
        return false;
    valid_ = false;
    key_.clear();
    left_ = int(left);
    top_ = int(top);
    ++redraws_;
    target_->BeginDraw();
    const D2D1_POINT_2F origin = kind_ == Kind::Text ? D2D1::Point2F(left, top) : D2D1::Point2F(0, 0);
    target_->SetTransform(D2D1::Matrix3x2F::Translation(origin.x - left, origin.y - top));
    target_->Clear(opaque ? fill : D2D1::ColorF(0, 0, 0, 0));
    brush_->SetOpacity(1.0f);
    draw(target_.get(), brush_.get(), origin);
    target_->SetTransform(D2D1::Matrix3x2F::Identity());
    const HRESULT hr = target_->EndDraw();
    if (FAILED(hr)) {
        LogD2DFailure(L"EndDraw", hr);
        // Not trusted again: the next paint makes a new target.
        Reset();
        return false;
    }
    int shownLeft = width, shownTop = height, shownRight = 0, shownBottom = 0;
    const bool read = ReadWicPixels(bitmap_.get(), width, height, [&](const uint8_t* data, UINT stride) {
        KeepPixels(data, stride, shownLeft, shownTop, shownRight, shownBottom);
        return true;
    });
    if (!read) return false;
    if (opaque) shownLeft = 0, shownTop = 0, shownRight = width, shownBottom = height;
    if (shownRight <= shownLeft) shownLeft = shownRight = shownTop = shownBottom = 0;
    shownLeft_ = shownLeft, shownTop_ = shownTop, shownRight_ = shownRight, shownBottom_ = shownBottom;
    key_ = key.Bytes();
    valid_ = true;
    return true;
}

void PixelLayer::KeepPixels(const uint8_t* data, UINT stride, int& shownLeft, int& shownTop, int& shownRight,
                            int& shownBottom) {
    const int width = width_, height = height_;
    const bool opaque = opaque_;
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        uint8_t* to = pixels_.data() + size_t(y) * row;
        std::memcpy(to, data + size_t(y) * stride, row);
        // A target that ignores alpha leaves it undefined.
        if (opaque) {
            for (size_t x = 3; x < row; x += 4) to[x] = 255;
            continue;
        }
        const uint32_t* p = reinterpret_cast<const uint32_t*>(to);
        int x0 = 0;
        while (x0 < width && !(p[x0] >> 24)) ++x0;
        if (x0 == width) continue;
        int x1 = width;
        while (x1 > x0 && !(p[x1 - 1] >> 24)) --x1;
        shownLeft = std::min(shownLeft, x0), shownRight = std::max(shownRight, x1);
        shownTop = std::min(shownTop, y), shownBottom = y + 1;
    }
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
    if (x1 <= x0) return;
    for (int y = y0; y < y1; ++y)
        std::memcpy(picture.data + size_t(y) * picture.stride + size_t(x0) * 4,
                    layer.data + size_t(y - top_) * layer.stride + size_t(x0 - left_) * 4, size_t(x1 - x0) * 4);
}

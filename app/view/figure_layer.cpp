/*
 * Draws figures with Direct2D into a transparent WIC bitmap, copies the pixels into its own memory
 * and blends them over a picture on the CPU. Update decides whether the kept pixels still serve,
 * and otherwise draws, reads back and measures the part that shows. BlendOnto then needs just that
 * memory, and does nothing unless the last Update succeeded.
 */
#include "app/view/figure_layer.h"

#include <algorithm>
#include <cstring>

// The size is recorded last, so a failure leaves it at zero and the next Update tries again.
bool FigureLayer::MakeTarget(int width, int height) {
    Reset();
    D2DManager& d2d = D2DManager::GetInstance();
    if (!d2d.wicFactory || !d2d.d2dFactory) return false;
    HRESULT hr = d2d.wicFactory->CreateBitmap(UINT(width), UINT(height), GUID_WICPixelFormat32bppPBGRA,
                                              WICBitmapCacheOnLoad, bitmap_.receive());
    if (FAILED(hr)) {
        LogD2DFailure(L"CreateBitmap", hr);
        return false;
    }
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
    hr = d2d.d2dFactory->CreateWicBitmapRenderTarget(bitmap_.get(), props, target_.receive());
    if (SUCCEEDED(hr)) hr = target_->CreateSolidColorBrush(D2D1::ColorF(0.0f, 0.0f, 0.0f, 1.0f), brush_.receive());
    if (FAILED(hr)) {
        LogD2DFailure(L"CreateWicBitmapRenderTarget", hr);
        Reset();
        return false;
    }
    // ClearType needs an opaque target to blend with; the layer has none.
    target_->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    width_ = width;
    height_ = height;
    pixels_.assign(size_t(width) * size_t(height) * 4, 0);
    return true;
}

// Leaves an empty layer that BlendOnto skips; the draw count is kept.
void FigureLayer::Reset() {
    brush_.reset();
    target_.reset();
    bitmap_.reset();
    width_ = height_ = 0;
    pixels_.clear();
    left_ = top_ = right_ = bottom_ = 0;
    key_.clear();
    valid_ = false;
}

bool FigureLayer::Update(int width, int height, const std::string& key, bool always, const Draw& draw) {
    if (width <= 0 || height <= 0) {
        Reset();
        return false;
    }
    if (valid_ && !always && width == width_ && height == height_ && key == key_) return true;
    if ((width != width_ || height != height_ || !target_) && !MakeTarget(width, height)) return false;
    // Marked empty before drawing, so any failure below leaves nothing to blend.
    valid_ = false;
    right_ = left_;
    ++draws_;
    target_->BeginDraw();
    target_->SetTransform(D2D1::Matrix3x2F::Identity());
    // The target is reused between drawings, so the old figures must be wiped.
    target_->Clear(D2D1::ColorF(0.0f, 0.0f, 0.0f, 0.0f));
    draw(target_.get(), brush_.get());
    const HRESULT hr = target_->EndDraw();
    if (FAILED(hr)) {
        LogD2DFailure(L"EndDraw", hr);
        // Not trusted again: the next paint makes a new target.
        Reset();
        return false;
    }
    const WICRect all{0, 0, width, height};
    halvex::ComPtr<IWICBitmapLock> lock;
    UINT stride = 0, size = 0;
    BYTE* data = nullptr;
    // The bitmap's rows may be padded beyond width x 4 bytes, so rows are copied one by one.
    if (FAILED(bitmap_->Lock(&all, WICBitmapLockRead, lock.receive())) || FAILED(lock->GetStride(&stride)) ||
        FAILED(lock->GetDataPointer(&size, &data)) || !data || stride < UINT(width) * 4)
        return false;
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + size_t(y) * stride;
        std::memcpy(pixels_.data() + size_t(y) * size_t(width) * 4, row, size_t(width) * 4);
        // Read as a little-endian number, a pixel has its alpha in the top byte.
        const uint32_t* p = reinterpret_cast<const uint32_t*>(row);
        int x0 = 0;
        while (x0 < width && !(p[x0] >> 24)) ++x0;
        if (x0 == width) continue;
        int x1 = width;
        while (x1 > x0 && !(p[x1 - 1] >> 24)) --x1;
        // If row 10 shows columns 20 to 29 and row 12 columns 25 to 39, the bounds become left 20,
        // right 40, top 10, bottom 13.
        left = std::min(left, x0), right = std::max(right, x1);
        top = std::min(top, y), bottom = y + 1;
    }
    // An entirely clear layer is still valid and kept, with empty bounds.
    if (right <= left) left = right = top = bottom = 0;
    left_ = left, top_ = top, right_ = right, bottom_ = bottom;
    key_ = key;
    valid_ = true;
    return true;
}

void FigureLayer::BlendOnto(const PixelRows& picture) const {
    if (!valid_ || right_ <= left_ || bottom_ <= top_) return;
    const size_t stride = size_t(width_) * 4;
    // Starts at the first shown pixel: at width 100, left 20 and top 10, that is byte 4080.
    const ConstPixelRows shown{pixels_.data() + size_t(top_) * stride + size_t(left_) * 4, right_ - left_,
                               bottom_ - top_, stride};
    BlendOver(picture, shown, left_, top_);
}

#pragma once
// A Direct2D target over a WIC bitmap for the charts' drawing tests, read back pixel by pixel.
#include "app/d2dui/d2d_manager.h"
#include "app/foundation/value_types.h"

#include <vector>

class WicTarget {
public:
    // opaque: the target ignores alpha, as a chart's opaque layers do; else premultiplied.
    WicTarget(UINT w, UINT h, bool opaque = false) : width_(w), height_(h) {
        D2DManager& m = D2DManager::GetInstance();
        m.wicFactory->CreateBitmap(w, h, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, bitmap_.receive());
        const auto props = D2D1::RenderTargetProperties(
            D2D1_RENDER_TARGET_TYPE_DEFAULT,
            D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM,
                              opaque ? D2D1_ALPHA_MODE_IGNORE : D2D1_ALPHA_MODE_PREMULTIPLIED));
        m.d2dFactory->CreateWicBitmapRenderTarget(bitmap_.get(), props, target_.receive());
        target_->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush_.receive());
    }
    ID2D1RenderTarget* t() { return target_.get(); }
    ID2D1SolidColorBrush* b() { return brush_.get(); }
    // Red, green, blue of a pixel.
    CLR At(UINT x, UINT y) {
        WICRect r{0, 0, static_cast<INT>(width_), static_cast<INT>(y + 1)};
        std::vector<BYTE> rows(size_t(width_) * 4 * (y + 1));
        bitmap_->CopyPixels(&r, width_ * 4, static_cast<UINT>(rows.size()), rows.data());
        const BYTE* p = &rows[(size_t(y) * width_ + x) * 4];
        return CLR(p[2], p[1], p[0]);
    }
    // Every pixel, blue, green, red, alpha, row by row.
    std::vector<BYTE> Pixels() {
        std::vector<BYTE> all(size_t(width_) * 4 * height_);
        bitmap_->CopyPixels(nullptr, width_ * 4, static_cast<UINT>(all.size()), all.data());
        return all;
    }

private:
    UINT width_, height_;
    halvex::ComPtr<IWICBitmap> bitmap_;
    halvex::ComPtr<ID2D1RenderTarget> target_;
    halvex::ComPtr<ID2D1SolidColorBrush> brush_;
};

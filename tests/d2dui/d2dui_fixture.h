#pragma once
// Shared helpers of the toolkit tests: a WIC bitmap target whose pixels can be
// read back (exact under Wine), fixed text sizes, and message pumping.
#include "app/d2dui/d2d_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

// A 32bpp WIC bitmap with a Direct2D target on it.
class WicTarget {
public:
    WicTarget(UINT width, UINT height) {
        D2DManager& m = D2DManager::GetInstance();
        HRESULT hr = m.wicFactory->CreateBitmap(width, height, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad,
                                                bitmap.receive());
        EXPECT_HRESULT_SUCCEEDED(hr);
        auto props = D2D1::RenderTargetProperties(
            D2D1_RENDER_TARGET_TYPE_DEFAULT,
            D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f, 96.0f);
        hr = m.d2dFactory->CreateWicBitmapRenderTarget(bitmap.get(), props, target.receive());
        EXPECT_HRESULT_SUCCEEDED(hr);
        if (target) target->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush.receive());
    }

    // (r, g, b) of one pixel.
    std::array<int, 3> Pixel(UINT x, UINT y) {
        WICRect rect{static_cast<INT>(x), static_cast<INT>(y), 1, 1};
        BYTE bgra[4] = {};
        bitmap->CopyPixels(&rect, 4, 4, bgra);
        return {bgra[2], bgra[1], bgra[0]};
    }

    ComPtr<IWICBitmap> bitmap;
    ComPtr<ID2D1RenderTarget> target;
    ComPtr<ID2D1SolidColorBrush> brush;
};

inline std::array<int, 3> Rgb(int r, int g, int b) { return {r, g, b}; }

// Text is 8 pixels a character and 16 high, whatever the font.
inline void UseFixedTextSizes() {
    D2DManager::GetInstance().SetMeasureOverride([](const CString& text, const CString&, float, int) {
        return TextSize{8 * text.GetLength(), 16};
    });
}

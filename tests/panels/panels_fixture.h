#pragma once
// Shared by the panels' window tests: a hidden parent, a WIC target whose pixels can be read back, text sizes
// that do not depend on fonts, and a handler that records what it hears.
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_control.h"
#include "mfc/wnd.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

struct PanelParent : CWnd {
    BOOL Make(int width, int height) {
        return CreateEx(0, nullptr, L"panels", WS_POPUP, CRect(0, 0, width, height), nullptr, 0);
    }
};

class WicCanvas {
public:
    WicCanvas(UINT width, UINT height) : width_(width), height_(height) {
        D2DManager& m = D2DManager::GetInstance();
        EXPECT_HRESULT_SUCCEEDED(m.wicFactory->CreateBitmap(width, height, GUID_WICPixelFormat32bppPBGRA,
                                                            WICBitmapCacheOnLoad, bitmap.receive()));
        auto props = D2D1::RenderTargetProperties(
            D2D1_RENDER_TARGET_TYPE_DEFAULT,
            D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f, 96.0f);
        EXPECT_HRESULT_SUCCEEDED(m.d2dFactory->CreateWicBitmapRenderTarget(bitmap.get(), props, target.receive()));
        if (target) target->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush.receive());
    }
    void Begin(D2D1_COLOR_F clear = D2D1::ColorF(0, 0, 0, 1)) {
        target->BeginDraw();
        target->Clear(clear);
    }
    void End() { EXPECT_HRESULT_SUCCEEDED(target->EndDraw()); }
    std::array<int, 3> Pixel(UINT x, UINT y) {
        WICRect rect{static_cast<INT>(x), static_cast<INT>(y), 1, 1};
        BYTE bgra[4] = {};
        bitmap->CopyPixels(&rect, 4, 4, bgra);
        return {bgra[2], bgra[1], bgra[0]};
    }
    // Pixels of a rectangle that are not the background (black).
    int LitPixels(UINT left, UINT top, UINT right, UINT bottom, int threshold = 60) {
        int lit = 0;
        for (UINT y = top; y < bottom && y < height_; ++y)
            for (UINT x = left; x < right && x < width_; ++x) {
                auto p = Pixel(x, y);
                lit += (p[0] + p[1] + p[2]) > threshold;
            }
        return lit;
    }

    ComPtr<IWICBitmap> bitmap;
    ComPtr<ID2D1RenderTarget> target;
    ComPtr<ID2D1SolidColorBrush> brush;

private:
    UINT width_, height_;
};

inline std::array<int, 3> Rgb(int r, int g, int b) { return {r, g, b}; }

struct RecordingHandler : ID2DUIEventHandler {
    std::vector<std::string> calls;
    void onCheckBtnClk(int id, int state) override {
        calls.push_back("check " + std::to_string(id) + " " + std::to_string(state));
    }
    void onComboSel(int id, int index) override {
        calls.push_back("combo " + std::to_string(id) + " " + std::to_string(index));
    }
};

// Pumps until the condition holds or about two seconds have passed.
template <class Done>
bool PumpUntil(Done done) {
    for (int i = 0; i < 200 && !done(); ++i) AfxPumpFor(10);
    return done();
}

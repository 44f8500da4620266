// Direct2D drawn from several threads at once, as the window thread, the charts' threads and the writers of
// pictures draw: every thread's layers come out as it drew them, windows make their targets meanwhile, and nothing
// crashes.
#include "app/d2dui/d2dui_core.h"
#include "app/figures/pixel_layer.h"
#include "mfc/controls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// The colour each thread fills its layers with; a bitmap goes in the corner, as a picture's image does.
constexpr uint32_t kColours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
constexpr int kLayersEach = 30;

// Draws `count` layers in `colour` as a writer does, counting those that failed or came out wrong.
void DrawLayers(uint32_t colour, int count, std::atomic<int>& wrong, std::atomic<int>& failed) {
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    const std::vector<uint32_t> corner(16 * 16, 0xFF808080u);
    for (int i = 0; i < count; ++i) {
        // A new target each time, of another size, as a writer makes one for every picture size.
        PixelLayer layer;
        const int width = 40 + i % 17, height = 30;
        const D2D1_COLOR_F fill = D2D1::ColorF(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                                               (colour & 0xFF) / 255.0f, 1.0f);
        const bool drawn = layer.Update(
            D2D1::RectF(0, 0, float(width), float(height)), LayerKey().Add(i), true, fill,
            [&](ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, D2D1_POINT_2F) {
                brush->SetColor(fill);
                target->FillRectangle(D2D1::RectF(0, 0, float(width), float(height)), brush);
                const D2D1_BITMAP_PROPERTIES props =
                    D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE));
                halvex::ComPtr<ID2D1Bitmap> bitmap;
                if (FAILED(target->CreateBitmap(D2D1::SizeU(16, 16), corner.data(), 16 * 4, &props, bitmap.receive())))
                    return;
                const D2D1_RECT_F place = D2D1::RectF(0, 0, 16, 16);
                target->DrawBitmap(bitmap.get(), &place, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
            });
        if (!drawn) {
            ++failed;
            continue;
        }
        std::vector<uint32_t> picture(size_t(width) * height, 0);
        layer.PutOnto({reinterpret_cast<uint8_t*>(picture.data()), width, height, size_t(width) * 4});
        if (picture[size_t(20) * width + width - 5] != colour || picture[size_t(5) * width + 5] != 0xFF808080u) ++wrong;
    }
    if (com) CoUninitialize();
}

TEST(DrawingThreads, LayersDrawnOnSeveralThreadsAtOnceComeOutAsEachDrewThem) {
    std::atomic<int> wrong{0}, failed{0};
    std::vector<std::thread> threads;
    for (const uint32_t colour : kColours)
        threads.emplace_back([&, colour] { DrawLayers(colour, kLayersEach, wrong, failed); });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failed.load(), 0) << "layers that could not be drawn";
    EXPECT_EQ(wrong.load(), 0) << "layers that show another thread's drawing or none";
}

// A window that paints one colour through the paint protocol, in bands on a target of its own, a whole frame and
// then a small part (as a button that changed its look).
struct Host : CStatic, D2DUICore {
    void OnPaint() override {
        CPaintDC dc(m_hWnd);
        PaintFramePart(dc.m_ps.rcPaint, true, [](ID2D1RenderTarget* t, D2D1_RECT_F, D2D1_POINT_2F) {
            t->BeginDraw();
            t->Clear(D2D1::ColorF(0.2f, 0.4f, 0.6f, 1.0f));
            return t->EndDraw();
        });
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT, int cx, int cy) override { ResizeTargets(cx, cy); }
};

struct Parent : CWnd {
    BOOL Make(int x) { return CreateEx(0, nullptr, L"host", WS_POPUP, CRect(x, 0, x + 400, 300), nullptr, 0); }
};

// Windows opened, resized and painted on threads of their own while writers draw their layers, over and over:
// every target, a window's too, is made while nothing else draws.
TEST(DrawingThreads, WindowsMakeTheirTargetsWhileWritersDraw) {
    constexpr int kWindowsEach = 10;
    std::atomic<int> wrong{0}, failed{0}, unpainted{0};
    std::atomic<bool> windowsDone{false};
    std::vector<std::thread> writers, windows;
    for (const uint32_t colour : {kColours[0], kColours[1]})
        writers.emplace_back([&, colour] {
            while (!windowsDone) DrawLayers(colour, 5, wrong, failed);
        });
    for (int w = 0; w < 2; ++w) {
        windows.emplace_back([&, w] {
            for (int i = 0; i < kWindowsEach; ++i) {
                Parent parent;
                Host host;
                if (!parent.Make(w * 420) || !host.Create(L"", WS_VISIBLE, CRect(0, 0, 200, 100), &parent)) {
                    ++unpainted;
                    continue;
                }
                parent.SetWindowPos(nullptr, 0, 0, 0, 0,
                                    SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
                host.CreateRenderTargets(&host);
                for (int size = 0; size < 4; ++size) {
                    // Another size: the off-screen target is made again at the paint.
                    host.SetWindowPos(nullptr, 0, 0, 200 + 20 * size + i, 100 + 10 * size, SWP_NOZORDER | SWP_NOMOVE);
                    host.Invalidate(FALSE);
                    host.UpdateWindow();
                    const RECT part{4, 4, 14 + size, 14};
                    host.InvalidateRect(&part, FALSE);
                    host.UpdateWindow();
                }
                HDC dc = GetDC(host.m_hWnd);
                if (GetPixel(dc, 100, 50) != RGB(51, 102, 153) || GetPixel(dc, 6, 6) != RGB(51, 102, 153)) ++unpainted;
                ReleaseDC(host.m_hWnd, dc);
                host.DestroyWindow();
                parent.DestroyWindow();
            }
        });
    }
    for (std::thread& thread : windows) thread.join();
    windowsDone = true;
    for (std::thread& thread : writers) thread.join();
    EXPECT_EQ(unpainted.load(), 0) << "windows that did not show their paint";
    EXPECT_EQ(failed.load(), 0) << "layers that could not be drawn";
    EXPECT_EQ(wrong.load(), 0) << "layers that show another thread's drawing or none";
}

}  // namespace

// Direct2D drawn from several threads at once, as the window thread, the charts' threads and the writers of
// pictures draw: every thread's layers come out as it drew them, and nothing crashes.
#include "app/figures/pixel_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// The colour each thread fills its layers with; a bitmap goes in the corner, as a picture's image does.
constexpr uint32_t kColours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
constexpr int kLayersEach = 30;

TEST(DrawingThreads, LayersDrawnOnSeveralThreadsAtOnceComeOutAsEachDrewThem) {
    std::atomic<int> wrong{0}, failed{0};
    std::vector<std::thread> threads;
    for (const uint32_t colour : kColours) {
        threads.emplace_back([&, colour] {
            const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
            const std::vector<uint32_t> corner(16 * 16, 0xFF808080u);
            for (int i = 0; i < kLayersEach; ++i) {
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
                        const D2D1_BITMAP_PROPERTIES props = D2D1::BitmapProperties(
                            D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE));
                        halvex::ComPtr<ID2D1Bitmap> bitmap;
                        if (FAILED(target->CreateBitmap(D2D1::SizeU(16, 16), corner.data(), 16 * 4, &props,
                                                        bitmap.receive())))
                            return;
                        const D2D1_RECT_F place = D2D1::RectF(0, 0, 16, 16);
                        target->DrawBitmap(bitmap.get(), &place, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                                           nullptr);
                    });
                if (!drawn) {
                    ++failed;
                    continue;
                }
                std::vector<uint32_t> picture(size_t(width) * height, 0);
                layer.PutOnto({reinterpret_cast<uint8_t*>(picture.data()), width, height, size_t(width) * 4});
                if (picture[size_t(20) * width + width - 5] != colour || picture[size_t(5) * width + 5] != 0xFF808080u)
                    ++wrong;
            }
            if (com) CoUninitialize();
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failed.load(), 0) << "layers that could not be drawn";
    EXPECT_EQ(wrong.load(), 0) << "layers that show another thread's drawing or none";
}

}  // namespace

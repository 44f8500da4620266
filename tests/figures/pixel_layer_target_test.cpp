// A layer drawn by Direct2D keeps its target only while it is drawn again and again: left alone, it lets the
// target go, still shows what it drew, and draws anew, where and as it should, once what it shows changes.
#include "app/figures/pixel_layer.h"

#include "app/d2dui/d2d_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kW = 40, kH = 30;

// A square of colour in the layer's own corner, at the pane's coordinates (the layer is translated).
PixelLayer::Drawing Square(D2D1_COLOR_F colour, D2D1_RECT_F square) {
    return [colour, square](ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, D2D1_POINT_2F) {
        brush->SetColor(colour);
        target->FillRectangle(square, brush);
    };
}

std::vector<uint32_t> Laid(const PixelLayer& layer) {
    std::vector<uint32_t> picture(size_t(kW) * kH, 0xFF000000u);
    layer.PutOnto({reinterpret_cast<uint8_t*>(picture.data()), kW, kH, size_t(kW) * 4});
    return picture;
}

uint32_t At(const std::vector<uint32_t>& picture, int x, int y) { return picture[size_t(y) * kW + size_t(x)]; }

}  // namespace

TEST(PixelLayerTarget, ALayerLeftAloneLetsItsTargetGoAndKeepsShowingWhatItDrew) {
    const D2D1_RECT_F area = D2D1::RectF(10, 5, 30, 25);
    const D2D1_COLOR_F red = D2D1::ColorF(1, 0, 0, 1), blue = D2D1::ColorF(0, 0, 1, 1);
    const auto transparent = D2D1::ColorF(0, 0, 0, 0);

    struct Case {
        const char* name;
        DWORD keptMs;
        bool heldAfterwards;
    } cases[] = {
        {"drawn again within its time: keeps it", 60000, true},
        {"not drawn for its time: lets it go", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelLayer layer(PixelLayer::Kind::Shapes, c.keptMs);
        ASSERT_TRUE(layer.Update(area, LayerKey().Add(1), false, transparent, Square(red, D2D1::RectF(12, 7, 20, 15))));
        ASSERT_TRUE(layer.HoldsTarget());
        const std::vector<uint32_t> drawn = Laid(layer);
        EXPECT_EQ(At(drawn, 15, 10), 0xFFFF0000u);
        EXPECT_EQ(At(drawn, 25, 20), 0xFF000000u) << "where the layer shows nothing";

        // The same key: nothing to draw.
        ASSERT_TRUE(layer.Update(area, LayerKey().Add(1), false, transparent, Square(blue, D2D1::RectF(0, 0, 40, 30))));
        EXPECT_EQ(layer.HoldsTarget(), c.heldAfterwards);
        EXPECT_EQ(layer.Redraws(), 1);
        EXPECT_EQ(Laid(layer), drawn) << "what the layer drew, target or none";

        // Another key: drawn anew, on a new target if it let the old one go, at the same place.
        ASSERT_TRUE(layer.Update(area, LayerKey().Add(2), false, transparent, Square(blue, D2D1::RectF(22, 17, 28, 23))));
        EXPECT_TRUE(layer.HoldsTarget());
        EXPECT_EQ(layer.Redraws(), 2);
        const std::vector<uint32_t> again = Laid(layer);
        EXPECT_EQ(At(again, 15, 10), 0xFF000000u) << "the first square is gone";
        EXPECT_EQ(At(again, 25, 20), 0xFF0000FFu);
        EXPECT_EQ(At(again, 9, 20), 0xFF000000u) << "left of the layer";
    }
}

// A pane makes its bitmaps (its icons, its labels) on its own off-screen target and its controls draw them into
// its layers: the layers' device context must take what that target made.
TEST(PixelLayerTarget, ALayerDrawsABitmapMadeOnAPanesOwnTarget) {
    D2DManager& d2d = D2DManager::GetInstance();
    ComPtr<IWICBitmap> panePixels;
    ComPtr<ID2D1RenderTarget> pane;
    ASSERT_HRESULT_SUCCEEDED(
        d2d.wicFactory->CreateBitmap(8, 8, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, panePixels.receive()));
    ASSERT_HRESULT_SUCCEEDED(d2d.d2dFactory->CreateWicBitmapRenderTarget(
        panePixels.get(),
        D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                     D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE)),
        pane.receive()));
    const uint32_t green[16] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u,
                                0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u,
                                0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    ComPtr<ID2D1Bitmap> icon;
    ASSERT_HRESULT_SUCCEEDED(pane->CreateBitmap(
        D2D1::SizeU(4, 4), green, 16,
        D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED)),
        icon.receive()));

    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque layer" : "transparent layer");
        PixelLayer layer;
        ASSERT_TRUE(layer.Update(D2D1::RectF(10, 5, 30, 25), LayerKey().Add(1), opaque, D2D1::ColorF(0, 0, 1, 1),
                                 [&](ID2D1RenderTarget* target, ID2D1SolidColorBrush*, D2D1_POINT_2F) {
                                     target->DrawBitmap(icon.get(), D2D1::RectF(12, 7, 20, 15), 1.0f,
                                                        D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
                                 }));
        const std::vector<uint32_t> laid = Laid(layer);
        EXPECT_EQ(At(laid, 15, 10), 0xFF00FF00u) << "the pane's bitmap";
        EXPECT_EQ(At(laid, 25, 20), opaque ? 0xFF0000FFu : 0xFF000000u) << "beside it";
    }
}

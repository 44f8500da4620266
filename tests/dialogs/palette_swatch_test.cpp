#include "dialog_driver.h"

#include "d2dui_fixture.h"

#include <gtest/gtest.h>

namespace {

int Brightness(const std::array<int, 3>& p) { return p[0] + p[1] + p[2]; }

// The swatch of a palette combo runs through the reversed table (inverted palettes), dimmed while disabled.
TEST(PaletteSwatch, ItemsShowTheReversedGradientAndADisabledComboIsDimmed) {
    ThermalCamera& cam = CameraEnv::Camera();
    WicTarget canvas(200, 30);
    ASSERT_TRUE(canvas.target);
    IPaletteComboHandler painter(&cam, 1010);
    D2DUIButton item;
    item.id = 1;  // Grey: black to white in its normal order
    item.rect = RectF(0.0f, 0.0f, 200.0f, 30.0f);
    item.fontFace = L"Arial";
    canvas.target->BeginDraw();
    canvas.target->Clear(D2D1::ColorF(0, 0, 0, 1));
    painter.DrawItem(&item, canvas.target.get(), canvas.brush.get());
    ASSERT_HRESULT_SUCCEEDED(canvas.target->EndDraw());
    const int start = Brightness(canvas.Pixel(12, 6)), end = Brightness(canvas.Pixel(48, 24));
    EXPECT_GT(start, end + 300) << "start " << start << " end " << end;

    // The same swatch at opacity 0.3 over black.
    WicTarget dim(200, 30);
    dim.target->BeginDraw();
    dim.target->Clear(D2D1::ColorF(0, 0, 0, 1));
    DrawPaletteSwatch(dim.target.get(), &cam, 1, 1, RectF(10.0f, 5.0f, 50.0f, 25.0f), 0.3f);
    ASSERT_HRESULT_SUCCEEDED(dim.target->EndDraw());
    const int dimmed = Brightness(dim.Pixel(12, 6));
    EXPECT_NEAR(dimmed, start * 0.3, 40) << "full " << start << " dimmed " << dimmed;
}

// A combo's painter draws its items again and again on one target: each swatch, drawn from what the painter keeps,
// shows what a swatch drawn afresh shows, in whichever palette and place the item has at that paint.
TEST(PaletteSwatch, KeptSwatchesFollowEachItemsPaletteAndPlace) {
    ThermalCamera& cam = CameraEnv::Camera();
    IPaletteComboHandler painter(&cam, 1010);
    WicTarget canvas(300, 30);
    ASSERT_TRUE(canvas.target);
    D2DUIButton item;
    item.fontFace = L"Arial";
    const struct {
        int palette;
        float left;
    } paints[] = {{1, 0.0f}, {1, 100.0f}, {0, 100.0f}, {1, 200.0f}, {0, 0.0f}};
    for (const auto& p : paints) {
        SCOPED_TRACE(testing::Message() << "palette " << p.palette << " at " << p.left);
        item.id = p.palette;
        item.rect = RectF(p.left, 0.0f, p.left + 100.0f, 30.0f);
        canvas.target->BeginDraw();
        canvas.target->Clear(D2D1::ColorF(0, 0, 0, 1));
        painter.DrawItem(&item, canvas.target.get(), canvas.brush.get());
        ASSERT_HRESULT_SUCCEEDED(canvas.target->EndDraw());
        WicTarget fresh(300, 30);
        fresh.target->BeginDraw();
        fresh.target->Clear(D2D1::ColorF(0, 0, 0, 1));
        DrawPaletteSwatch(fresh.target.get(), &cam, p.palette, 1, RectF(p.left + 10, 5.0f, p.left + 50, 25.0f), 1.0f);
        ASSERT_HRESULT_SUCCEEDED(fresh.target->EndDraw());
        for (const auto& [x, y] : {std::pair{12, 6}, {30, 15}, {48, 24}}) {
            const UINT px = UINT(p.left) + x, py = y;
            EXPECT_EQ(canvas.Pixel(px, py), fresh.Pixel(px, py)) << x << "," << y;
        }
    }
}

}  // namespace

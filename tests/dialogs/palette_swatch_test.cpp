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

}  // namespace

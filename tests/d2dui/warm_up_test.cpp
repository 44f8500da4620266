// The start-up frame is drawn on a thread of its own; Wine's Direct2D garbles or faults when two threads draw on
// one factory's device at once, so a pane is painted only after Finish: it then keeps exactly its own pixels.
#include "app/d2dui/d2d_warm_up.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

namespace {

void PaintPane(WicTarget& pane) {
    ID2D1RenderTarget* t = pane.target.get();
    t->BeginDraw();
    t->Clear(D2D1::ColorF(0.0f, 0.0f, 1.0f, 1.0f));
    pane.brush->SetColor(D2D1::ColorF(1.0f, 0.0f, 0.0f, 1.0f));
    t->FillRectangle(D2D1::RectF(10, 10, 50, 50), pane.brush.get());
    pane.brush->SetColor(D2D1::ColorF(0.0f, 1.0f, 0.0f, 1.0f));
    t->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(60, 10, 110, 50), 6, 6), pane.brush.get());
    EXPECT_HRESULT_SUCCEEDED(t->EndDraw());
}

TEST(D2DWarmUp, PanesPaintedAfterFinishKeepTheirOwnPixels) {
    WicTarget pane(120, 60);
    ASSERT_TRUE(pane.target);
    struct Probe {
        UINT x, y;
        std::array<int, 3> rgb;
    };
    const Probe probes[] = {{2, 2, Rgb(0, 0, 255)}, {30, 30, Rgb(255, 0, 0)}, {85, 30, Rgb(0, 255, 0)},
                            {115, 55, Rgb(0, 0, 255)}};
    for (int round = 0; round < 12; ++round) {
        D2DWarmUp warmUp;
        warmUp.Start();
        // Started again while under way: still the one frame.
        warmUp.Start();
        warmUp.Finish();
        for (int paint = 0; paint < 20; ++paint) {
            PaintPane(pane);
            for (const Probe& p : probes)
                EXPECT_EQ(pane.Pixel(p.x, p.y), p.rgb) << "round " << round << " at " << p.x << "," << p.y;
        }
    }
}

}  // namespace

// Gradients kept from paint to paint: the same brush while target and colours stay, a new one when either changes,
// and every use drawn along its own line.
#include "app/d2dui/d2dui_kept_gradient.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool Near(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance = 3) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

// Fills the rectangle with the kept gradient running left to right across it.
ID2D1LinearGradientBrush* FillAcross(WicTarget& t, KeptLinearGradient& kept, const GradientColours& colours,
                                     const D2D1_RECT_F& r) {
    ID2D1LinearGradientBrush* brush =
        kept.Get(t.target.get(), colours,
                 D2D1::LinearGradientBrushProperties(D2D1::Point2F(r.left, r.top), D2D1::Point2F(r.right, r.top)));
    if (brush) t.target->FillRectangle(r, brush);
    return brush;
}

TEST(KeptLinearGradient, KeptWhileTargetAndColoursStayAndMadeAgainWhenEitherChanges) {
    const GradientColours redToBlue{CLR(255, 0, 0), CLR(0, 0, 255)};
    const GradientColours greenToBlack{CLR(0, 255, 0), CLR(0, 0, 0)};
    KeptLinearGradient kept;
    WicTarget first(200, 20);
    first.target->BeginDraw();
    // Two uses in one paint and one in the next: one brush, each use along its own line.
    ComPtr<ID2D1LinearGradientBrush> made(FillAcross(first, kept, redToBlue, D2D1::RectF(0, 0, 100, 20)));
    ASSERT_TRUE(made);
    made->AddRef();
    EXPECT_EQ(FillAcross(first, kept, redToBlue, D2D1::RectF(100, 0, 200, 20)), made.get());
    ASSERT_HRESULT_SUCCEEDED(first.target->EndDraw());
    for (int x : {2, 102}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(Near(first.Pixel(x, 10), Rgb(255, 0, 0), 15)) << "each rectangle starts red";
        EXPECT_TRUE(Near(first.Pixel(x + 96, 10), Rgb(0, 0, 255), 15)) << "and ends blue";
    }
    first.target->BeginDraw();
    EXPECT_EQ(FillAcross(first, kept, redToBlue, D2D1::RectF(0, 0, 200, 20)), made.get()) << "the next paint";

    // New colours on the same target: a new brush, drawn in the new colours.
    ID2D1LinearGradientBrush* recoloured = FillAcross(first, kept, greenToBlack, D2D1::RectF(0, 0, 200, 20));
    ASSERT_HRESULT_SUCCEEDED(first.target->EndDraw());
    EXPECT_NE(recoloured, made.get());
    EXPECT_TRUE(Near(first.Pixel(2, 10), Rgb(0, 255, 0), 15));
    EXPECT_TRUE(Near(first.Pixel(197, 10), Rgb(0, 0, 0), 15));

    // Another target (a lost device, a resize): made again there.
    made.reset(recoloured);
    made->AddRef();
    WicTarget second(200, 20);
    second.target->BeginDraw();
    EXPECT_NE(FillAcross(second, kept, greenToBlack, D2D1::RectF(0, 0, 200, 20)), made.get());
    ASSERT_HRESULT_SUCCEEDED(second.target->EndDraw());
    EXPECT_TRUE(Near(second.Pixel(2, 10), Rgb(0, 255, 0), 15));
}

}  // namespace

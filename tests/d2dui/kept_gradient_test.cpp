// Gradients kept from paint to paint: the same brush while target and colours stay, a new one when either changes,
// and every use drawn along its own line.
#include "app/d2dui/d2dui_kept_gradient.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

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

// A palette's 256 stops, bunched unevenly along the line as a non-linear level mapping puts them.
std::vector<D2D1_GRADIENT_STOP> PaletteStops(int shift) {
    std::vector<D2D1_GRADIENT_STOP> stops(256);
    for (int i = 0; i < 256; ++i) {
        const float f = float(i) / 255.0f;
        stops[size_t(i)].position = f * f;
        stops[size_t(i)].color = D2D1::ColorF(float((i + shift) % 256) / 255.0f, float(255 - i) / 255.0f,
                                              float((i * 7) % 256) / 255.0f, 1.0f);
    }
    return stops;
}

// Each column of the fill is the colour Direct2D's gradient brush over the same stops gives that column, on
// lines that start and end mid-pixel, run backwards or have no length, and a plot that starts mid-pixel; new stops
// on the same target show at once.
TEST(KeptColumnFill, ColumnsShowWhatTheGradientBrushDraws) {
    const struct {
        float x0, x1, left, right;
    } cases[] = {{20.3f, 270.7f, 0.0f, 300.0f},
                 {250.0f, 40.5f, 10.4f, 290.6f},
                 {120.0f, 120.0f, 0.0f, 300.0f},
                 {-50.0f, 400.0f, 30.0f, 200.0f}};
    KeptColumnFill kept;
    WicTarget t(300, 20);
    for (int shift : {0, 128}) {
        const std::vector<D2D1_GRADIENT_STOP> stops = PaletteStops(shift);
        ComPtr<ID2D1GradientStopCollection> collection;
        ASSERT_HRESULT_SUCCEEDED(t.target->CreateGradientStopCollection(stops.data(), 256, collection.receive()));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "shift " << shift << ", line " << c.x0 << ".." << c.x1);
            const auto line =
                D2D1::LinearGradientBrushProperties(D2D1::Point2F(c.x0, 5.0f), D2D1::Point2F(c.x1, 5.0f));
            ComPtr<ID2D1LinearGradientBrush> gradient;
            ASSERT_HRESULT_SUCCEEDED(t.target->CreateLinearGradientBrush(line, collection.get(), gradient.receive()));
            t.target->BeginDraw();
            t.target->Clear(D2D1::ColorF(0, 0, 0, 1));
            t.target->FillRectangle(D2D1::RectF(c.left, 0.0f, c.right, 10.0f), gradient.get());
            ID2D1BitmapBrush* columns = kept.Get(t.target.get(), stops.data(), 256, line, c.left, c.right);
            ASSERT_TRUE(columns);
            t.target->FillRectangle(D2D1::RectF(c.left, 10.0f, c.right, 20.0f), columns);
            ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
            int off = 0;
            for (UINT x = UINT(std::ceil(c.left)); x < UINT(c.right); ++x)
                if (!Near(t.Pixel(x, 5), t.Pixel(x, 15), 2) && ++off <= 3)
                    ADD_FAILURE() << "column " << x << ": gradient " << t.Pixel(x, 5)[0] << "," << t.Pixel(x, 5)[1]
                                  << "," << t.Pixel(x, 5)[2] << " columns " << t.Pixel(x, 15)[0] << ","
                                  << t.Pixel(x, 15)[1] << "," << t.Pixel(x, 15)[2];
            EXPECT_EQ(off, 0);
        }
    }
}

}  // namespace

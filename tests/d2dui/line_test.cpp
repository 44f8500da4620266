// FillLine against the DrawLine it stands in for: every pixel of a small WIC target must match.
#include "app/d2dui/d2dui_line.h"
#include "app/d2dui/d2dui_path_cache.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT kSize = 24;

// Draws one line on a white target by either route. Everything but the call under test is the
// same, so a differing pixel can only come from FillLine.
void Draw(WicTarget& w, bool filled, D2D1_POINT_2F a, D2D1_POINT_2F e, float width, ID2D1StrokeStyle* style,
          D2D1_ANTIALIAS_MODE mode) {
    w.target->BeginDraw();
    w.target->Clear(D2D1::ColorF(1, 1, 1, 1));
    w.target->SetAntialiasMode(mode);
    // Opaque and far from white, so that a covered pixel can be told from the background.
    w.brush->SetColor(D2D1::ColorF(0.2f, 0.4f, 0.6f, 1.0f));
    if (filled)
        FillLine(w.target.get(), w.brush.get(), a, e, width, style);
    else
        w.target->DrawLine(a, e, w.brush.get(), width, style);
    // Drawing calls return no result of their own; Direct2D reports their first error here, and
    // the pixels are complete only after this call. A failed ASSERT leaves this helper only, so
    // the caller still goes on to compare.
    ASSERT_HRESULT_SUCCEEDED(w.target->EndDraw());
}

TEST(FillLine, CoversThePixelsOfDrawLine) {
    struct Case {
        D2D1_POINT_2F a, e;
        float width;
        bool dashed;
        D2D1_ANTIALIAS_MODE mode;
    };
    const auto aliased = D2D1_ANTIALIAS_MODE_ALIASED, smooth = D2D1_ANTIALIAS_MODE_PER_PRIMITIVE;
    const Case cases[] = {
        {{2.0f, 5.0f}, {20.0f, 5.0f}, 1.0f, false, aliased},   // on a pixel edge: the tick marks
        {{2.5f, 5.5f}, {20.5f, 5.5f}, 1.0f, false, aliased},   // through pixel centres
        {{20.0f, 3.0f}, {20.0f, 21.0f}, 1.0f, false, aliased}, // vertical
        {{7.5f, 21.0f}, {7.5f, 3.0f}, 1.0f, false, aliased},   // drawn upwards
        {{3.0f, 9.0f}, {19.0f, 9.0f}, 2.0f, false, aliased},   // the pixel grid's 2-pixel lines
        {{3.25f, 9.7f}, {19.6f, 9.7f}, 1.0f, false, smooth},   // off the grid, antialiased
        {{11.3f, 2.0f}, {11.3f, 20.4f}, 0.5f, false, smooth},
        {{1.0f, 12.0f}, {23.0f, 12.0f}, 1.0f, true, aliased},  // dashed and slanted lines are DrawLine's own
        {{2.0f, 3.0f}, {21.0f, 17.0f}, 1.0f, false, aliased},
    };
    ID2D1StrokeStyle* dash = D2DManager::GetInstance().dashStroke.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " - " << c.e.x << "," << c.e.y << " w" << c.width
                                        << (c.dashed ? " dashed" : "") << (c.mode == aliased ? " aliased" : ""));
        // A fresh pair for each case, so nothing drawn earlier can hide a difference.
        WicTarget line(kSize, kSize), filled(kSize, kSize);
        Draw(line, false, c.a, c.e, c.width, c.dashed ? dash : nullptr, c.mode);
        Draw(filled, true, c.a, c.e, c.width, c.dashed ? dash : nullptr, c.mode);
        int differing = 0, inked = 0;
        for (UINT y = 0; y < kSize; ++y)
            for (UINT x = 0; x < kSize; ++x) {
                // Two blank targets would match everywhere, so the test also counts the pixels
                // DrawLine covered and asks for at least one.
                if (line.Pixel(x, y) != Rgb(255, 255, 255)) ++inked;
                if (line.Pixel(x, y) != filled.Pixel(x, y)) {
                    ++differing;
                    ADD_FAILURE() << "pixel " << x << "," << y;
                }
            }
        EXPECT_GT(inked, 0);
        EXPECT_EQ(differing, 0);
    }
}

// A geometry is reused only while both the points and the flag are the same. The test changes the
// flag first and then a single coordinate, and each must give another geometry.
TEST(PathCache, KeepsTheGeometryUntilThePointsChange) {
    PathCache cache;
    std::vector<D2D1_POINT_2F> points{{1.0f, 2.0f}, {10.0f, 4.0f}, {6.0f, 9.0f}};
    ID2D1PathGeometry* first = cache.Get(points, true);
    ASSERT_NE(first, nullptr);
    first->AddRef();  // keeps it alive, so that a new geometry cannot take its address
    EXPECT_EQ(cache.Get(points, true), first);
    EXPECT_NE(cache.Get(points, false), first);
    // Changed in place, in the same vector with the same number of points: the cache has to
    // compare the values, not the container's address or size.
    points[2].y = 12.0f;
    ID2D1PathGeometry* moved = cache.Get(points, true);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, first);
    D2D1_RECT_F bounds{};
    moved->GetBounds(nullptr, &bounds);
    // The lowest point went from 9 to 12, which shows that the new geometry was built from the
    // changed points and is not merely a new object.
    EXPECT_FLOAT_EQ(bounds.bottom, 12.0f);
    // Gives back the reference taken above, now that no later check compares against this address.
    first->Release();
    EXPECT_EQ(cache.Get({{1.0f, 1.0f}}, false), nullptr);  // one point is no figure
}

}  // namespace

#pragma once
// The Direct2D reference of a bar's picture, for the tests that hold the composed picture against it: the bar drawn
// straight on a target as its paint draws it when it cannot compose (its background, the toolkit's grid of
// controls, then the bar's own DrawStraight). Under Wine, Direct2D leaves geometry aliased where the composed
// picture is antialiased: compare edges with a pixel's neighbourhood, not pixel for pixel.
#include "app/d2dui/d2dui_control.h"
#include "app/foundation/value_types.h"

#include <d2d1.h>

#include <algorithm>
#include <array>
#include <cstdlib>

// The bar (a LevelSpanbar or a Colorbar) over the whole of t, client its size; EndDraw's result.
template <class Bar>
HRESULT DrawBarReference(Bar& bar, ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const RectF& client) {
    t->BeginDraw();
    t->SetTransform(D2D1::Matrix3x2F::Identity());
    t->Clear(ToD2DColor(bar.backgroundColor));
    bar.D2DUIGrid::Draw(t, b);
    if constexpr (requires { bar.DrawStraight(t, b, client); })
        bar.DrawStraight(t, b, client);
    else
        bar.DrawStraight(t, b);
    return t->EndDraw();
}

// Whether got lies, channel by channel, within slack of the span of the reference's pixels around (x, y): an
// antialiased edge pixel mixes the colours of the aliased pixels beside it. Where that span crosses an edge (a
// glyph's, on a dark pane), lighter by up to lighter more: the composed text blends its glyphs' edges as Direct2D
// does on Windows, heavier than Wine's Direct2D.
template <class Reference>
bool WithinNeighbourhood(const std::array<int, 3>& got, const Reference& reference, int x, int y, int width, int height,
                         int slack, int lighter = 0) {
    std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const std::array<int, 3> p = reference(std::clamp(x + dx, 0, width - 1), std::clamp(y + dy, 0, height - 1));
            for (int c = 0; c < 3; ++c) low[c] = std::min(low[c], p[c]), high[c] = std::max(high[c], p[c]);
        }
    for (int c = 0; c < 3; ++c)
        if (got[c] < low[c] - slack || got[c] > high[c] + slack + (high[c] - low[c] > 40 ? lighter : 0)) return false;
    return true;
}

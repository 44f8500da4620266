/*
 * Fills the client-sized pixel rows for the current view: black without an image, nearest pixels
 * while zoomed, linear scaling otherwise. The zoomed path works out the source columns and rows
 * once per axis, then copies through those two tables.
 */
#include "app/view/view_picture.h"

#include "app/figures/picture_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Source pixel of each destination pixel: its centre mapped into [from, from + span) of size pixels, as a
// texture's point sampling takes it.
std::vector<int> NearestIndexes(int count, float from, float span, int size) {
    std::vector<int> index(size_t(std::max(count, 0)));
    // Needs count above 0 and size of at least 1, which ScaleToView checks first. Four pixels over
    // a span of 2 starting at 10 give a step of 0.5, centres 10.25 to 11.75 and the indexes 10,
    // 10, 11, 11.
    const double step = double(span) / double(count);
    for (int i = 0; i < count; ++i) {
        const int at = int(std::floor(double(from) + (double(i) + 0.5) * step));
        index[size_t(i)] = std::clamp(at, 0, size - 1);
    }
    return index;
}

}  // namespace

void ScaleToView(const uint8_t* display, const ViewGeometry& g, const PixelRows& out) {
    if (!out.data || out.width <= 0 || out.height <= 0) return;
    const int w = g.imageWidth, h = g.imageHeight;
    if (!display || w <= 0 || h <= 0) {
        for (int y = 0; y < out.height; ++y) {
            uint32_t* p = reinterpret_cast<uint32_t*>(out.data + size_t(y) * out.stride);
            std::fill(p, p + out.width, 0xFF000000u);
        }
        return;
    }
    if (g.zoomed) {
        const RectF& z = g.zoomRect;
        const std::vector<int> xs = NearestIndexes(out.width, z.left, z.right - z.left, w);
        const std::vector<int> ys = NearestIndexes(out.height, z.top, z.bottom - z.top, h);
        for (int y = 0; y < out.height; ++y) {
            const uint32_t* s = reinterpret_cast<const uint32_t*>(display) + size_t(ys[size_t(y)]) * size_t(w);
            uint32_t* d = reinterpret_cast<uint32_t*>(out.data + size_t(y) * out.stride);
            for (int x = 0; x < out.width; ++x) d[x] = s[xs[size_t(x)]] | 0xFF000000u;
        }
        return;
    }
    ScaleLinearOpaque({display, w, h, size_t(w) * 4}, out);
}

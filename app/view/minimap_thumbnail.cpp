#include "minimap_thumbnail.h"

#include <algorithm>
#include <cmath>

namespace {

// Where one output pixel's centre falls between two source pixels along an axis, edges clamped.
struct Tap {
    int near;
    int far;
    float weight;  // of far
};

std::vector<Tap> Taps(int sourceSize, int size) {
    std::vector<Tap> taps(static_cast<size_t>(size));
    const float step = float(sourceSize) / float(size);
    for (int i = 0; i < size; ++i) {
        const float at = std::clamp((float(i) + 0.5f) * step - 0.5f, 0.0f, float(sourceSize - 1));
        const int near = std::min(int(at), sourceSize - 1);
        taps[size_t(i)] = {near, std::min(near + 1, sourceSize - 1), at - float(near)};
    }
    return taps;
}

}  // namespace

void DownscaleBilinear(const uint32_t* source, int width, int height, uint32_t* thumbnail, int thumbWidth,
                       int thumbHeight) {
    if (!source || !thumbnail || width <= 0 || height <= 0 || thumbWidth <= 0 || thumbHeight <= 0) return;
    const std::vector<Tap> columns = Taps(width, thumbWidth);
    const std::vector<Tap> rows = Taps(height, thumbHeight);
    for (int y = 0; y < thumbHeight; ++y) {
        const Tap& r = rows[size_t(y)];
        const uint32_t* top = source + size_t(r.near) * size_t(width);
        const uint32_t* bottom = source + size_t(r.far) * size_t(width);
        uint32_t* out = thumbnail + size_t(y) * size_t(thumbWidth);
        for (int x = 0; x < thumbWidth; ++x) {
            const Tap& c = columns[size_t(x)];
            const uint32_t p00 = top[c.near], p01 = top[c.far], p10 = bottom[c.near], p11 = bottom[c.far];
            uint32_t pixel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const float upper = float((p00 >> shift) & 0xFF) * (1.0f - c.weight) + float((p01 >> shift) & 0xFF) * c.weight;
                const float lower = float((p10 >> shift) & 0xFF) * (1.0f - c.weight) + float((p11 >> shift) & 0xFF) * c.weight;
                const float v = upper * (1.0f - r.weight) + lower * r.weight;
                pixel |= uint32_t(v + 0.5f) << shift;
            }
            out[x] = pixel;
        }
    }
}

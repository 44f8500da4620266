/*
 * Blends a premultiplied layer over a picture after clipping it to the picture's edges.
 */
#include "app/figures/pixel_blend.h"

#include <algorithm>

void BlendOver(const PixelRows& picture, const ConstPixelRows& layer, int atX, int atY) {
    if (!picture.data || !layer.data) return;
    const int x0 = std::max(atX, 0), y0 = std::max(atY, 0);
    const int x1 = std::min(atX + layer.width, picture.width), y1 = std::min(atY + layer.height, picture.height);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* s = layer.data + size_t(y - atY) * layer.stride + size_t(x0 - atX) * 4;
        uint8_t* d = picture.data + size_t(y) * picture.stride + size_t(x0) * 4;
        for (int x = x0; x < x1; ++x, s += 4, d += 4) {
            const unsigned a = s[3];
            if (a == 0) continue;
            if (a == 255) {
                d[0] = s[0], d[1] = s[1], d[2] = s[2];
                continue;
            }
            // Premultiplied colours do not exceed a, so the sum fits a byte. With a = 128, s = 100
            // and d = 200, keep is 127 and the result is 100 + 100 = 200.
            const unsigned keep = 255 - a;
            for (int c = 0; c < 3; ++c) d[c] = uint8_t(s[c] + (d[c] * keep + 127) / 255);
        }
    }
}

/*
 * Shrinks a 32-bit frame by bilinear sampling. The column and row taps are worked out once per
 * call; each output pixel then blends two source pixels across in the near row, two in the far
 * row, and those two results down. All four bytes of a pixel travel together in one SSE register.
 */
#include "minimap_thumbnail.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace {

// A pixel's four bytes as four floats.
__m128 Bytes(uint32_t pixel) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(pixel)), zero);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero));
}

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
        // Lines up pixel centres: 8 source pixels onto 4 give a step of 2, so output 0 samples at
        // 0.5 * 2 - 0.5 = 0.5, halfway between pixels 0 and 1. The clamp holds the outer samples
        // on the image when enlarging.
        const float at = std::clamp((float(i) + 0.5f) * step - 0.5f, 0.0f, float(sourceSize - 1));
        const int near = std::min(int(at), sourceSize - 1);
        // At the last source pixel far equals near, so the blend does not read past the row or the
        // last line.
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
        const __m128 nearRow = _mm_set1_ps(1.0f - r.weight), farRow = _mm_set1_ps(r.weight);
        const uint32_t* top = source + size_t(r.near) * size_t(width);
        const uint32_t* bottom = source + size_t(r.far) * size_t(width);
        uint32_t* out = thumbnail + size_t(y) * size_t(thumbWidth);
        for (int x = 0; x < thumbWidth; ++x) {
            const Tap& c = columns[size_t(x)];
            // The four bytes of a pixel side by side, in the order and rounding of one byte at a time.
            const __m128 nearColumn = _mm_set1_ps(1.0f - c.weight), farColumn = _mm_set1_ps(c.weight);
            const __m128 upper =
                _mm_add_ps(_mm_mul_ps(Bytes(top[c.near]), nearColumn), _mm_mul_ps(Bytes(top[c.far]), farColumn));
            const __m128 lower =
                _mm_add_ps(_mm_mul_ps(Bytes(bottom[c.near]), nearColumn), _mm_mul_ps(Bytes(bottom[c.far]), farColumn));
            const __m128 blended = _mm_add_ps(_mm_mul_ps(upper, nearRow), _mm_mul_ps(lower, farRow));
            // The blend is not negative, so adding 0.5 and truncating rounds to nearest; the packs
            // then narrow 32 bits to 16 and to 8.
            const __m128i whole = _mm_cvttps_epi32(_mm_add_ps(blended, _mm_set1_ps(0.5f)));
            out[x] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(whole, whole), whole)));
        }
    }
}

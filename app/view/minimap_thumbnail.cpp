#include "minimap_thumbnail.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A pixel's four bytes as four floats.
__m128 Bytes(const uint8_t* pixel) {
    uint32_t value;
    std::memcpy(&value, pixel, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(value)), zero);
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
        const float rowFar = r.weight, rowNear = 1.0f - r.weight;
        const uint8_t* top = reinterpret_cast<const uint8_t*>(source + size_t(r.near) * size_t(width));
        const uint8_t* bottom = reinterpret_cast<const uint8_t*>(source + size_t(r.far) * size_t(width));
        uint8_t* out = reinterpret_cast<uint8_t*>(thumbnail + size_t(y) * size_t(thumbWidth));
        for (int x = 0; x < thumbWidth; ++x) {
            const Tap& c = columns[size_t(x)];
            const float farColumnWeight = c.weight, nearColumnWeight = 1.0f - c.weight;
            const uint8_t* p00 = top + size_t(c.near) * 4;
            const uint8_t* p01 = top + size_t(c.far) * 4;
            const uint8_t* p10 = bottom + size_t(c.near) * 4;
            const uint8_t* p11 = bottom + size_t(c.far) * 4;
            // The four bytes of a pixel side by side, in the order and rounding of one byte at a time.
            const __m128 nearColumn = _mm_set1_ps(nearColumnWeight), farColumn = _mm_set1_ps(farColumnWeight);
            const __m128 upper = _mm_add_ps(_mm_mul_ps(Bytes(p00), nearColumn), _mm_mul_ps(Bytes(p01), farColumn));
            const __m128 lower = _mm_add_ps(_mm_mul_ps(Bytes(p10), nearColumn), _mm_mul_ps(Bytes(p11), farColumn));
            const __m128 blended = _mm_add_ps(_mm_mul_ps(upper, _mm_set1_ps(rowNear)), _mm_mul_ps(lower, _mm_set1_ps(rowFar)));
            const __m128 v = _mm_add_ps(blended, _mm_set1_ps(0.5f));
            const __m128i whole = _mm_cvttps_epi32(v);
            const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(whole, whole), _mm_setzero_si128());
            const uint32_t pixel = uint32_t(_mm_cvtsi128_si32(packed));
            std::memcpy(out + size_t(x) * 4, &pixel, 4);
        }
    }
}

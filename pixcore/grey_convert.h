// Grey-level conversion of a run of values: trunc(v) kept within 0..255, NaN as 0, exactly as
// TruncToByte does one value at a time. SSE2 is part of every x86-64 processor.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "cpu_features.h"
#include "float_convert.h"

namespace pixcore {

// out[i] = TruncToByte((in[i] - offset) * scale)
inline void ScaleToBytes(const float* in, uint8_t* out, int64_t n, float offset, float scale) {
    const __m128 vOffset = _mm_set1_ps(offset);
    const __m128 vScale = _mm_set1_ps(scale);
    const __m128 zero = _mm_setzero_ps();
    const __m128 top = _mm_set1_ps(255.0f);
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i q[4];
        for (int k = 0; k < 4; ++k) {
            const __m128 v = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(in + i + 4 * k), vOffset), vScale);
            // Not below 0 (false for NaN), then at most 255.
            const __m128 c = _mm_and_ps(_mm_min_ps(v, top), _mm_cmpge_ps(v, zero));
            q[k] = _mm_cvttps_epi32(c);
        }
        const __m128i lo = _mm_packs_epi32(q[0], q[1]);
        const __m128i hi = _mm_packs_epi32(q[2], q[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i) out[i] = TruncToByte((in[i] - offset) * scale);
}

// ScaleToBytes 32 values at a time: the same operations on each value.
__attribute__((target("avx2"))) inline void ScaleToBytesAvx2(const float* in, uint8_t* out, int64_t n, float offset,
                                                             float scale) {
    const __m256 vOffset = _mm256_set1_ps(offset);
    const __m256 vScale = _mm256_set1_ps(scale);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 top = _mm256_set1_ps(255.0f);
    // packs and packus work within 128-bit halves; this puts the 32 bytes back in pixel order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int64_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i q[4];
        for (int k = 0; k < 4; ++k) {
            const __m256 v = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(in + i + 8 * k), vOffset), vScale);
            // max(v, 0) is v > 0 ? v : 0, so NaN gives 0 as well; then at most 255.
            q[k] = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(v, zero), top));
        }
        const __m256i lo = _mm256_packs_epi32(q[0], q[1]);
        const __m256i hi = _mm256_packs_epi32(q[2], q[3]);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
    }
    if (i < n) ScaleToBytes(in + i, out + i, n - i, offset, scale);
}

// The widest of the two forms the processor runs.
inline void ScaleToBytesFast(const float* in, uint8_t* out, int64_t n, float offset, float scale) {
    if (HasAvx2()) {
        ScaleToBytesAvx2(in, out, n, offset, scale);
    } else {
        ScaleToBytes(in, out, n, offset, scale);
    }
}

}  // namespace pixcore

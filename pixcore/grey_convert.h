// Grey-level conversion of a run of values: trunc(v) kept within 0..255, NaN as 0, exactly as
// TruncToByte does one value at a time. SSE2 is part of every x86-64 processor.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "float_convert.h"

namespace pixcore {

// out[i] = TruncToByte((in[i] - offset) * scale)
inline void ScaleToBytes(const float* in, uint8_t* out, int64_t n, float offset, float scale)
{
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

} // namespace pixcore

// The squared deviations of the ROI statistics summed wide. The statistics define their sum as one
// chain of double additions in pixel order, which waits for each addition in turn; summed in any other
// order the terms give a sum that differs from the chain's by a bounded amount, and the deviation keeps
// that sum only as a float. Where the whole interval the chain's sum can lie in rounds to one float, that
// float is the chain's; elsewhere the caller walks the chain.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>

namespace pixcore {

// The sum of (double(t) - mean)^2 over the counted pixels of the box left..right x top..bottom, in no
// particular order. Each term is the chain's own term (the same two operations, no fused step). With Filled,
// every pixel of the box counts and the mask is not read.
template <bool Filled>
__attribute__((target("avx2"))) inline double WideSquaredDeviations(const float* t, const uint8_t* mask, int32_t left,
                                                                    int32_t top, int32_t right, int32_t bottom,
                                                                    int32_t width, double mean) {
    const __m256d m = _mm256_set1_pd(mean);
    const __m256i zero = _mm256_setzero_si256();
    __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd();
    double tail = 0.0;
    const int32_t n = right - left + 1;
    for (int32_t y = top; y <= bottom; ++y) {
        const int64_t row = static_cast<int64_t>(y) * width + left;
        const float* tr = t + row;
        const uint8_t* mr = mask + row;
        int32_t x = 0;
        for (; x + 8 <= n; x += 8) {
            const __m256 v = _mm256_loadu_ps(tr + x);
            const __m256d d0 = _mm256_sub_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(v)), m);
            const __m256d d1 = _mm256_sub_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)), m);
            if (Filled) {
                a0 = _mm256_add_pd(a0, _mm256_mul_pd(d0, d0));
                a1 = _mm256_add_pd(a1, _mm256_mul_pd(d1, d1));
                continue;
            }
            int32_t m0, m1;
            __builtin_memcpy(&m0, mr + x, 4);
            __builtin_memcpy(&m1, mr + x + 4, 4);
            // Pixels left out add +0.0 (their bits cleared), which changes no sum.
            const __m256d out0 =
                _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_cvtepu8_epi64(_mm_cvtsi32_si128(m0)), zero));
            const __m256d out1 =
                _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_cvtepu8_epi64(_mm_cvtsi32_si128(m1)), zero));
            a0 = _mm256_add_pd(a0, _mm256_andnot_pd(out0, _mm256_mul_pd(d0, d0)));
            a1 = _mm256_add_pd(a1, _mm256_andnot_pd(out1, _mm256_mul_pd(d1, d1)));
        }
        for (; x < n; ++x) {
            if (!Filled && mr[x] == 0) continue;
            const double d = static_cast<double>(tr[x]) - mean;
            tail += d * d;
        }
    }
    alignas(32) double lanes[8];
    _mm256_store_pd(lanes, a0);
    _mm256_store_pd(lanes + 4, a1);
    double sum = tail;
    for (double lane : lanes) sum += lane;
    return sum;
}

// float(chain / divisor) from a sum of the same `count` non-negative terms taken in another order, when
// it is certain; false when it is not. Each sum lies within (count - 1) x 2^-53 (relative, to first
// order) of the exact one, whatever the order: 2^-50 x count is four times the distance between them,
// which also covers the rounding of the two ends. Division and the conversion to float never reverse
// an order, so ends that give one float give it for every sum between them.
inline bool FloatOfChain(double wide, int64_t count, double divisor, float& out) {
    if (!std::isfinite(wide)) return false;
    const double slack = wide * (static_cast<double>(count) * 0x1p-50);
    const float low = static_cast<float>((wide - slack) / divisor);
    const float high = static_cast<float>((wide + slack) / divisor);
    if (low != high) return false;
    out = low;
    return true;
}

}  // namespace pixcore

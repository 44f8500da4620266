// Row kernels of the ROI statistics and row profiles: one wide pass over a row of a ROI box, and the
// test that tells whether the pass's own sum equals the pixel-by-pixel one.
#pragma once

#include <immintrin.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pixcore {

// One row of a ROI box in one pass: the pixels counted, their smallest and largest value (NaN never
// either), their sum in no particular order, and the range of the binary exponents of the nonzero ones.
struct RowScan {
    int64_t count = 0;
    float min = FLT_MAX;
    float max = -FLT_MAX;
    double sum = 0.0;
    uint32_t minExp = 255;  // 255: no nonzero value
    uint32_t maxExp = 0;    // 255: an infinity or a NaN
};

// True when no mask byte of the run is 0: a run inside the ROI, whose pass need not read the mask.
__attribute__((target("avx2"))) inline bool RunInside(const uint8_t* mask, int32_t n) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i outside = zero;
    int32_t x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + x));
        outside = _mm256_or_si256(outside, _mm256_cmpeq_epi8(m, zero));
    }
    if (!_mm256_testz_si256(outside, outside)) return false;
    for (; x < n; ++x) {
        if (mask[x] == 0) return false;
    }
    return true;
}

// The pass of ScanRowAvx2; with Inside, over a run whose every pixel counts.
template <bool Inside>
__attribute__((target("avx2"))) inline RowScan ScanRowBody(const float* t, const uint8_t* mask, int32_t n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i absMask = _mm256_set1_epi32(0x7FFFFFFF);
    const __m256i noExp = _mm256_set1_epi32(255);
    const __m256 top = _mm256_set1_ps(FLT_MAX), bottom = _mm256_set1_ps(-FLT_MAX);
    __m256i count = zero, minExp = noExp, maxExp = zero;
    __m256 lo = top, hi = bottom;
    __m256d sumLow = _mm256_setzero_pd(), sumHigh = _mm256_setzero_pd();
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i in =
            Inside ? _mm256_set1_epi32(-1)
                   : _mm256_xor_si256(
                         _mm256_cmpeq_epi32(
                             _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + x))), zero),
                         _mm256_set1_epi32(-1));
        const __m256 v = _mm256_loadu_ps(t + x);
        const __m256i magnitude = _mm256_and_si256(_mm256_castps_si256(v), absMask);
        const __m256i exponent = _mm256_srli_epi32(magnitude, 23);
        const __m256i nonzero = _mm256_andnot_si256(_mm256_cmpeq_epi32(magnitude, zero), in);
        minExp = _mm256_min_epu32(minExp, _mm256_blendv_epi8(noExp, exponent, nonzero));
        maxExp = _mm256_max_epu32(maxExp, _mm256_and_si256(exponent, nonzero));
        count = _mm256_sub_epi32(count, in);
        const __m256 inF = _mm256_castsi256_ps(in);
        // min(a, b) is a < b ? a : b, so a NaN candidate keeps the running value.
        lo = _mm256_min_ps(Inside ? v : _mm256_blendv_ps(top, v, inF), lo);
        hi = _mm256_max_ps(Inside ? v : _mm256_blendv_ps(bottom, v, inF), hi);
        const __m256 counted = Inside ? v : _mm256_and_ps(v, inF);
        sumLow = _mm256_add_pd(sumLow, _mm256_cvtps_pd(_mm256_castps256_ps128(counted)));
        sumHigh = _mm256_add_pd(sumHigh, _mm256_cvtps_pd(_mm256_extractf128_ps(counted, 1)));
    }
    RowScan r;
    alignas(32) int32_t c[8];
    alignas(32) uint32_t e0[8], e1[8];
    alignas(32) float l[8], h[8];
    alignas(32) double s0[4], s1[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(c), count);
    _mm256_store_si256(reinterpret_cast<__m256i*>(e0), minExp);
    _mm256_store_si256(reinterpret_cast<__m256i*>(e1), maxExp);
    _mm256_store_ps(l, lo);
    _mm256_store_ps(h, hi);
    _mm256_store_pd(s0, sumLow);
    _mm256_store_pd(s1, sumHigh);
    for (int k = 0; k < 8; ++k) {
        r.count += c[k];
        r.minExp = e0[k] < r.minExp ? e0[k] : r.minExp;
        r.maxExp = e1[k] > r.maxExp ? e1[k] : r.maxExp;
        r.min = l[k] < r.min ? l[k] : r.min;
        r.max = h[k] > r.max ? h[k] : r.max;
    }
    r.sum = ((s0[0] + s0[1]) + (s0[2] + s0[3])) + ((s1[0] + s1[1]) + (s1[2] + s1[3]));
    for (; x < n; ++x) {
        if (mask[x] == 0) continue;
        const float v = t[x];
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        const uint32_t e = (bits & 0x7FFFFFFFu) >> 23;
        if ((bits & 0x7FFFFFFFu) != 0) {
            r.minExp = e < r.minExp ? e : r.minExp;
            r.maxExp = e > r.maxExp ? e : r.maxExp;
        }
        ++r.count;
        r.min = v < r.min ? v : r.min;
        r.max = v > r.max ? v : r.max;
        r.sum += v;
    }
    return r;
}

__attribute__((target("avx2"))) inline RowScan ScanRowAvx2(const float* t, const uint8_t* mask, int32_t n) {
    return RunInside(mask, n) ? ScanRowBody<true>(t, mask, n) : ScanRowBody<false>(t, mask, n);
}

// Exponent of the lowest set bit of a finite nonzero double.
inline int LowestBitExponent(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    if (biased == 0) return -1074 + __builtin_ctzll(mantissa);
    mantissa |= uint64_t{1} << 52;
    return biased - 1075 + __builtin_ctzll(mantissa);
}

// True when adding the row's values to `sum` one by one would round nowhere. With q = 2^qe the finer of
// the smallest value's last place and the lowest set bit of `sum`, every partial sum in every order is
// a multiple of q no larger than |sum| + count x 2^(maxExp - 126), and a multiple of q up to 2^53 q is
// exact in a double. The row's sum taken in any order then gives the same double as the pixel-by-pixel
// chain. Every quantity below is a power-of-two scaling or a difference of integers below 2^53: exact.
inline bool AddsExactly(double sum, const RowScan& r) {
    if (r.maxExp >= 255) return false;
    if (r.minExp == 255) return true;  // zeros only
    int qe = r.minExp == 0 ? -149 : static_cast<int>(r.minExp) - 150;
    if (sum != 0.0) {
        if (!std::isfinite(sum)) return false;
        const int low = LowestBitExponent(sum);
        qe = low < qe ? low : qe;
    }
    const double limit = 9007199254740992.0;  // 2^53
    const double units = std::ldexp(std::fabs(sum), -qe);
    if (!(units <= limit)) return false;
    const double rowUnits = std::ldexp(static_cast<double>(r.count), static_cast<int>(r.maxExp) - 126 - qe);
    return rowUnits <= limit - units;
}

// First counted pixel of a row equal to v.
inline int32_t FirstEqual(const float* t, const uint8_t* mask, int32_t n, float v) {
    for (int32_t x = 0; x < n; ++x) {
        if (mask[x] != 0 && t[x] == v) return x;
    }
    return 0;
}

}  // namespace pixcore

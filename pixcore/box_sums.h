// The box blur by plain window sums, for frames whose sums are exact. The blur is defined through a
// summed-area table in double, whose rounding depends on the order of its additions; but when every
// value of the frame is a multiple of one power of two q and twice the sum of their magnitudes stays
// within 2^53 q, every sum and difference of the table (and any other sum of the frame's values) is a
// multiple of q below 2^53 q: exact. A window's sum is then its exact sum however it is taken, and the
// blur may take it as column sums sliding down the frame and a few additions across.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace pixcore {

// What the exactness check gathers, lane by lane.
struct ExactnessLanes {
    __m256i lowestBits;  // the smallest value's bits as a signed integer: INT32_MIN for -0.0
    __m256i largest;     // the largest magnitude's bits: 0x7F800000 and above for infinities and NaN
    __m256i finest;      // the smallest unit's bits less one, unsigned: all ones while every value is a zero
};

// A value's unit: its magnitude less the magnitude with the lowest set bit of its bits cleared. Where
// the significand has a bit below the leading one, both have one exponent and the difference is the
// value of the lowest set bit, exactly. For a power of two the cleared bit is the exponent's, and the
// unit lies between half the value and the value. Either way the largest power of two not above the
// unit divides the value; the smallest unit of the frame gives a q that divides every value. Zeros
// have a unit of +0.0, whose bits less one are the largest unsigned number.
__attribute__((target("avx2"))) inline void ScanExactness(const float* t, int64_t blocks, ExactnessLanes& s) {
    const __m256i absMask = _mm256_set1_epi32(0x7FFFFFFF);
    const __m256i one = _mm256_set1_epi32(1);
    for (int64_t b = 0; b < blocks; ++b) {
        const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + 8 * b));
        const __m256i magnitude = _mm256_and_si256(bits, absMask);
        s.lowestBits = _mm256_min_epi32(s.lowestBits, bits);
        s.largest = _mm256_max_epu32(s.largest, magnitude);
        const __m256i cleared = _mm256_and_si256(magnitude, _mm256_sub_epi32(magnitude, one));
        const __m256 unit = _mm256_sub_ps(_mm256_castsi256_ps(magnitude), _mm256_castsi256_ps(cleared));
        s.finest = _mm256_min_epu32(s.finest, _mm256_sub_epi32(_mm256_castps_si256(unit), one));
    }
}

// True when the frame's window sums are exact in double (see above), and no value is -0.0 (a table of
// -0.0 keeps that sign where plain sums starting from +0.0 would not) or non-finite. The sum of the
// magnitudes is bounded by their count times the largest: a product below 2^51, exact.
__attribute__((target("avx2"))) inline bool WindowSumsExact(const float* t, int64_t n) {
    ExactnessLanes s{_mm256_set1_epi32(INT32_MAX), _mm256_setzero_si256(), _mm256_set1_epi32(-1)};
    ScanExactness(t, n / 8, s);
    if (n % 8 != 0) {
        // The last values, with +0.0 (which changes nothing) in the lanes past the end.
        alignas(32) float last[8] = {};
        std::memcpy(last, t + n / 8 * 8, static_cast<size_t>(n % 8) * sizeof(float));
        ScanExactness(last, 1, s);
    }
    alignas(32) int32_t low[8];
    alignas(32) uint32_t large[8], fine[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(low), s.lowestBits);
    _mm256_store_si256(reinterpret_cast<__m256i*>(large), s.largest);
    _mm256_store_si256(reinterpret_cast<__m256i*>(fine), s.finest);
    uint32_t largest = 0, finest = UINT32_MAX;
    for (int k = 0; k < 8; ++k) {
        if (low[k] == INT32_MIN) return false;  // -0.0
        largest = large[k] > largest ? large[k] : largest;
        finest = fine[k] < finest ? fine[k] : finest;
    }
    if (largest >= 0x7F800000u) return false;  // an infinity or NaN
    if (finest == UINT32_MAX) return true;     // zeros only
    float top, unit;
    const uint32_t unitBits = finest + 1;
    std::memcpy(&top, &largest, sizeof top);
    std::memcpy(&unit, &unitBits, sizeof unit);
    return 2.0 * static_cast<double>(n) * static_cast<double>(top) <= std::ldexp(1.0, 53 + std::ilogb(unit));
}

// Adds a row of floats to a row of column sums and takes another from it (either may be null).
__attribute__((target("avx2"))) inline void SlideColumns(double* v, const float* entering, const float* leaving,
                                                         int32_t w) {
    int32_t x = 0;
    if (entering && leaving) {
        for (; x + 4 <= w; x += 4) {
            const __m256d in = _mm256_cvtps_pd(_mm_loadu_ps(entering + x));
            const __m256d out = _mm256_cvtps_pd(_mm_loadu_ps(leaving + x));
            _mm256_storeu_pd(v + x, _mm256_sub_pd(_mm256_add_pd(_mm256_loadu_pd(v + x), in), out));
        }
        for (; x < w; ++x) v[x] = v[x] + entering[x] - leaving[x];
    } else if (entering) {
        for (; x + 4 <= w; x += 4) {
            const __m256d in = _mm256_cvtps_pd(_mm_loadu_ps(entering + x));
            _mm256_storeu_pd(v + x, _mm256_add_pd(_mm256_loadu_pd(v + x), in));
        }
        for (; x < w; ++x) v[x] = v[x] + entering[x];
    } else if (leaving) {
        for (; x + 4 <= w; x += 4) {
            const __m256d out = _mm256_cvtps_pd(_mm_loadu_ps(leaving + x));
            _mm256_storeu_pd(v + x, _mm256_sub_pd(_mm256_loadu_pd(v + x), out));
        }
        for (; x < w; ++x) v[x] = v[x] - leaving[x];
    }
}

// Windows of this radius and wider add neighbouring columns in pairs first.
constexpr int kPairedRadius = 3;

// The sum of the 2K + 1 padded columns from c: with pairs (p[i] = c[i] + c[i + 1]) from kPairedRadius on.
template <int K>
__attribute__((target("avx2"))) inline __m256d WindowSums(const double* c, const double* p) {
    if (K >= kPairedRadius) {
        __m256d s = _mm256_loadu_pd(c + 2 * K);
#pragma GCC unroll 8
        for (int j = 0; j < K; ++j) s = _mm256_add_pd(s, _mm256_loadu_pd(p + 2 * j));
        return s;
    }
    __m256d s = _mm256_loadu_pd(c);
#pragma GCC unroll 16
    for (int j = 1; j <= 2 * K; ++j) s = _mm256_add_pd(s, _mm256_loadu_pd(c + j));
    return s;
}

// Outputs x..end - 1 of a row from the padded column sums (and their pairs): the sum of each window's
// columns times the pixel's weight (wr[x], or `inner` for every pixel when Inner). Returns end.
template <int K, bool Inner>
__attribute__((target("avx2"))) inline int32_t WindowRange(float* out, const double* columns, const double* pairs,
                                                           const float* wr, int32_t x, int32_t end, float inner) {
    const __m256d constant = _mm256_set1_pd(static_cast<double>(inner));
    for (; x + 4 <= end; x += 4) {
        const __m256d s = WindowSums<K>(columns + x, pairs + x);
        const __m256d weight = Inner ? constant : _mm256_cvtps_pd(_mm_loadu_ps(wr + x));
        _mm_storeu_ps(out + x, _mm256_cvtpd_ps(_mm256_mul_pd(weight, s)));
    }
    for (; x < end; ++x) {
        double sum = columns[x];
        for (int j = 1; j <= 2 * K; ++j) sum += columns[x + j];
        out[x] = static_cast<float>(static_cast<double>(Inner ? inner : wr[x]) * sum);
    }
    return end;
}

// p[i] = c[i] + c[i + 1] for i < n.
__attribute__((target("avx2"))) inline void PairColumns(double* p, const double* c, int32_t n) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(p + i, _mm256_add_pd(_mm256_loadu_pd(c + i), _mm256_loadu_pd(c + i + 1)));
    for (; i < n; ++i) p[i] = c[i] + c[i + 1];
}

// Doubles BlurByWindowSums needs beside the frame: the padded column sums and their pairs.
inline int64_t WindowSumsScratch(int32_t w, int32_t k) { return 2 * (static_cast<int64_t>(w) + 2 * k); }

// The blur of a frame whose window sums are exact, in place, for windows of radius K. `keep` holds
// min(K + 1, h) rows: each row's values, kept before its blurred values replace them, until the window
// has passed it. `columns` holds WindowSumsScratch(w, K) doubles: the column sums of the current output
// row's window between K zeros on each side, then their pairs.
template <int K>
__attribute__((target("avx2"))) void BlurByWindowSums(float* t, const float* weight, int32_t w, int32_t h, float* keep,
                                                      double* columns) {
    const int32_t kept = K + 1 < h ? K + 1 : h;
    const int32_t padded = w + 2 * K;
    std::memset(columns, 0, static_cast<size_t>(padded) * sizeof(double));
    double* v = columns + K;
    double* pairs = columns + padded;
    for (int32_t r = 0; r <= K && r < h; ++r) SlideColumns(v, t + static_cast<int64_t>(r) * w, nullptr, w);
    // Pixels whose window lies whole inside the frame share one weight.
    const float inner = 1.0f / static_cast<float>((2 * K + 1) * (2 * K + 1));
    const int32_t innerLeft = K < w ? K : w;
    const int32_t innerRight = w - K > innerLeft ? w - K : innerLeft;
    for (int32_t y = 0; y < h; ++y) {
        float* out = t + static_cast<int64_t>(y) * w;
        if (y > 0) {
            SlideColumns(v, y + K < h ? t + static_cast<int64_t>(y + K) * w : nullptr,
                         y - K - 1 >= 0 ? keep + static_cast<int64_t>((y - K - 1) % kept) * w : nullptr, w);
        }
        if (K >= kPairedRadius) PairColumns(pairs, columns, padded - 1);
        std::memcpy(keep + static_cast<int64_t>(y % kept) * w, out, static_cast<size_t>(w) * sizeof(float));
        const float* wr = weight + static_cast<int64_t>(y) * w;
        if (y >= K && y + K < h) {
            int32_t x = WindowRange<K, false>(out, columns, pairs, wr, 0, innerLeft, inner);
            x = WindowRange<K, true>(out, columns, pairs, wr, x, innerRight, inner);
            WindowRange<K, false>(out, columns, pairs, wr, x, w, inner);
        } else {
            WindowRange<K, false>(out, columns, pairs, wr, 0, w, inner);
        }
    }
}

// Windows up to this radius are summed directly when that is exact; wider ones take the table.
constexpr int32_t kWindowSumsRadius = 8;

// BlurByWindowSums for a radius of 1 to kWindowSumsRadius; false for any other.
inline bool BlurByWindowSums(float* t, const float* weight, int32_t w, int32_t h, int32_t k, float* keep,
                             double* columns) {
    switch (k) {
        case 1: BlurByWindowSums<1>(t, weight, w, h, keep, columns); return true;
        case 2: BlurByWindowSums<2>(t, weight, w, h, keep, columns); return true;
        case 3: BlurByWindowSums<3>(t, weight, w, h, keep, columns); return true;
        case 4: BlurByWindowSums<4>(t, weight, w, h, keep, columns); return true;
        case 5: BlurByWindowSums<5>(t, weight, w, h, keep, columns); return true;
        case 6: BlurByWindowSums<6>(t, weight, w, h, keep, columns); return true;
        case 7: BlurByWindowSums<7>(t, weight, w, h, keep, columns); return true;
        case 8: BlurByWindowSums<8>(t, weight, w, h, keep, columns); return true;
        default: return false;
    }
}

}  // namespace pixcore

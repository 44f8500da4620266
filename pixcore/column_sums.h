// Column kernels of the profile plot: a block of columns accumulated side by side, one row at a time.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace pixcore {

// Per-column accumulators of a block of profile columns.
struct ColumnSums {
    float* __restrict min;
    float* __restrict max;
    double* __restrict sum;
    double* __restrict squares;
    int32_t* __restrict count;
};

// Adds one row of a block of columns to what the statistic needs. Each column keeps its own chain, in
// row order.
[[gnu::always_inline]] inline void AccumulateRowBody(int statistic, int32_t columns, const float* __restrict tr,
                                                     const uint8_t* __restrict mr, const ColumnSums& a) {
    switch (statistic) {
        case 0:
            for (int32_t c = 0; c < columns; ++c) a.min[c] = mr[c] != 0 && tr[c] < a.min[c] ? tr[c] : a.min[c];
            break;
        case 1:
            for (int32_t c = 0; c < columns; ++c) a.max[c] = mr[c] != 0 && tr[c] > a.max[c] ? tr[c] : a.max[c];
            break;
        case 2:
        case 3:
            // Uncounted pixels add +0.0, which leaves every sum as it was. The choice is made on the float,
            // so that the loop has no conditional conversion and vectorises.
            for (int32_t c = 0; c < columns; ++c) {
                const float value = tr[c];
                const int32_t in = mr[c] != 0 ? 1 : 0;
                a.sum[c] += static_cast<double>(in != 0 ? value : 0.0f);
                a.count[c] += in;
            }
            break;
        case 4:
            for (int32_t c = 0; c < columns; ++c) {
                const float value = tr[c];
                const int32_t in = mr[c] != 0 ? 1 : 0;
                const float v = in != 0 ? value : 0.0f;
                a.sum[c] += static_cast<double>(v);
                a.squares[c] += static_cast<double>(v * v);
                a.count[c] += in;
            }
            break;
        default: break;
    }
}

inline void AccumulateRow(int statistic, int32_t columns, const float* tr, const uint8_t* mr, const ColumnSums& a) {
    AccumulateRowBody(statistic, columns, tr, mr, a);
}

// The sums eight columns at a time, each column's chain unchanged; min and max vectorise as written.
// With Inside, every pixel of the row counts and its mask is not read.
template <bool Inside>
__attribute__((target("avx2"))) inline void AccumulateRowAvx2(int statistic, int32_t columns, const float* tr,
                                                              const uint8_t* mr, const ColumnSums& a) {
    if (statistic < 2 || statistic > 4) {
        AccumulateRowBody(statistic, columns, tr, mr, a);
        return;
    }
    const bool squares = statistic == 4;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    int32_t c = 0;
    for (; c + 8 <= columns; c += 8) {
        const __m256i out =
            Inside ? zero
                   : _mm256_cmpeq_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mr + c))),
                                        zero);
        // Uncounted pixels add +0.0, which leaves every sum as it was.
        const __m256 v =
            Inside ? _mm256_loadu_ps(tr + c) : _mm256_andnot_ps(_mm256_castsi256_ps(out), _mm256_loadu_ps(tr + c));
        _mm256_storeu_pd(a.sum + c,
                         _mm256_add_pd(_mm256_loadu_pd(a.sum + c), _mm256_cvtps_pd(_mm256_castps256_ps128(v))));
        _mm256_storeu_pd(a.sum + c + 4,
                         _mm256_add_pd(_mm256_loadu_pd(a.sum + c + 4), _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1))));
        if (squares) {
            const __m256 v2 = _mm256_mul_ps(v, v);
            _mm256_storeu_pd(a.squares + c, _mm256_add_pd(_mm256_loadu_pd(a.squares + c),
                                                          _mm256_cvtps_pd(_mm256_castps256_ps128(v2))));
            _mm256_storeu_pd(a.squares + c + 4, _mm256_add_pd(_mm256_loadu_pd(a.squares + c + 4),
                                                              _mm256_cvtps_pd(_mm256_extractf128_ps(v2, 1))));
        }
        const __m256i count = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.count + c));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a.count + c),
                            _mm256_add_epi32(count, Inside ? one : _mm256_andnot_si256(out, one)));
    }
    for (; c < columns; ++c) {
        if (mr[c] == 0) continue;
        const float v = tr[c];
        a.sum[c] += v;
        if (squares) a.squares[c] += static_cast<double>(v * v);
        ++a.count[c];
    }
}

// The sums (and with Squares the sums of squares) of whole columns of a filled box, sixteen columns at a
// time held in registers down all its rows: each column's chain in row order, the one AccumulateRowAvx2
// keeps, without a load and a store of every sum on every row. `sum` and `squares` start at 0.0. Returns
// the number of columns done, a multiple of sixteen; the rest are left to the row by row pass.
template <bool Squares>
__attribute__((target("avx2"))) inline int32_t SumFilledColumnsAvx2(const float* t, int64_t width, int32_t top,
                                                                    int32_t bottom, int32_t columns, double* sum,
                                                                    double* squares) {
    int32_t c = 0;
    for (; c + 16 <= columns; c += 16) {
        __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
        __m256d q0 = s0, q1 = s0, q2 = s0, q3 = s0;
        const float* tr = t + static_cast<int64_t>(top) * width + c;
        for (int32_t y = top; y <= bottom; ++y, tr += width) {
            const __m256 v = _mm256_loadu_ps(tr);
            const __m256 u = _mm256_loadu_ps(tr + 8);
            s0 = _mm256_add_pd(s0, _mm256_cvtps_pd(_mm256_castps256_ps128(v)));
            s1 = _mm256_add_pd(s1, _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)));
            s2 = _mm256_add_pd(s2, _mm256_cvtps_pd(_mm256_castps256_ps128(u)));
            s3 = _mm256_add_pd(s3, _mm256_cvtps_pd(_mm256_extractf128_ps(u, 1)));
            if (Squares) {
                const __m256 v2 = _mm256_mul_ps(v, v), u2 = _mm256_mul_ps(u, u);
                q0 = _mm256_add_pd(q0, _mm256_cvtps_pd(_mm256_castps256_ps128(v2)));
                q1 = _mm256_add_pd(q1, _mm256_cvtps_pd(_mm256_extractf128_ps(v2, 1)));
                q2 = _mm256_add_pd(q2, _mm256_cvtps_pd(_mm256_castps256_ps128(u2)));
                q3 = _mm256_add_pd(q3, _mm256_cvtps_pd(_mm256_extractf128_ps(u2, 1)));
            }
        }
        _mm256_storeu_pd(sum + c, s0);
        _mm256_storeu_pd(sum + c + 4, s1);
        _mm256_storeu_pd(sum + c + 8, s2);
        _mm256_storeu_pd(sum + c + 12, s3);
        if (Squares) {
            _mm256_storeu_pd(squares + c, q0);
            _mm256_storeu_pd(squares + c + 4, q1);
            _mm256_storeu_pd(squares + c + 8, q2);
            _mm256_storeu_pd(squares + c + 12, q3);
        }
    }
    return c;
}

}  // namespace pixcore

// Histogram kernels: the bin (slot) of each value of a run, and one counting kernel for every
// histogram of the engine (ROI histograms, the equalisation histogram of the grey image).
#pragma once

#include <immintrin.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pixcore {

// Walks the rows of the box left..right x top..bottom (inclusive) of an image `width` pixels wide, in
// runs of at most Chunk pixels: f(index of the run's first pixel, its length). The kernels below then
// work on a run held in the cache and in a small array on the stack.
template <int32_t Chunk, class F>
void ForEachChunk(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width, F&& f) {
    for (int32_t y = top; y <= bottom; ++y) {
        const int64_t row = static_cast<int64_t>(y) * width;
        for (int32_t x0 = left; x0 <= right; x0 += Chunk) {
            const int32_t n = right - x0 + 1 < Chunk ? right - x0 + 1 : Chunk;
            f(row + x0, n);
        }
    }
}

// Histogram bin of each value: (T - min) / (max - min) x binCount truncated, lowered to binCount - 1 and
// raised to 0; NaN and infinities (max == min, the empty-ROI sentinels) go to bin 0, as x86 has it.
inline void BinIndexes(const float* t, int32_t* bin, int32_t n, float lo, float span, float binsF, int32_t bins) {
    const float last = static_cast<float>(bins - 1);
    int32_t x = 0;
    // float(bins - 1) is exact below 2^24, so the truncated value never passes bins - 1 there.
    if (bins <= (1 << 24)) {
        const __m128 vLo = _mm_set1_ps(lo), vSpan = _mm_set1_ps(span), vBins = _mm_set1_ps(binsF);
        const __m128 vLast = _mm_set1_ps(last), zero = _mm_setzero_ps(), vMax = _mm_set1_ps(FLT_MAX);
        const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        for (; x + 4 <= n; x += 4) {
            const __m128 v = _mm_mul_ps(_mm_div_ps(_mm_sub_ps(_mm_loadu_ps(t + x), vLo), vSpan), vBins);
            const __m128 finite = _mm_and_ps(v, _mm_cmple_ps(_mm_and_ps(v, absMask), vMax));
            const __m128 c = _mm_and_ps(_mm_min_ps(finite, vLast), _mm_cmpge_ps(finite, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bin + x), _mm_cvttps_epi32(c));
        }
    }
    for (; x < n; ++x) {
        const float v = (t[x] - lo) / span * binsF;
        const float finite = std::fabs(v) <= FLT_MAX ? v : 0.0f;
        const float c = finite >= 0.0f ? (finite <= last ? finite : last) : 0.0f;
        const int32_t k = static_cast<int32_t>(c);
        bin[x] = k < bins ? k : bins - 1;
    }
}

// BinIndexes eight at a time: the same operations in the same order.
__attribute__((target("avx2"))) inline void BinIndexesAvx2(const float* t, int32_t* bin, int32_t n, float lo,
                                                           float span, float binsF, int32_t bins) {
    int32_t x = 0;
    if (bins <= (1 << 24)) {
        const __m256 vLo = _mm256_set1_ps(lo), vSpan = _mm256_set1_ps(span), vBins = _mm256_set1_ps(binsF);
        const __m256 vLast = _mm256_set1_ps(static_cast<float>(bins - 1)), zero = _mm256_setzero_ps();
        const __m256 vMax = _mm256_set1_ps(FLT_MAX);
        const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
        for (; x + 8 <= n; x += 8) {
            const __m256 v = _mm256_mul_ps(_mm256_div_ps(_mm256_sub_ps(_mm256_loadu_ps(t + x), vLo), vSpan), vBins);
            const __m256 finite = _mm256_and_ps(v, _mm256_cmp_ps(_mm256_and_ps(v, absMask), vMax, _CMP_LE_OQ));
            const __m256 c = _mm256_and_ps(_mm256_min_ps(finite, vLast), _mm256_cmp_ps(finite, zero, _CMP_GE_OQ));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(bin + x), _mm256_cvttps_epi32(c));
        }
    }
    if (x < n) BinIndexes(t + x, bin + x, n - x, lo, span, binsF, bins);
}

// The equalisation slot of each value: below the span 256, above it 257, else its bin, (T - low) x
// scale truncated and kept within 0..255 with NaN in bin 0 (written without branches, so that the loop
// vectorises).
inline void EqualisationSlots(const float* t, int32_t* slot, int32_t n, float low, float high, float scale) {
    for (int32_t x = 0; x < n; ++x) {
        const float v = t[x];
        float f = (v - low) * scale;
        f = f >= 255.0f ? 255.0f : f;
        f = f <= 0.0f ? 0.0f : f;
        const int32_t bin = static_cast<int32_t>(f == f ? f : 0.0f);  // NaN in bin 0
        slot[x] = v < low ? 256 : (v > high ? 257 : bin);
    }
}

// Counts of up to Capacity slots over masked pixels, in eight tables side by side: neighbouring pixels
// of a smooth scene share a slot, and one table would make every increment wait for the previous one.
template <int32_t Capacity>
class SplitHistogram {
public:
    explicit SplitHistogram(int32_t slots) {
        for (auto& table : tables_) std::memset(table, 0, static_cast<size_t>(slots) * sizeof(int32_t));
    }
    SplitHistogram(const SplitHistogram&) = delete;
    SplitHistogram& operator=(const SplitHistogram&) = delete;

    // Counts slot[x] for each pixel whose mask byte is not 0.
    void AddMasked(const int32_t* slot, const uint8_t* mask, int32_t n) {
        // A run inside the ROI (every pixel of a rectangle's row, of the whole image) counts every pixel
        // without reading the mask again.
        uint8_t outside = 0;
        for (int32_t x = 0; x < n; ++x) outside |= mask[x] == 0 ? 1 : 0;
        if (outside == 0) {
            AddAll(slot, n);
            return;
        }
        int32_t x = 0;
        for (; x + 8 <= n; x += 8) {
            for (int k = 0; k < 8; ++k) tables_[k][slot[x + k]] += mask[x + k] != 0 ? 1 : 0;
        }
        for (; x < n; ++x) tables_[x & 7][slot[x]] += mask[x] != 0 ? 1 : 0;
    }

    // Counts slot[x] for every pixel.
    void AddAll(const int32_t* slot, int32_t n) {
        int32_t x = 0;
        for (; x + 8 <= n; x += 8) {
            for (int k = 0; k < 8; ++k) ++tables_[k][slot[x + k]];
        }
        for (; x < n; ++x) ++tables_[x & 7][slot[x]];
    }

    int64_t Count(int32_t slot) const {
        int64_t sum = 0;
        for (const auto& table : tables_) sum += table[slot];
        return sum;
    }

private:
    int32_t tables_[8][Capacity];
};

}  // namespace pixcore

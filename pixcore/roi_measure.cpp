// Measurements over ROI masks: combined mask, statistics, histogram and profile plot.
#include <immintrin.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "cpu_features.h"
#include "float_convert.h"
#include "ispvar.h"
#include "line_walk.h"

namespace pixcore {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool Empty(const RoiBounds& b) { return b.left > b.right || b.top > b.bottom; }

// Accumulates one column or row of a profile.
struct ProfileCell {
    float min = FLT_MAX;
    float max = -FLT_MAX;
    double sum = 0.0;
    double squares = 0.0;
    int64_t count = 0;

    void Add(float v)
    {
        if (v < min) min = v;
        if (v > max) max = v;
        sum += v;
        squares += static_cast<double>(v * v);
        ++count;
    }

    // False for a statistic outside 0..4: that position is left unwritten.
    bool Value(int statistic, float& out) const
    {
        switch (statistic) {
        case 0: out = min; return true;
        case 1: out = max; return true;
        case 2: out = static_cast<float>(sum / static_cast<double>(count)); return true;
        case 3: out = static_cast<float>(sum); return true;
        case 4: {
            const double mean = sum / static_cast<double>(count);
            double variance = squares / static_cast<double>(count) - mean * mean;
            if (variance < 0.0) variance = 0.0;
            out = static_cast<float>(std::sqrt(variance));
            return true;
        }
        default: return false;
        }
    }
};

// Histogram bin of each value: (T - min) / (max - min) x binCount truncated, lowered to binCount - 1 and
// raised to 0; NaN and infinities (max == min, the empty-ROI sentinels) go to bin 0, as x86 has it.
void BinIndexes(const float* t, int32_t* bin, int32_t n, float lo, float span, float binsF, int32_t bins)
{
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
__attribute__((target("avx2"))) void BinIndexesAvx2(const float* t, int32_t* bin, int32_t n, float lo, float span,
                                                    float binsF, int32_t bins)
{
    int32_t x = 0;
    if (bins <= (1 << 24)) {
        const __m256 vLo = _mm256_set1_ps(lo), vSpan = _mm256_set1_ps(span), vBins = _mm256_set1_ps(binsF);
        const __m256 vLast = _mm256_set1_ps(static_cast<float>(bins - 1)), zero = _mm256_setzero_ps();
        const __m256 vMax = _mm256_set1_ps(FLT_MAX);
        const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
        for (; x + 8 <= n; x += 8) {
            const __m256 v =
                _mm256_mul_ps(_mm256_div_ps(_mm256_sub_ps(_mm256_loadu_ps(t + x), vLo), vSpan), vBins);
            const __m256 finite = _mm256_and_ps(v, _mm256_cmp_ps(_mm256_and_ps(v, absMask), vMax, _CMP_LE_OQ));
            const __m256 c = _mm256_and_ps(_mm256_min_ps(finite, vLast), _mm256_cmp_ps(finite, zero, _CMP_GE_OQ));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(bin + x), _mm256_cvttps_epi32(c));
        }
    }
    if (x < n) BinIndexes(t + x, bin + x, n - x, lo, span, binsF, bins);
}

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
                                                     const uint8_t* __restrict mr, const ColumnSums& a)
{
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
    default:
        break;
    }
}

void AccumulateRow(int statistic, int32_t columns, const float* tr, const uint8_t* mr, const ColumnSums& a)
{
    AccumulateRowBody(statistic, columns, tr, mr, a);
}

// The sums eight columns at a time, each column's chain unchanged; min and max vectorise as written.
__attribute__((target("avx2"))) void AccumulateRowAvx2(int statistic, int32_t columns, const float* tr,
                                                       const uint8_t* mr, const ColumnSums& a)
{
    if (statistic < 2 || statistic > 4) {
        AccumulateRowBody(statistic, columns, tr, mr, a);
        return;
    }
    const bool squares = statistic == 4;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    int32_t c = 0;
    for (; c + 8 <= columns; c += 8) {
        const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mr + c)));
        const __m256i out = _mm256_cmpeq_epi32(m, zero);
        // Uncounted pixels add +0.0, which leaves every sum as it was.
        const __m256 v = _mm256_andnot_ps(_mm256_castsi256_ps(out), _mm256_loadu_ps(tr + c));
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
                            _mm256_add_epi32(count, _mm256_andnot_si256(out, one)));
    }
    for (; c < columns; ++c) {
        if (mr[c] == 0) continue;
        const float v = tr[c];
        a.sum[c] += v;
        if (squares) a.squares[c] += static_cast<double>(v * v);
        ++a.count[c];
    }
}

// One row of a profile, summed pixel by pixel.
ProfileCell RowCell(const float* t, const uint8_t* mask, int32_t n)
{
    ProfileCell cell;
    for (int32_t x = 0; x < n; ++x) {
        if (mask[x] != 0) cell.Add(t[x]);
    }
    return cell;
}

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

__attribute__((target("avx2"))) RowScan ScanRowAvx2(const float* t, const uint8_t* mask, int32_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i absMask = _mm256_set1_epi32(0x7FFFFFFF);
    const __m256i noExp = _mm256_set1_epi32(255);
    const __m256 top = _mm256_set1_ps(FLT_MAX), bottom = _mm256_set1_ps(-FLT_MAX);
    __m256i count = zero, minExp = noExp, maxExp = zero;
    __m256 lo = top, hi = bottom;
    __m256d sumLow = _mm256_setzero_pd(), sumHigh = _mm256_setzero_pd();
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + x)));
        const __m256i in = _mm256_xor_si256(_mm256_cmpeq_epi32(m, zero), _mm256_set1_epi32(-1));
        const __m256 v = _mm256_loadu_ps(t + x);
        const __m256i magnitude = _mm256_and_si256(_mm256_castps_si256(v), absMask);
        const __m256i exponent = _mm256_srli_epi32(magnitude, 23);
        const __m256i nonzero = _mm256_andnot_si256(_mm256_cmpeq_epi32(magnitude, zero), in);
        minExp = _mm256_min_epu32(minExp, _mm256_blendv_epi8(noExp, exponent, nonzero));
        maxExp = _mm256_max_epu32(maxExp, _mm256_and_si256(exponent, nonzero));
        count = _mm256_sub_epi32(count, in);
        const __m256 inF = _mm256_castsi256_ps(in);
        // min(a, b) is a < b ? a : b, so a NaN candidate keeps the running value.
        lo = _mm256_min_ps(_mm256_blendv_ps(top, v, inF), lo);
        hi = _mm256_max_ps(_mm256_blendv_ps(bottom, v, inF), hi);
        const __m256 counted = _mm256_and_ps(v, inF);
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

// Exponent of the lowest set bit of a finite nonzero double.
int LowestBitExponent(double v)
{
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
bool AddsExactly(double sum, const RowScan& r)
{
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
int32_t FirstEqual(const float* t, const uint8_t* mask, int32_t n, float v)
{
    for (int32_t x = 0; x < n; ++x) {
        if (mask[x] != 0 && t[x] == v) return x;
    }
    return 0;
}

} // namespace

namespace {

// What `statistic` (0..3) needs of RowCell, from one wide pass: the count, and the minimum, the maximum
// or the sum. The extremes are the row's first pixels of those values, as the pixel-by-pixel walk keeps
// them; the sum is the pass's own where it is exact, else the walk's.
ProfileCell ScannedRowCell(const float* t, const uint8_t* mask, int32_t n, int statistic)
{
    const RowScan r = ScanRowAvx2(t, mask, n);
    ProfileCell cell;
    cell.count = r.count;
    if (r.count == 0) return cell;
    if (statistic == 0 && r.min < cell.min) cell.min = t[FirstEqual(t, mask, n, r.min)];
    if (statistic == 1 && r.max > cell.max) cell.max = t[FirstEqual(t, mask, n, r.max)];
    if (statistic < 2) return cell;
    if (AddsExactly(0.0, r)) {
        cell.sum = r.sum;
    } else {
        for (int32_t x = 0; x < n; ++x) {
            if (mask[x] != 0) cell.sum += t[x];
        }
    }
    return cell;
}

} // namespace

void ISPVAR::GetROIMaskAll(uint32_t* out)
{
    const int64_t n = PixelCount();
    if (n <= 0) return;
    uint32_t* combined = combinedMask.Data();
    std::memset(combined, 0, static_cast<size_t>(n) * sizeof(uint32_t));
    for (int i = 0; i < kRoiCount; ++i) {
        if (rois[i].enabled == 0) continue;
        const uint8_t* mask = roiMasks[i].Data();
        const uint32_t bit = 1u << i;
        for (int64_t p = 0; p < n; ++p) combined[p] |= mask[p] == 1 ? bit : 0u;
    }
    combinedMask.GetData(out);
}

RoiStatistics ISPVAR::GetROIStats(const float* t, int index) const
{
    RoiStatistics s{};
    s.min = FLT_MAX;
    s.max = -FLT_MAX;
    const RoiBounds& b = roiBounds[index];
    const uint8_t* mask = roiMasks[index].Data();
    // One chain, pixel by pixel: the double sum of a scene that crosses 0 degrees is not exact, so its
    // rounding depends on the order.
    double sum = 0.0;
    int64_t count = 0;
    if (!Empty(b) && HasAvx2()) {
        // Row by row in one wide pass; a row whose sum could round is added again pixel by pixel.
        const int32_t n = b.right - b.left + 1;
        for (int32_t y = b.top; y <= b.bottom; ++y) {
            const int64_t row = static_cast<int64_t>(y) * width + b.left;
            const float* tr = t + row;
            const uint8_t* mr = mask + row;
            const RowScan r = ScanRowAvx2(tr, mr, n);
            if (r.count == 0) continue;
            if (r.min < s.min) {
                const int32_t x = FirstEqual(tr, mr, n, r.min);
                s.min = tr[x];
                s.minX = b.left + x;
                s.minY = y;
            }
            if (r.max > s.max) {
                const int32_t x = FirstEqual(tr, mr, n, r.max);
                s.max = tr[x];
                s.maxX = b.left + x;
                s.maxY = y;
            }
            if (AddsExactly(sum, r)) {
                sum += r.sum;
            } else {
                for (int32_t x = 0; x < n; ++x) {
                    if (mr[x] != 0) sum += tr[x];
                }
            }
            count += r.count;
        }
    } else if (!Empty(b)) {
        for (int32_t y = b.top; y <= b.bottom; ++y) {
            const int64_t row = static_cast<int64_t>(y) * width;
            for (int32_t x = b.left; x <= b.right; ++x) {
                if (mask[row + x] == 0) continue;
                const float v = t[row + x];
                if (v < s.min) { s.min = v; s.minX = x; s.minY = y; }
                if (v > s.max) { s.max = v; s.maxX = x; s.maxY = y; }
                sum += v;
                ++count;
            }
        }
    }
    const double mean = count > 0 ? sum / static_cast<double>(count) : std::numeric_limits<double>::quiet_NaN();
    s.mean = static_cast<float>(mean);
    s.stdDev = kNaN;
    if (count > 1) {
        double squares = 0.0;
        for (int32_t y = b.top; y <= b.bottom; ++y) {
            const int64_t row = static_cast<int64_t>(y) * width;
            for (int32_t x = b.left; x <= b.right; ++x) {
                if (mask[row + x] == 0) continue;
                const double d = static_cast<double>(t[row + x]) - mean;
                squares += d * d;
            }
        }
        s.stdDev = std::sqrt(static_cast<float>(squares / static_cast<double>(count - 1)));
    }
    s.count = static_cast<int32_t>(count);
    return s;
}

void ISPVAR::GetHistogram(int32_t* counts, float* edges, const float* t, const HistogramConfig& cfg) const
{
    const int32_t bins = cfg.binCount;
    std::memset(counts, 0, static_cast<size_t>(bins) * sizeof(int32_t));
    const float lo = cfg.min;
    const float span = cfg.max - cfg.min;
    const float binsF = static_cast<float>(bins);
    const RoiBounds& b = roiBounds[cfg.roiIndex];
    const uint8_t* mask = roiMasks[cfg.roiIndex].Data();
    // Mask pixels lie inside the bounds, so the box holds every counted pixel.
    if (!Empty(b)) {
        // Bin indexes of a chunk in a vectorisable pass, then the scalar counting pass. The chunk lives
        // on the stack: calls on one object from several threads must not share scratch memory.
        constexpr int32_t kChunk = 512;
        int32_t binOf[kChunk];
        constexpr int32_t kSplitBins = 1024;
        const bool split = bins <= kSplitBins;
        const bool wide = HasAvx2();
        int32_t sub[8][kSplitBins];
        if (split) {
            for (auto& table : sub) std::memset(table, 0, static_cast<size_t>(bins) * sizeof(int32_t));
        }
        for (int32_t y = b.top; y <= b.bottom; ++y) {
            const int64_t row = static_cast<int64_t>(y) * width;
            for (int32_t x0 = b.left; x0 <= b.right; x0 += kChunk) {
                const int32_t n = b.right - x0 + 1 < kChunk ? b.right - x0 + 1 : kChunk;
                const float* tr = t + row + x0;
                const uint8_t* mr = mask + row + x0;
                if (wide) {
                    BinIndexesAvx2(tr, binOf, n, lo, span, binsF, bins);
                } else {
                    BinIndexes(tr, binOf, n, lo, span, binsF, bins);
                }
                if (split) {
                    // Eight tables side by side: neighbouring pixels of a smooth scene share a bin, and
                    // one table would make every increment wait for the previous one.
                    int32_t x = 0;
                    for (; x + 8 <= n; x += 8) {
                        for (int k = 0; k < 8; ++k) sub[k][binOf[x + k]] += mr[x + k] != 0 ? 1 : 0;
                    }
                    for (; x < n; ++x) sub[x & 7][binOf[x]] += mr[x] != 0 ? 1 : 0;
                } else {
                    for (int32_t x = 0; x < n; ++x) {
                        if (mr[x] != 0) ++counts[binOf[x]];
                    }
                }
            }
        }
        if (split) {
            for (int32_t j = 0; j < bins; ++j) {
                int32_t sum = 0;
                for (const auto& table : sub) sum += table[j];
                counts[j] = sum;
            }
        }
    }
    for (int32_t j = 0; j <= bins; ++j) edges[j] = static_cast<float>(j) * span / binsF + lo;
}

int32_t ISPVAR::GetProfilePlot(float* values, const float* t, const ProfileConfig& cfg) const
{
    const RoiRecord& roi = rois[cfg.roiIndex];
    const RoiBounds& b = roiBounds[cfg.roiIndex];
    const uint8_t* mask = roiMasks[cfg.roiIndex].Data();
    switch (roi.type) {
    case 1: {
        int32_t count = 0;
        for (int32_t k = 0; k + 1 < roi.pointCount; ++k) {
            const auto& p0 = roi.points[k];
            const auto& p1 = roi.points[k + 1];
            const int32_t adx = std::abs(p1.x - p0.x), ady = std::abs(p1.y - p0.y);
            const int32_t samples = (adx > ady ? adx : ady) + 1;
            if (count + samples > kMaxProfileSamples) break;
            int32_t pos = k == 0 ? 0 : count - 1;
            WalkLine(p0.x, p0.y, p1.x, p1.y,
                     [&](int32_t x, int32_t y) { values[pos++] = t[static_cast<int64_t>(y) * width + x]; });
            count = (k == 0 ? 0 : count - 1) + samples;
        }
        return count;
    }
    case 0:
    case 2:
    case 3:
    case 4:
    case 5: {
        if (cfg.direction != 0 && cfg.direction != 1) return 0;
        if (Empty(b)) return 0;
        if (cfg.direction == 1) {
            const bool wideRows = HasAvx2();
            int32_t pos = 0;
            const int32_t n = b.right - b.left + 1;
            for (int32_t y = b.top; y <= b.bottom; ++y, ++pos) {
                const int64_t row = static_cast<int64_t>(y) * width + b.left;
                float v;
                const bool scanned = wideRows && cfg.statistic >= 0 && cfg.statistic <= 3;
                const ProfileCell cell = scanned ? ScannedRowCell(t + row, mask + row, n, cfg.statistic)
                                               : RowCell(t + row, mask + row, n);
                if (cell.Value(cfg.statistic, v)) values[pos] = v;
            }
            return pos;
        }
        // One value per column: a block of columns is accumulated side by side, row after row, which
        // gives each column the same order of additions as walking it alone, without striding through
        // memory. Only what the statistic needs is accumulated; the accumulators live on the stack.
        constexpr int32_t kBlock = 256;
        const int statistic = cfg.statistic;
        const bool wide = HasAvx2();
        int32_t pos = 0;
        for (int32_t c0 = b.left; c0 <= b.right; c0 += kBlock) {
            const int32_t columns = b.right - c0 + 1 < kBlock ? b.right - c0 + 1 : kBlock;
            ProfileCell cells[kBlock];
            float colMin[kBlock], colMax[kBlock];
            double colSum[kBlock], colSquares[kBlock];
            int32_t colCount[kBlock];
            for (int32_t c = 0; c < columns; ++c) {
                colMin[c] = FLT_MAX;
                colMax[c] = -FLT_MAX;
                colSum[c] = 0.0;
                colSquares[c] = 0.0;
                colCount[c] = 0;
            }
            for (int32_t y = b.top; y <= b.bottom; ++y) {
                const int64_t row = static_cast<int64_t>(y) * width + c0;
                const float* tr = t + row;
                const uint8_t* mr = mask + row;
                const ColumnSums sums{colMin, colMax, colSum, colSquares, colCount};
                if (wide) {
                    AccumulateRowAvx2(statistic, columns, tr, mr, sums);
                } else {
                    AccumulateRow(statistic, columns, tr, mr, sums);
                }
            }
            for (int32_t c = 0; c < columns; ++c, ++pos) {
                ProfileCell& cell = cells[c];
                cell.min = colMin[c];
                cell.max = colMax[c];
                cell.sum = colSum[c];
                cell.squares = colSquares[c];
                cell.count = colCount[c];
                float v;
                if (cell.Value(statistic, v)) values[pos] = v;
            }
        }
        return pos;
    }
    default:
        return 0;
    }
}

} // namespace pixcore

// Measurements over ROI masks: combined mask, statistics, histogram and profile plot.
#include <emmintrin.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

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

// One row of a profile, summed pixel by pixel.
ProfileCell RowCell(const float* t, const uint8_t* mask, int32_t n)
{
    ProfileCell cell;
    for (int32_t x = 0; x < n; ++x) {
        if (mask[x] != 0) cell.Add(t[x]);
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
    if (!Empty(b)) {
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
        int32_t sub[4][kSplitBins];
        if (split) {
            for (auto& table : sub) std::memset(table, 0, static_cast<size_t>(bins) * sizeof(int32_t));
        }
        for (int32_t y = b.top; y <= b.bottom; ++y) {
            const int64_t row = static_cast<int64_t>(y) * width;
            for (int32_t x0 = b.left; x0 <= b.right; x0 += kChunk) {
                const int32_t n = b.right - x0 + 1 < kChunk ? b.right - x0 + 1 : kChunk;
                const float* tr = t + row + x0;
                const uint8_t* mr = mask + row + x0;
                BinIndexes(tr, binOf, n, lo, span, binsF, bins);
                if (split) {
                    // Four tables side by side: neighbouring pixels of a smooth scene share a bin, and
                    // one table would make every increment wait for the previous one.
                    for (int32_t x = 0; x < n; ++x) sub[x & 3][binOf[x]] += mr[x] != 0 ? 1 : 0;
                } else {
                    for (int32_t x = 0; x < n; ++x) {
                        if (mr[x] != 0) ++counts[binOf[x]];
                    }
                }
            }
        }
        if (split) {
            for (int32_t j = 0; j < bins; ++j) counts[j] = (sub[0][j] + sub[1][j]) + (sub[2][j] + sub[3][j]);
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
            int32_t pos = 0;
            const int32_t n = b.right - b.left + 1;
            for (int32_t y = b.top; y <= b.bottom; ++y, ++pos) {
                const int64_t row = static_cast<int64_t>(y) * width + b.left;
                float v;
                if (RowCell(t + row, mask + row, n).Value(cfg.statistic, v)) values[pos] = v;
            }
            return pos;
        }
        // One value per column: a block of columns is accumulated side by side, row after row, which
        // gives each column the same order of additions as walking it alone, without striding through
        // memory. Only what the statistic needs is accumulated; the accumulators live on the stack.
        constexpr int32_t kBlock = 256;
        const int statistic = cfg.statistic;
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
                switch (statistic) {
                case 0:
                    for (int32_t c = 0; c < columns; ++c) colMin[c] = mr[c] != 0 && tr[c] < colMin[c] ? tr[c] : colMin[c];
                    break;
                case 1:
                    for (int32_t c = 0; c < columns; ++c) colMax[c] = mr[c] != 0 && tr[c] > colMax[c] ? tr[c] : colMax[c];
                    break;
                case 2:
                case 3:
                    for (int32_t c = 0; c < columns; ++c) {
                        colSum[c] += mr[c] != 0 ? static_cast<double>(tr[c]) : 0.0;
                        colCount[c] += mr[c] != 0 ? 1 : 0;
                    }
                    break;
                case 4:
                    for (int32_t c = 0; c < columns; ++c) {
                        const bool in = mr[c] != 0;
                        colSum[c] += in ? static_cast<double>(tr[c]) : 0.0;
                        colSquares[c] += in ? static_cast<double>(tr[c] * tr[c]) : 0.0;
                        colCount[c] += in ? 1 : 0;
                    }
                    break;
                default:
                    break;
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

// Measurements over ROI masks: combined mask, statistics, histogram and profile plot.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "column_sums.h"
#include "cpu_features.h"
#include "deviation_sum.h"
#include "histogram_kernels.h"
#include "ispvar.h"
#include "line_walk.h"
#include "row_scan.h"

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

    void Add(float v) {
        if (v < min) min = v;
        if (v > max) max = v;
        sum += v;
        squares += static_cast<double>(v * v);
        ++count;
    }

    // False for a statistic outside 0..4: that position is left unwritten.
    bool Value(int statistic, float& out) const {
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

// One row of a profile, summed pixel by pixel.
ProfileCell RowCell(const float* t, const uint8_t* mask, int32_t n) {
    ProfileCell cell;
    for (int32_t x = 0; x < n; ++x) {
        if (mask[x] != 0) cell.Add(t[x]);
    }
    return cell;
}

// What `statistic` (0..3) needs of RowCell, from one wide pass: the count, and the minimum, the maximum
// or the sum. The extremes are the row's first pixels of those values, as the pixel-by-pixel walk keeps
// them; the sum is the pass's own where it is exact, else the walk's.
ProfileCell ScannedRowCell(const float* t, const uint8_t* mask, int32_t n, int statistic, bool filled) {
    const RowScan r = filled ? ScanRowBody<true>(t, mask, n) : ScanRowAvx2(t, mask, n);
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

// The first pass of the statistics: the extremes at their first pixels in row order, the sum of the
// pixels as one chain, pixel by pixel (the double sum of a scene that crosses 0 degrees is not exact,
// so its rounding depends on the order), and their count.
struct StatisticsScan {
    RoiStatistics s{};
    double sum = 0.0;
    int64_t count = 0;

    StatisticsScan() {
        s.min = FLT_MAX;
        s.max = -FLT_MAX;
    }
};

StatisticsScan ScanPixels(const float* t, const uint8_t* mask, const RoiBounds& b, int32_t width) {
    StatisticsScan scan;
    RoiStatistics& s = scan.s;
    for (int32_t y = b.top; y <= b.bottom; ++y) {
        const int64_t row = static_cast<int64_t>(y) * width;
        for (int32_t x = b.left; x <= b.right; ++x) {
            if (mask[row + x] == 0) continue;
            const float v = t[row + x];
            if (v < s.min) {
                s.min = v;
                s.minX = x;
                s.minY = y;
            }
            if (v > s.max) {
                s.max = v;
                s.maxX = x;
                s.maxY = y;
            }
            scan.sum += v;
            ++scan.count;
        }
    }
    return scan;
}

// ScanPixels row by row in one wide pass; a row whose sum could round is added again pixel by pixel. With
// filled, every pixel of the box counts and the pass does not read the mask.
StatisticsScan ScanRows(const float* t, const uint8_t* mask, const RoiBounds& b, int32_t width, bool filled) {
    StatisticsScan scan;
    RoiStatistics& s = scan.s;
    const int32_t n = b.right - b.left + 1;
    for (int32_t y = b.top; y <= b.bottom; ++y) {
        const int64_t row = static_cast<int64_t>(y) * width + b.left;
        const float* tr = t + row;
        const uint8_t* mr = mask + row;
        const RowScan r = filled ? ScanRowBody<true>(tr, mr, n) : ScanRowAvx2(tr, mr, n);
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
        if (AddsExactly(scan.sum, r)) {
            scan.sum += r.sum;
        } else {
            for (int32_t x = 0; x < n; ++x) {
                if (mr[x] != 0) scan.sum += tr[x];
            }
        }
        scan.count += r.count;
    }
    return scan;
}

double SquaredDeviations(const float* t, const uint8_t* mask, const RoiBounds& b, int32_t width, double mean) {
    double squares = 0.0;
    for (int32_t y = b.top; y <= b.bottom; ++y) {
        const int64_t row = static_cast<int64_t>(y) * width;
        for (int32_t x = b.left; x <= b.right; ++x) {
            if (mask[row + x] == 0) continue;
            const double d = static_cast<double>(t[row + x]) - mean;
            squares += d * d;
        }
    }
    return squares;
}

// Histograms of up to this many bins count in split tables on the stack.
constexpr int32_t kSplitBins = 1024;

// The bin of every pixel of a ROI's box, a chunk at a time: count(bins, mask, n) for each chunk. The
// chunk lives on the stack: calls on several objects at once share no scratch memory.
template <class Count>
void BinChunks(const float* t, const uint8_t* mask, const RoiBounds& b, int32_t width, float lo, float span,
               int32_t bins, Count&& count) {
    constexpr int32_t kChunk = 512;
    int32_t binOf[kChunk];
    const float binsF = static_cast<float>(bins);
    const bool wide = HasAvx2();
    ForEachChunk<kChunk>(b.left, b.top, b.right, b.bottom, width, [&](int64_t start, int32_t n) {
        if (wide) {
            BinIndexesAvx2(t + start, binOf, n, lo, span, binsF, bins);
        } else {
            BinIndexes(t + start, binOf, n, lo, span, binsF, bins);
        }
        count(static_cast<const int32_t*>(binOf), mask + start, n);
    });
}

// A line ROI's profile: the pixels under each segment in walking order, a segment's first pixel
// shared with the previous segment's last; segments that would pass the sample limit are dropped.
int32_t LineProfile(const RoiRecord& roi, const float* t, int32_t width, float* values) {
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

// One value per row of the ROI's box.
int32_t RowProfile(const float* t, const uint8_t* mask, const RoiBounds& b, int32_t width, int statistic,
                   bool filled, float* values) {
    const bool scanned = HasAvx2() && statistic >= 0 && statistic <= 3;
    int32_t pos = 0;
    const int32_t n = b.right - b.left + 1;
    for (int32_t y = b.top; y <= b.bottom; ++y, ++pos) {
        const int64_t row = static_cast<int64_t>(y) * width + b.left;
        float v;
        const ProfileCell cell =
            scanned ? ScannedRowCell(t + row, mask + row, n, statistic, filled) : RowCell(t + row, mask + row, n);
        if (cell.Value(statistic, v)) values[pos] = v;
    }
    return pos;
}

// One value per column of the ROI's box. A block of columns is accumulated side by side, row after
// row, which gives each column the same order of additions as walking it alone, without striding
// through memory. Only what the statistic needs is accumulated; the accumulators live on the stack.
int32_t ColumnProfile(const float* t, const uint8_t* mask, const RoiBounds& b, int32_t width, int statistic,
                      bool filled, float* values) {
    constexpr int32_t kBlock = 256;
    const bool wide = HasAvx2();
    const bool summing = statistic >= 2 && statistic <= 4;  // min and max read the mask as they go
    int32_t pos = 0;
    for (int32_t c0 = b.left; c0 <= b.right; c0 += kBlock) {
        const int32_t columns = b.right - c0 + 1 < kBlock ? b.right - c0 + 1 : kBlock;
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
        // A filled box's sums run down whole columns in registers; the columns left over go row by row.
        int32_t done = 0;
        if (wide && summing && filled) {
            const float* corner = t + c0;
            done = statistic == 4
                       ? SumFilledColumnsAvx2<true>(corner, width, b.top, b.bottom, columns, colSum, colSquares)
                       : SumFilledColumnsAvx2<false>(corner, width, b.top, b.bottom, columns, colSum, colSquares);
            for (int32_t c = 0; c < done; ++c) colCount[c] = b.bottom - b.top + 1;
        }
        const ColumnSums sums{colMin + done, colMax + done, colSum + done, colSquares + done, colCount + done};
        const int32_t rest = columns - done;
        for (int32_t y = b.top; rest > 0 && y <= b.bottom; ++y) {
            const int64_t row = static_cast<int64_t>(y) * width + c0 + done;
            if (wide && summing && (filled || RunInside(mask + row, rest))) {
                AccumulateRowAvx2<true>(statistic, rest, t + row, mask + row, sums);
            } else if (wide) {
                AccumulateRowAvx2<false>(statistic, rest, t + row, mask + row, sums);
            } else {
                AccumulateRow(statistic, rest, t + row, mask + row, sums);
            }
        }
        for (int32_t c = 0; c < columns; ++c, ++pos) {
            ProfileCell cell;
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

}  // namespace

void ISPVAR::GetROIMaskAll(uint32_t* out) {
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

RoiStatistics ISPVAR::GetROIStats(const float* t, int index) const {
    const RoiBounds b = roiBounds[index];
    const uint8_t* mask = roiMasks[index].Data();
    const bool filled = roiBoxFilled[index];
    StatisticsScan scan;
    if (!Empty(b)) scan = HasAvx2() ? ScanRows(t, mask, b, width, filled) : ScanPixels(t, mask, b, width);
    RoiStatistics s = scan.s;
    const double mean =
        scan.count > 0 ? scan.sum / static_cast<double>(scan.count) : std::numeric_limits<double>::quiet_NaN();
    s.mean = static_cast<float>(mean);
    s.stdDev = kNaN;
    if (scan.count > 1) {
        const double divisor = static_cast<double>(scan.count - 1);
        float variance;
        const double wide =
            !HasAvx2() ? 0.0
            : filled   ? WideSquaredDeviations<true>(t, mask, b.left, b.top, b.right, b.bottom, width, mean)
                       : WideSquaredDeviations<false>(t, mask, b.left, b.top, b.right, b.bottom, width, mean);
        if (!HasAvx2() || !FloatOfChain(wide, scan.count, divisor, variance)) {
            variance = static_cast<float>(SquaredDeviations(t, mask, b, width, mean) / divisor);
        }
        s.stdDev = std::sqrt(variance);
    }
    s.count = static_cast<int32_t>(scan.count);
    return s;
}

void ISPVAR::GetHistogram(int32_t* counts, float* edges, const float* t, const HistogramConfig& cfg) const {
    const int32_t bins = cfg.binCount;
    const float lo = cfg.min;
    const float span = cfg.max - cfg.min;
    // Mask pixels lie inside the bounds, so the box holds every counted pixel.
    const RoiBounds b = roiBounds[cfg.roiIndex];
    const uint8_t* mask = roiMasks[cfg.roiIndex].Data();
    const bool filled = roiBoxFilled[cfg.roiIndex];
    if (bins <= kSplitBins) {
        SplitHistogram<kSplitBins> split(bins);
        if (!Empty(b) && filled) {
            BinChunks(t, mask, b, width, lo, span, bins,
                      [&](const int32_t* bin, const uint8_t*, int32_t n) { split.AddAll(bin, n); });
        } else if (!Empty(b)) {
            BinChunks(t, mask, b, width, lo, span, bins,
                      [&](const int32_t* bin, const uint8_t* m, int32_t n) { split.AddMasked(bin, m, n); });
        }
        for (int32_t j = 0; j < bins; ++j) counts[j] = static_cast<int32_t>(split.Count(j));
    } else {
        std::memset(counts, 0, static_cast<size_t>(bins) * sizeof(int32_t));
        if (!Empty(b)) {
            BinChunks(t, mask, b, width, lo, span, bins, [&](const int32_t* bin, const uint8_t* m, int32_t n) {
                for (int32_t x = 0; x < n; ++x) {
                    if (filled || m[x] != 0) ++counts[bin[x]];
                }
            });
        }
    }
    const float binsF = static_cast<float>(bins);
    for (int32_t j = 0; j <= bins; ++j) edges[j] = static_cast<float>(j) * span / binsF + lo;
}

int32_t ISPVAR::GetProfilePlot(float* values, const float* t, const ProfileConfig& cfg) const {
    const RoiRecord& roi = rois[cfg.roiIndex];
    const RoiBounds b = roiBounds[cfg.roiIndex];
    const uint8_t* mask = roiMasks[cfg.roiIndex].Data();
    const bool filled = roiBoxFilled[cfg.roiIndex];
    switch (roi.type) {
        case 1: return LineProfile(roi, t, width, values);
        case 0:
        case 2:
        case 3:
        case 4:
        case 5:
            if (Empty(b)) return 0;
            if (cfg.direction == 1) return RowProfile(t, mask, b, width, cfg.statistic, filled, values);
            if (cfg.direction == 0) return ColumnProfile(t, mask, b, width, cfg.statistic, filled, values);
            return 0;
        default: return 0;
    }
}

}  // namespace pixcore

// Automatic gain control: temperatures to an 8-bit grey image and its 257-entry level table.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "float_convert.h"
#include "grey_convert.h"
#include "histogram_kernels.h"
#include "ispvar.h"

namespace pixcore {
namespace {

// The equalisation histogram of a ROI's pixels: 256 bins over the span, and the pixels below and above it.
struct EqualisationHistogram {
    int64_t bins[256] = {};  // 64 bits: the plateau comes from the caller and any value must stay defined
    int64_t below = 0;
    int64_t above = 0;
};

// Mask pixels lie inside the ROI's bounds, so only that box is walked: a chunk's slots in a
// vectorisable pass, then the counting.
EqualisationHistogram CountEqualisation(const float* t, const uint8_t* mask, const RoiBounds& b, int32_t width,
                                        float low, float high, float scale) {
    EqualisationHistogram h;
    if (b.left > b.right || b.top > b.bottom) return h;
    constexpr int32_t kChunk = 512;
    constexpr int32_t kSlots = 258;  // 256 bins, below, above
    int32_t slot[kChunk];
    SplitHistogram<kSlots> split(kSlots);
    ForEachChunk<kChunk>(b.left, b.top, b.right, b.bottom, width, [&](int64_t start, int32_t n) {
        EqualisationSlots(t + start, slot, n, low, high, scale);
        split.AddMasked(slot, mask + start, n);
    });
    for (int i = 0; i < 256; ++i) h.bins[i] = split.Count(i);
    h.below = split.Count(256);
    h.above = split.Count(257);
    return h;
}

// Bins above the plateau are cut to it; what was cut and the pixels outside the span are shared out
// evenly over every bin.
void ClipToPlateau(EqualisationHistogram& h, int64_t plateau) {
    int64_t excess = 0;
    for (int64_t& count : h.bins) {
        if (count > plateau) {
            excess += count - plateau;
            count = plateau;
        }
    }
    const int64_t share = (excess + h.below + h.above) / 256;
    for (int64_t& count : h.bins) count += share;
}

// The grey value of each bin from the cumulative histogram, and the level it stands for (0..256).
struct EqualisationTable {
    uint8_t grey[256];
    int32_t level[256];
};

EqualisationTable TableFromCumulative(const int64_t cumulative[256]) {
    EqualisationTable table;
    const float eq = 256.0f / static_cast<float>(cumulative[255] - cumulative[0]);
    for (int i = 0; i < 256; ++i) {
        const float g = static_cast<float>(cumulative[i] - cumulative[0]) * eq;
        table.grey[i] = TruncToByte(g);
        table.level[i] = TruncClamp(g, 0, 256, 0);
    }
    return table;
}

// grey = table[bin of t]: the bins of a block of pixels first (the same truncation as the grey
// conversion), then the lookup, eight pixels per word.
void ApplyTable(const float* t, uint8_t* grey, int64_t n, float low, float scale, const uint8_t table[256]) {
    constexpr int64_t kBlock = 1024;
    uint8_t bin[kBlock];
    for (int64_t i = 0; i < n; i += kBlock) {
        const int64_t count = n - i < kBlock ? n - i : kBlock;
        ScaleToBytesFast(t + i, bin, count, low, scale);
        int64_t k = 0;
        for (; k + 8 <= count; k += 8) {
            uint64_t b8;
            std::memcpy(&b8, bin + k, sizeof b8);
            uint64_t g8 = 0;
            for (int j = 0; j < 8; ++j) g8 |= uint64_t{table[(b8 >> (8 * j)) & 0xFF]} << (8 * j);
            std::memcpy(grey + i + k, &g8, sizeof g8);
        }
        for (; k < count; ++k) grey[i + k] = table[bin[k]];
    }
}

// The level table of a linear mapping: level j is the temperature of grey value j.
void LinearLevels(float* levels, float low, float scale) {
    const float step = 1.0f / scale;
    for (int j = 0; j < kLevelCount; ++j) levels[j] = static_cast<float>(j) * step + low;
}

// The level table of an equalised image: each level the lowest temperature of the bins mapped to it,
// the levels no bin maps to interpolated between their neighbours.
void EqualisedLevels(float* levels, const int32_t levelOf[256], float low, float high, float scale) {
    bool used[kLevelCount] = {};
    for (int j = 0; j < kLevelCount; ++j) levels[j] = high;
    levels[0] = low;
    for (int i = 0; i < 256; ++i) {
        const int32_t g = levelOf[i];
        used[g] = true;
        const float v = static_cast<float>(i) / scale + low;
        if (v < levels[g]) levels[g] = v;
    }
    levels[256] = high;
    used[256] = true;

    for (int g = 1; g <= 255; ++g) {
        if (used[g]) continue;
        int k = g;
        while (!used[k]) ++k;
        const float start = levels[g - 1];
        const float rise = levels[k] - start;
        const int span = k - (g - 1);
        for (int j = g; j < k; ++j) {
            levels[j] = static_cast<float>(j - (g - 1)) * rise / static_cast<float>(span) + start;
        }
        g = k;
    }
}

// Detail enhancement, pass 1: each pixel's mean of the values within three columns of it (itself
// included) that lie within thr of its own. Columns are processed in blocks, each tap of the window
// over the whole block at once: every pixel still adds its window entries in ascending order, and the
// inner loops vectorise. Skipped entries add +0, which leaves every sum as it was.
constexpr int32_t kDetailBlock = 512;

void RowNeighbourMeans(const float* t, float* horizontal, int32_t w, int32_t h, float thr) {
    float sum[kDetailBlock];
    int32_t count[kDetailBlock];
    for (int32_t y = 0; y < h; ++y) {
        const float* row = t + static_cast<int64_t>(y) * w;
        float* hrow = horizontal + static_cast<int64_t>(y) * w;
        for (int32_t x0 = 0; x0 < w; x0 += kDetailBlock) {
            const int32_t n = w - x0 < kDetailBlock ? w - x0 : kDetailBlock;
            for (int32_t i = 0; i < n; ++i) {
                sum[i] = 0.0f;
                count[i] = 0;
            }
            for (int32_t d = -3; d <= 3; ++d) {
                // Columns whose window entry x + d lies inside the image.
                const int32_t first = -(x0 + d) > 0 ? -(x0 + d) : 0;
                const int32_t end = w - (x0 + d) < n ? w - (x0 + d) : n;
                const float* c = row + x0;
                const float* v = row + x0 + d;
                for (int32_t i = first; i < end; ++i) {
                    const bool ok = std::fabs(v[i] - c[i]) <= thr;
                    sum[i] += ok ? v[i] : 0.0f;
                    count[i] += ok ? 1 : 0;
                }
            }
            // An empty window has a sum of exactly +0, so dividing it by 1 gives the 0 it stands for,
            // and the division needs no condition (the loop vectorises).
            for (int32_t i = 0; i < n; ++i) {
                hrow[x0 + i] = sum[i] / static_cast<float>(count[i] + (count[i] == 0 ? 1 : 0));
            }
        }
    }
}

// Pass 2: each pixel's mean difference between the row means within three rows of it and its own value,
// over the differences within thr; the grey value less gain times that mean, kept within 0..255.
void EnhanceDetail(const float* t, const float* horizontal, const uint8_t* grey, uint8_t* out, int32_t w, int32_t h,
                   float thr, float gain) {
    float sum[kDetailBlock];
    int32_t count[kDetailBlock];
    for (int32_t y = 0; y < h; ++y) {
        const int32_t y0 = y - 3 < 0 ? 0 : y - 3;
        const int32_t y1 = y + 3 > h - 1 ? h - 1 : y + 3;
        const int64_t row = static_cast<int64_t>(y) * w;
        for (int32_t x0 = 0; x0 < w; x0 += kDetailBlock) {
            const int32_t n = w - x0 < kDetailBlock ? w - x0 : kDetailBlock;
            const float* c = t + row + x0;
            for (int32_t i = 0; i < n; ++i) {
                sum[i] = 0.0f;
                count[i] = 0;
            }
            for (int32_t k = y0; k <= y1; ++k) {
                const float* hv = horizontal + static_cast<int64_t>(k) * w + x0;
                for (int32_t i = 0; i < n; ++i) {
                    const float d = hv[i] - c[i];
                    const bool ok = std::fabs(d) <= thr;
                    sum[i] += ok ? d : 0.0f;
                    count[i] += ok ? 1 : 0;
                }
            }
            const uint8_t* g = grey + row + x0;
            uint8_t* o = out + row + x0;
            for (int32_t i = 0; i < n; ++i) {
                // No qualifying entry (possible when high < low): no enhancement for this pixel.
                const float average = sum[i] / static_cast<float>(count[i] + (count[i] == 0 ? 1 : 0));
                float v = static_cast<float>(g[i]) - average * gain;
                v = v > 255.0f ? 255.0f : v;
                v = v < 0.0f ? 0.0f : v;
                // v is now within 0..255 or NaN, which TruncToByte makes 0.
                o[i] = static_cast<uint8_t>(static_cast<int32_t>(v == v ? v : 0.0f));
            }
        }
    }
}

}  // namespace

int32_t ISPVAR::GetGreyImage(uint8_t* grey, float* levels, const float* t, const AgcRecord& agc) {
    switch (agc.mode) {
        case 0: AgcLinear(grey, levels, t, agc); return SUCCESS;
        case 1: AgcEqualise(grey, levels, t, agc); return SUCCESS;
        case 2:
            AgcEqualise(grey, levels, t, agc);
            AgcDetail(grey, t, agc);
            return SUCCESS;
        default: return NONE;
    }
}

void ISPVAR::AgcLinear(uint8_t* grey, float* levels, const float* t, const AgcRecord& agc) const {
    const float low = agc.low;
    const float scale = 256.0f / std::fabs(agc.high - agc.low);
    const int64_t n = PixelCount();
    if (!std::isfinite(scale)) {
        // high == low: every grey value is 0.
        if (n > 0) std::memset(grey, 0, static_cast<size_t>(n));
    } else {
        ScaleToBytesFast(t, grey, n, low, scale);
    }
    LinearLevels(levels, low, scale);
}

void ISPVAR::AgcEqualise(uint8_t* grey, float* levels, const float* t, const AgcRecord& agc) const {
    const float low = agc.low;
    const float high = agc.high;
    const float scale = 256.0f / (high - low);
    const int64_t n = PixelCount();

    const RoiBounds bounds = roiBounds[agc.roiIndex];
    EqualisationHistogram histogram =
        CountEqualisation(t, roiMasks[agc.roiIndex].Data(), bounds, width, low, high, scale);
    ClipToPlateau(histogram, agc.plateau);
    int64_t cumulative[256];
    int64_t running = 0;
    for (int i = 0; i < 256; ++i) {
        running += histogram.bins[i];
        cumulative[i] = running;
    }

    if (cumulative[255] - cumulative[0] <= 0) {
        // The running sum does not grow after bin 0 (an empty mask, a uniform scene at the span's low
        // edge): the table would divide by zero. The grey image is 0 and the level table the linear one.
        if (n > 0) std::memset(grey, 0, static_cast<size_t>(n));
        LinearLevels(levels, low, scale);
        levels[0] = low;
        levels[256] = high;
        return;
    }
    const EqualisationTable table = TableFromCumulative(cumulative);
    ApplyTable(t, grey, n, low, scale, table.grey);
    EqualisedLevels(levels, table.level, low, high, scale);
}

void ISPVAR::AgcDetail(uint8_t* grey, const float* t, const AgcRecord& agc) {
    const float thr = (agc.high - agc.low) * 0.15f;
    RowNeighbourMeans(t, scratchF32.Data(), width, height, thr);
    EnhanceDetail(t, scratchF32.Data(), grey, scratchU8.Data(), width, height, thr, agc.detailGain);
    const int64_t n = PixelCount();
    if (n > 0) std::memcpy(grey, scratchU8.Data(), static_cast<size_t>(n));
}

}  // namespace pixcore

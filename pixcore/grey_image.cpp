// Automatic gain control: temperatures to an 8-bit grey image and its 257-entry level table.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "float_convert.h"
#include "grey_convert.h"
#include "ispvar.h"

namespace pixcore {
namespace {

// The counting slot of each pixel for the equalisation histogram: outside the mask 258, below the span
// 256, above it 257, else its bin, (T - low) x scale truncated and kept within 0..255 with NaN in bin 0
// (written without branches, so that the loop vectorises).
void EqualisationSlots(const float* t, const uint8_t* mask, int32_t* slot, int32_t n, float low, float high,
                       float scale)
{
    for (int32_t x = 0; x < n; ++x) {
        const float v = t[x];
        float f = (v - low) * scale;
        f = f >= 255.0f ? 255.0f : f;
        f = f <= 0.0f ? 0.0f : f;
        const int32_t bin = static_cast<int32_t>(f == f ? f : 0.0f);  // NaN in bin 0
        const int32_t ranged = v < low ? 256 : (v > high ? 257 : bin);
        slot[x] = mask[x] == 0 ? 258 : ranged;
    }
}

} // namespace

int32_t ISPVAR::GetGreyImage(uint8_t* grey, float* levels, const float* t, const AgcRecord& agc)
{
    switch (agc.mode) {
    case 0:
        AgcLinear(grey, levels, t, agc);
        return SUCCESS;
    case 1:
        AgcEqualise(grey, levels, t, agc);
        return SUCCESS;
    case 2:
        AgcEqualise(grey, levels, t, agc);
        AgcDetail(grey, t, agc);
        return SUCCESS;
    default:
        return NONE;
    }
}

void ISPVAR::AgcLinear(uint8_t* grey, float* levels, const float* t, const AgcRecord& agc) const
{
    const float low = agc.low;
    const float scale = 256.0f / std::fabs(agc.high - agc.low);
    const int64_t n = PixelCount();
    if (!std::isfinite(scale)) {
        // high == low: every grey value is 0.
        if (n > 0) std::memset(grey, 0, static_cast<size_t>(n));
    } else {
        ScaleToBytesFast(t, grey, n, low, scale);
    }
    const float step = 1.0f / scale;
    for (int j = 0; j < kLevelCount; ++j) levels[j] = static_cast<float>(j) * step + low;
}

void ISPVAR::AgcEqualise(uint8_t* grey, float* levels, const float* t, const AgcRecord& agc)
{
    const float low = agc.low;
    const float high = agc.high;
    const float scale = 256.0f / (high - low);
    const int64_t n = PixelCount();

    // Counts in 64 bits: the plateau comes from the caller and any value must stay defined.
    int64_t bins[256] = {};
    int64_t below = 0;
    int64_t above = 0;
    const uint8_t* mask = roiMasks[agc.roiIndex].Data();
    const RoiBounds& b = roiBounds[agc.roiIndex];
    // Mask pixels lie inside the ROI's bounds, so only that box is walked.
    if (b.left <= b.right && b.top <= b.bottom) {
        // A chunk's slots in a vectorisable pass, then the counting: 0..255 the bins, 256 below the span,
        // 257 above it, 258 outside the mask; eight interleaved tables so that neighbouring pixels in one
        // slot do not wait on each other.
        constexpr int32_t kChunk = 512;
        int32_t slot[kChunk];
        int32_t split[8][260] = {};
        for (int32_t y = b.top; y <= b.bottom; ++y) {
            const int64_t row = static_cast<int64_t>(y) * width;
            for (int32_t x0 = b.left; x0 <= b.right; x0 += kChunk) {
                const int32_t n = b.right - x0 + 1 < kChunk ? b.right - x0 + 1 : kChunk;
                EqualisationSlots(t + row + x0, mask + row + x0, slot, n, low, high, scale);
                int32_t x = 0;
                for (; x + 8 <= n; x += 8) {
                    for (int k = 0; k < 8; ++k) ++split[k][slot[x + k]];
                }
                for (; x < n; ++x) ++split[x & 7][slot[x]];
            }
        }
        auto total = [&split](int i) {
            int64_t sum = 0;
            for (const auto& table : split) sum += table[i];
            return sum;
        };
        for (int i = 0; i < 256; ++i) bins[i] = total(i);
        below = total(256);
        above = total(257);
    }

    const int64_t plateau = agc.plateau;
    int64_t excess = 0;
    for (int64_t& count : bins) {
        if (count > plateau) {
            excess += count - plateau;
            count = plateau;
        }
    }
    const int64_t share = (excess + below + above) / 256;
    int64_t cumulative[256];
    int64_t running = 0;
    for (int i = 0; i < 256; ++i) {
        bins[i] += share;
        running += bins[i];
        cumulative[i] = running;
        agcCounts[i] = static_cast<int32_t>(bins[i]);
        agcCumulative[i] = static_cast<int32_t>(running);
    }

    const int64_t spread = cumulative[255] - cumulative[0];
    if (spread <= 0) {
        // The running sum does not grow after bin 0 (an empty mask, a uniform scene at the span's low
        // edge): eq would be infinite. The grey image is 0 and the level table the linear one.
        if (n > 0) std::memset(grey, 0, static_cast<size_t>(n));
        const float step = 1.0f / scale;
        for (int j = 0; j < kLevelCount; ++j) levels[j] = static_cast<float>(j) * step + low;
        levels[0] = low;
        levels[256] = high;
        return;
    }

    const float eq = 256.0f / static_cast<float>(spread);
    uint8_t lut[256];
    int32_t levelOf[256];
    for (int i = 0; i < 256; ++i) {
        const float g = static_cast<float>(cumulative[i] - cumulative[0]) * eq;
        lut[i] = TruncToByte(g);
        levelOf[i] = TruncClamp(g, 0, 256, 0);
    }
    // Bins of a block of pixels first (the same truncation as the grey conversion), then the lookup.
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
            for (int j = 0; j < 8; ++j) g8 |= uint64_t{lut[(b8 >> (8 * j)) & 0xFF]} << (8 * j);
            std::memcpy(grey + i + k, &g8, sizeof g8);
        }
        for (; k < count; ++k) grey[i + k] = lut[bin[k]];
    }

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

void ISPVAR::AgcDetail(uint8_t* grey, const float* t, const AgcRecord& agc)
{
    const float thr = (agc.high - agc.low) * 0.15f;
    const float gain = agc.detailGain;
    const int32_t w = width;
    const int32_t h = height;
    float* horizontal = scratchF32.Data();
    uint8_t* out = scratchU8.Data();
    // Columns are processed in blocks, each tap of the window over the whole block at once: every pixel
    // still adds its window entries in ascending order, and the inner loops vectorise. Skipped entries
    // add +0, which leaves every sum as it was.
    constexpr int32_t kBlock = 512;
    float sum[kBlock];
    int32_t count[kBlock];

    for (int32_t y = 0; y < h; ++y) {
        const float* row = t + static_cast<int64_t>(y) * w;
        float* hrow = horizontal + static_cast<int64_t>(y) * w;
        for (int32_t x0 = 0; x0 < w; x0 += kBlock) {
            const int32_t n = w - x0 < kBlock ? w - x0 : kBlock;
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

    for (int32_t y = 0; y < h; ++y) {
        const int32_t y0 = y - 3 < 0 ? 0 : y - 3;
        const int32_t y1 = y + 3 > h - 1 ? h - 1 : y + 3;
        const int64_t row = static_cast<int64_t>(y) * w;
        for (int32_t x0 = 0; x0 < w; x0 += kBlock) {
            const int32_t n = w - x0 < kBlock ? w - x0 : kBlock;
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
    const int64_t n = PixelCount();
    if (n > 0) std::memcpy(grey, out, static_cast<size_t>(n));
}

} // namespace pixcore

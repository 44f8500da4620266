// In-place filters: mirror/flip of the raw frame, box blur and sharpening of temperatures.
#include <cstring>
#include <utility>

#include "ispvar.h"

namespace pixcore {
namespace {

// Rows of the summed-area table are built side by side. Each entry depends on its left neighbour
// through three additions, so one row alone is bound by their latency; R rows give the processor R
// independent chains. The running values stay in registers, and every entry keeps the order of
// operations S(x-1, y) + S(x, y-1) - S(x-1, y-1) + T(x, y).
template <int R>
void SatRows(double* sat, const float* t, int32_t w, int32_t y0)
{
    double* above = sat + static_cast<int64_t>(y0 - 1) * w;
    double prev[R];
    double column = above[0];
    for (int r = 0; r < R; ++r) {
        const int64_t i = static_cast<int64_t>(y0 + r) * w;
        column = column + t[i];
        sat[i] = column;
        prev[r] = column;
    }
    double upPrev = above[0];
    for (int32_t x = 1; x < w; ++x) {
        const double upCur = above[x];
        double up = upCur;
        double upLeft = upPrev;
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r) {
            const int64_t i = static_cast<int64_t>(y0 + r) * w + x;
            const double cur = prev[r] + up - upLeft + t[i];
            sat[i] = cur;
            upLeft = prev[r];
            up = cur;
            prev[r] = cur;
        }
        upPrev = upCur;
    }
}

void BuildSat(double* sat, const float* t, int32_t w, int32_t h)
{
    double run = 0.0;
    for (int32_t x = 0; x < w; ++x) {
        run = x == 0 ? static_cast<double>(t[0]) : run + t[x];
        sat[x] = run;
    }
    int32_t y = 1;
    for (; y + 8 <= h; y += 8) SatRows<8>(sat, t, w, y);
    for (; y + 4 <= h; y += 4) SatRows<4>(sat, t, w, y);
    for (; y < h; ++y) SatRows<1>(sat, t, w, y);
}

// One output row of the blur. Three column ranges: windows cut at the left edge (nothing subtracted
// on the left), whole windows, and windows cut at the right edge (x2 = W - 1). With y1 < 0 the upper
// row terms are absent.
template <bool HasUpper>
void BlurRow(float* out, const float* wr, const double* s2, const double* s1, int32_t w, int32_t k)
{
    const int32_t leftEnd = k + 1 < w ? k + 1 : w;         // x < leftEnd: x1 < 0
    const int32_t rightStart = w - k > leftEnd ? w - k : leftEnd;  // x >= rightStart: x + k > W - 1
    for (int32_t x = 0; x < leftEnd; ++x) {
        const int32_t x2 = x + k < w - 1 ? x + k : w - 1;
        double sum = s2[x2];
        if (HasUpper) sum = sum - s1[x2];
        out[x] = static_cast<float>(static_cast<double>(wr[x]) * sum);
    }
    for (int32_t x = leftEnd; x < rightStart; ++x) {
        double sum = s2[x + k] - s2[x - k - 1];
        if (HasUpper) sum = sum - s1[x + k] + s1[x - k - 1];
        out[x] = static_cast<float>(static_cast<double>(wr[x]) * sum);
    }
    const int32_t last = w - 1;
    for (int32_t x = rightStart; x < w; ++x) {
        double sum = s2[last] - s2[x - k - 1];
        if (HasUpper) sum = sum - s1[last] + s1[x - k - 1];
        out[x] = static_cast<float>(static_cast<double>(wr[x]) * sum);
    }
}

} // namespace

void ISPVAR::MirrorFlip(uint16_t* raw, int mirror, int flip)
{
    const bool doMirror = mirror == 1 && (flip == 0 || flip == 1);
    const bool doFlip = flip == 1 && (mirror == 0 || mirror == 1);
    if (!doMirror && !doFlip) return;
    const int32_t w = width, h = height;
    uint16_t* out = scratchU16.Data();
    for (int32_t y = 0; y < h; ++y) {
        const uint16_t* src = raw + static_cast<int64_t>(doFlip ? h - 1 - y : y) * w;
        uint16_t* dst = out + static_cast<int64_t>(y) * w;
        if (doMirror) {
            for (int32_t x = 0; x < w; ++x) dst[x] = src[w - 1 - x];
        } else {
            std::memcpy(dst, src, static_cast<size_t>(w) * sizeof(uint16_t));
        }
    }
    scratchU16.GetData(raw);
}

void ISPVAR::BoxBlur(float* t, int radius)
{
    if (radius < 1) return;
    const int32_t w = width, h = height;
    if (w <= 0 || h <= 0) return;
    // A window wider than the image is the whole image: clamping keeps the index sums from overflowing.
    const int32_t side = w > h ? w : h;
    const int32_t k = radius > side ? side : radius;

    float* weight = blurWeights.Data();
    if (k != blurRadius) {
        for (int32_t y = 0; y < h; ++y) {
            const int32_t rows = (y + k < h - 1 ? y + k : h - 1) - (y - k > 0 ? y - k : 0) + 1;
            float* wr = weight + static_cast<int64_t>(y) * w;
            for (int32_t x = 0; x < w; ++x) {
                const int32_t cols = (x + k < w - 1 ? x + k : w - 1) - (x - k > 0 ? x - k : 0) + 1;
                wr[x] = 1.0f / static_cast<float>(rows * cols);
            }
        }
        blurRadius = k;
    }

    double* sat = blurSat.Data();
    BuildSat(sat, t, w, h);
    for (int32_t y = 0; y < h; ++y) {
        const int32_t y2 = y + k < h - 1 ? y + k : h - 1;
        const int32_t y1 = y - k - 1;
        const double* s2 = sat + static_cast<int64_t>(y2) * w;
        const float* wr = weight + static_cast<int64_t>(y) * w;
        float* out = t + static_cast<int64_t>(y) * w;
        if (y1 >= 0) {
            BlurRow<true>(out, wr, s2, sat + static_cast<int64_t>(y1) * w, w, k);
        } else {
            BlurRow<false>(out, wr, s2, nullptr, w, k);
        }
    }
}

void ISPVAR::SharpeningFilter(float* t)
{
    const int32_t w = width, h = height;
    if (w < 3 || h < 3) return;
    // Every output reads the unsharpened image. Rows are replaced top to bottom, so only the original
    // rows above and at the current one need keeping: two rows of the scratch image.
    float* up = scratchF32.Data();
    float* mid = up + w;
    std::memcpy(up, t, static_cast<size_t>(w) * sizeof(float));
    for (int32_t y = 1; y < h - 1; ++y) {
        float* out = t + static_cast<int64_t>(y) * w;
        const float* down = out + w;
        std::memcpy(mid, out, static_cast<size_t>(w) * sizeof(float));
        for (int32_t x = 1; x < w - 1; ++x) {
            out[x] = (8.0f * mid[x] - up[x] - mid[x - 1] - mid[x + 1] - down[x]) * 0.25f;
        }
        std::swap(up, mid);
    }
}

} // namespace pixcore

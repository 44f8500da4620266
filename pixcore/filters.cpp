// In-place filters: mirror/flip of the raw frame, box blur and sharpening of temperatures.
#include <cstring>
#include <utility>

#include "box_sums.h"
#include "cpu_features.h"
#include "ispvar.h"

namespace pixcore {
namespace {

// Rows of the summed-area table are built side by side. Each entry depends on its left neighbour
// through three additions, so one row alone is bound by their latency; R rows give the processor R
// independent chains. The running values stay in registers, and every entry keeps the order of
// operations S(x-1, y) + S(x, y-1) - S(x-1, y-1) + T(x, y). `above` is the row before the first,
// rows[r] receives table row y0 + r and src[r] is temperature row y0 + r.
template <int R>
void SatRows(const double* above, double* const* rows, const float* const* src, int32_t w) {
    double prev[R];
    double column = above[0];
    for (int r = 0; r < R; ++r) {
        column = column + src[r][0];
        rows[r][0] = column;
        prev[r] = column;
    }
    double upPrev = above[0];
    for (int32_t x = 1; x < w; ++x) {
        const double upCur = above[x];
        double up = upCur;
        double upLeft = upPrev;
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r) {
            const double cur = prev[r] + up - upLeft + src[r][x];
            rows[r][x] = cur;
            upLeft = prev[r];
            up = cur;
            prev[r] = cur;
        }
        upPrev = upCur;
    }
}

// The summed-area table, built a band of rows at a time just ahead of the blur that reads it. Only the
// rows a window can still reach are kept, in a ring of table rows inside the object's table buffer, so
// they are still in the processor's cache when they are read. Every row is built from temperature rows
// the blur has not yet overwritten (the blur's output row y lies above every row it needs built).
class SatRing {
public:
    static constexpr int32_t kBand = 8;

    SatRing(double* buffer, const float* t, int32_t w, int32_t h, int32_t k) : buffer_(buffer), t_(t), w_(w), h_(h) {
        // Rows y - k - 1 .. y + k + kBand - 1 may be needed at once.
        const int64_t span = 2 * static_cast<int64_t>(k) + kBand + 1;
        ring_ = span < h ? static_cast<int32_t>(span) : h;
    }

    const double* Row(int32_t y) const { return buffer_ + static_cast<int64_t>(y % ring_) * w_; }

    // Builds rows up to `last` (inclusive), a band at a time.
    void BuildTo(int32_t last) {
        if (built_ == 0) {
            double* first = Slot(0);
            double run = 0.0;
            for (int32_t x = 0; x < w_; ++x) {
                run = x == 0 ? static_cast<double>(t_[0]) : run + t_[x];
                first[x] = run;
            }
            built_ = 1;
        }
        while (built_ <= last) {
            const int32_t left = h_ - built_;
            if (left >= 8) {
                Build<8>();
            } else if (left >= 4) {
                Build<4>();
            } else {
                Build<1>();
            }
        }
    }

private:
    double* Slot(int32_t y) { return buffer_ + static_cast<int64_t>(y % ring_) * w_; }

    template <int R>
    void Build() {
        double* rows[R];
        const float* src[R];
        for (int r = 0; r < R; ++r) {
            rows[r] = Slot(built_ + r);
            src[r] = t_ + static_cast<int64_t>(built_ + r) * w_;
        }
        SatRows<R>(Slot(built_ - 1), rows, src, w_);
        built_ += R;
    }

    double* buffer_;
    const float* t_;
    int32_t w_, h_;
    int32_t ring_;
    int32_t built_ = 0;
};

// One output row of the blur. Three column ranges: windows cut at the left edge (nothing subtracted
// on the left), whole windows, and windows cut at the right edge (x2 = W - 1). With y1 < 0 the upper
// row terms are absent.
template <bool HasUpper>
[[gnu::always_inline]] inline void BlurRowBody(float* out, const float* wr, const double* s2, const double* s1,
                                               int32_t w, int32_t k) {
    const int32_t leftEnd = k + 1 < w ? k + 1 : w;                 // x < leftEnd: x1 < 0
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

template <bool HasUpper>
void BlurRow(float* out, const float* wr, const double* s2, const double* s1, int32_t w, int32_t k) {
    BlurRowBody<HasUpper>(out, wr, s2, s1, w, k);
}

// The same row four doubles at a time.
template <bool HasUpper>
__attribute__((target("avx2"))) void BlurRowAvx2(float* out, const float* wr, const double* s2, const double* s1,
                                                 int32_t w, int32_t k) {
    BlurRowBody<HasUpper>(out, wr, s2, s1, w, k);
}

// One inner row of the sharpening: (8c - up - left - right - down) x 0.25 from the unsharpened rows.
[[gnu::always_inline]] inline void SharpenRowBody(float* out, const float* up, const float* mid, const float* down,
                                                  int32_t w) {
    for (int32_t x = 1; x < w - 1; ++x) {
        out[x] = (8.0f * mid[x] - up[x] - mid[x - 1] - mid[x + 1] - down[x]) * 0.25f;
    }
}

void SharpenRow(float* out, const float* up, const float* mid, const float* down, int32_t w) {
    SharpenRowBody(out, up, mid, down, w);
}

__attribute__((target("avx2"))) void SharpenRowAvx2(float* out, const float* up, const float* mid, const float* down,
                                                    int32_t w) {
    SharpenRowBody(out, up, mid, down, w);
}

}  // namespace

void ISPVAR::MirrorFlip(uint16_t* raw, int mirror, int flip) {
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

void ISPVAR::BoxBlur(float* t, int radius) {
    if (radius < 1) return;
    const int32_t w = width, h = height;
    if (w <= 0 || h <= 0) return;
    // A window wider than the image is the whole image: clamping keeps the index sums from overflowing.
    const int32_t side = w > h ? w : h;
    const int32_t k = radius > side ? side : radius;

    float* weight = blurWeights.Data();
    if (k != blurRadius) {
        int32_t previousRows = -1;
        for (int32_t y = 0; y < h; ++y) {
            const int32_t rows = (y + k < h - 1 ? y + k : h - 1) - (y - k > 0 ? y - k : 0) + 1;
            float* wr = weight + static_cast<int64_t>(y) * w;
            // A row's weights depend on its window height alone: rows of the same height are copies.
            if (rows == previousRows) {
                std::memcpy(wr, wr - w, static_cast<size_t>(w) * sizeof(float));
                continue;
            }
            previousRows = rows;
            for (int32_t x = 0; x < w; ++x) {
                const int32_t cols = (x + k < w - 1 ? x + k : w - 1) - (x - k > 0 ? x - k : 0) + 1;
                wr[x] = 1.0f / static_cast<float>(rows * cols);
            }
        }
        blurRadius = k;
    }

    const bool wide = HasAvx2();
    // Small windows over a frame whose sums are exact are summed directly: the same values, at a few
    // additions a pixel. The column sums and their zero margins live in the table's buffer.
    if (wide && k <= kWindowSumsRadius && WindowSumsScratch(w, k) <= PixelCount() && WindowSumsExact(t, PixelCount()) &&
        BlurByWindowSums(t, weight, w, h, k, scratchF32.Data(), blurSat.Data())) {
        return;
    }
    SatRing sat(blurSat.Data(), t, w, h, k);
    for (int32_t y = 0; y < h; ++y) {
        const int32_t y2 = y + k < h - 1 ? y + k : h - 1;
        const int32_t y1 = y - k - 1;
        sat.BuildTo(y2);
        const double* s2 = sat.Row(y2);
        const float* wr = weight + static_cast<int64_t>(y) * w;
        float* out = t + static_cast<int64_t>(y) * w;
        if (wide) {
            if (y1 >= 0) {
                BlurRowAvx2<true>(out, wr, s2, sat.Row(y1), w, k);
            } else {
                BlurRowAvx2<false>(out, wr, s2, nullptr, w, k);
            }
        } else if (y1 >= 0) {
            BlurRow<true>(out, wr, s2, sat.Row(y1), w, k);
        } else {
            BlurRow<false>(out, wr, s2, nullptr, w, k);
        }
    }
}

void ISPVAR::SharpeningFilter(float* t) {
    const int32_t w = width, h = height;
    if (w < 3 || h < 3) return;
    // Every output reads the unsharpened image. Rows are replaced top to bottom, so only the original
    // rows above and at the current one need keeping: two rows of the scratch image.
    float* up = scratchF32.Data();
    float* mid = up + w;
    const bool wide = HasAvx2();
    std::memcpy(up, t, static_cast<size_t>(w) * sizeof(float));
    for (int32_t y = 1; y < h - 1; ++y) {
        float* out = t + static_cast<int64_t>(y) * w;
        const float* down = out + w;
        std::memcpy(mid, out, static_cast<size_t>(w) * sizeof(float));
        if (wide) {
            SharpenRowAvx2(out, up, mid, down, w);
        } else {
            SharpenRow(out, up, mid, down, w);
        }
        std::swap(up, mid);
    }
}

}  // namespace pixcore

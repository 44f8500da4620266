// Isotherm bands painted over a 32-bit colour image.
#include <immintrin.h>

#include <cstring>

#include "cpu_features.h"
#include "float_convert.h"
#include "ispvar.h"

namespace pixcore {
namespace {

struct Bgr {
    uint8_t b, g, r;
};

Bgr FromColor(uint32_t color) {
    return Bgr{static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color)};
}

// Colours the pixels of one band: the band's source of colour, its palette scale and its alpha.
class BandPainter {
public:
    BandPainter() = default;
    BandPainter(const IsothermBand& band, float lo, float hi, const uint8_t* palette)
        : fixed_(FromColor(band.color)),
          palette_(palette),
          lo_(lo),
          hi_(hi),
          alpha_(band.alpha),
          blend_(band.alpha < 1.0f),
          step_((hi - lo) / 255.0f) {
        // Both parts of a blend depend on one byte each: tabulated once per band instead of per pixel.
        if (blend_) {
            for (int i = 0; i < 256; ++i) {
                colourPart_[i] = TruncSaturate(static_cast<float>(i) * alpha_);
                sourcePart_[i] = TruncSaturate(static_cast<float>(i) * (1.0f - alpha_));
            }
        }
    }

    // A fixed colour without blending paints one constant pixel value.
    bool Constant() const { return palette_ == nullptr && !blend_; }
    uint32_t ConstantPixel() const {
        return static_cast<uint32_t>(fixed_.b) | static_cast<uint32_t>(fixed_.g) << 8 |
               static_cast<uint32_t>(fixed_.r) << 16 | 0xFF000000u;
    }

    void Paint(uint8_t* out, const uint8_t* source, float t) const {
        Bgr c = fixed_;
        if (palette_) {
            float v = t;
            if (v < lo_) v = lo_;
            if (v > hi_) v = hi_;
            // Degenerate or non-finite scales (NaN level tables, hi == lo) must still give an entry.
            const int32_t k = hi_ == lo_ ? 0 : TruncClamp((v - lo_) / step_, 0, 255, 0);
            const uint8_t* e = palette_ + 3 * k;
            c = Bgr{e[0], e[1], e[2]};
        }
        if (blend_) {
            c.b = Blend(c.b, source[0]);
            c.g = Blend(c.g, source[1]);
            c.r = Blend(c.r, source[2]);
        }
        out[0] = c.b;
        out[1] = c.g;
        out[2] = c.r;
        out[3] = 255;
    }

private:
    uint8_t Blend(uint8_t colour, uint8_t source) const {
        const int64_t v = static_cast<int64_t>(colourPart_[colour]) + sourcePart_[source];
        return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }

    Bgr fixed_{};
    const uint8_t* palette_ = nullptr;
    float lo_ = 0, hi_ = 0, alpha_ = 1;
    bool blend_ = false;
    float step_ = 0;
    int32_t colourPart_[256]{};  // trunc(c x alpha)
    int32_t sourcePart_[256]{};  // trunc(s x (1 - alpha))
};

// Palette of a band, or null for its fixed colour. An index outside 0..12 uses the fixed colour.
const uint8_t* BandPalette(const IsothermBand& band, const ISPVAR& engine) {
    if (band.usePalette == 0 || band.paletteIndex >= static_cast<uint32_t>(kBuiltInPalettes)) return nullptr;
    return engine.BuiltInPalette(static_cast<int>(band.paletteIndex), false);
}

IsothermBand BandOf(const IsothermV2& iso) {
    IsothermBand band;
    static_assert(sizeof(IsothermBand) <= sizeof(IsothermV2));
    std::memcpy(&band, &iso, sizeof(band));
    return band;
}

// A global version-2 band ready to paint: its record and its painter.
struct GlobalBand {
    IsothermBand band{};
    BandPainter painter;
};

// One global band over a run of n pixels.
[[gnu::always_inline]] inline void PaintGlobalBody(const GlobalBand& g, uint8_t* out, const uint8_t* source,
                                                   const uint8_t* grey, const float* t, int64_t n) {
    const IsothermBand& band = g.band;
    const BandPainter& painter = g.painter;
    uint32_t* px = reinterpret_cast<uint32_t*>(out);
    if (band.trackByColor == 1) {
        const uint8_t gmin = static_cast<uint8_t>(band.levelMin);
        const uint8_t gmax = static_cast<uint8_t>(band.levelMax);
        if (painter.Constant()) {
            const uint32_t paint = painter.ConstantPixel();
            for (int64_t i = 0; i < n; ++i) px[i] = gmin <= grey[i] && grey[i] <= gmax ? paint : px[i];
        } else {
            for (int64_t i = 0; i < n; ++i) {
                if (gmin <= grey[i] && grey[i] <= gmax) painter.Paint(out + 4 * i, source + 4 * i, t[i]);
            }
        }
    } else {
        const float bandMin = band.tempMin, bandMax = band.tempMax;
        if (painter.Constant()) {
            const uint32_t paint = painter.ConstantPixel();
            for (int64_t i = 0; i < n; ++i) px[i] = bandMin <= t[i] && t[i] <= bandMax ? paint : px[i];
        } else {
            for (int64_t i = 0; i < n; ++i) {
                if (bandMin <= t[i] && t[i] <= bandMax) painter.Paint(out + 4 * i, source + 4 * i, t[i]);
            }
        }
    }
}

void PaintGlobal(const GlobalBand& g, uint8_t* out, const uint8_t* source, const uint8_t* grey, const float* t,
                 int64_t n) {
    PaintGlobalBody(g, out, source, grey, t, n);
}

__attribute__((target("avx2"))) void PaintGlobalAvx2(const GlobalBand& g, uint8_t* out, const uint8_t* source,
                                                     const uint8_t* grey, const float* t, int64_t n) {
    PaintGlobalBody(g, out, source, grey, t, n);
}

// Global bands that each paint one constant pixel, in one pass: a pixel starts as its source pixel and
// takes the bands in index order in a register, instead of a copy that every band then reads and writes
// again. The tests are PaintGlobalBody's (a band of any other kind than 1 tests temperatures).
__attribute__((target("avx2"))) void PaintConstantBandsAvx2(const GlobalBand* bands, int count, uint8_t* out,
                                                            const uint8_t* source, const uint8_t* grey,
                                                            const float* t, int64_t n) {
    struct Test {
        bool byLevel;
        __m256 lo, hi;
        __m256i levelMin, levelMax, paint;
    };
    Test tests[kIsothermCount];
    for (int b = 0; b < count; ++b) {
        const IsothermBand& band = bands[b].band;
        tests[b] = Test{band.trackByColor == 1,
                        _mm256_set1_ps(band.tempMin),
                        _mm256_set1_ps(band.tempMax),
                        _mm256_set1_epi32(static_cast<uint8_t>(band.levelMin)),
                        _mm256_set1_epi32(static_cast<uint8_t>(band.levelMax)),
                        _mm256_set1_epi32(static_cast<int32_t>(bands[b].painter.ConstantPixel()))};
    }
    const __m256i none = _mm256_setzero_si256();
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * i));
        const __m256 v = _mm256_loadu_ps(t + i);
        const __m256i g = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(grey + i)));
        for (int b = 0; b < count; ++b) {
            const Test& k = tests[b];
            const __m256i in =
                k.byLevel ? _mm256_cmpeq_epi32(
                                _mm256_or_si256(_mm256_cmpgt_epi32(k.levelMin, g), _mm256_cmpgt_epi32(g, k.levelMax)),
                                none)
                          : _mm256_castps_si256(_mm256_and_ps(_mm256_cmp_ps(k.lo, v, _CMP_LE_OQ),
                                                              _mm256_cmp_ps(v, k.hi, _CMP_LE_OQ)));
            px = _mm256_blendv_epi8(px, k.paint, in);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), px);
    }
    if (i < n) {
        std::memcpy(out + 4 * i, source + 4 * i, static_cast<size_t>(n - i) * 4);
        for (int b = 0; b < count; ++b) PaintGlobalBody(bands[b], out + 4 * i, source + 4 * i, grey + i, t + i, n - i);
    }
}

// The enabled global bands of the version-2 isotherms, ready to paint, in index order: a grey-level
// band takes its palette scale from the level table at its two levels, a temperature band from its
// range within the table's ends. Returns their number.
int PrepareGlobalBands(const IsothermV2 (&isotherms)[kIsothermCount], const float* levels, const ISPVAR& engine,
                       GlobalBand (&bands)[kIsothermCount]) {
    int count = 0;
    for (const IsothermV2& iso : isotherms) {
        if (iso.enabled == 0) continue;
        const IsothermBand band = BandOf(iso);
        if (band.trackByColor == 1) {
            const uint8_t gmin = static_cast<uint8_t>(band.levelMin);
            const uint8_t gmax = static_cast<uint8_t>(band.levelMax);
            bands[count++] = GlobalBand{band, BandPainter(band, levels[gmin], levels[gmax], BandPalette(band, engine))};
        } else if (band.trackByColor == 0) {
            const float hi = levels[255] < band.tempMax ? levels[255] : band.tempMax;
            const float lo = levels[0] > band.tempMin ? levels[0] : band.tempMin;
            bands[count++] = GlobalBand{band, BandPainter(band, lo, hi, BandPalette(band, engine))};
        }
    }
    return count;
}

// The copy and the global bands a block of pixels at a time, while the block is in the cache. Each
// band still reads only the source image and the block's pixels take the bands in index order, so the
// result is that of whole-image passes one after the other.
void PaintGlobalBands(const GlobalBand* bands, int count, uint8_t* out, const uint8_t* source, const uint8_t* grey,
                      const float* t, int64_t n) {
    const bool wide = HasAvx2();
    bool constant = true;
    for (int b = 0; b < count; ++b) constant = constant && bands[b].painter.Constant();
    if (wide && constant) {
        PaintConstantBandsAvx2(bands, count, out, source, grey, t, n);
        return;
    }
    constexpr int64_t kBlock = 4096;
    for (int64_t start = 0; start < n; start += kBlock) {
        const int64_t m = n - start < kBlock ? n - start : kBlock;
        std::memcpy(out + 4 * start, source + 4 * start, static_cast<size_t>(m) * 4);
        for (int b = 0; b < count; ++b) {
            if (wide) {
                PaintGlobalAvx2(bands[b], out + 4 * start, source + 4 * start, grey + start, t + start, m);
            } else {
                PaintGlobal(bands[b], out + 4 * start, source + 4 * start, grey + start, t + start, m);
            }
        }
    }
}

// A ROI's extent and pixels, copied from the engine for one call.
struct RoiArea {
    RoiBounds bounds;
    const uint8_t* mask;
    int32_t width;
};

// The running extremes of the ROI bands' pixels: never reset between ROIs, and the maximum starts at 0
// so a scene below 0 degrees keeps 0.
struct RunningExtremes {
    float min = 9999.0f;
    float max = 0.0f;

    void Add(const RoiArea& a, const float* t) {
        const RoiBounds& b = a.bounds;
        for (int32_t y = b.top; y <= b.bottom; ++y) {
            const int64_t row = static_cast<int64_t>(y) * a.width;
            for (int32_t x = b.left; x <= b.right; ++x) {
                if (a.mask[row + x] == 0) continue;
                const float v = t[row + x];
                if (v < min) min = v;
                if (v > max) max = v;
            }
        }
    }
};

// Paints a ROI's band over the pixels of its mask that lie in the band.
void PaintRoiBand(const IsothermBand& band, const BandPainter& painter, const RoiArea& a, uint8_t* out,
                  const uint8_t* source, const uint8_t* grey, const float* t) {
    const RoiBounds& b = a.bounds;
    const uint8_t gmin = static_cast<uint8_t>(band.levelMin);
    const uint8_t gmax = static_cast<uint8_t>(band.levelMax);
    for (int32_t y = b.top; y <= b.bottom; ++y) {
        const int64_t row = static_cast<int64_t>(y) * a.width;
        for (int32_t x = b.left; x <= b.right; ++x) {
            const int64_t i = row + x;
            if (a.mask[i] != 1) continue;
            const bool inBand = band.trackByColor == 1 ? (gmin <= grey[i] && grey[i] <= gmax)
                                                       : (band.tempMin <= t[i] && t[i] <= band.tempMax);
            if (inBand) painter.Paint(out + 4 * i, source + 4 * i, t[i]);
        }
    }
}

}  // namespace

void ISPVAR::GetIsoImage(uint8_t* out, const uint8_t* source, const float* t, const uint8_t* grey) const {
    const int64_t n = PixelCount();
    if (n <= 0) return;
    std::memcpy(out, source, static_cast<size_t>(n) * 4);
    for (const IsothermV1& iso : isotherms) {
        if (iso.enabled == 0) continue;
        const Bgr c = FromColor(iso.color);
        const uint32_t paint =
            static_cast<uint32_t>(c.b) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.r) << 16;
        uint32_t* px = reinterpret_cast<uint32_t*>(out);
        if (iso.byTemperature == 1) {
            const float lo = iso.tempMin, hi = iso.tempMax;
            for (int64_t i = 0; i < n; ++i) {
                if (lo <= t[i] && t[i] < hi) px[i] = paint;
            }
        } else {
            const int32_t lo = iso.levelMin, hi = iso.levelMax;
            for (int64_t i = 0; i < n; ++i) {
                const int32_t g = grey[i];
                if (lo <= g && g <= hi) px[i] = paint;
            }
        }
    }
}

void ISPVAR::GetIsoImageV2(uint8_t* out, const uint8_t* source, const uint8_t* grey, const float* levels,
                           const float* t) const {
    const int64_t n = PixelCount();
    if (n <= 0) return;
    GlobalBand bands[kIsothermCount];
    const int count = PrepareGlobalBands(isothermsV2, levels, *this, bands);
    PaintGlobalBands(bands, count, out, source, grey, t, n);

    // The ROI bands, after every global band, in ROI order; slot 0, the whole image, takes no part.
    RunningExtremes extremes;
    for (int slot = 1; slot < kRoiCount; ++slot) {
        const RoiRecord& roi = rois[slot];
        if (roi.enabled == 0 || roi.iso.enabled == 0) continue;
        const RoiArea area{roiBounds[slot], roiMasks[slot].Data(), width};
        const RoiBounds& b = area.bounds;
        if (b.left > b.right || b.top > b.bottom) continue;
        extremes.Add(area, t);
        const IsothermBand& band = roi.iso;
        float lo, hi;
        if (band.trackByColor == 1) {
            lo = levels[static_cast<uint8_t>(band.levelMin)];
            hi = levels[static_cast<uint8_t>(band.levelMax)];
        } else if (band.trackByColor == 0) {
            hi = band.tempMax < extremes.max ? band.tempMax : extremes.max;
            lo = extremes.min > band.tempMin ? extremes.min : band.tempMin;
        } else {
            continue;
        }
        PaintRoiBand(band, BandPainter(band, lo, hi, BandPalette(band, *this)), area, out, source, grey, t);
    }
}

}  // namespace pixcore

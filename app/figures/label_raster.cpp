#include "app/figures/label_raster.h"

#include "app/d2dui/d2d_manager.h"
#include "common/com_ptr.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>

namespace {

// A drawing effect that names which ink a range of the text is drawn in.
class InkEffect : public IUnknown {
public:
    explicit InkEffect(int ink) : ink(ink) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        *out = id == __uuidof(IUnknown) ? static_cast<IUnknown*>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // Lives on the rasteriser's stack, longer than the layout that refers to it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    const int ink;
};

struct GlyphRun {
    halvex::ComPtr<IDWriteFontFace> face;
    float emSize = 0.0f;
    BOOL sideways = FALSE;
    UINT32 bidiLevel = 0;
    std::vector<UINT16> indices;
    std::vector<FLOAT> advances;
    std::vector<DWRITE_GLYPH_OFFSET> offsets;
    float x = 0.0f, y = 0.0f;
    int ink = 0;
};

// Keeps the glyph runs a text layout draws, with the ink of their range.
class GlyphCollector : public IDWriteTextRenderer {
public:
    GlyphCollector(const InkEffect* const* inks, int inkCount, bool trimmingSigns)
        : inks_(inks), inkCount_(inkCount), trimmingSigns_(trimmingSigns) {}
    virtual ~GlyphCollector() = default;
    std::vector<GlyphRun> runs;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE IsPixelSnappingDisabled(void*, BOOL* disabled) override {
        *disabled = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentTransform(void*, DWRITE_MATRIX* m) override {
        *m = DWRITE_MATRIX{1, 0, 0, 1, 0, 0};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelsPerDip(void*, FLOAT* ppd) override {
        *ppd = 1.0f;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawUnderline(void*, FLOAT, FLOAT, const DWRITE_UNDERLINE*, IUnknown*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawStrikethrough(void*, FLOAT, FLOAT, const DWRITE_STRIKETHROUGH*, IUnknown*) override {
        return S_OK;
    }
    // The trimming sign of a cut text: Direct2D's own text drawing shows it, the outlined drawing left it out.
    HRESULT STDMETHODCALLTYPE DrawInlineObject(void* context, FLOAT x, FLOAT y, IDWriteInlineObject* object,
                                               BOOL sideways, BOOL rightToLeft, IUnknown* effect) override {
        if (trimmingSigns_ && object) return object->Draw(context, this, x, y, sideways, rightToLeft, effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT x, FLOAT y, DWRITE_MEASURING_MODE, const DWRITE_GLYPH_RUN* run,
                                           const DWRITE_GLYPH_RUN_DESCRIPTION*, IUnknown* effect) override {
        if (!run || !run->fontFace || run->glyphCount == 0) return S_OK;
        GlyphRun g;
        run->fontFace->AddRef();
        g.face.reset(run->fontFace);
        g.emSize = run->fontEmSize;
        g.sideways = run->isSideways;
        g.bidiLevel = run->bidiLevel;
        g.indices.assign(run->glyphIndices, run->glyphIndices + run->glyphCount);
        if (run->glyphAdvances) g.advances.assign(run->glyphAdvances, run->glyphAdvances + run->glyphCount);
        if (run->glyphOffsets) g.offsets.assign(run->glyphOffsets, run->glyphOffsets + run->glyphCount);
        g.x = x;
        g.y = y;
        for (int i = 0; i < inkCount_; ++i)
            if (effect == inks_[i]) g.ink = inks_[i]->ink;
        runs.push_back(std::move(g));
        return S_OK;
    }

private:
    const InkEffect* const* inks_;
    int inkCount_;
    bool trimmingSigns_;
};

// The run's coverage, one byte a pixel, and where it lies relative to the layout's origin.
struct Coverage {
    RECT bounds{0, 0, 0, 0};
    std::vector<uint8_t> alpha;
};

// Glyphs are rendered at this many times the size and averaged down: the coverage of the glyphs' own outlines,
// as Direct2D's geometry drawing gave it, rather than the thinner strokes of hinting at the label's size.
constexpr int kSupersample = 4;

bool RasteriseRun(IDWriteFactory* factory, const GlyphRun& g, int k, Coverage& out) {
    DWRITE_GLYPH_RUN run{};
    run.fontFace = g.face.get();
    run.fontEmSize = g.emSize;
    run.glyphCount = UINT32(g.indices.size());
    run.glyphIndices = g.indices.data();
    run.glyphAdvances = g.advances.empty() ? nullptr : g.advances.data();
    run.glyphOffsets = g.offsets.empty() ? nullptr : g.offsets.data();
    run.isSideways = g.sideways;
    run.bidiLevel = g.bidiLevel;
    halvex::ComPtr<IDWriteGlyphRunAnalysis> analysis;
    // Antialiased coverage comes as three subpixel values a pixel; their mean is the grey coverage.
    if (FAILED(factory->CreateGlyphRunAnalysis(&run, float(k), nullptr, DWRITE_RENDERING_MODE_CLEARTYPE_NATURAL_SYMMETRIC,
                                               DWRITE_MEASURING_MODE_NATURAL, g.x, g.y, analysis.receive())))
        return false;
    DWRITE_TEXTURE_TYPE type = DWRITE_TEXTURE_CLEARTYPE_3x1;
    RECT r{};
    if (FAILED(analysis->GetAlphaTextureBounds(type, &r)) || r.right <= r.left || r.bottom <= r.top) {
        type = DWRITE_TEXTURE_ALIASED_1x1;
        if (FAILED(analysis->GetAlphaTextureBounds(type, &r)) || r.right <= r.left || r.bottom <= r.top) return false;
    }
    const int w = int(r.right - r.left), h = int(r.bottom - r.top);
    const int perPixel = type == DWRITE_TEXTURE_CLEARTYPE_3x1 ? 3 : 1;
    std::vector<uint8_t> texture(size_t(w) * size_t(h) * size_t(perPixel));
    if (FAILED(analysis->CreateAlphaTexture(type, &r, texture.data(), UINT32(texture.size())))) return false;
    auto floorDiv = [k](LONG v) { return LONG(v >= 0 ? v / k : -((-v + k - 1) / k)); };
    out.bounds = {floorDiv(r.left), floorDiv(r.top), floorDiv(r.right - 1) + 1, floorDiv(r.bottom - 1) + 1};
    const int ow = int(out.bounds.right - out.bounds.left), oh = int(out.bounds.bottom - out.bounds.top);
    std::vector<unsigned> sums(size_t(ow) * size_t(oh), 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = texture.data() + size_t(y) * size_t(w) * size_t(perPixel);
        unsigned* sum = sums.data() + size_t(floorDiv(r.top + y) - out.bounds.top) * size_t(ow);
        for (int x = 0; x < w; ++x) {
            unsigned v = 0;
            for (int c = 0; c < perPixel; ++c) v += row[size_t(x) * size_t(perPixel) + size_t(c)];
            sum[floorDiv(r.left + x) - out.bounds.left] += v;
        }
    }
    const unsigned full = unsigned(k * k * perPixel);
    out.alpha.resize(sums.size());
    for (size_t i = 0; i < sums.size(); ++i) out.alpha[i] = uint8_t(std::min(255u, (sums[i] + full / 2) / full));
    return true;
}

struct Ink {
    CLR fill, outline;
};

// c (opaque colour at coverage a, 0..255) over the premultiplied pixel p.
inline void Over(float* p, const CLR& c, unsigned a) {
    if (a == 0) return;
    const float k = float(a) / 255.0f, keep = 1.0f - k;
    p[0] = float(c.b) * k + p[0] * keep;
    p[1] = float(c.g) * k + p[1] * keep;
    p[2] = float(c.r) * k + p[2] * keep;
    p[3] = 255.0f * k + p[3] * keep;
}

// A glyph's fill at coverage a: as the fill laid twice over, which keeps a glyph's antialiased edge bright, so that
// thin stems read on a busy palette and light text on a dark pane is as heavy as the text Direct2D draws beside it.
inline void OverFill(float* p, const CLR& c, unsigned a) {
    if (a == 0) return;
    const float k = float(a) / 255.0f, keep = (1.0f - k) * (1.0f - k), take = 1.0f - keep;
    p[0] = float(c.b) * take + p[0] * keep;
    p[1] = float(c.g) * take + p[1] * keep;
    p[2] = float(c.r) * take + p[2] * keep;
    p[3] = 255.0f * take + p[3] * keep;
}

}  // namespace

void DilateCoverage(const uint8_t* in, uint8_t* out, int width, int height, float radius) {
    if (radius <= 0.0f) {
        std::copy(in, in + size_t(width) * size_t(height), out);
        return;
    }
    struct Tap {
        int dx, dy;
        unsigned weight;  // of 256
    };
    std::vector<Tap> taps;
    const int reach = int(std::ceil(radius + 1.0f));
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            // A pixel at the disc's edge counts for the part of it the disc reaches, a little generously so
            // that a half-pixel outline still shows.
            const float weight = std::clamp(radius + 0.75f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
            if (weight > 0.0f) taps.push_back({dx, dy, unsigned(std::lround(weight * 256.0f))});
        }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            unsigned best = 0;
            for (const Tap& t : taps) {
                const int sx = x + t.dx, sy = y + t.dy;
                if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
                const unsigned v = (unsigned(in[size_t(sy) * size_t(width) + size_t(sx)]) * t.weight) >> 8;
                best = std::max(best, v);
            }
            row[x] = uint8_t(std::min(best, 255u));
        }
    }
}

LabelSprite RasteriseLabel(IDWriteFactory* factory, IDWriteTextFormat* format, const ImageLabel& label, int width,
                           int height) {
    LabelSprite sprite;
    if (!factory || !format || label.text.IsEmpty()) return sprite;
    halvex::ComPtr<IDWriteTextLayout> layout;
    if (FAILED(factory->CreateTextLayout(label.text, UINT32(label.text.GetLength()), format, float(std::max(width, 0)),
                                         float(std::max(height, 0)), layout.receive())))
        return sprite;
    layout->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    // Plain text keeps the format's own trimming, as Direct2D's text drawing does; the outlined drawing cut by
    // character alone.
    if (!label.plain) {
        const DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0, 0};
        halvex::ComPtr<IDWriteInlineObject> ellipsis;
        factory->CreateEllipsisTrimmingSign(layout.get(), ellipsis.receive());
        layout->SetTrimming(&trimming, ellipsis.get());
    }

    // Ink 0: the glyphs in their fill, outlined in the label's colour; 1 and 2: the range marks, red and blue
    // outlined in white.
    const Ink inks[3] = {{label.fill, label.outline}, {CLR(255, 0, 0), CLR(255, 255, 255)},
                         {CLR(0, 0, 255), CLR(255, 255, 255)}};
    const InkEffect red(1), blue(2);
    const InkEffect* const effects[2] = {&red, &blue};
    if (label.colouredMarks) {
        const wchar_t* s = label.text.GetString();
        if (const wchar_t* at = wcschr(s, L'\x25B2'))
            layout->SetDrawingEffect(const_cast<InkEffect*>(&red), {UINT32(at - s), 1});
        if (const wchar_t* at = wcschr(s, L'\x25BC'))
            layout->SetDrawingEffect(const_cast<InkEffect*>(&blue), {UINT32(at - s), 1});
    }
    GlyphCollector collector(effects, 2, label.plain);
    if (FAILED(layout->Draw(nullptr, &collector, label.offsetX, label.offsetY))) return sprite;

    std::vector<Coverage> coverages(collector.runs.size());
    RECT all{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (size_t i = 0; i < collector.runs.size(); ++i) {
        if (!RasteriseRun(factory, collector.runs[i], label.plain && label.onPane ? 1 : kSupersample, coverages[i]))
            continue;
        const RECT& r = coverages[i].bounds;
        all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
               std::max(all.bottom, r.bottom)};
    }
    if (all.right <= all.left || all.bottom <= all.top) return sprite;

    const float outlineWidth = label.plain ? 0.0f : std::max(label.outlineWidth, 0.0f);
    const float halo = label.plain ? 0.0f : kImageLabelHalo;
    const int pad = int(std::ceil(std::max(halo, outlineWidth))) + 1;
    sprite.left = int(all.left) - pad;
    sprite.top = int(all.top) - pad;
    sprite.width = int(all.right - all.left) + 2 * pad;
    sprite.height = int(all.bottom - all.top) + 2 * pad;
    const size_t count = size_t(sprite.width) * size_t(sprite.height);
    std::vector<uint8_t> cover[3], glyphs(count, 0);
    bool used[3] = {};
    for (size_t i = 0; i < coverages.size(); ++i) {
        const Coverage& c = coverages[i];
        if (c.alpha.empty()) continue;
        const int ink = collector.runs[i].ink;
        if (!used[ink]) cover[ink].assign(count, 0), used[ink] = true;
        const int w = int(c.bounds.right - c.bounds.left);
        for (int y = c.bounds.top; y < c.bounds.bottom; ++y) {
            const uint8_t* s = c.alpha.data() + size_t(y - c.bounds.top) * size_t(w);
            const size_t at = size_t(y - sprite.top) * size_t(sprite.width) + size_t(c.bounds.left - sprite.left);
            for (int x = 0; x < w; ++x) {
                cover[ink][at + size_t(x)] = std::max(cover[ink][at + size_t(x)], s[x]);
                glyphs[at + size_t(x)] = std::max(glyphs[at + size_t(x)], s[x]);
            }
        }
    }

    std::vector<float> pixels(count * 4, 0.0f);
    if (label.plain) {
        // Text drawn once in its colour, as Direct2D draws plain text; on a pane with the labels' fill.
        for (int ink = 0; ink < 3; ++ink) {
            if (!used[ink]) continue;
            for (size_t i = 0; i < count; ++i) {
                if (label.onPane)
                    OverFill(&pixels[i * 4], inks[ink].fill, cover[ink][i]);
                else
                    Over(&pixels[i * 4], inks[ink].fill, cover[ink][i]);
            }
        }
    } else {
        // The dark ring under everything, then each ink's outline, then the fills over all outlines.
        std::vector<uint8_t> grown(count);
        DilateCoverage(glyphs.data(), grown.data(), sprite.width, sprite.height, halo);
        for (size_t i = 0; i < count; ++i) Over(&pixels[i * 4], CLR(0, 0, 0), grown[i]);
        for (int ink = 0; ink < 3; ++ink) {
            if (!used[ink]) continue;
            DilateCoverage(cover[ink].data(), grown.data(), sprite.width, sprite.height, outlineWidth);
            for (size_t i = 0; i < count; ++i) Over(&pixels[i * 4], inks[ink].outline, grown[i]);
        }
        // The fill goes on as twice over, before and after the outline in the Direct2D drawing.
        for (int ink = 0; ink < 3; ++ink) {
            if (!used[ink]) continue;
            for (size_t i = 0; i < count; ++i) OverFill(&pixels[i * 4], inks[ink].fill, cover[ink][i]);
        }
    }
    sprite.pixels.resize(count * 4);
    for (size_t i = 0; i < count * 4; ++i) sprite.pixels[i] = uint8_t(std::lround(std::min(pixels[i], 255.0f)));
    return sprite;
}

// Isotherm bands over a 32-bit source image.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine_fixture.h"

using namespace pxtest;

namespace {

using Pixel = std::array<uint8_t, 4>;

// Builds a whole-frame band selected by temperature. usePalette stays 0 from the zeroed record, so
// the band paints the fixed colour, given as 0x00BBGGRR: 0x000000FF is red.
IsoV2 TemperatureBand(float lo, float hi, uint32_t color, float alpha = 1.0f) {
    IsoV2 iso{};
    iso.enabled = 1;
    iso.trackByColor = 0;
    iso.tempMin = lo;
    iso.tempMax = hi;
    iso.color = color;
    iso.alpha = alpha;
    return iso;
}

// Input and output buffers for one frame, sized from the engine. The source is filled with 100 and
// the output with 0xEE, so a copied source pixel, a painted pixel and an unwritten one can be told
// apart. Tests that assign a new vector must keep its length at e.Pixels(), since the engine
// receives bare pointers.
struct Scene {
    explicit Scene(Engine& e)
        : t(e.Pixels(), 0.0f),
          grey(e.Pixels(), 0),
          source(e.Pixels() * 4, 100),
          levels(257),
          out(e.Pixels() * 4, 0xEE) {
        for (int j = 0; j < 257; ++j) levels[j] = static_cast<float>(j);
    }
    // Pixels are four bytes in the order blue, green, red and a fourth byte. The result is a copy,
    // so it stays valid after the next render overwrites the buffer.
    Pixel At(size_t i) const { return {out[4 * i], out[4 * i + 1], out[4 * i + 2], out[4 * i + 3]}; }
    Pixel Source(size_t i) const { return {source[4 * i], source[4 * i + 1], source[4 * i + 2], source[4 * i + 3]}; }

    std::vector<float> t;
    std::vector<uint8_t> grey;
    std::vector<uint8_t> source;
    std::vector<float> levels;
    std::vector<uint8_t> out;
};

// Renders into s.out and leaves the inputs as they are, so a test can change one band and call it
// again on the same scene.
PXCORE_RESULT RenderV2(Engine& e, Scene& s) {
    return PXCORE_GetIsoImage_v2(e.handle, s.out.data(), s.source.data(), s.grey.data(), s.levels.data(), s.t.data());
}

}  // namespace

TEST(Isotherm, TemperatureBandV2IncludesBothLimitsV1ExcludesTheTop) {
    Engine e(5, 1);
    Scene s(e);
    s.t = {29.9f, 30.0f, 35.0f, 40.0f, 40.1f};
    const IsoV2 band = TemperatureBand(30.0f, 40.0f, 0x000000FF);
    ASSERT_EQ(PXCORE_SetIsotherm_v2(e.handle, &band, 0), SUCCESS);
    ASSERT_EQ(RenderV2(e, s), SUCCESS);
    const Pixel red{0, 0, 255, 255};
    // A pixel no band covers keeps all four source bytes, including the fourth, which is 100 here
    // and not 255.
    EXPECT_EQ(s.At(0), s.Source(0));
    EXPECT_EQ(s.At(1), red);
    EXPECT_EQ(s.At(2), red);
    EXPECT_EQ(s.At(3), red);
    EXPECT_EQ(s.At(4), s.Source(4));

    IsoV1 v1{};
    v1.enabled = 1;
    v1.byTemperature = 1;
    v1.tempMin = 30.0f;
    v1.tempMax = 40.0f;
    v1.color = 0x000000FF;
    ASSERT_EQ(PXCORE_SetIsotherm(e.handle, &v1, 1), SUCCESS);
    // The v1 call takes no level table and expects the temperatures before the grey image, the
    // reverse of the v2 order.
    ASSERT_EQ(PXCORE_GetIsoImage(e.handle, s.out.data(), s.source.data(), s.t.data(), s.grey.data()), SUCCESS);
    // v1 writes 0 in the fourth byte of a painted pixel where v2 writes 255.
    const Pixel redV1{0, 0, 255, 0};
    EXPECT_EQ(s.At(1), redV1);
    // 40.0 is the upper limit itself, which v1 leaves out. The v2 band still stored in slot 0
    // covers 40.0, so this also shows that the v1 render ignores v2 bands.
    EXPECT_EQ(s.At(3), s.Source(3));
}

TEST(Isotherm, AlphaBlendsWithTheSourceTruncatingEachPart) {
    Engine e(1, 1);
    Scene s(e);
    s.t = {35.0f};
    const IsoV2 band = TemperatureBand(30.0f, 40.0f, 0x000000FF, 0.5f);
    ASSERT_EQ(PXCORE_SetIsotherm_v2(e.handle, &band, 0), SUCCESS);
    ASSERT_EQ(RenderV2(e, s), SUCCESS);
    // Red is trunc(255 x 0.5) + trunc(100 x 0.5) = 127 + 50 = 177; blue and green have only the
    // source part, 50. The fourth byte is not blended but set to 255.
    EXPECT_EQ(s.At(0), (Pixel{50, 50, 177, 255}));
}

TEST(Isotherm, GreyBandWithOneLevelPaintsPaletteEntryZero) {
    Engine e(2, 1);
    Scene s(e);
    s.grey = {77, 78};
    s.t = {12.0f, 13.0f};
    IsoV2 band{};
    band.enabled = 1;
    band.trackByColor = 1;
    band.levelMin = 0x1200 | 77;  // only the low byte counts
    // Equal limits still select one grey level, 77, but leave a range of zero width for scaling
    // into the palette; entry 0 is the defined answer.
    band.levelMax = 77;
    band.usePalette = 1;
    band.paletteIndex = 0;
    band.alpha = 1.0f;
    ASSERT_EQ(PXCORE_SetIsotherm_v2(e.handle, &band, 3), SUCCESS);
    ASSERT_EQ(RenderV2(e, s), SUCCESS);
    EXPECT_EQ(s.At(0), (Pixel{0, 0, 3, 255}));  // palette 0 entry 0 is red 3
    EXPECT_EQ(s.At(1), s.Source(1));

    // An out-of-range palette index falls back to the fixed colour.
    band.paletteIndex = 40;
    band.color = 0x00102030;
    // Storing into slot 3 again replaces the earlier band, so the second render sees only the
    // changed record.
    ASSERT_EQ(PXCORE_SetIsotherm_v2(e.handle, &band, 3), SUCCESS);
    ASSERT_EQ(RenderV2(e, s), SUCCESS);
    // The colour 0x00102030 splits into blue 0x10, green 0x20 and red 0x30, which is also the byte
    // order in memory.
    EXPECT_EQ(s.At(0), (Pixel{0x10, 0x20, 0x30, 255}));
}

TEST(Isotherm, NonFiniteLevelTablesStillPickAPaletteEntry) {
    Engine e(3, 1);
    Scene s(e);
    s.t = {10.0f, 20.0f, 30.0f};
    for (float& v : s.levels) v = std::numeric_limits<float>::quiet_NaN();
    IsoV2 band = TemperatureBand(0.0f, 100.0f, 0);
    band.usePalette = 1;
    band.paletteIndex = 1;
    ASSERT_EQ(PXCORE_SetIsotherm_v2(e.handle, &band, 0), SUCCESS);
    ASSERT_EQ(RenderV2(e, s), SUCCESS);
    // Which entry is picked is left open. The fourth byte alone proves that the pixel was painted,
    // because an unpainted one would show the source's 100.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(s.At(i)[3], 255);
}

TEST(Isotherm, RoiBandsPaintInsideTheirMaskOnly) {
    Engine e(8, 8);
    Scene s(e);
    for (size_t i = 0; i < s.t.size(); ++i) s.t[i] = 50.0f;
    // A rectangle at column 2, row 3, three wide and two high, so it covers columns 2 to 4 and
    // rows 3 to 4.
    Roi roi = MakeRoi(2, 2, 3, 3, 2);
    roi.iso.enabled = 1;
    roi.iso.trackByColor = 0;
    roi.iso.tempMin = 0.0f;
    roi.iso.tempMax = 100.0f;
    roi.iso.color = 0x0000FF00;
    roi.iso.alpha = 1.0f;
    ASSERT_EQ(PXCORE_SetROI(e.handle, &roi, 0), SUCCESS);
    ASSERT_EQ(RenderV2(e, s), SUCCESS);
    EXPECT_EQ(s.out, s.source) << "slot 0 takes no part";

    // The same record that had no effect in slot 0 paints from slot 3, so the slot number alone
    // makes the difference.
    ASSERT_EQ(PXCORE_SetROI(e.handle, &roi, 3), SUCCESS);
    ASSERT_EQ(RenderV2(e, s), SUCCESS);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x <= 4 && y >= 3 && y <= 4;
            const size_t i = static_cast<size_t>(y) * 8 + x;
            EXPECT_EQ(s.At(i), (inside ? Pixel{0, 255, 0, 255} : s.Source(i))) << x << "," << y;
        }
    }

    roi.enabled = 0;
    ASSERT_EQ(PXCORE_SetROI(e.handle, &roi, 3), SUCCESS);
    ASSERT_EQ(RenderV2(e, s), SUCCESS);
    // The previous render painted green into this buffer, so equality also needs the whole source
    // to be copied afresh on each call.
    EXPECT_EQ(s.out, s.source) << "a disabled ROI has no isotherm";

    // Enabled again, so that the mode value 2 is the only thing left that can suppress the band.
    roi.enabled = 1;
    roi.iso.trackByColor = 2;
    ASSERT_EQ(PXCORE_SetROI(e.handle, &roi, 3), SUCCESS);
    ASSERT_EQ(RenderV2(e, s), SUCCESS);
    EXPECT_EQ(s.out, s.source);
}

TEST(Isotherm, RoiPaletteScaleUsesRunningExtremes) {
    Engine e(4, 1);
    Scene s(e);
    s.t = {-20.0f, -10.0f, -15.0f, -5.0f};
    // A two-pixel rectangle whose band accepts every temperature of the scene, so each pixel is
    // painted and shows its palette position.
    auto bandRoi = [](int x) {
        Roi r = MakeRoi(2, x, 0, 2, 1);
        r.iso.enabled = 1;
        r.iso.trackByColor = 0;
        r.iso.tempMin = -100.0f;
        r.iso.tempMax = 100.0f;
        r.iso.usePalette = 1;
        r.iso.paletteIndex = 1;  // the grey ramp: the entry number is visible in the pixel
        r.iso.alpha = 1.0f;
        return r;
    };
    // The colder ROI goes in the lower slot on purpose. Scaled by its own minimum of -15, the
    // second ROI would show entry 0 at its first pixel instead of 63.
    Roi first = bandRoi(0), second = bandRoi(2);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &first, 1), SUCCESS);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &second, 2), SUCCESS);
    ASSERT_EQ(RenderV2(e, s), SUCCESS);
    // Running minimum -20 over both ROIs, running maximum 0 (it starts at 0 and the scene is colder).
    // Second ROI: lo = -20, hi = 0: -15 -> trunc(5 / (20/255)) = 63, -5 -> 191.
    EXPECT_EQ(s.At(2)[0], 63);
    EXPECT_EQ(s.At(3)[0], 191);
    // First ROI alone: lo = -20, hi = 0 as well: -20 -> 0, -10 -> 127.
    EXPECT_EQ(s.At(0)[0], 0);
    EXPECT_EQ(s.At(1)[0], 127);
}

TEST(Isotherm, ModeFlagsDifferBetweenVersions) {
    Engine e(2, 1);
    Scene s(e);
    s.grey = {5, 200};
    IsoV2 v2{};
    v2.enabled = 1;
    v2.trackByColor = 2;
    v2.levelMin = 0;
    // The level range covers every grey value, so only the mode value 2 can keep this band from
    // painting.
    v2.levelMax = 255;
    v2.alpha = 1.0f;
    ASSERT_EQ(PXCORE_SetIsotherm_v2(e.handle, &v2, 0), SUCCESS);
    ASSERT_EQ(RenderV2(e, s), SUCCESS);
    EXPECT_EQ(s.out, s.source);

    IsoV1 v1{};
    v1.enabled = 1;
    // v1 treats this value as a grey-level band where v2 paints nothing: grey 5 lies within 0..10
    // and is painted, 200 is not.
    v1.byTemperature = 2;
    v1.levelMin = 0;
    v1.levelMax = 10;
    v1.color = 0x00ABCDEF;
    ASSERT_EQ(PXCORE_SetIsotherm(e.handle, &v1, 0), SUCCESS);
    ASSERT_EQ(PXCORE_GetIsoImage(e.handle, s.out.data(), s.source.data(), s.t.data(), s.grey.data()), SUCCESS);
    EXPECT_EQ(s.At(0), (Pixel{0xAB, 0xCD, 0xEF, 0}));
    EXPECT_EQ(s.At(1), s.Source(1));
}

TEST(Isotherm, LastBandWins) {
    Engine e(1, 1);
    Scene s(e);
    s.t = {35.0f};
    const IsoV2 a = TemperatureBand(0.0f, 100.0f, 0x000000FF);
    const IsoV2 b = TemperatureBand(0.0f, 100.0f, 0x0000FF00);
    ASSERT_EQ(PXCORE_SetIsotherm_v2(e.handle, &a, 2), SUCCESS);
    // Stored after the red band but in a lower slot. Red must still win, which shows that bands
    // paint in slot order and not in the order of the calls.
    ASSERT_EQ(PXCORE_SetIsotherm_v2(e.handle, &b, 1), SUCCESS);
    ASSERT_EQ(RenderV2(e, s), SUCCESS);
    EXPECT_EQ(s.At(0), (Pixel{0, 0, 255, 255}));
    // A point ROI on the only pixel; its blue band must cover the result of both whole-frame
    // bands.
    Roi roi = MakeRoi(0, 0, 0);
    roi.iso.enabled = 1;
    roi.iso.trackByColor = 0;
    roi.iso.tempMin = 0.0f;
    roi.iso.tempMax = 100.0f;
    roi.iso.color = 0x00FF0000;
    roi.iso.alpha = 1.0f;
    ASSERT_EQ(PXCORE_SetROI(e.handle, &roi, 5), SUCCESS);
    ASSERT_EQ(RenderV2(e, s), SUCCESS);
    EXPECT_EQ(s.At(0), (Pixel{255, 0, 0, 255}));
}

TEST(Isotherm, BlendingMatchesTheFormulaForEveryByte) {
    // A frame longer than one block of work with every source byte value, through fixed-colour bands
    // whose alpha ranges from ordinary to absurd (saturating parts): every byte must be
    // trunc(colour x alpha) + trunc(source x (1 - alpha)), each part saturated, the sum kept in 0..255.
    Engine e(100, 50);
    Scene s(e);
    // Multiplying by 7 visits all 256 values in each run of 256 bytes, but one colour channel gets
    // only a quarter of them. Adding i / 256 shifts the next run by one, so after four runs every
    // channel has seen every value.
    for (size_t i = 0; i < s.source.size(); ++i) s.source[i] = static_cast<uint8_t>(i * 7 + i / 256);
    std::fill(s.t.begin(), s.t.end(), 35.0f);
    // Converts to a 32-bit integer by truncation, with NaN as 0 and out-of-range values held at
    // the limits. The result is 64 bits wide so that two saturated parts can be added without
    // overflow.
    auto part = [](float v) -> int64_t {
        if (v != v) return 0;
        if (v >= 2147483520.0f) return INT32_MAX;
        if (v <= -2147483648.0f) return INT32_MIN;
        return static_cast<int32_t>(v);
    };
    const uint8_t colour[3] = {0x99, 0x66, 0x33};  // blue, green, red of 0x00996633 (0x00BBGGRR)
    for (float alpha : {0.5f, 0.3f, 0.999f, 0.0f, -2.0f, -1e10f}) {
        SCOPED_TRACE(alpha);
        const IsoV2 band = TemperatureBand(30.0f, 40.0f, 0x00996633, alpha);
        ASSERT_EQ(PXCORE_SetIsotherm_v2(e.handle, &band, 0), SUCCESS);
        ASSERT_EQ(RenderV2(e, s), SUCCESS);
        int differences = 0;
        for (size_t i = 0; i < e.Pixels(); ++i) {
            Pixel want{0, 0, 0, 255};
            for (int c = 0; c < 3; ++c) {
                // With alpha -2, colour 51 and source 100 give -102 + 300 = 198. With alpha -1e10
                // both parts saturate for a non-zero source, and INT32_MIN + INT32_MAX = -1 is
                // clamped to 0, even where the exact sum would be hugely positive.
                const int64_t v = part(static_cast<float>(colour[c]) * alpha) +
                                  part(static_cast<float>(s.source[4 * i + c]) * (1.0f - alpha));
                want[c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
            if (s.At(i) != want && ++differences < 5) ADD_FAILURE() << "pixel " << i;
        }
        EXPECT_EQ(differences, 0);
    }
}

TEST(Isotherm, ConstantBandsOverAFrameMatchEachPixelAlone) {
    // Overlapping bands of both kinds that paint constant pixels, over a frame not a multiple of a vector
    // wide, with band edges, NaN and infinities: every pixel as the same bands give it on a 1x1 object.
    constexpr int w = 37, h = 9;
    // The 1x1 object serves as the reference: with a single pixel, neither neighbours nor position
    // in a row can influence the result.
    Engine frame(w, h), single(1, 1);
    // Slots 0 and 2 overlap from 25 to 30, and the grey band in slot 1 can overlap any of them, so
    // the painting order shows in the result.
    IsoV2 bands[4] = {TemperatureBand(20.0f, 30.0f, 0x00112233), {}, TemperatureBand(25.0f, 60.0f, 0x00445566),
                      TemperatureBand(-5.0f, 0.0f, 0x00778899)};
    bands[1].enabled = 1;
    bands[1].trackByColor = 1;
    bands[1].levelMin = 100;
    bands[1].levelMax = 180;
    bands[1].color = 0x00AABBCC;
    bands[1].alpha = 1.0f;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(PXCORE_SetIsotherm_v2(frame.handle, &bands[i], i), SUCCESS);
        // Both objects need each band in the same slot, because the slot decides which of two
        // overlapping bands ends on top.
        ASSERT_EQ(PXCORE_SetIsotherm_v2(single.handle, &bands[i], i), SUCCESS);
    }
    Scene s(frame);
    const float specials[] = {20.0f, 30.0f, 25.0f, 60.0f, 0.0f, -0.0f, -5.0f, std::nanf(""), INFINITY, -INFINITY};
    uint32_t seed = 3;
    for (size_t i = 0; i < s.t.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Every fourth pixel takes a band edge or a non-finite value; the rest are spread between
        // -10 and 66.5.
        s.t[i] = i % 4 == 0 ? specials[(i / 4) % std::size(specials)] : static_cast<float>(seed >> 24) * 0.3f - 10.0f;
        s.grey[i] = static_cast<uint8_t>(seed >> 8);
        for (int c = 0; c < 4; ++c) s.source[4 * i + c] = static_cast<uint8_t>(seed >> (4 + 5 * c));
    }
    ASSERT_EQ(RenderV2(frame, s), SUCCESS);
    for (size_t i = 0; i < s.t.size(); ++i) {
        Scene one(single);
        one.t[0] = s.t[i];
        one.grey[0] = s.grey[i];
        // All four source bytes are carried over, since a pixel outside every band must come back
        // unchanged.
        std::copy_n(s.source.begin() + 4 * i, 4, one.source.begin());
        ASSERT_EQ(RenderV2(single, one), SUCCESS);
        ASSERT_EQ(s.At(i), one.At(0)) << "pixel " << i << " t " << s.t[i] << " grey " << int(s.grey[i]);
    }
}

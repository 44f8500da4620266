// The older grey-image functions: the automatic ranges, level and span, the mappings and equalisations,
// palette images, and the files read beside the executable.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "agc_older.h"
#include "older_record.h"
#include "qvlink/qvlink.h"

namespace {

using older::Record;

// Builds a full-size histogram from a few (raw, count) pairs. A raw value listed twice adds up,
// and each must lie below kRawBins, since it is used as an index unchecked.
std::vector<uint32_t> Histogram(std::initializer_list<std::pair<int, uint32_t>> bins) {
    std::vector<uint32_t> h(qvlink::kRawBins, 0);
    for (const auto& [raw, count] : bins) h[size_t(raw)] += count;
    return h;
}

// Settings shared by the tests, which vary just the three modes. What is not assigned starts at
// zero, clipState included; the mapping 4 test below relies on that.
IRF_IMAGE_AGC_T Agc(int manual, int autoMode, int mapMode) {
    IRF_IMAGE_AGC_T a{};
    a.manual = manual;
    a.autoMode = autoMode;
    a.mapMode = mapMode;
    a.clipFraction = 0.01f;
    a.sigmaFactor = 2.0f;
    a.exponent = 1.0f;
    a.clipLimit = 1000;
    a.spreadFactor = 0.5f;
    a.smoothFactor = 0.5f;
    return a;
}

TEST(OlderImage, AutomaticRawRanges) {
    int lower = -1, upper = -1;
    const auto flat = Histogram({{5000, 10000}});
    // The bounds start at -1, so a call that left one of them unwritten would fail here.
    qvlink::AgcRawRange(flat.data(), 10000, 0, 0.0f, 0.0f, lower, upper);
    EXPECT_EQ(lower, 5000);
    EXPECT_EQ(upper, 5000);

    // Variance 1 counts as none: both bounds are the mean.
    const auto narrow = Histogram({{5000, 500}, {5002, 500}});
    // The mean is 5001 and the deviation 1, so a factor of 3 would otherwise give 4998 to 5004.
    qvlink::AgcRawRange(narrow.data(), 1000, 2, 0.0f, 3.0f, lower, upper);
    EXPECT_EQ(lower, 5001);
    EXPECT_EQ(upper, 5001);

    const auto spread = Histogram({{1000, 500}, {9000, 500}});
    // Mean 5000 and deviation 4000: a factor of 1 gives 5000 - 4000 = 1000 and 5000 + 4000 = 9000.
    qvlink::AgcRawRange(spread.data(), 1000, 2, 0.0f, 1.0f, lower, upper);
    EXPECT_EQ(lower, 1000);
    EXPECT_EQ(upper, 9000);
    // A marker outside the raw values, to show whether the next call writes the lower bound.
    lower = -7;
    qvlink::AgcRawRange(spread.data(), 1000, 3, 0.0f, 0.0f, lower, upper);
    EXPECT_EQ(upper, 5000) << "mode 3: the mean";
    EXPECT_EQ(lower, -7) << "mode 3 leaves the lower bound";

    const auto wide = Histogram({{100, 30}, {2000, 150}, {3000, 50}, {4000, 300}, {9000, 30}});
    // The pixel count passed is the sum of the bins, 560. The outer bounds are the first and last
    // occupied bins; the inner ones fall on the bins of 150 and 300 pixels and pass over those of
    // 30.
    const qvlink::WideRange w = qvlink::AgcRawRangeWide(wide.data(), 560);
    EXPECT_EQ(w.lower, 100);
    EXPECT_EQ(w.upper, 9000);
    EXPECT_EQ(w.innerLow, 2000);
    EXPECT_EQ(w.innerHigh, 4000);
}

TEST(OlderImage, LevelAndSpanFromTheFrame) {
    struct Case {
        const char* name;
        IRF_IMAGE_AGC_T agc;
        std::vector<uint16_t> values;  // repeated over the frame
        float level, span;             // given
        float expectLevel, expectSpan;
    };
    // Level 32: raw 5000 is 10.0 degrees, 75 raw steps are one degree.
    const Case cases[] = {
        {"mode 0, one value: its temperature, the caller's span", Agc(0, 0, 0), {5000}, 0.0f, 10.0f, 10.0f, 10.0f},
        {"computed span of 2 becomes 6", Agc(0, 0, 0), {5000, 5150}, 0.0f, 10.0f, 11.0f, 6.0f},
        {"manual span of 2 becomes 6, level kept", Agc(1, 0, 0), {5000}, 25.0f, 2.0f, 25.0f, 6.0f},
        {"mode 3: level of the mean", Agc(0, 3, 0), {4000, 6000}, 0.0f, 20.0f, 10.0f, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Level 32 works without Load(), as a slot is needed from level 33 on.
        Record r(32);
        // Alternating values give each an equal share. With 5000 and 5150 the middle is 5075, 75
        // steps above 10.0 degrees, hence level 11; the distance is 150 / 75 = 2 degrees, which is
        // raised to 6.
        for (size_t i = 0; i < 10000; ++i) r.raw[i] = c.values[i % c.values.size()];
        std::vector<uint8_t> grey(10000);
        // Level and span are both input and output, and the settings are passed by pointer too, so
        // each case works on copies.
        float level = c.level, span = c.span;
        IRF_IMAGE_AGC_T agc = c.agc;
        ASSERT_EQ(GetImageArbor(grey.data(), &r.rec, 10000, &level, &span, &agc), 1);
        // One raw step is 1 / 75 = 0.013 degrees, so the tolerance allows about two steps.
        EXPECT_NEAR(level, c.expectLevel, 0.03f);
        EXPECT_NEAR(span, c.expectSpan, 0.03f);
    }
}

TEST(OlderImage, GreyMappings) {
    using qvlink::GreyMapping;
    // The offset 55 leaves 200 grey steps for the 1000 raw steps: 1500 gives 55 + 100 = 155, and
    // 500 gives 55 - 100 = -45, which is limited to 0.
    const GreyMapping linear{0, 1000.0f, 2000.0f, 55, 1.0f, false, 0, 0};
    EXPECT_EQ(linear.Map(1000), 55);
    EXPECT_EQ(linear.Map(1500), 155);
    EXPECT_EQ(linear.Map(2000), 255);
    EXPECT_EQ(linear.Map(500), 0);
    const GreyMapping power{1, 1000.0f, 2000.0f, 0, 2.0f, false, 0, 0};
    // Half way up, squared, is 0.25, and 0.25 x 255 = 63.75 is cut to 63.
    EXPECT_EQ(power.Map(1500), 63);
    // Without the limit, (900 - 1000) / 1000 = -0.1 would square to 0.01 and map to 2, brighter
    // than the lower bound itself.
    EXPECT_EQ(power.Map(900), 0) << "below the lower bound: the low end, not NaN";
    // Bounds not in order: every pixel at the offset (a division by zero before).
    for (int mode : {0, 1, 2}) {
        const GreyMapping same{mode, 3000.0f, 3000.0f, 40, 1.5f, false, 0, 0};
        EXPECT_EQ(same.Map(2999), 40);
        EXPECT_EQ(same.Map(3001), 40);
    }
    // Three segments over 0..300 with the inner bounds 100 and 200.
    const GreyMapping three{0, 0.0f, 300.0f, 0, 1.0f, true, 100.0f, 200.0f};
    EXPECT_EQ(three.Map(0), 0);
    // Either 254 or 255 passes, which leaves room for a fraction cut off at the top. Between the
    // ends just the order of the greys is required.
    EXPECT_GE(three.Map(300), 254);
    EXPECT_LT(three.Map(100), three.Map(200));
    const GreyMapping pinched{0, 0.0f, 300.0f, 0, 1.0f, true, 0.0f, 0.0f};
    EXPECT_LE(pinched.Map(0), 255) << "segments without width";
}

TEST(OlderImage, Equalisations) {
    // A small known histogram: 2, 1, 3, 2 pixels at grey 0..3.
    const std::vector<uint8_t> image = {0, 0, 1, 2, 2, 2, 3, 3};
    const std::vector<uint8_t> plain = {63, 63, 95, 191, 191, 191, 255, 255};
    // The running counts 2, 3, 6, 8 of 8 pixels, times 255 and cut, give 63, 95, 191, 255. The
    // highest bin holds 3, so neither limit clips anything.
    for (float limit : {8.0f, 100.0f}) {
        std::vector<uint8_t> g = image;
        qvlink::EqualizeClipped(g.data(), g.size(), limit);
        EXPECT_EQ(g, plain) << limit;
    }
    std::vector<uint8_t> clipped = image;
    qvlink::EqualizeClipped(clipped.data(), clipped.size(), 1.0f);
    // A limit of 1 cuts the four bins to 1 each, and the divisor becomes the 4 that remain, not
    // the 8 pixels: 255 / 4 = 63, 510 / 4 = 127, 765 / 4 = 191, then 255.
    EXPECT_EQ(clipped, std::vector<uint8_t>({63, 63, 127, 191, 191, 191, 255, 255}));
    std::vector<uint8_t> untouched = image;
    // A limit of 0 empties each bin, so the total to divide by would be 0.
    qvlink::EqualizeClipped(untouched.data(), untouched.size(), 0.0f);
    EXPECT_EQ(untouched, image) << "nothing left after clipping: unchanged";

    // A flat image: no valley, so the first clip is 10 and it is carried.
    uint32_t flat[256] = {};
    flat[128] = 5000;
    float state = 0.0f;
    EXPECT_EQ(qvlink::ValleyClip(flat, 0.5f, state), 10.0f);
    EXPECT_EQ(state, 10.0f);
    // The adaptive limit has no edges on a flat image: no division by zero, the state stays.
    state = 0.0f;
    const float clip = qvlink::AdaptiveClip(flat, 5000, 0.5f, 0.5f, state);
    // With no carried state the result is 5000, here both the pixel count and the height of the
    // single bin. The state must stay 0, so that this fallback is not carried into the next frame.
    EXPECT_EQ(clip, 5000.0f);
    EXPECT_EQ(state, 0.0f);
    state = 42.0f;
    // A state that is already set takes precedence over the fallback and is returned as it is.
    EXPECT_EQ(qvlink::AdaptiveClip(flat, 5000, 0.5f, 0.5f, state), 42.0f);

    // Through the export: mapping 4 carries the limit in the caller's record.
    Record r(32);
    std::vector<uint8_t> grey(1000);
    float level = 0.0f, span = 10.0f;
    IRF_IMAGE_AGC_T agc = Agc(0, 0, 4);
    ASSERT_EQ(GetImageArbor(grey.data(), &r.rec, 1000, &level, &span, &agc), 1);
    // The record's frame is raw 5000 throughout, so the carried limit is the same first clip of 10
    // that ValleyClip gave for a flat image.
    EXPECT_EQ(agc.clipState, 10.0f);
}

TEST(OlderImage, Refusals) {
    std::vector<uint8_t> grey(100);
    float level = 20.0f, span = 10.0f;
    IRF_IMAGE_AGC_T agc = Agc(0, 0, 0);
    const IRF_TEMP_CORR_T neutral = older::Neutral();
    // Each record fails for one reason: level 31 is below what the Arbor calls take, level 16
    // needs the caller's table, unbound never gets a slot, and badRange selects range 4 where its
    // block describes 0 and 1. The last, slot, is valid, so that a bad argument is the sole cause.
    Record old(31), level16(16, 0), unbound(33), badRange(33, 0x20, 4), slot(33);
    badRange.Load();
    slot.Load();
    EXPECT_EQ(GetImageArbor(grey.data(), &old.rec, 100, &level, &span, &agc), IRF_HANDLE_ERROR);
    EXPECT_EQ(GetImageArbor(nullptr, &slot.rec, 100, &level, &span, &agc), IRF_BUFFER_ERROR);
    EXPECT_EQ(GetImage(grey.data(), &level16.rec, 100, nullptr, &level, &span, &agc), IRF_BUFFER_ERROR);
    EXPECT_EQ(GetImageArbor(grey.data(), &unbound.rec, 100, &level, &span, &agc), IRF_HANDLE_ERROR);
    EXPECT_EQ(GetImageArbor(grey.data(), &badRange.rec, 100, &level, &span, &agc), IRF_HANDLE_ERROR);
    EXPECT_EQ(GetCorrectedImageArbor(grey.data(), &slot.rec, 100, nullptr, &level, &span, &agc), IRF_BUFFER_ERROR);
    // Cleared after the checks that need a valid record. The slot is still loaded, so the error
    // shows that the corrected image needs the raw frame as well; the vector keeps owning the
    // memory.
    slot.rec.rawBuffer = nullptr;
    EXPECT_EQ(GetCorrectedImageArbor(grey.data(), &slot.rec, 100, &neutral, &level, &span, &agc), IRF_BUFFER_ERROR);
    // A pixel count beyond the model's frame is limited to it (the histogram reads the slot's frame).
    std::vector<uint8_t> large(older::kW * (older::kH + 1));
    Record big(33);
    big.Load();
    EXPECT_EQ(GetImageArbor(large.data(), &big.rec, 5000000, &level, &span, &agc), 1);
    EXPECT_EQ(GetIRHistogram(nullptr, big.raw.data(), 1), IRF_BUFFER_ERROR);
}

TEST(OlderImage, CorrectedImageAtOldLevels) {
    // Level 20, model 1, neutral: gain 1 and no offset, so the frame maps as it is.
    Record r(20, 1);
    const std::vector<float> table = older::LinearTable();
    const IRF_TEMP_CORR_T neutral = older::Neutral();
    // By the table, raw 5000 is 5000 x 0.01 - 30 = 20 degrees and 6000 is 30, so the expected
    // level is 25 and the span 10.
    for (size_t i = 0; i < 1000; ++i) r.raw[i] = uint16_t(i < 500 ? 5000 : 6000);
    std::vector<uint8_t> plain(1000), corrected(1000);
    float l1 = 0, s1 = 10, l2 = 0, s2 = 10;
    IRF_IMAGE_AGC_T a1 = Agc(0, 0, 0), a2 = Agc(0, 0, 0);
    ASSERT_EQ(GetImage(plain.data(), &r.rec, 1000, table.data(), &l1, &s1, &a1), 1);
    ASSERT_EQ(GetCorrectedImage(corrected.data(), &r.rec, 1000, table.data(), &neutral, &l2, &s2, &a2), 1);
    EXPECT_NEAR(l1, 25.0f, 0.02f);
    EXPECT_NEAR(s1, 10.0f, 0.02f);
    EXPECT_NEAR(l2, l1, 0.02f);
    EXPECT_EQ(plain, corrected);
    EXPECT_EQ(plain[0], 0);
    // The frame holds just its two extremes, so the lower maps to 0 and the upper to 255.
    EXPECT_EQ(plain[999], 255);
}

TEST(OlderImage, GreyToPalette) {
    // Entry e holds e, 255 - e and e ^ 0x5A, so a wrong entry or swapped bytes show: entry 1 is 1,
    // 254, 91.
    std::vector<uint8_t> palette(768);
    for (int e = 0; e < 256; ++e) {
        palette[3 * e] = uint8_t(e);
        palette[3 * e + 1] = uint8_t(255 - e);
        palette[3 * e + 2] = uint8_t(e ^ 0x5A);
    }
    const std::vector<uint8_t> grey = {0, 1, 2, 3, 4, 5};  // 3 x 2
    // The expected 32-bit pixel has the entry's first byte in bits 16 to 23 and a zero top byte:
    // entry 1 gives 0x01FE5B.
    auto rgb = [&](int e) {
        return uint32_t(palette[3 * e]) << 16 | uint32_t(palette[3 * e + 1]) << 8 | palette[3 * e + 2];
    };
    struct Case {
        const char* name;
        int mirror, flip;
        // For each output pixel, the index of its source pixel. Mirror reverses within a row of 3,
        // so output 0 takes source 2; flip swaps the two rows, so output 0 takes source 3.
        std::vector<int> order;
    };
    const Case cases[] = {
        {"as is", 0, 0, {0, 1, 2, 3, 4, 5}},
        {"mirror", 1, 0, {2, 1, 0, 5, 4, 3}},
        {"flip", 0, 1, {3, 4, 5, 0, 1, 2}},
        {"half turn", 1, 1, {5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> out32(6);
        ASSERT_EQ(GetGrayToPaletteImage(grey.data(), out32.data(), 3, 2, palette.data(), 32, c.mirror, c.flip), 1);
        std::vector<uint16_t> out16(6);
        ASSERT_EQ(GetGrayToPaletteImage(grey.data(), out16.data(), 3, 2, palette.data(), 16, c.mirror, c.flip), 1);
        std::vector<uint8_t> out24(18);
        ASSERT_EQ(GetGrayToPaletteImage(grey.data(), out24.data(), 3, 2, palette.data(), 24, c.mirror, c.flip), 1);
        for (int i = 0; i < 6; ++i) {
            const int g = grey[size_t(c.order[size_t(i)])];
            EXPECT_EQ(out32[size_t(i)], rgb(g));
            const uint8_t* e = &palette[size_t(3 * g)];
            // RGB565 keeps the top 5, 6 and 5 bits: entry 1 (1, 254, 91) becomes 0 | 0x7E0 | 11 =
            // 0x7EB.
            EXPECT_EQ(out16[size_t(i)], uint16_t((e[0] & 0xF8) << 8 | (e[1] & 0xFC) << 3 | e[2] >> 3));
            // At 24 bits the palette is read from its far end: grey 1 takes entry 254. The byte
            // order within the entry stays the same.
            const uint8_t* farEntry = &palette[size_t(3 * (255 - g))];
            EXPECT_EQ(out24[size_t(3 * i)], farEntry[0]);
            EXPECT_EQ(out24[size_t(3 * i + 2)], farEntry[2]);
        }
    }
    std::vector<uint32_t> out(6, 7);
    EXPECT_EQ(GetGrayToPaletteImage(grey.data(), out.data(), 3, 2, nullptr, 32, 0, 0), IRF_BUFFER_ERROR);
    // A null palette is refused at depth 32 but accepted at depth 8, where no entry is needed.
    EXPECT_EQ(GetGrayToPaletteImage(grey.data(), out.data(), 3, 2, nullptr, 8, 0, 0), 1);
    EXPECT_EQ(out, std::vector<uint32_t>(6, 7)) << "other depths write nothing";
    EXPECT_EQ(GetGrayToPaletteImage(nullptr, out.data(), 3, 2, palette.data(), 32, 0, 0), IRF_BUFFER_ERROR);
}

// A file beside the test executable, where the library looks; removed at the end.
class BesideExe {
public:
    // Keeps the executable's folder, last separator included, and appends the name. An existing
    // file of that name is overwritten. A failed open is not reported here; the test's first read
    // then fails.
    BesideExe(const char* name, const std::vector<uint8_t>& bytes) {
        char exe[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        path_ = exe;
        path_.resize(path_.find_last_of("\\/") + 1);
        path_ += name;
        FILE* f = std::fopen(path_.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~BesideExe() { std::remove(path_.c_str()); }

private:
    std::string path_;
};

TEST(OlderImage, FilesBesideTheExecutable) {
    // Five types of 1536 bytes, each with two palettes of 768: type 3, second palette, starts at 3
    // x 1536 + 768 = 5376, and type 5 would start at 7680, exactly the file's end.
    std::vector<uint8_t> colormap(1536 * 5);
    for (size_t i = 0; i < colormap.size(); ++i) colormap[i] = uint8_t(i * 11 / 7);
    std::vector<uint8_t> palette(768);
    {
        BesideExe file("colormap.bin", colormap);
        ASSERT_EQ(GetImageLUT(palette.data(), 3, 1), 1);
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), colormap.begin() + 5376));
        ASSERT_EQ(QVAPI_GetImageLUT(IRF_PALETTE_TYPE_T(2), 0, palette.data()), 1);
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), colormap.begin() + 3072));
        EXPECT_EQ(GetImageLUT(palette.data(), 5, 0), IRF_BUFFER_ERROR) << "past the file's end";
        EXPECT_EQ(GetImageLUT(palette.data(), -1, 0), IRF_BUFFER_ERROR);
        EXPECT_EQ(GetImageLUT(nullptr, 0, 0), IRF_BUFFER_ERROR);
    }
    // The block above has ended and its file is gone, so this error also shows that an earlier
    // successful read is not reused.
    EXPECT_EQ(GetImageLUT(palette.data(), 0, 0), IRF_FILE_OPEN_ERROR) << "no file";

    std::vector<float> table(65536, -1.0f);
    std::vector<uint8_t> bytes(65536 * 4);
    for (size_t i = 0; i < 65536; ++i) {
        const float t = float(i) * 0.5f;
        std::memcpy(&bytes[4 * i], &t, 4);
    }
    {
        // Index 0 reads the _L file and index 1 the _M file, which has 1000 of the 262144 bytes
        // needed.
        BesideExe low("TempMapTable_L.bin", bytes);
        BesideExe shortM("TempMapTable_M.bin", std::vector<uint8_t>(1000));
        ASSERT_EQ(GetTempMapTable(table.data(), 0), 1);
        // The last entry shows that the table was read to its end; 32767.5 is exact in a float, so
        // plain equality is enough.
        EXPECT_EQ(table[65535], 65535 * 0.5f);
        EXPECT_EQ(GetTempMapTable(table.data(), 1), IRF_BUFFER_ERROR) << "a short file";
    }
    EXPECT_EQ(GetTempMapTable(table.data(), 0), IRF_FILE_OPEN_ERROR);
    EXPECT_EQ(GetTempMapTable(table.data(), 2), IRF_FILE_OPEN_ERROR);
}

}  // namespace

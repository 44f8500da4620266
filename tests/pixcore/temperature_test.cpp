// Range tables, the correction check, the default and model correction paths and the inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "engine_fixture.h"

using namespace pxtest;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

Config RangeConfig(int w, int h, float tmin, float tmax, uint16_t rmin, uint16_t rmax) {
    Config c = MakeConfig(w, h, 0x1);
    c.ranges[0] = {tmin, tmax, rmin, rmax};
    return c;
}

float CorrectOne(Engine& e, float t, const Correction& c, int range = 0) {
    std::vector<float> img(e.Pixels(), t);
    EXPECT_EQ(PXCORE_TempCorr(e.handle, img.data(), &c, range), SUCCESS);
    return img[0];
}

// Pixels of `img` (the frame `values` corrected whole) that differ in any bit from the same value
// corrected alone on the 1x1 object `single`; the first few are reported.
int MismatchesWithOneByOne(Engine& single, const std::vector<float>& values, const std::vector<float>& img,
                           const Correction& c) {
    int mismatches = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const float alone = CorrectOne(single, values[i], c);
        if (std::memcmp(&alone, &img[i], sizeof alone) != 0 && ++mismatches < 5) {
            ADD_FAILURE() << "pixel " << i << " value " << values[i] << ": image " << img[i] << " alone " << alone;
        }
    }
    return mismatches;
}

}  // namespace

TEST(Temperature, RangeTableLookup) {
    Engine e(RangeConfig(5, 1, 0.0f, 100.0f, 1000, 2000));
    ASSERT_EQ(e.code, SUCCESS);
    const uint16_t raw[5] = {999, 1000, 1500, 2000, 2001};
    float t[5];
    ASSERT_EQ(PXCORE_Raw2Temp(e.handle, t, raw, 0), SUCCESS);
    EXPECT_FLOAT_EQ(t[0], -0.1f);
    EXPECT_EQ(t[1], 0.0f);
    EXPECT_EQ(t[2], 50.0f);
    EXPECT_EQ(t[3], 100.0f);
    EXPECT_FLOAT_EQ(t[4], 100.1f);

    for (int absent : {1, 3, 4, -1, 100}) {
        SCOPED_TRACE(absent);
        float z[5] = {7, 7, 7, 7, 7};
        ASSERT_EQ(PXCORE_Raw2Temp(e.handle, z, raw, absent), SUCCESS);
        for (float v : z) EXPECT_EQ(v, 0.0f);
    }
}

TEST(Temperature, FlatRangeGivesTempMinInsteadOfNaN) {
    Engine e(RangeConfig(3, 1, 10.0f, 20.0f, 500, 500));
    ASSERT_EQ(e.code, SUCCESS);
    const uint16_t raw[3] = {499, 500, 501};
    float t[3];
    ASSERT_EQ(PXCORE_Raw2Temp(e.handle, t, raw, 0), SUCCESS);
    EXPECT_FLOAT_EQ(t[0], 9.9f);
    EXPECT_EQ(t[1], 10.0f);
    EXPECT_FLOAT_EQ(t[2], 20.1f);
}

TEST(Temperature, FrameConversionEqualsTheTableForEveryRawValue) {
    // A frame holding every raw value (rows of an odd width, a short last run) against the same values
    // converted one at a time on a 1x1 object, bit for bit, for lines of every shape.
    struct Case {
        const char* name;
        float tmin, tmax;
        uint16_t rmin, rmax;
    };
    const Case cases[] = {
        {"rising", -30.0f, 130.0f, 2000, 14000},   {"whole raw span", -100.0f, 1000.0f, 0, 65535},
        {"flat", 10.0f, 20.0f, 500, 500},          {"falling", 100.0f, -50.0f, 100, 60000},
        {"raw bounds reversed", 0.0f, 100.0f, 3000, 1000}, {"tiny slope", 36.6f, 36.6001f, 7, 65000},
        {"NaN low end", kNaN, 5.0f, 10, 20},       {"NaN high end", 5.0f, kNaN, 10, 20},
    };
    constexpr int kWidth = 4099, kHeight = 17;
    std::vector<uint16_t> raw(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint16_t>(i * 7919);  // every value, shuffled
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine frame(RangeConfig(kWidth, kHeight, c.tmin, c.tmax, c.rmin, c.rmax));
        Engine single(RangeConfig(1, 1, c.tmin, c.tmax, c.rmin, c.rmax));
        ASSERT_EQ(frame.code, SUCCESS);
        ASSERT_EQ(single.code, SUCCESS);
        std::vector<float> t(raw.size());
        ASSERT_EQ(PXCORE_Raw2Temp(frame.handle, t.data(), raw.data(), 0), SUCCESS);
        int mismatches = 0;
        for (size_t i = 0; i < raw.size(); ++i) {
            float alone;
            ASSERT_EQ(PXCORE_Raw2Temp(single.handle, &alone, &raw[i], 0), SUCCESS);
            if (std::memcmp(&alone, &t[i], sizeof alone) != 0 && ++mismatches < 5) {
                ADD_FAILURE() << "raw " << raw[i] << ": frame " << t[i] << " alone " << alone;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(Temperature, CorrectionCheckRefusesAndWritesNothing) {
    Engine e(RangeConfig(2, 1, 0.0f, 100.0f, 1000, 2000));
    struct Case {
        const char* name;
        Correction c;
        bool accepted;
    };
    const Case cases[] = {
        {"emissivity 0", {0.0f, 20.0f, 1.0f, 0.0f}, false},
        {"emissivity 1.5", {1.5f, 20.0f, 1.0f, 0.0f}, false},
        {"emissivity -0.1", {-0.1f, 20.0f, 1.0f, 0.0f}, false},
        {"transmission 0", {0.95f, 20.0f, 0.0f, 0.0f}, false},
        {"emissivity NaN", {kNaN, 20.0f, 1.0f, 0.0f}, false},
        {"transmission NaN", {0.9f, 20.0f, kNaN, 0.0f}, false},
        {"emissivity 1, any atmosphere", {1.0f, 55.0f, 1.0f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float img[2] = {-777.0f, -777.0f};
        float single = -777.0f;
        uint16_t raw = 4242;
        const PXCORE_RESULT expected = c.accepted ? SUCCESS : INVALID_CORR_INFO;
        EXPECT_EQ(PXCORE_TempCorr(e.handle, img, &c.c, 0), expected);
        EXPECT_EQ(PXCORE_Raw2TempSingle(e.handle, &single, 1500, &c.c, 0), expected);
        EXPECT_EQ(PXCORE_Temp2RawSingle(e.handle, &raw, 50.0f, &c.c, 0), expected);
        if (!c.accepted) {
            EXPECT_EQ(img[0], -777.0f);
            EXPECT_EQ(single, -777.0f);
            EXPECT_EQ(raw, 4242);
        }
    }
}

TEST(Temperature, DefaultPathAddsOffsetAndClamps) {
    Engine e(RangeConfig(1, 1, 0.0f, 100.0f, 1000, 2000));
    const Correction c = MakeCorrection(0.95f, 20.0f, 1.0f, 2.5f);
    EXPECT_EQ(CorrectOne(e, 50.0f, c), 52.5f);
    EXPECT_EQ(CorrectOne(e, 99.0f, c), 100.0f);
    float t = 0;
    ASSERT_EQ(PXCORE_Raw2TempSingle(e.handle, &t, 999, &c, 0), SUCCESS);
    EXPECT_EQ(t, -0.1f + 2.5f);
    ASSERT_EQ(PXCORE_Raw2TempSingle(e.handle, &t, 2001, &c, 0), SUCCESS);
    EXPECT_EQ(t, 100.0f);
    // An absent range clamps everything to 0.
    EXPECT_EQ(CorrectOne(e, 50.0f, c, 2), 0.0f);
}

TEST(Temperature, ModelPathEmissivityHalf) {
    Engine wide(RangeConfig(2, 1, -100.0f, 1000.0f, 0, 65535));
    const Correction c = MakeCorrection(0.5f, 20.0f, 1.0f, 0.0f);
    EXPECT_NEAR(CorrectOne(wide, 100.0f, c), 149.94f, 0.05f);
    EXPECT_NEAR(CorrectOne(wide, 20.0f, c), 20.0f, 0.01f);
    EXPECT_EQ(CorrectOne(wide, -40.0f, c), -50.0f);

    Engine narrow(RangeConfig(2, 1, -30.0f, 130.0f, 2000, 14000));
    EXPECT_EQ(CorrectOne(narrow, 100.0f, c), 130.0f);
    EXPECT_NEAR(CorrectOne(narrow, 20.0f, c), 20.0f, 0.01f);
    EXPECT_EQ(CorrectOne(narrow, -40.0f, c), -30.0f);

    const Correction nearlyDefault = MakeCorrection(0.9500001f, 20.0f, 1.0f, 0.0f);
    for (float t : {-29.0f, 0.0f, 20.0f, 55.5f, 129.0f}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(CorrectOne(narrow, t, nearlyDefault), t, 0.01f);
    }
}

// The simulated camera's scene (a cold spot at -14.2, a hot one at 96.7, 20 degrees around) corrected for
// emissivity 0.5 on its -20..120 range: below the ambient the reflected radiance outweighs the object's, so the
// cold spot falls under the inverse table and reads the range's floor; the hot spot is hotter than the range
// holds and reads its ceiling; the ambient stays where it is.
TEST(Temperature, EmissivityHalfOnASceneOfTheRangesEdges) {
    Engine camera(RangeConfig(2, 1, -20.0f, 120.0f, 2000, 16000));
    Engine wide(RangeConfig(2, 1, -100.0f, 1000.0f, 0, 65535));
    const Correction half = MakeCorrection(0.5f, 20.0f, 1.0f, 0.0f);
    struct Case {
        float measured, onCamera, wideLow, wideHigh;
    } cases[] = {
        {-14.2f, -20.0f, -50.0f, -50.0f},   // under the inverse table: zero offset - 50, then the floor
        {96.7f, 120.0f, 140.0f, 150.0f},    // about 145: the ceiling
        {20.0f, 20.0f, 19.99f, 20.01f},     // the ambient is its own correction
        {24.9f, 29.1f, 29.0f, 29.2f},       // a little above the ambient moves about twice as far
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.measured);
        EXPECT_NEAR(CorrectOne(camera, c.measured, half), c.onCamera, 0.1f);
        const float wideValue = CorrectOne(wide, c.measured, half);
        EXPECT_GE(wideValue, c.wideLow);
        EXPECT_LE(wideValue, c.wideHigh);
    }
}

TEST(Temperature, ModelPathClassifiesNonFiniteResults) {
    Engine e(RangeConfig(2, 1, -10.0f, 660.0f, 2000, 14000));
    const Correction nanAtmosphere = MakeCorrection(0.8f, kNaN, 1.0f, 0.0f);
    EXPECT_EQ(CorrectOne(e, 25.0f, nanAtmosphere), -12.0f);
    EXPECT_EQ(CorrectOne(e, 25.0f, nanAtmosphere, 3), -2.0f);
    // A NaN pixel takes the formula path and is classified the same way.
    EXPECT_EQ(CorrectOne(e, kNaN, MakeCorrection(0.8f, 20.0f, 1.0f, 0.0f)), -12.0f);
}

TEST(Temperature, TinyEmissivityOnAHotSceneStaysInsideTheInverseTable) {
    // j passes the inverse table's end here; the result is the range's top, not a sentinel or garbage.
    Engine e(RangeConfig(2, 1, -10.0f, 660.0f, 2000, 14000));
    const Correction c = MakeCorrection(0.01f, 20.0f, 1.0f, 0.0f);
    EXPECT_EQ(CorrectOne(e, 660.0f, c), 660.0f);
    EXPECT_EQ(CorrectOne(e, 1400.0f, c), 660.0f);
    EXPECT_EQ(CorrectOne(e, 5000.0f, c), 660.0f);
}

TEST(Temperature, Temp2RawSingle) {
    Engine e(RangeConfig(1, 1, 0.0f, 100.0f, 1000, 2000));
    const Correction def = MakeCorrection(0.95f, 20.0f, 1.0f, 0.0f);
    uint16_t raw = 0;
    ASSERT_EQ(PXCORE_Temp2RawSingle(e.handle, &raw, 105.0f, &def, 0), SUCCESS);
    EXPECT_EQ(raw, 2000);
    ASSERT_EQ(PXCORE_Temp2RawSingle(e.handle, &raw, 50.0f, &def, 0), SUCCESS);
    EXPECT_EQ(raw, 1500);
    raw = 77;
    ASSERT_EQ(PXCORE_Temp2RawSingle(e.handle, &raw, 50.0f, &def, 1), SUCCESS);
    EXPECT_EQ(raw, 0);
}

TEST(Temperature, ModelPathRoundTripWithinOneRawStep) {
    Engine e(RangeConfig(1, 1, -30.0f, 130.0f, 2000, 14000));
    const Correction c = MakeCorrection(0.8f, 20.0f, 1.0f, 0.0f);
    for (int r = 3000; r <= 13000; r += 731) {
        SCOPED_TRACE(r);
        float t = 0;
        ASSERT_EQ(PXCORE_Raw2TempSingle(e.handle, &t, static_cast<uint16_t>(r), &c, 0), SUCCESS);
        if (t <= -30.0f || t >= 130.0f) continue;
        uint16_t back = 0;
        ASSERT_EQ(PXCORE_Temp2RawSingle(e.handle, &back, t, &c, 0), SUCCESS);
        EXPECT_NEAR(back, r, 1);
    }
}

TEST(Temperature, WholeImageCorrectionMatchesSingleValues) {
    // Every raw value of a wide range through TempCorr (whole image) and Raw2TempSingle (one value)
    // must agree exactly, for the default and the model paths.
    Engine e(RangeConfig(256, 256, -100.0f, 1499.0f, 0, 65535));
    std::vector<uint16_t> raw(65536);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint16_t>(i);
    std::vector<float> base(raw.size());
    ASSERT_EQ(PXCORE_Raw2Temp(e.handle, base.data(), raw.data(), 0), SUCCESS);
    for (const Correction& c :
         {MakeCorrection(0.9f, 20.0f, 1.0f, 0.0f), MakeCorrection(0.3f, -40.0f, 0.7f, 1.5f),
          MakeCorrection(0.02f, 1200.0f, 0.5f, -3.0f), MakeCorrection(0.95f, 20.0f, 1.0f, 4.0f)}) {
        SCOPED_TRACE(c.emissivity);
        std::vector<float> img = base;
        ASSERT_EQ(PXCORE_TempCorr(e.handle, img.data(), &c, 0), SUCCESS);
        int mismatches = 0;
        for (size_t r = 0; r < raw.size(); ++r) {
            float single = 0;
            ASSERT_EQ(PXCORE_Raw2TempSingle(e.handle, &single, static_cast<uint16_t>(r), &c, 0), SUCCESS);
            if (std::memcmp(&single, &img[r], sizeof single) != 0 && ++mismatches < 5) {
                ADD_FAILURE() << "raw " << r << ": image " << img[r] << " single " << single;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(Temperature, WholeImageCorrectionOfRepeatedValuesMatchesOneByOne) {
    // A frame of repeated values, neighbours sharing a radiance-table index, values whose indexes lie
    // 65,536 entries apart and values outside the table, interleaved: every pixel must equal the same
    // value corrected alone on a 1x1 object. Two corrections in a row on the same object, so a result
    // of the first may not leak into the second.
    const float inf = std::numeric_limits<float>::infinity();
    const float seeds[] = {-100.5f, -100.0f,    -99.9995f, -40.0f,   0.0f,      -0.0f,    1e-30f,
                           20.0f,   20.0004f,   85.536f,   151.072f, 151.0724f, 216.608f, 600.0f,
                           1499.9f, 1499.9995f, 1500.0f,   2000.0f,  kNaN,      inf,      -inf};
    std::vector<float> values;
    for (int repeat = 0; repeat < 40; ++repeat) {
        for (float s : seeds) values.push_back(s + (repeat % 3 == 0 ? 0.0f : 0.0001f * static_cast<float>(repeat % 5)));
        for (float s : seeds) values.push_back(s);
    }
    const int w = 64;
    const int h = static_cast<int>((values.size() + w - 1) / w);
    values.resize(static_cast<size_t>(w) * h, 42.0f);
    Engine frame(RangeConfig(w, h, -60.0f, 1400.0f, 0, 65535));
    Engine single(RangeConfig(1, 1, -60.0f, 1400.0f, 0, 65535));
    for (const Correction& c : {MakeCorrection(0.9f, 22.0f, 0.98f, 0.0f), MakeCorrection(0.5f, 20.0f, 1.0f, 1.0f),
                                MakeCorrection(0.01f, -120.0f, 0.9f, -2.0f)}) {
        SCOPED_TRACE(c.emissivity);
        // The second call finds the results of the first.
        for (int call = 0; call < 2; ++call) {
            std::vector<float> img = values;
            ASSERT_EQ(PXCORE_TempCorr(frame.handle, img.data(), &c, 0), SUCCESS);
            SCOPED_TRACE(call);
            EXPECT_EQ(MismatchesWithOneByOne(single, values, img, c), 0);
        }
    }
}

TEST(Temperature, WholeImageCorrectionOfRandomFramesMatchesOneByOne) {
    // Random frames whose pixels share memo slots under different tags (indexes 65,536 apart, the
    // last slot among them), mixed with NaN, infinities and values outside the table, corrected three
    // times in a row with alternating constants: every pixel equals the value corrected alone.
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {kNaN, inf, -inf, -101.0f, 3000.0f, -34.465f, 31.071f, 96.607f};
    const int w = 203, h = 41;  // odd width: blocks end inside a group of eight
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    std::vector<float> values(static_cast<size_t>(w) * h);
    for (float& v : values) {
        const uint32_t r = next();
        if (r % 23 == 0) {
            v = specials[(r >> 8) % 8];
        } else {
            const float base = -34.465f + 65.536f * static_cast<float>((r >> 8) % 4);
            v = base + 0.001f * static_cast<float>((r >> 12) % 64);
        }
    }
    Engine frame(RangeConfig(w, h, -60.0f, 1400.0f, 0, 65535));
    Engine single(RangeConfig(1, 1, -60.0f, 1400.0f, 0, 65535));
    const Correction corrections[] = {MakeCorrection(0.85f, 25.0f, 0.97f, 0.5f),
                                      MakeCorrection(0.6f, 10.0f, 1.0f, 0.0f),
                                      MakeCorrection(0.85f, 25.0f, 0.97f, 0.5f)};
    for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        const Correction& c = corrections[call];
        std::vector<float> img = values;
        ASSERT_EQ(PXCORE_TempCorr(frame.handle, img.data(), &c, 0), SUCCESS);
        EXPECT_EQ(MismatchesWithOneByOne(single, values, img, c), 0);
        // The same constants again find their results in the memo.
        std::vector<float> again = values;
        ASSERT_EQ(PXCORE_TempCorr(frame.handle, again.data(), &c, 0), SUCCESS);
        EXPECT_EQ(std::memcmp(again.data(), img.data(), img.size() * sizeof(float)), 0);
    }
}

TEST(Temperature, CorrectionOfRawConvertedFramesMatchesOneByOne) {
    // Frames converted from raw values (below, inside and above each range), each converted value beside its
    // neighbours one step of the float below and above it, those first: every pixel equals the value corrected
    // alone. The calls alternate ranges (two of them alike in temperatures, apart in raw values) and constants
    // on one object, so that results kept for one grid of values or one set of constants may not serve
    // another, and repeat, so that kept results are used.
    const int w = 257, h = 38;  // odd width: groups of eight end inside a row
    auto config = [](int width, int height) {
        Config c = MakeConfig(width, height);
        c.ranges[0] = {-30.0f, 130.0f, 1000, 9000};
        return c;
    };
    Engine frame(config(w, h));
    Engine single(config(1, 1));
    const struct {
        int range;
        Correction c;
    } calls[] = {{1, MakeCorrection(0.9f, 22.0f, 0.98f, 0.0f)},  {1, MakeCorrection(0.9f, 22.0f, 0.98f, 0.0f)},
                 {0, MakeCorrection(0.9f, 22.0f, 0.98f, 0.0f)},  {2, MakeCorrection(0.9f, 22.0f, 0.98f, 0.0f)},
                 {2, MakeCorrection(0.6f, -5.0f, 1.0f, 1.5f)},   {1, MakeCorrection(0.6f, -5.0f, 1.0f, 1.5f)},
                 {3, MakeCorrection(0.02f, 900.0f, 0.5f, -3.0f)}};
    for (const auto& call : calls) {
        SCOPED_TRACE(testing::Message() << "range " << call.range << " emissivity " << call.c.emissivity);
        std::vector<uint16_t> raw(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint16_t>(900 + (i / 3) * 4 % 13500);
        std::vector<float> values(raw.size());
        ASSERT_EQ(PXCORE_Raw2Temp(frame.handle, values.data(), raw.data(), call.range), SUCCESS);
        for (size_t i = 0; i + 2 < values.size(); i += 3) {
            values[i] = std::nextafter(values[i + 2], 1e9f);
            values[i + 1] = std::nextafter(values[i + 2], -1e9f);
        }
        std::vector<float> img = values;
        ASSERT_EQ(PXCORE_TempCorr(frame.handle, img.data(), &call.c, call.range), SUCCESS);
        int mismatches = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            std::vector<float> alone(1, values[i]);
            ASSERT_EQ(PXCORE_TempCorr(single.handle, alone.data(), &call.c, call.range), SUCCESS);
            if (std::memcmp(&alone[0], &img[i], sizeof(float)) != 0 && ++mismatches < 5) {
                ADD_FAILURE() << "pixel " << i << " value " << values[i] << ": image " << img[i] << " alone "
                              << alone[0];
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(Temperature, ConcurrentCorrectionsMatchSequentialOnes) {
    // Two threads correcting through one object (one of them goes without the object's memo) and two
    // threads on two objects with different constants: every pixel equals the result of the same call
    // made alone. The constants include non-finite zero offsets, whose results only the one-pixel
    // definition classifies.
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> frame;
    const int w = 251, h = 67;  // odd sizes: partial blocks; large enough for the calls to overlap
    for (int i = 0; i < w * h; ++i) {
        const float v = -120.0f + static_cast<float>((i * 7919) % 1700) + 0.001f * static_cast<float>(i % 13);
        frame.push_back(i % 97 == 0 ? kNaN : (i % 89 == 0 ? inf : v));
    }
    const Correction corrections[] = {MakeCorrection(0.9f, 22.0f, 0.98f, 0.0f), MakeCorrection(0.5f, 20.0f, 1.0f, kNaN),
                                      MakeCorrection(0.7f, -10.0f, 0.8f, inf), MakeCorrection(0.3f, 30.0f, 1.0f, -inf)};
    Engine a(RangeConfig(w, h, -60.0f, 1400.0f, 0, 65535));
    Engine b(RangeConfig(w, h, -30.0f, 900.0f, 0, 65535));
    for (const Correction& c : corrections) {
        SCOPED_TRACE(c.zeroOffset);
        std::vector<float> expectA = frame, expectB = frame;
        ASSERT_EQ(PXCORE_TempCorr(a.handle, expectA.data(), &c, 0), SUCCESS);
        ASSERT_EQ(PXCORE_TempCorr(b.handle, expectB.data(), &c, 0), SUCCESS);
        // The object's memo now holds this call's results; alternate with other constants so that both
        // threads refill it while the other may be holding it.
        const Correction& other = corrections[(&c - corrections + 1) % 4];
        auto worker = [&](PXCORE_HANDLE handle, const std::vector<float>& expect, int* mismatches) {
            for (int round = 0; round < 100; ++round) {
                std::vector<float> img = frame;
                const bool mine = round % 2 == 0;
                if (PXCORE_TempCorr(handle, img.data(), mine ? &c : &other, 0) != SUCCESS) ++*mismatches;
                if (mine && std::memcmp(img.data(), expect.data(), img.size() * sizeof(float)) != 0) ++*mismatches;
            }
        };
        int m1 = 0, m2 = 0, m3 = 0, m4 = 0;
        std::thread t1(worker, a.handle, std::cref(expectA), &m1);
        std::thread t2(worker, a.handle, std::cref(expectA), &m2);
        std::thread t3(worker, b.handle, std::cref(expectB), &m3);
        std::thread t4(worker, b.handle, std::cref(expectB), &m4);
        t1.join();
        t2.join();
        t3.join();
        t4.join();
        EXPECT_EQ(m1 + m2, 0);
        EXPECT_EQ(m3 + m4, 0);
    }
}

TEST(Temperature, RoiBoxCorrectionEqualsTheWholeImageInsideTheBoxAndLeavesTheRest) {
    // Each ROI shape's box, corrected from a separate source and in place, with the calibration's constants
    // (offset path) and the model's: inside the box every pixel equals the whole-image correction bit for bit,
    // outside it the destination keeps what it held. A ROI never set has an empty box and writes nothing.
    const int w = 97, h = 61;  // odd sizes: rows end inside a block
    Engine e(RangeConfig(w, h, -60.0f, 1400.0f, 0, 65535));
    std::vector<float> frame(e.Pixels());
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = i % 71 == 0 ? kNaN : -70.0f + static_cast<float>((i * 7919) % 1600) * 0.37f;
    const struct {
        const char* name;
        Roi roi;
        int left, top, right, bottom;  // the expected box; right < left: empty
    } shapes[] = {
        {"rectangle at the corner", MakeRoi(2, 90, 55, 7, 6), 90, 55, 96, 60},
        {"full-width rectangle", MakeRoi(2, 0, 10, w, 5), 0, 10, w - 1, 14},
        {"ellipse", MakeRoi(3, 5, 7, 30, 20), 5, 7, 34, 26},
        {"spot", MakeRoi(0, 40, 30), 40, 30, 40, 30},
        {"3x3 spot", MakeRoi(5, 1, 1), 0, 0, 2, 2},
        {"line", MakePointRoi(1, {{3, 50}, {60, 20}, {70, 40}}), 3, 20, 70, 50},
        {"polygon", MakePointRoi(4, {{20, 5}, {80, 15}, {50, 58}}), 20, 5, 80, 58},
        {"never set", Roi{}, 0, 0, -1, -1},
    };
    const Correction corrections[] = {MakeCorrection(0.95f, 20.0f, 1.0f, 2.5f),
                                      MakeCorrection(0.7f, 30.0f, 0.9f, -1.0f)};
    for (const Correction& c : corrections) {
        SCOPED_TRACE(c.emissivity);
        std::vector<float> whole = frame;
        ASSERT_EQ(PXCORE_TempCorr(e.handle, whole.data(), &c, 0), SUCCESS);
        for (int index = 0; index < 8; ++index) {
            const auto& s = shapes[index];
            SCOPED_TRACE(s.name);
            // Slot 19 keeps the never-set ROI; the others are set again for each shape.
            const int slot = index == 7 ? 19 : 1;
            if (index != 7) {
                ASSERT_EQ(PXCORE_SetROI(e.handle, &s.roi, slot), SUCCESS);
            }
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(inPlace ? "in place" : "from a source");
                std::vector<float> dst(e.Pixels(), -777.0f);
                if (inPlace) dst = frame;
                const float* src = inPlace ? dst.data() : frame.data();
                ASSERT_EQ(PXCORE_TempCorrROI(e.handle, src, dst.data(), &c, 0, slot), SUCCESS);
                int wrong = 0;
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        const size_t i = static_cast<size_t>(y) * w + x;
                        const bool inside = x >= s.left && x <= s.right && y >= s.top && y <= s.bottom;
                        const float want = inside ? whole[i] : (inPlace ? frame[i] : -777.0f);
                        if (std::memcmp(&want, &dst[i], sizeof want) != 0 && ++wrong < 5) {
                            ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << dst[i] << " want " << want;
                        }
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

TEST(Temperature, RoiBoxCorrectionRefusesBadArgumentsAndWritesNothing) {
    Engine e(RangeConfig(4, 2, 0.0f, 100.0f, 1000, 2000));
    const Roi roi = MakeRoi(2, 0, 0, 4, 2);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &roi, 3), SUCCESS);
    const std::vector<float> src(8, 50.0f);
    const Correction good = MakeCorrection(0.9f, 20.0f, 1.0f, 0.0f);
    const Correction bad = MakeCorrection(0.0f, 20.0f, 1.0f, 0.0f);
    struct Case {
        const char* name;
        PXCORE_HANDLE handle;
        bool nullSource, nullDestination;
        const Correction* correction;
        int roi;
        PXCORE_RESULT expect;
    };
    const Case cases[] = {
        {"no handle", 0, false, false, &good, 3, INVALID_PARAM},
        {"no source", e.handle, true, false, &good, 3, INVALID_PARAM},
        {"no destination", e.handle, false, true, &good, 3, INVALID_PARAM},
        {"no correction", e.handle, false, false, nullptr, 3, INVALID_PARAM},
        {"ROI -1", e.handle, false, false, &good, -1, INVALID_PARAM},
        {"ROI 20", e.handle, false, false, &good, 20, INVALID_PARAM},
        {"emissivity 0", e.handle, false, false, &bad, 3, INVALID_CORR_INFO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> dst(8, -777.0f);
        EXPECT_EQ(PXCORE_TempCorrROI(c.handle, c.nullSource ? nullptr : src.data(),
                                     c.nullDestination ? nullptr : dst.data(), c.correction, 0, c.roi),
                  c.expect);
        EXPECT_EQ(dst, std::vector<float>(8, -777.0f));
    }
}

// Automatic gain control: linear span, plateau equalisation and detail enhancement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine_fixture.h"

using namespace pxtest;

namespace {

// Outcome of one gain-control call: its return code, one grey byte per pixel, and the table of 257
// temperatures in which entry g is the temperature at which grey level g starts and entry 256
// closes the span.
struct GreyRun {
    PXCORE_RESULT result;
    std::vector<uint8_t> grey;
    std::vector<float> levels;
};

// Each call gets fresh buffers pre-filled with 0xAA and -999, so a test can tell a value the
// engine wrote from one it left alone. The vector t must hold e.Pixels() values, because only its
// pointer is passed on.
GreyRun RunAgc(Engine& e, const std::vector<float>& t, const Agc& agc) {
    GreyRun r{NONE, std::vector<uint8_t>(e.Pixels(), 0xAA), std::vector<float>(257, -999.0f)};
    r.result = PXCORE_GetGreyImage(e.handle, r.grey.data(), r.levels.data(), t.data(), &agc);
    return r;
}

}  // namespace

TEST(GreyImage, LinearSpanTruncatesAndClamps) {
    Engine e(5, 1);
    const std::vector<float> t = {20.0f, 25.0f, 29.99f, 35.0f, 10.0f};
    // The scale is 256 / (30 - 20) = 25.6 grey steps per degree. 25.0 gives 128, 29.99 gives 255.7
    // and truncates to 255, 35.0 gives 384 and is clamped, and 10.0 goes negative and becomes 0.
    const GreyRun r = RunAgc(e, t, Agc{0, 20.0f, 30.0f, 0, 0, 0.0f});
    ASSERT_EQ(r.result, SUCCESS);
    EXPECT_EQ(r.grey, (std::vector<uint8_t>{0, 128, 255, 255, 0}));
    // Levels are spaced span / 256 apart, so entry 128 is 20 + 128 x 10 / 256 = 25 and entry 256
    // is the high end itself.
    EXPECT_FLOAT_EQ(r.levels[128], 25.0f);
    EXPECT_FLOAT_EQ(r.levels[256], 30.0f);
    EXPECT_EQ(r.levels[0], 20.0f);
}

TEST(GreyImage, LinearSpanUsesTheAbsoluteSpan) {
    Engine e(2, 1);
    // With low 30 and high 20 the scale still comes out as +25.6: 25.0 lies below low and gives 0,
    // while 35.0 gives 5 x 25.6 = 128. The level table likewise climbs from 30 up to 40 instead of
    // falling to 20.
    const GreyRun r = RunAgc(e, {25.0f, 35.0f}, Agc{0, 30.0f, 20.0f, 0, 0, 0.0f});
    ASSERT_EQ(r.result, SUCCESS);
    EXPECT_EQ(r.grey, (std::vector<uint8_t>{0, 128}));
    EXPECT_FLOAT_EQ(r.levels[256], 40.0f);
}

TEST(GreyImage, LinearSpanEdgeValues) {
    Engine e(6, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A zero span: every grey value 0 and every level the low end.
    GreyRun flat = RunAgc(e, {-5.0f, 20.0f, 1e30f, nan, inf, -inf}, Agc{0, 20.0f, 20.0f, 0, 0, 0.0f});
    ASSERT_EQ(flat.result, SUCCESS);
    EXPECT_EQ(flat.grey, std::vector<uint8_t>(6, 0));
    for (float v : flat.levels) EXPECT_EQ(v, 20.0f);
    // A tiny span: hot pixels saturate instead of wrapping to 0; NaN gives 0.
    GreyRun tiny = RunAgc(e, {19.0f, 20.0f, 1e30f, nan, inf, 20.5f}, Agc{0, 20.0f, 20.000002f, 0, 0, 0.0f});
    // This span is a single float step, 2^-19, which makes the scale 2^27. 20.5 then scales to
    // 67108864, whose low byte is 0, so taking the low byte without clamping first would turn a
    // hot pixel black.
    EXPECT_EQ(tiny.grey, (std::vector<uint8_t>{0, 0, 255, 0, 255, 255}));
}

TEST(GreyImage, UnknownModeWritesNothing) {
    Engine e(2, 1);
    const GreyRun r = RunAgc(e, {1.0f, 2.0f}, Agc{3, 0.0f, 10.0f, 0, 0, 0.0f});
    EXPECT_EQ(r.result, NONE);
    // Both fill patterns must survive, which shows that the mode is rejected before either output
    // is touched.
    EXPECT_EQ(r.grey, std::vector<uint8_t>(2, 0xAA));
    EXPECT_EQ(r.levels, std::vector<float>(257, -999.0f));
}

TEST(GreyImage, EqualisationOfTwoTemperatures) {
    Engine e(8, 8);
    Roi all = MakeRoi(2, 0, 0, 8, 8);
    // Equalisation counts only pixels under the mask of the ROI slot named in the Agc record, so
    // the full-frame ROI has to be stored in slot 0 before the run.
    ASSERT_EQ(PXCORE_SetROI(e.handle, &all, 0), SUCCESS);
    std::vector<float> t(e.Pixels());
    for (size_t i = 0; i < t.size(); ++i) t[i] = i % 3 == 0 ? 22.0f : 37.0f;
    // The plateau of 1000 exceeds the 64 pixels of the frame, so no bin is clipped. 22 pixels fall
    // in bin 25 and 42 in bin 217; the running sums 22 and 64, scaled by 256 / 64, give the grey
    // values 88 and 255.
    const GreyRun r = RunAgc(e, t, Agc{1, 20.0f, 40.0f, 0, 1000, 0.0f});
    ASSERT_EQ(r.result, SUCCESS);
    EXPECT_EQ(std::set<uint8_t>(r.grey.begin(), r.grey.end()).size(), 2u);
    EXPECT_EQ(r.levels[0], 20.0f);
    EXPECT_EQ(r.levels[256], 40.0f);
    // Bins without pixels add nothing to the running sum, so long stretches of it are flat here;
    // the table built from it must still never step backwards.
    EXPECT_TRUE(std::is_sorted(r.levels.begin(), r.levels.end()));
}

TEST(GreyImage, EqualisationWithoutGrowthIsDefined) {
    // An empty mask (ROI never set) and a uniform scene at the span's low edge both leave the running
    // sum flat after bin 0: the grey image is 0 and the level table stays within the span.
    Engine e(4, 4);
    std::vector<float> t(e.Pixels(), 20.0f);
    // Slot 7 comes first and is never set, which gives the empty mask; slot 0 is filled only on
    // the second pass and gives the uniform scene.
    for (int roiIndex : {7, 0}) {
        SCOPED_TRACE(roiIndex);
        if (roiIndex == 0) {
            Roi all = MakeRoi(2, 0, 0, 4, 4);
            ASSERT_EQ(PXCORE_SetROI(e.handle, &all, 0), SUCCESS);
        }
        for (uint32_t mode : {1u, 2u}) {
            const GreyRun r = RunAgc(e, t, Agc{mode, 20.0f, 30.0f, roiIndex, 100000, 1.0f});
            ASSERT_EQ(r.result, SUCCESS);
            EXPECT_EQ(r.grey, std::vector<uint8_t>(16, 0));
            EXPECT_EQ(r.levels[0], 20.0f);
            EXPECT_EQ(r.levels[256], 30.0f);
            // The scale divides by the growth of the running sum, which is 0 here. A NaN level
            // would fail both comparisons, so this loop catches undefined entries as well as ones
            // outside the span.
            for (float v : r.levels) {
                EXPECT_GE(v, 20.0f);
                EXPECT_LE(v, 30.0f);
            }
        }
    }
}

TEST(GreyImage, DetailEnhancementKeepsModeOneOnFlatAreasAndLevels) {
    Engine e(16, 8);
    Roi all = MakeRoi(2, 0, 0, 16, 8);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &all, 0), SUCCESS);
    std::vector<float> t(e.Pixels());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) t[y * 16 + x] = x < 8 ? 25.0f : 35.0f;
    const GreyRun one = RunAgc(e, t, Agc{1, 20.0f, 40.0f, 0, 1000, 0.0f});
    // The threshold is 15% of the span, 20 x 0.15 = 3, and the step is 10. Every window therefore
    // averages values equal to its centre, the difference is 0, and even a gain of 5 changes
    // nothing.
    const GreyRun two = RunAgc(e, t, Agc{2, 20.0f, 40.0f, 0, 1000, 5.0f});
    ASSERT_EQ(two.result, SUCCESS);
    EXPECT_EQ(one.grey, two.grey);  // the step exceeds thr: no neighbour qualifies across it
    EXPECT_EQ(one.levels, two.levels);

    // A small bump within thr is enhanced (it rises above its mode-1 grey value).
    t[3 * 16 + 3] = 26.0f;
    const GreyRun bumpOne = RunAgc(e, t, Agc{1, 20.0f, 40.0f, 0, 1000, 0.0f});
    const GreyRun bumpTwo = RunAgc(e, t, Agc{2, 20.0f, 40.0f, 0, 1000, 4.0f});
    // By the window rules the bump's row mean is (26 + 6 x 25) / 7 = 25.14 and the other six rows
    // give 25, so the mean difference from 26 is about -0.98. Times the gain of 4 that adds 3.9,
    // lifting the grey value from 128 to 131.
    EXPECT_GT(bumpTwo.grey[3 * 16 + 3], bumpOne.grey[3 * 16 + 3]);

    // high < low: no window entry qualifies, so every pixel keeps its mode-1 value.
    const GreyRun inv1 = RunAgc(e, t, Agc{1, 40.0f, 20.0f, 0, 1000, 0.0f});
    // The threshold keeps the sign of high - low and becomes -3 here, which no absolute difference
    // can reach. That differs from the linear mode, which takes the absolute span.
    const GreyRun inv2 = RunAgc(e, t, Agc{2, 40.0f, 20.0f, 0, 1000, 4.0f});
    EXPECT_EQ(inv1.grey, inv2.grey);
}

TEST(GreyImage, DetailEnhancementFollowsTheWindowRules) {
    // A noisy scene through mode 2, against the two window passes written out one pixel at a time.
    const int w = 37, h = 19;
    Engine e(w, h);
    Roi all = MakeRoi(2, 0, 0, w, h);
    ASSERT_EQ(PXCORE_SetROI(e.handle, &all, 0), SUCCESS);
    std::vector<float> t(e.Pixels());
    uint32_t seed = 99;
    for (size_t i = 0; i < t.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // A ramp along each row that restarts at column 0, plus noise of up to almost 4 degrees.
        // Values stay between 20 and about 34.8, inside the span, while neighbours fall on both
        // sides of the 2.7 degree threshold.
        t[i] = 20.0f + static_cast<float>(i % w) * 0.3f + static_cast<float>(seed >> 24) / 64.0f;
    }
    const Agc agc{2, 18.0f, 36.0f, 0, 40, 2.5f};
    Agc modeOne = agc;
    // Mode 2 starts from the mode 1 grey image, so the same record with only the mode changed
    // supplies the base values for the expected result.
    modeOne.mode = 1;
    const GreyRun one = RunAgc(e, t, modeOne);
    const GreyRun two = RunAgc(e, t, agc);
    ASSERT_EQ(two.result, SUCCESS);

    const float thr = (agc.high - agc.low) * 0.15f;
    std::vector<float> hpass(t.size());
    // First pass, along the row: the mean of up to seven raw temperatures that lie within thr of
    // the centre. The window is cut at the frame edge, and the division uses the number of values
    // accepted, not seven.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float c = t[y * w + x];
            float sum = 0.0f;
            int count = 0;
            for (int k = std::max(0, x - 3); k <= std::min(w - 1, x + 3); ++k) {
                if (std::fabs(t[y * w + k] - c) <= thr) {
                    sum += t[y * w + k];
                    ++count;
                }
            }
            hpass[y * w + x] = count > 0 ? sum / static_cast<float>(count) : 0.0f;
        }
    }
    int differences = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float c = t[y * w + x];
            float sum = 0.0f;
            int count = 0;
            for (int k = std::max(0, y - 3); k <= std::min(h - 1, y + 3); ++k) {
                // Second pass, down the column: it reads the row means but measures them against
                // the raw temperature of the centre pixel, so the sum holds differences and not
                // temperatures.
                const float d = hpass[k * w + x] - c;
                if (std::fabs(d) <= thr) {
                    sum += d;
                    ++count;
                }
            }
            const float average = count > 0 ? sum / static_cast<float>(count) : 0.0f;
            // The average is surroundings minus centre. Subtracting it brightens a pixel warmer
            // than its neighbourhood and darkens a colder one.
            float v = static_cast<float>(one.grey[y * w + x]) - average * agc.detailGain;
            // Clamping must come before the conversion, since a float outside the target's range
            // has no defined integer value.
            v = std::min(v, 255.0f);
            v = std::max(v, 0.0f);
            const uint8_t expected = static_cast<uint8_t>(static_cast<int>(v));
            // Every mismatch is counted, but only the first four are printed.
            if (two.grey[y * w + x] != expected && ++differences < 5) {
                ADD_FAILURE() << x << "," << y << ": " << int(two.grey[y * w + x]) << " expected " << int(expected);
            }
        }
    }
    EXPECT_EQ(differences, 0);
    // Guards the comparison above: if mode 2 changed no pixel, the scene would not have exercised
    // the windows at all.
    EXPECT_NE(one.grey, two.grey);
}

TEST(GreyImage, EqualisationMatchesThePixelByPixelCounts) {
    // A noisy frame with pixels below, inside and above the span and NaN, counted over an ellipse and
    // a rectangle that leave pixels out, several plateaus: the grey image must equal the one made from
    // counts taken one pixel at a time.
    const int w = 61, h = 29;
    Engine e(w, h);
    const Roi shapes[] = {MakeRoi(3, 2, 1, 57, 27), MakeRoi(2, 10, 3, 23, 20)};
    for (int i = 0; i < 2; ++i) ASSERT_EQ(PXCORE_SetROI(e.handle, &shapes[i], i + 1), SUCCESS);
    std::vector<float> t(e.Pixels());
    uint32_t seed = 5;
    for (size_t i = 0; i < t.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Every 31st pixel is NaN; the others spread from -10 to about 60, so the 5..45 span has
        // pixels on both sides.
        t[i] = i % 31 == 0 ? std::numeric_limits<float>::quiet_NaN()
                           : static_cast<float>(seed >> 8) / 16777216.0f * 70.0f - 10.0f;
    }
    // NaN and values at or below the low end go to bin 0, and 255 or more goes to bin 255, so the
    // cast only sees numbers between 0 and 255. With the scale of 6.4 used here, 25.0 gives 20 x
    // 6.4 = 128.
    auto bin = [](float v, float low, float scale) {
        const float f = (v - low) * scale;
        if (!(f == f) || f <= 0.0f) return 0;
        return f >= 255.0f ? 255 : static_cast<int>(f);
    };
    for (int roi = 1; roi <= 2; ++roi) {
        for (int plateau : {0, 3, 1000}) {
            SCOPED_TRACE(testing::Message() << "roi " << roi << " plateau " << plateau);
            const Agc agc{1, 5.0f, 45.0f, roi, plateau, 0.0f};
            std::vector<uint8_t> mask(e.Pixels());
            ASSERT_EQ(PXCORE_GetROIMask(e.handle, roi, mask.data()), SUCCESS);
            const float scale = 256.0f / (agc.high - agc.low);
            int64_t bins[256] = {}, below = 0, above = 0;
            for (size_t i = 0; i < t.size(); ++i) {
                if (mask[i] == 0) continue;
                // NaN fails both comparisons and reaches the last branch, where it is counted in
                // bin 0 rather than as below or above the span.
                if (t[i] < agc.low) {
                    ++below;
                } else if (t[i] > agc.high) {
                    ++above;
                } else {
                    ++bins[bin(t[i], agc.low, scale)];
                }
            }
            int64_t excess = 0;
            for (int64_t& b : bins) {
                if (b > plateau) {
                    excess += b - plateau;
                    b = plateau;
                }
            }
            int64_t cumulative[256], running = 0;
            // What the plateau cut off and the pixels outside the span are shared equally over all
            // bins, and the integer division drops the remainder. With plateau 0 the 23 x 20
            // rectangle has 460 pixels to share, 1 per bin, so the sums run from 1 to 256 and the
            // mapping is nearly linear.
            for (int i = 0; i < 256; ++i) cumulative[i] = running += bins[i] + (excess + below + above) / 256;
            ASSERT_GT(cumulative[255] - cumulative[0], 0);
            const float eq = 256.0f / static_cast<float>(cumulative[255] - cumulative[0]);
            const GreyRun got = RunAgc(e, t, agc);
            ASSERT_EQ(got.result, SUCCESS);
            int differences = 0;
            // The mask limits only the counting; the resulting curve is applied to every pixel of
            // the frame, including those outside the ROI.
            for (size_t i = 0; i < t.size(); ++i) {
                const float g = static_cast<float>(cumulative[bin(t[i], agc.low, scale)] - cumulative[0]) * eq;
                const uint8_t want = g >= 255.0f ? 255 : static_cast<uint8_t>(g);
                if (got.grey[i] != want && ++differences < 5) {
                    ADD_FAILURE() << "pixel " << i << ": " << int(got.grey[i]) << " want " << int(want);
                }
            }
            EXPECT_EQ(differences, 0);
        }
    }
}

TEST(GreyImage, LinearSpanMatchesTheDefinitionAtEveryWidth) {
    // Widths around the 32-value runs of the wide conversion, with NaN, infinities, huge values, signed
    // zeros and values on the truncation boundaries: every grey value must equal (T - low) x scale
    // truncated, raised to 0 and lowered to 255, with NaN as 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 20.039062f is stored as 20.0390625, exactly 1/256 of the 20..30 span above its low end, so
    // it sits on the boundary between grey 0 and grey 1.
    const float specials[] = {nan,   inf,   -inf,       1e30f,      -1e30f, -0.0f,     0.0f,
                              20.0f, 30.0f, 29.999998f, 20.039062f, 25.0f,  19.999998f};
    for (int w : {1, 31, 32, 33, 63, 95}) {
        SCOPED_TRACE(w);
        const int h = 3;
        Engine e(w, h);
        std::vector<float> t(e.Pixels());
        for (size_t i = 0; i < t.size(); ++i) {
            // Special values take every third pixel and a ramp fills the rest. Frames of width 31
            // and up hold at least 31 special pixels, enough to go through the whole list.
            t[i] = i % 3 == 0 ? specials[(i / 3) % std::size(specials)] : 15.0f + 0.173f * static_cast<float>(i);
        }
        for (const Agc& agc : {Agc{0, 20.0f, 30.0f, 0, 0, 0.0f}, Agc{0, 30.0f, 20.0f, 0, 0, 0.0f},
                               Agc{0, -40.0f, 660.0f, 0, 0, 0.0f}, Agc{0, 20.0f, 20.000002f, 0, 0, 0.0f}}) {
            const GreyRun r = RunAgc(e, t, agc);
            ASSERT_EQ(r.result, SUCCESS);
            // The absolute span lets one formula serve the reversed 30..20 record as well as the
            // ascending ones.
            const float scale = 256.0f / std::fabs(agc.high - agc.low);
            for (size_t i = 0; i < t.size(); ++i) {
                const float v = (t[i] - agc.low) * scale;
                const uint8_t want = v != v ? 0 : (v >= 255.0f ? 255 : (v <= 0.0f ? 0 : static_cast<uint8_t>(v)));
                EXPECT_EQ(r.grey[i], want) << "pixel " << i << " T " << t[i] << " span " << agc.low << ".." << agc.high;
            }
        }
    }
}

// Temperature units, the emissivity correction and the radiometric helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "qvlink/qvlink.h"
#include "radiometry.h"

namespace {

// Checks the temperature arithmetic with numbers that can be worked out by hand: unit conversions,
// the emissivity correction in degrees and its inverse, the same kind of correction on raw values
// through a lookup table, and the face and thermistor readings. The tests share no state and need
// no camera or slot. Most inputs are small synthetic tables or images, with marker values in the
// outputs where a refused call must leave them alone.
TEST(Units, Conversions) {
    EXPECT_NEAR(ConvertCelsToFah(100.0f), 212.0f, 1e-4);
    EXPECT_NEAR(ConvertFahToCels(-40.0f), -40.0f, 1e-4);
    EXPECT_NEAR(ConvertKelvToFah(273.15f), 32.0f, 1e-4);
    EXPECT_NEAR(ConvertFahToKel(212.0f), 373.15f, 1e-4);
    EXPECT_NEAR(ConvertKelvToCels(273.15f), 0.0f, 1e-4);
    EXPECT_NEAR(ConvertCelToKel(-273.15f), 0.0f, 1e-4);
    for (float c : {-40.0f, 0.0f, 36.6f, 650.0f}) EXPECT_NEAR(ConvertFahToCels(ConvertCelsToFah(c)), c, 1e-3);
}

TEST(Correction, ReferenceEmissivityIsNeutral) {
    for (float t : {-20.0f, 0.0f, 36.5f, 120.0f, 600.0f})
        for (float ambient : {-10.0f, 20.0f, 45.0f})
            EXPECT_NEAR(qvlink::CorrectTemperature(t, 0.95f, 1.0f, ambient), t, 2e-3) << t << " " << ambient;
}

TEST(Correction, RoundTrip) {
    struct Case {
        float e, t, ambient;
    };
    const Case cases[] = {{0.5f, 1.0f, 20.0f}, {0.8f, 0.9f, 30.0f}, {1.0f, 1.0f, -5.0f}, {0.98f, 0.7f, 25.0f}};
    for (const Case& c : cases) {
        for (float t : {-10.0f, 25.0f, 80.0f, 300.0f}) {
            SCOPED_TRACE(testing::Message() << c.e << " " << c.t << " " << c.ambient << " " << t);
            const float corrected = qvlink::CorrectTemperature(t, c.e, c.t, c.ambient);
            // The correction changes nothing when the product is the reference 0.95 or when object
            // and ambient are equally warm. The last case at 25 degrees is such a point and would
            // fail the inequality.
            if (c.e * c.t != 0.95f && t != c.ambient) {
                EXPECT_NE(corrected, t);
            }
            // The tolerance grows with the temperature, from 0.001 at -10 to 0.03 at 300, because
            // float rounding grows with it.
            EXPECT_NEAR(qvlink::UncorrectTemperature(corrected, c.e, c.t, c.ambient), t,
                        1e-3 * std::max(1.0f, std::abs(t) / 10));
        }
    }
    // A colder-than-reference emissivity reads a warm object warmer than measured.
    EXPECT_GT(qvlink::CorrectTemperature(60.0f, 0.7f, 1.0f, 20.0f), 60.0f);
}

TEST(Correction, NeutralTestTruncates) {
    EXPECT_TRUE(qvlink::IsNeutralCorrection(0.95f, 20.0f, 1.0f));
    EXPECT_FALSE(qvlink::IsNeutralCorrection(0.9499f, 20.0f, 1.0f));
    // Cut after two decimals, 0.9599 becomes 0.95 and 20.001 becomes 20.00, while 0.9499 above
    // becomes 0.94.
    EXPECT_TRUE(qvlink::IsNeutralCorrection(0.9599f, 20.001f, 1.0f)) << "differences below the truncation pass";
    EXPECT_FALSE(qvlink::IsNeutralCorrection(0.95f, 19.99f, 1.0f));
}

TEST(RawCorrection, TableLookups) {
    std::vector<float> table(65536);
    // A straight line of 0.01 degrees per raw step: raw 4321 is about 23.21 degrees.
    for (int r = 0; r < 65536; ++r) table[r] = -20.0f + r * 0.01f;
    // On raw values the neutral gain is 1.0, not the 0.95 of the correction in degrees, so the
    // entry comes back unchanged.
    const IRF_TEMP_CORR_T unity{1.0f, 20.0f, 1.0f};
    EXPECT_EQ(GetCorrectedTemp(table.data(), &unity, 4321), table[4321]);
    EXPECT_EQ(GetIRdataToTemp(4321, table.data(), &unity), table[4321]);
    EXPECT_EQ(GetCorrectedTemp(nullptr, &unity, 1), -1000.0f);
    EXPECT_EQ(GetIRdataToTemp(1, nullptr, &unity), -1000.0f);

    // Half the gain: raw' = (-0.5 x ambientRaw + raw) / 0.5, ambientRaw the last entry not above 20.
    const IRF_TEMP_CORR_T half{0.5f, 20.0f, 1.0f};
    // Searched rather than written as 4000, since float rounding in the table decides on which
    // side of 20.0 that entry falls.
    int firstAbove = 0;
    while (!(table[firstAbove] > 20.0f)) ++firstAbove;
    const float ambientRaw = float(firstAbove - 1);
    const int raw = 6000;
    // With ambientRaw 4000 this is (-2000 + 6000) / 0.5 = 8000, about 60 degrees: half the gain
    // doubles the distance from ambient, 20 to 40. The fraction is cut to get an index.
    const int expect = int((-0.5f * ambientRaw + float(raw)) / 0.5f);
    EXPECT_EQ(GetCorrectedTemp(table.data(), &half, raw), table[expect]);

    // Ambient below the whole table: its raw value is 65535, and results clamp into the table.
    std::vector<float> hot(65536, 500.0f);
    // (-32767.5 + 10) / 0.5 = -65515 lies far below the table. Every entry is 500, so this only
    // shows that the index was brought back inside.
    EXPECT_EQ(GetCorrectedTemp(hot.data(), &half, 10), 500.0f);
    // The division by zero gives minus infinity, which must be clamped before it is converted to
    // an int; the lowest entry results.
    const IRF_TEMP_CORR_T zeroGain{0.0f, 20.0f, 1.0f};
    EXPECT_EQ(GetCorrectedTemp(table.data(), &zeroGain, 10), table[0]) << "no undefined conversion";
}

TEST(FaceTemp, CurveAndLimits) {
    EXPECT_NEAR(qvlink::FaceTempFromMean(30.0f), 36.00f, 0.01f);
    EXPECT_NEAR(qvlink::FaceTempFromMean(36.0f), 37.47f, 0.01f);
    // Above the curve's upper limit the mean is returned as it is.
    EXPECT_EQ(qvlink::FaceTempFromMean(55.0f), 55.0f);

    const int w = 20, h = 10;
    std::vector<float> image(w * h, 30.0f);
    // b starts outside the image and is larger than it, so it has to be cut to the image before
    // pixels are read.
    const int a[4] = {0, 0, 20, 10}, b[4] = {-5, -5, 40, 10};
    float face = 0, mean = 0;
    ASSERT_EQ(GetFaceTemp(image.data(), a, b, &face, &mean, w), 1);
    // One full bin at 30.0: the walk stops there and the mean comes out one bin lower.
    EXPECT_NEAR(mean, 29.9f, 1e-4);
    // The face value is derived from the reported mean, so the one-bin shift carries over to it.
    EXPECT_NEAR(face, qvlink::FaceTempFromMean(mean), 1e-5);

    // Pixels outside 0.0 .. 70.1 are ignored rather than binned out of bounds.
    std::vector<float> wild(w * h, -40.0f);
    // One pixel too hot among pixels too cold: neither side of the limits may count.
    wild[5] = 500.0f;
    face = 123.0f;
    EXPECT_EQ(GetFaceTemp(wild.data(), a, a, &face, &mean, w), -1000) << "nothing to measure";
    EXPECT_EQ(face, 123.0f);
    // Values without an int conversion (huge, infinite, NaN) and the top bound itself are skipped too.
    wild[7] = 1e30f;
    wild[8] = std::numeric_limits<float>::infinity();
    wild[9] = std::numeric_limits<float>::quiet_NaN();
    wild[10] = 70.1f;
    face = 123.0f;
    EXPECT_EQ(GetFaceTemp(wild.data(), a, a, &face, &mean, w), -1000) << "still nothing";
    // The first pixel inside the limits turns the failure into a result, with all the unusable
    // values still present.
    wild[6] = 36.0f;
    EXPECT_EQ(GetFaceTemp(wild.data(), a, a, &face, &mean, w), 1);
    // A reference image without the wild values; equal results prove that those added nothing to
    // the mean.
    std::vector<float> single(w * h, -40.0f);
    single[6] = 36.0f;
    float singleFace = 0, singleMean = 0;
    ASSERT_EQ(GetFaceTemp(single.data(), a, a, &singleFace, &singleMean, w), 1);
    EXPECT_EQ(mean, singleMean) << "only the 36.0 pixel counts";
    EXPECT_EQ(face, singleFace);
    EXPECT_EQ(GetFaceTemp(nullptr, a, a, &face, &mean, w), -1000);
    EXPECT_EQ(GetFaceTemp(image.data(), a, a, nullptr, &mean, w), -1000);
}

TEST(Thermistor, ReadsTheMetadataRow) {
    std::vector<uint16_t> frame(384 * 289, 0);
    // Value 325 of the row after the 288 image rows, so the buffer must include the metadata row.
    frame[384 * 288 + 325] = 4242;
    EXPECT_EQ(GetThermistorEnvVal(frame.data(), 384, 288), 4242);
    EXPECT_EQ(GetThermistorEnvVal(nullptr, 384, 288), 0);
}

}  // namespace
